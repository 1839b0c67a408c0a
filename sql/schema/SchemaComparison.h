// The check of a live MySQL (MariaDB) database against the schema description, through its
// information_schema.
#pragma once

#include "sql/schema/SchemaConnection.h"
#include "sql/schema/SchemaDescription.h"

#include <QStringList>

namespace bcv {

/// Compares the database the connection is on with the description at `version` and returns one
/// readable line per difference, empty when they match: missing and unexpected tables (tables of
/// later versions included), per table missing and unexpected columns, column order, type,
/// nullability, default and identity, missing, unexpected and different indexes (columns, prefix
/// lengths, uniqueness, the primary key), missing, unexpected and different change-log triggers,
/// and the stored procedure. Names are compared without regard to case, as the server stores table
/// names in lower case. Columns of version 1 are compared with the form the creation script gives
/// them, which a database upgraded from an older one need not share. Reads only; the caller's
/// thread; throws what the connection throws.
QStringList CompareSchema(ISchemaConnection &connection, int version = kSchemaVersion);

/// A MySQL column type in the form the comparison uses: lower case, the display widths of int and
/// bigint dropped (MariaDB shows them, MySQL 8 does not), nvarchar(n) read as varchar(n) and bit as
/// bit(1), as the server stores them.
QString NormalizeMySqlType(const QString &type);

} // namespace bcv
