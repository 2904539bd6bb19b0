// Text files of the program folder (language file, country lists), read the
// way their callers report failures: by the run-time error numbers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The whole file. Missing: 53; unreadable: 75; empty: 62, as reading its
// first line fails.
QByteArray LeggiFileIntero(const QString &path);

// The lines of a text, ended by CR LF; a lone CR or LF ends a line too, so a
// file saved by another editor still reads line by line.
QStringList RigheTesto(const QString &text);

// The lines of a file in the Windows code page, as RigheTesto(FromAnsi(
// LeggiFileIntero(path))), read again only when the file changes: the
// country lists are read at every refill of a type-ahead box. The same
// errors as LeggiFileIntero.
QStringList RigheFileAnsi(const QString &path);
