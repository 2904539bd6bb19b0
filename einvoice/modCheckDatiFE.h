// The header gathering of an electronic invoice: whether the document being
// issued gets one at all, and the whole FatturaPA header (transmission data,
// the shop as seller, the customer as buyer) in the model of the issue's
// electronic invoice, asking the user for a missing recipient code,
// certified e-mail address (PEC) or public-administration reference.
#pragma once

#include <QDateTime>
#include <QString>

struct AppContext;
class DbConnection;
class FatturaElettronica;

// The plausibility rule for an e-mail or PEC address: at least 7 characters,
// something before the first "@", at least 5 characters after it, among them
// a "." with at least two characters after it. Nothing else is tested.
bool CheckEmail(const QString &address);

// Runs while the issuing code holds its locks on TESDOC and CLIENTI, on the
// invoice `fe` that the issuing code then completes and writes; the user is
// asked through its data dialog.
//
// - true, EmettiFE false: e-invoicing is off or the customer does not take
//   electronic invoices; the model was not touched.
// - true, EmettiFE true: the header is complete; a CodiceDestinatario of six
//   characters marks a public-administration invoice.
// - false: customer missing or unreadable, a dialog cancelled, or a step
//   failed (reported); the issuing code releases its locks and stops.
//
// A recipient code and PEC typed into the dialog are stored in the customer
// record at once and stay there whatever happens afterwards, trimmed, the
// code in capitals. IdTesDoc 0 or less means there is no document record to
// take references from. Country codes go into the header as the country
// table spells them; a customer outside Italy gets the postcode "00000".
bool CheckDatiFE(AppContext &ctx, DbConnection &Conn, FatturaElettronica &fe, qint32 IdCliente,
                 const QString &Messaggio, bool &EmettiFE, qint32 IdTesDoc);

// The sending number of the transmission data at local time `when`: the time
// in steps of 0.144 seconds, counted as parts in ten billion beyond the step
// count of 17 October 2018 ("0" at that midnight, about 2.67 more a second).
QString ProgressivoInvioAt(const QDateTime &when);

// Texts of the gathering.
namespace CheckDatiFETesti {
inline const char *const kClienteInesistente = "Cliente inesistente";
inline const char *const kClienteAggiornato = "Cliente aggiornato";
inline const char *const kProcedura = ") nella procedura CheckDatiFE";
// TD_TIPORIF, as the issuing code writes it.
inline const char *const kRifOrdine = "ordine di acquisto";
inline const char *const kRifConvenzione = "commessa/convenzione";
inline const char *const kRifContratto = "contratto";
}
