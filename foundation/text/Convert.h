// Conversions between texts, numbers and date parts that raise the system's conversion error,
// shared by the formatter, the text readers and the date routines.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"

#include <QString>

namespace bcv {

/// A value that does not convert: a text that is no number, an impossible date, a format pattern
/// that does not fit its arguments. Carries the exact English message.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

/// A decimal integer with optional sign and surrounding blanks (or "$" and hexadecimal digits).
/// Throws EConvertError "'<text>' is not a valid integer value". Any thread.
qint64 StrToInt64(const QString &text);
qint32 StrToInt(const QString &text);
bool TryStrToInt64(const QString &text, qint64 &value);

/// The TDateTime of a calendar day (years 1 to 9999). Throws EConvertError "Invalid argument to
/// date encode" for an impossible date.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime &value);
/// The fraction of a day of a time (hour below 24). Throws EConvertError "Invalid argument to time
/// encode" for an impossible time.
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &value);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
/// The whole day part (midnight) and the time part of a TDateTime; negative values keep their
/// positive time of day.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
/// Combines a day (midnight) and a time of day into one value, for days before 1899-12-30 too.
TDateTime CombineDateTime(TDateTime date, TDateTime time);
/// Moves by whole days keeping the time of day.
TDateTime IncDay(TDateTime value, qint64 days);
/// Monday 1 to Sunday 7.
int DayOfTheWeek(TDateTime value);

} // namespace bcv
