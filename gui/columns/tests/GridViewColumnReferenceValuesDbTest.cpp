// The office, action, referral, note, document, deposit, account and template columns over the real
// user, client, folder, office and send-account caches and the server clock, on a current database
// and one below every schema gate of these columns.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/core/Exception.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/columns/GridViewColumnCompanion.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "gui/columns/tests/ColumnValueTestRows.h"
#include "mail/engine/ClassDBC_SendEmailAccounts.h"
#include "mail/engine/MailEngineRegistration.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ValueTexts.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

Variant Convert(const char *AColumn, QHash<QString, Variant> AValues)
{
    return test::ConvertColumn(AColumn, std::move(AValues));
}

// Folds null and empty into an empty string, so a test that must tell the two apart, or check the
// variant's type, uses Convert instead.
QString Text(const char *AColumn, QHash<QString, Variant> AValues)
{
    const Variant value = Convert(AColumn, std::move(AValues));
    return value.IsEmptyOrNull() ? QString() : value.ToString();
}

// Lowest tables version at which the fixture registers the client and office records.
// ReferenceValuesOldDatabase runs at 178 and so gets just the users and the send accounts.
constexpr int kCachesVersion = 200;

/// Users 1 "Ann"; clients 1 "Smith"; folders 1 "Tax" and its subfolder 2 "Returns"; offices 1 "North";
/// a send account stored as " Office@Example.COM ".
class ReferenceValuesDatabase : public DataCacheDatabase
{
protected:
    // The record classes are registered first, then the base opens the database, the tables are
    // created and filled, and the workstation connects last. The rows inserted by SQL are thus in
    // place before any cache of FA can read them.
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_Users>();
        // The gated columns read no cache; the client cache of this build needs a later schema.
        if (TablesVersion() >= kCachesVersion) {
            RegisterClientRecords();
            RegisterOfficeRecords();
        }
        RegisterMailSendAccounts();
        DataCacheDatabase::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it is
        // checked here before any table is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList tables {QStringLiteral("TT_USERS"), QStringLiteral("TT_CUSTOMERS"),
            QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"), QStringLiteral("TT_DOCS"),
            QStringLiteral("TT_COMPANIES"), QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("TT_COMPANY_SETTINGS"),
            QStringLiteral("ORG_LINK_USER_USER"), QStringLiteral("EE_SEND_EMAIL_ACCOUNTS")};
        // The client-user link table is asked for from version 180 on, so the database at 178 is
        // built without it.
        if (TablesVersion() >= 180)
            tables << QStringLiteral("ORG_LINK_CLIENT_USER");
        CreateTrackedTables(tables, TablesVersion());
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (1, 'Ann', 5, 1, 0, 'ann')"));
        Exec(QStringLiteral("INSERT INTO TT_COMPANIES (CO_ID, CO_NAME, CO_DELETED) VALUES (1, 'North', 0)"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_TP_LAST_NAME, CUSTOMER_DELETED) VALUES "
                            "(1, 'Smith', 0)"));
        Exec(QStringLiteral(
            "INSERT INTO TT_CATEGORIES (CATEGORY_ID, CATEGORY_NAME, CATEGORY_PARENT, CUSTOMER_AUTOPUBLISH, "
            "CUSTOMER_AUTOPUBLISHNOTIFY) VALUES (1, 'Tax', NULL, 0, 0), (2, 'Returns', 1, 0, 0)"));
        // FA is a plain pointer to an object handed out by reference; this class does not delete
        // it.
        FA = &NewWorkstation();
        FA->Connect();
        TDBC_SendEmailAccounts *accounts = FA->GetDBC<TDBC_SendEmailAccounts>();
        std::unique_ptr<TDBC_Record> row = accounts->CreateDatabaseRecord();
        auto &account = static_cast<TDBC_SendEmailAccountRecord &>(*row);
        // Defaults go in before the two addresses, because filling them in afterwards would
        // overwrite what the test sets.
        account.SetAllValuesToDefault();
        account.SetEmailAddress(QStringLiteral(" Office@Example.COM "));
        account.SetSendServerAddress(QStringLiteral("smtp.example.com"));
        // The ID comes back from the write instead of being fixed as for the rows above, so tests
        // must use FAccountID to find this account.
        FAccountID = WriteLocally(*accounts, account, ttInsert, nullptr);
        TGridViewColumnValueContext context;
        // The value routines reach the caches and the server clock through this pointer, so it is
        // set once FA is connected and the account is stored.
        context.Factory = FA;
        SetGridViewColumnValueContext(context);
    }
    // The context holds the pointer FA, so it is emptied before the base class tears down.
    // GoogleTest also calls this after a skipped or failed SetUp, when FA may still be null.
    void TearDown() override
    {
        SetGridViewColumnValueContext({});
        DataCacheDatabase::TearDown();
    }

    /// Every routine of these families reads only the fields its dependency list names at the
    /// database's schema version, on an empty row and on a row with every field set.
    void ExpectReadsWithinDependencies()
    {
        QHash<QString, const TColumnCatalogueEntry *> entries;
        QHash<QString, Variant> full;
        for (const TColumnCatalogueEntry *e : GridViewColumnCatalogueEntries()) {
            entries.insert(QString::fromLatin1(e->Name), e);
            if (e->Calculated())
                for (const QString &field : ColumnDependencyFields(e->Dependency, 100000))
                    full.insert(field, qint64(1));
        }
        // Only these three families are checked, while the full row is made of the fields of every
        // calculated entry. A routine that reads a field belonging to another column therefore
        // finds a value there and is still reported.
        for (auto family : {ReportActionNoteColumnValueRoutines(), DocumentDepositColumnValueRoutines(),
                 SignatureAccountTemplateColumnValueRoutines()}) {
            for (const TGridViewColumnValueRoutine &routine : family) {
                const TColumnCatalogueEntry *entry = entries.value(QString::fromLatin1(routine.ColumnName));
                // A routine whose name has no catalogue entry ends this helper at once, since
                // there is no dependency list to check it against. The calling test goes on after
                // it.
                ASSERT_TRUE(entry) << routine.ColumnName;
                const QStringList allowed = ColumnDependencyFields(entry->Dependency, TablesVersion());
                // Two rows are used because a routine may take different paths: an empty row leads
                // through its fallbacks, a row of nonzero values through the branches for fields
                // that are set.
                for (const auto &values : {QHash<QString, Variant>(), full}) {
                    const TRecordingRow row(values);
                    try {
                        // The result is dropped, since what matters is the list of field names the
                        // row recorded. The integer 1 stands in every field, also where a routine
                        // expects text or an amount, so an exception is possible and tolerated.
                        routine.Convertor(row);
                    } catch (const std::exception &) {
                        // a stored value out of range: the fields read before still count
                    }
                    for (const QString &read : row.Reads)
                        EXPECT_TRUE(allowed.contains(read)) << routine.ColumnName << " reads " << read.toStdString();
                }
            }
        }
    }

    // Null until SetUp has made the workstation.
    TDBC_Factory *FA = nullptr;
    qint64 FAccountID = 0;
};

