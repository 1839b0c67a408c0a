/*
 * Calculates the start dates, deadlines, reporting periods and descriptive texts of a project
 * series. TWF_ProjectRecurrency joins a recurrence type with a forced start date and passes both
 * to the free functions, which step from one start to the next. CalcDeadlineDate derives a
 * deadline from a start or from the start after it, then corrects it for the semi-monthly shift
 * and for weekends. Semi-monthly series are calculated on nominal days (1st, 15th, month end): the
 * days offset is taken off first and put back on the resulting start. A zero date mostly passes
 * through as "no date", but the forced-date searches may replace it with today.
 */
#include "records/workflow/ClassWF_ProjectRecurrency.h"

#include "foundation/text/CommonRoutines.h"
#include "foundation/text/Convert.h"
#include "foundation/text/TextRoutines.h"
#include "sql/driver/ValueTexts.h"

#include <QDate>
#include <QStringList>

namespace bcv {

namespace {

QDate DayOf(TDateTime ADate)
{
    return DateTimeToQDate(ADate);
}

TDateTime Midnight(const QDate &ADate)
{
    return QDateToDateTime(ADate);
}

// Midnight of the current local day, the starting point of a search that was given no date.
TDateTime Today()
{
    return Midnight(QDate::currentDate());
}

bool IsLastDayOfMonth(TDateTime ADate)
{
    const QDate day = DayOf(ADate);
    return day.day() == day.daysInMonth();
}

/// The date moved by whole months, the day limited to the target month's length, the time kept.
TDateTime AddMonths(TDateTime ADate, int AMonths)
{
    // The addMonths call of QDate limits the day, so January 31, 2024 plus one month is February
    // 29. Going through QDate loses the time of day, which is why it is added back here.
    return CombineDateTime(Midnight(DayOf(ADate).addMonths(AMonths)), TimeOf(ADate));
}

/// A series that starts on a month end stays on month ends, one that does not never lands on one.
TDateTime KeepMonthEndState(TDateTime AStartDate, int AMonths)
{
    const TDateTime moved = AddMonths(AStartDate, AMonths);
    // A monthly series from January 31, 2024 goes to February 29 and then to March 31, not March
    // 29.
    if (IsLastDayOfMonth(AStartDate))
        return LastDayOfMonth(moved);
    // January 30, 2023 plus one month is limited to February 28, a month end, so the result steps
    // back to February 27. Otherwise the next call would take the series for a month-end one and
    // move it to March 31.
    if (IsLastDayOfMonth(moved))
        return IncDay(moved, -1);
    return moved;
}

// The day must exist in the month, because QDate turns an impossible day into an invalid date
// rather than limiting it. The callers here pass 1 or 15.
TDateTime DayInMonth(TDateTime ADate, int ADay)
{
    const QDate day = DayOf(ADate);
    return Midnight(QDate(day.year(), day.month(), ADay));
}

/// Due dates of the custom schedule by the period's start month; the 2017 and 2018 dates stand as given.
TDateTime CustomScheduleDeadline(TDateTime AStartDate)
{
    const QDate start = DayOf(AStartDate);
    const int year = start.year(), month = start.month();
    struct TDue {
        int Month, Day2017, Day2018, Year2017, Year2018, YearOffset;
    };
    // The start month picks the next due month: January stays in January, February to April give
    // April, May and June give June, July to September give September, and October to December
    // give January of the following year, hence the year offset of 1.
    TDue due;
    if (month == 1)
        due = {1, 15, 16, 2017, 2018, 0};
    else if (month <= 4)
        due = {4, 18, 17, 2017, 2018, 0};
    else if (month <= 6)
        due = {6, 15, 15, 2017, 2018, 0};
    else if (month <= 9)
        due = {9, 15, 15, 2017, 2018, 0};
    else
        due = {1, 16, 16, 2018, 2019, 1};
    if (year == 2017)
        return Midnight(QDate(due.Year2017, due.Month, due.Day2017));
    if (year == 2018)
        return Midnight(QDate(due.Year2018, due.Month, due.Day2018));
    // Other years use the 15th, moved forward off a weekend. A start on June 1, 2024 gives June
    // 15, a Saturday, and so Monday, June 17.
    return WeekendToWorkday(true, Midnight(QDate(year + due.YearOffset, due.Month, 15)));
}

// These four days must agree with the starts that GetNextStartDate returns for prtCustomSchedule;
// the day-by-day search in GetNextDate stops on them.
bool IsCustomScheduleStart(TDateTime ADate)
{
    const QDate day = DayOf(ADate);
    const int month = day.month();
    return day.day() == 1 && (month == 1 || month == 4 || month == 6 || month == 9);
}

// Being noreturn, it lets the switches over the kind end with this call instead of a return value.
// AWhere puts the calling method's name into the message.
[[noreturn]] void RaiseInvalidForceDateType(const char *AWhere, int AKind)
{
    RaiseInvalidEnumerationValue(QStringLiteral("Invalid project force date type in TProjectForceDate.")
            + QLatin1String(AWhere) + QStringLiteral(": "),
        AKind);
}

bool IsRegularDateType(TWF_ProjectForceDateType AKind)
{
    return AKind == fdtDayOfWeek || AKind == fdtDayOfMonth || AKind == fdtMonthAndDay
        || AKind == fdtMonthOfQuarterAndDay;
}

} // namespace

// ---- TWF_ProjectPeriod

void TWF_ProjectPeriod::Init(TWF_ProjectRecurrencyType ARecurrencyType)
{
    // Types of 0 and below (non-recurrent, stopped, invalid) have no earlier period to count back
    // to, so they get a custom value.
    if (ARecurrencyType > 0) {
        PeriodType = pptRelative;
        IncrementValue = -1;
    } else {
        PeriodType = pptCustomValue;
        IncrementValue = 0;
    }
}

QString TWF_ProjectPeriod::AsString() const
{
    switch (PeriodType) {
    case pptCustomValue:
        return QStringLiteral("custom value");
    case pptRelative:
        if (IncrementValue > 0)
            return CountToText(IncrementValue, QStringLiteral("period"), QStringLiteral("periods"))
                + QStringLiteral(" in the future");
        if (IncrementValue == 0)
            return QStringLiteral("current period when the project was started");
        // Widened to 64 bits before the sign change, since the lowest qint32 has no positive
        // counterpart in 32 bits.
        return CountToText(-qint64(IncrementValue), QStringLiteral("period"), QStringLiteral("periods"))
            + QStringLiteral(" in the past");
    }
    RaiseInvalidEnumerationValue(QStringLiteral("Invalid project period type value: "), PeriodType);
}

// ---- TWF_ProjectForceDate

void TWF_ProjectForceDate::InitForRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType)
{
    // Clearing comes first because it also resets the kind, which the next call then sets.
    Clear();
    SetTypeForRecurrencyType(ARecurrencyType);
}

