// Times the sales statistics on a shop of 500,000 document rows (a year of
// sales, 50,000 documents of ten rows, 2,000 articles in categories, 300
// customers, five users): each grouping's calculation as the window runs it
// (query, totals, grid and chart), against the limit, the same statement
// run through SQLite's C API, prepared once and stepped to its last row
// with every column read. Medians of several rounds in wall time; each
// grouping must stay under 3 s and within 1.5 times the limit.
//
//   bench_statistiche [rows]
#include "ApplicazioneBenchmark.h"
#include "EseguiSql.h"
#include "NegozioDiProva.h"
#include "cash/Statistiche.h"
#include "cash/frmStatistiche.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"
#include "platform/iGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRadioButton>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

using namespace Statistiche;

namespace {

// Odd, so the sorted times have a single middle element: with 5 rounds mediana returns index 2.
constexpr int kRound = 5;
constexpr int kRighePerDocumento = 10;
constexpr int kArticoli = 2000;
constexpr int kClienti = 300;
// The row loop in popola picks a name with (d + n) % 5, so the modulus has to change together with
// the length of this list.
const char *const kUtenti[] = {"ANNA", "LUCA", "MARIO", "GIULIA", "PAOLO"};

// All inserts run inside one transaction; without it SQLite would commit after every single row,
// and half a million commits would dwarf the measurements. It only inserts, so the tables must
// already exist.
bool popola(DbConnection &conn, int righe)
{
    // A fixed seed gives the same shop at every run, which keeps timings comparable. The order of
    // the draws is part of that: one customer per document, then an article and a quantity per
    // row. An extra draw shifts everything after it.
    QRandomGenerator rnd(20261217);
    sqlite3 *db = conn.handle();
    if (!esegui(db, "BEGIN IMMEDIATE"))
        return false;
    // Ids 1 to 20 here and 1 to 10 below match a % 20 + 1 and a % 10 + 1 in the article loop, so
    // every category an article carries exists.
    for (int i = 1; i <= 20; ++i)
        esegui(db, qPrintable(QStringLiteral("INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (%1, 'Reparto %1')").arg(i)));
    for (int i = 1; i <= 10; ++i)
        esegui(db, qPrintable(QStringLiteral("INSERT INTO CATMER2 (CM2_ID, CM2_DESCRIZIONE) VALUES (%1, 'Linea %1')").arg(i)));
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_CAT1, AR_CAT2, AR_COSTO) VALUES (?,?,?,?,?)",
                       -1, &s, nullptr);
    sqlite3_stmt *m = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO MAGAZZINO (MG_TIPOMAG, MG_CODICE, MG_QUANTI, MG_PR_ULT_CAR) VALUES (1,?,10,?)", -1,
                       &m, nullptr);
    for (int a = 0; a < kArticoli; ++a) {
        const QByteArray codice = QStringLiteral("ART%1").arg(a, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray descrizione = QStringLiteral("Articolo di prova numero %1").arg(a).toUtf8();
        const QByteArray c1 = QByteArray::number(a % 20 + 1), c2 = QByteArray::number(a % 10 + 1);
        sqlite3_bind_text(s, 1, codice.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, descrizione.constData(), -1, SQLITE_TRANSIENT);
        // Every seventh article has no first category, so that grouping also meets nulls. The null
        // must be bound explicitly because sqlite3_reset keeps old bindings: article 7 would
        // otherwise inherit category 7 from article 6.
        if (a % 7)
            sqlite3_bind_text(s, 3, c1.constData(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(s, 3);
        sqlite3_bind_text(s, 4, c2.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 5, 1 + a % 50);
        sqlite3_step(s);
        sqlite3_reset(s);
        // One article in three gets no stock row, and among the others those divisible by 4 get a
        // price of 0. Article 3 has no row, article 4 has 0 and article 5 has 1.5 + 5 = 6.5.
        if (a % 3) {
            sqlite3_bind_text(m, 1, codice.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(m, 2, a % 4 ? 1.5 + a % 40 : 0);
            sqlite3_step(m);
            sqlite3_reset(m);
        }
    }
    sqlite3_finalize(s);
    sqlite3_finalize(m);

    sqlite3_stmt *t = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_DATDOC, TD_RAGSOC, TD_RAGSOC2, TD_CAUSALE) VALUES "
                           "(?,?,?,?,?,?)", -1, &t, nullptr);
    sqlite3_stmt *r = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_QUAART, RD_COSMED, "
                           "RD_TOTALE, RD_UTENTE) VALUES (?,?,?,?,?,?,?,?)", -1, &r, nullptr);
    // Integer division drops an incomplete document: 500,000 rows make 50,000 documents, while 25
    // rows make 2 documents and so 20 rows.
    const int documenti = righe / kRighePerDocumento;
    const QDateTime inizio(QDate(2026, 1, 1), QTime(8, 0));
    for (int d = 0; d < documenti; ++d) {
        const int cliente = rnd.bounded(kClienti);
        // Spreads the documents evenly over 365 days: with 50,000 of them the step is 630.72 s, so
        // document 1 falls at 08:10:30 on the first day. The product needs 64 bits, since in 32 it
        // would overflow from document 69 on.
        const QByteArray data =
            inizio.addSecs(qint64(d) * 365 * 86400 / documenti).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        const QByteArray ragsoc = QStringLiteral("Cliente %1").arg(cliente).toUtf8();
        sqlite3_bind_text(t, 1, d % 4 ? "S" : "F", -1, SQLITE_STATIC);
        sqlite3_bind_int(t, 2, d + 1);
        sqlite3_bind_text(t, 3, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, 4, ragsoc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(t, 5, "S.r.l.", -1, SQLITE_STATIC);
        // Every multiple of 20 is also a multiple of 4, so each PREVENTIVO document is of type F
        // as well; no S document has that causale.
        sqlite3_bind_text(t, 6, d % 20 ? "VENDITA" : "PREVENTIVO", -1, SQLITE_STATIC);
        sqlite3_step(t);
        sqlite3_reset(t);
        // Must be read before the row loop, because each insert into RIGDOC on this connection
        // replaces the last rowid.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int n = 0; n < kRighePerDocumento; ++n) {
            const int a = rnd.bounded(kArticoli);
            const QByteArray codice = QStringLiteral("ART%1").arg(a, 5, 10, QLatin1Char('0')).toUtf8();
            const QByteArray descrizione = QStringLiteral("Articolo di prova numero %1").arg(a).toUtf8();
            const double qta = 1 + rnd.bounded(5);
            // Same formula as AR_COSTO above, so a row's cost agrees with its article: article 57
            // costs 8 in both, and three pieces total 3 * 8 * 1.4 = 33.6.
            const double costo = 1 + a % 50;
            sqlite3_bind_int64(r, 1, id);
            sqlite3_bind_int(r, 2, n + 1);
            sqlite3_bind_text(r, 3, codice.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(r, 4, descrizione.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(r, 5, qta);
            sqlite3_bind_double(r, 6, costo);
            sqlite3_bind_double(r, 7, qta * costo * 1.4);
            // Ten consecutive values modulo 5 give each user two rows in every document; adding d
            // only changes who comes first.
            sqlite3_bind_text(r, 8, kUtenti[(d + n) % 5], -1, SQLITE_STATIC);
            sqlite3_step(r);
            sqlite3_reset(r);
        }
    }
    sqlite3_finalize(t);
    sqlite3_finalize(r);
    // ANALYZE comes after the data is in, so the query planner's statistics describe the full
    // tables for both sides of the comparison.
    return esegui(db, "COMMIT") && esegui(db, "ANALYZE");
}

double mediana(const std::function<void()> &prova)
{
    std::vector<double> ms;
    // Round -1 runs but is not recorded, so the first, cold execution stays out of the median. The
    // callback is therefore called kRound + 1 times.
    for (int round = -1; round < kRound; ++round) {
        QElapsedTimer t;
        t.start();
        prova();
        if (round >= 0)
            ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int righe = argc > 1 ? atoi(argv[1]) : 500000;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    AppContext ctx;
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (!popola(ctx.Conn, righe))
        return 1;
    std::printf("data: %d document rows made in %.1f s; %d rounds each, median\n\n", righe, t.elapsed() / 1000.0, kRound);
    std::printf("%-16s %10s %10s %7s %7s\n", "grouping", "ours ms", "limit ms", "ratio", "groups");

    // opzione is the number ending the name of the opRaggruppa button to check. The two period
    // entries share option 2 and differ only in p, which selects the opPeriodo button.
    struct Gruppo
    {
        const char *nome;
        Raggruppamento r;
        Periodo p;
        int opzione;
    };
    const Gruppo gruppi[] = {
        {"article", Raggruppamento::Articolo, Periodo::Giorno, 0},
        {"customer", Raggruppamento::Cliente, Periodo::Giorno, 1},
        {"period by day", Raggruppamento::Periodo, Periodo::Giorno, 2},
        {"period by month", Raggruppamento::Periodo, Periodo::Mese, 2},
        {"category 1", Raggruppamento::CatMer1, Periodo::Giorno, 3},
        {"category 2", Raggruppamento::CatMer2, Periodo::Giorno, 4},
        {"user", Raggruppamento::Utente, Periodo::Giorno, 5},
    };
    frmStatistiche finestra(ctx);
    finestra.show();
    bool tutti = true;
    for (const Gruppo &g : gruppi) {
        QVariantList params;
        const QByteArray sql = Sql(ctx.Conn, Filtri{}, g.r, g.p, params).toUtf8();

        // The limit: one statement prepared once, stepped to the end.
        sqlite3_stmt *s = nullptr;
        // Prepared outside the timed callback, so the limit contains only stepping and reading.
        if (sqlite3_prepare_v2(ctx.Conn.handle(), sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(ctx.Conn.handle()));
            return 1;
        }
        int gruppiSql = 0;
        const double limite = mediana([&] {
            // The callback runs six times on the same counter; without this it would end at six
            // times the number of groups.
            gruppiSql = 0;
            const int colonne = sqlite3_column_count(s);
            while (sqlite3_step(s) == SQLITE_ROW) {
                for (int c = 0; c < colonne; ++c)
                    if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                        sqlite3_column_text(s, c);
                    else
                        sqlite3_column_double(s, c);
                ++gruppiSql;
            }
            // Rewinds the statement so that the next round executes it again from the first row.
            sqlite3_reset(s);
        });
        sqlite3_finalize(s);

        // Ours: the window's calculation, from the button to the chart.
        finestra.findChild<QRadioButton *>(QStringLiteral("opRaggruppa%1").arg(g.opzione))->setChecked(true);
        // Both buttons are set before timing starts, so whatever their change triggers is not
        // counted.
        finestra.findChild<QRadioButton *>(QStringLiteral("opPeriodo%1").arg(int(g.p)))->setChecked(true);
        const double nostro = mediana([&] { finestra.cmdStatistiche_Click(); });
        // One grid row is left out, so that the count can be compared with the rows stepped above.
        const int gruppiNostri = finestra.Griglia().RowCount() - 1;
        const double rapporto = nostro / limite;
        // A different number of groups fails too, and also prints OVER, however fast the window
        // was. Against a limit of 200 ms, 290 ms passes at 1.45 and 310 ms fails at 1.55.
        const bool ok = nostro < 3000 && rapporto <= 1.5 && gruppiNostri == gruppiSql;
        // One failure sticks, yet the loop goes on, so the table shows every grouping.
        tutti = tutti && ok;
        std::printf("%-16s %10.1f %10.1f %7.2f %7d  %s\n", g.nome, nostro, limite, rapporto, gruppiNostri,
                    ok ? "ok" : "OVER");
    }
    std::printf("\nlimits: under 3000 ms and within 1.5x the statement run through the C API\n");
    // A nonzero messaggi() fails the run even when every grouping was within its limits.
    return negozio.messaggi() || !tutti ? 1 : 0;
}
