/*
 * Keeps the list of per-database connections in step with the settings file and drives them batch
 * by batch. LoadSettings reads the mail account and then updates the list; ProcessConnections
 * creates or reloads each connection, runs it and mails the collected errors when they are due.
 * Log lines and errors pass through Report, whose lock lets other threads report while the main
 * thread works. Stopping and destruction share AbortAndFinishConnections, which takes the
 * connections down in separate passes.
 */
#include "service/host/ServiceConnectionManager.h"

#include "BcvVersion.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/files/IniStringList.h"
#include "service/jobs/ScheduledEvent.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <sys/stat.h>

namespace bcv {

namespace {
// rkInfo is only logged; the other two are also recorded for the error mail, rkCritical in the
// critical list.
enum { rkInfo, rkError, rkCritical };
} // namespace

TServiceConnectionManager::TServiceConnectionManager(const QString &AServiceIniFile, bool ARunningAsConsole,
    TServiceConnectionFactory AConnectionFactory, TServiceMailSender AMailSender, TScheduleClock *AClock)
    : FClock(AClock ? AClock : TScheduleClock::System()),
      FConnectionFactory(std::move(AConnectionFactory)),
      FMailSender(std::move(AMailSender)),
      FServiceIniFile(AServiceIniFile),
      FServiceLogManager(FClock),
      FServiceErrorManager(FClock),
      FMachineName(QHostInfo::localHostName()),
      FBuildInfo(QStringLiteral(BCV_VERSION_TEXT " (" BCV_BUILD_DATE ")")),
      FRunningAsConsole(ARunningAsConsole)
{
    FAdminEmailAccountSettings.Clear();
    // Under systemd the logs go to the unit's LogsDirectory=, named after the settings file.
    const QString logsDirectory = qEnvironmentVariable("LOGS_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    // LOGS_DIRECTORY may hold several folders separated by colons, and the first is used. With
    // "/var/log/a:/var/log/b" and the settings file /etc/x/service.ini, the base is
    // /var/log/a/service.ini; without the variable, the logs are placed by the settings file's own
    // path.
    const QString logBase = logsDirectory.isEmpty()
        ? FServiceIniFile
        : QDir(logsDirectory).filePath(QFileInfo(FServiceIniFile).fileName());
    // Must come before the first report, which writes to this log.
    FServiceLogManager.Init(
        FRunningAsConsole, TServiceLogManager::LogPathOf(logBase), TServiceLogManager::ErrorPathOf(logBase));
    ReportInfo(QStringLiteral("Maintenance service created."));
}

TServiceConnectionManager::~TServiceConnectionManager()
{
    // Does nothing harmful after ServiceStop, since the connection list is empty by then.
    AbortAndFinishConnections();
    ReportInfo(QStringLiteral("Maintenance service destroyed."));
}

void TServiceConnectionManager::Report(const QString &AText, int AKind)
{
    // One lock covers both steps, so the log and the error list receive errors from different
    // threads in the same order.
    std::lock_guard guard(FLoggingLock);
    FServiceLogManager.LogOut(AText, AKind != rkInfo);
    if (AKind != rkInfo)
        FServiceErrorManager.AddError(AText, AKind == rkCritical);
}

void TServiceConnectionManager::ReportInfo(const QString &AText)
{
    Report(AText, rkInfo);
}

void TServiceConnectionManager::ReportError(const QString &AText)
{
    Report(AText, rkError);
}

void TServiceConnectionManager::ReportCriticalError(const QString &AText)
{
    Report(AText, rkCritical);
}

// Any exception ends the reading, is reported as critical and gives false. Steps completed before
// it are not rolled back, so new mail settings can be in force although the result is false.
bool TServiceConnectionManager::LoadSettings(bool ALoadConnections)
{
    ReportInfo(QStringLiteral("Reading settings from file: ") + FServiceIniFile);
    try {
        const QFileInfo info(FServiceIniFile);
        if (!info.exists())
            throw Exception(QStringLiteral("Global settings file not found: ") + FServiceIniFile);
        TIniStringList ini;
        ini.LoadFromFile(FServiceIniFile);
        struct stat st {
        };
        // The file holds the mail account: others should not read it.
        if (::stat(QFile::encodeName(FServiceIniFile).constData(), &st) == 0 && (st.st_mode & S_IROTH))
            ReportInfo(QStringLiteral("Warning: the settings file ") + FServiceIniFile
                + QStringLiteral(" can be read by every user of this computer; allow its owner and group "
                                 "only (chmod 640)."));
        // Read before the connections, so that the mail account is already current when they are
        // loaded.
        LoadEmailSettings(ini);
        if (ALoadConnections)
            LoadConnections(ini);
        FServiceName = ini.ReadString(QStringLiteral("Service"), QStringLiteral("Name"), QString()).trimmed();
    } catch (...) {
        ReportCriticalError(
            QStringLiteral("An error occurred while reading settings: ") + ExceptionMessage(std::current_exception()));
        return false;
    }
    ReportInfo(QStringLiteral("Settings read OK"));
    return true;
}

void TServiceConnectionManager::LoadEmailSettings(const TCustomIniFile &AIni)
{
    FAdminEmailAccountSettings.LoadFromIniFile(AIni);
    FEmailRecipients = AIni.ReadString(QStringLiteral("Email"), QStringLiteral("Recipients"), QString()).trimmed();
    if (FEmailRecipients.isEmpty())
        ReportCriticalError(QStringLiteral("Empty [Email].Recipients field - no email notifications will be sent out"));
    // Without a sender address the account's login serves as one, provided it can be decrypted. If
    // the address is still empty after that, EmailAdmin sends nothing.
    if (FAdminEmailAccountSettings.FromAddress.isEmpty()) {
        QString login;
        if (TryDecryptSettingsString(FAdminEmailAccountSettings.AuthenticationLogin, login))
            FAdminEmailAccountSettings.FromAddress = login;
    }
    if (FAdminEmailAccountSettings.FromAddress.isEmpty())
        ReportCriticalError(
            QStringLiteral("Empty [Email].Login and/or [Email].From fields - no email notifications will be sent out"));
}

// Returns true only for a path not yet listed, which LoadConnections counts as added. A known path
// has its connection set back to scsReady, which saves it from removal; a path listed twice
// therefore yields one entry.
bool TServiceConnectionManager::AddConnection(const QString &APath)
{
    for (TEntry &entry : FConnectionList) {
        if (entry.Path == APath) {
            if (entry.Connection)
                entry.Connection->UpdateState(scsReady);
            return false;
        }
    }
    // The connection itself is created by the next ProcessConnections.
    FConnectionList.push_back({APath, nullptr});
    return true;
}

void TServiceConnectionManager::LoadConnections(const TIniStringList &AIni)
{
    // A missing section returns before anything is marked, so the connections already loaded are
    // kept.
    const QStringList *section = AIni.FindSection(QStringLiteral("Connections"));
    if (!section) {
        ReportCriticalError(QStringLiteral("[Connections] section does not exist"));
        return;
    }
    // Marks the existing connections as pending; AddConnection clears the mark for those still
    // listed, and the loop at the end removes the rest.
    for (TEntry &entry : FConnectionList)
        if (entry.Connection)
            entry.Connection->UpdateState(scsPending);
    int added = 0;
    for (const QString &raw : *section) {
        QString path = raw.trimmed();
        if (path.isEmpty())
            continue;
        // A bare name, or a relative path, is taken from the service's current folder.
        path = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        const QFileInfo info(path);
        // Only the file name may hold a mask; an asterisk in a folder name is taken literally.
        if (!info.fileName().contains(QLatin1Char('*'))) {
            added += AddConnection(path);
            continue;
        }
        const QDir folder = info.dir();
        const QStringList names
            = folder.entryList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names)
            added += AddConnection(folder.filePath(name));
    }
    int deleted = 0;
    // Goes backwards, so that erasing an entry does not shift those still to be visited.
    for (auto i = FConnectionList.size(); i-- > 0;) {
        TEntry &entry = FConnectionList[i];
        if (entry.Connection && entry.Connection->State() == scsPending) {
            // Finish comes before the erase, which destroys the connection.
            entry.Connection->Finish();
            FConnectionList.erase(FConnectionList.begin() + qsizetype(i));
            ++deleted;
        }
    }
    if (!FConnectionList.empty())
        ReportInfo(QStringLiteral("Loaded a total of %1 database connections, %2 added, %3 deleted")
                       .arg(FConnectionList.size())
                       .arg(added)
                       .arg(deleted));
    else
        ReportCriticalError(QStringLiteral(
            "[Connections] section is empty - must contain ini file pathes (and/or * masked search path)"));
}

bool TServiceConnectionManager::ProcessConnections(std::vector<TServiceConnectionJob *> &AScheduledJobs)
{
    // Comes before the early return too, because the old pointers may belong to connections that
    // LoadConnections has just erased.
    AScheduledJobs.clear();
    if (FConnectionList.empty())
        return false;
    // The abort flag is checked before each connection, so an abort ends the batch without
    // starting the next one.
    for (std::size_t i = 0; i < FConnectionList.size() && !FIsAborted; ++i) {
        TEntry &entry = FConnectionList[i];
        // A failing connection is reported and the loop goes on to the next database.
        try {
            if (entry.Connection) {
                entry.Connection->Reload();
            } else {
                // If the factory throws, Connection stays null and the next batch tries to create
                // it again.
                entry.Connection = FConnectionFactory(*this, entry.Path);
                entry.Connection->Start();
            }
            entry.Connection->Run(AScheduledJobs);
        } catch (...) {
            ReportCriticalError(ExceptionMessage(std::current_exception()));
        }
    }
    QString subject, body;
    bool ready;
    {
        // The lock is held only while the text is built. Mailing happens after its release, so a
        // slow mail server does not hold up threads that want to report.
        std::lock_guard guard(FLoggingLock);
        ready = FServiceErrorManager.IsReadyToNotify() && FServiceErrorManager.GetErrorList(subject, body);
    }
    if (ready)
        EmailAdmin(subject, body);
    return true;
}

void TServiceConnectionManager::AbortAndFinishConnections()
{
    // Guards against being entered again while a shutdown is under way.
    if (FIsAborted)
        return;
    FIsAborted = true;
    ReportInfo(QStringLiteral("Started  TServiceConnectionManager.AbortAndFinishConnections"));
    // Aborting, finishing and freeing are separate passes, so each connection has been told to
    // abort before the first one is finished. All three run from the end of the list to its start.
    for (auto i = FConnectionList.size(); i-- > 0;)
        if (auto &c = FConnectionList[i].Connection) {
            ReportInfo(QStringLiteral("Aborting ") + c->ConnectionName());
            c->Abort();
        }
    for (auto i = FConnectionList.size(); i-- > 0;)
        if (auto &c = FConnectionList[i].Connection) {
            ReportInfo(QStringLiteral("Finishing ") + c->ConnectionName());
            c->Finish();
        }
    for (auto i = FConnectionList.size(); i-- > 0;)
        if (auto &c = FConnectionList[i].Connection) {
            ReportInfo(QStringLiteral("Freeing ") + c->ConnectionName());
            c.reset();
        }
    FConnectionList.clear();
    ReportInfo(QStringLiteral("Finished  TServiceConnectionManager.AbortAndFinishConnections"));
    // Cleared again so that a later start can process connections.
    FIsAborted = false;
}

void TServiceConnectionManager::ServiceStart()
{
    FIsAborted = false;
    ReportInfo(QStringLiteral("Service started."));
    EmailAdmin(GetServiceInfo() + QStringLiteral(" started"), QString());
}

void TServiceConnectionManager::ServiceStop()
{
    ReportInfo(QStringLiteral("Service stopping..."));
    AbortAndFinishConnections();
    QString subject, body;
    bool has;
    {
        std::lock_guard guard(FLoggingLock);
        // Asks HasErrors rather than IsReadyToNotify, so regular errors still waiting for their
        // daily mail go out at the stop.
        has = FServiceErrorManager.HasErrors() && FServiceErrorManager.GetErrorList(subject, body);
    }
    if (has)
        EmailAdmin(subject, body);
    ReportInfo(QStringLiteral("Service stopped."));
    EmailAdmin(GetServiceInfo() + QStringLiteral(" stopped"), QString());
}

void TServiceConnectionManager::EnforceAdminEmailAccount(TSQL_FrameWorkEmailAccountSettings &ASettings) const
{
    ASettings = FAdminEmailAccountSettings;
}

QString TServiceConnectionManager::GetServiceInfo() const
{
    return QStringLiteral("Brindlecove Maintenance Service ") + FBuildInfo + QStringLiteral(" at ") + FMachineName;
}

QString TServiceConnectionManager::NotificationHtml(const QString &ABody) const
{
    // Upper-casing makes the test ignore case: a body starting with "<html>" or "<Html>" is
    // returned unchanged, without the footer.
    if (ABody.trimmed().toUpper().contains(QStringLiteral("<HTML>")))
        return ABody;
    const QString head = QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                                        "<style>body, td, p { font-family: Tahoma, Verdana; font-size: 12px; } "
                                        ".raw { font-family: 'Courier New'; font-size: 12px; } "
                                        ".small { font-family: Tahoma, Verdana; font-size: 10px; } "
                                        "table { border-collapse: collapse; }</style></head>");
    const QString footer = QStringLiteral("<span class=\"small\">Sent from: <b>") + FMachineName.toHtmlEscaped()
        + QStringLiteral("</b> via: <b>") + FAdminEmailAccountSettings.ServerAddress.toUpper().toHtmlEscaped()
        + QStringLiteral("</b>; Brindlecove Maintenance Service Build <b>") + FBuildInfo
        + QStringLiteral("</b></span><br>");
    // An empty body, as in the start and stop mails, gets no separator line and leaves just the
    // footer.
    const QString body = ABody.isEmpty() ? ABody : ABody + QStringLiteral("\r\n<hr><br>\r\n");
    return QStringLiteral("<html>") + head + QStringLiteral("<body>") + body + footer
        + QStringLiteral("</body></html>");
}

