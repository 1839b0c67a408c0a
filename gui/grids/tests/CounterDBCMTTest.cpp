// The change-log counters and the delayed event.
#include "gui/grids/ClassCounterDBCMT.h"
#include "gui/grids/ClassDelayedEvent.h"

#include "sql/rows/ClassSQL_Record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace bcv {
namespace {

// Hands hand-made change-log messages straight to the two counter classes and fires the delayed
// event, so no database is involved. NoteRow builds the row, Deliver wraps it in a transaction for
// HandleDBCMT, and CounterProbe collects the counts shown and the recounts asked for. The
// launchers here only record the request, so a recount never brings a new number back. The
// delayed-event tests run the Qt event loop through WaitUntil, because the calls they wait for
// arrive while it runs.
std::unique_ptr<TSQL_Record> NoteRow(qint64 AID, const Variant &AProjectID)
{
    auto row = std::make_unique<TSQL_Record>(nullptr, "TT_NOTES", "NOTE_ID", AID, QString(), false, 2);
    row->AddField("NOTE_TICKET_ID", ftLargeint, AProjectID);
    return row;
}

// A null row is accepted and gives identity 0. AEntity changes only the entity type of the
// message, so a note row can be sent as if it belonged to another type.
void Deliver(TCounterDBCMT &ACounter, TDBC_TransactionType AType, TSQL_Record *ARow, TDBC_EntityType AEntity = etNote)
{
    TDBC_MonitorTransaction mt;
    mt.Init(AEntity, ARow ? ARow->GetIdentityValue() : 0, nullptr, nullptr, 0, false);
    mt.SetType(AType, ARow);
    ACounter.HandleDBCMT(mt);
}

// The condition is checked before the clock, so one that already holds returns true without
// running the loop. With a condition that is never true this is a plain wait that keeps events
// flowing.
bool WaitUntil(const std::function<bool()> &ACondition, int AMsec = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!ACondition()) {
        if (timer.elapsed() > AMsec)
            return false;
        // A blocking loop, so that idle calls of the synchroniser run as in the program.
        QEventLoop loop;
        // Ends the blocking loop after about 10 ms, so the condition and the timeout are looked at
        // again even when no other event comes.
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct CounterProbe {
    QList<int> Shown;
    int Launches = 0;
    void Attach(TCounter &ACounter)
    {
        // Both callbacks capture this probe by address, so it must stay in place for as long as
        // the counter may call them.
        ACounter.SetCaptionBuilder([this](int ACount) { Shown << ACount; });
        ACounter.SetCounterLauncher([this] { ++Launches; });
    }
};

TEST(CounterDBCMT, InsertsAndDeletesAdjustWithoutQueryAndNegativeRecounts)
{
    TCounterDBCMT counter(etNote, "NOTE_TICKET_ID", true);
    CounterProbe probe;
    probe.Attach(counter);
    auto row = NoteRow(1, 7LL);
    Deliver(counter, ttInsert, row.get());
    EXPECT_TRUE(probe.Shown.isEmpty()) << "disabled counters ignore the change log";

    counter.EnableDBCMT(true);
    counter.SetEntityID(7);
    // Gives the counter its starting count, which is shown at once. The matching insert below then
    // makes 3 out of 2 without a recount.
    counter.BuildCaption(Variant(2));
    Deliver(counter, ttInsert, row.get());
    Deliver(counter, ttInsert, NoteRow(2, 8LL).get()); // another project
    Deliver(counter, ttInsert, NoteRow(3, Variant()).get()); // Null never counts
    Deliver(counter, ttInsert, row.get(), etDocument); // another type
    EXPECT_EQ(probe.Shown, (QList<int> {2, 3}));
    EXPECT_EQ(probe.Launches, 0);

    Deliver(counter, ttUpdate, row.get());
    EXPECT_EQ(probe.Launches, 0) << "updates are ignored";
    for (int i = 0; i < 4; ++i)
        Deliver(counter, ttDelete, row.get());
    // 3 -> 2 -> 1 -> 0, then below zero: 0 shown, id forgotten and recounted.
    EXPECT_EQ(probe.Shown, (QList<int> {2, 3, 2, 1, 0, 0}));
    EXPECT_EQ(probe.Launches, 1);
    EXPECT_EQ(counter.EntityID(), 0);
}

TEST(CounterDBCMT, UpdatesAndRestarterRecount)
{
    // With false as the last argument an update is no longer ignored: it forgets the entity id and
    // launches a recount.
    TCounterDBCMT counter(etNote, "NOTE_TICKET_ID", false);
    CounterProbe probe;
    probe.Attach(counter);
    counter.EnableDBCMT(true);
    counter.SetEntityID(7);
    auto row = NoteRow(1, 7LL);
    Deliver(counter, ttUpdate, row.get());
    EXPECT_EQ(probe.Launches, 1);
    EXPECT_EQ(counter.EntityID(), 0);

    // The recount above reset the id to 0, so it is set again before the next message.
    counter.SetEntityID(7);
    // A restarter that returns true turns the insert into a recount instead of an adjustment,
    // which is why no count is shown.
    counter.SetCounterRestarter([](const TSQL_Fields &) { return true; });
    Deliver(counter, ttInsert, row.get());
    EXPECT_EQ(probe.Launches, 2);
    EXPECT_TRUE(probe.Shown.isEmpty());

    // Without a link field each note counts, even one with a Null project, so the first insert
    // shows 1.
    TCounterDBCMT all(etNote);
    CounterProbe allProbe;
    allProbe.Attach(all);
    all.EnableDBCMT(true);
    Deliver(all, ttInsert, NoteRow(5, Variant()).get());
    Deliver(all, ttUpdate, row.get());
    EXPECT_EQ(allProbe.Shown, (QList<int> {1}));
    EXPECT_EQ(allProbe.Launches, 0);
}

TEST(IdCounterDBCMT, TracksOnlyCountedIds)
{
    TIdCounterDBCMT counter(etNote, "NOTE_TICKET_ID");
    QList<QPair<int, qint64>> shown;
    QList<qint64> launched;
    counter.SetCaptionBuilder([&](int ACount, qint64 AID) { shown << qMakePair(ACount, AID); });
    counter.SetCounterLauncher([&](qint64 AID) { launched << AID; });
    counter.EnableDBCMT(true);
    // Starts id 7 at a known 0. Id 9 gets no value, so its insert is passed over and CounterValue
    // still reads -1 for it.
    counter.SetCounterValue(7, 0);

    TDBC_MonitorTransaction mt;
    auto send = [&](TDBC_TransactionType AType, qint64 AProject) {
        auto row = NoteRow(1, AProject);
        mt.Init(etNote, 1, nullptr, nullptr, 0, false);
        mt.SetType(AType, row.get());
        counter.HandleDBCMT(mt);
    };
    send(ttInsert, 7);
    send(ttInsert, 9); // never counted
    send(ttDelete, 7);
    send(ttDelete, 7); // below zero: recount
    EXPECT_EQ(shown, (QList<QPair<int, qint64>> {{1, 7}, {0, 7}, {0, 7}}));
    EXPECT_EQ(launched, (QList<qint64> {7}));
    EXPECT_EQ(counter.CounterValue(9), -1);
}

TEST(DelayedEvent, BurstFoldsIntoOneCallAndLaterFiringCallsAgain)
{
    int calls = 0;
    TDelayedEvent event(TReferenceToProcedure([&] { ++calls; }), 50);
    for (int i = 0; i < 10; ++i)
        event.FireEvent();
    ASSERT_TRUE(WaitUntil([&] { return calls >= 1; }));
    // Nothing else was fired: give a second call every chance to show up, then fire again.
    WaitUntil([] { return false; }, 300);
    // The 300 ms wait is six times the 50 ms delay, so a second call left over from the burst
    // would have been counted by now.
    EXPECT_EQ(calls, 1);
    event.FireEvent();
    ASSERT_TRUE(WaitUntil([&] { return calls >= 2; }));
}

TEST(DelayedEvent, FreedDuringDelayDropsTheFiring)
{
    int calls = 0;
    {
        // The delay of a minute is far longer than the test, so the destructor has to drop the
        // pending call rather than wait for it.
        TDelayedEvent event(TReferenceToProcedure([&] { ++calls; }), 60000);
        event.FireEvent();
        QThread::msleep(20);
    }
    // Runs the loop after the event is gone, so a call that had still been queued would show up in
    // the count.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace bcv