// Runs the same fixture below the schema gates. The version steers the whole setup: no client or
// office records, no client-user link table, and tables created as of 178.
class ReferenceValuesOldDatabase : public ReferenceValuesDatabase
{
protected:
    int TablesVersion() const override { return 178; }
};

// Currency keeps four decimals, so a cent is 100 raw units: 10000 cents become 1000000 raw, which
// is 100.00.
Variant Money(qint64 ACents)
{
    return Variant(Currency::FromRaw(ACents * 100));
}

/// A deposit of 100.00 with 30.00 withdrawn, 20.00 refunded, nothing written off and 50.00 merged into
/// deposit 12, and a published document signed through e-signature.
const QHash<QString, Variant> kDeposit {{QStringLiteral("DEPOSIT_AMOUNT"), Money(10000)},
    {QStringLiteral("DEPOSIT_PAID"), Money(3000)}, {QStringLiteral("DEPOSIT_REFUND_AMOUNT"), Money(2000)},
    {QStringLiteral("DEPOSIT_WRITE_OFF_AMOUNT"), Money(0)}, {QStringLiteral("DEPOSIT_MERGED_AMOUNT"), 50.0},
    {QStringLiteral("DEPOSIT_MERGED_DEPOSIT_ID"), qint64(12)}, {QStringLiteral("INVOICE_ID"), qint64(4)}};
