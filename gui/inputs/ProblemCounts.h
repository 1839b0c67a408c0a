// How many open problems a client, problem template, problem trigger, task or project has (the counters
// beside the filter buttons), and the question asked before completing project tasks with problems.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"

#include <functional>

namespace bcv {

/// The count of one kind: its joins and its conditions before the view's own, and the column the view
/// matches. Problems count while their task is not completed.
enum class TProblemCountKind { ByCustomer, ByProblemTemplate, ByProblemTrigger, ByTask, ByProject };

/// "SELECT COUNT([TT_EXCEPTIONS].[EX_ID]) FROM [TT_EXCEPTIONS]" with the kind's joins and conditions,
/// then the view's condition (none while it holds no record).
TSQL_SelectQueryBuilder ProblemCountQuery(TProblemCountKind AKind, const TBarMenuFilterView_ID *AView);

/// Each hands its count query to the problems controller, whose consumer receives the count when the
/// query has run.
void CountProblemsByCustomer(
    TDBC_Base *AProblems, const TBarMenuFilterView_CustomerID *AView, const TDBC_ValueConsumer &AConsumer);
void CountProblemsByProblemTemplate(
    TDBC_Base *AProblems, const TBarMenuFilterView_ProblemTemplateID *AView, const TDBC_ValueConsumer &AConsumer);
void CountProblemsByProblemTrigger(
    TDBC_Base *AProblems, const TBarMenuFilterView_ProblemTriggerID *AView, const TDBC_ValueConsumer &AConsumer);
void CountProblemsByTask(
    TDBC_Base *AProblems, const TBarMenuFilterView_TaskID *AView, const TDBC_ValueConsumer &AConsumer);
void CountProblemsByProject(
    TDBC_Base *AProblems, const TBarMenuFilterView_ProjectID *AView, const TDBC_ValueConsumer &AConsumer);

/// Runs a count while the hourglass cursor shows (hidden again also when the count raises).
qint64 CountWithHourglass(const std::function<qint64()> &ACount);

/// The number of problems of a project. The problems controller provides it; until it exists, callers
/// pass their own.
using TProjectProblemCounter = std::function<qint64(qint64 AProjectID)>;

/// True when the action may go on: the project has no problems, or the user chose "Solve pending
/// problems". Main thread (it asks).
bool ConfirmSolveProjectProblems(
    const TProjectProblemCounter &AGetProblemCountByProject, const QString &AActionText, qint64 AProjectID);

} // namespace bcv
