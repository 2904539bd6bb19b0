// The other program of the cash-book save tests: saves --rows new movements
// into the shop database --db (a file, or a database of the test
// server) in one save, as MARIO. It reports "RESULT 1" when
// the save went through, "RESULT 0" when it did not.
#include "cash/Cassa.h"
#include "data/AppContext.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "tests/support/Peer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("shop database"), QStringLiteral("path"));
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("movements"), QStringLiteral("count"));
    p.addOptions({db, rows});
    p.process(app);

    RispostePredefinite();

    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("MARIO");
    if (!ApriNegozio(ctx, p.value(db)))
        return 2;
    std::vector<Cassa::Movimento> righe;
    const int n = p.value(rows).toInt();
    for (int i = 0; i < n; ++i) {
        Cassa::Movimento m;
        m.Tipo = QStringLiteral("E");
        m.Causale = 1;
        m.MezPag = 1;
        m.Data = QDate(2026, 12, 17);
        m.Scadenza = QDate(2026, 12, 31);
        m.Descrizione = QStringLiteral("incasso numero %1 con una descrizione lunga quanto basta").arg(i);
        m.Nota = QString(90, QLatin1Char('n'));
        m.Importo = Currency::fromUnits(i % 100 + 1);
        righe.push_back(m);
    }
    const Cassa::EsitoSalvataggio e = Cassa::Salva(ctx, righe, QDateTime::currentDateTime());
    std::printf("RESULT %d\n", e.Riuscito ? 1 : 0);
    std::fflush(stdout);
    return 0;
}
