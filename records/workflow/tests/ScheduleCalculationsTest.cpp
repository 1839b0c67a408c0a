// Schedule enumerations and the date calculations of recurrent projects: tables of dated cases.
#include "foundation/core/Exception.h"
#include "foundation/text/Convert.h"
#include "records/workflow/ClassWF_PeriodWeightType.h"
#include "records/workflow/ClassWF_ProjectRecurrency.h"
#include "records/workflow/ClassWF_RecurrentProjectsSeqInfo.h"
#include "sql/driver/ValueTexts.h"
#include "testsupport/PrintQt.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Reads an ISO date such as "2024-03-04". A null pointer gives 0, the value for "no date", which
// lets the case tables state a date that is absent both as input and as expected result.
TDateTime D(const char *AText)
{
    return AText ? QDateToDateTime(QDate::fromString(QLatin1String(AText), Qt::ISODate)) : 0;
}

// Both sides of a date comparison go through this function, so a failure prints readable dates
// instead of day numbers. Zero gets its own text because it means "no date" and must not be
// formatted as a calendar day.
QString Ymd(TDateTime ADate)
{
    return ADate == 0 ? QStringLiteral("0") : DateToYmdText(false, ADate);
}

// Runs the procedure and returns the text of the Exception it raises. The fixed text for a normal
// return can't equal an expected message, so a call that fails to raise also fails the test.
// Exceptions of other types pass through to the test framework.
QString Message(const std::function<void()> &AProc)
{
    try {
        AProc();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("no exception");
}

// Builds a series of the given type with its start shifted by AOffset days. The offset is written
// after Init and SetRecurrencyType, so neither call can overwrite it.
TWF_ProjectRecurrency Recurrency(TWF_ProjectRecurrencyType AType, int AOffset = 0)
{
    TWF_ProjectRecurrency recurrency;
    recurrency.Init();
    recurrency.SetRecurrencyType(AType);
    recurrency.ForceDate.DaysOffset = TPeriodDaysOffset(AOffset);
    return recurrency;
}

// Builds a fixed yearly date, for example 15 April. Only the two fields that fdtMonthAndDay uses
// here are filled; the rest keep their default values.
TWF_ProjectForceDate MonthAndDay(TPeriodMonth AMonth, qint64 ADay)
{
    TWF_ProjectForceDate date;
    date.ForceDateType = fdtMonthAndDay;
    date.MonthOfYear = AMonth;
    date.DayOfMonth = TPeriodDayOfMonth::FromInt(ADay);
    return date;
}

// ---- Next start dates

struct TNextStartCase {
    TWF_ProjectRecurrencyType Type;
    // Days between the nominal start and the real one. With 2, the nominal 15 February starts on
    // the 17th; with -3 it starts on the 12th.
    int Offset;
    const char *Start;
    const char *Expected; ///< null: 0
};

// Checks one step of each series type. A month end goes to a month end, so 2024-02-29 leads to
// 2024-03-31. Another day that would land on a month end is pulled back by one: 2024-03-30 leads
// to 2024-04-29, because 30 April is the last day, and the yearly step from 2024-02-28 leads to
// 2025-02-27.
TEST(ScheduleCalculations, NextStartDatesFollowTheSeriesRules)
{
    // For a shifted semi-monthly series, 2024-02-17 with offset 2 is the nominal 15 February; the
    // next nominal day is the 29th, and adding 2 gives 2024-03-02. Stopped and non-recurrent
    // series, and a start of 0, have no next date.
    const TNextStartCase cases[] = {
        {prtWeekly, 0, "2024-03-04", "2024-03-11"},
        {prtBiWeekly, 0, "2024-03-04", "2024-03-18"},
        {prtEvery3rdWeek, 0, "2024-03-04", "2024-03-25"},
        {prtEvery4thWeek, 0, "2024-03-04", "2024-04-01"},
        // Month ends stay month ends; other days never land on one.
        {prtMonthly, 0, "2024-01-31", "2024-02-29"},
        {prtMonthly, 0, "2024-02-29", "2024-03-31"},
        {prtMonthly, 0, "2024-03-31", "2024-04-30"},
        {prtMonthly, 0, "2023-01-31", "2023-02-28"},
        {prtMonthly, 0, "2024-03-30", "2024-04-29"},
        {prtMonthly, 0, "2024-04-29", "2024-05-29"},
        {prtMonthly, 0, "2023-01-30", "2023-02-27"},
        {prtQuarterly, 0, "2024-11-30", "2025-02-28"},
        {prtSemiYearly, 0, "2024-08-31", "2025-02-28"},
        {prtYearly, 0, "2024-02-29", "2025-02-28"},
        {prtYearly, 0, "2023-02-28", "2024-02-29"},
        {prtYearly, 0, "2024-02-28", "2025-02-27"},
        {prtEvery2Years, 0, "2024-02-29", "2026-02-28"},
        // Semi-monthly, with the offset taken off before and put back after.
        {prtSemiMonthly15thAndLast, 0, "2024-02-15", "2024-02-29"},
        {prtSemiMonthly15thAndLast, 0, "2024-02-29", "2024-03-15"},
        {prtSemiMonthly15thAndLast, 2, "2024-02-17", "2024-03-02"},
        {prtSemiMonthly15thAndLast, 2, "2024-03-02", "2024-03-17"},
        {prtSemiMonthly1stAnd15th, 0, "2024-02-01", "2024-02-15"},
        {prtSemiMonthly1stAnd15th, 0, "2024-02-15", "2024-03-01"},
        {prtSemiMonthly1stAnd15th, -3, "2024-02-12", "2024-02-27"},
        // The fixed custom schedule: 1 April, 1 June, 1 September, 1 January.
        {prtCustomSchedule, 0, "2024-02-10", "2024-04-01"},
        {prtCustomSchedule, 0, "2024-05-01", "2024-06-01"},
        {prtCustomSchedule, 0, "2024-07-01", "2024-09-01"},
        {prtCustomSchedule, 0, "2024-10-15", "2025-01-01"},
        {prtStopped, 0, "2024-03-04", nullptr},
        {prtNonRecurrent, 0, "2024-03-04", nullptr},
        {prtMonthly, 0, nullptr, nullptr},
    };
    for (const TNextStartCase &c : cases)
        EXPECT_EQ(Ymd(Recurrency(c.Type, c.Offset).GetNextStartDate(D(c.Start))), Ymd(D(c.Expected)))
            << "type " << int(c.Type) << " offset " << c.Offset << " from " << (c.Start ? c.Start : "0");
    // The codes accepted below run from -1 to 12, so 13 is the first one past the end. The free
    // function is called here directly, without a recurrency object.
    EXPECT_EQ(Message([] { GetNextStartDate(TWF_ProjectForceDate(), TWF_ProjectRecurrencyType(13), D("2024-01-01")); }),
        QStringLiteral("Invalid project recurrency type value: 13"));
}

// ---- Deadlines

struct TDeadlineCase {
    TWF_ProjectRecurrencyType Type;
    int Offset;
    // Held as a plain number, as SetDeadlineType takes it. In the cases below 0 gives no deadline,
    // 29 gives the start itself, 1 the next start, and 22 to 26 count business days from the
    // start.
    int DeadlineType;
    TWeekendTransferDirection Move;
    const char *Start;
    const char *Expected; ///< null: 0
};

// Covers the deadline codes with their base date, the weekend move and the lower limit at the
// start. A deadline is worked out from the start or from the next start: code 2 on a monthly start
// of 2024-03-01 takes the next start, 2024-04-01, and goes back 7 days to 2024-03-25.
TEST(ScheduleCalculations, DeadlinesOfAPeriod)
{
    // Business days from a Saturday count as if from the Monday after it, so 2024-03-09 plus one
    // is Tuesday the 12th. Moving Saturday 2024-06-01 back to Friday would pass the start, so it
    // goes to Monday the 3rd. On the custom schedule, 2024-06-15 is a Saturday and becomes Monday
    // the 17th even with tddNone, while Sunday 2017-01-15 stays. With offset 2, a start of
    // 2024-03-17 has the nominal day 15; code 19 adds 3 and gives the 18th, whereas code 17 would
    // fall before the 17th and is raised to it.
    const TDeadlineCase cases[] = {
        // Business days across weekends.
        {prtWeekly, 0, 22, tddNone, "2024-03-08", "2024-03-11"},
        {prtWeekly, 0, 22, tddNone, "2024-03-09", "2024-03-12"},
        {prtWeekly, 0, 24, tddNone, "2024-03-07", "2024-03-12"},
        {prtWeekly, 0, 26, tddNone, "2024-03-06", "2024-03-13"},
        // Counted from the next start or from the start.
        {prtMonthly, 0, 1, tddNone, "2024-01-31", "2024-02-29"},
        {prtMonthly, 0, 2, tddNone, "2024-03-01", "2024-03-25"},
        {prtMonthly, 0, 4, tddNone, "2024-03-31", "2024-03-30"},
        {prtQuarterly, 0, 13, tddNone, "2024-01-01", "2024-02-01"},
        {prtWeekly, 0, 2, tddNone, "2024-03-04", "2024-03-04"},
        {prtWeekly, 0, 5, tddNone, "2024-03-04", "2024-03-11"},
        {prtWeekly, 0, 6, tddNone, "2024-03-04", "2024-03-18"},
        {prtMonthly, 0, 7, tddNone, "2024-01-31", "2024-02-29"},
        {prtYearly, 0, 12, tddNone, "2024-02-29", "2025-02-28"},
        {prtMonthly, 0, 19, tddNone, "2024-03-29", "2024-04-01"},
        {prtMonthly, 0, 29, tddNone, "2024-03-29", "2024-03-29"},
        // The weekend move, and its fallback that never goes before the start.
        {prtMonthly, 0, 29, tddBackward, "2024-06-01", "2024-06-03"},
        {prtMonthly, 0, 29, tddForward, "2024-06-01", "2024-06-03"},
        {prtMonthly, 0, 1, tddBackward, "2024-05-31", "2024-06-28"},
        {prtMonthly, 0, 1, tddForward, "2024-05-31", "2024-07-01"},
        // The custom schedule ignores the deadline type; 2017 and 2018 keep their dates.
        {prtCustomSchedule, 0, 0, tddNone, "2019-04-01", "2019-04-15"},
        {prtCustomSchedule, 0, 1, tddNone, "2018-04-01", "2018-04-17"},
        {prtCustomSchedule, 0, 1, tddNone, "2023-07-01", "2023-09-15"},
        {prtCustomSchedule, 0, 1, tddNone, "2024-06-01", "2024-06-17"},
        {prtCustomSchedule, 0, 1, tddBackward, "2024-06-01", "2024-06-17"},
        {prtCustomSchedule, 0, 1, tddNone, "2017-10-01", "2018-01-16"},
        {prtCustomSchedule, 0, 1, tddNone, "2018-10-01", "2019-01-16"},
        {prtCustomSchedule, 0, 1, tddNone, "2017-01-01", "2017-01-15"},
        {prtCustomSchedule, 0, 1, tddNone, "2022-10-01", "2023-01-16"},
        {prtCustomSchedule, 0, 1, tddNone, "2024-01-01", "2024-01-15"},
        // Semi-monthly deadlines count from the nominal day.
        {prtSemiMonthly15thAndLast, 2, 1, tddNone, "2024-02-17", "2024-02-29"},
        {prtSemiMonthly1stAnd15th, -3, 29, tddNone, "2024-02-12", "2024-02-15"},
        // ... but never before the shifted start.
        {prtSemiMonthly15thAndLast, 2, 29, tddNone, "2024-03-17", "2024-03-17"},
        {prtSemiMonthly15thAndLast, 2, 17, tddNone, "2024-03-17", "2024-03-17"},
        {prtSemiMonthly15thAndLast, 2, 19, tddNone, "2024-03-17", "2024-03-18"},
        {prtSemiMonthly1stAnd15th, 2, 29, tddNone, "2024-03-03", "2024-03-03"},
        {prtMonthly, 0, 0, tddForward, "2024-06-01", nullptr},
        {prtMonthly, 0, 1, tddNone, nullptr, nullptr},
    };
    // A new deadline is made for each case, so no type or weekend move carries over from the
    // previous one.
    for (const TDeadlineCase &c : cases) {
        TWF_ProjectDeadline deadline;
        deadline.Init(c.Type);
        deadline.SetDeadlineType(c.DeadlineType, c.Type);
        deadline.MoveToBusinessDate = c.Move;
        EXPECT_EQ(Ymd(Recurrency(c.Type, c.Offset).CalcDeadlineDate(deadline, D(c.Start))), Ymd(D(c.Expected)))
            << "type " << int(c.Type) << " deadline " << c.DeadlineType << " move " << int(c.Move) << " from "
            << (c.Start ? c.Start : "0");
    }
}

// Checks deadlines on a forced date, then the custom period of months, weeks and days. A forced
// date is searched from the start onward, with the start itself included: 15 April for a start of
// 2024-04-15 is that same day, but for 2024-05-01 it is 2025-04-15.
TEST(ScheduleCalculations, CustomDatesAndPeriodsOfDeadlines)
{
    struct TCase {
        TWF_ProjectRecurrencyType Type;
        TWF_ProjectForceDate Date;
        TWeekendTransferDirection Move;
        const char *Start;
        const char *Expected;
    };
    TWF_ProjectForceDate quarterEnd15;
    quarterEnd15.ForceDateType = fdtMonthOfQuarterAndDay;
    quarterEnd15.MonthOfQuarter = pmqEnd;
    quarterEnd15.DayOfMonth = TPeriodDayOfMonth::FromInt(15);
    TWF_ProjectForceDate lastDay, fifth;
    lastDay.ForceDateType = fifth.ForceDateType = fdtDayOfMonth;
    // Day 31 stands for the last day of the month, whatever its length, so from 2024-02-10 it
    // gives 2024-02-29.
    lastDay.DayOfMonth = TPeriodDayOfMonth::FromInt(31);
    fifth.DayOfMonth = TPeriodDayOfMonth::FromInt(5);
    // For a quarter starting on 2024-02-10 the months are February, March and April, so its end
    // month is April, not March. In the case with tddForward, 2023-04-15 is a Saturday and moves
    // to Monday the 17th. Day 5 has already passed on 2024-02-10, so it is found in March.
    const TCase cases[] = {
        // The month of quarter counts from the period's own start month.
        {prtQuarterly, quarterEnd15, tddNone, "2024-02-10", "2024-04-15"},
        {prtQuarterly, quarterEnd15, tddNone, "2024-01-01", "2024-03-15"},
        {prtYearly, MonthAndDay(pmApril, 15), tddNone, "2024-05-01", "2025-04-15"},
        {prtYearly, MonthAndDay(pmApril, 15), tddNone, "2024-04-15", "2024-04-15"},
        {prtYearly, MonthAndDay(pmApril, 15), tddForward, "2022-05-01", "2023-04-17"},
        {prtMonthly, lastDay, tddNone, "2024-02-10", "2024-02-29"},
        {prtMonthly, fifth, tddNone, "2024-02-10", "2024-03-05"},
    };
    for (const TCase &c : cases) {
        TWF_ProjectDeadline deadline;
        deadline.Init(c.Type);
        // The date is set before the type is switched to pdtCustomDate; the expected results
        // depend on it outliving that call.
        deadline.ForceDate = c.Date;
        deadline.SetDeadlineType(pdtCustomDate, c.Type);
        deadline.MoveToBusinessDate = c.Move;
        EXPECT_EQ(Ymd(Recurrency(c.Type).CalcDeadlineDate(deadline, D(c.Start))), Ymd(D(c.Expected)))
            << "type " << int(c.Type) << " from " << c.Start;
    }

    // The three numbers are months, weeks and days, in that order. They are applied from the
    // largest unit down, so the month-end rule acts on the start date before weeks and days are
    // added.
    TWF_CustomDeadlinePeriod period {1, 2, 0};
    EXPECT_EQ(Ymd(period.CalcDate(D("2024-01-31"))), QStringLiteral("2024-03-14")); // month end kept, then 14 days
    EXPECT_EQ(Ymd((TWF_CustomDeadlinePeriod {0, 0, 3}).CalcDate(D("2024-03-01"))), QStringLiteral("2024-03-04"));
    EXPECT_EQ(period.AsString(), QStringLiteral("1 month 2 weeks after project start date"));
    // Each part keeps its own sign and its own singular or plural, and parts equal to 0 are left
    // out. With all three at 0, the text is the start date alone.
    EXPECT_EQ(
        (TWF_CustomDeadlinePeriod {0, -1, 3}).AsString(), QStringLiteral("-1 week 3 days after project start date"));
    EXPECT_EQ(TWF_CustomDeadlinePeriod().AsString(), QStringLiteral("project start date"));
    TWF_ProjectDeadline deadline;
    deadline.Init(prtMonthly);
    // The field is written directly and only CalcDeadlineDate runs inside Message, so the expected
    // error must come from the calculation itself. The highest code used in the tables is 29.
    deadline.FDeadlineType = 30;
    EXPECT_EQ(Message([&] { Recurrency(prtMonthly).CalcDeadlineDate(deadline, D("2024-01-01")); }),
        QStringLiteral("Invalid project deadline type value: 30"));
}

// ---- Forced dates and nearby start dates

TEST(ScheduleCalculations, ForcedDatesAreSearchedInTheirDirection)
{
    struct TCase {
        TWF_ProjectForceDate Date;
        TWF_ProjectRecurrencyType Type;
        quint8 Direction;
        // Include decides whether From itself may be the answer: from 2024-04-15 the forward
        // search for 15 April gives that day when it is set and 2025-04-15 when it isn't.
        // QuarterRelative is false in all these cases, so quarters are calendar quarters.
        bool QuarterRelative, Include;
        const char *From;
        const char *Expected;
    };
    TWF_ProjectForceDate friday, quarterStart1, marchOnly, custom;
    friday.ForceDateType = fdtDayOfWeek;
    friday.DayOfWeek = pdwFriday;
    quarterStart1.ForceDateType = fdtMonthOfQuarterAndDay;
    quarterStart1.MonthOfQuarter = pmqStart;
    quarterStart1.DayOfMonth = TPeriodDayOfMonth::FromInt(1);
    // DayOfMonth is left unset on purpose. The month alone still counts as a defined date and
    // matches any day of March, which is why the search forward from 2024-03-10 stops at the very
    // next day.
    marchOnly.ForceDateType = fdtMonthAndDay;
    marchOnly.MonthOfYear = pmMarch;
    custom.ForceDateType = fdtCustomSchedule;
    // With calendar quarters, the first day of a quarter after 2024-02-10 is 2024-04-01. This
    // differs from the quarterly deadlines above, which count months from the start of the period.
    // 2024-03-08 is itself a Friday, so the search that excludes it goes on to the 15th.
    const TCase cases[] = {
        {MonthAndDay(pmApril, 15), prtYearly, kSearchForward, false, false, "2024-05-01", "2025-04-15"},
        {MonthAndDay(pmApril, 15), prtYearly, kSearchForward, false, false, "2024-04-15", "2025-04-15"},
        {MonthAndDay(pmApril, 15), prtYearly, kSearchForward, false, true, "2024-04-15", "2024-04-15"},
        {MonthAndDay(pmApril, 15), prtYearly, kSearchBackward, false, false, "2024-05-01", "2024-04-15"},
        {friday, prtWeekly, kSearchForward, false, false, "2024-03-08", "2024-03-15"},
        {friday, prtWeekly, kSearchBackward, false, true, "2024-03-10", "2024-03-08"},
        {quarterStart1, prtQuarterly, kSearchForward, false, false, "2024-02-10", "2024-04-01"},
        {marchOnly, prtYearly, kSearchForward, false, false, "2024-03-10", "2024-03-11"},
        {custom, prtCustomSchedule, kSearchForward, false, false, "2024-04-02", "2024-06-01"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(
            Ymd(c.Date.GetNextDate(c.Type, c.Direction, c.QuarterRelative, c.Include, D(c.From))), Ymd(D(c.Expected)))
            << "kind " << int(c.Date.ForceDateType) << " from " << c.From;
    EXPECT_TRUE(marchOnly.IsDefined());
    EXPECT_TRUE(marchOnly.IsDateMatching(prtYearly, D("2024-03-31")));
    EXPECT_FALSE(marchOnly.IsDateMatching(prtYearly, D("2024-04-01")));
    // A date of 0 matches nothing, even though the month is the only condition.
    EXPECT_FALSE(marchOnly.IsDateMatching(prtYearly, 0));
}

// Looks for the start of a series closest to a date in one direction. The offset belongs to the
// start: with offset 2, the search forward from 2024-03-17 without that day goes from the nominal
// 15th to the nominal 31st and returns 2024-04-02. A non-recurrent project has no series to search
// and gets its own date back.
TEST(ScheduleCalculations, NearbyStartDatesOfASeries)
{
    struct TCase {
        TWF_ProjectRecurrency Recurrency;
        quint8 Direction;
        bool Include;
        const char *From;
        const char *Expected;
    };
    TWF_ProjectRecurrency mondays = Recurrency(prtWeekly), firsts = Recurrency(prtMonthly);
    // Weekly and monthly series need their day set before a date can be tied to them; the
    // semi-monthly types bring their two days with them.
    mondays.ForceDate.DayOfWeek = pdwMonday;
    firsts.ForceDate.DayOfMonth = TPeriodDayOfMonth::FromInt(1);
    const TCase cases[] = {
        {Recurrency(prtSemiMonthly15thAndLast), kSearchBackward, true, "2024-03-20", "2024-03-15"},
        {Recurrency(prtSemiMonthly15thAndLast), kSearchForward, true, "2024-03-10", "2024-03-15"},
        {Recurrency(prtSemiMonthly15thAndLast), kSearchBackward, true, "2024-03-10", "2024-02-29"},
        {Recurrency(prtSemiMonthly15thAndLast), kSearchForward, true, "2024-03-31", "2024-03-31"},
        {Recurrency(prtSemiMonthly15thAndLast, 2), kSearchForward, false, "2024-03-17", "2024-04-02"},
        // With the include flag a shifted start is itself the nearest one.
        {Recurrency(prtSemiMonthly15thAndLast, 2), kSearchForward, true, "2024-03-17", "2024-03-17"},
        {Recurrency(prtSemiMonthly15thAndLast, 2), kSearchBackward, true, "2024-03-20", "2024-03-17"},
        {Recurrency(prtSemiMonthly1stAnd15th, 2), kSearchForward, true, "2024-04-03", "2024-04-03"},
        {Recurrency(prtSemiMonthly1stAnd15th), kSearchForward, true, "2024-03-20", "2024-04-01"},
        {Recurrency(prtSemiMonthly1stAnd15th), kSearchBackward, true, "2024-03-20", "2024-03-15"},
        {Recurrency(prtSemiMonthly1stAnd15th), kSearchBackward, true, "2024-03-10", "2024-03-01"},
        {mondays, kSearchBackward, true, "2024-03-06", "2024-03-04"},
        {firsts, kSearchBackward, true, "2024-03-06", "2024-03-01"},
        {Recurrency(prtNonRecurrent), kSearchBackward, true, "2024-03-06", "2024-03-06"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(Ymd(c.Recurrency.GetNearbyStartDate(c.Direction, c.Include, D(c.From))), Ymd(D(c.Expected)))
            << "type " << int(c.Recurrency.RecurrencyType) << " from " << c.From;
}

// Moves from the date by whole periods and names the period reached. One week before 2024-03-04 is
// 2024-02-26, expected as week 4 of month 2; one quarter before 2024-01-15 is the fourth quarter
// of 2023, so the year changes too. One step of the two-year series goes from 2024 to 2022.
TEST(ScheduleCalculations, PeriodInstanceIsCountedFromTheStartDate)
{
    struct TCase {
        TWF_ProjectRecurrencyType Type;
        int Increment;
        const char *Date;
        // Units finer than the period are 0: a monthly period has no week, and a yearly one has no
        // quarter, month or week.
        int Year, Quarter, Month, Week;
    };
    const TCase cases[] = {
        {prtMonthly, -1, "2024-03-15", 2024, 1, 2, 0},
        {prtWeekly, -1, "2024-03-04", 2024, 1, 2, 4},
        {prtQuarterly, -1, "2024-01-15", 2023, 4, 0, 0},
        {prtYearly, -1, "2024-06-01", 2023, 0, 0, 0},
        {prtCustomSchedule, 0, "2024-06-01", 2024, 2, 0, 0},
        {prtEvery2Years, -1, "2024-06-01", 2022, 0, 0, 0},
    };
    for (const TCase &c : cases) {
        TWF_ProjectPeriod period {pptRelative, c.Increment};
        EXPECT_EQ(Recurrency(c.Type).GetPeriodInstance(period, D(c.Date)).AsString(),
            TPeriodInstance::AsString(c.Year, c.Quarter, c.Month, c.Week))
            << "type " << int(c.Type) << " on " << c.Date;
    }
    // A default period isn't a relative one and yields no instance. Init on a recurrent type, by
    // contrast, gives the previous period, an increment of -1, as the first text below shows.
    EXPECT_TRUE(Recurrency(prtMonthly).GetPeriodInstance(TWF_ProjectPeriod(), D("2024-03-15")).IsNone());
    TWF_ProjectPeriod period;
    period.Init(prtMonthly);
    EXPECT_EQ(period.AsString(), QStringLiteral("1 period in the past"));
    period.IncrementValue = 0;
    EXPECT_EQ(period.AsString(), QStringLiteral("current period when the project was started"));
    period.IncrementValue = 2;
    EXPECT_EQ(period.AsString(), QStringLiteral("2 periods in the future"));
    period.Init(prtNonRecurrent);
    EXPECT_EQ(period.AsString(), QStringLiteral("custom value"));
}

// ---- Texts

TEST(ScheduleCalculations, UpcomingDatesAndScheduleTexts)
{
    // Both deadlines start from Init, but only periodEnd gets a type; none stays without one, so
    // its list has no bracketed dates.
    TWF_ProjectDeadline periodEnd, none;
    periodEnd.Init(prtMonthly);
    periodEnd.SetDeadlineType(pdtPeriodEnd, prtMonthly);
    none.Init(prtMonthly);
    const TWF_ProjectRecurrency monthly = Recurrency(prtMonthly);
    const Variant start(D("2024-01-31"));
    // The list begins after the given start, so 2024-01-31 itself isn't shown. Each bracket holds
    // that project's deadline, here the following start: 2024-02-29 is due on 2024-03-31. After
    // the five requested entries, "..." marks that the series goes on.
    EXPECT_EQ(monthly.GetUpcomingDatesText(periodEnd, start, 5),
        QStringLiteral("2024-02-29 [2024-03-31], 2024-03-31 [2024-04-30], 2024-04-30 [2024-05-31], "
                       "2024-05-31 [2024-06-30], 2024-06-30 [2024-07-31], ..."));
    EXPECT_EQ(monthly.GetUpcomingDatesText(none, start, 5),
        QStringLiteral("2024-02-29, 2024-03-31, 2024-04-30, 2024-05-31, 2024-06-30, ..."));
    EXPECT_EQ(Recurrency(prtStopped).GetUpcomingDatesText(periodEnd, start, 5), QStringLiteral("stopped"));
    // A Null start is answered before the recurrency type is looked at, so a stopped series reads
    // "N/A" here and not "stopped".
    EXPECT_EQ(Recurrency(prtStopped).GetUpcomingDatesText(periodEnd, Variant::Null(), 5), QStringLiteral("N/A"));
    EXPECT_EQ(
        Recurrency(prtNonRecurrent).GetUpcomingDatesText(periodEnd, start, 5), QStringLiteral("occurs only once"));
    EXPECT_EQ(Recurrency(prtInvalid).GetUpcomingDatesText(periodEnd, start, 5),
        QStringLiteral("invalid recurrency schedule"));

    TWF_ProjectDeadline april15;
    april15.Init(prtYearly);
    april15.ForceDate = MonthAndDay(pmApril, 15);
    april15.SetDeadlineType(pdtCustomDate, prtYearly);
    april15.MoveToBusinessDate = tddForward;
    // The sentence about weekends comes from MoveToBusinessDate, and the last one from the copy
    // rule. The call with rcrNone and no deadline type has neither.
    EXPECT_EQ(GetProjectScheduleDescription(rcrPreviousProject, april15, prtYearly, true),
        QStringLiteral("This will be a project with the automatic deadline of the 15th of April. If project due date "
                       "falls on Saturday or Sunday, the deadline will be moved to Monday. Tasks owners and "
                       "instructions will be initialized from the previous project."));
    EXPECT_EQ(GetProjectScheduleDescription(rcrNone, none, prtMonthly, false),
        QStringLiteral("This is the project without an automatic deadline."));
    EXPECT_EQ(april15.AsString(true, prtYearly), QStringLiteral("April 15th"));
    // The deadline still holds 15 April, yet for a custom schedule the text names only the
    // schedule.
    EXPECT_EQ(april15.AsString(false, prtCustomSchedule), QStringLiteral("a custom schedule"));
    TWF_ProjectDeadline businessDay;
    businessDay.Init(prtWeekly);
    businessDay.SetDeadlineType(23, prtWeekly);
    EXPECT_EQ(businessDay.AsString(false, prtWeekly), QStringLiteral("2 business days after project start date"));

    TWF_ProjectRecurrency semiMonthly = Recurrency(prtSemiMonthly15thAndLast, 2);
    // With an offset the text counts days from the nominal days; without one it lists those days.
    // In neither case does a semi-monthly text begin with "on", unlike the weekly and monthly
    // texts below.
    EXPECT_EQ(semiMonthly.AsStringWithOnPreposition(), QStringLiteral("2 days after the 15th and last of the month"));
    EXPECT_EQ(semiMonthly.ForceDate.AsString(false), QStringLiteral("2 days after the start date"));
    EXPECT_EQ(Recurrency(prtSemiMonthly1stAnd15th).AsStringWithOnPreposition(),
        QStringLiteral("first and 15th day of the month"));
    TWF_ProjectRecurrency mondays = Recurrency(prtWeekly);
    // Until a weekday is set there is nothing to name, so the text is empty.
    EXPECT_EQ(mondays.AsStringWithOnPreposition(), QString());
    mondays.ForceDate.DayOfWeek = pdwMonday;
    EXPECT_EQ(mondays.AsStringWithOnPreposition(), QStringLiteral("on Monday"));
    TWF_ProjectRecurrency monthEnds = Recurrency(prtMonthly);
    monthEnds.ForceDate.DayOfMonth = TPeriodDayOfMonth::FromInt(31);
    EXPECT_EQ(monthEnds.AsStringWithOnPreposition(), QStringLiteral("on the last day of the month"));
    TWF_ProjectForceDate bad;
    // Casting an unknown kind into the enumeration reaches the error branch of both methods. Each
    // message carries the name of its method, so the two checks can't be satisfied by the same
    // text.
    bad.ForceDateType = TWF_ProjectForceDateType(7);
    EXPECT_EQ(Message([&] { bad.AsString(false); }),
        QStringLiteral("Invalid project force date type in TProjectForceDate.AsString: 7"));
    EXPECT_EQ(Message([&] { bad.IsDefined(); }),
        QStringLiteral("Invalid project force date type in TProjectForceDate.IsDefined: 7"));
}

// ---- Enumerations and the allowance rule

TEST(ScheduleEnumerations, DeadlinePickListsComeFromTheAllowanceRule)
{
    struct TCase {
        TWF_ProjectRecurrencyType Type;
        QList<qint64> Expected;
    };
    // These ten codes appear in one unbroken run in each non-empty list. The helper puts the codes
    // offered before and after them around the run, so a case states only what differs by
    // recurrency type.
    const QList<qint64> calendarAndBusiness {17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    const auto list = [&](QList<qint64> AHead, QList<qint64> ATail) { return AHead + calendarAndBusiness + ATail; };
    // The order is that of the pick list, not numeric: 29 comes first where it is offered. Longer
    // periods mostly admit more choices, and a non-recurrent project has no choices ahead of the
    // shared run. The list governs what is offered, not what can be calculated: code 2 isn't
    // offered for a weekly series, but the deadline cases above calculate it.
    const TCase cases[] = {
        {prtStopped, {}},
        {prtNonRecurrent, list({}, {5, 6, 7, 8, 9, 10, 11, 12, 27, 28})},
        {prtWeekly, list({29, 1}, {5, 6, 28})},
        {prtBiWeekly, list({29, 1, 2}, {5, 6, 7, 28})},
        {prtSemiMonthly15thAndLast, list({29, 1, 2}, {5, 6, 7, 27, 28})},
        {prtSemiMonthly1stAnd15th, list({29, 1, 2}, {5, 6, 7, 27, 28})},
        {prtMonthly, list({29, 1, 2, 3}, {5, 6, 7, 8, 27, 28})},
        {prtQuarterly, list({29, 1, 2, 3, 4, 13}, {5, 6, 7, 8, 9, 27, 28})},
        {prtYearly, list({29, 1, 2, 3, 4, 13, 14, 15, 16}, {5, 6, 7, 8, 9, 10, 11, 12, 27, 28})},
        {prtEvery2Years, list({29, 1, 2, 3, 4, 13, 14, 15, 16}, {5, 6, 7, 8, 9, 10, 11, 12, 27, 28})},
        {prtSemiYearly, list({29, 1, 2, 3, 4, 13, 14}, {5, 6, 7, 8, 9, 10, 28})},
        {prtEvery3rdWeek, list({29, 1, 2, 3}, {5, 6, 7, 28})},
        {prtEvery4thWeek, list({29, 1, 2, 3}, {5, 6, 7, 28})},
        {prtCustomSchedule, list({29, 1, 2, 3, 4, 13, 14, 15, 16}, {5, 6, 7, 8, 9, 10, 11, 12, 28})},
    };
    for (const TCase &c : cases) {
        TStringObjectList items;
        // An entry put in beforehand shows that filling replaces the list. It must be gone even
        // for prtStopped, whose expected list is empty.
        items.append({QStringLiteral("stale"), -1});
        FillProjectDeadlineTypeStrings(items, c.Type);
        QList<qint64> codes;
        for (const auto &item : items)
            codes << item.second;
        EXPECT_EQ(codes, c.Expected) << "recurrency type " << int(c.Type);
    }
    TStringObjectList items;
    FillProjectDeadlineTypeStrings(items, prtQuarterly);
    EXPECT_EQ(items.last(), (QPair<QString, qint64>(QStringLiteral("Custom period end"), 28)));
    EXPECT_EQ(items[items.size() - 2].first, QStringLiteral("Custom calendar month and day"));
    // The custom check is narrower than the pick list: code 28 is offered for a monthly series
    // above, yet it isn't allowed here, while 27 passes both.
    EXPECT_TRUE(IsCustomProjectDeadlineTypeAllowed(27, prtMonthly));
    EXPECT_FALSE(IsCustomProjectDeadlineTypeAllowed(28, prtMonthly));
    EXPECT_EQ(Message([] { IsProjectDeadlineTypeAllowed(30, prtMonthly); }),
        QStringLiteral("Invalid project deadline type value: 30"));
}

// Checks the conversions between codes, enumerations and texts. Some reject an unknown value with
// an error and others fall back to a default, so callers can't treat them alike.
TEST(ScheduleEnumerations, CodesTextsAndConversions)
{
    EXPECT_EQ(Message([] { TWF_ProjectRecurrencyTypeHelper::FromInt(-2); }),
        QStringLiteral("Invalid project recurrency type value: -2"));
    EXPECT_EQ(Message([] { TWF_ProjectRecurrencyTypeHelper::FromInt(13); }),
        QStringLiteral("Invalid project recurrency type value: 13"));
    EXPECT_EQ(TWF_ProjectRecurrencyTypeHelper::FromInt(-1), prtStopped);
    EXPECT_EQ(TWF_ProjectRecurrencyTypeHelper::AsString(prtEvery4thWeek, false), QStringLiteral("Every 4th week"));
    EXPECT_EQ(TWF_ProjectRecurrencyTypeHelper::AsString(prtEvery4thWeek, true), QStringLiteral("Four-weekly"));
    EXPECT_EQ(TWF_ProjectRecurrencyTypeHelper::AsString(prtMonthly, true), QStringLiteral("Monthly"));
    // The "dated as of" prefix needs both a date and a recurring type: date 0 drops it, and so
    // does type 0 even with a date.
    EXPECT_EQ(TWF_ProjectRecurrencyTypeHelper::AsDatedString(4, true, D("2024-01-05")),
        QStringLiteral("dated as of 2024-01-05 Monthly"));
    EXPECT_EQ(TWF_ProjectRecurrencyTypeHelper::AsDatedString(4, true, 0), QStringLiteral("Monthly"));
    EXPECT_EQ(
        TWF_ProjectRecurrencyTypeHelper::AsDatedString(0, true, D("2024-01-05")), QStringLiteral("Non-recurrent"));
    // Indexed by code plus 1, because the codes start at -1 for a stopped series. A new recurrency
    // code needs an entry here and a new upper bound in the loop.
    const int periodDays[] = {0, 0, 7, 14, 14, 30, 91, 365, 182, 21, 28, 365, 730, 14};
    for (int code = -1; code <= 12; ++code)
        EXPECT_EQ(TWF_ProjectRecurrencyTypeHelper::GetPeriodDays(TWF_ProjectRecurrencyType(code)), periodDays[code + 1])
            << code;
    // Months aren't counted as 30 days, which would give -90 and 270. The sign of the count
    // carries over to the result.
    EXPECT_EQ(PeriodWeightToDays(pwtMonth, -3), -91);
    EXPECT_EQ(PeriodWeightToDays(pwtMonth, 9), 273);
    EXPECT_EQ(Message([] { PeriodWeightToDays(TWF_PeriodWeightType(4), 1); }),
        QStringLiteral("Invalid period type value: 4"));

    // One list is filled three times in a row. The sizes 3 and 29 hold only if each call clears
    // the earlier entries; appending would give 5 after the second call.
    TStringObjectList days;
    FillDayOfMonthStrings(days, prtSemiMonthly15thAndLast);
    EXPECT_EQ(days,
        (TStringObjectList {
            {QStringLiteral("15th day of the month"), 15}, {QStringLiteral("Last day of the month"), 31}}));
    FillDayOfMonthStrings(days, prtSemiMonthly1stAnd15th);
    EXPECT_EQ(days.size(), 3);
    FillDayOfMonthStrings(days, prtMonthly);
    EXPECT_EQ(days.size(), 29);
    EXPECT_EQ(days.first().first, QStringLiteral("1st day of the month"));
    EXPECT_EQ(GetDefaultDayOfMonthValue(3), 15);
    EXPECT_EQ(Message([] { GetDefaultDayOfMonthValue(13); }), QStringLiteral("Invalid recurrency type: 13"));

    // An unknown weekend direction is quietly read as tddNone and has an empty text. The copy
    // rules and the period type raise an error instead, and rcrNone, whose value is -1, counts as
    // invalid when converted to a number.
    EXPECT_EQ(IntToWeekendTransferDirection(7), tddNone);
    EXPECT_EQ(WeekendTransferDirectionIntToStr(7), QString());
    EXPECT_EQ(WeekendTransferDirectionIntToStr(2), QStringLiteral("Friday"));
    EXPECT_EQ(Message([] { RecurrencyCopyRulesToInt(rcrNone); }),
        QStringLiteral("Invalid project recurrency instruction rules type value: -1"));
    EXPECT_EQ(RecurrencyCopyRulesIntToStr(1), QStringLiteral("project template"));
    EXPECT_EQ(Message([] { IntToProjectPeriodType(2); }), QStringLiteral("Invalid project period type value: 2"));
    // Code 27 takes its date from the user, so a quarterly series needs a month of the quarter and
    // a day. Code 1 is calculated and needs no forced date.
    EXPECT_EQ(GetForceDateTypeForDeadline(27, prtQuarterly), fdtMonthOfQuarterAndDay);
    EXPECT_EQ(GetForceDateTypeForDeadline(1, prtQuarterly), fdtNone);
    EXPECT_EQ(GetForceDateFieldsForRecurrency(prtYearly), fdfDayOfMonth | fdfMonthOfYear);
}

// The third argument names the chain a project belongs to. Projects 10 and 11 share chain 10,
// adding 11 twice counts once, and 20 opens a second chain, which makes 2 sequences and 3
// projects. Chain 0 and the non-recurrent and stopped types are left out.
TEST(RecurrentProjectsSeqInfo, ProjectsAreGatheredByChain)
{
    TWF_RecurrentProjectsSeqInfoList list;
    list.AddProjectInfo(10, 3, 10, 5, prtMonthly);
    list.AddProjectInfo(11, 4, 10, 6, prtYearly);
    list.AddProjectInfo(11, 4, 10, 6, prtYearly);
    list.AddProjectInfo(20, 3, 20, 5, prtWeekly);
    list.AddProjectInfo(30, 3, 0, 5, prtWeekly);
    list.AddProjectInfo(31, 3, 31, 5, prtNonRecurrent);
    list.AddProjectInfo(32, 3, 32, 5, prtStopped);
    EXPECT_EQ(list.GetSequenceCount(), 2);
    EXPECT_EQ(list.GetProjectCount(), 3);
    // The first project added sets the chain's recurrency type and customer; the yearly type and
    // customer 6 given with project 11 don't replace them.
    EXPECT_EQ(list.Item(0).RecurrencyType(), prtMonthly);
    EXPECT_EQ(list.Item(0).CustomerID(), 5);
    EXPECT_EQ(list.Item(0).ProjectIDs().GetListOfIDs(QStringLiteral(",")), QStringLiteral("10,11"));
    EXPECT_EQ(Message([&] { list.AddProjectInfo(40, 3, 40, 5, 13); }),
        QStringLiteral("Invalid project recurrency type value: 13"));
    // The rejected project must leave no empty chain behind, so the type has to be checked before
    // a sequence is added.
    EXPECT_EQ(list.GetSequenceCount(), 2);
}

} // namespace
