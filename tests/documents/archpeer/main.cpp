// The other program of the issue tests: stores, as ADMIN, a new immediate
// invoice of --righe rows (article ART<i>, quantity i % 7 + 1, price 2) with
// two instalments, to a new customer, in the shop file --db whose data
// folder is --data, with the language texts of the program folder
// --programma. It reports "RESULT <n>" with the outcome on standard
// output.
//
// With --ripeti <n> it is a till at work instead: it issues <n> documents of
// type --tipo (F or S) one after the other, each with the next number the
// window would propose, and takes the next one again when the issue refuses
// a number another program stored meanwhile; "RIFIUTATI <k>" counts those.
#include "data/AppContext.h"
#include "documents/ArchiviaDocumento.h"
#include "documents/DocumentNumbering.h"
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
    const QCommandLineOption ripeti(QStringLiteral("ripeti"), QStringLiteral("documents"), QStringLiteral("n"),
                                    QStringLiteral("0"));
    const QCommandLineOption tipo(QStringLiteral("tipo"), QStringLiteral("type"), QStringLiteral("code"),
                                  QStringLiteral("F"));
    p.addOptions({db, data, righe, programma, ripeti, tipo});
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
    d.Testata.Tipo = p.value(tipo);
    d.Testata.DescrizioneTipo = d.Testata.Tipo == QLatin1String("S") ? QStringLiteral("SCONTRINO")
                                                                     : QStringLiteral("FATTURA IMMEDIATA");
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

    const int documenti = p.value(ripeti).toInt();
    if (documenti > 0) {
        int rifiutati = 0;
        for (int emessi = 0; emessi < documenti;) {
            Documento nuovo = d;
            nuovo.Testata.Numero = NumeroDocumento(ctx, nuovo.Testata.Tipo, QString(), nuovo.Testata.DataDocumento).Numero;
            const EsitoArchiviazione e = ArchiviaDocumento(ctx, nuovo, OpzioniArchiviazione());
            if (e.Stato == StatoArchiviazione::Archiviato) {
                ++emessi;
            } else if (e.Stato == StatoArchiviazione::NumeroRifiutato) {
                ++rifiutati;
            } else {
                std::fprintf(stderr, "issue %d: outcome %d: %s\n", emessi, int(e.Stato), qPrintable(e.Descrizione));
                return 3;
            }
        }
        std::printf("RIFIUTATI %d\nRESULT %d\n", rifiutati, int(StatoArchiviazione::Archiviato));
        std::fflush(stdout);
        return 0;
    }

    const EsitoArchiviazione esito = ArchiviaDocumento(ctx, d, OpzioniArchiviazione());
    if (esito.Stato == StatoArchiviazione::Errore)
        std::fprintf(stderr, "error %ld at \"%s\": %s\n", esito.Numero, qPrintable(esito.Fase),
                     qPrintable(esito.Descrizione));
    std::printf("RESULT %d\n", int(esito.Stato));
    std::fflush(stdout);
    return 0;
}
