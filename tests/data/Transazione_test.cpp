// The save frame: a transaction stored only when confirmed, a savepoint at
// any depth inside the caller's transaction, the begin and the commit waiting
// for another workstation under the locked-record rule, and the table locks
// given back however the save ends.
#include "data/Transazione.h"

#include "data/AppContext.h"
#include "data/modLocks.h"
#include "platform/DbTypes.h"
#include "support/ClockConAttese.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Exercises Transazione and LockSalvataggio over two connections to one database. Saves go through
// ctx.Conn, while results are read through the connection of db, so a reading shows only what has
// been committed. The replaced clock counts the pauses between retries and can run a callback
// during one, which lets a single thread play the other workstation. A Transazione needs inizia
// before any write and conferma before its scope ends; otherwise its writes are taken back.
const QString kBloccato =
    QStringLiteral("Record bloccato da un'altro utente. Attendere e ritentare oppure annullare ed uscire.");

// Members are destroyed in reverse order, so the context and its connection go before the database
// they were opened on.
class Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAppClock(&clock);
        db.exec(QStringLiteral("CREATE TABLE PROVA (CODICE TEXT)"));
        // The LOCKS table is created only when the shop database does not already have one, since
        // creating it twice would fail.
        if (!db.conn().hasTable(QStringLiteral("LOCKS")))
            db.exec(QStringLiteral("CREATE TABLE LOCKS (LK_COMPUTER ") + DbTypes::columnSql(JetType::Text, 64)
                    + QStringLiteral(", LK_USER ") + DbTypes::columnSql(JetType::Text, 10) + QStringLiteral(", LK_TABLE ")
                    + DbTypes::columnSql(JetType::Text, 30) + QStringLiteral(", LK_U_MOD ")
                    + DbTypes::columnSql(JetType::DateTime) + QLatin1Char(')'));
        ctx.UtenteCorrente = QStringLiteral("MARIO");
        // A fatal failure in SetUp keeps the test body from running, so no test starts without its
        // saving connection.
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
    }
    // The clock is a member of the fixture, so the application must let go of it before the
    // fixture is destroyed.
    void TearDown() override { setAppClock(nullptr); }

    // The assertion ends only this helper, not the calling test; a failed insert is reported and
    // the test goes on.
    void scrivi(const char *codice)
    {
        ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("INSERT INTO PROVA (CODICE) VALUES (?)"),
                                     {QString::fromLatin1(codice)}));
    }
    // Reads outside the saving connection's transaction. ASSERT cannot be used in a function that
    // returns a value, so the loop checks isOpen itself and a failed open gives an empty list.
    QStringList codici()
    {
        QStringList out;
        Recordset rs;
        EXPECT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT CODICE FROM PROVA ORDER BY CODICE")));
        for (; rs.isOpen() && !rs.Eof(); rs.MoveNext())
            out << rs.Str(0);
        return out;
    }
    qint64 locks() { return db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_TABLE='CLIENTI'")); }

    ShopDb db;
    AppContext ctx;
    ClockConAttese clock;
};

