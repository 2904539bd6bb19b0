// The @-macro translator: the forms of each engine, the four syntax errors,
// and the SQLite forms run against a real shop database.
#include "data/SqlTranslator.h"

#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Runs query text through ParseSQL and compares the result with exact SQL for each engine, then
// runs the SQLite results on real rows. The kind in AppContext::TipoDbSql chooses the forms, so
// each test sets it, or lets DetectDbType set it, before parsing. Problems reach the caller in two
// ways, an empty query and a message box, and MsgBoxRecorder captures the second. A test that
// expects none therefore checks that the recorder's count is zero.
struct Caso
{
    const char *query;
    const char *expected;
};

// Parses every row under one context of the given kind. Comparison is on the exact text, so
// spacing and letter case count: the blank before 43862 in the Jet @DATEVAL form is part of the
// expected result.
void checkTable(TipoDb kind, const std::vector<Caso> &casi)
{
    AppContext ctx;
    ctx.TipoDbSql = int(kind);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ParseSQL(ctx, QString::fromUtf8(c.query)), QString::fromUtf8(c.expected));
    }
    // The count covers the whole table, so one unexpected message from a row fails here even if
    // that row's text matched.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// Jet compares dates as day serials. 01/02/2020 is read day first, as 1 February 2020, serial
// 43862; 12:00 adds .5, 06:00 adds .25 and 10:00 adds 10/24, written with ten decimals as
// .4166666667. Macro names match in any letter case, column names inside the date macros come out
// in capitals, and an @ inside a quoted string or before an unknown name stays as it is.
TEST(SqlTranslator, JetForms)
{
    checkTable(TipoDb::Jet, {
        {"WHERE @DATEINT(TD_DATDOC=01/02/2020) AND X=@TRUE", "WHERE int(TD_DATDOC)=43862 AND X=-1"},
        {"@DATE(td_datdoc >= 01/02/2020 12:00)", "TD_DATDOC>=43862.5"},
        {"@DATE(D<01/02/2020 10:00)", "D<43862.4166666667"},
        {"@DATEINT( td_datdoc <> 1/2/20 )", "int(TD_DATDOC)<>43862"},
        {"@DATEVAL(01/02/2020)", " 43862"},
        {"@DATEVAL(01/02/2020 06:00:00)", " 43862.25"},
        {"@INTDATE(TD_DATDOC)", "INT(TD_DATDOC)"},
        {"@ISNULL(X)", "Isnull(X)"},
        {"@ASC(N)", "ASC(N)"},
        {"X=@false OR Y=@True", "X=0 OR Y=-1"},
        {"@DATE (TD_DATDOC=01/02/2020)", "TD_DATDOC=43862"},
        {"@ISNULL(A) OR @ISNULL(B)", "Isnull(A) OR Isnull(B)"},
        {"WHERE N='50@3' AND M=@TRUE", "WHERE N='50@3' AND M=-1"},
        {"SELECT 'a@b.it', @UNKNOWN(x)", "SELECT 'a@b.it', @UNKNOWN(x)"},
        {"SELECT 1", "SELECT 1"},
    });
}

// CONVERT style 11 writes yy/mm/dd, so 1 February 2020 is compared as '20/02/01'. True is 1 here,
// while the Jet, SQLite and PostgreSQL tables expect -1.
TEST(SqlTranslator, SqlServerForms)
{
    checkTable(TipoDb::SqlServer, {
        {"WHERE @DATEINT(TD_DATDOC=01/02/2020) AND X=@TRUE", "WHERE CONVERT(VarChar,TD_DATDOC,11)='20/02/01' AND X=1"},
        {"@DATE(td_datdoc >= 01/02/2020 12:00)", "TD_DATDOC>='20200201 12:00:00'"},
        {"@DATEVAL(01/02/2020)", "'20200201 00:00:00'"},
        {"@INTDATE(TD_DATDOC)", "CONVERT(datetime,CONVERT(varchar,TD_DATDOC,1))"},
        {"@ISNULL(X)", "X IS NULL "},
        {"@ASC(N)", "ASCII(N)"},
        {"@FALSE", "0"},
    });
}

