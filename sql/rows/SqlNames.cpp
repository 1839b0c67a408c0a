/*
 * Refuses names that fail IsPlainSqlIdentifier by raising an exception, before any bracket is put
 * around them.
 */
#include "sql/rows/SqlNames.h"

#include "foundation/core/Exception.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

const QString &CheckedSqlName(const QString &AName)
{
    if (!IsPlainSqlIdentifier(AName))
        throw Exception(QStringLiteral("Invalid identifier in SQL: \"%1\"").arg(AName));
    // This is the caller's own string, so the reference lasts no longer than the argument.
    return AName;
}

QString BracketedSqlName(const QString &AName)
{
    return QLatin1Char('[') + CheckedSqlName(AName) + QLatin1Char(']');
}

} // namespace bcv
