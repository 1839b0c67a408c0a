/*
 * Checks recurrence rules in both directions: rule text is parsed into a TICalRecurrence, and
 * whole recurrence texts are applied to scheduler events and written back from them. Two kinds of
 * failure are kept apart. The parser reports a part it cannot read through OnParseError and
 * carries on, while a rule that the event model cannot hold raises an exception. Scheduler events
 * are created through a TSchedulerStorage, which also creates and lists the occurrences behind the
 * date lists.
 */
#include "calendar/ClassICalRecurrence.h"
#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTimeToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

struct Parsed {
    TICalRecurrence Rule;
    QStringList Reports;
};

// OnParseError has to be set before ParseRecurrence, or the reports would be lost. The callback
// refers to a local variable, which is fine because parser and callback both end with this
// function, while the rule and the reports move out to the caller.
std::unique_ptr<Parsed> Parse(const QString &AText)
{
    auto result = std::make_unique<Parsed>();
    TICalRecurrenceParser parser;
    parser.OnParseError = [&](TICalRecurrenceParser &, const QString &AMessage) { result->Reports.append(AMessage); };
    parser.ParseRecurrence(result->Rule, AText);
    return result;
}

// Builds a one-hour series, as 1.0 / 24 is an hour in day units. The same zone is used for start
// and finish. The pointer comes from the storage and the callers do not delete it.
TSchedulerEvent *Series(TSchedulerStorage &AStorage, TDateTime AStart, const QString &AZone = QString())
{
    TSchedulerEvent *event = AStorage.CreateEvent();
    event->EventID = QStringLiteral("uid-1");
    event->EventType = TSchedulerEventType::etPattern;
    event->Start = AStart;
    event->Finish = AStart + 1.0 / 24;
    event->StartTimeZone = event->FinishTimeZone = AZone;
    return event;
}

} // namespace

