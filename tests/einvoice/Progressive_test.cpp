// The file progressive of the electronic invoices: the base-36 counter, the
// first file, the lock another workstation holds, names already taken, a
// settings file that cannot be written, and another writer frozen or killed
// in the middle of its work.
#include "einvoice/vkpFatturaElettronica.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/ProfileFile.h"
#include "support/PeerProcess.h"
#include "support/TestEnv.h"
#include "tests/einvoice/fixtures/FeInvoices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace FeInvoices;

namespace {

QString iniPath() { return QDir(TestEnv::dataFolder()).filePath(QStringLiteral("Quindaro.ini")); }

QString readIni(const char *key)
{
    return GetPrivateProfileString(QStringLiteral("FATTURAELETTRONICA"), QString::fromLatin1(key),
                                   QStringLiteral("<none>"), iniPath());
}

void writeIni(const char *key, const char *value)
{
    ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("FATTURAELETTRONICA"), QString::fromLatin1(key),
                                          QString::fromLatin1(value), iniPath()));
}

// A clock whose waits pass at once and can make another workstation act
// after a given time.
class ScriptedClock : public ManualClock
{
public:
    std::function<void(qint64 waitedMs)> onWait;
    void wait(int ms, bool processEvents = true) override
    {
        ManualClock::wait(ms, processEvents);
        if (onWait)
            onWait(waitedMs());
    }
};

class ProgressiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setAppClock(&clock);
        fe.setXMLPath(folder());
        fillCompanyInvoice(*fe.FatturaElettronicaHeader(), *fe.FatturaElettronicaBody());
    }
    void TearDown() override { setAppClock(nullptr); }

    static QString folder() { return CartellaDocumentiElettronici(TestEnv::dataFolder()); }
    // Every file written must pass the official schema.
    bool createValid()
    {
        if (!fe.CreateXML())
            return false;
        const QString errors = schemaErrors(folder() + fe.LastXMLFileName() + QLatin1String(".xml"));
        EXPECT_EQ(errors, QString());
        return true;
    }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    ScriptedClock clock;
    AcceptAllChecks accept;
    vkpFatturaElettronica fe;
};

} // namespace

