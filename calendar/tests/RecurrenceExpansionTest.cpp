// The occurrence expander against libical on the same rules, in wall-clock and UTC times.
#include "calendar/CalendarTime.h"
#include "calendar/ClassICalRecurrence.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

using namespace bcv;

namespace {

// One series to expand. Start is wall-clock time in Zone, and Rule is the bare rule value, without
// the "RRULE:" prefix that the test adds for the scheduler. Name becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores.
struct ExpansionCase {
    const char *Name;
    const char *Zone; // empty: all-day
    const char *Start;
    const char *Rule;
};

// Some entries sit on a boundary on purpose. WeeklyTwoDaysUntil ends at 13:00 UTC on 25 November,
// which is exactly 08:00 in New York that Tuesday, so the last occurrence must be included.
// YearlyLeapDay must give 29 February in 2024, 2028 and 2032, skipping the years between.
// DailyAcrossSpringForward stays at 09:30 in Berlin while its UTC time moves from 08:30 to 07:30.
const ExpansionCase Cases[] = {
    {"DailyInterval", "Europe/Berlin", "20250320T093000", "FREQ=DAILY;INTERVAL=3;COUNT=12"},
    {"DailyAcrossSpringForward", "Europe/Berlin", "20250325T093000", "FREQ=DAILY;UNTIL=20250405T000000Z"},
    {"WeeklyAcrossFallBack", "America/New_York", "20251025T013000", "FREQ=DAILY;COUNT=4"},
    {"WeeklyTwoDaysUntil", "America/New_York", "20251021T080000", "FREQ=WEEKLY;BYDAY=TU,TH;UNTIL=20251125T130000Z"},
    {"WeeklyEverySecondWeek", "Australia/Sydney", "20250301T180000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,SA;COUNT=15"},
    {"MonthlySecondMonday", "Europe/London", "20250113T100000", "FREQ=MONTHLY;BYDAY=2MO;COUNT=14"},
    {"MonthlyLastFriday", "Asia/Kolkata", "20250131T170000", "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR;COUNT=8"},
    {"MonthlyThirtyFirstSkipsShortMonths", "America/Chicago", "20250131T120000", "FREQ=MONTHLY;BYMONTHDAY=31;COUNT=9"},
    {"YearlyLeapDay", "Europe/Paris", "20240229T070000", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;COUNT=3"},
    {"YearlyAnniversary", "Pacific/Auckland", "20250406T090000", "FREQ=YEARLY;INTERVAL=2;COUNT=5"},
    {"AllDayDaily", "", "20250101", "FREQ=DAILY;INTERVAL=10;COUNT=20"},
    {"AllDayMonthlyUntil", "", "20250115", "FREQ=MONTHLY;UNTIL=20251215"},
};

// Caps both expansions alike, so a series that fails to end stops the loops and the two lists can
// still be compared. The largest COUNT above is 20, well below it.
constexpr int Limit = 60;

// Keeps 15 characters, such as 20250320T093000, which drops the Z that libical puts after UTC
// times. An all-day date has only 8 characters and stays as it is.
QString Text(const icaltimetype &t)
{
    return QString::fromLatin1(icaltime_as_ical_string(t)).left(15);
}

// libical's wall-clock occurrences and, for timed series, their UTC texts.
void Reference(const ExpansionCase &c, QStringList &AWall, QStringList &AUtc)
{
    icalrecurrencetype rule = icalrecurrencetype_from_string(c.Rule);
    icaltimetype start = icaltime_from_string(c.Start);
    // An all-day case has an empty zone name and gets no zone, which also leaves AUtc empty.
    icaltimezone *zone = *c.Zone ? icaltimezone_get_builtin_timezone(c.Zone) : nullptr;
    if (zone)
        start = icaltime_set_timezone(&start, zone);
    // The start must have its zone by now, because the occurrences are converted to UTC from the
    // zone they carry.
    icalrecur_iterator *it = icalrecur_iterator_new(rule, start);
    // ASSERT_NE leaves only this function, not the test that called it. The caller therefore
    // checks that the list is not empty.
    ASSERT_NE(it, nullptr);
    // libical marks the end of the series with a null time.
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && AWall.size() < Limit;
         t = icalrecur_iterator_next(it)) {
        AWall.append(Text(t));
        if (zone) {
            const icaltimetype utc = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
            AUtc.append(Text(utc));
        }
    }
    icalrecur_iterator_free(it);
}

} // namespace

class RecurrenceExpansionTest : public testing::TestWithParam<ExpansionCase>
{
};