void TWF_ProjectForceDate::InitForDeadlineType(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType)
{
    Clear();
    SetTypeForDeadlineType(ADeadlineType, ARecurrencyType);
}

void TWF_ProjectForceDate::SetTypeForRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType)
{
    ForceDateType = GetForceDateTypeForRecurrency(ARecurrencyType);
}

void TWF_ProjectForceDate::SetTypeForDeadlineType(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType)
{
    ForceDateType = GetForceDateTypeForDeadline(ADeadlineType, ARecurrencyType);
}

bool TWF_ProjectForceDate::IsDefined() const
{
    switch (ForceDateType) {
    case fdtNone:
        return false;
    case fdtDayOfWeek:
        return DayOfWeek != pdwNone;
    case fdtDayOfMonth:
        return DayOfMonth.IsDefined();
    case fdtMonthAndDay:
        // Either part is enough; IsDateMatching and GetNextDate skip the part that is not set.
        return DayOfMonth.IsDefined() || MonthOfYear != pmNone;
    case fdtMonthOfQuarterAndDay:
        return DayOfMonth.IsDefined() || MonthOfQuarter != pmqNone;
    // Neither kind needs another field: the custom schedule has fixed start days, and an unset
    // offset counts as a shift of 0.
    case fdtCustomSchedule:
    case fdtDaysOffset:
        return true;
    }
    RaiseInvalidForceDateType("IsDefined", ForceDateType);
}

bool TWF_ProjectForceDate::IsEqual(const TWF_ProjectForceDate &AOther) const
{
    if (ForceDateType != AOther.ForceDateType)
        return false;
    // Unused fields are left out because changing the kind keeps their old values. Two dates of
    // kind fdtDayOfWeek are equal on the same weekday even if one still holds a month from before.
    return (!UsesDayOfMonth() || DayOfMonth.IsEqual(AOther.DayOfMonth))
        && (!UsesDayOfWeek() || DayOfWeek == AOther.DayOfWeek) && (!UsesMonth() || MonthOfYear == AOther.MonthOfYear)
        && (!UsesMonthOfQuarter() || MonthOfQuarter == AOther.MonthOfQuarter)
        && (!UsesDaysOffset() || DaysOffset == AOther.DaysOffset);
}

