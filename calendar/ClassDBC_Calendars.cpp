/*
 * Gives typed access to the rows of the calendars table and serves them from a cache.
 * CreateDatabaseRecord declares the fields and has each one's position stored in the controller's
 * IDX_ members, and a row reaches its values through those positions by way of its parent
 * controller. A position of -1 stands for a column that the present table version does not have,
 * so the accessors of later columns test for it first. Look-ups wait for the load to finish, then
 * hand out either the cached row itself or a table of copies.
 */
#include "calendar/ClassDBC_Calendars.h"

#include "foundation/core/Exception.h"

namespace bcv {

namespace {
const QString kTable = QStringLiteral("CAL_CALENDARS");
const QString kIdentity = QStringLiteral("CAL_ID");
const QString kDeleted = QStringLiteral("CAL_DELETED");
} // namespace

// ---- Record

const TDBC_Calendars &TDBC_CalendarRecord::Columns() const
{
    // The cast is unchecked, so a row must be created with a TDBC_Calendars as its parent, as
    // CreateDatabaseRecord does.
    return *static_cast<const TDBC_Calendars *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_CalendarRecord::GetCopy() const
{
    return std::make_unique<TDBC_CalendarRecord>(*this);
}

qint64 TDBC_CalendarRecord::GetCalendarAccountId() const
{
    return GetIdOrZeroByIndex(Columns().IDX_CA_ID);
}

void TDBC_CalendarRecord::SetCalendarAccountId(qint64 AValue)
{
    SetIdOrZeroByIndex(Columns().IDX_CA_ID, AValue);
}

QString TDBC_CalendarRecord::GetSourceId() const
{
    return GetStringByIndex(Columns().IDX_CAL_SOURCE_ID);
}

void TDBC_CalendarRecord::SetSourceId(const QString &AValue)
{
    SetStringByIndex(Columns().IDX_CAL_SOURCE_ID, AValue);
}

QString TDBC_CalendarRecord::GetName() const
{
    return GetStringByIndex(Columns().IDX_CAL_NAME);
}

void TDBC_CalendarRecord::SetName(const QString &AValue)
{
    SetStringByIndex(Columns().IDX_CAL_NAME, AValue);
}

QString TDBC_CalendarRecord::GetDisplayName() const
{
    // A missing column counts as an empty text, so both cases fall back to the name: display ""
    // with name "Work" gives "Work".
    const QString display
        = Columns().IDX_CAL_DISPLAY_NAME < 0 ? QString() : GetStringByIndex(Columns().IDX_CAL_DISPLAY_NAME);
    return display.isEmpty() ? GetName() : display;
}

void TDBC_CalendarRecord::SetDisplayName(const QString &AValue)
{
    // On tables without the column the value is dropped silently, and GetDisplayName goes on
    // returning the name.
    if (Columns().IDX_CAL_DISPLAY_NAME >= 0)
        SetStringByIndex(Columns().IDX_CAL_DISPLAY_NAME, AValue);
}

bool TDBC_CalendarRecord::GetIsEnabled() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_CAL_ENABLED);
}

void TDBC_CalendarRecord::SetIsEnabled(bool AValue)
{
    SetValueByIndex(Columns().IDX_CAL_ENABLED, Variant(AValue));
}

bool TDBC_CalendarRecord::GetIsReadOnly() const
{
    // Without the column a calendar counts as writable.
    return Columns().IDX_CAL_READ_ONLY >= 0 && GetBoolOrFalseByIndex(Columns().IDX_CAL_READ_ONLY);
}

void TDBC_CalendarRecord::SetIsReadOnly(bool AValue)
{
    if (Columns().IDX_CAL_READ_ONLY >= 0)
        SetValueByIndex(Columns().IDX_CAL_READ_ONLY, Variant(AValue));
}

qint64 TDBC_CalendarRecord::GetColorID() const
{
    return Columns().IDX_CAL_COLOR < 0 ? 0 : GetIdOrZeroByIndex(Columns().IDX_CAL_COLOR);
}

void TDBC_CalendarRecord::SetColorID(qint64 AValue)
{
    // Unlike the account id, a colour of 0 is written as 0 and not as Null.
    if (Columns().IDX_CAL_COLOR >= 0)
        SetValueByIndex(Columns().IDX_CAL_COLOR, Variant(AValue));
}

qint64 TDBC_CalendarRecord::GetDisplayColorID() const
{
    // 0 means that no colour was chosen: display 0 with colour 7 gives 7, display 3 with colour 7
    // gives 3.
    const qint64 display
        = Columns().IDX_CAL_DISPLAY_COLOR < 0 ? 0 : GetIdOrZeroByIndex(Columns().IDX_CAL_DISPLAY_COLOR);
    return display != 0 ? display : GetColorID();
}

void TDBC_CalendarRecord::SetDisplayColorID(qint64 AValue)
{
    if (Columns().IDX_CAL_DISPLAY_COLOR >= 0)
        SetValueByIndex(Columns().IDX_CAL_DISPLAY_COLOR, Variant(AValue));
}

void TDBC_CalendarRecord::CopyToCalendar(TCalendar &ACalendar) const
{
    // Hands over the plain name and colour, not the display ones, so a choice made in the program
    // does not reach the provider's object.
    ACalendar.IdentityValue = GetIdentityValue();
    ACalendar.IsEnabled = GetIsEnabled();
    ACalendar.IsReadOnly = GetIsReadOnly();
    ACalendar.ColorID = GetColorID();
    ACalendar.ResourceID = GetSourceId();
    ACalendar.CalendarName = GetName();
}

