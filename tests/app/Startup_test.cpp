// The real program started on a fresh copy of the demo data folder.
#include "support/ShopDb.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct RunResult
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString err;
    bool ready = false;
};

// Starts the program, waits for it to report ready (or to end), then asks
// it to end as the system would and collects how it ended.
RunResult startAndStop(const QStringList &args)
{
    RunResult r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), TestEnv::configFolder());
    env.insert(QStringLiteral("QUINDARO_NONINTERACTIVE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(QUINDARO_EXE), args);
    EXPECT_TRUE(p.waitForStarted(10000));
    QString err;
    for (int i = 0; i < 300 && p.state() == QProcess::Running; ++i) {
        p.waitForReadyRead(100);
        err += QString::fromLocal8Bit(p.readAllStandardError());
        if (err.contains(QLatin1String("pronto"))) {
            r.ready = true;
            break;
        }
    }
    if (p.state() == QProcess::Running)
        p.terminate();
    if (p.state() != QProcess::NotRunning)
        EXPECT_TRUE(p.waitForFinished(10000));
    r.err = err + QString::fromLocal8Bit(p.readAllStandardError());
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    return r;
}

} // namespace

TEST(Startup, ReachesEventLoopOnDemoDataAndEndsCleanly)
{
    const QString data = TestEnv::dataFolder();
    ASSERT_TRUE(QFile::copy(ShopDb::templatePath(), QDir(data).filePath(QStringLiteral("quindaro"))));
    QFile::setPermissions(QDir(data).filePath(QStringLiteral("quindaro")), QFile::ReadOwner | QFile::WriteOwner);

    RunResult r = startAndStop({data});
    EXPECT_TRUE(r.ready) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(QDir(data).filePath(QStringLiteral("quindaro"))))) << r.err.toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST(Startup, RefusesDataFolderWithoutDatabase)
{
    RunResult r = startAndStop({TestEnv::dataFolder()});
    EXPECT_FALSE(r.ready);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QLatin1String("Database File Quindaro missing"))) << r.err.toStdString();
}