QString TWF_ProjectForceDate::AsString(bool AShortFormat) const
{
    switch (ForceDateType) {
    case fdtNone:
        return QString();
    case fdtDayOfWeek:
        return TPeriodDayOfWeekHelper::AsString(DayOfWeek);
    case fdtDayOfMonth:
        return DayOfMonth.AsString(pmNone, AShortFormat);
    case fdtMonthAndDay:
        return DayOfMonth.AsString(MonthOfYear, AShortFormat);
    case fdtMonthOfQuarterAndDay:
        return DayOfMonth.AsString(MonthOfQuarter);
    case fdtCustomSchedule:
        return QStringLiteral("custom schedule");
    case fdtDaysOffset:
        return TPeriodDaysOffsetHelper::AsString(DaysOffset, QString(), QStringLiteral("start date"));
    }
    RaiseInvalidForceDateType("AsString", ForceDateType);
}

QString TWF_ProjectForceDate::AsStringWithOnPreposition(TWF_ProjectRecurrencyType ARecurrencyType) const
{
    // Checked up front because the default branch below would pass an unknown kind on to AsString,
    // and the error would then name that method.
    if (ForceDateType > fdtDaysOffset)
        RaiseInvalidForceDateType("AsStringWithOnPreposition", ForceDateType);
    switch (ForceDateType) {
    case fdtNone:
        return QString();
    case fdtDayOfWeek:
        return ConcatIfBothNonEmpty(QStringLiteral("on "), AsString(false));
    case fdtCustomSchedule:
        return QStringLiteral("on a custom schedule");
    case fdtDaysOffset: {
        QString base;
        if (ARecurrencyType == prtSemiMonthly15thAndLast)
            base = QStringLiteral("15th and last");
        else if (ARecurrencyType == prtSemiMonthly1stAnd15th)
            base = QStringLiteral("first and 15th");
        // For the 15th and last day, an offset of 0 gives "15th and last day of the month", while
        // a real offset is worded relative to the base, as in "2 days after the 15th and last of
        // the month".
        const QString text = OffsetDays() == 0 ? base + QStringLiteral(" day")
                                               : TPeriodDaysOffsetHelper::AsString(DaysOffset, QString(), base);
        return text + QStringLiteral(" of the month");
    }
    default:
        return ConcatIfBothNonEmpty(QStringLiteral("on the "), AsString(false));
    }
}

bool TWF_ProjectForceDate::IsDateMatching(TWF_ProjectRecurrencyType ARecurrencyType, TDateTime ADate) const
{
    if (ADate == 0)
        return false;
    switch (ForceDateType) {
    case fdtNone:
        return true;
    case fdtCustomSchedule:
        return IsCustomScheduleStart(ADate);
    case fdtDaysOffset: {
        // The shift is undone to compare nominal days. With an offset of 2, the 17th goes back to
        // the 15th and matches.
        const TDateTime nominal = IncDay(ADate, -OffsetDays());
        const int day = DayOf(nominal).day();
        if (ARecurrencyType == prtSemiMonthly15thAndLast)
            return day == 15 || IsLastDayOfMonth(nominal);
        if (ARecurrencyType == prtSemiMonthly1stAnd15th)
            return day == 1 || day == 15;
        return true;
    }
    default:
        break;
    }
    const QDate day = DayOf(ADate);
    // Compared directly with QDate::dayOfWeek, which numbers Monday 1 to Sunday 7, so the values
    // of TPeriodDayOfWeek must keep that numbering.
    if (UsesDayOfWeek() && DayOfWeek != pdwNone && day.dayOfWeek() != DayOfWeek)
        return false;
    if (UsesDayOfMonth()) {
        if (DayOfMonth.DayOfMonthType == domNumeric && day.day() != DayOfMonth.DayValue)
            return false;
        if (DayOfMonth.DayOfMonthType == domLastDay && !IsLastDayOfMonth(ADate))
            return false;
    }
    if (UsesMonth() && MonthOfYear != pmNone && day.month() != MonthOfYear)
        return false;
    // Maps a month to its place in the quarter: May gives (5 - 1) % 3 + 1 = 2.
    if (UsesMonthOfQuarter() && MonthOfQuarter != pmqNone && (day.month() - 1) % 3 + 1 != MonthOfQuarter)
        return false;
    return true;
}

