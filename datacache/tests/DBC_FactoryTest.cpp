// The controller factory without a database: registration, lookup, descriptions, the workflow mutex and
// the wait for the controllers; and the parts of the controller base that need no database.
#include "datacache/tests/DataCacheTestSupport.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Registered classes belong to TDBC_Factory itself, not to one factory object, so they outlive a
// test. TearDown clears them so that the next test can register the same class without meeting the
// "already registered" error.
class Factory : public ThreadTest
{
protected:
    void TearDown() override
    {
        TDBC_Factory::ClearRegistrations();
        ThreadTest::TearDown();
    }
    // The factory is handed the address of FSettings. As a fixture member it outlives each factory
    // that a test holds in a local variable.
    std::unique_ptr<TDBC_Factory> NewFactory() { return std::make_unique<TDBC_Factory>(&FSettings, 205); }

    TSQL_DatabaseConnectionSettings FSettings;
};

// Adds nothing to its base. It exists so that a test can register a derived controller while the
// base class stays unregistered.
class TDBC_DerivedNotes : public TDBC_TestNotes
{
public:
    using TDBC_TestNotes::TDBC_TestNotes;
};

TEST_F(Factory, CreatesOneControllerPerRegisteredClassAndFindsItByExactClass)
{
    // Starts from an empty list, so that the factory below has no controllers whatever was
    // registered before.
    TDBC_Factory::ClearRegistrations();
    std::unique_ptr<TDBC_Factory> empty = NewFactory();
    EXPECT_TRUE(empty->DBCs().empty());
    // A failed lookup is expected to end in an error that names the requested class, so callers
    // need no null check.
    EXPECT_EQ(MessageOf([&] { empty->GetDBC<TDBC_TestNotes>(); }),
        QStringLiteral("Failed to locate DBC controller: TDBC_TestNotes"));

    TDBC_Factory::RegisterClass<TDBC_DerivedNotes>();
    TDBC_Factory::RegisterClass<TDBC_TestCalendarAccounts>();
    // The same class twice is refused. The size of 2 checked below also shows that the refused
    // call left no second entry behind.
    EXPECT_EQ(MessageOf([] { TDBC_Factory::RegisterClass<TDBC_DerivedNotes>(); }),
        QStringLiteral("DBC class already registered: TDBC_DerivedNotes"));
    std::unique_ptr<TDBC_Factory> factory = NewFactory();
    ASSERT_EQ(factory->DBCs().size(), 2u);
    EXPECT_EQ(factory->DBCs().front(), factory->GetDBC<TDBC_DerivedNotes>()) << "registration order";
    EXPECT_EQ(factory->GetDBC<TDBC_DerivedNotes>()->DBC_Factory(), factory.get());
    EXPECT_EQ(factory->GetDBC<TDBC_DerivedNotes>()->ClassName(), QStringLiteral("TDBC_DerivedNotes"));
    // A TDBC_DerivedNotes is also a TDBC_TestNotes, so a lookup by dynamic_cast would return it.
    // Only an exact class match gives this error.
    EXPECT_EQ(MessageOf([&] { factory->GetDBC<TDBC_TestNotes>(); }),
        QStringLiteral("Failed to locate DBC controller: TDBC_TestNotes"))
        << "a controller is not found through its base class";
}

// Puts each argument except the factory into the text, so that a swapped or lost flag shows up. Id
// 12 as part of a sentence with deleted shown gives "note 12*", and with both flags off "Note 12".
QString DescribeNote(TDBC_Factory *, qint64 AEntityID, bool APartOfSentence, bool AShowDeleted)
{
    return (APartOfSentence ? QStringLiteral("note ") : QStringLiteral("Note ")) + QString::number(AEntityID)
        + (AShowDeleted ? QStringLiteral("*") : QString());
}