// The same row serves both databases: the icon index is 7 on the current schema, and 1 below the
// gates, where the two e-signature flags do not count.
const QHash<QString, Variant> kSignedDocument {{QStringLiteral("DOC_PUBLISHED"), true},
    {QStringLiteral("DOC_DOCUSIGN_PUBLISHED"), true}, {QStringLiteral("DOC_DOCUSIGN_SIGNED"), true}};

/// Invoice templates whose default for office 1 is template 5; nothing else.
struct TFakeBilling : IGridViewBillingRecords {
    std::vector<TGridViewInvoiceItem> LoadInvoiceItems(const Variant &) override { return {}; }
    int GetPaymentInvoicesNonDeletedCount(const Variant &) override { return 0; }
    // Counts its calls so that a test can prove a template was judged without asking. The 0 given
    // for other offices matches none of the template IDs the tests use.
    qint64 GetDefaultInvoiceTemplateID(qint64 AOfficeID) override
    {
        ++Asked;
        return AOfficeID == 1 ? 5 : 0;
    }
    std::optional<QString> FindInvoiceTemplateName(qint64) override { return std::nullopt; }
    std::optional<TGridViewBillingAccount> FindAccount(qint64) override { return std::nullopt; }
    QString GetBillingCategoryName(qint64) override { return QString(); }
    int Asked = 0;
};

/// Sets the billing records into the value context for the scope.
class TBillingInContext
{
public:
    // Works on a copy of the current context so that the factory set by the fixture stays in
    // place. Just the pointer is kept, so the billing object must be declared before this one and
    // outlive it.
    explicit TBillingInContext(IGridViewBillingRecords &ABilling)
    {
        TGridViewColumnValueContext context = GridViewColumnValueContext();
        context.BillingRecords = &ABilling;
        SetGridViewColumnValueContext(context);
    }
    // Puts null back, not an earlier pointer, and reads the context afresh so that the other
    // members keep their present values.
    ~TBillingInContext()
    {
        TGridViewColumnValueContext context = GridViewColumnValueContext();
        context.BillingRecords = nullptr;
        SetGridViewColumnValueContext(context);
    }
};

} // namespace

