// The session of the desktop program: the log-in at start-up in the office's authentication mode,
// impersonation, the current user's usability, skin and file-association settings, the connection status
// and QR texts, and the grid column dependencies of the open connection.
#pragma once

#include "sql/session/SQL_FrameWorkSession.h"

#include <QString>
#include <QTimer>
#include <memory>

namespace bcv {

class TGridViewColumnBehaviorManager;
class TGridViewColumnDependencyDictionary;
class TGridViewComputedWorkflowStatuses;
class TSQL_FrameWork;
class TStdPooledThread;

/// One per program, created after the framework object and freed before it, on the main thread, where
/// all its operations run; the writes it starts fork onto the pools when given no worker. While it lives
/// it is the session the permission rules ask (it installs their facts). The framework object and the
/// column behaviour manager are borrowed and must outlive the session. Raises the messages below and what
/// the users cache and the audit posts raise.
class TSQL_FrameWorkGuiSession : public TSQL_FrameWorkAppSession
{
public:
    /// AColumnBehaviorManager: where the column dependencies of a connection come from; none gives an
    /// empty dictionary.
    TSQL_FrameWorkGuiSession(TSQL_FrameWork &ASQL_FrameWork, TUserInputOrigin AUserInputOrigin,
        const TGridViewColumnBehaviorManager *AColumnBehaviorManager = nullptr);
    /// Logs off, deletes the session's temporary files, leaves the framework's events and uninstalls the
    /// permission facts.
    ~TSQL_FrameWorkGuiSession() override;

    TSQL_FrameWork &FrameWork() const { return FFrameWork; }
    /// The column dependencies of the open connection (owned by the session); null while none is open.
    TGridViewColumnDependencyDictionary *ColumnDependencies() const { return FColumnDependencies.get(); }

    /// The session's log-off, then the temporary files are deleted and tracking starts afresh.
    void Logoff() override;

    /// Logs the user in, once the connection is made: by the account the process runs as when the
    /// profile asks for domain log-in, else by the office's authentication mode with the log-in window.
    /// Posts the log-in audit record (212) on success; on failure posts 231 "invalid user credentials" and
    /// raises "User authentication failed.".
    void LoginCurrentUser();
    /// Makes another user current, announces the old and the new user record to the users controller's
    /// listeners and posts audit record 211. Raises the permission rule's reason when the current user may
    /// not impersonate that user, and "UserID not found: ID" for a user the cache does not hold; nothing
    /// changes then.
    void ImpersonateUser(qint64 AUserID, void *ABroadcaster, TStdPooledThread *AThread);
    /// After the current user's own record was saved: its account and roles; the id stays.
    void UpdateCurrentUser(const QString &AAccount, qint32 ARoleMask);

    /// Whether any bit of AConstValue is on in the current user's usability mask; without a connection
    /// or a user, in the default mask 57.
    bool GetUsabilityValueOrDefault(qint32 AConstValue) const;
    /// Sets or clears the bits in the current user's cached record and writes it (audit 216). Nothing
    /// without a connection or when the cache lacks the user.
    void SetUsabilityValue(qint32 AMask, bool AIsChecked, void *ABroadcaster, TStdPooledThread *AThread);
    /// The current user's skin; "Whiteprint" without a connection, a user or a cached record.
    QString GetUsabilitySkinName() const;
    /// Writes the skin when connected and it differs (case-sensitive) from GetUsabilitySkinName.
    void SetUsabilitySkinName(const QString &ASkinName, void *ABroadcaster, TStdPooledThread *AThread);
    /// Usability bit 64 of the current user; false without a connection or a user.
    bool CanAutoSaveLayout() const;
    /// Whether any bit of AConstValue is on in the current user's file-association mask; false without a
    /// connection or a user.
    bool GetFileAssociationsValueOrDefault(qint64 AConstValue) const;

    /// The current user's QR text (see TSQL_FrameWorkAppSession::CreateQrStringForUser). Carries the
    /// user's password: made only on request, never logged.
    QString CreateQrStringForCurrentUser();
    /// The status text of the current connection and user. Raises "User ID not found: ID" when the cache
    /// lacks the current user.
    QString GetSuccessfulConnectionStatus() const;
    /// "Connected to [CONNECTION] as ACCOUNT [NAME] (ROLES)" with every "&" doubled, for a caption.
    static QString GetSuccessfulConnectionStatus(
        const QString &AConnection, const QString &AAccount, const QString &AUserName, qint32 ARoleMask);
    /// Whether the caller may go on to its e-mail editor: false at once for an outsourcer, true when the
    /// profile has an outgoing account, else the answer to the warning question about the missing account.
    bool ShowNoOutgoingAccountWarning() const;

    /// The prompt of the log-in window.
    static QString LoginPrompt();
    /// The usability bit that lets windows save their layouts.
    static constexpr qint32 kUsabilityAutosaveLayout = 64;

private:
    class TPermissionFacts;

    void OnFrameWorkConnect();
    void OnFrameWorkDisconnect();
    /// Forgets this framework as the column values' factory when it is the one set.
    void ClearColumnValueFactory();
    /// A column value showed its fallback while the server clock is measured: once it is known, the
    /// grids compute those cells again. Checked on a timer; the main thread never waits.
    void RefreshGridsWhenServerClockIsKnown();
    bool IsUserConnected() const;

    bool LoginByAuthenticationMode(int AMode);
    bool LoginWithSavedLoginAndPassword();
    bool LoginWithSavedLogin();
    bool LoginWithPrompt();
    /// Log-in window attempts from the given login until good credentials or a cancel; the user's
    /// account, stored password, id and roles then become current.
    bool RunDialogAttempts(QString ALogin, QString &AAccount, QString &AStoredPassword);
    /// Looks the credentials up; on success the user becomes current (client 0) and its account and
    /// stored password are returned.
    bool TakeUser(const QString &ALogin, const QString &APassword, QString &AAccount, QString &AStoredPassword);
    void PostLoginAudit(bool ASucceeded);
    void SaveSettings();

    TSQL_FrameWork &FFrameWork;
    const TGridViewColumnBehaviorManager *FColumnBehaviorManager;
    std::unique_ptr<TGridViewColumnDependencyDictionary> FColumnDependencies;
    std::unique_ptr<QTimer> FServerClockTimer;
    std::unique_ptr<TGridViewComputedWorkflowStatuses> FWorkflowStatuses;
};

} // namespace bcv
