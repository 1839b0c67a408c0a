/*
 * Checks the fixed texts made from date and time values and the text comparison that puts "N/A"
 * and empty texts first, each as a table of inputs and results run by one loop.
 */
#include "sql/driver/ValueTexts.h"
#include "foundation/text/Convert.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

TEST(ValueTexts, FixedDateAndTimeForms)
{
    const TDateTime value = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 45);
    // The year 987 lies before day 0, 1899-12-30, so its day number is negative; CombineDateTime
    // joins date and time here instead of a plain addition.
    const TDateTime early = CombineDateTime(EncodeDate(987, 1, 2), EncodeTime(23, 59, 59, 0));
    // Has day 0 but is not 0. DateToYmdText with true looks at the day and gives nothing, while
    // DateToYmdTextOrEmpty looks at the whole value and gives "1899-12-30".
    const TDateTime timeOnly = EncodeTime(6, 30, 0, 0);
    struct Case {
        QString actual;
        const char *expected;
    } cases[] = {
        {DateTimeToYmdHmsText(false, value), "2024-03-05 07:08:09"},
        {DateTimeToYmdHmsText(true, 0), ""},
        {DateTimeToYmdHmsText(false, 0), "1899-12-30 00:00:00"},
        {DateTimeToYmdHmsText(false, early), "987-01-02 23:59:59"},
        {DateTimeToYmdHmText(value), "2024-03-05 07:08"},
        {DateTimeToIso8601Text(true, value), "2024-03-05T07:08:09.045Z"},
        {DateTimeToIso8601Text(false, value), "2024-03-05T07:08:09.045"},
        {DateToYmdText(false, value), "2024-03-05"},
        {DateToYmdText(true, timeOnly), ""},
        {DateToYmdTextOrEmpty(timeOnly), "1899-12-30"},
        {DateToYmdTextOrEmpty(0), ""},
        {TimeToHmsText(value), "07:08:09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected)) << c.expected;
}

TEST(ValueTexts, NotAvailableSortsFirst)
{
    // The marker must be in capitals: "n/a" is ordinary text and sorts after "abc", although other
    // texts are compared without regard to case. An empty text ranks equal to "N/A".
    struct Case {
        const char *a, *b;
        int result;
    } cases[] = {
        {"N/A", "abc", -1},
        {"", "abc", -1},
        {"abc", "N/A", 1},
        {"N/A", "", 0},
        {"n/a", "abc", 1},
        {"abc", "ABD", -1},
        {"Abc", "aBC", 0},
        {"x", "x", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareTextsWithNA(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.result) << c.a << " " << c.b;
}

} // namespace
