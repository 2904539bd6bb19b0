// The real program started as a shop starts it: a program folder of its own
// (the executable and the files shipped beside it) and a data folder made
// from the template database. The program is asked to end as the system
// asks it (SIGTERM), which closes it through its main window.
#include "platform/Database.h"
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The program folder of one test: the executable and what ships beside it.
// Its own copy, so that the program folder's settings and the language in
// use are this test's alone.
void installaProgramma()
{
    const QDir da(TestEnv::builtProgramFolder());
    const QDir a(TestEnv::programFolder());
    for (const char *f : {"ITALIANO.dat", "FISKORA2.INI", "stati.txt", "paesi.csv", "province.csv", "error.wav",
                          "rowok.wav", "classes.ini"}) {
        if (QFileInfo::exists(da.filePath(QLatin1String(f))))
            TestEnv::installProgramFile(QLatin1String(f));
    }
    QFile::remove(a.filePath(QStringLiteral("language.dat")));
    ASSERT_TRUE(QFile::copy(a.filePath(QStringLiteral("ITALIANO.dat")), a.filePath(QStringLiteral("language.dat"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUINDARO_EXE), a.filePath(QStringLiteral("quindaro-pos"))));
    QFile::setPermissions(a.filePath(QStringLiteral("quindaro-pos")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString programma(const char *nome) { return QDir(TestEnv::programFolder()).filePath(QLatin1String(nome)); }

void scrivi(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// A new shop in `cartella`: the template database with the company record.
void negozio(const QString &cartella)
{
    const QString db = QDir(cartella).filePath(QStringLiteral("quindaro"));
    ASSERT_TRUE(QFile::copy(ShopDb::templatePath(), db));
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    DbConnection c;
    ASSERT_TRUE(c.open(db));
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO CONFIGURAZIONE (AZ_Nome, AZ_PARTIVA) VALUES ('Bar Centrale', '01234567890')")));
}

// The installation's settings: the administrator's initial password and the
// automatic login of this workstation.
void installazione()
{
    scrivi(programma("Quindaro.ini"),
           "[CONFIG]\r\nADMINPASSWORD=Primo-Avvio\r\nAUTOUSERNAME=Admin\r\nAUTOPASSWORD=primo-avvio\r\n");
}

qint64 conta(const QString &db, const QString &sql)
{
    DbConnection c;
    if (!c.open(db, DbConnection::Mode::ReadOnly))
        return -1;
    Recordset rs;
    if (!rs.open(c, sql) || rs.Eof())
        return -1;
    return rs.Long(rs.fieldName(0));
}

// One running program.
class Programma
{
public:
    explicit Programma(const QString &cartellaDati)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), TestEnv::configFolder());
        env.insert(QStringLiteral("QUINDARO_NONINTERACTIVE"), QStringLiteral("1"));
        // The splash's four-second hold passes on the program's manual clock.
        env.insert(QStringLiteral("QUINDARO_MANUAL_CLOCK"), QStringLiteral("1"));
        m_p.setProcessEnvironment(env);
        m_p.setReadChannel(QProcess::StandardError);
        m_p.start(programma("quindaro-pos"), {cartellaDati});
        EXPECT_TRUE(m_p.waitForStarted(10000));
    }
    ~Programma()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    // Waits until the program reports it is up, or has ended.
    bool pronto()
    {
        for (int i = 0; i < 600 && m_p.state() == QProcess::Running; ++i) {
            m_p.waitForReadyRead(100);
            m_err += QString::fromLocal8Bit(m_p.readAllStandardError());
            if (m_err.contains(QLatin1String("pronto")))
                return true;
        }
        m_err += QString::fromLocal8Bit(m_p.readAllStandardError());
        return false;
    }
    // Asks it to end as the system does and waits for it.
    void termina()
    {
        if (m_p.state() == QProcess::Running)
            m_p.terminate();
        if (m_p.state() != QProcess::NotRunning)
            EXPECT_TRUE(m_p.waitForFinished(20000));
        m_err += QString::fromLocal8Bit(m_p.readAllStandardError());
    }
    int exitCode() const { return m_p.exitCode(); }
    QProcess::ExitStatus status() const { return m_p.exitStatus(); }
    const QString &err() const { return m_err; }

private:
    QProcess m_p;
    QString m_err;
};

} // namespace

TEST(Startup, FirstStartOnAFreshShopThenASecondStart)
{
    installaProgramma();
    installazione();
    const QString dati = TestEnv::dataFolder();
    negozio(dati);
    const QString db = QDir(dati).filePath(QStringLiteral("quindaro"));

    {
        Programma p(dati);
        ASSERT_TRUE(p.pronto()) << p.err().toStdString();
        EXPECT_TRUE(p.err().contains(QDir::toNativeSeparators(db))) << p.err().toStdString();
        EXPECT_TRUE(p.err().contains(QLatin1String("(Quindaro - ver. 3.1.9)"))) << p.err().toStdString();
        p.termina();
        EXPECT_EQ(p.status(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.err().toStdString();
        // No message box came up on the way.
        EXPECT_FALSE(p.err().contains(QLatin1String("Quindaro: "))) << p.err().toStdString();
    }
    EXPECT_EQ(conta(db, QStringLiteral("SELECT count(*) FROM VERSIONE WHERE VE_MAJOR=3 AND VE_MINOR=1 AND VE_REVISION=9")), 1);
    EXPECT_EQ(conta(db, QStringLiteral("SELECT count(*) FROM UTENTI WHERE UT_UTENTE='ADMIN' AND UT_ADMIN<>0 "
                                       "AND UT_PASSWORD LIKE 'pbkdf2$%'")), 1);
    EXPECT_GT(conta(db, QStringLiteral("SELECT count(*) FROM MEZZI")), 0);
    EXPECT_GT(conta(db, QStringLiteral("SELECT count(*) FROM CAUSALI")), 0);
    EXPECT_GT(conta(db, QStringLiteral("SELECT count(*) FROM DOCUMENTI")), 0);
    EXPECT_EQ(conta(db, QStringLiteral("SELECT count(*) FROM LOCKS")), 0);
    QFile ini(programma("Quindaro.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("ADMINPASSWORD"));
    // The data folder is not the program folder: nothing compacted.
    EXPECT_FALSE(QFileInfo::exists(QDir(dati).filePath(QStringLiteral("quindaro.bak"))));

    {
        Programma p(dati);
        ASSERT_TRUE(p.pronto()) << p.err().toStdString();
        p.termina();
        EXPECT_EQ(p.exitCode(), 0) << p.err().toStdString();
    }
    EXPECT_EQ(conta(db, QStringLiteral("SELECT count(*) FROM VERSIONE")), 1);
}

TEST(Startup, RefusalsEndTheProgramWithTheirMessage)
{
    struct Caso { const char *nome; std::function<void(const QString &)> prepara; const char *testo; };
    const Caso casi[] = {
        {"no database", [](const QString &) {}, "Database File Quindaro missing"},
        {"no language file",
         [](const QString &d) {
             negozio(d);
             QFile::remove(programma("language.dat"));
         },
         "File Language.dat missing"},
        {"not a database", [](const QString &d) { scrivi(QDir(d).filePath(QStringLiteral("quindaro")), QByteArray(500, 'x')); },
         "Invalid data file"},
        {"another program's database",
         [](const QString &d) {
             DbConnection c;
             ASSERT_TRUE(c.open(QDir(d).filePath(QStringLiteral("quindaro")), DbConnection::Mode::Create));
             ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE CONFIGURAZIONE (AZ_Nome TEXT)")));
         },
         "Invalid data file"},
    };
    installaProgramma();
    installazione();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString dati = QDir(TestEnv::dataFolder()).filePath(QLatin1String(c.nome));
        ASSERT_TRUE(QDir().mkpath(dati));
        if (!QFileInfo::exists(programma("language.dat")))
            ASSERT_TRUE(QFile::copy(programma("ITALIANO.dat"), programma("language.dat")));
        c.prepara(dati);
        Programma p(dati);
        EXPECT_FALSE(p.pronto());
        p.termina();
        EXPECT_EQ(p.status(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.err().contains(QLatin1String("Quindaro: ") + QLatin1String(c.testo))) << p.err().toStdString();
    }
}

TEST(Startup, CompactionWaitsForTheLastProgramOnTheDatabase)
{
    installaProgramma();
    installazione();
    // The shop's data in the program folder, as a single workstation keeps them.
    const QString cartella = TestEnv::programFolder();
    negozio(cartella);
    const QString db = QDir(cartella).filePath(QStringLiteral("quindaro"));
    const QString bak = QDir(cartella).filePath(QStringLiteral("quindaro.bak"));

    auto primo = std::make_unique<Programma>(cartella);
    ASSERT_TRUE(primo->pronto()) << primo->err().toStdString();
    auto secondo = std::make_unique<Programma>(cartella);
    ASSERT_TRUE(secondo->pronto()) << secondo->err().toStdString();

    primo->termina();
    EXPECT_EQ(primo->exitCode(), 0) << primo->err().toStdString();
    EXPECT_FALSE(QFileInfo::exists(bak));   // the second one still has it open

    secondo->termina();
    EXPECT_EQ(secondo->exitCode(), 0) << secondo->err().toStdString();
    EXPECT_TRUE(QFileInfo::exists(bak));
    EXPECT_FALSE(QFileInfo::exists(QDir(cartella).filePath(QStringLiteral("quindaro.new"))));
    EXPECT_EQ(conta(db, QStringLiteral("PRAGMA application_id")), 1364545092);
    EXPECT_EQ(conta(db, QStringLiteral("SELECT count(*) FROM VERSIONE")), 1);
    EXPECT_EQ(conta(bak, QStringLiteral("SELECT count(*) FROM VERSIONE")), 1);

    // The compacted database starts again.
    Programma terzo(cartella);
    EXPECT_TRUE(terzo.pronto()) << terzo.err().toStdString();
    terzo.termina();
    EXPECT_EQ(terzo.exitCode(), 0);
}

// A data folder on a file system mounted read-only (root, who ignores a
// folder's mode, cannot write there either): said at once, and the start
// ends before anything else.
TEST(Startup, DataFolderTheProgramCannotWriteIsSaidAtOnce)
{
    QTemporaryDir dir;
    const QByteArray punto = QFile::encodeName(dir.path());
    if (::geteuid() != 0 || ::mount("tmpfs", punto.constData(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "a tmpfs of the test's own needs root";
    struct Smonta {
        QByteArray p;
        ~Smonta() { ::umount2(p.constData(), MNT_DETACH); }
    } smonta{punto};
    installaProgramma();
    installazione();
    negozio(dir.path());
    ASSERT_EQ(::mount("tmpfs", punto.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=8m"), 0);

    Programma p(dir.path());
    EXPECT_FALSE(p.pronto());
    p.termina();
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.err().contains(QStringLiteral("Quindaro: La cartella dei dati ") + QDir::toNativeSeparators(dir.path())
                                 + QStringLiteral("/ non è scrivibile da questo utente (file system in sola lettura)")))
        << p.err().toStdString();
    EXPECT_EQ(p.err().count(QStringLiteral("Quindaro: ")), 1) << p.err().toStdString();
}

// What the program creates in the data folder is readable by whom the
// database is: its owner alone, or the group of a shared shop.
TEST(Startup, FilesMadeInTheDataFolderTakeTheDatabasesMode)
{
    installaProgramma();
    for (const QFile::Permissions modo : {QFile::ReadOwner | QFile::WriteOwner,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup}) {
        SCOPED_TRACE(int(modo));
        installazione();   // each new shop's administrator takes the installation's password
        QTemporaryDir dati;
        negozio(dati.path());
        const QString db = QDir(dati.path()).filePath(QStringLiteral("quindaro"));
        QFile::setPermissions(db, modo);
        const QStringList prima = QDir(dati.path()).entryList(QDir::Files | QDir::Hidden);
        {
            const mode_t maschera = ::umask(022);   // the usual desktop mask, which lets everyone read
            Programma p(dati.path());
            ::umask(maschera);
            ASSERT_TRUE(p.pronto()) << p.err().toStdString();
            p.termina();
        }
        QStringList nuovi;
        for (const QFileInfo &f : QDir(dati.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (prima.contains(f.fileName()))
                continue;
            nuovi << f.fileName();
            EXPECT_EQ(f.permissions() & ~(modo | QFile::ReadUser | QFile::WriteUser), QFile::Permissions())
                << f.fileName().toStdString();
        }
        EXPECT_FALSE(nuovi.isEmpty());
    }
}
