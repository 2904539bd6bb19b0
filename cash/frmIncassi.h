// The day's takings window: the receipts and immediate invoices of the day
// chosen with the sums of their totals and VAT, the print of that list,
// the cash book, and the fiscal closing on the workstation's printer.
#pragma once

#include <QWidget>

struct AppContext;
class FinestraPrincipale;
class Label_Bexa;
class QDateEdit;
class autoStyle;
class iGrid;
class vkMultiButton;

class frmIncassi : public QWidget
{
    Q_OBJECT
public:
    explicit frmIncassi(AppContext &ctx, QWidget *parent = nullptr);

    // Brings the open the takings window of the frame forward, or opens it maximised.
    static frmIncassi *Mostra(AppContext &ctx, FinestraPrincipale &principale);

    Q_INVOKABLE void SetLingua();

    iGrid &Documenti() const { return *iGridDocumenti; }
    iGrid &Totali() const { return *iGridTotali; }

public slots:
    void cmdVisualizza_Click();
    void cmdStampa_Click();
    void cmdChiusura_Click();
    void cmdGestioneCassa_Click();

private:
    void creaControlli();
    void Form_Load();
    void allinea();

    AppContext &m_ctx;
    Label_Bexa *Label_Bexa_ = nullptr;
    QDateEdit *dpGiorno = nullptr;
    vkMultiButton *cmdVisualizza = nullptr, *cmdChiusura = nullptr, *cmdGestioneCassa = nullptr,
                  *cmdStampa = nullptr;
    iGrid *iGridDocumenti = nullptr;
    iGrid *iGridTotali = nullptr;
    autoStyle *m_autoStyle = nullptr;
    bool m_inChiusura = false;
};
