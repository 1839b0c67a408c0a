/*
 * Runs the account, calendar and event tables against a test database through one or two connected
 * workstations. The fixture registers the table classes and seeds the rows before a test connects,
 * so the order in SetUp matters. Events travel the full path: a TCalendarEvent is copied into a
 * record, inserted, loaded again through a listener and turned into scheduler events, whose
 * occurrences are then checked. A second fixture repeats part of this with table version 189,
 * where some columns are absent.
 */
#include "calendar/ClassDBC_CalendarAccounts.h"
#include "calendar/ClassDBC_CalendarEvents.h"
#include "calendar/ClassDBC_Calendars.h"
#include "calendar/ClassICalCalendar.h"
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Stands in for a real CalDAV account. It does no work of its own and merely keeps the credentials
// it is given, so a test can see what an account row hands over.
class RecordingAccount : public TCalendarAccount
{
public:
    RecordingAccount() : TCalendarAccount(TCalendarAccountType::catCalDAV) { }
    void Authenticate() override { }
    void Connect() override { }
    void RequestCalendars() override { }
    void RequestColors() override { }
    TCalendar *AddCalendar() override { return nullptr; }
    bool SupportsSync() const override { return false; }
    void InitCredentials(const TCalendarAccountCredentials &ACredentials) override { Credentials = ACredentials; }
    TCalendarAccountCredentials Credentials;
};

/// Collects copies of the rows a load delivers.
class RowCollector
{
public:
    // The listener holds a pointer to this collector, so the collector must outlive the load.
    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &RowCollector::OnTransaction); }
    // Rows are copied so that they stay readable independently of the transaction's record. The
    // lock lets this run on a different thread from the one that polls Finished().
    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        std::lock_guard guard(FLock);
        if (AMt.TransactionType == ttLoadItem && AMt.DatabaseRecord)
            FRows.push_back(std::unique_ptr<TSQL_Record>(AMt.DatabaseRecord->GetCopy()));
        if (AMt.TransactionType == ttLoadFinish)
            FFinished = true;
    }
    bool Finished() const
    {
        std::lock_guard guard(FLock);
        return FFinished;
    }
    // Public and read without the lock, so touch it only after Finished() has returned true.
    std::vector<std::unique_ptr<TSQL_Record>> FRows;

private:
    // Mutable so that the const Finished() can take the lock.
    mutable std::mutex FLock;
    bool FFinished = false;
};

// Parses text without a zone, so the result is a bare date and time. Despite the name, the tests
// also use it for wall-clock times, such as 09:00 in Berlin, and set the zone separately.
TDateTime Utc(const char *AText)
{
    return TICalDateTime::FromICalDateTime(QString::fromLatin1(AText));
}

class CalendarTables : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        DataCacheDatabase::SetUp();
        // The base class may have skipped or failed; without a usable database the statements
        // below must not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Earlier registrations are dropped, and the three table classes are registered before
        // Connected() creates a workstation that looks them up.
        TDBC_Factory::ClearRegistrations();
        TDBC_Factory::RegisterClass<TDBC_CalendarAccounts>();
        TDBC_Factory::RegisterClass<TDBC_Calendars>();
        TDBC_Factory::RegisterClass<TDBC_CalendarEvents>();
        // Makes CreateCalendarAccount() on a row of type 2 produce a RecordingAccount, which the
        // tests rely on when they cast the result.
        RegisterCalendarAccountClass(
            TCalendarAccountType::catCalDAV, [] { return std::make_unique<RecordingAccount>(); });
        // CAL_EVENTS is tracked from version 190 on; the fixture for 189 tracks the calendars
        // alone.
        CreateTrackedTables(
            TablesVersion() >= 190 ? QStringList {"CAL_CALENDARS", "CAL_EVENTS"} : QStringList {"CAL_CALENDARS"},
            TablesVersion());
        // Account 1 is an enabled CalDAV account without an owner. Account 2 is disabled, has an
        // owner and carries type 7, which maps to no known account type.
        Exec(QStringLiteral("INSERT INTO CAL_ACCOUNTS (CA_ID, CA_TYPE, CA_URL, CA_LOGIN, CA_PASSWORD, CA_OWNER, "
                            "CA_ENABLED, CA_DELETED) VALUES "
                            "(1, 2, 'https://dav.example/', 'ENC-LOGIN', 'ENC-PASS', NULL, 1, 0), "
                            "(2, 7, NULL, 'Other', NULL, 'Jane DOE', 0, 0)"));
        // The colour column exists from version 190 on. Its text is split at the bars: the first
        // field is the colour's key, and the third comes back as its background.
        if (TablesVersion() >= 190)
            Exec(QStringLiteral("UPDATE CAL_ACCOUNTS SET CA_CALENDAR_COLORS = '1|#000000|#a4bdfc' WHERE CA_ID = 1"));
        // Of these, only calendar 10 is a live calendar of account 1: 11 is marked deleted and 12
        // belongs to account 2.
        Exec(QStringLiteral("INSERT INTO CAL_CALENDARS (CAL_ID, CA_ID, CAL_SOURCE_ID, CAL_NAME, CAL_ENABLED, "
                            "CAL_DELETED) VALUES (10, 1, '/dav/jane/work/', 'Work', 1, 0), "
                            "(11, 1, '/dav/jane/old/', 'Old', 1, 1), (12, 2, '/x/', 'X', 1, 0)"));
    }
    void TearDown() override
    {
        RegisterCalendarAccountClass(TCalendarAccountType::catCalDAV, nullptr);
        DataCacheDatabase::TearDown();
    }
    // Every call creates and connects another workstation, so two calls give two that share the
    // database but load their own tables.
    TDBC_Factory &Connected()
    {
        TDBC_Factory &workstation = NewWorkstation();
        workstation.Connect();
        return workstation;
    }
    // These accessors dereference the lookup directly, so the table class must have been
    // registered in SetUp.
    static TDBC_CalendarAccounts &Accounts(TDBC_Factory &A) { return *A.GetDBC<TDBC_CalendarAccounts>(); }
    static TDBC_Calendars &Calendars(TDBC_Factory &A) { return *A.GetDBC<TDBC_Calendars>(); }
    static TDBC_CalendarEvents &Events(TDBC_Factory &A) { return *A.GetDBC<TDBC_CalendarEvents>(); }
};

