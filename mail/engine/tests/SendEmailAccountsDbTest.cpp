/*
 * Exercises the send-account table controller against a real database: rows go in through the
 * controller, and the tests read them back by raw SQL, by cached record and by list. The fixture
 * registers the classes, lets the base class prepare the database, creates the tables and only
 * then connects a workstation, from which the controller is taken. One test then follows three
 * accounts, live, deleted and disabled, through normalisation on write, display texts, filtered
 * lists and a status update.
 */
#include "datacache/tests/DataCacheTestSupport.h"
#include "mail/engine/ClassDBC_SendEmailAccounts.h"
#include "mail/engine/MailEngineRegistration.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class SendEmailAccountsDb : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        RegisterMailEngine();
        RegisterMailSendAccounts();
        DataCacheDatabase::SetUp();
        // A skip or fatal failure in the base SetUp only ends that function, so it has to be
        // checked here; otherwise the code below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateTrackedTables(
            {QStringLiteral("EE_SEND_EMAIL_ACCOUNTS"), QStringLiteral("EE_SYNC_EMAIL_ACCOUNTS")}, TablesVersion());
        FW = &NewWorkstation();
        FW->Connect();
        FAccounts = FW->GetDBC<TDBC_SendEmailAccounts>();
    }

    // Starts from default values so columns not set here are still defined. Returns the id of the
    // new row, which the tests use in queries and expected texts.
    qint64 Write(qint32 AUsage, const QString &AAddress, const QString &AFromName, bool ADeleted = false)
    {
        std::unique_ptr<TDBC_Record> row = FAccounts->CreateDatabaseRecord();
        auto &account = static_cast<TDBC_SendEmailAccountRecord &>(*row);
        account.SetAllValuesToDefault();
        account.SetAccountUsage(AUsage);
        account.SetEmailAddress(AAddress);
        account.SetSendServerAddress(QStringLiteral("smtp.example.com"));
        account.SetFromName(AFromName);
        account.SetIsDeleted(ADeleted);
        return WriteLocally(*FAccounts, account, ttInsert, nullptr);
    }

    Variant Value(const QString &ASql) { return FW->sqlGetValueOrNull(*FW->CreateQuery(), ASql); }

    TDBC_Factory *FW = nullptr;
    TDBC_SendEmailAccounts *FAccounts = nullptr;
};

} // namespace

TEST_F(SendEmailAccountsDb, FromTextsDescriptionsAndTheSendList)
{
    // The blanks around the address and the name are deliberate: the stored address and the From
    // text below must come out trimmed.
    const qint64 office = Write(1, QStringLiteral(" Office@Example.com "), QStringLiteral(" Office "));
    const qint64 deleted = Write(1, QStringLiteral("Old@Example.com"), QStringLiteral(" Office "), true);
    const qint64 disabled = Write(0, QStringLiteral("off@example.com"), QString());

    EXPECT_EQ(Value(QStringLiteral("SELECT SEA_ACCOUNT_EMAIL FROM EE_SEND_EMAIL_ACCOUNTS WHERE SEA_ID=%1").arg(office))
                  .ToString(),
        QStringLiteral("Office@Example.com"));
    // An empty name has to be stored as NULL, not as an empty string.
    EXPECT_TRUE(Value(QStringLiteral("SELECT SEA_FROM_NAME FROM EE_SEND_EMAIL_ACCOUNTS WHERE SEA_ID=%1").arg(disabled))
                    .IsNull());
    {
        IDBC_CacheRecord<TDBC_SendEmailAccountRecord> row = FAccounts->GetRecordIntf(deleted);
        ASSERT_TRUE(row);
        // The From text keeps the case of the address, while the descriptions below show it in
        // lower case.
        EXPECT_EQ(row->GetFromText(true), QStringLiteral("Office <Old@Example.com> *DELETED*"));
        EXPECT_EQ(TDBC_SendEmailAccountRecord::GetSendEmailAccountDescription(row.operator->(), false, true),
            QStringLiteral("*DELETED* Outgoing email account #%1: \"old@example.com\"").arg(deleted));
        EXPECT_EQ(TDBC_SendEmailAccountRecord::GetSendEmailAccountDescription(row.operator->(), true, false),
            QStringLiteral("outgoing email account #%1: \"old@example.com\"").arg(deleted));
    }
    {
        IDBC_CacheRecord<TDBC_SendEmailAccountRecord> row = FAccounts->GetRecordIntf(disabled);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->GetFromText(true), QStringLiteral("off@example.com *DISABLED*"));
    }
    EXPECT_FALSE(FAccounts->GetRecordIntf(9999));
    // A null record is described as a new account, so callers need no record to get a text.
    EXPECT_EQ(TDBC_SendEmailAccountRecord::GetSendEmailAccountDescription(nullptr, false, true),
        QStringLiteral("New outgoing email account"));

    using Items = QList<QPair<QString, qint64>>;
    // With 0, neither the deleted nor the disabled account is listed. Passing the id of the
    // disabled one adds just that row, marked as such.
    EXPECT_EQ(FAccounts->PopulateStrings(0), (Items {{QStringLiteral("Office <Office@Example.com>"), office}}));
    EXPECT_EQ(FAccounts->PopulateStrings(disabled),
        (Items {{QStringLiteral("Office <Office@Example.com>"), office},
            {QStringLiteral("off@example.com *DISABLED*"), disabled}}));
    EXPECT_EQ(FAccounts->GetSendEmailAccountList(TEmailAccountUsage::auSend)->GetCount(), 1);

    // Line breaks and runs of blanks must shrink to single blanks and the ends be trimmed, giving
    // one line of status text.
    FAccounts->UpdateAccountStatus(QStringLiteral(" 550  mailbox\r\n unavailable "), true, office);
    EXPECT_EQ(
        Value(QStringLiteral("SELECT SEA_LAST_SEND_STATUS FROM EE_SEND_EMAIL_ACCOUNTS WHERE SEA_ID=%1").arg(office))
            .ToString(),
        QStringLiteral("550 mailbox unavailable"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT SEA_LAST_SEND_ERROR FROM EE_SEND_EMAIL_ACCOUNTS WHERE SEA_ID=%1").arg(office))
            .ToInt64(),
        1);
}
