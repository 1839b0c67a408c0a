// Invoices, payments and deposits against the real server: writes with their audit records and what a second
// workstation reads, the money moved by payments and deletions, that a failure at any step of a compound
// operation leaves the database as it was, and two workstations paying one invoice at the same time.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/core/Exception.h"
#include "records/CachedRecordHelpers.h"
#include "records/WorkflowServices.h"
#include "records/billing/BillingRecordsRegistration.h"
#include "records/billing/ClassDBC_GlBillingCategories.h"
#include "records/billing/ClassDBC_GlDeposits.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlInvoiceTemplates.h"
#include "records/billing/ClassDBC_GlInvoices.h"
#include "records/billing/ClassDBC_GlPaymentInvoices.h"
#include "records/billing/ClassDBC_GlPayments.h"
#include "records/billing/ClassDBC_GlPaymentsGuiHelper.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "security/ClassDBC_UserActions.h"
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <QDate>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

using P = TDBC_GlPaymentRecord;
using D = TDBC_GlDepositRecord;

// Money is stored in ten-thousandths of a unit, so Dollars(100) holds the raw value 1000000. The
// SQL checks below divide by 10000 for that reason.
Currency Dollars(qint64 AUnits)
{
    return Currency::FromInt(AUnits);
}

// Fixture for the billing tests. FA and FB are two workstations on the same database: most tests
// write through FA and read back through FB or with plain SQL, so a check doesn't merely see the
// writer's cache. The helpers store invoices, describe payments and reduce rows to short strings
// that are easy to compare.
class BillingDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterBillingRecords(); }
    QStringList Tables() const override
    {
        // The derived fixtures replace this list where an older schema lacks some of these tables
        // or where a test needs more of them.
        return {QStringLiteral("TT_ACTIONS"), QStringLiteral("GL_INVOICES2"), QStringLiteral("GL_PAYMENTS"),
            QStringLiteral("GL_DEPOSITS"), QStringLiteral("GL_INVOICE_TEMPLATES"), QStringLiteral("GL_ACCOUNTS"),
            QStringLiteral("TT_WORK_TIME"), QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_BILLING_CATEGORIES")};
    }
    void SetUp() override
    {
        RecordsDatabase::SetUp();
        // Each workstation's first load of the empty template table adds the system template.
        for (TDBC_Factory *workstation : {FA, FB})
            if (workstation)
                workstation->GetDBC<TDBC_GlInvoiceTemplates>()->ThreadPool()->WaitForThreads();
    }
    // Runs after a failed ASSERT as well, so this is the place that undoes whatever a test left
    // installed.
    void TearDown() override
    {
        // Hooks capture locals of the test by reference. One left installed by an early return
        // would refer to dead variables and would also make steps of the next test fail.
        SetGlStepHook({});
        // The base teardown runs while the billing services are still installed; they are taken
        // out last.
        RecordsDatabase::TearDown();
        TWF_Services::InstallBilling(nullptr);
    }
    // Operations that are given no worker do their work on the thread pools, so a test must call
    // this before it looks at their rows or audit records.
    void WaitForWrites() override
    {
        for (TDBC_Factory *workstation : {FA, FB}) {
            workstation->GetDBC<TDBC_GlInvoices>()->ThreadPool()->WaitForThreads();
            workstation->GetDBC<TDBC_GlPayments>()->ThreadPool()->WaitForThreads();
            workstation->GetDBC<TDBC_GlDeposits>()->ThreadPool()->WaitForThreads();
        }
        // The audit pool is waited for after the billing pools, because work still running there
        // can post further audit records.
        FB->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
        RecordsDatabase::WaitForWrites();
    }

    /// A stored issued invoice of client 5 and office 2 with one item of ATotal (rate ATotal, quantity 1).
    qint64 NewInvoice(Currency ATotal, TDBC_Factory *AWorkstation = nullptr)
    {
        // Without a workstation the invoice is written through FA.
        TDBC_Factory *factory = AWorkstation ? AWorkstation : FA;
        std::unique_ptr<TDBC_GlInvoiceRecord> invoice = factory->GetDBC<TDBC_GlInvoices>()->NewInvoice();
        invoice->SetCustomerID(5);
        invoice->SetOfficeID(2);
        // Items live in a table of their own that is saved as one stream into the invoice, so the
        // item must be added before SaveToVariant and the stream set before the invoice is
        // created.
        TDBC_GlInvoiceItemTable items(factory);
        // The quantity is passed as Currency as well, so a quantity of one is Dollars(1). The
        // first item added gets id 1, which the tests use to find or delete it.
        items.AddInvoiceItem(*invoice, 0, ATotal, Dollars(1), 0, 2024, 1, 2, 0, QStringLiteral("Tax return"), QString(),
            Variant::Null(), Session(), nullptr, nullptr);
        invoice->SetInvoiceItemTableVariant(items.SaveToVariant());
        // Setting the status before the insert makes it part of the new row, so no status change
        // is audited for it.
        invoice->SetInvoiceStatus(isIssued);
        // The record receives its id here, which is why the id is read only afterwards.
        invoice->CreateNewInvoice(QString(), Session(), nullptr, nullptr);
        return invoice->GetInvoiceID();
    }
    /// "paid|status|deleted" of the invoice.
    QString InvoiceState(qint64 AID) const
    {
        const QStringList rows = QueryColumn(
            QStringLiteral("SELECT CONCAT_WS('|', INVOICE_PAID / 10000, INVOICE_STATUS, INVOICE_DELETED) FROM "
                           "GL_INVOICES2 WHERE INVOICE_ID=%1")
                .arg(AID));
        // An unknown id yields an empty string, which fails the comparison instead of reading past
        // the end of the list.
        return rows.value(0);
    }
    /// Every billing row, for comparing the whole database before and after.
    QStringList Snapshot() const
    {
        QStringList all;
        // The update timestamp and the item stream are included, so even a rewrite that leaves the
        // amounts alone can show up. HEX turns the binary stream into text that can be compared.
        all << QueryColumn(
            QStringLiteral("SELECT CONCAT_WS('|', INVOICE_ID, INVOICE_PAID, INVOICE_STATUS, INVOICE_DELETED, "
                           "HEX(INVOICE_ITEMS), INVOICE_UPDATED_TIMESTAMP_UTC) FROM GL_INVOICES2 ORDER BY INVOICE_ID"));
        all << QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', P_ID, P_STATUS, P_DEPOSIT, P_REFUND, P_DELETED, "
                                          "HEX(P_INVOICES)) FROM GL_PAYMENTS ORDER BY P_ID"));
        all << QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', DEPOSIT_ID, DEPOSIT_AMOUNT, DEPOSIT_PAID, "
                                          "DEPOSIT_STATUS, DEPOSIT_DELETED, HEX(DEPOSIT_PAYMENTS)) FROM GL_DEPOSITS "
                                          "ORDER BY DEPOSIT_ID"));
        // Here only the number of rows is compared. The audit rows in TT_ACTIONS are not part of
        // the snapshot, so tests that care about them count them separately.
        all << QueryColumn(QStringLiteral("SELECT COUNT(*) FROM DBCMT"));
        return all;
    }
    /// A payment handler: client 5, office 2, by check, paying the invoices with the amounts.
    static P::TUpdateHandler Paying(
        QList<std::pair<qint64, Currency>> AInvoices, TGlPaymentStatus AStatus, Currency AOverpaid = Currency())
    {
        // The handler is called after Paying has returned, so it must capture its arguments by
        // value.
        return [AInvoices, AStatus, AOverpaid](TDBC_GlPaymentRecord &APayment) {
            APayment.SetPaymentDate(QDateToDateTime(QDate(2024, 3, 5)));
            APayment.SetCustomerID(5);
            APayment.SetOfficeID(2);
            APayment.SetCurrencyID(1);
            APayment.SetPaymentType(ptCHECK);
            // Gross is the overpaid amount plus all invoice amounts: 100 and 50 with 25 overpaid
            // make 175. Net is set to the same figure.
            Currency gross = AOverpaid;
            // The rows hold just invoice ids and amounts here, and the table builds its stream
            // without a factory.
            TDBC_GlPaymentInvoiceTable rows(nullptr);
            for (const auto &[id, amount] : AInvoices) {
                rows.AddInvoice(id, amount);
                gross += amount;
            }
            APayment.SetPaymentInvoiceTableVariant(rows.SaveToVariant());
            APayment.SetMoney(P::P_GROSS_PAYMENT, gross);
            APayment.SetMoney(P::P_NET_PAYMENT, gross);
            // This setter is used with the amount column filled by hand below, unlike
            // SetPaymentStatus, which takes the amount and distributes it itself.
            APayment.SetPaymentStatusValue(AStatus);
            // Without this the payment would carry the deposit status but no deposit amount, and
            // the excess would be visible only in the gross.
            if (AStatus == psPaidAndCreatedDeposit)
                APayment.SetMoney(P::P_DEPOSIT, AOverpaid);
        };
    }
    /// "code|entity kind" of the audit rows, in order.
    QStringList Codes() const
    {
        // Sorting by ACTION_ID makes the list show the order in which the audit rows were written,
        // so comparing whole lists also checks that order.
        return QueryColumn(
            QStringLiteral("SELECT CONCAT(ACTION_TYPE, '|', ACTION_ENTITY_TYPE) FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }
};

// Follows one invoice from FA's insert through status changes made on FB and back to FA, then
// repeats a status change on a record that was never stored.
TEST_F(BillingDatabase, AnInvoiceIsCreatedWithItsItemAuditAndReadByASecondWorkstation)
{
    const qint64 id = NewInvoice(Currency::FromRaw(999999)); // 99.9999 bills 100.00
    WaitForWrites();
    // The item's record waits on the invoice and is written just before the invoice's own.
    EXPECT_EQ(Codes(), (QStringList {QStringLiteral("101|23"), QStringLiteral("101|8")}));

    // FB has not touched this invoice yet, so what it returns must come from the database.
    std::unique_ptr<TDBC_GlInvoiceRecord> seen = FB->GetDBC<TDBC_GlInvoices>()->ReadInvoice(id);
    EXPECT_EQ(seen->GetTotalAmount(), Dollars(100));
    EXPECT_EQ(seen->GetInvoiceStatus(), isIssued);
    EXPECT_EQ(seen->GetInvoiceFormCaption(), QStringLiteral("View Invoice #%1").arg(id));
    EXPECT_TRUE(seen->IsPayable());
    // The invoice was inserted as issued and still has no issue date. The date is filled in by a
    // later change to issued, as checked below.
    EXPECT_EQ(seen->GetIssuedDate(), 0) << "an insert keeps what it is given";

    // The issue-date rule of updates, and status changes with their texts.
    seen->ChangeInvoiceStatus(isDraft, Session(), nullptr, nullptr);
    // This change from draft to issued stamps the issue date and writes the second audit text. The
    // repeated call after it finds the status unchanged.
    seen->ChangeInvoiceStatus(isIssued, Session(), nullptr, nullptr);
    seen->ChangeInvoiceStatus(isIssued, Session(), nullptr, nullptr);
    WaitForWrites();
    // FA reads the invoice after FB changed it, so the issue date has made the trip through the
    // database.
    std::unique_ptr<TDBC_GlInvoiceRecord> back = FA->GetDBC<TDBC_GlInvoices>()->ReadInvoice(id);
    EXPECT_EQ(back->GetIssuedDate(), QDateToDateTime(QDate::currentDate()));
    const QStringList infos
        = QueryColumn(QStringLiteral("SELECT ACTION_INFO FROM TT_ACTIONS WHERE ACTION_TYPE=219 ORDER BY ACTION_ID"));
    // Three calls but two real changes: issued to draft and draft to issued. ASSERT is needed
    // because infos[0] is read next.
    ASSERT_EQ(infos.size(), 2) << "the same status writes nothing";
    EXPECT_TRUE(infos[0].contains(QStringLiteral("from \"Issued invoice\" to \"Draft invoice\"")))
        << infos[0].toStdString();

    // Without an id only the record changes.
    std::unique_ptr<TDBC_GlInvoiceRecord> fresh = FA->GetDBC<TDBC_GlInvoices>()->NewInvoice();
    // The unsaved record has no row to update, yet the issue-date rule still applies to the record
    // in memory.
    fresh->ChangeInvoiceStatus(isIssued, Session(), nullptr, nullptr);
    EXPECT_EQ(fresh->GetIssuedDate(), QDateToDateTime(QDate::currentDate()));
    EXPECT_EQ(fresh->GetInvoiceDescription(false, false), QStringLiteral("New Invoice"));
    EXPECT_EQ(fresh->GetInvoiceFormCaption(), QStringLiteral("Create New Invoice"));
    // The single row is the invoice created at the start, so the unsaved record has not been
    // inserted behind the caller's back.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM GL_INVOICES2")), QStringList {QStringLiteral("1")});
}

// Follows the same money through three operations: a payment over two invoices with an excess, the
// deletion of one of the invoices, and the deletion of the payment itself.
TEST_F(BillingDatabase, PaymentsPayUnpayAndMoveMoneyIntoDeposits)
{
    const qint64 full = NewInvoice(Dollars(100));
    const qint64 part = NewInvoice(Dollars(80));
    // 100 for the first, 50 of 80 for the second, 25 kept as a deposit.
    const qint64 payment = P::CreatePayment(FA, Session(), nullptr,
        Paying({{full, Dollars(100)}, {part, Dollars(50)}}, psPaidAndCreatedDeposit, Dollars(25)));
    // CreatePayment returns the new id when its work is done, so the checks that follow need no
    // wait.
    ASSERT_GT(payment, 0);
    // 100 paid of 100 gives status 4, while 50 paid of 80 gives status 3.
    EXPECT_EQ(InvoiceState(full), QStringLiteral("100.0000|4|0"));
    EXPECT_EQ(InvoiceState(part), QStringLiteral("50.0000|3|0"));
    // The deposit takes client 5 and office 2 from the payment and keeps the payment's id.
    // Deleting the payment later finds the deposit through that link.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', DEPOSIT_AMOUNT / 10000, DEPOSIT_STATUS, PAYMENT_ID, "
                                         "CUSTOMER_ID, CO_ID) FROM GL_DEPOSITS")),
        QStringList {QStringLiteral("25.0000|1|%1|5|2").arg(payment)});
    // NewInvoice stores issued invoices without an issue date, so a date found here was set by the
    // payment. The partly paid invoice is checked on purpose: full payment isn't required.
    EXPECT_FALSE(QueryColumn(QStringLiteral("SELECT INVOICE_ISSUED FROM GL_INVOICES2 WHERE INVOICE_ID=%1").arg(part))
                     .value(0)
                     .isEmpty())
        << "a paid invoice gets an issue date";

    // Deleting the paid invoice turns its paid amount into a deposit and the payment's part into deposit.
    TDBC_GlInvoiceRecord::DeleteInvoice(FA, full, true, false, Session(), nullptr, nullptr);
    WaitForWrites();
    // Deletion only sets the flag; the paid amount and the status stay on the row as they were.
    EXPECT_EQ(InvoiceState(full), QStringLiteral("100.0000|4|1"));
    // This deposit is linked by INVOICE_ID and not by PAYMENT_ID, which tells it apart from the 25
    // kept when the payment was made.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', DEPOSIT_AMOUNT / 10000, INVOICE_ID) FROM GL_DEPOSITS "
                                         "WHERE INVOICE_ID IS NOT NULL")),
        QStringList {QStringLiteral("100.0000|%1").arg(full)});
    // The payment's deposit part grows from 25 to 125, because the 100 that paid the deleted
    // invoice now counts as deposit.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', P_STATUS, P_DEPOSIT / 10000) FROM GL_PAYMENTS")),
        QStringList {QStringLiteral("1|125.0000")});

    // Deleting the payment unpays what it still pays and deletes the deposit it created.
    P::DeletePayment(FA, payment, true, false, Session(), nullptr, nullptr);
    WaitForWrites();
    // The 50 paid on the second invoice is taken back, which returns it from status 3 to 2. The
    // first invoice was already released from the payment and isn't unpaid again.
    EXPECT_EQ(InvoiceState(part), QStringLiteral("0.0000|2|0"));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT P_DELETED FROM GL_PAYMENTS")), QStringList {QStringLiteral("1")});
    // Selecting by PAYMENT_ID leaves out the deposit of 100 that came from the deleted invoice.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT DEPOSIT_DELETED FROM GL_DEPOSITS WHERE PAYMENT_ID=%1").arg(payment)),
        QStringList {QStringLiteral("1")});

    // Audit codes: created, paid, deposits, deleted, reverted, refunded.
    const QStringList codes = Codes();
    // Only presence is checked here, neither order nor number, since several operations contribute
    // to the list.
    for (const char *expected : {"101|6", "220|8", "101|7", "103|8", "223|6", "221|8", "103|6", "224|6", "103|7"})
        EXPECT_TRUE(codes.contains(QLatin1String(expected)))
            << expected << " in " << codes.join(QLatin1Char(' ')).toStdString();
    // A second workstation reads the deleted payment.
    TSQL_QueryPtr query = FB->CreateQuery();
    // A deleted payment can still be read by id; it comes back with its deleted flag and not as a
    // missing record.
    EXPECT_TRUE(FB->GetDBC<TDBC_GlPayments>()->ReadPayment(*query, payment)->IsDeleted());
}

