// The fake RCH PRINTF printer as a program of its own, for trying the real
// program on it by hand: the serial printer (or the Onda) on a
// pseudo-terminal bound to a port number of the per-user settings, or the
// network printer on a loopback port. Every frame it takes is printed, one
// line each: sequence digit, command character and data.
//
//     fakerch seriale <port number>
//     fakerch onda <port number>
//     fakerch tcp
#include "FakePrintf.h"
#include "support/CoppiaPty.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LettoreInAltroProcesso() = true;   // the real program reads the device
    std::unique_ptr<FakePrintf> stampante;
    const bool onda = argc == 3 && std::strcmp(argv[1], "onda") == 0;
    if (argc == 3 && (onda || std::strcmp(argv[1], "seriale") == 0)) {
        auto s = std::make_unique<FakePrintfSeriale>(std::atoi(argv[2]), onda);
        if (!s->valido())
            return 1;
        stampante = std::move(s);
    } else if (argc == 2 && std::strcmp(argv[1], "tcp") == 0) {
        auto t = std::make_unique<FakePrintfTcp>();
        std::printf("porta %d\n", t->porta());
        stampante = std::move(t);
    } else {
        std::fprintf(stderr, "uso: fakerch seriale <porta> | fakerch onda <porta> | fakerch tcp\n");
        return 2;
    }
    std::fflush(stdout);
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante->turno();
        for (const ComandoPrintf &c : stampante->comandi) {
            std::printf("%d %s\n", c.sequenza, c.testo().constData());
            std::fflush(stdout);
        }
        stampante->comandi.clear();
    });
    giro.start(1);
    return app.exec();
}
