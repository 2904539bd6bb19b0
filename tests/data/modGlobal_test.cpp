// Field, number and text helpers: the number and quoting rules every window
// relies on, the error report, the user-interface touches and IsServizio.
#include "data/modGlobal.h"

#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <gtest/gtest.h>

namespace {

// Pins the observable behaviour of the conversions to number, text and SQL literal, of the error
// box, of the widget and cursor helpers, and of the article flag look-up. Failures surface in two
// ways: NullStr, SqlStr and SelectAll throw an AppError that the test catches, while ValNum and
// IsServizio report a message box and still return a value. Those boxes land in the one shared
// MsgBoxRecorder, whose counts are compared as totals, so it has to be empty when a test starts.
struct ValNumCaso
{
    const char *text;
    // True makes a dot a thousands mark even when it stands alone: "1.500" gives 1500 with it and
    // 1.5 without.
    bool dots;
    double expected;
};

TEST(ValNum, ItalianNumbersAndTyping)
{
    // Without the flag, a lone dot is the decimal mark, but a comma in the text or a second dot
    // turns the dots into grouping: "1234.56" stays 1234.56, while "1.2.3" becomes 123. Reading
    // stops at the first character that cannot continue the number, so "1,2,3" gives 1.2. Blanks
    // inside are skipped, and results are rounded to four decimals, which is why "2E-5" ends as 0.
    const ValNumCaso casi[] = {
        {"1.234,56", false, 1234.56},
        {"1.234,56", true, 1234.56},
        {"1234.56", false, 1234.56},
        {"1.500", false, 1.5},
        {"1.500", true, 1500},
        {"1.5", true, 15},
        {"1,5", false, 1.5},
        {"1,5", true, 1.5},
        {"1.234.567", false, 1234567},
        {"1,23456", false, 1.2346},
        {"-3,5", false, -3.5},
        {"1,2,3", false, 1.2},
        {"12abc", false, 12},
        {"abc", false, 0},
        {"abc", true, 0},
        {"", false, 0},
        {"", true, 0},
        // Beyond the basic table: rounding on the decimal digits, blanks and
        // sign, leftovers that are no number, exponents.
        {"1,23455", false, 1.2346},
        {"-1,23455", false, -1.2346},
        {"9,99995", false, 10},
        {"  42  ", false, 42},
        {"+7,25", false, 7.25},
        {",5", false, 0.5},
        {"12,", false, 12},
        {"1-2", false, 1},
        {"-", false, 0},
        {"--1", false, 0},
        {"€ 12,50", false, 12.5},
        {"1,5E+3", false, 1500},
        {"2E-5", false, 0},
        {"1.2.3", false, 123},
        {"12 345", false, 12345},
    };
    for (const ValNumCaso &c : casi) {
        // Some texts appear with both settings, so the trace needs the flag to identify the
        // failing row.
        SCOPED_TRACE(std::string(c.text) + (c.dots ? " (dots are thousands)" : ""));
        EXPECT_DOUBLE_EQ(ValNum(c.text, c.dots), c.expected);
    }
}

TEST(ValNum, ValuesThatAreNotText)
{
    EXPECT_DOUBLE_EQ(ValNum(QVariant()), 0);
    EXPECT_DOUBLE_EQ(ValNum(QVariant(QMetaType::fromType<double>())), 0);   // a Null field
    EXPECT_DOUBLE_EQ(ValNum(QVariant(2.5)), 2.5);
    // Numbers are rounded to four decimals just like texts.
    EXPECT_DOUBLE_EQ(ValNum(QVariant(0.123456)), 0.1235);
    EXPECT_DOUBLE_EQ(ValNum(QVariant(-12)), -12);
    // This is above the 64-bit integer limit of about 9.2e18, so rounding must not go through such
    // an integer.
    EXPECT_DOUBLE_EQ(ValNum(QVariant(1.5e20)), 1.5e20);
    EXPECT_DOUBLE_EQ(ValNum(QVariant(QStringLiteral("1.234,5")), true), 1234.5);
    // Nothing so far may have raised a box; the single one counted below therefore belongs to the
    // QPoint.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A value with no text form is reported, and counts as 0.
    EXPECT_DOUBLE_EQ(ValNum(QVariant(QPoint(1, 2))), 0);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore 13: Tipo non corrispondente - procedura Dravon.AppCommon.ValNum"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, 16);
}

TEST(NullStrNullVal, NullAndTextForms)
{
    EXPECT_EQ(NullStr(QVariant()), QString());
    EXPECT_EQ(NullStr(QVariant(QMetaType::fromType<QString>())), QString());
    EXPECT_EQ(NullStr(QVariant(12.5)), QStringLiteral("12,5"));
    EXPECT_EQ(NullStr(QVariant(1234.5)), QStringLiteral("1234,5"));   // no grouping
    EXPECT_EQ(NullStr(QVariant(-0.0)), QStringLiteral("0"));
    EXPECT_EQ(NullStr(QVariant(qint64(-7))), QStringLiteral("-7"));
    EXPECT_EQ(NullStr(QVariant(QStringLiteral(" testo "))), QStringLiteral(" testo "));
    EXPECT_EQ(NullStr(QVariant(QDate(2026, 1, 5))), QStringLiteral("05/01/2026"));
    // A time of midnight is dropped, so this text is the same as that of the plain date above.
    EXPECT_EQ(NullStr(QVariant(QDateTime(QDate(2026, 1, 5), QTime(0, 0)))), QStringLiteral("05/01/2026"));
    EXPECT_EQ(NullStr(QVariant(QDateTime(QDate(2026, 1, 5), QTime(9, 30)))), QStringLiteral("05/01/2026 09:30:00"));
    // The raw value counts ten-thousandths: 125000 / 10000 = 12.5.
    EXPECT_EQ(NullStr(DbMoney(Currency::fromRaw(125000))), QStringLiteral("12,5"));
    // Unlike ValNum, which reports the same value and carries on with 0, NullStr throws and leaves
    // the handling to its caller.
    EXPECT_THROW(NullStr(QVariant(QPoint(1, 2))), AppError);

    EXPECT_EQ(NullVal(QVariant()), QVariant(0));
    EXPECT_EQ(NullVal(QVariant(QMetaType::fromType<qint64>())), QVariant(0));
    const QVariant sette = NullVal(QVariant(QStringLiteral("7")));
    EXPECT_EQ(sette.typeId(), QMetaType::QString);   // a text stays a text
    // The text alone would not prove the type was kept, since an integer 7 also converts to "7".
    EXPECT_EQ(sette.toString(), QStringLiteral("7"));
}

TEST(SqlStr, TrimCutThenDoubleQuotes)
{
    struct Caso { QVariant value; int length; QString expected; };
    // The length limits the text before quotes are doubled, so the result may be longer. Doubling
    // first would be wrong: "''" would become four quotes, and a cut to 1 would leave a lone quote
    // that ends the SQL literal early. The result carries no enclosing quotes; the caller has to
    // add them.
    const Caso casi[] = {
        {QStringLiteral("  L'Aquila  "), 30, QStringLiteral("L''Aquila")},
        {QStringLiteral("ab'cd"), 3, QStringLiteral("ab''")},    // cut first, so one char over
        {QVariant(), 10, QString()},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("\tabc\t"), 10, QStringLiteral("\tabc\t")},   // only blanks are trimmed
        {QVariant(12.5), 10, QStringLiteral("12,5")},
        {QStringLiteral("''"), 1, QStringLiteral("''")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.value.toString().toStdString() + " / " + std::to_string(c.length));
        EXPECT_EQ(SqlStr(c.value, c.length), c.expected);
    }
    // Caught by hand because EXPECT_THROW would check the type of the error but not its number.
    try {
        SqlStr(QStringLiteral("x"), -1);
        ADD_FAILURE() << "a negative length must be refused";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 5);
    }
}

