// The fake Compass register as a program of its own, for trying the real
// program on it by hand: the register on a pseudo-terminal bound to a port
// number of the per-user settings. Every command it takes is printed, one
// line each, its control bytes as <hex>.
//
//     fakecompass <port number>
#include "FakeCompass.h"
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
        std::fprintf(stderr, "uso: fakecompass <porta>\n");
        return 2;
    }
    fintocompass::FakeCompass registratore(std::atoi(argv[1]));
    if (!registratore.valido())
        return 1;
    std::printf("dispositivo %s\n", qPrintable(registratore.peer().devicePath()));
    std::fflush(stdout);
    size_t stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        registratore.peer().pollWaiting(0);
        for (; stampati < registratore.comandi.size(); ++stampati) {
            QByteArray riga;
            for (char c : registratore.comandi[stampati]) {
                const auto b = static_cast<unsigned char>(c);
                riga += b < 0x20 || b >= 0x7F ? "<" + QByteArray::number(b, 16) + ">" : QByteArray(1, c);
            }
            std::printf("%s\n", riga.constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
