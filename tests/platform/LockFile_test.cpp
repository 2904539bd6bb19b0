// The lock file beside the shop database: shared holders keep the exclusive
// one out until the last of them lets go, and the other way round.
#include "platform/LockFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(LockFile, SharedHoldersExcludeTheExclusiveOne)
{
    const QString ldb = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("quindaro.ldb"));
    LockFile a(ldb), b(ldb), c(ldb);
    ASSERT_TRUE(a.lockShared(false));
    ASSERT_TRUE(b.lockShared(false));
    EXPECT_FALSE(c.tryLockExclusive());
    a.unlock();
    EXPECT_FALSE(c.tryLockExclusive());
    b.unlock();
    EXPECT_TRUE(c.tryLockExclusive());
    // While the exclusive one is held nobody starts without waiting.
    EXPECT_FALSE(a.lockShared(false));
    c.unlock();
    EXPECT_TRUE(a.lockShared(false));
}
