// The fake Dataprocess printer as a program of its own, for trying the real
// program on it by hand: the printer on a pseudo-terminal bound to a port
// number of the per-user settings. Every frame it takes is printed, one line
// each: group and number, data.
//
//     fakedataprocess <port number>
#include "FakeDataprocess.h"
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
        std::fprintf(stderr, "uso: fakedataprocess <porta>\n");
        return 2;
    }
    fintodp::FakeDataprocess stampante(std::atoi(argv[1]));
    if (!stampante.valido())
        return 1;
    std::printf("dispositivo %s\n", qPrintable(stampante.peer().devicePath()));
    std::fflush(stdout);
    size_t stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante.peer().pollWaiting(0);
        for (; stampati < stampante.comandi.size(); ++stampati) {
            const fintodp::FrameRicevuto &f = stampante.comandi[stampati];
            std::printf("%s-%s %s\n", f.codice.left(1).constData(), f.codice.mid(1).constData(), f.dati.constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
