// The invoice, payment, item, account, e-mail and work-time value routines over billing records held
// in maps: money on ten-thousandths, stored codes as texts, item tables, durations and icon masks.
#include "foundation/threads/CurrencyRoutines.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/tests/ColumnValueTestSupport.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Parses decimal text, so an expected amount such as 16.665 never passes through a double before
// it is compared.
Currency Money(const char *AText)
{
    return TextToCurrency(QString::fromLatin1(AText));
}

// Wraps the amount as a currency variant. The type matters, because the money columns refuse a
// nonzero plain integer, so a field value written as qint32(7) is a different test case from
// M("7").
Variant M(const char *AText)
{
    return Money(AText);
}

// Counts days from 1899-12-30, which is day zero of TDateTime, so 1900-01-01 gives 2. A time of
// day is added as a fraction, as in Day(2015, 2, 27) + 0.99.
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return QDate(1899, 12, 30).daysTo(QDate(AYear, AMonth, ADay));
}

QString Text(const char *AColumn, QHash<QString, Variant> AValues = {})
{
    return ColumnValue(AColumn, std::move(AValues)).ToString();
}

// Returns the exception text so that a failure can be compared like any other value. When nothing
// is thrown, the fixed text "no error" makes the comparison fail with a readable message.
QString ErrorOf(const char *AColumn, QHash<QString, Variant> AValues)
{
    try {
        ColumnValue(AColumn, std::move(AValues));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("no error");
}

// Gives each test its own set of billing records and makes them reachable through the column value
// context. Tests may change FBilling after SetUp, because the context holds a pointer to it and
// not a copy.
class BillingColumnValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The key is the byte content that a row carries in INVOICE_ITEMS or P_INVOICES. Each item
        // holds its id, deleted flag, rate and quantity. Item 3 is deleted, so its 100.00 must
        // stay out of the total: 10.00 + 5.50 = 15.50, with a count of 2.
        FBilling.Items[QByteArrayLiteral("three")]
            = {{1, false, M("10.00"), M("1")}, {2, false, M("5.50"), M("1")}, {3, true, M("100.00"), M("1")}};
        FBilling.Items[QByteArrayLiteral("half")] = {{1, false, M("33.33"), M("0.5")}};
        FBilling.Items[QByteArrayLiteral("hundred")] = {{1, false, M("100"), M("1")}};
        // Ids start at 3 so that a lookup by II_ID cannot pass by using the position in the table.
        // Items 4 and 5 sit exactly on half a cent, and item 6 has an integer where a money rate
        // is expected.
        FBilling.Items[QByteArrayLiteral("billed")] = {{3, false, M("85"), M("1.3333")}, {4, false, M("0.125"), M("1")},
            {5, false, M("-0.125"), M("1")}, {6, false, qint32(7), M("1")}};
        FBilling.Accounts[5] = {QStringLiteral("Consulting"), 2};
        TGridViewColumnValueContext context;
        context.BillingRecords = &FBilling;
        SetGridViewColumnValueContext(context);
    }
    // Clears the context so that its pointer to FBilling does not outlive the fixture.
    void TearDown() override { SetGridViewColumnValueContext({}); }

    TFakeBillingRecords FBilling;
};

// The text expected when a nonzero 32-bit integer is given where money is required; 3 is the
// variant type code of such an integer.
const QString kTypeCode3 = QStringLiteral("Variant is not of type currency in GetVarNullOrZeroCurrency: VarType=3");

} // namespace

