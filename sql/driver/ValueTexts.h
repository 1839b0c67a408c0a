// The fixed text forms of dates and times that the system stores in settings, prints in audit texts,
// sorts by and shows in grids, independent of regional settings; and the sort rule of "N/A" columns.
#pragma once

#include "foundation/core/DateTime.h"

#include <QString>

namespace bcv {

// Year in decimal without padding; month, day, hour, minute and second with two digits; milliseconds
// with three. All routines are pure and may run on any thread.

/// "Y-MM-DD HH:NN:SS"; empty when AEmptyIfZero and the value is 0.
QString DateTimeToYmdHmsText(bool AEmptyIfZero, TDateTime AValue);
/// "Y-MM-DD HH:NN".
QString DateTimeToYmdHmText(TDateTime AValue);
/// "Y-MM-DDTHH:NN:SS.ZZZ", followed by "Z" when AAddZ.
QString DateTimeToIso8601Text(bool AAddZ, TDateTime AValue);
/// "Y-MM-DD"; empty when AEmptyIfZero and the whole-day part of the value is 0 (a pure time of day).
QString DateToYmdText(bool AEmptyIfZero, TDateTime AValue);
/// "Y-MM-DD"; empty when the value is exactly 0.
QString DateToYmdTextOrEmpty(TDateTime AValue);
/// "HH:NN:SS".
QString TimeToHmsText(TDateTime AValue);

/// Sort comparison of columns that may hold "N/A": identical texts give 0; an empty text or exactly
/// "N/A" counts as missing and sorts first (both missing: 0); otherwise the case-insensitive comparison
/// (-1, 0 or 1).
int CompareTextsWithNA(const QString &A, const QString &B);

} // namespace bcv
