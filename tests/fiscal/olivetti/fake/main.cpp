// The fake Olivetti ELA printer as a program of its own, for trying the real
// program on it by hand: on a pseudo-terminal bound to a port number of the
// per-user settings. "ges" makes it the framed-text printer of models 16 and
// 15 (ACK before each answer); without it, the ELA 1.6 printer of model 9.
// Every command it takes is printed, one line each: code, fields.
//
//     fakeolivetti <port number> [ges]
#include "FakeEla.h"
#include "tests/support/CoppiaPty.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LettoreInAltroProcesso() = true;   // the real program reads the device
    if (argc < 2 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "uso: fakeolivetti <porta> [ges]\n");
        return 2;
    }
    FakeElaSeriale stampante(std::atoi(argv[1]));
    if (!stampante.valido())
        return 1;
    stampante.ackPrima = argc > 2 && std::strcmp(argv[2], "ges") == 0;
    size_t stampati = 0;
    QTimer giro;
    QObject::connect(&giro, &QTimer::timeout, [&] {
        stampante.turno();
        for (; stampati < stampante.comandi.size(); ++stampati) {
            const ComandoEla &c = stampante.comandi[stampati];
            QByteArray riga = c.codice;
            for (const QByteArray &campo : c.campi)
                riga += '|' + campo;
            std::printf("%s\n", riga.constData());
            std::fflush(stdout);
        }
    });
    giro.start(1);
    return app.exec();
}
