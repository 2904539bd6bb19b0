// The clock seam and case-insensitive file look-up.
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Clock, ManualClockWaitsInstantlyButStillRunsEvents)
{
    ManualClock c(QDateTime(QDate(2026, 5, 1), QTime(23, 59, 58)));
    // The clock is installed by address, so it must be taken out before c goes out of scope. The
    // checks in between are EXPECT, so a failed one does not skip that reset.
    setAppClock(&c);
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    appClock().wait(5000);
    EXPECT_TRUE(ran);
    EXPECT_EQ(c.waitedMs(), 5000);
    // 23:59:58 plus 5000 ms is 00:00:03 on the next day, so the seconds count starts again at 3.
    EXPECT_EQ(appClock().now(), QDateTime(QDate(2026, 5, 2), QTime(0, 0, 3)));
    EXPECT_NEAR(appClock().secondsSinceMidnight(), 3.0, 1e-9);
    setAppClock(nullptr);
}

TEST(AppPaths, FindsFilesWhateverTheirCase)
{
    const QString dir = TestEnv::dataFolder();
    // The case on disk differs from the names asked for below; the look-up must return the disk's
    // spelling.
    QFile f(QDir(dir).filePath(QStringLiteral("quindaro.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(AppPaths::findFile(dir, QStringLiteral("Quindaro.ini")), QDir(dir).filePath(QStringLiteral("quindaro.INI")));
    EXPECT_EQ(AppPaths::findFile(dir, QStringLiteral("FISKORA2.INI")), QDir(dir).filePath(QStringLiteral("FISKORA2.INI")))
        << "a missing file keeps the design's spelling";
    EXPECT_EQ(AppPaths::dataFile(QStringLiteral("QUINDARO.ini")), QDir(dir).filePath(QStringLiteral("quindaro.INI")));

    struct Caso { const char *name; bool bare; };
    // Both kinds of slash count as separators, and an empty name is not a file name.
    const Caso casi[] = {{"fattura.vkr", true}, {"../x", false}, {"a/b", false}, {"a\\b", false}, {"..", false}, {"", false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppPaths::isBareFileName(QString::fromUtf8(c.name)), c.bare);
    }
}
