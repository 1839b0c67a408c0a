// The identifier, user and client value routines that need no cache: ids kept null, the user status
// against the logged-in user, names, role letters, salutations, addresses and e-mail recipients.
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/tests/ColumnValueTestSupport.h"
#include "security/PermissionFacts.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Supplies a chosen current user id to the user status routine. The other facts are fixed at zero,
// false or empty, so a routine that came to depend on roles or user records would find nothing
// here.
class TCurrentUserFacts : public IPermissionFacts
{
public:
    explicit TCurrentUserFacts(qint64 AUserID) : FUserID(AUserID) { }
    qint64 GetCurrentUserID() const override { return FUserID; }
    qint32 GetCurrentUserRoles() const override { return 0; }
    int GetTablesVersionDB() const override { return 0; }
    std::optional<TPermissionUserFacts> FindUser(qint64) const override { return std::nullopt; }
    QString GetUserNameByID(qint64) const override { return {}; }
    bool GetTaskTemplateRequireManagerToClose(qint64) const override { return false; }
    bool CanContinueWorkflowOnFailure(qint64) const override { return false; }
    bool GetProjectTemplateRequireManagerToClose(qint64) const override { return false; }

private:
    qint64 FUserID;
};

// Reads a column as text. Without a second argument the row has no fields, which tests what a
// column shows when its values are missing.
QString Text(const char *AColumn, QHash<QString, Variant> AValues = {})
{
    return ColumnValue(AColumn, std::move(AValues)).ToString();
}

// Makes a text value from a UTF-8 literal. S("") is a text that is present but empty, so the
// tables use Variant::Null() where a null field is meant.
Variant S(const char *AText)
{
    return QString::fromUtf8(AText);
}

} // namespace

// Covers columns that depend on the row alone. Calls without values check the result for a missing
// field, which is null for the ids and a text or a number for the others.
TEST(UserColumnValues, IdsStayNullAndUserTextsFollowTheirShapes)
{
    // These columns carry the name of the field they read, so one string serves as the column and
    // as the key in the row. A missing id must stay null and not turn into 0.
    for (const char *column : {"TASK_ID", "TICKET_ID", "DOC_ID"}) {
        EXPECT_TRUE(ColumnValue(column).IsEmptyOrNull()) << column;
        EXPECT_EQ(ColumnValue(column, {{QString::fromLatin1(column), qint64(42)}}).ToInt64(), 42) << column;
    }
    // Two blanks count as a password that is set, since the value is not trimmed before the check.
    EXPECT_EQ(Text("USER_PASSWORD", {{"USER_PASSWORD", S("  ")}}), QStringLiteral("SET"));
    EXPECT_EQ(Text("USER_PASSWORD"), QStringLiteral("EMPTY"));

    // The suffix follows a comma only when a name stands before it, so "Jr." alone has no leading
    // comma. A missing last name leaves no extra blank.
    const struct {
        const char *First, *Last, *Suffix, *Name;
    } names[] = {
        {"John", "Smith", "Jr.", "John Smith, Jr."},
        {"John", "", "Jr.", "John, Jr."},
        {"", "", "Jr.", "Jr."},
        {"", "", "", ""},
    };
    for (const auto &n : names)
        EXPECT_EQ(Text("UserConsolidatedName",
                      {{"USER_FIRST_NAME", S(n.First)}, {"USER_LAST_NAME", S(n.Last)}, {"USER_SUFFIX", S(n.Suffix)}}),
            QString::fromUtf8(n.Name));
    EXPECT_EQ(Text("UserFirstNameFirstSymbol"), QString());
    EXPECT_EQ(Text("UserLastNameFirstSymbol", {{"USER_LAST_NAME", S("Smith")}}), QStringLiteral("S"));

    // 63 has the six lowest bits set and gives six letters. The letters do not follow the order of
    // the bits: 16 gives B and 8 gives O, yet B comes first in the full text. A bit beyond these,
    // such as 256, adds nothing.
    const struct {
        qint32 Mask;
        const char *Letters;
    } masks[] = {{63, "UMABOW"}, {8, "O"}, {16, "B"}, {256, ""}, {0, ""}};
    for (const auto &m : masks)
        EXPECT_EQ(Text("UserRoleMask", {{"USER_ROLE_MASK", m.Mask}}), QString::fromLatin1(m.Letters)) << m.Mask;

    // The second line is missing and leaves no empty part. The separator is a bare comma, while
    // the client address columns put a blank after it.
    EXPECT_EQ(Text("UserAddressLines", {{"USER_ADDRESS_LINE1", S("1 Main St")}, {"USER_ADDRESS_LINE3", S("Suite 4")}}),
        QStringLiteral("1 Main St,Suite 4"));
    EXPECT_EQ(ColumnValue("UserHiddenStatus", {{"USER_HIDDEN", true}}).ToInt32(), 1);
    EXPECT_EQ(ColumnValue("UserPublicStatus").ToInt32(), 0);
    EXPECT_EQ(Text("USER_FAX", {{"USER_FAX", qint64(5551234)}}), QStringLiteral("5551234"));
}

