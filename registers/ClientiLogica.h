// The customer and supplier register without its window: what a CLIENTI row
// looks like on the form, the checks a save must pass, loading, saving and
// deleting a row under the table lock, the search of the search window, and
// the small rules of the form's entries (codes in parentheses, the recipient
// code, the discount, the VAT number's country prefix).
#pragma once

#include "data/AppContext.h"

#include <QString>
#include <QVariantList>
#include <utility>

class QWidget;

// One row as the form holds it: the texts as typed, the codes of the chosen
// entries, the flags. A list with nothing chosen has its "…Scelta" false.
struct SchedaCliente
{
    qint64 Id = 0;            // CLI_ID; 0 for a row not stored yet
    QString RagSoc;
    QString RagSoc2;
    QString Indirizzo;
    QString Cap;
    QString Citta;
    bool ProvinciaScelta = false;
    QString Provincia;        // code of the chosen province
    bool NazioneScelta = false;
    QString Nazione;          // code of the chosen country
    QString CodFisc;
    QString PartIva;
    QString Tel;
    QString Cell;
    QString Mail;
    QString Sito;
    QString Note;
    int Listino = 0;          // price list 1 to 9; 0 for none
    QString Pagamento;
    QString Iva;              // VAT code of the chosen entry; "" for none
    QString Sconto;           // the discount box's text
    bool IsCli = false;
    bool IsFor = false;
    bool Azienda = false;     // a company; otherwise a private person
    QString Pec;
    QString IdUni;            // recipient code of electronic invoices
    bool ResidenzaScelta = false;
    QString ResFisc;          // country code of the fiscal residence
    bool FatEle = false;      // electronic invoices
    bool SplitPay = false;
};

// The code of a country or province entry: the two characters before its
// last one ("ITALIA (IT)" gives "IT"); "" for an empty text.
QString CodiceVoce(const QString &voce);

// What a save refuses, in the order it checks.
enum class ControlloCliente {
    Ok,
    NomeMancante,        // no name
    PersonaSenzaNome,    // a private person needs both name fields
    CapNonValido,        // a postcode of other than five characters
    NazioneMancante,     // no country chosen
    ProvinciaMancante,   // electronic invoices, Italy, no province
    ResidenzaMancante,   // electronic invoices, no fiscal residence
};

// Runs the checks of a save on `s` and applies what they change on the way:
// an empty postcode becomes "00000" (before the country is checked), and
// with electronic invoices a fiscal residence outside Italy sets the
// recipient code to "XXXXXXX"; a VAT number typed with the prefix of the
// customer's own country loses it.
ControlloCliente VerificaCliente(SchedaCliente &s);
// The message of a refusal ("" for Ok), from the language file where it has
// a key.
QString MessaggioControllo(ControlloCliente esito);

enum class EsitoCliente {
    LockAnnullato,     // the user gave up waiting for the table lock
    RecordNonAperto,   // the row could not be read (already reported)
    ScritturaFallita,  // the row could not be written (already reported)
    Salvato,
};

// Writes the row of `s.Id` (a new row when there is none, as for Id 0)
// under the CLIENTI lock in one transaction, every value bound; on Salvato
// `s.Id` is the stored row's CLI_ID. The checks are the caller's
// (VerificaCliente). `owner` takes no input while the lock is awaited.
EsitoCliente SalvaCliente(AppContext &ctx, SchedaCliente &s, QWidget *owner = nullptr);

// Reads the row into `s`, the discount formatted as the form shows it.
// False when the query failed (already reported); `trovato` false when
// there is no such row.
bool LeggiCliente(AppContext &ctx, qint64 id, SchedaCliente &s, bool &trovato);

enum class EsitoEliminazione {
    ConDocumenti,      // documents refer to the customer: nothing deleted
    ConteggioFallito,  // the documents could not be counted (already reported)
    LockAnnullato,
    EliminazioneFallita,
    Eliminato,
};

// Deletes the row unless a document refers to it. The count is taken again
// under the lock, in the transaction of the delete, so a document issued
// meanwhile on another workstation keeps its customer.
EsitoEliminazione EliminaCliente(AppContext &ctx, qint64 id, QWidget *owner = nullptr);

// The recipient code as it is kept: cleaned as the printer texts are, at
// level 9, in capitals; acceptable when it has 0, 6 or 7 characters.
QString PulisciIdUni(const QString &testo);
bool IdUniAccettabile(const QString &pulito);

// The discount box after it is left: "" for 0 (or no number), otherwise the
// number with two decimals and the decimal comma.
QString TestoSconto(const QString &testo);

// The VAT number of the check: the country's code `paese` and the box's
// text. A leading country code of any country (the customer's own or
// another) is taken off, so the box keeps the number alone and that is what
// the service is asked about; a number that starts otherwise is kept whole.
QString PartitaIvaSenzaPrefisso(const AppContext &ctx, const QString &paese, const QString &testo);

// --- the search window ---------------------------------------------------------------

enum class TipoAnagrafica { Tutti = 0, SoloClienti = 1, SoloFornitori = 2 };

// The columns of the customer grids (the search and the list of customers
// with the same codes): the field and its header's language key, "" for the
// hidden key column.
inline constexpr std::pair<const char *, const char *> kColonneGrigliaClienti[] = {
    {"CLI_ID", ""},
    {"CLI_RAGSOC", "RAGIONESOCIALE"},
    {"CLI_RAGSOC2", "RAGIONESOCIALE2"},
    {"CLI_INDIRIZZO", "INDIRIZZO"},
    {"CLI_CAP", "CAP"},
    {"CLI_CITTA", "CITTA"},
    {"CLI_NAZIONE", "NAZIONE"},
    {"CLI_CODFIS", "CODICEFISCALE"},
    {"CLI_PARTIVA", "PARTITAIVA"},
};

// The search's query: the rows whose name line (name, a blank, second name),
// address, postcode or town hold `testo` as typed (untrimmed; no condition
// when it is blank), restricted by kind, in the register's order. `%` and
// `_` in the text are searched for as themselves. The values to bind are
// put in `params`.
QString SqlRicercaClienti(const DbConnection &conn, const QString &testo, TipoAnagrafica tipo, QVariantList &params);

namespace TestiClienti {
inline const char *kPersonaFisica = "Una persona fisica deve avere cognome e nome inseriti nei due campi anagrafici";
inline const char *kCap = "Lunghezza del CAP non valida (deve essere 5 caratteri)";
inline const char *kNazione = "Selezionare una nazione corretta";
inline const char *kProvincia = "E' necessario indicare la provincia per clienti italiani";
inline const char *kResidenza = "Indicare la residenza fiscale del cliente";
inline const char *kIdUni = "Id destinatario per fatturazione elettronica non valido";
inline const char *kPec = "PEC non valida";
inline const char *kNonVerificabile = "Non è stato possibile verificare la partita IVA sul servizio VIES:";
inline const char *kEsteroIdUni = "XXXXXXX";
inline const char *kCapVuoto = "00000";
}
