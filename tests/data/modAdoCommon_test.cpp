// The database access layer: the locked-record rule against a second real
// connection, the exclusive-open question, the messages of every failure,
// the transaction routines and the connection kinds.
#include "data/modAdoCommon.h"

#include "data/SqlTranslator.h"

#include "platform/Clock.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks what the access routines return, which boxes they show and how long they wait when the
// database is free, locked or unusable. In the lock tests a second DbConnection holds the real
// file while the routine is called through ctx. Boxes go to MsgBoxRecorder, which replies from a
// queue filled before the call, and pauses go to a ManualClock that only adds them up. Box counts
// and waited time run on through a test, so later expectations include the earlier calls. The
// silent flag in ctx also lasts from one call to the next.
const QString kCrLf = QStringLiteral("\r\n");
const QString kBloccato =
    QStringLiteral("Record bloccato da un'altro utente. Attendere e ritentare oppure annullare ed uscire.");
// 32 for the question icon plus 5 for the Retry and Cancel buttons, in the numbering of Visual
// Basic's MsgBox.
constexpr int kQuestionRetryCancel = 37;

// A shop database, the program's context on it and a clock that makes the
// 5-second pauses instant.
class AccessLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock goes in before the database is opened, so a pause during the opening would be
        // counted and not waited out.
        setAppClock(&clock);
        ASSERT_TRUE(ctx.Conn.open(db.path()));
    }

    // Answers boxes through the recorder, first running `onBox` with the
    // number of the box (1-based) and the time the clock has waited so far.
    void onEveryBox(std::function<void(int index)> onBox)
    {
        // The handler outlives this call, so it keeps its own copy of onBox. The time is stored
        // before onBox runs, which makes the size of the list the number of the current box: 1 at
        // the first. onBox runs before the answer is given, so what it changes is in force when a
        // Retry is carried out.
        SetMsgBoxHandler([this, onBox](const MsgBoxRequest &r) {
            waitedAtBox.push_back(clock.waitedMs());
            onBox(int(waitedAtBox.size()));
            return MsgBoxRecorder::instance().answer(r);
        });
    }

    // Declared before ctx and so destroyed after it: the connection in ctx goes before the shop
    // database it is open on.
    ShopDb db;
    AppContext ctx;
    ManualClock clock;
    std::vector<qint64> waitedAtBox;
};

TEST_F(AccessLayer, LockedRecordTwoAutomaticRetriesThenTheQuestion)
{
    DbConnection holder;
    ASSERT_TRUE(holder.open(db.path()));
    // With SQLite's rollback journal, BEGIN EXCLUSIVE keeps other connections from reading as well
    // as writing, so even a SELECT meets the lock.
    ASSERT_TRUE(holder.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    onEveryBox([](int) {});

    // Retry at the first question gives two more automatic attempts; Cancel ends it.
    MsgBoxRecorder::instance().queue({MsgBoxAnswer::kRetry, MsgBoxAnswer::kCancel});
    Recordset rs;
    EXPECT_FALSE(ApriRecordset(ctx, rs, QStringLiteral("SELECT count(*) FROM sqlite_master")));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);
    for (const MsgBoxRequest &r : MsgBoxRecorder::instance().shown()) {
        EXPECT_EQ(r.text, kBloccato);
        EXPECT_EQ(r.style, kQuestionRetryCancel);
        EXPECT_EQ(r.title, QStringLiteral("Quindaro"));
    }
    // Two pauses of 5 seconds come before the first question, at 10000 ms, and Retry starts two
    // more, which bring the second question to 20000. Cancel then ends the call with no further
    // pause.
    EXPECT_EQ(waitedAtBox, (std::vector<qint64>{10000, 20000}));
    EXPECT_EQ(clock.waitedMs(), 20000);
    EXPECT_TRUE(ctx.Conn.errors().empty());
    EXPECT_FALSE(rs.isOpen());
}