// The status is 0 for the logged-in user, 1 for another active user and 2 for an inactive one. The
// id is compared before the active flag is considered, so the first case gives 0 for an inactive
// user.
TEST(UserColumnValues, UserStatusComparesWithTheLoggedInUser)
{
    const struct {
        qint64 Current;
        Variant Row;
        bool Active;
        qint64 Status;
    } cases[] = {
        {7, qint64(7), false, 0}, // the logged-in user even when inactive
        {7, qint64(8), true, 1},
        {7, qint64(8), false, 2},
        {0, Variant::Null(), false, 0}, // a null id is the current user only while nobody is logged in
        {7, Variant::Null(), true, 1},
    };
    for (const auto &c : cases) {
        // The facts are shared state, so each case installs its own object before the column is
        // read.
        SetPermissionFacts(std::make_shared<TCurrentUserFacts>(c.Current));
        const Variant status = ColumnValue("UserStatus", {{"USER_ID", c.Row}, {"USER_ACTIVE", c.Active}});
        EXPECT_EQ(status.VarType(), varInt64);
        EXPECT_EQ(status.ToInt64(), c.Status) << c.Current;
    }
    // Removes the last fake so that later tests do not see its user. The check below then shows
    // that the column still works without facts: user 3 is active and not the current one, which
    // gives 1.
    SetPermissionFacts(nullptr);
    EXPECT_EQ(ColumnValue("UserStatus", {{"USER_ID", qint64(3)}, {"USER_ACTIVE", true}}).ToInt64(), 1);
}

// Builds the display name step by step: company, person, position, partner. The first two cases
// show that an id of 0 or null gives an empty name even when the name fields are filled.
TEST(ClientColumnValues, ConsolidatedNameCombinesCompanyPersonPositionAndPartner)
{
    const struct {
        Variant ID;
        // A company that equals the person's name, ignoring case, is not repeated: "JOHN smith"
        // with John Smith gives the person's spelling once. The partner part is appended with its
        // leading blank even when nothing stands before it. The client number appears only when
        // all the name parts are empty, as for id 15.
        const char *Company, *First, *Last, *Position, *SpFirst, *SpLast, *Name;
    } cases[] = {
        {qint64(0), "Acme", "John", "Smith", "", "", "", ""},
        {Variant::Null(), "Acme", "John", "Smith", "", "", "", ""},
        {qint64(3), "Acme", "John", "Smith", "", "", "", "Acme: John Smith"},
        {qint64(3), "JOHN smith", "John", "Smith", "", "", "", "John Smith"},
        {qint64(3), "john smith", "John", "Smith", "CEO", "", "", "John Smith, CEO"},
        {qint64(3), "Acme", "", "", "", "", "", "Acme"},
        {qint64(3), "", "", "", "", "Jane", "Doe", " (Partner: Jane Doe)"},
        {qint64(3), "", "John", "Smith", "", "Jane", "", "John Smith (Partner: Jane)"},
        {qint64(15), "", "", "", "", "", "", "Client #15"},
    };
    for (const auto &c : cases) {
        const QString name = Text("ConsolidatedClientName",
            {{"CUSTOMER_ID", c.ID}, {"CUSTOMER_NAME", S(c.Company)}, {"CUSTOMER_TP_FIRST_NAME", S(c.First)},
                {"CUSTOMER_TP_LAST_NAME", S(c.Last)}, {"CUSTOMER_POSITION", S(c.Position)},
                {"CUSTOMER_SP_FIRST_NAME", S(c.SpFirst)}, {"CUSTOMER_SP_LAST_NAME", S(c.SpLast)}});
        EXPECT_EQ(name, QString::fromUtf8(c.Name)) << c.Company << "/" << c.First;
    }
}

