// Loads Qt's Italian catalogues from the place the Qt installation keeps them.
#include "shell/QtItaliano.h"

#include "shell/DialoghiFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of the file dialog's type column that the installed catalogues do
// not cover (the class that draws them is newer than their translation).
class TestiMancanti : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const struct { const char *originale, *italiano; } testi[] = {
            {"Folder", "Cartella"}, {"Drive", "Unità"}, {"Unknown", "Sconosciuto"},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        for (const auto &t : testi)
            if (qstrcmp(sourceText, t.originale) == 0)
                return QString::fromUtf8(t.italiano);
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

namespace QtItaliano {

void ImpostaLocale()
{
    // What the locale variables name decides QLocale::system(), whether or
    // not the C library has that locale installed.
    qputenv("LC_ALL", "it_IT.UTF-8");
}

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
    QCoreApplication::installTranslator(new TestiMancanti(app));
    AdattaDialoghiFile();
    return true;
}

} // namespace QtItaliano
