// What sessions need of the layers above the SQL framework: the framework object of the users layer (with
// the data cache's controller factory beneath it), the users it looks up, the audit records it posts, and
// the permission system a session owns. The data-cache, users and e-mail layers implement these; the SQL
// framework only calls them.
#pragma once

#include "sql/session/EmailEngineServices.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace bcv {

class ISQL_FrameWorkSessionMutex;
class TSQL_Core;
class TSQL_FrameWorkSession;
class TStdWinSynchronizer;
struct TSQL_FrameWorkSettings;

/// Where a session works from; stamped on every audit record. The ordinals are stored.
enum TUserInputOrigin : quint8 {
    uioUnknown = 0,
    uioGUI = 1,
    uioService = 2,
    uioAPI = 3,
    uioPDF = 4,
};

struct TUserInputOriginHelper {
    /// True for uioUnknown, uioGUI and uioPDF (a person works through the session); false for the service
    /// and its remote API, whose sessions share one connection. Pure; any thread.
    static bool IsInteractive(TUserInputOrigin AUserInputOrigin);
};

/// The kind of entity an audit record is about; the ordinals are stored in ACTION_ENTITY_TYPE. Texts,
/// links and legacy codes of the kinds: security/ClassUserActionEntityType.h.
enum TUserActionEntityType : quint8 {
    taeUnknown = 0,
    taeUser = 1,
    taeCustomer = 2,
    taeDocument = 3,
    taeTask = 4,
    taeProject = 5,
    taePayment = 6,
    taeDeposit = 7,
    taeInvoice = 8,
    taeNote = 9,
    taeTaskTemplate = 10,
    taeProjectTemplate = 11,
    taeWorkTime = 12,
    taeDocuSignTemplate = 13,
    taeRightSignatureTemplate = 14,
    taeProblem = 15,
    taeProblemTemplate = 16,
    taeProblemTrigger = 17,
    taeDocumentFolder = 18,
    taeBillingCategory = 19,
    taeProblemCategory = 20,
    taeGuiReport = 21,
    taeOffice = 22,
    taeInvoiceItem = 23,
    taeGlAccount = 24,
    taeReturnType = 25,
    taeServicesProvided = 26,
    taeSendEmailAccount = 27,
    taeSyncedEmailAccount = 28,
    taeInvoiceTemplate = 29,
    taeEmailTemplate = 30,
    taeOrgEntityLinkType = 31,
};

/// A user as the sessions read it from the users table. A value record; the password in the settings-string
/// cipher's stored form.
struct TSessionUserRecord {
    qint64 UserID = 0;
    QString Account;
    QString Password; ///< stored form
    qint32 RoleMask = 0;
    bool IsActive = false;
};

/// The shared pointer every write operation holds while it works for a session (see
/// SQL_FrameWorkSession.h).
using ISQL_FrameWorkSessionMutexPtr = std::shared_ptr<ISQL_FrameWorkSessionMutex>;

/// A session's permission system, which answers the permission questions for the session's user. The
/// session owns it and frees it before itself; the security layer derives the working one (TPermissionSystem,
/// security/ClassPermissionSystem.h) and the framework object hands it to the session. This base answers
/// nothing. Not copyable.
class TSessionPermissionSystem
{
public:
    explicit TSessionPermissionSystem(TSQL_FrameWorkSession &ASession) : FSession(ASession) { }
    virtual ~TSessionPermissionSystem() = default;
    TSessionPermissionSystem(const TSessionPermissionSystem &) = delete;
    TSessionPermissionSystem &operator=(const TSessionPermissionSystem &) = delete;

    TSQL_FrameWorkSession &Session() const { return FSession; }

private:
    TSQL_FrameWorkSession &FSession;
};

/// The process-wide framework object as the sessions use it: the connection (the controller factory, a
/// TSQL_Core), the settings of the current connection profile, the synchroniser of its thread, the users
/// and the audit records. The users layer's framework object implements it; it outlives every session made
/// on it. Sessions call it on their own thread.
class ISQL_FrameWork
{
public:
    virtual ~ISQL_FrameWork() = default;

    /// The connection. Sessions read IsConnectionEstablished, DatabaseSettings and CurrentConnectionName
    /// from it and call its (virtual) Disconnect.
    virtual TSQL_Core &GetCore() = 0;
    /// The main-thread synchroniser that the sessions' waits serve; not owned by the sessions.
    virtual TStdWinSynchronizer *GetSynchronizer() const = 0;
    /// The profile of the current connection; its database record is the one the connection uses.
    virtual const TSQL_FrameWorkSettings &GetSettings() const = 0;
    /// Returns when none of the factory's atomic mutexes is held, serving the synchroniser meanwhile.
    virtual void WaitForAtomicMutexes() = 0;

    /// The user of that id, or nothing.
    virtual std::optional<TSessionUserRecord> GetUserRecord(qint64 AUserID) = 0;
    /// The user with that account (compared as the users table compares it), other than the excluded id
    /// (0: none), or nothing.
    virtual std::optional<TSessionUserRecord> GetUserRecordByAccount(const QString &AAccount, qint64 AExcludeID) = 0;

    /// Prepares an audit record of the action about the entity, acting as the guard's session (its user,
    /// client and input origin), with the object text, and posts it. Posting may go on on another thread:
    /// the implementation keeps a reference to the guard until the record is written, so the session's
    /// logoff waits for it, and reports a failure of that background write to the thread error hook.
    /// Raises what preparing or starting the post raises.
    virtual void PostUserAction(quint16 AActionCode, TUserActionEntityType AEntityType, qint64 AEntityID,
        const QString &AObjectText, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
        = 0;

    /// The permission system and the send-e-mail system of a new session (owned by the session).
    virtual std::unique_ptr<TSessionPermissionSystem> CreatePermissionSystem(TSQL_FrameWorkSession &ASession) = 0;
    virtual std::unique_ptr<TSendEmailSystem> CreateSendEmailSystem(TSQL_FrameWorkSession &ASession) = 0;
};

} // namespace bcv
