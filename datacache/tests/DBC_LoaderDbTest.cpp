// The controller loader against the real server: which transactions reach its listener in each load
// state, loads that replace each other, subscriptions dropped by Unload and by destruction, and the
// waits on and off the main thread.
#include "datacache/ClassDBC_Loader.h"
#include "datacache/tests/DataCacheTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// The condition is never true, so the loop runs for the full time. Tests use it to give an
// unwanted transaction the chance to arrive.
void RunEventLoopFor(int AMsecs)
{
    RunEventLoopUntil([] { return false; }, AMsecs);
}

/// A view's listener: acts on what its loader lets through and records it.
struct TLoaderListener {
    // The loader gets a listener bound to this object's address, so a view must stay where it was
    // built.
    explicit TLoaderListener(TDBC_Base *ABaseDBC)
        : Loader(std::make_unique<TDBC_Loader>(TDBC_MonitorListener(this, &TLoaderListener::OnTransaction), ABaseDBC))
    { }
    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        // AllowTransaction does more than filter: it also moves the loader between idle, loading
        // and loaded. It therefore has to see each transaction once, in the order of arrival.
        if (Loader->AllowTransaction(AMt))
            Accepted.OnTransaction(AMt);
    }
    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &TLoaderListener::OnTransaction); }

    TRecordingListener Accepted;
    // Held by pointer so that a test can destroy the loader alone and still look at what the view
    // recorded. Declared after Accepted, so it is also destroyed before it.
    std::unique_ptr<TDBC_Loader> Loader;
};

class Loader : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Note 2 is marked deleted, note 1 is not.
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT, NOTE_DELETED) VALUES (1, 'a', 0), (2, 'b', 1)"));
        FFactory = &NewWorkstation();
        FFactory->Connect();
        FNotes = FFactory->GetDBC<TDBC_TestNotes>();
    }

    qint64 InsertNote(const QString &AText)
    {
        std::unique_ptr<TDBC_Record> record = FNotes->CreateDatabaseRecord();
        SetText(*record, AText);
        return WriteLocally(*FNotes, *record, ttInsert, this);
    }

    TDBC_Factory *FFactory = nullptr;
    TDBC_Base *FNotes = nullptr;
};

TEST_F(Loader, TransactionsPassOnlyInTheRightLoadStateFromTheRightSource)
{
    TLoaderListener view(FNotes);
    std::unique_ptr<TDBC_Record> row = FNotes->CreateDatabaseRecord();
    // Only its address is used, as a source that is not the view.
    int otherView = 0;
    enum TState { Idle, Loading, Loaded };
    struct TCase {
        TState State;
        TDBC_TransactionType Type;
        // Whether the probe names the view itself as its source or another object.
        bool Own;
        bool WithRecord;
        TDBC_EntityType EntityType;
        bool Allowed;
    };
    // Load items need a running load, the view as source and a record. Changes need a finished
    // load and may come from elsewhere; an update without its record is refused, while a delete
    // passes without one. Another entity type is refused even when loaded, and so is a load-finish
    // meant for another view.
    const TCase cases[] = {
        {Idle, ttInsert, false, true, etNote, false},
        {Idle, ttDelete, false, false, etNote, false},
        {Loading, ttUpdate, false, true, etNote, false},
        {Loading, ttDelete, false, false, etNote, false},
        {Loading, ttLoadItem, true, true, etNote, true},
        {Loading, ttLoadItem, true, false, etNote, false},
        {Loading, ttLoadItem, false, true, etNote, false},
        {Loading, ttLoadFinish, false, false, etNote, false},
        {Loaded, ttInsert, false, true, etNote, true},
        {Loaded, ttUpdate, false, true, etNote, true},
        {Loaded, ttUpdate, false, false, etNote, false},
        {Loaded, ttDelete, false, false, etNote, true},
        {Loaded, ttUpdate, false, true, etCalendarAccount, false},
        {Loaded, ttLoadStart, false, false, etNote, false},
        {Loaded, ttUpdateBatchStart, false, false, etNote, false},
    };
    for (const TCase &c : cases) {
        TDBC_MonitorTransaction mt;
        mt.Init(etNote, 0, &view, FNotes, 0, false);
        // Takes the loader back to idle, so that no case starts in the state the previous one
        // left.
        view.Loader->Unload();
        if (c.State != Idle) {
            // Source and entity type match the view, so these transactions drive the loader
            // through its states without a real load.
            mt.SetType(ttLoadStart, nullptr);
            ASSERT_TRUE(view.Loader->AllowTransaction(mt));
        }
        if (c.State == Loaded) {
            mt.SetType(ttLoadFinish, nullptr);
            ASSERT_TRUE(view.Loader->AllowTransaction(mt));
        }
        TDBC_MonitorTransaction probe;
        probe.Init(
            c.EntityType, 7, c.Own ? static_cast<void *>(&view) : static_cast<void *>(&otherView), FNotes, 0, false);
        probe.SetType(c.Type, c.WithRecord ? row.get() : nullptr);
        EXPECT_EQ(view.Loader->AllowTransaction(probe), c.Allowed)
            << "state " << c.State << ", type " << c.Type << ", own " << c.Own << ", record " << c.WithRecord;
        EXPECT_EQ(view.Loader->IsLoaded(), c.State == Loaded) << "a refused transaction changes no state";
    }
}