TEST(NextProgressivo, Base36WithCarryAndWrap)
{
    struct Caso { const char *in; const char *out; };
    const Caso casi[] = {
        {"E0000", "E0001"}, {"E0009", "E000A"}, {"E000Z", "E0010"}, {"E0ZZZ", "E1000"},
        {"EZZZZ", "F0000"}, {"e000z", "E0010"}, {"ZZZZZ", "00000"}, {"", "E0001"},
        {"A", "B"},         {"Z", "0"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(NextProgressivo(QString::fromLatin1(c.in)), QLatin1String(c.out)) << c.in;
    // A damaged counter hands out nothing.
    for (const char *bad : {"E00-1", "E 001", "E00\xC3\xA8"}) {
        EXPECT_THROW(NextProgressivo(QString::fromUtf8(bad)), AppError) << bad;
    }
}

TEST(NextProgressivo, CharactersAreCheckedBeforeUpperCasing)
{
    // Each of these upper-cases to plain capitals ("SS", "FF", "I", "S"):
    // the counter is damaged all the same.
    for (const char *bad : {"\xC3\x9F", "E00\xC3\x9F", "E\xEF\xAC\x80", "E000\xC4\xB1", "E000\xC5\xBF"}) {
        EXPECT_THROW(NextProgressivo(QString::fromUtf8(bad)), AppError) << bad;
    }
}

TEST_F(ProgressiveTest, FirstFileAndTheCounterInTheSettings)
{
    ASSERT_TRUE(createValid());
    EXPECT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_E0001"));
    EXPECT_EQ(readIni("LASTNUMERATORE"), QStringLiteral("E0001"));
    EXPECT_EQ(readIni("NUMLOCKED"), QStringLiteral("N"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("IT01234567890_E0001.xml")});
    // The lock file is gone again.
    EXPECT_FALSE(QFile::exists(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("FATTURAELETTRONICA.lock"))));
    EXPECT_EQ(clock.waitedMs(), 0);

    ASSERT_TRUE(createValid());
    EXPECT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_E0002"));
}

TEST_F(ProgressiveTest, StoredCounterCarriesAndWraps)
{
    struct Caso { const char *stored; const char *file; };
    const Caso casi[] = {{"e000z", "IT01234567890_E0010"}, {"EZZZZ", "IT01234567890_F0000"},
                         {"ZZZZZ", "IT01234567890_00000"}};
    for (const Caso &c : casi) {
        writeIni("LASTNUMERATORE", c.stored);
        ASSERT_TRUE(createValid()) << c.stored;
        EXPECT_EQ(fe.LastXMLFileName(), QLatin1String(c.file));
        EXPECT_EQ(readIni("LASTNUMERATORE"), QString::fromLatin1(c.file).section(QLatin1Char('_'), 1));
        EXPECT_TRUE(QFile::exists(folder() + QLatin1String(c.file) + QLatin1String(".xml")));
    }
}

TEST_F(ProgressiveTest, LockHeldByAnotherWorkstationIsWaitedForThenRefused)
{
    writeIni("LASTNUMERATORE", "E0041");
    writeIni("NUMLOCKED", "Y");
    EXPECT_FALSE(fe.CreateXML());
    EXPECT_GE(clock.waitedMs(), kAttesaLockMs);
    EXPECT_LT(clock.waitedMs(), kAttesaLockMs + 1000);
    EXPECT_EQ(fe.LastXMLFileName(), QString());
    ASSERT_EQ(fe.ErrorGridRows().size(), 1);
    EXPECT_EQ(fe.ErrorGridRows()[0].Campo, QStringLiteral("CREA XML"));
    EXPECT_EQ(fe.ErrorGridRows()[0].Descrizione, QStringLiteral("NUMERATORE FATTURE ELETTRONICHE BLOCCATO"));
    EXPECT_EQ(fe.Errors()->Count(), 0);
    EXPECT_EQ(fe.CurrentPage(), vkpFatturaElettronica::PaginaErrori);
    // The other workstation's key and the counter are left as they were.
    EXPECT_EQ(readIni("NUMLOCKED"), QStringLiteral("Y"));
    EXPECT_EQ(readIni("LASTNUMERATORE"), QStringLiteral("E0041"));
    EXPECT_EQ(files(), QStringList());

    // The other workstation lets go after three seconds: the run goes on.
    // A second issue started while the first one waits is turned away.
    const qint64 before = clock.waitedMs();
    int turnedAway = 0;
    clock.onWait = [&](qint64 waited) {
        if (!fe.CreateXML())
            ++turnedAway;
        if (waited - before >= 3000)
            WritePrivateProfileString(QStringLiteral("FATTURAELETTRONICA"), QStringLiteral("NUMLOCKED"),
                                      QStringLiteral("N"), iniPath());
    };
    ASSERT_TRUE(createValid());
    EXPECT_GE(clock.waitedMs() - before, 3000);
    EXPECT_LT(clock.waitedMs() - before, 4000);
    EXPECT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_E0042"));
    EXPECT_EQ(readIni("NUMLOCKED"), QStringLiteral("N"));
    EXPECT_GE(turnedAway, 30);
    EXPECT_EQ(readIni("LASTNUMERATORE"), QStringLiteral("E0042"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("IT01234567890_E0042.xml")});
}

TEST_F(ProgressiveTest, LockFileHeldByAnotherProcessIsWaitedForThenRefused)
{
    auto other = std::make_unique<QLockFile>(QDir(TestEnv::dataFolder()).filePath(QStringLiteral("FATTURAELETTRONICA.lock")));
    ASSERT_TRUE(other->tryLock(0));
    EXPECT_FALSE(fe.CreateXML());
    EXPECT_GE(clock.waitedMs(), kAttesaLockMs);
    ASSERT_EQ(fe.ErrorGridRows().size(), 1);
    EXPECT_EQ(fe.ErrorGridRows()[0].Descrizione, QStringLiteral("NUMERATORE FATTURE ELETTRONICHE BLOCCATO"));
    // Not even NUMLOCKED was written while the other one held the lock.
    EXPECT_FALSE(QFile::exists(iniPath()));

    clock.onWait = [&other](qint64) { other.reset(); };
    ASSERT_TRUE(createValid());
    EXPECT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_E0001"));
}

TEST_F(ProgressiveTest, NamesAlreadyTakenAreSkippedAndNeverOverwritten)
{
    // Two earlier invoices, the second under a name that differs in letter
    // case only (as a folder copied from another system may hold), and a
    // counter set back as after a restored settings file.
    ASSERT_TRUE(createValid());
    ASSERT_TRUE(createValid());
    ASSERT_TRUE(QFile::rename(folder() + QStringLiteral("IT01234567890_E0002.xml"),
                              folder() + QStringLiteral("it01234567890_e0002.XML")));
    QFile first(folder() + QStringLiteral("IT01234567890_E0001.xml"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray earlier = first.readAll();
    first.close();
    writeIni("LASTNUMERATORE", "E0000");

    fe.FatturaElettronicaBody()->DatiGenerali()->DatiGeneraliDocumento()->setNumero(QStringLiteral("2024/16"));
    ASSERT_TRUE(createValid());
    EXPECT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_E0003"));
    EXPECT_EQ(readIni("LASTNUMERATORE"), QStringLiteral("E0003"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), earlier);
    EXPECT_EQ(files().size(), 3);
}

TEST_F(ProgressiveTest, SettingsThatCannotBeWrittenOrADamagedCounterStopTheRun)
{
    // A settings file that cannot be written: nothing is numbered.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    EXPECT_FALSE(fe.CreateXML());
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore 75: Errore di accesso al percorso/file: Quindaro.ini NUMLOCKED) nella procedura "
                             "CreateXML - "));
    EXPECT_EQ(fe.LastXMLFileName(), QString());
    EXPECT_EQ(files(), QStringList());
    ASSERT_TRUE(QDir().rmdir(iniPath()));

    // A damaged counter: refused, and the lock key goes back to N.
    MsgBoxRecorder::instance().clear();
    writeIni("LASTNUMERATORE", "E00-1");
    EXPECT_FALSE(fe.CreateXML());
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore 5: Progressivo fatture elettroniche non valido: E00-1) nella procedura CreateXML - "));
    EXPECT_EQ(readIni("NUMLOCKED"), QStringLiteral("N"));
    EXPECT_EQ(readIni("LASTNUMERATORE"), QStringLiteral("E00-1"));
    EXPECT_EQ(files(), QStringList());
}

