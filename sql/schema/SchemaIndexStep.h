// The index step: the indexes the list queries need (described with ixIndexStep), added to a
// database at the program's schema version without a version step of their own.
#pragma once

#include "sql/schema/ClassDBC_FactoryUpgradeScriptBuilder.h"

namespace bcv {

class TSQL_Core;

/// Writes the index step into the builder, in its dialect: for every described ixIndexStep index at
/// AVersion, a CREATE INDEX guarded so that it runs only while the table and its columns exist and the
/// index is missing. The script can run any number of times. Writes nothing below kSchemaVersion.
/// Throws "Invalid SQL driver code: " for a builder of neither dialect. Pure; any thread.
void BuildIndexStep(TDBC_FactoryUpgradeScriptBuilder &ABuilder, int AVersion);

/// Runs the index step of the framework's stored version (TablesVersionDB) in one transaction on a
/// connection of its own. Throws bcv::Exception "The indexes of the list queries could not be
/// created: " and the server's message on one line. The caller's thread; UpgradeDatabase calls it
/// under the upgrade lock.
void RunIndexStep(TSQL_Core &AFramework);

} // namespace bcv
