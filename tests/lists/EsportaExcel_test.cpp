// The grid export: column types from alignment and format, hidden columns
// left out and hidden rows kept, the replace question and the outcome shown
// only for a workbook really written.
#include "LetturaXls.h"
#include "data/AppContext.h"
#include "lists/modEsportaExcel.h"
#include "platform/iGrid.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so the grid, the context and the temporary folder
// start fresh and no workbook carries over from one test to another.
class EsportaExcelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare the message boxes with these exact texts, so a change here must be
        // matched in the expectations below.
        TestEnv::writeLanguageFile({{QStringLiteral("FILEGIAESISTENTESOVRASCRIVO"), QStringLiteral("Il file esiste già. Sovrascriverlo?")},
                                    {QStringLiteral("DATIESPORTATIIN"), QStringLiteral("Dati esportati in")}});
        // Only the name is set, no file is created: a first export to it meets nothing to replace
        // and asks no question.
        path = dir.filePath(QStringLiteral("export.xls"));
    }

    // Columns of every kind a list window makes, one of them hidden.
    void riempi()
    {
        // Column numbers start at 1 in the order of the AddCol calls, so each column must be added
        // before its number is used, and inserting one shifts the numbers after it.
        grid.AddCol(QStringLiteral("CODICE"), QStringLiteral("Codice"));
        grid.AddCol(QStringLiteral("NASCOSTA"), QStringLiteral("Nascosta"));
        // With grid column 2 left out, later columns move back in the sheet: PREZZO is grid column
        // 3 but sheet column 1, counted from 0.
        grid.SetColVisible(2, false);
        grid.AddCol(QStringLiteral("PREZZO"), QStringLiteral("Prezzo"));
        grid.SetColAlign(3, iGridTextFlags::kRight);
        grid.SetColFormat(3, ctx.Formati.FormatoImponibili);
        grid.AddCol(QStringLiteral("TOTALE"), QStringLiteral("Totale €"));
        grid.SetColAlign(4, iGridTextFlags::kRight);
        grid.SetColFormat(4, ctx.Formati.FormatoValuta);
        grid.AddCol(QStringLiteral("QUANTITA"), QStringLiteral("Quantità"));
        grid.SetColAlign(5, iGridTextFlags::kRight);
        grid.SetColFormat(5, ctx.Formati.FormatoQuantita);
        grid.AddCol(QStringLiteral("CENTRO"), QStringLiteral("Centrata"));
        // Centred and without a format, so its number 7 is expected back as the text "7".
        grid.SetColAlign(6, iGridTextFlags::kCenter);
        grid.AddCol(QStringLiteral("DESTRAPIU"), QStringLiteral(" Destra "));
        // Right alignment combined with another flag: despite the currency format this column is
        // expected as text, 3.5 coming back as "3,5".
        grid.SetColAlign(7, iGridTextFlags::kRight | iGridTextFlags::kVCenter);
        grid.SetColFormat(7, ctx.Formati.FormatoValuta);
        // Numeric columns mix real numbers, strings with Italian separators and empty values, so
        // conversion and the empty case are both exercised.
        const QVariant righe[][7] = {
            {QStringLiteral("A1"), QStringLiteral("x"), 12.3456, QStringLiteral("1.234,50"), 2.5, 7, 3.5},
            {QStringLiteral("A2"), QStringLiteral("y"), QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("1,5")},
            {QStringLiteral("A3"), QStringLiteral("z"), QStringLiteral("0,5"), -3.0, QStringLiteral("1,25"), QStringLiteral("b"), QVariant()},
        };
        for (const auto &r : righe) {
            const int n = grid.AddRow();
            for (int c = 0; c < 7; ++c)
                grid.SetCellValue(n, c + 1, r[c]);
        }
        grid.SetRowVisible(2, false);
    }

    AppContext ctx;
    iGrid grid;
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(EsportaExcelTest, TypesValuesAndHiddenColumnsAndRows)
{
    riempi();
    EsportaExcel(ctx, grid, path);
    // Comparing the whole list also proves that no other box, such as the replace question, was
    // shown.
    ASSERT_EQ(MsgBoxRecorder::instance().texts(), QStringList({"Dati esportati in " + path}));

    QVector<FoglioLetto> fogli;
    QString err;
    ASSERT_TRUE(LeggiConXlrd(path, fogli, err)) << err.toStdString();
    ASSERT_EQ(fogli.size(), 1);
    const FoglioLetto &f = fogli[0];
    EXPECT_EQ(f.nome, "DATA");
    // One header row plus the three data rows.
    ASSERT_EQ(f.righe.size(), 4);   // the hidden row too
    ASSERT_EQ(f.righe[0].size(), 6);
    QStringList nomi;
    for (const CellaLetta &c : f.righe[0])
        nomi.append(c.testo);
    // Header texts unchanged, blanks included; the hidden column left out.
    EXPECT_EQ(nomi, QStringList({"Codice", "Prezzo", "Totale €", "Quantità", "Centrata", " Destra "}));

    enum { N = CellaLetta::Numero, T = CellaLetta::Testo, V = CellaLetta::Vuota };
    // Which fields count depends on tipo: numero and formato are compared for N, testo for T, and
    // for V the kind alone.
    struct Atteso { int tipo; double numero; const char *testo; const char *formato; };
    const char *cur = "#,##0.00";
    // Indexed by sheet column, without the hidden one: "1.234,50" in grid column 4 is expected at
    // index 2 as the number 1234.5.
    const Atteso attesi[3][6] = {
        {{T, 0, "A1", ""}, {N, 12.3456, "", cur}, {N, 1234.5, "", cur}, {N, 2.5, "", "General"}, {T, 0, "7", ""}, {T, 0, "3,5", ""}},
        // Empty numeric cells become 0; empty text stays empty.
        {{T, 0, "A2", ""}, {N, 0, "", cur}, {N, 0, "", cur}, {N, 0, "", "General"}, {V, 0, "", ""}, {T, 0, "1,5", ""}},
        {{T, 0, "A3", ""}, {N, 0.5, "", cur}, {N, -3, "", cur}, {N, 1.25, "", "General"}, {T, 0, "b", ""}, {V, 0, "", ""}},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(QStringLiteral("riga %1 colonna %2").arg(r + 1).arg(c + 1).toStdString());
            // Sheet row 0 holds the headers, so data row r is read at r + 1, while columns already
            // count from 0.
            const CellaLetta &cl = f.cella(r + 1, c);
            const Atteso &a = attesi[r][c];
            ASSERT_EQ(int(cl.tipo), a.tipo);
            if (a.tipo == N) {
                EXPECT_DOUBLE_EQ(cl.numero, a.numero);
                EXPECT_EQ(cl.formato, a.formato);
            } else if (a.tipo == T) {
                EXPECT_EQ(cl.testo, a.testo);
            }
        }
    }
}

