// The pure parts of client records: e-mail recipients, the names and descriptions of a client from its
// fields, corporate name endings, the tag sets clients store, folder paths, and the client row's columns
// per schema version.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/containers/StdTagSetRoutines.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/clients/ClassEmailRecipients.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Converts between numbers and recipients: 3 stands for nobody, and numbers outside the known
// values, tried here with -1 and 4, turn into both persons.
TEST(EmailRecipients, ConversionsAndInclusion)
{
    EXPECT_EQ(EmailRecipientsFromInt(-1), rcpBoth);
    EXPECT_EQ(EmailRecipientsFromInt(4), rcpBoth);
    EXPECT_EQ(EmailRecipientsFromInt(1), rcpSpouse);
    EXPECT_EQ(EmailRecipientsToInt(rcpNone), 3);
    // The second argument is a plain number, not an enum value. Number 1 is the spouse, so the
    // taxpayer alone does not include it, and 3 is not included even in both.
    EXPECT_TRUE(EmailRecipientsInclude(rcpBoth, 2));
    EXPECT_FALSE(EmailRecipientsInclude(rcpBoth, 3));
    EXPECT_FALSE(EmailRecipientsInclude(rcpTaxpayer, 1));
    EXPECT_FALSE(EmailRecipientsInclude(rcpNone, 0));
    EXPECT_FALSE(HasEmailRecipients(rcpNone));
    // Cover has a direction: the first set must hold all of the second. Both covers the spouse,
    // but the taxpayer alone does not cover both.
    EXPECT_TRUE(EmailRecipientsCover(rcpBoth, rcpSpouse));
    EXPECT_FALSE(EmailRecipientsCover(rcpTaxpayer, rcpSpouse));
    EXPECT_FALSE(EmailRecipientsCover(rcpTaxpayer, rcpBoth));
}

TEST(EmailRecipients, RecipientLineOfTheTwoPersons)
{
    // Each row gives names and addresses of two persons, their list types and the expected line.
    // Addresses are trimmed, a person without an address is left out, and an address without a
    // name stands bare. In these rows list types 0 and 1 let a person in, while 2 and 5 keep them
    // out: with 2 and 0 only Jane remains.
    struct Case {
        const char *TPFirst, *TPLast, *TPEmail, *SPFirst, *SPLast, *SPEmail;
        int TPList, SPList;
        const char *Text;
        TEmailRecipients Recipients;
    } cases[] = {
        {"John", "Smith", "john@x.com", "Jane", "Smith", "", 0, 0, "John Smith <john@x.com>", rcpTaxpayer},
        {"John", "Smith", " john@x.com ", "Jane", "", "jane@x.com", 0, 0, "John Smith <john@x.com>, Jane <jane@x.com>",
            rcpBoth},
        {"", "", "john@x.com", "", "", "", 0, 0, "john@x.com", rcpTaxpayer},
        {"John", "Smith", "", "", "", "", 0, 0, "", rcpNone},
        {"John", "", "john@x.com", "Jane", "", "jane@x.com", 2, 0, "Jane <jane@x.com>", rcpSpouse},
        {"John", "", "john@x.com", "Jane", "", "jane@x.com", 1, 5, "John <john@x.com>", rcpTaxpayer},
    };
    for (const Case &c : cases) {
        const TEmailRecipientsText built = BuildEmailRecipientsTextByListType(QLatin1String(c.TPFirst),
            QLatin1String(c.TPLast), QLatin1String(c.TPEmail), QLatin1String(c.SPFirst), QLatin1String(c.SPLast),
            QLatin1String(c.SPEmail), c.TPList, c.SPList);
        EXPECT_EQ(built.Text, QLatin1String(c.Text));
        EXPECT_EQ(built.Recipients, c.Recipients) << c.Text;
    }
    // This variant takes no list types, so both addresses appear, joined by a comma and a blank.
    EXPECT_EQ(BuildEmailRecipientsText("A", "", "a@x", "", "", "b@x").Text, QStringLiteral("A <a@x>, b@x"));
}