TEST_F(ReferenceValuesDatabase, NamesComeFromTheCaches)
{
    // Fallbacks differ by column, not just by cache. User 0 is "System User" as a report owner or
    // document author but empty as an action owner, while user 99, who does not exist, is "Unknown
    // User" in each user column tried. An unknown client keeps its number, as in "Client #77"; an
    // unknown folder, office or account shows nothing.
    const struct {
        const char *Column;
        const char *Field;
        qint64 ID;
        const char *Text;
    } cases[] = {
        {"ReportOwner", "USER_ID", 1, "Ann"},
        {"ReportOwner", "USER_ID", 0, "System User"},
        {"ReportOwner", "USER_ID", 99, "Unknown User"},
        {"DocumentAuthor", "OWNER_ID", 0, "System User"},
        {"DocuSignTemplateUserName", "DST_USER_ID", 99, "Unknown User"},
        {"RightSignatureTemplateUserName", "RST_USER_ID", 1, "Ann"},
        {"ActionOwnerName", "ACTION_OWNER", 0, ""},
        {"ActionOwnerName", "ACTION_OWNER", 99, "Unknown User"},
        {"NoteOwnerName", "OWNER_ID", 1, "Ann"},
        {"ReferralSourceName", "REFERRAL_BY", 0, ""},
        {"ReferralSourceName", "REFERRAL_BY", 1, "Smith"},
        {"ReferralSourceName", "REFERRAL_BY", 77, "Client #77"},
        {"DocumentFolder", "CATEGORY_ID", 2, "Tax \\ Returns"},
        {"DocumentFolder", "CATEGORY_ID", 99, ""},
        {"EmailTemplateOfficeName", "CO_ID", 1, "North"},
        {"InvoiceTemplateOfficeName", "CO_ID", 9, ""},
        {"EmailTemplateSendFromEmailAccount", "EMT_SEND_EMAIL_ACCOUNT_ID", 99, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text(c.Column, {{QString::fromLatin1(c.Field), c.ID}}), QString::fromUtf8(c.Text))
            << c.Column << " " << c.ID;
    // A row without USER_ID gives the same text as the stored ID 0 above.
    EXPECT_EQ(Text("ReportOwner", {}), QStringLiteral("System User"));
    EXPECT_EQ(Text("EmailTemplateSendFromEmailAccount", {{QStringLiteral("EMT_SEND_EMAIL_ACCOUNT_ID"), FAccountID}}),
        QStringLiteral("office@example.com"));
}

TEST_F(ReferenceValuesDatabase, CurrentSchemaReadsTheGatedFields)
{
    ExpectReadsWithinDependencies();
    EXPECT_EQ(Convert("ActionWorkTimeID", {{QStringLiteral("WT_ID"), qint64(4)}}).ToInt64(), 4);
    // An absent value still has the type of an ID here. Below the gate the same column gives a
    // byte zero, which the old-database test checks.
    EXPECT_EQ(Convert("REFERRAL_CREDIT_ID", {}).VarType(), varInt64);
    // A stored entity type wins over the action type: 9 is shown although action type 20 stands
    // for 8.
    EXPECT_EQ(Text("ActionEntityType",
                  {{QStringLiteral("ACTION_ENTITY_TYPE"), qint32(9)}, {QStringLiteral("ACTION_TYPE"), qint32(20)}}),
        QStringLiteral("9"));
    // A stored type of 0 counts as not set, so the value is derived from action type 20, giving 8.
    EXPECT_EQ(Text("ActionEntityType",
                  {{QStringLiteral("ACTION_ENTITY_TYPE"), qint32(0)}, {QStringLiteral("ACTION_TYPE"), qint32(20)}}),
        QStringLiteral("8"));
    EXPECT_EQ(Text("ActionInputOrigin", {{QStringLiteral("ACTION_INPUT_ORIGIN"), qint32(3)}}), QStringLiteral("3"));
    EXPECT_EQ(Text("ActionErrorIndicator", {}), QStringLiteral("0"));
    EXPECT_TRUE(Convert("DOC_DOCUSIGN_PUBLISHED", {{QStringLiteral("DOC_DOCUSIGN_PUBLISHED"), true}}).ToBool());
    // A flag that was not stored stays null and is not turned into false.
    EXPECT_TRUE(Convert("DOC_RIGHTSIGNATURE_SIGNED", {}).IsNull());
    EXPECT_EQ(Text("ReturnTypeDeletedStatus", {{QStringLiteral("RT_DELETED"), true}}), QStringLiteral("1"));
    EXPECT_EQ(Text("EMT_PARENT_ID", {}), QStringLiteral("0"));
    EXPECT_EQ(Text("IT_PARENT_ID", {{QStringLiteral("IT_PARENT_ID"), qint64(6)}}), QStringLiteral("6"));
    // The line break and the spaces around it shrink to one space and the ends are trimmed, so the
    // comment fits on one grid line.
    EXPECT_EQ(Text("DepositComments", {{QStringLiteral("DEPOSIT_COMMENTS"), QStringLiteral(" paid \n in cash ")}}),
        QStringLiteral("paid in cash"));
    EXPECT_EQ(Text("DepositPaymentsCount", {}), QStringLiteral("0"));
    EXPECT_EQ(Convert("DepositPaymentsCount", {}).VarType(), varInteger);

    // A template flagged as default is default without asking; another is when the office's rule picks it.
    try {
        // The row carries no default flag, so the routine has to ask the office's rule, and the
        // context holds no billing records at this point. The lookup must raise instead of
        // answering "not default".
        Convert("InvoiceTemplateDefaultStatus", {{QStringLiteral("IT_ID"), qint64(5)}});
        ADD_FAILURE() << "without the billing records the lookup must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to locate DBC controller: TDBC_GlInvoiceTemplates"));
    }
    TFakeBilling billing;
    // Stays in force to the end of the test, so the check without billing records has to come
    // before it.
    const TBillingInContext inContext(billing);
    EXPECT_EQ(Text("InvoiceTemplateDefaultStatus",
                  {{QStringLiteral("IT_IS_DEFAULT"), true}, {QStringLiteral("IT_ID"), qint64(9)}}),
        QStringLiteral("1"));
    // Still zero: the flag alone settled the answer for template 9, even though the fake would
    // name template 5 for office 1.
    EXPECT_EQ(billing.Asked, 0);
    EXPECT_EQ(Text("InvoiceTemplateDefaultStatus",
                  {{QStringLiteral("IT_ID"), qint64(5)}, {QStringLiteral("CO_ID"), qint64(1)}}),
        QStringLiteral("1"));
    // Office 1 has template 5 as its default, so template 6 is not the default one.
    EXPECT_EQ(Text("InvoiceTemplateDefaultStatus",
                  {{QStringLiteral("IT_ID"), qint64(6)}, {QStringLiteral("CO_ID"), qint64(1)}}),
        QStringLiteral("0"));
}