// SetUp asks TablesVersion() through the virtual call, so this override alone steers it into the
// branches without the events table and without the colour update.
class CalendarTablesAt189 : public CalendarTables
{
protected:
    int TablesVersion() const override { return 189; }
};

} // namespace

TEST_F(CalendarTables, AccountRowsBecomeAccountObjects)
{
    TDBC_Factory &a = Connected();
    {
        IDBC_CacheRecord<TDBC_CalendarAccountRecord> row = Accounts(a).GetRecordIntf(1);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->GetOwner(), QStringLiteral("ENC-LOGIN")) << "no owner: the stored login text";
        // The name is built from the type's name and the owner text in lower case; with no owner
        // the login takes its place, here "enc-login".
        EXPECT_EQ(row->GetCalendarName(), QStringLiteral("CalDAV calendar account for enc-login"));
        EXPECT_EQ(row->GetEnabledOrDeletedStatus(), edEnabled);
        EXPECT_TRUE(row->GetLastSyncTimestampAsLocalString().isEmpty());

        std::unique_ptr<TCalendarAccount> account = row->CreateCalendarAccount();
        ASSERT_TRUE(account);
        // The cast holds because the factory registered in SetUp builds a RecordingAccount for
        // this type.
        auto &recording = static_cast<RecordingAccount &>(*account);
        EXPECT_EQ(recording.Credentials.Url, QStringLiteral("https://dav.example/"));
        EXPECT_EQ(recording.Credentials.Password, QStringLiteral("ENC-PASS")) << "passed on enciphered";
        EXPECT_EQ(account->IdentityValue, 1);
        EXPECT_TRUE(account->IsEnabled);
        EXPECT_EQ(account->CalendarColors().value(QStringLiteral("1")).Background, QStringLiteral("#a4bdfc"));
    }
    IDBC_CacheRecord<TDBC_CalendarAccountRecord> unknown = Accounts(a).GetRecordIntf(2);
    EXPECT_EQ(unknown->GetCalendarAccountType(), TCalendarAccountType::catUnknown);
    // An unknown type contributes an empty name, hence the leading space. The owner "Jane DOE"
    // wins over the login "Other".
    EXPECT_EQ(unknown->GetCalendarName(), QStringLiteral(" calendar account for jane doe"));
    // No account object can be made for an unknown type, and the result is null instead of an
    // exception.
    EXPECT_FALSE(unknown->CreateCalendarAccount());
    EXPECT_EQ(TDBC_CalendarAccounts::FillWithSupportedCalendars(),
        (QList<QPair<QString, int>> {{"Google", 1}, {"CalDAV", 2}, {"Office 365", 3}}));
}

