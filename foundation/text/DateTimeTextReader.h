// Reads a date, a time, or a date and a time from free text in the forms people in the United States
// write ("05/12/2014 3:45 PM", "May 21st, 2014", "2014-05-12 10:30", "12.05.2014"), and says in English
// exactly what is wrong with a text it cannot read.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"

#include <QString>

namespace bcv {

/// Reads the text. On success returns true, the value and an empty error text; on failure false and
/// the explanation, such as "Invalid date/time text value: \"13/05/2014\" (invalid month field value
/// \"13\")". Never throws; pure, any thread. Two-digit years 1 to 49 mean 2001 to 2049, 50 to 99 mean
/// 1950 to 1999, 00 means 2000; "05/12/2014" is the 12th of May.
bool TryTextToDateTime(const QString &text, TDateTime &value, QString &error);
/// The value, or 0 when the text cannot be read.
TDateTime TextToDateTimeOrZero(const QString &text);
/// The variant's trimmed text read with TryTextToDateTime; an empty text succeeds only when
/// `emptyAllowed` (else "The date/time value is empty"). Never throws.
bool ValidateDateTimeVariant(const Variant &value, bool emptyAllowed, QString &error);

} // namespace bcv
