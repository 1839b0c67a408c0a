/*
 * Parses a schedule in a cron-like notation and finds the next time it allows. Parse splits the
 * text into fields and ParseField turns each into a table of allowed values, or into a rule that
 * depends on the start time. NextTime has Resolve fill in those rules, walks through local
 * calendar time until every field matches, and converts the hit to an instant with ToInstant.
 * Malformed text throws in Parse, while a plan with no time left gives an invalid QDateTime.
 */
#include "service/jobs/SchedulePlan.h"

#include "foundation/core/Exception.h"

#include <QStringList>

namespace bcv {

namespace {

struct TFieldRange {
    int Min;
    int Max;
};
// Indexed by TField, so the order must follow that enum. Weekdays run from 1 for Monday to 7 for
// Sunday, as QDate::dayOfWeek counts them. NextTime repeats the year limits 1900 and 3000 as
// literals, so change them together.
constexpr TFieldRange FieldRanges[TSchedulePlan::FieldCount] = {
    {0, 59},
    {0, 59},
    {0, 23},
    {1, 31},
    {1, 12},
    {1, 7},
    {1900, 3000},
};

[[noreturn]] void InvalidPlan()
{
    throw Exception(QStringLiteral("Schedule is not in valid CRON format"));
}

int ParseNumber(const QString &AText, const TFieldRange &ARange)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    // toInt accepts signs and blanks; a plan value is digits only.
    if (!ok || AText.isEmpty() || !std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.isDigit(); }))
        InvalidPlan();
    // Both limits are allowed values. The same check serves steps, which pass a range of their own
    // that starts at 1.
    if (value < ARange.Min || value > ARange.Max)
        InvalidPlan();
    return value;
}

int FieldValue(TSchedulePlan::TField AField, const QDateTime &ALocal)
{
    switch (AField) {
    case TSchedulePlan::sfSecond:
        return ALocal.time().second();
    case TSchedulePlan::sfMinute:
        return ALocal.time().minute();
    case TSchedulePlan::sfHour:
        return ALocal.time().hour();
    case TSchedulePlan::sfDay:
        return ALocal.date().day();
    case TSchedulePlan::sfMonth:
        return ALocal.date().month();
    case TSchedulePlan::sfWeekDay:
        return ALocal.date().dayOfWeek();
    case TSchedulePlan::sfYear:
        return ALocal.date().year();
    default:
        return 0;
    }
}

/// The first allowed value at or after AFrom, or -1.
int NextAllowed(const std::vector<bool> &AAllowed, int AMin, int AFrom)
{
    // A start beyond the last value ends the loop at once: after December the months are searched
    // from 13, and 13 - 1 is not below 12, so the result is -1.
    for (int v = std::max(AFrom, AMin); v - AMin < int(AAllowed.size()); ++v)
        if (AAllowed[v - AMin])
            return v;
    return -1;
}

/// The instant of a local wall-clock time: the first pass of a repeated time, the first valid instant
/// after a skipped one.
QDateTime ToInstant(const QDate &ADate, const QTime &ATime, const QTimeZone &AZone)
{
    // The wall-clock time is first read as if it were UTC, just to look up the zone's offsets a
    // day before and a day after. If the clock changes in between, they are the two candidates.
    const QDateTime asUtc(ADate, ATime, Qt::UTC);
    const int offsetBefore = AZone.offsetFromUtc(asUtc.addSecs(-86400));
    const int offsetAfter = AZone.offsetFromUtc(asUtc.addSecs(86400));
    QDateTime best;
    for (int offset : {offsetBefore, offsetAfter}) {
        const QDateTime instant = asUtc.addSecs(-offset);
        // An offset counts only if the zone really has it at the resulting instant. In Berlin
        // 02:30 on 2026-10-25 fits twice, as 00:30 UTC with +2 h and as 01:30 UTC with +1 h, and
        // the earlier one wins.
        if (AZone.offsetFromUtc(instant) == offset && (!best.isValid() || instant < best))
            best = instant;
    }
    if (best.isValid())
        return best;
    // Skipped by a change of the clock forward: the change itself is the first valid instant after it.
    const QDateTime later = asUtc.addSecs(-offsetBefore);
    // In Berlin 02:30 on 2026-03-29 does not exist: the old offset gives 01:30 UTC, and the change
    // before it is 01:00 UTC, which is 03:00 local time. The added second also finds a change that
    // falls exactly on later.
    const QTimeZone::OffsetData change = AZone.previousTransition(later.addSecs(1));
    return change.atUtc.isValid() ? change.atUtc : later;
}

} // namespace

