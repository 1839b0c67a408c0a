// Reading SQL text without running it: named parameters turned into positional markers, and scripts
// split into the statements the server runs one at a time.
#pragma once

#include "platform/dataaccess/DbError.h"

#include <QString>
#include <QStringList>

namespace bcv {

/// A statement with its ":NAME" parameters replaced by "?" markers.
struct TPositionalSql {
    QString Sql;
    /// The parameter name of each marker in order; a name used twice appears twice.
    QStringList Names;
};

/// Replaces every ":NAME" (NAME of letters A-Z, digits and "_") by "?". Skipped as they stand: string
/// literals, double-quoted, bracketed and back-quoted names, "--" and block comments (and "#" comments
/// and backslash escapes in literals on MySQL), "::" and ":=". A "?" in the code part raises EDbError,
/// because it would shift every later marker onto the wrong value. Any thread.
TPositionalSql ConvertNamedParameters(const QString &sql, TDbProvider provider);

/// Splits a script into statements at ";" outside literals and comments. A "DELIMITER x" line at
/// the start of a statement switches the terminator to x (and back with "DELIMITER ;"); bodies of
/// CREATE TRIGGER, PROCEDURE, FUNCTION and EVENT between BEGIN and END stay one statement, as do
/// SQL Server BEGIN … END blocks. Statements are trimmed, terminators removed, empty and
/// comment-only pieces dropped. Any thread.
QStringList SplitSqlScript(const QString &script, TDbProvider provider);

} // namespace bcv
