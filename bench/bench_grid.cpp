// Timing of the grid's fill from a query: 100,000 records of five fields read
// through a forward-only recordset into a shown grid, then the fit of every
// column and one paint. Beside the fill, in the same round, the same rows
// read through the SQLite C API (one statement, each value made into the
// cell value the grid keeps): the limit of the storage. Prints the best and
// the median of a few rounds, and the fill's ratio to the limit.
// With "--shot <file.png>" it also saves a picture of a small grid showing
// formats, a tick column, a drop-down column and a bold total row.
#include "ApplicazioneBenchmark.h"
#include "platform/Database.h"
#include "platform/iGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLocale>
#include <QPixmap>
#include <QTableView>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// makeTable builds one table in memory, and each round sends the same ordered SELECT through three
// readers: the C API, a bare recordset and the grid's fill. The filled grid then goes through
// column fit, row writes and a repaint, each timed apart and kept in its own list of milliseconds.
// The order within a round counts, because fit, writes and paint work on the rows the fill has
// just left. A wrong row count ends the program, so no figures are printed for a partial read. The
// picture made by shot uses a grid of its own and stays out of the timings.
constexpr int kRows = 100000;
// An odd number of rounds gives median a true middle value.
constexpr int kRuns = 5;

bool makeTable(DbConnection &conn)
{
    // The database lives in memory, so disk speed does not enter any of the figures.
    if (!conn.openMemory())
        return false;
    if (!conn.execute(QStringLiteral("CREATE TABLE MOV (MV_ID INTEGER PRIMARY KEY, MV_CODICE TEXT, MV_DESCRIZIONE TEXT, "
                                     "MV_QUANTITA REAL, MV_IMPORTO REAL, MV_DATA TEXT)")))
        return false;
    // One recursive statement fills the table: the benchmark times the grid,
    // not the inserts.
    return conn.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO MOV (MV_CODICE, MV_DESCRIZIONE, MV_QUANTITA, MV_IMPORTO, MV_DATA) "
        "SELECT printf('ART%06d', i), 'Articolo di prova numero ' || i, i % 97 + 0.5, i * 1.25, "
        "printf('2024-%02d-%02d 00:00:00', i % 12 + 1, i % 28 + 1) FROM n").arg(kRows));
}

