// A data folder the program cannot write, or whose disk is full: the table
// locks and the access layer say the cause once, in Italian, and stop; the
// start's check of the folder; the mode of the files the program creates.
// The read-only folder and the full disk are real: small tmpfs mounts of the
// test's own, made only when the tests run as root (root ignores a folder's
// mode, a file system mounted read-only it does not).
#include "data/CartellaDati.h"

#include "data/frmLocked.h"
#include "data/modAdoCommon.h"
#include "data/modLocks.h"
#include "platform/Clock.h"
#include "support/ClockConAttese.h"
#include "support/ServerDb.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A tmpfs of a few MiB on a temporary folder, gone with the object.
class Montaggio
{
public:
    ~Montaggio()
    {
        if (m_montato)
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
    }
    bool monta()
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return false;
        m_montato = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", 0, "size=4m,mode=0755") == 0;
        return m_montato;
    }
    bool solaLettura(bool ro)
    {
        return ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs",
                       MS_REMOUNT | (ro ? MS_RDONLY : 0), "size=4m") == 0;
    }
    // Fills the file system to the last byte.
    bool riempi()
    {
        QFile f(QDir(path()).filePath(QStringLiteral("riempitivo")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray blocco(4096, 'x');
        while (f.write(blocco) == blocco.size()) {
        }
        const QByteArray byte(1, 'x');
        while (f.write(byte) == 1) {
        }
        return true;
    }
    void svuota() { QFile::remove(QDir(path()).filePath(QStringLiteral("riempitivo"))); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_montato = false;
};

#define RICHIEDE_MONTAGGIO(m)                                                               \
    if (!(m).monta())                                                                       \
        GTEST_SKIP() << "a tmpfs of the test's own needs root"

frmLocked *finestraAttesa()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmLocked *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// The shop database in `cartella`, with the lock table it needs.
QString negozioIn(const QString &cartella)
{
    const QString db = QDir(cartella).filePath(QStringLiteral("quindaro"));
    EXPECT_TRUE(QFile::copy(ShopDb::templatePath(), db));
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    DbConnection c;
    EXPECT_TRUE(c.open(db));
    EXPECT_TRUE(c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS LOCKS (LK_COMPUTER TEXT, LK_USER TEXT, "
                                         "LK_TABLE TEXT, LK_U_MOD TEXT)")));
    EXPECT_TRUE(c.execute(QStringLiteral("DELETE FROM LOCKS")));
    return db;
}

qint64 righeLocks(const QString &db)
{
    DbConnection c;
    Recordset rs;
    if (!c.open(db, DbConnection::Mode::ReadOnly) || !rs.open(c, QStringLiteral("SELECT count(*) FROM LOCKS")))
        return -1;
    return rs.Long(0);
}

QString integrita(const QString &db)
{
    DbConnection c;
    Recordset rs;
    if (!c.open(db, DbConnection::Mode::ReadOnly) || !rs.open(c, QStringLiteral("PRAGMA integrity_check")))
        return QStringLiteral("<non aperto>");
    return rs.Str(0);
}

class CartellaDati : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestEnv::writeLanguageFile({{QStringLiteral("MANCAPERMESSO"), QStringLiteral("[MANCAPERMESSO]")},
                                    {QStringLiteral("ATTESAARCHIVI"), QStringLiteral("[ATTESAARCHIVI]")},
                                    {QStringLiteral("ANNULLA"), QStringLiteral("[ANNULLA]")}});
        SetLockComputerName(QStringLiteral("CASSA1"));
        ctx.UtenteCorrente = QStringLiteral("MARIO");
        setAppClock(&clock);
        // Were the wait not ended, it would go on for ever: the test gives
        // up for the user after a few passes.
        clock.onWait = [this] {
            if (clock.attese >= 4 && finestraAttesa())
                finestraAttesa()->close();
        };
        MsgBoxRecorder::instance().clear();
    }
    void TearDown() override
    {
        ctx.Conn.close();
        SetLockComputerName(QString());
    }

    // The one box the refused write gave, its cause and folder named, in
    // Italian and without the engine's English.
    void unSoloAvviso(const QString &cartella, const char *causa)
    {
        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1) << MsgBoxRecorder::instance().texts().join(QLatin1Char('|')).toStdString();
        const QString testo = MsgBoxRecorder::instance().last().text;
        EXPECT_TRUE(testo.contains(QString::fromUtf8(causa))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QDir::toNativeSeparators(cartella))) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("nulla è stato salvato"))) << testo.toStdString();
        for (const char *inglese : {"readonly", "disk is full", "unable to open", "Error", "-2147467259"})
            EXPECT_FALSE(testo.contains(QLatin1String(inglese))) << testo.toStdString();
        EXPECT_EQ(MsgBoxRecorder::instance().last().buttonSet, MsgBoxStyle::kOk);
    }

    AppContext ctx;
    ClockConAttese clock;
};

} // namespace

