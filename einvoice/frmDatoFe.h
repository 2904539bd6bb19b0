// The dialog that asks for what an electronic invoice lacks while a document
// is being issued: the customer's recipient code and certified e-mail
// address (PEC) on one page, the public-administration order, contract or
// convention reference on the other. It only collects and checks input: each
// Show call answers with what the page held when the dialog closed, and the
// caller stores what it needs.
//
// Confirming or cancelling hides it; its owner keeps it for the next use
// (what a use does not set, the kind of order, stays as it was). Its close
// box answers a cancel and tells the owner, which discards it.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>

class CheckedDateEdit;
class DatiDocumentiCorrelati;
class FatturaElettronicaBody;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class vkMultiButton;

// What the dialog answers: Tag "OK" for a confirmation, "" for a cancel, and
// the values of the page as they were when it closed.
struct RispostaDatoFe
{
    QString Tag;
    // The recipient page.
    QString Destinazione, PEC;
    // The order page: the kind chosen (0 order, 1 contract, 2 convention,
    // -1 none), the document's number and date, the codes.
    int TipoOrdine = -1;
    QString NumeroDoc;
    std::optional<QDate> DataDocumento;
    QString CodiceCommessaConvenzione, CodiceCUP, CodiceCIG;
};

class frmDatoFe : public QDialog
{
    Q_OBJECT
public:
    explicit frmDatoFe(QWidget *parent = nullptr);
    ~frmDatoFe() override;

    // The recipient page, pre-filled with the given code and address.
    RispostaDatoFe ShowPecDest(const QString &Destinazione, const QString &PEC, const QString &Cliente,
                               const QString &Messaggio);
    // The order page, pre-filled from the first reference of the invoice
    // `body` (orders, then contracts, then conventions: the last kind present
    // wins). No body, or a stored date that is not a date, throws AppError
    // (91, 13) before the dialog shows.
    RispostaDatoFe ShowOrdine(const FatturaElettronicaBody *body, const QString &Cliente, const QString &Messaggio);

    QString Tag() const { return m_tag; }

signals:
    // Closed by its close box: the answer is a cancel.
    void chiusa();

public slots:
    void cmdConfermaDestPec_Click();
    void cmdConfermaOrdine_Click();
    void cmdAnnulla_Click();
    void CmdAnnullaOrdine_Click();

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    RispostaDatoFe mostra(QFrame *pagina);
    void copiaRiferimento(const DatiDocumentiCorrelati &lista, QRadioButton *opzione);

    QString m_tag;

    // Controls, under their design names (tests find them by these); the
    // option array is numbered.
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
};

// Messages of the dialog.
namespace frmDatoFeTesti {
inline const char *const kLunghezzaCodice =
    "La lunghezza del codice destinazione \xC3\xA8 6 caratteri per la PA o 7 per le aziende";
inline const char *const kMailNonValida = "La mail inserita non \xC3\xA8 valida";
inline const char *const kNumeroObbligatorio = "Il numero documento \xC3\xA8 un dato obbligatorio";
}