// @DATEINT becomes a half-open range, from midnight of the day up to but not including the next
// midnight, so every time within 1 February matches while the column stays free of any function.
// Dates are written year first, so comparing them as text also puts them in time order.
TEST(SqlTranslator, SQLiteForms)
{
    checkTable(TipoDb::SQLite, {
        {"WHERE @DATEINT(TD_DATDOC=01/02/2020) AND X=@TRUE",
         "WHERE (TD_DATDOC>='2020-02-01' AND TD_DATDOC<'2020-02-02') AND X=-1"},
        {"@DATE(td_datdoc >= 01/02/2020 12:00)", "TD_DATDOC>='2020-02-01 12:00:00'"},
        {"@DATEVAL(01/02/2020)", "'2020-02-01 00:00:00'"},
        {"@INTDATE(TD_DATDOC)", "datetime(TD_DATDOC,'start of day')"},
        {"@ISNULL(X)", "(X IS NULL)"},
        {"@ASC(N)", "unicode(N)"},
        {"@FALSE", "0"},
    });
}

// The dates and the -1 for true are the same as in the SQLite table; only @INTDATE and @ASC
// differ. @INTDATE keeps the first ten characters, the yyyy-mm-dd part, and appends a midnight
// time, so its result is text comparable with a @DATEVAL literal.
TEST(SqlTranslator, PostgreSqlFormsKeepTheStoredFormsOfTheFile)
{
    checkTable(TipoDb::PostgreSql, {
        {"WHERE @DATEINT(TD_DATDOC=01/02/2020) AND X=@TRUE",
         "WHERE (TD_DATDOC>='2020-02-01' AND TD_DATDOC<'2020-02-02') AND X=-1"},
        {"@DATE(td_datdoc >= 01/02/2020 12:00)", "TD_DATDOC>='2020-02-01 12:00:00'"},
        {"@DATEVAL(01/02/2020)", "'2020-02-01 00:00:00'"},
        {"@INTDATE(TD_DATDOC)", "(substr(TD_DATDOC, 1, 10) || ' 00:00:00')"},
        {"@ISNULL(X)", "(X IS NULL)"},
        {"@ASC(N)", "ASCII(N)"},
        {"@FALSE", "0"},
    });
}

