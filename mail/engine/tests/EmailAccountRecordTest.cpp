/*
 * Tests the e-mail account record, the pick lists of its enumerations, and the list and
 * identifiers that tell messages apart. The account tests write settings to text and read them
 * back, once intact and once damaged. The others pin down captions with their ordinals, how keys
 * are compared, and which inputs change a made-up message id. Each test builds its own objects, so
 * their order does not matter.
 */
#include "foundation/crypto/SettingsCipher.h"
#include "mail/engine/ClassEmailAccountRecord.h"
#include "mail/engine/ClassEmailAuthMethod.h"
#include "mail/engine/ClassEmailConnSecurity.h"
#include "mail/engine/ExtEmailMessageUidList.h"

#include <gtest/gtest.h>

using namespace bcv;

// Values go from one record through its text into a second, which must then equal the first. Login
// and password are enciphered before they are set, so the getters ending in Decrypted have to
// return the original words.
TEST(EmailAccountRecord, SettingsAndCredentialsRoundTripThroughIniText)
{
    TEmailAccountRecord account;
    account.SetAccountUsage(3);
    account.SetEmailAddress(QStringLiteral("office@example.com"));
    account.SetReceiveServerAddress(QStringLiteral("imap.example.com"));
    account.SetReceiveServerPort(143);
    account.SetConnSecurity(3);
    account.SetAuthLogin(EncryptSettingsString(QStringLiteral("office")));
    account.SetAuthPassword(EncryptSettingsString(QStringLiteral("s3cret")));
    const QString text = account.GetText();
    // The text is what gets stored, so the password must not be readable in it.
    EXPECT_FALSE(text.contains(QLatin1String("s3cret")));

    TEmailAccountRecord back;
    back.SetText(text);
    // SetText only takes in the text here; this call follows before any property is compared, and
    // the damaged-text test below keeps the same order.
    back.CopyRecordBodyToProperties();
    EXPECT_TRUE(back.IsSame(account));
    EXPECT_EQ(back.GetAuthLoginDecrypted(), QStringLiteral("office"));
    EXPECT_EQ(back.GetAuthPasswordDecrypted(), QStringLiteral("s3cret"));
    EXPECT_TRUE(back.CanUseForReceiving());
    EXPECT_EQ(back.GetReceiveServerPortTypeAsString(), QStringLiteral("IMAP4"));

    TSendEmailAccountRecord send;
    back.GetSendEmailAccountRecord(send);
    EXPECT_EQ(send.AuthenticationPassword, account.AuthPassword()); // still enciphered
    const auto copy = back.GetCopy();
    EXPECT_EQ(copy->GetText(), text);
}

// Reading must never fail on bad text: each value that is missing, out of range or not a number is
// expected to come back as its default.
TEST(EmailAccountRecord, DamagedTextReadsAsValidDefaults)
{
    // The cases are an empty text, a valid value under the wrong section, and the right section
    // with ordinals outside their ranges and a port that is no number.
    struct Case {
        const char *text;
    } cases[] = {{""}, {"[Other]\r\nAccountUsage=3\r\n"},
        {"[Email]\r\nAccountUsage=9\r\nSendServerPortType=-1\r\nReceiveServerPortType=7\r\nSendServerPort=x\r\n"}};
    for (const Case &c : cases) {
        TEmailAccountRecord account;
        account.SetText(QString::fromLatin1(c.text));
        account.CopyRecordBodyToProperties();
        // AccountUsage=3 under "[Other]" must not count and 9 is no known usage, so all three
        // cases end as disabled. The case text is printed on failure to show which one broke.
        EXPECT_EQ(account.AccountUsage(), TEmailAccountUsage::auDisabled) << c.text;
        EXPECT_EQ(account.SendServerPort(), 465);
        EXPECT_EQ(account.ReceiveServerPort(), 993);
        EXPECT_EQ(account.SendServerPortType(), TEmailSendServerPortType::sptSMTP);
        EXPECT_EQ(account.ReceiveServerPortType(), TEmailReceiveServerPortType::rptIMAP4);
        EXPECT_EQ(account.ConnSecurity(), TEmailConnSecurity::csSSL_ITLS);
        EXPECT_EQ(account.AuthMethod(), TEmailAuthMethod::amNormalPassword);
        EXPECT_TRUE(account.GetAuthPasswordDecrypted().isEmpty());
    }
    // 70000 is above 65535, the highest port number, and is shown as an empty text, while 0 is
    // still shown as "0".
    TEmailAccountRecord ports;
    ports.SetSendServerPort(70000);
    ports.SetReceiveServerPort(0);
    EXPECT_EQ(ports.GetSendServerPortAsString(), QString());
    EXPECT_EQ(ports.GetReceiveServerPortAsString(), QStringLiteral("0"));
}