// Expands the same start and rule twice, once with libical and once with TOccurrenceCalculator,
// and compares wall-clock and UTC texts separately. A wrong offset thus shows up even when the
// local times agree.
TEST_P(RecurrenceExpansionTest, GivesTheOccurrencesLibicalGives)
{
    const ExpansionCase &c = GetParam();
    QStringList wantWall, wantUtc;
    Reference(c, wantWall, wantUtc);
    ASSERT_FALSE(wantWall.isEmpty());

    TSchedulerStorage storage;
    TSchedulerEvent *event = storage.CreateEvent();
    event->EventID = QStringLiteral("series");
    event->AllDay = !*c.Zone;
    event->StartTimeZone = event->FinishTimeZone = QString::fromLatin1(c.Zone);
    event->Start = TICalDateTime::FromICalDateTime(QString::fromLatin1(c.Start));
    // An all-day event lasts one day, a timed one an hour.
    event->Finish = event->Start + (event->AllDay ? 1.0 : 1.0 / 24);
    TICalRecurrence::ToSchedulerEventFromString(QStringLiteral("RRULE:") + QString::fromLatin1(c.Rule), *event);

    QStringList gotWall, gotUtc;
    // The year 2100 lies beyond the end of every case, so the rule ends the expansion and not this
    // horizon.
    TOccurrenceCalculator calc(*event, TICalDateTime::FromICalDateTime(QStringLiteral("21000101")));
    const QTimeZone zone = CalendarTimeZone(event->StartTimeZone);
    while (gotWall.size() < Limit && calc.GetNextOccurrence()) {
        const TDateTime start = calc.Current().Start;
        // All-day starts get a midnight time here, and the libical dates get the same below, so
        // that both sides have one form: 20250101 becomes 20250101T000000.
        gotWall.append(event->AllDay ? TICalDateTime::ToICalDate(start) + QStringLiteral("T000000")
                                     : TICalDateTime::ToICalDateTime(start, false));
        if (!event->AllDay)
            gotUtc.append(TICalDateTime::ToICalDateTime(ZoneTimeToUtc(start, zone), false));
    }
    if (event->AllDay)
        for (QString &w : wantWall)
            if (w.size() == 8)
                w += QStringLiteral("T000000");
    EXPECT_EQ(gotWall, wantWall);
    // For all-day cases both UTC lists are empty.
    EXPECT_EQ(gotUtc, wantUtc);
}

INSTANTIATE_TEST_SUITE_P(Rules, RecurrenceExpansionTest, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<ExpansionCase> &AInfo) { return std::string(AInfo.param.Name); });

// A series at a wall-clock time the clock skips or repeats: the skipped time takes the offset before the
// gap, the repeated time its first occurrence, and the days after keep their wall-clock time.
TEST(RecurrenceZoneTimes, SkippedAndRepeatedTimes)
{
    // On 30 March 2025 Berlin jumps from 02:00 to 03:00, so 02:30 is read with the earlier +01:00
    // and gives 01:30 UTC. On 26 October 02:30 comes twice, and the first, still at +02:00, gives
    // 00:30 UTC.
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    struct Case {
        const char *Local;
        const char *Utc;
    } cases[] = {
        {"20250329T023000", "20250329T013000Z"},
        {"20250330T023000", "20250330T013000Z"}, // skipped
        {"20250331T023000", "20250331T003000Z"},
        {"20251026T023000", "20251026T003000Z"}, // repeated: the first, as RFC 5545 says (libical takes the second)
        {"20251027T023000", "20251027T013000Z"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TICalDateTime::ToICalDateTime(
                      ZoneTimeToUtc(TICalDateTime::FromICalDateTime(QString::fromLatin1(c.Local)), berlin), true),
            QString::fromLatin1(c.Utc))
            << c.Local;
}

// Deleted and extra dates of a series, against libical's expansion of the same event.
TEST(RecurrenceExpansion, ExtraAndDeletedDatesMatchLibical)
{
    // The rule gives the eight odd days from 1 to 15 March. COUNT includes the deleted dates, so
    // removing the 5th and 9th leaves six, and the extra date on the 4th at noon makes seven.
    const char *event = "BEGIN:VEVENT\r\nUID:x\r\nDTSTART:20250301T090000Z\r\nDTEND:20250301T100000Z\r\n"
                        "RRULE:FREQ=DAILY;INTERVAL=2;COUNT=8\r\nEXDATE:20250305T090000Z,20250309T090000Z\r\n"
                        "RDATE:20250304T120000Z\r\nEND:VEVENT\r\n";
    QStringList want;
    icalcomponent *component = icalcomponent_new_from_string(event);
    ASSERT_NE(component, nullptr);
    icaltimetype from = icaltime_from_string("20250101T000000Z");
    icaltimetype to = icaltime_from_string("20260101T000000Z");
    // The callback is a plain function pointer, so the lambda can't capture anything and receives
    // the list through AData.
    icalcomponent_foreach_recurrence(
        component, from, to,
        [](icalcomponent *, struct icaltime_span *ASpan, void *AData) {
            static_cast<QStringList *>(AData)->append(
                QDateTime::fromSecsSinceEpoch(ASpan->start, Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
        },
        &want);
    icalcomponent_free(component);
    // This text form sorts in time order. The scheduler's list is not sorted before the
    // comparison, so GetOccurrences must itself place the extra date between the 3rd and the 7th.
    want.sort();

    TICalCalendar calendar;
    calendar.LoadFrom(
        QStringLiteral("BEGIN:VCALENDAR\r\n") + QString::fromLatin1(event) + QStringLiteral("END:VCALENDAR\r\n"));
    ASSERT_EQ(calendar.Events().size(), 1u);
    const TICalEvent &read = *calendar.Events()[0];
    TSchedulerStorage storage;
    TSchedulerEvent *series = storage.CreateEvent();
    series->EventID = read.UID;
    // Start and finish are converted to UTC because the expected texts are in UTC.
    series->Start = read.DTStart.ToUtc();
    series->Finish = read.DTEnd.ToUtc();
    // The recurrence text has to bring the EXDATE and RDATE values along with the rule; the rule
    // alone would give the 5th and 9th and miss the 4th.
    TICalRecurrence::ToSchedulerEventFromString(read.GetRecurrencyInfo(), *series);
    QStringList got;
    for (const TOccurrence &o :
        storage.GetOccurrences(series, TICalDateTime::FromICalDateTime(QStringLiteral("20260101"))))
        got.append(TICalDateTime::ToICalDateTime(o.Start, false));
    EXPECT_EQ(got, want);
}
