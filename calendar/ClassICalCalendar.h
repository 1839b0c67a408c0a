// iCalendar (RFC 5545) data of calendar events: date values, property values, events and calendars,
// read from and written to text, and built from events of the scheduler model for a CalDAV resource.
#pragma once

#include "calendar/SchedulerEvent.h"
#include "foundation/core/DateTime.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;

namespace bcv {

enum class TICalDateType { cdtDate = 0, cdtDateTime = 1, cdtRange = 2 };
enum class TICalRangeDirection { crdThisAndPrior = 0, crdThisAndFuture = 1 };

/// One parameter of a property line: name and unquoted value.
using TICalParam = QPair<QString, QString>;

/// A date or date-time value of iCalendar. Value is the wall-clock time of TimeZone (an IANA or
/// Windows zone id), or UTC when TimeZone is empty and the value is not floating; 0 or less is empty.
struct TICalDateTime {
    QString TimeZone;
    TDateTime Value = 0;
    TICalDateType DateType = TICalDateType::cdtDate;
    TICalRangeDirection Direction = TICalRangeDirection::crdThisAndPrior;
    /// A date-time written with neither "Z" nor TZID: a wall-clock time of the calendar's own zone.
    bool Floating = false;

    /// For cdtDate the value is rounded to the nearest whole day.
    static TICalDateTime Create(const QString &ATimeZone, TDateTime AValue, TICalDateType ADateType);
    static TICalDateTime CreateRange(TDateTime AValue, TICalRangeDirection ADirection);
    void Clear() { *this = TICalDateTime(); }
    bool IsEmpty() const { return Value <= 0; }
    bool operator==(const TICalDateTime &) const = default;

    /// Type and zone from one parameter; throws "Invalid ICal date option: \"<name>\"" for a
    /// parameter that is not VALUE=DATE, VALUE=DATE-TIME, TZID or RANGE.
    void FromICalValue(const QString &AOptName, const QString &AOptValue);
    /// Type and zone from all parameters of the line, then the value of ADateStr.
    void FromICalParams(const QList<TICalParam> &AParams, const QString &ADateStr);
    void FromICalValue(const QString &AOptName, const QString &AOptValue, const QString &ADateStr);
    /// The parameter ("VALUE=DATE", "TZID=\"zone\"", "RANGE=…" or empty) and the date text.
    void ToICalValue(QString &APropertyOption, QString &ADateStr) const;
    /// Empty for an empty value, else ";option" (when there is one), ":" and the date text.
    QString ToICalValue() const;
    /// The date, or the UTC date-time text; a floating time is read in AFloatingZone (empty: the
    /// machine's zone). A zone the database does not know throws "Unknown time zone: …".
    QString ToUtcString(const QString &AFloatingZone = QString()) const;
    /// The UTC moment of the value (dates: the day itself), with the same rules as ToUtcString.
    TDateTime ToUtc(const QString &AFloatingZone = QString()) const;

    /// "yyyymmdd", "yyyymmddThhnnss" or the same with "Z", as written; any other shape gives 0.
    /// Throws "Invalid ICal date value: \"<text>\"" for digits that are no number or no date.
    static TDateTime FromICalDateTime(const QString &AText);
    static QString ToICalDateTime(TDateTime ADateTime, bool AIsUTC);
    static QString ToICalDate(TDateTime ADateTime);
};

/// The value and parameters of one property line.
struct TICalEventPropertyValue {
    QString PropValue;
    /// Every parameter of the line in order; the first is the one named PropOptName/PropOptValue.
    QList<TICalParam> Params;

    TICalEventPropertyValue() = default;
    TICalEventPropertyValue(const QString &APropValue, const QString &APropOptName, const QString &APropOptValue);
    TICalEventPropertyValue(const QString &APropValue, const QList<TICalParam> &AParams)
        : PropValue(APropValue), Params(AParams)
    { }
    /// From a whole property line; the name is dropped. A text without ":" becomes the value.
    static TICalEventPropertyValue FromLine(const QString &AICalValue);

    QString PropOptName() const { return Params.isEmpty() ? QString() : Params.first().first; }
    QString PropOptValue() const { return Params.isEmpty() ? QString() : Params.first().second; }
    void Clear() { *this = TICalEventPropertyValue(); }
    bool IsEmpty() const { return PropValue.isEmpty() && Params.isEmpty(); }
    /// The text behind the property name: parameters, ":" and the value (escaped when AddEscape).
    QString AsString(bool AAddEscape) const;
    /// Same value and parameters, compared case-sensitively.
    bool IsSame(const TICalEventPropertyValue &AValue) const;
};
using TICalEventPropertyValues = QList<TICalEventPropertyValue>;

enum class TEventStatus { esConfirmed, esTentative, esCancelled };
enum class TEventTransp { etOpaque, etTransparent };
enum class TEventClass { ecPublic, ecPrivate, ecConfidential };
enum class TICalRestApiMethod { apiInsert, apiUpdate, apiDelete };

class TICalCalendar;

/// One VEVENT. Lines the event does not model (attendees, organiser, alarms and other nested
/// components) are kept in ExtraLines, unfolded, and written back unchanged.
class TICalEvent
{
public:
    explicit TICalEvent(TICalCalendar *AICalCalendar);
    TICalEvent(const TICalEvent &) = delete;
    TICalEvent &operator=(const TICalEvent &) = delete;