TEST_F(CalendarTables, AccountStatusChangesReachTheOtherWorkstation)
{
    TDBC_Factory &a = Connected();
    TDBC_Factory &b = Connected();
    // Workstation b must hold the old rows before a changes them; otherwise its first load could
    // already contain the new state and the test would not show that changes are passed on.
    Accounts(b).WaitForLoadingToComplete();
    Accounts(a).DisableCalendarAccount(&a, 1);
    Accounts(a).EnableCalendarAccount(&a, 2);
    TStdUniqueIdList ids(4, true);
    // No account has the ID 99. The missing row must not keep account 1, next in the list, from
    // being deleted.
    ids.Add(99);
    ids.Add(1);
    Accounts(a).DeleteCalendarAccounts(ids, &a);
    // The status changes have to be finished before b is told to poll, or that poll could come too
    // early to find them.
    Accounts(a).ThreadPool()->WaitForThreads();

    b.WakeUpPolling();
    // Reads what b has cached, so the wait below ends only when both changes have arrived there.
    const auto status = [&](qint64 AID) { return Accounts(b).GetRecordIntf(AID)->GetEnabledOrDeletedStatus(); };
    ASSERT_TRUE(RunEventLoopUntil([&] { return status(1) == edDeleted && status(2) == edEnabled; }, 15000));
    IDBC_CacheRecord<TDBC_CalendarAccountRecord> two = Accounts(b).GetRecordIntf(2);
    // After being enabled, account 2 shows a zero sync time, which prints as day zero of
    // TDateTime. Account 1 in the test above, never enabled by a call, gives an empty text
    // instead.
    EXPECT_EQ(two->GetLastSyncTimestampAsLocalString(), QStringLiteral("1899-12-30 00:00:00"));
    EXPECT_FALSE(two->GetLastSyncedError());
}

TEST_F(CalendarTables, CalendarRowsAndTheirObjects)
{
    TDBC_Factory &a = Connected();
    std::unique_ptr<TDBC_Table> live = Calendars(a).GetCalendarsByAccountId(1);
    ASSERT_EQ(live->GetCount(), 1) << "the deleted calendar and the other account's are left out";
    // A missing calendar is reported by an exception, not by a null pointer; ADD_FAILURE catches
    // the case where nothing is thrown.
    try {
        Calendars(a).GetCalendarById(77);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Calendar ID is not found: 77"));
    }

    TDBC_CalendarRecord *work = Calendars(a).GetCalendarById(10);
    EXPECT_EQ(work->GetDisplayName(), QStringLiteral("Work"));
    RecordingAccount account;
    TCalendar *calendar = nullptr;
    // The smallest concrete TCalendar: it fills in the required overrides with empty answers so
    // that a row has something to copy into.
    struct Plain : TCalendar {
        using TCalendar::TCalendar;
        TTimeZoneList &GetTimeZoneList() override { return List; }
        bool IsSyncing() const override { return false; }
        std::vector<std::unique_ptr<TCalendarEvent>> RequestCalendarEvents(bool) override { return {}; }
        std::unique_ptr<TCalendarEvent> CreateCalendarEvent() override { return nullptr; }
        void Delete(TSchedulerEvent &) override { }
        void Update(TSchedulerEvent &) override { }
        void Insert(TSchedulerEvent &) override { }
        TTimeZoneList List;
    } plain(&account);
    calendar = &plain;
    // CAL_ID becomes the IdentityValue and CAL_SOURCE_ID the ResourceID.
    work->CopyToCalendar(*calendar);
    EXPECT_EQ(calendar->IdentityValue, 10);
    EXPECT_EQ(calendar->ResourceID, QStringLiteral("/dav/jane/work/"));

    // The setters are tried on a copy, which leaves the workstation's cached row as it was.
    std::unique_ptr<TSQL_Record> copy = work->GetCopy();
    auto &row = static_cast<TDBC_CalendarRecord &>(*copy);
    // A name of blanks alone is stored as null.
    row.SetName(QStringLiteral("  "));
    EXPECT_TRUE(row.GetValueByName(QStringLiteral("CAL_NAME")).IsNull());
    row.SetColorID(5);
    // A display colour of 0 means that none was chosen, so the getter falls back to the colour ID
    // 5; the 3 set afterwards takes precedence over it.
    row.SetDisplayColorID(0);
    EXPECT_EQ(row.GetDisplayColorID(), 5);
    row.SetDisplayColorID(3);
    EXPECT_EQ(row.GetDisplayColorID(), 3);
}

