// The grid layer: keyed columns, Italian formats, tick and drop-down cells,
// hidden rows, the current cell, the fill from a recordset and the editing
// events with refusal and replacement.
#include "platform/iGrid.h"
#include "platform/iGridFormat.h"
#include "platform/Currency.h"
#include "platform/Database.h"
#include "support/Tastiera.h"
#include "support/TestEnv.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// An in-memory table of articles to fill grids from.
class GridDb
{
public:
    // Uses EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot
    // be used in a constructor.
    GridDb()
    {
        EXPECT_TRUE(conn.openMemory());
        EXPECT_TRUE(conn.execute(QStringLiteral(
            "CREATE TABLE ART (AR_ID INTEGER PRIMARY KEY, AR_CODICE TEXT, AR_DESCRIZIONE TEXT, AR_PREZZO REAL, AR_ATTIVO INTEGER)")));
    }
    // AR_ID is left out, so the database numbers the rows itself. The values are bound as
    // parameters in the order of the column list, so the two must change together.
    void add(const QString &code, const QString &desc, double price, int active)
    {
        EXPECT_TRUE(conn.execute(QStringLiteral("INSERT INTO ART (AR_CODICE, AR_DESCRIZIONE, AR_PREZZO, AR_ATTIVO) VALUES (?, ?, ?, ?)"),
                                 {code, desc, price, active}));
    }
    // The recordsets in the tests run on this connection, so the GridDb is declared before them
    // and outlives them.
    DbConnection conn;
};

// Decodes the format as UTF-8, as the expected texts are, so a table row can hold plain literals.
QString shown(const QVariant &v, const char *format) { return iGridFormat::Format(v, QString::fromUtf8(format)); }

} // namespace

TEST(iGridTest, ColumnsAreFoundByKeyOrNumberInTheOrderAdded)
{
    iGrid g;
    // Returns the new column's number, counted from 1. The arguments used here are key, header
    // text, header flags, then width in fifth place and visibility in sixth.
    EXPECT_EQ(g.AddCol(QStringLiteral("IDROW"), QString(), iGridTextFlags::kHeaderLeft, -1, -1, false), 1);
    EXPECT_EQ(g.AddCol(QStringLiteral("CODICE"), QStringLiteral("codice"), 32800, -1, 100), 2);
    EXPECT_EQ(g.AddCol(QStringLiteral("TOTALE"), QStringLiteral("totale"), 2), 3);
    EXPECT_EQ(g.ColCount(), 3);

    EXPECT_EQ(g.ColIndex(QStringLiteral("CODICE")), 2);
    EXPECT_EQ(g.ColIndex(QStringLiteral("codice")), 2) << "keys ignore letter case";
    // Zero can mean "not found" because column numbers start at 1.
    EXPECT_EQ(g.ColIndex(QStringLiteral("NESSUNA")), 0);
    EXPECT_EQ(g.ColKey(3), QStringLiteral("TOTALE"));
    EXPECT_EQ(g.ColHeaderText(QStringLiteral("TOTALE")), QStringLiteral("totale"));
    EXPECT_EQ(g.ColHeaderFlags(2), 32800);
    // The model counts from 0, so section 2 is TOTALE, added with header flags 2. The mask removes
    // the vertical alignment bits before the comparison.
    EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignRight));
    EXPECT_EQ(g.ColWidth(QStringLiteral("CODICE")), 100);
    EXPECT_FALSE(g.ColVisible(1));
    EXPECT_TRUE(g.view()->isColumnHidden(0));

    // A header set by position, a key written where there was none.
    g.SetColHeaderText(1, QStringLiteral("id"));
    EXPECT_EQ(g.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
    // The new key replaces the old one, so IDROW stops being found while the column keeps its
    // number.
    g.SetColKey(1, QStringLiteral("ID"));
    EXPECT_EQ(g.ColIndex(QStringLiteral("ID")), 1);
    EXPECT_EQ(g.ColIndex(QStringLiteral("IDROW")), 0);

    // The same cell by key and by number.
    const int r = g.AddRow();
    g.SetCellValue(r, QStringLiteral("CODICE"), QStringLiteral("A1"));
    EXPECT_EQ(g.CellValue(r, 2).toString(), QStringLiteral("A1"));
    g.SetCellValue(r, 3, 12.5);
    EXPECT_DOUBLE_EQ(g.CellValue(r, QStringLiteral("TOTALE")).toDouble(), 12.5);
    // An unknown key and a row past the end both read as an invalid QVariant, so a caller can
    // probe for a cell without checking first.
    EXPECT_FALSE(g.CellValue(r, QStringLiteral("MANCA")).isValid());
    EXPECT_FALSE(g.CellValue(r + 1, 2).isValid());
}