TEST_F(Frame, ItsOwnTransactionIsStoredOnlyWhenConfirmed)
{
    for (const bool confermata : {false, true}) {
        SCOPED_TRACE(confermata);
        // Empties the table between the two passes, so the second cannot be judged on rows left by
        // the first.
        db.exec(QStringLiteral("DELETE FROM PROVA"));
        {
            // The inner block ends the transaction's life before the checks; in the unconfirmed
            // pass it is this end of scope that rolls back A and B.
            Transazione t(ctx);
            ASSERT_TRUE(t.inizia());
            EXPECT_FALSE(t.annidata());
            scrivi("A");
            scrivi("B");
            if (confermata)
                ASSERT_TRUE(t.conferma());
        }
        EXPECT_FALSE(ctx.Conn.inTransaction());
        EXPECT_EQ(codici(), confermata ? QStringList({"A", "B"}) : QStringList());
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// B and D are written in units that end unconfirmed and vanish alone; A, C and E remain.
TEST_F(Frame, InsideATransactionEachUnitTakesBackOnlyItsOwnWrites)
{
    Transazione esterna(ctx);
    ASSERT_TRUE(esterna.inizia());
    scrivi("A");
    {
        Transazione persa(ctx);
        ASSERT_TRUE(persa.inizia());
        EXPECT_TRUE(persa.annidata());
        scrivi("B");
    }
    {
        Transazione tenuta(ctx);
        ASSERT_TRUE(tenuta.inizia());
        scrivi("C");
        {
            // Two levels down under the same savepoint name.
            Transazione persa(ctx);
            // SQL resolves a repeated savepoint name to the most recent one, so undoing D must
            // leave C, written under the outer savepoint of the same name.
            ASSERT_TRUE(persa.inizia());
            scrivi("D");
        }
        scrivi("E");
        ASSERT_TRUE(tenuta.conferma());
    }
    EXPECT_TRUE(ctx.Conn.inTransaction()) << "a unit inside never ends the caller's transaction";
    EXPECT_EQ(codici(), QStringList()) << "nothing is seen elsewhere before the caller's commit";
    ASSERT_TRUE(esterna.conferma());
    EXPECT_EQ(codici(), QStringList({"A", "C", "E"}));
}

// The write lock is taken at the begin: a second workstation cannot begin a
// save of its own while ours is open, and ours waits for its save.
TEST_F(Frame, TheBeginWaitsForAnotherWorkstationOrTheUserGivesUp)
{
    DbConnection altra;
    ASSERT_TRUE(ShopDb::apri(altra, db.path()));
    ASSERT_TRUE(altra.begin());
    // The answer is queued before the call because inizia asks its question while it runs. Cancel
    // makes it return false, with no transaction left open.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
    {
        Transazione t(ctx);
        EXPECT_FALSE(t.inizia());
        EXPECT_FALSE(t.attiva());
    }
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, kBloccato);
    EXPECT_EQ(clock.attese, 2) << "two automatic retries before the question";
    EXPECT_FALSE(ctx.Conn.inTransaction());

    // The other save ends during the second pause: ours begins.
    clock.attese = 0;
    // The lock goes during the second pause, so the last automatic attempt succeeds and the
    // message count stays at the one from the first part.
    clock.onWait = [&] {
        if (clock.attese == 2)
            altra.rollback();
    };
    Transazione t(ctx);
    ASSERT_TRUE(t.inizia());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    // Now the roles are reversed: the other connection is refused, and the failure must be classed
    // as Locked, the kind that calls for waiting.
    EXPECT_FALSE(altra.begin());
    EXPECT_EQ(altra.lastFailure(), DbFailure::Locked);
    scrivi("A");
    ASSERT_TRUE(t.conferma());
    EXPECT_EQ(codici(), QStringList({"A"}));
}

TEST_F(Frame, TheCommitWaitsForAReaderElsewhere)
{
    SOLO_SUL_FILE("a reader holds back a commit only on the file; the server's readers never do");
    scrivi("A");
    scrivi("B");
    DbConnection altra;
    ASSERT_TRUE(ShopDb::apri(altra, db.path()));
    // Held by pointer so that the pause callback can destroy the reading and so release its hold
    // on the file.
    auto lettura = std::make_unique<Recordset>();
    // Stopped on its first row, the reading keeps the file shared.
    ASSERT_TRUE(lettura->open(altra, QStringLiteral("SELECT CODICE FROM PROVA ORDER BY CODICE")));
    clock.onWait = [&] { lettura.reset(); };

    Transazione t(ctx);
    // The open reading does not hinder the begin or the insert; only the commit has to wait, and
    // one pause is enough because the callback ends the reading.
    ASSERT_TRUE(t.inizia());
    scrivi("C");
    ASSERT_TRUE(t.conferma());
    EXPECT_EQ(clock.attese, 1);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(codici(), QStringList({"A", "B", "C"}));
}

TEST_F(Frame, TheTableLocksGoWithTheSaveHoweverItEnds)
{
    {
        LockSalvataggio lock(ctx);
        // Taken before the transaction begins, so the lock row is committed at once and visible to
        // other connections.
        ASSERT_TRUE(lock.prendi(QStringLiteral("CLIENTI")));
        EXPECT_EQ(locks(), 1);
        {
            Transazione t(ctx);
            ASSERT_TRUE(t.inizia());
            // Deletes the lock rows as part of the save, so they share its fate: the rollback at
            // the end of this block restores them, and the guard then removes them at its own end.
            lock.rilasciaConLaTransazione();
        }
        EXPECT_EQ(locks(), 1) << "a rolled back save gets its lock rows back until the guard ends";
    }
    EXPECT_EQ(locks(), 0);

    LockSalvataggio lock(ctx);
    ASSERT_TRUE(lock.prendi(QStringLiteral("CLIENTI")));
    Transazione t(ctx);
    ASSERT_TRUE(t.inizia());
    lock.rilasciaConLaTransazione();
    ASSERT_TRUE(t.conferma());
    // Called only after the commit has succeeded, to tell the guard that its rows are gone. The
    // guard is still alive at the next count, so the zero comes from the commit and not from its
    // destructor.
    lock.rilasciati();
    EXPECT_EQ(locks(), 0) << "the commit stored the data and freed the table at once";
}

} // namespace
