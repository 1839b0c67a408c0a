// Work time against the real server: entries created, billed on an invoice, taken off it and deleted with
// their invoice items, each change in one transaction with its audit record posted only after the commit.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "foundation/text/CommonRoutines.h"
#include "records/billing/BillingRecordsRegistration.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlInvoiceTemplates.h"
#include "records/billing/ClassDBC_GlInvoices.h"
#include "records/billing/ClassDBC_GlWorkTime.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "security/ClassDBC_UserActions.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace bcv;
using namespace bcv::test;

namespace {

using W = TDBC_GlWorkTimeRecord;

// Entry and Codes query the tables directly, while Item reads the invoice and unpacks the item
// table stored inside it. Tests have to call WaitForWrites before these helpers, because writes
// and audit records may still be on background threads.
class GlWorkTimeDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterBillingRecords(); }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_ACTIONS"), QStringLiteral("GL_INVOICES2"), QStringLiteral("GL_PAYMENTS"),
            QStringLiteral("GL_DEPOSITS"), QStringLiteral("GL_INVOICE_TEMPLATES"), QStringLiteral("GL_ACCOUNTS"),
            QStringLiteral("TT_WORK_TIME"), QStringLiteral("TT_CUSTOMERS"), QStringLiteral("TT_BILLING_CATEGORIES")};
    }
    void SetUp() override
    {
        RecordsDatabase::SetUp();
        // Template work started by the base set-up on either workstation has to finish before a
        // test body runs.
        for (TDBC_Factory *workstation : {FA, FB})
            workstation->GetDBC<TDBC_GlInvoiceTemplates>()->ThreadPool()->WaitForThreads();
    }
    void TearDown() override
    {
        // The hook is not tied to a factory, so one left behind by a test that stopped early would
        // throw inside the next test. It goes before the base class tears down.
        SetGlStepHook({});
        RecordsDatabase::TearDown();
    }
    void WaitForWrites() override
    {
        // Either workstation may have writes queued, so both pools of both factories are drained
        // before the base class waits for the rest.
        for (TDBC_Factory *workstation : {FA, FB}) {
            workstation->GetDBC<TDBC_GlWorkTime>()->ThreadPool()->WaitForThreads();
            workstation->GetDBC<TDBC_GlInvoices>()->ThreadPool()->WaitForThreads();
        }
        RecordsDatabase::WaitForWrites();
    }

    /// A billable 90-minute entry of user 7 for client 5 on 2024-03-05.
    qint64 NewEntry()
    {
        // The defaults have to come first: they set the status to non-billable and would overwrite
        // the values set after them.
        return W::CreateNewWorkTime(FA, Session(), nullptr, nullptr, [](W &AEntry) {
            AEntry.SetAllValuesToDefault();
            AEntry.SetOwnerID(7);
            AEntry.SetCustomerEntityType(5);
            AEntry.SetBillingStatus(bsBillable);
            AEntry.SetDurationInMinutes(90);
            AEntry.SetDate(QDateToDateTime(QDate(2024, 3, 5)));
        });
    }
    /// A stored invoice of client 5 in the status holding one item billing the entry; answers the ids.
    std::pair<qint64, qint64> BillOnNewInvoice(qint64 AWorkTimeID, TGlInvoiceStatus AStatus)
    {
        // The link is kept on both sides: the item carries the work time id, and the entry's row
        // carries the invoice and item ids. So the item is made first to get its id, then packed
        // into the invoice, and the entry is linked last, once the invoice is stored.
        std::unique_ptr<TDBC_GlInvoiceRecord> invoice = FA->GetDBC<TDBC_GlInvoices>()->NewInvoice();
        invoice->SetCustomerID(5);
        invoice->SetInvoiceStatus(AStatus);
        TDBC_GlInvoiceItemTable items(FA);
        const qint64 item
            = items
                  .AddWorkTimeInvoiceItem(*invoice, AWorkTimeID, 0, Currency::FromInt(100), 90, 0, 2024, 1, 3, 0,
                      QStringLiteral("Review"), QString(), Variant::Null(), Session(), nullptr, nullptr)
                  ->GetInvoiceItemID();
        invoice->SetInvoiceItemTableVariant(items.SaveToVariant());
        invoice->CreateNewInvoice(QString(), Session(), nullptr, nullptr);
        W::AddToInvoice(FA, AWorkTimeID, invoice->GetInvoiceID(), item, false, Currency::FromInt(100), 0, Session(),
            nullptr, nullptr);
        WaitForWrites();
        return {invoice->GetInvoiceID(), item};
    }
    /// "status|invoice|item|deleted" of the entry.
    QString Entry(qint64 AID) const
    {
        // CONCAT_WS skips NULL arguments, so without COALESCE an unbilled entry would read "0|0"
        // instead of "0|-|-|0" and the columns could not be told apart. An id without a row gives
        // an empty text.
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', WT_BILLING_STATUS, COALESCE(I_ID, '-'), "
                                          "COALESCE(II_ID, '-'), WT_DELETED) FROM TT_WORK_TIME WHERE WT_ID=%1")
                               .arg(AID))
            .value(0);
    }
    /// "deleted|work time" of the invoice's item as stored.
    QString Item(qint64 AInvoiceID, qint64 AItemID) const
    {
        std::unique_ptr<TDBC_GlInvoiceRecord> invoice = FA->GetDBC<TDBC_GlInvoices>()->ReadInvoice(AInvoiceID);
        TDBC_GlInvoiceItemTable items(FA);
        items.LoadFromVariant(invoice->GetInvoiceItemTableVariant());
        // Items flagged as deleted are still found here, which lets the tests tell "1|id" from an
        // item that is gone, for which the answer is empty.
        auto *item = static_cast<TDBC_GlInvoiceItemRecord *>(items.FindRecordByEntityID(AItemID));
        return item ? QStringLiteral("%1|%2").arg(int(item->IsDeleted())).arg(item->GetWorkTimeID()) : QString();
    }
    /// The audit codes of the work time and the invoice items, in order.
    QStringList Codes() const
    {
        // Sorting by ACTION_ID makes the order of the records part of what the tests compare.
        return QueryColumn(QStringLiteral("SELECT CONCAT(ACTION_TYPE, '|', ACTION_ENTITY_TYPE) FROM TT_ACTIONS "
                                          "WHERE ACTION_ENTITY_TYPE IN (12, 23) ORDER BY ACTION_ID"));
    }
};

