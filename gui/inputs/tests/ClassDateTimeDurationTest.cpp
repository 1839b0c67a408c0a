/*
 * Checks durations from text to arithmetic: parsing, error messages, writing back to text, and
 * adding to or measuring between calendar dates. The helpers build values briefly and turn dates
 * and exceptions into strings, so that most checks are table rows or plain comparisons. The
 * expected values also fix what is not normalised, such as 90 minutes staying 90 minutes.
 */
#include "gui/inputs/ClassDateTimeDuration.h"

#include "foundation/text/Convert.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

TDateTimeDuration Duration(int ASign, int AYears, int AMonths, int ADays, int AHours, int AMinutes, int ASeconds)
{
    // The casts are needed because braces do not allow narrowing from int.
    return {qint8(ASign), qint16(AYears), qint16(AMonths), qint16(ADays), qint16(AHours), qint16(AMinutes),
        qint16(ASeconds)};
}

TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0, int ASecond = 0)
{
    return EncodeDate(AYear, AMonth, ADay) + EncodeTime(AHour, AMinute, ASecond, 0);
}

QString Text(TDateTime AValue)
{
    return DateTimeToQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Returns a marker when nothing is thrown, so a text accepted by mistake fails the comparison and
// shows up in the output.
QString ParseError(const QString &AText)
{
    try {
        ParseDuration(AText);
    } catch (const EDateTimeDurationError &error) {
        return error.Message();
    }
    return QStringLiteral("<parsed>");
}

} // namespace

