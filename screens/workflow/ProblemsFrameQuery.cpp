/*
 * Builds the SELECT behind the problems grid and hands it to the grid's listener. The merged
 * record supplies the columns, then the joins are appended to the FROM part and the fixed
 * conditions and filter views narrow the rows. The builder and the merged record come from the
 * same call and must travel together, since the record is what the statement's rows are read into.
 */
#include "screens/workflow/ProblemsFrameQuery.h"

#include "datacache/DBC_Factory.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/ClassVDC_Deadline.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_Tasks.h"

namespace bcv {

TSQL_SelectQueryBuilder ProblemsFrameQuery(
    TDBC_Problems &AProblems, const TProblemsFrameFilters &AFilters, std::unique_ptr<TSQL_Record> &ARecord)
{
    TDBC_Factory &factory = *AProblems.DBC_Factory();
    TSQL_SelectQueryBuilder builder;
    ARecord = AProblems.MergeDatabaseRecords(builder,
        {factory.GetDBC<TDBC_ProblemTemplates>(), factory.GetDBC<TDBC_ProblemCategories>(),
            factory.GetDBC<TDBC_Customers>(), factory.GetDBC<TDBC_Tasks>(), factory.GetDBC<TDBC_Projects>()});
    // The inner joins drop a problem that lacks its template, category or task. Project and client
    // are left joins, so a problem without them stays in the list with nulls. The project join
    // refers to the task's row and therefore has to follow the task join.
    for (const char *join :
        {"INNER JOIN [TT_EXCEPTION_TYPES] ON [TT_EXCEPTION_TYPES].[ET_ID] = [TT_EXCEPTIONS].[EX_TYPE]",
            "INNER JOIN [TT_EXCEPTION_CATEGORIES] ON [TT_EXCEPTION_CATEGORIES].[EC_ID] = "
            "[TT_EXCEPTION_TYPES].[ET_CATEGORY]",
            "INNER JOIN [TT_TASKS] ON [TT_TASKS].[TASK_ID] = [TT_EXCEPTIONS].[TASK_ID]",
            "LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID]",
            "LEFT JOIN [TT_CUSTOMERS] ON [TT_CUSTOMERS].[CUSTOMER_ID] = [TT_EXCEPTIONS].[CUSTOMER_ID]"})
        builder.FromSQL += QStringLiteral("\r\n") + QLatin1String(join);

    // Without one chosen task only the problems of open tasks are listed.
    if (!AFilters.Task || AFilters.Task->GetFilterValue() == 0)
        builder.AddCondition(QStringLiteral("[TT_TASKS].[TASK_COMPLETED]"), Variant(false), ftBoolean,
            QStringLiteral("="), QStringLiteral("AND"));
    // A task without a project gives a null here through the left join. Testing only for 0 would
    // drop it, because a comparison with null is not true. The outer parentheses keep the OR
    // together once it is joined by AND.
    const QString notDeleted
        = QStringLiteral("(([TT_TICKETS].[TICKET_DELETED] IS NULL) OR ([TT_TICKETS].[TICKET_DELETED]=0))");
    builder.WhereSQL
        = builder.WhereSQL.isEmpty() ? notDeleted : builder.WhereSQL + QStringLiteral(" AND ") + notDeleted;

    // The project filter compares the task's project column, as the problem is joined to a project
    // only through its task.
    const std::pair<const TBarMenuFilterView_ID *, const char *> idFilters[] = {
        {AFilters.Customer, "[TT_EXCEPTIONS].[CUSTOMER_ID]"},
        {AFilters.Task, "[TT_EXCEPTIONS].[TASK_ID]"},
        {AFilters.Project, "[TT_TASKS].[TICKET_ID]"},
        {AFilters.ProblemTemplate, "[TT_EXCEPTION_TYPES].[ET_ID]"},
        {AFilters.ProblemTrigger, "[TT_EXCEPTIONS].[INT_ID]"},
        {AFilters.TaskOwner, "[TT_TASKS].[TASK_OWNER]"},
        {AFilters.ProjectOwner, "[TT_TICKETS].[TICKET_OWNER]"},
    };
    for (const auto &[filter, column] : idFilters)
        if (filter)
            filter->AddWhereCondition(builder, QLatin1String(column));
    const TServerTimeManager *clock = factory.ServerTimeManager();
    if (AFilters.TaskDeadline)
        AFilters.TaskDeadline->AddWhereCondition(builder, QStringLiteral("[TT_TASKS].[TASK_COMPLETED]"), QString(),
            QStringLiteral("[TT_TASKS].[TASK_DUEBY]"), clock, TServerTimeManager::tzcDoNotConvert);
    // The deadline above is passed with tzcDoNotConvert, while this range is converted to the
    // server's time zone; swapping the two settings would shift the bounds of both filters.
    if (AFilters.Occurred)
        AFilters.Occurred->AddWhereCondition(
            builder, QStringLiteral("EX_TIMESTAMP"), clock, TServerTimeManager::tzcConvertToServerTZ);
    return builder;
}

void SendToProblemsFrame(
    TDBC_Problems &AProblems, const TProblemsFrameFilters &AFilters, const TDBC_MonitorListener &AListener)
{
    std::unique_ptr<TSQL_Record> record;
    // This call fills the record, so it must come before the move below, which leaves the local
    // pointer null.
    const TSQL_SelectQueryBuilder builder = ProblemsFrameQuery(AProblems, AFilters, record);
    AProblems.SendToListener(AListener, builder, std::move(record), true, {});
}

} // namespace bcv
