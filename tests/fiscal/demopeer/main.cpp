// The other program of the simulated-printer tests: issues receipts of 10,00
// on department 1 paid in cash, one after the other, saying "FATTO <n>"
// after each, until it is stopped. Its program folder is the one it is given;
// its counters are the per-user ones of the environment it inherits.
#include "fiscal/DEMO.h"
#include "fiscal/modFiskora.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);   // the receipt window
    if (argc < 2) {
        std::fprintf(stderr, "uso: demopeer <cartella programma>\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    AppPaths::setProgramFolder(QString::fromLocal8Bit(argv[1]));
    SetMsgBoxHandler([](const MsgBoxRequest &r) { return r.defaultAnswer(); });

    EcrState stato;
    DEMO stampante(stato);
    const Currency dieci = Currency::fromDouble(10);
    for (long n = 1;; ++n) {
        stampante.InviaAperturaScontrino(0, QString());
        stampante.InviaRiga(1, dieci, 1, QStringLiteral("Prova"), Currency(), 0);
        stampante.InviaTotale(dieci, QStringLiteral("C"), 0);
        stampante.InviaChiusuraScontrino(0);
        std::printf("FATTO %ld\n", n);
        std::fflush(stdout);
    }
}