TEST_F(GlWorkTimeDatabase, AnEntryIsBilledTakenOffAndItsItemDeletedFromTheDraft)
{
    const qint64 id = NewEntry();
    ASSERT_GT(id, 0);
    const auto [invoice, item] = BillOnNewInvoice(id, isDraft);
    EXPECT_EQ(Entry(id), QStringLiteral("2|%1|%2|0").arg(invoice).arg(item));
    EXPECT_EQ(Item(invoice, item), QStringLiteral("0|%1").arg(id));

    // Read through the second workstation, which took no part in the writes.
    std::unique_ptr<W> seen = FB->GetDBC<TDBC_GlWorkTime>()->ReadWorkTime(*FB->CreateQuery(), id);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(
        seen->GetWorkTimeDescription(true, true).startsWith(QStringLiteral("billed work time #%1 accrued by ").arg(id)))
        << seen->GetWorkTimeDescription(true, true).toStdString();
    EXPECT_TRUE(seen->GetWorkTimeDescription(false, true).endsWith(QStringLiteral(" on 2024-03-05")));
    EXPECT_EQ(seen->GetBudgetedRate(), Currency::FromInt(100));

    // Taking the entry off changes both sides: the entry's row loses its invoice and item ids, and
    // the item in the draft is flagged as deleted.
    W::DeleteFromInvoice(FA, id, true, false, isDraft, false, Session(), nullptr, nullptr);
    WaitForWrites();
    EXPECT_EQ(Entry(id), QStringLiteral("0|-|-|0")) << "billable again";
    // The flagged item still names the entry, unlike an item that is detached, whose work time id
    // becomes 0.
    EXPECT_EQ(Item(invoice, item), QStringLiteral("1|%1").arg(id)) << "the draft loses the item";
    const QStringList infos = QueryColumn(
        QStringLiteral("SELECT ACTION_INFO FROM TT_ACTIONS WHERE ACTION_TYPE=109 AND ACTION_ENTITY_TYPE=12"));
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].contains(QStringLiteral("from invoice #%1").arg(invoice), Qt::CaseInsensitive))
        << infos[0].toStdString();

    // The first call gets an empty id list and must add no owner. The second gets two entries,
    // both of user 7, and the list still holds a single 7.
    TStdUniqueIdList owners(4, true);
    TStdUniqueIdList ids(4, true);
    W::TryAddWorkTimeOwnerIDs(FA, ids, &owners);
    ids.TryAdd(id);
    ids.TryAdd(NewEntry());
    W::TryAddWorkTimeOwnerIDs(FA, ids, &owners);
    EXPECT_EQ(owners.GetListOfIDs(QStringLiteral(",")), QStringLiteral("7")) << "each owner once";
    EXPECT_EQ(W::GetWorkTimeOwnerID(FA, id), 7);

    // Taken off already: nothing more happens.
    W::DeleteFromInvoice(FA, id, true, false, isDraft, false, Session(), nullptr, nullptr);
    WaitForWrites();
    // In order: the entry is created, the invoice item is created, the entry is billed, the entry
    // is taken off, the item is deleted, and the second entry is created. The repeated
    // DeleteFromInvoice leaves no record.
    EXPECT_EQ(Codes(),
        (QStringList {QStringLiteral("101|12"), QStringLiteral("101|23"), QStringLiteral("218|12"),
            QStringLiteral("109|12"), QStringLiteral("229|23"), QStringLiteral("101|12")}));
}

