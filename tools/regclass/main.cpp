// regclass: runs the register (or, with -u, the unregister) entry point of
// each class library named on the command line, on a class registry file:
// the one given with -r, else classes.ini in the library's own folder.
//
//   regclass [-u] [-s] [-r registry-file] library...
#include "platform/ClassRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    bool unregister = false, silent = false;
    QString registry;
    QStringList libraries;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("-u") || a == QLatin1String("/u"))
            unregister = true;
        else if (a == QLatin1String("-s") || a == QLatin1String("/s"))
            silent = true;
        else if ((a == QLatin1String("-r") || a == QLatin1String("/r")) && i + 1 < args.size())
            registry = args.at(++i);
        else if (a.startsWith(QLatin1Char('-')))
            libraries.clear(), i = args.size();   // unknown option: show the usage
        else
            libraries << a;
    }
    if (libraries.isEmpty()) {
        std::fprintf(stderr, "usage: regclass [-u] [-s] [-r registry-file] library...\n");
        return 2;
    }
    int failures = 0;
    for (const QString &lib : libraries) {
        const QString file = registry.isEmpty()
            ? QFileInfo(lib).absoluteDir().filePath(QLatin1String(ClassRegistry::kRegistryFileName))
            : registry;
        QString error;
        const int hr = unregister ? ClassRegistry::UnregisterLibrary(lib, file, &error)
                                  : ClassRegistry::RegisterLibrary(lib, file, &error);
        if (hr != ClassRegistry::kOk) {
            ++failures;
            std::fprintf(stderr, "regclass: %s: %s\n", qPrintable(lib),
                         qPrintable(error.isEmpty() ? QStringLiteral("the library refused") : error));
        } else if (!silent) {
            std::printf("%s %s in %s\n", unregister ? "Unregistered" : "Registered", qPrintable(lib),
                        qPrintable(file));
        }
    }
    return failures ? 1 : 0;
}