TEST(DateTimeDuration, ParsesTheGrammar)
{
    // Weeks become days, so "1 w 2 d" is 7 + 2 = 9 days, and a fraction of an hour becomes
    // minutes, 0.5 h being 30. Larger counts are not carried over: "90 minutes" keeps 0 hours.
    // Unit names ignore case, and the sign applies to the whole duration.
    const struct {
        const char *Text;
        TDateTimeDuration Expected;
    } cases[] = {
        {"2:30", Duration(1, 0, 0, 0, 2, 30, 0)},
        {"2.5 hours", Duration(1, 0, 0, 0, 2, 30, 0)},
        {"  2   h  30 m ", Duration(1, 0, 0, 0, 2, 30, 0)},
        {"1 day 4 hours", Duration(1, 0, 0, 1, 4, 0, 0)},
        {"1 w 2 d", Duration(1, 0, 0, 9, 0, 0, 0)},
        {"-1 week", Duration(-1, 0, 0, 7, 0, 0, 0)},
        {"1 y 2 m 3 d 4 h 5 m", Duration(1, 1, 2, 3, 4, 5, 0)},
        {"1 YEARS 3 Months 10 SECS", Duration(1, 1, 3, 0, 0, 0, 10)},
        {"90 minutes", Duration(1, 0, 0, 0, 0, 90, 0)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseDuration(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
}

TEST(DateTimeDuration, RejectsWithTheReadersMessages)
{
    // Messages are compared in full, so any change of wording has to be made here too. 99999 is
    // beyond 32767, the largest qint16. "2h" fails because number and unit need a space between
    // them, while a near miss such as "hourz" gets a hint for that one unit.
    const struct {
        const char *Text;
        const char *Message;
    } cases[] = {
        {"   ", "empty string is not a valid duration value."},
        {"2:75",
            R"(invalid value of the unit "Minutes" was found near "2:75". You can not enter more than 59 minutes using "HH:MM" time format.)"},
        {"2:x", R"("x" is not a valid integer value near "2:x".)"},
        {"1 day 2:30",
            R"(value "1 day" conflicts with the "HH:MM" format. You can not mix the value of the format "HH:MM" with other values.)"},
        {"2:30 1 day",
            R"(value "2:30" along with other values were found. You can not mix the value of the format "HH:MM" with other values.)"},
        {"1:00 2:30",
            R"(multiple values of the format "HH:MM" were found. You can not enter multiple values of this format.)"},
        {"2.5 h 1 day",
            R"(value with a fractional part "2.5" along with other values were found. You can not mix fractional part value with other values.)"},
        {"1 day 2.5 h",
            R"(value "1 day" conflicts with the fractional part value. You can not mix fractional part value with other values.)"},
        {"3 h 4 hours",
            R"(multiple values of the unit "Hours" were found near "3 h". You can not enter multiple values of the same unit.)"},
        {"x hours", R"("x" is not a valid floating point value near "x hours" for the unit "Hours".)"},
        {"1.5 days", R"("1.5" is not a valid integer value near "1.5 days" for the unit "Days".)"},
        {"99999 minutes", R"("99999" is not a valid integer value near "99999 minutes" for the unit "Minutes".)"},
        {"5 hourz",
            R"(unknown date or time unit name "hourz" near "5 hourz". Please use "h", "hr", "hrs", "hour" or "hours" to enter the number of hours.)"},
        {"5 mins 3 secondz",
            R"(unknown date or time unit name "secondz" near "3 secondz". Please use "s", "sec", "secs", "second" or "seconds" to enter the number of seconds.)"},
        {"2h",
            R"(unknown date or time unit name "2h" near "2h". You can enter work duration as HH:MM format or date and time unit names like "days", "hours" and "minutes". For example: "2:30", "2 h 30 m", "2 hours 30 minutes".)"},
    };
    // The input is streamed into the failure text to tell which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(ParseError(QString::fromLatin1(c.Text)), QString::fromUtf8(c.Message)) << c.Text;
}

TEST(DateTimeDuration, WritesLongAndShortTexts)
{
    // Seven seconds alone give an empty text in mode 0, while mode 1 writes seconds. A zero
    // duration still gets a unit, "0 minutes" or "0 seconds" by mode. The short form keeps a zero
    // between two units, as in "3 d 0 h 5 m"; the long form leaves it out.
    const struct {
        TDateTimeDuration Duration;
        bool LongForm;
        int SecondsMode;
        const char *Expected;
    } cases[] = {
        {Duration(1, 0, 0, 0, 1, 30, 0), true, 2, "1 hour 30 minutes"},
        {Duration(1, 0, 0, 0, 0, 90, 0), true, 2, "90 minutes"},
        {Duration(1, 0, 0, 0, 0, 0, 0), true, 2, "0 minutes"},
        {Duration(1, 0, 0, 0, 0, 0, 0), true, 1, "0 seconds"},
        {Duration(1, 0, 0, 0, 2, 0, 0), false, 0, "2 h"},
        {Duration(1, 0, 0, 3, 0, 5, 0), false, 0, "3 d 0 h 5 m"},
        {Duration(-1, 1, 2, 1, 0, 0, 7), true, 1, "-1 year 2 months 1 day 7 seconds"},
        {Duration(1, 0, 0, 0, 0, 0, 7), true, 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeDurationToText(c.Duration, c.LongForm, c.SecondsMode), QString::fromLatin1(c.Expected))
            << c.Expected;
}

TEST(DateTimeDuration, CalendarArithmetic)
{
    // 90 seconds carry over into 1 minute 30 seconds.
    EXPECT_EQ(
        Text(AddDuration(Duration(1, 0, 0, 0, 0, 0, 90), At(2024, 5, 6, 10))), QStringLiteral("2024-05-06 10:01:30"));
    EXPECT_EQ(
        Text(AddDuration(Duration(1, 0, 1, 0, 0, 0, 0), At(2023, 1, 31, 8))), QStringLiteral("2023-02-28 08:00:00"))
        << "the day is clamped to the target month";
    EXPECT_EQ(
        Text(SubtractDuration(Duration(1, 0, 12, 0, 0, 0, 0), At(2024, 1, 15))), QStringLiteral("2023-01-15 00:00:00"));
    // The order matters: month first would give February 1 and then January 31 instead of January
    // 29.
    EXPECT_EQ(Text(AddDuration(Duration(-1, 0, 1, 1, 0, 0, 0), At(2024, 3, 1))), QStringLiteral("2024-01-29 00:00:00"))
        << "back one day first (Feb 29), then one month";

    // One month after January 31 10:00 is February 29 10:00, clamped to the leap month; from there
    // to March 1 09:00 it is 23 hours.
    EXPECT_EQ(DurationBetween(At(2024, 3, 1, 9), At(2024, 1, 31, 10)), Duration(1, 0, 1, 0, 23, 0, 0));
    // Swapped arguments change only the sign.
    EXPECT_EQ(DurationBetween(At(2024, 1, 31, 10), At(2024, 3, 1, 9)), Duration(-1, 0, 1, 0, 23, 0, 0));
    // Two full years reach 11:58:00 on the same day, leaving 2 minutes 5 seconds.
    EXPECT_EQ(DurationBetween(At(2026, 7, 4, 12, 0, 5), At(2024, 7, 4, 11, 58, 0)), Duration(1, 2, 0, 0, 0, 2, 5));
    // Half a second is less than the smallest unit and gives the zero duration.
    EXPECT_EQ(DurationBetween(At(2024, 1, 1) + 0.5 / 86400, At(2024, 1, 1)), TDateTimeDuration());

    // The day counts as 24 hours: 24 + 2 = 26.
    EXPECT_EQ(FormatDurationHoursMinutes(Duration(1, 0, 0, 1, 2, 30, 0), At(2024, 1, 1)), QStringLiteral("26:30"));
    // 86400 + 3600 + 60 + 1 = 90061, with the sign applied to the sum.
    EXPECT_EQ(TotalSeconds(Duration(-1, 0, 0, 1, 1, 1, 1)), -90061);
    // 90 minutes are 5400 seconds, 2:00 is 7200.
    EXPECT_LT(
        TotalSeconds(ParseDuration(QStringLiteral("90 minutes"))), TotalSeconds(ParseDuration(QStringLiteral("2:00"))));
}
