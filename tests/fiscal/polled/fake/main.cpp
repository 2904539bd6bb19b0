// The fake polled "*S" printer as a program of its own, for trying the real
// program on it by hand: on a pseudo-terminal bound to a port number of the
// per-user settings, it polls every half second as the printer does, answers
// every ENQ, ends every closing or report at once (status letter "R") and
// prints each command it takes on a line. With "fillers" a SYN and a BEL go
// in front of every poll.
//
//     fakepolled <port number> [fillers]
#include "fiscal/polled/support/FakeSondaggi.h"
#include "support/CoppiaPty.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LettoreInAltroProcesso() = true;   // the real program reads the device
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "uso: fakepolled <porta> [fillers]\n");
        return 2;
    }
    FakeSondaggi stampante(std::atoi(argv[1]));
    if (!stampante.valido())
        return 1;
    stampante.letteraPredefinita = 'R';
    if (argc == 3 && std::strcmp(argv[2], "fillers") == 0)
        stampante.riempitivo = QByteArray("\x16\x07");
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante.turno();
        for (const QByteArray &c : stampante.comandi)
            std::printf("%s\n", c.constData());
        stampante.comandi.clear();
        std::fflush(stdout);
    });
    giro.start(1);
    QTimer sondaggi;
    QObject::connect(&sondaggi, &QTimer::timeout, [&] { stampante.sonda(); });
    sondaggi.start(500);
    return app.exec();
}
