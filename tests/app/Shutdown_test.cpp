// The shutdown: the working windows asked in turn (one may refuse), this
// workstation's lock rows released, and the compaction of a database in the
// program folder that no other program holds, with the backup kept and a
// complete database under its name throughout.
#include "ShellFixture.h"

#include "data/modLocks.h"
#include "shell/CompattaDatabase.h"
#include "app/frmMenu.h"
#include "support/Controlli.h"
#include "support/ServerDb.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>

using namespace ShellTest;

namespace {

// A working window that may refuse to close, as one with unsaved changes
// does when the user answers No.
class Finestra : public QWidget
{
public:
    Finestra(AppContext &ctx, bool rifiuta, std::vector<QString> &chiuse, const QString &nome)
        : m_ctx(ctx), m_rifiuta(rifiuta), m_chiuse(chiuse)
    {
        setObjectName(nome);
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (m_rifiuta) {
            m_ctx.AnnullaUscita = true;
            e->ignore();
            return;
        }
        m_chiuse.push_back(objectName());
        e->accept();
    }

private:
    AppContext &m_ctx;
    bool m_rifiuta;
    std::vector<QString> &m_chiuse;
};

qint64 conta(const QString &file, const QString &sql)
{
    DbConnection c;
    if (!c.open(file, DbConnection::Mode::ReadOnly))
        return -1;
    Recordset rs;
    if (!rs.open(c, sql) || rs.Eof())
        return -1;
    return rs.Long(rs.fieldName(0));
}

// Another program with the database open: a process of its own holding the
// shared lock on quindaro.ldb, as every running Quindaro does.
class AltroProgramma
{
public:
    explicit AltroProgramma(const QString &ldb)
    {
        m_p.start(QStringLiteral("flock"), {QStringLiteral("-s"), ldb, QStringLiteral("-c"),
                                            QStringLiteral("echo pronto; exec sleep 60")});
        EXPECT_TRUE(m_p.waitForReadyRead(10000));
    }
    ~AltroProgramma()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }

private:
    QProcess m_p;
};

} // namespace

class ChiusuraTest : public NegozioTest
{
protected:
    void SetUp() override
    {
        SOLO_SUL_FILE("the compaction of the shop file in the program folder; a database on a server is closed "
                      "without one (ChiusuraServer)");
        NegozioTest::SetUp();
        // Rows of this computer and of another one that stopped without
        // releasing them.
        db.exec(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_USER, LK_TABLE, LK_U_MOD) VALUES (?, 'ADMIN', 'TESDOC', ?)"),
                {NomeComputer(), QStringLiteral("2026-01-15 10:00:00")});
        db.exec(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_USER, LK_TABLE, LK_U_MOD) VALUES ('CASSA2', 'MARIO', 'CLIENTI', ?)"),
                {QStringLiteral("2026-01-15 10:00:00")});
        db.exec(QStringLiteral("INSERT INTO CONFIGURAZIONE (AZ_Nome) VALUES ('Segno del negozio')"));
        ctx.FileLdb = std::make_shared<LockFile>(dataFile(QString::fromLatin1(kFileLdb)));
        ASSERT_TRUE(ctx.FileLdb->lockShared(false));
        db.conn().close();
    }
    void programmaNeiDati() { AppPaths::setProgramFolder(TestEnv::dataFolder()); }
    QString dbFile() const { return dataFile(QString::fromLatin1(kFileDatabase)); }
    QString bakFile() const { return dataFile(QString::fromLatin1(kFileBackup)); }
    QString newFile() const { return dataFile(QString::fromLatin1(kFileNuovo)); }
};