TEST_F(AccessLayer, LockedRecordRetrySucceedsOnceTheLockIsGone)
{
    DbConnection holder;
    ASSERT_TRUE(holder.open(db.path()));
    ASSERT_TRUE(holder.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    // The other workstation finishes while the user reads the question.
    onEveryBox([&holder](int) { holder.rollback(); });
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kRetry);

    Recordset rs;
    ASSERT_TRUE(ApriRecordset(ctx, rs, QStringLiteral("SELECT count(*) AS n FROM sqlite_master")));
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    // The rollback happens while the first box is up, so the attempt that follows Retry succeeds
    // and adds no pause to the first two.
    EXPECT_EQ(clock.waitedMs(), 10000);
    // The read has to end first: an open recordset could keep a shared lock, and the second BEGIN
    // EXCLUSIVE would be refused.
    rs.close();

    // Statements without rows follow the same rule.
    ASSERT_TRUE(holder.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    // The handler set above is still in place and lifts this lock too, at the second box.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kRetry);
    EXPECT_TRUE(EseguiComando(ctx, QStringLiteral("CREATE TABLE PROVA_BLOCCO (a INTEGER)")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
    EXPECT_TRUE(ctx.Conn.hasTable(QStringLiteral("PROVA_BLOCCO")));
}

TEST_F(AccessLayer, LockedRecordSilentGivesUpAfterTenSeconds)
{
    DbConnection holder;
    ASSERT_TRUE(holder.open(db.path()));
    ASSERT_TRUE(holder.execute(QStringLiteral("BEGIN EXCLUSIVE")));

    Recordset rs;
    EXPECT_FALSE(ApriRecordset(ctx, rs, QStringLiteral("SELECT count(*) FROM sqlite_master"), {},
                               Recordset::Cursor::ForwardOnly, true));
    // The flag stays set after the call that asked for silence; routines without a silent
    // parameter, such as AdoMsg, go by it.
    EXPECT_TRUE(ctx.AdoSilenzioso);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    // Silence leaves out the question, not the two automatic pauses.
    EXPECT_EQ(clock.waitedMs(), 10000);
    EXPECT_TRUE(ctx.Conn.errors().empty());

    EXPECT_FALSE(EseguiComando(ctx, QStringLiteral("CREATE TABLE PROVA_BLOCCO (a INTEGER)"), {}, true));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(clock.waitedMs(), 20000);

    // The next call that is not silent shows its boxes again.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
    // The silent argument is not passed here, and its default turns the flag off again.
    EXPECT_FALSE(ApriRecordset(ctx, rs, QStringLiteral("SELECT count(*) FROM sqlite_master")));
    EXPECT_FALSE(ctx.AdoSilenzioso);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

TEST_F(AccessLayer, FailureMessagesOfRecordsetsAndCommands)
{
    // A query that does not compile: the plain error with the query under it.
    Recordset rs;
    const QString sql = QStringLiteral("SELECT * FROM TABELLA_INESISTENTE WHERE x = ?");
    EXPECT_FALSE(ApriRecordset(ctx, rs, sql, {1}));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    const QString text = MsgBoxRecorder::instance().last().text;
    // The Italian text first; the engine's words and the number only as detail.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Errore: Istruzione non valida per il database\r\nDettaglio: no such table: "
                                               "TABELLA_INESISTENTE (errore -2147217900)")))
        << text.toStdString();
    // The statement is shown as written, with its ? and not the value 1 that was bound to it.
    EXPECT_TRUE(text.endsWith(kCrLf + QStringLiteral("Recordset: ") + sql)) << text.toStdString();
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, 48);
    EXPECT_TRUE(ctx.Conn.errors().empty());

    // A failure of the engine itself lists its errors with Abort, Retry and
    // Ignore, and the call fails whatever is pressed.
    ASSERT_TRUE(EseguiComando(ctx, QStringLiteral("CREATE TABLE PROVA_CHIAVE (a INTEGER PRIMARY KEY)")));
    ASSERT_TRUE(EseguiComando(ctx, QStringLiteral("INSERT INTO PROVA_CHIAVE VALUES (1)")));
    // Were Retry to run the insert again, it would fail again and show one more box. The count of
    // 2, this box and the one of the missing table, shows that it does not.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kRetry);
    EXPECT_FALSE(EseguiComando(ctx, QStringLiteral("INSERT INTO PROVA_CHIAVE VALUES (1)")));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);
    const MsgBoxRequest &box = MsgBoxRecorder::instance().last();
    EXPECT_EQ(box.style, MsgBoxStyle::kAbortRetryIgnore);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Si sono verificati i seguenti errori ADO:") + kCrLf))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral(" - Il valore esiste già: la tabella non ammette doppioni. "
                                                 "Dettaglio: UNIQUE constraint failed: PROVA_CHIAVE.a\r\n")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(kCrLf));
    EXPECT_TRUE(ctx.Conn.errors().empty());
    EXPECT_EQ(clock.waitedMs(), 0);   // no lock, no pause

    // A closed connection.
    DbConnection closed;
    EXPECT_FALSE(ApriRecordset(ctx, rs, QStringLiteral("SELECT 1"), {}, Recordset::Cursor::ForwardOnly, false, &closed));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(
        QStringLiteral("Errore: Connessione chiusa\r\nDettaglio: errore 3704")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral("\r\nRecordset: SELECT 1")));

    // Silent: nothing shown, still False.
    EXPECT_FALSE(ApriRecordset(ctx, rs, sql, {1}, Recordset::Cursor::ForwardOnly, true));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 3);
}

