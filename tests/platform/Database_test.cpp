// Connection and recordset over SQLite: locks, Null-safe reads, writing back,
// and the prepared statements each connection keeps for reuse.
#include "platform/Database.h"
#include "platform/DbTypes.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <functional>
#include <optional>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <sys/stat.h>

namespace {

// Runs the connection and recordset against real SQLite files, since locks, file modes and commits
// by others cannot be seen in memory. SetUp makes a database with one ARTICOLI table; the tests
// then write through db, read back through a Recordset, and open further connections on the same
// path to play another workstation. A refused call is judged by lastFailure() or errors() straight
// after it. The tests outside the fixture cover column types, date text and the permissions of new
// files.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The CREATE TABLE below has no IF NOT EXISTS, so SetUp needs a folder without a database
        // left by an earlier test.
        path = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("quindaro"));
        ASSERT_TRUE(db.open(path, DbConnection::Mode::Create));
        // The column types come from DbTypes, not from literal SQL, because the tests lean on what
        // it adds: text that compares without case and a yes/no column that defaults to no.
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE ARTICOLI (AR_ID %1, AR_CODICE %2, AR_COSTO %3, AR_ATTIVO %4, AR_DATA %5, AR_QTA %6)")
                                   .arg(DbTypes::columnSql(JetType::Counter), DbTypes::columnSql(JetType::Text, 20),
                                        DbTypes::columnSql(JetType::Currency), DbTypes::columnSql(JetType::YesNo),
                                        DbTypes::columnSql(JetType::DateTime), DbTypes::columnSql(JetType::Single))))
            << db.lastErrorText().toStdString();
    }
    // Kept so that tests can open a second connection on the same file, or reopen db after closing
    // it.
    QString path;
    DbConnection db;
};

} // namespace

TEST_F(DatabaseTest, WriteLockOfSecondConnectionIsReportedAsLocked)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A1')")));
    DbConnection other;
    ASSERT_TRUE(other.open(path));
    // An exclusive transaction shuts out readers too, unlike the immediate one that begin() takes
    // further down.
    ASSERT_TRUE(other.execute(QStringLiteral("BEGIN EXCLUSIVE")));

    // A read waits a moment for the other's commit, then gives up.
    QElapsedTimer t;
    t.start();
    Recordset rs;
    EXPECT_FALSE(rs.open(db, QStringLiteral("SELECT * FROM ARTICOLI")));
    EXPECT_EQ(db.lastFailure(), DbFailure::Locked);
    // The bound is loose on purpose: it lets the read wait a little, but catches one that hangs on
    // the lock.
    EXPECT_LT(t.elapsed(), 3000);
    // A write and the write lock surface at once: the lock rules wait.
    t.restart();
    EXPECT_FALSE(db.execute(QStringLiteral("UPDATE ARTICOLI SET AR_QTA = 1")));
    EXPECT_EQ(db.lastFailure(), DbFailure::Locked);
    // begin() asks for the write lock itself, so the refusal comes here and not at the first write
    // of the transaction.
    EXPECT_FALSE(db.begin());
    EXPECT_EQ(db.lastFailure(), DbFailure::Locked);
    // One limit covers both the UPDATE and the begin() since the restart, so neither may use the
    // short wait that reads are given.
    EXPECT_LT(t.elapsed(), 500) << "the write lock must surface without a busy wait";

    // A reserved (immediate) lock lets readers in but not a second writer.
    ASSERT_TRUE(other.execute(QStringLiteral("ROLLBACK")));
    ASSERT_TRUE(other.begin());
    EXPECT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM ARTICOLI")));
    // With the read ended, the other connection's reserved lock is what refuses the begin() that
    // follows.
    rs.close();
    EXPECT_FALSE(db.begin());
    EXPECT_EQ(db.lastFailure(), DbFailure::Locked);
    ASSERT_TRUE(other.rollback());
    // The same text was refused as locked above; it must run now, so a lock failure leaves nothing
    // behind in the connection or its kept statement.
    EXPECT_TRUE(db.execute(QStringLiteral("UPDATE ARTICOLI SET AR_QTA = 1")));
}