TEST_F(ReferenceValuesDatabase, DepositAmountsAndDocumentFlagsReadTheLaterFields)
{
    // 100.00 - 30.00 - 20.00 - 0.00 - 50.00 leaves nothing.
    EXPECT_EQ(Convert("DepositBalance", kDeposit).ToCurrency(), Currency());
    // Absent deductions count as zero, so the whole amount remains.
    EXPECT_EQ(Convert("DepositBalance", {{QStringLiteral("DEPOSIT_AMOUNT"), Money(10000)}}).ToCurrency(),
        Currency::FromInt(100));
    // The merged amount is stored as the floating value 50.0, not as a currency, and must come out
    // as a currency all the same.
    EXPECT_EQ(Convert("DEPOSIT_MERGED_AMOUNT", kDeposit).ToCurrency(), Currency::FromInt(50));
    EXPECT_EQ(Convert("DEPOSIT_WRITE_OFF_AMOUNT", {}).ToCurrency(), Currency());
    EXPECT_EQ(Convert("DEPOSIT_MERGED_DEPOSIT_ID", kDeposit).ToInt64(), 12);
    EXPECT_EQ(Convert("DepositFromInvoiceID", kDeposit).ToInt64(), 4);
    // Merged means a nonzero target deposit ID: 12 gives true, while a stored 0 and an absent
    // field both give false.
    EXPECT_TRUE(Convert("DepositMerged", kDeposit).ToBool());
    EXPECT_FALSE(Convert("DepositMerged", {{QStringLiteral("DEPOSIT_MERGED_DEPOSIT_ID"), qint64(0)}}).ToBool());
    EXPECT_FALSE(Convert("DepositMerged", {}).ToBool());
    try {
        // The text "12" would read as a number, but amounts must not be parsed from text, so the
        // type is refused.
        Convert("DepositBalance", {{QStringLiteral("DEPOSIT_PAID"), QStringLiteral("12")}});
        ADD_FAILURE() << "a text amount must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=258"));
    }
    EXPECT_EQ(Text("DocumentPublishedIconIndex", {}), QStringLiteral("0"));
    EXPECT_EQ(Text("DocumentPublishedIconIndex", {{QStringLiteral("DOC_PUBLISHED"), true}}), QStringLiteral("1"));
    EXPECT_EQ(Text("DocumentPublishedIconIndex", kSignedDocument), QStringLiteral("7"));
}

