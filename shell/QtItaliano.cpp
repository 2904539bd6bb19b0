// Loads Qt's Italian catalogues from the place the Qt installation keeps them.
#include "shell/QtItaliano.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtItaliano {

bool CaricaTraduzioni()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // "qt" is the catalogue that pulls in the module catalogues (qtbase, ...)
    // it depends on. The program speaks Italian on any machine, so the
    // locale is named here rather than taken from the system.
    auto *traduttore = new QTranslator(app);
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    if (!traduttore->load(italiano, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(traduttore)) {
        delete traduttore;
        return false;
    }
    return true;
}

} // namespace QtItaliano