TEST(ShowError, TextIconAndTitle)
{
    ShowError(AppError(13, QStringLiteral("Tipo non corrispondente")),
              QStringLiteral("Procedura Form_Load di Form frmConfigura"));
    // The place is appended as given after " - ", so its own leading blank yields two blanks in
    // the expected text.
    ShowError(-2147217900, QStringLiteral("x"), QStringLiteral(" in Quindaro.modGlobal.LeggiReparto"));
    const auto &shown = MsgBoxRecorder::instance().shown();
    // Fatal on purpose, because the entries are indexed right after.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text,
              QStringLiteral("Errore 13: Tipo non corrispondente - Procedura Form_Load di Form frmConfigura"));
    EXPECT_EQ(shown[0].style, 16);
    EXPECT_EQ(shown[0].buttonSet, MsgBoxStyle::kOk);
    EXPECT_EQ(shown[0].title, QStringLiteral("Quindaro"));
    // The database layer's numbers are not shown: the text says it.
    EXPECT_EQ(shown[1].text,
              QStringLiteral("Errore: x -  in Quindaro.modGlobal.LeggiReparto"));
}

TEST(UiHelpers, SelectAllSelectsTheWholeText)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("Mario Rossi"));
    // A cursor in the middle shows that the selection starts from the beginning of the text, not
    // from the cursor.
    edit.setCursorPosition(3);
    SelectAll(&edit);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("Mario Rossi"));

    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText(QStringLiteral("Italia"));
    SelectAll(&combo);
    EXPECT_EQ(combo.lineEdit()->selectedText(), QStringLiteral("Italia"));

    // A combo box that is not editable has no line edit, so lineEdit() is null and SelectAll must
    // cope with that quietly.
    QComboBox listOnly;
    listOnly.addItem(QStringLiteral("A"));
    EXPECT_NO_THROW(SelectAll(&listOnly));

    QLabel label(QStringLiteral("x"));
    try {
        SelectAll(&label);
        ADD_FAILURE() << "a label has no selection";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 438);
    }
}

