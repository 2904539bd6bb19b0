// The day's takings (incassi) without their window: the query of one day's
// receipts and immediate invoices, their sums, and the fiscal closing
// (chiusura fiscale) sent through the facade with its outcome told apart.
#pragma once

#include "data/AppContext.h"
#include "platform/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

class Fiskora;

namespace Incassi {

// The documents of `giorno` that take money at the counter (types "F" and
// "S"), whatever the time stored with their date; values in `params`.
QString SqlGiorno(const QDate &giorno, QVariantList &params);

struct Totali
{
    Currency Totale;
    Currency Iva;
};

// How one attempt at the closing ended.
enum class EsitoChiusura {
    Eseguita,       // the printer answered done
    Rifiutata,      // the printer answered with a refusal: nothing was closed
    NonInviata,     // nothing reached the printer (no facade, no driver, a model without the closing)
    Incerta,        // sent, but the answer was lost: the day may or may not be closed
    Rinunciata,     // the user chose not to send it (the question, or a closing still unknown)
};

struct RisultatoChiusura
{
    EsitoChiusura Esito = EsitoChiusura::Rinunciata;
    long Stato = 0;        // the driver's status, 0 when none came
    QString Messaggio;     // what the user was told, "" when nothing
};

// The closing whose outcome is not known is remembered on this workstation
// (the printer belongs to it), so that it is never sent again unasked, not
// even after the program was restarted.
QDateTime ChiusuraIncerta();
void SegnaChiusuraIncerta(const QDateTime &quando);
void CancellaChiusuraIncerta();

// The status codes that say the command went out and no valid answer came
// back: the printer may have closed the day all the same.
bool RispostaPersa(long stato);

// Sends the closing through `reg` and reports its outcome to the user.
// Without the user's word nothing is sent twice: when a former closing
// ended unknown, the user is first asked whether it was printed on the
// printer (then it is not sent), not printed (then it may be sent again) or
// to decide later. `adesso` is the time recorded for a lost answer.
RisultatoChiusura InviaChiusura(Fiskora *reg, const QDateTime &adesso, QWidget *owner = nullptr);

} // namespace Incassi