TEST(ClientColumnValues, StatusesPeriodsAndRecipients)
{
    // Deleted outranks active and gives 2. Active alone gives 0, and a client with neither flag
    // counts as inactive with 1.
    EXPECT_EQ(ColumnValue("ClientStatus", {{"CUSTOMER_DELETED", true}, {"CUSTOMER_ACTIVE", true}}).ToInt32(), 2);
    EXPECT_EQ(ColumnValue("ClientStatus", {{"CUSTOMER_ACTIVE", true}}).ToInt32(), 0);
    EXPECT_EQ(ColumnValue("ClientStatus").ToInt32(), 1);
    EXPECT_EQ(ColumnValue("CustomerProspect", {{"CUSTOMER_PROSPECT", true}}).ToInt32(), 1);

    // The month must lie between 1 and 12. For 13, -1 and null the text is empty and no error is
    // raised.
    const struct {
        Variant Value;
        const char *Text;
    } yearEnds[] = {
        {qint32(9), "09 - Sep"}, {qint32(12), "12 - Dec"}, {qint32(13), ""}, {qint32(-1), ""}, {Variant::Null(), ""}};
    for (const auto &y : yearEnds)
        EXPECT_EQ(Text("CUSTOMER_TAX_YEAR_END", {{"CUSTOMER_TAX_YEAR_END", y.Value}}), QString::fromLatin1(y.Text));

    const struct {
        const char *TpEmail;
        Variant TpList;
        const char *SpEmail;
        Variant SpList;
        // 0 is the taxpayer alone, 1 the spouse alone, 2 both and 3 nobody. A person counts with
        // an address that is not blank and a list setting other than 2 or -2. In the first case a
        // null setting and a setting of 1 both allow sending, so the result is 2.
        int Recipients;
    } recipients[] = {
        {"a@b.c", Variant::Null(), "d@e.f", qint32(1), 2},
        {"a@b.c", qint32(-1), "", Variant::Null(), 0},
        {"   ", qint32(0), "d@e.f", qint32(0), 1}, // blanks are no address
        {"a@b.c", qint32(2), "d@e.f", qint32(-2), 3}, // a send setting of 2 either way sends nothing
        {"", Variant::Null(), "", Variant::Null(), 3},
    };
    for (const auto &r : recipients) {
        const Variant value = ColumnValue("CustomerEmailRecipients",
            {{"CUSTOMER_TP_EMAIL", S(r.TpEmail)}, {"CUSTOMER_TP_EMAIL_LIST", r.TpList},
                {"CUSTOMER_SP_EMAIL", S(r.SpEmail)}, {"CUSTOMER_SP_EMAIL_LIST", r.SpList}});
        EXPECT_EQ(value.VarType(), varByte);
        EXPECT_EQ(value.ToInt32(), r.Recipients) << r.TpEmail << "/" << r.SpEmail;
    }
    // The same row serves all four campaign columns. It has an empty taxpayer address and a
    // setting of 2, and none of them may report the client as eligible.
    for (const char *column : {"EmailCampaignTaxpayerEligibility", "EmailCampaignSpouseEligibility",
             "EmailCampaignAssociatesEligibility", "EmailCampaignCustomerEligibility"})
        EXPECT_EQ(
            ColumnValue(column, {{"CUSTOMER_TP_EMAIL", S("")}, {"CUSTOMER_TP_EMAIL_LIST", qint32(2)}}).ToInt32(), 0)
            << column;
}