TEST_F(GlWorkTimeDatabase, DeletingAnEntryDeletesItsItemOnlyFromALiveDraft)
{
    // Only the last case, a draft not passed as deleted, flags the item. In the other two the item
    // stays on the invoice and loses its work time id.
    struct Case {
        TGlInvoiceStatus Status;
        bool InvoiceDeleted;
        bool ItemDeleted; // else the item stays, detached from the entry
    } cases[] = {{isIssued, false, false}, {isDraft, true, false}, {isDraft, false, true}};
    for (const Case &c : cases) {
        const qint64 id = NewEntry();
        const auto [invoice, item] = BillOnNewInvoice(id, c.Status);
        // The outcome follows the status and deleted flag passed in. In the second case the stored
        // invoice was never deleted; only the argument says so.
        W::DeleteWorkTimeItem(FA, id, true, c.Status, c.InvoiceDeleted, Session(), nullptr, nullptr);
        WaitForWrites();
        EXPECT_EQ(Entry(id), QStringLiteral("2|%1|%2|1").arg(invoice).arg(item)) << "the billing columns stay";
        // A detached item reads "0|0" and a deleted one "1|id", so the work time id is kept only
        // where the item itself goes.
        EXPECT_EQ(Item(invoice, item), QStringLiteral("%1|%2").arg(int(c.ItemDeleted)).arg(c.ItemDeleted ? id : 0))
            << c.Status << c.InvoiceDeleted;
    }
    // The cases share one database and their audit records add up, so the first row belongs to the
    // earliest detaching, that of the issued invoice. Its text says *DELETED* because the entry
    // already counts as deleted when the text is built.
    const QStringList infos = QueryColumn(QStringLiteral(
        "SELECT ACTION_INFO FROM TT_ACTIONS WHERE ACTION_TYPE=102 AND ACTION_ENTITY_TYPE=8 ORDER BY ACTION_ID"));
    ASSERT_GE(infos.size(), 1);
    EXPECT_TRUE(infos[0].contains(QStringLiteral("by detaching *DELETED* billed work time #")))
        << infos[0].toStdString();
}

