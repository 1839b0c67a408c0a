// The cached controller of TT_USERS: every user of the open database in memory, kept current from the
// change log, answering the questions the rest of the system asks about users.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassWF_ProjectOwner.h"
#include "datacache/ClassWF_TaskOwner.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/UserActionUsers.h"

#include <QString>
#include <functional>

namespace bcv {

/// What the owner texts need of the relationship types (ORG_LINK_TYPES): the text of one type, empty
/// for an unknown id. Implemented by the factory's relationship-types controller; any thread.
class IOrgEntityLinkTypeTexts
{
public:
    virtual ~IOrgEntityLinkTypeTexts() = default;
    virtual QString GetLinkTypeText(qint64 AOrgEntityLinkTypeID) = 0;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_Users>). Cached from schema 176; follows the change log
/// from schema 191, so users changed on other workstations reach the cache; below that it keeps the
/// state of its last load.
///
/// Load, Clear and CreateDatabaseRecord: the factory's thread, as every controller. Lookups: any
/// thread. GetRecordIntf, GetRecordIntfByAccount(AndPassword) and the by-id lookups wait for a running
/// load and raise what the cache's wait raises (failed load, time-out); HasUserID, Iterate, AdminExists,
/// InitializedAdminExists and GetUserIDByName do not wait and see what the cache holds at the moment.
/// A holder keeps the table locked while it lives: release it promptly, on the thread that obtained it.
/// Iteration handlers run under the table lock. Not copyable.
class TDBC_Users : public TDBC_CacheBase, public IUserActionUsers
{
public:
    using TIterateHandler1 = std::function<void(TDBC_UserRecord *ARecord, bool &AStop)>;
    using TIterateHandler2 = std::function<void(TDBC_UserRecord *ARecord)>;

    explicit TDBC_Users(TDBC_Factory *ADBC_Factory);

    /// Empties the cache, then every IDX_ field -1.
    void Clear() override;
    /// A new TDBC_UserRecord (owned by the caller) with the columns the open database has, at their
    /// defaults; its change-id column is USER_DBCMT_ID (none below schema 191).
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// Starts the cache's load; from schema 191 on also polling the change log.
    void Load() override;

    // ---- Lookups; id 0 means no user.

    /// The cached user, or an empty holder.
    IDBC_CacheRecord<TDBC_UserRecord> GetRecordIntf(qint64 AUserID) const;
    bool HasUserID(qint64 AUserID) const;
    /// The first cached user (in cache order) whose log-in name equals AAccount regardless of case,
    /// skipping AExcludeID unless 0. Empty for a blank AAccount.
    IDBC_CacheRecord<TDBC_UserRecord> GetRecordIntfByAccount(const QString &AAccount, qint64 AExcludeID) const;
    /// That user when it is active and its stored password equals APassword (a stored form) exactly.
    IDBC_CacheRecord<TDBC_UserRecord> GetRecordIntfByAccountAndPassword(
        const QString &AAccount, const QString &APassword) const;
    /// The first cached user whose GetName equals AName exactly (case included). Raises
    /// "User not found for UserName=\"NAME\"." when none does.
    qint64 GetUserIDByName(const QString &AName) const;
    /// TDBC_UserRecord::GetName: "System User" for 0, "Unknown User" for an id not cached.
    QString GetUserNameByID(qint64 AUserID) const;
    /// The same with an empty text for 0.
    QString GetNameOrEmptyByID(qint64 AUserID) const;
    /// 0 for id 0 or an id not cached.
    qint64 GetOfficeIDByID(qint64 AUserID) override;
    /// Empty for id 0 or an id not cached.
    QString GetEmailByID(qint64 AUserID) const;
    /// Whether the user's mask and AMask share a bit (the and greater than 0 as a signed number); false
    /// for id 0 or an id not cached.
    bool GetFileAssociationsValueByID(qint64 AMask, qint64 AUserID) const;
    bool GetUsabilityValueByID(qint32 AMask, qint64 AUserID) const;
    /// "Whiteprint" for id 0 or an id not cached, else the user's skin (empty when Null).
    QString GetSkinNameByID(qint64 AUserID) const;

    using TDBC_CacheBase::Iterate;
    /// Calls the handler for each cached user in cache order until it sets AStop; the result is AStop.
    bool Iterate(const TIterateHandler1 &AIterateHandler);
    /// Calls the handler for every cached user.
    void Iterate(const TIterateHandler2 &AIterateHandler);
    /// Whether a cached user other than AExcludeID has the administrator bit, active or not.
    bool AdminExists(qint64 AExcludeID) const;
    /// Whether a cached administrator has completed the start-up wizard.
    bool InitializedAdminExists() const;