// Covers the texts put together from several client fields, where a missing part must also take
// its blank or comma with it.
TEST(ClientColumnValues, SalutationsNamesAndAddresses)
{
    // Kind 0 uses the custom text with its ends trimmed, 2 the first name and 3 the first and last
    // name without prefix and suffix. The full name includes both. When the first and last names
    // are empty, the result is "Client" even if a prefix or suffix is set.
    const struct {
        Variant Kind;
        const char *Custom, *Prefix, *First, *Last, *Suffix, *Text;
    } salutations[] = {
        {Variant::Null(), "", "Mr.", "John", "Smith", "Jr.", "Mr. John Smith, Jr."}, // empty custom: the full name
        {qint32(0), " Dear John ", "", "John", "Smith", "", "Dear John"},
        {qint32(2), "", "Mr.", " John ", "Smith", "", "John"},
        {qint32(3), "", "Mr.", "John", "Smith", "Jr.", "John Smith"},
        {qint32(9), "Hi", "", "John", "Smith", "", "John Smith"}, // unknown kinds are the full name
        {qint32(1), "", "Mr.", "", "", "Jr.", "Client"},
        {Variant::Null(), "", "", "", "", "", "Client"},
    };
    for (const auto &s : salutations) {
        EXPECT_EQ(Text("TaxpayerSalutation",
                      {{"CUSTOMER_TP_SALUTATION_TYPE", s.Kind}, {"CUSTOMER_TP_SALUTATION", S(s.Custom)},
                          {"CUSTOMER_TP_PREFIX", S(s.Prefix)}, {"CUSTOMER_TP_FIRST_NAME", S(s.First)},
                          {"CUSTOMER_TP_LAST_NAME", S(s.Last)}, {"CUSTOMER_TP_SUFFIX", S(s.Suffix)}}),
            QString::fromUtf8(s.Text))
            << s.Text;
    }
    EXPECT_EQ(
        Text("SpouseSalutation", {{"CUSTOMER_SP_SALUTATION_TYPE", qint32(2)}, {"CUSTOMER_SP_FIRST_NAME", S("Jane")}}),
        QStringLiteral("Jane"));
    EXPECT_EQ(Text("Spouse", {{"CUSTOMER_SP_LAST_NAME", S("Doe")}}), QStringLiteral("Doe"));
    EXPECT_EQ(Text("Taxpayer", {{"CUSTOMER_TP_FIRST_NAME", S("John")}, {"CUSTOMER_TP_LAST_NAME", S("Smith")}}),
        QStringLiteral("John Smith"));

    const QHash<QString, Variant> address = {{"CUSTOMER_ADDRESS_LINE1", S("1 Main St")},
        {"CUSTOMER_ADDRESS_LINE3", S("Apt 2")}, {"CUSTOMER_ADDRESS_CITY", S("Springfield")},
        {"CUSTOMER_ADDRESS_STATE", S("IL")}, {"CUSTOMER_ADDRESS_ZIP", S("62701")}};
    const struct {
        // The country is left out when it is empty or equals USA in any case. The comparison does
        // not trim, so " USA" is appended as stored, and its own blank makes two after the comma.
        const char *Country, *Text;
    } countries[] = {
        {"", "1 Main St, Apt 2, Springfield, IL 62701"},
        {"usa", "1 Main St, Apt 2, Springfield, IL 62701"},
        {" USA", "1 Main St, Apt 2, Springfield, IL 62701,  USA"},
        {"Canada", "1 Main St, Apt 2, Springfield, IL 62701, Canada"},
    };
    for (const auto &c : countries) {
        // Each case works on a copy, so the country of one case does not carry over to the next.
        QHash<QString, Variant> row = address;
        row.insert(QStringLiteral("CUSTOMER_ADDRESS_COUNTRY"), S(c.Country));
        EXPECT_EQ(Text("ClientFullAddress", row), QString::fromUtf8(c.Text)) << c.Country;
    }
    EXPECT_EQ(Text("ClientAddress", address), QStringLiteral("1 Main St, Apt 2"));
    EXPECT_EQ(Text("CompanyFirstSymbol"), QString());
    // Day 0 of this date type is 30 December 1899, so 200 days later is 18 July 1900.
    EXPECT_EQ(Text("CUSTOMER_TP_BIRTH_DATE", {{"CUSTOMER_TP_BIRTH_DATE", 200.0}}), QStringLiteral("1900-07-18"));
    EXPECT_EQ(Text("CUSTOMER_SP_BIRTH_DATE"), QString());
    EXPECT_EQ(Text("CUSTOMER_NOTES", {{"CUSTOMER_NOTES", S(" a\r\n b ")}}), QStringLiteral("a b"));
}