TEST(iGridTest, FormatsFollowTheItalianConventions)
{
    struct Caso { QVariant value; const char *format; const char *text; };
    // Rounding works on the decimal digits: 2.675 gives 2,68 although its binary value lies
    // slightly below the half, and 999.995 carries into a new group as 1.000,00. Raw currency
    // units are ten-thousandths, so 12350 is 1.2350 and shows as 1,24. In dates mm is the month,
    // but the minutes after hh. An empty format drops a midnight time and the noise of 0.1 + 0.2.
    const Caso casi[] = {
        {1234.5, "#,##0.00", "1.234,50"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {2.675, "0.00", "2,68"},                  // half away from zero on the decimal digits
        {-2.675, "#0.00", "-2,68"},
        {-0.004, "0.00", "0,00"},
        {22, "#0.00", "22,00"},
        {1.5, "#,##0.000", "1,500"},
        {1234.56789, "#,##0.0000", "1.234,5679"},
        {0.5, "0.0#", "0,5"},
        {0.125, "0.0#", "0,13"},
        {7, "00000", "00007"},
        {999.995, "#,##0.00", "1.000,00"},
        {0.225, "0.0%", "22,5%"},
        {-5, "#0.00;(#0.00)", "(5,00)"},
        {0, "#0.00;-#0.00;\"zero\"", "zero"},
        {QStringLiteral("1.234,5"), "#,##0.00", "1.234,50"},     // text that reads as a number
        {QStringLiteral("T O T A L I"), "#,##0.00", "T O T A L I"},
        {DbMoney(Currency::fromRaw(12350)), "#,##0.00", "1,24"},
        {DbMoney(Currency::fromRaw(12345678912)), "", "1234567,8912"},
        {QDate(2024, 3, 5), "dd/mm/yyyy", "05/03/2024"},
        {QStringLiteral("2024-03-05 10:20:30"), "dd/mm/yyyy", "05/03/2024"},
        {QStringLiteral("2024-03-05 10:20:30"), "dd/mm/yyyy hh:mm:ss", "05/03/2024 10:20:30"},
        {QStringLiteral("2024-03-05 10:20:30"), "", "05/03/2024 10:20:30"},
        {QStringLiteral("2024-03-05 00:00:00"), "", "05/03/2024"},
        {QDateTime(QDate(2024, 12, 1), QTime(9, 5)), "hh:nn", "09:05"},
        {22.5, "", "22,5"},
        {0.1 + 0.2, "", "0,3"},
        {qlonglong(42), "", "42"},
        {QStringLiteral("0001"), "", "0001"},
        {QVariant(), "#,##0.00", ""},
    };
    for (const Caso &c : casi) {
        // The trace names format and value, since many rows share a format and a failure would
        // otherwise not show which one broke.
        SCOPED_TRACE(std::string(c.format) + " / " + c.value.toString().toStdString());
        EXPECT_EQ(shown(c.value, c.format), QString::fromUtf8(c.text));
    }

    // The column's format shows in CellText; a cell's own format wins.
    iGrid g;
    g.AddCol(QStringLiteral("IMPORTO"));
    g.SetColFormat(QStringLiteral("IMPORTO"), QStringLiteral("#,##0.00"));
    g.SetColAlign(QStringLiteral("IMPORTO"), iGridTextFlags::kRight);
    const int r = g.AddRow();
    g.SetCellValue(r, QStringLiteral("IMPORTO"), 1000.5);
    EXPECT_EQ(g.CellText(r, QStringLiteral("IMPORTO")), QStringLiteral("1.000,50"));
    // The view draws from the model, so its display text has to agree with CellText.
    EXPECT_EQ(g.model()->data(g.model()->index(0, 0)).toString(), QStringLiteral("1.000,50"));
    g.SetCellFormat(r, 1, QStringLiteral("#,##0.000"));
    EXPECT_EQ(g.CellFormat(r, 1), QStringLiteral("#,##0.000"));
    EXPECT_EQ(g.CellText(r, 1), QStringLiteral("1.000,500"));
    // The cell's format is kept apart from the column's, which stays as set for the other rows.
    EXPECT_EQ(g.ColFormat(1), QStringLiteral("#,##0.00"));
}

TEST(iGridTest, CellTouchesAndRowTags)
{
    iGrid g;
    g.AddCol(QStringLiteral("CA_IMPORTO"));
    g.AddCol(QStringLiteral("CA_TIPO"));
    const int r = g.AddRow(QStringLiteral("k1"));
    g.SetCellForeColor(r, QStringLiteral("CA_IMPORTO"), QColor(255, 0, 0));
    g.SetCellFontBold(r, 2, true);
    g.SetRowTag(r, QStringLiteral("*"));

    // Grid calls count rows and columns from 1 and the model from 0, so row r, column 1 is index
    // (0, 0) here.
    const QModelIndex amount = g.model()->index(0, 0), type = g.model()->index(0, 1);
    EXPECT_EQ(g.CellForeColor(r, 1), QColor(255, 0, 0));
    EXPECT_EQ(g.model()->data(amount, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    // A cell without a colour of its own gives no value for this role, which leaves the view to
    // use its normal text colour.
    EXPECT_FALSE(g.model()->data(type, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(g.CellFontBold(r, QStringLiteral("CA_TIPO")));
    EXPECT_TRUE(g.model()->data(type, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(g.CellFontBold(r, 1));
    EXPECT_EQ(g.RowTag(r), QStringLiteral("*"));
    EXPECT_EQ(g.RowKey(r), QStringLiteral("k1"));
    // The styles travel with their row when rows above go.
    g.AddRow(QString(), 1);
    // The row added with position 1 goes in front, so the styled row moves from 1 to 2; its bold
    // flag and tag have to move with it. Removing that row brings it back to 1.
    EXPECT_TRUE(g.CellFontBold(2, 2));
    EXPECT_EQ(g.RowTag(2), QStringLiteral("*"));
    g.RemoveRow(1);
    EXPECT_TRUE(g.CellFontBold(1, 2));
}

TEST(iGridTest, TickCellsHoldOneWhenTicked)
{
    iGrid g;
    g.AddCol(QStringLiteral("CA_ID"));
    g.AddCol(QStringLiteral("CA_PAGATO"));
    g.SetColCellType(QStringLiteral("CA_PAGATO"), iGridCellType::Check);
    const int r = g.AddRow();
    EXPECT_EQ(g.CellType(r, 2), iGridCellType::Check);

    int commits = 0;
    QVariant seen;
    // Keeps the value offered before the commit, which shows that a click passes through the same
    // events as a typed edit.
    QObject::connect(&g, &iGrid::BeforeCommitEdit, [&](iGridBeforeCommitEditArgs &e) { seen = e.newValue; });
    QObject::connect(&g, &iGrid::AfterCommitEdit, [&](int, int) { ++commits; });

    EXPECT_TRUE(g.ClickCheck(r, QStringLiteral("CA_PAGATO")));
    EXPECT_EQ(seen.toInt(), 1);
    EXPECT_EQ(g.CellValue(r, 2).toInt(), 1);
    EXPECT_EQ(g.model()->data(g.model()->index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(g.CellText(r, 2), QString()) << "a tick cell shows no text";
    // The second click starts from 1 and stores 0, not an empty value.
    EXPECT_TRUE(g.ClickCheck(r, 2));
    EXPECT_EQ(g.CellValue(r, 2).toInt(), 0);
    EXPECT_EQ(commits, 2);

    // Yes/No from the database (-1) shows ticked and clears on a click.
    g.SetCellValue(r, 2, -1);
    EXPECT_EQ(g.model()->data(g.model()->index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The cell holds -1, which counts as ticked, so the click has to give 0. A test for equality
    // with 1 would tick it again.
    EXPECT_TRUE(g.ClickCheck(r, 2));
    EXPECT_EQ(g.CellValue(r, 2).toInt(), 0);

    // A text cell is no tick box; a refused request or a read-only grid changes nothing.
    EXPECT_FALSE(g.ClickCheck(r, 1));
    // The connection is kept so that it can be undone before the read-only check; otherwise that
    // check would pass because of this refusal and prove nothing.
    auto refuse = QObject::connect(&g, &iGrid::RequestEdit, [](iGridRequestEditArgs &e) { e.cancel = true; });
    EXPECT_FALSE(g.ClickCheck(r, 2));
    QObject::disconnect(refuse);
    g.SetCellsEditable(false);
    EXPECT_FALSE(g.ClickCheck(r, 2));
    EXPECT_EQ(g.CellValue(r, 2).toInt(), 0);
    // Two clicks on the plain value and one on the -1 make three commits; the three refused clicks
    // add none.
    EXPECT_EQ(commits, 3);
}

TEST(iGridTest, DropDownCellsStoreTheValueAndShowTheText)
{
    iGrid g;
    // This reference is used again after a second list is added and after the key is asked for
    // again, so adding a list must not move the ones already there.
    iGridComboList &iva = g.ComboLists().Add(QStringLiteral("IVA"));
    iva.AddItem(QStringLiteral("Aliquota 22%"), QStringLiteral("22"));
    iva.AddItem(QStringLiteral("Esente art. 10"), QStringLiteral("E10"));
    iGridComboList &causali = g.ComboLists().Add(QStringLiteral("CAUSALI"));
    causali.AddItem(QStringLiteral("Vendita"), qlonglong(1));
    causali.AddItem(QStringLiteral("Acquisto"), qlonglong(2));
    EXPECT_EQ(&g.ComboLists().Add(QStringLiteral("iva")), &iva) << "the same key gives the same list";
    EXPECT_EQ(g.ComboLists().Count(), 2);

    g.AddCol(QStringLiteral("CODIVA"));
    g.AddCol(QStringLiteral("CA_CAUSALE"));
    g.SetColComboList(QStringLiteral("CODIVA"), QStringLiteral("IVA"));
    g.SetColComboList(2, QStringLiteral("CAUSALI"));
    EXPECT_EQ(g.ColComboList(1), QStringLiteral("IVA"));
    const int r = g.AddRow();

    struct Caso { int col; QVariant value; const char *text; };
    // The second list holds its values as qlonglong, while the cells get an int, a double and a
    // text, so matching has to go by number. A code missing from the list is shown, not blanked,
    // so the user still sees what is stored.
    const Caso casi[] = {
        {1, QStringLiteral("22"), "Aliquota 22%"},
        {1, QStringLiteral("E10"), "Esente art. 10"},
        {1, QStringLiteral("99"), "99"},             // a code not in the list shows as it is
        {2, 2, "Acquisto"},                          // numbers match whatever their type
        {2, 1.0, "Vendita"},
        {2, QStringLiteral("2"), "Acquisto"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.value.toString().toStdString());
        g.SetCellValue(r, c.col, c.value);
        EXPECT_EQ(g.CellText(r, c.col), QString::fromUtf8(c.text));
        // The cell still holds the code it was given; the text is looked up for display and does
        // not replace it.
        EXPECT_EQ(g.CellValue(r, c.col), c.value);
    }

    // Editing offers the list's texts and stores the chosen item's value.
    g.SetCellValue(r, 1, QStringLiteral("22"));
    QString text;
    QVariant value;
    QObject::connect(&g, &iGrid::BeforeCommitEdit, [&](iGridBeforeCommitEditArgs &e) {
        text = e.newText;
        value = e.newValue;
    });
    ASSERT_TRUE(g.StartEdit(r, QStringLiteral("CODIVA")));
    auto *combo = qobject_cast<QComboBox *>(g.EditorWidget());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    // The editor starts on the entry whose value is in the cell: 22 is the first item, hence index
    // 0.
    EXPECT_EQ(combo->currentIndex(), 0);
    // Choosing an entry from code leaves the editor open; the value reaches the cell through
    // CommitEdit.
    combo->setCurrentIndex(1);
    EXPECT_TRUE(g.CommitEdit());
    EXPECT_EQ(text, QStringLiteral("Esente art. 10"));
    EXPECT_EQ(value.toString(), QStringLiteral("E10"));
    EXPECT_EQ(g.CellValue(r, 1).toString(), QStringLiteral("E10"));

    // A list refilled later shows in the cells at once.
    iva.Clear();
    iva.AddItem(QStringLiteral("Esente"), QStringLiteral("E10"));
    EXPECT_EQ(g.CellText(r, 1), QStringLiteral("Esente"));
}

TEST(iGridTest, HiddenRowsStillCountAndRowsAddAndGo)
{
    iGrid g;
    g.AddCol(QStringLiteral("DESCRIZIONE"));
    EXPECT_EQ(g.AddRow(), 1);
    // The arguments are key, position, visibility and height. Position 0 appends, and a hidden row
    // still takes the next number, 2.
    EXPECT_EQ(g.AddRow(QStringLiteral("b"), 0, false), 2);
    EXPECT_EQ(g.AddRow(QStringLiteral("c"), 0, true, 20), 3);
    for (int r = 1; r <= 3; ++r)
        g.SetCellValue(r, 1, QStringLiteral("riga %1").arg(r));

    EXPECT_EQ(g.RowCount(), 3) << "hidden rows count";
    EXPECT_FALSE(g.RowVisible(2));
    // The view hides rows by its own index from 0, so grid row 2 is view row 1; the two states
    // have to stay in step.
    EXPECT_TRUE(g.view()->isRowHidden(1));
    EXPECT_EQ(g.view()->rowHeight(2), 20);
    g.SetRowVisible(2, true);
    EXPECT_FALSE(g.view()->isRowHidden(1));
    g.SetRowVisible(1, false);

    // Inserting before a row, removing outright.
    EXPECT_EQ(g.AddRow(QStringLiteral("first"), 1), 1);
    EXPECT_EQ(g.RowKey(1), QStringLiteral("first"));
    EXPECT_EQ(g.CellValue(2, 1).toString(), QStringLiteral("riga 1"));
    EXPECT_FALSE(g.RowVisible(2)) << "visibility moves with the row";
    EXPECT_TRUE(g.view()->isRowHidden(1));
    // This removes the hidden "riga 1". "riga 2" moves into its place and must be visible there; a
    // hidden mark left at that position would make it vanish.
    g.RemoveRow(2);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.CellValue(2, 1).toString(), QStringLiteral("riga 2"));
    EXPECT_FALSE(g.view()->isRowHidden(1));

    // Clear() drops rows and keeps columns, so a window can refill its grid; Clear(true) drops the
    // columns too.
    g.Clear();
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_EQ(g.ColCount(), 1) << "rows go, columns stay";
    g.AddRow();
    g.Clear(true);
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_EQ(g.ColCount(), 0);
}

TEST(iGridTest, CurrentRowZeroIsNoneAndWritingSelects)
{
    iGrid g;
    // The first column is hidden so that choosing a row has to skip it when it picks a column.
    g.AddCol(QStringLiteral("IDROW"), QString(), 32800, -1, -1, false);
    g.AddCol(QStringLiteral("CODICE"));
    g.AddCol(QStringLiteral("DESCRIZIONE"));
    for (int i = 0; i < 4; ++i)
        g.AddRow();
    QSignalSpy spy(&g, &iGrid::CurCellChange);

    EXPECT_EQ(g.CurRow(), 0);
    EXPECT_EQ(g.CurCol(), 0);
    // No column was current before, so the grid takes the first visible one: IDROW is hidden,
    // which leaves number 2. Both changes are told in a single event.
    g.SetCurRow(2);
    EXPECT_EQ(g.CurRow(), 2);
    EXPECT_EQ(g.CurCol(), 2) << "the first visible column";
    EXPECT_EQ(g.view()->currentIndex(), g.model()->index(1, 1));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);

    g.SetCurCol(QStringLiteral("DESCRIZIONE"));
    EXPECT_EQ(g.CurCol(), 3);
    g.SetCurRow(0);
    EXPECT_EQ(g.CurRow(), 0);
    EXPECT_EQ(g.CurCol(), 0);
    EXPECT_FALSE(g.view()->currentIndex().isValid());
    // The three events come from choosing row 2, moving to DESCRIZIONE and going to no row.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 0) << "going to none is told with row 0";
    // The column went to 0 with the row but was remembered: the cursor returns to DESCRIZIONE, not
    // to the first visible column.
    g.SetCurRow(3);
    EXPECT_EQ(g.CurCol(), 3) << "the column is kept while no row is current";

    // A row removed above the current one moves it up without a change event;
    // removing the current row leaves none.
    spy.clear();
    // The current row is 3, so removing row 1 makes it row 2. The same record stays current, which
    // is why no event is raised.
    g.RemoveRow(1);
    EXPECT_EQ(g.CurRow(), 2);
    EXPECT_EQ(spy.count(), 0);
    g.RemoveRow(2);
    EXPECT_EQ(g.CurRow(), 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);

    // The user moving with the keyboard is told the same way.
    g.SetCurCell(1, QStringLiteral("CODICE"));
    spy.clear();
    // Two of the four rows have been removed, so Down from row 1 reaches the last one, row 2.
    QTest::keyClick(g.view(), Qt::Key_Down);
    EXPECT_EQ(g.CurRow(), 2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 2);
}

TEST(iGridTest, FillTakesEachFieldIntoTheColumnOfItsKey)
{
    GridDb db;
    db.add(QStringLiteral("B2"), QStringLiteral("Bullone"), 0.25, -1);
    db.add(QStringLiteral("A1"), QStringLiteral("Anello"), 1234.5, 0);
    db.add(QStringLiteral("C3"), QStringLiteral("Cacciavite"), 7, 0);

    iGrid g;
    // The key is in lower case while the field is AR_CODICE, so the match between them has to
    // ignore case.
    g.AddCol(QStringLiteral("ar_codice"), QStringLiteral("codice"));
    g.AddCol(QStringLiteral("EXTRA"));
    g.AddCol(QStringLiteral("AR_PREZZO"));
    g.SetColFormat(3, QStringLiteral("#,##0.00"));
    g.AddRow();
    // The old value and the current row are there to be lost: after the fill, EXTRA has to be
    // empty and no row current.
    g.SetCellValue(1, 2, QStringLiteral("old"));
    g.SetCurRow(1);
    // Attached after the current row is set, so that it counts just the event raised by the fill.
    QSignalSpy spy(&g, &iGrid::CurCellChange);

    {
        // The inner block closes the recordset before the checks, so the grid has to hold its own
        // copy of the rows.
        Recordset rs;
        // Descending by description gives Cacciavite, Bullone, Anello, so the codes come as C3,
        // B2, A1 and the price 1234.5 ends up in row 3.
        ASSERT_TRUE(rs.open(db.conn, QStringLiteral("SELECT * FROM ART ORDER BY AR_DESCRIZIONE DESC")));
        ASSERT_TRUE(g.FillFromRecordset(rs));
    }
    ASSERT_EQ(g.RowCount(), 3) << "the earlier rows are replaced";
    // Fields without a column of their own, such as AR_ID, are left out and add no column when the
    // grid already has some.
    EXPECT_EQ(g.ColCount(), 3);
    const char *order[] = {"C3", "B2", "A1"};
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(g.CellValue(r, QStringLiteral("AR_CODICE")).toString(), QString::fromUtf8(order[r - 1]));
    EXPECT_FALSE(g.CellValue(1, QStringLiteral("EXTRA")).isValid()) << "a column without a field stays empty";
    EXPECT_EQ(g.CellText(3, QStringLiteral("AR_PREZZO")), QStringLiteral("1.234,50"));
    EXPECT_EQ(g.CurRow(), 0);
    EXPECT_EQ(spy.count(), 1);

    // An empty result empties the grid.
    Recordset none;
    ASSERT_TRUE(none.open(db.conn, QStringLiteral("SELECT * FROM ART WHERE AR_ID < 0")));
    EXPECT_TRUE(g.FillFromRecordset(none));
    EXPECT_EQ(g.RowCount(), 0);
    // A recordset that was not opened makes the fill return false, unlike an open one without
    // rows, which succeeds and empties the grid.
    Recordset closed;
    EXPECT_FALSE(g.FillFromRecordset(closed));
}

TEST(iGridTest, FillWithoutColumnsMakesOneColumnPerField)
{
    GridDb db;
    db.add(QStringLiteral("A1"), QStringLiteral("Anello"), 2.5, -1);
    iGrid g;
    Recordset rs;
    // The aliases become keys and headers, spelled as in the query; the brackets around importo
    // are quoting and do not become part of the name.
    ASSERT_TRUE(rs.open(db.conn, QStringLiteral("SELECT AR_DESCRIZIONE AS descrizione, SUM(AR_PREZZO) AS [importo] FROM ART GROUP BY AR_DESCRIZIONE")));
    ASSERT_TRUE(g.FillFromRecordset(rs));
    // Closed before the cells are read, so the values checked below must come from the grid
    // itself.
    rs.close();
    ASSERT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.ColKey(1), QStringLiteral("descrizione"));
    EXPECT_EQ(g.ColHeaderText(2), QStringLiteral("importo"));
    ASSERT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.CellValue(1, QStringLiteral("descrizione")).toString(), QStringLiteral("Anello"));
    EXPECT_DOUBLE_EQ(g.CellValue(1, 2).toDouble(), 2.5);
    // The windows then set their defaults by column number.
    g.SetColAlign(2, iGridTextFlags::kRight);
    g.SetColFormat(2, QStringLiteral("#,##0.00"));
    EXPECT_EQ(g.CellText(1, 2), QStringLiteral("2,50"));
}

TEST(iGridTest, EditingEventsRefuseAndReplace)
{
    iGrid g;
    g.AddCol(QStringLiteral("CODICE"));
    g.AddCol(QStringLiteral("DESCRIZIONE"));
    g.AddCol(QStringLiteral("QUANTITA"));
    g.AddCol(QStringLiteral("TOTALE"));
    const int r = g.AddRow();
    g.SetCellValue(r, QStringLiteral("DESCRIZIONE"), QStringLiteral("vecchia"));

    std::vector<QString> log;
    // Refuses one column by its key, so StartEdit on TOTALE returns false and opens no editor.
    QObject::connect(&g, &iGrid::RequestEdit, [&](iGridRequestEditArgs &e) {
        if (g.ColKey(e.col) == QLatin1String("TOTALE"))
            e.cancel = true;
    });
    // Called for a typed character before it enters the editor; changing e.text changes what is
    // inserted, here a dot into a comma.
    QObject::connect(&g, &iGrid::TextEdit, [&](iGridTextEditArgs &e) {
        if (e.text == QLatin1String("."))
            e.text = QStringLiteral(",");
    });
    QObject::connect(&g, &iGrid::BeforeCommitEdit, [&](iGridBeforeCommitEditArgs &e) {
        // Logged first, because the QUANTITA branch edits newText in place; later the log would
        // show 1.5 instead of 1,5.
        log.push_back(QStringLiteral("before %1 %2").arg(g.ColKey(e.col), e.newText));
        const QString key = g.ColKey(e.col);
        if (key == QLatin1String("DESCRIZIONE")) {
            // Blank text is refused. Otherwise the value stored is the trimmed text cut to five
            // characters, so "  bulloni zincati " becomes "bullo".
            const QString t = e.newValue.toString().trimmed();
            if (t.isEmpty())
                e.result = iGridEditResult::Cancel;
            e.newValue = t.left(5);
        } else if (key == QLatin1String("QUANTITA")) {
            e.newValue = e.newText.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        }
    });
    QObject::connect(&g, &iGrid::AfterCommitEdit, [&](int row, int col) {
        log.push_back(QStringLiteral("after %1").arg(g.ColKey(col)));
        // The keyboard chain: the next editor opens from inside the event.
        if (g.ColKey(col) == QLatin1String("DESCRIZIONE"))
            g.StartEdit(row, QStringLiteral("QUANTITA"));
    });

    EXPECT_FALSE(g.StartEdit(r, QStringLiteral("TOTALE")));
    EXPECT_FALSE(g.IsEditing());

    // A refused value keeps the cell as it was and raises no after-commit.
    ASSERT_TRUE(g.StartEdit(r, QStringLiteral("DESCRIZIONE")));
    EXPECT_EQ(g.EditText(), QStringLiteral("vecchia"));
    // Emptied through the widget, so the old text goes without passing the per-character event
    // that TypeText raises.
    qobject_cast<QLineEdit *>(g.EditorWidget())->clear();
    g.TypeText(QStringLiteral("   "));
    EXPECT_FALSE(g.CommitEdit());
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.CellValue(r, 2).toString(), QStringLiteral("vecchia"));
    // One space separates the key from the text and the other three are the ones typed, so the
    // event gets the text untrimmed.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("before DESCRIZIONE    ")}));

    // A replaced value is what the cell keeps; the chain opens QUANTITA.
    log.clear();
    ASSERT_TRUE(g.StartEdit(r, QStringLiteral("DESCRIZIONE")));
    qobject_cast<QLineEdit *>(g.EditorWidget())->clear();
    g.TypeText(QStringLiteral("  bulloni zincati "));
    // The commit of DESCRIZIONE opens the next editor before it returns, so closing the old editor
    // must be complete before the after-commit event is raised, or it would take the new one down.
    EXPECT_TRUE(g.CommitEdit());
    EXPECT_EQ(g.CellValue(r, 2).toString(), QStringLiteral("bullo"));
    ASSERT_TRUE(g.IsEditing());
    EXPECT_EQ(g.EditCol(), 3);
    EXPECT_EQ(g.CurCol(), 3);

    // Each typed character passes the per-character event.
    g.TypeText(QStringLiteral("1.5"));
    EXPECT_EQ(g.EditText(), QStringLiteral("1,5"));
    EXPECT_TRUE(g.CommitEdit());
    EXPECT_DOUBLE_EQ(g.CellValue(r, QStringLiteral("QUANTITA")).toDouble(), 1.5);
    // The order matters: DESCRIZIONE has finished both its events before QUANTITA is committed.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("before DESCRIZIONE   bulloni zincati "),
                                         QStringLiteral("after DESCRIZIONE"), QStringLiteral("before QUANTITA 1,5"),
                                         QStringLiteral("after QUANTITA")}));

    // A cancelled editor raises nothing; a read-only grid opens none.
    log.clear();
    ASSERT_TRUE(g.StartEdit(r, 1));
    g.CancelEdit();
    EXPECT_TRUE(log.empty());
    g.SetCellsEditable(false);
    EXPECT_FALSE(g.StartEdit(r, 1));
}

TEST(iGridTest, KeysStartEditingAndCanBeSwallowedOrReplaced)
{
    iGrid g;
    g.AddCol(QStringLiteral("CERCA"));
    g.AddCol(QStringLiteral("CODICE"));
    g.AddRow();
    // Starts on CODICE, because the handler swallows Return on CERCA and that case is tried last.
    g.SetCurCell(1, QStringLiteral("CODICE"));
    std::vector<int> keys;
    QObject::connect(&g, &iGrid::KeyPress, [&](iGridKeyArgs &e) {
        // Recorded before the code is changed, so the list shows the key as pressed: F5 appears as
        // 116, which is kF2 + 3, although it then acts as F2.
        keys.push_back(e.keyCode);
        if (e.keyCode == iGridKey::kReturn && g.ColKey(g.CurCol()) == QLatin1String("CERCA"))
            e.keyCode = 0;                      // the window handles it
        else if (e.keyCode == iGridKey::kF2 + 3)
            e.keyCode = iGridKey::kF2;          // F5 acts as F2
    });

    // A typed character opens the editor and becomes its text.
    QTest::keyClick(g.view(), Qt::Key_A, Qt::NoModifier);
    ASSERT_TRUE(g.IsEditing());
    EXPECT_EQ(g.EditText(), QStringLiteral("a"));
    g.CancelEdit();

    QTest::keyClick(g.view(), Qt::Key_F5);
    EXPECT_TRUE(g.IsEditing()) << "the replaced key acts";
    g.CancelEdit();

    g.SetCurCol(QStringLiteral("CERCA"));
    // The handler sets the code to 0, which stops the key from reaching the grid's own handling;
    // Return would otherwise be free to act on the cell.
    QTest::keyClick(g.view(), Qt::Key_Return);
    EXPECT_FALSE(g.IsEditing()) << "the swallowed key does nothing";
    EXPECT_EQ(keys, (std::vector<int>{65, 116, iGridKey::kReturn}));
}

TEST(iGridTest, MouseAndFocusEventsReachTheWindow)
{
    QWidget w;
    auto *lay = new QVBoxLayout(&w);
    auto *g = new iGrid(&w);
    auto *other = new QLineEdit(&w);
    lay->addWidget(g);
    lay->addWidget(other);
    g->AddCol(QStringLiteral("CODICE"), QStringLiteral("codice"));
    g->AddCol(QStringLiteral("DESCRIZIONE"), QStringLiteral("descrizione"));
    g->AddRow();
    g->AddRow();
    w.resize(400, 300);
    w.show();
    // Focus changes are delivered to an active window, and both the commit on leaving and
    // LostFocus depend on them, so the test waits for activation.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    iGridMouseArgs pressed;
    int doubleClicks = 0, lostFocus = 0, commits = 0;
    QObject::connect(g, &iGrid::MouseDown, [&](const iGridMouseArgs &e) { pressed = e; });
    QObject::connect(g, &iGrid::CellDoubleClick, [&](iGridDoubleClickArgs &e) {
        ++doubleClicks;
        // The handler decides whether the double-click goes on to edit: column 1 turns the default
        // off and column 2 leaves it on.
        e.doDefault = e.col != 1;               // column 1 opens a search instead
    });
    QObject::connect(g, &iGrid::LostFocus, [&] { ++lostFocus; });
    QObject::connect(g, &iGrid::AfterCommitEdit, [&](int row, int) {
        ++commits;
        // Asks for a new editor from inside the commit event. The checks below expect no editor
        // afterwards, so when the mouse or a focus change caused the commit, this request must not
        // win.
        g->StartEdit(row, 1);                   // would continue the keyboard chain
    });

    // Model index (1, 1) is row 2, column 2 in grid numbers, which is what the mouse event has to
    // report.
    const QPoint cell = g->view()->visualRect(g->model()->index(1, 1)).center();
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_EQ(pressed.row, 2);
    EXPECT_EQ(pressed.col, 2);
    EXPECT_EQ(pressed.button, 1);
    EXPECT_EQ(g->CurRow(), 2);

    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_EQ(doubleClicks, 1);
    ASSERT_TRUE(g->IsEditing()) << "a double-click left to its default edits";
    g->TypeText(QStringLiteral("x"));

    // A click on another cell commits, and the click wins over the chain.
    const QPoint above = g->view()->visualRect(g->model()->index(0, 1)).center();
    // The click does several things in order: it commits x into row 2, drops the request made by
    // the commit handler, then moves the current cell to row 1.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, above);
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->CellValue(2, 2).toString(), QStringLiteral("x"));
    EXPECT_EQ(g->CurRow(), 1);
    EXPECT_EQ(g->CurCol(), 2);
    // The focus went from the grid to its own editor and back, which does not count as leaving the
    // grid.
    EXPECT_EQ(lostFocus, 0);

    // Leaving for another control commits, tells the window, and ends the chain too.
    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, above);
    ASSERT_TRUE(g->IsEditing());
    g->TypeText(QStringLiteral("y"));
    // Now the focus goes to a control outside the grid, so the open text is committed and
    // LostFocus is raised once.
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(commits, 2);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->CellValue(1, 2).toString(), QStringLiteral("y"));
    EXPECT_EQ(lostFocus, 1);

    const QPoint first = g->view()->visualRect(g->model()->index(0, 0)).center();
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    // The third double-click is reported like the others, but column 1 turned its default off, so
    // no editor opens.
    EXPECT_EQ(doubleClicks, 3);
    EXPECT_FALSE(g->IsEditing());
}