// Another workstation holds the file for a moment, in a thread of the test:
// the write lock of a commit, or a read still running when we commit. Each
// is waited for, neither is reported as a locked database.
TEST_F(DatabaseTest, AMomentaryHoldOfAnotherWorkstationIsWaitedFor)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A1')")));
    // The raw SQLite calls need the path as bytes. The threads hold a reference to this array, so
    // it has to outlive them both.
    const QByteArray file = QFile::encodeName(path);
    // Returns a running thread that holds the file through its own SQLite handle, apart from the
    // layer under test. The text passed as inizio decides the kind of hold: BEGIN EXCLUSIVE blocks
    // readers and writers, a plain BEGIN followed by the SELECT holds a read lock.
    const auto tieneIlFile = [&file](const char *inizio, std::atomic<bool> &preso) {
        return std::thread([&file, inizio, &preso] {
            sqlite3 *h = nullptr;
            sqlite3_open(file.constData(), &h);
            // A plain BEGIN takes no lock by itself; in that case the lock comes with the first
            // step of the SELECT below.
            sqlite3_exec(h, inizio, nullptr, nullptr, nullptr);
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(h, "SELECT * FROM ARTICOLI", -1, &st, nullptr);
            sqlite3_step(st);   // holds a read lock until finalized
            // Set after the step, so that whoever waits on the flag goes on when the lock is
            // already held.
            preso = true;
            // Long enough for the main thread to run into the lock, and short enough to end within
            // the time the layer waits.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            // The statement goes before the COMMIT and the close: sqlite3_close refuses a handle
            // that still has statements, and the file would stay held.
            sqlite3_finalize(st);
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        });
    };

    {   // its commit holding the file: our open and our read wait for it
        // The thread writes to this flag by reference, so it is declared first and must live until
        // the join.
        std::atomic<bool> preso{false};
        std::thread altro = tieneIlFile("BEGIN EXCLUSIVE", preso);
        // Without this wait the open below could run before the other thread has its lock, and the
        // test would pass without meeting any.
        while (!preso)
            std::this_thread::yield();
        DbConnection seconda;
        // Opening meets the lock as well, not just the query after it, so both paths have to wait.
        EXPECT_TRUE(seconda.open(path)) << seconda.lastErrorText().toStdString();
        Recordset rs;
        EXPECT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM ARTICOLI"))) << db.lastErrorText().toStdString();
        rs.close();
        // The join comes before preso leaves its scope, and a std::thread destroyed while still
        // joinable would end the program.
        altro.join();
    }
    {   // its read still running: our commit waits for it to end
        std::atomic<bool> preso{false};
        std::thread altro = tieneIlFile("BEGIN", preso);
        while (!preso)
            std::this_thread::yield();
        // A reader does not keep out the write lock, so begin() and the INSERT go through at once.
        // The commit has to wait, because writing to the file needs all readers gone.
        ASSERT_TRUE(db.begin());
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A2')")));
        EXPECT_TRUE(db.commit()) << db.lastErrorText().toStdString();
        altro.join();
        // A commit that had to wait must still close the transaction on the connection's side.
        EXPECT_FALSE(db.inTransaction());
    }
    Recordset rs;
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT count(*) FROM ARTICOLI")));
    // A1 from the start and A2 from the commit that waited make two rows.
    EXPECT_EQ(rs.Value(0).toInt(), 2);
}

TEST_F(DatabaseTest, ForeignAndMissingFilesAreTold)
{
    const QString foreign = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("foreign"));
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A full page of the letter x has no SQLite header, so the file opens as a file but is refused
    // as a database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    DbConnection c;
    EXPECT_FALSE(c.open(foreign));
    EXPECT_EQ(c.lastFailure(), DbFailure::NotDatabase);
    // The same connection object is used again after a failed open. Without Mode::Create a path
    // that does not exist is an error.
    EXPECT_FALSE(c.open(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("missing"))));
    EXPECT_EQ(c.lastFailure(), DbFailure::CannotOpen);
    // SQLite's plain open call creates the file it does not find, so this checks that a mistyped
    // path leaves no empty database behind.
    EXPECT_FALSE(QFile::exists(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("missing"))));
}

TEST_F(DatabaseTest, ExclusiveHolderIsToldApartFromARecordLock)
{
    DbConnection holder;
    ASSERT_TRUE(holder.open(path));
    ASSERT_TRUE(holder.execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
    ASSERT_TRUE(holder.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('X')")));
    // Closed so that the lock is met while opening, where the failure must read Exclusive and not
    // the Locked that a query gets.
    db.close();
    EXPECT_FALSE(db.open(path));
    EXPECT_EQ(db.lastFailure(), DbFailure::Exclusive);
    // The lock lasts as long as the holder's connection, so closing it is what lets the next open
    // succeed.
    holder.close();
    EXPECT_TRUE(db.open(path));
}

TEST_F(DatabaseTest, FieldsReadNullSafeAndTyped)
{
    // The values bind to the question marks in order. The raw amount 123456 is 12,3456, which uses
    // all four decimals, so a loss of precision on the way would show.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_COSTO, AR_ATTIVO, AR_DATA, AR_QTA) VALUES (?,?,?,?,?)"),
                           {QStringLiteral("àèì€"), DbMoney(Currency::fromRaw(123456)), true,
                            QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)), 2.5}));
    // Columns left out of the INSERT get their default: Null for the cost and the date, no for
    // AR_ATTIVO.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES (NULL)")));
    Recordset rs;
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM ARTICOLI ORDER BY AR_ID")));
    EXPECT_EQ(rs.Str("ar_codice"), QStringLiteral("àèì€")) << "field names ignore case";
    EXPECT_EQ(rs.Money("AR_COSTO"), Currency::fromRaw(123456));
    EXPECT_TRUE(rs.Bool("AR_ATTIVO"));
    EXPECT_EQ(rs.Long("AR_ATTIVO"), -1) << "yes is stored as -1";
    EXPECT_EQ(rs.Date("AR_DATA"), QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
    EXPECT_EQ(rs.Str("AR_DATA"), QStringLiteral("2026-03-01 09:05:07"));
    EXPECT_DOUBLE_EQ(rs.Dbl("AR_QTA"), 2.5);
    rs.MoveNext();
    ASSERT_FALSE(rs.Eof());
    EXPECT_TRUE(rs.IsNull("AR_CODICE"));
    // A null QString equals an empty one, so this comparison cannot tell Null from empty text;
    // IsNull above does that.
    EXPECT_EQ(rs.Str("AR_CODICE"), QString());
    EXPECT_EQ(rs.Money("AR_COSTO"), Currency());
    EXPECT_FALSE(rs.Bool("AR_ATTIVO")) << "a new yes/no column defaults to no";
    // A Null date has no neutral value like 0 or empty text, so it comes back as an invalid
    // QDateTime, which callers have to test for.
    EXPECT_FALSE(rs.Date("AR_DATA").isValid());
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());

    // Text compares without regard to case, as the original engine did.
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_ID FROM ARTICOLI WHERE AR_CODICE = ?"), {QStringLiteral("ÀÈÌ€").toLower()}));
    EXPECT_FALSE(rs.Eof());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('abc')")));
    // The recordset is opened again without a close in between. The stored abc is found by ABC
    // because the column's own collation decides the comparison.
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_ID FROM ARTICOLI WHERE AR_CODICE = 'ABC'")));
    EXPECT_FALSE(rs.Eof());
}

