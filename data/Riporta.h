// The one guard every event handler runs its body through: what escapes the
// body is reported once, with the handler's place text as the error report
// gives it ("Procedura cmdEmetti_Click di Form frmFatturazione"), and goes no
// further, so no exception ever leaves a slot.
#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// The place text of a routine of a window ("Form") or of a module ("Modulo").
QString Luogo(QStringView procedura, QStringView finestra);
QString LuogoModulo(QStringView procedura, QStringView modulo);

// Runs `corpo`; an AppError that escapes it is shown with its number and
// text, any other exception as an unspecified error with its message. True
// when the body ran to its end, so a handler can stop where a failed step
// must not be followed by the rest.
bool Riporta(QStringView procedura, QStringView finestra, const std::function<void()> &corpo);
// The same for a handler whose report names its place otherwise than the
// usual form: `luogo` is the whole place text.
bool RiportaIn(const QString &luogo, const std::function<void()> &corpo);
