// The note and client counters and list loads of the notes and clients grids against the real server:
// live notes counted per link, the notes grid's rows through its filters, a client's live and deleted
// associates, and the cached clients a clients grid loads through its status and master filters.
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/customfields/ClassDBC_CustomersGuiHelper.h"
#include "gui/customfields/ClassDBC_NotesGuiHelper.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Takes one delivered value from any thread.
class TValueCatcher
{
public:
    // Only stores the value; Wait() finds it by polling. A second delivery would replace the
    // first.
    void Take(const Variant &AValue)
    {
        const std::lock_guard<std::mutex> lock(FLock);
        FValue = AValue;
    }
    // The consumer is bound to this object, so the catcher has to stay alive until the value has
    // been delivered.
    TDBC_ValueConsumer Consumer() { return TDBC_ValueConsumer(this, &TValueCatcher::Take); }
    /// The value once it arrived (Null after 15 s).
    Variant Wait()
    {
        // Events keep running during the wait, so a value handed over through the event loop can
        // arrive. The lock is held only inside each check: Take() may run on this same thread, and
        // std::mutex cannot be locked twice by one thread.
        RunEventLoopUntil(
            [this] {
                const std::lock_guard<std::mutex> lock(FLock);
                return FValue.has_value();
            },
            15000);
        const std::lock_guard<std::mutex> lock(FLock);
        return FValue.value_or(Variant::Null());
    }

private:
    std::mutex FLock;
    // Empty until Take() has run, which is how the wait tells a delivered Null from no delivery.
    // The caller of Wait() gets Null in both cases.
    std::optional<Variant> FValue;
};

/// The field of every loaded row, sorted, once the load has finished.
class TLoadCatcher
{
public:
    explicit TLoadCatcher(const QString &AFieldName) : FFieldName(AFieldName) { }
    // Uses no lock, unlike TValueCatcher, so the listener has to be called on the thread that runs
    // Wait().
    void Handle(const TDBC_MonitorTransaction &AMt)
    {
        // Items that come without a record are passed over, and other transaction types have no
        // effect.
        if (AMt.TransactionType == ttLoadItem && AMt.DatabaseRecord)
            FRows << AMt.DatabaseRecord->GetValueByName(FFieldName).ToString();
        else if (AMt.TransactionType == ttLoadFinish)
            FFinished = true;
    }
    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &TLoadCatcher::Handle); }
    QStringList Wait()
    {
        // A timeout is recorded as a failure, but the rows gathered so far are still returned, so
        // the caller's comparison shows what was missing. Sorting makes the result independent of
        // the load order.
        EXPECT_TRUE(RunEventLoopUntil([this] { return FFinished; }, 15000));
        FRows.sort();
        return FRows;
    }

private:
    QString FFieldName;
    QStringList FRows;
    bool FFinished = false;
};

class NoteCountersDb : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterNoteRecords(); }
    QStringList Tables() const override { return {QStringLiteral("TT_ACTIONS")}; }
    // The notes have a thread pool of their own. It is drained before the base class waits,
    // because the tests write through FA and count through FB, which sees a note only once it is
    // stored.
    void WaitForWrites() override
    {
        FA->GetDBC<TDBC_Notes>()->ThreadPool()->WaitForThreads();
        RecordsDatabase::WaitForWrites();
    }

    /// A live (or deleted) note with the text and the link set by ALink.
    void AddNote(const QString &AText, const std::function<void(TDBC_NoteRecord &)> &ALink, bool ADeleted = false)
    {
        // The cast holds because the notes object creates note records. ALink runs before
        // CreateNewNote, so the link is part of the row when it is first stored.
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_Notes>()->CreateDatabaseRecord();
        auto &note = static_cast<TDBC_NoteRecord &>(*row);
        note.SetNoteText(AText);
        ALink(note);
        note.CreateNewNote(Session(), nullptr, nullptr);
        // A deleted note is created first and then deleted, so its row exists and can be found by
        // the filter for deleted notes.
        if (ADeleted)
            note.DeleteNote(Session(), nullptr, nullptr);
    }
};

class ClientCountersDb : public ClientRecordsDatabase
{
protected:
    QStringList Tables() const override
    {
        // Appends to the base class's list, so the client tables stay in it.
        return ClientRecordsDatabase::Tables() << QStringLiteral("TT_CUSTOMER_ASSOCIATES");
    }
};

