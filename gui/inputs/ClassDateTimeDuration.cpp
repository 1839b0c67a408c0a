/*
 * Turns typed durations into TDateTimeDuration records and back into text, and moves or measures
 * dates with them. Parsing runs from the end of the text: ParseDuration lets
 * ExtractLastDurationTerm cut off one term after another and keeps a flag per unit. The flags
 * serve to refuse repeats, to keep HH:MM and fractional hours apart from other units, and to tell
 * months from minutes when the user types a bare "m". The calendar functions build on
 * IncMonthClamped, so a day past the end of a month falls back to its last day.
 */
#include "gui/inputs/ClassDateTimeDuration.h"

#include "foundation/files/StdVersionInfo.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"

#include <cmath>
#include <limits>

namespace bcv {

namespace {

// The short "m" is listed as minutes; ExtractLastDurationTerm turns it into months when minutes
// were already read.
constexpr TDateTimeUnitName DateTimeUnitNames[] = {
    {"y", dtuYear},
    {"year", dtuYear},
    {"years", dtuYear},
    {"month", dtuMonth},
    {"months", dtuMonth},
    {"w", dtuWeek},
    {"week", dtuWeek},
    {"weeks", dtuWeek},
    {"d", dtuDay},
    {"day", dtuDay},
    {"days", dtuDay},
    {"h", dtuHour},
    {"hr", dtuHour},
    {"hrs", dtuHour},
    {"hour", dtuHour},
    {"hours", dtuHour},
    {"m", dtuMinute},
    {"min", dtuMinute},
    {"mins", dtuMinute},
    {"minute", dtuMinute},
    {"minutes", dtuMinute},
    {"s", dtuSecond},
    {"sec", dtuSecond},
    {"secs", dtuSecond},
    {"second", dtuSecond},
    {"seconds", dtuSecond},
};

/// Hints for a mistyped unit, chosen by the first letter pair the typed unit contains.
constexpr struct {
    // Lower case and matched with case, unlike the unit names: "hors" contains "ho" and gets the
    // hours hint, while "HORS" gets GeneralHint.
    const char *Pair;
    const char *Hint;
} UnitHints[] = {
    {"se", R"(Please use "s", "sec", "secs", "second" or "seconds" to enter the number of seconds.)"},
    {"mi", R"(Please use "m", "min", "mins", "minute" or "minutes" to enter the number of minutes.)"},
    {"ho", R"(Please use "h", "hr", "hrs", "hour" or "hours" to enter the number of hours.)"},
    {"da", R"(Please use "d", "day" or "days" to enter the number of days.)"},
    {"we", R"(Please use "w", "week" or "weeks" to enter the number of weeks.)"},
    {"mo", R"(Please use "m", "month" or "months" to enter the number of months.)"},
    {"ye", R"(Please use "y", "year" or "years" to enter the number of years.)"},
};

const char *const GeneralHint
    = R"(You can enter work duration as HH:MM format or date and time unit names like "days", "hours" and "minutes". For example: "2:30", "2 h 30 m", "2 hours 30 minutes".)";

// Callers rely on not coming back from here: after a failed conversion they carry on without an
// else or a return.
[[noreturn]] void Fail(const QString &AMessage)
{
    throw EDateTimeDurationError(AMessage);
}

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

/// Amounts are 16-bit: a larger number is refused like any other bad integer, never wrapped.
bool TryStrToAmount(const QString &AText, qint64 &AValue)
{
    return TryStrToInt64(AText, AValue) && AValue >= std::numeric_limits<qint16>::min()
        && AValue <= std::numeric_limits<qint16>::max();
}

bool TryStrToHours(const QString &AText, double &AValue)
{
    QString text = AText;
    text.replace(ProgramFormatSettings().DecimalSeparator, QLatin1Char('.'));
    bool ok = false;
    AValue = text.toDouble(&ok);
    return ok && !text.contains(QLatin1Char(',')) && std::isfinite(AValue)
        && std::fabs(AValue) <= std::numeric_limits<qint16>::max();
}

// Cuts toward zero, so 2.75 gives 2. The value must fit 16 bits; the checks in
// ExtractLastDurationTerm see to that.
qint16 WholePart(double AValue)
{
    return qint16(std::trunc(AValue));
}

// Rounds because hours plus minutes / 60 is seldom exact in binary, and cutting could lose a
// minute. A fraction close to one gives 60, as for 2.999 (59.94 rounds up); the hour is not raised
// here, but AddDuration carries it over.
qint16 FractionMinutes(double AValue)
{
    return qint16(std::lround((AValue - std::trunc(AValue)) * 60));
}

/// Moves by whole months keeping the time of day; the day is clamped to the target month.
TDateTime IncMonthClamped(TDateTime AValue, qint64 AMonths)
{
    if (AMonths == 0)
        return AValue;
    int year = 0, month = 0, day = 0;
    DecodeDate(AValue, year, month, day);
    // Months count from zero so that division by 12 yields the year carry. March 2024 minus 5
    // months gives 2 - 5 = -3.
    qint64 index = qint64(month - 1) + AMonths;
    qint64 yearCarry = index / 12;
    index %= 12;
    // Division cuts toward zero, so a negative remainder has to borrow a year: -3 with carry 0
    // becomes 9 with carry -1, which is October 2023.
    if (index < 0) {
        index += 12;
        --yearCarry;
    }
    const int newYear = int(year + yearCarry);
    const int newMonth = int(index) + 1;
    // One month after 31 January 2023 is 28 February, as the smaller of 31 and 28 is taken.
    const int days = QDate(newYear, newMonth, 1).daysInMonth();
    return CombineDateTime(EncodeDate(newYear, newMonth, qMin(day, days)), TimeOf(AValue));
}

// Compares year and month numbers and ignores the day, so the result can be one too high: 31
// January to 1 February counts as 1. DurationBetween corrects this.
qint64 MonthsBetween(TDateTime ALater, TDateTime AEarlier)
{
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(AEarlier, y1, m1, d1);
    DecodeDate(ALater, y2, m2, d2);
    return qint64(y2 - y1) * 12 + (m2 - m1);
}

} // namespace

// The array must list the fields in the order of TDateTimeUnit, because the unit's number is used
// as the index without a check.
bool &TDateTimeUnitFlags::Flag(TDateTimeUnit AUnit)
{
    bool *flags[] = {&YearsFlag, &MonthsFlag, &WeeksFlag, &DaysFlag, &HoursFlag, &MinutesFlag, &SecondsFlag,
        &FractionalHoursFlag, &HoursAndMinutesFlag};
    return *flags[AUnit];
}

// Walks the enum by number, so dtuYear must stay first and dtuHoursAndMinutes last; a unit added
// after it would not be looked at.
bool TDateTimeUnitFlags::CheckOtherFlags(TDateTimeUnit AUnit) const
{
    for (int unit = dtuYear; unit <= dtuHoursAndMinutes; ++unit)
        if (unit != AUnit && Flag(TDateTimeUnit(unit)))
            return true;
    return false;
}

// The two combined forms have no caption, which is why ParseDuration reports their repeats before
// it asks for one.
QString DateTimeUnitCaption(TDateTimeUnit AUnit)
{
    static const char *const captions[] = {"Years", "Months", "Weeks", "Days", "Hours", "Minutes", "Seconds"};
    if (AUnit < dtuYear || AUnit > dtuSecond)
        throw Exception(QStringLiteral("Invalid datetime unit type value: ") + QString::number(int(AUnit)));
    return QString::fromLatin1(captions[AUnit]);
}

// AUnit stays untouched when no name matches.
bool FindDateTimeUnit(const QString &AName, TDateTimeUnit &AUnit)
{
    for (const TDateTimeUnitName &name : DateTimeUnitNames)
        if (AName.compare(QLatin1String(name.Name), Qt::CaseInsensitive) == 0) {
            AUnit = name.DateTimeUnit;
            return true;
        }
    return false;
}

// A term is either one word with a colon or the last two words, value and unit. AFlags tells what
// was read before: in "2 m 30 min" the minutes come first, so the "m" is then taken as months. For
// value and unit, AText is shortened before the checks, so after an exception it already lacks the
// failed term.
bool ExtractLastDurationTerm(
    QString &AText, const TDateTimeUnitFlags &AFlags, double &AValue, QString &ATerm, TDateTimeUnit &AUnit)
{
    AText = AText.trimmed();
    if (AText.isEmpty())
        return false;
    // Without a space lastIndexOf gives -1, so the word starts at 0 and is the whole text.
    const qsizetype wordStart = AText.lastIndexOf(QLatin1Char(' ')) + 1;
    const QString word = AText.mid(wordStart);

    if (word.contains(QLatin1Char(':'))) {
        // The first colon splits the word, so "2:30:15" leaves "30:15" as minutes, which fails as
        // an integer.
        const qsizetype colon = word.indexOf(QLatin1Char(':'));
        const QString hoursText = word.left(colon);
        const QString minutesText = word.mid(colon + 1);
        qint64 hours = 0, minutes = 0;
        if (!TryStrToAmount(hoursText, hours))
            Fail(Format(QStringLiteral("\"%s\" is not a valid integer value near \"%s\"."), {hoursText, word}));
        if (!TryStrToAmount(minutesText, minutes))
            Fail(Format(QStringLiteral("\"%s\" is not a valid integer value near \"%s\"."), {minutesText, word}));
        if (minutes > 59)
            Fail(Format(QStringLiteral("invalid value of the unit \"%s\" was found near \"%s\". You can not enter "
                                       "more than 59 minutes using \"HH:MM\" time format."),
                {DateTimeUnitCaption(dtuMinute), word}));
        // Both parts travel in one number, 2:30 as 2.5; ParseDuration splits it again with
        // WholePart and FractionMinutes.
        AValue = double(hours) + double(minutes) / 60;
        AUnit = dtuHoursAndMinutes;
        ATerm = word;
        AText = AText.left(wordStart).trimmed();
        return true;
    }

    const QString unitText = word;
    const QString head = AText.left(wordStart).trimmed();
    const qsizetype valueStart = head.lastIndexOf(QLatin1Char(' ')) + 1;
    const QString valueText = head.mid(valueStart);
    // A lone word such as "5" is taken as a unit without a value and so ends in the unknown unit
    // message.
    ATerm = valueText.isEmpty() ? unitText : valueText + QLatin1Char(' ') + unitText;
    AText = head.left(valueStart).trimmed();

    if (!FindDateTimeUnit(unitText, AUnit)) {
        QString message = QStringLiteral("unknown date or time unit name ") + Quoted(unitText)
            + QStringLiteral(" near ") + Quoted(ATerm) + QStringLiteral(". ");
        for (const auto &hint : UnitHints)
            if (unitText.contains(QLatin1String(hint.Pair)))
                Fail(message + QString::fromLatin1(hint.Hint));
        Fail(JoinSentences(message, QString::fromLatin1(GeneralHint), QStringLiteral(" ")));
    }
    // Read from the end: a later "m" is minutes, an earlier one months.
    if (AUnit == dtuMinute && unitText.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0 && AFlags.MinutesFlag)
        AUnit = dtuMonth;

    if (AUnit == dtuHour) {
        if (!TryStrToHours(valueText, AValue))
            Fail(Quoted(valueText) + QStringLiteral(" is not a valid floating point value near ") + Quoted(ATerm)
                + QStringLiteral(" for the unit ") + Quoted(DateTimeUnitCaption(dtuHour)) + QLatin1Char('.'));
        // The separator decides, not the size of the fraction: with a point as separator, "2.0 h"
        // is fractional hours too and cannot stand beside other units.
        if (valueText.contains(ProgramFormatSettings().DecimalSeparator)) {
            AUnit = dtuFractionalHours;
            ATerm = valueText;
        }
        return true;
    }
    qint64 value = 0;
    if (!TryStrToAmount(valueText, value))
        Fail(Quoted(valueText) + QStringLiteral(" is not a valid integer value near ") + Quoted(ATerm)
            + QStringLiteral(" for the unit ") + Quoted(DateTimeUnitCaption(AUnit)) + QLatin1Char('.'));
    AValue = double(value);
    return true;
}

TDateTimeDuration ParseDuration(const QString &AText)
{
    TDateTimeDuration result;
    QString text = CompactWhiteSpace(AText);
    if (text.isEmpty())
        Fail(QStringLiteral("empty string is not a valid duration value."));
    // One sign covers the whole duration, so "-0:30" keeps its direction although its hours are
    // zero.
    if (text.startsWith(QLatin1Char('-'))) {
        result.Sign = -1;
        text.remove(0, 1);
    }
    TDateTimeUnitFlags flags;
    double value = 0;
    QString term;
    TDateTimeUnit unit = dtuYear;
    while (ExtractLastDurationTerm(text, flags, value, term, unit)) {
        // Tested before the flag is set below, so a second term of the same unit fails instead of
        // overwriting the first.
        if (flags.Flag(unit)) {
            if (unit == dtuFractionalHours)
                Fail(QStringLiteral("multiple values with a fractional part were found. You can not enter multiple "
                                    "values with a fractional part."));
            if (unit == dtuHoursAndMinutes)
                Fail(QStringLiteral("multiple values of the format \"HH:MM\" were found. You can not enter multiple "
                                    "values of this format."));
            Fail(Format(QStringLiteral("multiple values of the unit \"%s\" were found near \"%s\". You can not enter "
                                       "multiple values of the same unit."),
                {DateTimeUnitCaption(unit), term}));
        }
        switch (unit) {
        case dtuYear:
            result.Years = WholePart(value);
            break;
        case dtuMonth:
            result.Months = WholePart(value);
            break;
        case dtuWeek:
            // Weeks have no field of their own and go into the days: "1 w 3 d" gives 3 + 7 = 10.
            // Both cases add, so their order does not matter.
            result.Days = qint16(result.Days + 7 * WholePart(value));
            break;
        case dtuDay:
            result.Days = qint16(result.Days + WholePart(value));
            break;
        case dtuHour:
            result.Hours = WholePart(value);
            break;
        case dtuMinute:
            result.Minutes = WholePart(value);
            break;
        case dtuSecond:
            result.Seconds = WholePart(value);
            break;
        case dtuFractionalHours:
        case dtuHoursAndMinutes:
            result.Hours = WholePart(value);
            result.Minutes = FractionMinutes(value);
            break;
        }
        // Must be set before the next term is read, since a bare "m" is decided by MinutesFlag.
        flags.Flag(unit) = true;
        // A mix has to be caught from both sides, because the exclusive form may be read first or
        // later. In "2:30 1 d" the day is read first and CheckOtherFlags finds it; in "1 d 2:30"
        // the time is read first and the day then meets HoursAndMinutesFlag.
        if (unit == dtuHoursAndMinutes) {
            if (flags.CheckOtherFlags(unit))
                Fail(Format(QStringLiteral("value \"%s\" along with other values were found. You can not mix the "
                                           "value of the format \"HH:MM\" with other values."),
                    {term}));
        } else if (unit == dtuFractionalHours) {
            if (flags.CheckOtherFlags(unit))
                Fail(Format(QStringLiteral("value with a fractional part \"%s\" along with other values were found. "
                                           "You can not mix fractional part value with other values."),
                    {term}));
        } else if (flags.FractionalHoursFlag) {
            Fail(Format(QStringLiteral("value \"%s\" conflicts with the fractional part value. You can not mix "
                                       "fractional part value with other values."),
                {term}));
        } else if (flags.HoursAndMinutesFlag) {
            Fail(Format(QStringLiteral("value \"%s\" conflicts with the \"HH:MM\" format. You can not mix the value "
                                       "of the format \"HH:MM\" with other values."),
                {term}));
        }
    }
    return result;
}

// Zero parts are left out unless forced. The short form forces hours, so 1 day 30 minutes gives "1
// d 0 h 30 m". Forced minutes or seconds therefore matter in the long form, where they keep a zero
// duration from having no amount; with mode 0 it has none.
QString DateTimeDurationToText(const TDateTimeDuration &ADuration, bool ALongForm, int ASecondsMode)
{
    struct TPart {
        qint16 Amount;
        const char *Singular;
        const char *Plural;
    };
    // The loop picks its special cases by position (3 hours, 4 minutes, 5 seconds), so the order
    // here is fixed.
    const TPart parts[] = {
        {ADuration.Years, "year", "years"},
        {ADuration.Months, "month", "months"},
        {ADuration.Days, "day", "days"},
        {ADuration.Hours, "hour", "hours"},
        {ADuration.Minutes, "minute", "minutes"},
        {ADuration.Seconds, "second", "seconds"},
    };
    QString result = ADuration.IsNegative() ? QStringLiteral("-") : QString();
    bool written = false;
    for (int i = 0; i < 6; ++i) {
        bool forced = false;
        if (i == 3)
            forced = !ALongForm;
        else if (i == 4)
            forced = ASecondsMode == 2 && !written;
        else if (i == 5) {
            if (ASecondsMode != 1 && ASecondsMode != 2)
                continue;
            forced = ASecondsMode == 1 && !written;
        }
        const TPart &part = parts[i];
        if (part.Amount == 0 && !forced)
            continue;
        if (written)
            result += QLatin1Char(' ');
        // The short unit is the first letter of the singular, which makes both months and minutes
        // "m".
        result += ALongForm
            ? CountToText(part.Amount, QString::fromLatin1(part.Singular), QString::fromLatin1(part.Plural))
            : QString::number(part.Amount) + QLatin1Char(' ') + QLatin1Char(part.Singular[0]);
        written = true;
    }
    return result;
}

// Hours come from the time really passed, so months count with their true length: one month from 1
// February 2023 is 28 days, "672:00". Amounts may exceed their unit: 90 minutes give 1 whole hour
// and 90 % 60 = 30, "01:30".
QString FormatDurationHoursMinutes(const TDateTimeDuration &ADuration, TDateTime AStart)
{
    // Rounded to milliseconds first, or a tiny floating point error below a full hour would cost
    // that hour in the integer division.
    const qint64 msecs = std::llround((AddDuration(ADuration, AStart) - AStart) * 86400000.0);
    return Format(QStringLiteral("%.2d:%.2d"), {msecs / 3600000, ADuration.Minutes % 60});
}

// Takes whole calendar months first, then splits the rest into days and time. From 31 January to 1
// March 2023 MonthsBetween says 2, but 31 March is too late, so 1 month stays with the anchor at
// 28 February, and the rest is 1 day.
TDateTimeDuration DurationBetween(TDateTime ALater, TDateTime AEarlier)
{
    TDateTimeDuration result;
    // Less than a second apart counts as equal and gives a zero duration with Sign +1.
    if (std::fabs(ALater - AEarlier) < 1.0 / 86400)
        return result;
    if (ALater <= AEarlier) {
        result.Sign = -1;
        std::swap(ALater, AEarlier);
    }
    qint64 months = MonthsBetween(ALater, AEarlier);
    TDateTime anchor = IncMonthClamped(AEarlier, months);
    if (anchor > ALater) {
        --months;
        // Computed again from AEarlier, because stepping back from an anchor that was clamped
        // could lose the original day.
        anchor = IncMonthClamped(AEarlier, months);
    }
    result.Years = qint16(months / 12);
    result.Months = qint16(months % 12);
    // Rounding to milliseconds before cutting to whole seconds keeps floating point error from
    // turning 60 seconds into 59.
    qint64 rest = std::llround((ALater - anchor) * 86400000.0) / 1000;
    result.Days = qint16(rest / 86400);
    rest %= 86400;
    result.Hours = qint16(rest / 3600);
    rest %= 3600;
    result.Minutes = qint16(rest / 60);
    result.Seconds = qint16(rest % 60);
    return result;
}

TDateTime AddDuration(const TDateTimeDuration &ADuration, TDateTime AValue)
{
    qint64 seconds = ADuration.Seconds;
    // Excess is carried upwards, so 90 minutes act as 1 hour 30 minutes. The carry ends at days,
    // as months have no fixed length.
    qint64 minutes = ADuration.Minutes + seconds / 60;
    seconds %= 60;
    qint64 hours = ADuration.Hours + minutes / 60;
    minutes %= 60;
    const qint64 days = ADuration.Days + hours / 24;
    hours %= 24;
    const int sign = ADuration.IsNegative() ? -1 : 1;
    const TDateTime dayPart = (double(days) + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0) * sign;
    // Days move first when going back and last when going forward, so a subtraction retraces an
    // addition in reverse. 31 January 2023 plus 1 month 1 day passes 28 February to reach 1 March;
    // the way back passes 28 February and ends on 28 January, since the clamped day is not
    // restored.
    if (sign < 0)
        AValue += dayPart;
    AValue = IncMonthClamped(AValue, sign * (qint64(ADuration.Years) * 12 + ADuration.Months));
    if (sign > 0)
        AValue += dayPart;
    return AValue;
}

// Works by turning the sign round, so subtracting a negative duration moves forward.
TDateTime SubtractDuration(const TDateTimeDuration &ADuration, TDateTime AValue)
{
    TDateTimeDuration reversed = ADuration;
    reversed.Sign = ADuration.IsNegative() ? 1 : -1;
    return AddDuration(reversed, AValue);
}

// Ordering follows the fixed lengths: 12 months make 372 days and rank above 1 year with 365.
qint64 TotalSeconds(const TDateTimeDuration &ADuration)
{
    // Signed 32-bit arithmetic that wraps instead of overflowing.
    quint32 total = quint32(ADuration.Years) * 365u + quint32(ADuration.Months) * 31u + quint32(ADuration.Days);
    total = total * 24u + quint32(ADuration.Hours);
    total = total * 60u + quint32(ADuration.Minutes);
    total = total * 60u + quint32(ADuration.Seconds);
    // Multiplying by the unsigned form of -1 negates modulo 2^32; the cast to qint32 below makes
    // it a negative number again.
    total *= quint32(ADuration.IsNegative() ? -1 : 1);
    return qint64(qint32(total));
}

} // namespace bcv