TEST_F(AccessLayer, ShowAdoErrorsListsEveryErrorAndKeepsThem)
{
    DbConnection conn;
    conn.recordError(DbFailure::Locked, 5, QStringLiteral("database is locked"));
    conn.recordError(DbFailure::CannotOpen, 14, QStringLiteral("File non trovato"));
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
    EXPECT_EQ(ShowAdoErrors(ctx, conn, QStringLiteral("Fine."), MsgBoxStyle::kOkCancel), MsgBoxAnswer::kCancel);
    // SQLite's 5 is shown as 3260 because the failure is recorded as Locked, while 14 keeps its
    // own number. The text handed in by the caller follows the list.
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Si sono verificati i seguenti errori ADO:\r\n3260 - database is locked\r\n"
                             "14 - File non trovato\r\nFine."));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kOkCancel);
    // Showing the errors does not clear them. ApriRecordset and EseguiComando leave an empty list
    // after a failure, but that is not done by this routine.
    EXPECT_EQ(conn.errors().size(), 2u);

    // AdoMsg answers OK without a box while silent.
    ctx.AdoSilenzioso = true;
    // kOk comes back even for a Yes/No box, so a caller that tests for Yes takes its other branch
    // while silent.
    EXPECT_EQ(AdoMsg(ctx, QStringLiteral("x"), MsgBoxStyle::kYesNo), MsgBoxAnswer::kOk);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
}

TEST_F(AccessLayer, OpeningAForeignOrMissingFile)
{
    const QString foreign = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("estraneo"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    DbConnection conn;
    EXPECT_FALSE(ApriConnessione(ctx, conn, foreign, int(TipoConnessione::Database)));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kOk);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(
        QStringLiteral("Si sono verificati i seguenti errori ADO:") + kCrLf + QStringLiteral("26 - ")))
        << MsgBoxRecorder::instance().last().text.toStdString();
    // After a failure the connection is closed and its errors are gone, so the same object serves
    // for the next two attempts.
    EXPECT_FALSE(conn.isOpen());
    EXPECT_TRUE(conn.errors().empty());

    const QString missing = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("mancante"));
    EXPECT_FALSE(ApriConnessione(ctx, conn, missing, int(TipoConnessione::Database)));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(missing));
    EXPECT_FALSE(conn.isOpen());
    EXPECT_FALSE(QFile::exists(missing));   // opening never creates the file

    EXPECT_TRUE(ApriConnessione(ctx, conn, db.path(), int(TipoConnessione::Database)));
    EXPECT_TRUE(conn.isOpen());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
}

TEST_F(AccessLayer, FileOpenedExclusivelyElsewhere)
{
    // After its first write a connection in exclusive locking mode keeps the
    // file to itself until it closes.
    auto holdExclusively = [this](DbConnection &holder, const QString &table) {
        ASSERT_TRUE(holder.open(db.path()));
        ASSERT_TRUE(holder.execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        // The table name is a parameter because the first table stays in the file, and a second
        // CREATE TABLE of the same name would fail.
        ASSERT_TRUE(holder.execute(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (a INTEGER)")));
    };
    const QString question = QStringLiteral("Il file ") + db.path()
        + QStringLiteral(" è già aperto in modo esclusivo da un'altro utente.\r\n"
                         "Attendere e riprovare oppure annullare l'operazione.");
    ctx.Conn.close();
    db.conn().close();

    // Retry asks again while the file is held, and opens once it is free.
    DbConnection holder;
    holdExclusively(holder, QStringLiteral("PROVA_ESCLUSIVA"));
    // The first box leaves the holder in place, so Retry meets the same question; the second
    // closes it before Retry is answered, and the next attempt opens the file.
    onEveryBox([&holder](int index) {
        if (index == 2)
            holder.close();
    });
    MsgBoxRecorder::instance().queue({MsgBoxAnswer::kRetry, MsgBoxAnswer::kRetry});
    DbConnection conn;
    EXPECT_TRUE(ApriConnessione(ctx, conn, db.path(), int(TipoConnessione::Database)));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);
    EXPECT_EQ(MsgBoxRecorder::instance().shown()[0].text, question);
    EXPECT_EQ(MsgBoxRecorder::instance().shown()[0].style, MsgBoxStyle::kRetryCancel);
    EXPECT_TRUE(conn.hasTable(QStringLiteral("PROVA_ESCLUSIVA")));
    EXPECT_EQ(clock.waitedMs(), 0);   // the user decides, no automatic pause
    conn.close();

    // Cancel gives up with the errors cleared.
    DbConnection holder2;
    holdExclusively(holder2, QStringLiteral("PROVA_ESCLUSIVA_2"));
    // The handler above is still installed, but this is its third box, so it closes nothing and
    // Cancel finds the file still held.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kCancel);
    EXPECT_FALSE(ApriConnessione(ctx, conn, db.path(), int(TipoConnessione::Database)));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 3);
    EXPECT_FALSE(conn.isOpen());
    EXPECT_TRUE(conn.errors().empty());

    // Silent: no box, False.
    EXPECT_FALSE(ApriConnessione(ctx, conn, db.path(), int(TipoConnessione::Database), QString(), QString(), false,
                                 QString(), true));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 3);
}