TEST_F(Loader, ALoadReplacesTheRunningOneSubscribesOnceAndChangesFollowIt)
{
    TLoaderListener view(FNotes);
    view.Loader->Load(TDBC_Base::TFilterFunction(), {});
    EXPECT_TRUE(view.Loader->IsLoading()) << "ttLoadStart arrives before Load returns";
    // Started while the first load is still open, so it has to end that one and take its place.
    view.Loader->Load(TDBC_Base::TFilterFunction(), {});
    EXPECT_TRUE(view.Loader->Wait());
    EXPECT_TRUE(view.Loader->IsLoaded());
    EXPECT_TRUE(view.Loader->IsSubscribed());
    const QStringList lines = view.Accepted.Lines();
    // The replaced load must not deliver its items as well, or the list would show note 1 twice.
    EXPECT_EQ(lines.count(QStringLiteral("item 1 a")), 1) << lines.join(QLatin1Char('|')).toStdString();
    // Load-start and load-finish stay paired for the replaced load too, so a view that counts them
    // comes out even.
    EXPECT_EQ(lines.count(QStringLiteral("load-finish")), 2) << "the aborted load still ended";
    EXPECT_EQ(lines.last(), QStringLiteral("load-finish"));

    view.Accepted.Clear();
    const qint64 id = InsertNote(QStringLiteral("new"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return view.Accepted.Count() > 0; }));
    // A second subscription would deliver the insert twice. The extra time lets such a copy arrive
    // before the lines are compared.
    RunEventLoopFor(100);
    EXPECT_EQ(view.Accepted.Lines(), QStringList {QStringLiteral("insert Note %1 new").arg(id)}) << "one subscription";
}

TEST_F(Loader, UnloadAndDestructionDropTheSubscription)
{
    TLoaderListener never(FNotes);
    // Unload without an earlier load leaves the loader unsubscribed and unloaded.
    never.Loader->Unload();
    EXPECT_FALSE(never.Loader->IsSubscribed());
    EXPECT_FALSE(never.Loader->IsLoaded());

    // The kept view is the control: once it has received the insert, the silence of the other two
    // means something.
    TLoaderListener unloaded(FNotes), destroyed(FNotes), kept(FNotes);
    for (TLoaderListener *view : {&unloaded, &destroyed, &kept}) {
        view->Loader->Load(TDBC_Base::TFilterFunction(), {});
        view->Loader->Wait();
        view->Accepted.Clear();
    }
    unloaded.Loader->Unload();
    EXPECT_FALSE(unloaded.Loader->IsSubscribed());
    EXPECT_FALSE(unloaded.Loader->IsLoaded());
    // Destroys only the loader. The view with its recorder stays, so a late call would still be
    // counted.
    destroyed.Loader.reset();
    TRecordingListener raw;
    FFactory->Subscribe(raw.Listener(), Mask({etNote}));
    InsertNote(QStringLiteral("later"));
    // The raw listener has no loader in front of it and sees what is sent unfiltered. Its third
    // call and the kept view's first show that the insert has been passed on.
    ASSERT_TRUE(RunEventLoopUntil([&] { return kept.Accepted.Count() > 0 && raw.Count() > 2; }));
    RunEventLoopFor(100);
    EXPECT_EQ(unloaded.Accepted.Count(), 0);
    EXPECT_EQ(destroyed.Accepted.Count(), 0);
}