TEST_F(GlWorkTimeDatabase, AFailedWriteLeavesEntryAndInvoiceAsTheyWereAndPostsNothing)
{
    const qint64 id = NewEntry();
    const auto [invoice, item] = BillOnNewInvoice(id, isDraft);
    const QStringList before = Codes();
    // The failure is injected once at the entry's step and once at the item's. Either way both
    // sides must keep pointing at each other, which only holds if the two changes are undone
    // together.
    for (const char *step : {"take work time off invoice", "delete invoice item"}) {
        // The lambda copies the pointer, not the text. That is enough because string literals live
        // as long as the program.
        SetGlStepHook([step](const QString &AStep) {
            if (AStep == QLatin1String(step))
                throw Exception(QStringLiteral("injected"));
        });
        EXPECT_THROW(W::DeleteFromInvoice(FA, id, true, false, isDraft, false, Session(), nullptr, nullptr), Exception)
            << step;
        // Waiting matters after a failure too: an audit record posted by mistake could otherwise
        // arrive after the comparison and go unnoticed.
        WaitForWrites();
        EXPECT_EQ(Entry(id), QStringLiteral("2|%1|%2|0").arg(invoice).arg(item)) << step;
        EXPECT_EQ(Item(invoice, item), QStringLiteral("0|%1").arg(id)) << step;
        EXPECT_EQ(Codes(), before) << "no audit record of a write that failed";
    }
    // With the hook gone, the calls below must do nothing because of the id alone, not because a
    // step was interrupted.
    SetGlStepHook({});
    W::DeleteWorkTimeItem(FA, 0, false, isDraft, false, Session(), nullptr, nullptr);
    W::DeleteFromInvoice(FA, 0, true, true, isDraft, false, Session(), nullptr, nullptr);
    WaitForWrites();
    EXPECT_EQ(Codes(), before) << "id 0 does nothing";
}

