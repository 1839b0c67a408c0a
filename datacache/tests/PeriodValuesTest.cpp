/*
 * Pins down how the period, deadline and salutation values convert between numbers, texts and pick
 * lists. Most checks compare exact wording, so a changed caption or error message fails here. They
 * also fix which bad input yields an empty or "none" value and which raises an exception, as this
 * differs from type to type. Two helpers turn a pick list and a raised exception into strings that
 * can be compared in one line. The tests need no database and share no state.
 */
#include "datacache/ClassPeriodDayOfMonth.h"
#include "datacache/ClassPeriodDayOfWeek.h"
#include "datacache/ClassPeriodDaysOffset.h"
#include "datacache/ClassPeriodInstance.h"
#include "datacache/ClassPersonSalutation.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/core/Exception.h"
#include "foundation/text/Convert.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Keeps order and values visible in one string: an empty entry with value 0 followed by January
// gives "=0|January=1".
QString Texts(const TStringObjectList &AList)
{
    QStringList parts;
    for (const auto &[text, value] : AList)
        parts.append(text + QLatin1Char('=') + QString::number(value));
    return parts.join(QLatin1Char('|'));
}

// Catches only the library's Exception; another type escapes to the test framework. When nothing
// is thrown, the returned marker makes the comparison fail with a readable text.
template<typename TCall> QString RaisedMessage(TCall ACall)
{
    try {
        ACall();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

TEST(PeriodValuesTest, PeriodPartsReadTextsIgnoringCaseAndFillPickLists)
{
    for (const char *text : {"3rd Week", "3RD WEEK", "3rd wEEk"})
        EXPECT_EQ(TPeriodWeekHelper::FromString(QString::fromUtf8(text)), pwWeek3) << text;
    // Case is ignored, but the whole text must match: a leading part such as "3rd" reads as none.
    EXPECT_EQ(TPeriodWeekHelper::FromString("3rd"), pwNone);
    EXPECT_EQ(TPeriodMonthHelper::FromString("03 - MAR"), pmMarch);
    // Months are read in their numbered short form; the full name, though it can appear in a pick
    // list, is not recognised.
    EXPECT_EQ(TPeriodMonthHelper::FromString("March"), pmNone);
    EXPECT_EQ(TPeriodQuarterHelper::FromString("4th quarter"), pqQuarter4);
    EXPECT_EQ(TPeriodQuarterHelper::FromInt(5), pqNone);
    EXPECT_EQ(TPeriodWeekHelper::AsString(TPeriodWeek(6)), "");
    EXPECT_EQ(TPeriodMonthHelper::AsString(pmDecember), "12 - Dec");

    // The old entry proves that filling replaces the content: twelve months without March give 11,
    // where appending would give 12.
    TStringObjectList list {{QStringLiteral("old"), 0}};
    TPeriodMonthHelper::FillStrings(list, false, pmMarch);
    EXPECT_EQ(list.size(), 11);
    EXPECT_EQ(list.first().first, "01 - Jan");
    // The empty entry with value 0 comes on top of the twelve months, hence 13; the last argument
    // switches to full month names.
    TPeriodMonthHelper::FillStrings(list, true, pmNone, false);
    EXPECT_EQ(list.size(), 13);
    EXPECT_EQ(Texts(list.mid(0, 2)), "=0|January=1");
    TPeriodWeekHelper::FillStrings(list, true, pwWeek5);
    EXPECT_EQ(Texts(list), "=0|1st Week=1|2nd Week=2|3rd Week=3|4th Week=4");
    TPeriodMonthOfQuarterHelper::FillStrings(list);
    EXPECT_EQ(Texts(list), "Start month=1|2nd month=2|End month=3");
    TPeriodDayOfWeekHelper::FillStrings(list);
    EXPECT_EQ(list.size(), 7);
    EXPECT_EQ(list.last().first, "Sunday");
}

TEST(PeriodValuesTest, YearsAndPeriodInstancesPrintOnlyTheSetLeadingParts)
{
    EXPECT_EQ(TPeriodYearHelper::FromString("  "), pyNone);
    EXPECT_EQ(TPeriodYearHelper::FromString(" 2024 "), 2024);
    // A blank year means none, but a text with a stray letter raises instead of quietly becoming
    // none.
    EXPECT_THROW(TPeriodYearHelper::FromString("20x4"), EConvertError);
    EXPECT_EQ(TPeriodYearHelper::AsString(pyNone), "");
    EXPECT_EQ(TPeriodYearHelper::LastYear(), QDate::currentDate().year() - 1);

    // Printing stops at the first part that is unset or out of range, whatever follows it. Quarter
    // 0 or 9 therefore hides a valid month 3 and week 2, and year 0 leaves nothing.
    const struct {
        qint64 Year, Quarter, Month, Week;
        const char *Text;
    } cases[] = {
        {2023, 0, 3, 2, "2023"},
        {0, 1, 3, 2, ""},
        {2023, 1, 3, 0, "2023, 1st Quarter, March"},
        {2023, 1, 3, 2, "2023, 1st Quarter, March, 2nd Week"},
        {2023, 9, 3, 2, "2023"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPeriodInstance::AsString(c.Year, c.Quarter, c.Month, c.Week), c.Text) << c.Text;
    EXPECT_TRUE(TPeriodInstance::Create().IsNone());
    // Parts outside their range are taken as unset, so an instance made only of such parts equals
    // none.
    EXPECT_TRUE(TPeriodInstance::Create(0, 7, 13, 6).IsNone());
    EXPECT_TRUE(TPeriodInstance::Create(2020, 1, 2, 3) != TPeriodInstance::Create(2020, 1, 2, 4));
}

TEST(PeriodValuesTest, DaysOfMonthConvertAndPrint)
{
    // Day numbers run from 1 to 28, and 31 stands for the last day, so 29 and 30 are refused.
    EXPECT_EQ(RaisedMessage([] { TPeriodDayOfMonth::FromInt(29); }), "Invalid day of month type value: 29");
    // A value can be built with a wrong day or type; the check comes when it is converted to a
    // number.
    EXPECT_EQ(RaisedMessage([] { TPeriodDayOfMonth {domNumeric, 30}.ToInt(); }), "Invalid day of month value: 30");
    EXPECT_EQ(RaisedMessage([] {
        TPeriodDayOfMonth {TPeriodDayOfMonthType(3), 1}.ToInt();
    }),
        "Invalid day of month type value: 3");
    for (qint64 value : {0, 1, 28, 31})
        EXPECT_EQ(TPeriodDayOfMonth::FromInt(value).ToInt(), value);
    // For the last day the stored number is ignored, so 5 makes no difference.
    EXPECT_TRUE(TPeriodDayOfMonth::FromInt(31).IsEqual(TPeriodDayOfMonth {domLastDay, 5}));
    EXPECT_FALSE(TPeriodDayOfMonth::FromInt(3).IsEqual(TPeriodDayOfMonth::FromInt(4)));
    EXPECT_FALSE((TPeriodDayOfMonth {domNumeric, 0}.IsDefined()));

    // The ending follows English usage, 22nd but 12th. The short flag changes the wording only
    // where a month is named: "January 1st" against "3rd of March". Month 13 counts as no month,
    // and day 0 prints nothing even with a month given.
    const struct {
        qint64 Value;
        TPeriodMonth Month;
        bool Short;
        const char *Text;
    } cases[] = {
        {22, pmNone, false, "22nd day of the month"},
        {12, pmNone, true, "12th day of the month"},
        {1, pmJanuary, true, "January 1st"},
        {3, pmMarch, false, "3rd of March"},
        {31, pmMay, false, "last day of May"},
        {31, TPeriodMonth(13), true, "last day of the month"},
        {0, pmMay, false, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPeriodDayOfMonth::AsString(c.Value, c.Month, c.Short), c.Text) << c.Text;
    EXPECT_EQ(TPeriodDayOfMonth::FromInt(15).AsString(pmqEnd), "15th day of the end month of quarter");
    EXPECT_EQ(TPeriodDayOfMonth::FromInt(31).AsString(pmqSecond), "last day of the 2nd month of quarter");
    EXPECT_EQ(TPeriodDayOfMonth::FromInt(2).AsString(pmqNone), "2nd day of the month");
}

TEST(PeriodValuesTest, DaysOffsetsAndDeadlinesReadAsWritten)
{
    const QString zero = QStringLiteral("at the start date"), reference = QStringLiteral("start date");
    EXPECT_EQ(TPeriodDaysOffsetHelper::AsString(-3, zero, reference), "3 days before the start date");
    EXPECT_EQ(TPeriodDaysOffsetHelper::AsString(1, zero, reference), "1 day after the start date");
    // One step below the range prints as empty, while 20 raises; FromInt, in contrast, turns 16
    // into none without raising.
    EXPECT_EQ(TPeriodDaysOffsetHelper::AsString(-16, zero, reference), "");
    EXPECT_EQ(
        RaisedMessage([&] { TPeriodDaysOffsetHelper::AsString(20, zero, reference); }), "Invalid days offset: 20");
    EXPECT_EQ(TPeriodDaysOffsetHelper::FromInt(16), pdoNone);
    TStringObjectList offsets;
    TPeriodDaysOffsetHelper::FillStrings(offsets);
    // Offsets from -15 to 15 make 31 entries, which puts zero at index 15. The entries below are
    // picked by position, so a wrong size ends the test here.
    ASSERT_EQ(offsets.size(), 31);
    EXPECT_EQ(Texts(offsets.mid(0, 1)), "15 days before the start date=-15");
    EXPECT_EQ(Texts(offsets.mid(15, 1)), "at the start date=0");

    EXPECT_EQ(StringToDeadline("No deadline"), 0);
    EXPECT_EQ(StringToDeadline(""), 0);
    EXPECT_EQ(DeadlineToString(0), "No deadline");
    EXPECT_EQ(DeadlineToString(StringToDeadline("2024-02-29")), "2024-02-29");
    // The date must exist, be zero-padded and run from year to day. The "No deadline" text is
    // matched with its case, unlike the period texts above.
    for (const char *bad : {"2023-02-29", "2023-2-5", "29.02.2024", "no deadline"})
        EXPECT_EQ(RaisedMessage([&] { StringToDeadline(QString::fromUtf8(bad)); }),
            QStringLiteral("Invalid YYYY-MM-DD date format: ") + QString::fromUtf8(bad));
}

TEST(PeriodValuesTest, SalutationsFollowTheChoiceAndFallBackToAFormOfAddress)
{
    // Names are trimmed and a suffix follows a comma. A prefix and suffix without a name are not
    // enough: the result is then "Client", or "Sir/Madam" for a contact. A blank custom text falls
    // back to the name, the first-and-last choice drops "Ms.", and the unknown choice 9 acts as
    // the full name.
    const struct {
        TPersonSalutation Choice;
        TPersonSalutationKind Kind;
        const char *Custom, *Prefix, *First, *Last, *Suffix, *Text;
    } cases[] = {
        {psaFullName, psakCustomer, "", "Dr.", " John ", "", "Jr.", "Dr. John, Jr."},
        {psaFullName, psakCustomer, "", "Mr.", "John", "Smith", "", "Mr. John Smith"},
        {psaFullName, psakCustomer, "", "Dr.", "", "", "Jr.", "Client"},
        {psaCustom, psakContact, "   ", "", "Ann", "Lee", "", "Ann Lee"},
        {psaCustom, psakContact, " Dear Ann ", "", "Ann", "Lee", "", "Dear Ann"},
        {psaFirstName, psakContact, "", "", "", "Lee", "", "Sir/Madam"},
        {psaFirstLastName, psakAssociate, "", "Ms.", "Ann", "Lee", "", "Ann Lee"},
        {psaFirstName, psakAssociate, "", "", "", "", "", "Client"},
        {TPersonSalutation(9), psakCustomer, "", "", "Ann", "Lee", "MD", "Ann Lee, MD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TPersonSalutationHelper::BuildSalutationText(
                      c.Choice, c.Kind, c.Custom, c.Prefix, c.First, c.Last, c.Suffix),
            c.Text)
            << c.Text;

    EXPECT_EQ(TPersonSalutationHelper::FromInt(9), psaFullName);
    TStringObjectList list;
    // An unknown kind still gets a usable list, worded with the neutral "Person".
    TPersonSalutationHelper::FillStrings(list, TPersonSalutationKind(7));
    EXPECT_EQ(Texts(list),
        "Custom salutation=0|Person full name=1|Person first name=2|"
        "Person first name and last name=3");
    // Emptied by the test, so the count of 49 does not depend on whether filling replaces or
    // appends.
    list.clear();
    TPersonLanguageHelper::FillStrings(list);
    // Ends the test on a wrong size, because first() and last() need a list that is not empty.
    ASSERT_EQ(list.size(), 49);
    EXPECT_EQ(list.first().first, "English");
    EXPECT_EQ(list.last().first, "Yoruba");
    EXPECT_EQ(TPersonLanguageHelper::AsString(ctlChineseYue), "Chinese, Yue (Cantonese)");
    list.clear();
    TPersonSuffixHelper::FillStrings(list);
    EXPECT_EQ(Texts(list), "Jr.=1|Sr.=2|MD=3|Esq.=4|Ph.D.=5");
    EXPECT_EQ(TPersonPrefixHelper::AsString(ppProfessor), "Professor");
}
