// Times the recomputation of a document's totals, which runs after every
// change of rows: a 500-row document over three VAT rates, VAT-inclusive and
// exclusive, its codes read from a shop database, then its payment schedule
// brought to the total. Beside it, on the same rows in the same process, the
// least work any totals can take: one loop adding the rows' amounts as
// integers into the bucket of their code. Medians of several rounds, with
// their spread, in processor time of the measuring thread.
//
//   bench_totali [rows]
#include "Misure.h"
#include "NegozioDiProva.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "documents/DocumentTotals.h"
#include "documents/PaymentSchedule.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <time.h>
#include <vector>

namespace {

constexpr int kRound = 15;
constexpr double kObiettivoMs = 10.0;

// Our figure and the limit, their rounds taken in turn so that a change of
// the machine's load falls on both alike; `volte` runs per round.
template <typename F, typename G>
std::pair<Figura, Figura> coppia(int volte, F nostro, G limite)
{
    std::pair<Figura, Figura> out;
    for (int round = -1; round < kRound; ++round) {
        double t0 = cpuUs();
        for (int i = 0; i < volte; ++i)
            nostro();
        const double a = (cpuUs() - t0) / volte;
        t0 = cpuUs();
        for (int i = 0; i < volte; ++i)
            limite();
        const double b = (cpuUs() - t0) / volte;
        if (round >= 0) {
            out.first.us.push_back(a);
            out.second.us.push_back(b);
        }
    }
    return out;
}

void stampa(const char *cosa, const std::pair<Figura, Figura> &f)
{
    const Figura &n = f.first, &l = f.second;
    std::printf("%-40s %9.1f us (%.1f-%.1f)   limit %8.2f us (%.2f-%.2f)   ratio %7.1fx   target %.0f ms: %s\n", cosa,
                n.mediana(), n.minimo(), n.massimo(), l.mediana(), l.minimo(), l.massimo(), n.mediana() / l.mediana(),
                kObiettivoMs, n.mediana() < kObiettivoMs * 1000 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int nRighe = argc > 1 ? std::max(1, atoi(argv[1])) : 500;

    NegozioDiProva negozio;
    if (!negozio.prepara())
        return 1;
    const QString &path = negozio.db();
    const int &messaggi = negozio.messaggi();
    AppContext ctx;
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(path) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }

    // A counter's long document: three rates, quantities, prices and
    // discounts of every kind, a few rows deleted.
    const char *const codici[] = {"22", "10", "04"};
    std::vector<RigaDocumento> righe;
    for (int i = 0; i < nRighe; ++i) {
        RigaDocumento r;
        r.Codice = QStringLiteral("ART%1").arg(i);
        r.CodIva = QString::fromLatin1(codici[i % 3]);
        r.Quantita = 1 + i % 7;
        r.Prezzo = Currency::fromRaw(12345 + 977 * i);
        r.Sconto = (i % 5) * 2.5;
        r.Totale = TotaleRiga(r.Quantita, r.Prezzo, r.Sconto);
        r.Visibile = i % 50 != 49;
        righe.push_back(r);
    }
    ProposteScadenza proposte;
    proposte.DescMezzo = QStringLiteral("contante");
    proposte.Mezzo = 1;
    proposte.Oggi = QDate(2026, 3, 14);
    TabellaScadenze scadenze;
    scadenze[0].Importo = Currency::fromUnits(100);
    scadenze[0].DescMezzo = QStringLiteral("contante");
    scadenze[1].Importo = Currency::fromUnits(100);
    scadenze[1].DescMezzo = QStringLiteral("bonifico");

    // The least work: each visible row's amount added, as an integer, to its
    // code's sum, the code found among the six by a compare.
    volatile qint64 scarto = 0;
    auto limite = [&] {
        QString chiavi[kVociRiepilogoIva];
        qint64 somme[kVociRiepilogoIva] = {};
        for (const RigaDocumento &r : righe) {
            if (!r.Visibile)
                continue;
            for (int k = 0; k < kVociRiepilogoIva; ++k) {
                if (chiavi[k].isEmpty())
                    chiavi[k] = r.CodIva;
                if (chiavi[k] == r.CodIva) {
                    somme[k] += r.Totale.raw();
                    break;
                }
            }
        }
        scarto = scarto + somme[0] + somme[1] + somme[2];
    };

    CodiciIvaDb dalDatabase(ctx);
    std::printf("%d rows over 3 VAT rates, %d rounds each, median (min-max) per recomputation\n\n", nRighe, kRound);
    for (bool ivati : {true, false}) {
        ParametriTotali p;
        p.PrezziIvati = ivati;
        EsitoTotali ultimo;
        auto nostro = [&] {
            ultimo = Totalizza(righe, p, dalDatabase);
            AllineaScadenze(scadenze, ultimo.Totali.Totale, proposte);
        };
        stampa(ivati ? "totals, VAT-inclusive prices" : "totals, prices without VAT", coppia(20, nostro, limite));
        std::printf("%-40s taxable %s  VAT %s  total %s\n", "", qPrintable(ultimo.Totali.Imponibile.format(4, true)),
                    qPrintable(ultimo.Totali.Iva.format(4, true)), qPrintable(ultimo.Totali.Totale.format(4, true)));
    }

    // The same arithmetic with the three codes already in memory: what the
    // three queries of a recomputation cost is the difference.
    class CodiciInMemoria : public FonteCodiciIva
    {
    public:
        Esito Cerca(const QString &codice, CodiceIva &trovato) override
        {
            trovato.Codice = codice;
            trovato.Aliquota = codice.toFloat();
            return Esito::Trovato;
        }
    } inMemoria;
    ParametriTotali p;
    p.PrezziIvati = true;
    stampa("totals, VAT-inclusive, codes in memory", coppia(20, [&] { Totalizza(righe, p, inMemoria); }, limite));
    return messaggi == 0 ? 0 : 1;
}