namespace {

QString questoComputer() { return QSysInfo::machineHostName().toUpper(); }

// Sets the last change of a file `secondi` before the clock's time.
void invecchia(const QString &path, const QDateTime &adesso, int secondi)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(f.setFileTime(adesso.addSecs(-secondi), QFileDevice::FileModificationTime));
}

void creaFile(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml");
}

// Another program of this computer writing invoices into the same folder.
class ProgressiveTraProgrammi : public ProgressiveTest
{
protected:
    void avvia() { ASSERT_TRUE(altro.start(QStringLiteral(QUINDARO_FEPEER), {TestEnv::dataFolder()})); }
    QStringList temporanei() const
    {
        QStringList l = QDir(folder()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
        l.sort();
        return l;
    }
    PeerProcess altro;
};

} // namespace

TEST_F(ProgressiveTraProgrammi, AProgressiveLeftTakenByAKilledWriterIsTakenOverAtOnce)
{
    avvia();
    // Killed while it holds the progressive: its "Y" stays in the file.
    ASSERT_TRUE(altro.congelaQuando([] { return readIni("NUMLOCKED") == QLatin1String("Y"); }));
    EXPECT_EQ(readIni("NUMLOCKEDBY"), questoComputer() + QLatin1Char(':') + QString::number(altro.pid()));
    altro.uccidi();
    ASSERT_EQ(readIni("NUMLOCKED"), QStringLiteral("Y"));
    const QString ultimo = GetPrivateProfileString(QStringLiteral("FATTURAELETTRONICA"), QStringLiteral("LASTNUMERATORE"),
                                                   QStringLiteral("E0000"), iniPath());

    // The next issue neither waits nor is refused, and numbers on.
    ASSERT_TRUE(createValid());
    EXPECT_EQ(clock.waitedMs(), 0);
    EXPECT_EQ(fe.LastXMLFileName(), QStringLiteral("IT01234567890_") + NextProgressivo(ultimo));
    EXPECT_EQ(readIni("LASTNUMERATORE"), NextProgressivo(ultimo));
    EXPECT_EQ(readIni("NUMLOCKED"), QStringLiteral("N"));
    EXPECT_EQ(readIni("NUMLOCKEDBY"), QStringLiteral("<none>"));
}

