/*
 * Translates recurrences between the stored JSON form, the scheduler's TRecurrenceInfo and the
 * names used by the service. FPattern and FRange stand in the middle: FromJsonString or
 * FromSchedulerEvent fills them, and ToSchedulerEvent or ToJson reads them out. FEnabled tells
 * whether they hold a recurrence at all. The static helpers run both halves on a temporary object.
 * The renaming functions at the end work on JSON alone and do not check the recurrence.
 */
#include "calendar/ClassOffice365Recurrence.h"

#include "calendar/CalendarTime.h"
#include "foundation/core/Exception.h"
#include "foundation/text/LibWinToIanaMap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <array>
#include <cmath>

namespace bcv {

namespace {
// In these tables the position of a name is the value of its enumeration, since the code casts
// between the two. Their order must follow the enumerations.
constexpr std::array<const char *, 6> PatternTypeNames
    = {"Daily", "Weekly", "AbsoluteMonthly", "RelativeMonthly", "AbsoluteYearly", "RelativeYearly"};
constexpr std::array<const char *, 7> DayNames
    = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<const char *, 3> RangeTypeNames = {"EndDate", "NoEnd", "Numbered"};
constexpr std::array<const char *, 5> WeekIndexNames = {"First", "Second", "Third", "Fourth", "Last"};
// Sunday is bit 0 and Saturday bit 6, so Monday to Friday are bits 1 to 5: 2 + 4 + 8 + 16 + 32 =
// 62 = 0x3E.
constexpr TDaysOfWeek MondayToFriday = 0x3E;

// The comparison is exact, including case, so names from the service must be capitalised first. An
// unknown name throws, with APrefix saying what kind it was.
template<size_t N> int IndexOfName(const std::array<const char *, N> &ANames, const QString &AName, const char *APrefix)
{
    for (size_t i = 0; i < N; ++i)
        if (AName == QLatin1String(ANames[i]))
            return int(i);
    throw Exception(QLatin1String(APrefix) + AName);
}

// A value outside the table gives an empty string instead of an exception.
template<size_t N> QString NameOf(const std::array<const char *, N> &ANames, int AValue)
{
    return AValue >= 0 && size_t(AValue) < N ? QLatin1String(ANames[AValue]) : QString();
}

// A missing member throws, which is how an incomplete recurrence is found invalid. A null passes
// as an empty string.
QString Member(const QJsonObject &AObject, const char *AName)
{
    const QJsonValue value = AObject.value(QLatin1String(AName));
    if (value.isUndefined())
        throw Exception(QStringLiteral("The recurrence has no \"%1\" member.").arg(QLatin1String(AName)));
    // Numbers are turned into text, so 2 and "2" read the same.
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

// Text that is no number gives 0 rather than an error.
int WholeNumber(const QString &AText)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    return ok ? value : 0;
}

// Reads the parts at fixed positions and ignores what follows the tenth character. Text without
// digits there gives 0, meaning no date. Parts of zero are raised to 1, so "0000-00-00" becomes 1
// January of year 1, while an impossible date such as "2024-02-30" throws.
TDateTime ReadDate(const QString &AText)
{
    bool okYear = false, okMonth = false, okDay = false;
    int year = AText.mid(0, 4).toInt(&okYear);
    int month = AText.mid(5, 2).toInt(&okMonth);
    int day = AText.mid(8, 2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return 0;
    const QDate date(qMax(year, 1), qMax(month, 1), qMax(day, 1));
    if (!date.isValid())
        throw Exception(QStringLiteral("Invalid argument to date encode"));
    return QDateToDateTime(date);
}

QString DateText(TDateTime AValue)
{
    return DateTimeToQDate(AValue).toString(QStringLiteral("yyyy-MM-dd"));
}

int DayNumberOf(TWeekIndex AIndex)
{
    // The scheduler counts the last such day of a month as -1.
    return AIndex == TWeekIndex::Last ? -1 : int(AIndex) + 1;
}

// The reverse of DayNumberOf, which also accepts 5 for the last one: 3 gives Third, 5 and -1 both
// give Last, and 0 throws.
TWeekIndex IndexOfDayNumber(int ADayNumber)
{
    if (ADayNumber >= 1 && ADayNumber <= 4)
        return TWeekIndex(ADayNumber - 1);
    if (ADayNumber == 5 || ADayNumber == -1)
        return TWeekIndex::Last;
    throw Exception(QStringLiteral("Invalid Day Number: %1").arg(ADayNumber));
}

// Reduces a set of days to the single day type the scheduler knows. A set it has no type for, such
// as Monday with Wednesday (0x0A), throws.
TDayType DayTypeOf(TDaysOfWeek ADays)
{
    if (ADays == 0)
        return TDayType::dtDay;
    if (ADays == MondayToFriday)
        return TDayType::dtWeekDay;
    // Besides the full week, the six-day sets without Saturday (0x3F) and without Sunday (0x7E)
    // count as every day.
    if (ADays == 0x3F || ADays == 0x7E || ADays == 0x7F)
        return TDayType::dtEveryDay;
    if (ADays == 0x41)
        return TDayType::dtWeekEndDay;
    // Relies on the day types running from Sunday to Saturday without a gap: Tuesday, 0x04, is day
    // 2 and gives dtSunday + 2.
    for (int day = 0; day < 7; ++day)
        if (ADays == WeekDayBit(day))
            return TDayType(int(TDayType::dtSunday) + day);
    throw Exception(QStringLiteral("Invalid parameter DaysOfWeek"));
}

// Only a single day can be turned back into a set; every other day type throws.
TDaysOfWeek DaysOfDayType(TDayType AType)
{
    if (AType >= TDayType::dtSunday && AType <= TDayType::dtSaturday)
        return WeekDayBit(int(AType) - int(TDayType::dtSunday));
    throw Exception(QStringLiteral("Can't transform DayType %1 to office365 DaysOfWeek").arg(int(AType)));
}
} // namespace

void TOffice365Recurrence::Clear()
{
    FEnabled = false;
    FPattern = TRecurrencePattern();
    FPattern.Interval = 1;
    FPattern.FirstDayOfWeek = TDayOfWeek::Monday;
    FRange = TRecurrenceRange();
    FRange.RangeType = TRecurrenceRangeType::NoEnd;
    FRange.NumberOfOccurrences = 1;
}

// Empty text, "null", and JSON without both Pattern and Range objects leave the recurrence
// disabled without an error. Once both are there, a missing member, an unknown name or an
// impossible date throws.
void TOffice365Recurrence::FromJsonString(const QString &AJsonString)
{
    Clear();
    if (AJsonString.isEmpty() || AJsonString == QLatin1String("null"))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(AJsonString.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject top = document.object();
    if (!top.value(QLatin1String("Pattern")).isObject() || !top.value(QLatin1String("Range")).isObject())
        return;
    // Set before the members are read, so after an exception the object is only partly filled and
    // must be discarded, as IsValidJsonString does.
    FEnabled = true;
    const QJsonObject pattern = top.value(QLatin1String("Pattern")).toObject();
    const QJsonObject range = top.value(QLatin1String("Range")).toObject();
    FPattern.PatternType
        = TRecurrencePatternType(IndexOfName(PatternTypeNames, Member(pattern, "Type"), "Unknown pattern type: "));
    FPattern.Interval = WholeNumber(Member(pattern, "Interval"));
    FPattern.DayOfMonth = WholeNumber(Member(pattern, "DayOfMonth"));
    FPattern.Month = WholeNumber(Member(pattern, "Month"));
    FPattern.DaysOfWeek = 0;
    // Unlike the members read through Member, the days may be missing; the set is then empty.
    const QJsonValue days = pattern.value(QLatin1String("DaysOfWeek"));
    if (days.isArray())
        for (const QJsonValue &day : days.toArray())
            FPattern.DaysOfWeek |= WeekDayBit(IndexOfName(DayNames, day.toString(), "Unknown day of week: "));
    FPattern.FirstDayOfWeek
        = TDayOfWeek(IndexOfName(DayNames, Member(pattern, "FirstDayOfWeek"), "Unknown day of week: "));
    FPattern.Index = TWeekIndex(IndexOfName(WeekIndexNames, Member(pattern, "Index"), "Unknown week index: "));
    FRange.RangeType = TRecurrenceRangeType(IndexOfName(RangeTypeNames, Member(range, "Type"), "Unknown range type: "));
    FRange.StartDate = ReadDate(Member(range, "StartDate"));
    FRange.EndDate = ReadDate(Member(range, "EndDate"));
    FRange.RecurrenceTimeZone = range.value(QLatin1String("RecurrenceTimeZone")).toString();
    FRange.NumberOfOccurrences = WholeNumber(Member(range, "NumberOfOccurrences"));
}

// Writes every member that FromJsonString insists on, even those the pattern type does not use,
// and numbers as text, so the result can be read back. RecurrenceTimeZone is left out, so a caller
// that needs it must add it.
std::optional<QJsonObject> TOffice365Recurrence::ToJson() const
{
    if (!FEnabled)
        return std::nullopt;
    QJsonArray days;
    for (int day = 0; day < 7; ++day)
        if (FPattern.DaysOfWeek & WeekDayBit(day))
            days.append(QLatin1String(DayNames[day]));
    const QJsonObject pattern {{QStringLiteral("Type"), NameOf(PatternTypeNames, int(FPattern.PatternType))},
        {QStringLiteral("Interval"), QString::number(FPattern.Interval)},
        {QStringLiteral("DayOfMonth"), QString::number(FPattern.DayOfMonth)},
        {QStringLiteral("Month"), QString::number(FPattern.Month)}, {QStringLiteral("DaysOfWeek"), days},
        {QStringLiteral("FirstDayOfWeek"), NameOf(DayNames, int(FPattern.FirstDayOfWeek))},
        {QStringLiteral("Index"), NameOf(WeekIndexNames, int(FPattern.Index))}};
    const QJsonObject range {{QStringLiteral("Type"), NameOf(RangeTypeNames, int(FRange.RangeType))},
        {QStringLiteral("StartDate"), DateText(FRange.StartDate)},
        {QStringLiteral("EndDate"), DateText(FRange.EndDate)},
        {QStringLiteral("NumberOfOccurrences"), QString::number(FRange.NumberOfOccurrences)}};
    return QJsonObject {{QStringLiteral("Pattern"), pattern}, {QStringLiteral("Range"), range}};
}

QString TOffice365Recurrence::ToJsonString() const
{
    const auto json = ToJson();
    return json ? QString::fromUtf8(QJsonDocument(*json).toJson(QJsonDocument::Compact)) : QString();
}

// AEvent.Start must already be set: the start of the recurrence, the yearly day and month and the
// time of day of the end are all taken from it.
void TOffice365Recurrence::ToSchedulerEvent(TSchedulerEvent &AEvent) const
{
    TRecurrenceInfo &info = AEvent.RecurrenceInfo;
    info.Start = AEvent.Start;
    const QDate start = DateTimeToQDate(AEvent.Start);
    switch (FPattern.PatternType) {
    case TRecurrencePatternType::Daily:
        info.DayType = TDayType::dtEveryDay;
        info.Periodicity = FPattern.Interval;
        info.Recurrence = TRecurrenceType::rtDaily;
        break;
    case TRecurrencePatternType::Weekly:
        info.OccurDays = FPattern.DaysOfWeek;
        info.Periodicity = FPattern.Interval;
        info.Recurrence = TRecurrenceType::rtWeekly;
        break;
    case TRecurrencePatternType::AbsoluteMonthly:
        info.DayNumber = FPattern.DayOfMonth;
        info.DayType = TDayType::dtDay;
        info.Periodicity = FPattern.Interval;
        info.Recurrence = TRecurrenceType::rtMonthly;
        break;
    case TRecurrencePatternType::RelativeMonthly:
        // With Index Second, Tuesday alone in the set and an interval of 1, this gives day number
        // 2 of type Tuesday: the second Tuesday of every month.
        info.DayNumber = DayNumberOf(FPattern.Index);
        info.DayType = DayTypeOf(FPattern.DaysOfWeek);
        info.Periodicity = FPattern.Interval;
        info.Recurrence = TRecurrenceType::rtMonthly;
        break;
    case TRecurrencePatternType::AbsoluteYearly:
        // Day and month come from the event's start, not from the pattern. For yearly recurrences
        // Periodicity holds the month and YearPeriodicity the interval: a start on 14 March
        // repeated each year gives 14, 3 and 1.
        info.DayNumber = start.day();
        info.DayType = TDayType::dtDay;
        info.Periodicity = start.month();
        info.YearPeriodicity = FPattern.Interval;
        info.Recurrence = TRecurrenceType::rtYearly;
        break;
    case TRecurrencePatternType::RelativeYearly:
        info.DayNumber = DayNumberOf(FPattern.Index);
        info.DayType = DayTypeOf(FPattern.DaysOfWeek);
        info.Periodicity = start.month();
        info.YearPeriodicity = FPattern.Interval;
        info.Recurrence = TRecurrenceType::rtYearly;
        break;
    }
    switch (FRange.RangeType) {
    case TRecurrenceRangeType::EndDate:
        // EndDate is a bare date, so the start's time of day is added; otherwise an occurrence on
        // the last day would fall after the end. A start of 45290.375 (09:00) and an end date of
        // 45300 give 45300.375.
        info.Finish = FRange.EndDate + (AEvent.Start - std::floor(AEvent.Start));
        // Count tells the three kinds of end apart: 0 for an end date, -1 for no end, and
        // otherwise the number of occurrences.
        info.Count = 0;
        break;
    case TRecurrenceRangeType::NoEnd:
        info.Finish = 0;
        info.Count = -1;
        break;
    case TRecurrenceRangeType::Numbered:
        info.Finish = 0;
        info.Count = FRange.NumberOfOccurrences;
        break;
    }
}

// Only a series event yields a recurrence; for any other the object is just disabled. Monthly and
// yearly rules whose day number or day type has no counterpart throw.
void TOffice365Recurrence::FromSchedulerEvent(const TSchedulerEvent &AEvent)
{
    if (AEvent.EventType != TSchedulerEventType::etPattern) {
        FEnabled = false;
        return;
    }
    FEnabled = true;
    const TRecurrenceInfo &info = AEvent.RecurrenceInfo;
    switch (info.Recurrence) {
    case TRecurrenceType::rtDaily:
        // The pattern types have no daily form limited to working days, so it becomes a weekly one
        // on Monday to Friday. Read back, it is therefore a weekly recurrence.
        if (info.DayType == TDayType::dtWeekDay) {
            FPattern.PatternType = TRecurrencePatternType::Weekly;
            FPattern.DaysOfWeek = MondayToFriday;
        } else {
            FPattern.PatternType = TRecurrencePatternType::Daily;
        }
        FPattern.Interval = info.Periodicity;
        break;
    case TRecurrenceType::rtWeekly:
        FPattern.PatternType = TRecurrencePatternType::Weekly;
        FPattern.DaysOfWeek = info.OccurDays;
        FPattern.Interval = info.Periodicity;
        break;
    case TRecurrenceType::rtMonthly:
        if (info.DayType == TDayType::dtDay) {
            FPattern.PatternType = TRecurrencePatternType::AbsoluteMonthly;
            FPattern.DayOfMonth = info.DayNumber;
        } else {
            FPattern.PatternType = TRecurrencePatternType::RelativeMonthly;
            FPattern.Index = IndexOfDayNumber(info.DayNumber);
            FPattern.DaysOfWeek = DaysOfDayType(info.DayType);
        }
        FPattern.Interval = info.Periodicity;
        break;
    case TRecurrenceType::rtYearly:
        if (info.DayType == TDayType::dtDay) {
            FPattern.PatternType = TRecurrencePatternType::AbsoluteYearly;
        } else {
            FPattern.PatternType = TRecurrencePatternType::RelativeYearly;
            FPattern.Index = IndexOfDayNumber(info.DayNumber);
            FPattern.DaysOfWeek = DaysOfDayType(info.DayType);
        }
        // The interval in years; Periodicity holds the month here.
        FPattern.Interval = info.YearPeriodicity;
        break;
    }
    const QTimeZone zone = WinToIanaMap::TryTransformLocalToIana(CalendarTimeZone(AEvent.StartTimeZone));
    const QString windows = WinToIanaMap::IanaTzNameToWindowsTzName(QString::fromLatin1(zone.id()));
    FRange.RecurrenceTimeZone = windows.isEmpty() ? QStringLiteral("UTC") : windows;
    // Still carries the time of day, as does EndDate below; DateText drops it when the JSON is
    // written.
    FRange.StartDate = AEvent.Start;
    // A number of occurrences takes precedence over an end date. With neither, the series is
    // endless.
    if (info.Count >= 1) {
        FRange.RangeType = TRecurrenceRangeType::Numbered;
        FRange.NumberOfOccurrences = info.Count;
    } else if (info.Finish <= 0) {
        FRange.RangeType = TRecurrenceRangeType::NoEnd;
    } else {
        FRange.RangeType = TRecurrenceRangeType::EndDate;
        FRange.EndDate = info.Finish;
    }
}

// Sets the event's type as well: a series if the text holds a recurrence, etNone if not. Text that
// cannot be parsed throws before the event is touched.
void TOffice365Recurrence::ToSchedulerEventFromJsonString(const QString &AJsonString, TSchedulerEvent &AEvent)
{
    TOffice365Recurrence recurrence;
    recurrence.FromJsonString(AJsonString);
    if (recurrence.Enabled()) {
        AEvent.EventType = TSchedulerEventType::etPattern;
        recurrence.ToSchedulerEvent(AEvent);
    } else {
        AEvent.EventType = TSchedulerEventType::etNone;
    }
}

// An event that is not a series gives an empty string.
QString TOffice365Recurrence::FromSchedulerEventAsJsonString(const TSchedulerEvent &AEvent)
{
    TOffice365Recurrence recurrence;
    recurrence.FromSchedulerEvent(AEvent);
    return recurrence.ToJsonString();
}

std::optional<QJsonObject> TOffice365Recurrence::FromSchedulerEventAsJson(const TSchedulerEvent &AEvent)
{
    TOffice365Recurrence recurrence;
    recurrence.FromSchedulerEvent(AEvent);
    return recurrence.ToJson();
}

// Empty text and "null" are not valid either, since they leave the recurrence disabled. Only the
// parsing is tried, not the conversion into a scheduler event.
bool TOffice365Recurrence::IsValidJsonString(const QString &AJsonString)
{
    TOffice365Recurrence recurrence;
    try {
        recurrence.FromJsonString(AJsonString);
    } catch (const Exception &) {
        return false;
    }
    return recurrence.Enabled();
}

namespace {
/// The members of the stored form whose values are names of an enumeration, and those that are numbers.
const QStringList EnumMembers = {QStringLiteral("Type"), QStringLiteral("FirstDayOfWeek"), QStringLiteral("Index")};
const QStringList NumberMembers = {QStringLiteral("Interval"), QStringLiteral("DayOfMonth"), QStringLiteral("Month"),
    QStringLiteral("NumberOfOccurrences")};

// Changes the first letter only, which is the whole difference between the two spellings:
// "AbsoluteMonthly" and "absoluteMonthly".
QString LowerFirst(const QString &AText)
{
    return AText.isEmpty() ? AText : AText.left(1).toLower() + AText.mid(1);
}

QString UpperFirst(const QString &AText)
{
    return AText.isEmpty() ? AText : AText.left(1).toUpper() + AText.mid(1);
}

// Walks the object and its nested objects in either direction. Values that belong to none of the
// known kinds, such as dates and zone names, pass through unchanged.
QJsonObject Rename(const QJsonObject &AObject, bool AToGraph)
{
    QJsonObject out;
    for (auto it = AObject.begin(); it != AObject.end(); ++it) {
        // The capitalised spelling is used for the lookups in both directions, because the member
        // lists above are written that way.
        const QString stored = AToGraph ? it.key() : UpperFirst(it.key());
        const QString name = AToGraph ? LowerFirst(it.key()) : stored;
        QJsonValue value = it.value();
        if (value.isObject()) {
            value = Rename(value.toObject(), AToGraph);
        } else if (stored == QLatin1String("DaysOfWeek") && value.isArray()) {
            QJsonArray days;
            for (const QJsonValue &day : value.toArray())
                days.append(AToGraph ? LowerFirst(day.toString()) : UpperFirst(day.toString()));
            value = days;
        } else if (EnumMembers.contains(stored) && value.isString()) {
            value = AToGraph ? LowerFirst(value.toString()) : UpperFirst(value.toString());
        } else if (NumberMembers.contains(stored)) {
            // Stored numbers are text and the service's are real numbers, so "2" becomes 2 one way
            // and 2 becomes "2" the other.
            value
                = AToGraph ? QJsonValue(WholeNumber(value.toString())) : QJsonValue(QString::number(value.toInteger()));
        }
        out.insert(name, value);
    }
    return out;
}
} // namespace

// For example, {"Type":"Weekly","Interval":"2"} becomes {"type":"weekly","interval":2}.
QJsonObject GraphNamesFromStored(const QJsonObject &AStored)
{
    return Rename(AStored, true);
}

// The service's zone of the range is kept under the name RecurrenceTimeZone, where FromJsonString
// looks for it.
QJsonObject StoredNamesFromGraph(const QJsonObject &AGraph)
{
    return Rename(AGraph, false);
}

} // namespace bcv