TEST_F(Factory, DescribesEntitiesThroughTheirRegisteredDescriptor)
{
    TDBC_Factory::RegisterDescriptor(etNote, &DescribeNote);
    // An entity type takes one descriptor. Even the same function again is refused, with the
    // entity's name in the message.
    EXPECT_EQ(MessageOf([] { TDBC_Factory::RegisterDescriptor(etNote, &DescribeNote); }),
        QStringLiteral("DBC record descriptor already registered for entity: Note"));
    std::unique_ptr<TDBC_Factory> factory = NewFactory();
    EXPECT_EQ(factory->GetDescription(etNote, 12, true, true), QStringLiteral("note 12*"));
    EXPECT_EQ(factory->GetDescription(etNote, 12, false, false), QStringLiteral("Note 12"));
    // No descriptor is registered for etUnknown. The answer is an empty string, not an error.
    EXPECT_EQ(factory->GetDescription(etUnknown, 1, false, false), QString());
}

// The mutex is held for as long as the shared pointer returned by GetWorkFlowAtomicMutex lives, so
// dropping the pointer is the release.
TEST_F(Factory, TheWorkflowMutexLetsASecondHolderInOnlyAfterTheFirstReleasedIt)
{
    std::unique_ptr<TDBC_Factory> factory = NewFactory();
    std::shared_ptr<IAtomicMutex> first = factory->GetWorkFlowAtomicMutex();
    std::atomic<bool> second {false};
    // Declared after everything the worker captures, so the pool is destroyed before the factory
    // and the flag.
    TStdThreadPool pool(factory->Synchronizer());
    StartWorker(pool, [&](TLambdaThread *) {
        // Blocks here while the test still holds the first pointer. The flag is set only once this
        // call has returned, and the worker's own hold ends with the lambda.
        std::shared_ptr<IAtomicMutex> held = factory->GetWorkFlowAtomicMutex();
        second = true;
    });
    // A negative check: the full 200 ms must pass without the worker getting in.
    EXPECT_FALSE(WaitWithoutServing([&] { return second.load(); }, 200));
    // Drops the reference held by the test, which lets the worker's pending call return.
    first.reset();
    EXPECT_TRUE(WaitWithoutServing([&] { return second.load(); }));
    pool.WaitForThreads();
    // Both holders are gone by now, so this wait has to come back. A hold that was never given up
    // would keep it here.
    factory->WaitForAtomicMutexes();
}

/// Counts the waits the factory makes.
class TDBC_CountingNotes : public TDBC_TestNotes
{
public:
    using TDBC_TestNotes::TDBC_TestNotes;
    // Counts the call and passes on the base's answer unchanged, so the factory decides on a
    // further pass as it would without the counter.
    bool WaitFor() override
    {
        ++Waits;
        return TDBC_TestNotes::WaitFor();
    }
    int Waits = 0;
};

TEST_F(Factory, WaitingForIdleControllersTakesOnePass)
{
    TDBC_Factory::RegisterClass<TDBC_CountingNotes>();
    std::unique_ptr<TDBC_Factory> factory = NewFactory();
    // An idle controller answers false from WaitFor, as the controller base test below checks too.
    // The factory then has no reason for another pass, and the count stays at 1.
    factory->WaitForDBCs();
    EXPECT_EQ(factory->GetDBC<TDBC_CountingNotes>()->Waits, 1);
}

// ---- Controller base without a database --------------------------------------------------------

class ControllerBase : public Factory
{
protected:
    void SetUp() override
    {
        Factory::SetUp();
        FFactory = NewFactory();
        FNotes = FFactory->GetDBC<TDBC_TestNotes>();
    }
    // The factory with its controllers goes first, and only then does the base clear the
    // registrations they were created from.
    void TearDown() override
    {
        FFactory.reset();
        Factory::TearDown();
    }

    // A member, so it is constructed before SetUp runs and its classes are in place when SetUp
    // creates the factory.
    TTestRegistrations FRegistrations;
    std::unique_ptr<TDBC_Factory> FFactory;
    // Owned by FFactory and valid only until TearDown resets it.
    TDBC_Base *FNotes = nullptr;
};

