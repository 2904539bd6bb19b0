// The fake Italiana Macchi printer as a program of its own, for trying the
// real program on it by hand: on a pseudo-terminal bound to a port number of
// the per-user settings, it acknowledges every frame (answering "G" with its
// serial number) and prints each one on a line: its sequence number and
// its command.
//
//     fakemacchi <port number>
#include "fiscal/macchi/support/FakeMacchi.h"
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
        std::fprintf(stderr, "uso: fakemacchi <porta>\n");
        return 2;
    }
    FakeMacchi stampante(std::atoi(argv[1]));
    if (!stampante.valido())
        return 1;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante.turno();
        for (const FrameMacchi &f : stampante.frame)
            std::printf("%3d: %s\n", f.sequenza, f.comando.constData());
        stampante.frame.clear();
        std::fflush(stdout);
    });
    giro.start(1);
    return app.exec();
}
