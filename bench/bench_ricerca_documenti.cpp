// Times the document search window on a shop of 200,000 stored documents:
// the window opened to its first rows painted (its opening runs the search
// with no filter, which finds every document), and a search by a customer
// text found anywhere in the names. Each figure is timed in turn with its
// floor in the same process on the same file: the same search statement
// stepped through the SQLite C API with the statement prepared once,
// reading every row and the columns the grid shows. Beside the floor, the
// statements the window itself runs (the ids of the search, then one page of
// heads) stepped the same way. The memory is the growth of the process's
// peak resident size while the window opens, and while the floor steps.
// Medians of several rounds, with the spread, in wall time.
//
//   bench_ricerca_documenti [documents]
#include "ApplicazioneBenchmark.h"
#include "NegozioDiProva.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "documents/RicercaDocumenti.h"
#include "documents/frmCercaDocumenti.h"
#include "platform/Database.h"
#include "platform/iGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kRound = 5;
constexpr double kObiettivoMs = 1000;
constexpr double kObiettivoMiB = 100;
const char *const kNomi[] = {"ROSSI", "BIANCHI", "FERRARI", "ESPOSITO", "RUSSO", "COLOMBO", "D'ANGELO", "GRECO"};
const char kTipi[] = "FDVNRSP";
const char *const kOrdine = " ORDER BY TD_TIPO,TD_DATDOC,TD_NUMERO,TD_LETT";
// The columns the grid shows, as the floor reads them.
const char *const kColonne[] = {"TD_ID",   "TD_TIPO",      "TD_DATDOC", "TD_NUMERO",     "TD_LETT",  "TD_RAGSOC",
                                "TD_INDIRIZZO", "TD_CITTA", "TD_IMPONIBILE", "TD_TOTALE"};

