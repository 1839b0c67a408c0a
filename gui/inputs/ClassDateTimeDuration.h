// A calendar duration (years to seconds with one sign) as users type it for how long something took:
// "2:30", "2.5 hours", "1 day 4 hours". Parsing with readable errors, long and short texts, and
// calendar arithmetic on TDateTime values.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"

#include <QString>

namespace bcv {

/// A text that is no valid duration; the message says where and why. Callers show it after
/// "Error in duration string: ".
class EDateTimeDurationError : public Exception
{
public:
    using Exception::Exception;
};

/// A value record; any thread. The amounts are never negative: the direction is in Sign (+1 or -1;
/// a stored 0 counts as +1).
struct TDateTimeDuration {
    qint8 Sign = 1;
    qint16 Years = 0;
    qint16 Months = 0;
    qint16 Days = 0;
    qint16 Hours = 0;
    qint16 Minutes = 0;
    qint16 Seconds = 0;

    void Clear() { *this = TDateTimeDuration(); }
    bool IsNegative() const { return Sign == -1; }
    bool operator==(const TDateTimeDuration &) const = default;
};

enum TDateTimeUnit {
    dtuYear,
    dtuMonth,
    dtuWeek,
    dtuDay,
    dtuHour,
    dtuMinute,
    dtuSecond,
    dtuFractionalHours,
    dtuHoursAndMinutes,
};

struct TDateTimeUnitName {
    const char *Name;
    TDateTimeUnit DateTimeUnit;
};

/// One flag per unit, set when a term of that unit has been read.
struct TDateTimeUnitFlags {
    bool YearsFlag = false;
    bool MonthsFlag = false;
    bool WeeksFlag = false;
    bool DaysFlag = false;
    bool HoursFlag = false;
    bool MinutesFlag = false;
    bool SecondsFlag = false;
    bool FractionalHoursFlag = false;
    bool HoursAndMinutesFlag = false;

    bool &Flag(TDateTimeUnit AUnit);
    bool Flag(TDateTimeUnit AUnit) const { return const_cast<TDateTimeUnitFlags *>(this)->Flag(AUnit); }
    /// True when any flag other than AUnit's is set.
    bool CheckOtherFlags(TDateTimeUnit AUnit) const;
};

/// "Years" .. "Seconds" for the seven plain units; throws Exception "Invalid datetime unit type
/// value: <n>" for the others.
QString DateTimeUnitCaption(TDateTimeUnit AUnit);
/// The unit of a name, ignoring case; false when the table has no such name.
bool FindDateTimeUnit(const QString &AName, TDateTimeUnit &AUnit);

/// Takes the last term off AText (the text is read from its end). False when nothing is left.
/// Throws EDateTimeDurationError.
bool ExtractLastDurationTerm(
    QString &AText, const TDateTimeUnitFlags &AFlags, double &AValue, QString &ATerm, TDateTimeUnit &AUnit);
/// Throws EDateTimeDurationError; never returns a partial result.
TDateTimeDuration ParseDuration(const QString &AText);
/// ASecondsMode: 0 no seconds, 1 seconds (forced when nothing else is written), 2 seconds and
/// minutes forced when nothing else is written.
QString DateTimeDurationToText(const TDateTimeDuration &ADuration, bool ALongForm, int ASecondsMode);
/// "HH:MM": the whole hours from AStart to AStart moved by the duration, and Minutes mod 60.
QString FormatDurationHoursMinutes(const TDateTimeDuration &ADuration, TDateTime AStart);
/// The duration from AEarlier to ALater (negative when ALater is not after AEarlier).
TDateTimeDuration DurationBetween(TDateTime ALater, TDateTime AEarlier);
/// AValue moved by the duration; days of month are clamped to the target month.
TDateTime AddDuration(const TDateTimeDuration &ADuration, TDateTime AValue);
TDateTime SubtractDuration(const TDateTimeDuration &ADuration, TDateTime AValue);
/// For comparing and ordering only: months count 31 days and years 365, in 32-bit arithmetic
/// (valid up to about 68 years).
qint64 TotalSeconds(const TDateTimeDuration &ADuration);

} // namespace bcv
