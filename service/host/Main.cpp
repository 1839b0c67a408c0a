/*
 * Runs the maintenance service from two timers on one thread. The batch timer rereads the settings
 * and processes the connections, which leaves the jobs that were not yet due in FScheduledJobs;
 * the round timer then offers those jobs a run once a second until the next batch rebuilds the
 * list. FBatchLock is shared by both paths, so a batch and a round never nest inside each other.
 * The list holds bare pointers to jobs owned by the connections, so it must not be walked after
 * they are freed.
 */
#include "service/host/Main.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "service/jobs/ServiceConnectionJob.h"

namespace bcv {

TBrindlecoveMaintenanceService::TBrindlecoveMaintenanceService(const QString &AServiceIniFile, bool ARunningAsConsole,
    TServiceConnectionFactory AConnectionFactory, TServiceMailSender AMailSender, TStdClock *ATimerClock,
    TScheduleClock *AClock)
    : FTempFileManager(std::make_unique<TTempFileManager>()),
      FConnectionManager(std::make_unique<TServiceConnectionManager>(
          AServiceIniFile, ARunningAsConsole, std::move(AConnectionFactory), std::move(AMailSender), AClock)),
      FRunningAsConsole(ARunningAsConsole),
      FTimer1([this] { Timer1Timer(); }, ATimerClock),
      FTimer2([this] { Timer2Timer(); }, ATimerClock)
{
    FTempFileManager->Init();
    // The result is not needed: a failure has been reported by then, and each batch reads the file
    // again.
    FConnectionManager->LoadSettings(false);
}

TBrindlecoveMaintenanceService::~TBrindlecoveMaintenanceService()
{
    // The timers stop first because their callbacks use the connection manager freed next.
    FTimer1.Stop();
    FTimer2.Stop();
    FConnectionManager.reset();
    FScheduledJobs.clear();
    FTempFileManager->Done();
}

QString TBrindlecoveMaintenanceService::ServiceName() const
{
    return FConnectionManager->ServiceName().isEmpty() ? QStringLiteral("BrindlecoveMaintenanceService")
                                                       : FConnectionManager->ServiceName();
}

bool TBrindlecoveMaintenanceService::ServiceStart()
{
    FBatchCount = 0;
    FBatchLock = 0;
    try {
        FConnectionManager->ReportInfo(
            QStringLiteral("Using the following temp root: %1, folder: %2")
                .arg(FTempFileManager->CurrentTempRoot(), FTempFileManager->CurrentTempFolder()));
        FConnectionManager->ServiceStart();
        // A console run leaves both timers off until EnableTimers is called.
        if (!FRunningAsConsole) {
            FTimer1.Start(FirstBatchDelayMsecs);
            FTimer2.Start(RoundIntervalMsecs);
        }
        return true;
    } catch (...) {
        FConnectionManager->ReportCriticalError(
            QStringLiteral("An error occurred while starting up: ") + ExceptionMessage(std::current_exception()));
        return false;
    }
}

void TBrindlecoveMaintenanceService::EnableTimers()
{
    // A timer that is already running is left alone, as starting it again would restart its
    // countdown.
    if (!FTimer1.IsRunning())
        FTimer1.Start(BatchIntervalMsecs);
    if (!FTimer2.IsRunning())
        FTimer2.Start(RoundIntervalMsecs);
}

void TBrindlecoveMaintenanceService::ServiceStop()
{
    FTimer1.Stop();
    FTimer2.Stop();
    // Dropped before the connections that own these jobs are freed.
    FScheduledJobs.clear();
    FConnectionManager->ServiceStop();
}

void TBrindlecoveMaintenanceService::Timer1Timer()
{
    // Restarting at the batch's start puts the next batch an hour after this one began.
    if (FTimer1.IsRunning())
        FTimer1.Start(BatchIntervalMsecs);
    const int count = TStdWinSynchronizer::GetGlobalSynchronizerCount();
    FConnectionManager->ReportInfo(QStringLiteral("Starting batch (%1)...").arg(count));
    try {
        RunBatch();
    } catch (...) {
        FConnectionManager->ReportCriticalError(ExceptionMessage(std::current_exception()));
    }
    FConnectionManager->ReportInfo(QStringLiteral("Batch finished (%1)!").arg(count));
}

void TBrindlecoveMaintenanceService::RunBatch()
{
    // Nonzero while a batch or round is still on the stack; a batch arriving then is dropped, not
    // queued.
    if (FBatchLock != 0)
        return;
    ++FBatchCount;
    ++FBatchLock;
    try {
        // If the settings cannot be read, the connections are not processed and the previous list
        // of scheduled jobs stays in use.
        if (FConnectionManager->LoadSettings(true))
            FConnectionManager->ProcessConnections(FScheduledJobs);
    } catch (...) {
        // Without this, one failed batch would block all later batches and rounds.
        --FBatchLock;
        throw;
    }
    --FBatchLock;
}

void TBrindlecoveMaintenanceService::Timer2Timer()
{
    if (!FScheduledJobs.empty())
        RunScheduledJobs();
}

void TBrindlecoveMaintenanceService::RunScheduledJobs()
{
    if (FBatchLock != 0)
        return;
    ++FBatchLock;
    // Each job has its own try block, so one failure does not keep the rest from running. The lock
    // keeps RunBatch from changing the list during the loop.
    for (TServiceConnectionJob *job : FScheduledJobs) {
        try {
            job->Run(true);
        } catch (...) {
            job->ReportCriticalError(ExceptionMessage(std::current_exception()));
        }
    }
    --FBatchLock;
}

} // namespace bcv
