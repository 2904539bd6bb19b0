// The text log: line formats, the size cap and its cut at a line boundary,
// the failure handling, and the shared log's settings.
#include "shell/clsLogFile.h"

#include "platform/Clock.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString logPath(const QString &name = QStringLiteral("TEST.LOG"))
{
    return QDir(TestEnv::programFolder()).filePath(name);
}

QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void scrivi(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A log as the drivers set theirs up: active, asking on failures.
void prepara(clsLogFile &log, const QString &path, long cap = 0, bool stamp = false)
{
    log.setFileName(path);
    log.setMaxLogLength(cap);
    log.setPrintTimeStamp(stamp);
    log.setActive(true);
}

const QByteArray kSeparatore = QByteArray(79, '-') + "\r\n";

} // namespace

TEST(LogFile, InactiveOrUnnamedWritesNothing)
{
    clsLogFile log;
    log.setFileName(logPath());
    EXPECT_FALSE(log.WriteLine(QStringLiteral("riga")));
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_FALSE(log.LastError().has_value());

    clsLogFile senzaNome;
    senzaNome.setActive(true);
    EXPECT_FALSE(senzaNome.WriteLine(QStringLiteral("riga")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST(LogFile, LineFormats)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3, 250)));
    setAppClock(&clock);
    clsLogFile log;
    prepara(log, logPath(), 0, true);

    // A new file is created by the first write; the separator carries no stamp.
    EXPECT_TRUE(log.WriteLine(QStringLiteral("primo è"), true, false));
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 4, 500)));
    EXPECT_TRUE(log.WriteLine(QStringLiteral("due\r\nrighe")));
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 5)));
    EXPECT_TRUE(log.WriteLine(QStringLiteral("tondo")));
    log.setPrintTimeStamp(false);
    EXPECT_TRUE(log.WriteLine(QStringLiteral("nudo")));
    EXPECT_EQ(leggi(logPath()), kSeparatore + "05/03/2026 09:07:03 - 32823,25 - primo \xE8\r\n"
                                              "05/03/2026 09:07:04 - 32824,5 - due\r\nrighe\r\n"
                                              "05/03/2026 09:07:05 - 32825,0 - tondo\r\n"
                                              "nudo\r\n");

    // ClearFile empties the file instead of appending; the separator comes first.
    EXPECT_TRUE(log.WriteLine(QStringLiteral("da capo"), true, true));
    EXPECT_EQ(leggi(logPath()), kSeparatore + "da capo\r\n");
    EXPECT_FALSE(log.LastError().has_value());
}