TEST(ICalRecurrenceParserTest, ReadsRulePartsAndReportsWhatItCannot)
{
    auto weekly = Parse(QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE"));
    EXPECT_EQ(weekly->Rule.RecurrencePeriodUnit, TRecurrencePeriodUnit::rfWeekly);
    EXPECT_EQ(weekly->Rule.Interval, 2);
    // The second number is the weekday, MO being 1 and WE being 3. The first is 0 where no number
    // stands before the day, unlike "2MO".
    EXPECT_EQ(weekly->Rule.ByDay, (QList<TRecurrDay> {{0, 1}, {0, 3}}));
    EXPECT_TRUE(weekly->Reports.isEmpty());

    auto lower = Parse(QStringLiteral("rrule:freq=daily;count=5"));
    EXPECT_EQ(lower->Rule.RecurrencePeriodUnit, TRecurrencePeriodUnit::rfDaily);
    EXPECT_EQ(lower->Rule.Count, 5);

    struct Case {
        const char *Line;
        const char *Report;
    } cases[] = {
        {"RRULE:FREQ=DAILY;UNTIL=20250110T100000", "Unknown iCal date format '20250110T100000'"},
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=15,32", "Can't parse 'BYMONTHDAY' string '32'"},
        {"RRULE:FREQ=DAILY;COUNT=x", "Can't parse 'X' as Integer"},
        {"RRULE:FREQ=WEEKLY;BYDAY=XX", "Can't parse weekday string 'XX'"},
        {"RRULE:FREQ=DAILY;BYHOUR=9", "property BYHOUR not implemented"},
    };
    for (const Case &c : cases) {
        auto parsed = Parse(QString::fromLatin1(c.Line));
        // Each bad part gives exactly one report and leaves the end date at 0, so an UNTIL without
        // the closing Z is not taken over. The report for COUNT=x quotes a capital X because it
        // shows the text after it was put in upper case.
        EXPECT_EQ(parsed->Reports, QStringList {QString::fromLatin1(c.Report)}) << c.Line;
        EXPECT_EQ(parsed->Rule.UntilDate, 0);
    }
    // A bad entry costs only itself: 32 is reported and dropped, 15 stays in the list.
    EXPECT_EQ(Parse(QStringLiteral("RRULE:FREQ=MONTHLY;BYMONTHDAY=15,32"))->Rule.ByMonthDay, QList<int> {15});
    // Without a colon there is no rule value, so what follows the semicolon must not be read as
    // rule parts. FREQ=DAILY is ignored here and in the next check.
    EXPECT_FALSE(Parse(QStringLiteral("RRULE;FREQ=DAILY"))->Rule.Enabled);
    EXPECT_EQ(
        Parse(QStringLiteral("RRULE;X=1;FREQ=DAILY"))->Rule.RecurrencePeriodUnit, TRecurrencePeriodUnit::rfSecondly);
}

TEST(ICalRecurrenceParserTest, WritesRulesAndDateListsInTheirOrder)
{
    TSchedulerStorage storage;
    TSchedulerEvent *event = Series(storage, At(2025, 1, 7, 9), QStringLiteral("Europe/Berlin"));
    event->RecurrenceInfo.Recurrence = TRecurrenceType::rtWeekly;
    event->RecurrenceInfo.OccurDays = WeekDayBit(2) | WeekDayBit(4);
    // A count of -1 stands for a series without end, so neither COUNT nor UNTIL is written.
    event->RecurrenceInfo.Count = -1;
    EXPECT_EQ(TICalRecurrence::FromSchedulerEventAsString(*event, true),
        QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=TU,TH"));

    // Deleted occurrences become one EXDATE line in the series' zone.
    event->RecurrenceInfo.Count = 0;
    // With a count of 0 the end date decides. Berlin is at UTC+2 on 31 March, so 09:00 is written
    // as 070000Z, whereas the deleted dates keep their 09:00 because their line names the zone.
    event->RecurrenceInfo.Finish = At(2025, 3, 31, 9);
    storage.CreateOccurrence(event, At(2025, 1, 9, 9), TSchedulerEventType::etException);
    storage.CreateOccurrence(event, At(2025, 1, 14, 9), TSchedulerEventType::etException);
    EXPECT_EQ(TICalRecurrence::FromSchedulerEventAsString(*event, true),
        QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20250331T070000Z;INTERVAL=1;BYDAY=TU,TH\r\n"
                       "EXDATE;TZID=\"Europe/Berlin\":20250109T090000,20250114T090000"));

    // An event without recurrence gives an empty text and no JSON value, not an empty rule.
    TSchedulerEvent *plain = storage.CreateEvent();
    EXPECT_TRUE(TICalRecurrence::FromSchedulerEventAsString(*plain, true).isEmpty());
    EXPECT_FALSE(TICalRecurrence::FromSchedulerEventAsJson(*plain, true).has_value());
}

TEST(ICalRecurrenceParserTest, MonthlyAndYearlyRulesRoundTripThroughTheModel)
{
    const char *lines[] = {
        "RRULE:FREQ=MONTHLY;COUNT=6;INTERVAL=1;BYDAY=2MO",
        "RRULE:FREQ=MONTHLY;COUNT=6;INTERVAL=2;BYDAY=-1FR",
        "RRULE:FREQ=MONTHLY;COUNT=6;INTERVAL=1;BYMONTHDAY=20",
        "RRULE:FREQ=YEARLY;COUNT=3;INTERVAL=1;BYMONTHDAY=10;BYMONTH=3",
    };
    // The lines already have the writer's order of parts, FREQ, COUNT, INTERVAL and then the BY
    // parts, so plain text comparison is enough. Each gets a new storage and event, and nothing
    // set by the previous rule can help the next one pass.
    for (const char *line : lines) {
        TSchedulerStorage storage;
        TSchedulerEvent *event = Series(storage, At(2025, 1, 10, 9));
        TICalRecurrence::ToSchedulerEventFromString(QString::fromLatin1(line), *event);
        EXPECT_EQ(TICalRecurrence::FromSchedulerEventAsString(*event, false), QString::fromLatin1(line));
    }
}

TEST(ICalRecurrenceParserTest, RulesTheModelCannotHoldAreRefused)
{
    // Two weekdays without a position in a monthly rule, and a numbered weekday in a weekly one,
    // can be parsed but have no place in the event. Refusing them avoids storing a different
    // series.
    for (const char *line : {"RRULE:FREQ=MONTHLY;BYDAY=MO,TU", "RRULE:FREQ=WEEKLY;BYDAY=2MO"}) {
        TSchedulerStorage storage;
        TSchedulerEvent *event = Series(storage, At(2025, 1, 6, 9));
        try {
            TICalRecurrence::ToSchedulerEventFromString(QString::fromLatin1(line), *event);
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the next rule.
            ADD_FAILURE() << line;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Not supported"));
        }
    }
}

TEST(ICalRecurrenceParserTest, DateListsBecomeDeletedAndExtraOccurrences)
{
    TSchedulerStorage storage;
    TSchedulerEvent *event = Series(storage, At(2025, 3, 24, 9), QStringLiteral("Europe/Berlin"));
    // The second EXDATE is given in UTC: 08:00Z is 09:00 in Berlin once summer time began.
    TICalRecurrence::ToSchedulerEventFromString(
        QStringLiteral("RRULE:FREQ=DAILY;COUNT=10\r\nEXDATE;TZID=Europe/Berlin:20250325T090000\r\n"
                       "EXDATE:20250331T070000Z\r\nRDATE:20250410T080000Z"),
        *event);
    QList<const TSchedulerEvent *> events;
    // Ten days from 24 March run to 2 April. The zoned EXDATE removes 25 March, and 07:00Z at
    // UTC+2 is 09:00 on 31 March, which removes that day and leaves eight. The RDATE adds a ninth:
    // 08:00Z on 10 April is 10:00 in Berlin.
    const QList<TOccurrence> occurrences = storage.GetOccurrences(event, At(2025, 12, 31), &events);
    QStringList starts;
    // The starts are already wall-clock numbers of the series' zone. Passing UTC prints their
    // digits without shifting them again.
    for (const TOccurrence &o : occurrences)
        starts.append(DateTimeToQDateTime(o.Start, Qt::UTC).toString(QStringLiteral("MM-dd hh:mm")));
    EXPECT_EQ(starts,
        (QStringList {QStringLiteral("03-24 09:00"), QStringLiteral("03-26 09:00"), QStringLiteral("03-27 09:00"),
            QStringLiteral("03-28 09:00"), QStringLiteral("03-29 09:00"), QStringLiteral("03-30 09:00"),
            QStringLiteral("04-01 09:00"), QStringLiteral("04-02 09:00"), QStringLiteral("04-10 10:00")}));
    EXPECT_EQ(events.last()->EventType, TSchedulerEventType::etCustom);
    // The extra date does not come from the rule, so it has no place in the rule's numbering and
    // carries -1.
    EXPECT_EQ(events.last()->RecurrenceIndex, -1);
}
