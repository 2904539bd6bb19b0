// The fake key-code register as a program of its own, for trying the real
// program on it by hand: a pseudo-terminal bound to a port number of the
// per-user settings. Every step of the host it takes is printed, one line
// each ("CMD 100", "ENQ", "ACK", "PAR u 1059", "EOT").
//
//     faketasti <port number>
#include "FakeTasti.h"
#include "support/CoppiaPty.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LettoreInAltroProcesso() = true;   // the real program reads the device
    if (argc != 2) {
        std::fprintf(stderr, "uso: faketasti <porta>\n");
        return 2;
    }
    FakeTastiPty registro(std::atoi(argv[1]));
    if (!registro.valido())
        return 1;
    qsizetype stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        registro.turno();
        for (; stampati < registro.passi.size(); ++stampati) {
            std::printf("%s\n", qPrintable(registro.passi.at(stampati)));
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
