// The shared fiscal-printer helpers: text cleaning, rounding, time-outs and
// pauses across midnight, the totaliser map, FISKORA2.INI and section ECR.
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/ProfileFile.h"
#include "platform/UserSettings.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Replaces the whole FISKORA2.INI in the program folder on each call, since WriteOnly truncates.
// The file is flushed and closed when f goes out of scope, so the next read sees the new text.
// ASSERT_TRUE needs a void function, and its failure leaves only this helper, not the calling
// test.
void writeFiskoraIni(const QByteArray &text)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("FISKORA2.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QString ecr(const char *key)
{
    return GetSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), QString::fromLatin1(key), QStringLiteral("<none>"));
}

// Writes a raw string straight into the store, so a test can plant values that SaveEcrSettings
// would not produce, such as "abc" for a port.
void saveEcr(const char *key, const char *value)
{
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("ECR"), QString::fromLatin1(key), QString::fromUtf8(value));
}

// GoogleTest builds a new fixture for each test, so stato starts from its default state and
// carries nothing from one test to the next.
class EcrHelpers : public ::testing::Test
{
protected:
    EcrState stato;
};

} // namespace

// Characters are replaced one for one by blanks, so the width holds before the ends are trimmed:
// in "Città è" the à leaves a blank beside the existing one, giving two. The è stays at levels 1
// and 2 but becomes a plain e at level 3, while signs such as "!" survive up to level 8 and go at
// 9.
TEST_F(EcrHelpers, CleanPrinterTextByLevel)
{
    struct Caso
    {
        const char *in;
        int level;
        bool upper;
        const char *out;
    };
    const Caso casi[] = {
        {"  Città è bella! ", 3, true, "CITT  E BELLA!"},
        {"  Città è bella! ", 9, true, "CITT  E BELLA"},
        {"  Città è bella! ", 1, false, "Citt  è bella!"},
        {"  Città è bella! ", 2, false, "Citt  è bella!"},
        {"  abc ", 0, true, "abc"},                    // level 0 neither cleans nor upper-cases
        {"ò ù ì é è", -1, false, "o u i e e"},          // below 0: accents go, signs stay
        {"a+b=c;d", -1, false, "a+b=c;d"},
        {"!,;:-_+*'?^)(=/&%$£\"|\\><", 8, false, "!,;:-_+*'?^)(=/&%$£\"|\\><"},
        {"x!,;:-_+*'?^)(=/&%$£\"|\\><y", 9, false, "x                        y"},
        {"#1\t€ 5.50", 3, false, "1   5.50"},           // "#", tab and "€" become blanks
        {"€ uno #", 3, false, "uno"},                   // the blanks they leave at the ends go
        {"   ", 3, true, ""},
        {"àÀÉ", 3, false, ""},                          // only the five lower-case accents are kept
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.in) + " level " + std::to_string(c.level));
        // Needs a named variable, new for each case, because the call trims its argument in place
        // while the cleaned text comes back as the result.
        QString text = QString::fromUtf8(c.in);
        EXPECT_EQ(CleanPrinterText(text, c.level, c.upper), QString::fromUtf8(c.out));
        // The caller's own text is trimmed, nothing more.
        EXPECT_EQ(text, QString::fromUtf8(c.in).trimmed());
    }
}

TEST_F(EcrHelpers, RoundCurrencyHalfAwayFromZeroInTheItalianLocale)
{
    // Amounts are raw counts of ten-thousandths, so 23450 is 2.345, and comparing them as integers
    // keeps the check exact. For example 5 is 0.0005, which rounds at three decimals to 0.001, raw
    // 10, while 4 falls to 0.
    struct Caso
    {
        qint64 in;
        int decimals;
        qint64 out;
    };
    const Caso casi[] = {
        {23450, 2, 23500},    // 2.345 -> 2.35 although the locale writes 2,345
        {-23450, 2, -23500},
        {25000, 0, 30000},    // 2.5 -> 3
        {-25000, 0, -30000},
        {23449, 2, 23400},
        {12345, 3, 12350},
        {12345, 4, 12345},
        {12345, 6, 12345},    // more decimals than the type holds change nothing
        {5, 3, 10},
        {4, 3, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::to_string(c.in) + " to " + std::to_string(c.decimals));
        EXPECT_EQ(RoundCurrency(Currency::fromRaw(c.in), c.decimals).raw(), c.out);
    }
    // A negative number of decimals is refused with an error, not taken as rounding to tens or
    // hundreds.
    EXPECT_THROW(RoundCurrency(Currency::fromRaw(1), -1), AppError);
}

