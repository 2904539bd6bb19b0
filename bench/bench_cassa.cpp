// Times the cash book of a year: 100,000 movements of CASSA listed by the
// real window (query, grid fill, column fit and the signed total), and the
// total recomputed after an edit, each against the limit: the same list
// statement prepared once through SQLite's C API and stepped to its last
// row with every column read. The two are timed in turn in every round, so
// both see the same machine; medians of the rounds. Goal: within 2x.
//
//   bench_cassa [rows]
#include "ApplicazioneBenchmark.h"
#include "EseguiSql.h"
#include "Misure.h"
#include "NegozioDiProva.h"
#include "cash/Cassa.h"
#include "cash/frmCassa.h"
#include "controls/forms/CheckedDateEdit.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/Database.h"
#include "platform/iGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Fills a temporary shop with movements, then times a bare SQLite statement and the cash book
// window on the same connection and date range. In each round limite steps the statement first,
// then the window refreshes its list, then it recomputes its total. One extra round at the start
// is thrown away, so this constant counts only the rounds kept. The exit status depends on row
// counts and message boxes, while the speed goal is only printed.
constexpr int kRound = 7;

// A year of movements, money in and out, some of them from documents.
bool popola(sqlite3 *db, int righe)
{
    QRandomGenerator rnd(20261217);
    if (!esegui(db, "BEGIN IMMEDIATE"))
        return false;
    // These customers are the targets of the ids 1 to 200 drawn below, so the two figures must
    // change together.
    for (int c = 1; c <= 200; ++c)
        esegui(db, qPrintable(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2) VALUES ('Cliente %1', 'S.r.l.')")
                                  .arg(c)));
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO CASSA (CA_TIPO, CA_CAUSALE, CA_DATA, CA_CLI_FOR_ID, CA_DESCRIZIONE, CA_TIPODOC, "
                       "CA_NUMDOC, CA_LETT_DOC, CA_DATDOC, CA_DOC_ID, CA_IMPORTO, CA_MEZPAG, CA_SCADENZA, CA_PAGATO, "
                       "CA_NOTA, CA_USER) VALUES (?,1,?,?,?,?,?,'',?,0,?,?,?,?,'','MARIO')",
                       -1, &s, nullptr);
    const QDateTime inizio(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 0; i < righe; ++i) {
        // Spreads the movements evenly over 365 days from 08:00 on 1 January; with 100,000 rows
        // they are about 315 seconds apart. The last few fall in the early hours of 1 January
        // 2027, past the end date main sets. The qint64 is needed because the product overflows an
        // int from index 69.
        const QByteArray data =
            inizio.addSecs(qint64(i) * 365 * 86400 / righe).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        const QByteArray giorno = data.left(10) + " 00:00:00";
        const bool documento = i % 3 == 0;
        const QByteArray descrizione = documento ? QByteArray("Vendita al banco") : QByteArray("Spese varie ") + QByteArray::number(i % 40);
        // Literals outlive the statement and are bound without a copy; the byte arrays die at the
        // end of each pass, so SQLite copies them.
        sqlite3_bind_text(s, 1, i % 4 ? "E" : "U", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, data.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, documento ? 1 + rnd.bounded(200) : 0);
        sqlite3_bind_text(s, 4, descrizione.constData(), -1, SQLITE_TRANSIENT);
        if (documento) {
            sqlite3_bind_text(s, 5, "S", -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 6, i + 1);
            sqlite3_bind_text(s, 7, giorno.constData(), -1, SQLITE_TRANSIENT);
        } else {
            // Bindings survive sqlite3_reset, so without these NULLs movement 1 would keep the
            // document type, number and date of movement 0.
            sqlite3_bind_null(s, 5);
            sqlite3_bind_null(s, 6);
            sqlite3_bind_null(s, 7);
        }
        // Amounts run from 0.01 to 500.00.
        sqlite3_bind_double(s, 8, double(1 + rnd.bounded(50000)) / 100);
        sqlite3_bind_int(s, 9, 1 + i % 3);
        sqlite3_bind_text(s, 10, giorno.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 11, i % 2 ? -1 : 0);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    // ANALYZE comes after the rows are in, so the query planner's statistics describe the full
    // table for both sides of the comparison.
    return esegui(db, "COMMIT") && esegui(db, "ANALYZE");
}