// The text carries an accented letter: it must reach the message as written.
TEST(UiHelpers, SelectAllOnAControlWithoutTextSaysSoInItalian)
{
    QLabel label(QStringLiteral("x"));
    try {
        SelectAll(&label);
        ADD_FAILURE() << "a label has no selection";
    } catch (const AppError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("Proprietà o metodo non supportati dall'oggetto"));
    }
}

TEST(UiHelpers, HourglassAndDropDown)
{
    MouseBusy();
    // Qt stacks override cursors, so a plain restore would undo just one of two calls. The single
    // MouseNormal below must still leave none.
    MouseBusy();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    MouseNormal();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);   // no nesting count

    // An empty combo box is left alone, hourglass included.
    QComboBox empty;
    // This hourglass also serves the second half: it survives the empty box and must be gone once
    // the filled one opens its list.
    MouseBusy();
    DropDown(&empty);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);

    QComboBox combo;
    combo.addItems({QStringLiteral("Italia"), QStringLiteral("Francia")});
    combo.show();
    DropDown(&combo);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_NE(combo.view(), nullptr);
    EXPECT_TRUE(combo.view()->isVisible());
    combo.hidePopup();
}

TEST(IsServizio, ReadsTheArticleFlag)
{
    ShopDb db;
    // The table is created here only if the test database does not already have it.
    if (!db.conn().hasTable(QStringLiteral("ARTICOLI")))
        db.exec(QStringLiteral("CREATE TABLE ARTICOLI (AR_CODICE TEXT COLLATE NOCASE PRIMARY KEY, AR_ISSERVICE INTEGER)"));
    // A doubled quote is SQL for a single one, so the stored code is L'OK.
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_ISSERVICE) VALUES ('SERV', -1), ('MERCE', 0), "
                           "('SENZA', NULL), ('L''OK', -1), (' SP ', -1)"));
    AppContext ctx;
    // The look-up runs on its own connection to the same database, so it reads rows written
    // through db.
    ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));

    struct Caso { QString code; bool expected; };
    const Caso casi[] = {
        {QStringLiteral("SERV"), true},
        {QStringLiteral("MERCE"), false},
        {QStringLiteral("SENZA"), false},     // Null counts as no
        {QStringLiteral("L'OK"), true},       // a quote in the code
        {QStringLiteral("NESSUNO"), false},
        {QStringLiteral(" SP "), true},       // the code is looked up as passed
        {QStringLiteral("SP"), false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(IsServizio(ctx, c.code), c.expected);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A blank code asks nothing: on a closed connection a query would be reported.
    ctx.Conn.close();
    EXPECT_FALSE(IsServizio(ctx, QStringLiteral("   ")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    // The counterpart of the blank code: SERV is flagged, yet the failed query gives false plus
    // one box. This proves that a query on the closed connection is reported, so the zero count
    // above really means none was sent.
    EXPECT_FALSE(IsServizio(ctx, QStringLiteral("SERV")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

} // namespace
