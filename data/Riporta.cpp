// The event handlers' guard.
#include "data/Riporta.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "platform/AppError.h"

#include <exception>

QString Luogo(QStringView procedura, QStringView finestra)
{
    // Both names go in through one arg call, so a "%2" inside the first is not replaced by the
    // second.
    return QStringLiteral("Procedura %1 di Form %2").arg(procedura, finestra);
}

QString LuogoModulo(QStringView procedura, QStringView modulo)
{
    return QStringLiteral("Procedura %1 di Modulo %2").arg(procedura, modulo);
}

bool RiportaIn(const QString &luogo, const std::function<void()> &corpo)
{
    try {
        corpo();
        // Reached only when the body threw nothing; a return inside the body also counts as its
        // end.
        return true;
    } catch (const AppError &e) {
        ShowError(e, luogo);
    } catch (const std::exception &e) {
        // The message is read in the system's 8-bit encoding, not as UTF-8.
        ShowError(AdoErrore::kUnspecified, QString::fromLocal8Bit(e.what()), luogo);
    }
    return false;
}

bool Riporta(QStringView procedura, QStringView finestra, const std::function<void()> &corpo)
{
    return RiportaIn(Luogo(procedura, finestra), corpo);
}
