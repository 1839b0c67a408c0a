/*
 * Compares what the process reports about itself, its account name and its private memory, with
 * figures the tests obtain on their own, and checks how stored numbers become two setting
 * enumerations and back. The tests share no state and need no database.
 */
#include "security/LocalSystemQueries.h"
#include "security/ClassClientPortalUploadNotificationRecipient.h"
#include "security/ClassUserAuthenticationMode.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <vector>

using namespace bcv;

TEST(LocalSystemQueriesTest, UserNameIsTheProcessAccountWithoutSurroundingBlanks)
{
    // The lookup gives null for an id without an account entry; the assert stops the test before
    // entry is read.
    const passwd *entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    const QString name = GetLocalUserName();
    EXPECT_EQ(name, QString::fromLocal8Bit(entry->pw_name).trimmed());
    EXPECT_EQ(name, name.trimmed());
    EXPECT_FALSE(name.isEmpty());
}

TEST(LocalSystemQueriesTest, PrivateBytesGrowWithMemoryTheProcessTouches)
{
    const quint64 before = GetProcessPrivateBytes();
    EXPECT_GT(before, 0u);
    // Filling with 1 writes to the whole 64 MiB, so the pages are really in use and not merely
    // reserved.
    std::vector<char> block(64 * 1024 * 1024, 1);
    const quint64 after = GetProcessPrivateBytes();
    // Asking for 48 of the 64 MiB leaves 16 MiB of slack for other memory given back between the
    // two readings.
    EXPECT_GE(after, before + 48 * 1024 * 1024) << int(block.back());
}

TEST(LocalSystemQueriesTest, SettingEnumerationsReadStoredNumbers)
{
    // The rows 7 and -1 lie outside the known numbers and must give the same values as 0.
    const struct {
        qint64 Stored;
        TUserAuthenticationMode Mode;
        TClientPortalUploadNotificationRecipient Recipient;
    } cases[] = {
        {0, uamSaveLoginAndPassword, ntDefaultOnly},
        {1, uamSaveLoginOnly, ntClientRepOnly},
        {2, uamPromptForBoth, ntBoth},
        {7, uamSaveLoginAndPassword, ntDefaultOnly},
        {-1, uamSaveLoginAndPassword, ntDefaultOnly},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IntToUserAuthenticationMode(c.Stored), c.Mode) << c.Stored;
        EXPECT_EQ(IntToClientPortalUploadNotificationRecipient(c.Stored), c.Recipient) << c.Stored;
    }
    EXPECT_EQ(UserAuthenticationModeToInt(uamPromptForBoth), 2);
    EXPECT_EQ(ClientPortalUploadNotificationRecipientToInt(ntClientRepOnly), 1);

    // The stale entry shows that filling replaces the list's content instead of adding to it.
    TStringObjectList modes {{QStringLiteral("old"), 5}};
    FillUserAuthenticationModes(modes);
    const TStringObjectList expected {{QStringLiteral("Save login and password"), 0},
        {QStringLiteral("Save login only"), 1}, {QStringLiteral("Always prompt for login / password"), 2}};
    EXPECT_EQ(modes, expected);
}
