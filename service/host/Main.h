// The service module of the maintenance service: start and stop, the hourly batch and the per-second
// rounds of scheduled jobs, driven by two timers on the service's main thread.
#pragma once

#include "foundation/files/ClassTempFileManager.h"
#include "foundation/threads/StdWinTimer.h"
#include "service/host/ServiceConnectionManager.h"

#include <memory>
#include <vector>

namespace bcv {

class TStdClock;

/// Everything runs on the thread that created the module, which must run a Qt event loop (or drive
/// the timer clock by hand in tests). Not copyable.
class TBrindlecoveMaintenanceService
{
public:
    static constexpr int FirstBatchDelayMsecs = 1000;
    static constexpr int BatchIntervalMsecs = 3600000;
    static constexpr int RoundIntervalMsecs = 1000;

    /// Creates the temporary-file manager and the connection manager, and reads the settings once
    /// without connections. ATimerClock and AClock are borrowed (the system clocks when null).
    TBrindlecoveMaintenanceService(const QString &AServiceIniFile, bool ARunningAsConsole,
        TServiceConnectionFactory AConnectionFactory, TServiceMailSender AMailSender, TStdClock *ATimerClock = nullptr,
        TScheduleClock *AClock = nullptr);
    /// Stops the timers and frees the connection manager (which aborts, finishes and frees every
    /// connection), then the temporary folder.
    ~TBrindlecoveMaintenanceService();
    TBrindlecoveMaintenanceService(const TBrindlecoveMaintenanceService &) = delete;
    TBrindlecoveMaintenanceService &operator=(const TBrindlecoveMaintenanceService &) = delete;

    /// Starts the service; unless in a console run, the first batch comes after a second. False after
    /// reporting the failure.
    bool ServiceStart();
    /// Stops the timers and every connection, mails what errors are left.
    void ServiceStop();
    /// The batch timer's event: the first one sets the hourly interval.
    void Timer1Timer();
    /// The per-second round of the jobs the last batch skipped.
    void Timer2Timer();
    /// Enables both timers as a console run does after its first batch.
    void EnableTimers();

    int BatchCount() const { return FBatchCount; }
    const std::vector<TServiceConnectionJob *> &ScheduledJobs() const { return FScheduledJobs; }
    TServiceConnectionManager &ConnectionManager() { return *FConnectionManager; }
    /// The configured service name, or "BrindlecoveMaintenanceService".
    QString ServiceName() const;

private:
    void RunBatch();
    void RunScheduledJobs();

    int FBatchCount = 0;
    int FBatchLock = 0;
    std::vector<TServiceConnectionJob *> FScheduledJobs;
    std::unique_ptr<TTempFileManager> FTempFileManager;
    std::unique_ptr<TServiceConnectionManager> FConnectionManager;
    bool FRunningAsConsole;
    TStdWinTimer FTimer1;
    TStdWinTimer FTimer2;
};

} // namespace bcv
