// The connection and recordset on a PostgreSQL server: the values read back
// as from the file, writing back through the key, the write lock of
// begin(), and the server's errors as the layer's failures. The tests need
// the run's test server and are skipped without one.
#include "platform/AppError.h"
#include "platform/Database.h"
#include "platform/DbServer.h"
#include "platform/DbTypes.h"
#include "support/LinkServer.h"
#include "support/ServerDb.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

TEST(DbServerPlaceholders, QuestionMarksOutsideQuotesAndCommentsBecomeNumbered)
{
    struct Caso { const char *in, *out; int n; };
    const Caso casi[] = {
        {"SELECT * FROM T WHERE A = ? AND B = ?", "SELECT * FROM T WHERE A = $1 AND B = $2", 2},
        {"SELECT '?', \"a?\" FROM T WHERE C = ?", "SELECT '?', \"a?\" FROM T WHERE C = $1", 1},
        {"SELECT 'it''s ?' , ?", "SELECT 'it''s ?' , $1", 1},
        {"SELECT 1 -- why?\n, ? /* and ? */", "SELECT 1 -- why?\n, $1 /* and ? */", 1},
        {"SELECT 'unclosed ?", "SELECT 'unclosed ?", 0},
        {"WHERE A=?1 OR (B=?1 AND C=?2)", "WHERE A=$1 OR (B=$1 AND C=$2)", 2},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.in);
        int n = -1;
        EXPECT_EQ(DbServer::placeholders(QString::fromUtf8(c.in), &n), QString::fromUtf8(c.out));
        EXPECT_EQ(n, c.n);
    }
}

namespace {

class DatabaseServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!ServerDb::disponibile())
            GTEST_SKIP() << "no test server in this run (QUINDARO_PG_HOST)";
        params = ServerDb::nuovo();
        ASSERT_TRUE(db.openServer(params)) << db.lastErrorText().toStdString();
        ASSERT_TRUE(db.executeScript(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")))
            << db.lastErrorText().toStdString();
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE ARTICOLI (AR_ID %1, AR_CODICE %2, AR_COSTO %3, AR_ATTIVO %4, "
                                              "AR_DATA %5, AR_QTA %6, AR_FOTO %7)")
                                   .arg(DbTypes::serverColumnSql(JetType::Counter), DbTypes::serverColumnSql(JetType::Text, 20),
                                        DbTypes::serverColumnSql(JetType::Currency), DbTypes::serverColumnSql(JetType::YesNo),
                                        DbTypes::serverColumnSql(JetType::DateTime), DbTypes::serverColumnSql(JetType::Single),
                                        DbTypes::serverColumnSql(JetType::Binary))))
            << db.lastErrorText().toStdString();
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE LOCKS (LK_COMPUTER %1, LK_TABLE %1)")
                                   .arg(DbTypes::serverColumnSql(JetType::Text, 30))));
    }
    DbServerParams params;
    DbConnection db;
};

} // namespace