TEST_F(CalendarTablesAt189, ColourAndChangeLogColumnsAreAbsentBefore190)
{
    TDBC_Factory &a = Connected();
    IDBC_CacheRecord<TDBC_CalendarAccountRecord> row = Accounts(a).GetRecordIntf(1);
    ASSERT_TRUE(row);
    // An index of -1 marks a column the database lacks. The setter then has no effect and the
    // getter returns an empty text, so callers need no version check.
    EXPECT_EQ(Accounts(a).IDX_CA_CALENDAR_COLORS, -1);
    row->SetCalendarColors(QStringLiteral("1|a|b"));
    EXPECT_TRUE(row->GetCalendarColors().isEmpty());
    // Neither table polls at version 189, although CAL_CALENDARS is among the tracked tables
    // there.
    EXPECT_FALSE(Accounts(a).IsPolling());
    EXPECT_FALSE(Calendars(a).IsPolling());
    EXPECT_EQ(Calendars(a).GetCalendarById(10)->GetDisplayColorID(), 0);
}

// Follows three events through the whole chain and checks at each stage what must survive: trimmed
// texts, UTC times derived from zone names, and a series whose exceptions are applied again when
// it is expanded.
TEST_F(CalendarTables, EventRowsRoundTripIntoTheEventModel)
{
    TDBC_Factory &a = Connected();
    RecordingAccount account;
    struct Plain : TCalendar {
        using TCalendar::TCalendar;
        TTimeZoneList &GetTimeZoneList() override { return List; }
        bool IsSyncing() const override { return false; }
        std::vector<std::unique_ptr<TCalendarEvent>> RequestCalendarEvents(bool) override { return {}; }
        std::unique_ptr<TCalendarEvent> CreateCalendarEvent() override { return nullptr; }
        void Delete(TSchedulerEvent &) override { }
        void Update(TSchedulerEvent &) override { }
        void Insert(TSchedulerEvent &) override { }
        TTimeZoneList List;
    } calendar(&account);
    calendar.ResourceID = QStringLiteral("/dav/jane/work/");

    // A weekly series in Berlin, its deleted occurrence and a moved one, and a cancelled single event.
    const auto write = [&](const std::function<void(TCalendarEvent &)> &AFill) {
        TCalendarEvent event(&calendar);
        AFill(event);
        std::unique_ptr<TDBC_Record> row = Events(a).CreateDatabaseRecord();
        auto &eventRow = static_cast<TDBC_CalendarEventRecord &>(*row);
        eventRow.CopyFromCalendarEvent(event);
        // Right after the copy the row must equal its source, including the update time; a
        // difference here would make an unchanged event look changed.
        EXPECT_TRUE(eventRow.IsSameCalendarEvent(event, true));
        // The IDs are set by hand to match the seeded calendar 10 of account 1, since the load
        // further down selects by calendar ID.
        eventRow.SetCalendarID(10);
        eventRow.SetCalendarAccountID(1);
        row->NotifyDBC_Insert(&a);
    };
    // Four Mondays at 09:00 Berlin time: 24 and 31 March, 7 and 14 April. The EXDATE takes out 31
    // March.
    write([](TCalendarEvent &e) {
        e.EventID = QStringLiteral("series-1");
        e.CalendarEventType = TCalendarEventType::cetPattern;
        e.Summary = QStringLiteral("  Standup ");
        e.StartTime = Utc("20250324T090000");
        e.FinishTime = Utc("20250324T091500");
        e.StartTimeZone = e.FinishTimeZone = QStringLiteral("Europe/Berlin");
        e.Recurrence
            = QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=4;BYDAY=MO\r\nEXDATE;TZID=Europe/Berlin:20250331T090000");
    });
    // The ID and OriginalStartTime name the replaced occurrence in UTC: 09:00 in Berlin is 07:00
    // UTC on 7 April, after the change to summer time. StartTime, by contrast, is the new
    // wall-clock time, 13:00.
    write([](TCalendarEvent &e) {
        e.EventID = QStringLiteral("series-1|20250407T070000Z");
        e.RecurringEventID = QStringLiteral("series-1");
        e.CalendarEventType = TCalendarEventType::cetCustom;
        e.Summary = QStringLiteral("Standup (moved)");
        e.StartTime = Utc("20250407T130000");
        e.FinishTime = Utc("20250407T131500");
        e.StartTimeZone = e.FinishTimeZone = QStringLiteral("W. Europe Standard Time");
        e.OriginalStartTime = Utc("20250407T070000");
    });
    // Has no time zone, which makes it come out as UTC in the scheduler.
    write([](TCalendarEvent &e) {
        e.EventID = QStringLiteral("single-1");
        e.Summary = QStringLiteral("Cancelled lunch");
        e.StartTime = Utc("20250326T110000");
        e.FinishTime = Utc("20250326T120000");
        e.Status = TStatus::stCancelled;
        e.Transparency = TTransparency::trFree;
    });

    RowCollector rows;
    // An empty list must deliver no rows. Both loads feed the same collector, so the count of
    // three below would expose any that came from this one.
    TStdUniqueIdList none(1, true);
    Events(a).SendCalendarsToListener(none, rows.Listener());
    TStdUniqueIdList ids(2, true);
    ids.Add(10);
    Events(a).SendCalendarsToListener(ids, rows.Listener());
    ASSERT_TRUE(RunEventLoopUntil([&] { return rows.Finished(); }, 15000));
    ASSERT_EQ(rows.FRows.size(), 3u);
    auto row = [&](size_t i) -> TDBC_CalendarEventRecord & {
        return static_cast<TDBC_CalendarEventRecord &>(*rows.FRows[i]);
    };
    EXPECT_EQ(row(0).GetEventID(), QStringLiteral("series-1")) << "the series first";
    EXPECT_EQ(row(0).GetSummary(), QStringLiteral("Standup"));
    // On 24 March Berlin is still one hour ahead of UTC, so 09:00 becomes 08:00. The moved
    // occurrence falls into summer time, two hours ahead, and 13:00 becomes 11:00.
    EXPECT_EQ(TICalDateTime::ToICalDateTime(row(0).GetStartTimeUTC(), true), QStringLiteral("20250324T080000Z"));
    EXPECT_EQ(row(1).GetEventID(), QStringLiteral("single-1"));
    EXPECT_EQ(TICalDateTime::ToICalDateTime(row(2).GetStartTimeUTC(), true), QStringLiteral("20250407T110000Z"))
        << "a Windows zone name converts like its IANA zone";

    TSchedulerStorage storage;
    // Rows are added in load order, so the series is already in the storage when its moved
    // occurrence follows.
    for (size_t i = 0; i < rows.FRows.size(); ++i)
        ASSERT_NE(row(i).CreateSchedulerEvent(storage), nullptr) << i;
    TSchedulerEvent *series = storage.FindEventByID(QStringLiteral("series-1"));
    ASSERT_TRUE(series && series->IsRecurring());
    // Runs parallel to the returned occurrences: an entry is set where a changed event replaces
    // the regular one, as for index 1 here.
    QList<const TSchedulerEvent *> changed;
    QStringList starts;
    for (const TOccurrence &o : storage.GetOccurrences(series, Utc("20251231"), &changed))
        starts << TICalDateTime::ToICalDateTime(o.Start, false);
    // COUNT=4 includes the excluded 31 March, so three starts remain, and 7 April shows the moved
    // time of 13:00.
    EXPECT_EQ(starts, (QStringList {"20250324T090000", "20250407T130000", "20250414T090000"}));
    ASSERT_TRUE(changed[1]);
    EXPECT_EQ(changed[1]->Caption, QStringLiteral("Standup (moved)"));

    TSchedulerEvent *cancelled = storage.FindEventByID(QStringLiteral("single-1"));
    // A cancelled status turns into a disabled event, and free time into State 0.
    EXPECT_FALSE(cancelled->Enabled);
    EXPECT_EQ(cancelled->State, 0);
    EXPECT_EQ(cancelled->StartTimeZone, QStringLiteral("Etc/UTC"));
}