TEST_F(NoteCountersDb, CountersCountTheLiveNotesOfEachLink)
{
    // Eight notes are added and one is deleted, which leaves seven live. Client 5 has three notes,
    // two of them live; the last note carries a task and a project and must be counted under each.
    AddNote(QStringLiteral("client a"), [](TDBC_NoteRecord &N) { N.SetCustomerID(5); });
    AddNote(QStringLiteral("client b"), [](TDBC_NoteRecord &N) { N.SetCustomerID(5); });
    AddNote(
        QStringLiteral("client gone"), [](TDBC_NoteRecord &N) { N.SetCustomerID(5); }, true);
    AddNote(QStringLiteral("other client"), [](TDBC_NoteRecord &N) { N.SetCustomerID(6); });
    AddNote(QStringLiteral("invoice"), [](TDBC_NoteRecord &N) { N.SetInvoiceID(31); });
    AddNote(QStringLiteral("payment"), [](TDBC_NoteRecord &N) { N.SetPaymentID(41); });
    AddNote(QStringLiteral("deposit"), [](TDBC_NoteRecord &N) { N.SetDepositID(51); });
    AddNote(QStringLiteral("task"), [](TDBC_NoteRecord &N) {
        N.SetTaskID(12);
        N.SetProjectID(22);
    });
    WaitForWrites();

    using TCounter = void (*)(TDBC_Notes *, const TBarMenuFilterView_ID *, const TDBC_ValueConsumer &);
    // The counters share one signature, so a table can run them all through the same ID view.
    const struct {
        const char *Name;
        TCounter Counter;
        qint64 ID;
        qint64 Count;
    } cases[] = {
        {"client", SendNotesCountForCustomer, 5, 2},
        {"other client", SendNotesCountForCustomer, 6, 1},
        {"invoice", SendNotesCountForInvoice, 31, 1},
        {"payment", SendNotesCountForPayment, 41, 1},
        {"deposit", SendNotesCountForDeposit, 51, 1},
        {"task", SendNotesCountForTask, 12, 1},
        {"project", SendNotesCountForProject, 22, 1},
        {"client without notes", SendNotesCountForCustomer, 99, 0},
    };
    TBarMenuFilterManager views;
    auto *id = TBarMenuFilterView_ID::AddHidden(&views);
    for (const auto &c : cases) {
        id->SetFilterValue(c.ID, TBarMenuFilterView::fceNo);
        // A new catcher for each case, so a value left from the case before cannot be taken for
        // this one's.
        TValueCatcher count;
        c.Counter(FB->GetDBC<TDBC_Notes>(), id, count.Consumer());
        EXPECT_EQ(count.Wait().ToInt64(), c.Count) << c.Name;
    }
    TValueCatcher all;
    SendNotesCountForCustomer(FB->GetDBC<TDBC_Notes>(), nullptr, all.Consumer());
    EXPECT_EQ(all.Wait().ToInt64(), 7) << "a null view counts every live note";
}

TEST_F(NoteCountersDb, TheNotesGridLoadsTheRowsOfItsFilters)
{
    AddNote(QStringLiteral("client a"), [](TDBC_NoteRecord &N) { N.SetCustomerID(5); });
    AddNote(QStringLiteral("client and task"), [](TDBC_NoteRecord &N) {
        N.SetCustomerID(5);
        N.SetTaskID(12);
    });
    AddNote(
        QStringLiteral("client gone"), [](TDBC_NoteRecord &N) { N.SetCustomerID(5); }, true);
    AddNote(QStringLiteral("other client"), [](TDBC_NoteRecord &N) { N.SetCustomerID(6); });
    WaitForWrites();

    TBarMenuFilterManager views;
    auto *deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&views);
    deleted->SetFilterValue(dnfNonDeleted, TBarMenuFilterView::fceNo);
    auto *client = TBarMenuFilterView_CustomerID::AddHidden(&views);
    client->SetFilterValue(5, TBarMenuFilterView::fceNo);
    auto *task = TBarMenuFilterView_TaskID::AddHidden(&views);
    // The filters are captured by reference, so each load uses the values they hold at that
    // moment.
    const auto load = [&](bool AWithRtf) {
        TLoadCatcher rows(QStringLiteral("NOTE_TEXT"));
        SendToListener_NotesFrame(FB->GetDBC<TDBC_Notes>(), deleted, nullptr, rows.Listener(), nullptr, client, nullptr,
            task, nullptr, nullptr, nullptr, nullptr, AWithRtf);
        return rows.Wait();
    };
    // The task filter has no value yet and restricts nothing; the deleted note and the note of
    // client 6 are left out by the other two.
    EXPECT_EQ(load(false), QStringList({"client a", "client and task"}));
    task->SetFilterValue(12, TBarMenuFilterView::fceNo);
    EXPECT_EQ(load(true), QStringList({"client and task"}));
    // The task goes back to 0 first: with 12 still set, the deleted note, which has no task, could
    // not appear.
    task->SetFilterValue(0, TBarMenuFilterView::fceNo);
    deleted->SetFilterValue(dnfDeleted, TBarMenuFilterView::fceNo);
    EXPECT_EQ(load(false), QStringList({"client gone"}));
}