/// A field set with the client columns the name routines read.
struct ClientFields {
    TSQL_Fields Fields {24};
    explicit ClientFields(std::initializer_list<std::pair<const char *, const char *>> AValues, qint64 AID = 12)
    {
        Fields.AddField(QStringLiteral("CUSTOMER_ID"), ftLargeint, Variant(AID));
        // The text columns are first added as null and then the given values are set by name. A
        // column that a test does not mention is therefore present but null, which is how the
        // missing-name cases below come about.
        for (const char *name : {"CUSTOMER_NAME", "CUSTOMER_POSITION", "CUSTOMER_TP_FIRST_NAME",
                 "CUSTOMER_TP_LAST_NAME", "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_LAST_NAME", "CUSTOMER_TP_PREFIX",
                 "CUSTOMER_TP_SUFFIX", "CUSTOMER_TP_EMAIL", "CUSTOMER_SP_EMAIL"})
            Fields.AddField(QLatin1String(name), ftWideString, Variant::Null());
        for (const auto &[name, value] : AValues)
            Fields.SetValueByName(QLatin1String(name), Variant(QString::fromUtf8(value)));
    }
};

// Pins the exact wording of each name routine, since company, position, partner and id are joined
// by different separators depending on which of them are present.
TEST(ClientNames, WorkedExamples)
{
    const ClientFields acme({{"CUSTOMER_NAME", "Acme"}, {"CUSTOMER_POSITION", "CFO"},
        {"CUSTOMER_TP_FIRST_NAME", "John"}, {"CUSTOMER_TP_LAST_NAME", "Smith"}, {"CUSTOMER_SP_FIRST_NAME", "Jane"},
        {"CUSTOMER_SP_LAST_NAME", "Smith"}});
    EXPECT_EQ(TDBC_CustomerRecord::GetTaxpayerName(acme.Fields), "Acme: John Smith, CFO");
    EXPECT_EQ(
        TDBC_CustomerRecord::GetConsolidatedName(acme.Fields, true), "Acme: John Smith, CFO (Partner: Jane Smith)");
    EXPECT_EQ(TDBC_CustomerRecord::GetCustomerDescription(acme.Fields, true, false),
        "client #12: \"Acme: John Smith, CFO (Partner: Jane Smith)\"");
    // The folder name puts last names first and writes a shared one once: Smith, John & Jane. With
    // different last names, as in the formal client below, each person keeps their own.
    EXPECT_EQ(TDBC_CustomerRecord::GetCustomerFolderName(acme.Fields), "Client #12 - Acme - Smith, John & Jane");
    // The partner's name carries the company but not the position, which belongs to the taxpayer.
    EXPECT_EQ(TDBC_CustomerRecord::GetSpouseName(acme.Fields), "Acme: Jane Smith");
    // The overload taking plain values must agree with the one reading fields.
    EXPECT_EQ(TDBC_CustomerRecord::GetConsolidatedName(12, "Acme", "CFO", "John", "Smith", "Jane", "Smith"),
        "Acme: John Smith, CFO (Partner: Jane Smith)");

    EXPECT_EQ(TDBC_CustomerRecord::GetTaxpayerName("John", "Smith", "CFO", "john smith"), "John Smith, CFO")
        << "a company equal to the name, ignoring case, is no prefix";
    EXPECT_EQ(TDBC_CustomerRecord::GetConsolidatedName(ClientFields({{"CUSTOMER_NAME", "Acme"}}).Fields, true), "Acme");
    // A partner alone counts as a name, so the id is not used as a fallback, and the text starts
    // with the blank that otherwise separates it from the taxpayer.
    EXPECT_EQ(TDBC_CustomerRecord::GetConsolidatedName(
                  ClientFields({{"CUSTOMER_SP_FIRST_NAME", "Jane"}, {"CUSTOMER_SP_LAST_NAME", "Doe"}}).Fields, true),
        " (Partner: Jane Doe)");
    // With all text columns null the id is all that is left to show. The folder name still keeps
    // its separator after the number.
    const ClientFields nameless({}, 7);
    EXPECT_EQ(TDBC_CustomerRecord::GetConsolidatedName(nameless.Fields, true), "Client #7");
    EXPECT_EQ(TDBC_CustomerRecord::GetCustomerDescription(nameless.Fields, false, false), "Client #7");
    EXPECT_EQ(TDBC_CustomerRecord::GetCustomerFolderName(nameless.Fields), "Client #7 - ");

    const ClientFields formal(
        {{"CUSTOMER_TP_PREFIX", "Dr."}, {"CUSTOMER_TP_FIRST_NAME", "John"}, {"CUSTOMER_TP_LAST_NAME", "Smith"},
            {"CUSTOMER_TP_SUFFIX", "Jr."}, {"CUSTOMER_SP_FIRST_NAME", "Jane"}, {"CUSTOMER_SP_LAST_NAME", "Doe"}});
    EXPECT_EQ(TDBC_CustomerRecord::GetTPNameWithPrefixAndSuffix(formal.Fields), "Dr. John Smith, Jr.");
    // The field set holds no prefix or suffix column for the partner, so the name comes out plain.
    EXPECT_EQ(TDBC_CustomerRecord::GetSPNameWithPrefixAndSuffix(formal.Fields), "Jane Doe");
    EXPECT_EQ(TDBC_CustomerRecord::GetCustomerFolderName(formal.Fields), "Client #12 - Smith, John & Doe, Jane");
    EXPECT_EQ(TDBC_CustomerRecord::GetQuickBooksCustomerNameFromRecord(formal.Fields), "Smith, John & Doe, Jane");
    // A colon in the company name becomes a hyphen and the blank after it stays, so "A: B" gives
    // "A- B".
    EXPECT_EQ(TDBC_CustomerRecord::GetQuickBooksCustomerNameFromValues("", "", "A: B", "", ""), "A- B");
}

