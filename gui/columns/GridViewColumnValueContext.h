// What the column value routines read besides the row: the data caches, the server clock, the schema
// version, the workstation clock and the computed task statuses, and the reading rules of the fields.
#pragma once

#include "foundation/core/Variant.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

#include <functional>
#include <memory>
#include <optional>

namespace bcv {

class TDBC_Factory;
class IGridViewBillingRecords;

/// One task's computed status as the status cache of the workflow screens holds it.
struct TGridViewTaskStatus {
    qint32 ProjectTaskStatus = 6;
    QString ProjectTaskStatusDescription;
    qint32 IconMask = 0;
    QString TaskProblems;
    QString PendingProblemSolutions;
    qint32 ProblemSolvedCount = 0;
    qint32 ProblemPendingCount = 0;
};

/// One project's computed status as the status cache of the workflow screens holds it.
struct TGridViewProjectStatus {
    qint32 IconMask = 0;
    qint32 ProjectProblemSolvedCount = 0;
    qint32 ProjectProblemPendingCount = 0;
    QString Progress;
    QString ProjectStatus;
};

/// The computed task and project status caches of the workflow screens, read without loading: an
/// entity not cached yet is queued for computation and answers nothing. Main thread.
class IGridViewWorkflowStatuses
{
public:
    virtual ~IGridViewWorkflowStatuses() = default;
    virtual std::optional<TGridViewTaskStatus> FindTaskStatus(qint64 ATaskID) = 0;
    virtual std::optional<TGridViewProjectStatus> FindProjectStatus(qint64 AProjectID) = 0;
};

/// Set by the GUI session on connect and cleared on disconnect. Main thread.
struct TGridViewColumnValueContext {
    TDBC_Factory *Factory = nullptr; ///< caches, schema version, server time manager
    IGridViewWorkflowStatuses *WorkflowStatuses = nullptr; ///< null: nothing is cached
    IGridViewBillingRecords *BillingRecords = nullptr; ///< null: the billing columns raise
    std::function<TDateTime()> LocalNow; ///< empty: the workstation clock
    /// Called when a routine showed its fallback because data is not ready yet (the server clock's
    /// offsets); the owner refreshes the grids when it is.
    std::function<void()> DataPending;
};

void SetGridViewColumnValueContext(TGridViewColumnValueContext AContext);
const TGridViewColumnValueContext &GridViewColumnValueContext();

/// The reading rules of the value routines. A null or missing field gives the empty text, 0 or False.
namespace ColumnValues {

QString Text(const IGridViewColumnRow &ARow, const QString &AName);
qint64 Id(const IGridViewColumnRow &ARow, const QString &AName);
qint32 Integer(const IGridViewColumnRow &ARow, const QString &AName);
double Float(const IGridViewColumnRow &ARow, const QString &AName);
bool Flag(const IGridViewColumnRow &ARow, const QString &AName);
QString CompactText(const IGridViewColumnRow &ARow, const QString &AName);
QString SingleLineText(const IGridViewColumnRow &ARow, const QString &AName);
QString TrimmedText(const IGridViewColumnRow &ARow, const QString &AName);
QString FirstLetter(const IGridViewColumnRow &ARow, const QString &AName);
QString SetOrEmpty(const IGridViewColumnRow &ARow, const QString &AName);
/// The yes/no status number of a flag: 1 yes, 0 no.
qint32 YesNo(bool AValue);
/// The name of a template id read from the field; the empty text for 0 and below.
QString TaskTemplateNameOf(const IGridViewColumnRow &ARow, const QString &AName);
QString ProjectTemplateNameOf(const IGridViewColumnRow &ARow, const QString &AName);

/// The context's factory; raises "No database connection for the grid column values." without one.
TDBC_Factory &Factory();
int TablesVersionDB();
TDateTime LocalNow();
/// How many times a routine has shown its fallback because data was not ready; a grid keeps the
/// cells during which it moved and computes them again when the data is ready.
quint64 PendingFallbackCount();
/// Called by a routine that shows its fallback because data is not ready: counts it and tells the
/// context's DataPending.
void ReportPending();
/// Counts a fallback shown because data is not ready whose arrival refreshes the grids by itself
/// (a computed status), without telling DataPending.
void MarkPending();

/// A server stamp made local, or nullopt (and DataPending called) while the server clock's offsets
/// are still being measured. 0 stays 0.
std::optional<TDateTime> ServerTzToLocal(TDateTime AStamp);
std::optional<TDateTime> ServerUtcToLocal(TDateTime AStamp);

enum class TStampZone { Server, Utc };
enum class TStampForm { DaysAgo, Date, Timestamp };

/// A server-zone or UTC stamp made local and written as days ago, "YYYY-MM-DD" or
/// "YYYY-MM-DD HH:NN:SS"; the empty text for 0 and while the server clock is being measured.
QString StampText(double AStamp, TStampZone AZone, TStampForm AForm, bool AFutureAllowed);

/// "Future" (allowed) / "Today" / "1 day" / "N days" of now minus the local stamp.
QString DaysAgo(bool AFutureAllowed, TDateTime ALocalStamp);
/// Local date text of a UTC stamp: empty for 0 and while the offsets are measured.
QString UtcToLocalDateText(TDateTime AStamp);
/// The local date text of a UTC stamp field that exists from schema AFromVersion; the empty text, the
/// field not read, on older databases.
QString GatedUtcDateText(const IGridViewColumnRow &ARow, const QString &AName, int AFromVersion);

} // namespace ColumnValues

} // namespace bcv
