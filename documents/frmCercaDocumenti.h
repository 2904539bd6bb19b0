// The document search dialog: stored documents found by type, number,
// series, date range and customer name, listed in a grid with a tick column.
// Choosing a row puts its TD_ID in the tag and hides the window; cancelling
// leaves the tag empty. It also lists a customer's delivery notes still to
// be invoiced for the delivery-note import, prints the listed documents as a
// list on lista.vkr and prints every ticked document through its own
// template. The two date filters are kept in the settings file from one
// opening to the next.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

struct AppContext;
class CheckedDateEdit;
class Label_Bexa;
class QComboBox;
class QLabel;
class QLineEdit;
class autoStyle;
class iGrid;
struct iGridDoubleClickArgs;
class vkMultiButton;

namespace Quindaro {
class Page;
class RowObjects;
class VariableObjects;
}

class frmCercaDocumenti : public QDialog
{
    Q_OBJECT
public:
    // Builds the window and loads it: texts, date filters from the settings
    // file, the type list, the grid's columns, the customer names, and one
    // search with the filters as they then stand.
    explicit frmCercaDocumenti(AppContext &ctx, QWidget *parent = nullptr);
    // Stores the two date filters (unloading the window).
    ~frmCercaDocumenti() override;

    // The chosen TD_ID as text; "" when nothing was chosen.
    QString tag() const { return m_tag; }

    // Lists the sales delivery notes not yet invoiced (of `idCliente` when it
    // is > 0) and shows the window modally; the tag and the grid's ticks
    // then hold the user's choice.
    void CercaDDTAperti(qint64 idCliente);

    // The result grid, which the row imports read after the window has hidden.
    iGrid &Griglia() const { return *iGridCerca; }

    void SetLingua();

    // Next grid row the list print's row event prints.
    int RigaStampa = 1;

public slots:
    void cmdCerca_Click();
    void cmdSeleziona_Click();
    void cmdAnnulla_Click();
    void cmdStampa_Click();
    void cmdStampaSelezionati_Click();
    // Escape and the close box cancel as the cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void creaControlli();
    void creaColonne();
    void riempiTipi();
    void caricaDate();
    void riempiGriglia(const QString &sql, const QVariantList &params);
    void cbClienti_Change();
    void iGridCerca_CurCellChange(int row, int col);
    void iGridCerca_CellDoubleClick(iGridDoubleClickArgs &e);
    void P_BeforePrintLine(Quindaro::RowObjects &R, qint32 page, bool &RowsEnded);
    void P_BeforePrintPage(Quindaro::VariableObjects &V, qint32 page, bool IsLastPage);
    void caricaLogo();

    AppContext &m_ctx;
    QString m_tag;
    std::unique_ptr<Quindaro::Page> P;
    QString m_logo;                 // the logo's path while a print runs, "" for none
    bool m_centrata = false;
    bool m_clientiDigitato = false;

    QComboBox *cbTipoDoc = nullptr;
    QLineEdit *txNumFat = nullptr;
    QLineEdit *txLetterale = nullptr;
    CheckedDateEdit *dpDataFat = nullptr;
    CheckedDateEdit *dpADataDocumento = nullptr;
    QComboBox *cbClienti = nullptr;
    iGrid *iGridCerca = nullptr;
    vkMultiButton *cmdCerca = nullptr;
    vkMultiButton *cmdSeleziona = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
    vkMultiButton *cmdStampa = nullptr;
    vkMultiButton *cmdStampaSelezionati = nullptr;
    // The filters' captions: customer, type, number, first date, last date.
    Label_Bexa *UniLabel[5] = {};
    QLabel *picLogo = nullptr;
    autoStyle *m_autoStyle = nullptr;
};