TEST_F(AccessLayer, TransactionRoutines)
{
    // use False: nothing happens.
    EXPECT_TRUE(IniziaTransazione(ctx, ctx.Conn, false));
    EXPECT_FALSE(ctx.Conn.inTransaction());
    // Without a transaction this succeeds only because the last argument is false; the same call
    // with true is refused further down.
    EXPECT_TRUE(ConfermaTransazione(ctx, ctx.Conn, false));
    EXPECT_TRUE(AnnullaTransazione(ctx, ctx.Conn, false));

    EXPECT_TRUE(IniziaTransazione(ctx, ctx.Conn, true));
    EXPECT_TRUE(ctx.Conn.inTransaction());
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("CREATE TABLE PROVA_TX (a INTEGER)")));
    // SQLite rolls back a CREATE TABLE like any other change, so the missing table proves that the
    // rollback reached the engine.
    EXPECT_TRUE(AnnullaTransazione(ctx, ctx.Conn, true));
    EXPECT_FALSE(ctx.Conn.hasTable(QStringLiteral("PROVA_TX")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A commit with no transaction open is refused and reported.
    EXPECT_FALSE(ConfermaTransazione(ctx, ctx.Conn, true));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(QStringLiteral("Errore: Istruzione non valida")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("\r\nDettaglio: ")));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, 48);
    EXPECT_TRUE(ctx.Conn.errors().empty());

    // A begin that meets another workstation's write is reported as a failure of the engine.
    DbConnection holder;
    ASSERT_TRUE(holder.open(db.path()));
    // BEGIN IMMEDIATE takes the write lock and still lets others read. That this is enough to
    // refuse IniziaTransazione means the routine asks for the write lock at its begin and not at
    // the first change.
    ASSERT_TRUE(holder.execute(QStringLiteral("BEGIN IMMEDIATE")));
    EXPECT_FALSE(IniziaTransazione(ctx, ctx.Conn, true));
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore: Dati bloccati da un altro utente\r\nDettaglio: database is locked (errore -2147467259)"));

    // The routines keep the silent flag the last open left.
    ctx.AdoSilenzioso = true;
    // With no transaction open the rollback fails and returns False; the flag set by hand
    // suppresses the box, and the count stays at the two shown before.
    EXPECT_FALSE(AnnullaTransazione(ctx, ctx.Conn, true));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
}

