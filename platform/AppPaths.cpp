// Program, data and configuration folders.
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// Either one is empty until set. An empty data folder is not filled in later: dataFolder() then
// follows the program folder at each call.
QString g_programFolder;
QString g_dataFolder;

// A relative folder is resolved against the current directory now, so a later change of directory
// does not move it.
QString clean(const QString &folder)
{
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    return f;
}
} // namespace

namespace AppPaths {

QString programFolder()
{
    // Qt needs the application object to know the executable's folder. A call made before it
    // exists returns "" and stores nothing, so a later call can still find it.
    if (g_programFolder.isEmpty() && QCoreApplication::instance())
        g_programFolder = clean(QCoreApplication::applicationDirPath());
    return g_programFolder;
}

void setProgramFolder(const QString &folder) { g_programFolder = clean(folder); }

QString dataFolder()
{
    if (g_dataFolder.isEmpty())
        return programFolder();
    return g_dataFolder;
}

void setDataFolder(const QString &folder) { g_dataFolder = folder.isEmpty() ? QString() : clean(folder); }

bool isBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The backslash is refused on every platform, even where it is legal in a name. A zero
    // character would cut the name short in C functions.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The exact spelling wins. Only when it does not exist is the folder listed, and the first entry
// equal but for letter case is taken, be it a file or a folder.
QString findFile(const QString &folder, const QString &name)
{
    QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return exact;
}

QString programFile(const QString &name) { return findFile(programFolder(), name); }
QString dataFile(const QString &name) { return findFile(dataFolder(), name); }

QString userConfigFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir(base).filePath(QStringLiteral("QUINDARO"));
}

QString userStateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/QUINDARO"));
}

} // namespace AppPaths
