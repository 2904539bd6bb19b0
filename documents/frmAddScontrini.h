// The receipts dialog of a deferred invoice: the user types the date, number
// and amount of each receipt the invoice includes, and every receipt becomes
// a text row with that amount in the document window at once.
#pragma once

#include <QDialog>
#include <QPointer>

struct AppContext;
class QDateEdit;
class QLineEdit;
class Label_Bexa;
class frmFatturazione;
class vkMultiButton;

class frmAddScontrini : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddScontrini(AppContext &ctx, QWidget *parent = nullptr);
    ~frmAddScontrini() override;

    // The document window that receives the rows; set before the dialog is shown.
    QPointer<frmFatturazione> f;

    // The row one receipt gives: "scontrino n. " + number + " del " + date,
    // and the amount read as typed (a single dot is a decimal point) in the
    // money format.
    static QString DescrizioneScontrino(const QString &numero, const QDate &data);
    static QString ImportoScontrino(const QString &importo, const QString &formatoValuta);

public slots:
    void cmdAggiungi_Click();
    void cmdAnnulla_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    Label_Bexa *lbData = nullptr;
    Label_Bexa *lbNumero = nullptr;
    Label_Bexa *lbImporto = nullptr;
    QDateEdit *dpDataScontrino = nullptr;
    QLineEdit *txNumSco = nullptr;
    QLineEdit *txImporto = nullptr;
    vkMultiButton *cmdAggiungi = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
};
