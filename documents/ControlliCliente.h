// The checks on the identity of a document's party: the search for stored
// customers that already carry the typed tax code or VAT number (the dialog
// frmCheckCFPIVA shows what it finds), and the document window's check of
// the VAT number against the EU's VIES service, with its messages.
#pragma once

#include "data/AppContext.h"

#include <QString>
#include <QVariantList>

class QWidget;

// The query of the customers that share the tax code or the VAT number: all
// columns of CLIENTI, the tax code and the VAT number each compared trimmed
// when it is not blank, joined by OR when both are typed; no condition at
// all when both are blank. The values to bind go to `params`; the rows come
// in the database's own order.
QString SqlClientiStessaIdentita(const QString &codFisc, const QString &partIva, QVariantList &params);

// What the duplicate check answers.
namespace RispostaCheck {
constexpr qint64 kAnnulla = -1;   // stop the issue
constexpr qint64 kNuovo = 0;      // go on with a new customer
// A positive answer is the CLI_ID of the stored customer chosen.
}

// The dialog's tag text as the answer: its leading whole number (blanks
// before it and a sign allowed); "" or a text without a number reads as 0.
qint64 ValoreTag(const QString &tag);

// The country code of the nation box's text: the first two of its last three
// characters, so "ITALIA (IT)" gives "IT"; a text of fewer characters gives
// what it has, an empty text "".
QString CodicePaeseNazione(const QString &nazione);

// How the document window's VAT-number check ended.
enum class EsitoVerificaPiva {
    NonConnesso,       // the service cannot be reached: nothing was sent
    Valida,            // the service confirms the number
    NonValida,         // the service does not know the number
    NonVerificabile,   // the service gave no answer (a fault, a time-out)
};

struct VerificaPiva
{
    EsitoVerificaPiva esito = EsitoVerificaPiva::NonConnesso;
    QString paese;      // the country code asked about
    QString numero;     // the number asked about
    QString dettaglio;  // why the check could not be made, for NonVerificabile
};

// Runs the check for the document's nation box text and VAT number box text:
// the connection test, then one request for the country code of the nation
// and the number trimmed, without a country code typed in front of it (the
// service is asked about the number alone, as the customer register asks).
// `owner` takes no input while the service is awaited.
VerificaPiva VerificaPartitaIva(const AppContext &ctx, const QString &nazione, const QString &partIva,
                                QWidget *owner = nullptr);

// The message that tells the outcome, from the language file where it has a
// key, and its box style.
QString MessaggioVerificaPiva(const VerificaPiva &v);
int StileMessaggioVerificaPiva(const VerificaPiva &v);

// The whole check as the document window's button runs it: the check, then
// its message. True when the VAT number box should take the focus (the
// number is not known to the service).
bool VerificaPartitaIvaDocumento(const AppContext &ctx, const QString &nazione, const QString &partIva,
                                 QWidget *owner = nullptr);
