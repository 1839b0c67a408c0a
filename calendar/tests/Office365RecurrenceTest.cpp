/*
 * Checks the conversion between scheduler events and the stored JSON text of an Office 365
 * recurrence, in both directions, and the renaming between stored and Graph JSON. Reading tests
 * build their text with Json and pass it to ToSchedulerEventFromJsonString. The writing test
 * starts from an event, compares the whole text, and then maps it to the Graph names and back.
 * Expected failures go through ErrorOf, which turns a raised Exception into its message.
 */
#include "calendar/ClassOffice365Recurrence.h"

#include "foundation/core/Exception.h"
#include "testsupport/PrintQt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace bcv;

namespace {
// Takes the members of each inner object without their braces, which the template supplies. Both
// places are filled by one arg call, so a percent sign inside the pattern is not taken for a place
// marker.
QString Json(const char *APattern, const char *ARange)
{
    return QStringLiteral(R"({"Pattern":{%1},"Range":{%2}})").arg(QLatin1String(APattern), QLatin1String(ARange));
}
// A range that ends by date. Its occurrence count is the text "0", so readers of this range are
// expected to give Count 0 and a Finish on 30 June 2021.
constexpr char Range[]
    = R"("Type":"EndDate","StartDate":"2021-03-01","EndDate":"2021-06-30","NumberOfOccurrences":"0","RecurrenceTimeZone":"W. Europe Standard Time")";

// An empty result means that the action raised nothing. Exceptions of other types pass through to
// the test.
QString ErrorOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}
} // namespace

TEST(Office365RecurrenceTest, ReadsIntoTheScheduler)
{
    TSchedulerEvent event;
    // TDateTime counts in days, so 9.5 / 24 is 09:30.
    event.Start = QDateToDateTime(QDate(2021, 3, 1)) + 9.5 / 24;
    TOffice365Recurrence::ToSchedulerEventFromJsonString(
        Json(
            R"("Type":"Weekly","Interval":"2","DayOfMonth":"0","Month":"0","DaysOfWeek":["Monday","Wednesday"],"FirstDayOfWeek":"Sunday","Index":"First")",
            Range),
        event);
    EXPECT_EQ(event.EventType, TSchedulerEventType::etPattern);
    EXPECT_EQ(event.RecurrenceInfo.Recurrence, TRecurrenceType::rtWeekly);
    // Days are numbered with Monday as 1, which makes Wednesday 3.
    EXPECT_EQ(event.RecurrenceInfo.OccurDays, WeekDayBit(1) | WeekDayBit(3));
    EXPECT_EQ(event.RecurrenceInfo.Periodicity, 2);
    EXPECT_EQ(event.RecurrenceInfo.Count, 0);
    // The range holds a bare date, so the finish is expected to take over the event's time of day:
    // 30 June at 09:30.
    EXPECT_DOUBLE_EQ(event.RecurrenceInfo.Finish, QDateToDateTime(QDate(2021, 6, 30)) + 9.5 / 24);

    // Monday to Friday listed together are expected to collapse into the single day type
    // dtWeekDay, and the index "Last" into -1.
    TOffice365Recurrence::ToSchedulerEventFromJsonString(
        Json(
            R"("Type":"RelativeMonthly","Interval":"1","DayOfMonth":"0","Month":"0","DaysOfWeek":["Monday","Tuesday","Wednesday","Thursday","Friday"],"FirstDayOfWeek":"Sunday","Index":"Last")",
            Range),
        event);
    EXPECT_EQ(event.RecurrenceInfo.DayType, TDayType::dtWeekDay);
    EXPECT_EQ(event.RecurrenceInfo.DayNumber, -1) << "the scheduler's last";

    // The event enters this loop still carrying the series read above, so etNone shows that text
    // without a usable recurrence resets the event instead of leaving the old series in place, and
    // does so without an exception.
    for (const QString &text :
        {QString(), QStringLiteral("null"), QStringLiteral("{nope"), QStringLiteral(R"({"Pattern":{}})")}) {
        TOffice365Recurrence::ToSchedulerEventFromJsonString(text, event);
        EXPECT_EQ(event.EventType, TSchedulerEventType::etNone);
        EXPECT_FALSE(TOffice365Recurrence::IsValidJsonString(text));
    }
}

TEST(Office365RecurrenceTest, ReadingErrors)
{
    // Each pattern must fail with exactly the message beside it. The first shows that type names
    // are case-sensitive. In the last, Monday with Tuesday fits no day type, unlike the five
    // weekdays read in the test above.
    const struct Case {
        const char *Pattern;
        const char *Error;
    } cases[] = {
        {R"("Type":"weekly","Interval":"1","DayOfMonth":"0","Month":"0","FirstDayOfWeek":"Sunday","Index":"First")",
            "Unknown pattern type: weekly"},
        {R"("Type":"Weekly","Interval":"1","DayOfMonth":"0","Month":"0","DaysOfWeek":["Funday"],"FirstDayOfWeek":"Sunday","Index":"First")",
            "Unknown day of week: Funday"},
        {R"("Type":"Weekly","Interval":"1","DayOfMonth":"0","Month":"0","FirstDayOfWeek":"Sunday","Index":"Fifth")",
            "Unknown week index: Fifth"},
        {R"("Type":"Weekly","DayOfMonth":"0","Month":"0","FirstDayOfWeek":"Sunday","Index":"First")",
            "The recurrence has no \"Interval\" member."},
        {R"("Type":"RelativeMonthly","Interval":"1","DayOfMonth":"0","Month":"0","DaysOfWeek":["Monday","Tuesday"],"FirstDayOfWeek":"Sunday","Index":"First")",
            "Invalid parameter DaysOfWeek"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Error);
        TSchedulerEvent event;
        EXPECT_EQ(ErrorOf([&] { TOffice365Recurrence::ToSchedulerEventFromJsonString(Json(c.Pattern, Range), event); }),
            QLatin1String(c.Error));
    }
    // Reading a range is lenient where reading a pattern is strict: a malformed date or count
    // gives 0. The call is not wrapped in ErrorOf, so an exception here would fail the test.
    TOffice365Recurrence recurrence;
    recurrence.FromJsonString(
        Json(R"("Type":"Daily","Interval":"1","DayOfMonth":"0","Month":"0","FirstDayOfWeek":"Sunday","Index":"First")",
            R"("Type":"NoEnd","StartDate":"2021-3-01","EndDate":"","NumberOfOccurrences":"x")"));
    EXPECT_EQ(recurrence.Range().StartDate, 0) << "a one-digit month reads as no date";
    EXPECT_EQ(recurrence.Range().NumberOfOccurrences, 0);
}

