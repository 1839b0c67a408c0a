// What the database upgrade needs of the subsystems above the SQL framework: the audit records and
// clock of the data cache, the session and message boxes of the desktop program, and the invoice-item
// table of the billing records. Those subsystems implement these interfaces; tests use small fakes.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bcv {

class TSQL_Core;

/// The audit action codes of an upgrade.
enum TUpgradeUserActionType : quint16 {
    uatUpgradeStarted = 232,
    uatUpgradeFinished = 233,
    uatUpgradeFailed = 234,
    uatUpgradeLog = 235,
};

/// One audit record of the upgrade: for the user kind of entity with the upgrading user as entity
/// and action owner.
struct TUpgradeUserAction {
    TUpgradeUserActionType ActionType;
    qint64 UserID = 0;
    /// The computer's name, or the whole run log for uatUpgradeLog.
    QString ObjectDescription;
    /// The failed step's error text for uatUpgradeFailed; empty otherwise.
    QString ErrorIndicator;
};

/// The runner's view of the data cache of its connection, bound to the caller's session guard,
/// broadcaster and thread (the audit controller posts with them). Called on the runner's thread.
class IDatabaseUpgradeServices
{
public:
    virtual ~IDatabaseUpgradeServices() = default;

    /// Loads the audit controller when it is not loaded yet. Throws what loading throws.
    virtual void LoadUserActions() = 0;
    /// Writes the audit record (TDBC_UserActionRecord Prepare, ForActionOwnerUserID, ForObject,
    /// SetErrorIndicator, Post). Throws what posting throws.
    virtual void PostUserAction(const TUpgradeUserAction &AAction) = 0;
    /// Workstation UTC minus the database server's UTC, in days (the server-time manager's delta).
    virtual double ServerTimeUtcDelta() = 0;
    /// The name of this workstation.
    virtual QString ComputerName() = 0;
};

/// The desktop program's side of the upgrade: its logged-in GUI session and the message boxes.
/// Main thread only.
class IDatabaseUpgradeGuiSession
{
public:
    virtual ~IDatabaseUpgradeGuiSession() = default;

    /// The framework object of the session's database (not owned).
    virtual TSQL_Core &Framework() = 0;
    /// The services bound to the session guard, with no broadcaster and no thread (not owned).
    virtual IDatabaseUpgradeServices &UpgradeServices() = 0;
    /// The logged-in user's ID.
    virtual qint64 CurrentUserID() = 0;
    /// Ends the user's session and closes the framework's connection.
    virtual void Logoff() = 0;
    /// The server's UTC time as the workstation's local time (the server-time manager).
    virtual TDateTime ServerTimeUtcToLocalTime(TDateTime AServerTimeUTC) = 0;

    /// The warning question box with the answers "Continue" and "Cancel"; true for "Continue".
    virtual bool AskContinue(const QString &AQuestion) = 0;
    virtual void ShowInformation(const QString &AText) = 0;
    virtual void ShowError(const QString &AText) = 0;
    /// The hourglass cursor on (true) and off again.
    virtual void SetHourglass(bool AOn) = 0;
};

/// The in-memory invoice-item table of the billing records (TDBC_GlInvoiceItemTable), as the invoice
/// migration fills it. Used by one thread.
class IGlInvoiceItemTable
{
public:
    using TFieldValues = std::vector<std::pair<QString, Variant>>;

    virtual ~IGlInvoiceItemTable() = default;
    /// A new item record with every field null, then the values by field name, added to the table.
    virtual void AddItem(const TFieldValues &AValues) = 0;
    /// The table as the stored stream (label 0xFAFBFC07, version 1).
    virtual Variant SaveToVariant() = 0;
};

/// Makes an empty invoice-item table for the framework object.
using TGlInvoiceItemTableFactory = std::function<std::unique_ptr<IGlInvoiceItemTable>(TSQL_Core &AFramework)>;

/// Registers the billing records' table at start-up, before any upgrade runs; an empty function
/// removes it. Not thread-safe against a running migration.
void RegisterGlInvoiceItemTableFactory(TGlInvoiceItemTableFactory AFactory);

} // namespace bcv