TEST_F(AccessLayer, ConnectionKinds)
{
    DbConnection conn;
    // Outside 0-4: True, nothing done.
    EXPECT_TRUE(ApriConnessione(ctx, conn, db.path(), 7));
    // 7 and -1 try both sides of the range. True does not mean open here: a caller that needs a
    // connection has to ask isOpen().
    EXPECT_TRUE(ApriConnessione(ctx, conn, db.path(), -1));
    EXPECT_FALSE(conn.isOpen());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A database server that is not there (no server listens in that folder).
    EXPECT_FALSE(ApriConnessione(ctx, conn, QStringLiteral("negozio"), int(TipoConnessione::SqlServer),
                                 QStringLiteral("sa"), QStringLiteral("segreta"), false, TestEnv::dataFolder()));
    // A host given as an absolute path is a socket folder to PostgreSQL's client library, so the
    // attempt fails without touching the network.
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Server inesistente od accesso negato"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, 48);

    // A workbook with no reader registered.
    RegistraLettoreOrigine(TipoConnessione::Excel97, LettoreOrigine());
    // The empty LettoreOrigine registered above takes away whatever reader the kind had, so the
    // result does not depend on what ran earlier.
    EXPECT_FALSE(ApriConnessione(ctx, conn, QStringLiteral("/tmp/listino.xls"), int(TipoConnessione::Excel97)));
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore: Lettura di questo tipo di file non disponibile\r\nDettaglio: errore 3706"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);

    // A registered reader loads the source into the connection.
    QString seenPath, seenSeparator;
    bool seenHeader = true;
    RegistraLettoreOrigine(TipoConnessione::TestoDelimitato,
        [&](DbConnection &c, const QString &path, bool header, const QString &separator, QString &error) {
            seenPath = path;
            seenHeader = header;
            seenSeparator = separator;
            if (path.endsWith(QLatin1String("rotto.txt"))) {
                error = QStringLiteral("Riga 3 illeggibile");
                return false;
            }
            return c.execute(QStringLiteral("CREATE TABLE [listino.txt] (codice TEXT)"));
        });
    // The arguments go by position: of the last three, kModeCondivisa is the mode, false the
    // header and the semicolon the separator.
    EXPECT_TRUE(ApriConnessione(ctx, conn, QStringLiteral("/tmp/listino.txt"), int(TipoConnessione::TestoDelimitato),
                                QString(), QString(), false, QString(), false, kModeCondivisa, false,
                                QStringLiteral(";")));
    EXPECT_EQ(seenPath, QStringLiteral("/tmp/listino.txt"));
    EXPECT_FALSE(seenHeader);
    EXPECT_EQ(seenSeparator, QStringLiteral(";"));
    EXPECT_TRUE(conn.hasTable(QStringLiteral("listino.txt")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);

    EXPECT_FALSE(ApriConnessione(ctx, conn, QStringLiteral("/tmp/rotto.txt"), int(TipoConnessione::TestoDelimitato)));
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore: Riga 3 illeggibile\r\nDettaglio: errore -2147467259"));
    // conn was open from the previous load; the failed call leaves it closed rather than on the
    // old table.
    EXPECT_FALSE(conn.isOpen());
    // The reader refers to local variables of this test, so it has to be taken out before they go.
    // The checks after its registration are EXPECTs, which do not return early and skip this line.
    RegistraLettoreOrigine(TipoConnessione::TestoDelimitato, LettoreOrigine());
}

TEST(StringaConnessione, FormsOfEveryKind)
{
    struct Caso { TipoConnessione kind; QString source, password, server; bool trusted, header; QString expected; };
    // Spaces, capitals and the form of HDR (No for Excel97, NO for Excel2007) are part of the
    // expected text. A password appears as ***, and for delimited text the data source is the
    // folder: C:\Listini\l.txt gives C:\Listini\.
    const Caso casi[] = {
        {TipoConnessione::Database, QStringLiteral("C:\\Negozio\\quindaro"), QString(), QString(), false, true,
         QStringLiteral("Provider = Microsoft.Jet.OLEDB.4.0;data source=C:\\Negozio\\quindaro")},
        {TipoConnessione::Database, QStringLiteral("C:\\Negozio\\quindaro"), QStringLiteral("segreta"), QString(), false, true,
         QStringLiteral("provider=Microsoft.Jet.OLEDB.4.0;data source=C:\\Negozio\\quindaro;Jet OLEDB:Database Password=***")},
        {TipoConnessione::SqlServer, QStringLiteral("negozio"), QString(), QStringLiteral("srv"), true, true,
         QStringLiteral("provider=SQLOLEDB;Network=dbmssocn;data source=srv;initial catalog=negozio;trusted_connection=yes")},
        {TipoConnessione::SqlServer, QStringLiteral("negozio"), QString(), QStringLiteral("srv"), false, true,
         QStringLiteral("provider=SQLOLEDB;Network=dbmssocn;data source=srv;initial catalog=negozio")},
        {TipoConnessione::Excel97, QStringLiteral("C:\\a.xls"), QString(), QString(), false, true,
         QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\a.xls; Extended Properties=\"Excel 8.0;HDR=Yes;IMEX=1\"")},
        {TipoConnessione::Excel97, QStringLiteral("C:\\a.xls"), QString(), QString(), false, false,
         QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\a.xls; Extended Properties=\"Excel 8.0;HDR=No;IMEX=1\"")},
        {TipoConnessione::Excel2007, QStringLiteral("C:\\a.xlsx"), QString(), QString(), false, false,
         QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\a.xlsx; Extended Properties=\"Excel 12.0 Xml;HDR=NO;IMEX=1\"")},
        {TipoConnessione::TestoDelimitato, QStringLiteral("C:\\Listini\\l.txt"), QString(), QString(), false, true,
         QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\Listini\\;Extended Properties=\"Text;HDR=YES\"")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(StringaConnessione(c.kind, c.source, c.password, c.server, c.trusted, c.header), c.expected);
    }
}

