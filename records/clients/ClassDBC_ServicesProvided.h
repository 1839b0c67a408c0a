// The services the office provides (TT_SERVICES_PROVIDED): the cached controller with the conversions
// between clients' tag sets of service ids and service names, and the service record with its audited
// writes.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/StatusEnumeration.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "records/clients/RecordWrites.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_ServicesProvided;

/// A service row. Names are stored trimmed, an empty one as Null. Writes run their statement on the
/// calling thread (a failure passes on and nothing is audited) and then post their audit record with
/// ABroadcaster and AThread. One thread at a time. Not copyable: GetCopy.
class TDBC_ServicesProvidedRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Id 0, name Null, not deleted, and from schema 201 the change id and time stamps Null; all modified.
    void SetAllValuesToDefault() override;

    qint64 GetServicesProvidedID() const { return GetIdentityValue(); }
    QString GetServicesProvidedName() const;
    void SetServicesProvidedName(const QString &AValue);
    /// Empty for a service not cached.
    static QString GetServicesProvidedName(TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID);
    /// "service #3: \"Bookkeeping\"" ("new service" for id 0), "*DELETED* " in front when asked.
    QString GetServicesProvidedDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// "new service provided" for 0, "unknown service provided #N" for a service not cached; the
    /// factory's descriptor of etServicesProvided.
    static QString GetServicesProvidedDescription(
        TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID, bool APartOfSentence, bool AShowDeleted);

    /// Inserts a new service of the name (no duplicate test: callers ask HasDuplicateServicesProvidedName
    /// first); audit 101. Returns its id. Raises "Empty service name is not allowed." for a name of
    /// blanks, which the database would refuse.
    static qint64 CreateNewServicesProvided(TDBC_Factory *ADBC_Factory, const QString &AServicesProvidedName,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the new name; audit 102. Raises "Empty service name is not allowed." for a name of blanks
    /// (nothing is written).
    void ChangeServicesProvidedName(const QString &AServicesProvidedName,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The cached service renamed through a copy (the cache follows the write); an unknown id does nothing.
    static void ChangeServicesProvidedName(TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID,
        const QString &AServicesProvidedName, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    /// Soft delete; audit 103; then, when asked, the service leaves every client's tag set.
    void DeleteServicesProvided(bool ARemoveFromClientRecords, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    static void DeleteServicesProvided(TDBC_Factory *ADBC_Factory, qint64 AServicesProvidedID,
        bool ARemoveFromClientRecords, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

private:
    const TDBC_ServicesProvided &Services() const;
    void PostAction(TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread) const;
};

/// The bulk delete of services.
class TDBC_ServicesProvidedRecordTable
{
public:
    /// Deletes the cached services of the list, each as the record's delete. Nothing for an empty list.
    /// Without AThread a copy of the list goes to a worker of the services' pool and the call returns at
    /// once (a failure reaches the thread error hook and AOnFailed).
    static void DeleteServicesProvided(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &AServicesProvidedIDs,
        bool ARemoveFromClientRecords, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed = {});
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_ServicesProvided>). Cached from schema 176; follows the
/// change log from schema 201. Load, Clear: the factory's thread; look-ups any thread (each waits for the
/// load and raises what the wait raises). Not copyable.
class TDBC_ServicesProvided : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_ServicesProvidedRecord *ARecord, bool &AStop)>;

    /// The schema version from which the table has its change id and time stamps.
    static constexpr int kPollingTablesVersion = 201;

    explicit TDBC_ServicesProvided(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_ServicesProvidedRecord> GetRecordIntf(qint64 AServicesProvidedID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    /// True when another live service (AIgnoreID 0: none ignored) bears the name regardless of case
    /// (AIsDeleted False), else when a deleted one does (AIsDeleted True).
    bool HasDuplicateServicesProvidedName(const QString &AServicesProvidedName, qint64 AIgnoreID, bool &AIsDeleted);
    /// The live services' names with their ids, in cache order.
    void PopulateStrings(TStringObjectList &AStrings);
    /// The names of the tag set's services (not cached ones left out), sorted, joined with ADelimiter.
    /// Raises the tag reader's error for a malformed tag set.
    QString GetServicesProvidedNames(const QString &ATagSet, const QString &ADelimiter);
    QStringList GetServicesProvidedNameArray(const QString &ATagSet);
    /// The tags of the live services whose trimmed name equals a name exactly, in the names' order.
    QString GetServicesProvidedTagSet(const QStringList &ANameArray);

    int IDX_SP_ID = -1;
    int IDX_SP_NAME = -1;
    int IDX_SP_DELETED = -1;
    int IDX_SP_CREATED_TIMESTAMP_UTC = -1;
    int IDX_SP_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_SP_DBCMT_ID = -1;

private:
    QString ResolveServicesProvidedName(qint64 AServicesProvidedID) const;

    mutable std::mutex FColumnsLock;
};

} // namespace bcv
