// The item lists stored in billing rows, byte for byte against their published layout, their header
// checks, and the item amount and total rules.
#include "foundation/core/Exception.h"
#include "records/billing/ClassDBC_GlDepositPayments.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlPaymentInvoices.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace bcv;

namespace {

/// Builds the expected bytes from the layout: little-endian integers, texts as a u32 byte count and
/// UTF-16LE, values in the variant stream form (type word, then the payload).
class Bytes
{
public:
    // The appenders return the object itself, so a layout is written as one chain, and the order
    // of the calls is the order of the bytes.
    Bytes &U32(quint32 AValue) { return Raw(&AValue, 4); }
    Bytes &U16(quint16 AValue) { return Raw(&AValue, 2); }
    Bytes &I32(qint32 AValue) { return Raw(&AValue, 4); }
    Bytes &I64(qint64 AValue) { return Raw(&AValue, 8); }
    Bytes &Text(const QString &AText)
    {
        // The count is in bytes, not characters: "II_ID" has five UTF-16 units and is announced as
        // 10. An empty text is just a zero count.
        U32(quint32(AText.size() * 2));
        for (QChar c : AText)
            U16(c.unicode());
        return *this;
    }
    // A header takes six bytes: the four of the label, then a 16-bit version of 1.
    // WrongLabelsAndVersionsAreRefused patches single bytes and relies on these offsets.
    Bytes &Header(quint32 ALabel) { return U32(ALabel).U16(1); }
    // A field is two nested headers, the name, the value and then the field type. The value comes
    // through a callback because its length varies, and the type follows it, so a reader must get
    // through the value before it learns the type.
    Bytes &Field(const QString &AName, const std::function<void(Bytes &)> &AValue, qint32 AType)
    {
        Header(0xFAFBFC09).Header(0xFAFBFC01).Text(AName);
        AValue(*this);
        return I32(AType);
    }
    QByteArray Data;

private:
    // Copies the value's bytes as they lie in memory, so ASize must equal the size of the type
    // behind the pointer.
    Bytes &Raw(const void *AValue, int ASize)
    {
        // The test host is little-endian like the stored form; qToLittleEndian keeps it honest elsewhere.
        Data.append(static_cast<const char *>(AValue), ASize);
        return *this;
    }
};

// A Null is its type word alone with no payload, so an unset field still takes up its name and
// type in the row.
const auto Null = [](Bytes &B) { B.U16(1); };
auto Int64(qint64 AValue)
{
    return [AValue](Bytes &B) { B.U16(20).I64(AValue); };
}
auto Int32(qint32 AValue)
{
    return [AValue](Bytes &B) { B.U16(3).I32(AValue); };
}
auto Money(qint64 ARaw)
{
    // Amounts are whole numbers of ten-thousandths: a quantity of 3 is stored as 30000.
    return [ARaw](Bytes &B) { B.U16(6).I64(ARaw); };
}
auto Bool(bool AValue)
{
    // True is stored as 0xFFFF in two bytes, not as 1, so a byte comparison would catch a writer
    // that stores 1.
    return [AValue](Bytes &B) { B.U16(11).U16(AValue ? 0xFFFF : 0); };
}
auto UText(const QString &AText)
{
    // Inside a value the count is in UTF-16 units, unlike the byte count of Text: "Tax return"
    // gives 10 here and would give 20 there. The text is captured by value because the callback
    // runs after this function has returned.
    return [AText](Bytes &B) {
        B.U16(258).I32(qint32(AText.size()));
        for (QChar c : AText)
            B.U16(c.unicode());
    };
}

// Turns an expected failure into a text that can be compared. Other exception types pass through
// and fail the test, and the closing marker differs from each expected message, so a call that
// wrongly succeeds shows up as a mismatch.
QString Raised(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

Variant Blob(const QByteArray &ABytes)
{
    return Variant(ABytes);
}

TEST(BillingStreamsTest, AnInvoiceItemTableIsWrittenByteForByteAsTheLayoutSays)
{
    // The two versions stand on either side of the added REFERRAL_CREDIT_ID column: 178 writes 16
    // fields and 206 writes 17.
    for (const int version : {178, 206}) {
        SCOPED_TRACE(version);
        TDBC_GlInvoiceItemTable table(nullptr, version);
        std::unique_ptr<TDBC_GlInvoiceItemRecord> item = table.CreateDatabaseRecord();
        item->SetAccountID(7);
        // 33.3333 x 3 is 99.9999, which the item rounds to 100.00. The total further down
        // therefore shows that amounts are rounded and not cut off.
        item->SetRate(Currency::FromRaw(333333));
        item->SetQty(Currency::FromInt(3));
        item->SetMonth(2);
        item->SetYear(2024);
        // The blanks at both ends must be gone from the stored text, which is expected as "Tax
        // return".
        item->SetBillingDescription(QStringLiteral("  Tax return "));
        // release() hands the record over to the table, so item is empty from here on and must not
        // be used again.
        table.AddRecord(item.release(), true);
        EXPECT_EQ(table.GetTotalAmount(), Currency::FromInt(100));

        const bool referral = version > 178;
        const qint32 fields = referral ? 17 : 16;
        Bytes expected;
        expected.Header(0xFAFBFC07).Header(0xFAFBFC06).I64(1).Header(0xFAFBFC03);
        expected.Text(QString()).Text(QStringLiteral("II_ID")).Text(QString()).Text(QStringLiteral("II_DELETED"));
        expected.Text(QString()).I64(0).U32(1).U32(quint32(fields));
        expected.Header(0xFAFBFC02).Text(QString()).Text(QStringLiteral("II_ID")).I32(0);
        expected.Text(QStringLiteral("II_DELETED")).I32(1).Text(QString()).I32(-1);
        // The field count appears twice, in the table's structure and again in front of the row's
        // values, and both must change with the version.
        expected.Header(0xFAFBFC0A).U32(quint32(fields));
        // Fields are expected in column order, and unset ones are written as Null rather than left
        // out. The id of 1 was not set above; AddRecord assigned it.
        expected.Field(QStringLiteral("II_ID"), Int64(1), 25)
            .Field(QStringLiteral("II_DELETED"), Bool(false), 5)
            .Field(QStringLiteral("ACCOUNT_ID"), Int64(7), 25)
            .Field(QStringLiteral("II_RATE"), Money(333333), 7)
            .Field(QStringLiteral("II_QTY"), Money(30000), 7)
            .Field(QStringLiteral("II_WEEK"), Null, 3)
            .Field(QStringLiteral("II_MONTH"), Int32(2), 3)
            .Field(QStringLiteral("II_QUARTER"), Null, 3)
            .Field(QStringLiteral("II_YEAR"), Int32(2024), 3)
            .Field(QStringLiteral("II_BILLING_DESCRIPTION"), UText(QStringLiteral("Tax return")), 1)
            .Field(QStringLiteral("II_COMMENTS"), Null, 1)
            .Field(QStringLiteral("II_COMMENTS_RTF"), Null, 15)
            .Field(QStringLiteral("II_SERVICED"), Null, 9)
            .Field(QStringLiteral("II_CREATED_TIMESTAMP_UTC"), Null, 11)
            .Field(QStringLiteral("II_UPDATED_TIMESTAMP_UTC"), Null, 11)
            .Field(QStringLiteral("WT_ID"), Null, 25);
        // The extra column comes last, so the sixteen fields before it are the same in both
        // versions.
        if (referral)
            expected.Field(QStringLiteral("REFERRAL_CREDIT_ID"), Null, 25);

        const Variant saved = table.SaveToVariant();
        ASSERT_TRUE(saved.IsByteArray());
        // Comparing hex texts makes a mismatch readable in the test output, where raw bytes would
        // not be.
        EXPECT_EQ(saved.ToByteArray().toHex(), expected.Data.toHex());

        // Loading into a fresh table and saving again shows that the reader loses nothing the
        // writer stores, including the Null fields.
        TDBC_GlInvoiceItemTable back(nullptr, version);
        back.LoadFromVariant(saved);
        EXPECT_EQ(back.SaveToVariant().ToByteArray(), saved.ToByteArray()) << "reads back to the same bytes";
    }
}

TEST(BillingStreamsTest, PaymentInvoiceAndDepositPaymentTablesKeepTheirHeaders)
{
    TDBC_GlPaymentInvoiceTable invoices(nullptr);
    invoices.AddInvoice(12, Currency::FromRaw(1250000));
    const QByteArray paid = invoices.SaveToVariant().ToByteArray();
    Bytes head;
    head.Header(0xFAFBFC08).Header(0xFAFBFC03).Text(QString()).Text(QStringLiteral("PI_INVOICE_ID")).Text(QString());
    head.Text(QStringLiteral("PI_DELETED")).Text(QString()).I64(0).U32(1).U32(5);
    // Just the leading bytes are compared, cut to the length of the expected header, so the values
    // of the rows are not pinned down here.
    EXPECT_EQ(paid.left(head.Data.size()).toHex(), head.Data.toHex());

    // The static helper takes the old blob and returns a new one. A Null blob stands for a list
    // without rows, so this also covers the first payment of a deposit.
    const Variant deposit
        = TDBC_GlDepositPaymentTable::AddDepositPaymentRecord(nullptr, Variant::Null(), 0, Currency::FromInt(40));
    Bytes depositHead;
    depositHead.Header(0xFAFBFC0B).Header(0xFAFBFC06).I64(1).Header(0xFAFBFC03).Text(QString());
    depositHead.Text(QStringLiteral("DI_ID")).Text(QString()).Text(QString()).Text(QStringLiteral("DI_DELETED"));
    depositHead.I64(0).U32(1).U32(6);
    EXPECT_EQ(deposit.ToByteArray().left(depositHead.Data.size()).toHex(), depositHead.Data.toHex());
}

TEST(BillingStreamsTest, WrongLabelsAndVersionsAreRefused)
{
    // Even a table without rows saves its headers, which is all these cases need. The lambda runs
    // at once, and the bytes outlive the table that made them.
    const QByteArray items = [] {
        TDBC_GlInvoiceItemTable table(nullptr, 206);
        return table.SaveToVariant().ToByteArray();
    }();
    QByteArray wrongVersion = items;
    // Bytes 0 to 3 hold the label, so byte 4 is the low byte of the version, which goes from 1 to
    // 2 while the label stays valid.
    wrongVersion[4] = 2;
    QByteArray paymentLabel = items;
    // The low byte of the label comes first, so this one change turns 0xFAFBFC07 into 0xFAFBFC08,
    // the label of the payment invoice table.
    paymentLabel[0] = char(0x08);
    const QString label = QStringLiteral("Failed to read table from stream: invalid table label");
    const QString version = QStringLiteral("Failed to read table from stream: invalid table version");
    // Each case builds its own table inside the callback, so a failed load cannot affect the next
    // case. The callbacks hold references to the blobs above, which live until the loop is done.
    struct Case {
        const char *What;
        std::function<void()> Read;
        QString Expected;
    } cases[] = {
        {"items, version 2", [&] { TDBC_GlInvoiceItemTable(nullptr, 206).LoadFromVariant(Blob(wrongVersion)); },
            version},
        {"items under the payment label",
            [&] { TDBC_GlInvoiceItemTable(nullptr, 206).LoadFromVariant(Blob(paymentLabel)); }, label},
        {"payment invoices from an item blob",
            [&] { TDBC_GlPaymentInvoiceTable(nullptr).LoadFromVariant(Blob(items)); }, label},
        {"deposit payments from an item blob",
            [&] { TDBC_GlDepositPaymentTable(nullptr).LoadFromVariant(Blob(items)); }, label},
        {"items from text",
            [&] { TDBC_GlInvoiceItemTable(nullptr, 206).LoadFromVariant(Variant(QStringLiteral("x"))); },
            QStringLiteral("Variant is not a byte array in CopyFromBlobVariantToStream")},
        {"payment invoices from Null", [&] { TDBC_GlPaymentInvoiceTable(nullptr).LoadFromVariant(Variant::Null()); },
            QStringLiteral("Variant is not a byte array in CopyFromBlobVariantToStream")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Raised(c.Read), c.Expected) << c.What;
}

TEST(BillingStreamsTest, ItemsKeepTheirIdsAndTotalsSkipDeletedItems)
{
    TDBC_GlInvoiceItemTable table(nullptr, 206);
    // Takes raw ten-thousandths so that a rate can lie below one cent, and returns the id that the
    // table gave the item.
    const auto add = [&](qint64 ARate, qint64 AQty) {
        std::unique_ptr<TDBC_GlInvoiceItemRecord> item = table.CreateDatabaseRecord();
        item->SetRate(Currency::FromRaw(ARate));
        item->SetQty(Currency::FromRaw(AQty));
        return table.AddRecord(item.release(), true);
    };
    EXPECT_EQ(add(50, 10000), 1); // 0.005 x 1 = 0.01
    EXPECT_EQ(add(-50, 10000), 2); // -0.01
    EXPECT_EQ(add(1000000, 20000), 3); // 200
    // The item is flagged and stays in the table, so the saved blob has to carry the flag for the
    // static helpers below to skip it.
    static_cast<TDBC_GlInvoiceItemRecord *>(table.FindRecordByEntityID(3))
        ->SetValueByIndex(TDBC_GlInvoiceItemRecord::II_DELETED, Variant(true));
    const Variant blob = table.SaveToVariant();
    // 0.01 and -0.01 cancel out and the deleted 200 is left out. Halves must round away from zero
    // on both sides: rounding them upwards would give 0.01 + 0 and a total of 0.01.
    EXPECT_EQ(TDBC_GlInvoiceItemTable::GetTotalAmount(nullptr, blob), Currency());
    EXPECT_EQ(TDBC_GlInvoiceItemTable::GetNonDeletedCount(nullptr, blob), 2);
    // Asking for a deleted item by its id gives a null pointer, the same answer as for an id that
    // is not there.
    EXPECT_EQ(TDBC_GlInvoiceItemTable::GetInvoiceItemRecord(nullptr, blob, 3), nullptr);

    TDBC_GlInvoiceItemTable back(nullptr, 206);
    back.LoadFromVariant(blob);
    std::unique_ptr<TDBC_GlInvoiceItemRecord> next = back.CreateDatabaseRecord();
    EXPECT_EQ(back.AddRecord(next.release(), true), 4) << "the id after the highest ever handed out";

    // The static helpers read a Null blob as an empty list, whereas LoadFromVariant on a table
    // raises an error for it.
    EXPECT_EQ(TDBC_GlInvoiceItemTable::GetTotalAmount(nullptr, Variant::Null()), Currency());
    EXPECT_EQ(TDBC_GlInvoiceItemTable::GetNonDeletedCount(nullptr, Variant::Null()), 0);
    EXPECT_EQ(TDBC_GlInvoiceItemTable::GetInvoiceItemRecord(nullptr, Variant::Null(), 1), nullptr);
}

TEST(BillingStreamsTest, OldItemBlobsLoadWithoutReferralCredits)
{
    TDBC_GlInvoiceItemTable old(nullptr, 178);
    std::unique_ptr<TDBC_GlInvoiceItemRecord> item = old.CreateDatabaseRecord();
    item->SetWorkTimeID(0);
    old.AddRecord(item.release(), true);
    const Variant oldBlob = old.SaveToVariant();

    // The reader has one column more than the blob. The load must succeed and leave that column
    // Null instead of failing on the field count.
    TDBC_GlInvoiceItemTable current(nullptr, 206);
    current.LoadFromVariant(oldBlob);
    auto *loaded = static_cast<TDBC_GlInvoiceItemRecord *>(current.FindRecordByEntityID(1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->GetValueByIndex(TDBC_GlInvoiceItemRecord::REFERRAL_CREDIT_ID).IsNull());

    // A newer blob read on an old database drops the column, so nothing counts as a referral credit.
    TDBC_GlInvoiceItemTable newer(nullptr, 206);
    std::unique_ptr<TDBC_GlInvoiceItemRecord> credit = newer.CreateDatabaseRecord();
    credit->SetReferralCreditID(44);
    newer.AddRecord(credit.release(), true);
    // The flags are passed by reference and start as false, so a true referral can come only from
    // the item in the blob.
    bool workTime = false, referral = false;
    TDBC_GlInvoiceItemTable::UpdateLinkFlags(nullptr, newer.SaveToVariant(), workTime, referral, nullptr);
    EXPECT_TRUE(referral);
    TDBC_GlInvoiceItemTable oldReader(nullptr, 178);
    oldReader.LoadFromVariant(newer.SaveToVariant());
    EXPECT_FALSE(static_cast<TDBC_GlInvoiceItemRecord *>(oldReader.FindRecordByEntityID(1))->LinkedToReferralCredit());

    // Both start as true this time, so a call that reset them for an empty list would be noticed.
    bool setWorkTime = true, setReferral = true;
    TDBC_GlInvoiceItemTable::UpdateLinkFlags(nullptr, Variant::Null(), setWorkTime, setReferral, nullptr);
    EXPECT_TRUE(setWorkTime && setReferral) << "the flags are only ever set";
}

TEST(BillingStreamsTest, DuplicationRenumbersAndLeavesLinkedItemsOut)
{
    TDBC_GlInvoiceItemTable table(nullptr, 206);
    // Four items with the rates 1 to 4. The first is linked to work time and the second to a
    // referral credit, so the copies should be those with the rates 3 and 4.
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<TDBC_GlInvoiceItemRecord> item = table.CreateDatabaseRecord();
        item->SetRate(Currency::FromInt(i + 1));
        item->SetQty(Currency::FromInt(1));
        if (i == 0)
            item->SetWorkTimeID(5);
        if (i == 1)
            item->SetReferralCreditID(9);
        table.AddRecord(item.release(), true);
    }
    const Variant copies = TDBC_GlInvoiceItemTable::DuplicateInvoiceItems(nullptr, table.SaveToVariant());
    QStringList seen;
    // Iterating with fAll would also show linked items that had been copied and merely marked as
    // deleted. Each entry reads "new id:rate", so "1:3" is the third item under the id 1.
    TDBC_GlInvoiceItemTable::Iterate(nullptr, copies, TSQL_Table::fAll, [&](TDBC_GlInvoiceItemRecord *AItem) {
        seen << QStringLiteral("%1:%2").arg(AItem->GetInvoiceItemID()).arg(AItem->GetRate().Raw / 10000);
    });
    EXPECT_EQ(seen, (QStringList {QStringLiteral("1:3"), QStringLiteral("2:4")}));
    // Duplicating nothing still gives a byte array and not Null.
    EXPECT_TRUE(TDBC_GlInvoiceItemTable::DuplicateInvoiceItems(nullptr, Variant::Null()).IsByteArray());
}

TEST(BillingStreamsTest, DepositPaymentsAreMarkedDeletedNotRemoved)
{
    // Each call returns a new blob, and the result must be assigned back or the change is lost.
    Variant blob
        = TDBC_GlDepositPaymentTable::AddDepositPaymentRecord(nullptr, Variant::Null(), 3, Currency::FromInt(10));
    blob = TDBC_GlDepositPaymentTable::AddDepositPaymentRecord(nullptr, blob, 3, Currency::FromInt(5));
    blob = TDBC_GlDepositPaymentTable::AddDepositPaymentRecord(nullptr, blob, 0, Currency::FromInt(1));
    EXPECT_EQ(TDBC_GlDepositPaymentTable::GetNonDeletedCount(nullptr, blob), 3);
    // Deletion goes by payment id and not by row id: both rows of payment 3 are marked at once,
    // which takes the count from 3 to 1.
    blob = TDBC_GlDepositPaymentTable::DeleteDepositPaymentRecord(nullptr, blob, 3);
    EXPECT_EQ(TDBC_GlDepositPaymentTable::GetNonDeletedCount(nullptr, blob), 1);
    blob = TDBC_GlDepositPaymentTable::DeleteDepositPaymentRecord(nullptr, blob, 0);
    EXPECT_FALSE(TDBC_GlDepositPaymentTable::HasDepositPayments(nullptr, blob)) << "a Null payment reads 0";
    // The three deleted rows still hold the ids 1 to 3, so the new row gets 4. Had they been
    // removed and the numbering restarted, it would get 1.
    blob = TDBC_GlDepositPaymentTable::AddDepositPaymentRecord(nullptr, blob, 8, Currency::FromInt(2));
    QList<qint64> ids;
    TDBC_GlDepositPaymentTable::Iterate(nullptr, blob, TSQL_Table::fNonDeleted,
        [&](TDBC_GlDepositPaymentRecord *ARow) { ids << ARow->GetDepositPaymentID(); });
    EXPECT_EQ(ids, QList<qint64> {4});
}

TEST(BillingStreamsTest, PaymentInvoiceTotalsCountLiveRowsAndIdsAllRows)
{
    TDBC_GlPaymentInvoiceTable table(nullptr);
    table.AddInvoice(5, Currency::FromInt(30));
    table.AddInvoice(6, Currency::FromInt(20));
    table.AddInvoice(7, Currency()); // Null-like zero
    // Rows are looked up here by the invoice id given to AddInvoice.
    table.FindRecordByEntityID(6)->SetValueByIndex(TDBC_GlPaymentInvoiceRecord::PI_DELETED, Variant(true));
    table.FindRecordByEntityID(7)->SetValueByIndex(TDBC_GlPaymentInvoiceRecord::PI_PAID, Variant::Null());
    const Variant blob = table.SaveToVariant();
    // Invoices 5 and 7 are live. The Null amount of 7 adds nothing to the total of 30, while the
    // id list also contains the deleted invoice 6.
    EXPECT_EQ(TDBC_GlPaymentInvoiceTable::GetNonDeletedCount(nullptr, blob), 2);
    EXPECT_EQ(TDBC_GlPaymentInvoiceTable::GetTotalPaidAmount(nullptr, blob), Currency::FromInt(30));
    EXPECT_EQ(TDBC_GlPaymentInvoiceTable::GetInvoiceIDs(nullptr, blob)->Count(), 3);
    EXPECT_EQ(TDBC_GlPaymentInvoiceTable::GetNonDeletedCount(nullptr, Variant::Null()), 0);
}

TEST(BillingStreamsTest, WorkTimeDurationsBecomeHours)
{
    // Minutes divided by 60, in ten-thousandths of an hour: 90 gives 1.5 or 15000, and 1 gives
    // 166.67, rounded to 167. The -1 case shows that negative durations round away from zero as
    // well.
    const std::pair<qint64, qint64> cases[] = {{90, 15000}, {1, 167}, {10, 1667}, {0, 0}, {-1, -167}};
    for (const auto &[minutes, raw] : cases)
        EXPECT_EQ(GlWorkTimeDurationToQuantity(minutes).Raw, raw) << minutes;
}

} // namespace