TDateTime TWF_ProjectForceDate::GetNextDate(TWF_ProjectRecurrencyType ARecurrencyType, quint8 ADirection,
    bool AQuarterRelative, bool AInclude, TDateTime ADate) const
{
    const int step = ADirection == kSearchBackward ? -1 : 1;
    TDateTime d = DateOf(ADate);
    // A zero date is replaced by today, and today itself may then be the result even without
    // AInclude.
    if (d == 0)
        d = Today();
    else if (!AInclude)
        d = IncDay(d, step);
    if (!IsDefined() || IsDateMatching(ARecurrencyType, d))
        return d;
    if (ForceDateType == fdtCustomSchedule) {
        // Walks one day at a time. It ends because the schedule has four start days in each year,
        // in either direction.
        while (!IsDateMatching(ARecurrencyType, d))
            d = IncDay(d, step);
        return d;
    }
    const bool monthOfQuarter = UsesMonthOfQuarter() && MonthOfQuarter != pmqNone;
    const bool month = UsesMonth() && MonthOfYear != pmNone;
    const bool weekday = UsesDayOfWeek() && DayOfWeek != pdwNone;
    const bool dayOfMonth = UsesDayOfMonth() && DayOfMonth.DayOfMonthType != domNone;
    const bool lastDay = dayOfMonth && DayOfMonth.DayOfMonthType == domLastDay;
    TDateTime c = d;
    // With AQuarterRelative, the date's own month counts as month 1, so a date in April with month
    // 2 gives May. Otherwise the month is placed within the calendar quarter.
    if (monthOfQuarter)
        c = AQuarterRelative ? AddMonths(c, MonthOfQuarter - 1) : SetDateMonthOfQuarter(MonthOfQuarter, c);
    if (month)
        c = SetDateMonth(MonthOfYear, c);
    if (weekday)
        c = SetDateDayOfWeek(DayOfWeek, c);
    // Set after the month steps, since the last day depends on the month reached.
    if (dayOfMonth)
        c = lastDay ? LastDayOfMonth(c) : SetDateDay(DayOfMonth.DayValue, c);
    // The candidate may lie on the wrong side of the search date. For day 5, searching forward
    // from March 10, it is March 5, so the steps below move it on to April 5.
    if (c == d || (step > 0 ? c > d : c < d))
        return c;
    // The move is one full cycle of the coarsest field that is set, so that field keeps its value:
    // a year for a month, three months for a month of quarter, a month for a day, a week for a
    // weekday. The order of the tests matters, as a month and a day can be set together.
    if (month)
        c = AddMonths(c, 12 * step);
    else if (monthOfQuarter)
        c = AddMonths(c, 3 * step);
    else if (dayOfMonth)
        c = AddMonths(c, step);
    else if (weekday)
        c = IncDay(c, 7 * step);
    // Moving by months keeps the day number, not the month end. For the last day of February,
    // searching forward from March 10, 2023, the move gives February 28, 2024, which this corrects
    // to the 29th.
    if (lastDay)
        c = LastDayOfMonth(c);
    return c;
}

TDateTime TWF_ProjectForceDate::GetNearbyStartDate(
    TWF_ProjectRecurrencyType ARecurrencyType, quint8 ADirection, bool AInclude, TDateTime ADate) const
{
    TDateTime d = DateOf(ADate);
    // Without a recurrence there is nothing to search for, so the date comes back without its
    // time, and a zero date stays zero.
    if (ARecurrencyType <= 0)
        return d;
    if (ARecurrencyType != prtSemiMonthly15thAndLast && ARecurrencyType != prtSemiMonthly1stAnd15th)
        return GetNextDate(ARecurrencyType, ADirection, false, AInclude, ADate);
    const int step = ADirection == kSearchBackward ? -1 : 1;
    const int offset = OffsetDays();
    if (d == 0)
        d = Today();
    else if (!AInclude)
        d = IncDay(d, step);
    // The search runs over the nominal days; a date that is itself a shifted start is found as one.
    d = IncDay(d, -offset);
    const int day = DayOf(d).day();
    TDateTime c;
    if (ARecurrencyType == prtSemiMonthly15thAndLast) {
        if (day == 15 || IsLastDayOfMonth(d))
            return IncDay(d, offset);
        // Picks the 15th or the month end, still within the same month. Searching backward from a
        // day before the 15th gives a month end that lies ahead, which the next step moves back
        // one month.
        c = (day > 15 && step > 0) || (day < 15 && step < 0) ? LastDayOfMonth(d) : DayInMonth(d, 15);
        if (!(c == d || (step > 0 ? c > d : c < d))) {
            const bool monthEnd = IsLastDayOfMonth(c);
            c = AddMonths(c, step);
            // From April 8 backward, the candidate April 30 becomes March 30 and has to be set to
            // March 31.
            if (monthEnd)
                c = LastDayOfMonth(c);
        }
        return IncDay(c, offset);
    }
    if (day == 1)
        c = d;
    else if (step > 0)
        c = day <= 15 ? DayInMonth(d, 15) : Midnight(DayOf(d).addDays(1 - day).addMonths(1));
    else
        c = day < 15 ? DayInMonth(d, 1) : DayInMonth(d, 15);
    return IncDay(c, offset);
}

