/*
 * Looks after one database connection of the service, described by one ini file, from connecting
 * to the end of its jobs. Start checks the database and creates the jobs, Run re-reads the ini
 * file and offers each job its turn, and Finish drops the jobs and disconnects. FLock keeps these
 * procedures apart from the holders given out by GetLockedFrameWorkForUser, and FIsNotRunningEvent
 * lets Reload and Finish wait for the end of a Run. Connection failures and the failures of single
 * jobs go to the connection manager as reports, so one bad job does not stop the others.
 */
#include "service/host/ClassServiceConnection.h"

#include "foundation/core/Exception.h"
#include "security/ClassSQL_FrameWork.h"
#include "service/jobs/ServiceConnectionJobs.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <QFileInfo>

namespace bcv {

namespace {

// The lowest database version accepted: 176 passes, 175 is refused in ConnectToDatabase.
constexpr int MinimumTablesVersionDB = 176;

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

/// Holds the connection lock and a session for the holder's lifetime.
class TServiceConnectionFrameWork : public IServiceConnectionFrameWork
{
public:
    TServiceConnectionFrameWork(TSQL_FrameWork &AFrameWork, TStdSynchronizableCriticalSection &ALock)
        : FFrameWork(AFrameWork), FLock(ALock)
    {
        FLock.Acquire();
        // When a constructor throws, the destructor does not run, so the lock must be released by
        // hand or it would stay held for good.
        try {
            FSession = std::make_unique<TSQL_FrameWorkSession>(FFrameWork, uioService);
        } catch (...) {
            FLock.Release();
            throw;
        }
    }
    ~TServiceConnectionFrameWork() override
    {
        // The lock goes before the session, as the holder releases them.
        FLock.Release();
        FSession.reset();
    }
    TSQL_FrameWorkSession &FrameWorkSession() override { return *FSession; }
    TSQL_FrameWork &FrameWork() override { return FFrameWork; }

private:
    TSQL_FrameWork &FFrameWork;
    TStdSynchronizableCriticalSection &FLock;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

} // namespace

// Nothing is read from the ini file yet. The connection name, which prefixes each report, drops
// just the last suffix: "Office.db.ini" gives "Office.db".
TServiceConnection::TServiceConnection(
    TServiceConnectionManager &AConnectionManager, const QString &AIniFilePath, TScheduler &AScheduler)
    : FConnectionManager(AConnectionManager),
      FIniFilePath(AIniFilePath),
      FConnectionName(QFileInfo(AIniFilePath).completeBaseName().trimmed()),
      FSQL_FrameWork(std::make_unique<TSQL_FrameWork>()),
      FScheduler(AScheduler)
{ }

// The jobs were created with a reference to this connection, so they go first. An exception
// leaving a destructor would end the program, hence the empty catch around Disconnect.
TServiceConnection::~TServiceConnection()
{
    FConnectionJobs.clear();
    try {
        FSQL_FrameWork->Disconnect();
    } catch (...) { }
    FSQL_FrameWork.reset();
}

void TServiceConnection::ReportInfo(const QString &AText)
{
    FConnectionManager.ReportInfo(FConnectionName + QStringLiteral(" >> ") + AText);
}

void TServiceConnection::ReportError(const QString &AText)
{
    FConnectionManager.ReportError(FConnectionName + QStringLiteral(" >> ") + AText);
}

void TServiceConnection::ReportCriticalError(const QString &AText)
{
    FConnectionManager.ReportCriticalError(FConnectionName + QStringLiteral(" >> ") + AText);
}

QDateTime TServiceConnection::GetNextJobRunTime(const QString &AJobName) const
{
    // A job without an entry yields an invalid QDateTime, not an error.
    return FNextRunSchedules.value(AJobName);
}

void TServiceConnection::UpdateJobSchedule(const QString &AJobName, const QDateTime &ANextRunTime)
{
    FNextRunSchedules.insert(AJobName, ANextRunTime);
}

IServiceConnectionFrameWorkPtr TServiceConnection::GetLockedFrameWorkForUser(qint64 AUserID)
{
    // The lock is held until the last copy of the returned pointer is gone, so callers should keep
    // it briefly. If LoginUser throws, the local pointer is destroyed and the lock is free again.
    auto frameWork = std::make_shared<TServiceConnectionFrameWork>(*FSQL_FrameWork, FLock);
    if (AUserID != 0) // 0 is the service's own user: nobody logs in
        frameWork->FrameWorkSession().LoginUser(AUserID);
    return frameWork;
}

void TServiceConnection::LoadIniFile()
{
    // The file is read into a new list that replaces the old one only on success, so a failed read
    // leaves the previous settings in place. Pointers from FindSection do not outlive the
    // replacement.
    auto body = std::make_unique<TIniStringList>();
    body->LoadFromFile(FIniFilePath);
    FIniFileBody = std::move(body);
}

// The exceptions thrown inside lead to the one catch block, which reports them as critical and
// returns false, so callers just test the result.
bool TServiceConnection::ConnectToDatabase()
{
    try {
        if (!QFileInfo::exists(FIniFilePath))
            throw Exception(QStringLiteral("File not found: ") + FIniFilePath);
        FSQL_FrameWork->FrameWorkSettings.LoadFromIniFile(FIniFilePath, false);
        // Comes before the connection checks, so the administrator's mail account is dealt with
        // even when the connection details turn out to be missing.
        FConnectionManager.EnforceAdminEmailAccount(FSQL_FrameWork->FrameWorkSettings.EmailAccountSettings);
        if (!FSQL_FrameWork->FrameWorkSettings.DatabaseConnectionSettings.IsConnectionAvailable())
            throw Exception(QStringLiteral("Connection details are not available"));
        ReportInfo(QStringLiteral("Establishing connection..."));
        FSQL_FrameWork->Connect();
        // A Connect that returns without an exception is not taken as proof of a connection.
        if (!FSQL_FrameWork->IsConnectionEstablished())
            throw Exception(QStringLiteral("Failed to establish connection."));
        const int version = FSQL_FrameWork->TablesVersionDB();
        ReportInfo(QStringLiteral("Connection established, DB Version = ") + QString::number(version));
        if (version < MinimumTablesVersionDB)
            throw Exception(QStringLiteral("The database version ") + QString::number(version)
                + QStringLiteral(" is too old. In order to use this new version of Brindlecove, the "
                                 "database needs to be upgraded to version ")
                + QString::number(FSQL_FrameWork->TablesVersionApp()) + QLatin1Char('.'));
        return true;
    } catch (...) {
        ReportCriticalError(QStringLiteral("An error occurred while connecting to the database: ")
            + ExceptionMessage(std::current_exception()));
        return false;
    }
}

void TServiceConnection::CreateJobs()
{
    QStringList names;
    // A missing section means the default jobs, while a section that is present but empty means no
    // jobs at all.
    if (const QStringList *section = FIniFileBody->FindSection(QStringLiteral("Jobs"))) {
        for (const QString &raw : *section) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            const auto &known = ServiceConnectionJobNames();
            // Case is ignored in the ini file, but the known spelling is what gets stored. A name
            // listed twice creates two jobs.
            const auto found = std::find_if(known.begin(), known.end(),
                [&](const QString &AName) { return AName.compare(line, Qt::CaseInsensitive) == 0; });
            if (found == known.end())
                ReportError(QStringLiteral("Unknown job name: ") + Quoted(line)
                    + QStringLiteral(". Continuing with other valid jobs..."));
            else
                names << *found;
        }
    } else {
        names = DefaultServiceConnectionJobNames();
    }
    for (const QString &name : names) {
        // A known name can still yield no job. That is reported and the remaining names are
        // processed.
        if (auto job = CreateServiceConnectionJob(name, *this))
            FConnectionJobs.push_back(std::move(job));
        else
            ReportError(QStringLiteral("Job ") + Quoted(name) + QStringLiteral(" is not available in this build."));
    }
}

// With AMaintenanceOnly set, only the "Maintenance" job is touched; Reload uses this to leave the
// other jobs running.
void TServiceConnection::StartJobs(bool AMaintenanceOnly)
{
    for (const auto &job : FConnectionJobs) {
        if (AMaintenanceOnly && job->JobName() != QStringLiteral("Maintenance"))
            continue;
        try {
            job->Start();
        } catch (...) {
            ReportError(QStringLiteral("Error starting job: ") + Quoted(job->JobName()) + QStringLiteral(". ")
                + ExceptionMessage(std::current_exception()));
        }
    }
}

void TServiceConnection::FinishJobs(bool AMaintenanceOnly)
{
    for (const auto &job : FConnectionJobs) {
        if (AMaintenanceOnly && job->JobName() != QStringLiteral("Maintenance"))
            continue;
        try {
            job->Finish();
        } catch (...) {
            ReportError(QStringLiteral("Error finishing job: ") + Quoted(job->JobName()) + QStringLiteral(". ")
                + ExceptionMessage(std::current_exception()));
        }
    }
}

void TServiceConnection::Start()
{
    FLock.Acquire();
    try {
        // The connection is attempted on each call, but the settings and jobs are set up only
        // while there are no jobs. A Start after a failed one therefore completes the setup, and a
        // later one does not create the jobs twice.
        if (ConnectToDatabase() && FConnectionJobs.empty()) {
            LoadIniFile();
            FSQL_FrameWork->FrameWorkSettings.EmailAccountSettings.LoadFromIniFile(*FIniFileBody);
            const auto &account = FSQL_FrameWork->FrameWorkSettings.EmailAccountSettings;
            if (account.IsEmailAccountAvailable())
                ReportInfo(
                    QStringLiteral("Scheduled email notifications are enabled from account: ") + account.FromAddress);
            else
                ReportInfo(QStringLiteral("Scheduled email notifications are disabled."));
            CreateJobs();
            StartJobs(false);
        }
    } catch (...) {
        ReportError(QStringLiteral("Error connecting to framework: ") + ExceptionMessage(std::current_exception()));
    }
    FLock.Release();
}

void TServiceConnection::Run(std::vector<TServiceConnectionJob *> &AScheduledJobs)
{
    ReportInfo(QStringLiteral("Started connection processing"));
    // From here until SetEvent, Reload and Finish wait, so the job list is not cleared during the
    // loop.
    FIsNotRunningEvent.ResetEvent();
    try {
        if (!QFileInfo::exists(FIniFilePath))
            throw Exception(QStringLiteral("File not found: ") + FIniFilePath);
        LoadIniFile();
        for (const auto &job : FConnectionJobs) {
            try {
                // Settings are refreshed from the newly read ini file before the job decides
                // whether to run, so changes apply without a restart.
                job->UpdateSettings();
                // False means that the job is not due yet. The caller receives plain pointers to
                // such jobs, which are valid only until Finish clears the list.
                if (!job->Run(false)) {
                    job->ReportInfo(QStringLiteral("Skipped - scheduled to run at: ") + job->GetNextRunTime());
                    AScheduledJobs.push_back(job.get());
                }
            } catch (...) {
                ReportCriticalError(QStringLiteral("Failed to run job: ") + Quoted(job->JobName())
                    + QStringLiteral(". ") + ExceptionMessage(std::current_exception()));
            }
        }
    } catch (...) {
        ReportCriticalError(QStringLiteral("Failed to run connection: ") + ExceptionMessage(std::current_exception()));
    }
    ReportInfo(QStringLiteral("Finished connection processing"));
    // Reached after a failure too, because the exceptions were caught above; without it Reload and
    // Finish would wait forever.
    FIsNotRunningEvent.SetEvent();
}

void TServiceConnection::Reload()
{
    ReportInfo(QStringLiteral("Entering main reload procedure."));
    // Waiting comes before locking: a running job may need FLock through GetLockedFrameWorkForUser
    // and could not finish if it were already held here.
    FIsNotRunningEvent.WaitFor(INFINITE);
    ReportInfo(QStringLiteral("Acquiring lock..."));
    FLock.Acquire();
    ReportInfo(QStringLiteral("Lock acquired."));
    try {
        if (FSQL_FrameWork->IsConnectionEstablished()) {
            // The Maintenance job is stopped while the caches are reloaded and started again
            // afterwards.
            FinishJobs(true);
            FSQL_FrameWork->ReloadDBCs();
            StartJobs(true);
        } else {
            // Start acquires FLock again on the same thread, as Finish does in the catch block
            // below, so the lock has to be re-entrant.
            Start();
        }
    } catch (...) {
        ReportError(QStringLiteral("Error reloading from framework: ") + ExceptionMessage(std::current_exception()));
        Finish();
    }
    ReportInfo(QStringLiteral("Lock released."));
    FLock.Release();
    ReportInfo(QStringLiteral("Leaving main reload procedure."));
}

void TServiceConnection::Finish()
{
    FIsNotRunningEvent.WaitFor(INFINITE);
    ReportInfo(QStringLiteral("Entering main finish procedure."));
    ReportInfo(QStringLiteral("Acquiring lock..."));
    FLock.Acquire();
    ReportInfo(QStringLiteral("Lock acquired."));
    FinishJobs(false);
    // The jobs are destroyed before the disconnect, so none of them can still use the connection.
    // An empty list also makes the next Start create them anew.
    FConnectionJobs.clear();
    ReportInfo(QStringLiteral("Disconnecting..."));
    try {
        FSQL_FrameWork->Disconnect();
        ReportInfo(QStringLiteral("Disconnected."));
    } catch (...) {
        ReportInfo(QStringLiteral("Error disconnecting from framework: ") + ExceptionMessage(std::current_exception()));
    }
    ReportInfo(QStringLiteral("Lock released."));
    FLock.Release();
    ReportInfo(QStringLiteral("Leaving main finish procedure."));
}

// Unlike Finish, this does not wait for FIsNotRunningEvent, so it can reach the jobs while Run is
// still busy. The jobs stay in the list until Finish removes them.
void TServiceConnection::Abort()
{
    ReportInfo(QStringLiteral("Entering main abort procedure."));
    ReportInfo(QStringLiteral("Acquiring lock..."));
    FLock.Acquire();
    ReportInfo(QStringLiteral("Lock acquired."));
    for (const auto &job : FConnectionJobs)
        job->Abort();
    ReportInfo(QStringLiteral("Lock released."));
    FLock.Release();
    ReportInfo(QStringLiteral("Leaving main abort procedure."));
}

} // namespace bcv