TEST_F(BillingDatabase, DeletingAnItemWritesTheInvoiceWithBothAuditRecords)
{
    const qint64 invoice = NewInvoice(Dollars(40));
    WaitForWrites();
    // Reads the invoice anew through FB on every call, so the total always reflects the stored
    // item stream.
    const auto total = [&] { return FB->GetDBC<TDBC_GlInvoices>()->ReadInvoice(invoice)->GetTotalAmount(); };
    // Neither 0 nor 9 is the id of an item in this invoice. Both calls must leave the row and the
    // audit list untouched.
    for (const qint64 item : {qint64(0), qint64(9)}) {
        TDBC_GlInvoiceRecord::DeleteInvoiceItem(FA, invoice, item, Session(), nullptr, nullptr);
        WaitForWrites();
    }
    EXPECT_EQ(total(), Dollars(40)) << "no item, nothing done";
    TDBC_GlInvoiceRecord::DeleteInvoiceItem(FA, invoice, 1, Session(), nullptr, nullptr);
    WaitForWrites();
    // The deleted item no longer counts towards the total, but the invoice itself stays.
    EXPECT_EQ(total(), Currency());
    TDBC_GlInvoiceRecord::DeleteInvoiceItem(FA, invoice, 1, Session(), nullptr, nullptr);
    WaitForWrites();
    // The last two codes belong to the one effective deletion: one for the item and one for the
    // invoice whose stream was rewritten. The three calls without effect add nothing, which only
    // the full list can prove.
    EXPECT_EQ(Codes(),
        (QStringList {
            QStringLiteral("101|23"), QStringLiteral("101|8"), QStringLiteral("229|23"), QStringLiteral("102|8")}))
        << "an item already deleted posts nothing";
}

