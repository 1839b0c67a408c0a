// The calendars table (CAL_CALENDARS): the cached controller and the calendar row with its conversions
// to and from the calendar objects of the providers.
#pragma once

#include "calendar/ClassCalendarAccount.h"
#include "datacache/ClassDBC_CacheBase.h"

#include <memory>
#include <mutex>

namespace bcv {

class TDBC_Calendars;

/// One calendar row. Getters read the cached values; setters mark the field modified.
class TDBC_CalendarRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetCalendarAccountId() const;
    /// 0 stores Null.
    void SetCalendarAccountId(qint64 AValue);
    QString GetSourceId() const;
    /// Trimmed; an empty text stores Null.
    void SetSourceId(const QString &AValue);
    QString GetName() const;
    void SetName(const QString &AValue);
    /// The name chosen in the program, else the provider's name.
    QString GetDisplayName() const;
    void SetDisplayName(const QString &AValue);
    bool GetIsEnabled() const;
    void SetIsEnabled(bool AValue);
    bool GetIsReadOnly() const;
    void SetIsReadOnly(bool AValue);
    qint64 GetColorID() const;
    void SetColorID(qint64 AValue);
    /// The colour chosen in the program when not 0, else the provider's.
    qint64 GetDisplayColorID() const;
    void SetDisplayColorID(qint64 AValue);

    void CopyToCalendar(TCalendar &ACalendar) const;
    /// Everything but the account id, which the caller sets.
    void CopyFromCalendar(const TCalendar &ACalendar);

private:
    const TDBC_Calendars &Columns() const;
};

/// One per factory. Load, Clear: the factory's thread; look-ups any thread (each waits for the load).
class TDBC_Calendars : public TDBC_CacheBase
{
public:
    static constexpr int kPollingTablesVersion = 190;

    explicit TDBC_Calendars(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The cached row itself (no copy, no lock held); throws "Calendar ID is not found: <id>".
    TDBC_CalendarRecord *GetCalendarById(qint64 ACalendarId);
    /// Copies of the live calendars of the account in cache order, owned by the caller.
    std::unique_ptr<TDBC_Table> GetCalendarsByAccountId(qint64 ACalendarAccountId);
    /// An empty table bound to the controller, owned by the caller.
    std::unique_ptr<TDBC_Table> CreateCalendarAccountList();

    int IDX_CAL_ID = -1;
    int IDX_CA_ID = -1;
    int IDX_CAL_SOURCE_ID = -1;
    int IDX_CAL_NAME = -1;
    int IDX_CAL_ENABLED = -1;
    int IDX_CAL_DELETED = -1;
    int IDX_CAL_DISPLAY_NAME = -1;
    int IDX_CAL_DISPLAY_COLOR = -1;
    int IDX_CAL_COLOR = -1;
    int IDX_CAL_READ_ONLY = -1;
    int IDX_CAL_USER_ID = -1;
    int IDX_CAL_OFFICE_ID = -1;
    int IDX_CAL_DBCMT_ID = -1;

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