TEST(EmailAccountEnumerations, PickListsReplaceTheirItemsWithCaptionsByOrdinal)
{
    // The stale entry is there to prove that filling replaces the list; if it appended, the
    // comparison would find five items instead of four.
    TStringObjectList list {{QStringLiteral("stale"), 9}};
    FillEmailConnSecurityList(list);
    EXPECT_EQ(list,
        (TStringObjectList {{QStringLiteral("None"), 0}, {QStringLiteral("Default"), 1},
            {QStringLiteral("SSL / implicit TLS"), 2}, {QStringLiteral("SSL / explicit TLS"), 3}}));
    // Each ordinal must survive the way to the enumeration and back, since a conversion that fell
    // back to a default would silently change the user's choice.
    for (const auto &[caption, ordinal] : list)
        EXPECT_EQ(EmailConnSecurityToInt(IntToEmailConnSecurity(int(ordinal))), ordinal) << caption.toStdString();

    // The list still holds the four security entries, so a size of five also shows that this
    // routine clears it first.
    FillEmailAuthMethodList(list);
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.first(), (QPair<QString, qint64> {QStringLiteral("Normal password"), 0}));
    EXPECT_EQ(list.last(), (QPair<QString, qint64> {QStringLiteral("TLS Certificate"), 4}));
    for (const auto &[caption, ordinal] : list)
        EXPECT_EQ(EmailAuthMethodToInt(IntToEmailAuthMethod(int(ordinal))), ordinal) << caption.toStdString();
}

TEST(ExtEmailMessageUidList, FirstIdStaysAndKeysAreExactAnsi)
{
    TExtEmailMessageUidList list;
    EXPECT_FALSE(list.Has(QStringLiteral("a@x")));
    EXPECT_EQ(list.Count(), 0);
    list.Add(QStringLiteral("a@x"), 5);
    // The repeated key with 9 must be ignored: the highest id stays 5. "A@x" differs in case and
    // counts as a second key, which gives the count of 2.
    list.Add(QStringLiteral("a@x"), 9);
    list.Add(QStringLiteral("A@x"), 3);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.MaxEmailID(), 5);
    // Characters outside the code page collapse alike.
    list.Add(QStringLiteral("\u4e00@x"), 1);
    EXPECT_TRUE(list.Has(QStringLiteral("\u4e8c@x")));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clearing has to reset the highest id as well as the keys, or an emptied list would still
    // report 5.
    EXPECT_EQ(list.MaxEmailID(), 0);
}

// The id is made from account, folder and message number alone, so the same mail must get the same
// id each time it is met, or it would look like a new one.
TEST(ExtEmailMessageUidList, StableIdForMailWithoutMessageId)
{
    const QString id = StableMessageIdForMessageWithoutId(3, QStringLiteral("INBOX"), QStringLiteral("17"));
    // Blanks around the number must make no difference.
    EXPECT_EQ(id, StableMessageIdForMessageWithoutId(3, QStringLiteral("INBOX"), QStringLiteral(" 17 ")));
    EXPECT_TRUE(id.endsWith(QLatin1String("@no-message-id.invalid>")));
    // The ending checked above is 23 characters long, which leaves 1 + 32 in front of it and 56 in
    // all.
    EXPECT_EQ(id.size(), 1 + 32 + 23);
    // Each variant changes just one of the three arguments, so a failure shows which of them is
    // left out of the id.
    for (const QString &other : {StableMessageIdForMessageWithoutId(4, QStringLiteral("INBOX"), QStringLiteral("17")),
             StableMessageIdForMessageWithoutId(3, QStringLiteral("Sent"), QStringLiteral("17")),
             StableMessageIdForMessageWithoutId(3, QStringLiteral("INBOX"), QStringLiteral("18"))})
        EXPECT_NE(other, id);
}
