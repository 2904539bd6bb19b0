// The fake Sweda printer as a program of its own, for trying the real
// program on it by hand: the printer on a pseudo-terminal bound to a port
// number of the per-user settings, answering EOT to every key line. Every
// line it takes is printed as it came.
//
//     fakesweda <port number>
#include "FakeSweda.h"
#include "tests/support/CoppiaPty.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LettoreInAltroProcesso() = true;   // the real program reads the device
    if (argc != 2 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "uso: fakesweda <porta>\n");
        return 2;
    }
    FakeSweda stampante(std::atoi(argv[1]));
    if (!stampante.valido())
        return 1;
    std::printf("dispositivo %s\n", qPrintable(stampante.dispositivo()));
    std::fflush(stdout);
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante.turno(QDateTime::currentDateTime());
        for (const QByteArray &riga : stampante.prendi())
            std::printf("%s\n", riga.constData());
        std::fflush(stdout);
    });
    giro.start(5);
    return app.exec();
}