// ---- TWF_CustomDeadlinePeriod

TDateTime TWF_CustomDeadlinePeriod::CalcDate(TDateTime ADate) const
{
    TDateTime result = AddMonths(ADate, Months);
    // The month end is restored before weeks and days are added, so these count from the corrected
    // date. February 29, 2024 plus 1 month and 1 day goes to March 31 and then to April 1.
    if (IsLastDayOfMonth(ADate))
        result = LastDayOfMonth(result);
    return IncDay(result, 7 * qint64(Weeks) + Days);
}

QString TWF_CustomDeadlinePeriod::AsString() const
{
    if (Months == 0 && Weeks == 0 && Days == 0)
        return QStringLiteral("project start date");
    QStringList parts;
    if (Months != 0)
        parts << CountToText(Months, QStringLiteral("month"), QStringLiteral("months"));
    if (Weeks != 0)
        parts << CountToText(Weeks, QStringLiteral("week"), QStringLiteral("weeks"));
    if (Days != 0)
        parts << CountToText(Days, QStringLiteral("day"), QStringLiteral("days"));
    return parts.join(QLatin1Char(' ')) + QStringLiteral(" after project start date");
}

// ---- TWF_ProjectDeadline

void TWF_ProjectDeadline::Init(TWF_ProjectRecurrencyType ARecurrencyType)
{
    FDeadlineType = pdtNoDeadline;
    ForceDate.InitForDeadlineType(pdtNoDeadline, ARecurrencyType);
    CustomDeadlinePeriod.Init();
    MoveToBusinessDate = tddNone;
}

void TWF_ProjectDeadline::SetDeadlineType(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType)
{
    FDeadlineType = IntToProjectDeadlineType(ADeadlineType);
    // Only the kind follows the new type; a day or month already entered stays and is used again
    // if the kind is switched back.
    ForceDate.SetTypeForDeadlineType(FDeadlineType, ARecurrencyType);
}

QString TWF_ProjectDeadline::AsString(bool AShortFormat, TWF_ProjectRecurrencyType ARecurrencyType) const
{
    if (ARecurrencyType == prtCustomSchedule)
        return QStringLiteral("a custom schedule");
    if (FDeadlineType == pdtCustomDate) {
        const QString text = ForceDate.AsString(AShortFormat);
        return !text.isEmpty() && !AShortFormat ? QStringLiteral("the ") + text : text;
    }
    if (FDeadlineType == pdtCustomPeriodEnd)
        return CustomDeadlinePeriod.AsString();
    QString text = ProjectDeadlineTypeToStr(FDeadlineType, ARecurrencyType);
    // Lower-cases ASCII letters only, so the title reads well inside a sentence such as the one
    // GetProjectScheduleDescription builds.
    for (QChar &ch : text)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + ('a' - 'A'));
    return text;
}

bool TWF_ProjectDeadline::IsEqual(const TWF_ProjectDeadline &AOther) const
{
    if (FDeadlineType != AOther.FDeadlineType || MoveToBusinessDate != AOther.MoveToBusinessDate)
        return false;
    // The custom date and period count only for the types that use them, so leftovers from an
    // earlier type make no difference.
    if (FDeadlineType == pdtCustomDate)
        return ForceDate.IsEqual(AOther.ForceDate);
    if (FDeadlineType == pdtCustomPeriodEnd)
        return CustomDeadlinePeriod == AOther.CustomDeadlinePeriod;
    return true;
}

// ---- TWF_ProjectRecurrency

void TWF_ProjectRecurrency::Init()
{
    RecurrencyType = prtNonRecurrent;
    ForceDate.InitForRecurrencyType(prtNonRecurrent);
}

void TWF_ProjectRecurrency::InitFrom(TWF_ProjectRecurrencyType ARecurrencyType, const TWF_ProjectForceDate &AForceDate)
{
    RecurrencyType = ARecurrencyType;
    // The date is taken over with its own kind, which is not adjusted to the type as
    // SetRecurrencyType does. The caller has to pass a matching pair.
    ForceDate = AForceDate;
}

