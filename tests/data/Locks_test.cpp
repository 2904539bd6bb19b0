// Table locks: the lease and its renewal, partial lists given back before
// every pause, cancelling, failed statements never counting as a lock, and
// two real processes contending for the same tables, from two computers or
// from one.
#include "data/modLocks.h"

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "data/frmLocked.h"
#include "platform/Clock.h"
#include "platform/DbTypes.h"
#include "support/ClockConAttese.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The trigger in the test of partial lists spells this name out as 'CASSA1' in its SQL, so a new
// value here has to be carried over there too.
const QString kNoi = QStringLiteral("CASSA1");
const QString kAltro = QStringLiteral("CASSA2");

// Goes through the application's top-level widgets and answers the first lock window that is
// visible. One that is hidden but not yet destroyed is passed over, so a null answer means no wait
// is on screen.
frmLocked *finestraAttesa()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmLocked *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// An existing table is left as it is, rows included; that is why SetUp empties it afterwards. A
// failed ASSERT here returns from this helper only, not from SetUp.
void creaLocks(DbConnection &conn)
{
    if (conn.hasTable(QStringLiteral("LOCKS")))
        return;
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE LOCKS (LK_COMPUTER ") + DbTypes::columnSql(JetType::Text, 64)
                             + QStringLiteral(", LK_USER ") + DbTypes::columnSql(JetType::Text, 10)
                             + QStringLiteral(", LK_TABLE ") + DbTypes::columnSql(JetType::Text, 30)
                             + QStringLiteral(", LK_U_MOD ") + DbTypes::columnSql(JetType::DateTime) + QLatin1Char(')')))
        << conn.lastErrorText().toStdString();
}

// Works on one shop database through two connections: the code under test goes through ctx.Conn,
// while the checks and the planted rows go through db. A check made through db therefore sees what
// ctx.Conn has committed, not what it still holds in an open transaction. The fake clock counts
// only in the tests that install it with setAppClock; the others run in real time.
class Locks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        creaLocks(db.conn());
        db.exec(QStringLiteral("DELETE FROM LOCKS"));
        // A fixed name makes this process a known computer in LK_COMPUTER. Without it the name
        // holds the host and the process id, and the rows planted for kNoi would belong to
        // somebody else.
        SetLockComputerName(kNoi);
        // The bracketed texts show that a caption was looked up by its key in the language file
        // and not written into the code.
        TestEnv::writeLanguageFile({{QStringLiteral("MANCAPERMESSO"), QStringLiteral("[MANCAPERMESSO]")},
                                    {QStringLiteral("RECORDIMPEGNATO"), QStringLiteral("[RECORDIMPEGNATO]")},
                                    {QStringLiteral("ATTESAARCHIVI"), QStringLiteral("[ATTESAARCHIVI]")},
                                    {QStringLiteral("ANNULLA"), QStringLiteral("[ANNULLA]")}});
        ctx.UtenteCorrente = QStringLiteral("MARIO");
        ASSERT_TRUE(ShopDb::apri(ctx.Conn, db.path()));
    }
    void TearDown() override
    {
        // The name and the lease are set through free functions and outlive the fixture, so each
        // test has to hand them back. With the empty name the computer is called by its host and
        // process id again.
        SetLockComputerName(QString());
        SetLockLeaseMs(0);
    }

    // Writes the row directly, without the lock routines, so a test can choose its owner and its
    // age. Despite the name it also serves for rows of this computer, which the lock routines then
    // have not taken themselves.
    void rigaAltrui(const QString &computer, const QString &user, const QString &table, const QDateTime &quando)
    {
        db.exec(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_USER, LK_TABLE, LK_U_MOD) VALUES (?, ?, ?, ?)"),
                {computer, user, table, quando});
    }
    // Rows of a computer (and table). A second process may be writing at the
    // moment of the look: a busy file is read again shortly after.
    qint64 righe(const QString &computer, const QString &table = QString())
    {
        QString sql = QStringLiteral("SELECT count(*) FROM LOCKS WHERE LK_COMPUTER = ?");
        QVariantList params{computer};
        if (!table.isEmpty()) {
            sql += QStringLiteral(" AND LK_TABLE = ?");
            params << table;
        }
        // Only a busy database is worth another look; any other failure ends the loop at once. The
        // pauses add up to 100 x 20 ms, about 2 seconds, before the failure is reported.
        for (int tentativi = 0; tentativi < 100; ++tentativi) {
            Recordset rs;
            if (rs.open(db.conn(), sql, params))
                return rs.Value(0).toLongLong();
            if (db.conn().lastFailure() != DbFailure::Locked)
                break;
            QTest::qWait(20);
        }
        ADD_FAILURE() << sql.toStdString() << ": " << db.conn().lastErrorText().toStdString();
        // No count can be -1, so a failed read cannot pass for an empty table in a check that
        // expects 0.
        return -1;
    }

    // Declared before ctx and so destroyed after it: ctx.Conn goes away while the database it is
    // open on still exists.
    ShopDb db;
    AppContext ctx;
    ClockConAttese clock;
};