TEST_F(ChiusuraTest, CompactsALocalDatabaseNobodyElseHoldsAndKeepsTheBackup)
{
    programmaNeiDati();
    // Room for the compaction to win back: rows written and deleted again.
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("CREATE TABLE ZAVORRA (X TEXT)")));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("INSERT INTO ZAVORRA VALUES (?)"), {QString(2000, QLatin1Char('z'))}));
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("DELETE FROM ZAVORRA")));
    // Leftovers of earlier runs: a half-written new file and an old backup.
    scriviFile(newFile(), "mezzo file");
    scriviFile(bakFile(), "backup vecchio");
    QFile::setPermissions(dbFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);

    EXPECT_EQ(ChiudiDatabase(ctx), EsitoCompattazione::Compattato);
    EXPECT_FALSE(ctx.Conn.isOpen());
    EXPECT_FALSE(QFileInfo::exists(newFile()));

    // The backup is the database as it stood just before, the lock rows of
    // every computer already gone; the compacted one is smaller.
    EXPECT_EQ(VerificaFirmaDatabase(bakFile()), FirmaDatabase::Valida);
    EXPECT_EQ(conta(bakFile(), QStringLiteral("SELECT count(*) FROM CONFIGURAZIONE WHERE AZ_Nome='Segno del negozio'")), 1);
    EXPECT_EQ(conta(bakFile(), QStringLiteral("SELECT count(*) FROM LOCKS")), 0);
    EXPECT_LT(QFileInfo(dbFile()).size(), QFileInfo(bakFile()).size());
    // The compacted database: no lock row, the data and the mark kept.
    EXPECT_EQ(conta(dbFile(), QStringLiteral("SELECT count(*) FROM LOCKS")), 0);
    EXPECT_EQ(conta(dbFile(), QStringLiteral("SELECT count(*) FROM CONFIGURAZIONE WHERE AZ_Nome='Segno del negozio'")), 1);
    EXPECT_EQ(conta(dbFile(), QStringLiteral("PRAGMA application_id")), kApplicationIdQuindaro);
    EXPECT_EQ(VerificaFirmaDatabase(dbFile()), FirmaDatabase::Valida);
    EXPECT_EQ(QFile(dbFile()).permissions(), QFile(bakFile()).permissions());
    // Nothing holds the lock file afterwards.
    LockFile altro(dataFile(QString::fromLatin1(kFileLdb)));
    EXPECT_TRUE(altro.tryLockExclusive());
}

TEST_F(ChiusuraTest, LeavesTheDatabaseAloneWhileAnotherProgramHasItOpen)
{
    programmaNeiDati();
    const QByteArray prima = leggiFile(dbFile());
    {
        AltroProgramma altro(dataFile(QString::fromLatin1(kFileLdb)));
        EXPECT_EQ(ChiudiDatabase(ctx), EsitoCompattazione::InUso);
    }
    EXPECT_FALSE(ctx.Conn.isOpen());
    EXPECT_FALSE(QFileInfo::exists(bakFile()));
    EXPECT_FALSE(QFileInfo::exists(newFile()));
    // Only this computer's row went; the file was not rebuilt.
    EXPECT_EQ(conta(dbFile(), QStringLiteral("SELECT count(*) FROM LOCKS")), 1);
    EXPECT_EQ(conta(dbFile(), QStringLiteral("SELECT count(*) FROM LOCKS WHERE LK_COMPUTER='CASSA2'")), 1);
    EXPECT_NE(leggiFile(dbFile()), prima);   // the delete reached the file itself
}

TEST_F(ChiusuraTest, DataFolderElsewhereIsNeverCompacted)
{
    EXPECT_EQ(ChiudiDatabase(ctx), EsitoCompattazione::AltraCartella);
    EXPECT_FALSE(QFileInfo::exists(bakFile()));
    EXPECT_EQ(conta(dbFile(), QStringLiteral("SELECT count(*) FROM LOCKS WHERE LK_COMPUTER='CASSA2'")), 1);
    EXPECT_EQ(conta(dbFile(), QStringLiteral("SELECT count(*) FROM LOCKS")), 1);
    LockFile altro(dataFile(QString::fromLatin1(kFileLdb)));
    EXPECT_TRUE(altro.tryLockExclusive());
}

TEST_F(ChiusuraTest, AFailedCompactionKeepsTheDatabaseUnderItsName)
{
    programmaNeiDati();
    // A quindaro.new that cannot be removed stops the compaction before
    // anything is renamed.
    ASSERT_TRUE(QDir().mkpath(QDir(newFile()).filePath(QStringLiteral("dentro"))));
    EXPECT_THROW(ChiudiDatabase(ctx), AppError);
    EXPECT_EQ(VerificaFirmaDatabase(dbFile()), FirmaDatabase::Valida);
    EXPECT_EQ(conta(dbFile(), QStringLiteral("SELECT count(*) FROM CONFIGURAZIONE")), 1);
    EXPECT_FALSE(QFileInfo::exists(bakFile()));
    LockFile altro(dataFile(QString::fromLatin1(kFileLdb)));
    EXPECT_TRUE(altro.tryLockExclusive());
}

// --- The main window's closing -------------------------------------------------------------