TEST_F(ReferenceValuesDatabase, ReferralInvoicesAreDescribedInFullOrByNumberInTheCompanion)
{
    // Status 3 together with an invoice ID is the one combination here that shows an invoice. The
    // issue stamp 45366.7 is a day count with a time part; the text keeps just the day,
    // 2024-03-15.
    const QHash<QString, Variant> applied {{QStringLiteral("REFERRAL_STATUS"), qint32(3)},
        {QStringLiteral("REFERRAL_I_ID"), qint64(15)}, {QStringLiteral("INVOICE_STATUS"), qint32(2)},
        {QStringLiteral("INVOICE_ISSUED"), 45366.7}, {QStringLiteral("INVOICE_PAID"), Variant(Currency())},
        {QStringLiteral("INVOICE_DELETED"), true}};
    EXPECT_EQ(Text("ReferralInvoiceDescription", applied),
        QStringLiteral("*DELETED* Invoice #15: issued on 2024-03-15 with the total amount of $0.00"));
    // From the same row the companion gives only the number: no date, no amount and no mark for
    // the deleted invoice.
    EXPECT_EQ(CompanionReferralInvoiceDescription(TRecordingRow(applied)).ToString(), QStringLiteral("Invoice #15"));
    // The first two rows have an invoice but another status, the third has status 3 but no
    // invoice. Each must give empty text in both programs.
    const QHash<QString, Variant> others[] = {
        {{QStringLiteral("REFERRAL_STATUS"), qint32(1)}, {QStringLiteral("REFERRAL_I_ID"), qint64(15)}},
        {{QStringLiteral("REFERRAL_STATUS"), qint32(2)}, {QStringLiteral("REFERRAL_I_ID"), qint64(15)}},
        {{QStringLiteral("REFERRAL_STATUS"), qint32(3)}},
    };
    for (const auto &row : others) {
        EXPECT_EQ(Text("ReferralInvoiceDescription", row), QString());
        EXPECT_EQ(CompanionReferralInvoiceDescription(TRecordingRow(row)).ToString(), QString());
    }
    // Calling the function directly does not show that the companion uses it, so the routine is
    // also looked up by column name in the companion's own list and run.
    bool companionBound = false;
    for (const TGridViewColumnValueRoutine &r : CompanionColumnValueRoutines())
        if (qstrcmp(r.ColumnName, "ReferralInvoiceDescription") == 0)
            companionBound = r.Convertor(TRecordingRow(applied)).ToString() == QStringLiteral("Invoice #15");
    EXPECT_TRUE(companionBound);
}

TEST_F(ReferenceValuesDatabase, StampsAreShownInLocalTimeOnceTheServerClockIsKnown)
{
    TServerTimeManager &clock = *FA->ServerTimeManager();
    clock.GetServerTimeUtcDelta(); // waits, serving the main thread, for the first measurement
    ASSERT_TRUE(clock.AreDeltasInitialized());
    // A day count with half a day: noon on 2024-03-15.
    const TDateTime local = 45366.5;
    // The stored values are made from the local time with the clock's own offsets. The expected
    // texts thus hold whatever the time zones or the clock difference of the two machines are.
    const TDateTime utc = clock.LocalTimeToServerTimeUtc(local), tz = clock.LocalTimeToServerTimeTz(local);
    const QString localText = DateTimeToYmdHmsText(true, local), localDate = DateToYmdText(false, local);
    // ACTION_TIMESTAMP and DOC_TIMESTAMP are in the server's time zone, the fields ending in _UTC
    // are in UTC. Converting one with the offset of the other would shift the text wherever the
    // two offsets differ.
    EXPECT_EQ(Text("ActionTimestamp", {{QStringLiteral("ACTION_TIMESTAMP"), tz}}), localText);
    EXPECT_EQ(Text("NoteUpdated", {{QStringLiteral("NOTE_UPDATED_TIMESTAMP_UTC"), utc}}), localText);
    EXPECT_EQ(Text("DOC_ORI_FILE_TIMESTAMP_UTC", {{QStringLiteral("DOC_ORI_FILE_TIMESTAMP_UTC"), utc}}), localText);
    EXPECT_EQ(Text("DocumentTimestamp", {{QStringLiteral("DOC_TIMESTAMP"), tz}}), localText);
    // The original file's stamp is preferred. The document's own stamp is set three days later so
    // that picking it would change the text.
    EXPECT_EQ(Text("DocumentTimestamp",
                  {{QStringLiteral("DOC_ORI_FILE_TIMESTAMP_UTC"), utc}, {QStringLiteral("DOC_TIMESTAMP"), tz + 3}}),
        localText);
    EXPECT_EQ(Text("DepositUpdatedTimestampUtcDateString", {{QStringLiteral("DEPOSIT_UPDATED_TIMESTAMP_UTC"), utc}}),
        localDate);
    EXPECT_EQ(Text("SendEmailAccountErrorTimestampLocal", {{QStringLiteral("SEA_LAST_SEND_UTC"), utc}}), localDate);
    EXPECT_EQ(
        Text("DocumentRightSignatureSignedLocal", {{QStringLiteral("DOC_RIGHTSIGNATURE_SIGNED_TIMESTAMP_UTC"), utc}}),
        localDate);
    // A stored zero means no date and gives empty text, not day zero of the calendar.
    EXPECT_EQ(Text("EMT_CREATED_TIMESTAMP_UTC", {{QStringLiteral("EMT_CREATED_TIMESTAMP_UTC"), 0.0}}), QString());
}