// A bound text is stored as it was, whatever its length and characters:
// empty is "" (not Null), accents, signs outside the first plane, and the
// lengths either side of what fits the short path.
TEST_F(DatabaseTest, BoundTextsAreStoredWhole)
{
    // 256 characters is the length on which the cases below turn: exactly that many, one more, and
    // the same count with an accent, which takes 257 bytes in UTF-8.
    const QString lungo(256, QLatin1Char('a'));
    const struct { const char *nome; QString testo; } casi[] = {
        {"empty", QStringLiteral("")},
        {"ascii", QStringLiteral("ART001")},
        {"accents", QStringLiteral("Caffè però")},
        {"outside the first plane", QStringLiteral("ok \U0001F600")},
        {"256 ascii", lungo},
        {"257 ascii", lungo + QLatin1Char('b')},
        {"256 with an accent last", lungo.left(255) + QStringLiteral("é")},
        {"blanks and controls", QStringLiteral(" a\tb\n ")},
    };
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE TESTI (T TEXT)")));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // The query below has no WHERE, so the table may hold no row but the one of this case.
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM TESTI")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO TESTI (T) VALUES (?)"), {c.testo}));
        Recordset rs;
        ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT T, length(T) AS N, T IS NULL AS VUOTO FROM TESTI")));
        EXPECT_EQ(rs.Str("T"), c.testo);
        // SQLite's length() counts code points while QString::size() counts UTF-16 units. The text
        // with the emoji has 5 units but 4 code points, so the expected length is taken from
        // toUcs4().
        EXPECT_EQ(rs.Long("N"), c.testo.toUcs4().size());
        // Str() reads Null as empty text too, so the first case needs this check to prove that an
        // empty string was stored as one.
        EXPECT_EQ(rs.Long("VUOTO"), 0);
    }
}

TEST_F(DatabaseTest, UpdatableRecordsetAddsChangesAndDeletes)
{
    Recordset rs;
    // A condition that matches no row gives an empty recordset that still knows its table and
    // columns, which is enough for adding.
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM ARTICOLI WHERE AR_ID = -1"), {}, Recordset::Cursor::Keyset));
    ASSERT_TRUE(rs.updatable());
    EXPECT_TRUE(rs.Eof());
    // AddNew starts a blank row, Set fills its fields, and Update writes it. Until Update nothing
    // reaches the table.
    ASSERT_TRUE(rs.AddNew());
    rs.Set(QStringLiteral("AR_CODICE"), QStringLiteral("NUOVO"));
    rs.Set(QStringLiteral("AR_COSTO"), DbMoney(Currency::fromRaw(15000)));
    ASSERT_TRUE(rs.Update()) << db.lastErrorText().toStdString();
    // After Update the added row is the current one and has been given its counter, though the
    // recordset opened empty and its condition does not match the row.
    EXPECT_GT(rs.Long("AR_ID"), 0) << "the counter is there after the add";
    EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("NUOVO"));
    const qint64 id = rs.Long("AR_ID");
    EXPECT_EQ(db.lastInsertId(), id);

    // AR_ID is not among the selected columns, yet the row can be written back, so the recordset
    // must carry the row's key by itself.
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_CODICE, AR_COSTO FROM ARTICOLI WHERE AR_ID = ?"), {id}));
    // A Set without AddNew changes the current row; no separate call to begin editing is needed.
    rs.Set(QStringLiteral("AR_COSTO"), DbMoney(Currency::fromRaw(25000)));
    ASSERT_TRUE(rs.Update());
    Recordset check;
    // Read through a second recordset, so that the value comes from the table and not from what rs
    // keeps in hand.
    ASSERT_TRUE(check.open(db, QStringLiteral("SELECT AR_COSTO FROM ARTICOLI WHERE AR_ID = ?"), {id}));
    EXPECT_EQ(check.Money("AR_COSTO"), Currency::fromRaw(25000));
    check.close();

    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM ARTICOLI WHERE AR_ID = ?"), {id}));
    ASSERT_TRUE(rs.Delete());
    ASSERT_TRUE(check.open(db, QStringLiteral("SELECT count(*) AS N FROM ARTICOLI")));
    EXPECT_EQ(check.Long("N"), 0);
    // A count has no single row behind it, so there is no key to write back through.
    EXPECT_FALSE(check.updatable()) << "an aggregate cannot be written back";
}

