/*
 * Checks the parts of the calendar classes that need no server: type and colour conversion,
 * authentication state, colour lookup, copying from a scheduler event, and attachment ids. The
 * base classes are abstract, so two small subclasses stand in for a real account and calendar,
 * with empty network operations. An account creates and owns its calendars, and a calendar uses
 * its account for authorization and colour tables. The account tests therefore set state on the
 * account and read it back through the calendar.
 */
#include "calendar/ClassCalendarAccount.h"
#include "calendar/ClassCalendarAttachments.h"
#include "calendar/ClassICalCalendar.h"
#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

class TestCalendar : public TCalendar
{
public:
    using TCalendar::TCalendar;
    // Created at the first call and kept, so later calls return the same list.
    TTimeZoneList &GetTimeZoneList() override
    {
        if (!FTimeZoneList)
            FTimeZoneList = std::make_unique<TTimeZoneList>();
        return *FTimeZoneList;
    }
    bool IsSyncing() const override { return false; }
    std::vector<std::unique_ptr<TCalendarEvent>> RequestCalendarEvents(bool) override { return {}; }
    std::unique_ptr<TCalendarEvent> CreateCalendarEvent() override { return std::make_unique<TCalendarEvent>(this); }
    void Delete(TSchedulerEvent &) override { }
    void Update(TSchedulerEvent &) override { }
    void Insert(TSchedulerEvent &) override { }
};

// Authenticate and Connect do nothing, so the authentication state changes just through the calls
// a test makes itself.
class TestAccount : public TCalendarAccount
{
public:
    TestAccount() : TCalendarAccount(TCalendarAccountType::catCalDAV) { }
    void Authenticate() override { }
    void Connect() override { }
    void RequestCalendars() override { }
    void RequestColors() override { }
    // The account takes ownership of the new calendar; the returned pointer is borrowed and valid
    // as long as the account keeps it.
    TCalendar *AddCalendar() override { return AdoptCalendar(std::make_unique<TestCalendar>(this)); }
    bool SupportsSync() const override { return true; }
};

} // namespace

TEST(CalendarTypesTest, OrdinalsOutsideTheTablesFallBack)
{
    // 3 is the last valid ordinal, so 4 is the first one past the end and -1 the first before the
    // start. Stored numbers outside the range must give a defined value.
    EXPECT_EQ(TCalendarAccountTypeHelper::FromInt(4), TCalendarAccountType::catUnknown);
    EXPECT_EQ(TCalendarAccountTypeHelper::FromInt(-1), TCalendarAccountType::catUnknown);
    EXPECT_EQ(TCalendarAccountTypeHelper::FromInt(3), TCalendarAccountType::catOffice365);
    EXPECT_EQ(TCalendarAccountTypeHelper::AsString(TCalendarAccountType::catOffice365), QStringLiteral("Office 365"));
    EXPECT_EQ(TCalendarEventTypeHelper::FromInt(5), TCalendarEventType::cetNone);
    EXPECT_EQ(
        TCalendarEventTypeHelper::FromSchedulerEventType(TSchedulerEventType::etCustom), TCalendarEventType::cetCustom);
}

TEST(CalendarColorTest, ColourIdentifiersAndTexts)
{
    quint32 color = 0;
    int index = 0;
    const qint64 red = TCalendarColor::HtmlToColorID(QStringLiteral("#FF0000"), 0);
    // The text has red first, while the number has red in the lowest byte: #FF0000 becomes
    // 0x0000FF. Bit 32 is added to tell a colour from a table index.
    EXPECT_EQ(red, 0x1000000FFLL);
    EXPECT_TRUE(TCalendarColor::ExtractColorFromColorID(red, color, index));
    EXPECT_EQ(color, 0x0000FFu);
    EXPECT_EQ(index, -1);

    // Black is zero in all three parts, so just the mark in bit 32 distinguishes it from the id 0.
    // Extracting it gives clNone, not zero.
    const qint64 black = TCalendarColor::HtmlToColorID(QStringLiteral("#000000"), 0);
    EXPECT_EQ(black, 0x100000000LL);
    EXPECT_TRUE(TCalendarColor::ExtractColorFromColorID(black, color, index));
    EXPECT_EQ(color, clNone);

    // Without the mark a small number is an index into a colour table: the result is false, the
    // index is 7 and the colour is reset to clNone. The id 0 counts as no index and gives true
    // with -1.
    EXPECT_FALSE(TCalendarColor::ExtractColorFromColorID(7, color, index));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(color, clNone);
    EXPECT_TRUE(TCalendarColor::ExtractColorFromColorID(0, color, index));
    EXPECT_EQ(index, -1);

    // The fourth pair is dropped and the other three are reversed: a4 bd fc becomes FC BD A4.
    EXPECT_EQ(TCalendarColor::HtmlToColor(QStringLiteral("#a4bdfcff")), 0xFCBDA4u);
    // For unreadable text HtmlToColorID returns its second argument, while HtmlToColor has no
    // fallback and throws.
    EXPECT_EQ(TCalendarColor::HtmlToColorID(QStringLiteral("not a colour"), 42), 42);
    EXPECT_THROW(TCalendarColor::HtmlToColor(QStringLiteral("not a colour")), Exception);
    // A negative system colour keeps its all-ones upper half.
    EXPECT_EQ(TCalendarColor::HtmlToColorID(QStringLiteral("-16777201"), 0), qint64(-16777201));
}