TEST(LogFile, CapCutsWholeLines)
{
    struct Caso
    {
        const char *nome;
        QByteArray prima;
        long cap;
        QByteArray dopo;   // after appending "N"
    };
    const Caso casi[] = {
        {"exactly at the cap: kept", "aaaa\r\nbbbb\r\n", 12, "aaaa\r\nbbbb\r\nN\r\n"},
        // One byte over: the first two bytes go, and the rest of their line.
        {"one byte over", "aaaa\r\nbbbb\r\n", 11, "bbbb\r\nN\r\n"},
        {"cut on the CR of a line end", "a\r\nbbbb\r\ncc\r\n", 12, "bbbb\r\ncc\r\nN\r\n"},
        {"cut just after a line end keeps the next line", "a\r\nbbbb\r\ncc\r\n", 11, "bbbb\r\ncc\r\nN\r\n"},
        {"cut inside the middle line", "aaaa\r\nbbbb\r\ncccc\r\n", 10, "cccc\r\nN\r\n"},
        // The cut falls inside the last line: the file is emptied first.
        {"cut inside the last line", "aa\r\nbbbbbbbbbb\r\n", 8, "N\r\n"},
        {"no cap", QByteArray(5000, 'x') + "\r\n", 0, QByteArray(5000, 'x') + "\r\nN\r\n"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        scrivi(logPath(), c.prima);
        clsLogFile log;
        prepara(log, logPath(), c.cap);
        EXPECT_TRUE(log.WriteLine(QStringLiteral("N")));
        EXPECT_EQ(leggi(logPath()), c.dopo);
    }

    // A log kept at its cap stays near it line after line, always starting
    // with a whole line.
    QFile::remove(logPath());
    clsLogFile log;
    prepara(log, logPath(), 100);
    for (int i = 0; i < 50; ++i)
        log.WriteLine(QStringLiteral("riga numero %1").arg(i, 2, 10, QLatin1Char('0')));
    const QByteArray finale = leggi(logPath());
    EXPECT_LE(finale.size(), 100 + 16);
    EXPECT_TRUE(finale.startsWith("riga numero "));
    EXPECT_TRUE(finale.endsWith("riga numero 49\r\n"));
}

TEST(LogFile, FailureAsksAndRetries)
{
    // A folder that does not exist: the open fails with "path not found".
    const QString cartella = QDir(TestEnv::programFolder()).filePath(QStringLiteral("manca"));
    const QString path = cartella + QStringLiteral("/X.LOG");
    clsLogFile log;
    prepara(log, path, 1000);

    MsgBoxRecorder::instance().queue({MsgBoxAnswer::kYes, MsgBoxAnswer::kNo});
    EXPECT_FALSE(log.WriteLine(QStringLiteral("persa")));
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);   // Yes tried again, and failed again
    const MsgBoxRequest &box = MsgBoxRecorder::instance().last();
    EXPECT_EQ(box.text, QStringLiteral("Errore: 76-Impossibile trovare il percorso. Riprovo?"));
    EXPECT_EQ(box.style, MsgBoxStyle::kYesNo);
    EXPECT_EQ(box.title, QStringLiteral("Quindaro"));
    ASSERT_TRUE(log.LastError().has_value());
    EXPECT_EQ(log.LastError()->Number, 76);

    // Silent: no question, the line is lost.
    MsgBoxRecorder::instance().clear();
    log.setSilent(true);
    EXPECT_FALSE(log.WriteLine(QStringLiteral("persa")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_EQ(log.LastError()->Number, 76);

    // A holder that mends the cause and asks for a retry gets the line written.
    int eventi = 0;
    QObject::connect(&log, &clsLogFile::GetError, [&](bool &tryResume) {
        ++eventi;
        EXPECT_FALSE(tryResume);
        QDir().mkpath(cartella);
        tryResume = true;
    });
    EXPECT_TRUE(log.WriteLine(QStringLiteral("salvata")));
    EXPECT_EQ(eventi, 1);
    EXPECT_EQ(leggi(path), QByteArray("salvata\r\n"));
}

TEST(LogFile, WriteFailureOnAFullDevice)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    clsLogFile log;
    prepara(log, QStringLiteral("/dev/full"));
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    EXPECT_FALSE(log.WriteLine(QStringLiteral("riga")));
    ASSERT_TRUE(log.LastError().has_value());
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("Errore: %1-%2. Riprovo?").arg(log.LastError()->Number).arg(log.LastError()->Description));
    EXPECT_TRUE(log.LastError()->Number == 61 || log.LastError()->Number == 57);
}

TEST(LogFile, SharedLogSettings)
{
    clsLogFile log;
    log.ConfiguraLogCondiviso();
    EXPECT_EQ(log.FileName(), logPath(QStringLiteral("FISKORA2.LOG")));
    EXPECT_EQ(log.MaxLogLength(), 100000);
    EXPECT_TRUE(log.Silent());
    EXPECT_TRUE(log.PrintTimeStamp());
    EXPECT_TRUE(log.Active());

    struct Caso { QByteArray riga; long atteso; };
    const Caso casi[] = {{"LOGLENGTH=5000", 5000}, {"loglength = 0", 0},    {"LOGLENGTH=molto", 0},
                         {"LOGLENGTH=150000abc", 150000}, {"LOGLENGTH=2500.6", 2501}, {"LOGLENGTH=-5", 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga.constData());
        scrivi(logPath(QStringLiteral("fiskora2.ini")), "[CONFIG]\r\n" + c.riga + "\r\n");
        clsLogFile l;
        l.ConfiguraLogCondiviso();
        EXPECT_EQ(l.MaxLogLength(), c.atteso);
    }
}
