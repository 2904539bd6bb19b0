// The article picker: a text looked for in the code, the barcode and the
// description, narrowed by the two category levels; the chosen article's
// code comes back in tag() ("" when nothing was chosen). The window hides
// on a choice, so a caller that keeps it keeps its text, filters and rows.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

struct AppContext;
class Label_Bexa;
class QComboBox;
class QLineEdit;
class autoStyle;
class iGrid;
struct iGridDoubleClickArgs;
class vkMultiButton;

class frmCercaArticoli : public QDialog
{
    Q_OBJECT
public:
    explicit frmCercaArticoli(AppContext &ctx, QWidget *parent = nullptr);
    ~frmCercaArticoli() override;

    // The chosen AR_CODICE, "" for a cancel or a close.
    QString tag() const { return m_tag; }
    // A cell of the current row by its column key (RD_CODART, RD_DESART …);
    // "" without a current row.
    QString CellaCorrente(const QString &chiave) const;

    void SetLingua();

    // The window a caller keeps loaded between openings, so the next opening
    // finds the text, filters, rows and current row of the last one: made on
    // the first call as a child of `parent`, and again once the title-bar
    // close has unloaded it.
    static frmCercaArticoli &Caricata(QPointer<frmCercaArticoli> &tenuta, AppContext &ctx, QWidget *parent);

public slots:
    void cmdCerca_Click();
    void cmdSeleziona_Click();
    void cmdAnnulla_Click();
    void cmdShowFoto_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void creaColonne();
    void cercaArticoli();
    void iGridCli_DblClick(iGridDoubleClickArgs &e);
    void categoria_LostFocus(QComboBox *box);
    void focusChanged(QWidget *old, QWidget *now);

    Label_Bexa *UniLabel0 = nullptr;
    Label_Bexa *UniLabel4 = nullptr;
    Label_Bexa *UniLabel5 = nullptr;
    QLineEdit *Text1 = nullptr;
    QComboBox *cbCatMer1 = nullptr;
    QComboBox *cbCatMer2 = nullptr;
    vkMultiButton *cmdCerca = nullptr;
    iGrid *iGridCli = nullptr;
    vkMultiButton *cmdShowFoto = nullptr;
    vkMultiButton *cmdSeleziona = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
    autoStyle *autoStyle1 = nullptr;

    AppContext &m_ctx;
    QString m_tag;
    bool m_scaricata = false;
};
