// The offices of the practice (TT_COMPANIES): the cached controller with its look-ups and the default
// invoicing office, and the office record with its accessors and audited writes.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_Offices;

/// An office row. Text setters trim (characters up to code 32) and store Null when nothing remains; text
/// getters read Null as empty. Writes run their statements on the calling thread (a failure passes on and
/// nothing is audited) and then post their audit records with ABroadcaster and AThread. One thread at a
/// time. Not copyable: GetCopy.
class TDBC_OfficeRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Id 0, name Null, the three flags False, everything else Null (the schema-204 columns where the
    /// row has them); all modified.
    void SetAllValuesToDefault() override;

    qint64 GetOfficeID() const { return GetIdentityValue(); }
    QString GetOfficeName() const;
    void SetOfficeName(const QString &AValue);
    QString GetPhone1() const;
    void SetPhone1(const QString &AValue);
    QString GetPhone2() const;
    void SetPhone2(const QString &AValue);
    QString GetFax() const;
    void SetFax(const QString &AValue);
    QString GetEmail() const;
    void SetEmail(const QString &AValue);
    QString GetWebSite() const;
    void SetWebSite(const QString &AValue);
    QString GetAddressLine1() const;
    void SetAddressLine1(const QString &AValue);
    QString GetAddressLine2() const;
    void SetAddressLine2(const QString &AValue);
    QString GetAddressLine3() const;
    void SetAddressLine3(const QString &AValue);
    QString GetCity() const;
    void SetCity(const QString &AValue);
    QString GetState() const;
    void SetState(const QString &AValue);
    QString GetZip() const;
    void SetZip(const QString &AValue);
    QString GetCountry() const;
    void SetCountry(const QString &AValue);
    QString GetLatitude() const;
    void SetLatitude(const QString &AValue);
    QString GetLongitude() const;
    void SetLongitude(const QString &AValue);
    QString GetLocationType() const;
    void SetLocationType(const QString &AValue);
    QString GetLocationCode() const;
    void SetLocationCode(const QString &AValue);
    QString GetContactPersonPosition() const;
    void SetContactPersonPosition(const QString &AValue);
    QString GetAccessDetail() const;
    void SetAccessDetail(const QString &AValue);
    QString GetQBCompanyName() const;
    void SetQBCompanyName(const QString &AValue);
    QString GetQBFileName() const;
    void SetQBFileName(const QString &AValue);

    /// Null reads as False; the setter never stores Null.
    bool GetIsDefaultInvoice() const;
    void SetIsDefaultInvoice(bool AValue);
    /// Each part from and to its own column; nothing is joined or split.
    void GetAddress(QString &AAddressLine1, QString &AAddressLine2, QString &AAddressLine3, QString &ACity,
        QString &AState, QString &AZip, QString &ACountry) const;
    void SetAddress(const QString &AAddressLine1, const QString &AAddressLine2, const QString &AAddressLine3,
        const QString &ACity, const QString &AState, const QString &AZip, const QString &ACountry);
    void GetContactPerson(
        QString &APrefix, QString &AFirstName, QString &AMiddleName, QString &ALastName, QString &ASuffix) const;
    void SetContactPerson(const QString &APrefix, const QString &AFirstName, const QString &AMiddleName,
        const QString &ALastName, const QString &ASuffix);

    /// "Office #12: \"Main Street\"" ("new office" for id 0), "*DELETED* " in front when asked.
    QString GetOfficeDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// "New office" for 0, "Unknown office #N" for an office not cached; the descriptor of etOffice.
    static QString GetOfficeDescription(
        TDBC_Factory *ADBC_Factory, qint64 AOfficeID, bool APartOfSentence, bool AShowDeleted);

    /// Inserts this row as a new, live office; audit 101.
    void CreateNewOffice(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Inserts an office of the name (no duplicate test: callers ask HasDuplicateOfficeName first); audit
    /// 101. Returns its id.
    static qint64 CreateNewOffice(TDBC_Factory *ADBC_Factory, const QString &AOfficeName,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the modified columns; audit 102.
    void UpdateOffice(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Marks this office and unmarks every other marked one, deleted ones included, in one transaction:
    /// when a statement fails nothing is written, the rows keep their marks and the error passes on. Audit
    /// 102 for this office and each live office that lost the mark, after the commit. Nothing when this
    /// office is marked already.
    void MakeDefaultForInvoicing(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Soft delete (only CO_DELETED is written); audit 103. Rows that refer to the office keep its id.
    void DeleteOffice(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The cached office deleted through a copy (the cache follows the write); 0 or an unknown id does
    /// nothing.
    static void DeleteOffice(TDBC_Factory *ADBC_Factory, qint64 AOfficeID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Clears the four QuickBooks columns; audit 102, also when there was nothing to clear.
    void DeleteQuickBooksSyncInfo(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// True when the QuickBooks file name is not empty.
    bool HasQuickBooksSyncInfo() const;
    /// Records a sync: changed names (compared exactly) are stored, the first-sync time is set when it is
    /// empty, the last-sync time always; the row is written on every call. Audit 102 only when a name
    /// changed.
    void UpdateQuickBooksSyncInfo(TDateTime AServerTimeNowUTC, const QString &AQuickBooksCompanyName,
        const QString &AQuickBooksFileName, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

private:
    TDBC_Offices &Offices() const;
    QString GetText(int TDBC_Offices::*AIndex) const;
    void SetText(int TDBC_Offices::*AIndex, const QString &AValue);
    void PostAction(TUserActionType AUserActionType, const QString &AExtraAction,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const;
    /// Updates the rows' modified columns on one connection in one transaction, then brings the cache up
    /// to date and announces each row. On failure the transaction is rolled back and the error passes on.
    static void UpdateInOneTransaction(
        TDBC_Offices &AOffices, const std::vector<TDBC_OfficeRecord *> &ARows, void *ABroadcaster);
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_Offices>). Follows the change log from schema 204; below it
/// the cache is loaded once. Load, Clear: the factory's thread; look-ups any thread (each waits for the
/// load and raises what the wait raises); none touches the database. Not copyable.
class TDBC_Offices : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_OfficeRecord *ARecord, bool &AStop)>;
    using TForEachHandler = std::function<void(TDBC_OfficeRecord *ARecord, int AIndex, int ACount)>;

    /// The schema version from which the table has its change id and time stamps.
    static constexpr int kPollingTablesVersion = 204;

    explicit TDBC_Offices(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    /// A new, empty office row with the columns of the schema version; the caller owns it.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_OfficeRecord> GetRecordIntf(qint64 AOfficeID) const;
    using TDBC_CacheBase::ForEach;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);
    void ForEach(TSQL_Table::TRecordFilter ARecordFilter, const TForEachHandler &AForEachHandler);

    /// True when at least one office is not deleted.
    bool HasOffices();
    /// The name of the office (deleted or not); empty for 0 and unknown ids.
    QString GetOfficeNameOrEmpty(qint64 AOfficeID);
    /// The first live office in cache order whose QuickBooks file name equals the name (ignoring case);
    /// 0 when none or when the name is blank.
    qint64 GetOfficeIDByQBFilename(const QString &AQBFileName);
    /// True when a live office other than AIgnoreID (0: none ignored) bears the name regardless of case
    /// (AIsDeleted False), else when a deleted one does (AIsDeleted True).
    bool HasDuplicateOfficeName(qint64 AIgnoreID, const QString &AOfficeName, bool &AIsDeleted);
    /// The first live marked office in cache order; without one the only live office; else 0.
    qint64 GetDefaultInvoiceOfficeID();

    int IDX_CO_ID = -1;
    int IDX_CO_DELETED = -1;
    int IDX_CO_NAME = -1;
    int IDX_CO_DEFAULT_EXPENSE = -1;
    int IDX_CO_DEFAULT_INVOICE = -1;
    int IDX_CO_PHONE1 = -1;
    int IDX_CO_PHONE2 = -1;
    int IDX_CO_FAX = -1;
    int IDX_CO_EMAIL = -1;
    int IDX_CO_WEBSITE = -1;
    int IDX_CO_ADDRESS_LINE1 = -1;
    int IDX_CO_ADDRESS_LINE2 = -1;
    int IDX_CO_ADDRESS_LINE3 = -1;
    int IDX_CO_ADDRESS_CITY = -1;
    int IDX_CO_ADDRESS_STATE = -1;
    int IDX_CO_ADDRESS_ZIP = -1;
    int IDX_CO_ADDRESS_COUNTRY = -1;
    int IDX_CO_LATITUDE = -1;
    int IDX_CO_LONGITUDE = -1;
    int IDX_CO_LOCATION_TYPE = -1;
    int IDX_CO_LOCATION_CODE = -1;
    int IDX_CO_CONTACT_PERSON_PREFIX = -1;
    int IDX_CO_CONTACT_PERSON_FIRST_NAME = -1;
    int IDX_CO_CONTACT_PERSON_MIDDLE_NAME = -1;
    int IDX_CO_CONTACT_PERSON_LAST_NAME = -1;
    int IDX_CO_CONTACT_PERSON_SUFFIX = -1;
    int IDX_CO_CONTACT_PERSON_POSITION = -1;
    int IDX_CO_ACCESS_DETAIL = -1;
    int IDX_CO_QUICKBOOKS_COMPANY_NAME = -1;
    int IDX_CO_QUICKBOOKS_FILE_NAME = -1;
    int IDX_CO_QUICKBOOKS_SYNC_CREATED_TIMESTAMP_UTC = -1;
    int IDX_CO_QUICKBOOKS_SYNC_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_CO_CREATED_TIMESTAMP_UTC = -1;
    int IDX_CO_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_CO_DBCMT_ID = -1;

private:
    friend class TDBC_OfficeRecord;
    /// Lets the cached rows take the modified fields of rows written outside the record writes.
    void SyncCachedRows(const std::vector<TDBC_OfficeRecord *> &ARows);

    mutable std::mutex FColumnsLock;
};

} // namespace bcv
