// The office, action, referral, note, document, deposit, account and template columns that need no
// data cache, the billing reads behind them, and the default column groups.
#include "foundation/core/Exception.h"
#include "gui/columns/GridViewColumnBilling.h"
#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/columns/GridViewColumnCompanion.h"
#include "gui/columns/GridViewColumnGroups.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "gui/columns/tests/ColumnValueTestRows.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "platform/widgets/GridTableView.h"
#include "sql/rows/ClassSQL_Record.h"
#include "sql/rows/ClassSQL_Table.h"
#include "sql/rows/RowModelStream.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;
using bcv::test::TRecordingRow;

namespace {

Variant Convert(const char *AColumn, QHash<QString, Variant> AValues)
{
    return test::ConvertColumn(AColumn, std::move(AValues));
}

// Gives the message of the Exception raised by the action, or an empty string when nothing was
// raised, so comparing with the expected message covers both. Exceptions of other types pass
// through and fail the test.
QString Raised(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// One row of a table test: the column, the fields set in its row and the expected text in UTF-8.
// An empty text stands for null as well as for an empty value.
struct TCase {
    const char *Column;
    QHash<QString, Variant> Row;
    const char *Text;
};

// Runs every case even after one fails, because EXPECT does not stop. The message names the column
// and the fields that were set, which tells cases of the same column apart.
void ExpectTexts(std::initializer_list<TCase> ACases)
{
    for (const TCase &c : ACases) {
        const Variant value = Convert(c.Column, c.Row);
        EXPECT_EQ(value.IsEmptyOrNull() ? QString() : value.ToString(), QString::fromUtf8(c.Text))
            << c.Column << " " << QStringList(c.Row.keys()).join(u',').toStdString();
    }
}

const Variant Null = Variant::Null();

} // namespace

TEST(ReferenceColumnValues, OfficeActionReferralAndNoteTexts)
{
    const QString l1 = QStringLiteral("CO_ADDRESS_LINE1"), l2 = QStringLiteral("CO_ADDRESS_LINE2"),
                  l3 = QStringLiteral("CO_ADDRESS_LINE3");
    // Address lines are joined by a bare comma. An empty line is left out, so "1 Main", "" and
    // "Suite 5" give "1 Main,Suite 5", but a line of two spaces is not empty and stays, giving "A,
    // ". Info and note texts in contrast have each run of spaces, tabs and line breaks reduced to
    // one space. Dates drop the time part, and a stored 0.0 shows nothing.
    ExpectTexts({
        {"OfficeAddress", {{l1, QStringLiteral("1 Main")}, {l2, QString()}, {l3, QStringLiteral("Suite 5")}},
            "1 Main,Suite 5"},
        {"OfficeAddress", {}, ""},
        {"OfficeAddress", {{l1, QStringLiteral("A")}, {l2, QStringLiteral("  ")}}, "A,  "},
        {"ActionInfo", {{QStringLiteral("ACTION_INFO"), QStringLiteral("  created\r\n  the   task ")}},
            "created the task"},
        {"NoteTextPlain", {{QStringLiteral("NOTE_TEXT"), QStringLiteral("\tcall\n\nback  ")}}, "call back"},
        {"ActionPaymentID", {}, "0"},
        {"ActionDepositID", {{QStringLiteral("DEPOSIT_ID"), qint64(44)}}, "44"},
        {"REFERRAL_ON", {{QStringLiteral("REFERRAL_ON"), 45366.75}}, "2024-03-15"},
        {"REFERRAL_APPLIED", {{QStringLiteral("REFERRAL_APPLIED"), 0.0}}, ""},
        {"ReferralStatusName", {}, "Not referred"},
        {"ReferralStatusName", {{QStringLiteral("REFERRAL_STATUS"), qint32(3)}}, "Applied"},
        {"NoteCreated", {{QStringLiteral("NOTE_CREATED_TIMESTAMP_UTC"), 0.0}}, ""},
    });
    // Status 3 is named in the table above; the next value, 4, raises with the number in the
    // message and does not fall back to a text.
    EXPECT_EQ(Raised([] {
        Convert("ReferralStatusName", {{QStringLiteral("REFERRAL_STATUS"), qint32(4)}});
    }),
        QStringLiteral("Invalid referral status value: 4"));
    // Note text that is absent stays null, while an absent note ID still comes out typed as a
    // 64-bit integer.
    EXPECT_TRUE(Convert("NoteTextRTF", {}).IsNull());
    EXPECT_EQ(Convert("ActionNoteID", {}).VarType(), varInt64);

    // Each linked entity adds a bit of its own. Client and invoice together give 17, which is 16 +
    // 1, and all six links give 63, the sum of the six lowest bits. No link gives 0.
    const struct {
        QHash<QString, Variant> Row;
        int Mask;
    } notes[] = {
        {{}, 0},
        {{{QStringLiteral("CUSTOMER_ID"), qint64(3)}, {QStringLiteral("INVOICE_ID"), qint64(9)}}, 17},
        {{{QStringLiteral("CUSTOMER_ID"), qint64(1)}, {QStringLiteral("TICKET_ID"), qint64(1)},
             {QStringLiteral("TASK_ID"), qint64(1)}, {QStringLiteral("PAYMENT_ID"), qint64(1)},
             {QStringLiteral("INVOICE_ID"), qint64(1)}, {QStringLiteral("DEPOSIT_ID"), qint64(1)}},
            63},
    };
    for (const auto &n : notes)
        EXPECT_EQ(Convert("NoteAssociatedEntities", n.Row).ToInt32(), n.Mask);
}

TEST(ReferenceColumnValues, DocumentAndReferenceListColumns)
{
    const QString size = QStringLiteral("DOC_SIZE"), mask = QStringLiteral("BC_BILLING_STATUS_MASK");
    // Sizes are divided by 1024 and shown with one decimal: 100 bytes are 0.098, shown as 0.1 KB,
    // and 1023 bytes round up to 1.0 KB without reaching the next unit, which starts at 1024 *
    // 1024. Zero and absent sizes show nothing. In the billing mask, 5 is 4 + 1 and names Billable
    // and Billed, 7 adds Non-billable for bit 2, and bit 8 has no name and is passed over.
    ExpectTexts({
        {"DocumentSize", {}, ""},
        {"DocumentSize", {{size, qint64(0)}}, ""},
        {"DocumentSize", {{size, qint64(100)}}, "0.1 KB"},
        {"DocumentSize", {{size, qint64(1023)}}, "1.0 KB"},
        {"DocumentSize", {{size, qint64(1536)}}, "1.5 KB"},
        {"DocumentSize", {{size, qint64(1048576)}}, "1.0 MB"},
        {"DocumentFolder", {{QStringLiteral("CATEGORY_ID"), qint64(0)}}, ""},
        {"BillingCategoryBillingStatuses", {{mask, qint32(0)}}, ""},
        {"BillingCategoryBillingStatuses", {{mask, qint32(5)}}, "Billable, Billed"},
        {"BillingCategoryBillingStatuses", {{mask, qint32(7)}}, "Billable, Non-billable, Billed"},
        {"BillingCategoryBillingStatuses", {{mask, qint32(8)}}, ""},
        {"BillingCategoryDeletedStatus", {{QStringLiteral("BC_DELETED"), true}}, "1"},
        {"ServicesProvidedDeletedStatus", {}, "0"},
    });
}

TEST(ReferenceColumnValues, DepositStatusesCurrenciesAndDates)
{
    // An absent currency is shown as "ALL", not as an error or an empty cell. 45366.0 is the day
    // count of 2024-03-15.
    ExpectTexts({
        {"DepositCurrency", {}, "ALL"},
        {"DepositCurrency", {{QStringLiteral("DEPOSIT_CURRENCY_ID"), qint32(4)}}, "CAD"},
        {"DepositStatusName", {{QStringLiteral("DEPOSIT_STATUS"), qint32(2)}}, "Withdrawn In Part"},
        {"DepositStatusName", {{QStringLiteral("DEPOSIT_STATUS"), qint32(5)}}, "Written Off In Full"},
        {"DepositDateString", {{QStringLiteral("DEPOSIT_DATE"), 45366.0}}, "2024-03-15"},
        {"DepositCreatedTimestampUtcDateString", {}, ""},
        {"DepositFromPaymentID", {{QStringLiteral("PAYMENT_ID"), qint64(8)}}, "8"},
    });
    // Values outside the known lists raise and name the number, both for currency 7 and for
    // deposit status 6; status 5 above still has a name.
    EXPECT_EQ(Raised([] {
        Convert("DepositCurrency", {{QStringLiteral("DEPOSIT_CURRENCY_ID"), qint32(7)}});
    }),
        QStringLiteral("Invalid currency type entity value: 7"));
    EXPECT_EQ(Raised([] {
        Convert("DepositStatusName", {{QStringLiteral("DEPOSIT_STATUS"), qint32(6)}});
    }),
        QStringLiteral("Invalid deposit status entity type value: 6"));
}

// These columns treat unknown codes differently from the status names above: a link kind or
// account type out of range gives empty text or 0 and does not raise.
TEST(ReferenceColumnValues, AccountTemplateAndRelationshipTypeColumns)
{
    // Deleted wins over enabled, giving 2; enabled alone is 0 and neither is 1. An error status is
    // 0 or 2. In the sync messages, lines become sentences: "Timeout" and "Retry" each get a full
    // stop, while "Denied!" and "Why?" keep their own marks. Addresses are trimmed and lowered in
    // ASCII letters only, so the "Ä" stays. The sender name loses its plain spaces but keeps the
    // no-break space. Link kinds 1 and 10 have names, -1 and 11 have none.
    ExpectTexts({
        {"SendEmailAccountStatus", {{QStringLiteral("SEA_DELETED"), true}, {QStringLiteral("SEA_ENABLED"), true}}, "2"},
        {"SyncedEmailAccountStatus", {}, "1"},
        {"CalendarAccountStatus", {{QStringLiteral("CA_DELETED"), false}, {QStringLiteral("CA_ENABLED"), true}}, "0"},
        {"SendEmailAccountErrorStatus", {}, "0"},
        {"SyncedEmailAccountErrorStatus", {{QStringLiteral("EA_LAST_SYNCED_ERROR"), false}}, "0"},
        {"CalendarAccountErrorStatus", {{QStringLiteral("CA_LAST_SYNCED_ERROR"), true}}, "2"},
        {"SendEmailAccountErrorMessage",
            {{QStringLiteral("SEA_LAST_SEND_STATUS"), QStringLiteral("  login   failed ")}}, "login failed"},
        {"SyncedEmailAccountErrorMessage",
            {{QStringLiteral("EA_LAST_SYNCED_STATUS"), QStringLiteral("Timeout\r\nRetry")}}, "Timeout. Retry."},
        {"CalendarAccountErrorMessage",
            {{QStringLiteral("CA_LAST_SYNCED_STATUS"), QStringLiteral("Denied!\n\n  Why? \n")}}, "Denied! Why?"},
        {"SendEmailAccountEmailAddress",
            {{QStringLiteral("SEA_ACCOUNT_EMAIL"), QStringLiteral(" Office@Example.COM ")}}, "office@example.com"},
        {"CalendarAccountLogin", {{QStringLiteral("CA_LOGIN"), QStringLiteral("\tÄnn@Example.com")}},
            "Änn@example.com"},
        {"SendEmailAccountFromName", {{QStringLiteral("SEA_FROM_NAME"), QStringLiteral(" Front Desk\u00A0 ")}},
            "Front Desk\u00A0"},
        {"CalendarAccountType", {{QStringLiteral("CA_TYPE"), qint32(2)}}, "2"},
        {"CalendarAccountType", {{QStringLiteral("CA_TYPE"), qint32(4)}}, "0"},
        {"CalendarAccountType", {{QStringLiteral("CA_TYPE"), qint32(-1)}}, "0"},
        {"OrgEntityLinkKindName", {{QStringLiteral("LINK_KIND"), qint32(1)}}, "Company/Person"},
        {"OrgEntityLinkKindName", {{QStringLiteral("LINK_KIND"), qint32(10)}}, "Client/User"},
        {"OrgEntityLinkKindName", {{QStringLiteral("LINK_KIND"), qint32(11)}}, ""},
        {"OrgEntityLinkKindName", {{QStringLiteral("LINK_KIND"), qint32(-1)}}, ""},
        {"OrgEntityLinkKindName", {}, ""},
        {"OrgEntityLinkTypeText", {{QStringLiteral("LINK_TYPE_TEXT"), QStringLiteral(" \t ")}}, ""},
        {"OrgEntityLinkTypeDescription", {{QStringLiteral("LINK_TYPE_DESCRIPTION"), QStringLiteral(" a \n b ")}},
            "a b"},
        {"EmailTemplateEmailSubject", {{QStringLiteral("EMT_SUBJECT"), QStringLiteral("  ")}}, ""},
        {"EmailTemplateName", {{QStringLiteral("EMT_NAME"), QStringLiteral(" Reminder ")}}, "Reminder"},
        {"EmailTemplateIsSystem", {{QStringLiteral("EMT_SYSTEM"), true}}, "1"},
        {"EmailTemplateSendFromEmailAccount", {}, ""},
        {"DST_TEMPLATE_ENABLED", {{QStringLiteral("DST_TEMPLATE_ENABLED"), true}}, "1"},
        {"RST_TEMPLATE_IS_DEFAULT", {}, "0"},
        {"RST_TEMPLATE_DELETED", {{QStringLiteral("RST_TEMPLATE_DELETED"), true}}, "1"},
        {"DocuSignTemplateCreatedLocal", {{QStringLiteral("DST_TEMPLATE_CREATED_TIMESTAMP_UTC"), 0.0}}, ""},
        {"OrgEntityLinkTypeDeletedStatus", {{QStringLiteral("IS_DELETED"), true}}, "1"},
    });
    // The type is checked apart from the table, because there a text of "0" would look the same
    // for an integer.
    EXPECT_EQ(Convert("CalendarAccountErrorStatus", {}).VarType(), varByte);
}

TEST(BillingReads, DepositPaymentCountsAndInvoiceDescriptions)
{
    // Builds an empty item with a rate and a quantity added to it. Both the table and the test use
    // this factory, so the rows written and the table's own layout agree. The two index variables
    // are static, so they outlive the call and are shared by all items made here.
    const auto makeItem = [] {
        static int idIdx = -1, delIdx = -1;
        auto item = std::make_unique<TSQL_Record>(nullptr, QStringLiteral("GL_INVOICE_ITEMS"), QStringLiteral("II_ID"),
            0, idIdx, QStringLiteral("II_DELETED"), false, delIdx, 4);
        item->AddField(QStringLiteral("II_RATE"), ftCurrency, Variant::Null());
        item->AddField(QStringLiteral("II_QTY"), ftFloat, Variant::Null());
        return item;
    };
    // Produces a stored table as a byte value: a stream header with the given label, then the
    // rows. The label is a parameter so that a table of the wrong kind can be made as well.
    const auto stored = [&](quint32 ALabel, std::initializer_list<std::tuple<Variant, Variant, bool>> AItems) {
        TSQL_IdentityTable table(nullptr, makeItem, QStringLiteral("GL_INVOICE_ITEMS"), QStringLiteral("II_ID"),
            QStringLiteral("II_DELETED"), QString(), true, 0);
        for (const auto &[rate, quantity, deleted] : AItems) {
            auto item = makeItem();
            item->SetValueByName(QStringLiteral("II_RATE"), rate);
            item->SetValueByName(QStringLiteral("II_QTY"), quantity);
            item->SetValueByName(QStringLiteral("II_DELETED"), Variant(deleted));
            // The table takes over the item; release() gives up the unique_ptr's hold so that it
            // is not deleted twice.
            table.AddRecord(item.release(), true);
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The header goes in before the table, because a reader checks the label first to know
        // what kind of table follows.
        WriteRowModelStreamHeader(buffer, ALabel, 1);
        table.SaveToStream(buffer);
        return Variant(buffer.data());
    };
    // A deposit's payment table: two live payments and a deleted one.
    const Variant payments = stored(kGlDepositPaymentTableLabel,
        {{Variant(Currency::FromInt(10)), Variant(1.0), false}, {Variant(Currency::FromInt(5)), Variant(1.0), true},
            {Variant::Null(), Variant::Null(), false}});
    // Three rows less the deleted one. The row with null rate and quantity counts, since the
    // deleted flag alone decides.
    EXPECT_EQ(GlStoredTableNonDeletedCount(payments, kGlDepositPaymentTableLabel), 2);
    // A deposit without a stored table has no payments; this is not an error.
    EXPECT_EQ(GlStoredTableNonDeletedCount(Variant::Null(), kGlDepositPaymentTableLabel), 0);
    // The stored table has no rows, so it is the label that is refused and not the content.
    // Returning 0 here would hide that the wrong field was read.
    EXPECT_EQ(Raised([&] { GlStoredTableNonDeletedCount(stored(0xFAFBFC07, {}), kGlDepositPaymentTableLabel); }),
        QStringLiteral("Failed to read table from stream: invalid table label"));

    // 1234500 raw units at four decimals are 123.45, the total in the texts below.
    const Currency total = Currency::FromRaw(1234500), paid = Currency::FromInt(100);
    // ID 0 is a new invoice and an unknown status leaves just the number. A draft is dated by its
    // creation, the other statuses shown by their issue date. Paid in part adds the paid amount,
    // while paid in full and cancelled add words alone. Within a sentence the first word is in
    // lower case, and a deleted invoice gets the mark in front.
    const struct {
        qint64 ID;
        TGlInvoiceStatus Status;
        bool Deleted, PartOfSentence;
        const char *Text;
    } descriptions[] = {
        {0, isDraft, false, false, "New Invoice"},
        {0, isDraft, false, true, "new invoice"},
        {7, isUnknown, false, false, "Invoice #7"},
        {7, isDraft, false, true, "invoice #7: created on 2024-03-01 with the total amount of $123.45"},
        {7, isIssued, false, false, "Invoice #7: issued on 2024-03-15 with the total amount of $123.45"},
        {7, isPaidInPart, false, false,
            "Invoice #7: issued on 2024-03-15 with the total amount of $123.45 and the amount paid of $100.00"},
        {7, isPaidInFull, true, false,
            "*DELETED* Invoice #7: issued on 2024-03-15 with the total amount of $123.45 and paid in full"},
        {7, isCancelled, false, false,
            "Invoice #7: issued on 2024-03-15 with the total amount of $123.45 and cancelled"},
    };
    // 45352 and 45366 are the days 2024-03-01 and 2024-03-15. Since they differ, the text shows
    // which of the two dates was taken.
    for (const auto &d : descriptions)
        EXPECT_EQ(
            GlInvoiceDescription(d.ID, d.Status, 45352.0, 45366.0, total, paid, d.Deleted, d.PartOfSentence, true),
            QString::fromUtf8(d.Text));
    // This function answers an unlisted currency with a text, whereas the DepositCurrency column
    // raises for a value it does not know.
    EXPECT_EQ(GlCurrencyTypeToStr(TGlCurrencyType(9)), QStringLiteral("Unknown"));
}

TEST(BillingReads, AccountDescriptionsWithoutAndWithTheBillingRecords)
{
    EXPECT_EQ(GlAccountDescription(0, Currency(), false, true), QStringLiteral("New account"));
    EXPECT_EQ(GlAccountDescription(12, Currency(), false, true), QStringLiteral("Account #12"));
    // No describer is set yet, so an account is shown by its number alone. An absent or negative
    // account ID gives empty text.
    ExpectTexts({
        {"ProjectTemplateInvoiceItemOnCreate", {}, ""},
        {"ProjectTemplateInvoiceItemOnCreate", {{QStringLiteral("TICKET_DEFAULT_INVOICE_ITEM_ACCOUNT"), qint64(-3)}},
            ""},
        {"ProjectTemplateInvoiceItemOnCreate", {{QStringLiteral("TICKET_DEFAULT_INVOICE_ITEM_ACCOUNT"), qint64(12)}},
            "Account #12"},
    });

    // Stands in for the billing records. It knows account 5 only; nullopt tells the caller to use
    // the plain "Account #" text, as the case of account 6 shows.
    SetGlAccountDescriber([](qint64 AID, Currency ARate, bool, bool) -> std::optional<QString> {
        if (AID != 5)
            return std::nullopt;
        // Puts the raw amount in the text to show that the cost field reaches the describer
        // unchanged: 40 is 400000 raw units.
        return QStringLiteral("Invoiceable account #5 at %1").arg(ARate.Raw);
    });
    ExpectTexts({
        {"ProjectTemplateInvoiceItemOnCreate",
            {{QStringLiteral("TICKET_DEFAULT_INVOICE_ITEM_ACCOUNT"), qint64(5)},
                {QStringLiteral("TICKET_DEFAULT_INVOICE_ITEM_COST"), Variant(Currency::FromInt(40))}},
            "Invoiceable account #5 at 400000"},
        {"ProjectTemplateInvoiceItemOnCreate", {{QStringLiteral("TICKET_DEFAULT_INVOICE_ITEM_ACCOUNT"), qint64(6)}},
            "Account #6"},
    });
    // The describer is set for the whole process, so it is removed here; otherwise it would also
    // answer in tests that run later.
    SetGlAccountDescriber({});
}

namespace {

/// The columns a group creates, by visibility, with the fixed positions it gives them.
struct TGroupColumns {
    int Visible = 0, Hidden = 0, System = 0;
    // Column name and fixed position in order of creation; -1 means that the group gave the column
    // no position.
    std::vector<std::pair<QString, int>> Indexes;
    int Count() const { return Visible + Hidden + System; }
};

// Creates the group in a grid that lives for this call only and copies out names and numbers, so
// the result stays valid once the grid is gone. The view is declared before the column manager
// that points to it, so it is destroyed after it.
TGroupColumns CreateGroupColumns(
    TGridViewColumnGroupManager &AGroups, TGridViewColumnBehaviorManager &ABehaviors, int ACode)
{
    TGridTableView view;
    TGridViewColumnManager columns(&view, 200, nullptr, &ABehaviors);
    AGroups.CreateColumns(&columns, ACode, {});
    TGroupColumns result;
    for (const auto &column : columns.Columns()) {
        const TGridViewColumnDefaults &d = column->Defaults;
        // Each column is counted once, and the order of the tests matters: a visible one counts as
        // visible whatever its other flag says, one the user may switch on counts as hidden, and
        // what is left is a system column.
        ++(d.Visible ? result.Visible : d.VisibleForCustomization ? result.Hidden : result.System);
        result.Indexes.emplace_back(column->Behavior->ColumnName, d.AdjustedColumnIndex);
    }
    return result;
}

// Gives -2 for a name the group does not have, so that an absent column is not mistaken for one
// with position -1.
int IndexOf(const TGroupColumns &AColumns, const char *AName)
{
    for (const auto &[name, index] : AColumns.Indexes)
        if (name == QLatin1String(AName))
            return index;
    return -2;
}

} // namespace

TEST(DefaultColumnGroups, EveryGroupDeclaresItsColumnsByVisibility)
{
    // Code, columns, visible, hidden, system.
    const int table[][5] = {
        {1, 76, 18, 26, 32},
        {2, 18, 12, 3, 3},
        {3, 77, 15, 52, 10},
        {4, 3, 1, 2, 0},
        {5, 72, 17, 49, 6},
        {6, 17, 9, 3, 5},
        {7, 10, 6, 4, 0},
        {8, 71, 11, 56, 4},
        {9, 29, 26, 3, 0},
        {10, 22, 20, 2, 0},
        {11, 3, 3, 0, 0},
        {12, 27, 12, 14, 1},
        {13, 8, 6, 0, 2},
        {15, 19, 7, 0, 12},
        {16, 3, 3, 0, 0},
        {17, 81, 16, 27, 38},
        {18, 56, 17, 12, 27},
        {19, 6, 2, 3, 1},
        {20, 14, 7, 3, 4},
        {21, 150, 0, 0, 150},
        {22, 29, 9, 4, 16},
        {23, 48, 21, 27, 0},
        {24, 65, 11, 54, 0},
        {25, 84, 18, 66, 0},
        {26, 99, 23, 76, 0},
        {27, 16, 8, 0, 8},
        {28, 20, 9, 3, 8},
        {29, 7, 1, 6, 0},
        {30, 6, 3, 1, 2},
        {31, 73, 12, 52, 9},
        {32, 12, 6, 4, 2},
        {33, 33, 24, 3, 6},
        {34, 15, 5, 1, 9},
        {35, 33, 5, 22, 6},
        {36, 12, 6, 4, 2},
        {37, 18, 1, 17, 0},
        {38, 112, 20, 59, 33},
        {40, 97, 20, 77, 0},
        {41, 133, 18, 78, 37},
        {43, 45, 11, 23, 11},
        {44, 100, 23, 77, 0},
        {45, 3, 2, 1, 0},
        {46, 3, 2, 1, 0},
        {47, 9, 7, 0, 2},
        {48, 8, 6, 0, 2},
        {49, 12, 4, 3, 5},
        {50, 10, 8, 0, 2},
        {51, 17, 7, 3, 7},
        {52, 9, 4, 1, 4},
    };
    TGridViewColumnBehaviorManager *behaviors = GetGridViewColumnBehaviorManager();
    TGridViewColumnGroupManager *groups = GetGridViewColumnGroupManager();
    // Codes run from 1 to 52 without 14, 39 and 42, which makes 49. Checking both sizes catches a
    // group that was added without a row here.
    ASSERT_EQ(std::size(table), 49u);
    ASSERT_EQ(DefaultColumnGroups().size(), 49u);
    for (const auto &row : table) {
        // Names the group code in each failure below, since the checks themselves show just two
        // counts.
        SCOPED_TRACE(row[0]);
        ASSERT_TRUE(groups->HasGroup(row[0]));
        const TGroupColumns columns = CreateGroupColumns(*groups, *behaviors, row[0]);
        EXPECT_EQ(columns.Count(), row[1]) << "every name is catalogued and declared once";
        EXPECT_EQ(columns.Visible, row[2]);
        EXPECT_EQ(columns.Hidden, row[3]);
        EXPECT_EQ(columns.System, row[4]);
    }
    for (int missing : {14, 39, 42})
        EXPECT_FALSE(groups->HasGroup(missing));
    // Asking for a code that has no group creates no columns and does not raise.
    EXPECT_EQ(CreateGroupColumns(*groups, *behaviors, 14).Count(), 0);
}

TEST(DefaultColumnGroups, AdjustingOrderAndExplicitIndexes)
{
    TGridViewColumnBehaviorManager *behaviors = GetGridViewColumnBehaviorManager();
    TGridViewColumnGroupManager *groups = GetGridViewColumnGroupManager();
    const TGroupColumns tasks = CreateGroupColumns(*groups, *behaviors, 43);
    // Group 43 sets positions for chosen columns explicitly, so these two are checked by name.
    EXPECT_EQ(IndexOf(tasks, "TASK_ID"), 0);
    EXPECT_EQ(IndexOf(tasks, "ProjectTaskOrder"), 1);
    // In these two groups each column gets the next position as it is created, so index and order
    // of creation must agree: 0 to 111 for group 38 and 0 to 132 for group 41. A gap or a column
    // moved out of order shows up at the first index that is off.
    for (int code : {38, 41}) {
        const TGroupColumns adjusting = CreateGroupColumns(*groups, *behaviors, code);
        for (size_t i = 0; i < adjusting.Indexes.size(); ++i)
            EXPECT_EQ(adjusting.Indexes[i].second, int(i)) << code << " " << adjusting.Indexes[i].first.toStdString();
    }
    // Fixed positions and none are mixed within one group: the eligibility columns have theirs,
    // while CUSTOMER_ID is created with -1.
    const TGroupColumns campaign = CreateGroupColumns(*groups, *behaviors, 37);
    EXPECT_EQ(IndexOf(campaign, "EmailCampaignCustomerEligibility"), 0);
    EXPECT_EQ(IndexOf(campaign, "EmailCampaignAssociatesEligibility"), 3);
    EXPECT_EQ(IndexOf(campaign, "CUSTOMER_ID"), -1);
    const TGroupColumns signatures = CreateGroupColumns(*groups, *behaviors, 32);
    // The value -1 also proves that the column exists in the group, as IndexOf would give -2
    // otherwise.
    EXPECT_EQ(IndexOf(signatures, "DST_TEMPLATE_ID"), -1);
}

TEST(CompanionCatalogue, SharesFiveStretchesWithOneRoutineOfItsOwnAndThreeGroups)
{
    const std::vector<const TColumnCatalogueEntry *> &entries = CompanionColumnCatalogueEntries();
    ASSERT_EQ(entries.size(), 389u);
    const std::vector<const TColumnCatalogueEntry *> &all = GridViewColumnCatalogueEntries();
    // Entries 1 to 143, 233 to 251, 548 to 628, 640 to 688 and 690 to 786 of the program's order.
    std::vector<const TColumnCatalogueEntry *> expected;
    // The bounds count from 1 and include both ends, hence the - 1 on the start alone. The
    // stretches hold 143 + 19 + 81 + 49 + 97 = 389 entries. The program's list must have at least
    // 786 entries for these iterators to be valid, and inserting an entry there shifts the bounds
    // after it.
    for (const auto &[from, to] : {std::pair(1, 143), {233, 251}, {548, 628}, {640, 688}, {690, 786}})
        expected.insert(expected.end(), all.begin() + from - 1, all.begin() + to);
    // The vectors hold pointers, so this demands the very same entry objects in the same order,
    // not equal copies.
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](auto e) { return e->Calculated(); }), 159);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](auto e) { return e->Settings & kSqlBuilder; }), 0);

    // Separate managers are filled here, so the companion's set is tested apart from the program's
    // shared one.
    TGridViewColumnBehaviorManager behaviors(400);
    AddCompanionColumns(&behaviors);
    EXPECT_EQ(behaviors.Count(), 389);
    // Columns outside the five stretches are unknown to the companion, and looking them up gives
    // null.
    EXPECT_EQ(behaviors.GetColumnBehavior(QStringLiteral("TaskStatus")), nullptr);
    EXPECT_EQ(behaviors.GetColumnBehavior(QStringLiteral("NoteOwnerName")), nullptr);

    TGridViewColumnGroupManager groups(&behaviors, 3);
    AddCompanionColumnGroups(&groups);
    TGridViewColumnGroupManager *program = GetGridViewColumnGroupManager();
    // The three groups must match the program's in names, order and fixed positions. System
    // columns need no check of their own: with equal lists and equal visible and hidden counts,
    // the rest is equal too.
    for (int code : {8, 13, 29}) {
        const TGroupColumns own = CreateGroupColumns(groups, behaviors, code);
        const TGroupColumns main = CreateGroupColumns(*program, *GetGridViewColumnBehaviorManager(), code);
        EXPECT_EQ(own.Indexes, main.Indexes) << code;
        EXPECT_EQ(own.Visible, main.Visible) << code;
        EXPECT_EQ(own.Hidden, main.Hidden) << code;
    }
    // The program does have group 12, so this shows that the companion did not simply take over
    // its groups.
    EXPECT_FALSE(groups.HasGroup(12));
}

