// A program started as the shop program starts, as far as what it prepares
// before its application object goes: it points the font configuration at
// the program folder given first and sets the locale, then makes its
// application object and prints what Qt now uses. First the file it points
// at ("FILE|path") and the system locale ("LOCALE|name|size|date", a size and
// a date as Qt's own widgets format them); then, for every "family=face"
// after the folder, the face the family resolves to and the width of a
// sample text in the family and in the face ("family|resolved|width|width").
#include "shell/AliasCaratteri.h"
#include "shell/QtItaliano.h"

#include <QDateTime>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString usato = PuntaAliasCaratteri(QString::fromLocal8Bit(argv[1]));
    QtItaliano::ImpostaLocale();
    QGuiApplication app(argc, argv);
    std::printf("FILE|%s\n", qPrintable(usato));
    const QLocale sistema = QLocale::system();
    const QDateTime quando(QDate(2026, 12, 17), QTime(16, 5));
    std::printf("LOCALE|%s|%s|%s\n", qPrintable(sistema.name()), qPrintable(sistema.formattedDataSize(15300)),
                qPrintable(sistema.toString(quando, QLocale::ShortFormat)));
    const QString campione = QStringLiteral("magazzino e anagrafica clienti, Porta di collegamento 0123");
    for (int i = 2; i < argc; ++i) {
        const QString coppia = QString::fromLocal8Bit(argv[i]);
        QFont f(coppia.section(QLatin1Char('='), 0, 0));
        QFont faccia(coppia.section(QLatin1Char('='), 1));
        f.setPointSizeF(8.25);
        faccia.setPointSizeF(8.25);
        std::printf("%s|%s|%d|%d\n", qPrintable(f.family()), qPrintable(QFontInfo(f).family()),
                    QFontMetrics(f).horizontalAdvance(campione), QFontMetrics(faccia).horizontalAdvance(campione));
    }
    return 0;
}
