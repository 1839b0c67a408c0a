// The base of every job of the maintenance service: its settings from its section of the connection's
// settings file, its schedule, its running state and its reporting.
#pragma once

#include "foundation/files/VariantDictionary.h"
#include "foundation/threads/StdEvent.h"
#include "service/jobs/ScheduledEvent.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace bcv {

class TIniStringList;
class TSQL_FrameWork;
class TSQL_FrameWorkSession;

/// The database of a connection, held for one piece of work: whoever holds it holds the connection's
/// lock; releasing the last reference frees the session and releases the lock.
class IServiceConnectionFrameWork
{
public:
    virtual ~IServiceConnectionFrameWork() = default;
    virtual TSQL_FrameWorkSession &FrameWorkSession() = 0;
    virtual TSQL_FrameWork &FrameWork() = 0;
};
using IServiceConnectionFrameWorkPtr = std::shared_ptr<IServiceConnectionFrameWork>;

/// What a job needs of the service connection that owns it. The report operations may be called from
/// any thread; the rest only on the service's main thread.
class IServiceConnectionJobHost
{
public:
    virtual ~IServiceConnectionJobHost() = default;
    /// Prefix the connection name and pass the line to the log (and error) managers.
    virtual void ReportInfo(const QString &AText) = 0;
    virtual void ReportError(const QString &AText) = 0;
    virtual void ReportCriticalError(const QString &AText) = 0;
    /// The stored next run time of a job (names match exactly); invalid when none is stored.
    virtual QDateTime GetNextJobRunTime(const QString &AJobName) const = 0;
    virtual void UpdateJobSchedule(const QString &AJobName, const QDateTime &ANextRunTime) = 0;
    /// The connection's settings file as last loaded, or null.
    virtual const TIniStringList *IniFileBody() const = 0;
    /// The scheduler of the jobs' timed events and its clock.
    virtual TScheduler &Scheduler() = 0;
    /// The connection's database for the service's own user (id 0) or the given user, waiting as long
    /// as another thread holds it. Raises what connecting or logging in raises.
    virtual IServiceConnectionFrameWorkPtr GetLockedFrameWorkForUser(qint64 AUserID) = 0;
};

/// A job. Created, started, run, finished and aborted on the service's main thread; the scheduler's
/// callback only sets the trigger flag. Not copyable.
class TServiceConnectionJob
{
public:
    explicit TServiceConnectionJob(IServiceConnectionJobHost &AServiceConnection);
    virtual ~TServiceConnectionJob();
    TServiceConnectionJob(const TServiceConnectionJob &) = delete;
    TServiceConnectionJob &operator=(const TServiceConnectionJob &) = delete;

    /// Applies the "Schedule" setting: an unchanged plan does nothing; a new one is reported and given
    /// to the scheduler, keeping a pending stored time; an invalid one is reported and leaves the job
    /// unscheduled. An empty plan means no schedule.
    void ApplySchedule();
    /// Puts the defaults into the settings; the base sets "Schedule" to the empty text.
    virtual void SetDefaultSettings();
    virtual QString JobName() const = 0;
    /// Whether the job is due now (the base counts due runs and does no work). Unscheduled jobs are due
    /// at every batch (AScheduleOnly false) and never in the per-second rounds.
    virtual bool Run(bool AScheduleOnly);
    virtual void Start();
    /// Waits without limit until the job's work has ended.
    virtual void Finish();
    virtual void Abort();

    void ReportInfo(const QString &AText);
    void ReportError(const QString &AText);
    void ReportCriticalError(const QString &AText);
    /// Merges the job's section of the connection's settings file (or the defaults), then ApplySchedule.
    void UpdateSettings();
    /// "Now", or the next run time as local "YYYY-MM-DD hh:nn:ss", for log lines.
    QString GetNextRunTime() const;
    bool IsRunning() const { return !FIsNotRunningEvent.IsSet(); }
    bool IsAborted() const { return FIsAborted; }
    bool IsStarted() const { return FStarted; }
    int RunCount() const { return FRunCount; }
    TVariantDictionary &JobSettings() { return FJobSettings; }
    IServiceConnectionJobHost &ServiceConnection() const { return FServiceConnection; }

protected:
    /// The frame of a scheduled job's Run: the base Run, then, when due, AWork with the job marked
    /// running; an error of the work is reported as critical and does not leave Run.
    bool RunScheduledWork(bool AScheduleOnly, const std::function<void()> &AWork);
    const std::atomic<bool> &AbortedFlag() const { return FIsAborted; }

private:
    void OnScheduledEvent();
    QDateTime Now() const;

    IServiceConnectionJobHost &FServiceConnection;
    TStdEvent FIsNotRunningEvent {true, true};
    std::atomic<bool> FIsAborted {false};
    bool FStarted = false;
    TVariantDictionary FJobSettings {10};
    QString FPreviousSchedule;
    std::unique_ptr<TScheduledEvent> FScheduledEvent;
    std::atomic<bool> FScheduledEventTriggered {false};
    int FRunCount = 0;
};

} // namespace bcv