// The same refusal without a mount: a database the program may only read.
TEST_F(CartellaDati, DatabaseOnlyReadableStopsTheLockWaitWithOneMessage)
{
    SOLO_SUL_FILE("a read-only database file");
    ShopDb db;
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS LOCKS (LK_COMPUTER TEXT, LK_USER TEXT, LK_TABLE TEXT, LK_U_MOD TEXT)"));
    ASSERT_TRUE(ctx.Conn.open(db.path(), DbConnection::Mode::ReadOnly));
    EXPECT_FALSE(LockTables(ctx, ctx.Conn, QStringLiteral("TESDOC|CLIENTI")));
    unSoloAvviso(QFileInfo(db.path()).absolutePath(), "non sono scrivibili");
    EXPECT_EQ(clock.attese, 0);   // said at once, no waiting for what waiting cannot mend
    EXPECT_EQ(finestraAttesa(), nullptr);
    EXPECT_EQ(db.count(QStringLiteral("LOCKS")), 0);

    // The access layer says the same once, where it used to list the engine's words.
    MsgBoxRecorder::instance().clear();
    EXPECT_FALSE(EseguiComando(ctx, QStringLiteral("UPDATE CONFIGURAZIONE SET AZ_Nome = 'x'")));
    unSoloAvviso(QFileInfo(db.path()).absolutePath(), "non sono scrivibili");
}

