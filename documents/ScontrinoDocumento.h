// The fiscal receipt of a stored sales receipt: the facade calls its rows,
// gift rows and payments become, sent once the document has been committed,
// with every answer of the printer checked. The state of the receipt is kept
// on the document head (TD_STATOSCONTRINO): "due" is stored with the head
// itself, in the transaction, and only what the printer answers
// moves it on, so a receipt is neither forgotten when the program stops
// after the commit nor printed twice by a later confirmation.
#pragma once

#include "data/AppContext.h"
#include "documents/DocumentoValori.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

// Where a stored receipt stands with the fiscal printer. Null counts as
// Nessuno: a document that never had a receipt to send.
enum class StatoScontrino : int {
    Nessuno = 0,
    // Written before the first call. Left there when the printer's answer to
    // a call was lost or came from the payments on: whether the printer
    // closed the receipt is unknown until the user has looked at it.
    InInvio = 1,
    // Every call answered done, the closing included.
    Stampato = 2,
    // The printer refused the opening or a row: no receipt can exist (the
    // closing was never sent), and the next confirmation sends it again.
    NonEmesso = 3,
    // The user gave the receipt up: the document stays stored without one.
    Annullato = 4,
    // Stored with the head of a new receipt that is to be printed: nothing
    // has gone to the printer yet, so it may be sent whenever it is found.
    Dovuto = 5,
};

// Whether a new document is to print a receipt when it is stored: a receipt
// (type "S") without "no scontrino", with the printer on. The issue stores
// Dovuto with its head when this holds.
bool ScontrinoDaStampare(AppContext &ctx, const Documento &doc);

// The facade members a receipt uses.
enum class MembroScontrino { Apertura, Riga, RigaOmaggio, Totale, Chiusura };

// One facade call with its arguments, as it will be sent.
struct ChiamataScontrino
{
    MembroScontrino Membro = MembroScontrino::Apertura;
    // Apertura: the lottery code; the receipt number is always 0.
    QString CodiceLotteria;
    // Riga.
    float Qta = 0;
    Currency Prezzo;
    int Reparto = 0;
    QString Descrizione;
    Currency ScontoValore;
    float Sconto = 0;
    // Totale: amount and payment kind (TipoTotale); TotNum is always 0.
    Currency Importo;
    QString TipoTotale;
    // Riga and RigaOmaggio: the document row, from 1, for the messages.
    int RigaDocumento = 0;
};

// The data folder's settings the receipt reads (section CONFIG).
struct ImpostazioniScontrino
{
    // The VAT code of gift rows, compared with the row's code trimmed.
    QString CodIvaOmaggio = QStringLiteral("OS");
    // Anything but "0": an unpaid instalment is "not paid, goods" (CM)
    // rather than credit (N).
    QString Xml7 = QStringLiteral("0");

    static ImpostazioniScontrino Leggi();
};

// Longest description a sale line is given; the driver shortens it further
// to its printer's line.
constexpr int kLunghezzaDescrizioneScontrino = 50;

// The calls of one receipt, in the order they go to the printer: the
// opening with the lottery code, one sale line per visible row (a gift row
// instead turns the line before it into a gift), one payment per instalment
// with a positive amount, the closing. `reparto` gives the printer
// department of a VAT code.
std::vector<ChiamataScontrino> ChiamateScontrino(const Documento &doc, const ImpostazioniScontrino &imp,
                                                 const std::function<int(const QString &)> &reparto);

// How one attempt ended.
enum class EsitoInvio {
    NonDovuto,   // nothing to send: not a receipt, printer off, "no scontrino", already printed or given up
    Stampato,    // printed: every call answered done (or the user found it printed)
    NonEmesso,   // refused before the payments: nothing fiscal printed; the next confirmation sends it again
    Incerto,     // the answer was lost: the user must check the printer; nothing is sent again until then
    Annullato,   // the user gave the receipt up
    Errore,      // the receipt's state could not be read or written: nothing was sent
};

struct EsitoScontrino
{
    EsitoInvio Esito = EsitoInvio::NonDovuto;
    // The call that failed and its status (0 when none failed).
    long Stato = 0;
    QString Operazione;
    // What the user was told ("" when nothing was shown).
    QString Messaggio;

    // The document may be treated as done with its printer.
    bool riuscito() const { return Esito == EsitoInvio::NonDovuto || Esito == EsitoInvio::Stampato; }
};

// The receipt stage of issuing, run after the commit of the document. The
// printer cannot take anything back, so nothing here is part of the issue's
// transaction: apart from the "due" the head is stored with, the state is
// written on its own, before and after sending.
class ScontrinoDocumento
{
public:
    explicit ScontrinoDocumento(AppContext &ctx);

    // Sends the receipt of `doc` (as stored: Testata.Id is its TD_ID) when
    // one is due: a receipt (type "S") issued as a new document without
    // "no scontrino", with the printer on; or a stored receipt still due (its
    // program stopped before sending) or whose earlier attempt the printer
    // refused. A stored receipt whose earlier attempt
    // was lost is not sent: the user is told what to check on the printer
    // and says whether it was printed, not printed (and then whether to
    // send it again) or given up. A refused one confirmed again with "no
    // scontrino" is given up. Every failure has been shown to the user when
    // this returns.
    EsitoScontrino Emetti(const Documento &doc, bool nuovo);

    // The state stored for a document; false when it cannot be read.
    bool LeggiStato(qint64 idDocumento, StatoScontrino &stato, QDateTime &inviato);
    // Records the user's finding on a receipt whose outcome was unknown.
    bool SegnaStampato(qint64 idDocumento);
    bool SegnaAnnullato(qint64 idDocumento);

    // The stored receipts whose receipt is due or whose outcome is unknown
    // (the program stopped before or while sending it), oldest first.
    std::vector<qint64> ScontriniInSospeso();
    // Offers each of them for printing, as at start-up: a due receipt is
    // sent when the user agrees (otherwise it stays due, to be offered
    // again), one whose outcome is unknown is asked about first. The
    // document is read back as stored. Nothing happens with the printer off.
    void OffriScontriniInSospeso();

private:
    bool scriviStato(qint64 idDocumento, StatoScontrino stato, bool conOra);
    EsitoScontrino invia(const Documento &doc);
    // Asks the user about a receipt whose outcome is unknown and records
    // the answer; `stato` and `operazione` name the call that failed, when
    // this attempt failed.
    EsitoScontrino chiediEsito(const Documento &doc, const QDateTime &inviato, const QString &causa, long stato,
                               const QString &operazione);

    AppContext &m_ctx;
};