TEST_F(DatabaseServerTest, ValuesReadBackInTheFormsTheFileGives)
{
    const QDateTime quando(QDate(2024, 3, 5), QTime(9, 7, 1));
    const QByteArray foto("\x00\x01\xFFpng", 6);
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_COSTO, AR_ATTIVO, AR_DATA, AR_QTA, AR_FOTO) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {QStringLiteral("Àbc'1"), DbMoney(Currency::fromRaw(123456789)), true, quando, 2.5, foto}))
        << db.lastErrorText().toStdString();
    EXPECT_EQ(db.lastInsertId(), 1);
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES (?)"), {QStringLiteral("B")}));
    EXPECT_EQ(db.lastInsertId(), 2);

    Recordset rs;
    // Text compares without regard to case, as on the file.
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_ID, AR_CODICE, AR_COSTO, AR_ATTIVO, AR_DATA, AR_QTA, AR_FOTO, "
                                           "AR_QTA * 2 AS Doppio, count(*) OVER () AS n FROM ARTICOLI WHERE AR_CODICE = ?"),
                        {QStringLiteral("àBC'1")}))
        << db.lastErrorText().toStdString();
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.fieldName(1), QStringLiteral("AR_CODICE"));
    EXPECT_EQ(rs.fieldName(7), QStringLiteral("Doppio"));
    EXPECT_EQ(rs.Long("AR_ID"), 1);
    EXPECT_EQ(rs.Str("AR_CODICE"), QStringLiteral("Àbc'1"));
    EXPECT_EQ(rs.Money("AR_COSTO").raw(), 123456789);
    EXPECT_EQ(rs.Long("AR_ATTIVO"), -1);
    EXPECT_TRUE(rs.Bool("AR_ATTIVO"));
    EXPECT_EQ(rs.Str("AR_DATA"), QStringLiteral("2024-03-05 09:07:01"));
    EXPECT_EQ(rs.Date("AR_DATA"), quando);
    EXPECT_EQ(rs.Value("AR_QTA").typeId(), QMetaType::Double);
    EXPECT_EQ(rs.Str("Doppio"), QStringLiteral("5"));
    EXPECT_EQ(rs.Value("AR_FOTO").toByteArray(), foto);
    EXPECT_EQ(rs.Value("AR_ID").typeId(), QMetaType::LongLong);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());

    // Null reads as "" and 0.
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_COSTO, AR_DATA FROM ARTICOLI WHERE AR_ID = ?"), {2}));
    EXPECT_TRUE(rs.IsNull("AR_COSTO"));
    EXPECT_EQ(rs.Str("AR_DATA"), QString());
    EXPECT_EQ(rs.Money("AR_COSTO").raw(), 0);

    // Run again, a statement is only bound again.
    int cambiate = 0;
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE ARTICOLI SET AR_QTA = coalesce(AR_QTA, 0) + ?"), {1.5}, &cambiate));
    EXPECT_EQ(cambiate, 2);
    const int preparate = db.cachedStatements();
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE ARTICOLI SET AR_QTA = coalesce(AR_QTA, 0) + ?"), {1.5}, &cambiate));
    EXPECT_EQ(db.cachedStatements(), preparate);
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT sum(AR_QTA) FROM ARTICOLI")));
    EXPECT_EQ(rs.Dbl(0), 8.5);
}

TEST_F(DatabaseServerTest, UpdatableRecordsetWritesBackThroughKeyOrRowPlace)
{
    // ARTICOLI has a primary key, LOCKS none (the row's place stands in).
    for (const char *tabella : {"ARTICOLI", "LOCKS"}) {
        SCOPED_TRACE(tabella);
        const bool articoli = qstrcmp(tabella, "ARTICOLI") == 0;
        const QString campo = articoli ? QStringLiteral("AR_CODICE") : QStringLiteral("LK_TABLE");
        Recordset rs;
        ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabella)), {}, Recordset::Cursor::Keyset));
        ASSERT_TRUE(rs.updatable());
        for (const char *v : {"X1", "X2"}) {
            ASSERT_TRUE(rs.AddNew());
            rs.Set(campo, QString::fromLatin1(v));
            ASSERT_TRUE(rs.Update()) << db.lastErrorText().toStdString();
        }
        if (articoli) {
            EXPECT_EQ(db.lastInsertId(), rs.Long("AR_ID"));
        }
        // The current row is the second one added; it changes twice, then goes.
        rs.Set(campo, QStringLiteral("Y2"));
        ASSERT_TRUE(rs.Update()) << db.lastErrorText().toStdString();
        rs.Set(campo, QStringLiteral("Z2"));
        ASSERT_TRUE(rs.Update()) << db.lastErrorText().toStdString();
        EXPECT_EQ(rs.Str(campo), QStringLiteral("Z2"));
        rs.MoveFirst();
        ASSERT_TRUE(rs.Delete()) << db.lastErrorText().toStdString();

        Recordset check;
        ASSERT_TRUE(check.open(db, QStringLiteral("SELECT %1 FROM %2").arg(campo, QLatin1String(tabella))));
        ASSERT_FALSE(check.Eof());
        EXPECT_EQ(check.Str(0), QStringLiteral("Z2"));
        check.MoveNext();
        EXPECT_TRUE(check.Eof());
    }
}