TSchedulePlan::TSchedulePlan()
{
    // By default every value is allowed. Parse relies on this for an empty plan and for fields
    // left out at the end.
    for (int f = 0; f < FieldCount; ++f)
        FFields[f].Allowed.assign(FieldRanges[f].Max - FieldRanges[f].Min + 1, true);
}

TSchedulePlan::TFieldRule TSchedulePlan::ParseField(const QString &AText, int AMin, int AMax)
{
    const TFieldRange range {AMin, AMax};
    TFieldRule rule;
    rule.Allowed.assign(AMax - AMin + 1, false);
    // "?" means the value of the start time and "?/n" the values n apart from it. The start is not
    // known yet, so only the step is kept, with 0 for the plain form, and Resolve does the rest.
    if (AText.startsWith(QLatin1Char('?'))) {
        rule.FromStart = true;
        rule.Step = 0; // the start's value only
        if (AText.size() == 1)
            return rule;
        if (AText.at(1) != QLatin1Char('/'))
            InvalidPlan();
        rule.Step = ParseNumber(AText.mid(2), {1, AMax - AMin + 1});
        return rule;
    }
    for (const QString &item : AText.split(QLatin1Char(','))) {
        QString body = item;
        int step = 1;
        bool stepped = false;
        const qsizetype slash = item.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            body = item.left(slash);
            // A step of 0 must be refused, as the loop below would never end. The upper limit is
            // the number of values in the field, such as 60 for minutes.
            step = ParseNumber(item.mid(slash + 1), {1, AMax - AMin + 1});
            stepped = true;
        }
        int first = AMin;
        int last = AMax;
        if (body != QLatin1String("*")) {
            const qsizetype dash = body.indexOf(QLatin1Char('-'));
            if (dash >= 0) {
                first = ParseNumber(body.left(dash), range);
                last = ParseNumber(body.mid(dash + 1), range);
                // A range does not wrap around: hours 22-4 are refused and have to be written as
                // 22-23,0-4.
                if (first > last)
                    InvalidPlan();
            } else {
                first = ParseNumber(body, range);
                // For minutes, "10" allows only 10, while "10/15" runs on to the end of the field:
                // 10, 25, 40 and 55. With a range, "10-30/10" gives 10, 20 and 30.
                last = stepped ? AMax : first;
            }
        }
        // The items of a list add up in one table, so duplicates and overlaps do no harm.
        for (int v = first; v <= last; v += step)
            rule.Allowed[v - AMin] = true;
    }
    return rule;
}

TSchedulePlan TSchedulePlan::Parse(const QString &APlan)
{
    TSchedulePlan plan;
    if (APlan.isEmpty())
        return plan;
    const QStringList fields = APlan.split(QLatin1Char(' '));
    if (fields.size() > FieldCount)
        InvalidPlan();
    for (int f = 0; f < fields.size(); ++f) {
        // Fields are split at every single blank, so a double, leading or trailing blank gives an
        // empty field and is refused.
        if (fields[f].isEmpty())
            InvalidPlan();
        plan.FFields[f] = ParseField(fields[f], FieldRanges[f].Min, FieldRanges[f].Max);
    }
    return plan;
}

