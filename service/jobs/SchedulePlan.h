// The schedule plan of a job: up to seven blank-separated fields (second, minute, hour, day of month,
// month, day of week with 1 = Monday, year) and the search for the next local time that matches it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <array>
#include <vector>

namespace bcv {

/// A parsed plan. Value type; any thread, one at a time per object.
///
/// Each field is "*", a value, a list "a,b,c", a range "a-b", any of these followed by "/n" (every n-th
/// value from the first of the field, list or range), or "?". "?" takes the value the plan's start time
/// has in that field, and "?/n" every n-th value counted from it in both directions (minute "?/15" from
/// 10:07 gives 07, 22, 37 and 52; "?/20" from 10:50 gives 10, 30 and 50).
/// Missing trailing fields count as "*", so the empty plan matches every second.
class TSchedulePlan
{
public:
    enum TField { sfSecond, sfMinute, sfHour, sfDay, sfMonth, sfWeekDay, sfYear, FieldCount };

    /// The plan that matches every second.
    TSchedulePlan();

    /// Parses APlan (trimmed by the caller). Throws Exception "Schedule is not in valid CRON format"
    /// when it is not a plan.
    static TSchedulePlan Parse(const QString &APlan);

    /// The first instant at or after AFrom whose local time in AZone matches every field, with "?" read
    /// against AStart. Local times skipped by a clock change give the first valid instant after them; a
    /// repeated hour matches once, on its first pass. Invalid when no such time exists up to year 3000.
    QDateTime NextTime(const QDateTime &AFrom, const QDateTime &AStart, const QTimeZone &AZone) const;

private:
    struct TFieldRule {
        bool FromStart = false; // "?"
        int Step = 1;
        std::vector<bool> Allowed; // indexed by value - minimum, when not FromStart
    };
    std::array<TFieldRule, FieldCount> FFields;

    static TFieldRule ParseField(const QString &AText, int AMin, int AMax);
    std::array<std::vector<bool>, FieldCount> Resolve(const QDateTime &AStartLocal) const;
};

} // namespace bcv
