#include "service/host/Main.h"
#include "service/jobs/ServiceConnectionJob.h"

#include "foundation/threads/StdClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

class CountingJob : public TServiceConnectionJob
{
public:
    using TServiceConnectionJob::TServiceConnectionJob;
    QString JobName() const override { return QStringLiteral("WorkFlow"); }
    bool Run(bool AScheduleOnly) override
    {
        (AScheduleOnly ? Rounds : Batches) += 1;
        return false; // waits for its schedule
    }
    int Rounds = 0;
    int Batches = 0;
};

/// A connection with one job that the batch always skips; OnRun is called inside its batch.
class OneJobConnection : public IServiceConnection, public IServiceConnectionJobHost
{
public:
    explicit OneJobConnection(TScheduler &AScheduler) : FScheduler(AScheduler), Job(*this) { }
    QString ConnectionName() const override { return QStringLiteral("db"); }
    TServiceConnectionState State() const override { return scsReady; }
    void UpdateState(TServiceConnectionState) override { }
    void Start() override { }
    void Run(std::vector<TServiceConnectionJob *> &AScheduledJobs) override
    {
        if (OnRun)
            OnRun();
        Job.Run(false);
        AScheduledJobs.push_back(&Job);
    }
    void Reload() override { }
    void Finish() override { }
    void Abort() override { }
    void ReportInfo(const QString &) override { }
    void ReportError(const QString &) override { }
    void ReportCriticalError(const QString &) override { }
    QDateTime GetNextJobRunTime(const QString &) const override { return {}; }
    void UpdateJobSchedule(const QString &, const QDateTime &) override { }
    const TIniStringList *IniFileBody() const override { return nullptr; }
    IServiceConnectionFrameWorkPtr GetLockedFrameWorkForUser(qint64) override { return nullptr; }
    TScheduler &Scheduler() override { return FScheduler; }

    TScheduler &FScheduler;
    CountingJob Job;
    std::function<void()> OnRun;
};

} // namespace

TEST(ServiceModule, BatchAndRoundTiming)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("service.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[Service]\nName=Office Service\n[Connections]\n" + dir.filePath(QStringLiteral("db.ini")).toUtf8() + "\n");
    file.close();

    TStdManualClock timers;
    TManualScheduleClock clock(QDateTime::currentDateTimeUtc(), QTimeZone::utc());
    TScheduler scheduler(&clock);
    OneJobConnection *connection = nullptr;
    TBrindlecoveMaintenanceService service(
        ini, false,
        [&](TServiceConnectionManager &, const QString &) {
            auto c = std::make_unique<OneJobConnection>(scheduler);
            connection = c.get();
            return c;
        },
        {}, &timers, &clock);
    EXPECT_EQ(service.ServiceName(), QStringLiteral("Office Service"));
    ASSERT_TRUE(service.ServiceStart());

    timers.Advance(999);
    EXPECT_EQ(service.BatchCount(), 0);
    timers.Advance(1); // the first batch a second after the start
    EXPECT_EQ(service.BatchCount(), 1);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Job.Batches, 1);
    EXPECT_EQ(service.ScheduledJobs().size(), 1u);

    const int firstRounds = connection->Job.Rounds;
    timers.Advance(5000); // per-second rounds of the skipped job
    EXPECT_EQ(connection->Job.Rounds, firstRounds + 5);

    // A round tick inside a batch does nothing; the list of the batch before is used until then.
    connection->OnRun = [&] { service.Timer2Timer(); };
    timers.Advance(TBrindlecoveMaintenanceService::BatchIntervalMsecs - 6000);
    EXPECT_EQ(service.BatchCount(), 1);
    const int roundsBefore = connection->Job.Rounds;
    timers.Advance(1000); // an hour after the first batch began; the round of the same instant comes first
    EXPECT_EQ(service.BatchCount(), 2);
    EXPECT_EQ(connection->Job.Rounds, roundsBefore + 1); // the tick, not the call inside the batch
    EXPECT_EQ(connection->Job.Batches, 2);

    service.ServiceStop();
    timers.Advance(TBrindlecoveMaintenanceService::BatchIntervalMsecs);
    EXPECT_EQ(service.BatchCount(), 2);
}
