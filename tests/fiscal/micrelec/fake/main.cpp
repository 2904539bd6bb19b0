// The fake Micrelec Edipos printer as a program of its own, for trying the
// real program on it by hand: a pseudo-terminal bound to a port number of
// the per-user settings. Every packet it takes is printed, one line each.
//
//     fakemicrelec <port number>
#include "FakeMicrelec.h"
#include "support/CoppiaPty.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LettoreInAltroProcesso() = true;   // the real program reads the device
    if (argc != 2) {
        std::fprintf(stderr, "uso: fakemicrelec <porta>\n");
        return 2;
    }
    FakeMicrelec stampante(std::atoi(argv[1]));
    if (!stampante.valido())
        return 1;
    size_t stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante.turno();
        for (; stampati < stampante.pacchetti.size(); ++stampati) {
            std::printf("%s\n", stampante.pacchetti[stampati].constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