TEST_F(BillingDatabase, QuickBooksSyncInfoIsClearedPerOfficeAndStatusesChangeInBulk)
{
    // Three cases side by side: a live invoice with sync information, a live one without, and a
    // deleted one with it.
    const qint64 synced = NewInvoice(Dollars(10));
    const qint64 plain = NewInvoice(Dollars(20));
    const qint64 gone = NewInvoice(Dollars(30));
    // The sync mark is set directly with SQL to create the starting state without adding audit
    // rows.
    Exec(QStringLiteral("UPDATE GL_INVOICES2 SET INVOICE_QUICKBOOKS_SYNC_DIRECTION=1 WHERE INVOICE_ID IN (%1, %2)")
             .arg(synced)
             .arg(gone));
    Exec(QStringLiteral("UPDATE GL_INVOICES2 SET INVOICE_DELETED=1 WHERE INVOICE_ID=%1").arg(gone));
    WaitForWrites();
    FA->GetDBC<TDBC_GlInvoices>()->DeleteQuickBooksSyncInfoForOffice(2, Session(), nullptr, nullptr);
    TDBC_GlInvoiceRecord::ChangeInvoiceStatuses(FA, {synced, plain, gone}, isCancelled, Session(), nullptr, nullptr);
    WaitForWrites();
    // Each string joins sync direction and status. The synced invoice ends at 0 and 5, the plain
    // one likewise, and the deleted one keeps direction 1 and status 2, giving "12".
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(INVOICE_QUICKBOOKS_SYNC_DIRECTION, INVOICE_STATUS) FROM "
                                         "GL_INVOICES2 ORDER BY INVOICE_ID")),
        (QStringList {QStringLiteral("05"), QStringLiteral("05"), QStringLiteral("12")}))
        << "only live invoices change";
    // Only the synced invoice had something to clear, so it alone gets an audit record. The plain
    // one had no sync mark and the deleted one is skipped.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_ACTIONS WHERE ACTION_TYPE=102 AND ACTION_INFO LIKE "
                                         "'%clearing the QuickBooks sync%'")),
        QStringList {QStringLiteral("1")});
}

TEST_F(BillingDatabase, UnpayingKeepsCancelledInvoicesAndNeverGoesBelowZero)
{
    const qint64 invoice = NewInvoice(Dollars(100));
    // The steps build on each other: 0 + 100 = 100, 100 - 40 = 60, 60 - 90 stops at 0, and 0 + 30
    // = 30. The status follows the paid amount each time, back to 2 once nothing is paid.
    struct Step {
        bool Pay;
        qint64 Amount;
        const char *State;
    } steps[] = {
        {true, 100, "100.0000|4|0"},
        {false, 40, "60.0000|3|0"},
        {false, 90, "0.0000|2|0"},
        {true, 30, "30.0000|3|0"},
    };
    // PayInvoice and UnpayInvoice share one signature, so each step can pick its function and pass
    // the same arguments.
    for (const Step &step : steps) {
        (step.Pay ? &TDBC_GlInvoiceRecord::PayInvoice : &TDBC_GlInvoiceRecord::UnpayInvoice)(
            FA, invoice, Dollars(step.Amount), 0, Session(), nullptr, nullptr);
        WaitForWrites();
        EXPECT_EQ(InvoiceState(invoice), QLatin1String(step.State)) << step.Amount;
    }
    std::unique_ptr<TDBC_GlInvoiceRecord> record = FA->GetDBC<TDBC_GlInvoices>()->ReadInvoice(invoice);
    record->ChangeInvoiceStatus(isCancelled, Session(), nullptr, nullptr);
    TDBC_GlInvoiceRecord::UnpayInvoice(FA, invoice, Dollars(10), 0, Session(), nullptr, nullptr);
    WaitForWrites();
    // 30 less 10 leaves 20 paid. For an ordinary invoice of 100 that would mean status 3, but a
    // cancelled one keeps 5.
    EXPECT_EQ(InvoiceState(invoice), QStringLiteral("20.0000|5|0"));
}

