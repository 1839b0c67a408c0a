/*
 * Builds a SELECT COUNT over [TT_EXCEPTIONS] for one of five groupings and sends it to a database
 * controller together with the consumer of the result. The CountProblemsBy functions pass their
 * kind and view to Count; ProblemCountQuery takes the kind's joins and column from ShapeOf, and
 * the view adds its own condition last. The remaining functions work with counters that return
 * their number directly: these run under the hourglass cursor, and a project count other than zero
 * leads to a question.
 */
#include "gui/inputs/ProblemCounts.h"

#include "foundation/text/TextRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/Hourglass.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

const char *const OpenTaskJoins = "INNER JOIN [TT_TASKS] ON [TT_EXCEPTIONS].[TASK_ID] = [TT_TASKS].[TASK_ID]";

struct TCountShape {
    const char *SecondJoin; ///< after the tasks join; none for the task count
    bool LiveProjectsOnly;
    // The view's condition is put on this column.
    const char *Column;
};

TCountShape ShapeOf(TProblemCountKind AKind)
{
    // The LEFT JOIN keeps problems whose task has no matching ticket row; their TICKET_DELETED is
    // then NULL, which the live-project condition lets through.
    const char *leftProjects = "LEFT JOIN [TT_TICKETS] ON [TT_TASKS].[TICKET_ID] = [TT_TICKETS].[TICKET_ID]";
    switch (AKind) {
    case TProblemCountKind::ByCustomer:
        return {leftProjects, true, "[TT_EXCEPTIONS].[CUSTOMER_ID]"};
    case TProblemCountKind::ByProblemTemplate:
        return {leftProjects, true, "[TT_EXCEPTIONS].[EX_TYPE]"};
    case TProblemCountKind::ByProblemTrigger:
        return {leftProjects, true, "[TT_EXCEPTIONS].[INT_ID]"};
    // Reads [TT_EXCEPTIONS] alone, so problems of completed tasks are counted here too.
    case TProblemCountKind::ByTask:
        return {nullptr, false, "[TT_EXCEPTIONS].[TASK_ID]"};
    case TProblemCountKind::ByProject:
        return {"INNER JOIN [TT_TICKETS] ON [TT_TASKS].[TICKET_ID] = [TT_TICKETS].[TICKET_ID]", false,
            "[TT_TICKETS].[TICKET_ID]"};
    }
    return {nullptr, false, ""};
}

// The parentheses keep a condition with OR in one piece: a, then b, gives (a) AND (b). A bare OR
// would be split, because AND binds tighter.
void AddFixedCondition(TSQL_WhereQueryBuilder &ABuilder, const char *ACondition)
{
    if (!ABuilder.WhereSQL.isEmpty())
        ABuilder.WhereSQL += QStringLiteral(" AND ");
    ABuilder.WhereSQL += QLatin1Char('(') + QLatin1String(ACondition) + QLatin1Char(')');
}

void Count(TDBC_Base *AProblems, TProblemCountKind AKind, const TBarMenuFilterView_ID *AView,
    const TDBC_ValueConsumer &AConsumer)
{
    AProblems->SendToConsumer(AConsumer, ProblemCountQuery(AKind, AView), {});
}

} // namespace

TSQL_SelectQueryBuilder ProblemCountQuery(TProblemCountKind AKind, const TBarMenuFilterView_ID *AView)
{
    const TCountShape shape = ShapeOf(AKind);
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT COUNT([TT_EXCEPTIONS].[EX_ID])");
    builder.FromSQL = QStringLiteral("FROM [TT_EXCEPTIONS]");
    if (AKind != TProblemCountKind::ByTask) {
        builder.FromSQL += QStringLiteral("\r\n") + QLatin1String(OpenTaskJoins);
        // This join refers to [TT_TASKS], so it has to follow the tasks join.
        builder.FromSQL += QStringLiteral("\r\n") + QLatin1String(shape.SecondJoin);
        AddFixedCondition(builder, "[TT_TASKS].[TASK_COMPLETED]=0");
        if (shape.LiveProjectsOnly)
            AddFixedCondition(builder, "([TT_TICKETS].[TICKET_DELETED] IS NULL) OR ([TT_TICKETS].[TICKET_DELETED]=0)");
    }
    // Without a view the count covers all problems that pass the kind's joins and fixed
    // conditions.
    if (AView)
        AView->AddWhereCondition(builder, QLatin1String(shape.Column));
    return builder;
}

void CountProblemsByCustomer(
    TDBC_Base *AProblems, const TBarMenuFilterView_CustomerID *AView, const TDBC_ValueConsumer &AConsumer)
{
    Count(AProblems, TProblemCountKind::ByCustomer, AView, AConsumer);
}

void CountProblemsByProblemTemplate(
    TDBC_Base *AProblems, const TBarMenuFilterView_ProblemTemplateID *AView, const TDBC_ValueConsumer &AConsumer)
{
    Count(AProblems, TProblemCountKind::ByProblemTemplate, AView, AConsumer);
}

void CountProblemsByProblemTrigger(
    TDBC_Base *AProblems, const TBarMenuFilterView_ProblemTriggerID *AView, const TDBC_ValueConsumer &AConsumer)
{
    Count(AProblems, TProblemCountKind::ByProblemTrigger, AView, AConsumer);
}

void CountProblemsByTask(
    TDBC_Base *AProblems, const TBarMenuFilterView_TaskID *AView, const TDBC_ValueConsumer &AConsumer)
{
    Count(AProblems, TProblemCountKind::ByTask, AView, AConsumer);
}

void CountProblemsByProject(
    TDBC_Base *AProblems, const TBarMenuFilterView_ProjectID *AView, const TDBC_ValueConsumer &AConsumer)
{
    Count(AProblems, TProblemCountKind::ByProject, AView, AConsumer);
}

qint64 CountWithHourglass(const std::function<qint64()> &ACount)
{
    ShowHourglassCursor();
    try {
        const qint64 count = ACount();
        HideHourglassCursor();
        return count;
    } catch (...) {
        // The cursor is hidden before the exception goes on unchanged, so that show and hide stay
        // paired.
        HideHourglassCursor();
        throw;
    }
}

bool ConfirmSolveProjectProblems(
    const TProjectProblemCounter &AGetProblemCountByProject, const QString &AActionText, qint64 AProjectID)
{
    const qint64 count = CountWithHourglass([&] { return AGetProblemCountByProject(AProjectID); });
    // No question is shown when there is nothing to solve.
    if (count == 0)
        return true;
    // An action text of "Complete" gives "Solve problems and complete". An answer other than mrYes
    // returns false.
    return ShowTwoButtonQuestion(QStringLiteral("Solve Problems"),
               QStringLiteral("One or more project tasks you want to complete contain problem(s). What would you "
                              "like to do?"),
               QStringLiteral("Solve pending problems"),
               QStringLiteral("Solve problems and ") + AsciiLowerCase(AActionText), QStringLiteral("Cancel"),
               QStringLiteral("Go back to previous window"), 14, 2)
        == mrYes;
}

} // namespace bcv
