// The one description of every table of the database schema: columns, keys, indexes, change-log
// tracking and the schema version that brings each, from which the creation script and the schema
// comparison are made.
#pragma once

#include "sql/schema/SchemaDialect.h"

#include <QString>
#include <span>

namespace bcv {

/// The schema version this program creates and works on.
inline constexpr int kSchemaVersion = 205;

/// How a column takes nulls.
enum class TSchemaNull : quint8 {
    Nullable,
    NotNull,
    Identity, ///< the 64-bit identity of the table and its primary key; not null
    NullableOnMSSQL, ///< nullable on SQL Server, not null on MySQL
};

/// One column, in its table's order of creation. Constant data; all texts are plain identifiers or
/// numeric literals.
struct TSchemaColumn {
    const char *Name;
    TSchemaType Type;
    int Length; ///< characters, for the text types with a length; 0 otherwise
    TSchemaNull Null;
    const char *Default; ///< literal default, nullptr for none
    int Since; ///< the schema version (upgrade step) that adds the column
    const char *MySqlName; ///< the name on MySQL where it differs, else nullptr
    const char *MySqlDefault; ///< the default on MySQL where it differs, else nullptr

    QString NameIn(TSchemaDialect dialect) const;
    /// The default in the dialect, or an empty text for none.
    QString DefaultIn(TSchemaDialect dialect) const;
    bool NotNullIn(TSchemaDialect dialect) const;
};

/// Index flags.
enum TSchemaIndexFlag : quint8 {
    ixUnique = 1,
    ixMSSQLOnly = 2,
    ixMySQLOnly = 4,
    ixConstraint = 8, ///< a unique constraint on SQL Server rather than a unique index
    ixIndexStep = 16, ///< brought to existing databases by the index step (SchemaIndexStep.h), not by a version step
};

/// One index. It exists at a version when its table and all of its columns do (an ixIndexStep index
/// only at kSchemaVersion).
struct TSchemaIndex {
    const char *Name; ///< nullptr: named by the builder's rule, see IndexName
    const char *Columns; ///< column text: "A" or "A, B"
    quint8 Flags;

    /// The index's name on `table`.
    QString NameOn(const char *table) const;
    bool ExistsIn(TSchemaDialect dialect) const;
};

/// Change-log tracking of a table: the entity type written into DBCMT, the change-id column and the
/// version whose step installs the triggers. EntityType 0 means the table is not tracked.
struct TSchemaChangeLog {
    int EntityType;
    const char *ChangeIdColumn;
    int Since;
};

/// One table. Its primary key is its identity column; a table without one has no key.
struct TSchemaTable {
    const char *Name;
    int Since; ///< the version that creates it (1: present in every database)
    std::span<const TSchemaColumn> Columns;
    const char *PrimaryKeyName; ///< SQL Server constraint name; nullptr: "PK_" + name
    std::span<const TSchemaIndex> Indexes;
    TSchemaChangeLog ChangeLog;

    /// The identity column, or nullptr.
    const TSchemaColumn *Identity() const;
    const TSchemaColumn *FindColumn(const QString &name) const;
    QString PrimaryKeyConstraint() const;
    bool ExistsAt(int version) const { return Since <= version; }
    bool TrackedAt(int version) const { return ChangeLog.EntityType != 0 && ChangeLog.Since <= version; }
    /// Whether every column of `index` exists at `version` (and, for an ixIndexStep index, whether
    /// `version` is kSchemaVersion or later).
    bool IndexExistsAt(const TSchemaIndex &index, int version) const;
};

/// Every described table, those of the unreached steps included, grouped by family in a fixed order.
/// The data is constant and lives for the whole program; any thread.
std::span<const TSchemaTable> SchemaTables();
/// The table of that name (compared without regard to case), or nullptr.
const TSchemaTable *FindSchemaTable(const QString &name);

/// The stored procedure of the schema that reports a project's state, in the dialect's form, as it
/// stands at `version`: below 46 the last task is the project's newest task of any kind, from 46
/// on its newest task made from a template.
QString TicketStatusProcedure(TSchemaDialect dialect, int version = kSchemaVersion);
inline constexpr const char *kTicketStatusProcedureName = "TT_GetTicketStatus";

} // namespace bcv
