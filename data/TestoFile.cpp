// Reading the program folder's text files whole and splitting them into lines,
// with the error numbers and texts their callers show.
#include "data/TestoFile.h"

#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/IdentitaFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <optional>

QByteArray LeggiFileIntero(const QString &path)
{
    // Tested before opening, so that a missing file and one that cannot be opened give different
    // errors.
    if (!QFileInfo::exists(path))
        throw AppError(Errori::kFileNonTrovato);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(Errori::kAccessoFile);
    const QByteArray bytes = f.readAll();
    // readAll() reports no failure itself and returns what it got, so the error state is checked
    // before emptiness.
    if (f.error() != QFileDevice::NoError)
        throw AppError(Errori::kAccessoFile);
    if (bytes.isEmpty())
        throw AppError(Errori::kInputOltreFineFile);
    return bytes;
}

// "A", CR LF, CR LF, "B" gives "A", "" and "B". A line end at the very end adds no empty line, and
// an empty text gives no lines.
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

QStringList RigheFileAnsi(const QString &path)
{
    struct Letto
    {
        IdentitaFile identita;
        QStringList righe;
    };
    static QHash<QString, Letto> letti;
    // Taken before the read: if the file changes in between, the stored identity is the older one
    // and the next call reads again.
    const std::optional<IdentitaFile> identita = IdentitaFile::di(path);
    if (identita) {
        const auto l = letti.constFind(path);
        if (l != letti.constEnd() && l->identita == *identita)
            return l->righe;
    }
    QStringList righe = RigheTesto(FromAnsi(LeggiFileIntero(path)));
    if (identita && identita->durevole()) {
        // Bounds the memory: a new entry that finds sixteen paths held empties the whole table
        // first.
        if (letti.size() >= 16)
            letti.clear();
        letti.insert(path, Letto{*identita, righe});
    } else {
        // Drops an entry that no longer matches the file.
        letti.remove(path);
    }
    return righe;
}