// Id 0 stands for a blank item. It needs no row, so the request works here without a connection.
TEST_F(ControllerBase, ABlankItemIsSentOnTheCallingThreadBeforeTheCallReturns)
{
    struct TCase {
        const char *Name;
        // Each case calls SendToListener in its own way. The last argument decides about the
        // framing: true leaves out load-start and load-finish, but the finish handler still runs.
        std::function<void(TDBC_Base &, TRecordingListener &, const TDBC_OnFinishHandler &)> Request;
        QStringList Expected;
    };
    const QStringList blank = {
        QStringLiteral("load-start"), QStringLiteral("item 0"), QStringLiteral("load-finish"), QStringLiteral("done")};
    const std::vector<TCase> cases = {
        {"entity id 0",
            [](TDBC_Base &c, TRecordingListener &l, const TDBC_OnFinishHandler &h) {
                c.SendToListener(l.Listener(), qint64(0), QStringList(), h, false);
            },
            blank},
        {"entity id 0 without framing",
            [](TDBC_Base &c, TRecordingListener &l, const TDBC_OnFinishHandler &h) {
                c.SendToListener(l.Listener(), qint64(0), QStringList(), h, true);
            },
            {QStringLiteral("item 0"), QStringLiteral("done")}},
        {"the id list {0}",
            [](TDBC_Base &c, TRecordingListener &l, const TDBC_OnFinishHandler &h) {
                auto ids = std::make_unique<TStdUniqueIdList>(1, true);
                // A list whose only id is 0 is treated like the single id 0 and gives the same
                // four lines.
                ids->TryAdd(0);
                c.SendToListener(l.Listener(), std::move(ids), true, QStringList(), QString(), h, false);
            },
            blank},
        {"an empty id list: nothing at all",
            [](TDBC_Base &c, TRecordingListener &l, const TDBC_OnFinishHandler &h) {
                // With nothing to load there is no framing either, and even the finish handler is
                // not called. A caller that waits for "done" must not send an empty list.
                c.SendToListener(l.Listener(), std::make_unique<TStdUniqueIdList>(1, true), true, QStringList(),
                    QString(), h, false);
            },
            {}},
        {"no id list: nothing at all",
            [](TDBC_Base &c, TRecordingListener &l, const TDBC_OnFinishHandler &h) {
                c.SendToListener(
                    l.Listener(), std::unique_ptr<TStdUniqueIdList>(), true, QStringList(), QString(), h, false);
            },
            {}},
    };
    for (const TCase &c : cases) {
        TRecordingListener listener;
        QStringList lines;
        // The line is recorded before the exception is thrown. The expected lists still go on to
        // "load-finish" and "done", so a listener that throws on an item must not cut the sequence
        // short.
        listener.OnCall = [&](const TDBC_MonitorTransaction &AMt) {
            lines << TRecordingListener::Describe(AMt);
            if (AMt.TransactionType == ttLoadItem)
                throw Exception(QStringLiteral("listener broke"));
        };
        c.Request(*FNotes, listener, [&] { lines << QStringLiteral("done"); });
        // Compared right after the call, with no event loop or wait in between. This is what
        // proves the delivery on the calling thread.
        EXPECT_EQ(lines, c.Expected) << c.Name;
        // A one-off request must not leave the listener, a local of this loop, behind as a
        // subscriber.
        EXPECT_EQ(FNotes->Subscribers()->Count(), 0) << c.Name;
    }
}