TEST_F(BillingDatabase, PaymentStatusFillsItsAmountColumn)
{
    // One unsaved record serves all cases, so an amount left over from the case before would show.
    // After the first deposit of 40, for example, the refund case expects 0 in the deposit column
    // again.
    std::unique_ptr<TDBC_GlPaymentRecord> payment = FA->GetDBC<TDBC_GlPayments>()->NewPayment();
    // Each status puts the amount in its own column and clears the other three. Negative amounts
    // are stored without their sign, so -250 becomes an under-payment of 250; paid in full fills
    // no column at all.
    struct Case {
        TGlPaymentStatus Status;
        qint64 Amount;
        const char *Amounts; // deposit|refund|under|write-off, or the error
    } cases[] = {{psPaidInFull, 40, "0|0|0|0"}, {psPaidAndCreatedDeposit, 40, "40|0|0|0"}, {psRefunded, 40, "0|40|0|0"},
        {psPaidInPart, -250, "0|0|250|0"}, {psWrittenOff, -3, "0|0|0|3"},
        {psVoid, 1, "Invalid payment status in TDBC_PaymentRecord.SetPaymentStatus: 5"},
        {psUnknown, 1, "Invalid payment status in TDBC_PaymentRecord.SetPaymentStatus: -1"}};
    for (const Case &c : cases) {
        // Puts a value in the column first, as otherwise the check that it is cleared would pass
        // on an empty one.
        payment->SetMoney(P::P_APPLIED_DEPOSIT_AMOUNT, Dollars(9));
        QString got;
        try {
            payment->SetPaymentStatus(c.Status, Dollars(c.Amount));
            QStringList amounts;
            for (P::TColumn column : {P::P_DEPOSIT, P::P_REFUND, P::P_UNDER_PAYMENT, P::P_WRITE_OFF})
                amounts << QString::number(payment->GetMoney(column).Raw / 10000);
            got = amounts.join(QLatin1Char('|'));
            EXPECT_EQ(payment->GetMoney(P::P_APPLIED_DEPOSIT_AMOUNT), Currency());
        } catch (const Exception &e) {
            got = e.Message();
        }
        EXPECT_EQ(got, QLatin1String(c.Amounts)) << int(c.Status);
        // Checked for the two rejected statuses as well: the call throws, but the record already
        // holds the new status. A caller that catches the exception must not go on to save the
        // record.
        EXPECT_EQ(payment->GetPaymentStatus(), c.Status) << "the status is stored first";
    }
}

// Takes deposits through refund, write-off and deletion, and checks after each step whether the
// payment they came from changes too.
TEST_F(BillingDatabase, DepositsAreRefundedWrittenOffAndTheirPaymentsFollow)
{
    const qint64 invoice = NewInvoice(Dollars(100));
    const qint64 payment = P::CreatePayment(
        FA, Session(), nullptr, Paying({{invoice, Dollars(100)}}, psPaidAndCreatedDeposit, Dollars(25)));
    // Returns 0 when the payment has no deposit, since an empty string converts to 0; the ASSERT
    // below relies on that.
    const auto depositOf = [&](qint64 APayment) {
        return QueryColumn(QStringLiteral("SELECT DEPOSIT_ID FROM GL_DEPOSITS WHERE PAYMENT_ID=%1").arg(APayment))
            .value(0)
            .toLongLong();
    };
    // Status, paid, refunded and written-off amounts, then the deleted flag. The flag comes last
    // so that the deletion check can look at the end of the string.
    const auto deposit = [&](qint64 AID) {
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', DEPOSIT_STATUS, DEPOSIT_PAID / 10000, "
                                          "DEPOSIT_REFUND_AMOUNT / 10000, DEPOSIT_WRITE_OFF_AMOUNT / 10000, "
                                          "DEPOSIT_DELETED) FROM GL_DEPOSITS WHERE DEPOSIT_ID=%1")
                               .arg(AID))
            .value(0);
    };
    // Status, deposit, refund and under-payment of a payment, in that order.
    const auto paymentState = [&](qint64 AID) {
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', P_STATUS, P_DEPOSIT / 10000, P_REFUND / 10000, "
                                          "P_UNDER_PAYMENT / 10000) FROM GL_PAYMENTS WHERE P_ID=%1")
                               .arg(AID))
            .value(0);
    };
    const qint64 first = depositOf(payment);
    ASSERT_GT(first, 0);

    // A failure at the source payment's step leaves deposit and payment as they were.
    WaitForWrites();
    const QStringList before = Snapshot();
    // Fails by step name and not by number, so the error strikes at the source payment, after the
    // operation has passed any earlier steps.
    SetGlStepHook([](const QString &AStep) {
        if (AStep == QLatin1String("refund source payment"))
            throw Exception(QStringLiteral("injected"));
    });
    std::exception_ptr error;
    // Passing AThread makes the operation run on this worker, where the lambda can catch the
    // exception. With a null worker it would be thrown out of the test's reach.
    FA->GetDBC<TDBC_GlDeposits>()->ThreadPool()->Fork([&](TStdPooledThread *AThread) {
        try {
            D::RefundEntireDeposit(FA, first, false, Session(), nullptr, AThread);
        } catch (...) {
            error = std::current_exception();
        }
    });
    // The worker uses error and the hook, so it must have finished before the hook is removed and
    // error is read.
    WaitForWrites();
    SetGlStepHook({});
    EXPECT_TRUE(error);
    EXPECT_EQ(Snapshot(), before);

    D::RefundEntireDeposit(FA, first, false, Session(), nullptr, nullptr);
    WaitForWrites();
    EXPECT_EQ(deposit(first), QStringLiteral("4|0.0000|25.0000|0.0000|0"));
    // The 25 moves from the payment's deposit column to its refund column and the status becomes
    // refunded.
    EXPECT_EQ(paymentState(payment), QStringLiteral("2|0.0000|25.0000|0.0000")) << "the source refunds its excess";

    // A second deposit: part written off, then the whole total refunded.
    const qint64 other = P::CreatePayment(
        FA, Session(), nullptr, Paying({{NewInvoice(Dollars(10)), Dollars(10)}}, psPaidAndCreatedDeposit, Dollars(40)));
    // This payment settles an invoice of 10 and leaves a deposit of 40, on which the partial steps
    // below work.
    const qint64 second = depositOf(other);
    D::WriteOffRemainingBalance(FA, second, 0, Dollars(10), Session(), nullptr, nullptr);
    WaitForWrites();
    // 10 written off is less than the deposit of 40, so the status remains 1.
    EXPECT_EQ(deposit(second), QStringLiteral("1|0.0000|0.0000|10.0000|0")) << "below the total the status stays";
    D::RefundRemainingBalance(FA, second, 0, Dollars(40), Session(), nullptr, nullptr);
    WaitForWrites();
    // The refund equals the deposit amount of 40, so the status becomes 4. The write-off of 10
    // stays recorded beside it.
    EXPECT_EQ(deposit(second), QStringLiteral("4|0.0000|40.0000|10.0000|0"));

    // Raw 125000 is 12.50, an amount with cents, so the audit text below also shows how fractions
    // are formatted.
    P::UnpayDepositPayment(
        FA, other, Currency::FromRaw(125000), QStringLiteral("deleted"), Session(), nullptr, nullptr);
    WaitForWrites();
    // The payment becomes partly paid with 12.50 under-paid. Its refund column is still 0:
    // RefundRemainingBalance changed only the deposit, whereas RefundEntireDeposit above also
    // changed the source payment.
    EXPECT_EQ(paymentState(other), QStringLiteral("3|40.0000|0.0000|12.5000")) << "the deposit amount stays";
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ACTION_INFO FROM TT_ACTIONS WHERE ACTION_TYPE=102 AND "
                                         "ACTION_ENTITY_ID=%1")
                              .arg(other))
                  .value(0)
                  .contains(QStringLiteral("for the underpaid amount of $12.50 originally allocated as a deposit "
                                           "that is now deleted")),
        true);

    // A deposit made in the editor, then changed there.
    const qint64 manual = D::CreateDeposit(FA, Session(), nullptr, nullptr, [](TDBC_GlDepositRecord &ADeposit) {
        ADeposit.SetMoney(D::DEPOSIT_AMOUNT, Dollars(70));
        ADeposit.SetMoney(D::DEPOSIT_PAID, Currency());
        ADeposit.SetValue(D::DEPOSIT_CURRENCY_ID, Variant(qint32(1)));
        ADeposit.SetValue(D::DEPOSIT_DATE, Variant::FromDateTime(QDateToDateTime(QDate(2024, 3, 5))));
        // Payment id 0 marks a deposit that comes from no payment.
        ADeposit.SetValue(D::PAYMENT_ID, Variant(qint64(0)));
        ADeposit.SetId(D::CUSTOMER_ID, 5);
        ADeposit.SetId(D::CO_ID, 2);
        // A value that must not survive in the stored row; the check below expects NULL, shown as
        // "-".
        ADeposit.SetValue(D::DEPOSIT_QUICKBOOKS_LIST_ID, Variant(QStringLiteral("stale")));
    });
    D::UpdateDeposit(FA, Session(), nullptr, nullptr, [manual](TDBC_GlDepositRecord &ADeposit) {
        // UpdateDeposit has no id parameter, so the handler names the row to change. Only the
        // amount is set besides it, and the client must still be 5 afterwards.
        ADeposit.SetIdentityValue(manual);
        ADeposit.SetMoney(D::DEPOSIT_AMOUNT, Dollars(75));
    });
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', DEPOSIT_STATUS, DEPOSIT_AMOUNT / 10000, CUSTOMER_ID, "
                                         "COALESCE(DEPOSIT_QUICKBOOKS_LIST_ID, '-')) FROM GL_DEPOSITS WHERE "
                                         "DEPOSIT_ID=%1")
                              .arg(manual)),
        QStringList {QStringLiteral("1|75.0000|5|-")});

    D::DeleteDeposit(FA, second, false, Session(), nullptr, nullptr);
    WaitForWrites();
    EXPECT_TRUE(deposit(second).endsWith(QStringLiteral("|1")));
    // Audit rows are outside Snapshot, so this count is what shows that the failed refund left
    // none behind.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_ACTIONS WHERE ACTION_TYPE IN (224, 225)")),
        QStringList {QStringLiteral("5")})
        << "deposit and payment refunds, the write-off and the balance refund; nothing of the failed try";
}