// A lease lasts 30 seconds here: the row is 10 seconds old at the call, so it blocks for 20 more.
// All of that passes on the fake clock.
TEST_F(Locks, TableHeldElsewhereIsTakenWhenItsLeaseRunsOut)
{
    setAppClock(&clock);
    rigaAltrui(kAltro, QStringLiteral("LUIGI"), QStringLiteral("CLIENTI"), clock.now().addSecs(-10));
    bool finestraVista = false;
    // Runs inside each pause of the fake clock, the moment when the lock window has to be on
    // screen. The ASSERT returns from the lambda before a null window could be used.
    clock.onWait = [&] {
        frmLocked *w = finestraAttesa();
        ASSERT_NE(w, nullptr);
        finestraVista = true;
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(Controllo<Label_Bexa>(*w, "Msg")->Text(), QStringLiteral("[ATTESAARCHIVI]"));
        EXPECT_EQ(Controllo<vkMultiButton>(*w, "cmdAnnulla")->Caption(), QStringLiteral("[ANNULLA]"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Quindaro"));
    };
    QString modulo;
    EXPECT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("CLIENTI"), modulo));
    EXPECT_EQ(modulo, QStringLiteral("Quindaro"));
    EXPECT_TRUE(finestraVista);
    // Taken 10 seconds before the call: about 20 more seconds of 0,8-second passes.
    EXPECT_GE(clock.waitedMs(), 20000);
    // In passes of 0,8 seconds the two limits admit 25 (20,0 s), 26 (20,8 s) or 27 (21,6 s).
    EXPECT_LE(clock.waitedMs(), 22000);
    EXPECT_EQ(righe(kAltro), 0);
    // The new row has to carry the time at which the table was obtained, after the wait, and not
    // the time of the call. A stamp from the start would give away about 20 seconds of the new
    // lease.
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_COMPUTER = ? AND LK_USER = ? AND LK_TABLE = ? AND LK_U_MOD = ?"),
                       {kNoi, QStringLiteral("MARIO"), QStringLiteral("CLIENTI"), clock.now()}),
              1);
    EXPECT_EQ(finestraAttesa(), nullptr);
    EXPECT_TRUE(RilasciaLocks(ctx, ctx.Conn));
    EXPECT_EQ(righe(kNoi), 0);
}

