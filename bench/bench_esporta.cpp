// Timing of the grid export: a grid of 100,000 rows and eight columns (code,
// description, quantity, two prices, total, VAT code, date) written by
// EsportaExcel to a new workbook. Beside it, measured in the same process on
// the same rows, two limits: the same values inserted through the SQLite C
// API with one statement prepared once into an in-memory table, and the bare
// write of the workbook's bytes to a file. Prints the best and the median of
// a few runs and the ratio to the SQLite limit.
#include "ApplicazioneBenchmark.h"
#include "data/AppContext.h"
#include "lists/modEsportaExcel.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fill(AppContext &ctx, iGrid &g)
{
    const int right = iGridTextFlags::kRight;
    g.AddCol(QStringLiteral("CODICE"), QStringLiteral("Codice"));
    g.AddCol(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    g.AddCol(QStringLiteral("QUANTITA"), QStringLiteral("Quantità"));
    g.AddCol(QStringLiteral("COSTO"), QStringLiteral("Costo"));
    g.AddCol(QStringLiteral("PREZZO"), QStringLiteral("Prezzo"));
    g.AddCol(QStringLiteral("TOTALE"), QStringLiteral("Totale"));
    g.AddCol(QStringLiteral("IVA"), QStringLiteral("IVA"));
    g.AddCol(QStringLiteral("DATA"), QStringLiteral("Data"));
    g.SetColAlign(3, right);
    g.SetColFormat(3, ctx.Formati.FormatoQuantita);
    g.SetColAlign(4, right);
    g.SetColFormat(4, ctx.Formati.FormatoImponibili);
    g.SetColAlign(5, right);
    g.SetColFormat(5, ctx.Formati.FormatoImponibili);
    g.SetColAlign(6, right);
    g.SetColFormat(6, ctx.Formati.FormatoValuta);
    g.BeginUpdate();
    for (int i = 1; i <= kRows; ++i) {
        const int r = g.AddRow();
        g.SetCellValue(r, 1, QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')));
        g.SetCellValue(r, 2, QStringLiteral("Articolo di prova numero %1").arg(i));
        g.SetCellValue(r, 3, i % 97 + 0.5);
        g.SetCellValue(r, 4, i * 0.75);
        g.SetCellValue(r, 5, i * 1.25);
        g.SetCellValue(r, 6, (i % 97 + 0.5) * i * 1.25);
        g.SetCellValue(r, 7, QStringLiteral("22"));
        g.SetCellValue(r, 8, QStringLiteral("%1/%2/2026").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
    }
    g.EndUpdate();
}

// The same rows into an in-memory table through one prepared statement.
double sqliteLimit(iGrid &g)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE DATA (CODICE TEXT, DESCRIZIONE TEXT, QUANTITA REAL, COSTO REAL, PREZZO REAL, "
                     "TOTALE REAL, IVA TEXT, DATA TEXT)", nullptr, nullptr, nullptr);
    // The values as plain C++ values first: the limit times the storage, not the grid.
    std::vector<QByteArray> testi;
    std::vector<double> numeri;
    testi.reserve(size_t(kRows) * 4);
    numeri.reserve(size_t(kRows) * 4);
    for (int r = 1; r <= kRows; ++r) {
        for (int c : {1, 2, 7, 8})
            testi.push_back(g.CellValue(r, c).toString().toUtf8());
        for (int c : {3, 4, 5, 6})
            numeri.push_back(g.CellValue(r, c).toDouble());
    }
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO DATA VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (int r = 0; r < kRows; ++r) {
        const QByteArray *tx = &testi[size_t(r) * 4];
        const double *nu = &numeri[size_t(r) * 4];
        sqlite3_bind_text(st, 1, tx[0].constData(), int(tx[0].size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, tx[1].constData(), int(tx[1].size()), SQLITE_STATIC);
        for (int k = 0; k < 4; ++k)
            sqlite3_bind_double(st, 3 + k, nu[k]);
        sqlite3_bind_text(st, 7, tx[2].constData(), int(tx[2].size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 8, tx[3].constData(), int(tx[3].size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

double writeLimit(const QByteArray &bytes, const QString &path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    // Boxes are answered at once: the export's closing message is not timed.
    int boxes = 0;
    SetMsgBoxHandler([&](const MsgBoxRequest &) { ++boxes; return MsgBoxAnswer::kOk; });

    AppContext ctx;
    iGrid grid;
    fill(ctx, grid);
    QTemporaryDir dir;
    std::vector<double> ours, limit, bare;
    for (int run = 0; run < kRuns; ++run) {
        const QString path = dir.filePath(QStringLiteral("export%1.xls").arg(run));
        QElapsedTimer t;
        t.start();
        EsportaExcel(ctx, grid, path);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        if (run == 0)
            std::printf("workbook: %lld bytes, %d boxes shown\n", static_cast<long long>(bytes.size()), boxes);
        bare.push_back(writeLimit(bytes, dir.filePath(QStringLiteral("bytes%1.bin").arg(run))));
        limit.push_back(sqliteLimit(grid));
    }
    const double best = *std::min_element(ours.begin(), ours.end());
    const double bestLimit = *std::min_element(limit.begin(), limit.end());
    std::printf("EsportaExcel, %d rows x 8 columns: best %.1f ms, median %.1f ms (limit 10000 ms)\n", kRows, best,
                median(ours));
    std::printf("SQLite C API, same rows, one prepared statement, in memory: best %.1f ms, median %.1f ms\n",
                bestLimit, median(limit));
    std::printf("bare write of the workbook's bytes: best %.1f ms\n", *std::min_element(bare.begin(), bare.end()));
    std::printf("ratio ours / SQLite: %.2f\n", best / bestLimit);
    return 0;
}
