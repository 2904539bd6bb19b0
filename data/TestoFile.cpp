// Reading the program folder's text files whole and splitting them into lines,
// with the error numbers and texts their callers show.
#include "data/TestoFile.h"

#include "platform/AppError.h"

#include <QFile>
#include <QFileInfo>

QByteArray LeggiFileIntero(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw AppError(Errori::kFileNonTrovato);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(Errori::kAccessoFile);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(Errori::kAccessoFile);
    if (bytes.isEmpty())
        throw AppError(Errori::kInputOltreFineFile);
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