TEST_F(DatabaseServerTest, ForwardOnlyRowStaysThroughLookAheadsOtherRecordsetsAndAClosedConnection)
{
    for (const char *c : {"A", "B", "C"})
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_QTA) VALUES (?, 2)"),
                               {QString::fromLatin1(c)}));
    const QString sql = QStringLiteral("SELECT AR_ID, AR_CODICE, AR_QTA FROM ARTICOLI WHERE AR_ID >= ? ORDER BY AR_ID");
    Recordset first, second;
    ASSERT_TRUE(first.open(db, sql, {1})) << db.lastErrorText().toStdString();
    EXPECT_EQ(first.Str("AR_CODICE"), QStringLiteral("A"));
    ASSERT_TRUE(second.open(db, sql, {2}));
    QStringList read;
    for (; !second.Eof(); second.MoveNext())
        read << second.Str(1);
    EXPECT_EQ(read, (QStringList{"B", "C"}));
    EXPECT_EQ(first.Str(1), QStringLiteral("A")) << "the first keeps its row and its values";
    EXPECT_EQ(first.Dbl("AR_QTA"), 2.0);
    first.MoveNext();
    EXPECT_EQ(first.Long("AR_ID"), 2);

    Recordset one;
    ASSERT_TRUE(one.open(db, sql, {3}));
    EXPECT_EQ(one.RecordCount(), 1);
    EXPECT_EQ(one.Str("AR_CODICE"), QStringLiteral("C")) << "counting read past the current row";
    one.close();

    // The link goes under an open recordset: the row it stands on stays
    // readable, and it reads no more.
    ASSERT_TRUE(first.open(db, sql, {1}));
    db.close();
    EXPECT_EQ(first.Str("AR_CODICE"), QStringLiteral("A"));
    first.MoveNext();
    EXPECT_TRUE(first.Eof());
    EXPECT_EQ(first.Str("AR_CODICE"), QString());
}

