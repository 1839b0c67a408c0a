/*
 * Decides when a job is due and frames its work. Start and UpdateSettings load the settings and
 * hand the plan to the timed event, whose callback, on the scheduler's thread, does no more than
 * raise an atomic flag. Run, on the main thread, weighs that flag and the next run time stored by
 * the host, then stores the following time. RunScheduledWork adds the running state around the
 * work, which Finish waits on and the callback checks.
 */
#include "service/jobs/ServiceConnectionJob.h"

#include "foundation/core/Exception.h"
#include "foundation/files/IniStringList.h"

namespace bcv {

namespace {
const QString ScheduleKey = QStringLiteral("Schedule");
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

TServiceConnectionJob::TServiceConnectionJob(IServiceConnectionJobHost &AServiceConnection)
    : FServiceConnection(AServiceConnection),
      FScheduledEvent(std::make_unique<TScheduledEvent>(AServiceConnection.Scheduler()))
{
    FScheduledEvent->SetOnScheduledEvent([this] { OnScheduledEvent(); });
}

// The callback uses the trigger flag, which is declared after the event and would be destroyed
// before it if the members were left to their normal order.
TServiceConnectionJob::~TServiceConnectionJob()
{
    // The event first: its destruction waits for a callback that is still running.
    FScheduledEvent.reset();
}

// Reads the scheduler's clock, not the system's, so that a manual clock moves the due check and
// the firing together.
QDateTime TServiceConnectionJob::Now() const
{
    return FServiceConnection.Scheduler().Clock()->Now();
}

// A dropped firing is made up for by the stored time: once that has passed, the first Run after
// the work finds the job due without the flag.
void TServiceConnectionJob::OnScheduledEvent()
{
    // A firing while the job works is dropped: it never queues a second run.
    if (!IsRunning())
        FScheduledEventTriggered = true;
}

void TServiceConnectionJob::SetDefaultSettings()
{
    FJobSettings.SetValue(ScheduleKey, Variant(QString()), false);
}

void TServiceConnectionJob::ApplySchedule()
{
    QString plan = FJobSettings.GetValue(ScheduleKey).ToString().trimmed();
    if (plan == FPreviousSchedule)
        return;
    ReportInfo(QStringLiteral("Using a new schedule value: \"") + plan + QLatin1Char('"'));
    try {
        // Stopped before the new plan is parsed, so a bad plan cannot leave the old one firing.
        FScheduledEvent->Stop();
        // A trigger raised under the old plan must not start a run under the new one.
        FScheduledEventTriggered = false;
        if (!plan.isEmpty()) {
            // A stored time becomes the start of the plan, so a run that fell due while the
            // service was down is still caught up. Without one the plan counts from now, and the
            // computed time is stored below.
            const QDateTime stored = FServiceConnection.GetNextJobRunTime(JobName());
            FScheduledEvent->SetStartTime(stored);
            FScheduledEvent->SetSchedule(plan);
            if (!stored.isValid())
                FServiceConnection.UpdateJobSchedule(JobName(), FScheduledEvent->NextEventTime());
            FScheduledEvent->Run();
            ReportInfo(QStringLiteral("The job is scheduled to run at: ") + GetNextRunTime());
        }
    } catch (...) {
        ReportError(QStringLiteral("Schedule string is invalid: ") + ExceptionMessage(std::current_exception()));
        ReportError(QStringLiteral("Job is now working as if no schedule exists."));
        // Remembering an empty plan rather than the bad text means that the same bad text is tried
        // and reported again at the next UpdateSettings.
        plan.clear();
        FScheduledEvent->Stop();
    }
    FPreviousSchedule = plan;
}

bool TServiceConnectionJob::Run(bool AScheduleOnly)
{
    const QDateTime stored = FServiceConnection.GetNextJobRunTime(JobName());
    bool due;
    if (!FScheduledEvent->IsRunning()) {
        due = !AScheduleOnly;
    } else if (stored.isValid() && Now() > stored) {
        // Missed its time, e.g. the scheduler fired while the job still ran.
        FServiceConnection.UpdateJobSchedule(JobName(), FScheduledEvent->NextEventTime());
        // The late run also answers a trigger for the same time; left set, the flag would cause a
        // second run in the next round.
        FScheduledEventTriggered = false;
        due = true;
    } else {
        // Reads and clears in one step, so a firing that arrives just afterwards stays set for the
        // next round.
        due = FScheduledEventTriggered.exchange(false);
        if (due)
            FServiceConnection.UpdateJobSchedule(JobName(), FScheduledEvent->NextEventTime());
    }
    if (due)
        ++FRunCount;
    return due;
}

bool TServiceConnectionJob::RunScheduledWork(bool AScheduleOnly, const std::function<void()> &AWork)
{
    // The qualified call is needed: a derived Run calls this method, and a virtual call would
    // recurse without end.
    if (!TServiceConnectionJob::Run(AScheduleOnly))
        return false;
    FIsNotRunningEvent.ResetEvent();
    try {
        AWork();
    } catch (...) {
        ReportCriticalError(ExceptionMessage(std::current_exception()));
    }
    // Reached after failed work too, since the catch swallows the error; without it Finish would
    // wait forever.
    FIsNotRunningEvent.SetEvent();
    return true;
}

void TServiceConnectionJob::Start()
{
    FIsAborted = false;
    // Defaults go in first, so a key that the section lacks still has a value.
    SetDefaultSettings();
    UpdateSettings();
    FRunCount = 0;
    FStarted = true;
}

void TServiceConnectionJob::Finish()
{
    // The abort flag is cleared only after this wait; clearing it earlier could hide the abort
    // from work still in progress.
    FIsNotRunningEvent.WaitFor(INFINITE);
    FIsAborted = false;
    FStarted = false;
}

// Only raises the flag and returns; the work has to check AbortedFlag itself, and Finish waits for
// it to end.
void TServiceConnectionJob::Abort()
{
    if (!FIsAborted)
        ReportInfo(QStringLiteral("Aborting job..."));
    FIsAborted = true;
}

// JobName is pure virtual, so the report methods must not be called from the base constructor or
// destructor.
void TServiceConnectionJob::ReportInfo(const QString &AText)
{
    FServiceConnection.ReportInfo(JobName() + QStringLiteral(" >> ") + AText);
}

void TServiceConnectionJob::ReportError(const QString &AText)
{
    FServiceConnection.ReportError(JobName() + QStringLiteral(" >> ") + AText);
}

void TServiceConnectionJob::ReportCriticalError(const QString &AText)
{
    FServiceConnection.ReportCriticalError(JobName() + QStringLiteral(" >> ") + AText);
}

void TServiceConnectionJob::UpdateSettings()
{
    const TIniStringList *body = FServiceConnection.IniFileBody();
    const QStringList *section = body ? body->FindSection(JobName()) : nullptr;
    if (section)
        FJobSettings.SetValues(*section);
    else
        SetDefaultSettings();
    ApplySchedule();
}

// A job without a schedule reads "Now", as does one whose trigger is set or whose stored time has
// come. A plan with no time left and nothing stored gives an empty text.
QString TServiceConnectionJob::GetNextRunTime() const
{
    const QDateTime stored = FServiceConnection.GetNextJobRunTime(JobName());
    if (!FScheduledEvent->IsRunning() || FScheduledEventTriggered || (stored.isValid() && Now() >= stored))
        return QStringLiteral("Now");
    const QDateTime next = stored.isValid() ? stored : FScheduledEvent->NextEventTime();
    return next.toTimeZone(FServiceConnection.Scheduler().Clock()->Zone()).toString(TimeFormat);
}

} // namespace bcv