TEST(SqlTranslator, OtherKindsKeepTheirMacros)
{
    const QString query = QStringLiteral("WHERE @DATEINT(TD_DATDOC=01/02/2020) AND X=@TRUE AND @ISNULL(Y)");
    for (TipoDb kind : {TipoDb::Altro, TipoDb::Oracle, TipoDb::MySql}) {
        AppContext ctx;
        ctx.TipoDbSql = int(kind);
        EXPECT_EQ(ParseSQL(ctx, query), query);
        // A date that does not read is only a problem where it is translated.
        EXPECT_EQ(ParseSQL(ctx, QStringLiteral("@DATE(D=domani)")), QStringLiteral("@DATE(D=domani)"));
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// Each malformed query must give an empty result and exactly one message. The cases stop at
// successive points of a macro: no opening bracket, a closing bracket before any comparison, no
// comparison or nothing after it, and no closing bracket. The macro name is reported in capitals
// even when typed as @isnull.
TEST(SqlTranslator, SyntaxErrors)
{
    struct Errore { const char *query; QString text; };
    const Errore casi[] = {
        {"X=@DATE TD_DATDOC=1",
         QStringLiteral("Errore di sintassi nella query. Il simbolo @DATE non ha delimitatore di apertura '('")},
        {"@isnull",
         QStringLiteral("Errore di sintassi nella query. Il simbolo @ISNULL non ha delimitatore di apertura '('")},
        {"@DATE(TD_DATDOC)",
         QStringLiteral("Errore: trovata la fine simbolo ')' prima dell'espressione di comparazione nella query: @DATE(TD_DATDOC)")},
        {"@DATE(TD_DATDOC",
         QStringLiteral("Errore: non trovata l'espressione di comparazione nel simbolo @DATE nella query: @DATE(TD_DATDOC")},
        {"@DATEINT(TD_DATDOC=",
         QStringLiteral("Errore: non trovata l'espressione di comparazione nel simbolo @DATEINT nella query: @DATEINT(TD_DATDOC=")},
        {"@DATE(TD_DATDOC=1",
         QStringLiteral("Errore: non trovata la chiusura ')' del simbolo @DATE nella query: @DATE(TD_DATDOC=1")},
        // The query in the message is the query as far as it was rewritten.
        {"X=@TRUE AND @ASC(N",
         QStringLiteral("Errore: non trovata la chiusura ')' del simbolo @ASC nella query: X=-1 AND @ASC(N")},
    };
    for (const Errore &c : casi) {
        SCOPED_TRACE(c.query);
        // Cleared for each case, since the assertion below wants a count of one and the previous
        // case has left its own message.
        MsgBoxRecorder::instance().clear();
        AppContext ctx;
        ctx.TipoDbSql = int(TipoDb::Jet);
        EXPECT_EQ(ParseSQL(ctx, QString::fromUtf8(c.query)), QString());
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, c.text);
        EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kOk);
        EXPECT_EQ(MsgBoxRecorder::instance().last().title, QStringLiteral("Quindaro"));
    }

    // Whatever the kind.
    MsgBoxRecorder::instance().clear();
    // The context keeps its initial kind here. The structure of a macro is checked even for kinds
    // whose macros are left alone, whereas an unreadable date such as "domani" passes untouched
    // under those kinds.
    AppContext ctx;
    EXPECT_EQ(ParseSQL(ctx, QStringLiteral("@DATE(TD_DATDOC)")), QString());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);

    // A date that does not read is reported too.
    ctx.TipoDbSql = int(TipoDb::SQLite);
    // 31 February has the right shape but is no real date, so the macro's syntax passes and the
    // conversion fails, which gives a type mismatch (error 13) instead of a syntax message.
    EXPECT_EQ(ParseSQL(ctx, QStringLiteral("@DATE(D=31/02/2020)")), QString());
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore 13: Tipo non corrispondente -  in Quindaro.SQLParser.ParseSQL"));
}

// NumToSql takes a number in Italian notation: the grouping point is dropped and the decimal comma
// becomes a point, so 1.234,56 gives 1234.56.
TEST(SqlTranslator, NumToSqlAndDetectDbType)
{
    SOLO_SUL_FILE("checks the file engine's own kind and forms");
    EXPECT_EQ(NumToSql(QStringLiteral("1.234,56")), QStringLiteral("1234.56"));
    EXPECT_EQ(NumToSql(QStringLiteral("12")), QStringLiteral("12"));

    AppContext ctx;
    struct Provider { const char *name; TipoDb kind; };
    // Several names share fragments: SQLOLEDB, MySQLProv, QSQLITE and QPSQL all contain "SQL", and
    // the Jet and ACE names both contain "Microsoft" and "OLEDB". A looser match on such a
    // fragment would pick the wrong kind for some of them.
    const Provider casi[] = {
        {"Microsoft.Jet.OLEDB.4.0", TipoDb::Jet},
        {"SQLOLEDB.1", TipoDb::SqlServer},
        {"OraOLEDB.Oracle", TipoDb::Oracle},
        {"MySQLProv", TipoDb::MySql},
        {"QSQLITE", TipoDb::SQLite},
        {"QPSQL", TipoDb::PostgreSql},
        {"Microsoft.ACE.OLEDB.12.0", TipoDb::Altro},
    };
    for (const Provider &c : casi) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectDbType(ctx, QString::fromUtf8(c.name)), int(c.kind));
        // DetectDbType returns the kind and also stores it in the context, where ParseSQL reads
        // it. The context is shared by all the rows, so each call must replace the kind left by
        // the one before.
        EXPECT_EQ(ctx.TipoDbSql, int(c.kind));
    }

    // A connection that was never opened has no engine to recognise and counts as Altro.
    DbConnection closed;
    EXPECT_EQ(DetectDbType(ctx, closed), int(TipoDb::Altro));
    ShopDb db;
    EXPECT_EQ(DetectDbType(ctx, db.conn()), int(TipoDb::SQLite));
    EXPECT_EQ(ctx.TipoDbSql, int(TipoDb::SQLite));
}