TEST_F(DatabaseTest, ForwardOnlyReadingOfManyRowsAndKeysetNavigation)
{
    // One transaction around the 500 inserts avoids a commit to disk for each of them.
    ASSERT_TRUE(db.begin());
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES (?)"), {QString::number(i)}));
    ASSERT_TRUE(db.commit());
    Recordset rs;
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI ORDER BY AR_ID")));
    int n = 0;
    // The forward-only cursor gives its rows one by one, and the loop must stop after the last
    // without skipping or repeating one.
    for (; !rs.Eof(); rs.MoveNext())
        ++n;
    EXPECT_EQ(n, 500);

    // Moving to the last row and back needs a Keyset cursor; the forward-only one above is just
    // read to its end.
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI ORDER BY AR_ID"), {}, Recordset::Cursor::Keyset));
    EXPECT_EQ(rs.RecordCount(), 500);
    rs.MoveLast();
    // Codes run from 0 to 499 in the order of the counter, so the last row holds 499 and the one
    // before it 498.
    EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("499"));
    rs.MovePrevious();
    EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("498"));
    rs.MoveFirst();
    EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("0"));
}

TEST_F(DatabaseTest, RollbackTakesBackTheTransaction)
{
    ASSERT_TRUE(db.begin());
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('X')")));
    ASSERT_TRUE(db.rollback());
    Recordset rs;
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT count(*) AS N FROM ARTICOLI")));
    // The count proves that the row is gone from the table; inTransaction() below checks that the
    // connection also knows the transaction is over.
    EXPECT_EQ(rs.Long("N"), 0);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_FALSE(db.commit()) << "a commit with no transaction open is an error";
}

TEST_F(DatabaseTest, CachedStatementIsReusedAfterAnError)
{
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE UNIQUE INDEX AR_UNICO ON ARTICOLI (AR_CODICE)")));
    const QString insert = QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES (?)");
    ASSERT_TRUE(db.execute(insert, {QStringLiteral("A")}));
    // Counted after the first run, when the insert is already kept, so that any growth later means
    // a second copy was prepared.
    const int kept = db.cachedStatements();
    // The unique index takes its collation from the column, so a collides with A. The failed run
    // has to leave the kept statement ready for new values.
    EXPECT_FALSE(db.execute(insert, {QStringLiteral("a")})) << "codes compare without case";
    EXPECT_TRUE(db.lastErrorText().contains(QStringLiteral("UNIQUE"))) << db.lastErrorText().toStdString();
    ASSERT_TRUE(db.execute(insert, {QStringLiteral("B")})) << db.lastErrorText().toStdString();
    // The refused insert used up no number: A has 1 and B gets 2.
    EXPECT_EQ(db.lastInsertId(), 2);
    EXPECT_EQ(db.cachedStatements(), kept) << "the same statement ran again";

    // A query met by a lock fails at once, then runs on the same statement.
    const QString query = QStringLiteral("SELECT AR_CODICE FROM ARTICOLI WHERE AR_ID = ?");
    Recordset rs;
    ASSERT_TRUE(rs.open(db, query, {1}));
    // Closing gives the statement back to the connection, so the next open of the same text finds
    // it there.
    rs.close();
    DbConnection other;
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(other.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    EXPECT_FALSE(rs.open(db, query, {2}));
    EXPECT_EQ(db.lastFailure(), DbFailure::Locked);
    // A failed open must leave the recordset closed, not standing on the row it read before.
    EXPECT_FALSE(rs.isOpen());
    ASSERT_TRUE(other.rollback());
    ASSERT_TRUE(rs.open(db, query, {2}));
    EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("B"));

    // Values that do not fit the statement's parameters, two statements at once.
    EXPECT_FALSE(db.execute(insert, {}));
    EXPECT_EQ(db.lastFailure(), DbFailure::Other);
    // Two statements in one text are refused as a whole, before the first of them runs.
    EXPECT_FALSE(db.execute(QStringLiteral("UPDATE ARTICOLI SET AR_QTA = 1; DELETE FROM ARTICOLI")));
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT count(*) AS N FROM ARTICOLI WHERE AR_QTA IS NULL")));
    // Had the UPDATE run, no AR_QTA would be Null; had the DELETE run, no row would be left. The
    // count of 2, for A and B, rules out both.
    EXPECT_EQ(rs.Long("N"), 2) << "nothing of a refused statement ran";
}

