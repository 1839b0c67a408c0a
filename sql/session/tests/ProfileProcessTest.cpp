/*
 * Runs a helper program as separate processes against the registry folder of the running test,
 * then reads the result back in the test process. One test lets two writers save at the same time,
 * the other lets a writer exit in mid-save. Profiles are checked against freshly built samples, so
 * equal input must encipher to equal text.
 */
#include "sql/session/tests/ProfileFixture.h"

#include <QProcess>

using namespace bcv;
using namespace bcv::test;

namespace {

class ProfileProcessTest : public ProfileFixture
{
protected:
    // The folder goes first, so the child opens the same registry as the test; the writer exits
    // with 2 unless exactly three more arguments follow. A failed start is recorded with EXPECT,
    // as ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<QProcess> StartWriter(const QStringList &AArguments) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(BCV_PROFILE_WRITER), QStringList {RegistryFolder()} + AArguments);
        EXPECT_TRUE(process->waitForStarted(10000)) << process->errorString().toStdString();
        return process;
    }
};

TEST_F(ProfileProcessTest, TwoProgramsSavingProfilesAtOnceLoseNoneOfEachOthersProfiles)
{
    constexpr int Count = 12;
    const auto first = StartWriter({QStringLiteral("save"), QStringLiteral("First"), QString::number(Count)});
    const auto second = StartWriter({QStringLiteral("save"), QStringLiteral("Second"), QString::number(Count)});
    for (QProcess *process : {first.get(), second.get()}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(
        TSQL_FrameWorkSettings::ConnectionKeyPath(QStringLiteral("Shared")) + QStringLiteral("\\EmailSettings")));
    EXPECT_EQ(reg.GetKeyNames().size(), 2 * Count);
    for (const char *prefix : {"First", "Second"})
        for (int i = 0; i < Count; ++i) {
            // Must match the names the writer builds, "First 0" to "Second 11", as the name is
            // also the sample's tag.
            const QString name = QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(i);
            SCOPED_TRACE(name.toStdString());
            TSQL_FrameWorkSettings loaded;
            loaded.LoadFromRegistry(name);
            ExpectSameProfile(SampleProfile(name), loaded);
            TSQL_FrameWorkEmailAccountSettings mail;
            mail.LoadAllFromRegistry(QStringLiteral("Shared"), SampleProfile(name).EmailAccountSettings.FromAddress);
            EXPECT_TRUE(mail == SampleProfile(name).EmailAccountSettings);
        }
}

TEST_F(ProfileProcessTest, AProgramDyingWhileSavingLeavesTheStoredProfileWhole)
{
    SampleProfile(QStringLiteral("old")).SaveToRegistry(QStringLiteral("Office"));

    const auto writer = StartWriter({QStringLiteral("crash"), QStringLiteral("Office"), QStringLiteral("new")});
    ASSERT_TRUE(writer->waitForFinished(30000));
    // Code 3 comes only from the writer's hook; 0 would mean the save completed and nothing was
    // interrupted.
    ASSERT_EQ(writer->exitCode(), 3); // it died between writing the new file and renaming it

    TSQL_FrameWorkSettings loaded;
    loaded.LoadFromRegistry(QStringLiteral("Office"));
    ExpectSameProfile(SampleProfile(QStringLiteral("old")), loaded);
    // And the next save is neither blocked nor confused by what the dead one left.
    SampleProfile(QStringLiteral("new")).SaveToRegistry(QStringLiteral("Office"));
    loaded.LoadFromRegistry(QStringLiteral("Office"));
    EXPECT_EQ(loaded.UserLogin, SampleProfile(QStringLiteral("new")).UserLogin);
}

} // namespace