TEST(BillingMoney, ProductsRoundOnTenThousandthsToEvenThenToCentsAwayFromZero)
{
    // Half of 0.0001 is 0.00005, a tie that goes to the even 0. Half of 0.0003 is 0.00015, a tie
    // between 0.0001 and 0.0002 that goes to the even 0.0002, and the negative case mirrors it.
    // 33.33 x 0.5 stays 16.665, because this step does not round to cents.
    const struct {
        const char *A, *B, *Product;
    } products[] = {{"0.0001", "0.5", "0"}, {"0.0003", "0.5", "0.0002"}, {"-0.0003", "0.5", "-0.0002"},
        {"33.33", "0.5", "16.665"}, {"922337", "10000", "9223370000"}};
    for (const auto &p : products)
        EXPECT_EQ(ColumnValues::CurrencyProduct(Money(p.A), Money(p.B)), Money(p.Product)) << p.A << " x " << p.B;
    // Minutes become hours with four decimals: 80 / 60 gives 1.3333 and 1 / 60 rounds up to
    // 0.0167. A negative duration keeps the same digits.
    EXPECT_EQ(ColumnValues::DurationToQuantity(80), Money("1.3333"));
    EXPECT_EQ(ColumnValues::DurationToQuantity(1), Money("0.0167"));
    EXPECT_EQ(ColumnValues::DurationToQuantity(-80), Money("-1.3333"));

    // The amount is the four-decimal product rounded again to cents, with half a cent going away
    // from zero. 85.00 x 1.3333 = 113.3305 gives 113.33, while 16.665 gives 16.67 and -16.665
    // gives -16.67.
    const struct {
        Variant Rate, Quantity;
        const char *Amount;
    } amounts[] = {
        {M("85.00"), M("1.3333"), "113.33"}, {M("33.33"), M("0.5"), "16.67"}, {M("-33.33"), M("0.5"), "-16.67"},
        {33.33, 0.5, "16.67"}, // doubles read as money
        {Variant::Null(), M("3"), "0"}, {qint32(0), M("3"), "0"}, // an integer 0 reads as 0
    };
    for (const auto &a : amounts) {
        const Variant value = ColumnValue("InvoiceItemAmount", {{"II_RATE", a.Rate}, {"II_QTY", a.Quantity}});
        // The type is checked apart from the amount, so a null rate must still produce a currency
        // zero and not a null or an integer.
        EXPECT_EQ(value.VarType(), varCurrency);
        EXPECT_EQ(value.ToCurrency(), Money(a.Amount)) << a.Amount;
    }
    // Integer 0 passes as no money, but any other integer could be in the wrong unit, so 7 has to
    // raise instead of being read as 7.00.
    EXPECT_EQ(ErrorOf("InvoiceItemAmount", {{"II_RATE", qint32(7)}, {"II_QTY", M("1")}}), kTypeCode3);
}

TEST_F(BillingColumnValues, InvoiceTotalsCountsAndTheirFailures)
{
    // A nullptr stands for a null INVOICE_ITEMS field, which totals 0 and counts 0 items. The
    // "half" table shows the total using the cent-rounded amount, 16.67.
    const struct {
        const char *Items;
        const char *Total;
        int Count;
    } invoices[] = {{"three", "15.50", 2}, {"half", "16.67", 1}, {nullptr, "0", 0}};
    for (const auto &i : invoices) {
        const Variant items = i.Items ? Variant(QByteArray(i.Items)) : Variant::Null();
        EXPECT_EQ(ColumnValue("InvoiceTotalAmount", {{"INVOICE_ITEMS", items}}).ToCurrency(), Money(i.Total))
            << i.Total;
        EXPECT_EQ(ColumnValue("InvoiceItemsCount", {{"INVOICE_ITEMS", items}}).ToInt32(), i.Count) << i.Total;
    }
    const Variant hundred = QByteArrayLiteral("hundred");
    // With no INVOICE_PAID field the whole total is due. An overpayment is not cut off at zero:
    // 100 - 120 gives -20.
    EXPECT_EQ(ColumnValue("InvoiceAmountDue", {{"INVOICE_ITEMS", hundred}}).ToCurrency(), Money("100"));
    EXPECT_EQ(ColumnValue("InvoiceAmountDue", {{"INVOICE_ITEMS", hundred}, {"INVOICE_PAID", M("120")}}).ToCurrency(),
        Money("-20"));
    EXPECT_EQ(ColumnValue("InvoiceAmountDue", {{"INVOICE_ITEMS", hundred}, {"INVOICE_PAID", qint32(0)}}).ToCurrency(),
        Money("100"));
    EXPECT_EQ(ErrorOf("InvoiceAmountDue", {{"INVOICE_ITEMS", hundred}, {"INVOICE_PAID", qint32(5)}}), kTypeCode3);
    // Bytes that match no table make the read fail, and the total passes that error on instead of
    // showing 0.
    EXPECT_EQ(ErrorOf("InvoiceTotalAmount", {{"INVOICE_ITEMS", QByteArrayLiteral("garbage")}}),
        QStringLiteral("Failed to read table from stream: invalid table label"));
    EXPECT_EQ(ColumnValue("PaymentInvoicesCount").ToInt32(), 0);
    EXPECT_EQ(ColumnValue("PaymentInvoicesCount", {{"P_INVOICES", QByteArrayLiteral("half")}}).ToInt32(), 1);

    // Removing the context separates two cases: items that are present need the billing records
    // and raise without them, while null items are answered before the records are asked for.
    SetGridViewColumnValueContext({});
    EXPECT_EQ(ErrorOf("InvoiceItemsCount", {{"INVOICE_ITEMS", hundred}}),
        QStringLiteral("Failed to locate DBC controller: TDBC_GlInvoiceItemTable"));
    EXPECT_EQ(ColumnValue("InvoiceTotalAmount").ToCurrency(), Money("0")) << "null items need no billing records";
}

