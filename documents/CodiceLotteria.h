// The customer's receipt-lottery code: what the code may be, the message of
// a refusal, and the form the document keeps it in.
#pragma once

#include <QString>

constexpr int kLunghezzaCodiceLotteria = 8;

enum class EsitoCodiceLotteria {
    Valido,              // eight letters or digits, or nothing (no code)
    LunghezzaErrata,     // neither empty nor eight characters long
    CaratteriNonValidi,  // eight characters, not all letters (A-Z) or digits
};

// Letters are the 26 of the Latin alphabet in either case; the code goes to
// the fiscal printer, which takes nothing else.
EsitoCodiceLotteria ControllaCodiceLotteria(const QString &testo);

// The message of a refusal; "" for a valid code.
QString MessaggioCodiceLotteria(EsitoCodiceLotteria esito);

// The code as the document keeps it: in capitals.
QString CodiceLotteriaMaiuscolo(const QString &testo);

namespace TestiLotteria {
inline const char *kTitolo = "Inserire codice lotteria";
inline const char *kConferma = "conferma";
inline const char *kAnnulla = "annulla";
inline const char *kLunghezza = "Il codice lotteria deve essere lungo 8 caratteri";
inline const char *kCaratteri = "Il codice lotteria può contenere solo lettere e cifre";
}