void TDBC_CalendarRecord::CopyFromCalendar(const TCalendar &ACalendar)
{
    // The identity, display name and display colour stay as they are, so taking over a provider's
    // calendar again does not undo the choices stored in the row.
    SetIsEnabled(ACalendar.IsEnabled);
    SetIsReadOnly(ACalendar.IsReadOnly);
    SetColorID(ACalendar.ColorID);
    SetSourceId(ACalendar.ResourceID);
    SetName(ACalendar.CalendarName);
}

// ---- Controller

TDBC_Calendars::TDBC_Calendars(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etCalendar, kTable, kIdentity, kDeleted)
{ }

void TDBC_Calendars::Clear()
{
    TDBC_CacheBase::Clear();
    // Shares the lock with CreateDatabaseRecord, so positions are not reset while a new record is
    // filling them in.
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_CAL_ID, &IDX_CA_ID, &IDX_CAL_SOURCE_ID, &IDX_CAL_NAME, &IDX_CAL_ENABLED, &IDX_CAL_DELETED,
             &IDX_CAL_DISPLAY_NAME, &IDX_CAL_DISPLAY_COLOR, &IDX_CAL_COLOR, &IDX_CAL_READ_ONLY, &IDX_CAL_USER_ID,
             &IDX_CAL_OFFICE_ID, &IDX_CAL_DBCMT_ID})
        *index = -1;
}

void TDBC_Calendars::Load()
{
    TDBC_CacheBase::Load();
    // The same version test decides in CreateDatabaseRecord whether CAL_DBCMT_ID exists; keep the
    // two in step.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_Calendars::CreateDatabaseRecord()
{
    // Each call writes the shared positions again, hence the lock around the whole build.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_CalendarRecord>(
        this, kTable, kIdentity, 0, IDX_CAL_ID, kDeleted, false, IDX_CAL_DELETED, 13);
    // The position goes in by reference, so adding the field also updates the controller's member.
    const auto add = [&](const char *AName, TFieldType AType, const Variant &ADefault, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, ADefault, AIndex);
    };
    add("CA_ID", ftLargeint, Variant::Null(), IDX_CA_ID);
    add("CAL_SOURCE_ID", ftWideString, Variant::Null(), IDX_CAL_SOURCE_ID);
    add("CAL_NAME", ftWideString, Variant::Null(), IDX_CAL_NAME);
    add("CAL_ENABLED", ftBoolean, Variant(true), IDX_CAL_ENABLED);
    // On older tables these positions keep their -1, which the getters and setters above rely on.
    if (TablesVersionDB() >= kPollingTablesVersion) {
        add("CAL_DISPLAY_NAME", ftWideString, Variant::Null(), IDX_CAL_DISPLAY_NAME);
        add("CAL_DISPLAY_COLOR", ftLargeint, Variant(qint64(0)), IDX_CAL_DISPLAY_COLOR);
        add("CAL_COLOR", ftLargeint, Variant(qint64(0)), IDX_CAL_COLOR);
        add("CAL_READ_ONLY", ftBoolean, Variant(false), IDX_CAL_READ_ONLY);
        add("CAL_USER_ID", ftLargeint, Variant::Null(), IDX_CAL_USER_ID);
        add("CAL_OFFICE_ID", ftLargeint, Variant::Null(), IDX_CAL_OFFICE_ID);
        add("CAL_DBCMT_ID", ftLargeint, Variant::Null(), IDX_CAL_DBCMT_ID);
        record->SetDbcmtGuidField(IDX_CAL_DBCMT_ID);
    }
    return record;
}

TDBC_CalendarRecord *TDBC_Calendars::GetCalendarById(qint64 ACalendarId)
{
    // Without this wait a calendar that is not loaded yet would be reported as not found.
    WaitForLoadingToComplete();
    IDBC_CacheRecord<TDBC_CalendarRecord> cached = GetRecordHolder<TDBC_CalendarRecord>(ACalendarId);
    if (!cached)
        throw Exception(QStringLiteral("Calendar ID is not found: %1").arg(ACalendarId));
    return cached.GetRecord();
}

std::unique_ptr<TDBC_Table> TDBC_Calendars::GetCalendarsByAccountId(qint64 ACalendarAccountId)
{
    WaitForLoadingToComplete();
    std::unique_ptr<TDBC_Table> table = CreateCalendarAccountList();
    Iterate(true, [&](TSQL_Record *ARecord, bool &) {
        auto *calendar = dynamic_cast<TDBC_CalendarRecord *>(ARecord);
        // Each match is copied and the copy released into the table, so editing the result leaves
        // the cached rows unchanged.
        if (calendar && !calendar->GetDeletedValue() && calendar->GetCalendarAccountId() == ACalendarAccountId)
            table->AddRecord(calendar->GetCopy().release(), true);
    });
    return table;
}

std::unique_ptr<TDBC_Table> TDBC_Calendars::CreateCalendarAccountList()
{
    return std::make_unique<TDBC_Table>(this, kTable, kIdentity, kDeleted, QStringLiteral("CA_ID"), 0);
}

} // namespace bcv
