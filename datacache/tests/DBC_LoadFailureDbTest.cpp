// A load whose connection is lost part-way ends as a failure its listener and the load-failure
// handler learn of, never as a complete result.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/containers/StdRecordDictionary.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Holds 1200 notes with the ids 10 to 1209, more than one load batch, and collects what the thread
// error handler and the load-failure handler are told.
class LoadFailure : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        DataCacheDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList values;
        // Both %1 are replaced by the same id, so id 10 gives (10, 't10'). All rows go in with a
        // single INSERT.
        for (int id = 10; id < 1210; ++id)
            values << QStringLiteral("(%1, 't%1')").arg(id);
        Exec(QStringLiteral("INSERT INTO TT_NOTES (NOTE_ID, NOTE_TEXT) VALUES ") + values.join(QLatin1Char(',')));
        FFactory = &NewWorkstation();
        FFactory->Connect();
        FNotes = FFactory->GetDBC<TDBC_TestNotes>();
        // The handlers may be called from a loading thread, so the lists they fill are guarded by
        // FLock, and tests take the same lock before reading them.
        FPreviousErrors = SetThreadErrorHandler([this](const QString &, const QString &AMessage) {
            std::lock_guard guard(FLock);
            FErrors << AMessage;
        });
        FPreviousFailures
            = TDBC_Subscribers::SetLoadFailureHandler([this](const void *AObject, const QString &AMessage) {
                  std::lock_guard guard(FLock);
                  FFailures << AMessage;
                  FFailedObjects.push_back(AObject);
              });
    }
    void TearDown() override
    {
        TDBC_Subscribers::SetLoadFailureHandler(FPreviousFailures);
        SetThreadErrorHandler(FPreviousErrors);
        DataCacheDatabase::TearDown();
    }

    TDBC_Factory *FFactory = nullptr;
    TDBC_Base *FNotes = nullptr;
    std::mutex FLock;
    QStringList FErrors;
    QStringList FFailures;
    // The object passed with each failure, which tells whose load it was.
    std::vector<const void *> FFailedObjects;

private:
    TThreadErrorHandler FPreviousErrors;
    TDBC_Subscribers::TLoadFailureHandler FPreviousFailures;
};