TEST_F(BillingColumnValues, StoredCodesAsTextsAndOutOfRangeCodesRaise)
{
    // Null has its own text in each column, and it need not match an unknown code: a null P_STATUS
    // reads "Paid in Full" but -1 reads "Unknown". Codes outside the list raise in the status,
    // currency and payment type columns, whereas account type, week, month and quarter give an
    // empty text.
    const struct {
        const char *Column, *Field;
        Variant Code;
        const char *Text;
    } codes[] = {
        {"InvoiceStatusName", "INVOICE_STATUS", Variant::Null(), "Unknown"},
        {"InvoiceStatusName", "INVOICE_STATUS", qint32(3), "Paid in part"},
        {"InvoiceStatusName", "INVOICE_STATUS", qint32(6), "Invalid invoice status entity type value: 6"},
        {"InvoiceCurrency", "INVOICE_CURRENCY_ID", Variant::Null(), "ALL"},
        {"InvoiceCurrency", "INVOICE_CURRENCY_ID", qint32(3), "EUR"},
        {"InvoiceCurrency", "INVOICE_CURRENCY_ID", qint32(5), "Invalid currency type entity value: 5"},
        {"PaymentCurrency", "P_CURRENCY_ID", qint32(4), "CAD"},
        {"PaymentTypeName", "P_TYPE_ID", qint32(0), "ALL"},
        {"PaymentTypeName", "P_TYPE_ID", qint32(3), "CREDIT/DEBIT CARD"},
        {"PaymentTypeName", "P_TYPE_ID", qint32(8), "Invalid payment type entity value: 8"},
        {"PaymentStatusName", "P_STATUS", Variant::Null(), "Paid in Full"},
        {"PaymentStatusName", "P_STATUS", qint32(-1), "Unknown"},
        {"PaymentStatusName", "P_STATUS", qint32(6), "Invalid payment status entity type value: 6"},
        {"WorkTimeBillingStatusName", "WT_BILLING_STATUS", Variant::Null(), "Billable"},
        {"WorkTimeBillingStatusName", "WT_BILLING_STATUS", qint32(2), "Billed"},
        {"WorkTimeBillingStatusName", "WT_BILLING_STATUS", qint32(3), "Invalid work time billing status value: 3"},
        {"AccountTypeName", "A_TYPE", Variant::Null(), "Expense"},
        {"AccountTypeName", "A_TYPE", qint64(16), "QuickBooks"},
        {"AccountTypeName", "A_TYPE", qint64(4), ""},
        {"II_WEEK", "II_WEEK", qint64(3), "3rd Week"},
        {"II_WEEK", "II_WEEK", (qint64(1) << 32) + 3, "3rd Week"}, // the low 32 bits count
        {"II_WEEK", "II_WEEK", qint64(6), ""},
        {"II_WEEK", "II_WEEK", qint64(-1), ""},
        {"II_WEEK", "II_WEEK", Variant::Null(), ""},
        {"II_MONTH", "II_MONTH", qint64(9), "09 - Sep"},
        {"II_MONTH", "II_MONTH", qint64(13), ""},
        {"II_QUARTER", "II_QUARTER", qint64(4), "4th Quarter"},
        {"II_QUARTER", "II_QUARTER", qint64(5), ""},
        {"II_YEAR", "II_YEAR", qint64(2019), "2019"},
        {"II_YEAR", "II_YEAR", Variant::Null(), ""},
    };
    for (const auto &c : codes) {
        const QHash<QString, Variant> row = {{QString::fromLatin1(c.Field), c.Code}};
        const QString expected = QString::fromLatin1(c.Text);
        // The expected text also picks the path: one that starts with "Invalid" is looked for in
        // an exception, any other in the returned value. A new row whose ordinary text starts that
        // way would be checked wrongly.
        if (expected.startsWith(QLatin1String("Invalid")))
            EXPECT_EQ(ErrorOf(c.Column, row), expected);
        else
            EXPECT_EQ(Text(c.Column, row), expected) << c.Column;
    }
}

