// The fake Sfera register as a program of its own, for trying the real
// program on it by hand: the register on a pseudo-terminal bound to a port
// number of the per-user settings. Every frame it takes is printed, one line
// each: the command, then the data in hex.
//
//     fakesfera <port number>
#include "FakeSfera.h"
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
        std::fprintf(stderr, "uso: fakesfera <porta>\n");
        return 2;
    }
    fintosfera::FakeSfera registratore(std::atoi(argv[1]));
    if (!registratore.valido())
        return 1;
    std::printf("dispositivo %s\n", qPrintable(registratore.peer().devicePath()));
    std::fflush(stdout);
    size_t stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        registratore.peer().pollWaiting(0);
        for (; stampati < registratore.frame.size(); ++stampati) {
            const fintosfera::FrameRicevuto &f = registratore.frame[stampati];
            std::printf("%s %s\n", f.comando.constData(), f.dati.toHex(' ').constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
