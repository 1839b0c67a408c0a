// Recurrence rules of iCalendar (RRULE, EXRULE, RDATE, EXDATE): one parsed rule with its exception rule
// and date lists, the parser and writer of the lines, and the conversion to and from the recurrence
// of the scheduler event model.
#pragma once

#include "calendar/ClassICalCalendar.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace bcv {

enum class TRecurrencePeriodUnit { rfSecondly, rfMinutely, rfHourly, rfDaily, rfWeekly, rfMonthly, rfYearly };

/// One BYDAY item: Num 0 means every such weekday; WeekDay 0 Sunday to 6 Saturday.
struct TRecurrDay {
    int Num = 0;
    int WeekDay = 0;
    bool operator==(const TRecurrDay &) const = default;
};

/// One recurrence rule with its exception rule and date lists. Not thread-safe.
class TICalRecurrence
{
public:
    TICalRecurrence() = default;
    TICalRecurrence(const TICalRecurrence &) = delete;
    TICalRecurrence &operator=(const TICalRecurrence &) = delete;

    int Count = 0;
    /// The last date; 0 none. Rules built from timed events hold UTC.
    TDateTime UntilDate = 0;
    TRecurrencePeriodUnit RecurrencePeriodUnit = TRecurrencePeriodUnit::rfSecondly;
    int Interval = 0;
    QList<TRecurrDay> ByDay;
    QList<int> ByMonth;
    QList<int> ByYearDay;
    QList<int> ByMonthDay;
    QList<int> ByWeekNo;
    int BySetPos = 0;
    bool Enabled = false;

    /// Created empty on first use.
    QList<TICalDateTime> &RDates() { return FRDates; }
    QList<TICalDateTime> &ExDates() { return FExDates; }
    TICalRecurrence &ExRule();
    bool HasExRule() const { return FExRule != nullptr; }

    /// Parses the text into this object; problems are dropped.
    void ParseICalRecurrence(const QString &AText);
    /// Writes the rule into the event's recurrence and creates its deleted and extra occurrences in
    /// the event's storage. Throws bcv::Exception "Not supported" for rules the model cannot hold.
    void ToSchedulerEvent(TSchedulerEvent &AEvent);
    static void ToSchedulerEventFromString(const QString &AText, TSchedulerEvent &AEvent);
    /// The rule of a series, owned by the caller; none for an event that is not a series. With
    /// AAddExDates, each deleted occurrence of the series gives an EXDATE entry.
    static std::unique_ptr<TICalRecurrence> FromSchedulerEvent(const TSchedulerEvent &AEvent, bool AAddExDates);
    static QString FromSchedulerEventAsString(const TSchedulerEvent &AEvent, bool AAddExDates);
    /// The non-empty lines as a JSON array of strings; none without lines.
    static std::optional<QJsonArray> FromSchedulerEventAsJson(const TSchedulerEvent &AEvent, bool AAddExDates);

private:
    std::unique_ptr<TICalRecurrence> FExRule;
    QList<TICalDateTime> FRDates;
    QList<TICalDateTime> FExDates;
};

/// Reads and writes recurrence lines. Problems in a line are reported to OnParseError (or dropped)
/// and parsing goes on. Not thread-safe.
class TICalRecurrenceParser
{
public:
    using TParseErrorHandler = std::function<void(TICalRecurrenceParser &, const QString &)>;
    TParseErrorHandler OnParseError;

    /// Adds what the lines hold to the recurrence; nothing is cleared first.
    void ParseRecurrence(TICalRecurrence &ARecurrence, const QStringList &ALines);
    /// The same for a text split at CR and LF.
    void ParseRecurrence(TICalRecurrence &ARecurrence, const QString &AText);
    static void RecurrenceToStrings(TICalRecurrence &ARecurrence, QStringList &ALines);
    /// The lines joined by CR LF, trimmed.
    static QString RecurrenceToString(TICalRecurrence &ARecurrence);

private:
    void ParseRule(TICalRecurrence &ARule, const QString &AValue);
    void Report(const QString &AText);
};

} // namespace bcv