TEST(CalendarColorTest, ColourTablesReadAndWriteTheirLines)
{
    TCalendarColors colors;
    // The first line has blanks around its second field. They are dropped on reading, so the saved
    // text differs from the input there, and it has no line end after the last line.
    LoadCalendarColors(colors, QStringLiteral("1| #a4bdfc |#1d1d1d\r\n2|#7ae7bf|#1d1d1d"));
    ASSERT_EQ(colors.size(), 2);
    EXPECT_EQ(colors.value(QStringLiteral("1")).Foreground, QStringLiteral("#a4bdfc"));
    EXPECT_EQ(colors.value(QStringLiteral("1")).Background, QStringLiteral("#1d1d1d"));
    EXPECT_EQ(SaveCalendarColors(colors), QStringLiteral("1|#a4bdfc|#1d1d1d\r\n2|#7ae7bf|#1d1d1d"));

    try {
        LoadCalendarColors(colors, QStringLiteral("1|#a4bdfc"));
        // Without this the test would pass if the line with a missing third field were accepted.
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to read delimiter: \"|\" in string: \"1|#a4bdfc\""));
    }
}

TEST(CalendarAccountTest, AuthenticationExpiresAndReachesTheCalendars)
{
    TestAccount account;
    TCalendar *calendar = account.AddCalendar();
    calendar->ResourceID = QStringLiteral("/cal/work/");
    EXPECT_TRUE(account.NeedsAuthentication());
    account.SetBasicAuth(QStringLiteral("user"), QStringLiteral("secret"));
    account.AuthenticationDone();
    // The calendar was created before the credentials were set, so it must take the value from its
    // account and not from a copy made at creation.
    EXPECT_EQ(calendar->AuthorizationValue(), account.AuthorizationValue());
    EXPECT_FALSE(account.NeedsAuthentication());

    account.RetryAuthInMinutes = 45;
    // Times are counted in days, so minutes are divided by 1440. With a limit of 45 minutes, 44
    // minutes after the login is still valid and 46 is not.
    EXPECT_FALSE(account.NeedsAuthentication(account.LastAuthUTC + 44.0 / 1440));
    EXPECT_TRUE(account.NeedsAuthentication(account.LastAuthUTC + 46.0 / 1440));
    account.Disconnect();
    EXPECT_TRUE(account.NeedsConnect());
    // Disconnecting keeps the calendars, so the earlier pointer is still the one found. The lookup
    // compares case, as paths on a server may differ in case alone.
    EXPECT_EQ(account.GetCalendar(QStringLiteral("/cal/work/")), calendar);
    EXPECT_EQ(account.GetCalendar(QStringLiteral("/CAL/WORK/")), nullptr);
}