// The start is given in seconds since midnight, without a date, so a current time below it can
// only be read as the next day. From 86395 (23:59:55) with 10 seconds allowed, 00:00:03 is 8
// seconds on and still in time, while 00:00:06 is 11 seconds on and too late.
TEST_F(EcrHelpers, TimedOutAllowsOneMidnightCrossing)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    // TimedOut takes the current time from the application clock, so each case can set the moment
    // it needs without real waiting.
    setAppClock(&clock);
    const QDate day(2026, 3, 1);
    struct Caso
    {
        double start;
        double seconds;
        QDateTime now;
        bool timedOut;
    };
    const double fiveBeforeMidnight = 86395.0;
    const Caso casi[] = {
        {fiveBeforeMidnight, 10, QDateTime(day, QTime(23, 59, 55)), false},   // no time has passed yet
        {fiveBeforeMidnight, 10, QDateTime(day, QTime(23, 59, 59)), false},
        {fiveBeforeMidnight, 10, QDateTime(day.addDays(1), QTime(0, 0, 3)), false},
        {fiveBeforeMidnight, 10, QDateTime(day.addDays(1), QTime(0, 0, 6)), true},
        {100, 5, QDateTime(day, QTime(0, 0, 50)), true},       // earlier than the start: midnight passed
        {100, 5, QDateTime(day, QTime(0, 1, 44)), false},
        {100, 5, QDateTime(day, QTime(0, 1, 45, 10)), true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        clock.set(c.now);
        EXPECT_EQ(TimedOut(c.start, c.seconds), c.timedOut);
    }
}

// The pause is in hundredths of a second: 150 from 23:59:59 ends at 00:00:00.500 on the next day.
// The upper bound leaves less than 60 ms for overshoot, so a pause that loses its way at midnight
// fails here.
TEST_F(EcrHelpers, DelayCsEndsOnTheClockAcrossMidnightAndYieldsOnlyWhenAsked)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    setAppClock(&clock);
    DelayCs(150, true);
    const QDateTime end = clock.now();
    EXPECT_GE(end, QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0, 500)));
    EXPECT_LT(end, QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0, 560)));

    bool ran = false;
    // A zero timer fires only when events are processed, so it shows whether a pause yields. The
    // order matters: the first pause must leave it pending for the second one to run it.
    QTimer::singleShot(0, [&] { ran = true; });
    DelayCs(20, true);
    EXPECT_FALSE(ran) << "a pause with NoEvents let events run";
    DelayCs(20, false);
    EXPECT_TRUE(ran);

    // Zero and negative pauses return without waiting, even with events allowed, so the clock's
    // total of waited time must not move.
    const qint64 before = clock.waitedMs();
    DelayCs(0, false);
    DelayCs(-5, false);
    EXPECT_EQ(clock.waitedMs(), before);
}

