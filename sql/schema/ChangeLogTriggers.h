// The DDL of the change-log triggers through which every tracked table writes its inserts, updates and
// deletes into DBCMT, in both dialects: as single statements for a creation script and as the
// guarded script entries that an upgrade step appends.
#pragma once

#include "sql/schema/SchemaDialect.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace bcv {

/// What a tracked table is: its identity column, its change-id column and the entity type that its
/// change-log rows carry.
struct TChangeLogTarget {
    QString Table;
    QString IdentityColumn;
    QString ChangeIdColumn;
    int EntityType = 0;
};

/// One trigger: its name and the complete CREATE TRIGGER statement, to be sent on its own.
struct TChangeLogTrigger {
    QString Name;
    QString Create;
};

/// The triggers of a tracked table in creation order: AFTER_INSERT, AFTER_UPDATE and AFTER_DELETE on
/// SQL Server; BEFORE_INSERT, AFTER_INSERT, BEFORE_UPDATE and AFTER_DELETE on MySQL. Pure; any
/// thread. Throws bcv::Exception when a name is not a plain identifier.
QList<TChangeLogTrigger> ChangeLogTriggers(TSchemaDialect dialect, const TChangeLogTarget &target);

/// The script entries that (re)install the triggers on a table that may hold older ones: each
/// create preceded by the drop of the same name (on MySQL also the drops of the names ending
/// _INSERT, _UPDATE, _DELETE and _AFTER_UPDATE, which no current script creates), each MySQL create
/// between "DELIMITER $$" and "DELIMITER ;" with "$$" as its terminator. Adding the change-id
/// column before them is the caller's step.
/// Pure; any thread; throws as `ChangeLogTriggers`.
QStringList ChangeLogTriggerScript(TSchemaDialect dialect, const TChangeLogTarget &target);

/// The name of a change-log trigger: "TG_DBCMT_" + table + "_" + ending ("AFTER_INSERT" ...).
QString ChangeLogTriggerName(const QString &table, const QString &ending);

} // namespace bcv