void TWF_ProjectRecurrency::SetRecurrencyType(TWF_ProjectRecurrencyType ARecurrencyType)
{
    RecurrencyType = ARecurrencyType;
    ForceDate.SetTypeForRecurrencyType(ARecurrencyType);
}

bool TWF_ProjectRecurrency::IsEqual(const TWF_ProjectRecurrency &AOther) const
{
    return RecurrencyType == AOther.RecurrencyType && ForceDate.IsEqual(AOther.ForceDate);
}

TDateTime TWF_ProjectRecurrency::GetNextStartDate(TDateTime AStartDate) const
{
    // The namespace is needed because the member of the same name hides the free function.
    return bcv::GetNextStartDate(ForceDate, RecurrencyType, AStartDate);
}

TDateTime TWF_ProjectRecurrency::GetNearbyStartDate(quint8 ADirection, bool AInclude, TDateTime ADate) const
{
    return ForceDate.GetNearbyStartDate(RecurrencyType, ADirection, AInclude, ADate);
}

TDateTime TWF_ProjectRecurrency::CalcDeadlineDate(const TWF_ProjectDeadline &ADeadline, TDateTime AStartDate) const
{
    if (AStartDate == 0)
        return 0;
    // This schedule has its own due dates, so the deadline's type and its weekend move are both
    // ignored.
    if (RecurrencyType == prtCustomSchedule)
        return CustomScheduleDeadline(AStartDate);
    const TDateTime start = AStartDate;
    // Evaluated only by the types that count back from the next start.
    const auto next = [&] { return GetNextStartDate(start); };
    TDateTime deadline = 0;
    const TWF_ProjectDeadlineType type = ADeadline.FDeadlineType;
    switch (type) {
    case 0:
        return 0;
    case 1:
        deadline = next();
        break;
    case 2:
    case 3:
        deadline = IncDay(next(), type == 2 ? -7 : -14);
        break;
    case 4:
    case 13:
    case 14:
    case 15:
    case 16: {
        static constexpr int kMonthsBefore[] = {1, 2, 3, 6, 9};
        // Type 4 takes the first entry, and types 13 to 16 take entries 1 to 4, so type 15 means 6
        // months before the next start.
        deadline = AddMonths(next(), -kMonthsBefore[type == 4 ? 0 : type - 12]);
        break;
    }
    case 5:
    case 6:
        deadline = IncDay(start, type == 5 ? 7 : 14);
        break;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
        static constexpr int kMonthsAfter[] = {1, 2, 3, 6, 9, 12};
        // Types 7 to 12 index the table from 0, so type 10 means 6 months after the start.
        deadline = AddMonths(start, kMonthsAfter[type - 7]);
        break;
    }
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        // Types 17 to 21 are 1 to 5 calendar days after the start; types 22 to 26 below are the
        // same counts in workdays.
        deadline = IncDay(start, type - 16);
        break;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
        deadline = AddWorkdays(type - 21, start);
        break;
    case pdtCustomDate:
        // The start itself may be the deadline, and a month of quarter counts from the start's own
        // month.
        deadline = ADeadline.ForceDate.GetNextDate(RecurrencyType, kSearchForward, true, true, start);
        break;
    case pdtCustomPeriodEnd:
        deadline = ADeadline.CustomDeadlinePeriod.CalcDate(start);
        break;
    case pdtPeriodStart:
        deadline = start;
        break;
    default:
        RaiseInvalidEnumerationValue(QStringLiteral("Invalid project deadline type value: "), type);
    }
    // Semi-monthly deadlines count from the nominal 15th, last day or 1st, not the shifted start; that
    // never moves a deadline before the start it was counted from.
    if (RecurrencyType == prtSemiMonthly15thAndLast || RecurrencyType == prtSemiMonthly1stAnd15th) {
        const TDateTime nominal = IncDay(deadline, -ForceDate.OffsetDays());
        // With an offset of 3 and a start on March 18, a deadline of March 25 becomes March 22. A
        // deadline on the start day would become March 15, before the start, and so stays on March
        // 18.
        deadline = nominal < start && deadline >= start ? start : nominal;
    }
    if (ADeadline.MoveToBusinessDate != tddNone) {
        const TDateTime moved = WeekendToWorkday(ADeadline.MoveToBusinessDate == tddForward, deadline);
        // A move back to Friday must not put the deadline before the period's start.
        deadline = moved >= start ? moved : WeekendToWorkday(true, deadline);
    }
    return deadline;
}