TEST_F(CartellaDati, ReadOnlyFolderAndFullDiskAreNamedOnceAndLoseNothing)
{
    struct Caso
    {
        const char *nome;
        std::function<bool(Montaggio &)> guasta, ripara;
        const char *causa;
    };
    const Caso casi[] = {
        {"read-only folder", [](Montaggio &m) { return m.solaLettura(true); },
         [](Montaggio &m) { return m.solaLettura(false); }, "non sono scrivibili"},
        {"full disk", [](Montaggio &m) { return m.riempi(); },
         [](Montaggio &m) { m.svuota(); return true; }, "è pieno"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Montaggio m;
        RICHIEDE_MONTAGGIO(m);
        const QString db = negozioIn(m.path());
        const QString cartella = QFileInfo(db).absolutePath();
        ASSERT_TRUE(c.guasta(m));
        ASSERT_TRUE(ctx.Conn.open(db)) << ctx.Conn.lastErrorText().toStdString();

        MsgBoxRecorder::instance().clear();
        clock.attese = 0;
        EXPECT_FALSE(LockTables(ctx, ctx.Conn, QStringLiteral("TESDOC|CLIENTI")));
        unSoloAvviso(cartella, c.causa);
        EXPECT_EQ(clock.attese, 0);
        EXPECT_EQ(finestraAttesa(), nullptr);

        // A save's statements through the access layer: told once, nothing written.
        MsgBoxRecorder::instance().clear();
        EXPECT_FALSE(EseguiComando(ctx, QStringLiteral("INSERT INTO LOCKS (LK_COMPUTER, LK_TABLE) VALUES ('X', ?)"),
                                   {QString(2000, QLatin1Char('y'))}));
        unSoloAvviso(cartella, c.causa);

        // Mended, the same save goes through, and the database is whole.
        ctx.Conn.close();
        ASSERT_TRUE(c.ripara(m));
        EXPECT_EQ(integrita(db), QStringLiteral("ok"));
        EXPECT_EQ(righeLocks(db), 0);
        ASSERT_TRUE(ctx.Conn.open(db));
        MsgBoxRecorder::instance().clear();
        EXPECT_TRUE(LockTables(ctx, ctx.Conn, QStringLiteral("TESDOC|CLIENTI")));
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        EXPECT_TRUE(RilasciaLocks(ctx, ctx.Conn));
        ctx.Conn.close();
    }
}

TEST(CartellaDatiAvvio, FolderTheProgramCannotWriteIsFoundAtOnce)
{
    QTemporaryDir scrivibile;
    const QString db = negozioIn(scrivibile.path());
    QString motivo;
    EXPECT_TRUE(CartellaScrivibile(scrivibile.path(), db, &motivo)) << motivo.toStdString();
    // The probe leaves nothing behind and the database untouched.
    EXPECT_EQ(QDir(scrivibile.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("quindaro")});

    Montaggio m;
    RICHIEDE_MONTAGGIO(m);
    const QString dbMontato = negozioIn(m.path());
    ASSERT_TRUE(m.solaLettura(true));
    EXPECT_FALSE(CartellaScrivibile(m.path(), dbMontato, &motivo));
    EXPECT_EQ(motivo, QStringLiteral("file system in sola lettura"));
    const QString testo = TestoCartellaNonScrivibile(m.path(), motivo);
    EXPECT_TRUE(testo.startsWith(QStringLiteral("La cartella dei dati ") + m.path()
                                 + QStringLiteral(" non è scrivibile da questo utente (file system in sola lettura).")))
        << testo.toStdString();
}

// The mode of the files the program creates follows the database's.
TEST(CartellaDatiModo, NewFilesTakeTheDatabasesMode)
{
    struct Caso { int modo, maschera; };
    const Caso casi[] = {{0600, 077}, {0660, 007}, {0640, 027}, {0644, 022}, {0664, 002}, {0400, 0277}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.modo);
        EXPECT_EQ(MascheraDaModo(c.modo), c.maschera);
    }

    const mode_t prima = ::umask(022);
    struct Negozio { int modo, file, cartella; };
    const Negozio negozi[] = {{0600, 0600, 0700}, {0660, 0660, 0770}};
    for (const Negozio &n : negozi) {
        SCOPED_TRACE(n.modo);
        ::umask(022);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("quindaro"));
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), mode_t(n.modo)), 0);
        EXPECT_EQ(ImpostaModoFileDaDatabase(db), MascheraDaModo(n.modo));

        // An electronic invoice through QSaveFile, an export through QFile,
        // a folder of the program's.
        QSaveFile fattura(dir.filePath(QStringLiteral("IT01234567890_00001.xml")));
        ASSERT_TRUE(fattura.open(QIODevice::WriteOnly));
        fattura.write("<FatturaElettronica/>");
        ASSERT_TRUE(fattura.commit());
        QFile esportazione(dir.filePath(QStringLiteral("articoli.csv")));
        ASSERT_TRUE(esportazione.open(QIODevice::WriteOnly));
        esportazione.write("codice;descrizione\n");
        esportazione.close();
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("esportazioni")));

        struct stat st;
        for (const char *nome : {"IT01234567890_00001.xml", "articoli.csv"}) {
            ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QLatin1String(nome))).constData(), &st), 0);
            EXPECT_EQ(int(st.st_mode & 0777), n.file) << nome;
        }
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QStringLiteral("esportazioni"))).constData(), &st), 0);
        EXPECT_EQ(int(st.st_mode & 0777), n.cartella);
    }
    EXPECT_EQ(ImpostaModoFileDaDatabase(QStringLiteral("/nessuna/cartella/quindaro")), -1);
    ::umask(prima);
}