TEST_F(GlWorkTimeDatabase, AccessorsAndTexts)
{
    // The controller hands out an owning pointer to a base record, so ownership is released and
    // taken over again under the work time type.
    std::unique_ptr<W> entry(static_cast<W *>(FA->GetDBC<TDBC_GlWorkTime>()->CreateDatabaseRecord().release()));
    EXPECT_EQ(entry->GetBillingStatus(), bsBillable) << "a new record is not reset to the defaults";
    entry->SetAllValuesToDefault();
    EXPECT_EQ(entry->GetBillingStatus(), bsNonBillable);
    EXPECT_EQ(entry->GetEntityType(), wteUnassigned);
    EXPECT_EQ(entry->GetWorkTimeFormCaption(), QStringLiteral("Create Work Time"));

    // Raw quantities are ten-thousandths of an hour, so minutes are raw * 60 / 10000. 15000 is 1.5
    // hours or 90 minutes. Halves go to the even minute: 250 is 1.5 and gives 2, 750 is 4.5 and
    // gives 4, -250 gives -2.
    struct Qty {
        qint64 Raw, Minutes;
    } quantities[] = {{15000, 90}, {250, 2}, {750, 4}, {-250, -2}, {1, 0}};
    for (const Qty &c : quantities) {
        entry->SetDurationInQty(Currency::FromRaw(c.Raw));
        EXPECT_EQ(entry->GetDurationInMinutes(), c.Minutes) << c.Raw;
    }
    EXPECT_EQ(W::ConvertDurationToQuantity(90), Currency::FromRaw(15000));
    // One minute is 0.016667 hours, or 166.67 raw, which rounds to 167. Going to a quantity and
    // back therefore still gives one minute.
    EXPECT_EQ(W::ConvertDurationToQuantity(1), Currency::FromRaw(167));

    entry->SetTaskTemplateID(8);
    entry->SetProjectTemplateID(9);
    // Id 0 is stored as Null, not as a zero.
    entry->SetTaskEntityType(0);
    EXPECT_EQ(entry->GetValueByName(QStringLiteral("TASK_ID")).IsNull(), true);
    entry->SetTaskEntityType(3);
    entry->SetCustomerEntityType(5);
    EXPECT_EQ(entry->GetTaskID(), 3) << "the task stays";
    // Unassigning clears client and task but leaves the templates: 8 + 9 = 17.
    entry->SetUnassignedEntityType();
    EXPECT_EQ(entry->GetCustomerID() + entry->GetTaskID(), 0);
    EXPECT_EQ(entry->GetTaskTemplateID() + entry->GetProjectTemplateID(), 17);

    // Only the whole day is kept; the .75, six in the evening, is dropped.
    entry->SetDate(45000.75);
    EXPECT_EQ(entry->GetDate(), 45000);
    entry->SetBeginTimeLocal(0);
    EXPECT_TRUE(entry->GetValueByName(QStringLiteral("WT_BEGIN_TIMESTAMP_UTC")).IsNull());
    const TDateTime local = QDateToDateTime(QDate(2024, 3, 5)) + 0.5;
    // The value is stored in UTC and converted back, so it is compared with a tolerance of 1e-8
    // days, just under a millisecond.
    entry->SetBeginTimeLocal(local);
    EXPECT_NEAR(entry->GetBeginTimeLocal(), local, 1e-8);
    EXPECT_TRUE(entry->HasDurationOnly() == false);

    const TDateTime day = QDateToDateTime(QDate(2024, 3, 5));
    // An end of 0 means no period, so the begin time is left out of the text as well. 90 minutes
    // are 0.0625 days, which makes 0.5625 below the end of a period starting at noon.
    EXPECT_EQ(W::GetDurationText(FA, 90, day, day + 0.5, 0), DurationToText(true, 90.0 / 1440) + " on 2024-03-05");
    EXPECT_TRUE(W::GetDurationText(FA, 90, day, day + 0.5, day + 0.5625)
                    .endsWith(QStringLiteral(" on 2024-03-05 (from 2024-03-05 12:00 till 2024-03-05 13:30)")));

    entry->SetDefaultPeriodAndDuration();
    EXPECT_EQ(entry->GetDurationInMinutes(), 60);
    EXPECT_NEAR(entry->GetEndTimeLocal() - entry->GetBeginTimeLocal(), 1.0 / 24, 1e-8);

    // No entry has this id; both lookups answer with a neutral value and do not throw.
    EXPECT_EQ(W::GetWorkTimeOwnerID(FA, 12345), 0);
    EXPECT_EQ(W::GetWorkTimeDescription(FA, 12345, false, true), QStringLiteral("New Work Time"));

    QString error;
    // Writing by column name gets past the typed setter, so the bad value is noticed only on
    // reading. If nothing were thrown, error would stay empty and the comparison would fail.
    entry->SetValueByName(QStringLiteral("WT_BILLING_STATUS"), Variant(qint32(5)));
    try {
        entry->GetBillingStatus();
    } catch (const Exception &e) {
        error = e.Message();
    }
    EXPECT_EQ(error, QStringLiteral("Invalid work time billing status value: 5"));

    TStringObjectList filters;
    TGlWorkTimeEntityTypeFilterHelper::FillStrings(filters);
    ASSERT_EQ(filters.size(), 6);
    EXPECT_EQ(filters.first().first, QStringLiteral("Assigned to a client"));
    // Unlike the billing status above, this conversion answers with a filter and raises no
    // exception.
    EXPECT_EQ(TGlWorkTimeEntityTypeFilterHelper::FromInt(7), wfefAll);
}

} // namespace
