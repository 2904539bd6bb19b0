// The fonts the windows are designed in (Arial, MS Sans Serif, Tahoma,
// Courier New, Times New Roman) resolve to faces with the same metrics,
// through the font aliases shipped in the program folder.
#pragma once

#include <QString>

// Points the font configuration at the program folder's fonts.conf, which
// takes in the system's own configuration and adds the aliases. It must run
// before the application object is made: the font configuration is read
// once, on first use. A configuration the user chose (FONTCONFIG_FILE
// already set) is left alone, and so is a program folder without the file.
// Returns the file now in use, empty when nothing was changed.
QString PuntaAliasCaratteri(const QString &cartellaProgramma);

// The executable's folder, found before the application object exists.
QString CartellaEseguibile();
