// The other program of the issue tests: stores, as ADMIN, a new immediate
// invoice of --righe rows (article ART<i>, quantity i % 7 + 1, price 2) with
// two instalments, to a new customer, in the shop file --db whose data
// folder is --data, with the language texts of the program folder
// --programma. It reports "RESULT <n>" with the outcome on standard
// output.
#include "data/AppContext.h"
#include "documents/ArchiviaDocumento.h"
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
    const QCommandLineOption righe(QStringLiteral("righe"), QStringLiteral("rows"), QStringLiteral("n"));
    const QCommandLineOption programma(QStringLiteral("programma"), QStringLiteral("program folder"),
                                       QStringLiteral("path"), QStringLiteral(QUINDARO_BUILD_PROGRAM_DIR));
    p.addOptions({db, data, righe, programma});
    p.process(app);

    RispostePredefinite();
    // The program folder holds the language texts the lock window shows.
    AppPaths::setProgramFolder(p.value(programma));

    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    ctx.PercorsoDati = p.value(data);
    if (!ApriNegozio(ctx, p.value(db)))
        return 2;

    Documento d;
    d.Testata.Tipo = QStringLiteral("F");
    d.Testata.DescrizioneTipo = QStringLiteral("FATTURA IMMEDIATA");
    d.Testata.Numero = 1;
    d.Testata.DataDocumento = QDate(2026, 12, 10);
    d.Testata.IdCausale = 1;
    d.Testata.Causale = QStringLiteral("VENDITA");
    d.Testata.Pagamento = QStringLiteral("RIMESSA DIRETTA");
    d.Testata.RagSoc = QStringLiteral("Cliente nuovo");
    const int n = p.value(righe).toInt();
    Currency totale;
    for (int i = 1; i <= n; ++i) {
        RigaDocumento r;
        r.Codice = QStringLiteral("ART%1").arg(i);
        r.Descrizione = QStringLiteral("articolo %1").arg(i);
        r.CodIva = QStringLiteral("22");
        r.Quantita = i % 7 + 1;
        r.Prezzo = Currency::fromUnits(2);
        r.Totale = Currency::fromUnits(2 * (i % 7 + 1));
        totale += r.Totale;
        d.Righe.push_back(r);
    }
    d.Totali.Imponibile = totale;
    d.Totali.Totale = totale;
    d.Scadenze[0].Descrizione = QStringLiteral("acconto");
    d.Scadenze[0].MezPag = 1;
    d.Scadenze[0].Importo = Currency::fromUnits(100);
    d.Scadenze[1].Descrizione = QStringLiteral("saldo");
    d.Scadenze[1].MezPag = 2;
    d.Scadenze[1].Importo = totale - Currency::fromUnits(100);
    d.Stato.DocIncasso = 1;

    const EsitoArchiviazione esito = ArchiviaDocumento(ctx, d, OpzioniArchiviazione());
    if (esito.Stato == StatoArchiviazione::Errore)
        std::fprintf(stderr, "error %ld at \"%s\": %s\n", esito.Numero, qPrintable(esito.Fase),
                     qPrintable(esito.Descrizione));
    std::printf("RESULT %d\n", int(esito.Stato));
    std::fflush(stdout);
    return 0;
}