std::array<std::vector<bool>, TSchedulePlan::FieldCount> TSchedulePlan::Resolve(const QDateTime &AStartLocal) const
{
    std::array<std::vector<bool>, FieldCount> allowed;
    for (int f = 0; f < FieldCount; ++f) {
        const TFieldRule &rule = FFields[f];
        if (!rule.FromStart) {
            allowed[f] = rule.Allowed;
            continue;
        }
        const int min = FieldRanges[f].Min;
        allowed[f].assign(FieldRanges[f].Max - min + 1, false);
        const int first = FieldValue(TField(f), AStartLocal);
        // Counts in both directions from the start's value, since a negative difference also
        // leaves 0 when the step divides it. With a start at second 50, "?/15" allows 5, 20, 35
        // and 50.
        for (int v = min; v <= FieldRanges[f].Max; ++v)
            allowed[f][v - min] = rule.Step == 0 ? v == first : (v - first) % rule.Step == 0;
    }
    return allowed;
}

QDateTime TSchedulePlan::NextTime(const QDateTime &AFrom, const QDateTime &AStart, const QTimeZone &AZone) const
{
    // AStart matters only for fields written with "?"; it does not keep the result from lying
    // before the start.
    const auto allowed = Resolve(AStart.toTimeZone(AZone));
    // Whole seconds: a time with milliseconds moves to the next second.
    QDateTime from = AFrom.toUTC();
    // Rounds up, never down, so the result cannot lie before AFrom: 10:00:00.250 becomes 10:00:01.
    if (from.time().msec() != 0)
        from = from.addMSecs(1000 - from.time().msec());
    const QDateTime local = from.toTimeZone(AZone);
    QDate d = local.date();
    int h = local.time().hour(), m = local.time().minute(), s = local.time().second();
    const auto &years = allowed[sfYear], &months = allowed[sfMonth], &days = allowed[sfDay],
               &weekDays = allowed[sfWeekDay], &hours = allowed[sfHour], &minutes = allowed[sfMinute],
               &seconds = allowed[sfSecond];
    // Each pass first carries overflowing units upwards, then checks the fields from the year down
    // to the second. A field without a match moves the time forward and begins a new pass, because
    // the larger units may have changed.
    for (;;) {
        if (s > 59) {
            s = 0;
            ++m;
        }
        if (m > 59) {
            m = 0;
            ++h;
        }
        if (h > 23) {
            h = 0;
            d = d.addDays(1);
        }
        // Ends the search for plans that never match, such as 30 February, and keeps the index
        // into years within its table.
        if (d.year() > 3000)
            return {};
        if (d.year() < 1900) {
            d = QDate(1900, 1, 1);
            h = m = s = 0;
        }
        if (!years[d.year() - 1900]) {
            const int y = NextAllowed(years, 1900, d.year() + 1);
            if (y < 0)
                return {};
            d = QDate(y, 1, 1);
            h = m = s = 0;
            continue;
        }
        if (!months[d.month() - 1]) {
            const int mo = NextAllowed(months, 1, d.month() + 1);
            // With no month left the search goes to 1 January of the next year, which the next
            // pass checks against the allowed years.
            d = mo < 0 ? QDate(d.year() + 1, 1, 1) : QDate(d.year(), mo, 1);
            h = m = s = 0;
            continue;
        }
        // Day and weekday must both match, so day 13 with weekday 5 means only a Friday the 13th.
        // Stepping by real dates deals with short months and leap years.
        if (!days[d.day() - 1] || !weekDays[d.dayOfWeek() - 1]) {
            d = d.addDays(1);
            h = m = s = 0;
            continue;
        }
        const int nh = NextAllowed(hours, 0, h);
        if (nh < 0) {
            h = 24;
            continue;
        }
        if (nh > h) {
            h = nh;
            m = s = 0;
        }
        const int nm = NextAllowed(minutes, 0, m);
        if (nm < 0) {
            m = 60;
            continue;
        }
        if (nm > m) {
            m = nm;
            s = 0;
        }
        const int ns = NextAllowed(seconds, 0, s);
        if (ns < 0) {
            s = 60;
            continue;
        }
        s = ns;
        const QDateTime instant = ToInstant(d, QTime(h, m, s), AZone);
        // The second pass of a repeated hour maps back before AFrom: that time has fired already.
        if (instant >= from)
            return instant.toTimeZone(AZone);
        // Tries the next second until the instant is no longer before from. A value of 60 is
        // carried into the minute at the top of the loop.
        ++s;
    }
}

} // namespace bcv
