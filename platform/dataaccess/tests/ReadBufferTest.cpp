/*
 * Checks that ReadBuffer turns ODBC date and timestamp structs into the day count that QDate and
 * QTime give. Both tests take a plan from PlanForSqlType, fill the struct field by field and hand
 * over its raw bytes. One compares chosen edge cases with Expected; the other walks a long run of
 * days against their Julian day numbers.
 */
#include "platform/dataaccess/OdbcSupport.h"

#include <QDate>
#include <QTime>
#include <gtest/gtest.h>

#include <optional>

namespace bcv::odbc {
namespace {

// What the reader must give: the days and clock of QDate and QTime, as the TDateTime day count.
std::optional<TDateTime> Expected(int year, int month, int day, int hour, int minute, int second, int ms)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    const qint64 days = date.toJulianDay() - DateTimeEpochJulianDay;
    const double fraction = double(QTime(hour, minute, second, ms).msecsSinceStartOfDay()) / 86400000;
    // Before day 0 the clock is subtracted, because the fraction of a TDateTime takes the sign of
    // its day: 1899-12-29 06:00 is -1 - 0.25 = -1.25, not -0.75.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

Variant ReadTimestamp(int year, int month, int day, int hour, int minute, int second, int ms)
{
    const TValuePlan plan = PlanForSqlType(SQL_TYPE_TIMESTAMP, 23, 3, false, false);
    SQL_TIMESTAMP_STRUCT t {};
    t.year = SQLSMALLINT(year);
    t.month = SQLUSMALLINT(month);
    t.day = SQLUSMALLINT(day);
    t.hour = SQLUSMALLINT(hour);
    t.minute = SQLUSMALLINT(minute);
    t.second = SQLUSMALLINT(second);
    // ODBC counts the fraction in billionths of a second, so 250 ms is stored as 250000000.
    t.fraction = SQLUINTEGER(ms) * 1000000;
    return ReadBuffer(plan, reinterpret_cast<const char *>(&t), sizeof t, QStringLiteral("T"));
}

TEST(ReadBuffer, TimestampsCountTheDaysAndClockOfTheCalendarAndInvalidDatesAreNull)
{
    const struct {
        int Year, Month, Day, Hour, Minute, Second, Ms;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0}, // day 0
        {1899, 12, 29, 6, 0, 0, 0}, // before day 0 the clock counts away from zero
        {1900, 2, 28, 12, 0, 0, 0},
        {1900, 3, 1, 0, 0, 0, 1},
        {2000, 2, 29, 23, 59, 59, 999},
        {2024, 2, 29, 8, 30, 15, 250},
        {1970, 1, 1, 0, 0, 0, 0},
        {1600, 3, 1, 0, 0, 0, 0},
        {1, 1, 1, 0, 0, 0, 0},
        {9999, 12, 31, 23, 59, 59, 999},
        {2024, 6, 1, 25, 0, 0, 0}, // a clock QTime does not take counts as midnight
        {0, 0, 0, 0, 0, 0, 0}, // MySQL's zero date
        {1900, 2, 29, 0, 0, 0, 0},
        {2023, 2, 29, 0, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                         .arg(c.Year)
                         .arg(c.Month)
                         .arg(c.Day)
                         .arg(c.Hour)
                         .arg(c.Minute)
                         .arg(c.Second)
                         .arg(c.Ms)
                         .toStdString());
        const Variant value = ReadTimestamp(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Ms);
        const std::optional<TDateTime> expected = Expected(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Ms);
        // No expected value means that the calendar lacks the date. The reader must then give null
        // and not roll over, as 2023-02-29 would to 1 March.
        if (!expected) {
            EXPECT_TRUE(value.IsNull());
            continue;
        }
        ASSERT_FALSE(value.IsNull());
        EXPECT_DOUBLE_EQ(value.ToDateTime(), *expected);
    }
}

TEST(ReadBuffer, EveryDateOfFourCenturiesIsTheCalendarsDay)
{
    const TValuePlan plan = PlanForSqlType(SQL_TYPE_DATE, 10, 0, false, false);
    // The range takes in 1800, 1900, 2100 and 2200, which have no 29 February, and 2000, which has
    // one.
    for (QDate date(1799, 1, 1); date <= QDate(2201, 12, 31); date = date.addDays(1)) {
        SQL_DATE_STRUCT d {SQLSMALLINT(date.year()), SQLUSMALLINT(date.month()), SQLUSMALLINT(date.day())};
        const Variant value = ReadBuffer(plan, reinterpret_cast<const char *>(&d), sizeof d, QStringLiteral("D"));
        // Whole days are exact in a double, so no tolerance is needed, and the first wrong day
        // ends the test.
        ASSERT_EQ(value.ToDateTime(), double(date.toJulianDay() - DateTimeEpochJulianDay))
            << date.toString(Qt::ISODate).toStdString();
    }
}

} // namespace
} // namespace bcv::odbc
