// The lottery code's rules.
#include "documents/CodiceLotteria.h"

// Checks a receipt-lottery code, length before characters, and turns a refusal into its message.
// An empty text passes at once. Lower-case letters pass too, so putting the code in capitals is a
// separate step that the check does not need.
EsitoCodiceLotteria ControllaCodiceLotteria(const QString &testo)
{
    if (testo.isEmpty())
        return EsitoCodiceLotteria::Valido;
    if (testo.size() != kLunghezzaCodiceLotteria)
        return EsitoCodiceLotteria::LunghezzaErrata;
    for (const QChar c : testo) {
        const char16_t u = c.unicode();
        // Plain range tests, because QChar::isLetter would also let through letters such as "è".
        const bool ammesso = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!ammesso)
            return EsitoCodiceLotteria::CaratteriNonValidi;
    }
    return EsitoCodiceLotteria::Valido;
}

QString MessaggioCodiceLotteria(EsitoCodiceLotteria esito)
{
    switch (esito) {
    case EsitoCodiceLotteria::Valido:
        break;
    case EsitoCodiceLotteria::LunghezzaErrata:
        return QString::fromUtf8(TestiLotteria::kLunghezza);
    case EsitoCodiceLotteria::CaratteriNonValidi:
        return QString::fromUtf8(TestiLotteria::kCaratteri);
    }
    return QString();
}

QString CodiceLotteriaMaiuscolo(const QString &testo)
{
    return testo.toUpper();
}