TEST_F(LoadFailure, AConnectionKilledMidLoadEndsTheLoadAsAFailure)
{
    // After the first batch the table is locked, so the second batch's statement waits; its connection
    // is killed there.
    std::unique_ptr<TDbConnection> locker = OtherConnection();
    // A table lock belongs to the connection that took it, so a separate one must hold it to block
    // the loader's.
    locker->Open();
    TRecordingListener listener;
    bool locked = false;
    listener.OnCall = [&](const TDBC_MonitorTransaction &AMt) {
        // Runs while the first batch is being delivered. The flag makes sure that the lock is
        // taken once, at the first item, and tells the wait below that it is in place.
        if (AMt.TransactionType == ttLoadItem && AMt.EntityID >= 10 && !locked) {
            locker->ExecSql(QStringLiteral("LOCK TABLES TT_NOTES WRITE"));
            locked = true;
        }
    };
    auto ids = std::make_unique<TStdUniqueIdList>(1200, true);
    for (int id = 10; id < 1210; ++id)
        ids->TryAdd(id);
    bool handled = false;
    FNotes->SendToListener(
        listener.Listener(), std::move(ids), true, QStringList(), QString(), [&] { handled = true; }, false);
    const QString waiting = QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' AND STATE "
                                           "LIKE '%metadata lock%'")
                                .arg(DatabaseName());
    QStringList blocked;
    // The process list is queried only after the lock is taken. The predicate leaves the ids of
    // the waiting connections in blocked, which the loop below kills.
    ASSERT_TRUE(RunEventLoopUntil([&] { return locked && !(blocked = QueryColumn(waiting)).isEmpty(); }, 30000));
    for (const QString &id : blocked)
        KillConnection(id.toLongLong());
    // Unlocked only after the kill. In the reverse order the waiting statement could finish and
    // the load would complete.
    locker->ExecSql(QStringLiteral("UNLOCK TABLES"));
    // The finish handler runs for a failed load too, so callers can rely on it to end their own
    // waiting.
    ASSERT_TRUE(RunEventLoopUntil([&] { return handled; }, 30000));
    FNotes->WaitForListener(listener.Listener());

    const std::vector<TDBC_MonitorTransaction> received = listener.Transactions();
    ASSERT_FALSE(received.empty());
    // The load still ends with its closing transaction, and the error travels in it. A listener
    // must look at LoadError there before it takes the list as complete.
    EXPECT_EQ(received.back().TransactionType, ttLoadFinish);
    EXPECT_FALSE(received.back().LoadError.isEmpty()) << "the listener learns that the load did not complete";
    // Of the 1200 requested items the 500 of the first batch arrived. They are not taken back when
    // the load fails.
    EXPECT_EQ(listener.Lines().filter(QStringLiteral("item ")).size(), 500) << "the first batch only";
    std::lock_guard guard(FLock);
    // The handler gets the same text as the listener, and gets it once.
    EXPECT_EQ(FFailures, QStringList {received.back().LoadError});
    EXPECT_EQ(FFailedObjects, std::vector<const void *> {&listener});
    EXPECT_EQ(FErrors.size(), 1) << FErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LoadFailure, ALoadThatEndsWellCarriesNoErrorAndReportsNothing)
{
    TRecordingListener listener;
    auto ids = std::make_unique<TStdUniqueIdList>(3, true);
    for (int id = 10; id < 13; ++id)
        ids->TryAdd(id);
    FNotes->SendToListener(listener.Listener(), std::move(ids), true, QStringList(), QString(), {}, false);
    FNotes->WaitForListener(listener.Listener());
    const std::vector<TDBC_MonitorTransaction> received = listener.Transactions();
    // Load-start, the three items 10 to 12 and load-finish.
    ASSERT_EQ(received.size(), 5u);
    EXPECT_TRUE(received.back().LoadError.isEmpty());
    std::lock_guard guard(FLock);
    EXPECT_TRUE(FFailures.isEmpty());
    EXPECT_TRUE(FErrors.isEmpty());
}

// Both cases deliver the same two lines, so only LoadError and the handlers tell a failed read
// from a row that is not there.
TEST_F(LoadFailure, AnItemLoadThatCannotReadItsRowCarriesTheErrorAndAMissingRowIsNoFailure)
{
    struct TCase {
        const char *Name;
        qint64 Id;
        bool TableGone;
        bool Fails;
    } const cases[] = {
        {"row read fails", 10, true, true},
        {"row does not exist", 99999, false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Renaming the table makes the read of an existing id fail. It is renamed back before the
        // results are checked, because the next case needs it.
        if (c.TableGone)
            Exec(QStringLiteral("RENAME TABLE TT_NOTES TO TT_NOTES_AWAY"));
        TRecordingListener listener;
        bool handled = false;
        FNotes->SendToListener(
            listener.Listener(), c.Id, QStringList(), [&] { handled = true; }, false);
        ASSERT_TRUE(RunEventLoopUntil([&] { return handled; }, 30000));
        FNotes->WaitForListener(listener.Listener());
        if (c.TableGone)
            Exec(QStringLiteral("RENAME TABLE TT_NOTES_AWAY TO TT_NOTES"));

        EXPECT_EQ(listener.Lines(), (QStringList {QStringLiteral("load-start"), QStringLiteral("load-finish")}));
        const std::vector<TDBC_MonitorTransaction> received = listener.Transactions();
        ASSERT_FALSE(received.empty());
        // Empty for the missing row: finding nothing is a valid result.
        EXPECT_EQ(received.back().LoadError.isEmpty(), !c.Fails) << received.back().LoadError.toStdString();
        std::lock_guard guard(FLock);
        EXPECT_EQ(FFailures.size(), c.Fails ? 1 : 0);
        EXPECT_EQ(FErrors.size(), c.Fails ? 1 : 0) << FErrors.join(QLatin1Char('\n')).toStdString();
        // The lists collect over the whole test, so they are emptied for the next case, which
        // expects none.
        FFailures.clear();
        FErrors.clear();
    }
}

} // namespace