TEST_F(Loader, AWaitOffTheMainThreadEndsAtTheOwnLoadFinishOrAtAnAbort)
{
    TLoaderListener view(FNotes);
    TStdThreadPool pool(FFactory->Synchronizer());
    // -1 means the wait has not returned, 1 that it returned true and 0 that it returned false.
    std::atomic<int> results {-1};
    pool.Fork([&](TStdPooledThread *AThread) { results = view.Loader->Wait(AThread) ? 1 : 0; });
    RunEventLoopFor(50);
    EXPECT_EQ(results.load(), -1) << "nothing loaded yet";
    view.Loader->Load(TDBC_Base::TFilterFunction(), {});
    // The event loop keeps running while the worker waits, so the main thread can go on serving
    // the load.
    ASSERT_TRUE(RunEventLoopUntil([&] { return results.load() != -1; }));
    EXPECT_EQ(results.load(), 1);

    // Back to unloaded, so the second wait cannot end on the load that has already finished.
    view.Loader->Unload();
    results = -1;
    pool.Fork([&](TStdPooledThread *AThread) { results = view.Loader->Wait(AThread) ? 1 : 0; });
    RunEventLoopFor(50);
    // No load is running, so only the abort can end this wait, and it must then answer false.
    pool.AbortAndWaitForThreads();
    EXPECT_EQ(results.load(), 0) << "an abort ends the wait";
}

TEST_F(Loader, AFailedLoadEndsItsBracketButLeavesTheListUnloadedAndTheWaitFalse)
{
    TLoaderListener view(FNotes);
    std::unique_ptr<TDBC_Record> row = FNotes->CreateDatabaseRecord();
    TStdThreadPool pool(FFactory->Synchronizer());
    std::atomic<int> results {-1};
    // Forked before the load bracket below is played, with no load finished yet.
    pool.Fork([&](TStdPooledThread *AThread) { results = view.Loader->Wait(AThread) ? 1 : 0; });
    TDBC_MonitorTransaction mt;
    // The bracket is handed to the loader directly, so the failure needs no real lost connection.
    mt.Init(etNote, 0, &view, FNotes, 0, false);
    mt.SetType(ttLoadStart, nullptr);
    ASSERT_TRUE(view.Loader->AllowTransaction(mt));
    mt.SetType(ttLoadFinish, nullptr);
    mt.LoadError = QStringLiteral("Lost connection to server during query");
    // Accepted although the load failed: a view that began something at load-start needs the
    // finish to end it. The loader then counts as neither loaded nor loading.
    EXPECT_TRUE(view.Loader->AllowTransaction(mt)) << "the listener ends what its load start began";
    EXPECT_FALSE(view.Loader->IsLoaded());
    EXPECT_FALSE(view.Loader->IsLoading());
    ASSERT_TRUE(RunEventLoopUntil([&] { return results.load() != -1; }));
    EXPECT_EQ(results.load(), 0) << "a waiting thread learns that the load failed";

    TDBC_MonitorTransaction change;
    // A change to note 1 from no particular source, which a loaded view would accept.
    change.Init(etNote, 1, nullptr, FNotes, 0, true);
    change.SetType(ttUpdate, row.get());
    EXPECT_FALSE(view.Loader->AllowTransaction(change)) << "no change is applied to a partial list";

    // The next load that ends well is whole again.
    view.Loader->Load(TDBC_Base::TFilterFunction(), {});
    EXPECT_TRUE(view.Loader->Wait());
    EXPECT_TRUE(view.Loader->IsLoaded());
    // The very transaction refused above now passes. The failure blocked changes only until a load
    // ended well.
    EXPECT_TRUE(view.Loader->AllowTransaction(change));
}

} // namespace