TEST_F(EsportaExcelTest, ExistingFileIsReplacedOnlyAfterYes)
{
    riempi();
    {
        // The inner scope closes the file before the export runs, so its content is on disk and no
        // handle is left on it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio");
    }
    MsgBoxRecorder &box = MsgBoxRecorder::instance();
    // The answer must be queued before the call, because the question is asked while EsportaExcel
    // runs.
    box.queue(MsgBoxAnswer::kNo);
    EsportaExcel(ctx, grid, path);
    // A single box means that after a No there is no outcome message either.
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.last().text, "Il file esiste già. Sovrascriverlo?");
    EXPECT_EQ(box.last().style, MsgBoxStyle::kConfirm);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "vecchio");
    // Closed before the second export, which has to replace this same file.
    f.close();

    // Without this the No round's question would still be in the list compared below.
    box.clear();
    box.queue(MsgBoxAnswer::kYes);
    EsportaExcel(ctx, grid, path);
    EXPECT_EQ(box.texts(), QStringList({"Il file esiste già. Sovrascriverlo?", "Dati esportati in " + path}));
    QVector<FoglioLetto> fogli;
    QString err;
    ASSERT_TRUE(LeggiConFreexl(path, fogli, err)) << err.toStdString();
    // Row 3 is the last data row, so finding A3 there shows that a complete workbook took the
    // place of the old bytes.
    EXPECT_EQ(fogli[0].cella(3, 0).testo, "A3");
}

// A workbook that cannot be written is reported as an error, never as done;
// a grid with columns and no rows gives the header row alone.
TEST_F(EsportaExcelTest, FailedWriteIsReportedAndEmptyGridGivesHeader)
{
    riempi();
    // The subfolder "manca" is never created, which is what makes the write fail.
    const QString manca = dir.filePath(QStringLiteral("manca/export.xls"));
    EsportaExcel(ctx, grid, manca);
    MsgBoxRecorder &box = MsgBoxRecorder::instance();
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.last().icon, MsgBoxStyle::kCritical);
    EXPECT_TRUE(box.last().text.contains(QStringLiteral("EsportaExcel"))) << box.last().text.toStdString();
    EXPECT_FALSE(box.last().text.contains(QStringLiteral("Dati esportati")));
    EXPECT_FALSE(QFileInfo::exists(manca));

    box.clear();
    // Clear drops the rows but keeps the columns, as the header read back below depends on them.
    grid.Clear();
    EsportaExcel(ctx, grid, path);
    EXPECT_EQ(box.texts(), QStringList({"Dati esportati in " + path}));
    QVector<FoglioLetto> fogli;
    QString err;
    ASSERT_TRUE(LeggiConFreexl(path, fogli, err)) << err.toStdString();
    ASSERT_EQ(fogli[0].righe.size(), 1);
    // The sixth header is the seventh grid column, so the hidden one is left out even with no
    // rows.
    EXPECT_EQ(fogli[0].cella(0, 5).testo, " Destra ");
}