TEST_F(BillingColumnValues, InvoiceIconFollowsStatusAndQuickBooksStamps)
{
    const TDateTime synced = 45000.5;
    // One second as a fraction of a day, the unit in which the two timestamps differ.
    const double second = 1.0 / 86400;
    // With a list id and status 2, stamps 20 seconds apart still count as in step (icon 7), while
    // 31 seconds apart gives 12 whichever stamp is later. Without a list id, or with both stamps
    // null, the plain status icon 2 remains.
    const struct {
        qint32 Status;
        const char *ListID;
        Variant Updated, Synced;
        qint32 Icon;
    } cases[] = {
        {2, "", synced + 20 * second, synced, 2},
        {2, "80000-1", synced + 20 * second, synced, 7},
        {2, "80000-1", synced + 31 * second, synced, 12},
        {2, "80000-1", synced, synced + 31 * second, 12},
        {2, "80000-1", Variant::Null(), Variant::Null(), 2},
        {1, "", Variant::Null(), Variant::Null(), 1},
        {0, "", Variant::Null(), Variant::Null(), 1},
        {5, "80000-1", synced, synced, 10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            ColumnValue("InvoiceAlert",
                {{"INVOICE_STATUS", c.Status}, {"INVOICE_QUICKBOOKS_LIST_ID", QString::fromLatin1(c.ListID)},
                    {"INVOICE_UPDATED_TIMESTAMP_UTC", c.Updated}, {"INVOICE_QUICKBOOKS_SYNC_TIMESTAMP_UTC", c.Synced}})
                .ToInt32(),
            c.Icon)
            << c.Status << c.ListID;
}

TEST_F(BillingColumnValues, InvoiceDescriptionSentenceByStatus)
{
    // The creation stamp lies at 0.99 of its day, so the text must cut off the time; rounding
    // would show 2015-02-28.
    QHash<QString, Variant> row = {{"INVOICE_ID", qint64(15)}, {"INVOICE_STATUS", qint32(2)},
        {"INVOICE_ISSUED", Day(2015, 3, 2)}, {"INVOICE_CREATED_TIMESTAMP_UTC", Day(2015, 2, 27) + 0.99},
        {"INVOICE_ITEMS", QByteArrayLiteral("hundred")}, {"INVOICE_PAID", M("40")}};
    // Adds a second item so that the sentence has to sum the table: 100 + 150 = 250.00. The change
    // is seen through the context pointer and ends with this test's fixture.
    FBilling.Items[QByteArrayLiteral("hundred")].push_back({2, false, M("150"), M("1")});
    // Status 1 takes the creation date, and statuses 2 to 5 take the issue date. Only status 3
    // mentions the paid 40.00, and status 0 leaves just the number.
    const struct {
        qint32 Status;
        bool Deleted;
        const char *Text;
    } cases[] = {
        {2, false, "Invoice #15: issued on 2015-03-02 with the total amount of $250.00"},
        {1, false, "Invoice #15: created on 2015-02-27 with the total amount of $250.00"},
        {3, false, "Invoice #15: issued on 2015-03-02 with the total amount of $250.00 and the amount paid of $40.00"},
        {4, false, "Invoice #15: issued on 2015-03-02 with the total amount of $250.00 and paid in full"},
        {5, true, "*DELETED* Invoice #15: issued on 2015-03-02 with the total amount of $250.00 and cancelled"},
        {0, false, "Invoice #15"},
    };
    for (const auto &c : cases) {
        row.insert(QStringLiteral("INVOICE_STATUS"), c.Status);
        row.insert(QStringLiteral("INVOICE_DELETED"), c.Deleted);
        EXPECT_EQ(Text("InvoiceDescription", row), QString::fromLatin1(c.Text));
    }
    row.insert(QStringLiteral("INVOICE_STATUS"), qint32(9));
    EXPECT_EQ(ErrorOf("InvoiceDescription", row), QStringLiteral("Invalid invoice status entity type value: 9"));
    // The status in the row is still the invalid 9, so an empty text instead of an exception shows
    // that the id is tested first.
    row.insert(QStringLiteral("INVOICE_ID"), Variant::Null());
    EXPECT_EQ(Text("InvoiceDescription", row), QString()) << "no invoice: nothing else is read";
    EXPECT_EQ(Text("InvoiceIssuedDateString", {{"INVOICE_ISSUED", Day(2015, 3, 2)}}), QStringLiteral("2015-03-02"));
    // A stored date of zero means no date and must not appear as 1899-12-30.
    EXPECT_EQ(Text("P_DATE", {{"P_DATE", 0.0}}), QString());
    EXPECT_EQ(Text("II_SERVICED"), QString());
}

TEST_F(BillingColumnValues, AccountColumnsKeepAFixedFormAndNameTheCachedAccount)
{
    EXPECT_EQ(Text("InvoiceItemAccountName", {{"ACCOUNT_ID", qint64(5)}}), QStringLiteral("Consulting"));
    // An account id that is not among the cached accounts gives an empty name, not an error.
    EXPECT_EQ(Text("InvoiceItemAccountName", {{"ACCOUNT_ID", qint64(6)}}), QString());
    EXPECT_EQ(Text("InvoiceItemAccountOfficeName", {}), QString());
    // A missing field must come back as a real 0 in these columns, so null is ruled out before the
    // number is compared; ToInt64 alone might not tell the two apart.
    for (const char *column : {"A_QUICKBOOKS_SYNC_DIRECTION", "A_USER_ID", "AccountOfficeID", "A_PARENT_ID"}) {
        const Variant value = ColumnValue(column);
        EXPECT_FALSE(value.IsEmptyOrNull()) << column;
        EXPECT_EQ(value.ToInt64(), 0) << column;
    }
    EXPECT_EQ(ColumnValue("A_PARENT_ID", {{"A_PARENT_ID", qint64(12)}}).ToInt64(), 12);
    EXPECT_FALSE(ColumnValue("A_QUICKBOOKS_SYNC_STATUS").ToBool());
    EXPECT_TRUE(ColumnValue("A_QUICKBOOKS_SYNC_STATUS", {{"A_QUICKBOOKS_SYNC_STATUS", true}}).ToBool());
    // A missing sync stamp keeps the date type with value zero, so the column has one type in
    // every row.
    const Variant never = ColumnValue("A_QUICKBOOKS_SYNC_TIMESTAMP_UTC");
    EXPECT_EQ(never.VarType(), varDate);
    EXPECT_EQ(never.ToDouble(), 0);

    // Unlike the invoice totals, this column asks for its records even when the row has no account
    // id, so it raises here.
    SetGridViewColumnValueContext({});
    EXPECT_EQ(
        ErrorOf("InvoiceItemAccountName", {}), QStringLiteral("Failed to locate DBC controller: TDBC_GlAccounts"));
}

TEST_F(BillingColumnValues, EmailTextsAndMask)
{
    // The cases fix the bits: a project alone gives 4, attachments with a task give 10, and all
    // four together give 15, which leaves 1 for the problem. An id of 0 counts as not linked.
    const struct {
        bool Attachments;
        qint64 Project, Task, Problem;
        qint32 Mask;
    } masks[] = {{true, 0, 4, 0, 10}, {true, 1, 2, 3, 15}, {false, 0, 0, 0, 0}, {false, 9, 0, 0, 4}};
    for (const auto &m : masks)
        EXPECT_EQ(ColumnValue("EE_Attributes",
                      {{"EE_ATTACHMENTS", m.Attachments}, {"EE_TICKET_ID", m.Project}, {"EE_TASK_ID", m.Task},
                          {"EE_EXCEPTION_ID", m.Problem}})
                      .ToInt32(),
            m.Mask);
    EXPECT_EQ(ColumnValue("EE_Attributes").ToInt32(), 0);
    // Only the filled address fields are joined, so a missing one leaves no stray comma.
    EXPECT_EQ(Text("EE_Recipients", {{"EE_TO", QStringLiteral("a@b.c")}, {"EE_BCC", QStringLiteral("d@e.f")}}),
        QStringLiteral("a@b.c, d@e.f"));
    EXPECT_EQ(Text("EE_Recipients"), QString());
    // The tab, the doubled space and the control character all go: runs of blanks shrink to one
    // and the ends are trimmed.
    EXPECT_EQ(Text("EE_Body", {{"EE_BODY_TXT", QStringLiteral("\t hi  there \x01")}}), QStringLiteral("hi there"));
}

TEST_F(BillingColumnValues, WorkTimeDurationsInWordsAndHours)
{
    // Whole units are written as words and mixed ones are shortened: 60 is "1 hour" but 90 is "1 h
    // 30 m". Past a day, zero hours are still shown when minutes follow: 1470 = 1440 + 30 gives "1
    // day 0 h 30 m", while 1500 = 1440 + 60 gives "1 day 1 hour".
    const struct {
        Variant Minutes;
        const char *Text;
    } durations[] = {{qint64(0), "0 minutes"}, {qint64(1), "1 minute"}, {qint64(45), "45 minutes"},
        {qint64(60), "1 hour"}, {qint64(90), "1 h 30 m"}, {qint64(1440), "1 day"}, {qint64(1470), "1 day 0 h 30 m"},
        {qint64(1500), "1 day 1 hour"}, {qint64(2880), "2 days"}, {Variant::Null(), "0 minutes"}};
    for (const auto &d : durations)
        EXPECT_EQ(Text("WorkTimeDuration", {{"WT_DURATION", d.Minutes}, {"WT_DATE", Day(2024, 5, 6)}}),
            QString::fromLatin1(d.Text));
    // The spreadsheet form is a plain number of hours: 90 / 60 = 1.5.
    EXPECT_EQ(ColumnValue("WorkTimeDurationForExcel", {{"WT_DURATION", qint64(90)}}).ToDouble(), 1.5);
    EXPECT_EQ(ColumnValue("WorkTimeDurationForExcel").ToDouble(), 0);
    EXPECT_EQ(ColumnValue("WorkTimeDurationValue").ToInt64(), 0);
    const Variant noDate = ColumnValue("WorkTimeDateValue");
    EXPECT_EQ(noDate.VarType(), varDate);
    EXPECT_EQ(noDate.ToDouble(), 0);
    EXPECT_EQ(Text("WT_INFO", {{"WT_INFO", QStringLiteral(" a \n b ")}}), QStringLiteral("a b"));
}

TEST_F(BillingColumnValues, BilledWorkTimeShowsItsInvoiceItemOrNothing)
{
    // A complete billed row, with II_ID 3 choosing the 85 x 1.3333 item. The cases below each
    // replace one field of it, so a different result comes from that field alone.
    const QHash<QString, Variant> billed = {{"WT_BILLING_STATUS", qint32(2)}, {"I_ID", qint64(9)}, {"II_ID", qint64(3)},
        {"INVOICE_ITEMS", QByteArrayLiteral("billed")}};
    EXPECT_EQ(ColumnValue("WorkTimeAmount", billed).ToCurrency(), Money("113.33"));
    EXPECT_EQ(ColumnValue("WorkTimeBilledRate", billed).ToCurrency(), Money("85"));
    EXPECT_EQ(ColumnValue("WorkTimeBilledDuration", billed).ToCurrency(), Money("1.3333"));
    // Item 4 would give 0.12 if its 0.125 were rounded to even, so 0.13 pins rounding away from
    // zero, and -0.13 does so for the negative side. An unreadable item table empties the cell
    // here, although it raises in InvoiceTotalAmount.
    const struct {
        const char *Field;
        Variant Value;
        const char *Amount; ///< nullptr: the cell is null
    } cases[] = {
        {"II_ID", qint64(4), "0.13"},
        {"II_ID", qint64(5), "-0.13"},
        {"II_ID", qint64(6), nullptr}, // a rate that is no money value
        {"II_ID", qint64(7), nullptr}, // not in the table
        {"WT_BILLING_STATUS", qint32(0), nullptr},
        {"WT_BILLING_STATUS", qint32(1), nullptr},
        {"I_ID", Variant::Null(), nullptr},
        {"INVOICE_ITEMS", Variant::Null(), nullptr},
        {"INVOICE_ITEMS", QByteArrayLiteral("damaged"), nullptr},
    };
    for (const auto &c : cases) {
        // Copies the base row so that one case's change does not carry over into the next.
        QHash<QString, Variant> row = billed;
        row.insert(QString::fromLatin1(c.Field), c.Value);
        const Variant amount = ColumnValue("WorkTimeAmount", row);
        if (c.Amount)
            EXPECT_EQ(amount.ToCurrency(), Money(c.Amount)) << c.Field;
        else
            EXPECT_TRUE(amount.IsEmptyOrNull()) << c.Field << " " << c.Value.ToString().toStdString();
    }
    // An unknown billing status is the exception to the empty cells above: it raises even though
    // the item itself can be found.
    QHash<QString, Variant> invalid = billed;
    invalid.insert(QStringLiteral("WT_BILLING_STATUS"), qint32(3));
    EXPECT_EQ(ErrorOf("WorkTimeBilledRate", invalid), QStringLiteral("Invalid work time billing status value: 3"));
    // Without billing records this column gives null, where InvoiceItemsCount raises.
    SetGridViewColumnValueContext({});
    EXPECT_TRUE(ColumnValue("WorkTimeBilledDuration", billed).IsEmptyOrNull());
}
