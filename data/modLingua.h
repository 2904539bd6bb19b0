// Language texts: every caption and most messages are looked up by key in
// language.dat, the copy of the chosen language file in the program folder,
// so the program changes language by exchanging that one file.
#pragma once

#include <QString>
#include <QStringList>

// The text of `key` in language.dat: "/n/" becomes CR LF, an entry with an
// empty text answers a single CR, a key that no line holds answers "".
// Keys match without regard to letter case; the first line of a key wins.
// The file is read afresh at every call, so a new language.dat counts at
// once. A missing, unreadable or empty file throws AppError, which the
// caller's handler reports.
QString Traduci(const QString &key);

// The languages the program folder offers: the *.dat files, without their
// extension, in the order the folder lists them, leaving out language.dat
// itself and the uninstaller's files (names beginning with UNINS).
QStringList ElencoLingue();

// Makes `lingua` (a name ElencoLingue gave) the active language: its file
// replaces language.dat. False when the name is no bare file name, the file
// is missing, or language.dat cannot be written; language.dat is then left
// as it was.
bool CopiaLingua(const QString &lingua);

// The name of the active language file.
inline constexpr const char *kLanguageFile = "language.dat";