TEST_F(Locks, OwnComputerNeverBlocksAndAnEmptyListRunsNothing)
{
    setAppClock(&clock);
    // Another user on this same computer, and a stale row nobody purges
    // while no statement runs.
    rigaAltrui(kNoi, QStringLiteral("LUIGI"), QStringLiteral("CLIENTI"), clock.now());
    // An hour old, so the first statement that purges expired rows removes it. It shows whether a
    // call has touched the table at all: both rows still stand after the empty list.
    rigaAltrui(kAltro, QStringLiteral("LUIGI"), QStringLiteral("VECCHIA"), clock.now().addSecs(-3600));
    EXPECT_TRUE(LockTables(ctx, ctx.Conn, QString()));
    EXPECT_EQ(db.count(QStringLiteral("LOCKS")), 2);

    // The apostrophe would end the string early in a statement that had the user's name pasted
    // between quotes.
    ctx.UtenteCorrente = QStringLiteral("D'ANGELO");
    EXPECT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    EXPECT_EQ(clock.attese, 0);
    EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_USER = ?"), {QStringLiteral("D'ANGELO")}), 1);
    EXPECT_EQ(righe(kAltro), 0);   // the first check purged the stale row
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// Each pass takes TESDOC, is refused CLIENTI and has to give TESDOC back before it pauses.
// Otherwise two computers asking for the same tables in a different order could each sit on one
// and wait for the other.
TEST_F(Locks, PartOfAListIsGivenBackBeforeEveryPauseAndCancelLeavesNothing)
{
    SOLO_SUL_FILE("its fixture is an SQLite trigger or hook on the file");
    setAppClock(&clock);
    // Keeps a trace of every row this computer inserts, even if it is deleted again. The trigger
    // writes in the transaction of the insert, so a rollback would wipe the trace as well: what is
    // counted here was really committed.
    db.exec(QStringLiteral("CREATE TABLE SCRITTE (TABELLA TEXT)"));
    db.exec(QStringLiteral("CREATE TRIGGER conta AFTER INSERT ON LOCKS WHEN NEW.LK_COMPUTER = 'CASSA1' "
                           "BEGIN INSERT INTO SCRITTE VALUES (NEW.LK_TABLE); END"));
    struct Modo
    {
        const char *cosa;
        std::function<void(frmLocked *)> annulla;
    };
    const Modo modi[] = {
        {"cmdAnnulla",
         [](frmLocked *w) { QTest::mouseClick(Controllo<vkMultiButton>(*w, "cmdAnnulla"), Qt::LeftButton); }},
        {"closing the window", [](frmLocked *w) { w->close(); }},
    };
    for (const Modo &m : modi) {
        SCOPED_TRACE(m.cosa);
        db.exec(QStringLiteral("DELETE FROM LOCKS"));
        db.exec(QStringLiteral("DELETE FROM SCRITTE"));
        // This insert fires the trigger too, which is why the checks on SCRITTE filter by table
        // name.
        rigaAltrui(kNoi, QStringLiteral("MARIO"), QStringLiteral("Quindaro"), clock.now());   // the program lock
        rigaAltrui(kAltro, QStringLiteral("LUIGI"), QStringLiteral("CLIENTI"), clock.now());
        QWidget chiede;
        chiede.show();
        // The clock is shared by both ways of cancelling, and the third pause is recognised by
        // this count.
        clock.attese = 0;
        std::vector<qint64> tesdocAllaPausa;
        clock.onWait = [&] {
            // The other computer keeps its lock fresh all along.
            db.exec(QStringLiteral("DELETE FROM LOCKS WHERE LK_COMPUTER = ?"), {kAltro});
            // With a new stamp at every pause the lease cannot run out, so cancelling is the only
            // way out of the wait.
            rigaAltrui(kAltro, QStringLiteral("LUIGI"), QStringLiteral("CLIENTI"), clock.now());
            tesdocAllaPausa.push_back(righe(kNoi, QStringLiteral("TESDOC")));
            EXPECT_FALSE(chiede.isEnabled());
            if (clock.attese == 3)
                m.annulla(finestraAttesa());
        };
        EXPECT_FALSE(LockTables(ctx, ctx.Conn, QStringLiteral("TESDOC|CLIENTI"), &chiede));
        EXPECT_EQ(clock.attese, 3);
        // One entry for each pause: TESDOC was free for the others all three times, although the
        // next check finds it inserted three times.
        EXPECT_EQ(tesdocAllaPausa, (std::vector<qint64>{0, 0, 0}));
        EXPECT_EQ(db.count(QStringLiteral("SCRITTE"), QStringLiteral("TABELLA = 'TESDOC'")), 3);
        EXPECT_EQ(db.count(QStringLiteral("SCRITTE"), QStringLiteral("TABELLA = 'CLIENTI'")), 0);
        // Nothing of this computer is left but the program lock.
        EXPECT_EQ(righe(kNoi), 1);
        // Cancelling gives back the tables of the list only. Deleting by computer name alone would
        // have taken this row too.
        EXPECT_EQ(righe(kNoi, QStringLiteral("Quindaro")), 1);
        EXPECT_TRUE(chiede.isEnabled());
        EXPECT_EQ(finestraAttesa(), nullptr);
    }
}

// The three inserts have to share one transaction, since each commit costs a write to disk and a
// separate one per table would also show others a half-taken list.
TEST_F(Locks, AListIsTakenWithOneWriteToDiskAndNoWindowWhenNothingWaits)
{
    SOLO_SUL_FILE("counts the commits on the file through an SQLite hook");
    setAppClock(&clock);
    // Another user of this computer holds one of the tables: no wait.
    rigaAltrui(kNoi, QStringLiteral("LUIGI"), QStringLiteral("CLIENTI"), clock.now());
    int commit = 0;
    // The hook belongs to this one connection, so the rows planted through db are not counted.
    sqlite3_commit_hook(
        ctx.Conn.handle(),
        [](void *n) {
            ++*static_cast<int *>(n);
            // Zero lets the commit go on; any other value would make SQLite turn it into a
            // rollback.
            return 0;
        },
        &commit);
    QWidget chiede;
    chiede.show();
    int cambiDiStato = 0;
    // Counts the changes instead of reading isEnabled() at the end: a window disabled and enabled
    // again would look untouched afterwards, but gives 2 here.
    struct Spia : QObject
    {
        int &n;
        explicit Spia(int &conta) : n(conta) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::EnabledChange)
                ++n;
            // False passes the event on, so the window behaves as it would without the filter.
            return false;
        }
    } spia(cambiDiStato);
    chiede.installEventFilter(&spia);
    EXPECT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("TESDOC|CLIENTI|ARTICOLI"), &chiede));
    // Taken off before the release below, whose own commit is not part of the count.
    sqlite3_commit_hook(ctx.Conn.handle(), nullptr, nullptr);
    EXPECT_EQ(commit, 1);
    EXPECT_EQ(clock.attese, 0);
    EXPECT_EQ(cambiDiStato, 0) << "the owner is blocked only for a wait";
    for (const char *t : {"TESDOC", "CLIENTI", "ARTICOLI"})
        EXPECT_EQ(db.count(QStringLiteral("LOCKS"), QStringLiteral("LK_COMPUTER = ? AND LK_USER = 'MARIO' AND LK_TABLE = ?"),
                           {kNoi, QString::fromLatin1(t)}),
                  1)
            << t;
    EXPECT_TRUE(RilasciaLocks(ctx, ctx.Conn));
    // LUIGI's row was planted under this computer's name as well, so zero means that it is gone
    // too.
    EXPECT_EQ(righe(kNoi), 0);
}