TEST_F(ClientCountersDb, AssociatesAreCountedLiveOrDeletedPerClient)
{
    const qint64 client = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("A"))}});
    const qint64 other = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("B"))}});
    // The first arg() fills all three %1 and the second fills %2. Client A gets two live
    // associates and one deleted, client B a single live one.
    Exec(QStringLiteral("INSERT INTO TT_CUSTOMER_ASSOCIATES (CUSTOMER_ID, ASSOC_NAME, ASSOC_DELETED) VALUES "
                        "(%1, 'Spouse', 0), (%1, 'Son', 0), (%1, 'Former partner', 1), (%2, 'Other', 0)")
             .arg(client)
             .arg(other));
    TBarMenuFilterManager views;
    auto *id = TBarMenuFilterView_CustomerID::AddHidden(&views);
    id->SetFilterValue(client, TBarMenuFilterView::fceNo);
    // ADeleted selects one group or the other, so client A gives 2 and 1, never the total of 3.
    const auto count = [&](bool ADeleted) {
        TValueCatcher value;
        TDBC_CustomersGuiHelper::SendCustomerAssociatesCount(&Customers(FB), id, ADeleted, value.Consumer());
        return value.Wait().ToInt64();
    };
    EXPECT_EQ(count(false), 2);
    EXPECT_EQ(count(true), 1);
    id->SetFilterValue(other, TBarMenuFilterView::fceNo);
    EXPECT_EQ(count(false), 1);
    EXPECT_EQ(count(true), 0);
}

TEST_F(ClientCountersDb, TheClientsGridLoadsTheCachedClientsOfItsFilters)
{
    const qint64 master = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Master"))}});
    NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Member"))}, {"PRIMARY_CUSTOMER_ID", Variant(master)}});
    NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Prospect"))}, {"CUSTOMER_PROSPECT", Variant(true)}});
    NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Inactive"))}, {"CUSTOMER_ACTIVE", Variant(false)}});
    // FB keeps its own set of cached clients and learns of those written through FA by polling.
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Customers(FB).GetRecordIntf(master)); }));
    QStringList all;
    // The master's arrival does not prove that the other three are there, so the unfiltered load
    // is repeated until it gives four rows. Stopping here on failure keeps the cases below from
    // running on a partial cache.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        TLoadCatcher rows(QStringLiteral("CUSTOMER_NAME"));
        TDBC_CustomersGuiHelper::SendToListener_CustomersFrame(
            &Customers(FB), nullptr, nullptr, {}, nullptr, rows.Listener());
        all = rows.Wait();
        return all.size() == 4;
    })) << all.join(QLatin1Char(',')).toStdString();

    TBarMenuFilterManager views;
    auto *status = TBarMenuFilterView_CustomerStatus::AddHidden(&views);
    auto *prospect = TBarMenuFilterView_ProspectStatus::AddHidden(&views);
    auto *masterID = TBarMenuFilterView_CustomerID::AddHidden(&views);
    // A master of 0 sets no restriction. Active clients are the first three; leaving out prospects
    // removes Prospect from them. The last case finds Member through its PRIMARY_CUSTOMER_ID.
    // Expected names are in sorted order, as Wait() returns them.
    const struct {
        const char *Name;
        TCustomerStatusFilter Status;
        TProspectStatusFilter Prospect;
        qint64 Master;
        QStringList Rows;
    } cases[] = {
        {"active", csfActive, psfAll, 0, {"Master", "Member", "Prospect"}},
        {"active clients, not prospects", csfActive, psfIsNotProspect, 0, {"Master", "Member"}},
        {"inactive", csfInactive, psfAll, 0, {"Inactive"}},
        {"live", csfNonDeleted, psfIsProspect, 0, {"Prospect"}},
        {"a master and its members", csfAll, psfAll, master, {"Master", "Member"}},
    };
    for (const auto &c : cases) {
        status->SetFilterValue(c.Status, TBarMenuFilterView::fceNo);
        prospect->SetFilterValue(c.Prospect, TBarMenuFilterView::fceNo);
        masterID->SetFilterValue(c.Master, TBarMenuFilterView::fceNo);
        TLoadCatcher rows(QStringLiteral("CUSTOMER_NAME"));
        bool finished = false;
        TDBC_CustomersGuiHelper::SendToListener_CustomersFrame(
            &Customers(FB), status, prospect, [&] { finished = true; }, masterID, rows.Listener());
        EXPECT_EQ(rows.Wait(), c.Rows) << c.Name;
        // The finish callback is separate from the listener's ttLoadFinish, so both are awaited.
        // It writes to a local of this iteration and must have run before the iteration ends.
        EXPECT_TRUE(RunEventLoopUntil([&] { return finished; }, 15000)) << c.Name;
    }
}

} // namespace
