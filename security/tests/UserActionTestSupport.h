// Shared fixture of the audit-record tests: a database with the audit and e-mail template tables at a
// chosen schema version, workstations whose factories carry the user-actions controller and a users
// controller kept in memory (the users cache is not built yet), sessions on a framework object whose
// send-e-mail system records what it is asked to send, and descriptors of the entities sentences name.
#pragma once

#include "datacache/tests/DataCacheTestSupport.h"
#include "security/ClassDBC_UserActions.h"
#include "security/DBC_UserActionRecord.h"
#include "security/DBC_UserActionRecordTable.h"
#include "security/SystemEmailMessages.h"
#include "security/UserActionUsers.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <map>
#include <mutex>

namespace bcv::test {

/// A user of the in-memory users controller.
struct TestUser {
    QString Name {};
    QString Email {};
    qint64 OfficeID = 0;
    bool Active = true;
    bool Subscribes = true;
};

/// The users of every TDBC_TestUsers, process-wide; set them before posting. Any thread.
class TestUsers
{
public:
    static void Set(std::map<qint64, TestUser> AUsers);
    static std::map<qint64, TestUser> Get();
};

/// The users controller of the test workstations: IUserActionUsers over TestUsers.
class TDBC_TestUsers : public TDBC_Base, public IUserActionUsers
{
public:
    explicit TDBC_TestUsers(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etUser) { }
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    QString GetUserDescription(qint64 AUserID, bool APartOfSentence, bool AShowDeleted) override;
    qint64 GetOfficeIDByID(qint64 AUserID) override;
    void VisitNotificationCandidates(const std::function<void(const TUserNotificationCandidate &)> &AVisit) override;

private:
    int FIdentityIndex = -1;
    int FDeletedIndex = -1;
};

/// The send-e-mail system of the test sessions: keeps every list it is asked to schedule.
class TRecordingSendEmailSystem : public TSendEmailSystem, public ISendEmailScheduler
{
public:
    using TSendEmailSystem::TSendEmailSystem;
    void ScheduleSystemEmailList(
        TSystemEmailMessageList AEmailList, bool AScheduleNextDay, TStdPooledThread *AThread) override;
    /// Copies of every scheduled message, in order.
    std::vector<TSystemEmailMessage> Scheduled() const;

private:
    mutable std::mutex FLock;
    std::vector<TSystemEmailMessage> FScheduled;
};

/// The framework object of the test sessions over one workstation. Audit records of log-in and log-off
/// are not posted (those belong to the users layer).
class TestFrameWork final : public ISQL_FrameWork
{
public:
    explicit TestFrameWork(TDBC_Factory &AWorkstation) : FWorkstation(AWorkstation) { }

    TSQL_Core &GetCore() override { return FWorkstation; }
    TStdWinSynchronizer *GetSynchronizer() const override { return FWorkstation.Synchronizer(); }
    const TSQL_FrameWorkSettings &GetSettings() const override { return FSettings; }
    void WaitForAtomicMutexes() override { FWorkstation.WaitForAtomicMutexes(); }
    std::optional<TSessionUserRecord> GetUserRecord(qint64 AUserID) override;
    std::optional<TSessionUserRecord> GetUserRecordByAccount(const QString &, qint64) override { return std::nullopt; }
    void PostUserAction(
        quint16, TUserActionEntityType, qint64, const QString &, const ISQL_FrameWorkSessionMutexPtr &) override
    { }
    std::unique_ptr<TSessionPermissionSystem> CreatePermissionSystem(TSQL_FrameWorkSession &ASession) override
    {
        return std::make_unique<TSessionPermissionSystem>(ASession);
    }
    std::unique_ptr<TSendEmailSystem> CreateSendEmailSystem(TSQL_FrameWorkSession &ASession) override
    {
        return std::make_unique<TRecordingSendEmailSystem>(ASession);
    }

private:
    TDBC_Factory &FWorkstation;
    TSQL_FrameWorkSettings FSettings;
};

/// A database at TablesVersion() with TT_ACTIONS (and its change-log triggers where tracked) and
/// TT_EMAIL_TEMPLATES, and two connected workstations FA and FB. Descriptors name clients "client #N",
/// tasks "task #N" and so on.
class UserActionDatabase : public DataCacheDatabase
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A session on workstation A working from the service (so that its end keeps the connection), with
    /// the user (0: nobody) or, for uioAPI, the client logged in. The fixture owns it.
    TSQL_FrameWorkSession &NewSession(qint64 AUserID, TUserInputOrigin AOrigin = uioService, qint64 ACustomerID = 0);
    /// Prepares on workstation A.
    std::unique_ptr<TDBC_UserActionRecord> Prepare(TUserActionType ACode, TUserActionEntityType AKind, qint64 AEntityID,
        TSQL_FrameWorkSession &ASession, const TUserEmailNotificationReasonGetter &AGetter = {});
    /// Posts without a worker and waits until workstation A's writes are done.
    void PostAndWait(std::unique_ptr<TDBC_UserActionRecord> ARecord);
    /// The columns of every TT_ACTIONS row, in ACTION_ID order, each row as "COLUMN=value" joined by "|"
    /// (Null as empty).
    QStringList Rows(const QStringList &AColumns) const;
    /// Stores the template "SystemMessageEmailTemplate" with the body.
    void StoreSystemMessageTemplate(const QString &ABody);

    static TRecordingSendEmailSystem &Sender(TSQL_FrameWorkSession &ASession)
    {
        return dynamic_cast<TRecordingSendEmailSystem &>(ASession.SendEmailSystem());
    }

    TDBC_Factory *FA = nullptr;
    TDBC_Factory *FB = nullptr;
    std::unique_ptr<TestFrameWork> FFrameWork;
    std::vector<std::unique_ptr<TSQL_FrameWorkSession>> FSessions;
};

} // namespace bcv::test
