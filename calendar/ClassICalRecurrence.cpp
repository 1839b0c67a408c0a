/*
 * Converts recurrence rules between three forms: iCalendar text, a TICalRecurrence object and the
 * RecurrenceInfo of a scheduler event. Text is split into lines by TICalRecurrenceParser, which
 * fills the rule, its exclusion rule and its date lists; ToSchedulerEvent then maps these onto the
 * event and creates occurrences in its storage. The way back runs from FromSchedulerEvent through
 * RecurrenceToStrings to text or JSON. UNTIL is held in UTC for timed events and converted through
 * the event's start zone at the scheduler boundary. Malformed parts of a text go to OnParseError
 * and parsing continues, while a rule the scheduler cannot express throws "Not supported".
 */
#include "calendar/ClassICalRecurrence.h"

#include "calendar/CalendarTime.h"
#include "foundation/core/Exception.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <cmath>

namespace bcv {

namespace {
// Indexed by the numeric value of TRecurrencePeriodUnit, both when writing and when parsing FREQ,
// so the order here must match that enum.
const char *const FrequencyNames[] = {"SECONDLY", "MINUTELY", "HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
// The position is the WeekDay number used throughout: 0 is Sunday, 6 is Saturday.
const char *const WeekDayNames[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Matches exactly, so the text must already be upper case; ParseRecurrence sees to that. Returns
// -1 for anything else.
int WeekDayIndex(QStringView AText)
{
    for (int i = 0; i < 7; ++i)
        if (AText == QLatin1String(WeekDayNames[i]))
            return i;
    return -1;
}

// AValue is written only on success, so a field passed in keeps its earlier value when the text is
// malformed. Signs are accepted, which the position in "-1FR" needs.
bool ReadInteger(const QString &AText, int &AValue)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (ok)
        AValue = value;
    return ok;
}

QString NotSupported()
{
    return QStringLiteral("Not supported");
}

// Relies on the seven weekday values of TDayType being consecutive from dtSunday in the order of
// WeekDayNames: 1 gives dtSunday + 1, Monday.
TDayType DayTypeOfWeekDay(int AWeekDay)
{
    return static_cast<TDayType>(static_cast<int>(TDayType::dtSunday) + AWeekDay);
}

// Holds only while no other kind of day is placed after dtSunday in TDayType, apart from the
// weekdays themselves.
bool IsWeekDayType(TDayType AType)
{
    return static_cast<int>(AType) >= static_cast<int>(TDayType::dtSunday);
}

// Builds the line from parts that each end in ";". A monthly rule with Interval 1 and the day {2,
// 1} becomes "RRULE:FREQ=MONTHLY;INTERVAL=1;BYDAY=2MO". A disabled rule adds no line, and zero or
// empty fields are left out.
void RuleToLine(const QString &AName, const TICalRecurrence &ARule, QStringList &ALines)
{
    if (!ARule.Enabled)
        return;
    QString line = AName + QStringLiteral(":FREQ=")
        + QLatin1String(FrequencyNames[static_cast<int>(ARule.RecurrencePeriodUnit)]) + QLatin1Char(';');
    if (ARule.UntilDate > 0)
        line += QStringLiteral("UNTIL=") + TICalDateTime::ToICalDateTime(ARule.UntilDate, true) + QLatin1Char(';');
    if (ARule.Count > 0)
        line += QStringLiteral("COUNT=%1;").arg(ARule.Count);
    if (ARule.Interval > 0)
        line += QStringLiteral("INTERVAL=%1;").arg(ARule.Interval);
    // Weekly and daily days carry no position; a monthly or yearly day keeps its position ("2MO",
    // "-1FR"), without which it would mean every such weekday of the month.
    const bool positioned = ARule.RecurrencePeriodUnit == TRecurrencePeriodUnit::rfMonthly
        || ARule.RecurrencePeriodUnit == TRecurrencePeriodUnit::rfYearly;
    const auto numbers = [](const QList<int> &AList) {
        QStringList items;
        for (int n : AList)
            items.append(QString::number(n));
        return items.join(QLatin1Char(','));
    };
    if (!ARule.ByDay.isEmpty()) {
        QStringList items;
        for (const TRecurrDay &day : ARule.ByDay) {
            // In a daily or weekly rule Num 1 counts as no position, so {1, 1} is written "MO"; in
            // a monthly or yearly rule the same day is written "1MO".
            const bool withNum = positioned ? day.Num != 0 : day.Num > 1;
            items.append((withNum ? QString::number(day.Num) : QString())
                + QLatin1String(WeekDayNames[std::clamp(day.WeekDay, 0, 6)]));
        }
        line += QStringLiteral("BYDAY=") + items.join(QLatin1Char(',')) + QLatin1Char(';');
    }
    if (!ARule.ByWeekNo.isEmpty())
        line += QStringLiteral("BYWEEKNO=") + numbers(ARule.ByWeekNo) + QLatin1Char(';');
    if (!ARule.ByMonthDay.isEmpty())
        line += QStringLiteral("BYMONTHDAY=") + numbers(ARule.ByMonthDay) + QLatin1Char(';');
    if (!ARule.ByMonth.isEmpty())
        line += QStringLiteral("BYMONTH=") + numbers(ARule.ByMonth) + QLatin1Char(';');
    if (!ARule.ByYearDay.isEmpty())
        line += QStringLiteral("BYYEARDAY=") + numbers(ARule.ByYearDay) + QLatin1Char(';');
    // Removes the separator left behind by the last part.
    while (line.endsWith(QLatin1Char(';')))
        line.chop(1);
    ALines.append(line);
}

// One line has one parameter for all its dates, and it is taken from the first. The dates of a
// list must therefore share type and zone; for the later ones only the date text is used.
void DatesToLine(const QString &AName, const QList<TICalDateTime> &ADates, QStringList &ALines)
{
    if (ADates.isEmpty())
        return;
    QString option, date;
    ADates.first().ToICalValue(option, date);
    QString line = AName + (option.isEmpty() ? QString() : QLatin1Char(';') + option) + QLatin1Char(':') + date;
    for (qsizetype i = 1; i < ADates.size(); ++i) {
        ADates.at(i).ToICalValue(option, date);
        line += QLatin1Char(',') + date;
    }
    ALines.append(line);
}
} // namespace

// -- TICalRecurrence

TICalRecurrence &TICalRecurrence::ExRule()
{
    // Created on first use and owned by this rule, so even asking for it allocates an empty one.
    if (!FExRule)
        FExRule = std::make_unique<TICalRecurrence>();
    return *FExRule;
}

// No OnParseError is set on this parser, so unreadable parts are skipped silently and the rule
// keeps what could be read.
void TICalRecurrence::ParseICalRecurrence(const QString &AText)
{
    TICalRecurrenceParser parser;
    parser.ParseRecurrence(*this, AText);
}

// Reads AllDay, Start and StartTimeZone of the event, so these must be set before the call.
// RecurrenceInfo is overwritten.
void TICalRecurrence::ToSchedulerEvent(TSchedulerEvent &AEvent)
{
    TRecurrenceInfo &info = AEvent.RecurrenceInfo;
    info.OccurDays = 0;
    // Count encodes how the series ends: -1 for no end, 0 for an end at Finish, a positive number
    // for that many occurrences. COUNT=10 gives 10, UNTIL alone gives 0, neither gives -1.
    info.Count = UntilDate < 1 && Count < 1 ? -1 : std::max(0, Count);
    info.Start = AEvent.Start;
    info.Finish = UntilDate;
    // UNTIL of a timed event is in UTC while Finish is wall-clock time of the event's zone. An
    // all-day event has no time to shift, so its date is kept.
    if (!AEvent.AllDay && Count < 1 && UntilDate != 0)
        info.Finish = UtcToZoneTime(UntilDate, CalendarTimeZone(AEvent.StartTimeZone));
    const int periodicity = Interval > 0 ? Interval : 1;
    // Rounded first, because a start stored a fraction of a second before midnight would otherwise
    // give the previous day.
    const QDate start = DateTimeToQDate(RoundToSecond(AEvent.Start));
    switch (RecurrencePeriodUnit) {
    case TRecurrencePeriodUnit::rfDaily:
    case TRecurrencePeriodUnit::rfWeekly:
        info.Recurrence = RecurrencePeriodUnit == TRecurrencePeriodUnit::rfDaily ? TRecurrenceType::rtDaily
                                                                                 : TRecurrenceType::rtWeekly;
        info.DayType = TDayType::dtEveryDay;
        info.Periodicity = periodicity;
        for (const TRecurrDay &day : ByDay) {
            // A position such as "2MO" has no counterpart in a daily or weekly pattern. Lines
            // written by RuleToLine from this model pass, since Num 1 is dropped there.
            if (day.Num != 0)
                throw Exception(NotSupported());
            info.OccurDays |= WeekDayBit(day.WeekDay);
        }
        // A weekly rule without BYDAY repeats on the weekday of the start.
        if (!info.OccurDays && RecurrencePeriodUnit == TRecurrencePeriodUnit::rfWeekly)
            info.OccurDays = WeekDayBit(WeekDayOf(start));
        break;
    case TRecurrencePeriodUnit::rfMonthly:
    case TRecurrencePeriodUnit::rfYearly: {
        const bool monthly = RecurrencePeriodUnit == TRecurrencePeriodUnit::rfMonthly;
        info.Recurrence = monthly ? TRecurrenceType::rtMonthly : TRecurrenceType::rtYearly;
        // The model holds a single day type and number, so a list like "1MO,3MO" cannot be
        // expressed.
        if (ByDay.size() > 1)
            throw Exception(NotSupported());
        if (ByDay.size() == 1) {
            // BYDAY=-1FR gives the day type Friday and DayNumber -1. Without BYDAY, the day comes
            // from a single BYMONTHDAY or else from the start.
            info.DayType = DayTypeOfWeekDay(ByDay.first().WeekDay);
            info.DayNumber = ByDay.first().Num;
        } else {
            info.DayType = TDayType::dtDay;
            info.DayNumber = ByMonthDay.size() == 1 ? ByMonthDay.first() : start.day();
        }
        if (monthly) {
            info.Periodicity = periodicity;
        } else {
            // For yearly patterns Periodicity holds the month and YearPeriodicity the interval:
            // FREQ=YEARLY;INTERVAL=2;BYMONTH=3 gives 3 and 2. FromSchedulerEvent reads them back
            // the same way.
            info.Periodicity = ByMonth.size() == 1 ? std::clamp(ByMonth.first(), 1, 12) : start.month();
            info.YearPeriodicity = periodicity;
        }
        break;
    }
    // Hourly and shorter frequencies have no scheduler pattern; the event does not become one and
    // its date lists are not applied.
    default:
        return;
    }
    AEvent.EventType = TSchedulerEventType::etPattern;
    TSchedulerStorage *storage = AEvent.Storage();
    // Occurrences are created through the storage, so without one only the rule itself is taken
    // over.
    if (!storage)
        return;
    const QTimeZone zone = CalendarTimeZone(AEvent.StartTimeZone);
    // Brings a date into the event's own zone, going through UTC. 23:00 in a zone at UTC+0 becomes
    // 01:00 of the next day for an event at UTC+2. A pure date is not shifted, as that could move
    // it to another day.
    const auto localDate = [&](const TICalDateTime &ADate) {
        if (ADate.DateType == TICalDateType::cdtDate)
            return std::floor(ADate.Value);
        const TDateTime utc = ADate.Floating ? ZoneTimeToUtc(ADate.Value, zone)
                                             : ZoneTimeToUtc(ADate.Value, CalendarTimeZone(ADate.TimeZone));
        return UtcToZoneTime(utc, zone);
    };
    // EXDATE entries become deleted occurrences, RDATE entries additional ones.
    for (const TICalDateTime &date : FExDates)
        storage->CreateOccurrence(&AEvent, localDate(date), TSchedulerEventType::etException);
    for (const TICalDateTime &date : FRDates)
        storage->CreateOccurrence(&AEvent, localDate(date), TSchedulerEventType::etCustom);
}

void TICalRecurrence::ToSchedulerEventFromString(const QString &AText, TSchedulerEvent &AEvent)
{
    TICalRecurrence recurrence;
    recurrence.ParseICalRecurrence(AText);
    recurrence.ToSchedulerEvent(AEvent);
}

// The inverse of ToSchedulerEvent; returns null for an event that does not recur. RDates is not
// filled here.
std::unique_ptr<TICalRecurrence> TICalRecurrence::FromSchedulerEvent(const TSchedulerEvent &AEvent, bool AAddExDates)
{
    if (!AEvent.IsRecurring())
        return nullptr;
    const TRecurrenceInfo &info = AEvent.RecurrenceInfo;
    auto result = std::make_unique<TICalRecurrence>();
    // A negative Count means no end, so neither COUNT nor UNTIL is set.
    if (info.Count > 0) {
        result->Count = info.Count;
    } else if (info.Count == 0) {
        result->UntilDate
            = AEvent.AllDay ? info.Finish : ZoneTimeToUtc(info.Finish, CalendarTimeZone(AEvent.StartTimeZone));
    }
    // Indexed by TRecurrenceType, whose values must therefore run daily, weekly, monthly, yearly
    // from 0.
    static const TRecurrencePeriodUnit units[] = {TRecurrencePeriodUnit::rfDaily, TRecurrencePeriodUnit::rfWeekly,
        TRecurrencePeriodUnit::rfMonthly, TRecurrencePeriodUnit::rfYearly};
    result->RecurrencePeriodUnit = units[static_cast<int>(info.Recurrence)];
    result->Interval = info.Recurrence == TRecurrenceType::rtYearly ? info.YearPeriodicity : info.Periodicity;
    // "Every working day" has no frequency of its own in iCalendar, so it is written as a weekly
    // rule on days 1 to 5, Monday to Friday.
    if (info.Recurrence == TRecurrenceType::rtDaily && info.DayType == TDayType::dtWeekDay) {
        result->RecurrencePeriodUnit = TRecurrencePeriodUnit::rfWeekly;
        for (int day = 1; day <= 5; ++day)
            result->ByDay.append({1, day});
    }
    // Tests the event's type, not the unit of the result, so the working-day case above does not
    // get its days added again.
    if (info.Recurrence == TRecurrenceType::rtWeekly) {
        for (int day = 0; day < 7; ++day)
            if (info.OccurDays & WeekDayBit(day))
                result->ByDay.append({1, day});
    } else if (info.Recurrence == TRecurrenceType::rtMonthly || info.Recurrence == TRecurrenceType::rtYearly) {
        // The day of the month, or which weekday of it: without it the rule would follow the start.
        if (IsWeekDayType(info.DayType))
            result->ByDay.append(
                {info.DayNumber, static_cast<int>(info.DayType) - static_cast<int>(TDayType::dtSunday)});
        else if (info.DayType == TDayType::dtDay)
            result->ByMonthDay.append(info.DayNumber);
        if (info.Recurrence == TRecurrenceType::rtYearly)
            result->ByMonth.append(std::clamp(info.Periodicity, 1, 12));
    }
    // RuleToLine writes nothing for a rule that is not enabled.
    result->Enabled = true;
    if (AAddExDates && AEvent.Storage()) {
        for (const TSchedulerEvent *occurrence : AEvent.Storage()->OccurrencesOf(&AEvent)) {
            // Only deleted occurrences become EXDATE entries; changed ones still take place and
            // must not be excluded.
            if (occurrence->EventType != TSchedulerEventType::etException)
                continue;
            result->FExDates.append(GetOccurrenceRecurrenceID(*occurrence));
        }
    }
    return result;
}

QString TICalRecurrence::FromSchedulerEventAsString(const TSchedulerEvent &AEvent, bool AAddExDates)
{
    const std::unique_ptr<TICalRecurrence> recurrence = FromSchedulerEvent(AEvent, AAddExDates);
    return recurrence ? TICalRecurrenceParser::RecurrenceToString(*recurrence) : QString();
}

// One array element per line; nullopt both for an event that does not recur and for a rule that
// yields no lines.
std::optional<QJsonArray> TICalRecurrence::FromSchedulerEventAsJson(const TSchedulerEvent &AEvent, bool AAddExDates)
{
    const std::unique_ptr<TICalRecurrence> recurrence = FromSchedulerEvent(AEvent, AAddExDates);
    if (!recurrence)
        return std::nullopt;
    QStringList lines;
    TICalRecurrenceParser::RecurrenceToStrings(*recurrence, lines);
    QJsonArray result;
    for (const QString &line : lines)
        if (!line.isEmpty())
            result.append(line);
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

// -- TICalRecurrenceParser

void TICalRecurrenceParser::Report(const QString &AText)
{
    if (OnParseError && !AText.isEmpty())
        OnParseError(*this, AText);
}

void TICalRecurrenceParser::ParseRecurrence(TICalRecurrence &ARecurrence, const QString &AText)
{
    // Splitting at either character and skipping empty parts handles CR LF, LF and CR endings
    // alike.
    ParseRecurrence(ARecurrence, AText.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts));
}

void TICalRecurrenceParser::ParseRecurrence(TICalRecurrence &ARecurrence, const QStringList &ALines)
{
    for (const QString &raw : ALines) {
        const QString original = raw.trimmed();
        if (original.isEmpty())
            continue;
        QString line = original;
        // Upper-cases ASCII letters only, so names and keywords match whatever their case. The
        // original is kept for date lines, whose TZID must not be altered.
        for (QChar &c : line)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // The name ends at the first ";" or ":". In "RRULE:FREQ=DAILY;COUNT=3" the semicolon lies
        // behind the colon and is ignored; in "EXDATE;TZID=…:…" it ends the name.
        qsizetype split = colon;
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon >= 0 && semicolon < colon)
            split = semicolon;
        const QString name = line.left(split);
        const QString value = line.mid(split + 1);
        if (value.isEmpty())
            continue;
        if (name == QLatin1String("RRULE")) {
            ParseRule(ARecurrence, value);
        } else if (name == QLatin1String("EXRULE")) {
            ParseRule(ARecurrence.ExRule(), value);
        } else if (name == QLatin1String("RDATE") || name == QLatin1String("EXDATE")) {
            try {
                // The whole line is parsed before anything is appended, so a malformed date adds
                // none of its line. Repeated lines accumulate.
                const QList<TICalDateTime> dates = ParseDateList(original);
                (name == QLatin1String("RDATE") ? ARecurrence.RDates() : ARecurrence.ExDates()).append(dates);
            } catch (const Exception &e) {
                Report(QStringLiteral("Exception: ") + e.Message());
            }
        }
    }
}

// Expects upper-case text. Parts are applied in order, and a bad one is reported without
// discarding the others.
void TICalRecurrenceParser::ParseRule(TICalRecurrence &ARule, const QString &AValue)
{
    for (const QString &part : AValue.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        if (name == QLatin1String("FREQ")) {
            for (int i = 0; i < 7; ++i)
                if (value == QLatin1String(FrequencyNames[i]))
                    ARule.RecurrencePeriodUnit = static_cast<TRecurrencePeriodUnit>(i);
        } else if (name == QLatin1String("UNTIL")) {
            // Accepts "20241231" (8 characters) or "20241231T235959Z" (16, with "T" at index 8 and
            // "Z" at 15). A date-time without "Z" is reported and UntilDate stays as it was.
            const bool dateOnly = value.size() == 8;
            const bool dateTime = value.size() == 16 && value.at(8) == u'T' && value.at(15) == u'Z';
            if (!dateOnly && !dateTime) {
                Report(QStringLiteral("Unknown iCal date format '%1'").arg(value));
                continue;
            }
            try {
                const TDateTime until = TICalDateTime::FromICalDateTime(value);
                // FromICalDateTime signals an unsuitable shape by 0, which would otherwise read as
                // "no end".
                if (until == 0)
                    throw Exception(QStringLiteral("Invalid ICal date value: \"%1\"").arg(value));
                ARule.UntilDate = until;
            } catch (const Exception &e) {
                Report(QStringLiteral("EConvertError: ") + e.Message());
            }
        } else if (name == QLatin1String("COUNT") || name == QLatin1String("INTERVAL")
            || name == QLatin1String("BYSETPOS")) {
            int &field = name == QLatin1String("COUNT") ? ARule.Count
                : name == QLatin1String("INTERVAL")     ? ARule.Interval
                                                        : ARule.BySetPos;
            if (!ReadInteger(value, field))
                Report(QStringLiteral("Can't parse '%1' as Integer").arg(value));
        } else if (name == QLatin1String("BYDAY")) {
            for (const QString &item : value.split(QLatin1Char(','))) {
                // Two letters plus at most two characters of position: "-1FR" splits into "FR" and
                // "-1". Shorter items get -1, so their prefix is never evaluated.
                const int weekDay
                    = item.size() >= 2 && item.size() <= 4 ? WeekDayIndex(QStringView(item).right(2)) : -1;
                int num = 0;
                const QString prefix = item.left(item.size() - 2);
                if (weekDay < 0 || (!prefix.isEmpty() && !ReadInteger(prefix, num))) {
                    Report(QStringLiteral("Can't parse weekday string '%1'").arg(item));
                    continue;
                }
                ARule.ByDay.append({num, weekDay});
            }
        } else if (name == QLatin1String("BYMONTHDAY") || name == QLatin1String("BYYEARDAY")) {
            const bool month = name == QLatin1String("BYMONTHDAY");
            for (const QString &item : value.split(QLatin1Char(','))) {
                int number = 0;
                // Four characters are enough for the longest value, "-366". Negative numbers count
                // back from the end of the month or year.
                if (item.size() <= 4 && ReadInteger(item, number) && std::abs(number) <= (month ? 31 : 366))
                    (month ? ARule.ByMonthDay : ARule.ByYearDay).append(number);
                else
                    Report(QStringLiteral("Can't parse '%1' string '%2'").arg(name, item));
            }
        } else if (name == QLatin1String("BYSECOND") || name == QLatin1String("BYMINUTE")
            || name == QLatin1String("BYHOUR") || name == QLatin1String("BYWEEKNO") || name == QLatin1String("BYMONTH")
            || name == QLatin1String("WKST")) {
            // BYMONTH of a yearly rule names the month the rule repeats in.
            if (name == QLatin1String("BYMONTH")) {
                int number = 0;
                // Takes a single month; a list such as "3,9" is no integer and falls through to
                // the report below.
                if (ReadInteger(value, number) && number >= 1 && number <= 12) {
                    ARule.ByMonth.append(number);
                    continue;
                }
            }
            Report(QStringLiteral("property %1 not implemented").arg(name));
        }
    }
}

// The parameter is not const because ExRule() may create the exclusion rule. Disabled rules and
// empty date lists add no line.
void TICalRecurrenceParser::RecurrenceToStrings(TICalRecurrence &ARecurrence, QStringList &ALines)
{
    RuleToLine(QStringLiteral("RRULE"), ARecurrence, ALines);
    RuleToLine(QStringLiteral("EXRULE"), ARecurrence.ExRule(), ALines);
    DatesToLine(QStringLiteral("EXDATE"), ARecurrence.ExDates(), ALines);
    DatesToLine(QStringLiteral("RDATE"), ARecurrence.RDates(), ALines);
}

// Lines are separated by CR LF, with none after the last.
QString TICalRecurrenceParser::RecurrenceToString(TICalRecurrence &ARecurrence)
{
    QStringList lines;
    RecurrenceToStrings(ARecurrence, lines);
    return lines.join(QStringLiteral("\r\n")).trimmed();
}

} // namespace bcv