// Runs each compound operation again and again, making it fail one step later every time, and
// compares the database before and after each failure.
TEST_F(BillingDatabase, AFailureAtAnyStepLeavesTheDatabaseAsItWas)
{
    const qint64 first = NewInvoice(Dollars(100));
    const qint64 second = NewInvoice(Dollars(60));
    WaitForWrites();

    // Runs the operation failing at its 1st, 2nd … step until it succeeds; each failure leaves no trace.
    const auto everyStep = [&](const char *AWhat, const std::function<void()> &AOperation) {
        // For an operation with N steps the attempts 1 to N fail at that step. Attempt N + 1 meets
        // no failure and succeeds, and N is returned.
        for (int failAt = 1;; ++failAt) {
            // Taken afresh for each attempt, after the writes of the previous one have been waited
            // for.
            const QStringList before = Snapshot();
            int steps = 0;
            SetGlStepHook([&](const QString &AStep) {
                // The counter starts at 0 for each attempt, so with failAt 3 the first two steps
                // pass and the third throws.
                if (++steps == failAt)
                    throw Exception(QStringLiteral("injected at ") + AStep);
            });
            bool failed = false;
            try {
                AOperation();
            } catch (const Exception &) {
                failed = true;
            }
            // Removed before waiting and before the locals it refers to go out of scope.
            SetGlStepHook({});
            WaitForWrites();
            if (!failed)
                return failAt - 1;
            EXPECT_EQ(Snapshot(), before) << AWhat << " failing at step " << failAt;
            // Without a limit an operation that keeps failing for some other reason would loop
            // forever. ADD_FAILURE is used because the fatal ASSERT macros can't be used in a
            // lambda that returns a value.
            if (failAt > 30) {
                ADD_FAILURE() << AWhat << " never succeeded";
                return failAt;
            }
        }
    };
    qint64 payment = 0;
    // The lower bound keeps the test meaningful. If the operation reported no steps, the first
    // attempt would succeed, 0 would be returned and no rollback would have been tried.
    EXPECT_GE(everyStep("CreatePayment",
                  [&] {
                      // The id is assigned only when CreatePayment returns normally, so it belongs
                      // to the one attempt that succeeded.
                      payment = P::CreatePayment(FA, Session(), nullptr,
                          Paying({{first, Dollars(100)}, {second, Dollars(20)}}, psPaidAndCreatedDeposit, Dollars(5)));
                  }),
        4);
    EXPECT_EQ(InvoiceState(first), QStringLiteral("100.0000|4|0"));
    // Several attempts were made, yet there is one row: the failed ones left no payment behind.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM GL_PAYMENTS")), QStringList {QStringLiteral("1")});

    // The forms with a worker run on the calling thread, so the failure reaches the test.
    const auto onWorker = [&](const std::function<void(TStdPooledThread *)> &AOperation) {
        std::exception_ptr error;
        FA->GetDBC<TDBC_GlPayments>()->ThreadPool()->Fork([&](TStdPooledThread *AThread) {
            // The exception is kept here and thrown again on the test's thread, because everyStep
            // can only catch what is thrown there.
            try {
                AOperation(AThread);
            } catch (...) {
                error = std::current_exception();
            }
        });
        // error is written by the worker and lives on this stack, so it may be read only after the
        // worker has finished.
        FA->GetDBC<TDBC_GlPayments>()->ThreadPool()->WaitForThreads();
        if (error)
            std::rethrow_exception(error);
    };
    EXPECT_GE(everyStep("DeleteInvoice",
                  [&] {
                      onWorker([&](TStdPooledThread *AThread) {
                          TDBC_GlInvoiceRecord::DeleteInvoice(FA, first, true, true, Session(), nullptr, AThread);
                      });
                  }),
        3);
    // No money counts twice: the deposit exists exactly when the invoice is deleted.
    EXPECT_EQ(InvoiceState(first), QStringLiteral("100.0000|4|1"));
    // The deposit is created inside the operation that was made to fail repeatedly; a second row
    // would mean a failed attempt had kept its deposit.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM GL_DEPOSITS WHERE INVOICE_ID=%1").arg(first)),
        QStringList {QStringLiteral("1")});

    EXPECT_GE(everyStep("DeletePayment",
                  [&] {
                      onWorker([&](TStdPooledThread *AThread) {
                          P::DeletePayment(FA, payment, true, false, Session(), nullptr, AThread);
                      });
                  }),
        3);
    // The 20 paid on the second invoice is taken back, so the invoice is issued and unpaid again.
    EXPECT_EQ(InvoiceState(second), QStringLiteral("0.0000|2|0"));
}

// Two threads, each with its own workstation, pay the same invoice in small amounts. If one
// overwrote a paid amount with a figure based on an old read, a dollar would be lost and the sum
// would fall short.
TEST_F(BillingDatabase, TwoWorkstationsPayingOneInvoiceAtOnceAddUpBothPayments)
{
    // 1000 is far above the 24 that will be paid, so the status stays at partly paid throughout.
    const qint64 invoice = NewInvoice(Dollars(1000));
    WaitForWrites();
    constexpr int kEach = 12;
    const auto pay = [&](TDBC_Factory *AWorkstation) {
        for (int i = 0; i < kEach; ++i)
            TDBC_GlInvoiceRecord::PayInvoice(AWorkstation, invoice, Dollars(1), 0, Session(), nullptr, nullptr);
    };
    std::thread a([&] { pay(FA); });
    std::thread b([&] { pay(FB); });
    a.join();
    b.join();
    // Joining the threads only means that all payments have been posted; the work on the pools may
    // still be running.
    WaitForWrites();
    // 12 payments of 1 from each of two workstations make 24, hence "24.0000|3|0".
    EXPECT_EQ(InvoiceState(invoice), QStringLiteral("%1.0000|3|0").arg(2 * kEach));
}