    /// Owner type 0: the user's name (empty for 0); 1: the rule's text. Raises "Invalid project owner
    /// type value: N" for another type.
    QString GetProjectOwnerName(const TWF_ProjectOwner &AProjectOwner) const;
    /// The text of the owner rule; "Unknown user" for an unknown type. Types 4 and 5 read the relationship
    /// type's text from the factory's IOrgEntityLinkTypeTexts (raising "Failed to locate DBC controller:
    /// TDBC_OrgEntityLinkTypes" without one).
    QString GetTaskOwnerName(const TWF_TaskOwner &ATaskOwner) const;

    // ---- IUserActionUsers

    /// As TDBC_UserRecord::GetUserDescription of the factory.
    QString GetUserDescription(qint64 AUserID, bool APartOfSentence, bool AShowDeleted) override;
    /// Calls AVisit outside the table lock with a snapshot of every cached user.
    void VisitNotificationCandidates(const std::function<void(const TUserNotificationCandidate &)> &AVisit) override;

    int IDX_USER_ID = -1;
    int IDX_USER_FIRST_NAME = -1;
    int IDX_USER_LAST_NAME = -1;
    int IDX_USER_EMAIL = -1;
    int IDX_USER_ROLE_MASK = -1;
    int IDX_USER_ACTIVE = -1;
    int IDX_USER_HIDDEN = -1;
    int IDX_USER_PUBLIC = -1;
    int IDX_USER_LOGIN = -1;
    int IDX_USER_PASSWORD = -1;
    int IDX_DISABLE_TICKETS_TASKS_COMPLETION = -1;
    int IDX_USER_EMAIL_MASK = -1;
    int IDX_USER_SUBSCRIBE_NOTIFICATIONS = -1;
    int IDX_USER_USABILITY = -1;
    int IDX_USER_SKIN = -1;
    int IDX_USER_TITLE = -1;
    int IDX_USER_WORK_PHONE = -1;
    int IDX_USER_CELL_PHONE = -1;
    int IDX_USER_HOME_PHONE = -1;
    int IDX_USER_OTHER_PHONE = -1;
    int IDX_USER_FAX = -1;
    int IDX_USER_ADDRESS_LINE1 = -1;
    int IDX_USER_ADDRESS_LINE2 = -1;
    int IDX_USER_ADDRESS_LINE3 = -1;
    int IDX_USER_ADDRESS_CITY = -1;
    int IDX_USER_ADDRESS_STATE = -1;
    int IDX_USER_ADDRESS_ZIP = -1;
    int IDX_USER_ADDRESS_COUNTRY = -1;
    int IDX_USER_IPHONE_UUID = -1;
    int IDX_USER_PRIMARY_ACCOUNT_HOLDER = -1;
    int IDX_USER_COMPANY_ID = -1;
    int IDX_USER_INITIALIZED = -1;
    int IDX_USER_SUFFIX = -1;
    int IDX_USER_FILE_ASSOCIATIONS = -1;
    int IDX_USER_DOCUSIGN_ENABLED = -1;
    int IDX_USER_DOCUSIGN_INTEGRATOR_KEY = -1;
    int IDX_USER_DOCUSIGN_PRIVATE_KEY = -1;
    int IDX_USER_DOCUSIGN_USER_GUID = -1;
    int IDX_USER_DBCMT_ID = -1;
    int IDX_USER_RIGHTSIGNATURE_ENABLED = -1;
    int IDX_USER_RIGHTSIGNATURE_CLIENT_ID = -1;
    int IDX_USER_RIGHTSIGNATURE_CLIENT_SECRET = -1;
    int IDX_USER_RIGHTSIGNATURE_PRIVATE_API_TOKEN = -1;

    /// The schema versions from which the e-signature columns exist.
    static constexpr int kDocuSignTablesVersion = 189;
    static constexpr int kRightSignatureTablesVersion = 193;
    /// The schema version from which the table has its change-id column and is polled.
    static constexpr int kPollingTablesVersion = 191;
    /// The skin of a user the cache does not hold, and of a new user.
    static inline const QString kDefaultSkinName = QStringLiteral("Whiteprint");

private:
    /// The first cached user that passes, with the table locked for the holder; the caller has waited
    /// for the load when it means to.
    IDBC_CacheRecord<TDBC_UserRecord> FindFirst(const std::function<bool(TDBC_UserRecord &)> &AMatch) const;
    /// AValue of the cached user (the cache's lock held during the call), ADefault for 0 or absent.
    template<class R, class F> R ValueOf(qint64 AUserID, R ADefault, F AValue) const;

    int FDeletedIndex = -1; // the table has no deleted-flag column
};

} // namespace bcv
