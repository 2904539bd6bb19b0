// The dialog that asks for what an electronic invoice lacks while a document
// is being issued: the customer's recipient code and certified e-mail
// address (PEC) on one page, the public-administration order, contract or
// convention reference on the other. It only collects and checks input; the
// caller reads Tag ("OK" or "" for a cancel) and the page's controls after
// the Show call returns, and stores what it needs.
//
// One dialog is loaded at a time, on first use. Confirming or cancelling
// hides it, so its controls stay readable; the caller unloads it when done.
// Its close box unloads it at once, so the caller's next look finds a fresh
// dialog whose Tag is "", a cancel.
#pragma once

#include <QDialog>
#include <QString>

class CheckedDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class vkMultiButton;

class frmDatoFe : public QDialog
{
    Q_OBJECT
public:
    static frmDatoFe &Instance();
    static bool IsLoaded();
    static void Unload();

    ~frmDatoFe() override;

    // The recipient page, pre-filled with the given code and address.
    void ShowPecDest(const QString &Destinazione, const QString &PEC, const QString &Cliente,
                     const QString &Messaggio);
    // The order page, pre-filled from the first reference of the invoice
    // model of the electronic-invoice window (orders, then contracts, then
    // conventions: the last kind present wins). A stored date that is not a
    // date throws AppError 13 before the dialog shows.
    void ShowOrdine(const QString &Cliente, const QString &Messaggio);

    QString Tag() const { return m_tag; }

    // Controls, under their design names; the option array is numbered.
    QLabel *lbCliente = nullptr, *lbMessaggio = nullptr;
    QFrame *picDestPec = nullptr, *picOrdine = nullptr;
    QLabel *Label0 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr;
    QLineEdit *txDestinazione = nullptr, *txPEC = nullptr;
    vkMultiButton *cmdConfermaDestPec = nullptr, *cmdAnnulla = nullptr;
    QRadioButton *opTipoOrdine0 = nullptr, *opTipoOrdine1 = nullptr, *opTipoOrdine2 = nullptr;
    QLineEdit *txNumeroDoc = nullptr, *txCodiceCommessaConvenzione = nullptr, *txCodiceCUP = nullptr,
              *txCodiceCIG = nullptr;
    CheckedDateEdit *dpDataDocumento = nullptr;
    vkMultiButton *cmdConfermaOrdine = nullptr, *CmdAnnullaOrdine = nullptr;

public slots:
    void cmdConfermaDestPec_Click();
    void cmdConfermaOrdine_Click();
    void cmdAnnulla_Click();
    void CmdAnnullaOrdine_Click();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    frmDatoFe();
    void mostra(QFrame *pagina);

    QString m_tag;
};

// Messages of the dialog.
namespace frmDatoFeTesti {
inline const char *const kLunghezzaCodice =
    "La lunghezza del codice destinazione \xC3\xA8 6 caratteri per la PA o 7 per le aziende";
inline const char *const kMailNonValida = "La mail inserita non \xC3\xA8 valida";
inline const char *const kNumeroObbligatorio = "Il numero documento \xC3\xA8 un dato obbligatorio";
}
