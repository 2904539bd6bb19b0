// The other program of the delete tests: deletes the document --id of the
// shop file --db, whose data folder is --data, as ADMIN. It reports
// "RESULT <n>" with the outcome on standard output. With --ferma it says
// "CONFERMATO" once the delete has committed and waits there for a line on
// its standard input.
#include "data/AppContext.h"
#include "documents/EliminaDocumento.h"
#include "platform/AppPaths.h"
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
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("document"), QStringLiteral("TD_ID"));
    const QCommandLineOption ferma(QStringLiteral("ferma"), QStringLiteral("stand still after the commit"));
    p.addOptions({db, data, id, ferma});
    p.process(app);

    RispostePredefinite();
    AppPaths::setProgramFolder(QStringLiteral(QUINDARO_BUILD_PROGRAM_DIR));

    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    ctx.PercorsoDati = p.value(data);
    if (!ApriNegozio(ctx, p.value(db)))
        return 2;
    if (p.isSet(ferma))
        SetDopoConfermaEliminazione([] {
            std::printf("CONFERMATO\n");
            std::fflush(stdout);
            char riga[16];
            (void)std::fgets(riga, sizeof riga, stdin);
        });
    const EsitoEliminazione esito = EliminaDocumento(ctx, p.value(id).toLongLong());
    std::printf("RESULT %d\n", int(esito.Stato));
    std::fflush(stdout);
    return 0;
}
