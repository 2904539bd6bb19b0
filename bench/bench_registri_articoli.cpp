// Timing of the article register on a shop of 100,000 articles and 50,000
// customers (one in ten a supplier): the article search from its opening to
// the first rows shown (every article listed, as the default setting asks),
// a search for a text anywhere in code, barcode and description, and the
// article window's reset (the new-article button, and a save of a loaded
// article, which clears the window after writing). Beside the two searches
// the same query run through the SQLite C API with a prepared statement,
// every value read: the limit of the storage. Prints the best and the median
// of a few runs and the ratios.
#include "ApplicazioneBenchmark.h"
#include "data/AppContext.h"
#include "data/modUpgrade.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "registers/ArticoliLogica.h"
#include "registers/frmArticoli.h"
#include "registers/frmCercaArticoli.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kArticoli = 100000;
constexpr int kClienti = 50000;
constexpr int kRuns = 5;
// Found in about one article in a thousand, in the descriptions and barcodes.
const char *kTesto = "4242";

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double best(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

double ms(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

bool riempi(DbConnection &conn)
{
    // One recursive statement per table: the benchmark times the register,
    // not the inserts.
    return conn.execute(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_ISCLI, CLI_ISFOR) "
               "SELECT printf('Cliente %05d', i), 'Srl', -1, CASE WHEN i % 10 = 0 THEN -1 ELSE 0 END FROM n")
                            .arg(kClienti))
        && conn.execute(QStringLiteral("INSERT INTO CATMER1 (CM1_DESCRIZIONE) VALUES ('Ferramenta'), ('Vernici')"))
        && conn.execute(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO ARTICOLI (AR_CODICE, AR_BARCODE, AR_DESCRIZIONE, AR_CAT1, AR_UDM, AR_IVA, AR_FORNITORE, "
               "AR_P1, AR_COSTO, AR_FOTO, AR_ISSERVICE) "
               "SELECT printf('A%06d', i), printf('80%011d', i * 7), "
               "printf('Articolo di prova %d, confezione da %d pezzi', i, i % 50 + 1), "
               "CASE WHEN i % 2 = 0 THEN '1' ELSE '2' END, 'PZ', '22', (i % 5000 + 1) * 10, "
               "round(i * 0.37, 2), round(i * 0.21, 2), printf('/foto/a%06d.jpg', i), 0 FROM n")
                            .arg(kArticoli));
}

// The search's query through the C API: prepared, bound, every row stepped
// and every column read as the grid would keep it.
double cApi(DbConnection &conn, const QString &testo, int &righe)
{
    const RicercaArticoli q = QueryRicercaArticoli(testo, 0, 0);
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(conn.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    const double t = ms([&] {
        if (!q.params.isEmpty()) {
            const QByteArray p = q.params.at(0).toString().toUtf8();
            sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        }
        righe = 0;
        std::vector<std::vector<QVariant>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(6);
            for (int c = 0; c < 6; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: row.emplace_back(qlonglong(sqlite3_column_int64(st, c))); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, c)); break;
                case SQLITE_NULL: row.emplace_back(); break;
                default:
                    row.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                       sqlite3_column_bytes(st, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        righe = int(rows.size());
        sqlite3_reset(st);
    });
    sqlite3_finalize(st);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    SetMsgBoxHandler([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
        return r.defaultAnswer();
    });

    QTemporaryDir dati;
    const QString programma = QCoreApplication::applicationDirPath();
    AppPaths::setProgramFolder(programma);
    AppPaths::setDataFolder(dati.path());
    qputenv("XDG_CONFIG_HOME", dati.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString db = dati.filePath(QStringLiteral("quindaro"));
    if (!QFile::copy(QDir(programma).filePath(QStringLiteral("template/quindaro")), db)) {
        std::fprintf(stderr, "no template database beside the program\n");
        return 1;
    }
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);

    AppContext ctx;
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    ctx.Proposte.DefaultCodIva = QStringLiteral("22");
    if (!ctx.Conn.open(db) || !AggiornaDB(ctx) || !riempi(ctx.Conn)) {
        std::fprintf(stderr, "cannot build the shop: %s\n", qPrintable(ctx.Conn.lastErrorText()));
        return 1;
    }

    std::vector<double> apertura, ricerca, apiTutti, apiTesto, nuovo, salva;
    int righeAperte = 0, righeTrovate = 0, righeApi = 0, righeApiTesto = 0;
    for (int run = 0; run < kRuns; ++run) {
        frmCercaArticoli *w = nullptr;
        apertura.push_back(ms([&] {
            w = new frmCercaArticoli(ctx);
            w->show();
            QApplication::processEvents();
            auto *g = w->findChild<iGrid *>(QStringLiteral("iGridCli"));
            g->view()->viewport()->repaint();
            righeAperte = g->RowCount();
        }));
        auto *testo = w->findChild<QLineEdit *>(QStringLiteral("Text1"));
        testo->setText(QLatin1String(kTesto));
        ricerca.push_back(ms([&] {
            QTest::keyClick(testo, Qt::Key_Return);
            auto *g = w->findChild<iGrid *>(QStringLiteral("iGridCli"));
            g->view()->viewport()->repaint();
            righeTrovate = g->RowCount();
        }));
        delete w;
        apiTutti.push_back(cApi(ctx.Conn, QString(), righeApi));
        apiTesto.push_back(cApi(ctx.Conn, QLatin1String(kTesto), righeApiTesto));
    }

    frmArticoli articoli(ctx);
    articoli.show();
    QApplication::processEvents();
    for (int run = 0; run < kRuns; ++run) {
        nuovo.push_back(ms([&] { articoli.cmdNuovo_Click(); }));
        articoli.LoadArticolo(QStringLiteral("A%1").arg(1000 + run, 6, 10, QLatin1Char('0')));
        salva.push_back(ms([&] { articoli.cmdSalva_Click(); }));
    }

    std::printf("articles: %d, customers: %d, runs: %d\n", kArticoli, kClienti, kRuns);
    std::printf("search opened, every article shown (%d rows): best %.1f ms, median %.1f ms (target < 500 ms)\n",
                righeAperte, best(apertura), median(apertura));
    std::printf("  the same query, SQLite C API:           best %.1f ms, median %.1f ms; ratio %.2fx\n",
                best(apiTutti), median(apiTutti), median(apertura) / median(apiTutti));
    std::printf("search for \"%s\" anywhere (%d rows):      best %.1f ms, median %.1f ms (target < 500 ms)\n",
                kTesto, righeTrovate, best(ricerca), median(ricerca));
    std::printf("  the same query, SQLite C API (%d rows): best %.1f ms, median %.1f ms; ratio %.2fx\n",
                righeApiTesto, best(apiTesto), median(apiTesto), median(ricerca) / median(apiTesto));
    std::printf("article window, new-article reset:       best %.1f ms, median %.1f ms\n", best(nuovo), median(nuovo));
    std::printf("article window, save of a loaded article and reset: best %.1f ms, median %.1f ms\n", best(salva),
                median(salva));
    if (righeApi != kArticoli || righeAperte != kArticoli || righeTrovate != righeApiTesto) {
        std::fprintf(stderr, "row counts differ\n");
        return 1;
    }
    return 0;
}
