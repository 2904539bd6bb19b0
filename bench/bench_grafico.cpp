// Times the sales statistics' chart: for groupings of 5, 10, 12 and 21 bars
// (users, second and first category, months), the chart of each measure
// built again and drawn once by the real window, as a click on a chart
// option does. Medians of several rounds in wall time, against the target
// of 30 ms a chart, with the processor time of the same rounds beside them
// (a machine busy with other work stretches the first, not the second).
//
//   bench_grafico [rows]
#include "ApplicazioneBenchmark.h"
#include "EseguiSql.h"
#include "Misure.h"
#include "NegozioDiProva.h"
#include "cash/frmStatistiche.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"
#include "platform/iGrid.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QLocale>
#include <QRadioButton>
#include <QRandomGenerator>
#include <cstdio>
#include <sqlite3.h>

namespace {

// popola writes invented articles and sales through the raw SQLite handle, and main then drives
// the real window, finding its radio buttons by object name. For each grouping the statistics are
// computed once, off the clock, and only the rebuilding and painting of the chart are timed. The
// samples of the three measures go into the same pair of figures, so a printed median covers all
// three together. The database must be open and upgraded before popola runs, since popola creates
// no table.
constexpr int kRound = 9;
constexpr double kObiettivoMs = 30;
const char *const kUtenti[] = {"ANNA", "LUCA", "MARIO", "GIULIA", "PAOLO"};

// A year of sales: articles in 20 departments and 10 lines, five users.
bool popola(sqlite3 *db, int righe)
{
    // The fixed seed draws the same articles and quantities at each start, so two runs with the
    // same row count chart the same sales.
    QRandomGenerator rnd(20261217);
    // One transaction holds all the inserts; without it SQLite would commit each of them on its
    // own.
    if (!esegui(db, "BEGIN IMMEDIATE"))
        return false;
    for (int i = 1; i <= 20; ++i)
        esegui(db, qPrintable(QStringLiteral("INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (%1, 'Reparto "
                                             "alimentari e casalinghi %1')").arg(i)));
    for (int i = 1; i <= 10; ++i)
        esegui(db, qPrintable(QStringLiteral("INSERT INTO CATMER2 (CM2_ID, CM2_DESCRIZIONE) VALUES (%1, 'Linea %1')").arg(i)));
    constexpr int kArticoli = 500;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_CAT1, AR_CAT2, AR_COSTO) VALUES (?,?,?,?,?)",
                       -1, &s, nullptr);
    for (int a = 0; a < kArticoli; ++a) {
        const QByteArray codice = QStringLiteral("ART%1").arg(a, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray descrizione = QStringLiteral("Articolo di prova numero %1").arg(a).toUtf8();
        const QByteArray c1 = QByteArray::number(a % 20 + 1), c2 = QByteArray::number(a % 10 + 1);
        sqlite3_bind_text(s, 1, codice.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, descrizione.constData(), -1, SQLITE_TRANSIENT);
        // Articles 0, 7, 14 and so on have no department: their sales form one group more beside
        // the 20 departments, hence 21 bars.
        if (a % 7)
            sqlite3_bind_text(s, 3, c1.constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(s, 3);
        sqlite3_bind_text(s, 4, c2.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 5, 1 + a % 50);
        sqlite3_step(s);
        // A reset keeps the old bindings, so each pass binds all five parameters again, the null
        // included.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_stmt *t = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_RAGSOC, TD_CAUSALE) VALUES "
                           "(?,?,?,'Cliente','VENDITA')", -1, &t, nullptr);
    sqlite3_stmt *r = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_QUAART, RD_COSMED, "
                           "RD_TOTALE, RD_UTENTE) VALUES (?,?,?,?,?,?,?,?)", -1, &r, nullptr);
    // Ten lines go to a document and a remainder is dropped: 20000 rows make 2000 documents, 25
    // rows make 2.
    const int documenti = righe / 10;
    const QDateTime inizio(QDate(2026, 1, 1), QTime(8, 0));
    for (int d = 0; d < documenti; ++d) {
        // Documents are spaced evenly over 365 days: with 2000 of them, one every 15768 seconds.
        // The product is taken in 64 bits because it outgrows an int long before the last
        // document.
        const QByteArray data =
            inizio.addSecs(qint64(d) * 365 * 86400 / documenti).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(t, 1, "S", -1, SQLITE_STATIC);
        sqlite3_bind_int(t, 2, d + 1);
        sqlite3_bind_text(t, 3, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(t);
        sqlite3_reset(t);
        // Read before the lines are inserted, because their own inserts change the last rowid.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int n = 0; n < 10; ++n) {
            const int a = rnd.bounded(kArticoli);
            const QByteArray codice = QStringLiteral("ART%1").arg(a, 5, 10, QLatin1Char('0')).toUtf8();
            // The cost follows the same formula as AR_COSTO above, so line and article agree:
            // article 123 costs 24, and two of them total 2 * 24 * 1.4 = 67.2.
            const double qta = 1 + rnd.bounded(5), costo = 1 + a % 50;
            sqlite3_bind_int64(r, 1, id);
            sqlite3_bind_int(r, 2, n + 1);
            sqlite3_bind_text(r, 3, codice.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(r, 4, "Articolo", -1, SQLITE_STATIC);
            sqlite3_bind_double(r, 5, qta);
            sqlite3_bind_double(r, 6, costo);
            sqlite3_bind_double(r, 7, qta * costo * 1.4);
            // The ten lines of a document go round the five users twice, so all users get equal
            // numbers of lines. The names are literals, which SQLite may use without copying.
            sqlite3_bind_text(r, 8, kUtenti[(d + n) % 5], -1, SQLITE_STATIC);
            sqlite3_step(r);
            sqlite3_reset(r);
        }
    }
    sqlite3_finalize(t);
    sqlite3_finalize(r);
    // ANALYZE gives the query planner statistics on the filled tables before the window runs its
    // queries.
    return esegui(db, "COMMIT") && esegui(db, "ANALYZE");
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int righe = argc > 1 ? atoi(argv[1]) : 20000;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    AppContext ctx;
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    // The order matters and the chain stops at the first failure: open, upgrade, then fill.
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx) || !popola(ctx.Conn.handle(), righe)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    frmStatistiche finestra(ctx);
    finestra.resize(792, 562);
    finestra.show();
    QApplication::processEvents();
    auto *vista = finestra.findChild<QChartView *>(QStringLiteral("MSChart"));

    struct Gruppo
    {
        // The numbers are the suffixes of the opRaggruppa and opPeriodo buttons to check for this
        // grouping.
        const char *nome;
        int opzione, periodo;
    };
    const Gruppo gruppi[] = {{"user", 5, 0}, {"category 2", 4, 0}, {"month", 2, 1}, {"category 1", 3, 0}};
    std::printf("%-12s %6s %10s %10s %10s %10s\n", "grouping", "bars", "median ms", "worst ms", "cpu ms", "target ms");
    bool tutti = true;
    for (const Gruppo &g : gruppi) {
        finestra.findChild<QRadioButton *>(QStringLiteral("opRaggruppa%1").arg(g.opzione))->setChecked(true);
        finestra.findChild<QRadioButton *>(QStringLiteral("opPeriodo%1").arg(g.periodo))->setChecked(true);
        finestra.cmdStatistiche_Click();
        QApplication::processEvents();
        Figura tempi, processore;
        // Round -1 warms up fonts and caches and is not recorded; the nine others give 27 samples
        // over the three measures.
        for (int round = -1; round < kRound; ++round) {
            // Each measure in turn, as the user clicks through the options.
            for (int tipo = 0; tipo < 3; ++tipo) {
                finestra.findChild<QRadioButton *>(QStringLiteral("opTipoGrafico%1").arg(tipo))->setChecked(true);
                // Between two clicks the event loop runs: the chart's items of
                // the last drawing, which it leaves for deletion, are gone.
                QApplication::processEvents();
                // processEvents does not deliver deferred deletions while no event loop is
                // running, so they are sent explicitly, before the clock starts.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QElapsedTimer t;
                t.start();
                const double cpu = cpuUs();
                finestra.AggiornaGrafico();
                // repaint draws at once, inside the timed stretch, where update would only queue
                // the painting.
                vista->viewport()->repaint();
                if (round >= 0) {
                    // Both figures hold milliseconds here, though the field is called us:
                    // 18,500,000 ns are stored as 18.5.
                    tempi.us.push_back(t.nsecsElapsed() / 1e6);
                    processore.us.push_back((cpuUs() - cpu) / 1e3);
                }
            }
        }
        const bool ok = tempi.mediana() < kObiettivoMs;
        tutti = tutti && ok;
        std::printf("%-12s %6d %10.1f %10.1f %10.1f %10.0f  %s\n", g.nome, int(finestra.PuntiMostrati().size()),
                    tempi.mediana(), tempi.massimo(), processore.mediana(), kObiettivoMs, ok ? "ok" : "OVER");
    }
    // The exit code is 1 if a single grouping misses the target or the shop's message count is not
    // zero.
    return negozio.messaggi() || !tutti ? 1 : 0;
}
