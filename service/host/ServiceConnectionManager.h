// The one object of the maintenance service that knows all its databases: the global settings, the
// list of per-database settings files and their connections, the hourly batch over them, and the
// funnel of every log line and error of the service.
#pragma once

#include "service/host/ServiceErrorManager.h"
#include "service/host/ServiceLogManager.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

class TIniStringList;
class TScheduleClock;
class TServiceConnectionJob;
class TServiceConnectionManager;

enum TServiceConnectionState { scsPending = 0, scsReady = 1 };

/// One database served by the service, as the manager drives it (all on the main thread).
class IServiceConnection
{
public:
    virtual ~IServiceConnection() = default;
    virtual QString ConnectionName() const = 0;
    virtual TServiceConnectionState State() const = 0;
    virtual void UpdateState(TServiceConnectionState AState) = 0;
    virtual void Start() = 0;
    /// One batch; jobs that are not due are appended to AScheduledJobs.
    virtual void Run(std::vector<TServiceConnectionJob *> &AScheduledJobs) = 0;
    virtual void Reload() = 0;
    virtual void Finish() = 0;
    virtual void Abort() = 0;
};

/// Creates the connection of a settings file; the manager owns the result.
using TServiceConnectionFactory
    = std::function<std::unique_ptr<IServiceConnection>(TServiceConnectionManager &AManager, const QString &APath)>;

/// Sends one administrator mail; raises on failure. Account, recipients, subject and HTML text given.
using TServiceMailSender = std::function<void(const TSQL_FrameWorkEmailAccountSettings &AAccount,
    const QString &ARecipients, const QString &ASubject, const QString &AHtml)>;

/// Main thread for everything but the three report operations, which any thread may call (they take
/// the logging lock for the whole of writing and recording). Not copyable.
class TServiceConnectionManager
{
public:
    /// AClock is borrowed (the system clock when null).
    TServiceConnectionManager(const QString &AServiceIniFile, bool ARunningAsConsole,
        TServiceConnectionFactory AConnectionFactory, TServiceMailSender AMailSender, TScheduleClock *AClock = nullptr);
    ~TServiceConnectionManager();
    TServiceConnectionManager(const TServiceConnectionManager &) = delete;
    TServiceConnectionManager &operator=(const TServiceConnectionManager &) = delete;

    /// Reads the global settings (and, when asked, the connection list); false after reporting why.
    bool LoadSettings(bool ALoadConnections);
    /// One batch over all connections; false when there is none.
    bool ProcessConnections(std::vector<TServiceConnectionJob *> &AScheduledJobs);
    void AbortAndFinishConnections();
    void ServiceStart();
    void ServiceStop();

    void ReportInfo(const QString &AText);
    void ReportError(const QString &AText);
    void ReportCriticalError(const QString &AText);

    /// Copies the administrator account into ASettings.
    void EnforceAdminEmailAccount(TSQL_FrameWorkEmailAccountSettings &ASettings) const;
    QString GetServiceInfo() const;
    void EmailAdmin(const QString &ASubject, const QString &ABody);
    void EmailRecipients(const QString &ARecipients, const QString &ASubject, const QString &ABody);
    /// The notification mail text around ABody (sent as it is when it holds "<HTML>").
    QString NotificationHtml(const QString &ABody) const;

    const QString &ServiceName() const { return FServiceName; }
    const QString &ServiceIniFile() const { return FServiceIniFile; }
    /// The listed settings files in list order.
    QStringList ConnectionPaths() const;
    TScheduleClock *Clock() const { return FClock; }

private:
    struct TEntry {
        QString Path;
        std::unique_ptr<IServiceConnection> Connection;
    };
    void LoadEmailSettings(const TCustomIniFile &AIni);
    void LoadConnections(const TIniStringList &AIni);
    bool AddConnection(const QString &APath);
    void Report(const QString &AText, int AKind);

    TScheduleClock *FClock;
    TServiceConnectionFactory FConnectionFactory;
    TServiceMailSender FMailSender;
    std::vector<TEntry> FConnectionList;
    QString FServiceIniFile;
    TServiceLogManager FServiceLogManager;
    TServiceErrorManager FServiceErrorManager;
    QString FMachineName;
    QString FBuildInfo;
    TSQL_FrameWorkEmailAccountSettings FAdminEmailAccountSettings;
    QString FEmailRecipients;
    bool FRunningAsConsole;
    bool FIsAborted = false;
    std::recursive_mutex FLoggingLock;
    QString FServiceName;
};

} // namespace bcv
