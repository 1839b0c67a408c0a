// Value shapes shared by the office, document, deposit, account and template column families, beside
// the reading rules of GridViewColumnValueContext.h.
#pragma once

#include "gui/columns/GridViewColumnValueContext.h"

namespace bcv::ColumnValues {

/// The one-byte integer 0 a column shows where it has no value of its own.
Variant ByteZero();
/// The deleted status number of a flag: 1 deleted, 0 not.
Variant DeletedStatus(const IGridViewColumnRow &ARow, const QString &AName);
/// The id of a field that exists from schema AFromVersion; ByteZero, the field not read, before it.
Variant GatedId(const IGridViewColumnRow &ARow, const QString &AName, int AFromVersion);
/// The field's value unchanged from schema AFromVersion; null, the field not read, before it.
Variant GatedValue(const IGridViewColumnRow &ARow, const QString &AName, int AFromVersion);
/// A user's name by the id of the field: "System User" for 0, "Unknown User" for a user not cached.
QString UserNameOf(const IGridViewColumnRow &ARow, const QString &AName);
/// The same, but the empty text for 0.
QString UserNameOrEmptyOf(const IGridViewColumnRow &ARow, const QString &AName);
/// A stored date "YYYY-MM-DD" without zone conversion; the empty text for 0.
QString StoredDateText(const IGridViewColumnRow &ARow, const QString &AName);
/// Trimmed text with the letters A to Z lowered.
QString TrimmedLowerText(const IGridViewColumnRow &ARow, const QString &AName);
/// The letters A to Z lowered, nothing else changed.
QString LowerAscii(QString AText);

} // namespace bcv::ColumnValues