TEST_F(ReferenceValuesOldDatabase, BelowTheGatesTheColumnsShowTheirFixedValues)
{
    // Here the full row offers fields that this schema lacks, so a routine that ignores its gate
    // fails.
    ExpectReadsWithinDependencies();
    // Below the gate the columns give a byte zero. The type is checked too, because on the current
    // schema an absent REFERRAL_CREDIT_ID is a 64-bit integer and an absent DepositPaymentsCount
    // an integer.
    for (const char *column : {"ActionWorkTimeID", "REFERRAL_I_ID", "REFERRAL_II_ID", "REFERRAL_CREDIT_ID",
             "EMT_PARENT_ID", "IT_PARENT_ID", "DepositPaymentsCount"}) {
        const Variant value = Convert(column, {});
        EXPECT_EQ(value.VarType(), varByte) << column;
        EXPECT_EQ(value.ToInt32(), 0) << column;
    }
    for (const char *column : {"DOC_DOCUSIGN_PUBLISHED", "DOC_DOCUSIGN_SIGNED", "DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC",
             "DOC_RIGHTSIGNATURE_PUBLISHED", "DEPOSIT_PAYMENTS"})
        EXPECT_TRUE(Convert(column, {}).IsNull()) << column;
    for (const char *column : {"DocumentDocuSignSignedLocal", "DocumentRightSignatureSignedLocal",
             "EMT_UPDATED_TIMESTAMP_UTC", "IT_CREATED_TIMESTAMP_UTC", "DepositComments", "ReferralInvoiceDescription"})
        EXPECT_EQ(Text(column, {}), QString()) << column;
    EXPECT_EQ(CompanionReferralInvoiceDescription(TRecordingRow()).ToString(), QString());
    // Deposit rows have no refund, write-off or merge fields yet, documents no e-signature flags.
    EXPECT_EQ(Convert("DepositBalance", kDeposit).ToCurrency(), Currency::FromInt(70));
    // The row does name deposit 12, but below the gate the field must not be looked at.
    EXPECT_FALSE(Convert("DepositMerged", kDeposit).ToBool());
    EXPECT_EQ(Convert("DepositFromInvoiceID", kDeposit).VarType(), varByte);
    EXPECT_EQ(Convert("DEPOSIT_REFUND_AMOUNT", kDeposit).VarType(), varByte);
    // Both signature flags are set in the row, yet the result is that of a document that is merely
    // published.
    EXPECT_EQ(Text("DocumentPublishedIconIndex", kSignedDocument), QStringLiteral("1"));
    EXPECT_EQ(Text("ReturnTypeDeletedStatus", {{QStringLiteral("RT_DELETED"), true}}), QStringLiteral("0"));

    // No entity type is stored at this version, so it follows from the action type. Code 20 gives
    // 8 as on the current schema, 3 with project 77 gives 5, 6 gives 4, and 400 ends at 0.
    const struct {
        qint32 Code;
        qint64 Project;
        const char *Type;
    } legacy[] = {{20, 0, "8"}, {3, 77, "5"}, {400, 0, "0"}, {6, 0, "4"}};
    for (const auto &l : legacy)
        EXPECT_EQ(Text("ActionEntityType",
                      {{QStringLiteral("ACTION_TYPE"), l.Code}, {QStringLiteral("TICKET_ID"), l.Project}}),
            QString::fromLatin1(l.Type))
            << l.Code;
    TFakeBilling billing;
    const TBillingInContext inContext(billing);
    // The office's rule works below the gates too: the fake names template 5 for office 1, so 5 is
    // the default and 9 is not.
    EXPECT_EQ(Text("InvoiceTemplateDefaultStatus",
                  {{QStringLiteral("IT_ID"), qint64(5)}, {QStringLiteral("CO_ID"), qint64(1)}}),
        QStringLiteral("1"));
    EXPECT_EQ(Text("InvoiceTemplateDefaultStatus",
                  {{QStringLiteral("IT_ID"), qint64(9)}, {QStringLiteral("CO_ID"), qint64(1)}}),
        QStringLiteral("0"));
}