TDateTime TWF_ProjectRecurrency::CalcNextDeadlineDate(const TWF_ProjectDeadline &ADeadline, TDateTime AStartDate) const
{
    if (AStartDate == 0)
        return 0;
    // Without a next start the inner call returns 0, which CalcDeadlineDate passes on as no
    // deadline.
    return CalcDeadlineDate(ADeadline, GetNextStartDate(AStartDate));
}

TPeriodInstance TWF_ProjectRecurrency::GetPeriodInstance(const TWF_ProjectPeriod &APeriod, TDateTime ADate) const
{
    return GetProjectPeriodInstance(ForceDate, RecurrencyType, APeriod, ADate);
}

QString TWF_ProjectRecurrency::GetUpcomingDatesText(
    const TWF_ProjectDeadline &ADeadline, const Variant &AStartDate, int ACount) const
{
    if (AStartDate.IsNull())
        return QStringLiteral("N/A");
    switch (RecurrencyType) {
    case prtInvalid:
        return QStringLiteral("invalid recurrency schedule");
    case prtStopped:
        return QStringLiteral("stopped");
    case prtNonRecurrent:
        return QStringLiteral("occurs only once");
    default:
        break;
    }
    QStringList dates, deadlines;
    bool hasDeadline = false;
    // An empty start date becomes 0, so the loop adds a single "N/A" and stops.
    TDateTime current = AStartDate.IsEmpty() ? 0 : AStartDate.ToDouble();
    TDateTime next = 0;
    for (int i = 0; i < ACount; ++i) {
        next = GetNextStartDate(current);
        dates << (next == 0 ? QStringLiteral("N/A") : DateToYmdText(false, next));
        // Takes the current start, not the next one, because the method steps one period ahead
        // itself. This keeps each deadline paired with the start added above.
        const TDateTime deadline = CalcNextDeadlineDate(ADeadline, current);
        if (deadline != 0)
            hasDeadline = true;
        deadlines << (deadline == 0 ? QStringLiteral("N/A") : DateToYmdText(false, deadline));
        if (next == 0)
            break;
        current = next;
    }
    QStringList entries;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        // One flag covers the whole list, so either every entry shows a bracketed deadline or none
        // does.
        const QString entry
            = hasDeadline ? dates[i] + QStringLiteral(" [") + deadlines[i] + QLatin1Char(']') : dates[i];
        if (!entry.isEmpty())
            entries << entry;
    }
    QString result = entries.join(QStringLiteral(", "));
    // The dots say that the series goes on; they are left out if it ended or if ACount allowed no
    // step.
    if (next != 0 && !result.isEmpty())
        result += QStringLiteral(", ...");
    return result;
}

// ---- Free calculations

TDateTime GetNextStartDate(
    const TWF_ProjectForceDate &AForceStartDate, TWF_ProjectRecurrencyType ARecurrencyType, TDateTime AStartDate)
{
    // The range is checked before the zero date, so an unknown type raises even without a date.
    if (ARecurrencyType < prtInvalid || ARecurrencyType > prtSemiMonthly1stAnd15th)
        RaiseInvalidEnumerationValue(QStringLiteral("Invalid project recurrency type value: "), ARecurrencyType);
    if (AStartDate == 0 || ARecurrencyType <= prtNonRecurrent)
        return 0;
    const TDateTime start = AStartDate;
    switch (ARecurrencyType) {
    case prtWeekly:
        return IncDay(start, 7);
    case prtBiWeekly:
        return IncDay(start, 14);
    case prtEvery3rdWeek:
        return IncDay(start, 21);
    case prtEvery4thWeek:
        return IncDay(start, 28);
    case prtMonthly:
        return KeepMonthEndState(start, 1);
    case prtQuarterly:
        return KeepMonthEndState(start, 3);
    case prtSemiYearly:
        return KeepMonthEndState(start, 6);
    case prtYearly:
        return KeepMonthEndState(start, 12);
    case prtEvery2Years:
        return KeepMonthEndState(start, 24);
    case prtSemiMonthly15thAndLast: {
        const int offset = AForceStartDate.OffsetDays();
        const TDateTime nominal = IncDay(start, -offset);
        const TDateTime next
            = IsLastDayOfMonth(nominal) ? Midnight(DayOf(nominal).addDays(15)) : LastDayOfMonth(nominal);
        return IncDay(next, offset);
    }
    case prtSemiMonthly1stAnd15th: {
        const int offset = AForceStartDate.OffsetDays();
        const TDateTime nominal = IncDay(start, -offset);
        const QDate day = DayOf(nominal);
        const TDateTime next
            = day.day() < 15 ? DayInMonth(nominal, 15) : Midnight(QDate(day.year(), day.month(), 1).addMonths(1));
        return IncDay(next, offset);
    }
    case prtCustomSchedule: {
        const QDate day = DayOf(start);
        const int month = day.month();
        if (month <= 3)
            return Midnight(QDate(day.year(), 4, 1));
        if (month <= 5)
            return Midnight(QDate(day.year(), 6, 1));
        if (month <= 8)
            return Midnight(QDate(day.year(), 9, 1));
        // Starts from September on lead to January 1 of the next year.
        return Midnight(QDate(day.year() + 1, 1, 1));
    }
    default:
        return 0;
    }
}