// Sorts its own copy, so the caller's list keeps the order of the rounds. With five values it
// takes index 2 of the sorted ones: 5, 1, 4, 2, 3 gives 3. An even count would give the upper of
// the two middle values, and the list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Builds a five-row grid by hand, lets it lay itself out on screen and saves what it shows. It
// needs the application object to exist already.
void shot(const QString &path)
{
    iGrid g;
    g.resize(640, 220);
    g.SetGridFontSize(9);
    iGridComboList &iva = g.ComboLists().Add(QStringLiteral("IVA"));
    // The second argument is the code that the CODIVA cells below hold, such as 22; the first is
    // its description.
    iva.AddItem(QStringLiteral("Aliquota 22%"), QStringLiteral("22"));
    iva.AddItem(QStringLiteral("Aliquota 10%"), QStringLiteral("10"));
    g.AddCol(QStringLiteral("CODICE"), QStringLiteral("codice"), 32800, -1, 80);
    g.AddCol(QStringLiteral("DESCRIZIONE"), QStringLiteral("descrizione"), 32800, -1, 200);
    g.AddCol(QStringLiteral("CODIVA"), QStringLiteral("iva"), 32800, -1, 100);
    g.AddCol(QStringLiteral("QUANTITA"), QStringLiteral("quantità"), 2, -1, 70);
    g.AddCol(QStringLiteral("TOTALE"), QStringLiteral("totale"), 2, -1, 90);
    g.AddCol(QStringLiteral("PAGATO"), QStringLiteral("pagato"), 32800, -1, 50);
    // The list is attached by name, so this must be the name given to ComboLists().Add above.
    g.SetColComboList(QStringLiteral("CODIVA"), QStringLiteral("IVA"));
    g.SetColAlign(QStringLiteral("QUANTITA"), 2);
    g.SetColFormat(QStringLiteral("QUANTITA"), QStringLiteral("#,##0.000"));
    g.SetColAlign(QStringLiteral("TOTALE"), 2);
    g.SetColFormat(QStringLiteral("TOTALE"), QStringLiteral("#,##0.00"));
    g.SetColCellType(QStringLiteral("PAGATO"), iGridCellType::Check);
    struct R { const char *code, *desc, *iva; double q, t; int paid; };
    const R rows[] = {{"B001", "Bulloni zincati M6", "22", 120, 18.6, 1},
                      {"V17", "Vernice ad acqua 0,75 l", "22", 2, 25.8, 0},
                      {"P3", "Pane casereccio", "10", 1.25, 3.1, 1}};
    for (const R &r : rows) {
        const int n = g.AddRow();
        g.SetCellValue(n, QStringLiteral("CODICE"), QString::fromUtf8(r.code));
        g.SetCellValue(n, QStringLiteral("DESCRIZIONE"), QString::fromUtf8(r.desc));
        g.SetCellValue(n, QStringLiteral("CODIVA"), QString::fromUtf8(r.iva));
        g.SetCellValue(n, QStringLiteral("QUANTITA"), r.q);
        // The amounts are scaled to reach the thousands separator of the format: 18.6 becomes
        // 18600.
        g.SetCellValue(n, QStringLiteral("TOTALE"), r.t * 1000);
        g.SetCellValue(n, QStringLiteral("PAGATO"), r.paid);
    }
    // This fourth row gets a description and no amount, so it adds nothing to the total below.
    const int hidden = g.AddRow(QString(), 0, false);
    g.SetCellValue(hidden, QStringLiteral("DESCRIZIONE"), QStringLiteral("riga cancellata"));
    const int tot = g.AddRow();
    g.SetCellValue(tot, QStringLiteral("DESCRIZIONE"), QStringLiteral("T O T A L I"));
    // Written by hand as the sum of the three articles, 18600 + 25800 + 3100; it must be changed
    // together with them.
    g.SetCellValue(tot, QStringLiteral("TOTALE"), 47500.0);
    g.SetCellFontBold(tot, QStringLiteral("TOTALE"), true);
    g.SetCellForeColor(2, QStringLiteral("TOTALE"), QColor(255, 0, 0));
    g.SetCurRow(1);
    g.show();
    // Pending layout and paint events are handled before the grab, so the picture shows the
    // finished window.
    QApplication::processEvents();
    g.grab().save(path);
    std::printf("picture saved to %s\n", qPrintable(path));
}

} // namespace

