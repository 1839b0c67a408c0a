// One database served by the maintenance service: its settings file, its framework object, its jobs
// and their next run times, and the lock through which jobs take the database one at a time.
#pragma once

#include "foundation/files/IniStringList.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/SynchronizableCriticalSection.h"
#include "service/host/ServiceConnectionManager.h"
#include "service/jobs/ServiceConnectionJob.h"

#include <QHash>
#include <memory>
#include <vector>

namespace bcv {

class TSQL_FrameWork;

/// Start, Run, Reload, Finish and Abort on the service's main thread; the reports and the locked
/// framework from any thread. Not copyable.
class TServiceConnection : public IServiceConnection, public IServiceConnectionJobHost
{
public:
    /// Loads nothing. AScheduler is borrowed and must outlive the connection.
    TServiceConnection(
        TServiceConnectionManager &AConnectionManager, const QString &AIniFilePath, TScheduler &AScheduler);
    ~TServiceConnection() override;

    QString ConnectionName() const override { return FConnectionName; }
    TServiceConnectionState State() const override { return FServiceConnectionState; }
    void UpdateState(TServiceConnectionState AState) override { FServiceConnectionState = AState; }
    void Start() override;
    void Run(std::vector<TServiceConnectionJob *> &AScheduledJobs) override;
    void Reload() override;
    void Finish() override;
    void Abort() override;
    bool IsRunning() const { return !FIsNotRunningEvent.IsSet(); }

    void ReportInfo(const QString &AText) override;
    void ReportError(const QString &AText) override;
    void ReportCriticalError(const QString &AText) override;
    QDateTime GetNextJobRunTime(const QString &AJobName) const override;
    void UpdateJobSchedule(const QString &AJobName, const QDateTime &ANextRunTime) override;
    const TIniStringList *IniFileBody() const override { return FIniFileBody.get(); }
    TScheduler &Scheduler() override { return FScheduler; }
    IServiceConnectionFrameWorkPtr GetLockedFrameWorkForUser(qint64 AUserID) override;

    /// The jobs in creation order.
    const std::vector<std::unique_ptr<TServiceConnectionJob>> &Jobs() const { return FConnectionJobs; }

private:
    bool ConnectToDatabase();
    void LoadIniFile();
    void CreateJobs();
    void FinishJobs(bool AMaintenanceOnly);
    void StartJobs(bool AMaintenanceOnly);

    TServiceConnectionManager &FConnectionManager;
    QString FIniFilePath;
    std::unique_ptr<TIniStringList> FIniFileBody;
    QString FConnectionName;
    std::vector<std::unique_ptr<TServiceConnectionJob>> FConnectionJobs;
    TServiceConnectionState FServiceConnectionState = scsReady;
    std::unique_ptr<TSQL_FrameWork> FSQL_FrameWork;
    TStdSynchronizableCriticalSection FLock;
    TStdEvent FIsNotRunningEvent {true, true};
    QHash<QString, QDateTime> FNextRunSchedules;
    TScheduler &FScheduler;
};

} // namespace bcv