    TICalCalendar *ICalCalendar = nullptr;
    QString UID;
    QString URL;
    TICalDateTime DTStart;
    TICalDateTime DTEnd;
    TICalDateTime RecurrenceID;
    TEventStatus EventStatus = TEventStatus::esConfirmed;
    TEventTransp EventTransp = TEventTransp::etOpaque;
    TEventClass EventClass = TEventClass::ecPublic;
    int EventPriority = 0;
    int EventSequence = 0;
    TICalEventPropertyValue Resources;
    TICalEventPropertyValue Categories;
    TDateTime UpdatedUTC = 0;
    TDateTime CreatedUTC = 0;
    TICalEventPropertyValue Description;
    TICalEventPropertyValue Summary;
    TICalEventPropertyValue Location;
    TICalEventPropertyValue RRule;
    TICalEventPropertyValue ExRule;
    TICalEventPropertyValues RDates;
    TICalEventPropertyValues ExDates;
    QStringList ExtraLines;

    void Clear();
    /// Appends the event's lines, unfolded.
    void SaveTo(QStringList &ALines) const;
    /// The RRULE, EXRULE, RDATE and EXDATE lines, each ended by CR LF; empty when there are none.
    QString GetRecurrencyInfo() const;
    void SetRecurrencyInfo(const QString &ARecurrencyInfo);
    void SetRecurrencyInfo(const QStringList &ALines);
    /// UID, "|" and GetPatternID.
    QString GetOccurrenceEventID() const;
    /// The UTC text of RecurrenceID, else of DTStart.
    QString GetPatternID() const;

    void CopyTextsFrom(const TSchedulerEvent &AEvent);
    void RefreshTimestamps(const TSchedulerEvent &AEvent);
    void CopyDatesFrom(const TSchedulerEvent &AEvent, bool AUseUTC);

private:
    friend class TICalCalendar;
    /// Reads lines up to END:VEVENT from APos; leaves APos behind it.
    void ReadFrom(const QStringList &ALines, int &APos);
    QString FloatingZone() const;
};

/// A VCALENDAR with its events. Components beside the events (time-zone definitions among them) are
/// kept verbatim and written back. Not thread-safe.
class TICalCalendar
{
public:
    /// The largest text LoadFrom accepts, in characters.
    static constexpr int MaxTextLength = 32 * 1024 * 1024;

    TICalCalendar() = default;
    TICalCalendar(const TICalCalendar &) = delete;
    TICalCalendar &operator=(const TICalCalendar &) = delete;

    QString ProdID;
    /// The zone of floating times (empty: the machine's zone).
    QString FloatingTimeZone;
    /// Calendar-level lines and components other than VERSION, PRODID and the events, unfolded.
    QStringList ExtraLines;

    const std::vector<std::unique_ptr<TICalEvent>> &Events() const { return FEvents; }
    TICalEvent *AddEvent();
    /// Frees all events; ProdID stays.
    void Clear();
    /// Appends the events of the text. Throws bcv::Exception on a malformed value; events read
    /// before it stay. A text above MaxTextLength throws "The calendar data is too large.".
    void LoadFrom(const QString &AICalRawData);
    void LoadFrom(const QStringList &ALines);
    /// The unfolded lines of the calendar.
    void SaveTo(QStringList &ALines) const;
    /// The text: lines folded at 75 octets and each ended by CR LF.
    QString GetRawData() const;
    /// The text in UTF-8, without a byte-order mark.
    QByteArray GetRawDataUtf8() const;
    void SaveToUtf8(QIODevice &AStream) const;
    /// Fills this (empty) calendar with what the event's resource must hold after the change.
    void AddFrom(TSchedulerEvent &ASchedulerEvent, TICalRestApiMethod AMethod);

    TICalEvent *FindPatternEvent() const;
    TICalEvent *FindOccurrenceEvent(const QString &AID) const;
    bool RemoveOccurrenceEvents(const QString &AID);

private:
    std::vector<std::unique_ptr<TICalEvent>> FEvents;
};

/// One unfolded line split into name, value and parameters. A quoted parameter value may hold ":",
/// ";" and ","; the name is upper-cased only by the caller. Without ":" everything is empty.
struct TICalPropertyLine {
    QString Name;
    QString Value;
    QList<TICalParam> Params;
};
TICalPropertyLine SplitPropertyLine(const QString &ALine);

/// Splits a text into unfolded lines: continuation lines (leading blank or tab) are joined to the
/// line before; empty lines are dropped.
QStringList JoinFoldedLines(const QString &AText);
/// Folds one line at 75 octets of UTF-8, never inside a character.
QString FoldLine(const QString &ALine);
QString UnescapeText(const QString &AText);
QString EscapeText(const QString &AText);
/// The dates of an RDATE or EXDATE line; empty for an empty value. Throws "Failed to parse ICal date
/// string \"…\" with option \"…\" value \"…\"" on a malformed date or parameter.
QList<TICalDateTime> ParseDateList(const QString &ALine);
/// The RECURRENCE-ID of a changed or deleted occurrence of the model.
TICalDateTime GetOccurrenceRecurrenceID(const TSchedulerEvent &AEvent);

} // namespace bcv
