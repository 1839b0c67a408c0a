// The program-wide grid column catalogue: every column a grid can show by name, registered once from
// the family tables, with its value routines bound and its dependency lists gated by schema version.
#pragma once

#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/columns/GridViewColumnCatalogueEntries.h"
#include "gui/columns/GridViewColumnValueRoutines.h"

#include <QStringList>
#include <vector>

namespace bcv {

/// Registers every catalogue entry into the manager in registration order: the entry's Init form,
/// then its footer, best-fit limit, value routines and SQL builder. Calculated entries whose routine
/// is not bound yet read as Null; the self-check names them. Raises "Column behavior registered
/// twice: NAME" when the manager already holds a catalogue name and "Invalid column dependency of NAME:
/// TEXT" for a faulty table row. Main thread, before any grid.
void AddDefaultColumns(TGridViewColumnBehaviorManager *AColumnBehaviorManager);

/// Registers the entries given, in that order, with the routines given bound by column name, as
/// AddDefaultColumns does; no self-check. Main thread.
void AddCatalogueColumns(TGridViewColumnBehaviorManager *AColumnBehaviorManager,
    std::span<const TColumnCatalogueEntry *const> AEntries, std::span<const TGridViewColumnValueRoutine> ARoutines);

/// Every entry of the family tables in registration order. Any thread.
const std::vector<const TColumnCatalogueEntry *> &GridViewColumnCatalogueEntries();

/// The field names a dependency text (see TColumnCatalogueEntry) gives at a schema version. Raises
/// "Invalid column dependency: TEXT" for a malformed gate. Any thread.
QStringList ColumnDependencyFields(const char *ADependency, int ASchemaVersion);

/// The shared status data module of the class name, or nullptr when the program has none of that
/// name. Main thread.
TScreenTipRepositoryDataModule *FindStatusDataModule(const QString &AClassName);
/// Makes a status module of a higher subsystem known to the catalogue by its class name (the
/// workflow screens' task and project statuses). Start-up, main thread; a second call replaces.
void RegisterStatusDataModule(const QString &AClassName, TScreenTipRepositoryDataModule *(*AGet)());

/// What the catalogue still lacks of code: one line per kind of gap (calculated entries without a
/// convertor, SQL-builder entries without a builder, status modules not built, routines bound to no
/// calculated entry), each with the names concerned; empty when everything is bound. Main thread.
QStringList GridViewColumnCatalogueSelfCheck();

} // namespace bcv