// Takes the optional picture first, then builds the table and runs the rounds. It returns 1 when a
// step fails or a count is wrong; missing the goal is only printed and leaves the exit code at 0.
int main(int argc, char **argv)
{
    ApplicazioneBenchmark app(argc, argv);
    const QStringList args = app.arguments();
    const int s = args.indexOf(QStringLiteral("--shot"));
    // A --shot with no file name after it is ignored, and the timings run with or without the
    // option.
    if (s >= 0 && s + 1 < args.size())
        shot(args.at(s + 1));

    DbConnection conn;
    if (!makeTable(conn)) {
        std::fprintf(stderr, "cannot build the table: %s\n", qPrintable(conn.lastErrorText()));
        return 1;
    }
    iGrid grid;
    grid.resize(900, 600);
    grid.show();
    // The window is shown and settled before the first round, so its opening cost falls in no
    // measure.
    QApplication::processEvents();

    std::vector<double> read, fill, raw, fit, write, paint;
    // Every round times the limit, the plain read and the grid's fill in
    // turn, so the three see the same machine at the same moment.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer r;
        // The clock starts before the statement is prepared, as the recordset timings also include
        // their open.
        r.start();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(conn.handle(), "SELECT MV_CODICE, MV_DESCRIZIONE, MV_QUANTITA, MV_IMPORTO, MV_DATA FROM MOV "
                               "ORDER BY MV_ID", -1, &st, nullptr) != SQLITE_OK)
            return 1;
        // The values are kept, not just read, because a grid fill has to store them too.
        std::vector<std::vector<QVariant>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(5);
            for (int c = 0; c < 5; ++c) {
                // The stored type picks the variant's type, so numbers stay numbers and only the
                // remaining types become strings.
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
        sqlite3_finalize(st);
        raw.push_back(r.nsecsElapsed() / 1e6);
        if (int(rows.size()) != kRows)
            return 1;
        // The 100,000 rows are freed after the time is taken and before the next clock starts, so
        // their release weighs on neither measure.
        rows.clear();

        // The same query read alone, to tell the recordset's share from the grid's.
        {
            Recordset plain;
            r.restart();
            if (!plain.open(conn, QStringLiteral("SELECT MV_CODICE, MV_DESCRIZIONE, MV_QUANTITA, MV_IMPORTO, MV_DATA FROM MOV ORDER BY MV_ID")))
                return 1;
            // Counts the values that are not null, which gives each read a visible use. All five
            // fields are filled in every row, so a full pass reaches 500,000, and zero means
            // nothing was read.
            qint64 sink = 0;
            for (; !plain.Eof(); plain.MoveNext())
                for (int f = 0; f < plain.fieldCount(); ++f)
                    sink += plain.Value(f).isNull() ? 0 : 1;
            read.push_back(r.nsecsElapsed() / 1e6);
            if (sink == 0)
                return 1;
        }

        // The last round's rows are dropped before the clock starts; only opening and filling are
        // timed.
        grid.Clear(true);
        Recordset rs;
        QElapsedTimer t;
        t.start();
        if (!rs.open(conn, QStringLiteral("SELECT MV_CODICE, MV_DESCRIZIONE, MV_QUANTITA, MV_IMPORTO, MV_DATA FROM MOV ORDER BY MV_ID"))
            || !grid.FillFromRecordset(rs)) {
            std::fprintf(stderr, "fill failed\n");
            return 1;
        }
        fill.push_back(t.nsecsElapsed() / 1e6);
        rs.close();
        // Columns count from 1 in the order of the SELECT: 3 is the quantity, 4 the amount, 5 the
        // date.
        grid.SetColFormat(3, QStringLiteral("#,##0.000"));
        grid.SetColFormat(4, QStringLiteral("#,##0.00"));
        grid.SetColFormat(5, QStringLiteral("dd/mm/yyyy"));
        // Restarted here so that setting the three formats is not charged to the fit.
        t.restart();
        for (int c = 1; c <= grid.ColCount(); ++c)
            grid.AutoFitCol(c);
        fit.push_back(t.nsecsElapsed() / 1e6);
        // What the statistics window does after its fill: a value and a
        // format set on every row.
        t.restart();
        grid.BeginUpdate();
        // Inside this loop r is the row number and hides the timer of the same name. The quantity
        // is read back and doubled, so row 1 goes from 1.5 to 3; the next round's clear and fill
        // start again from the table's values.
        for (int r = 1; r <= grid.RowCount(); ++r) {
            grid.SetCellFormat(r, 4, QStringLiteral("#,##0.00"));
            grid.SetCellValue(r, 3, grid.CellValue(r, 3).toDouble() * 2);
        }
        // Ends the batch before the time is taken, so whatever work it triggers counts as part of
        // the writes.
        grid.EndUpdate();
        write.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // repaint paints before it returns, so the time covers the drawing itself and not just a
        // request for it.
        grid.view()->viewport()->repaint();
        paint.push_back(t.nsecsElapsed() / 1e6);
        if (grid.RowCount() != kRows) {
            std::fprintf(stderr, "expected %d rows, got %d\n", kRows, grid.RowCount());
            return 1;
        }
    }
    std::printf("rows: %d, columns: %d, runs: %d\n", grid.RowCount(), grid.ColCount(), kRuns);
    std::printf("open + read, no grid:       best %.1f ms, median %.1f ms\n",
                *std::min_element(read.begin(), read.end()), median(read));
    std::printf("open + fill from recordset: best %.1f ms, median %.1f ms\n",
                *std::min_element(fill.begin(), fill.end()), median(fill));
    std::printf("raw C API into cell values:  best %.1f ms, median %.1f ms; fill ratio %.2fx (target <= 2x)\n",
                *std::min_element(raw.begin(), raw.end()), median(raw), median(fill) / median(raw));
    std::printf("fit of every column:        best %.1f ms, median %.1f ms\n",
                *std::min_element(fit.begin(), fit.end()), median(fit));
    std::printf("a value and a format per row: best %.1f ms, median %.1f ms\n",
                *std::min_element(write.begin(), write.end()), median(write));
    std::printf("one paint of the view:      best %.1f ms, median %.1f ms\n",
                *std::min_element(paint.begin(), paint.end()), median(paint));
    // The ratio divides the two medians, not round by round: 150 ms against 100 ms gives 1.50x,
    // and exactly twice the limit still meets the goal.
    std::printf("fill: ours %.1f ms, limit %.1f ms, ratio %.2fx (goal <= 2x: %s)\n", median(fill), median(raw),
                median(fill) / median(raw), median(fill) <= 2 * median(raw) ? "met" : "NOT met");
    return 0;
}