TEST_F(DatabaseTest, CachedStatementFollowsASchemaChange)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('X')")));
    const QString all = QStringLiteral("SELECT * FROM ARTICOLI WHERE AR_CODICE = ?");
    Recordset rs;
    // Prepares and keeps the statement while the table has its old columns. SQLite expands the
    // star when it prepares, so this copy goes stale at the ALTER TABLE.
    ASSERT_TRUE(rs.open(db, all, {QStringLiteral("X")}));
    EXPECT_FALSE(rs.hasField("AR_NOTE"));
    // Counted from the recordset rather than written as a number, so the test holds if the
    // fixture's table changes.
    const int fields = rs.fieldCount();
    rs.close();

    ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE ARTICOLI ADD COLUMN AR_NOTE TEXT")));
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE ARTICOLI SET AR_NOTE = 'nuova'")));
    // The two cursors read their rows in different ways, so the new column is looked for through
    // each.
    for (Recordset::Cursor cursor : {Recordset::Cursor::ForwardOnly, Recordset::Cursor::Keyset}) {
        ASSERT_TRUE(rs.open(db, all, {QStringLiteral("X")}, cursor)) << db.lastErrorText().toStdString();
        EXPECT_EQ(rs.fieldCount(), fields + 1);
        EXPECT_EQ(rs.Str("AR_NOTE"), QStringLiteral("nuova"));
        EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("X"));
        // Still updatable through the row id the statement carries.
        rs.Set(QStringLiteral("AR_NOTE"), QStringLiteral("cambiata"));
        // The write must land in the new column, which shows that writing back also follows the
        // changed table and not the columns first seen.
        ASSERT_TRUE(rs.Update());
        EXPECT_EQ(rs.Str("AR_NOTE"), QStringLiteral("cambiata"));
        rs.close();
        // Puts the old text back, because the next cursor's turn expects to find it.
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE ARTICOLI SET AR_NOTE = 'nuova'")));
    }

    // The table gone: the query fails as a new one would; made again with
    // other columns, the same text reads the new ones.
    ASSERT_TRUE(db.execute(QStringLiteral("DROP TABLE ARTICOLI")));
    // The statement kept for this text refers to a table that no longer exists. The failure has to
    // name the table, as a first attempt would.
    EXPECT_FALSE(rs.open(db, all, {QStringLiteral("X")}));
    EXPECT_TRUE(db.lastErrorText().contains(QStringLiteral("ARTICOLI"))) << db.lastErrorText().toStdString();
    EXPECT_EQ(db.lastFailure(), DbFailure::Other);
    // The collation is written out here because the table is not made through DbTypes; without it,
    // X would not find the stored x.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE ARTICOLI (AR_CODICE TEXT COLLATE NOCASE, AR_ALTRO TEXT)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI VALUES ('x', 'altro')")));
    ASSERT_TRUE(rs.open(db, all, {QStringLiteral("X")})) << db.lastErrorText().toStdString();
    // Two columns and not the earlier count: the names and number of fields come from the new
    // table.
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.Str("AR_ALTRO"), QStringLiteral("altro"));
}

TEST_F(DatabaseTest, TwoOpenRecordsetsOfOneTextReadApart)
{
    for (const char *c : {"A", "B", "C"})
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_COSTO) VALUES (?, NULL)"),
                               {QString::fromLatin1(c)}));
    // The shared text matters: kept statements are found by their SQL, so both recordsets ask for
    // the same one.
    const QString sql = QStringLiteral("SELECT AR_ID, AR_CODICE, AR_COSTO FROM ARTICOLI WHERE AR_ID >= ? ORDER BY AR_ID");
    Recordset first, second;
    ASSERT_TRUE(first.open(db, sql, {1}));
    EXPECT_EQ(first.Str("AR_CODICE"), QStringLiteral("A"));
    // The first recordset still stands on a row of its statement. Binding 2 to that same statement
    // would pull the row from under it, so the second needs one of its own.
    ASSERT_TRUE(second.open(db, sql, {2}));
    QStringList read;
    for (; !second.Eof(); second.MoveNext())
        read << second.Str("AR_CODICE");
    EXPECT_EQ(read, (QStringList{"B", "C"}));
    EXPECT_EQ(first.Str("AR_CODICE"), QStringLiteral("A")) << "the first keeps its row and its values";
    EXPECT_TRUE(first.IsNull("AR_COSTO"));
    EXPECT_EQ(first.Money("AR_COSTO"), Currency());
    // The first goes on from A to B although the second has already read to the end.
    first.MoveNext();
    EXPECT_EQ(first.Str("AR_CODICE"), QStringLiteral("B"));

    // Closed, their statements serve the next opens: no new ones are made.
    first.close();
    // With both closed, two statements for this text are free again, and the count below is taken
    // with them in it.
    second.close();
    const int kept = db.cachedStatements();
    // The recordset is destroyed at the end of each pass without a close(), so its destructor has
    // to give the statement back too.
    for (int i = 0; i < 20; ++i) {
        Recordset rs;
        ASSERT_TRUE(rs.open(db, sql, {3}));
        EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("C"));
    }
    EXPECT_EQ(db.cachedStatements(), kept);

    // The same text added through two recordsets: each new key is the last one.
    Recordset a, b;
    const QString none = QStringLiteral("SELECT * FROM ARTICOLI WHERE AR_ID = -1");
    ASSERT_TRUE(a.open(db, none, {}, Recordset::Cursor::Keyset));
    ASSERT_TRUE(b.open(db, none, {}, Recordset::Cursor::Keyset));
    ASSERT_TRUE(a.AddNew());
    a.Set(QStringLiteral("AR_CODICE"), QStringLiteral("D"));
    ASSERT_TRUE(a.Update());
    // Checked before the second recordset writes, since lastInsertId() belongs to the connection
    // and the next add replaces it.
    EXPECT_EQ(db.lastInsertId(), a.Long("AR_ID"));
    ASSERT_TRUE(b.AddNew());
    b.Set(QStringLiteral("AR_CODICE"), QStringLiteral("E"));
    ASSERT_TRUE(b.Update());
    EXPECT_EQ(db.lastInsertId(), b.Long("AR_ID"));
    // The two adds follow each other with nothing between, so the counters differ by one.
    EXPECT_EQ(b.Long("AR_ID"), a.Long("AR_ID") + 1);
}