// The requested recipients pick the addresses, and the field set holds no column for send
// permissions. The last case shows that a client id of 0 yields no text even though an address is
// present.
TEST(ClientNames, EmailTextIgnoresSendPermissions)
{
    const ClientFields both(
        {{"CUSTOMER_TP_FIRST_NAME", "John"}, {"CUSTOMER_TP_EMAIL", "j@x"}, {"CUSTOMER_SP_EMAIL", "s@x"}});
    EXPECT_EQ(TDBC_CustomerRecord::GetCustomerEmailText(both.Fields, rcpBoth), "John <j@x>, s@x");
    EXPECT_EQ(TDBC_CustomerRecord::GetCustomerEmailText(both.Fields, rcpSpouse), "s@x");
    EXPECT_EQ(TDBC_CustomerRecord::GetCustomerEmailText(both.Fields, rcpNone), "");
    EXPECT_EQ(
        TDBC_CustomerRecord::GetCustomerEmailText(ClientFields({{"CUSTOMER_TP_EMAIL", "j@x"}}, 0).Fields, rcpBoth), "")
        << "a row without client id";
}

TEST(ClientNames, CorporateSuffixes)
{
    // The ending is matched without regard to case, after outer blanks are trimmed, and a comma
    // before it goes too. Only the ending itself is cut: "Smith & Co LLC" keeps "& Co".
    struct Case {
        const char *Name, *Result;
    } cases[] = {
        {"Acme, Inc.", "Acme"},
        {"  Acme, inc.  ", "Acme"},
        {"Smith & Co LLC", "Smith & Co"},
        {"Widgets L.L.P.", "Widgets L.L.P."}, // the blank-led form has no final period
        {"Widgets L.L.P", "Widgets"},
        {"Jones Family Trust", "Jones Family"},
        {"Plain Name", "Plain Name"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDBC_CustomerRecord::RemoveCorporateNameSuffix(QLatin1String(c.Name)), QLatin1String(c.Result))
            << c.Name;
}

// Covers both readers of tag sets such as "<5><9>": one collects distinct ids, the other turns
// tags into strings.
TEST(ClientTagSets, ReadersOfTheStoredServices)
{
    TStdUniqueIdList ids(4, true);
    ParseTagSetToIdList(QStringLiteral("<5><5>"), ids);
    EXPECT_EQ(ids.Count(), 1);
    // Parsing replaces the list's content: the 5 from the previous call is gone. Leading zeros do
    // not survive the conversion to a number.
    ParseTagSetToIdList(QStringLiteral("<007>"), ids);
    EXPECT_EQ(ids.GetListOfIDs(QStringLiteral(",")), "7");
    // The resolver answers id 9 with a null string, and such a tag is dropped from the result.
    // Unlike the id list, the string list keeps duplicates, so "<5><5><9>" gives "s5" twice.
    const TTagResolver resolver = [](qint64 AID) { return AID == 9 ? QString() : QStringLiteral("s%1").arg(AID); };
    EXPECT_EQ(ResolveTagSetToStrings(QStringLiteral("<5><5><9>"), resolver), (QStringList {"s5", "s5"}));
    // Messages count tags from 1 and end with the whole tag set. In "<1<2>" the second "<" comes
    // before the first tag is closed, so tag 1 is reported. The last value has 20 digits, while
    // the largest signed 64-bit number has 19.
    struct Case {
        const char *TagSet, *Message;
    } cases[] = {
        {"<1><2", "Tag #2 does not end with \">\": <1><2"},
        {"<1>2", "Tag #2 does not start with \"<\": <1>2"},
        {"<1<2>", "Tag #1 does not end with \">\": <1<2>"},
        {"<>", "Tag #1 is empty: <>"},
        {"< 1>", "Tag #1 contains a non-numerical character: < 1>"},
        {"<12345678901234567890>", "Tag #1 is too large for a 64-bit id: <12345678901234567890>"},
    };
    // The same list is reused for all cases and only the message is compared, so nothing here
    // fixes what the list holds after a failure.
    for (const Case &c : cases)
        EXPECT_EQ(MessageOf([&] { ParseTagSetToIdList(QLatin1String(c.TagSet), ids); }), QLatin1String(c.Message));
}

// Both separator forms drop a leading separator, merge doubled ones and keep a trailing one. They
// differ in the blanks around the backslash, which the category form writes and the folder form
// removes.
TEST(DocumentFolderTexts, SeparatorsAndNameValidation)
{
    const QString path = QStringLiteral("\\ Taxes \\\\2019 \\ ");
    EXPECT_EQ(TDBC_DocumentFolders::ToCategorySeparator(path), "Taxes \\ 2019 \\ ");
    EXPECT_EQ(TDBC_DocumentFolders::ToFolderSeparator(path), "Taxes\\2019\\");
    EXPECT_EQ(TDBC_DocumentFolders::ToFolderSeparator(QStringLiteral(" \\a")), "a");
    // Only the first invalid character is named: the colon is reported, the asterisk after it is
    // not.
    EXPECT_EQ(TDBC_DocumentFolders::ValidateFolderName(QStringLiteral("a:b*c")),
        "Folder name contains an invalid character: \":\".");
    // An empty message means that the name is accepted.
    EXPECT_EQ(TDBC_DocumentFolders::ValidateFolderName(QStringLiteral("Letters")), "");
    EXPECT_EQ(TDBC_DocumentFolders::ValidateFolderName(QString()), "");
}

/// The client row's columns as the database of each schema version has them.
class ClientColumns : public ThreadTest
{
protected:
    void TearDown() override
    {
        // Registrations are static and outlive a single test, so they are cleared here to keep
        // them from reaching the next one.
        TDBC_Factory::ClearRegistrations();
        ThreadTest::TearDown();
    }
    // The factory keeps company with a pointer to these settings, so they are a member of the
    // fixture and outlive the factory local to the test.
    TSQL_DatabaseConnectionSettings FSettings;
};

TEST_F(ClientColumns, SchemaVersionsDecideTheDeclaredColumns)
{
    TDBC_Factory::ClearRegistrations();
    TDBC_Factory factory(&FSettings, 205);
    TDBC_Base controller(&factory, etCustomer);
    // The rows sit on both sides of each change. Version 179 adds two columns (91 to 93) and with
    // them the referral invoice, 192 renames the office column without changing the count, and 196
    // adds the change id (93 to 94).
    struct Case {
        int Version;
        int FieldCount;
        const char *OfficeColumn;
        bool ReferralInvoices;
        bool ChangeId;
    } cases[] = {
        {178, 91, "CO_ID", false, false},
        {179, 93, "CO_ID", true, false},
        {191, 93, "CO_ID", true, false},
        {192, 93, "CUSTOMER_SERVICED_BY_OFFICE_ID", true, false},
        {195, 93, "CUSTOMER_SERVICED_BY_OFFICE_ID", true, false},
        {196, 94, "CUSTOMER_SERVICED_BY_OFFICE_ID", true, true},
        {205, 94, "CUSTOMER_SERVICED_BY_OFFICE_ID", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Version);
        TCustomerColumnIndexes indexes;
        int identity = -1, deleted = -1;
        TDBC_Record row(&controller, QStringLiteral("TT_CUSTOMERS"), QStringLiteral("CUSTOMER_ID"), 0, identity,
            QStringLiteral("CUSTOMER_DELETED"), false, deleted, 94);
        // The version is passed in here for each case, while the factory stays at 205 throughout,
        // so the argument decides the columns.
        DeclareCustomerColumns(row, c.Version, indexes);
        EXPECT_EQ(row.GetFieldCount(), c.FieldCount);
        EXPECT_EQ(indexes.IDX_REFERRAL_I_ID >= 0, c.ReferralInvoices);
        EXPECT_EQ(row.DbcmtIdIndex() >= 0, c.ChangeId);
        // The id column is given to the row's constructor with an index variable of its own, so
        // its entry in the index set stays at -1.
        EXPECT_EQ(indexes.IDX_CUSTOMER_ID, -1);
        EXPECT_GE(row.UpdatedTimestampFieldIndex(), 0);
        EXPECT_EQ(row.GetField(indexes.IDX_CUSTOMER_ACTIVE)->Value.ToBool(), true);
        row.SetIdentityValue(5);
        // Clearing the modified state after setting the id leaves the office as the one change
        // made before the update statement is built.
        row.ResetModified();
        row.SetIdOrZeroByIndex(indexes.IDX_CUSTOMER_SERVICED_BY_OFFICE_ID, 3);
        // The parameter keeps its name in all versions and only the column changes: version 191
        // gives "[CO_ID]=:CUSTOMER_SERVICED_BY_OFFICE_ID".
        EXPECT_TRUE(row.CreateUpdateSQL().contains(
            QStringLiteral("[%1]=:CUSTOMER_SERVICED_BY_OFFICE_ID").arg(QLatin1String(c.OfficeColumn))))
            << row.CreateUpdateSQL().toStdString();
        EXPECT_TRUE(row.GetSelectFields(true).contains(QLatin1String(c.OfficeColumn)));
    }
}

} // namespace

