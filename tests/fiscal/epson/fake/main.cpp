// The fake Epson FP printer as a program of its own, for trying the real
// program on it by hand: the printer on a pseudo-terminal bound to a port
// number of the per-user settings. Every command it takes is printed, one
// line each: type, code and data as sent.
//
//     fakeepson <port number>
#include "FakeEpsonFp.h"
#include "support/CoppiaPty.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LettoreInAltroProcesso() = true;   // the real program reads the device
    if (argc != 2) {
        std::fprintf(stderr, "uso: fakeepson <porta>\n");
        return 2;
    }
    fintoepson::FakeEpsonFp stampante(std::atoi(argv[1]));
    if (!stampante.valido())
        return 1;
    std::printf("dispositivo %s\n", qPrintable(stampante.peer().devicePath()));
    std::fflush(stdout);
    size_t stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante.turno();
        for (; stampati < stampante.comandi.size(); ++stampati) {
            std::printf("%s\n", stampante.comandi[stampati].comando.constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
