// The fake Fasy register as a program of its own, for trying the real
// program on it by hand: the register on a pseudo-terminal bound to a port
// number of the per-user settings. Every command it takes is printed, one
// line each: sequence character, command.
//
//     fakefasy <port number>
#include "FakeFasy.h"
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
        std::fprintf(stderr, "uso: fakefasy <porta>\n");
        return 2;
    }
    fintofasy::FakeFasy registratore(std::atoi(argv[1]));
    if (!registratore.valido())
        return 1;
    std::printf("dispositivo %s\n", qPrintable(registratore.peer().devicePath()));
    std::fflush(stdout);
    size_t stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        registratore.peer().pollWaiting(0);
        registratore.Passo();
        for (; stampati < registratore.comandi.size(); ++stampati) {
            const fintofasy::FrameRicevuto &f = registratore.comandi[stampati];
            std::printf("%d %s\n", int(f.sequenza), f.comando.constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