class ChiusuraMenuTest : public NegozioTest
{
protected:
    void SetUp() override
    {
        NegozioTest::SetUp();
        azienda();
        menu = std::make_unique<frmMenu>(ctx);
        menu->MDIForm_Load();
        ASSERT_TRUE(fine.empty());
    }
    void TearDown() override
    {
        menu.reset();
        NegozioTest::TearDown();
    }
    void figlio(const char *nome, bool rifiuta)
    {
        auto *f = new Finestra(ctx, rifiuta, chiuse, QLatin1String(nome));
        f->setWindowTitle(QLatin1String(nome));
        menu->AggiungiFinestra(f)->show();
    }
    QStringList aperte() const
    {
        QStringList l;
        for (QMdiSubWindow *s : Controllo<QMdiArea>(*menu, "MDIClient")->subWindowList(QMdiArea::CreationOrder))
            l << s->widget()->objectName();
        return l;
    }

    std::unique_ptr<frmMenu> menu;
    std::vector<QString> chiuse;
};

TEST_F(ChiusuraMenuTest, AWindowThatRefusesKeepsTheProgramOpen)
{
    figlio("primo", false);
    figlio("documento", true);
    figlio("terzo", false);
    menu->cmdEsci_Click();
    QApplication::processEvents();
    // The windows before the one that refused are closed; it and the later
    // ones stay, and so does the program with its database.
    EXPECT_EQ(chiuse, std::vector<QString>{QStringLiteral("primo")});
    EXPECT_EQ(aperte(), (QStringList{QStringLiteral("documento"), QStringLiteral("terzo")}));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(ctx.Conn.isOpen());
    EXPECT_TRUE(fine.empty());

    // Once the window lets go, the exit goes through.
    ctx.AnnullaUscita = false;
    for (QMdiSubWindow *s : Controllo<QMdiArea>(*menu, "MDIClient")->subWindowList())
        if (s->widget()->objectName() == QLatin1String("documento"))
            delete s;
    menu->cmdEsci_Click();
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kNormale});
    EXPECT_FALSE(ctx.Conn.isOpen());
    EXPECT_FALSE(QFileInfo::exists(dataFile(QString::fromLatin1(kFileBackup))));   // data folder elsewhere
}

TEST_F(ChiusuraMenuTest, ExitFromTheProgramFolderCompactsAndEnds)
{
    SOLO_SUL_FILE("the compaction of the shop file and its backup at the exit");
    AppPaths::setProgramFolder(TestEnv::dataFolder());
    figlio("primo", false);
    menu->close();
    EXPECT_EQ(chiuse, std::vector<QString>{QStringLiteral("primo")});
    EXPECT_EQ(fine, std::vector<int>{CodiceUscita::kNormale});
    EXPECT_FALSE(ctx.Conn.isOpen());
    EXPECT_TRUE(QFileInfo::exists(dataFile(QString::fromLatin1(kFileBackup))));
    EXPECT_EQ(VerificaFirmaDatabase(dataFile(QString::fromLatin1(kFileDatabase))), FirmaDatabase::Valida);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
}

TEST(ChiusuraServer, ADatabaseOnAServerIsClosedWithoutACompactionOrAWord)
{
    if (!ServerDb::disponibile())
        GTEST_SKIP() << "no test server in this run (QUINDARO_PG_HOST)";
    // The data folder is the program folder, where a file would be compacted.
    AppPaths::setProgramFolder(TestEnv::dataFolder());
    AppContext ctx;
    ctx.PercorsoDati = TestEnv::dataFolder() + QLatin1Char('/');
    ctx.UtenteCorrente = QStringLiteral("ADMIN");
    const DbServerParams params = ServerDb::nuovo();
    ASSERT_TRUE(ApriConnessione(ctx, ctx.Conn, params.database, int(TipoConnessione::SqlServer), params.user,
                                QString(), false, params.host + QStringLiteral(":") + QString::number(params.port)));
    SetPasswordInizialeAdmin([] { return QStringLiteral("x"); });
    ASSERT_TRUE(AggiornaDB(ctx));
    SetPasswordInizialeAdmin(nullptr);
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_USER, LK_TABLE, LK_U_MOD) VALUES (?, 'ADMIN', 'TESDOC', ?)"),
                                 {NomeComputer(), QStringLiteral("2026-01-15 10:00:00")}));

    EXPECT_EQ(ChiudiDatabase(ctx), EsitoCompattazione::Server);
    EXPECT_FALSE(ctx.Conn.isOpen());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(QDir(TestEnv::dataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    DbConnection dopo;
    ASSERT_TRUE(dopo.openServer(params));
    Recordset rs;
    ASSERT_TRUE(rs.open(dopo, QStringLiteral("SELECT count(*) FROM LOCKS")));
    EXPECT_EQ(rs.Long(0), 0);
}
