// The fake Ditron register as a program of its own, for trying the real
// program on it by hand: on a pseudo-terminal bound to a port number of the
// per-user settings. Every frame it takes is printed, one line each: its
// sequence byte and its data bytes in decimal.
//
//     fakeditron <port number>
#include "fiscal/ditron/support/FakeDitron.h"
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
        std::fprintf(stderr, "uso: fakeditron <porta>\n");
        return 2;
    }
    FakeDitron registratore(std::atoi(argv[1]));
    if (!registratore.valido())
        return 1;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        registratore.turno();
        for (const FrameDitron &f : registratore.frame) {
            std::printf("%3d:", f.sequenza);
            for (char c : f.dati)
                std::printf(" %d", int(static_cast<unsigned char>(c)));
            std::printf("\n");
        }
        registratore.frame.clear();
        std::fflush(stdout);
    });
    giro.start(1);
    return app.exec();
}
