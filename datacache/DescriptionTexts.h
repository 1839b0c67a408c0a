// Texts shared by record descriptions and deadline fields: the markers put around a record's name
// and the text form of deadlines.
#pragma once

#include "foundation/core/DateTime.h"

#include <QString>

namespace bcv {

inline const QString DeletedMarkerPrefix = QStringLiteral("*DELETED* ");
inline const QString DeletedMarkerSuffix = QStringLiteral(" *DELETED*");
inline const QString NotActiveMarkerPrefix = QStringLiteral("*NOT ACTIVE* ");
inline const QString HiddenMarkerPrefix = QStringLiteral("*HIDDEN* ");
inline const QString UnnamedText = QStringLiteral("(unnamed)");
inline const QString NoDeadlineText = QStringLiteral("No deadline");

/// "No deadline" for a zero date, else the date as YYYY-MM-DD. Any thread.
QString DeadlineToString(TDateTime ADate);
/// 0 for "No deadline" or an empty text, else the date of a YYYY-MM-DD text. Raises bcv::Exception
/// "Invalid YYYY-MM-DD date format: " and the text when it is no such date.
TDateTime StringToDeadline(const QString &AText);

} // namespace bcv
