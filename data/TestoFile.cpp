// Reading the program folder's text files whole and splitting them into lines,
// with the error numbers and texts their callers show.
#include "data/TestoFile.h"

#include "data/AppError.h"

#include <QFile>
#include <QFileInfo>

using namespace ErroriFile;

QByteArray LeggiFileIntero(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw AppError(kFileNotFound, QStringLiteral("File non trovato"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(kPathFileAccess, QStringLiteral("Errore di accesso al percorso/file"));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(kPathFileAccess, QStringLiteral("Errore di accesso al percorso/file"));
    if (bytes.isEmpty())
        throw AppError(kPastEndOfFile, QStringLiteral("Input oltre la fine del file"));
    return bytes;
}

QStringList RigheTesto(const QString &text)
{
    QStringList lines;
    int pos = 0;
    const int n = text.size();
    while (pos < n) {
        int end = pos;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines << text.mid(pos, end - pos);
        pos = end;
        if (pos < n && text[pos] == QLatin1Char('\r'))
            ++pos;
        if (pos < n && text[pos] == QLatin1Char('\n'))
            ++pos;
    }
    return lines;
}
