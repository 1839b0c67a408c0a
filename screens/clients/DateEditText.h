// Dates typed as "YYYY-MM-DD" into the text fields of the client screens.
#pragma once

#include "foundation/core/DateTime.h"

#include <QString>

namespace bcv {

/// False for a text that is no date in the format. A blank text is read as no date (AIsEmpty, ADate 0).
/// Pure.
bool ParseDateEditText(const QString &AText, TDateTime &ADate, bool &AIsEmpty);
/// The day in the format; empty for 0. Pure.
QString DateEditText(TDateTime ADate);

} // namespace bcv