TEST(iGridTest, AutoFitMeasuresHeaderAndSampledRows)
{
    iGrid g;
    g.AddCol(QStringLiteral("A"), QStringLiteral("intestazione piuttosto lunga"));
    // Added hidden, to check that fitting can set a width without bringing the column back into
    // view.
    g.AddCol(QStringLiteral("B"), QStringLiteral("b"), 32800, -1, -1, false);
    const QFontMetrics fm(g.GridFont());
    g.AutoFitCol(1);
    // Measured with the header's own font, which need not be the one the cells use.
    EXPECT_GE(g.ColWidth(1), QFontMetrics(g.view()->horizontalHeader()->font()).horizontalAdvance(g.ColHeaderText(1)));

    const QString wide(120, QLatin1Char('W'));
    // Holds back repainting while 5000 rows are added; EndUpdate has to follow before the grid can
    // paint again.
    g.BeginUpdate();
    for (int r = 1; r <= 5000; ++r) {
        g.AddRow();
        g.SetCellValue(r, 2, QStringLiteral("x"));
    }
    g.EndUpdate();
    // A wide text deep inside a long grid is not measured; one at its end is.
    g.SetCellValue(2500, 2, wide);
    g.AutoFitCol(QStringLiteral("B"));
    EXPECT_LT(g.ColWidth(2), fm.horizontalAdvance(wide));
    g.SetCellValue(5000, 2, wide);
    g.AutoFitCol(QStringLiteral("B"));
    EXPECT_GE(g.ColWidth(2), fm.horizontalAdvance(wide));
    EXPECT_FALSE(g.ColVisible(2)) << "fitting keeps a hidden column hidden";
}