void TServiceConnectionManager::EmailRecipients(
    const QString &ARecipients, const QString &ASubject, const QString &ABody)
{
    try {
        // Without a mail sender the call does nothing.
        if (FMailSender)
            FMailSender(FAdminEmailAccountSettings, ARecipients, GetServiceInfo() + QStringLiteral(" >> ") + ASubject,
                NotificationHtml(ABody));
    } catch (...) {
        // Logged only, so that mailing errors never feed themselves.
        std::lock_guard guard(FLoggingLock);
        FServiceLogManager.LogOut(QStringLiteral("The following exception occurred in "
                                                 "TServiceConnectionManager.EmailAdmin: ")
                + ExceptionMessage(std::current_exception()),
            true);
    }
}

void TServiceConnectionManager::EmailAdmin(const QString &ASubject, const QString &ABody)
{
    // Returns silently, because LoadEmailSettings has already reported the empty field.
    if (FEmailRecipients.isEmpty() || FAdminEmailAccountSettings.FromAddress.isEmpty())
        return;
    EmailRecipients(FEmailRecipients, ASubject, ABody);
}

QStringList TServiceConnectionManager::ConnectionPaths() const
{
    QStringList paths;
    for (const TEntry &entry : FConnectionList)
        paths << entry.Path;
    return paths;
}

} // namespace bcv
