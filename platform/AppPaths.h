// Where the program's files are: the program folder (the executable's), the
// data folder (the command line, or the program folder), and file look-up
// that ignores letter case as the original file system did.
#pragma once

#include <QString>

namespace AppPaths {

// The folder of the executable, without a trailing separator.
QString programFolder();
void setProgramFolder(const QString &folder);   // tests and tools

QString dataFolder();
void setDataFolder(const QString &folder);

// Path of `name` inside `folder`, matching the name without regard to letter
// case. When nothing matches, the path with the name as given (so a caller
// that creates the file uses the design's spelling).
QString findFile(const QString &folder, const QString &name);
// True when `name` is a bare file name: no separators, no "..", not empty.
bool isBareFileName(const QString &name);
// Path of a file in the program folder / data folder, found without regard to case.
QString programFile(const QString &name);
QString dataFile(const QString &name);

// Per-user configuration folder: $XDG_CONFIG_HOME/QUINDARO (~/.config when unset).
QString userConfigFolder();
// Per-user state folder (logs): $XDG_STATE_HOME/QUINDARO (~/.local/state when
// unset or not absolute).
QString userStateFolder();

} // namespace AppPaths