TEST_F(ControllerBase, TheBaseDeclaresNoTableAndPollsOnlyAChangeLogDatabase)
{
    // Built directly on the base class, which has no table of its own, so asking it for a record
    // has to fail with the method's name.
    TDBC_Base bare(FFactory.get(), etNote);
    EXPECT_EQ(MessageOf([&] { bare.CreateDatabaseRecord(); }),
        QStringLiteral("Cannot call base method TDBC_Base.CreateDatabaseRecord"));
    FNotes->StartPolling(); // not connected: schema version 0
    EXPECT_FALSE(FNotes->IsPolling());
    // StartPolling had no effect, so the monitor must not know a polling controller for notes
    // either.
    EXPECT_EQ(FFactory->DBC_Monitor()->Subscribers().GetPollingDBC(etNote), nullptr);
    EXPECT_FALSE(FNotes->WaitFor());
}

/// Notes whose identity is not read.
class TDBC_NotesWithoutIdentityColumn : public TDBC_TestNotes
{
public:
    using TDBC_TestNotes::TDBC_TestNotes;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override
    {
        std::unique_ptr<TDBC_Record> record = TDBC_TestNotes::CreateDatabaseRecord();
        // Takes the first column out of the SELECT while it stays in the record, which sets up the
        // separator check in the test below.
        record->SetNonSelectable(IDX_NOTE_ID);
        return record;
    }
};

TEST_F(ControllerBase, MergedRecordsSelectEveryColumnOnceTheFirstControllerWinning)
{
    TDBC_Base *accounts = FFactory->GetDBC<TDBC_TestCalendarAccounts>();
    TSQL_SelectQueryBuilder builder;
    // The controller called comes first, the listed ones follow. Accounts also has an OWNER_ID
    // column, read from CA_OWNER, but notes already supplied that name, so seven columns remain,
    // not eight.
    std::unique_ptr<TSQL_Record> merged = FNotes->MergeDatabaseRecords(builder, {accounts});
    EXPECT_EQ(builder.SelectSQL,
        QStringLiteral("SELECT\r\n [TT_NOTES].[NOTE_ID] \r\n, [TT_NOTES].[NOTE_DELETED] \r\n, [TT_NOTES].[NOTE_TEXT] "
                       "\r\n, [TT_NOTES].[OWNER_ID] \r\n, [CAL_ACCOUNTS].[CA_ID] \r\n, [CAL_ACCOUNTS].[CA_DELETED] "
                       "\r\n, [CAL_ACCOUNTS].[CA_LOGIN] \r\nFROM [TT_NOTES]"));
    EXPECT_EQ(merged->GetFieldNames(),
        (QStringList {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_DELETED"), QStringLiteral("NOTE_TEXT"),
            QStringLiteral("OWNER_ID"), QStringLiteral("CA_ID"), QStringLiteral("CA_DELETED"),
            QStringLiteral("CA_LOGIN")}));
    // Table and identity come from the controller the merge was called on, not from the ones in
    // the list.
    EXPECT_EQ(merged->TableName(), QStringLiteral("TT_NOTES"));
    EXPECT_EQ(merged->IdentityName(), QStringLiteral("NOTE_ID"));

    // The other way round the accounts come first, so their CA_OWNER AS OWNER_ID is kept and the
    // notes' OWNER_ID is dropped.
    TSQL_SelectQueryBuilder reverse;
    accounts->MergeDatabaseRecords(reverse, {FNotes});
    EXPECT_TRUE(reverse.SelectSQL.contains(QLatin1String("[CAL_ACCOUNTS].[CA_OWNER] AS [OWNER_ID]")));
    EXPECT_FALSE(reverse.SelectSQL.contains(QLatin1String("[TT_NOTES].[OWNER_ID]")));

    TDBC_NotesWithoutIdentityColumn noIdentity(FFactory.get());
    TSQL_SelectQueryBuilder first;
    // Merging with an empty list selects the controller's own columns. The skipped NOTE_ID is the
    // first column, so a separator chosen by column position, not by what was already written,
    // would put a comma right after SELECT.
    noIdentity.MergeDatabaseRecords(first, {});
    EXPECT_TRUE(first.SelectSQL.startsWith(QLatin1String("SELECT\r\n [TT_NOTES].[NOTE_DELETED] \r\n, ")))
        << "no separator before the first column written";
}

} // namespace