TEST_F(EcrHelpers, LoadTotalizzatoriReadsTheMapByName)
{
    const QString rchDefault =
        QStringLiteral("CONTANTE:1|ASSEGNI:3|CARTE:4|BANCOMAT:4|NONPAGATO:2|CM:2|CS:6|CF:7|SN:8|TR:5|SP:9");
    // The map is a list of NAME:number pieces split by "|". With no key in the INI file for
    // section 34, the driver's default is used. Two names may share a number, as CARTE and
    // BANCOMAT do with 4.
    LoadTotalizzatori(stato, 34, rchDefault);
    // A reference into stato, so the checks after each later load see the new values without
    // fetching the map again.
    const MappaTotalizzatori &t = stato.Totalizzatori;
    EXPECT_EQ(t.CONTANTE, 1);
    EXPECT_EQ(t.ASSEGNI, 3);
    EXPECT_EQ(t.CARTE, 4);
    EXPECT_EQ(t.BANCOMAT, 4);
    EXPECT_EQ(t.NONPAGATO, 2);
    EXPECT_EQ(t.CM, 2);
    EXPECT_EQ(t.CS, 6);
    EXPECT_EQ(t.CF, 7);
    EXPECT_EQ(t.SN, 8);
    EXPECT_EQ(t.SP, 9);
    EXPECT_EQ(t.TK, 5) << "TR, the meal-ticket payment, names the TK totaliser";
    EXPECT_EQ(t.BM, 0);

    // The file's key wins over the driver's map and clears what it lacks.
    writeFiskoraIni("[34]\r\nTOTALIZZATORI= contante : 7 |CONTANTE|TK:5:9|bm:3|XX:4|cs:2.5\r\n");
    // Names match in any case and with blanks around them. The later CONTANTE has no number and
    // leaves the 7 alone, TK:5:9 takes the 5 and drops the rest, and the unknown XX is skipped
    // without an error.
    LoadTotalizzatori(stato, 34, rchDefault);
    EXPECT_EQ(t.CONTANTE, 7);
    EXPECT_EQ(t.TK, 5);
    EXPECT_EQ(t.BM, 3);
    EXPECT_EQ(t.CS, 2) << "halves go to the even number";
    EXPECT_EQ(t.ASSEGNI, 0);

    // A key that is present but empty still beats the default, so every totaliser ends at 0. The
    // default applies only when the key is missing.
    writeFiskoraIni("[34]\r\nTOTALIZZATORI=\r\n");
    LoadTotalizzatori(stato, 34, rchDefault);
    EXPECT_EQ(t.CONTANTE, 0);
    EXPECT_EQ(t.SP, 0);

    // Overflow: the pieces before it stay set, those after it stay 0.
    writeFiskoraIni("[34]\r\nTOTALIZZATORI=CONTANTE:1|ASSEGNI:40000|SP:9\r\n");
    // 40000 is above 32767, the largest signed 16-bit number, so its conversion throws. The old
    // map is cleared first and pieces are stored from left to right, so a caller that catches the
    // error holds a partly filled map.
    EXPECT_THROW(LoadTotalizzatori(stato, 34, rchDefault), AppError);
    EXPECT_EQ(t.CONTANTE, 1);
    EXPECT_EQ(t.ASSEGNI, 0);
    EXPECT_EQ(t.SP, 0);
}

TEST_F(EcrHelpers, ReadFiskoraIniDefaultsCutsAndCase)
{
    // The arguments are key, default and section, in that order; all three are strings, so the
    // compiler cannot catch a swap.
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("SETTING"), QStringLiteral("9600,N,8,1"), QStringLiteral("34")),
              QStringLiteral("9600,N,8,1"));   // no file

    const QByteArray longValue(300, 'x');
    QFile f(QDir(TestEnv::programFolder()).filePath(QStringLiteral("fiskora2.ini")));   // another spelling
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Covers the loose forms the reader accepts: lower-case names, blanks inside the section
    // brackets and around the value. The byte e0 is à in the single-byte Western code page, so the
    // file must not be decoded as UTF-8.
    f.write("[config]\r\nloglength = 5000 \r\nEMPTY=\r\n[ 34 ]\r\nLONG=" + longValue + "\r\nCITTA=Citt\xe0\r\n");
    // f stays in scope until the test ends, so it must be closed here for the buffered text to
    // reach the disk before the reads.
    f.close();
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("LOGLENGTH"), QStringLiteral("100000"), QStringLiteral("CONFIG")),
              QStringLiteral("5000"));
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("EMPTY"), QStringLiteral("d"), QStringLiteral("CONFIG")), QString());
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("MISSING"), QStringLiteral("d"), QStringLiteral("CONFIG")),
              QStringLiteral("d"));
    // Values are cut at 254 characters without an error, so the last 46 of these 300 are lost.
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("LONG"), QString(), QStringLiteral("34")).size(), 254);
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("CITTA"), QString(), QStringLiteral("34")), QStringLiteral("Città"));
}