TEST(Office365RecurrenceTest, WritesFromTheSchedulerAndMapsToTheServiceNames)
{
    TSchedulerEvent event;
    event.EventType = TSchedulerEventType::etPattern;
    // Noon on 9 March 2021, the second Tuesday of that month, which agrees with the day type and
    // day number below.
    event.Start = QDateToDateTime(QDate(2021, 3, 9)) + 0.5;
    event.StartTimeZone = QStringLiteral("Europe/Berlin");
    event.RecurrenceInfo.Recurrence = TRecurrenceType::rtYearly;
    event.RecurrenceInfo.DayType = TDayType::dtTuesday;
    event.RecurrenceInfo.DayNumber = 2;
    event.RecurrenceInfo.YearPeriodicity = 2;
    event.RecurrenceInfo.Count = 5;
    // With a count of 5 the range is written as "Numbered" and this finish is left out. The end
    // date in the expected text, 1899-12-30, is day zero of TDateTime.
    event.RecurrenceInfo.Finish = event.Start + 400;
    const QString text = TOffice365Recurrence::FromSchedulerEventAsJsonString(event);
    // QJsonObject keeps its keys sorted, so the members come in alphabetical order and the whole
    // text can be compared. Numbers are stored as text.
    EXPECT_EQ(text,
        QStringLiteral(
            R"({"Pattern":{"DayOfMonth":"0","DaysOfWeek":["Tuesday"],"FirstDayOfWeek":"Sunday","Index":"Second",)"
            R"("Interval":"2","Month":"0","Type":"RelativeYearly"},"Range":{"EndDate":"1899-12-30",)"
            R"("NumberOfOccurrences":"5","StartDate":"2021-03-09","Type":"Numbered"}})"));
    EXPECT_TRUE(TOffice365Recurrence::IsValidJsonString(text));

    const QJsonObject graph = GraphNamesFromStored(QJsonDocument::fromJson(text.toUtf8()).object());
    EXPECT_EQ(graph.value(QStringLiteral("pattern")).toObject().value(QStringLiteral("type")).toString(),
        QStringLiteral("relativeYearly"));
    EXPECT_EQ(graph.value(QStringLiteral("pattern"))
                  .toObject()
                  .value(QStringLiteral("daysOfWeek"))
                  .toArray()
                  .first()
                  .toString(),
        QStringLiteral("tuesday"));
    // The Graph form holds the count as a number, where the stored form has the text "5".
    EXPECT_EQ(graph.value(QStringLiteral("range")).toObject().value(QStringLiteral("numberOfOccurrences")).toInt(), 5);
    // Mapping back must restore the stored object exactly, including its numbers as text.
    EXPECT_EQ(StoredNamesFromGraph(graph), QJsonDocument::fromJson(text.toUtf8()).object());

    // Every second weekday; a monthly "first weekday" has no service form.
    event.RecurrenceInfo = TRecurrenceInfo();
    event.RecurrenceInfo.DayType = TDayType::dtWeekDay;
    event.RecurrenceInfo.Periodicity = 2;
    TOffice365Recurrence recurrence;
    recurrence.FromSchedulerEvent(event);
    EXPECT_EQ(recurrence.Pattern().PatternType, TRecurrencePatternType::Weekly);
    // 0x3E is 2 + 4 + 8 + 16 + 32, bits 1 to 5, which are Monday to Friday; bit 0 is clear.
    EXPECT_EQ(recurrence.Pattern().DaysOfWeek, 0x3Eu);
    EXPECT_EQ(recurrence.Pattern().Interval, 2);
    // The event's zone is the IANA name Europe/Berlin; the range is expected to hold the matching
    // Windows name.
    EXPECT_EQ(recurrence.Range().RecurrenceTimeZone, QStringLiteral("W. Europe Standard Time"));
    event.RecurrenceInfo.Recurrence = TRecurrenceType::rtMonthly;
    event.RecurrenceInfo.DayNumber = 2;
    EXPECT_EQ(ErrorOf([&] { recurrence.FromSchedulerEvent(event); }),
        QStringLiteral("Can't transform DayType 2 to office365 DaysOfWeek"));
    // The same object is used again, so the empty text shows that an event without a pattern
    // clears what earlier conversions left in it.
    event.EventType = TSchedulerEventType::etNone;
    recurrence.FromSchedulerEvent(event);
    EXPECT_TRUE(recurrence.ToJsonString().isEmpty());
}