void popola(DbConnection &conn, int documenti)
{
    QRandomGenerator rnd(20261217);
    sqlite3 *db = conn.handle();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TESDOC (TD_TIPO, TD_NUMERO, TD_LETT, TD_DATDOC, TD_CLI_ID, TD_RAGSOC, TD_RAGSOC2,"
                       " TD_INDIRIZZO, TD_CITTA, TD_IMPONIBILE, TD_IVA, TD_TOTALE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    auto testo = [&](int i, const QString &v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    const QDate inizio(2016, 1, 1);
    for (int i = 0; i < documenti; ++i) {
        const int cliente = rnd.bounded(5000);
        testo(1, QString(QLatin1Char(kTipi[i % 7])));
        sqlite3_bind_int(s, 2, i / 7 % 5000 + 1);
        testo(3, i % 5 ? QString() : QStringLiteral("B"));
        testo(4, inizio.addDays(i * 3650 / documenti).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        sqlite3_bind_int(s, 5, cliente + 1);
        testo(6, QStringLiteral("%1 IMPRESA EDILE E FIGLI S.N.C. %2").arg(QLatin1String(kNomi[cliente % 8])).arg(cliente));
        testo(7, QStringLiteral("DI %1 & C.").arg(cliente));
        testo(8, QStringLiteral("VIA GIUSEPPE GARIBALDI %1").arg(cliente % 300 + 1));
        testo(9, QStringLiteral("MILANO"));
        const double imponibile = rnd.bounded(100000) / 100.0;
        sqlite3_bind_double(s, 10, imponibile);
        sqlite3_bind_double(s, 11, imponibile * 0.22);
        sqlite3_bind_double(s, 12, imponibile * 1.22);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// A statement prepared once, stepped through every row, reading the
// columns the grid shows; answers the rows read.
class Pavimento
{
public:
    Pavimento(sqlite3 *db, const QByteArray &sql) : m_sql(sql)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.constData(), sqlite3_errmsg(db));
            std::exit(1);
        }
        for (int c = 0; c < sqlite3_column_count(m_stmt); ++c)
            for (const char *nome : kColonne)
                if (qstrcmp(sqlite3_column_name(m_stmt, c), nome) == 0)
                    m_colonne.push_back(c);
    }
    ~Pavimento() { sqlite3_finalize(m_stmt); }
    void testo(int i, const QByteArray &v) { sqlite3_bind_text(m_stmt, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    void intero(int i, qint64 v) { sqlite3_bind_int64(m_stmt, i, v); }
    int passa(int massimo = -1)
    {
        int righe = 0;
        while ((massimo < 0 || righe < massimo) && sqlite3_step(m_stmt) == SQLITE_ROW) {
            for (int c : m_colonne)
                sqlite3_column_text(m_stmt, c);
            ++righe;
        }
        sqlite3_reset(m_stmt);
        return righe;
    }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    QByteArray m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    std::vector<int> m_colonne;
};

// Resident memory of the process, in KiB: now, and the peak since the last
// reset of the peak.
long kib(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &riga : f.readAll().split('\n'))
        if (riga.startsWith(campo))
            return riga.mid(int(qstrlen(campo))).trimmed().split(' ').value(0).toLong();
    return 0;
}
void azzeraPicco()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
// The growth of the peak resident size while `prova` runs, in MiB.
double crescita(const std::function<void()> &prova)
{
    azzeraPicco();
    const long prima = kib("VmRSS:");
    prova();
    return double(kib("VmHWM:") - prima) / 1024.0;
}

struct Figura
{
    std::vector<double> ms;
    double mediana() const
    {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double minimo() const { return *std::min_element(ms.begin(), ms.end()); }
    double massimo() const { return *std::max_element(ms.begin(), ms.end()); }
};

double durata(const std::function<void()> &prova)
{
    QElapsedTimer t;
    t.start();
    prova();
    return double(t.nsecsElapsed()) / 1e6;
}

void riga(const char *cosa, const Figura &f, const char *extra = "")
{
    std::printf("  %-46s %8.1f ms (%.1f-%.1f)%s\n", cosa, f.mediana(), f.minimo(), f.massimo(), extra);
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const int documenti = argc > 1 ? std::max(1000, atoi(argv[1])) : 200000;

    NegozioDiProva negozio;
    if (!negozio.prepara(true))
        return 1;
    AppContext ctx;
    ctx.Formati.FormatoValuta = QStringLiteral("#,##0.00");
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    if (!ctx.Conn.open(negozio.db()) || !AggiornaDB(ctx)) {
        std::fprintf(stderr, "the shop database could not be prepared\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    popola(ctx.Conn, documenti);
    std::printf("data: %d documents made in %.1f s; %d rounds each, timed in turn, median (min-max)\n\n", documenti,
                t.elapsed() / 1000.0, kRound);
    sqlite3 *db = ctx.Conn.handle();

    // --- the window opened on every document ------------------------------------------
    Pavimento tutti(db, QByteArray("SELECT * FROM TESDOC WHERE TD_TIPO>''") + kOrdine);
    Pavimento soloId(db, QByteArray("SELECT TD_ID FROM TESDOC WHERE TD_TIPO>''") + kOrdine + ",TD_ID");
    QByteArray segni;
    for (int i = 0; i < PagineDocumenti::kRighePagina; ++i)
        segni += i ? ",?" : "?";
    Pavimento pagina(db, "SELECT * FROM TESDOC WHERE TD_ID IN (" + segni + ")" + kOrdine + ",TD_ID");
    std::vector<qint64> primi;
    auto passi = [&] {
        // The window's own statements: every id of the search, one page of heads.
        primi.clear();
        while (sqlite3_step(soloId.get()) == SQLITE_ROW)
            primi.push_back(sqlite3_column_int64(soloId.get(), 0));
        sqlite3_reset(soloId.get());
        for (int i = 0; i < PagineDocumenti::kRighePagina && i < int(primi.size()); ++i)
            pagina.intero(i + 1, primi[size_t(i)]);
        return pagina.passa();
    };

    Figura apertura, pavimento, proprie;
    int righeMostrate = 0, trovate = 0, righePavimento = 0;
    double memoriaApertura = 0, memoriaPavimento = 0;
    for (int round = -1; round < kRound; ++round) {
        double mem = 0;
        const double ms = durata([&] {
            mem = crescita([&] {
                frmCercaDocumenti cerca(ctx);
                cerca.show();
                QCoreApplication::processEvents();
                iGrid *g = cerca.findChild<iGrid *>(QStringLiteral("iGridCerca"));
                g->repaint();
                righeMostrate = g->RowCount();
            });
        });
        double memPav = 0;
        const double msPav = durata([&] { memPav = crescita([&] { righePavimento = tutti.passa(); }); });
        const double msProprie = durata([&] { trovate = passi(); });
        // The memory of every round, the first (cold) one too.
        memoriaApertura = std::max(memoriaApertura, mem);
        memoriaPavimento = std::max(memoriaPavimento, memPav);
        if (round < 0)
            continue;   // the times of a first round that warms the caches are left out
        apertura.ms.push_back(ms);
        pavimento.ms.push_back(msPav);
        proprie.ms.push_back(msProprie);
    }
    std::printf("open to the first rows painted (%d documents found, %d rows in the grid)\n", righePavimento,
                righeMostrate);
    riga("window", apertura);
    riga("floor: the search stepped, every row", pavimento);
    riga("the window's statements stepped (ids, one page)", proprie);
    std::printf("  ratio window / floor %.2fx, window / its statements %.2fx\n", apertura.mediana() / pavimento.mediana(),
                apertura.mediana() / proprie.mediana());
    std::printf("  time   %7.1f ms   target < %.0f ms: %s\n", apertura.mediana(), kObiettivoMs,
                apertura.massimo() < kObiettivoMs ? "met" : "MISSED");
    std::printf("  memory %7.1f MiB (floor %.1f MiB)   target < %.0f MiB: %s\n\n", memoriaApertura, memoriaPavimento,
                kObiettivoMiB, memoriaApertura < kObiettivoMiB ? "met" : "MISSED");
    Q_UNUSED(trovate)

    // --- a customer text anywhere in the names ----------------------------------------
    const QString testo = QStringLiteral("d'angelo impresa edile e figli s.n.c. 12");
    frmCercaDocumenti cerca(ctx);
    cerca.show();
    QLineEdit *cliente = cerca.findChild<QComboBox *>(QStringLiteral("cbClienti"))->lineEdit();
    iGrid *g = cerca.findChild<iGrid *>(QStringLiteral("iGridCerca"));
    QTest::keyClicks(cliente, testo);
    Pavimento perCliente(db, QByteArray("SELECT * FROM TESDOC WHERE TD_TIPO>'' AND "
                                        "COALESCE(TD_RAGSOC,'') || COALESCE(TD_RAGSOC2,'') LIKE ? ESCAPE '\\'")
                                 + kOrdine);
    Figura ricerca, pavCliente;
    int righeCliente = 0, righePavCliente = 0;
    for (int round = -1; round < kRound; ++round) {
        const double ms = durata([&] {
            cerca.cmdCerca_Click();
            g->repaint();
            righeCliente = g->RowCount();
        });
        const double msPav = durata([&] {
            perCliente.testo(1, QByteArray("%") + testo.toUtf8() + "%");
            righePavCliente = perCliente.passa();
        });
        if (round < 0)
            continue;
        ricerca.ms.push_back(ms);
        pavCliente.ms.push_back(msPav);
    }
    std::printf("customer text anywhere in the names (%d found, %d rows in the grid)\n", righePavCliente, righeCliente);
    riga("window", ricerca);
    riga("floor: the search stepped, every row", pavCliente);
    std::printf("  ratio window / floor %.2fx\n", ricerca.mediana() / pavCliente.mediana());
    return negozio.messaggi() ? 1 : 0;
}
