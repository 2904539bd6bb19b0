// Language texts from language.dat.
#include "data/modLingua.h"

#include "data/TestoFile.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString Traduci(const QString &key)
{
    const QString wanted = key.toUpper();
    const QStringList lines =
        RigheTesto(FromAnsi(LeggiFileIntero(AppPaths::programFile(QLatin1String(kLanguageFile)))));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).toUpper() != wanted)
            continue;
        QString value = line.mid(eq + 1);
        // An empty text answers a lone CR, so that a caption set from it is
        // never taken for "no entry".
        if (value.isEmpty())
            value = QStringLiteral("\r");
        value.replace(QLatin1String("/n/"), QLatin1String("\r\n"));
        return value;
    }
    return QString(QLatin1String(""));
}

QStringList ElencoLingue()
{
    QStringList lingue;
    const QDir dir(AppPaths::programFolder());
    const QStringList files = dir.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &f : files) {
        const QString upper = f.toUpper();
        if (!upper.endsWith(QLatin1String(".DAT")))
            continue;
        if (upper.startsWith(QLatin1String("UNINS")) || upper == QLatin1String("LANGUAGE.DAT"))
            continue;
        lingue << f.left(f.size() - 4);
    }
    return lingue;
}

bool CopiaLingua(const QString &lingua)
{
    const QString name = lingua + QStringLiteral(".dat");
    if (!AppPaths::isBareFileName(name) || name.compare(QLatin1String(kLanguageFile), Qt::CaseInsensitive) == 0)
        return false;
    QFile from(AppPaths::programFile(name));
    if (!from.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = from.readAll();
    // The active file is replaced whole, never seen half written; a copy in
    // another letter case is removed so that one language.dat remains.
    const QString target = AppPaths::programFile(QLatin1String(kLanguageFile));
    const QString designName = QDir(AppPaths::programFolder()).filePath(QLatin1String(kLanguageFile));
    QSaveFile out(designName);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return false;
    if (QFileInfo(target).fileName() != QLatin1String(kLanguageFile))
        QFile::remove(target);
    return true;
}
