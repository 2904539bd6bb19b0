// The customer and supplier picker: a text searched in the name line,
// address, postcode and town, everybody or customers or suppliers only, and
// a result grid. Choosing a row puts its CLI_ID in the tag and hides the
// window; cancelling leaves the tag empty. A caller that keeps the window
// finds its text, option and rows again at the next opening.
#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class Label_Bexa;
class QLineEdit;
class QRadioButton;
class autoStyle;
class iGrid;
struct iGridDoubleClickArgs;
class vkMultiButton;

class frmCercaClienti : public QDialog
{
    Q_OBJECT
public:
    explicit frmCercaClienti(AppContext &ctx, QWidget *parent = nullptr);
    ~frmCercaClienti() override;

    // The chosen CLI_ID as text; "" when nothing was chosen.
    QString tag() const { return m_tag; }
    // A cell of the current row by column key ("" without a current row),
    // for the callers that take the name as well.
    QString CellaCorrente(const QString &chiave) const;

    void SetLingua();

public slots:
    void cmdCerca_Click();
    void cmdSeleziona_Click();
    void cmdAnnulla_Click();
    // Escape and the close box cancel as the cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void iGridCli_DblClick(iGridDoubleClickArgs &e);
    void creaColonne();

    AppContext &m_ctx;
    QString m_tag;

    Label_Bexa *UniLabel = nullptr;
    QLineEdit *txTesto = nullptr;
    QRadioButton *opTipo0 = nullptr;
    QRadioButton *opTipo1 = nullptr;
    QRadioButton *opTipo2 = nullptr;
    vkMultiButton *cmdCerca = nullptr;
    iGrid *iGridCli = nullptr;
    vkMultiButton *cmdSeleziona = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
    autoStyle *m_autoStyle = nullptr;
    bool m_centrata = false;
};
