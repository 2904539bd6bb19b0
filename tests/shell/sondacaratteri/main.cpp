// A program started as the shop program starts, as far as fonts go: it points
// the font configuration at the program folder given first, then makes its
// application object and prints, for every "family=face" after it, the face
// the family resolves to and the width of a sample text in the family and in
// the face, one "family|resolved|width|face width" line each.
#include "shell/AliasCaratteri.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString usato = PuntaAliasCaratteri(QString::fromLocal8Bit(argv[1]));
    QGuiApplication app(argc, argv);
    std::printf("FILE|%s\n", qPrintable(usato));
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
