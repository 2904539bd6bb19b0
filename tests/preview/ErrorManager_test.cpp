// The library's errors and its daily log files.
#include "preview/ErrorManager.h"

#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Pagora;

namespace {

// Reads one day's log as separate lines. The text is decoded from ANSI and must end in CR LF; that
// last pair is cut off first, or the split would yield an empty extra line and spoil the line
// counts. A log that cannot be opened gives an empty list.
QStringList LogLines(const QDate &day)
{
    QFile f(LogFilePath(day));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = FromAnsi(f.readAll());
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Raises an error through RaiseError and hands back a copy of what was thrown, so a test can
// examine it after the catch. If nothing is thrown the result has number 0, which fails the number
// checks. Raising also writes to the day's log, and the log test relies on that side effect.
Error Raised(int number, const QString &member, const QString &description)
{
    try {
        RaiseError(number, QStringLiteral("Preview"), member, description);
    } catch (const Error &e) {
        return e;
    }
    return Error(0, QString(), QString());
}

} // namespace

TEST(ErrorManager, ErrorsCarryNumberSourceAndText)
{
    struct Caso { int number; const char *member; const char *given; const char *source; const char *text; };
    // An empty description falls back to the library's text for the number, and 5000, which has
    // none, gives "Unknown error." An empty member leaves no trailing dot on the source. A given
    // description wins over the standard one.
    const Caso casi[] = {
        {1082, "PrintPages", "", "Pagora.Preview.PrintPages", "No printers defined."},
        {5000, "", "", "Pagora.Preview", "Unknown error."},
        {13084, "Container[Let]", "", "Pagora.Preview.Container[Let]", "Can't modify external window"},
        {1070, "DrawPicture", "Invalid picture format.", "Pagora.Preview.DrawPicture", "Invalid picture format."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.number);
        const Error e = Raised(c.number, QString::fromUtf8(c.member), QString::fromUtf8(c.given));
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.source(), QString::fromUtf8(c.source));
        EXPECT_EQ(e.description(), QString::fromUtf8(c.text));
    }
    // A run-time number without a description keeps its standard text.
    EXPECT_FALSE(Raised(5, QString(), QString()).description().isEmpty());
}

TEST(ErrorManager, TheDaysLogGetsAHeaderOnceAndFiveLinesPerError)
{
    // The single-digit month, day and hour show the padding: the path has 03/07, while the stamps
    // print the hour as 9 and the minutes as 05.
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3)));
    UseClock(&clock);
    EXPECT_TRUE(LogRootFolder().startsWith(TestEnv::stateFolder()));
    EXPECT_TRUE(LogFilePath(QDate(2024, 3, 7)).endsWith(QStringLiteral("/QUINDARO/PagoraLog2024/03/07.log")));

    Raised(13084, QStringLiteral("Container[Let]"), QString());
    QStringList lines = LogLines(QDate(2024, 3, 7));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.at(0), QString(50, QLatin1Char('=')));
    EXPECT_EQ(lines.at(1), QStringLiteral("Pagora v1.0 (Rev. 19)"));
    EXPECT_EQ(lines.at(2), QStringLiteral("Aplication log file for mar 07, 2024"));
    EXPECT_EQ(lines.at(3), QString(50, QLatin1Char('-')));
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("Logged User: ")));
    EXPECT_TRUE(lines.at(5).startsWith(QStringLiteral("Workstation: ")));
    EXPECT_TRUE(lines.at(6).startsWith(QStringLiteral("Op. System:  ")));
    EXPECT_TRUE(lines.at(7).startsWith(QStringLiteral("Processors:  ")));
    EXPECT_TRUE(lines.at(8).startsWith(QStringLiteral("RAM Memory:  ")));
    EXPECT_TRUE(lines.at(8).endsWith(QStringLiteral(" Free)")));
    EXPECT_TRUE(lines.at(9).startsWith(QStringLiteral("Disk Space:")));
    EXPECT_EQ(lines.at(10), QString(50, QLatin1Char('=')));
    const QString at = QStringLiteral("[2024-03-07 9:05.03] ");
    EXPECT_EQ(lines.at(11), at + QString(50, QLatin1Char('-')));
    EXPECT_EQ(lines.at(12), at + QStringLiteral("Error [03-07-2024 9:05] "));
    // The number is logged in hexadecimal: 13084 is 0x331C.
    EXPECT_EQ(lines.at(13), at + QStringLiteral("[CD 0x331C] Can't modify external window"));
    EXPECT_EQ(lines.at(14), at + QStringLiteral("Pagora.Preview.Container[Let]"));
    EXPECT_EQ(lines.at(15), at + QString(50, QLatin1Char('-')));

    Raised(1082, QStringLiteral("PrintPages"), QString());
    // The second error finds the file already headed and adds its five lines: 16 + 5 = 21.
    EXPECT_EQ(LogLines(QDate(2024, 3, 7)).size(), 21);

    // The next year's first error opens a folder of its own.
    clock.set(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)));
    Raised(1082, QStringLiteral("PrintPages"), QString());
    EXPECT_EQ(LogLines(QDate(2025, 1, 1)).size(), 16);
    EXPECT_TRUE(QDir(LogRootFolder() + QStringLiteral("PagoraLog2025")).exists());

    // One trailing CR LF is removed from the caller's text, not two.
    QString text = QStringLiteral("riga\r\n\r\n");
    // WriteLog changes the string it is given, so the test passes a variable and looks at it again
    // afterwards.
    WriteLog(text);
    EXPECT_EQ(text, QStringLiteral("riga\r\n"));
}

TEST(ErrorManager, AnUnwritableLogFolderStillRaises)
{
    // A file where the log folder should be: nothing can be created below it.
    QFile blocker(TestEnv::stateFolder() + QStringLiteral("/QUINDARO"));
    // Opening for writing creates the file, and closing it leaves it there with 0 bytes.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Error e = Raised(1082, QStringLiteral("PrintPages"), QString());
    EXPECT_EQ(e.number(), 1082);
    EXPECT_EQ(e.description(), QStringLiteral("No printers defined."));
    EXPECT_FALSE(QDir(LogRootFolder()).exists());
    // A size still 0 shows that no log text went into the blocking file itself.
    EXPECT_EQ(QFileInfo(blocker.fileName()).size(), 0);
}

TEST(ErrorManager, MakePathCreatesEveryFolder)
{
    // MakePath also edits its argument: it appends the closing slash, which is why the path is a
    // variable and is checked after the call.
    QString path = TestEnv::stateFolder() + QStringLiteral("/a/b/c");
    EXPECT_TRUE(MakePath(path));
    EXPECT_TRUE(path.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(FolderExists(path));
}