TEST(CalendarAccountTest, EventColourIdsSkipNoneAndDefault)
{
    TestAccount account;
    TCalendar *calendar = account.AddCalendar();
    EXPECT_TRUE(calendar->GetEventColorID(0x0000FF).isEmpty());
    // The same red is in the calendar table under 1 and in the event table under 5. The expected 5
    // shows that event colours are looked up in their own table.
    account.CalendarColors().insert(QStringLiteral("1"), TCalendarColor::Create(QString(), QStringLiteral("#ff0000")));
    account.CalendarEventColors().insert(
        QStringLiteral("5"), TCalendarColor::Create(QString(), QStringLiteral("#ff0000")));
    // This entry would match a search for clNone, so the empty result below comes from skipping
    // that colour and not from a missing entry.
    account.CalendarEventColors().insert(
        QStringLiteral("6"), TCalendarColor::Create(QString(), QStringLiteral("clNone")));
    EXPECT_EQ(calendar->GetEventColorID(0x0000FF), QStringLiteral("5"));
    EXPECT_TRUE(calendar->GetEventColorID(clNone).isEmpty());
    EXPECT_TRUE(calendar->GetEventColorID(clDefault).isEmpty());
    EXPECT_EQ(account.GetCalendarEventBackgroundColor(QStringLiteral("5")), 0x0000FFu);
    EXPECT_EQ(account.GetCalendarEventBackgroundColor(QStringLiteral("9")), clNone);
}

TEST(CalendarAccountTest, CopyFromTakesUtcTimesOfTimedEvents)
{
    TSchedulerStorage storage;
    TSchedulerEvent *source = storage.CreateEvent();
    source->EventID = QStringLiteral("  id-1 ");
    source->Caption = QStringLiteral(" Lunch\r\n");
    source->Start = TICalDateTime::FromICalDateTime(QStringLiteral("20250701T120000"));
    source->Finish = TICalDateTime::FromICalDateTime(QStringLiteral("20250701T130000"));
    // A Windows zone name, not an IANA one. It is two hours ahead of UTC in July, so 12:00 becomes
    // 10:00Z.
    source->StartTimeZone = source->FinishTimeZone = QStringLiteral("W. Europe Standard Time");
    TCalendarEvent event(nullptr);
    // Filled beforehand to show that CopyFrom clears what the source does not have. The zone is
    // empty afterwards too, since the copied times are already in UTC.
    event.Recurrence = QStringLiteral("RRULE:FREQ=DAILY");
    event.CopyFrom(*source);
    EXPECT_EQ(event.Summary, QStringLiteral("Lunch"));
    EXPECT_EQ(event.EventID, QStringLiteral("id-1"));
    EXPECT_EQ(TICalDateTime::ToICalDateTime(event.StartTime, true), QStringLiteral("20250701T100000Z"));
    EXPECT_TRUE(event.StartTimeZone.isEmpty());
    EXPECT_TRUE(event.Recurrence.isEmpty());
    EXPECT_EQ(event.CalendarAccountType(), TCalendarAccountType::catUnknown);
}

TEST(CalendarAttachmentsTest, AsksTheGetterOncePerEventEvenWhenItFails)
{
    TCalendarAttachments attachments;
    // With no getter set the answer is empty, and this miss is not remembered: the same event is
    // asked for again once a getter exists.
    EXPECT_TRUE(attachments.GetAttachmentId(QStringLiteral("e1"), QStringLiteral("img1")).isEmpty());
    QStringList asked;
    attachments.CidToAttachmentIdMapGetter = [&](const QString &AEventId, QHash<QString, QString> &AMap) {
        asked.append(AEventId);
        // The exception does not reach the caller, who gets an empty id. The failed event is
        // remembered like a successful one, so the second lookup does not ask again.
        if (AEventId == QStringLiteral("bad"))
            throw Exception(QStringLiteral("offline"));
        AMap.insert(QStringLiteral("img1"), QStringLiteral("att-1"));
    };
    EXPECT_EQ(attachments.GetAttachmentId(QStringLiteral("e1"), QStringLiteral("img1")), QStringLiteral("att-1"));
    EXPECT_TRUE(attachments.GetAttachmentId(QStringLiteral("e1"), QStringLiteral("img2")).isEmpty());
    EXPECT_TRUE(attachments.GetAttachmentId(QStringLiteral("bad"), QStringLiteral("img1")).isEmpty());
    EXPECT_TRUE(attachments.GetAttachmentId(QStringLiteral("bad"), QStringLiteral("img1")).isEmpty());
    // Four lookups led to two calls, one for each event. An unknown image in a loaded event, img2,
    // did not cause another.
    EXPECT_EQ(asked, (QStringList {QStringLiteral("e1"), QStringLiteral("bad")}));
    // Clear forgets the loaded maps but keeps the getter, so e1 is asked for again and the count
    // rises from two to three.
    attachments.Clear();
    attachments.GetAttachmentId(QStringLiteral("e1"), QStringLiteral("img1"));
    EXPECT_EQ(asked.size(), 3);
}
