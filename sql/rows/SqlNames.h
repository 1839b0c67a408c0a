// The check every name passes before the row model formats it into a statement.
#pragma once

#include <QString>

namespace bcv {

/// The name itself when it is a plain identifier ([A-Za-z0-9_]+), else raises bcv::Exception "Invalid
/// identifier in SQL: "NAME"". Bracketing does not make a name with "]" or blanks safe, so only the
/// program's own plain names reach a statement. Pure; any thread.
const QString &CheckedSqlName(const QString &AName);
/// "[NAME]" after the same check.
QString BracketedSqlName(const QString &AName);

} // namespace bcv