namespace {

/// Keeps every macro as "NAME=value/modifier".
class TRecordingMacros : public IRichTextMacroManager
{
public:
    void AddMacro(const QString &AName, const QString &AValue, TCustomerMacroModifier AModifier) override
    {
        // The modifier is written as its number, so an expected line ends in "/0" for value 0.
        Lines << AName + QLatin1Char('=') + AValue + QLatin1Char('/') + QString::number(AModifier);
    }
    QStringList Lines;
};

TEST(ClientMacros, TemplateEditorsAndGivenValues)
{
    TRecordingMacros empty;
    TDBC_CustomerRecord::AddEmptyCustomerMacros(empty);
    // This must be an ASSERT: on an empty list, front() and back() below would be undefined
    // behaviour.
    ASSERT_EQ(empty.Lines.size(), 13);
    EXPECT_EQ(empty.Lines.front(), "FIRST_NAME=Client or user recipient first name/0");
    EXPECT_EQ(empty.Lines.back(), "CLIENT_ADDRESS=Client address/0");

    TRecordingMacros given;
    TDBC_CustomerRecord::AddCustomerMacros(given, "Acme: John Smith", "John", "Smith", "j@x", "Dear John", "Acme",
        "1 Main St", "Springfield", "IL", "62701", "USA", "C-1", "12");
    // Real values must produce as many macros as the template editor offers.
    EXPECT_EQ(given.Lines.size(), 13);
    EXPECT_TRUE(given.Lines.contains("CLIENT_FULL_NAME=Acme: John Smith/0"));
    // The lines are joined so that one search covers names and values alike.
    EXPECT_FALSE(given.Lines.join(QLatin1Char(',')).contains(QLatin1String("WEB_PASSWORD")));
}

} // namespace
