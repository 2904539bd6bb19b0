// The other program of the inventory tests: registers, as ADMIN, the counts
// of the shop database --db (a file, or a database of the test server)
// whose data folder is --data, with the language texts of the program
// folder --programma. It reports "RESULT <n>" with the
// outcome on standard output.
#include "data/AppContext.h"
#include "platform/AppPaths.h"
#include "stock/MagazzinoLogica.h"
#include "tests/support/Peer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("shop database"), QStringLiteral("path"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("data folder"), QStringLiteral("path"));
    const QCommandLineOption programma(QStringLiteral("programma"), QStringLiteral("program folder"),
                                       QStringLiteral("path"), QStringLiteral(QUINDARO_BUILD_PROGRAM_DIR));
    p.addOptions({db, data, programma});
    p.process(app);

    RispostePredefinite();
    AppPaths::setProgramFolder(p.value(programma));

    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    ctx.PercorsoDati = p.value(data);
    if (!ApriNegozio(ctx, p.value(db)))
        return 2;
    const EsitoInventario esito = RegistraInventario(ctx, nullptr);
    std::printf("RESULT %d\n", int(esito));
    std::fflush(stdout);
    return 0;
}