// Checks both the generated SQL text for the payment and deposit grids and, for deposits, the rows
// it returns when run on the server.
TEST_F(BillingDatabase, GridQueriesJoinTheClientColumns)
{
    // The id matches the client that NewInvoice and Paying use, so the join finds a name.
    Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME) VALUES (5, 'Acme')"));
    const qint64 invoice = NewInvoice(Dollars(10));
    const qint64 payment = P::CreatePayment(
        FA, Session(), nullptr, Paying({{invoice, Dollars(10)}}, psPaidAndCreatedDeposit, Dollars(4)));
    WaitForWrites();

    const QString payments = TDBC_GlPaymentsGuiHelper::GetPaymentGridSelectSQL(*FA->GetDBC<TDBC_GlPayments>());
    // The grid's own columns come first and the client's follow, so code that relies on column
    // positions depends on this order.
    EXPECT_TRUE(payments.startsWith(QStringLiteral("SELECT [GL_PAYMENTS].[P_ID]\r\n, [GL_PAYMENTS].[P_DATE]\r\n")));
    EXPECT_TRUE(payments.contains(QStringLiteral("[GL_PAYMENTS].[P_APPLIED_DEPOSIT_AMOUNT]\r\n, "
                                                 "[TT_CUSTOMERS].[CUSTOMER_CODE]")));
    // The LEFT JOIN keeps payments whose client has no row; an inner join would drop them from the
    // grid.
    EXPECT_TRUE(
        payments.endsWith(QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_ADDRESS_COUNTRY]\r\nFROM [GL_PAYMENTS]\r\n"
                                         "LEFT JOIN [TT_CUSTOMERS] ON [GL_PAYMENTS].[CUSTOMER_ID]=[TT_CUSTOMERS]."
                                         "[CUSTOMER_ID]")));

    // A filter appends its own condition to the WHERE text and is told the field name, so the
    // caller needn't know how the query is composed.
    const TGlWhereFilter client
        = [](TSQL_SelectQueryBuilder &ABuilder, const QString &AField, TServerTimeManager::TTimeZoneConversion) {
              ABuilder.WhereSQL += QLatin1Char('(') + AField + QStringLiteral("=5)");
          };
    TStdUniqueIdList statuses(4, true);
    statuses.Add(1);
    statuses.Add(2);
    TSQL_SelectQueryBuilder deposits;
    TDBC_GlDepositsGuiHelper::BuildDepositGridSelect(
        *FA->GetDBC<TDBC_GlDeposits>(), deposits, client, {}, &statuses, {}, {}, {}, {});
    // The status list follows the client condition with AND and is written in the order the ids
    // were added.
    EXPECT_TRUE(deposits.WhereSQL.endsWith(QStringLiteral(" AND ([GL_DEPOSITS].[DEPOSIT_STATUS] IN (1,2))")))
        << deposits.WhereSQL.toStdString();
    TSQL_Parameters statement;
    deposits.GetParameters(statement);
    QStringList rows;
    TSQL_QueryPtr query = FA->CreateQuery();
    // Running the statement shows that the square-bracket names in the built text reach the server
    // in a form it accepts.
    FA->sqlIterate(*query, statement, [&](TSQL_Query &ARow) {
        rows << QStringLiteral("%1|%2")
                    .arg(ARow.FieldByName(QStringLiteral("PAYMENT_ID")).Value().ToInt64())
                    .arg(ARow.FieldByName(QStringLiteral("CUSTOMER_NAME")).Value().ToString());
    });
    EXPECT_EQ(rows, QStringList {QStringLiteral("%1|Acme").arg(payment)});

    // The row template reads the joined columns and writes only the deposit's own.
    std::unique_ptr<TDBC_Record> row
        = TDBC_GlDepositsGuiHelper::CreateDepositGridRecord(*FA->GetDBC<TDBC_GlDeposits>());
    // The client column must exist in the record for the grid to show it, although it belongs to
    // another table.
    EXPECT_TRUE(row->HasField(QStringLiteral("CUSTOMER_NAME")));
    row->SetStringByName(QStringLiteral("CUSTOMER_NAME"), QStringLiteral("Other"));
    row->SetMoneyByName(QStringLiteral("DEPOSIT_AMOUNT"), Dollars(1));
    // The joined field was given a value just before, so its absence from the INSERT is a real
    // exclusion and not due to an empty field.
    EXPECT_FALSE(row->CreateInsertSQL().contains(QStringLiteral("CUSTOMER_NAME")));
    EXPECT_TRUE(row->CreateInsertSQL().contains(QStringLiteral("DEPOSIT_AMOUNT")));

    TSQL_SelectQueryBuilder byPayment;
    TDBC_GlDepositsGuiHelper::BuildDepositSelectByPaymentIDs(*FA->GetDBC<TDBC_GlDeposits>(), byPayment, nullptr);
    // Passing null for the ids leaves just the condition on deleted rows, so every live deposit is
    // selected.
    EXPECT_EQ(byPayment.WhereSQL, QStringLiteral("([GL_DEPOSITS].[DEPOSIT_DELETED]=0)"));
    EXPECT_EQ(byPayment.OrderBySQL, QStringLiteral("[DEPOSIT_ID] ASC"));
    EXPECT_EQ(
        TDBC_GlPaymentsGuiHelper::BuildPaymentCount({}).WhereSQL, QStringLiteral("([GL_PAYMENTS].[P_DELETED]=0)"));
}

TEST_F(BillingDatabase, BillingCategoriesAreWrittenAuditedAndFoundByName)
{
    TDBC_GlBillingCategories &categories = *FA->GetDBC<TDBC_GlBillingCategories>();
    std::unique_ptr<TDBC_Record> row = categories.CreateDatabaseRecord();
    auto &holiday = static_cast<TDBC_GlBillingCategoryRecord &>(*row);
    // The spaces around the name are removed before it is stored, as the query below shows.
    holiday.SetBillingCategoryName(QStringLiteral("  Holiday "));
    holiday.AddBillingStatus(1);
    holiday.AddBillingStatus(2);
    // Statuses 1 and 2 are collected in one mask, whose value is then 3.
    EXPECT_EQ(holiday.GetBillingStatusMask(), 3);
    holiday.CreateNewBillingCategory(Session(), nullptr, nullptr);
    const qint64 id = holiday.GetBillingCategoryID();
    WaitForWrites();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', BC_CATEGORY_NAME, BC_BILLING_STATUS_MASK) FROM "
                                         "TT_BILLING_CATEGORIES")),
        QStringList {QStringLiteral("Holiday|3")});
    EXPECT_EQ(TDBC_GlBillingCategoryRecord::GetBillingCategoryDescription(FA, id, false, false),
        QStringLiteral("Billing category #%1: \"Holiday\"").arg(id));

    // Names match regardless of case, the ignored id keeps a category from clashing with itself,
    // and the searched name isn't trimmed. The flag is also true when nothing is found, so it
    // means that no live category bears the name; the return value must be read with it.
    struct Case {
        qint64 Ignore;
        const char *Name;
        bool Found, Deleted;
    } cases[] = {{0, "HOLIDAY", true, false}, {id, "Holiday", false, true}, {0, " Holiday", false, true}};
    for (const Case &c : cases) {
        bool deleted = false;
        EXPECT_EQ(categories.HasDuplicateBillingCategoryName(c.Ignore, QLatin1String(c.Name), deleted), c.Found)
            << c.Name;
        EXPECT_EQ(deleted, c.Deleted) << c.Name;
    }
    TDBC_GlBillingCategoryRecord::DeleteBillingCategory(FA, id, Session(), nullptr, nullptr);
    WaitForWrites();
    bool deleted = false;
    // Deleted categories still count as a match. The result is true together with the flag, which
    // lets a caller tell this case from a clash with a live one.
    EXPECT_TRUE(categories.HasDuplicateBillingCategoryName(0, QStringLiteral("holiday"), deleted));
    EXPECT_TRUE(deleted) << "only a deleted category bears the name";
    EXPECT_EQ(Codes(), (QStringList {QStringLiteral("101|19"), QStringLiteral("103|19")}));
}

