/*
 * Checks the conversions between day-count values and Qt dates in both directions, with day zero
 * at 1899-12-30, and their behaviour on values that have no date.
 */
#include "foundation/core/DateTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace bcv {
namespace {

// For negative values the fraction still counts forward from midnight: -1.25 is one day before day
// zero at 06:00.
TEST(DateTime, ConvertsBothWaysAroundDayZero)
{
    struct Case {
        TDateTime value;
        QDateTime expected;
    } cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))}, {1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))}, {45000.75, QDateTime(QDate(2023, 3, 15), QTime(18, 0))},
        {45000.0 + 0.999999999, QDateTime(QDate(2023, 3, 16), QTime(0, 0))}, // rounds to the next day
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateTimeToQDateTime(c.value), c.expected) << c.value;
        // The rounded case has no way back, since its expected time is already the next midnight.
        if (c.value != 45000.0 + 0.999999999) {
            EXPECT_DOUBLE_EQ(QDateTimeToDateTime(c.expected), c.value);
        }
    }
    EXPECT_EQ(DateTimeToQDate(45000.9), QDate(2023, 3, 15));
    EXPECT_DOUBLE_EQ(QDateToDateTime(QDate(2023, 3, 15)), 45000.0);
}

TEST(DateTime, OutOfRangeValuesConvertWithoutOverflow)
{
    for (const TDateTime value : {1e300, -1e300, 9.3e18, -9.3e18, std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(DateTimeToQDate(value).isValid()) << value;
        EXPECT_FALSE(DateTimeToQDateTime(value).isValid()) << value;
    }
    // In the other direction an invalid date or time reads as 0.0, the same number as day zero.
    EXPECT_EQ(QDateToDateTime(QDate()), 0.0);
    EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0.0);
    // Dates far beyond the stored range still convert without wrapping.
    EXPECT_DOUBLE_EQ(QDateToDateTime(QDate(200000, 1, 1)), double(QDate(200000, 1, 1).toJulianDay() - 2415019));
}

} // namespace
} // namespace bcv