TEST(SqlTranslator, SQLiteFormsRunOnTheShopDatabase)
{
    SOLO_SUL_FILE("checks the file engine's own kind and forms");
    ShopDb db;
    db.exec(QStringLiteral("CREATE TABLE PROVA_DATE (TD_DATDOC TEXT COLLATE NOCASE, X INTEGER, N TEXT)"));
    db.exec(QStringLiteral("CREATE INDEX PROVA_DATE_DATDOC ON PROVA_DATE (TD_DATDOC)"));
    // The rows sit on the edges of 1 February: A one second before it, B exactly at midnight, C
    // during the day, D at the next midnight, and E without a date.
    db.exec(QStringLiteral("INSERT INTO PROVA_DATE VALUES ('2020-01-31 23:59:59', 0, 'A'), "
                           "('2020-02-01 00:00:00', -1, 'B'), ('2020-02-01 18:30:00', -1, 'C'), "
                           "('2020-02-02 00:00:00', 0, 'D'), (NULL, 0, 'E')"));
    AppContext ctx;
    DetectDbType(ctx, db.conn());

    struct Conta { const char *where; int rows; };
    // The equal case counts B and C; the unequal one counts A and D, because a NULL date satisfies
    // no comparison and E drops out. From 12:00 onwards leaves C and D. @DATEVAL alone equals only
    // B, while @INTDATE brings C back to midnight as well and gives 2. Code 66 is the letter B.
    const Conta casi[] = {
        {"@DATEINT(TD_DATDOC=01/02/2020)", 2},
        {"@DATEINT(TD_DATDOC<>01/02/2020)", 2},
        {"@DATEINT(TD_DATDOC<01/02/2020)", 1},
        {"@DATEINT(TD_DATDOC<=01/02/2020)", 3},
        {"@DATEINT(TD_DATDOC>01/02/2020)", 1},
        {"@DATEINT(TD_DATDOC>=01/02/2020)", 3},
        {"@DATEINT(TD_DATDOC=01/02/2020) AND X=@TRUE", 2},
        {"@DATE(TD_DATDOC >= 01/02/2020 12:00)", 2},
        {"@DATE(TD_DATDOC<01/02/2020)", 1},
        {"TD_DATDOC=@DATEVAL(01/02/2020)", 1},
        {"@INTDATE(TD_DATDOC)=@DATEVAL(01/02/2020)", 2},
        {"@ISNULL(TD_DATDOC)", 1},
        {"X=@FALSE", 3},
        {"@ASC(N)=66", 1},
    };
    for (const Conta &c : casi) {
        SCOPED_TRACE(c.where);
        const QString sql = ParseSQL(ctx, QStringLiteral("SELECT count(*) FROM PROVA_DATE WHERE ") + QString::fromUtf8(c.where));
        ASSERT_FALSE(sql.isEmpty());
        EXPECT_EQ(db.scalar(sql).toInt(), c.rows) << sql.toStdString();
    }

    // The whole-day comparison of the daily sales keeps the date index in use.
    const QString sql = ParseSQL(ctx, QStringLiteral("SELECT count(*) FROM PROVA_DATE WHERE @DATEINT(TD_DATDOC=01/02/2020)"));
    // The index can serve the query only while the date column stands bare in the comparison.
    // Wrapping it in a function would still count the right rows, so the plan is checked as well
    // as the result.
    Recordset rs;
    ASSERT_TRUE(rs.open(db.conn(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
    QString detail;
    // A plan can have more than one row, so the details are joined before looking for the index
    // name.
    for (; !rs.Eof(); rs.MoveNext())
        detail += rs.Str(QStringLiteral("detail"));
    EXPECT_TRUE(detail.contains(QStringLiteral("PROVA_DATE_DATDOC"))) << detail.toStdString();
}

} // namespace
