// The fake Custom RT printer as a program of its own, for trying the real
// program on it by hand: the serial printer on a pseudo-terminal bound to a
// port number of the per-user settings, or the network printer on a loopback
// port. Every message it takes is printed, one line each: command, data.
//
//     fakecustom seriale <port number>
//     fakecustom tcp
#include "fiscal/support/FakeCustomRt.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<FakeCustomRt> stampante;
    if (argc == 3 && std::strcmp(argv[1], "seriale") == 0) {
        auto s = std::make_unique<FakeCustomRtSeriale>(std::atoi(argv[2]));
        if (!s->valido())
            return 1;
        stampante = std::move(s);
    } else if (argc == 2 && std::strcmp(argv[1], "tcp") == 0) {
        auto t = std::make_unique<FakeCustomRtTcp>();
        std::printf("porta %d\n", t->porta());
        stampante = std::move(t);
    } else {
        std::fprintf(stderr, "uso: fakecustom seriale <porta> | fakecustom tcp\n");
        return 2;
    }
    std::fflush(stdout);
    size_t stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante->turno();
        for (; stampati < stampante->comandi.size(); ++stampati) {
            const ComandoRicevuto &c = stampante->comandi[stampati];
            std::printf("%s-%s %s\n", c.codice.left(1).constData(), c.codice.mid(1).constData(), c.dati.constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