// The column takes the widest text as drawn, whatever the count of its
// characters says: narrow letters, wide ones, pairs a font draws closer,
// accents, a character outside Latin-1, bold rows and texts repeated.
TEST(iGridTest, AutoFitTakesTheWidestTextAsDrawn)
{
    struct Riga
    {
        QString testo;
        bool bold;
    };
    // In a group the longest text need not be the widest: thirty narrow letters stand against
    // eight wide ones, and a bold text against a shorter plain one. A fit that counted characters
    // would choose wrongly.
    const std::vector<std::vector<Riga>> casi = {
        {{QString(30, QLatin1Char('i')), false}, {QStringLiteral("WWWWWWWW"), false}, {QStringLiteral("mmmmmmm"), false}},
        {{QStringLiteral("AVAVAVAVAVAVAV"), false}, {QStringLiteral("AAAAAAAAAAAAAA"), false}, {QStringLiteral("VVVVVVVVVVVVV"), false}},
        {{QStringLiteral("1.111.111,11"), false}, {QStringLiteral("888.888,88"), false}, {QStringLiteral("-999.999,99"), false}},
        {{QStringLiteral("ÀÈÌÒÙÀÈÌÒÙ"), false}, {QStringLiteral("€€€€€€€€€"), false}, {QStringLiteral("aeiouaeiouaeiou"), false}},
        {{QStringLiteral("Totale giorno"), true}, {QStringLiteral("Totale giorn"), false}, {QStringLiteral("Totale gior"), false}},
    };
    // Builds a grid with the given texts repeated volte times and returns the fitted width. The
    // one-letter header keeps the header from deciding the result.
    auto adatta = [](const std::vector<Riga> &righe, int volte) {
        iGrid g;
        g.AddCol(QStringLiteral("A"), QStringLiteral("a"));
        g.BeginUpdate();
        for (int v = 0; v < volte; ++v)
            for (const Riga &r : righe) {
                const int n = g.AddRow();
                g.SetCellValue(n, 1, r.testo);
                g.SetCellFontBold(n, 1, r.bold);
            }
        g.EndUpdate();
        g.AutoFitCol(1);
        return g.ColWidth(1);
    };
    for (const auto &righe : casi) {
        // The expected width is the largest of those found by fitting the texts one at a time, so
        // the test needs to know neither the cell padding nor the font.
        int attesa = 0;
        for (const Riga &r : righe)
            attesa = std::max(attesa, adatta({r}, 1));
        // Three texts repeated 50 times make 150 rows; neither the repetition nor the mixing may
        // change the width.
        EXPECT_EQ(adatta(righe, 50), attesa) << righe.front().testo.toStdString();
    }
}

