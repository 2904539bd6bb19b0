// Times the customer search window on a register of realistic size (50,000
// customers and suppliers with long names): the window opened and its first
// rows shown (the search with no text, which lists everybody), and a search
// for a text anywhere in the names, addresses, postcodes and towns. Each
// figure stands beside the same query run through the SQLite C API on the
// same file, prepared once, every row's nine shown values read: the limit
// of the storage. Medians of several rounds, with their spread, in wall
// time (what the user waits) and in processor time of the measuring thread.
//
//   bench_registri_clienti [customers]
#include "ApplicazioneBenchmark.h"
#include "NegozioDiProva.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "registers/ClientiLogica.h"
#include "registers/frmCercaClienti.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <time.h>
#include <vector>

namespace {

// Seven is odd, so after sorting, index 7 / 2 = 3 is the true middle value. The warm-up round in
// coppia comes on top of these.
constexpr int kRound = 7;

// The search words in main are matched against the text in these tables ("rossi" here, "reggio
// nell'e" in kCitta), so editing an entry changes the row counts the benchmark prints.
const char *const kCognomi[] = {
    "ROSSI", "RUSSO", "FERRARI", "ESPOSITO", "BIANCHI", "ROMANO", "COLOMBO", "RICCI", "MARINO", "GRECO",
    "BRUNO", "GALLO", "CONTI", "DE LUCA", "MANCINI", "COSTA", "GIORDANO", "RIZZO", "LOMBARDI", "MORETTI",
    "BARBIERI", "FONTANA", "SANTORO", "MARIANI", "RINALDI", "CARUSO", "FERRARA", "GALLI", "MARTINI", "LEONE",
    "D'ANGELO", "D'AMICO", "PARISI", "VILLA", "CONTE", "FERRO", "FABBRI", "BIANCO", "MARINI", "GRASSO",
};
const char *const kAttivita[] = {
    "FERRAMENTA", "ALIMENTARI", "TABACCHERIA", "CARTOLERIA", "ELETTRODOMESTICI", "AUTOFFICINA", "PANETTERIA",
    "IMPRESA EDILE", "STUDIO TECNICO ASSOCIATO", "COMMERCIO ALL'INGROSSO DI MATERIALE ELETTRICO",
};
const char *const kCitta[] = {"MILANO", "TORINO", "ROMA", "NAPOLI", "BOLOGNA", "FIRENZE", "PALERMO", "BARI",
                              "VERONA", "REGGIO NELL'EMILIA"};

// Fills CLIENTI through one prepared INSERT inside one transaction. A given count yields the same
// rows on each run, so timings from separate runs compare like with like.
void popola(DbConnection &conn, int clienti)
{
    // The fixed seed makes the draws repeatable. Each row draws surname, activity, postcode and
    // town in that order; an added or moved draw changes the values that follow it.
    QRandomGenerator rnd(20261217);
    sqlite3 *db = conn.handle();
    // Without the explicit transaction SQLite would commit each INSERT on its own, and filling the
    // table would take far longer.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_INDIRIZZO, CLI_CAP, CLI_CITTA, CLI_NAZIONE,"
                       " CLI_CODFIS, CLI_PARTIVA, CLI_TEL, CLI_ISCLI, CLI_ISFOR) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    // Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
    // because b is destroyed when the lambda returns.
    auto testo = [&](int i, const QString &v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    for (int i = 0; i < clienti; ++i) {
        const QString cognome = QLatin1String(kCognomi[rnd.bounded(int(std::size(kCognomi)))]);
        const QString attivita = QLatin1String(kAttivita[rnd.bounded(int(std::size(kAttivita)))]);
        // Names as long as the column allows, as shops write them.
        testo(1, (attivita + QLatin1Char(' ') + cognome + QStringLiteral(" E FIGLI S.N.C.")).left(50));
        // The second name keeps the surname whole where the cut to 50 shortens the first: the
        // longest activity has 45 characters, so after the space only "ROSS" of "ROSSI" fits.
        testo(2, QStringLiteral("DI %1 %2 & C.").arg(cognome, QString::number(i)));
        // House numbers run from 1 to 300. The comma after the number lets "garibaldi 12," match
        // number 12 but not 120; with 50,000 rows that is i = 11, 311 and so on, 167 rows.
        testo(3, QStringLiteral("VIA GIUSEPPE GARIBALDI %1, SCALA B, INTERNO 4").arg(i % 300 + 1).left(50));
        testo(4, QStringLiteral("%1").arg(10000 + rnd.bounded(89999)));
        testo(5, QLatin1String(kCitta[rnd.bounded(int(std::size(kCitta)))]));
        testo(6, QStringLiteral("IT"));
        testo(7, QStringLiteral("RSSMRA80A01F205%1").arg(QChar(QLatin1Char('A' + i % 26))));
        // Widened to 64 bits before multiplying, since i * 7919 passes the int range from about i
        // = 271,000. Padded to 11 digits: i = 3 gives 00000023757.
        testo(8, QStringLiteral("%1").arg(qint64(i) * 7919 % 100000000000LL, 11, 10, QLatin1Char('0')));
        testo(9, QStringLiteral("02 %1").arg(i));
        // Flags are stored as -1 for yes and 0 for no. Rows 0, 10, 20 and so on are suppliers
        // only, the others customers only.
        sqlite3_bind_int(s, 10, i % 10 == 0 ? 0 : -1);
        sqlite3_bind_int(s, 11, i % 10 == 0 ? -1 : 0);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Processor time of the calling thread, in microseconds. Only the difference of two readings means
// anything, and work done on other threads is not in it.
double cpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// coppia appends to both vectors together, so the same index in each belongs to the same round.
struct Figura
{
    std::vector<double> muro, cpu;   // milliseconds
    // Takes its vector by value, so sorting leaves the rounds in order. The vector must not be
    // empty.
    static double mediana(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Our operation and the raw one, their rounds taken in turn, after one round
// to warm the caches, so that a change of the machine's load falls on both.
template <typename F, typename G> std::pair<Figura, Figura> coppia(F nostro, G grezzo)
{
    std::pair<Figura, Figura> out;
    // Round -1 runs both sides but stores nothing, so each side is called eight times for seven
    // figures.
    for (int round = -1; round < kRound; ++round) {
        for (int lato = 0; lato < 2; ++lato) {
            QElapsedTimer t;
            t.start();
            const double c0 = cpuUs();
            if (lato == 0)
                nostro();
            else
                grezzo();
            // The processor clock is read inside the wall clock's interval at both ends. Dividing
            // by 1000 turns microseconds into milliseconds.
            const double cpu = (cpuUs() - c0) / 1000;
            const double muro = t.nsecsElapsed() / 1e6;
            if (round >= 0) {
                Figura &f = lato == 0 ? out.first : out.second;
                f.muro.push_back(muro);
                f.cpu.push_back(cpu);
            }
        }
    }
    return out;
}

void stampa(const char *cosa, const Figura &nostro, const Figura &grezzo)
{
    const auto spread = [](const std::vector<double> &v) {
        return QStringLiteral("%1-%2").arg(*std::min_element(v.begin(), v.end()), 0, 'f', 1)
            .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 1);
    };
    // The ratio uses wall medians only: 60 ms against a raw 40 ms prints 1.50x.
    const double m = Figura::mediana(nostro.muro), g = Figura::mediana(grezzo.muro);
    std::printf("%-40s wall %7.1f ms (%s)  cpu %7.1f ms   raw wall %6.1f ms (%s)  cpu %6.1f ms   ratio %.2fx   "
                "target < 500 ms\n",
                cosa, m, qPrintable(spread(nostro.muro)), Figura::mediana(nostro.cpu), g,
                qPrintable(spread(grezzo.muro)), Figura::mediana(grezzo.cpu), m / g);
}

// The search's own statement through the C API, every shown value read.
int grezzo(DbConnection &conn, const QString &testo, TipoAnagrafica tipo)
{
    sqlite3 *db = conn.handle();
    QVariantList params;
    const QByteArray sql = SqlRicercaClienti(conn, testo, tipo, params).toUtf8();
    // Kept between calls, so a repeated search skips the prepare, and the warm-up round pays for
    // it. The SQL text is the only key, so callers must keep passing the same connection.
    static sqlite3_stmt *s = nullptr;
    static QByteArray preparata;
    if (preparata != sql) {
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        preparata = sql;
    }
    // SQLITE_STATIC means SQLite does not copy the text, so these arrays must live until the last
    // step. Growth of the vector moves the QByteArray objects but not their buffers.
    std::vector<QByteArray> valori;
    for (int i = 0; i < params.size(); ++i) {
        valori.push_back(params.at(i).toString().toUtf8());
        sqlite3_bind_text(s, i + 1, valori.back().constData(), int(valori.back().size()), SQLITE_STATIC);
    }
    // Rows are kept, not just counted, so the raw figure includes the cost of holding the result
    // in memory.
    std::vector<std::vector<QString>> righe;
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::vector<QString> r(9);
        for (int c = 0; c < 9; ++c)
            r[size_t(c)] = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                            sqlite3_column_bytes(s, c));
        righe.push_back(std::move(r));
    }
    // Ends the read and makes the statement ready for the next call, which may reuse it without
    // preparing.
    sqlite3_reset(s);
    return int(righe.size());
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int clienti = argc > 1 ? atoi(argv[1]) : 50000;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    const QString &path = negozio.db();
    const int &messaggi = negozio.messaggi();

    AppContext ctx;
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    // The order matters: the upgrade runs only on an opened database, and popola needs the CLIENTI
    // table in place.
    if (!ctx.Conn.open(path) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    popola(ctx.Conn, clienti);
    std::printf("data: %d customers made in %.1f s; %d rounds each, median (min-max)\n\n", clienti,
                t.elapsed() / 1000.0, kRound);

    int righeFinestra = 0, righeGrezze = 0;
    // Opened, the search with no text run, its rows painted.
    const auto [aperturaNostra, aperturaGrezza] = coppia(
        [&] {
            // Built inside the timed lambda, so each round pays for creating the window and also
            // for destroying it. repaint draws at once instead of queueing, which keeps the
            // painting inside the measurement.
            frmCercaClienti cerca(ctx);
            cerca.show();
            cerca.cmdCerca_Click();
            iGrid *g = cerca.findChild<iGrid *>(QStringLiteral("iGridCli"));
            g->repaint();
            righeFinestra = g->RowCount();
        },
        [&] { righeGrezze = grezzo(ctx.Conn, QString(), TipoAnagrafica::Tutti); });
    char cosa[96];
    std::snprintf(cosa, sizeof cosa, "open to first rows (%d rows)", righeFinestra);
    stampa(cosa, aperturaNostra, aperturaGrezza);
    // Differing counts mean the two sides did different work, so the ratio above does not compare
    // equals.
    if (righeFinestra != righeGrezze)
        std::printf("  (raw read %d rows)\n", righeGrezze);

    // One window serves all the searches below, so its construction stays out of their times.
    frmCercaClienti cerca(ctx);
    cerca.show();
    QLineEdit *testo = cerca.findChild<QLineEdit *>(QStringLiteral("txTesto"));
    iGrid *g = cerca.findChild<iGrid *>(QStringLiteral("iGridCli"));
    // The words are lower case and the data upper case, so hits depend on a match that ignores
    // case. "zzz" occurs in none of the generated text and times a search with no hits.
    for (const char *parola : {"rossi", "garibaldi 12,", "reggio nell'e", "zzz"}) {
        testo->clear();
        QTest::keyClicks(testo, QString::fromUtf8(parola));
        const auto [nostra, grezza] = coppia(
            [&] {
                cerca.cmdCerca_Click();
                g->repaint();
                righeFinestra = g->RowCount();
            },
            [&] { righeGrezze = grezzo(ctx.Conn, QString::fromUtf8(parola), TipoAnagrafica::Tutti); });
        std::snprintf(cosa, sizeof cosa, "%%%s%% search (%d rows)", parola, righeFinestra);
        stampa(cosa, nostra, grezza);
        if (righeFinestra != righeGrezze)
            std::printf("  (raw read %d rows)\n", righeGrezze);
    }
    // Only the message count decides the exit status; a row mismatch or a time over the target is
    // just printed.
    return messaggi ? 1 : 0;
}
