/*
 * Tests the registry store against other processes: two writers at once, a writer that dies before
 * its rename, and a lock that stays held. The helper program named by BCV_REGISTRY_WRITER works on
 * the fixture's folder, and the tests then read the same store through TRegistry or compare its
 * raw bytes. Exit codes tell how a helper ended.
 */
#include "platform/registry/tests/RegistryFixture.h"

#include <QProcess>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace bcv;
using namespace bcv::test;
using ::testing::HasSubstr;

namespace {

const QString Product = QStringLiteral("Software\\Brindlecove");

class RegistryProcessTest : public RegistryFixture
{
protected:
    std::unique_ptr<QProcess> StartWriter(const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The folder goes first, so the helper uses this test's store. A failed start is reported
        // with EXPECT because ASSERT needs a function that returns void.
        process->start(QStringLiteral(BCV_REGISTRY_WRITER), QStringList {Folder()} + arguments);
        EXPECT_TRUE(process->waitForStarted(10000)) << process->errorString().toStdString();
        return process;
    }
};

TEST_F(RegistryProcessTest, TwoProcessesWritingAtOnceLoseNoneOfEachOthersChanges)
{
    constexpr int Count = 150;
    // Both start before either is waited for, so their writes can overlap.
    const auto first = StartWriter({QStringLiteral("write"), QStringLiteral("first"), QString::number(Count)});
    const auto second = StartWriter({QStringLiteral("write"), QStringLiteral("second"), QString::number(Count)});
    for (QProcess *process : {first.get(), second.get()}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(Product + QStringLiteral("\\Shared")));
    EXPECT_EQ(reg.GetValueNames().size(), 2 * Count);
    ASSERT_TRUE(reg.OpenKeyReadOnly(Product));
    // One key for each write of both writers, 300 in all, and the Shared key make 301.
    EXPECT_EQ(reg.GetKeyNames().size(), 2 * Count + 1);
    for (const char *prefix : {"first", "second"})
        for (int i = 0; i < Count; ++i) {
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(i);
            ASSERT_TRUE(reg.OpenKeyReadOnly(Product + QStringLiteral("\\Shared")));
            ASSERT_EQ(reg.ReadInteger(name), i) << name.toStdString();
            ASSERT_TRUE(reg.KeyExists(Product + QLatin1Char('\\') + name)) << name.toStdString();
        }
}

TEST_F(RegistryProcessTest, ACrashBetweenTheNewFileAndItsRenameLeavesTheOldFileWhole)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Product, true));
    reg.WriteString(QStringLiteral("State"), QStringLiteral("old"));
    const QByteArray before = UserFileBytes();

    const auto writer = StartWriter({QStringLiteral("crash"), QStringLiteral("State"), QStringLiteral("new")});
    ASSERT_TRUE(writer->waitForFinished(30000));
    ASSERT_EQ(writer->exitCode(), 3); // it died in the window between writing and renaming
    EXPECT_EQ(UserFileBytes(), before);
    // The dead writer left its new file behind; the next successful write is expected to clear it.
    EXPECT_EQ(TempFiles().size(), 1);

    // The next writer is neither blocked by the dead one's lock nor confused by its left-over file.
    ASSERT_TRUE(reg.OpenKey(Product, false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("State")), QStringLiteral("old"));
    reg.WriteString(QStringLiteral("After"), QStringLiteral("crash"));
    TRegistry check;
    ASSERT_TRUE(check.OpenKeyReadOnly(Product));
    EXPECT_EQ(check.ReadString(QStringLiteral("State")), QStringLiteral("old"));
    EXPECT_EQ(check.ReadString(QStringLiteral("After")), QStringLiteral("crash"));
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(RegistryProcessTest, AWriterGivesUpWithAClearErrorWhenTheLockStaysTaken)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Product, true));
    const QByteArray before = UserFileBytes();

    // Without O_CREAT the lock file must already exist at this point. An flock lock belongs to the
    // open file description, so this descriptor blocks the writer even within the same process.
    const int fd = ::open(QFile::encodeName(UserFile() + QStringLiteral(".lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    TRegistryStore::SetLockTimeout(200);
    try {
        reg.WriteString(QStringLiteral("State"), QStringLiteral("blocked"));
        ADD_FAILURE() << "the write did not wait for the lock";
    } catch (const ERegistryException &e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("Timed out waiting for the registry lock"));
    }
    // The timeout is static state, so it is raised again before the next write and later tests.
    // Closing the descriptor then releases the lock.
    TRegistryStore::SetLockTimeout(10000);
    ::close(fd);

    EXPECT_EQ(UserFileBytes(), before);
    reg.WriteString(QStringLiteral("State"), QStringLiteral("free"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("State")), QStringLiteral("free"));
}

} // namespace