// The limit: the list statement prepared once, stepped to its last row with
// every column read.
double limite(sqlite3 *db, sqlite3_stmt *st, const QVariantList &params, int &righe)
{
    QElapsedTimer t;
    t.start();
    // A statement that has been stepped must be reset before it accepts new bindings. The clock is
    // already running, so reset and binding count towards the limit; the prepare in main does not.
    sqlite3_reset(st);
    // The list counts from 0 and SQLite's parameters from 1; each value is passed as text.
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray v = params[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, v.constData(), v.size(), SQLITE_TRANSIENT);
    }
    righe = 0;
    qint64 somma = 0;
    const int colonne = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++righe;
        for (int c = 0; c < colonne; ++c) {
            // SQLite types each value rather than each column, so the type is asked for every
            // cell. NULLs and blobs add nothing.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: somma += sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: somma += qint64(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: somma += sqlite3_column_bytes(st, c); (void)sqlite3_column_text(st, c); break;
            default: break;
            }
        }
    }
    (void)db;
    // The test gives somma a use, so the values read are not simply discarded. The result is in
    // milliseconds: 12,500,000 ns gives 12.5.
    return somma == 42 ? -1 : t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int righe = argc > 1 ? atoi(argv[1]) : 100000;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    AppContext ctx;
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    ctx.UtenteCorrente = QStringLiteral("MARIO");
    if (!popola(ctx.Conn.handle(), righe))
        return 1;

    frmCassa finestra(ctx);
    finestra.resize(1100, 700);
    finestra.show();
    // Lets the window handle its first show and layout events before any clock starts.
    QApplication::processEvents();
    finestra.findChild<CheckedDateEdit *>(QStringLiteral("dpDaData"))->setValue(QDate(2026, 1, 1));
    finestra.findChild<CheckedDateEdit *>(QStringLiteral("dpAData"))->setValue(QDate(2026, 12, 31));
    // The same dates as in the window's two fields, so the bare statement and the grid cover the
    // same movements. SqlLista also fills params, which limite binds in list order.
    Cassa::Filtri f;
    f.DaData = QDate(2026, 1, 1);
    f.AData = QDate(2026, 12, 31);
    QVariantList params;
    const QByteArray sql = Cassa::SqlLista(f, params).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(ctx.Conn.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(ctx.Conn.handle()));
        return 1;
    }

    // The vectors are named us, but here they hold milliseconds. With seven rounds the median is
    // the fourth value in order.
    Figura lista, totale, base;
    int righeLimite = 0;
    // Round -1 runs everything but is not recorded, so first-time costs such as cold caches stay
    // out of the medians.
    for (int round = -1; round < kRound; ++round) {
        const double b = limite(ctx.Conn.handle(), st, params, righeLimite);
        QElapsedTimer t;
        t.start();
        // Processing the events inside the timed span makes the window's queued work, such as
        // repainting, count as part of the list.
        finestra.cmdAggiorna_Click();
        QApplication::processEvents();
        const double l = t.nsecsElapsed() / 1e6;
        t.restart();
        finestra.Totalizza();
        const double z = t.nsecsElapsed() / 1e6;
        if (round >= 0) {
            base.us.push_back(b);
            lista.us.push_back(l);
            totale.us.push_back(z);
        }
    }
    sqlite3_finalize(st);
    const int inGriglia = finestra.Griglia().RowCount();
    std::printf("cash book: %d movements listed (the statement gives %d); %d rounds, medians\n", inGriglia,
                righeLimite, kRound);
    std::printf("%-34s %10s %10s %7s\n", "", "ours ms", "limit ms", "ratio");
    std::printf("%-34s %10.1f %10.1f %6.2fx\n", "list of the year (fill + total)", lista.mediana(), base.mediana(),
                lista.mediana() / base.mediana());
    // The total is divided by the time of the whole list statement, not by that of a separate sum
    // query.
    std::printf("%-34s %10.1f %10.1f %6.2fx\n", "total after an edit", totale.mediana(), base.mediana(),
                totale.mediana() / base.mediana());
    std::printf("goal: the list within 2x its statement: %s\n",
                lista.mediana() <= 2 * base.mediana() ? "met" : "NOT met");
    // Fails when a message box appeared or when the grid and the statement disagree on the number
    // of rows, since the timings would then not compare the same work.
    if (negozio.messaggi() || inGriglia != righeLimite)
        return 1;
    return 0;
}