// Covers the built-in template, the choice of the default for an office, the switch of the default
// with its rollback, and how children follow their parent.
TEST_F(BillingDatabase, TheSystemTemplateComesFromTheResourceAndTheDefaultFamilySwitchesAtOnce)
{
    TDBC_GlInvoiceTemplates &templates = *FA->GetDBC<TDBC_GlInvoiceTemplates>();
    // Only the first two bytes of the body are fetched. 504B is "PK", the start of a ZIP
    // container, which is what an xlsx workbook is.
    const QStringList system = QueryColumn(QStringLiteral(
        "SELECT CONCAT_WS('|', IT_NAME, COALESCE(IT_IS_DEFAULT, 0), HEX(LEFT(IT_BODY, 2))) FROM GL_INVOICE_TEMPLATES"));
    // Both workstations may have added the template, so the test asks for at least one row and
    // looks at the first.
    ASSERT_FALSE(system.isEmpty());
    EXPECT_EQ(system.first(), QStringLiteral("Default Invoice Template|0|504B")) << "an unflagged workbook";
    EXPECT_TRUE(TDBC_GlInvoiceTemplates::GetSystemInvoiceTemplateBody().ToByteArray().contains("xl/workbook.xml"));
    EXPECT_TRUE(Codes().isEmpty()) << "the system template is not audited";

    // Office 0 and parent 0 stand for none, which makes a template that is valid for all offices
    // and heads its own family.
    const auto make = [&](const QString &AName, qint64 AOffice, qint64 AParent) {
        std::unique_ptr<TDBC_Record> row = templates.CreateDatabaseRecord();
        auto &record = static_cast<TDBC_GlInvoiceTemplateRecord &>(*row);
        record.SetTemplateName(AName);
        record.SetOfficeID(AOffice);
        record.SetParentInvoiceTemplateID(AParent);
        record.CreateNewInvoiceTemplate(Session(), nullptr, nullptr);
        return record.GetTemplateID();
    };
    const qint64 a = make(QStringLiteral("Standard"), 0, 0);
    const qint64 b = make(QStringLiteral("Modern"), 0, 0);
    // A child has the parent's name but belongs to one office, here office 5.
    const qint64 bChild = make(QStringLiteral("Modern"), 5, b);
    // Limited to the three templates made here, so the system template doesn't appear in the
    // comparison.
    const auto flags = [&] {
        return QueryColumn(QStringLiteral("SELECT CONCAT(IT_ID, ':', COALESCE(IT_IS_DEFAULT, 0)) FROM "
                                          "GL_INVOICE_TEMPLATES WHERE IT_ID IN (%1, %2, %3) ORDER BY IT_ID")
                               .arg(a)
                               .arg(b)
                               .arg(bChild));
    };
    // The change is made on a copy of the cached record, so the cached one isn't altered before
    // the database write has succeeded.
    CopyOfCachedRecord<TDBC_GlInvoiceTemplateRecord>(templates, b)->MakeDefault(Session(), nullptr, nullptr);
    EXPECT_EQ(templates.GetDefaultInvoiceTemplateID(5), bChild) << "the office's copy of the default wins";
    // Office 7 has no child of its own in the default family and therefore gets the parent.
    EXPECT_EQ(templates.GetDefaultInvoiceTemplateID(7), b);

    // A failure while the flags move leaves both the rows and the cache as they were.
    const QStringList before = flags();
    // Fails at the first step reported, whatever its name.
    SetGlStepHook([](const QString &) { throw Exception(QStringLiteral("injected")); });
    // MakeDefault throws on the calling thread even with a null worker, so the exception can be
    // expected directly.
    EXPECT_THROW(
        CopyOfCachedRecord<TDBC_GlInvoiceTemplateRecord>(templates, a)->MakeDefault(Session(), nullptr, nullptr),
        Exception);
    SetGlStepHook({});
    EXPECT_EQ(flags(), before);
    EXPECT_EQ(templates.GetDefaultInvoiceTemplateID(0), b);

    CopyOfCachedRecord<TDBC_GlInvoiceTemplateRecord>(templates, a)->MakeDefault(Session(), nullptr, nullptr);
    EXPECT_EQ(flags(),
        (QStringList {
            QStringLiteral("%1:1").arg(a), QStringLiteral("%1:0").arg(b), QStringLiteral("%1:0").arg(bChild)}));
    // Template a has no child for office 5, so that office falls back to a and no longer to its
    // copy of b.
    EXPECT_EQ(templates.GetDefaultInvoiceTemplateID(5), a);
    // FB learns of the change by polling, so the test repeats the check until FB has caught up.
    EXPECT_TRUE(PollUntil(*FB, [&] {
        return FB->GetDBC<TDBC_GlInvoiceTemplates>()->GetDefaultInvoiceTemplateID(0) == a;
    })) << "a second workstation follows";

    // Renaming the parent renames its child; deleting it deletes the child.
    std::unique_ptr<TDBC_GlInvoiceTemplateRecord> modern
        = CopyOfCachedRecord<TDBC_GlInvoiceTemplateRecord>(templates, b);
    modern->SetTemplateName(QStringLiteral("Classic"));
    modern->UpdateInvoiceTemplate(Session(), nullptr, nullptr);
    // The child is read from the cache straight after the call, without a wait, so the rename must
    // reach it before UpdateInvoiceTemplate returns.
    EXPECT_EQ(templates.GetRecordIntf(bChild)->GetTemplateName(), QStringLiteral("Classic"));
    bool deleted = false;
    EXPECT_TRUE(templates.HasDuplicateInvoiceTemplateName(0, QStringLiteral("classic"), deleted));
    TDBC_GlInvoiceTemplateRecord::DeleteInvoiceTemplate(FA, b, Session(), nullptr, nullptr);
    EXPECT_TRUE(templates.GetRecordIntf(bChild)->GetDeletedValue());
    WaitForWrites();
    // The child's deletion has an audit text of its own that gives the parent's deletion as the
    // reason.
    EXPECT_TRUE(Actions().join(QLatin1Char(' ')).contains(QStringLiteral("by deleting the parent invoice template")));
}

// Repeats billing work on tables of schema version 178, where the code must manage without columns
// added later.
class BillingDatabaseAt178 : public BillingDatabase
{
protected:
    int TablesVersion() const override { return 178; }
    QStringList Tables() const override
    {
        // The tables for invoice templates and billing categories are left out at this version.
        return {QStringLiteral("TT_ACTIONS"), QStringLiteral("GL_INVOICES2"), QStringLiteral("GL_PAYMENTS"),
            QStringLiteral("GL_DEPOSITS"), QStringLiteral("GL_ACCOUNTS"), QStringLiteral("TT_WORK_TIME"),
            QStringLiteral("TT_CUSTOMERS")};
    }
};