TEST_F(Locks, BusyDatabaseCountsAsNotTaken)
{
    SOLO_SUL_FILE("its fixture is an SQLite trigger or hook on the file");
    setAppClock(&clock);
    // Another workstation is saving: no lock statement can write meanwhile.
    DbConnection altra;
    ASSERT_TRUE(ShopDb::apri(altra, db.path()));
    // The transaction stays open over the next two calls and is closed only from inside the wait.
    ASSERT_TRUE(altra.begin());
    // The check purges expired rows first and so has to write. When it cannot, the answer is
    // "locked", which keeps the caller from going on without a lock.
    EXPECT_TRUE(IsLocked(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    EXPECT_FALSE(AcquisisciLock(ctx, ctx.Conn, QStringLiteral("CLIENTI")));

    clock.onWait = [&] {
        // The first and the second attempt meet the open transaction. It is committed during the
        // second pause, so the third attempt succeeds and two pauses are counted.
        if (clock.attese == 2)
            altra.commit();
    };
    EXPECT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    EXPECT_EQ(clock.attese, 2);
    EXPECT_EQ(righe(kNoi, QStringLiteral("CLIENTI")), 1);
    // A busy database is simply waited for; the user is asked only about other failures, as in the
    // next test.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Locks, FailedTestIsAskedAboutAndNeverCountsAsTaken)
{
    SOLO_SUL_FILE("its fixture is an SQLite trigger or hook on the file");
    // A LOCKS without the computer column: the purge runs, the test cannot.
    db.exec(QStringLiteral("DROP TABLE LOCKS"));
    db.exec(QStringLiteral("CREATE TABLE LOCKS (LK_USER TEXT, LK_TABLE TEXT, LK_U_MOD TEXT)"));
    // Retry runs the test again; Cancel gives up and nothing more is tried.
    MsgBoxRecorder::instance().queue({MsgBoxAnswer::kRetry, MsgBoxAnswer::kCancel, MsgBoxAnswer::kCancel});
    EXPECT_FALSE(AcquisisciLock(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    // The first question gets Retry, the second Cancel. The third queued answer is a spare: if the
    // insert were tried after the cancelled test, it would fail as well and the count would be 3.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);
    for (const MsgBoxRequest &r : MsgBoxRecorder::instance().shown()) {
        EXPECT_EQ(r.text, QStringLiteral("Errore nel blocco degli archivi: Istruzione non valida per il database\r\n"
                                         "Dettaglio: no such column: LK_COMPUTER (errore -2147467259)"));
        EXPECT_EQ(r.style, MsgBoxStyle::kRetryCancel);
        EXPECT_EQ(r.title, QStringLiteral("Quindaro"));
    }
    EXPECT_EQ(db.count(QStringLiteral("LOCKS")), 0);

    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
    // Cancelling the question does not make the table free: a test that could not be run answers
    // "locked".
    EXPECT_TRUE(IsLocked(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

// The answer depends on the error and on the button together. OK gives 2 for error 70, whose box
// has no other button, but 4 for 3046, where Cancel is the way to 2.
TEST_F(Locks, ErrorQuestions)
{
    struct Caso
    {
        long numero;
        int risposta;   // the button pressed
        // In these cases 4 goes with the buttons that try again and 2 with giving up.
        int atteso;
        QString testo;
        int stile;
    };
    const Caso casi[] = {
        {70, MsgBoxAnswer::kOk, 2, QStringLiteral("[MANCAPERMESSO]"), MsgBoxStyle::kOk},
        {3046, MsgBoxAnswer::kOk, 4, QStringLiteral("[RECORDIMPEGNATO]"), MsgBoxStyle::kOkCancel},
        {3046, MsgBoxAnswer::kCancel, 2, QStringLiteral("[RECORDIMPEGNATO]"), MsgBoxStyle::kOkCancel},
        {5, MsgBoxAnswer::kRetry, 4, QStringLiteral("Errore nel blocco degli archivi: guasto\r\nDettaglio: errore 5"),
         MsgBoxStyle::kRetryCancel},
        {5, MsgBoxAnswer::kCancel, 2, QStringLiteral("Errore nel blocco degli archivi: guasto\r\nDettaglio: errore 5"),
         MsgBoxStyle::kRetryCancel},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.numero);
        MsgBoxRecorder::instance().clear();
        MsgBoxRecorder::instance().queue(c.risposta);
        EXPECT_EQ(GestisciErroreLock(c.numero, QStringLiteral("guasto")), c.atteso);
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, c.testo);
        EXPECT_EQ(MsgBoxRecorder::instance().last().style, c.stile);
    }
}

// With a lease of 30 seconds, a lock taken at 0 and renewed at 25 is 10 seconds old at 35 and
// still holds; without the renewal it would be 35 seconds old and free.
TEST_F(Locks, HeldLocksAreRenewedAndExpiredOnesNotRevived)
{
    setAppClock(&clock);
    ASSERT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("CLIENTI|TESDOC")));
    // 25 seconds into a long save the lease is renewed: 35 seconds after the
    // lock was taken another computer still finds both tables held.
    clock.advance(25000);
    RinnovaLocks(ctx);
    clock.advance(10000);
    // This process asks under the other computer's name, because a computer's own rows do not
    // block it and the answer would be false either way.
    SetLockComputerName(kAltro);
    EXPECT_TRUE(IsLocked(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    EXPECT_TRUE(IsLocked(ctx, ctx.Conn, QStringLiteral("TESDOC")));
    SetLockComputerName(kNoi);

    // A released table is no longer renewed.
    ASSERT_TRUE(RilasciaLock(ctx, ctx.Conn, QStringLiteral("TESDOC")));
    // The row looks like one of ours but was not taken through the lock routines. Its stamp has to
    // stay 20 seconds old, so the renewal goes by the tables held and not by every row with this
    // computer's name.
    rigaAltrui(kNoi, QStringLiteral("MARIO"), QStringLiteral("TESDOC"), clock.now().addSecs(-20));
    RinnovaLocks(ctx);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT LK_U_MOD FROM LOCKS WHERE LK_TABLE = 'TESDOC'")).toString(),
              clock.now().addSecs(-20).toString(QLatin1String(DbTypes::kDateTimeFormat)));

    // A row that expired and was purged elsewhere is not written again:
    // the table may be someone else's by now.
    clock.advance(31000);
    // CLIENTI was last renewed by the call above, 31 seconds ago. Asking as the other computer
    // purges the row, and the renewal that follows must update nothing rather than insert it
    // again.
    SetLockComputerName(kAltro);
    EXPECT_FALSE(IsLocked(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    SetLockComputerName(kNoi);
    RinnovaLocks(ctx);
    EXPECT_EQ(righe(kNoi), 0);
}

// Two real processes on the same file: the peer runs as the computer CASSA2.
class LocksTraProcessi : public Locks
{
protected:
    // Several tests end while the peer would still hold its table for many seconds. It is stopped
    // before the base class goes on, so that no second process is left writing to the database.
    void TearDown() override
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
        }
        Locks::TearDown();
    }

    void avvia(const QStringList &args) { avviaProgramma(peer, QStringList{QStringLiteral("--computer"), kAltro} + args); }
    // A peer on this same computer, under its real name.
    void avviaProgramma(QProcess &p, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // Only the error channel goes through to the test's own output. Standard output stays with
        // QProcess, because attendi reads the peer's messages from it.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(QUINDARO_LOCKPEER), QStringList{QStringLiteral("--db"), ShopDb::perPeer(db.path())} + args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    bool finito(int ms = 10000)
    {
        // The state is looked at first because waitForFinished answers false for a process that
        // has already ended.
        return peer.state() == QProcess::NotRunning || peer.waitForFinished(ms);
    }
    // Waits for the peer's next line starting with `cosa`; answers its time.
    qint64 attendi(const QByteArray &cosa, int ms = 10000) { return attendi(peer, cosa, ms); }
    // Reads line by line up to the first one that starts with the given word and answers the
    // number behind it. Lines passed on the way are used up, so a test has to ask for the messages
    // in the order in which the peer writes them.
    qint64 attendi(QProcess &peer, const QByteArray &cosa, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (peer.canReadLine()) {
                const QByteArray line = peer.readLine().trimmed();
                righePeer << line;
                if (line.startsWith(cosa))
                    return line.mid(cosa.size()).trimmed().toLongLong();
            }
            // A peer that has ended may still have lines in the buffer, so its end counts as a
            // failure only once they are read.
            if (t.elapsed() > ms || (peer.state() == QProcess::NotRunning && !peer.canReadLine())) {
                ADD_FAILURE() << "peer never said " << cosa.constData();
                return 0;
            }
            peer.waitForReadyRead(100);
        }
    }

    QProcess peer;
    QList<QByteArray> righePeer;
};

// In milliseconds of real time. Each side is told separately, this process by SetLockLeaseMs and
// the peer by --lease, and both need the same value.
constexpr int kLeaseBreve = 1000;

TEST_F(LocksTraProcessi, AbandonedLockIsTakenAfterItsLease)
{
    SetLockLeaseMs(kLeaseBreve);
    avvia({QStringLiteral("--tables"), QStringLiteral("CLIENTI"), QStringLiteral("--lease"), QString::number(kLeaseBreve),
           QStringLiteral("--abandon")});
    attendi("LOCKED");
    ASSERT_TRUE(finito());
    // The peer has ended and its row is still there: only the lease can free the table now.
    ASSERT_EQ(righe(kAltro, QStringLiteral("CLIENTI")), 1);

    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    EXPECT_GE(t.elapsed(), 700);    // waited at least one pass
    // Two passes of 0,8 seconds already cover the whole lease of 1 second; the rest is room for a
    // slow machine.
    EXPECT_LE(t.elapsed(), 4000);
    EXPECT_EQ(righe(kAltro), 0);
    EXPECT_EQ(righe(kNoi, QStringLiteral("CLIENTI")), 1);
    RilasciaLocks(ctx, ctx.Conn);
}

TEST_F(LocksTraProcessi, RenewedLockHoldsPastItsLeaseUntilReleased)
{
    SetLockLeaseMs(kLeaseBreve);
    avvia({QStringLiteral("--tables"), QStringLiteral("CLIENTI"), QStringLiteral("--lease"), QString::number(kLeaseBreve),
           QStringLiteral("--hold"), QStringLiteral("3000")});
    const qint64 preso = attendi("LOCKED");
    // Well past the peer's lease, its row is still there at every check.
    QElapsedTimer t;
    t.start();
    // 2300 ms is more than two leases of 1000, so only renewals can explain a row that still
    // holds. It also ends well before the peer's 3000 ms are over.
    while (t.elapsed() < 2300) {
        EXPECT_TRUE(IsLocked(ctx, ctx.Conn, QStringLiteral("CLIENTI")))
            << "free after " << QDateTime::currentMSecsSinceEpoch() - preso << " ms";
        QTest::qWait(200);
    }
    EXPECT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    // Taken after the call has returned, and comparable with the peer's times because both
    // processes read the clock of the same machine.
    const qint64 nostro = QDateTime::currentMSecsSinceEpoch();
    // The peer had started releasing before this process got the table.
    EXPECT_GE(nostro, attendi("RELEASING"));
    EXPECT_TRUE(finito());
    EXPECT_EQ(peer.exitCode(), 0);
    RilasciaLocks(ctx, ctx.Conn);
}

TEST_F(LocksTraProcessi, CancelWhileWaitingLeavesNothingBehind)
{
    SetLockLeaseMs(kLeaseBreve);
    avvia({QStringLiteral("--tables"), QStringLiteral("CLIENTI"), QStringLiteral("--lease"), QString::number(kLeaseBreve),
           QStringLiteral("--hold"), QStringLiteral("20000")});
    attendi("LOCKED");
    // The click has to come from a timer because LockTables keeps this thread until it returns.
    // After 1500 ms the first pass of 0,8 seconds is over and the lock window is open.
    QTimer::singleShot(1500, [] {
        if (frmLocked *w = finestraAttesa())
            QTest::mouseClick(Controllo<vkMultiButton>(*w, "cmdAnnulla"), Qt::LeftButton);
    });
    EXPECT_FALSE(LockTables(ctx, ctx.Conn, QStringLiteral("TESDOC|CLIENTI")));
    EXPECT_EQ(righe(kNoi), 0);
    EXPECT_EQ(righe(kAltro, QStringLiteral("CLIENTI")), 1);
}

TEST_F(LocksTraProcessi, NeverBothHoldTheSameTable)
{
    // Both start taking the same table at once, three times each, holding it
    // a little; the times each side held it never overlap.
    constexpr int kGiri = 3, kTieni = 200, kPausa = 100;
    avvia({QStringLiteral("--tables"), QStringLiteral("ARTICOLI"), QStringLiteral("--hold"), QString::number(kTieni),
           QStringLiteral("--rounds"), QString::number(kGiri), QStringLiteral("--pause"), QString::number(kPausa)});
    std::vector<std::pair<qint64, qint64>> tenute;
    for (int i = 0; i < kGiri; ++i) {
        ASSERT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("ARTICOLI")));
        // Both times are read while the table is held, after taking it and before releasing it.
        // The noted span is thus never longer than the real one and cannot show an overlap that
        // did not happen.
        const qint64 da = QDateTime::currentMSecsSinceEpoch();
        QTest::qWait(kTieni);
        const qint64 a = QDateTime::currentMSecsSinceEpoch();
        RilasciaLocks(ctx, ctx.Conn);
        tenute.push_back({da, a});
        QTest::qWait(kPausa);
    }
    // The peer has been working alongside the loop above; its messages waited in the buffer of
    // QProcess and are read only now.
    for (int i = 0; i < kGiri; ++i) {
        const qint64 da = attendi("LOCKED");
        const qint64 a = attendi("RELEASING");
        tenute.push_back({da, a});
    }
    ASSERT_TRUE(finito());
    // Sorted by start, it is enough to compare neighbours: if each span begins no earlier than the
    // one before it ended, no two of the six overlap.
    std::sort(tenute.begin(), tenute.end());
    for (size_t i = 1; i < tenute.size(); ++i)
        EXPECT_GE(tenute[i].first, tenute[i - 1].second) << "held by both at " << tenute[i].first;
}

QString questoComputer() { return QSysInfo::machineHostName().toUpper(); }

// Builds the name by which another program of this computer signs its rows, host and process id,
// as in PC1:4711. It needs the process to be running, since QProcess knows its id only then.
QString nomeDi(const QProcess &p) { return questoComputer() + QLatin1Char(':') + QString::number(p.processId()); }

TEST_F(LocksTraProcessi, TwoProgramsOfOneComputerExcludeEachOther)
{
    // Both under the computer's real name, as two users or a second start.
    SetLockComputerName(QString());
    EXPECT_EQ(NomeComputer(), questoComputer() + QLatin1Char(':') + QString::number(QCoreApplication::applicationPid()));
    EXPECT_LE(NomeComputer().size(), kLunghezzaComputer);
    // Started without --computer, so the peer uses its real name. It differs from ours only in the
    // process id, and that has to be enough to make its rows block us.
    avviaProgramma(peer, {QStringLiteral("--tables"), QStringLiteral("ARTICOLI"), QStringLiteral("--hold"),
                          QStringLiteral("20000")});
    attendi("LOCKED");
    EXPECT_EQ(righe(nomeDi(peer), QStringLiteral("ARTICOLI")), 1);

    EXPECT_TRUE(IsLocked(ctx, ctx.Conn, QStringLiteral("ARTICOLI")));
    EXPECT_FALSE(AcquisisciLock(ctx, ctx.Conn, QStringLiteral("ARTICOLI")));
    EXPECT_EQ(righe(NomeComputer()), 0);
    // Another table is free, and the peer's release leaves ours alone.
    EXPECT_TRUE(AcquisisciLock(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    EXPECT_TRUE(IsLocked(ctx, ctx.Conn, QStringLiteral("ARTICOLI")));
    EXPECT_EQ(righe(NomeComputer(), QStringLiteral("CLIENTI")), 1);
    RilasciaLocks(ctx, ctx.Conn);
}

TEST_F(LocksTraProcessi, ShutdownTakesThisProgramsRowsAndThoseOfStoppedProgramsOfThisComputer)
{
    SetLockComputerName(QString());
    // A program of this computer that ended holding MAGAZZINO, one that
    // runs and holds TESDOC, an older program of this computer (the plain
    // name) and another computer.
    QProcess fermo;
    avviaProgramma(fermo, {QStringLiteral("--tables"), QStringLiteral("MAGAZZINO"), QStringLiteral("--abandon")});
    attendi(fermo, "LOCKED");
    ASSERT_TRUE(fermo.waitForFinished(10000));
    const QString nomeFermo = nomeDi(fermo);
    avviaProgramma(peer, {QStringLiteral("--tables"), QStringLiteral("TESDOC"), QStringLiteral("--hold"),
                          QStringLiteral("20000")});
    attendi("LOCKED");
    // Fresh stamps, so that neither of the two rows below can disappear merely because its lease
    // ran out.
    const QDateTime adesso = QDateTime::currentDateTime();
    rigaAltrui(questoComputer(), QStringLiteral("LUIGI"), QStringLiteral("INVENTARIO"), adesso);
    rigaAltrui(kAltro, QStringLiteral("LUIGI"), QStringLiteral("CAUSALI"), adesso);
    ASSERT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("CLIENTI")));
    // The older program's row is another program's: it holds its table.
    EXPECT_TRUE(IsLocked(ctx, ctx.Conn, QStringLiteral("INVENTARIO")));

    EXPECT_TRUE(RilasciaTuttiLocks(ctx, ctx.Conn));
    EXPECT_EQ(righe(NomeComputer()), 0);
    EXPECT_EQ(righe(nomeFermo), 0);
    EXPECT_EQ(righe(nomeDi(peer), QStringLiteral("TESDOC")), 1);
    // The plain host name carries no process id, so the row cannot be put down to a stopped
    // program and has to stay.
    EXPECT_EQ(righe(questoComputer(), QStringLiteral("INVENTARIO")), 1);
    EXPECT_EQ(righe(kAltro, QStringLiteral("CAUSALI")), 1);
}

} // namespace
