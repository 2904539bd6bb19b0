// The other program of the tests of what follows an issue's commit: issues,
// as ADMIN, a new document of --tipo ("S" a receipt with the printer on, "F"
// an immediate invoice with its electronic invoice to the customer --cliente)
// of --righe rows in the shop file --db whose data folder is --data. It says
// "ARCHIVIATO <TD_ID>" once the document is committed; with --ferma it then
// waits for a line on its standard input before it places the electronic
// invoice and sends the receipt, and says "FINE".
#include "data/AppContext.h"
#include "documents/ArchiviaDocumento.h"
#include "documents/CompilaFatturaElettronica.h"
#include "documents/DocumentNumbering.h"
#include "documents/DocumentTotals.h"
#include "documents/ScontrinoDocumento.h"
#include "einvoice/CheckErrorsFE.h"
#include "einvoice/FatturaElettronica.h"
#include "einvoice/frmFatturaElettronica.h"
#include "fiscal/modFiskora.h"
#include "platform/AppPaths.h"
#include "tests/documents/AziendaDiProva.h"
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
    const QCommandLineOption tipo(QStringLiteral("tipo"), QStringLiteral("document type"), QStringLiteral("S|F"));
    const QCommandLineOption cliente(QStringLiteral("cliente"), QStringLiteral("customer"), QStringLiteral("CLI_ID"));
    const QCommandLineOption righe(QStringLiteral("righe"), QStringLiteral("rows"), QStringLiteral("n"),
                                   QStringLiteral("3"));
    const QCommandLineOption ferma(QStringLiteral("ferma"), QStringLiteral("stand still after the commit"));
    p.addOptions({db, data, tipo, cliente, righe, ferma});
    p.process(app);

    RispostePredefinite();
    AppPaths::setProgramFolder(QStringLiteral(QUINDARO_BUILD_PROGRAM_DIR));
    AppPaths::setDataFolder(p.value(data));
    CheckErrorsFE::Install();

    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    ctx.PercorsoDati = p.value(data);
    if (!ctx.PercorsoDati.endsWith(QLatin1Char('/')))
        ctx.PercorsoDati += QLatin1Char('/');
    AziendaFatturaElettronica(ctx);
    if (!ApriNegozio(ctx, p.value(db)))
        return 2;
    StatoFiscale(ctx).EcrConnesso = true;

    const bool fattura = p.value(tipo) == QLatin1String("F");
    Documento d;
    d.Testata.Tipo = fattura ? QStringLiteral("F") : QStringLiteral("S");
    d.Testata.DescrizioneTipo = fattura ? QStringLiteral("FATTURA IMMEDIATA") : QStringLiteral("SCONTRINO");
    d.Testata.DataDocumento = QDate(2026, 12, 10);
    // Each run issues the next number, as the window proposes it.
    d.Testata.Numero = NumeroDocumento(ctx, d.Testata.Tipo, QString(), d.Testata.DataDocumento).Numero;
    d.Testata.IdCausale = 1;
    d.Testata.Causale = QStringLiteral("VENDITA");
    if (fattura) {
        d.Testata.IdCliente = p.value(cliente).toLongLong();
        // The customer as the register holds it: the issue brings the
        // register up to date with what the document shows.
        d.Testata.RagSoc = QStringLiteral("Bar Centrale snc");
        d.Testata.Indirizzo = QStringLiteral("Via Appia 1");
        d.Testata.Cap = QStringLiteral("00100");
        d.Testata.Citta = QStringLiteral("Roma");
        d.Testata.Provincia = QStringLiteral("RM");
        d.Testata.Nazione = QStringLiteral("Italia (IT)");
        d.Testata.PartIva = QStringLiteral("09876543210");
        d.Opzioni.FatturaElettronica = true;
        d.Stato.TipoDocFE = QStringLiteral("TD01");
    }
    for (int i = 1, n = p.value(righe).toInt(); i <= n; ++i) {
        RigaDocumento r;
        r.Descrizione = QStringLiteral("articolo %1").arg(i);
        r.CodIva = QStringLiteral("22");
        r.Quantita = i % 7 + 1;
        r.Prezzo = Currency::fromUnits(2);
        r.Totale = TotaleRiga(r.Quantita, r.Prezzo, 0);
        d.Righe.push_back(r);
    }
    CodiciIvaDb codici(ctx);
    const EsitoTotali totali = Totalizza(d.Righe, ParametriTotali(), codici);
    d.RiepilogoIva = totali.RiepilogoIva;
    d.Totali = totali.Totali;
    d.Scadenze[0].Descrizione = QStringLiteral("contanti");
    d.Scadenze[0].MezPag = 92;
    d.Scadenze[0].Importo = d.Totali.Totale;
    d.Scadenze[0].DescMezzo = QStringLiteral("Contanti");
    d.Scadenze[0].DataScadenza = d.Testata.DataDocumento;
    d.Scadenze[0].Pagato = true;
    d.Stato.DocIncasso = 1;

    FatturaElettronica fe(ctx.PercorsoDati);
    fe.SetExecHandler([&fe](frmFatturaElettronica &) {
        for (const auto &e : fe.FE().ErrorGridRows())
            std::fprintf(stderr, "invoice error: %s: %s\n", qPrintable(e.Campo), qPrintable(e.Descrizione));
    });
    FatturaInEmissione scritta;
    OpzioniArchiviazione opzioni;
    if (fattura)
        opzioni.FatturaElettronica = [&](Documento &doc, const ClienteArchiviato &c, FatturaElettronicaArchiviata &fatta) {
            ParametriFatturaElettronica parametri;
            parametri.IdCliente = c.IdCliente;
            scritta = CompilaFatturaElettronica(ctx, fe, doc, parametri);
            fatta.Emessa = scritta.EmettiFE;
            fatta.NomeFile = scritta.NomeFile;
            return scritta.Esito == EsitoFatturaElettronica::Scritta;
        };

    const EsitoArchiviazione esito = ArchiviaDocumento(ctx, d, opzioni);
    if (esito.Stato != StatoArchiviazione::Archiviato) {
        std::fprintf(stderr, "not stored: %d %ld \"%s\": %s\n", int(esito.Stato), esito.Numero,
                     qPrintable(esito.Fase), qPrintable(esito.Descrizione));
        ScartaFatturaElettronica(scritta);
        return 3;
    }
    std::printf("ARCHIVIATO %lld %s\n", esito.IdDocumento, qPrintable(scritta.NomeFile));
    std::fflush(stdout);
    if (p.isSet(ferma)) {
        char riga[16];
        if (!std::fgets(riga, sizeof riga, stdin))
            return 0;
    }
    if (scritta.Esito == EsitoFatturaElettronica::Scritta)
        PosaFatturaElettronica(ctx, scritta, QString());
    if (!fattura)
        ScontrinoDocumento(ctx).Emetti(d, true);
    std::printf("FINE\n");
    std::fflush(stdout);
    fe.ScaricaDatoFe();
    fe.ScaricaFinestra();
    return 0;
}