TEST_F(BillingDatabaseAt178, OlderSchemasLackTheLaterColumns)
{
    const qint64 id = NewInvoice(Dollars(10));
    std::unique_ptr<TDBC_GlInvoiceRecord> invoice = FA->GetDBC<TDBC_GlInvoices>()->ReadInvoice(id);
    // Setting a field whose column is missing is ignored without an error, and reading it gives
    // the empty or zero value. The pairs of calls below check the same rule for items and
    // payments.
    invoice->SetInvoiceNumber(QStringLiteral("A-1"));
    EXPECT_EQ(invoice->GetInvoiceNumber(), QString());
    EXPECT_EQ(invoice->GetInvoiceTemplateID(), 0);
    // There is no column to write the template to, so the point is that the call returns without
    // throwing.
    invoice->ChangeInvoiceTemplate(4, Session(), nullptr, nullptr);
    EXPECT_FALSE(invoice->GetPublishedForClientPortal());
    std::unique_ptr<TDBC_GlInvoiceItemRecord> item = TDBC_GlInvoiceItemRecord::Create(FA);
    EXPECT_FALSE(item->HasReferralCreditColumn());
    item->SetReferralCreditID(3);
    EXPECT_EQ(item->GetReferralCreditID(), 0);
    std::unique_ptr<TDBC_GlPaymentRecord> payment = FA->GetDBC<TDBC_GlPayments>()->NewPayment();
    payment->SetAppliedDeposit(4, Dollars(3));
    EXPECT_EQ(payment->GetAppliedDepositID(), 0);
    EXPECT_FALSE(payment->IsDepositApplied());

    // The core flow has to work without those columns: the payment is stored and the invoice of 10
    // becomes fully paid.
    const qint64 paid = P::CreatePayment(FA, Session(), nullptr, Paying({{id, Dollars(10)}}, psPaidInFull));
    EXPECT_GT(paid, 0);
    EXPECT_EQ(InvoiceState(id), QStringLiteral("10.0000|4|0"));
    // A missing column named in the SELECT would make the server reject the whole query, so the
    // builders must leave it out.
    EXPECT_FALSE(TDBC_GlPaymentsGuiHelper::GetPaymentGridSelectSQL(*FA->GetDBC<TDBC_GlPayments>())
                     .contains(QStringLiteral("P_APPLIED_DEPOSIT_ID")));
    EXPECT_FALSE(TDBC_GlDepositsGuiHelper::GetDepositSelectSQL(*FA->GetDBC<TDBC_GlDeposits>())
                     .contains(QStringLiteral("DEPOSIT_PAYMENTS")));
}

// At version 169 invoice items are still rows of GL_INVOICE_ITEMS and not a stream inside the
// invoice.
class BillingDatabaseAt169 : public BillingDatabase
{
protected:
    int TablesVersion() const override { return 169; }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_ACTIONS"), QStringLiteral("GL_INVOICES2"), QStringLiteral("GL_INVOICE_ITEMS"),
            QStringLiteral("TT_WORK_TIME"), QStringLiteral("GL_ACCOUNTS")};
    }
};

TEST_F(BillingDatabaseAt169, TheUpgradeMovesOldItemRowsIntoTheItemStream)
{
    // Rate 1250000 is 125 and quantity 20000 is 2, so the migrated item must come to 250.
    Exec(QStringLiteral("INSERT INTO GL_INVOICE_ITEMS (II_ID, I_ID, A_ID, II_YEAR, II_COMMENTS, II_RATE, II_QTY) "
                        "VALUES (7, 3, 11, 2024, 'Bookkeeping', 1250000, 20000)"));
    Variant items;
    GetMigratedInvoiceItems(*FA, items, 3);
    ASSERT_TRUE(items.IsByteArray());
    TDBC_GlInvoiceItemTable table(FA);
    table.LoadFromVariant(items);
    ASSERT_EQ(table.GetCount(), 1);
    // The item is looked up by its old II_ID, which the migration has to carry over.
    auto *item = static_cast<TDBC_GlInvoiceItemRecord *>(table.FindRecordByEntityID(7));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetAccountID(), 11);
    EXPECT_EQ(item->GetBillingDescription(), QStringLiteral("Bookkeeping"));
    EXPECT_EQ(item->GetAmount(), Dollars(250));
    EXPECT_EQ(item->GetYear(), 2024);
    EXPECT_FALSE(item->HasReferralCreditColumn());
    // Pins the first bytes of the stream, so a change to the layout that the upgrade writes is
    // noticed even if the current reader could load it.
    EXPECT_EQ(items.ToByteArray().left(6).toHex(), QByteArray("07fcfbfa0100"));
}

/// Projects from templates that bill: the templates, clients and offices the invoice is made from.
class BillingProjectDatabase : public BillingDatabase
{
protected:
    void RegisterRecords() override
    {
        BillingDatabase::RegisterRecords();
        TDBC_Factory::RegisterClass<TDBC_ProjectTemplates>();
        TDBC_Factory::RegisterClass<TDBC_Customers>();
        TDBC_Factory::RegisterClass<TDBC_Offices>();
    }
    // Extends the base list, so the billing tables stay available next to the two added here.
    QStringList Tables() const override
    {
        return BillingDatabase::Tables()
            + QStringList {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_COMPANIES")};
    }
    void PrepareTables() override
    {
        // Template 1 has an account and a cost of 150; template 2 has no account and serves as the
        // case that must not bill.
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, "
                            "TICKET_DEFAULT_INVOICE_ITEM_ACCOUNT, TICKET_DEFAULT_INVOICE_ITEM_COST) VALUES "
                            "(1, 'Annual review', 11, 1500000), (2, 'Payroll', NULL, 0)"));
        Exec(QStringLiteral("INSERT INTO GL_ACCOUNTS (A_ID, A_NAME, A_TYPE, A_BILLING_DESCRIPTION) VALUES "
                            "(11, 'Review', 1, 'Annual review fee')"));
        // This office is marked as the default for invoices, and the client below is stored
        // without an office. Together they lead to the fallback checked in the test.
        Exec(QStringLiteral("INSERT INTO TT_COMPANIES (CO_ID, CO_NAME, CO_DEFAULT_INVOICE) VALUES (3, 'Main', 1)"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME) VALUES (5, 'Acme')"));
    }
};

TEST_F(BillingProjectDatabase, AProjectFromABillingTemplateGetsADraftInvoice)
{
    // Template 2 has no account, and the next call uses template 1 but client 0. Each lacks just
    // one condition, so either one must be enough to prevent the invoice.
    TDBC_GlInvoiceRecord::CreateInvoiceOnCreateProject(FA, 40, 2, 5, 2024, 1, 2, 0, 0, Session(), nullptr, nullptr);
    TDBC_GlInvoiceRecord::CreateInvoiceOnCreateProject(FA, 40, 1, 0, 2024, 1, 2, 0, 0, Session(), nullptr, nullptr);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM GL_INVOICES2")), QStringList {QStringLiteral("0")})
        << "no account or no client: no invoice";

    TDBC_GlInvoiceRecord::CreateInvoiceOnCreateProject(FA, 40, 1, 5, 2024, 1, 2, 0, 0, Session(), nullptr, nullptr);
    WaitForWrites();
    const QStringList ids = QueryColumn(QStringLiteral("SELECT INVOICE_ID FROM GL_INVOICES2"));
    ASSERT_EQ(ids.size(), 1);
    std::unique_ptr<TDBC_GlInvoiceRecord> invoice
        = FA->GetDBC<TDBC_GlInvoices>()->ReadInvoice(ids.first().toLongLong());
    EXPECT_EQ(invoice->GetInvoiceStatus(), isDraft);
    EXPECT_EQ(invoice->GetOfficeID(), 3) << "the client has no office: the default invoice office";
    // The template's cost of 1500000 is 150 and becomes the total of the single item.
    EXPECT_EQ(invoice->GetTotalAmount(), Dollars(150));
    std::unique_ptr<TDBC_GlInvoiceItemRecord> item
        = TDBC_GlInvoiceItemTable::GetInvoiceItemRecord(FA, invoice->GetInvoiceItemTableVariant(), 1);
    ASSERT_TRUE(item);
    // The description comes from the account and not from the template's name, which appears only
    // in the comment.
    EXPECT_EQ(item->GetBillingDescription(), QStringLiteral("Annual review fee"));
    EXPECT_EQ(item->GetComments().PlainText, QStringLiteral("Auto-created from project template \"Annual review\""));
    const QStringList infos = QueryColumn(QStringLiteral("SELECT ACTION_INFO FROM TT_ACTIONS ORDER BY ACTION_ID"));
    ASSERT_EQ(infos.size(), 2);
    // The item's record is written before the invoice's, so the second text is the invoice's own.
    EXPECT_TRUE(infos[1].contains(QStringLiteral("automatically upon creating"))) << infos[1].toStdString();
}

} // namespace
