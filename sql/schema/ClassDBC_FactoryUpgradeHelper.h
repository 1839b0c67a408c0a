// The upgrade of a database to the program's schema version, one version step per transaction, and
// the step routine that writes the script of each step.
#pragma once

#include "sql/schema/ClassDBC_FactoryUpgradeScriptBuilder.h"
#include "sql/schema/DatabaseUpgradeServices.h"

#include <QStringList>
#include <functional>

namespace bcv {

class TServerTimeManager;
class TSQL_Core;

/// Writes the script of the step that produces `version` into the builder: the builder takes the
/// framework's driver code, the step's guarded statements follow, and the last line is always
/// "UPDATE Settings SET Value='<version>' WHERE Name='Tables';". Versions without a step of their
/// own (0, 1, 3, 123, 207 to 1000, above 1005) produce only that line. Executes nothing, except
/// that steps 52 and 110 take a new GUID and steps 170 and 186 run their invoice migrations on the
/// framework at once (170 raises "Invalid database version: " and the version unless it is 169).
/// Throws bcv::Exception "Invalid SQL driver code: " and the code for a framework that is neither
/// SQL Server nor MySQL (step 1005 then writes only the version line), and what the migrations
/// throw. The caller's thread.
void BuildUpgradeStep(TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder);

/// The step routine the runner calls; BuildUpgradeStep unless a test gives another.
using TUpgradeStepRoutine
    = std::function<void(TSQL_Core &AFramework, quint32 AVersion, TDBC_FactoryUpgradeScriptBuilder &ABuilder)>;

/// How the runner waits for another workstation's upgrade, and which step routine it uses.
struct TDatabaseUpgradeOptions {
    /// How long UpgradeDatabase waits for the server-side upgrade lock before it gives up.
    int LockTimeoutSecs = 30 * 60;
    /// Empty: BuildUpgradeStep.
    TUpgradeStepRoutine StepRoutine;
};

/// The message of a runner that could not take the upgrade lock in time.
QString UpgradeLockTimeoutMessage();
/// The statement that tries to take (or releases) the database's upgrade lock at once, held by the
/// session: MySQL GET_LOCK / RELEASE_LOCK, SQL Server sp_getapplock / sp_releaseapplock. It returns
/// one value: 1 taken and 0 busy on MySQL; 0 or 1 taken, -1 busy and below that an error on SQL
/// Server.
QString UpgradeLockStatement(TSchemaDialect ADialect, bool AAcquire);

/// The desktop program's entry: asks before it continues a marked upgrade, logs the session off,
/// runs UpgradeDatabase under the hourglass and reports the outcome in a message box. Main thread.
/// Never throws; everything it has to tell it shows.
void GUI_UpgradeDatabase(IDatabaseUpgradeGuiSession &ASession, const TDatabaseUpgradeOptions &AOptions = {});

/// Refuses an open connection ("Cannot perform the database upgrade on the open connection"), then
/// takes the server-side upgrade lock of the database (waiting while another workstation upgrades),
/// loads the database settings, runs the steps from the stored version to the program's and then the
/// index step (SchemaIndexStep.h), which also runs for a database that needed no step. The
/// loaded settings are cleared afterwards and the lock is released, also when it throws. Throws the
/// failed step's error text, the lock time-out, or what loading the settings throws. The log list,
/// when given, receives the run log. The caller's thread; the framework must not be used meanwhile.
void UpgradeDatabase(TSQL_Core &AFramework, QStringList *ALog, IDatabaseUpgradeServices &AServices, qint64 AUserID,
    const TDatabaseUpgradeOptions &AOptions = {});

/// The step loop from ACurrentVersion + 1 to ATargetVersion: the upgrade-in-progress marker, the run
/// log, the audit records 232 to 235, one transaction per step on a connection of its own, the stored
/// and in-memory version raised after each committed step, and a stop at the first failing step,
/// whose error text it then throws. Holds no lock itself: UpgradeDatabase takes it.
void RunDatabaseUpgrade(TSQL_Core &AFramework, int ACurrentVersion, int ATargetVersion, QStringList *ALog,
    IDatabaseUpgradeServices &AServices, qint64 AUserID, const TDatabaseUpgradeOptions &AOptions = {});

/// The item-table stream of one old invoice (its not deleted GL_INVOICE_ITEMS rows with the WT_ID of
/// the work time that refers to each) for the migration of step 170. Sets AItems to Null first;
/// throws "Invalid database version: " and the version unless the framework's schema version is
/// 169, and when no invoice-item table is registered.
void GetMigratedInvoiceItems(TSQL_Core &AFramework, Variant &AItems, qint64 AInvoiceID);
/// Step 170's migration: copies the not deleted GL_INVOICES rows into GL_INVOICES2 under their ids,
/// then gives every office account the general account of the same name as parent. Runs at once,
/// statement by statement; throws every database error (SQL Server's identity insert is switched
/// off again first).
void MigrateGlInvoices(TSQL_Core &AFramework);
/// Step 186's numbering: every not deleted GL_INVOICES2 row gets a new code number from the server
/// clock and "Services Provided". Runs at once; throws every database error.
void NumberMigratedInvoices(TSQL_Core &AFramework, TServerTimeManager &AServerTime);

} // namespace bcv