TEST_F(CalendarTables, ComparisonAllowsOneSecondAndTrimmedTexts)
{
    TDBC_Factory &a = Connected();
    TCalendarEvent event(nullptr);
    event.EventID = QStringLiteral("e");
    event.Summary = QStringLiteral("Review");
    event.StartTime = Utc("20250101T100000");
    event.UpdatedUTC = Utc("20250101T000000");
    std::unique_ptr<TDBC_Record> record = Events(a).CreateDatabaseRecord();
    auto &row = static_cast<TDBC_CalendarEventRecord &>(*record);
    row.CopyFromCalendarEvent(event);

    // Surrounding blanks are ignored in the comparison, as the row stores the trimmed text.
    event.Summary = QStringLiteral("  Review  ");
    // Times are counted in days, so this adds one second, the largest difference still accepted.
    // The next step brings it to 1.001 seconds, which counts as a change.
    event.StartTime += 1.0 / 86400;
    EXPECT_TRUE(row.IsSameCalendarEvent(event, true));
    event.StartTime += 0.001 / 86400;
    EXPECT_FALSE(row.IsSameCalendarEvent(event, true));
    event.StartTime = Utc("20250101T100000");
    // The start is back to its old value, leaving the update time as the sole difference. The
    // second argument decides whether that time is compared.
    event.UpdatedUTC = Utc("20250102T000000");
    EXPECT_FALSE(row.IsSameCalendarEvent(event, true));
    EXPECT_TRUE(row.IsSameCalendarEvent(event, false));
}