TPeriodInstance GetProjectPeriodInstance(const TWF_ProjectForceDate &AForceStartDate,
    TWF_ProjectRecurrencyType ARecurrencyType, const TWF_ProjectPeriod &APeriod, TDateTime ADate)
{
    if (ADate == 0 || ARecurrencyType <= 0 || APeriod.PeriodType != pptRelative)
        return TPeriodInstance::Create();
    const int n = APeriod.IncrementValue;
    bool hasQuarter = true, hasMonth = false, hasWeek = false;
    TDateTime moved = ADate;
    switch (ARecurrencyType) {
    case prtWeekly:
    case prtBiWeekly:
    case prtSemiMonthly15thAndLast:
    case prtEvery3rdWeek:
    case prtEvery4thWeek:
    case prtSemiMonthly1stAnd15th:
        // The shift is undone first because it can cross a month: a start on March 2 with an
        // offset of 2 stands for February 29 in 2024 and belongs to February.
        if (ARecurrencyType == prtSemiMonthly15thAndLast || ARecurrencyType == prtSemiMonthly1stAnd15th)
            moved = IncDay(moved, -AForceStartDate.OffsetDays());
        moved = IncDay(moved, 7 * qint64(n));
        hasMonth = hasWeek = true;
        break;
    case prtMonthly:
        moved = AddMonths(moved, n);
        hasMonth = true;
        break;
    case prtQuarterly:
    case prtSemiYearly:
        moved = AddMonths(moved, 3 * n);
        break;
    case prtYearly:
        moved = AddMonths(moved, 12 * n);
        hasQuarter = false;
        break;
    case prtCustomSchedule:
        moved = AddMonths(moved, 12 * n);
        break;
    case prtEvery2Years:
        moved = AddMonths(moved, 24 * n);
        hasQuarter = false;
        break;
    default:
        return TPeriodInstance::Create();
    }
    const QDate day = DayOf(moved);
    // Parts that do not apply are passed as 0. May gives quarter (5 - 1) / 3 + 1 = 2, and weeks
    // are blocks of seven days from the 1st, so days 29 to 31 fall in week 5.
    return TPeriodInstance::Create(day.year(), hasQuarter ? (day.month() - 1) / 3 + 1 : 0, hasMonth ? day.month() : 0,
        hasWeek ? (day.day() - 1) / 7 + 1 : 0);
}

QString GetProjectScheduleDescription(TWF_RecurrencyCopyRules ACopyRules, const TWF_ProjectDeadline &ADeadline,
    TWF_ProjectRecurrencyType ARecurrencyType, bool AIsNew)
{
    const QString prefix = AIsNew ? QStringLiteral("This will be a") : QStringLiteral("This is the");
    QStringList sentences;
    // The custom schedule counts as having a deadline whatever the type, as CalcDeadlineDate gives
    // it one without looking at the type.
    if (ADeadline.FDeadlineType > 0 || ARecurrencyType == prtCustomSchedule)
        sentences << prefix + QStringLiteral(" project with the automatic deadline of ")
                + ADeadline.AsString(false, ARecurrencyType) + QLatin1Char('.');
    else
        sentences << prefix + QStringLiteral(" project without an automatic deadline.");
    if (ADeadline.MoveToBusinessDate != tddNone)
        sentences << QStringLiteral("If project due date falls on Saturday or Sunday, the deadline will be moved to ")
                + WeekendTransferDirectionToStr(ADeadline.MoveToBusinessDate) + QLatin1Char('.');
    if (ACopyRules >= 0)
        sentences << QStringLiteral("Tasks owners and instructions will be initialized from the ")
                + RecurrencyCopyRulesToStr(ACopyRules) + QLatin1Char('.');
    return sentences.join(QLatin1Char(' '));
}

} // namespace bcv
