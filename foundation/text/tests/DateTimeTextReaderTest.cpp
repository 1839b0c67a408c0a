/*
 * Checks a reader that turns loosely written date and time texts into a TDateTime, and the
 * word-for-word messages it gives for texts it refuses. The two table tests call TryTextToDateTime
 * in a loop, one over accepted texts and one over refused ones. Both preload the output value with
 * a wrong number, so a call that leaves it untouched fails. The last test covers the wrappers,
 * where failure shows up as zero or as false with a message.
 */
#include "foundation/text/DateTimeTextReader.h"
#include "foundation/text/Convert.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Year 0 means "no date": EncodeDate is skipped and the result is the bare time of day, which is
// what a text such as "10:30:15.5" must read as.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return (y ? EncodeDate(y, mo, d) : 0) + EncodeTime(h, mi, s, ms);
}

TEST(DateTimeTextReader, ReadsTheUsualForms)
{
    // The separator settles the field order. Slashes put the month first, so "05/12/2014" is May
    // 12, while "12-05-2014" and "12.05.2014" put the day first. With two digits in each field,
    // "05-12-14" is read year first, as 2005-12-14. Two-digit years turn at 50: 49 gives 2049 and
    // 50 gives 1950. Second fractions are decimal and cut, not rounded: ".5" is 500 ms and ".1239"
    // is 123 ms.
    const struct {
        const char *Text;
        TDateTime Expected;
    } cases[] = {
        {"2014-05-12 10:30", At(2014, 5, 12, 10, 30)},
        {"05/12/2014 3:45 PM", At(2014, 5, 12, 15, 45)},
        {"12 May 2014", At(2014, 5, 12)},
        {"May 12, 2014", At(2014, 5, 12)},
        {"Monday, May 12, 2014", At(2014, 5, 12)},
        {"12.05.2014", At(2014, 5, 12)},
        {"2014.05.12", At(2014, 5, 12)},
        {"12-05-2014", At(2014, 5, 12)},
        {"05-12-14", At(2005, 12, 14)},
        {"2014/5/12", At(2014, 5, 12)},
        {"10:30:15.250", At(0, 0, 0, 10, 30, 15, 250)},
        {"10:30:15.5", At(0, 0, 0, 10, 30, 15, 500)},
        {"10:30:15.1239", At(0, 0, 0, 10, 30, 15, 123)},
        {"10:30:15.25 PM", At(0, 0, 0, 22, 30, 15, 250)},
        {"12:00 AM", 0},
        {"12:30 PM", At(0, 0, 0, 12, 30)},
        {"11:05:09 am", At(0, 0, 0, 11, 5, 9)},
        {"May 21st, 2014", At(2014, 5, 21)},
        {"May 4th 2014", At(2014, 5, 4)},
        {"May 4 '14", At(2014, 5, 4)},
        {"jan 2 2020 23:59:59", At(2020, 1, 2, 23, 59, 59)},
        {"5/12/49", At(2049, 5, 12)},
        {"5/12/50", At(1950, 5, 12)},
        {"5/12/00", At(2000, 5, 12)},
        {"  05/12/2014  ", At(2014, 5, 12)},
    };
    for (const auto &c : cases) {
        // No row expects -1, so a reader that never stores a result is caught even by "12:00 AM",
        // whose proper value is 0.
        TDateTime value = -1;
        // Success must clear a message left over from an earlier call, because callers may reuse
        // the string.
        QString error = S("stale");
        EXPECT_TRUE(TryTextToDateTime(S(c.Text), value, error)) << c.Text << ": " << error.toStdString();
        // Date and time are added as floating-point numbers, so the sums are compared with a
        // tolerance instead of exactly.
        EXPECT_NEAR(value, c.Expected, 1e-9) << c.Text;
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(DateTimeTextReader, ExplainsWhatIsWrong)
{
    // Refusals come from different stages. "10:61" fails as a minute field, while "24:00" and
    // "2014-02-30" get through field reading and fail on encoding, so their messages list the
    // numbers. "13/05/2014" is not retried with the day first. In "May 12" the number counts as
    // the day, which leaves the year missing.
    const struct {
        const char *Text;
        const char *Error;
    } cases[] = {
        {"", "The date/time value is empty"},
        {"42", "Ambiguous date/time numerical value: \"42\""},
        {"May", "Invalid date/time text value: \"May\""},
        {"2014--05", "The date/time text value contains an empty field between separator \"-\" and \"-\""},
        {"13:00 PM", "Invalid date/time text value: \"13:00 PM\" (PM is not allowed for 24-hour based time)"},
        {"13:00 AM", "Invalid date/time text value: \"13:00 AM\" (AM is not allowed for 24-hour based time)"},
        {"24:00",
            "Invalid date/time text value: \"24:00\" (failed to encode date for hours=24, minutes=0, "
            "seconds=0, mseconds=0)"},
        {"2014-02-30",
            "Invalid date/time text value: \"2014-02-30\" (failed to encode date for year=2014, month=2, "
            "day=30)"},
        {"May 5x, 2014", "Invalid date/time text value: \"May 5x, 2014\" (invalid day value \"5x\")"},
        {"May 5ath, 2014", "Invalid date/time text value: \"May 5ath, 2014\" (invalid day value \"5ath\")"},
        {"13/05/2014", "Invalid date/time text value: \"13/05/2014\" (invalid month field value \"13\")"},
        {"05/12-2014",
            "Invalid date/time text value: \"05/12-2014\" (expected \"/\" date field separator instead "
            "of \"-\")"},
        {"Someday 5",
            "Invalid date/time text value: \"Someday 5\" (expecting a week day or month name instead of "
            "\"Someday\")"},
        {"Monday Friday 5",
            "Invalid date/time text value: \"Monday Friday 5\" (expecting a month name instead of "
            "\"Friday\")"},
        {"Monday Friday", "Invalid date/time text value: \"Monday Friday\" (unexpected end of text)"},
        {"10:30 xy",
            "Invalid date/time text value: \"10:30 xy\" (expected AM/PM after the time field instead of "
            "\"xy\")"},
        {"10:61", "Invalid date/time text value: \"10:61\" (invalid minute value \"61\")"},
        {"10:30:15:20:5",
            "Invalid date/time text value: \"10:30:15:20:5\" (milliseconds must be delimited with a "
            "\".\", not \":\")"},
        {"10:30:15:20", "Invalid date/time text value: \"10:30:15:20\" (invalid trailing time delimiter)"},
        {"12,5", "Invalid date/time text value: \"12,5\" (invalid numerical date/time separator \",\")"},
        {"2014-05", "Invalid date/time text value: \"2014-05\" (unexpected end of text, missing the day field)"},
        {"May 12", "Invalid date/time text value: \"May 12\" (unexpected end of text, missing the year field)"},
        {"123-05-12", "Invalid date/time text value: \"123-05-12\" (invalid day or year field value \"123\")"},
        {"12 May 2014 x1", "Invalid date/time text value: \"12 May 2014 x1\" (invalid field text value \"x1\")"},
        {"May 12,", "The date/time text value contains an empty field"},
    };
    for (const auto &c : cases) {
        // Failure must set the value back to 0, so the starting value has to be something else.
        TDateTime value = 7;
        QString error;
        EXPECT_FALSE(TryTextToDateTime(S(c.Text), value, error)) << c.Text;
        EXPECT_EQ(error, S(c.Error)) << c.Text;
        EXPECT_EQ(value, 0) << c.Text;
    }
}

TEST(DateTimeTextReader, Wrappers)
{
    // Zero stands for failure here, yet TryTextToDateTime also reads "12:00 AM" as 0, so a zero
    // result alone doesn't prove that a text was bad.
    EXPECT_EQ(TextToDateTimeOrZero(S("nonsense here")), 0);
    EXPECT_EQ(TextToDateTimeOrZero(S("2014-05-12")), EncodeDate(2014, 5, 12));
    QString error;
    // The second argument says whether an empty value is acceptable: blank text passes with true,
    // and a null variant is refused with false.
    EXPECT_TRUE(ValidateDateTimeVariant(Variant(S("  ")), true, error));
    EXPECT_FALSE(ValidateDateTimeVariant(Variant::Null(), false, error));
    EXPECT_EQ(error, S("The date/time value is empty"));
    EXPECT_TRUE(ValidateDateTimeVariant(Variant::FromDateTime(At(2020, 1, 2, 3, 4, 5)), false, error))
        << error.toStdString();
    // Allowing empty values doesn't loosen the check of other text. The message quotes "42"
    // without the blanks around it, so the text is trimmed before it is reported.
    EXPECT_FALSE(ValidateDateTimeVariant(Variant(S(" 42 ")), true, error));
    EXPECT_EQ(error, S("Ambiguous date/time numerical value: \"42\""));
}

} // namespace
