// Language texts from language.dat.
#include "data/modLingua.h"

#include "data/TestoFile.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/IdentitaFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <optional>

namespace {

// The texts of language.dat by key (upper case), the first line of a key
// winning, read again only when the file changes: a window asks for dozens
// of texts as it opens, an issue for some more.
struct TestiLingua
{
    QString percorso;
    std::optional<IdentitaFile> identita;
    QHash<QString, QString> testi;
};

const QHash<QString, QString> &testiLingua()
{
    static TestiLingua letti;
    const QString percorso = AppPaths::programFile(QLatin1String(kLanguageFile));
    const std::optional<IdentitaFile> identita = IdentitaFile::di(percorso);
    if (percorso == letti.percorso && identita && letti.identita && *identita == *letti.identita)
        return letti.testi;
    QHash<QString, QString> testi;
    const QStringList lines = RigheTesto(FromAnsi(LeggiFileIntero(percorso)));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString chiave = line.left(eq).toUpper();
        if (!testi.contains(chiave))
            testi.insert(chiave, line.mid(eq + 1));
    }
    letti.testi = std::move(testi);
    letti.percorso = percorso;
    letti.identita = identita && identita->durevole() ? identita : std::nullopt;
    return letti.testi;
}

} // namespace

QString Traduci(const QString &key)
{
    const QHash<QString, QString> &testi = testiLingua();
    const auto trovato = testi.constFind(key.toUpper());
    if (trovato == testi.constEnd())
        return QString(QLatin1String(""));
    QString value = *trovato;
    // An empty text answers a lone CR, so that a caption set from it is
    // never taken for "no entry".
    if (value.isEmpty())
        value = QStringLiteral("\r");
    value.replace(QLatin1String("/n/"), QLatin1String("\r\n"));
    return value;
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
