// Points the font configuration at the aliases shipped with the program.
#include "shell/AliasCaratteri.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr char kVariabile[] = "FONTCONFIG_FILE";
constexpr char kFile[] = "fonts.conf";
}

QString PuntaAliasCaratteri(const QString &cartellaProgramma)
{
    if (cartellaProgramma.isEmpty() || qEnvironmentVariableIsSet(kVariabile))
        return QString();
    const QFileInfo file(QDir(cartellaProgramma).filePath(QLatin1String(kFile)));
    if (!file.isFile())
        return QString();
    const QString percorso = file.absoluteFilePath();
    qputenv(kVariabile, QFile::encodeName(percorso));
    return percorso;
}

QString CartellaEseguibile()
{
    // QCoreApplication::applicationDirPath() needs the application object,
    // which must not exist yet.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}