TEST(iGridTest, UpdatesNestAndFontSizeApplies)
{
    iGrid g;
    g.BeginUpdate();
    g.BeginUpdate();
    // Two begins need two ends: after the first end the view still holds back painting, so an
    // inner update cannot release an outer one.
    g.EndUpdate();
    EXPECT_FALSE(g.view()->updatesEnabled());
    g.EndUpdate();
    EXPECT_TRUE(g.view()->updatesEnabled());
    // One end too many is harmless and must leave painting switched on.
    g.EndUpdate();
    EXPECT_TRUE(g.view()->updatesEnabled());

    g.SetGridFontSize(8);
    EXPECT_DOUBLE_EQ(g.GridFont().pointSizeF(), 8.0);
    EXPECT_DOUBLE_EQ(g.view()->font().pointSizeF(), 8.0);
    g.SetRowMode(true);
    EXPECT_EQ(g.view()->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST(iGridTest, ModelPassesTheItemModelTester)
{
    GridDb db;
    // Odd rows get -1 and even rows 0, so the tick column sees both database states.
    for (int i = 0; i < 20; ++i)
        db.add(QStringLiteral("C%1").arg(i), QStringLiteral("articolo %1").arg(i), i * 1.5, i % 2 ? -1 : 0);
    iGrid g;
    // Watches the model's signals during the changes that follow and stops the program at the
    // first inconsistent one, for example rows inserted without notice. It is attached before the
    // first column is added so that it sees the model grow from empty, and it is destroyed before
    // the grid.
    QAbstractItemModelTester tester(g.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    g.AddCol(QStringLiteral("AR_CODICE"));
    g.AddCol(QStringLiteral("AR_PREZZO"));
    g.AddCol(QStringLiteral("AR_ATTIVO"));
    g.SetColCellType(3, iGridCellType::Check);
    g.SetColFormat(2, QStringLiteral("#,##0.00"));
    g.ComboLists().Add(QStringLiteral("L")).AddItem(QStringLiteral("uno"), 1);
    g.SetColComboList(1, QStringLiteral("L"));
    // The third row goes in at the front and the fourth is hidden, so insertion in the middle and
    // hidden rows are covered as well as appending.
    for (int i = 0; i < 5; ++i)
        g.AddRow(QString(), i == 2 ? 1 : 0, i != 3);
    g.SetCellValue(2, 1, 1);
    g.SetCellFontBold(2, 2, true);
    g.SetCellForeColor(3, 2, Qt::red);
    g.RemoveRow(1);
    Recordset rs;
    ASSERT_TRUE(rs.open(db.conn, QStringLiteral("SELECT * FROM ART")));
    ASSERT_TRUE(g.FillFromRecordset(rs));
    EXPECT_EQ(g.RowCount(), 20);
    // Makes a row current before the rows are cleared, so the model is emptied while the cursor
    // still points into it.
    g.SetCurRow(5);
    g.Clear();
    g.AddRow();
    g.Clear(true);
    Recordset again;
    ASSERT_TRUE(again.open(db.conn, QStringLiteral("SELECT AR_CODICE, AR_PREZZO FROM ART")));
    // Clear(true) left no columns, so the fill has to insert its own, one for each of the two
    // fields selected.
    ASSERT_TRUE(g.FillFromRecordset(again));
    EXPECT_EQ(g.ColCount(), 2);
}

namespace {

// A shown, active window with a grid and one other control, keys going where
// the keyboard sends them.
class FinestraGriglia
{
public:
    // Builds the window, fills it and waits until it is active, because key presses go to the
    // focus widget of the active window.
    FinestraGriglia()
    {
        auto *lay = new QVBoxLayout(&w);
        g = new iGrid(&w);
        altro = new QLineEdit(&w);
        lay->addWidget(g);
        lay->addWidget(altro);
        iGridComboList &mezzi = g->ComboLists().Add(QStringLiteral("MEZZI"));
        // The entries get codes from 1 in list order: Assegno 1, Bollettino 2, Bonifico 3, Buono
        // 4, Contanti 5. The tests rely on these numbers when they check a commit. Three entries
        // begin with Bo or Bu, so one letter does not settle the choice.
        int code = 0;
        for (const char *m : {"Assegno", "Bollettino", "Bonifico", "Buono", "Contanti"})
            mezzi.AddItem(QString::fromUtf8(m), ++code);
        g->AddCol(QStringLiteral("MEZZO"), QStringLiteral("mezzo"), 32800, -1, 140);
        g->SetColComboList(QStringLiteral("MEZZO"), QStringLiteral("MEZZI"));
        g->AddCol(QStringLiteral("IMPORTO"), QStringLiteral("importo"));
        g->SetColFormat(QStringLiteral("IMPORTO"), QStringLiteral("#,##0.00"));
        g->AddCol(QStringLiteral("SCADENZA"), QStringLiteral("scadenza"));
        g->SetColFormat(QStringLiteral("SCADENZA"), QStringLiteral("dd/mm/yyyy"));
        g->AddCol(QStringLiteral("NOTE"), QStringLiteral("note"));
        for (int r = 1; r <= 3; ++r) {
            g->AddRow();
            // Rows start on Assegno, so a change to another entry can be seen.
            g->SetCellValue(r, QStringLiteral("MEZZO"), 1);
        }
        // Writes down row, key and stored value, so choosing Bonifico in row 1 gives "1 MEZZO 3".
        // It is connected after the cells are filled and captures this, so the fixture must stay
        // where it was built.
        QObject::connect(g, &iGrid::AfterCommitEdit, [this](int row, int col) {
            commessi.push_back(QStringLiteral("%1 %2 %3").arg(row).arg(g->ColKey(col), g->CellValue(row, col).toString()));
        });
        w.resize(600, 300);
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    static void tasto(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { PremiTasto(k, m); }
    // The second argument is a wait in milliseconds after a key; the default of -1 sets none.
    static void digita(const QString &testo, int attesa = -1) { DigitaTasti(testo, attesa); }
    // Null when no editor is open or the editor is not a drop-down, since qobject_cast passes a
    // null pointer through.
    QComboBox *lista() const { return qobject_cast<QComboBox *>(g->EditorWidget()); }
    bool apertaLista() const { return lista() && lista()->view()->isVisible(); }
    // Takes a row counted from 1 and a column key and turns both into the model's index from 0.
    // The point is in viewport coordinates, so clicks have to be sent to the viewport.
    QPoint centro(int row, const char *col) const
    {
        return g->view()->visualRect(g->model()->index(row - 1, g->ColIndex(QLatin1String(col)) - 1)).center();
    }
    QString mezzo(int row) const { return g->CellText(row, QStringLiteral("MEZZO")); }

    // The grid and the line edit are children of this window, which deletes them.
    QWidget w;
    iGrid *g = nullptr;
    QLineEdit *altro = nullptr;
    std::vector<QString> commessi;
};

} // namespace

// A drop-down cell opens with F2 (each time), Alt+Down or Down drops its list
// without closing it, Enter takes the highlighted entry and Escape leaves the
// cell as it was, with the list open or closed.
TEST(iGridTest, DropDownCellOpensWithTheKeysEnterTakesEscapeCancels)
{
    FinestraGriglia f;
    iGrid *g = f.g;
    g->SetCurCell(1, QStringLiteral("MEZZO"));
    g->SetFocus();

    // Repeated because leaving with Escape must give the focus back to the grid, or the next F2
    // would not reach it.
    for (int volta = 1; volta <= 3; ++volta) {
        SCOPED_TRACE(volta);
        f.tasto(Qt::Key_F2);
        ASSERT_TRUE(g->IsEditing()) << "F2 opens the cell every time";
        ASSERT_NE(f.lista(), nullptr);
        f.tasto(Qt::Key_Escape);
        EXPECT_FALSE(g->IsEditing());
    }

    struct Caso { const char *nome; Qt::Key apri; Qt::KeyboardModifiers mod; };
    const Caso aperture[] = {
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"F4", Qt::Key_F4, Qt::NoModifier},
    };
    for (const Caso &c : aperture) {
        SCOPED_TRACE(c.nome);
        f.commessi.clear();
        // Back to the first entry, so that the same two Down keys lead to Bonifico for each way of
        // opening.
        g->SetCellValue(1, QStringLiteral("MEZZO"), 1);
        g->SetCurCell(1, QStringLiteral("MEZZO"));
        g->SetFocus();
        f.tasto(Qt::Key_F2);
        f.tasto(c.apri, c.mod);
        ASSERT_TRUE(g->IsEditing()) << "opening the list keeps the editor";
        ASSERT_TRUE(f.apertaLista());
        // The key that opened the list did not move the selection, so two steps from Assegno pass
        // Bollettino and stop at Bonifico.
        f.tasto(Qt::Key_Down);
        f.tasto(Qt::Key_Down);
        ASSERT_TRUE(f.apertaLista());
        f.tasto(Qt::Key_Return);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(f.mezzo(1), QStringLiteral("Bonifico"));
        EXPECT_EQ(f.commessi, std::vector<QString>{QStringLiteral("1 MEZZO 3")});
        // The list is a window of its own; left open after the commit, it would go on taking the
        // keys.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    // Escape, after moving along the open list or the closed one.
    for (bool aperta : {true, false}) {
        SCOPED_TRACE(aperta ? "open list" : "closed list");
        f.commessi.clear();
        g->SetCellValue(1, QStringLiteral("MEZZO"), 1);
        g->SetCurCell(1, QStringLiteral("MEZZO"));
        g->SetFocus();
        f.tasto(Qt::Key_F2);
        if (aperta) {
            f.tasto(Qt::Key_Down, Qt::AltModifier);
            f.tasto(Qt::Key_Down);
        }
        // Moves to Contanti in both rounds, so Escape has a changed selection to discard.
        f.digita(QStringLiteral("co"));
        f.tasto(Qt::Key_Escape);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(f.mezzo(1), QStringLiteral("Assegno"));
        // Nothing left behind commits the entry moved to later.
        f.altro->setFocus();
        g->SetFocus();
        EXPECT_EQ(f.mezzo(1), QStringLiteral("Assegno"));
        EXPECT_TRUE(f.commessi.empty());
    }
}

// Letters typed on a drop-down cell (with its editor closed or open, its list
// closed or dropped down, slowly or at once) follow the whole typed start of
// an entry, not only its first letter.
TEST(iGridTest, DropDownCellFollowsTheTypedLetters)
{
    // The field prima says how the cell is prepared: nothing, F2, or F2 with the list dropped. In
    // digitato the mark \b stands for Backspace, and attesa is the wait passed on to digita.
    struct Caso { const char *nome; const char *prima; const char *digitato; int attesa; const char *atteso; };
    // The typed start decides: B and Bo both lead to Bollettino, Bon to Bonifico. A letter that
    // continues no entry leaves the selection, so Bonx stays on Bonifico and Bz on Bollettino,
    // unless it begins another entry, as the c in Bc does. Backspace shortens Bon to Bo and goes
    // back to Bollettino.
    const Caso casi[] = {
        {"on the grid", "", "Bon", -1, "Bonifico"},
        {"on the grid, 25 ms a key", "", "bon", 25, "Bonifico"},
        {"in the editor", "F2", "Bu", -1, "Buono"},
        {"in the open list", "list", "Bon", 25, "Bonifico"},
        {"a letter no entry follows with", "", "Bonx", -1, "Bonifico"},
        {"back one letter", "", "Bon\b", -1, "Bollettino"},
        {"no entry begins so", "", "Bz", -1, "Bollettino"},
        {"a new start", "", "Bc", -1, "Contanti"},
        {"last entry", "", "co", -1, "Contanti"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new window for each case, so no letters typed in the previous one can be left over.
        FinestraGriglia f;
        iGrid *g = f.g;
        g->SetCurCell(2, QStringLiteral("MEZZO"));
        g->SetFocus();
        if (QLatin1String(c.prima) == QLatin1String("F2")) {
            f.tasto(Qt::Key_F2);
        } else if (QLatin1String(c.prima) == QLatin1String("list")) {
            f.tasto(Qt::Key_F2);
            f.tasto(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(f.apertaLista());
        }
        // Sent one character at a time so that \b can become a real Backspace key and the wait
        // applies to each letter.
        for (QChar ch : QString::fromUtf8(c.digitato)) {
            if (ch == QLatin1Char('\b'))
                f.tasto(Qt::Key_Backspace);
            else
                f.digita(QString(ch), c.attesa);
        }
        ASSERT_TRUE(g->IsEditing());
        EXPECT_EQ(f.lista()->currentText(), QString::fromUtf8(c.atteso));
        f.tasto(Qt::Key_Return);
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(f.mezzo(2), QString::fromUtf8(c.atteso));
        // Moving from entry to entry while typing commits nothing; the one commit comes from
        // Return.
        EXPECT_EQ(f.commessi.size(), 1u);
    }
}

// A click on a drop-down cell drops its list down; a click on an entry takes
// it. A click on the arrow of an open editor drops the list down and keeps
// the editor.
TEST(iGridTest, DropDownCellOpensOnAClickAndTakesTheClickedEntry)
{
    FinestraGriglia f;
    iGrid *g = f.g;
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.centro(2, "MEZZO"));
    ASSERT_TRUE(g->IsEditing());
    EXPECT_EQ(g->EditRow(), 2);
    ASSERT_TRUE(f.apertaLista());
    QAbstractItemView *voci = f.lista()->view();
    // Index 3 is the fourth entry, Buono, whose code is 4. The click on it commits at once, with
    // no Return.
    QTest::mouseClick(voci->viewport(), Qt::LeftButton, Qt::NoModifier,
                      voci->visualRect(voci->model()->index(3, 0)).center());
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(f.mezzo(2), QStringLiteral("Buono"));
    EXPECT_EQ(f.commessi, std::vector<QString>{QStringLiteral("2 MEZZO 4")});

    f.commessi.clear();
    g->SetCurCell(3, QStringLiteral("MEZZO"));
    g->SetFocus();
    // F2 opens the editor without its list, which leaves the arrow to be clicked.
    f.tasto(Qt::Key_F2);
    ASSERT_NE(f.lista(), nullptr);
    QComboBox *editor = f.lista();
    const QRect r = editor->rect();
    // Four pixels in from the right edge falls on the arrow and not on the text.
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(r.right() - 4, r.center().y()));
    ASSERT_TRUE(g->IsEditing()) << "the arrow keeps the editor";
    ASSERT_TRUE(f.apertaLista());
    // (The list ignores a click this soon after the one that dropped it.)
    f.tasto(Qt::Key_End);
    f.tasto(Qt::Key_Return);
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(f.mezzo(3), QStringLiteral("Contanti"));
    EXPECT_EQ(f.commessi, std::vector<QString>{QStringLiteral("3 MEZZO 5")});

    // A click on a plain cell only makes it current.
    QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, Qt::NoModifier, f.centro(1, "NOTE"));
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->CurRow(), 1);
}

// A cell shown with a number format takes digits, signs and decimal marks
// only: a letter typed or pasted never reaches it, so it is never stored as
// 0; text and date cells take letters as before.
TEST(iGridTest, NumberCellsRefuseLetters)
{
    FinestraGriglia f;
    iGrid *g = f.g;
    QStringList visti;
    // Collects the texts offered for commit; it has to stay empty until the number cell is left
    // behind.
    QObject::connect(g, &iGrid::BeforeCommitEdit, [&](iGridBeforeCommitEditArgs &e) { visti << e.newText; });
    g->SetCellValue(1, QStringLiteral("IMPORTO"), 100);
    g->SetCurCell(1, QStringLiteral("IMPORTO"));
    g->SetFocus();

    f.digita(QStringLiteral("abc"));
    EXPECT_FALSE(g->IsEditing()) << "a letter opens no number cell";
    // Refused letters drop out one by one: x opens nothing, 1 opens the editor in place of the old
    // 100, and a and b are skipped, which leaves 12,5-. The filter looks at characters, not at
    // whether they form a number.
    f.digita(QStringLiteral("x1a2,5b-"));
    ASSERT_TRUE(g->IsEditing());
    EXPECT_EQ(g->EditText(), QStringLiteral("12,5-"));
    g->TypeText(QStringLiteral("zz"));
    EXPECT_EQ(g->EditText(), QStringLiteral("12,5-"));
    QApplication::clipboard()->setText(QStringLiteral("7 euro"));
    // A paste that contains a letter is refused whole; taking just the 7 would have changed the
    // number unnoticed.
    f.tasto(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g->EditText(), QStringLiteral("12,5-"));
    f.tasto(Qt::Key_Backspace);
    QApplication::clipboard()->setText(QStringLiteral("1.000"));
    // Backspace removed the minus, so the paste goes after 12,5 and gives 12,51.000. Its
    // characters are allowed, and the filter does not ask whether the result reads as one number.
    f.tasto(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g->EditText(), QStringLiteral("12,51.000"));
    f.tasto(Qt::Key_Escape);
    EXPECT_TRUE(visti.isEmpty());
    EXPECT_EQ(g->CellValue(1, QStringLiteral("IMPORTO")).toInt(), 100);

    // SCADENZA has a format too, but a date format, so the letter filter must depend on the kind
    // of format and not on there being one.
    for (const char *col : {"NOTE", "SCADENZA"}) {
        SCOPED_TRACE(col);
        g->SetCurCell(1, QString::fromLatin1(col));
        g->SetFocus();
        f.digita(QStringLiteral("ab1"));
        EXPECT_EQ(g->EditText(), QStringLiteral("ab1"));
        f.tasto(Qt::Key_Return);
    }
    // One commit from NOTE and one from SCADENZA; the number cell, left with Escape, added none.
    EXPECT_EQ(visti, (QStringList{QStringLiteral("ab1"), QStringLiteral("ab1")}));
}

// A text wider than its column shows whole in a tip under the pointer; one
// that fits gets none.
TEST(iGridTest, ATextTheColumnCutsShowsWholeInATip)
{
    iGrid g;
    g.resize(400, 200);
    // The width of 60 is too narrow for the long text in the first row and wide enough for the 22
    // in the second.
    g.AddCol(QStringLiteral("IVA"), QStringLiteral("IVA"), 0, -1, 60);
    const int r = g.AddRow();
    g.SetCellValue(r, QStringLiteral("IVA"), QStringLiteral("Non imponibile art. 41 DL 331/93"));
    g.AddRow();
    g.SetCellValue(r + 1, QStringLiteral("IVA"), QStringLiteral("22"));
    g.show();
    // The tip depends on where the cell lies, so the grid has to be on screen and laid out before
    // visualRect is used.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));

    QWidget *area = g.view()->viewport();
    // Asks for the tip of a row and returns its text, or an empty string when none shows. The
    // event is sent by hand to the viewport with a local and a screen position, so the test does
    // not wait for a hovering pointer.
    const auto tip = [&](int riga) {
        const QPoint punto = g.view()->visualRect(g.model()->index(riga - 1, 0)).center();
        QHelpEvent e(QEvent::ToolTip, punto, area->mapToGlobal(punto));
        // The last probe's tip goes first (a tip fades out).
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
        QApplication::sendEvent(area, &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tip(r), QStringLiteral("Non imponibile art. 41 DL 331/93"));
    EXPECT_EQ(tip(r + 1), QString());
}
