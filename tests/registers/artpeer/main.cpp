// The other workstation of the article tests: saves one new article (--code,
// --description) on the shop file of --db. It reports on standard output
// "CHECKED" once the save waits for the table lock (its first look at the
// code is behind it then) and "RESULT <n>" with the save's outcome.
#include "data/AppContext.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "registers/ArticoliLogica.h"
#include "tests/support/Peer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("shop database"), QStringLiteral("path"));
    const QCommandLineOption code(QStringLiteral("code"), QStringLiteral("article code"), QStringLiteral("code"));
    const QCommandLineOption description(QStringLiteral("description"), QStringLiteral("description"),
                                         QStringLiteral("text"));
    p.addOptions({db, code, description});
    p.process(app);

    RispostePredefinite();
    AppPaths::setProgramFolder(QStringLiteral(QUINDARO_BUILD_PROGRAM_DIR));

    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("PEER");
    if (!ApriNegozio(ctx, p.value(db)))
        return 2;

    // The lock's waiting window appears only once the code has been looked at.
    QTimer attesa;
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("frmLocked") && w->isVisible()) {
                std::printf("CHECKED\n");
                std::fflush(stdout);
                attesa.stop();
                return;
            }
        }
    });
    attesa.start(5);

    ModuloArticolo m;
    m.Nuovo = true;
    m.Codice = p.value(code);
    m.Descrizione = p.value(description);
    m.IvaVoce = QStringLiteral("Aliquota ordinaria 22%");
    m.Iva = QStringLiteral("22");
    m.Udm = QStringLiteral("PZ");
    const EsitoArticolo esito = SalvaArticolo(ctx, m);
    std::printf("RESULT %d\n", int(esito));
    std::fflush(stdout);
    return 0;
}
