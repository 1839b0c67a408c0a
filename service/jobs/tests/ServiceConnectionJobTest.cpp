/*
 * Checks how a job chooses between running with the batch and running on its own schedule, without
 * real time or a real connection. A fake host collects the report lines, keeps the next run times
 * in a hash and supplies the settings text and a scheduler on a hand-set clock. A test moves the
 * clock itself, and the Poll that follows delivers the firing.
 */
#include "service/jobs/ServiceConnectionJob.h"

#include "foundation/core/Exception.h"
#include "foundation/files/IniStringList.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

const QTimeZone Berlin("Europe/Berlin");

QDateTime Local(int AHour, int AMinute, int ASecond)
{
    return QDateTime(QDate(2026, 3, 10), QTime(AHour, AMinute, ASecond), Berlin);
}

class FakeConnection : public IServiceConnectionJobHost
{
public:
    FakeConnection() : Clock(Local(10, 30, 0), Berlin), Sched(&Clock) { }
    void ReportInfo(const QString &AText) override { Lines << QStringLiteral("I ") + AText; }
    void ReportError(const QString &AText) override { Lines << QStringLiteral("E ") + AText; }
    void ReportCriticalError(const QString &AText) override { Lines << QStringLiteral("C ") + AText; }
    QDateTime GetNextJobRunTime(const QString &AJobName) const override { return NextRuns.value(AJobName); }
    void UpdateJobSchedule(const QString &AJobName, const QDateTime &ANextRunTime) override
    {
        NextRuns[AJobName] = ANextRunTime;
    }
    const TIniStringList *IniFileBody() const override { return &Ini; }
    IServiceConnectionFrameWorkPtr GetLockedFrameWorkForUser(qint64) override { return nullptr; }
    TScheduler &Scheduler() override { return Sched; }
    // Changes only the settings text; a job takes it up at Start or at its next UpdateSettings.
    void SetSchedule(const QString &APlan)
    {
        Ini.SetText(QStringLiteral("[workflow]\r\nSchedule = ") + APlan + QStringLiteral("\r\n"));
    }
    // Empties the list as it returns it, so each check sees just the lines reported since the
    // previous one.
    QStringList TakeLines() { return std::exchange(Lines, {}); }

    // Sched takes the address of Clock, so Clock has to stay declared before it: members are built
    // in declaration order, whatever the constructor's list says.
    TManualScheduleClock Clock;
    TScheduler Sched;
    TIniStringList Ini;
    QHash<QString, QDateTime> NextRuns;
    QStringList Lines;
};

class TestJob : public TServiceConnectionJob
{
public:
    using TServiceConnectionJob::TServiceConnectionJob;
    QString JobName() const override { return QStringLiteral("WorkFlow"); }
    bool Run(bool AScheduleOnly) override
    {
        return RunScheduledWork(AScheduleOnly, [this] { Work(); });
    }
    std::function<void()> Work = [] {};
};

} // namespace

TEST(ServiceConnectionJob, WithoutScheduleRunsAtEveryBatchOnly)
{
    FakeConnection connection;
    TestJob job(connection);
    job.Start();
    EXPECT_TRUE(connection.TakeLines().isEmpty());
    EXPECT_TRUE(job.Run(false));
    // A schedule-only check finds nothing due without a plan, and the refused call is not counted:
    // RunCount stays 1 below.
    EXPECT_FALSE(job.Run(true));
    EXPECT_EQ(job.GetNextRunTime(), QStringLiteral("Now"));
    EXPECT_EQ(job.RunCount(), 1);
}

TEST(ServiceConnectionJob, ScheduledJobWaitsForItsTimeAndCatchesADroppedFiring)
{
    FakeConnection connection;
    // The plan fires at second 0 of minute 0 of each hour, so from 10:30:00 the first time is
    // 11:00:00.
    connection.SetSchedule(QStringLiteral("0 0 * * * *"));
    TestJob job(connection);
    job.Start();
    EXPECT_EQ(connection.TakeLines(),
        QStringList({QStringLiteral("I WorkFlow >> Using a new schedule value: \"0 0 * * * *\""),
            QStringLiteral("I WorkFlow >> The job is scheduled to run at: 2026-03-10 11:00:00")}));
    job.UpdateSettings(); // unchanged plan: no line
    EXPECT_TRUE(connection.TakeLines().isEmpty());

    EXPECT_FALSE(job.Run(false)); // the batch skips it
    EXPECT_FALSE(job.Run(true));
    connection.Clock.Set(Local(11, 0, 0));
    connection.Sched.Poll();
    EXPECT_EQ(job.GetNextRunTime(), QStringLiteral("Now"));
    // The firing comes while the job works: dropped, no second run queued.
    int runs = 0;
    job.Work = [&] {
        ++runs;
        connection.Clock.Set(Local(12, 0, 0));
        connection.Sched.Poll();
    };
    EXPECT_TRUE(job.Run(true));
    // The stored time is 12:00 although the clock already stood at 12:00 when the work ended, so
    // the dropped firing can still be caught up from it.
    EXPECT_EQ(connection.NextRuns.value(QStringLiteral("WorkFlow")), Local(12, 0, 0));
    connection.Clock.Set(Local(12, 0, 1));
    EXPECT_TRUE(job.Run(true)); // past the stored time: due at the first check
    EXPECT_EQ(connection.NextRuns.value(QStringLiteral("WorkFlow")), Local(13, 0, 0));
    EXPECT_FALSE(job.Run(true));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(job.GetNextRunTime(), QStringLiteral("2026-03-10 13:00:00"));
}

TEST(ServiceConnectionJob, InvalidPlanRunsAsUnscheduledAndWorkErrorsAreCritical)
{
    FakeConnection connection;
    // The later "0 0 3" is accepted in the same three-field form, so it is the 25 that makes this
    // plan invalid.
    connection.SetSchedule(QStringLiteral("0 0 25"));
    TestJob job(connection);
    job.Work = [] { throw Exception(QStringLiteral("Table is locked")); };
    job.Start();
    EXPECT_EQ(connection.TakeLines(),
        QStringList({QStringLiteral("I WorkFlow >> Using a new schedule value: \"0 0 25\""),
            QStringLiteral("E WorkFlow >> Schedule string is invalid: Schedule is not in valid CRON "
                           "format"),
            QStringLiteral("E WorkFlow >> Job is now working as if no schedule exists.")}));
    // True says that the work was started, not that it succeeded: the exception ends inside Run as
    // a critical line, and the running state is cleared.
    EXPECT_TRUE(job.Run(false));
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(connection.TakeLines(), QStringList({QStringLiteral("C WorkFlow >> Table is locked")}));
    EXPECT_FALSE(job.Run(true));

    // Mended plan, then removed again: back to the batch.
    connection.SetSchedule(QStringLiteral("0 0 3"));
    job.UpdateSettings();
    EXPECT_FALSE(job.Run(false));
    connection.Ini.Clear();
    job.UpdateSettings();
    EXPECT_TRUE(job.Run(false));
}