// The number ends at the first character that cannot belong to it, and text with no number gives
// 0. Blanks inside are skipped, so "1 2" is 12. Only the point is a decimal sign: "3,5" stops at
// the comma and gives 3, whatever the locale.
TEST_F(EcrHelpers, ValEcrReadsTheLeadingNumber)
{
    struct Caso
    {
        const char *in;
        double out;
    };
    const Caso casi[] = {{"40", 40},   {" 12.5abc", 12.5}, {"-5", -5},   {"abc", 0}, {"", 0},
                         {"1 2", 12},  {"3,5", 3},         {"2E2", 200}, {".5", 0.5}, {"-", 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(ValEcr(QString::fromLatin1(c.in)), c.out);
    }
}

TEST_F(EcrHelpers, LoadEcrSettingsDefaultsFlagsAndBadNumbers)
{
    // A value other than the default, so the check for 9100 proves that the load really overwrites
    // the field when nothing is stored.
    stato.EcrPorta = 1234;
    LoadEcrSettings(stato);
    EXPECT_EQ(stato.EcrModello, 0);
    EXPECT_EQ(stato.EcrPortaCom, 0);
    EXPECT_TRUE(stato.EcrLog);
    EXPECT_FALSE(stato.EcrNoTest);
    EXPECT_FALSE(stato.EcrConnesso);
    EXPECT_EQ(stato.EcrIP, QString());
    EXPECT_EQ(stato.EcrPorta, 9100);

    saveEcr("MODEL", "99999");      // beyond the 16-bit range: the global keeps its value
    saveEcr("COMPORT", "3");
    saveEcr("LOG", "y");            // only upper-case Y is true
    saveEcr("NOTEST", "Y");
    saveEcr("CONNECTED", "Y");
    saveEcr("IP", " 192.168.1.50 ");
    saveEcr("PORT", "abc");
    // Set just before the load, so that the 34 seen afterwards can only be the kept value. The
    // settings after the bad model are still read.
    stato.EcrModello = 34;
    LoadEcrSettings(stato);
    EXPECT_EQ(stato.EcrModello, 34);
    EXPECT_EQ(stato.EcrPortaCom, 3);
    EXPECT_FALSE(stato.EcrLog);
    EXPECT_TRUE(stato.EcrNoTest);
    EXPECT_TRUE(stato.EcrConnesso);
    EXPECT_EQ(stato.EcrIP, QStringLiteral(" 192.168.1.50 "));
    // Text without a number reads as 0, not as 9100, because the default stands in only for a
    // missing key.
    EXPECT_EQ(stato.EcrPorta, 0);
}

TEST_F(EcrHelpers, TcpPortsAboveTheSigned16BitRangeSurviveSaveAndLoad)
{
    stato.EcrModello = 41;
    stato.EcrPortaCom = 2;
    stato.EcrLog = false;
    stato.EcrNoTest = true;
    stato.EcrConnesso = true;
    stato.EcrIP = QStringLiteral("10.0.0.7");
    stato.EcrPorta = 50000;
    // Asserted, because the stored strings and the reload below mean nothing if the save failed.
    ASSERT_TRUE(SaveEcrSettings(stato));
    EXPECT_EQ(ecr("MODEL"), QStringLiteral("41"));
    EXPECT_EQ(ecr("COMPORT"), QStringLiteral("2"));
    EXPECT_EQ(ecr("LOG"), QStringLiteral("N"));
    EXPECT_EQ(ecr("NOTEST"), QStringLiteral("Y"));
    EXPECT_EQ(ecr("CONNECTED"), QStringLiteral("Y"));
    EXPECT_EQ(ecr("IP"), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(ecr("PORT"), QStringLiteral("50000"));

    // Resets the state so that the values checked next must come from the store and not from the
    // assignments above.
    stato = EcrState();
    LoadEcrSettings(stato);
    EXPECT_EQ(stato.EcrModello, 41);
    EXPECT_EQ(stato.EcrPorta, 50000);
    EXPECT_TRUE(stato.EcrConnesso);

    // One above the highest port, so the load keeps the 50000 already in the state instead of
    // wrapping to 0.
    saveEcr("PORT", "65536");
    LoadEcrSettings(stato);
    EXPECT_EQ(stato.EcrPorta, 50000) << "a port number beyond 65535 cannot be read";
}

TEST_F(EcrHelpers, SaveEcrSettingsReportsAStoreThatCannotBeWritten)
{
    // A configuration folder below a plain file cannot be created, even by root.
    const QString blocker = QDir(TestEnv::configFolder()).filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The settings store takes its folder from this variable, and the path now leads through a
    // plain file, so creating the folder fails. The save must then return false and show one
    // message.
    qputenv("XDG_CONFIG_HOME", (blocker + QStringLiteral("/sub")).toLocal8Bit());
    EXPECT_FALSE(SaveEcrSettings(stato));
    // Asserted before last() is used, which needs at least one recorded message.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral(" - error saving ecr config")))
        << MsgBoxRecorder::instance().last().text.toStdString();
    qputenv("XDG_CONFIG_HOME", TestEnv::configFolder().toLocal8Bit());
}

// The warning depends on ModoRT alone and only informs: the flag is still set afterwards, so a
// caller that wants to leave RT mode must clear it itself.
TEST_F(EcrHelpers, WarnNoRtModeOnlyInRtMode)
{
    WarnNoRtMode(stato);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    stato.ModoRT = true;
    WarnNoRtMode(stato);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text,
              QStringLiteral("ATTENZIONE: per il registratore di cassa selezionato NON è supportata la modalità RT "
                             "(Registratore Telematico)"));
    EXPECT_TRUE(stato.ModoRT);
}

TEST_F(EcrHelpers, ShippedFiskoraIniHasASectionForEveryModel)
{
    TestEnv::installProgramFile(QStringLiteral("FISKORA2.INI"));
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("LOGLENGTH"), QString(), QStringLiteral("CONFIG")), QStringLiteral("100000"));
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("IN_RT_MODE"), QString(), QStringLiteral("CONFIG")), QStringLiteral("1"));
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("MATRICOLADEMO"), QString(), QStringLiteral("0")), QStringLiteral("25IAT123456"));
    EXPECT_EQ(ReadFiskoraIni(QStringLiteral("MATRICOLADEMO"), QString(), QStringLiteral("999")),
              QStringLiteral("25IAT123456"));
    // Read once before the loop; a missing section would otherwise go unnoticed, because
    // ReadFiskoraIni would just return the defaults.
    const QStringList sections = GetProfileSectionNames(AppPaths::programFile(QStringLiteral("FISKORA2.INI")));
    EXPECT_TRUE(sections.contains(QStringLiteral("FASY")));
    for (const ModelloEcr &m : ModelliEcr()) {
        SCOPED_TRACE(m.numero);
        const QString sec = SezioneModello(m.numero);
        EXPECT_TRUE(sections.contains(sec));
        if (ModelloUsaPortaSeriale(m.numero)) {
            EXPECT_EQ(ReadFiskoraIni(QStringLiteral("SETTING"), QString(), sec), QStringLiteral("9600,N,8,1"));
        }
        // The "-" default marks a missing key. A model with a negative lunghezza must have no
        // MAXTEXTLEN in its section, and for the others the file and the model table must agree,
        // so a change to one needs the same change in the other.
        const QString len = ReadFiskoraIni(QStringLiteral("MAXTEXTLEN"), QStringLiteral("-"), sec);
        EXPECT_EQ(len, m.lunghezza >= 0 ? QString::number(m.lunghezza) : QStringLiteral("-"));
        // Flags that switch lines on are off in the shipped file.
        EXPECT_EQ(ReadFiskoraIni(QStringLiteral("DTR"), QStringLiteral("0"), sec), QStringLiteral("0"));
        // The empty default means that a missing key and an empty one both pass. The key must be
        // spelt exactly as here, or the check would find nothing and pass for any value.
        EXPECT_EQ(ReadFiskoraIni(QStringLiteral("HANDSHACKING"), QString(), sec), QString());
    }
}