TEST_F(DatabaseServerTest, BeginTakesTheWriteLockWithoutWaitingAndAFailedStatementFailsTheCommit)
{
    DbConnection altra;
    ASSERT_TRUE(altra.openServer(params)) << altra.lastErrorText().toStdString();
    ASSERT_TRUE(db.begin());
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A')")));

    // The second workstation meets the lock at once, as a busy file.
    EXPECT_FALSE(altra.begin());
    EXPECT_EQ(altra.lastFailure(), DbFailure::Locked);
    EXPECT_EQ(altra.errors().back().number, Errori::kBloccatoDaAltri);
    EXPECT_FALSE(altra.inTransaction());
    // It still reads what is committed.
    Recordset rs;
    ASSERT_TRUE(rs.open(altra, QStringLiteral("SELECT count(*) FROM ARTICOLI")));
    EXPECT_EQ(rs.Long(0), 0);
    rs.close();

    ASSERT_TRUE(db.commit());
    ASSERT_TRUE(altra.begin()) << altra.lastErrorText().toStdString();
    ASSERT_TRUE(altra.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('B')")));
    EXPECT_FALSE(altra.execute(QStringLiteral("INSERT INTO NESSUNA (X) VALUES (1)")));
    // The server would end it with a rollback and call that a commit.
    EXPECT_FALSE(altra.commit());
    EXPECT_FALSE(altra.inTransaction());
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI")));
    EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_F(DatabaseServerTest, ServerErrorsBecomeTheLayersFailures)
{
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE UNIQUE INDEX AR_CHIAVE ON ARTICOLI (AR_CODICE)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A')")));
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('a')")));
    EXPECT_EQ(db.errors().back().number, Errori::kValoreDuplicato);
    EXPECT_TRUE(db.lastErrorText().startsWith(TestoErrore(Errori::kValoreDuplicato))) << db.lastErrorText().toStdString();

    Recordset rs;
    EXPECT_FALSE(rs.open(db, QStringLiteral("SELECT NESSUNO FROM ARTICOLI")));
    EXPECT_EQ(db.errors().back().number, Errori::kIstruzioneNonValida);
    EXPECT_EQ(db.errors().back().nativeCode, 1);

    // A row another connection holds.
    DbConnection altra;
    ASSERT_TRUE(altra.openServer(params));
    ASSERT_TRUE(altra.executeScript(QStringLiteral("BEGIN; SELECT * FROM ARTICOLI FOR UPDATE")));
    EXPECT_FALSE(rs.open(db, QStringLiteral("SELECT * FROM ARTICOLI FOR UPDATE NOWAIT")));
    EXPECT_EQ(db.lastFailure(), DbFailure::Locked);
    altra.close();

    // The link to the server breaks.
    DbConnection admin;
    ASSERT_TRUE(admin.openServer(params));
    ASSERT_TRUE(admin.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND pid <> pg_backend_pid()")));
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('C')")));
    EXPECT_EQ(db.lastFailure(), DbFailure::Lost);
    EXPECT_TRUE(db.lastErrorText().startsWith(TestoErrore(Errori::kServerDatabase))) << db.lastErrorText().toStdString();
    // A transaction the break took away stays ended until its rollback:
    // nothing after the break runs on a new link as if it were still open.
    ASSERT_TRUE(admin.execute(QStringLiteral("SELECT 1")));
    ASSERT_TRUE(db.begin());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('T1')")));
    ASSERT_TRUE(admin.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND pid <> pg_backend_pid()")));
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('T2')")));
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('T3')")));
    EXPECT_EQ(db.lastFailure(), DbFailure::Lost);
    EXPECT_TRUE(db.rollback());
    // Nothing of it was written, and once the server answers again the next
    // statement runs on a new link.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('D')"))) << db.lastErrorText().toStdString();
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT count(*) FROM ARTICOLI WHERE AR_CODICE IN ('C', 'D', 'T1', 'T2', 'T3')")));
    EXPECT_EQ(rs.Long(0), 1);
    rs.close();

    // A server that is not there, a database that is not there.
    DbServerParams assente = params;
    assente.database = QStringLiteral("nessun_database");
    DbConnection c;
    EXPECT_FALSE(c.openServer(assente));
    EXPECT_EQ(c.lastFailure(), DbFailure::CannotOpen);
    EXPECT_FALSE(c.isOpen());
    assente = params;
    assente.host = TestEnv::dataFolder();
    EXPECT_FALSE(c.openServer(assente));
    EXPECT_TRUE(c.lastErrorText().startsWith(TestoErrore(Errori::kServerDatabase))) << c.lastErrorText().toStdString();
}

TEST_F(DatabaseServerTest, KeptStatementSeesANewColumnAndCatalogAnswers)
{
    Recordset rs;
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM LOCKS")));
    EXPECT_EQ(rs.fieldCount(), 2);
    rs.close();
    ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE LOCKS ADD COLUMN LK_USER CITEXT")));
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT * FROM LOCKS"))) << db.lastErrorText().toStdString();
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.fieldName(2), QStringLiteral("LK_USER"));

    EXPECT_EQ(db.tables(), (QStringList{QStringLiteral("ARTICOLI"), QStringLiteral("LOCKS")}));
    EXPECT_TRUE(db.hasColumn(QStringLiteral("locks"), QStringLiteral("lk_user")));
    EXPECT_FALSE(db.hasTable(QStringLiteral("NESSUNA")));
}

// A commit whose answer a broken link took away is asked of the server on
// a new link: stored is a commit that went through; a server that cannot be
// asked leaves the transaction named, to be asked once it is back; one the
// break reached before its commit is rolled back.
TEST_F(DatabaseServerTest, ACommitWhoseAnswerWasLostIsAskedOfTheServer)
{
    LinkServer link(params);
    ASSERT_TRUE(link.pronto());
    DbConnection c;
    ASSERT_TRUE(c.openServer(link.parametri())) << c.lastErrorText().toStdString();
    const auto righe = [&] {
        Recordset rs;
        EXPECT_TRUE(rs.open(db, QStringLiteral("SELECT AR_CODICE FROM ARTICOLI ORDER BY AR_ID")));
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Str(0);
        return out.join(u' ');
    };
    const auto scrivi = [&](const char *codice) {
        ASSERT_TRUE(c.begin()) << c.lastErrorText().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES (?)"), {QLatin1String(codice)}));
    };

    // The server is back at once: the commit went through, and says so.
    scrivi("A");
    link.interrompiAl("COMMIT", 1, true, true);
    EXPECT_TRUE(c.commit()) << c.lastErrorText().toStdString();
    EXPECT_TRUE(link.interrotto());
    EXPECT_TRUE(c.transazioneIncerta().isEmpty());

    // The server stays away: unknown until it is back.
    scrivi("B");
    const int interruzioni = c.interruzioni();
    link.interrompiAl("COMMIT", 1, true);
    EXPECT_FALSE(c.commit());
    EXPECT_EQ(c.lastFailure(), DbFailure::Lost);
    EXPECT_GT(c.interruzioni(), interruzioni);
    const QString incerta = c.transazioneIncerta();
    ASSERT_FALSE(incerta.isEmpty());
    EXPECT_EQ(c.esitoTransazione(incerta), DbConnection::EsitoTransazione::Ignota);
    link.riapri();
    EXPECT_EQ(c.esitoTransazione(incerta), DbConnection::EsitoTransazione::Confermata);
    EXPECT_TRUE(c.transazioneIncerta().isEmpty());

    // Cut before the server heard of the commit: nothing of it is stored.
    scrivi("C");
    link.interrompiAl("COMMIT", 1, false, true);
    EXPECT_FALSE(c.commit());
    EXPECT_EQ(c.lastFailure(), DbFailure::Lost);
    EXPECT_TRUE(c.transazioneIncerta().isEmpty());
    EXPECT_EQ(righe(), QStringLiteral("A B"));
}

namespace {

// A server of the test's own, which it can stop at once and start again
// without touching the run's server.
struct ServerProprio
{
    QString dir = QDir::tempPath() + QStringLiteral("/quindaro-pg-proprio-%1").arg(QCoreApplication::applicationPid());
    static int script(const QString &comando, const QString &dir)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("bash"), {QStringLiteral(QUINDARO_SOURCE_DIR "/scripts/pg-server.sh"), comando, dir});
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    bool avvia() { return script(QStringLiteral("start"), dir) == 0; }
    bool ferma() { return script(QStringLiteral("halt"), dir) == 0; }
    bool riprendi() { return script(QStringLiteral("resume"), dir) == 0; }
    ~ServerProprio() { script(QStringLiteral("stop"), dir); }
    DbServerParams parametri() const
    {
        DbServerParams p = ServerDb::parametri(QStringLiteral("postgres"));
        p.host = dir;
        return p;
    }
};

} // namespace

TEST(ServerCheSiFerma, AServerStoppedAtOnceIsALostLinkForEveryStatementUntilItIsBackThenTheNextRuns)
{
    if (!ServerDb::disponibile())
        GTEST_SKIP() << "no test server in this run (QUINDARO_PG_HOST)";
    ServerProprio server;
    ASSERT_TRUE(server.avvia());
    DbConnection db;
    ASSERT_TRUE(db.openServer(server.parametri())) << db.lastErrorText().toStdString();
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (A bigint)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (1)")));
    // The test servers keep their commits in memory for a while.
    ASSERT_TRUE(db.execute(QStringLiteral("CHECKPOINT")));

    // libpq still calls the link good after the first failure: it is lost
    // all the same, and says so in the program's words.
    ASSERT_TRUE(server.ferma());
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO T VALUES (2)")));
    EXPECT_EQ(db.lastFailure(), DbFailure::Lost);
    EXPECT_TRUE(db.lastErrorText().startsWith(TestoErrore(Errori::kServerDatabase))) << db.lastErrorText().toStdString();
    Recordset rs;
    EXPECT_FALSE(rs.open(db, QStringLiteral("SELECT count(*) FROM T")));
    EXPECT_EQ(db.lastFailure(), DbFailure::Lost);
    EXPECT_TRUE(db.lastErrorText().startsWith(TestoErrore(Errori::kServerDatabase))) << db.lastErrorText().toStdString();

    ASSERT_TRUE(server.riprendi());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (3)"))) << db.lastErrorText().toStdString();
    ASSERT_TRUE(rs.open(db, QStringLiteral("SELECT count(*) FROM T")));
    EXPECT_EQ(rs.Long(0), 2);
}
