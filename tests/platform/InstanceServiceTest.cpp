#include "platform/LinuxInstanceService.h"

#include "ScopedEnvironmentVariable.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using vdn::platform::LinuxInstanceService;

// Another program holding a lock, in a process of its own.
class LockHolder {
public:
    explicit LockHolder(const QString& programFileName)
    {
        m_process.start(QStringLiteral(INSTANCE_LOCK_HOLDER), {programFileName});
        if (m_process.waitForReadyRead(5000))
            m_state = m_process.readLine().trimmed();
    }
    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning)
            exitNormally();
    }
    [[nodiscard]] QByteArray state() const { return m_state; }
    void exitNormally()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }
    void crash()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    QByteArray m_state;
};

// Each test gets a runtime folder of its own, as a fresh login would.
class InstanceServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_runtimeVariable.emplace("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    QTemporaryDir m_runtime;
    std::optional<vdn::testing::ScopedEnvironmentVariable> m_runtimeVariable;
};

TEST_F(InstanceServiceTest, TheFirstInstanceHoldsTheLockOfItsProgramFile)
{
    const LinuxInstanceService first(QStringLiteral("Veldorine3SE"));
    EXPECT_FALSE(first.previousInstanceRunning());
    EXPECT_TRUE(first.holdsLock());
    EXPECT_EQ(first.lockFilePath(), m_runtime.filePath(QStringLiteral("Veldorine3SE.lock")));
}

TEST_F(InstanceServiceTest, ALaterInstanceOfTheSameProgramFileFindsTheEarlierOne)
{
    LockHolder earlier(QStringLiteral("Veldorine3SE"));
    ASSERT_EQ(earlier.state(), "held");

    const LinuxInstanceService later(QStringLiteral("Veldorine3SE"));
    EXPECT_TRUE(later.previousInstanceRunning());
    EXPECT_FALSE(later.holdsLock());

    const LinuxInstanceService otherProgram(QStringLiteral("Veldorine3SEUltra"));
    EXPECT_FALSE(otherProgram.previousInstanceRunning());
}

TEST_F(InstanceServiceTest, TheLockOfACrashedProgramDoesNotCount)
{
    LockHolder crashed(QStringLiteral("Veldorine3SE"));
    ASSERT_EQ(crashed.state(), "held");
    crashed.crash();
    ASSERT_TRUE(QFile::exists(m_runtime.filePath(QStringLiteral("Veldorine3SE.lock"))));

    const LinuxInstanceService next(QStringLiteral("Veldorine3SE"));
    EXPECT_FALSE(next.previousInstanceRunning());
    EXPECT_TRUE(next.holdsLock());
}

TEST_F(InstanceServiceTest, AfterAHandOverTheLaterInstanceHoldsTheLockForAThirdStart)
{
    LockHolder earlier(QStringLiteral("Veldorine3SE"));
    ASSERT_EQ(earlier.state(), "held");
    const LinuxInstanceService later(QStringLiteral("Veldorine3SE"));
    ASSERT_TRUE(later.previousInstanceRunning());

    earlier.exitNormally();
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.holdsLock(); }, 5000));
    // Asked again on a reload, the answer is still the one of the start.
    EXPECT_TRUE(later.previousInstanceRunning());

    LockHolder third(QStringLiteral("Veldorine3SE"));
    EXPECT_EQ(third.state(), "busy");
}

} // namespace