TEST_F(DatabaseTest, ForwardOnlyRowSurvivesCountingAndAClosedConnection)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('SOLO')")));
    Recordset rs;
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI")));
    // To count on a forward-only cursor the rows ahead have to be read, so the current row's
    // values must be set aside first.
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("SOLO")) << "counting read past the current row";

    // The connection closes under an open recordset: it reads no more.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('ALTRO')")));
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI ORDER BY AR_ID")));
    // A second row was added above, so there is one left to read. The end of the recordset below
    // therefore comes from the closed connection and not from a lack of rows.
    db.close();
    EXPECT_FALSE(db.isOpen());
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.Str("AR_CODICE"), QString());
    rs.close();
    // The same connection object opens again, and the recordset that lived through the close can
    // be used on it.
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT count(*) AS N FROM ARTICOLI")));
    EXPECT_EQ(rs.Long("N"), 2);
}

TEST_F(DatabaseTest, ReadsByPositionEqualReadsByName)
{
    // The row has a Null date left out of the query, amounts with and without decimals, and text;
    // the next row has Nulls in the same places.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_COSTO, AR_QTA) VALUES ('T', 2.5, 22)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES (NULL)")));
    for (Recordset::Cursor cursor : {Recordset::Cursor::ForwardOnly, Recordset::Cursor::Keyset}) {
        Recordset rs;
        ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_ID, AR_CODICE, AR_COSTO, AR_QTA, AR_ATTIVO FROM ARTICOLI ORDER BY AR_ID"),
                            {}, cursor));
        for (; !rs.Eof(); rs.MoveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i) {
                SCOPED_TRACE(rs.fieldName(i).toStdString());
                EXPECT_EQ(rs.Str(i), rs.Str(rs.fieldName(i)));
                // Reading text as a number, and Null as a number, must also agree between the two
                // ways of naming a field.
                EXPECT_EQ(rs.Long(i), rs.Long(rs.fieldName(i)));
            }
        }
        // Past the last row a read by position gives empty text, and must not reach for a row that
        // is gone.
        EXPECT_EQ(rs.Str(0), QString()) << "nothing past the end";
    }
}

TEST(DbTypes, ColumnsKeepTheirAffinity)
{
    DbConnection db;
    ASSERT_TRUE(db.openMemory());
    // Columns are named by their place in the list below, so C0 is the Text one, C5 the YesNo one
    // and C6 the Single. A type added in the middle shifts the names in the queries that follow.
    QStringList cols;
    const JetType types[] = {JetType::Text, JetType::Memo, JetType::Long, JetType::Currency, JetType::DateTime, JetType::YesNo, JetType::Single};
    int i = 0;
    for (JetType t : types)
        cols << QStringLiteral("C%1 %2").arg(i++).arg(DbTypes::columnSql(t, 10));
    // The two-argument arg() replaces both markers in one pass, so a percent sign within the
    // column definitions could not be taken for a marker.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (ID %1, %2)").arg(DbTypes::columnSql(JetType::Counter), cols.join(QLatin1Char(',')))));
    // Most values are given as quoted text so that the column's affinity has to do the converting.
    // C5 is left out to show its default.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (C0, C1, C2, C3, C4, C6) VALUES ('007', '0123', '12', 1.5, '2026-01-01 00:00:00', '2.5')")));
    Recordset rs;
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT typeof(C0) AS A, typeof(C1) AS B, typeof(C2) AS C, typeof(C3) AS D, typeof(C4) AS E, C5, typeof(C6) AS G FROM T")));
    // With a numeric affinity SQLite would turn 007 into the integer 7 and lose the zeros.
    EXPECT_EQ(rs.Str("A"), QStringLiteral("text")) << "a code of digits stays text";
    EXPECT_EQ(rs.Str("B"), QStringLiteral("text"));
    EXPECT_EQ(rs.Str("C"), QStringLiteral("integer"));
    EXPECT_EQ(rs.Str("D"), QStringLiteral("real"));
    EXPECT_EQ(rs.Str("E"), QStringLiteral("text"));
    EXPECT_EQ(rs.Long("C5"), 0);
    EXPECT_EQ(rs.Str("G"), QStringLiteral("real"));

    JetType t;
    int size = 0;
    // The name is matched whatever its case, and the number in brackets comes back as the size.
    ASSERT_TRUE(DbTypes::parseJetType(QStringLiteral("text(50)"), t, size));
    EXPECT_EQ(t, JetType::Text);
    EXPECT_EQ(size, 50);
    EXPECT_FALSE(DbTypes::parseJetType(QStringLiteral("WHATEVER"), t, size));
}

