// Language texts as the data layer reaches them. The look-up itself belongs
// to the shell (language.dat); the program installs it here at start, so the
// data layer's messages come in the chosen language without depending on the
// shell.
#pragma once

#include <QString>
#include <functional>

using TraduciHook = std::function<QString(const QString &key)>;

// Installs the look-up (an empty function removes it).
void SetTraduci(TraduciHook hook);

// The text of a language key through the installed look-up; "" when none is
// installed. Errors of the look-up (a missing language.dat) reach the caller.
QString TestoLingua(const QString &key);
