// The fake key-sequence printer as a program of its own, for trying the
// real program on it by hand: a pseudo-terminal bound to a port number of
// the per-user settings. Every line it takes is printed; after each line it
// is busy for a tenth of a second.
//
//     fakesarema <port number>
#include "FakeSarema.h"
#include "support/CoppiaPty.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LettoreInAltroProcesso() = true;   // the real program reads the device
    if (argc != 2) {
        std::fprintf(stderr, "uso: fakesarema <porta>\n");
        return 2;
    }
    FakeSaremaPty stampante(std::atoi(argv[1]));
    if (!stampante.valido())
        return 1;
    stampante.turniOccupata = 100;
    qsizetype stampate = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante.turno();
        for (; stampate < stampante.righe.size(); ++stampate) {
            std::printf("%s\n", stampante.righe.at(stampate).constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