// A new database file is its owner's alone whatever the process's umask; an
// existing file keeps the mode its installer gave it (a shared shop's group).
// Modes compare on the owner, group and others bits (0x7077).
TEST(DbTypes, DateTimeTextIsTheStoredFormatForEveryKindOfDate)
{
    // The list takes in the edges of the format: years of one and three digits that need zeros in
    // front, years before 1 and past 9999, milliseconds, a UTC value and an invalid date.
    const QList<QDateTime> casi = {
        QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59)), QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(999, 7, 4), QTime(9, 5, 7)),       QDateTime(QDate(9999, 12, 31), QTime(12, 0, 0, 999)),
        QDateTime(QDate(1899, 12, 30), QTime(0, 0)),       QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC),
        QDateTime(QDate(-44, 3, 15), QTime(12, 0)),        QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
        QDateTime(),
    };
    // Qt's own formatting is the reference, so dateTimeText() has to agree with it even for dates
    // that do not fit four-digit years.
    for (const QDateTime &dt : casi)
        EXPECT_EQ(DbTypes::dateTimeText(dt), dt.toString(QLatin1String(DbTypes::kDateTimeFormat))) << qPrintable(dt.toString());
    // Pins the format itself: the loop above would still pass if kDateTimeFormat changed, but
    // dates already stored would no longer match.
    EXPECT_EQ(DbTypes::dateTimeText(casi.first()), QStringLiteral("2026-12-17 23:59:59"));
}

TEST(DatabaseFile, ANewFileIsReadableByItsOwnerOnly)
{
    // Under this umask a new file would normally be readable by group and others, so an owner-only
    // mode has to come from the code. The umask belongs to the whole process, hence the old one is
    // kept and put back at the end.
    const mode_t prima = ::umask(022);
    const QString nuovo = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("nuovo"));
    {
        DbConnection db;
        ASSERT_TRUE(db.open(nuovo, DbConnection::Mode::Create));
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (X)")));
        ASSERT_TRUE(db.begin());
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (1)")));
        // The rollback journal of the open transaction takes the same mode.
        const QString journal = nuovo + QStringLiteral("-journal");
        // The journal exists while a transaction has written something and is not yet committed,
        // so it is looked at between the INSERT and the commit.
        ASSERT_TRUE(QFile::exists(journal));
        // The mask leaves out Qt's User bits, which describe the current user's access and would
        // be set alongside the Owner bits.
        EXPECT_EQ(QFile::permissions(journal) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(db.commit());
    }
    EXPECT_EQ(QFile::permissions(nuovo) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

    const QString condiviso = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("condiviso"));
    {
        QFile f(condiviso);
        // Leaves an empty file in place. SQLite takes a file of zero length as a new database, so
        // the open below succeeds on it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QFile::Permissions gruppo = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    // Set explicitly because the umask above takes away the group's write permission when the file
    // is created.
    ASSERT_TRUE(QFile::setPermissions(condiviso, gruppo));
    {
        DbConnection db;
        // Mode::Create on a file that already exists must not tighten its mode, or the others in
        // the group would lose the shared database.
        ASSERT_TRUE(db.open(condiviso, DbConnection::Mode::Create));
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (X)")));
    }
    EXPECT_EQ(QFile::permissions(condiviso) & 0x7077, gruppo);
    ::umask(prima);
}

// An engine failure carries the error table's Italian text, with the
// engine's own words kept apart as its detail; the description a caller
// shows reads Italian first.
TEST_F(DatabaseTest, EngineFailuresGiveTheTablesItalianTextFirst)
{
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE UNIQUE INDEX AR_UNICO ON ARTICOLI (AR_CODICE)")));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE OBBLIGO (X TEXT NOT NULL)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A')")));
    // One row holds the statement, the number and text expected from the error table, the engine's
    // own message, and the kind of failure.
    struct Caso { const char *sql; long numero; const char *testo, *dettaglio; DbFailure failure; };
    const Caso casi[] = {
        {"INSERT INTO ARTICOLI (AR_CODICE) VALUES ('a')", 3022, "Il valore esiste già: la tabella non ammette doppioni",
         "UNIQUE constraint failed: ARTICOLI.AR_CODICE", DbFailure::Other},
        {"INSERT INTO OBBLIGO (X) VALUES (NULL)", 3316, "Il dato non rispetta le regole della tabella",
         "NOT NULL constraint failed: OBBLIGO.X", DbFailure::Other},
        {"SELECT * FROM NESSUNA", 3075, "Istruzione non valida per il database", "no such table: NESSUNA", DbFailure::Other},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.sql);
        EXPECT_FALSE(db.execute(QString::fromUtf8(c.sql)));
        // An ASSERT, since back() on an empty list is undefined behaviour.
        ASSERT_FALSE(db.errors().empty());
        const DbErrorItem &e = db.errors().back();
        EXPECT_EQ(e.number, c.numero);
        EXPECT_EQ(e.testo, QString::fromUtf8(c.testo));
        EXPECT_EQ(e.dettaglio, QString::fromUtf8(c.dettaglio));
        EXPECT_EQ(e.failure, c.failure);
        // The shown description is the Italian text, then ". Dettaglio: ", then the engine's
        // words, so both parts can be checked from the fields compared above.
        EXPECT_EQ(db.lastErrorText(), QString::fromUtf8(c.testo) + QStringLiteral(". Dettaglio: ") + QString::fromUtf8(c.dettaglio));
    }

    // A database this connection may only read refuses writes as such.
    DbConnection lettura;
    ASSERT_TRUE(lettura.open(path, DbConnection::Mode::ReadOnly));
    // Opening read-only succeeds; the refusal comes with the first write.
    EXPECT_FALSE(lettura.execute(QStringLiteral("DELETE FROM ARTICOLI")));
    EXPECT_EQ(lettura.lastFailure(), DbFailure::ReadOnly);
    // Being read-only has a number of its own and a failure kind of its own, unlike the three
    // cases above, which are all Other.
    EXPECT_EQ(lettura.errors().back().number, 3027);
    EXPECT_TRUE(lettura.lastErrorText().startsWith(QStringLiteral("Il database è in sola lettura")));
}

