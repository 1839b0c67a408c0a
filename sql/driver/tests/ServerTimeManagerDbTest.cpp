// The server-time manager measuring the throwaway MariaDB's clocks.
#include "foundation/threads/StdWinSynchronizer.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/tests/DriverTestSupport.h"

#include <atomic>
#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

// TDateTime counts in days, so a second is 1/86400.
constexpr double kSecond = 1.0 / 86400;

class ServerTimeManagerDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // A fatal failure or a skip in the base only leaves the base's SetUp, so it has to be
        // asked for here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        CreateSettingsTable(205);
    }

    // Members are destroyed in reverse order, so the manager goes before the synchronizer and the
    // core whose addresses it was given.
    TStdWinSynchronizer FSync;
    TSQL_Core FCore {&FSettings, 205};
    TServerTimeManager FManager {&FSync};
};

TEST_F(ServerTimeManagerDb, OffsetsAreMeasuredOnTheConnection)
{
    FCore.Connect();
    FManager.Start(&FCore);
    // The measurement may still be running when Start returns, so its end is polled for.
    ASSERT_TRUE(WaitUntil([&] { return FManager.IsSynchronized(); }));
    // Server and workstation share this machine's clock; NOW() has whole seconds.
    EXPECT_NEAR(FManager.GetServerTimeUtcDelta(), 0, 2 * kSecond);
    EXPECT_NEAR(FManager.GetServerTimeTzDelta(), 0, 2 * kSecond);
    FManager.Update();
    EXPECT_TRUE(FManager.IsSynchronized());
    FManager.Finish();
    EXPECT_FALSE(FManager.IsSynchronized());
    EXPECT_EQ(FManager.GetServerTimeUtcDelta(), 0);
}

TEST_F(ServerTimeManagerDb, AServerClockAheadShowsInTheServerTimes)
{
    FCore.Connect();
    {
        // The pool's only idle connection, which the measurement will take, runs 90 s ahead.
        TSQL_QueryPtr q = FCore.CreateQuery();
        // The variable belongs to the session, so it shifts the clock of this one connection.
        // Leaving the block gives the connection back before the measurement asks for one.
        FCore.sqlExec(*q, QStringLiteral("SET timestamp = UNIX_TIMESTAMP(NOW(6)) + 90"));
    }
    ASSERT_EQ(FCore.Pool().GetCount(), 1);
    FManager.Start(&FCore);
    ASSERT_TRUE(WaitUntil([&] { return FManager.IsSynchronized(); }));
    EXPECT_NEAR(FManager.GetServerTimeNowUTC() - TServerTimeManager::GetLocalTimeNowUTC(), 90 * kSecond, 2 * kSecond);
    EXPECT_NEAR(FManager.GetNowDateTime(TServerTimeManager::dtvServerTZ)
            - FManager.GetNowDateTime(TServerTimeManager::dtvLocal),
        90 * kSecond, 2 * kSecond);
    const TDateTime local = FManager.GetNowDateTime(TServerTimeManager::dtvLocal);
    // The 90 s are added and taken away again; 1e-9 days is about 0.09 ms.
    EXPECT_NEAR(FManager.ServerTimeTzToLocalTime(FManager.LocalTimeToServerTimeTz(local)), local, 1e-9);
}

TEST_F(ServerTimeManagerDb, ReadersWaitForTheFirstMeasurementAndGoOnWithZeroOffsetsWhenItFails)
{
    // The core was given the address of these settings, so the change counts although it was built
    // earlier.
    FSettings.DBDataSource = EncryptSettingsString(QStringLiteral("127.0.0.1:1"));
    FManager.Start(&FCore);
    std::atomic<bool> read {false};
    // Differs from the expected 0, so the check shows that the reader really stored a value.
    double delta = -1;
    std::thread reader([&] {
        delta = FManager.GetServerTimeUtcDelta();
        read = true;
    });
    // The failing measurement takes at least the runner's retry waits (750 ms).
    SleepMsecs(100);
    EXPECT_FALSE(read.load()) << "a reader went on before the first measurement";
    EXPECT_TRUE(WaitUntil([&] { return read.load(); }, 20000));
    // Without this, a reader still waiting would block the join for good.
    if (!read.load())
        FManager.Finish(); // releases the reader
    reader.join();
    EXPECT_EQ(delta, 0);
    EXPECT_FALSE(FManager.IsSynchronized());
    FManager.Finish();
}

} // namespace