// Every calculated entry must have its routine. The generic, user, client, billing, e-mail and work-time
// families are bound by another change: until any of their routines is bound they are left out here, and
// from then on this test holds them to the same rule (so it fails after a merge that leaves one unbound).
TEST(CatalogueSelfCheck, EveryCalculatedEntryIsBound)
{
    QSet<QString> bound;
    // A routine listed without a convertor does not count as bound.
    for (const TGridViewColumnValueRoutine &r : GridViewColumnValueRoutines())
        if (r.Convertor)
            bound.insert(QString::fromLatin1(r.ColumnName));
    QStringList unbound;
    // The list holds the family functions themselves, which lets the code further down tell by
    // address which family it is looking at.
    for (auto family :
        {IdentifierUserClientColumns, InvoicePaymentAccountColumns, EmailWorkTimeColumns, ProjectTemplateProjectColumns,
            TaskTemplateTaskColumns, ProblemColumns, OfficeReportNoteDocumentColumns, DepositTemplateLinkTypeColumns}) {
        QStringList familyUnbound;
        bool anyBound = false;
        for (const TColumnCatalogueEntry &entry : family()) {
            if (!entry.Calculated())
                continue;
            // Names are gathered per family first, because whether they count is known only after
            // the whole family has been seen.
            const QString name = QString::fromLatin1(entry.Name);
            if (bound.contains(name))
                anyBound = true;
            else
                familyUnbound.append(name);
        }
        const bool otherHalf = family == IdentifierUserClientColumns || family == InvoicePaymentAccountColumns
            || family == EmailWorkTimeColumns;
        // The five families not named in otherHalf are held to the rule at once. For the other
        // three, a single bound routine is enough to make all their unbound names count.
        if (!otherHalf || anyBound)
            unbound += familyUnbound;
    }
    EXPECT_TRUE(unbound.isEmpty()) << unbound.join(QStringLiteral(", ")).toStdString();
    // The program's own self-check is tested against the list worked out here: each name found
    // unbound must appear in its report. With nothing unbound the loop has no work.
    const QString report = GridViewColumnCatalogueSelfCheck().join(u'\n');
    for (const QString &name : unbound)
        EXPECT_TRUE(report.contains(name)) << "the self-check names " << name.toStdString();
    // The opposite direction: a routine whose name fits no calculated column, for example after a
    // column was renamed, would be reported with this text.
    EXPECT_FALSE(report.contains(QStringLiteral("value routines bound to no calculated grid column")))
        << report.toStdString();
}