// A table's stamp stands for its rows: it moves with every change of them,
// by this connection (one row, a rolled-back one, a table made again) or
// committed by another, and with nothing else; inside a transaction, for a
// missing table or a name that is not one, there is none.
TEST_F(DatabaseTest, ATablesStampMovesWithItsRowsAndNothingElse)
{
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE CLIENTI (CLI_ID INTEGER PRIMARY KEY, CLI_RAGSOC TEXT)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC) VALUES ('ROSSI')")));
    // The starting stamp. It is an optional, empty when no stamp can be given.
    std::optional<DbConnection::StatoTabella> prima = db.statoTabella(QStringLiteral("CLIENTI"));
    ASSERT_TRUE(prima);
    // Runs one change, takes the stamp again and compares it with the one before. The name is
    // passed in lower case here and in capitals elsewhere, so the stamp must not depend on how the
    // name is written.
    const auto cambia = [&](const char *come, const std::function<void()> &fatto, bool atteso) {
        SCOPED_TRACE(come);
        fatto();
        const std::optional<DbConnection::StatoTabella> dopo = db.statoTabella(QStringLiteral("clienti"));
        ASSERT_TRUE(dopo);
        EXPECT_EQ(*dopo != *prima, atteso);
        // The new stamp becomes the next starting point, so each case is judged by its own change
        // and their order does not add up.
        prima = dopo;
    };
    const auto esegui = [&](const char *sql) { ASSERT_TRUE(db.execute(QString::fromLatin1(sql))) << sql; };
    cambia("nothing", [] {}, false);
    cambia("another table", [&] { esegui("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A1')"); }, false);
    cambia("a row added", [&] { esegui("INSERT INTO CLIENTI (CLI_RAGSOC) VALUES ('BIANCHI')"); }, true);
    cambia("a row changed", [&] { esegui("UPDATE CLIENTI SET CLI_RAGSOC='VERDI' WHERE CLI_ID=2"); }, true);
    // A DELETE without WHERE is a case apart: SQLite can empty the table in one go, without
    // visiting the rows or calling its update hook.
    cambia("every row deleted", [&] { esegui("DELETE FROM CLIENTI"); }, true);
    // The rows end as they began, yet the stamp has to move: it may report a change that came to
    // nothing, but must not miss one.
    cambia("a row rolled back", [&] {
        ASSERT_TRUE(db.begin());
        esegui("INSERT INTO CLIENTI (CLI_RAGSOC) VALUES ('NERI')");
        // Inside a transaction the rows may still be taken back, so there is no stamp to hand out.
        EXPECT_FALSE(db.statoTabella(QStringLiteral("CLIENTI")));
        ASSERT_TRUE(db.rollback());
    }, true);
    // A table dropped and made again under the same name must not be mistaken for the old one,
    // even if its rows are numbered from the start again.
    cambia("made again", [&] {
        esegui("DROP TABLE CLIENTI");
        esegui("CREATE TABLE CLIENTI (CLI_ID INTEGER PRIMARY KEY, CLI_RAGSOC TEXT)");
        esegui("INSERT INTO CLIENTI (CLI_RAGSOC) VALUES ('GIALLI')");
    }, true);
    // The other connection closes at the end of the lambda, so its commit is complete before the
    // stamp is taken.
    cambia("committed elsewhere", [&] {
        DbConnection altra;
        ASSERT_TRUE(altra.open(path));
        ASSERT_TRUE(altra.execute(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC) VALUES ('BLU')")));
    }, true);
    // Here the stamp moves although CLIENTI did not change, unlike the same kind of write made
    // through db above. The cost is a needless reload, not stale rows.
    cambia("written elsewhere to another table", [&] {
        DbConnection altra;
        ASSERT_TRUE(altra.open(path));
        ASSERT_TRUE(altra.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A2')")));
    }, true);   // the file tells another program's commit, not which table it wrote

    DbConnection riaperta;
    ASSERT_TRUE(riaperta.open(path));
    const std::optional<DbConnection::StatoTabella> nuova = riaperta.statoTabella(QStringLiteral("CLIENTI"));
    ASSERT_TRUE(nuova);
    // Two connections give different stamps for the same rows, so a stamp is good for comparing
    // within the connection that gave it.
    EXPECT_NE(*nuova, *prima);
    EXPECT_FALSE(db.statoTabella(QStringLiteral("NESSUNA")));
    // The name is not that of a table, so no stamp comes back; the next line checks that the text
    // after the semicolon was not run.
    EXPECT_FALSE(db.statoTabella(QStringLiteral("CLIENTI; DROP TABLE CLIENTI")));
    EXPECT_TRUE(db.hasTable(QStringLiteral("CLIENTI")));
}
