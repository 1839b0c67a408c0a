// The return types the practice prepares (TT_RETURN_TYPES): a list of names with the two office-wide
// settings that govern the return-type choices, and the return-type record with its audited writes.
// Clients keep their return type as text: nothing here reads or writes client rows.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/StatusEnumeration.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_ReturnTypes;

/// A return-type row. The name is stored trimmed, an empty one as Null (which the table refuses). Writes
/// run their statement on the calling thread (a failure passes on and nothing is audited) and then post
/// their audit record with ABroadcaster and AThread. One thread at a time. Not copyable: GetCopy.
class TDBC_ReturnTypeRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Id 0, name Null, and from schema 201 not deleted with the change id and time stamps Null; all
    /// modified.
    void SetAllValuesToDefault() override;

    qint64 GetReturnTypeID() const { return GetIdentityValue(); }
    QString GetReturnTypeName() const;
    void SetReturnTypeName(const QString &AValue);
    /// Empty for 0 and ids not cached.
    static QString GetReturnTypeName(TDBC_Factory *ADBC_Factory, qint64 AReturnTypeID);
    /// "Return type #5: \"1040\"" ("new return type" for id 0), "*DELETED* " in front when asked.
    QString GetReturnTypeDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// "New return type" for 0, "Unknown return type #N" for one not cached; the descriptor of
    /// etReturnType.
    static QString GetReturnTypeDescription(
        TDBC_Factory *ADBC_Factory, qint64 AReturnTypeID, bool APartOfSentence, bool AShowDeleted);

    /// Inserts a return type of the name; audit 101. The new row reaches the cache with the write.
    static void CreateNewReturnType(TDBC_Factory *ADBC_Factory, const QString &AReturnTypeName,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the new name only; audit 102. Clients keep the text they carry.
    void ChangeReturnTypeName(const QString &AReturnTypeName, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// The cached return type renamed through a copy (the cache follows the write); unknown ids: nothing.
    static void ChangeReturnTypeName(TDBC_Factory *ADBC_Factory, qint64 AReturnTypeID, const QString &AReturnTypeName,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Soft delete from schema 201, below it the row is removed; audit 103.
    void DeleteReturnType(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static void DeleteReturnType(TDBC_Factory *ADBC_Factory, qint64 AReturnTypeID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    const TDBC_ReturnTypes &ReturnTypes() const;
    void PostAction(TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread) const;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_ReturnTypes>). Follows the change log from schema 201; the
/// two settings are read by each load and written by SetReturnTypeSettings. Load, Clear: the factory's
/// thread; look-ups any thread (each waits for the load and raises what the wait raises). Not copyable.
class TDBC_ReturnTypes : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_ReturnTypeRecord *ARecord, bool &AStop)>;

    /// The schema version from which the table has its deleted flag, change id and time stamps.
    static constexpr int kPollingTablesVersion = 201;

    explicit TDBC_ReturnTypes(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    /// The rows, then the two settings (a missing row or Null reads as False).
    void LoadRecords(TSQL_Query &AQuery) override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_ReturnTypeRecord> GetRecordIntf(qint64 AReturnTypeID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    /// True when another live return type (AIgnoreID 0: none ignored) bears the name regardless of case
    /// (AIsDeleted False), else when a deleted one does (AIsDeleted True).
    bool HasDuplicateReturnTypeName(qint64 AIgnoreID, const QString &AReturnTypeName, bool &AIsDeleted);
    /// Writes the settings that differ from the cached flags ("1" or "0" into existing rows only) and
    /// answers whether anything was written. Other workstations see them with their next load.
    bool SetReturnTypeSettings(bool AAllowOnlyServicedReturnTypes, bool AAllowOptionalReturnType);
    /// Replaces the list's items with the live return types' names and ids, in cache order.
    void PopulateStrings(TStringObjectList &AStrings);

    bool AllowOnlyServicedReturnTypes() const { return FAllowOnlyServicedReturnTypes; }
    bool AllowOptionalReturnType() const { return FAllowOptionalReturnType; }

    /// How a stored setting reads: True unless, its ASCII letters upper-cased, it is empty, "0" or "FALSE".
    static bool SettingValueToBool(const Variant &AValue);

    int IDX_RT_ID = -1;
    int IDX_RT_NAME = -1;
    int IDX_RT_DELETED = -1;
    int IDX_RT_CREATED_TIMESTAMP_UTC = -1;
    int IDX_RT_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_RT_DBCMT_ID = -1;

private:
    std::atomic<bool> FAllowOnlyServicedReturnTypes {false};
    std::atomic<bool> FAllowOptionalReturnType {false};
    mutable std::mutex FColumnsLock;
};

} // namespace bcv