TEST_F(ProgressiveTest, AMarkedLockIsTakenOverOnlyWhenItsRunIsGone)
{
    struct Caso
    {
        QString marca;
        bool presoSubito;
    };
    const QString io = QString::number(QCoreApplication::applicationPid());
    const Caso casi[] = {
        {questoComputer() + QStringLiteral(":1"), false},     // a process of this computer that runs
        {QStringLiteral("ALTRACASSA:4242"), true},            // another computer's run lost the lock file
        {questoComputer() + QLatin1Char(':') + io, true},     // this process's own leftover
        {QStringLiteral("rovinato"), false},                  // no mark this program writes
    };
    int numero = 0;
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.marca.toStdString());
        writeIni("NUMLOCKED", "Y");
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("FATTURAELETTRONICA"), QStringLiteral("NUMLOCKEDBY"),
                                              c.marca, iniPath()));
        const qint64 prima = clock.waitedMs();
        EXPECT_EQ(fe.CreateXML(), c.presoSubito);
        if (c.presoSubito) {
            ++numero;
            EXPECT_EQ(clock.waitedMs(), prima);
            EXPECT_EQ(readIni("LASTNUMERATORE"), QStringLiteral("E000%1").arg(numero));
            EXPECT_EQ(readIni("NUMLOCKED"), QStringLiteral("N"));
            EXPECT_EQ(readIni("NUMLOCKEDBY"), QStringLiteral("<none>"));
        } else {
            EXPECT_GE(clock.waitedMs() - prima, kAttesaLockMs);
            EXPECT_EQ(readIni("NUMLOCKED"), QStringLiteral("Y"));
            EXPECT_EQ(readIni("NUMLOCKEDBY"), c.marca);
        }
    }
}

TEST_F(ProgressiveTraProgrammi, TemporariesOfKilledWritersGoAtTheNextWriteThoseInUseStay)
{
    avvia();
    // Frozen with its temporary half way to the invoice: a running writer.
    ASSERT_TRUE(altro.congelaQuando([this] { return !temporanei().isEmpty(); }));
    const QStringList suoi = temporanei();
    ASSERT_EQ(suoi.size(), 1);
    const QString suo = suoi.front();
    EXPECT_TRUE(suo.contains(QLatin1Char('.') + questoComputer() + QLatin1Char('-') + QString::number(altro.pid())
                             + QLatin1Char('-')))
        << suo.toStdString();
    // However old, a temporary of a process that runs stays.
    invecchia(folder() + suo, clock.now(), 7 * 24 * 3600);

    // Leftovers of writers that carry no owner (older programs) or belong
    // to another computer: recent ones may still be written, old ones not.
    struct Avanzo
    {
        const char *nome;
        int eta;       // seconds
        bool resta;
    };
    const Avanzo avanzi[] = {
        {".IT01234567890_E0100.k3j2h1.tmp", 60, true},
        {".IT01234567890_E0101.k3j2h2.tmp", 2 * 3600, false},
        {".IT01234567890_E0102.ALTRA-CASSA-77-abc1.tmp", 60, true},
        {".IT01234567890_E0103.ALTRA-CASSA-77-abc2.tmp", 2 * 3600, false},
        {".appunti.tmp", 2 * 3600, true},                          // none of the writer's
    };
    QStringList attesi{suo};
    for (const Avanzo &a : avanzi) {
        creaFile(folder() + QLatin1String(a.nome));
        invecchia(folder() + QLatin1String(a.nome), clock.now(), a.eta);
        if (a.resta)
            attesi << QLatin1String(a.nome);
    }
    attesi.sort();

    ASSERT_TRUE(createValid());
    EXPECT_EQ(temporanei().join(QLatin1Char(' ')), attesi.join(QLatin1Char(' ')));

    // Killed there: its temporary goes at the next write, whatever its age.
    altro.uccidi();
    invecchia(folder() + suo, clock.now(), 0);
    attesi.removeOne(suo);
    ASSERT_TRUE(createValid());
    EXPECT_EQ(temporanei().join(QLatin1Char(' ')), attesi.join(QLatin1Char(' ')));
}