TEST(PausaSecondi, LetsPendingEventsRunEvenForNoTime)
{
    // A zero timer fires only when the event loop runs, so ran turns true only if the pause
    // processes events even with nothing to wait for.
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    PausaSecondi(0);
    EXPECT_TRUE(ran);

    // Two seconds before midnight plus five gives 00:00:03 of the next day: the end of the pause
    // has to be worked out with the date, not with the time of day alone.
    ManualClock clock(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 58)));
    setAppClock(&clock);
    PausaSecondi(5);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 1, 16), QTime(0, 0, 3)));
}

} // namespace

TEST_F(AccessLayer, ExistenceCheckReadsOneRowAndTellsAFailure)
{
    ASSERT_TRUE(EseguiComando(ctx, QStringLiteral("CREATE TABLE PROVA_ESISTE (a INTEGER)")));
    // The value 2 is there twice: several matching rows still count as one yes.
    ASSERT_TRUE(EseguiComando(ctx, QStringLiteral("INSERT INTO PROVA_ESISTE VALUES (1), (2), (2)")));
    struct Caso { int valore; bool atteso; };
    for (const Caso &c : {Caso{1, true}, Caso{2, true}, Caso{3, false}}) {
        SCOPED_TRACE(c.valore);
        // Starts as the opposite of the expected answer, so a call that leaves it alone fails the
        // check.
        bool esiste = !c.atteso;
        EXPECT_TRUE(EsisteRecord(ctx, QStringLiteral("SELECT a FROM PROVA_ESISTE WHERE a = ?"), {c.valore}, esiste));
        EXPECT_EQ(esiste, c.atteso);
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // A query that cannot run: told as any recordset's failure, and no row.
    bool esiste = true;
    // The return value tells whether the query ran, esiste whether a row was found; a failed query
    // has to reset the true that esiste starts with.
    EXPECT_FALSE(EsisteRecord(ctx, QStringLiteral("SELECT a FROM NON_CE WHERE a = ?"), {1}, esiste));
    EXPECT_FALSE(esiste);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(QStringLiteral("Errore: Istruzione non valida")));
    EXPECT_TRUE(ctx.Conn.errors().empty());
}

TEST_F(AccessLayer, ServerKindOpensTheServersDatabaseOrTellsWhyNot)
{
    if (!ServerDb::disponibile())
        GTEST_SKIP() << "no test server in this run (QUINDARO_PG_HOST)";
    const DbServerParams p = ServerDb::nuovo();
    const QString server = p.host + QStringLiteral(":") + QString::number(p.port);
    DbConnection conn;
    ASSERT_TRUE(ApriConnessione(ctx, conn, p.database, int(TipoConnessione::SqlServer), p.user, QString(), false, server));
    EXPECT_TRUE(conn.isServer());
    EXPECT_EQ(DetectDbType(ctx, conn), int(TipoDb::PostgreSql));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    struct Caso { QString database, user, testo; };
    // Each case has one wrong part: a missing database with a good user, then an unknown user with
    // a good database. So each text is tied to one cause.
    const Caso casi[] = {
        {QStringLiteral("nessun_negozio"), p.user, QStringLiteral("Server inesistente od accesso negato")},
        {p.database, QStringLiteral("nessuno"), QStringLiteral("Accesso negato: UID o PWD errati.")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        DbConnection altra;
        EXPECT_FALSE(ApriConnessione(ctx, altra, c.database, int(TipoConnessione::SqlServer), c.user, QString(), false, server));
        EXPECT_FALSE(altra.isOpen());
        EXPECT_EQ(MsgBoxRecorder::instance().last().text, c.testo);
        EXPECT_EQ(MsgBoxRecorder::instance().last().style, 48);
    }
}
