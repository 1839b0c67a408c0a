// The task-status SELECT of each dialect with the conditions the framework adds, and the status texts.
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "sql/driver/SQL_Parameters.h"
#include "testsupport/PrintQt.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// The statement of the builder with the id-list condition of a batch, as the framework adds it.
QString BatchStatement(TSqlDriverType ADriver)
{
    TSQL_SelectQueryBuilder builder = TaskStatusSelectQueryBuilder(ADriver);
    // The second builder starts without conditions and borrows the table name of the first, so the
    // id list is phrased for the same table before Combine joins it to whatever condition the
    // select already carries.
    TSQL_WhereQueryBuilder where;
    where.TableName = builder.TableName;
    TStdUniqueIdList ids(2, true);
    ids.Add(5);
    ids.Add(7);
    where.AddIdListCondition(QStringLiteral("[TT_TASKS].[TASK_ID]"), ids);
    builder.Combine(where, QStringLiteral("AND"));
    TSQL_Parameters parameters;
    // GetParameters fills SQLString, so it has to run after Combine, or the id list would be
    // absent from the text.
    builder.GetParameters(parameters);
    return parameters.SQLString;
}

TEST(TaskStatusSql, SqlServerReadsPendingProblemsThroughARecursiveExpressionAndConditionsNameIt)
{
    const QString sql = BatchStatement(sdtSqlServer);
    EXPECT_TRUE(sql.startsWith(QStringLiteral(
        "WITH   basetable AS (SELECT TASK_ID, EX_INFO, ROW_NUMBER() OVER(PARTITION BY TASK_ID ORDER BY EX_ID) rw, ")))
        << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("SELECT b.recs, r.TASK_ID, r.EX_INFO +' | '+ b.EX_INFO, r.rw+1 as t")));
    EXPECT_TRUE(sql.contains(QStringLiteral(
        "pending_problems.rw AS TaskProblemPendingCount   FROM tasks\r\nLEFT JOIN notes ON tasks.TASK_ID = "
        "notes.TASK_ID\r\nLEFT JOIN docs ON tasks.TASK_ID = docs.TASK_ID\r\nLEFT JOIN emails ON tasks.TASK_ID = "
        "emails.EE_TASK_ID\r\nLEFT JOIN pending_problems ON tasks.TASK_ID = pending_problems.TASK_ID\r\nLEFT JOIN "
        "solved_problems ON tasks.TASK_ID = solved_problems.TASK_ID\r\n")))
        << sql.toStdString();
    // The builder's own OR arrives in parentheses. AND binds tighter than OR, so without them a
    // row with recs = rw would pass whatever its task id, and the statement would no longer be
    // limited to tasks 5 and 7.
    EXPECT_TRUE(sql.endsWith(
        QStringLiteral("WHERE ((((recs = rw) OR (recs IS NULL))) AND (([tasks].[TASK_ID] IN (5,7))))\r\n")))
        << sql.toStdString();
    // This statement selects from the expression named tasks, so a condition that kept the
    // TT_TASKS qualifier would refer to nothing in its FROM clause.
    EXPECT_FALSE(sql.contains(QStringLiteral("[TT_TASKS].[TASK_ID]")));

    // A single row's condition, added to the builder itself, names the expression too.
    TSQL_SelectQueryBuilder single = TaskStatusSelectQueryBuilder(sdtSqlServer);
    single.AddCondition(QStringLiteral("[TT_TASKS].[TASK_ID]"), Variant(qint64(5)), ftLargeint, QStringLiteral("="),
        QStringLiteral("AND"));
    EXPECT_TRUE(
        single.WhereSQL.startsWith(QStringLiteral("((recs = rw) OR (recs IS NULL)) AND ([tasks].[TASK_ID] = :w")))
        << single.WhereSQL.toStdString();
}

TEST(TaskStatusSql, MySqlCountsInCorrelatedQueriesOverTheTasksTable)
{
    const QString sql = BatchStatement(sdtMySql);
    EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT   TASK_ID,   TASK_ID AS [TID],   TT_TASKS.TICKET_ID,")));
    EXPECT_TRUE(sql.contains(QStringLiteral("NoteCounters.NoteCount AS NoteCount FROM TT_TASKS\r\nLEFT JOIN TT_TICKETS "
                                            "ON TT_TICKETS.TICKET_ID = TT_TASKS.TICKET_ID\r\n")));
    // This dialect's builder has no condition of its own, so after Combine the id list stands
    // alone, with its qualifier unchanged.
    EXPECT_TRUE(sql.endsWith(QStringLiteral("WHERE ([TT_TASKS].[TASK_ID] IN (5,7))\r\n"))) << sql.toStdString();
    EXPECT_THROW(TaskStatusSelectQueryBuilder(sdtInvalid), Exception);
}

TEST(TaskStatusSql, StatusTextsAndStoredCodes)
{
    // Month, day, hour, minute and second are single digits, so the expected texts also prove the
    // zero padding.
    const TDateTime stamp = QDateTimeToDateTime(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    // A time of 0 means none. The active and inactive texts use Updated and the completed text
    // uses Completed: a completed task with just an update stamp reads COMPLETE without a date.
    const struct {
        TWF_ProjectTaskStatus Status;
        TDateTime Updated, Completed;
        const char *Text;
    } cases[] = {
        {ptsFutureTask, stamp, stamp, "FUTURE TASK"},
        {ptsSkippedTask, 0, 0, "SKIPPED TASK"},
        {ptsActiveTask, stamp, 0, "ACTIVE: since 2026-03-04 09:05:07"},
        {ptsActiveTask, 0, 0, "ACTIVE"},
        {ptsInactiveTask, stamp, 0, "INACTIVE: since 2026-03-04 09:05:07"},
        {ptsInactiveTask, 0, 0, "INACTIVE"},
        {ptsCompletedTask, 0, stamp, "COMPLETE: on 2026-03-04 at 09:05:07"},
        {ptsCompletedTask, stamp, 0, "COMPLETE"},
        {ptsNewTask, stamp, 0, "NEW: Task has not yet been worked on"},
        {ptsUnknownTask, 0, 0, "NEW: Task has not yet been worked on"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetProjectTaskStatusDescription(c.Status, c.Updated, c.Completed), QLatin1String(c.Text));
    // Codes above or below the known range fall back to ptsNewTask.
    EXPECT_EQ(IntToProjectTaskStatus(9), ptsNewTask);
    EXPECT_EQ(IntToProjectTaskStatus(-1), ptsNewTask);
    EXPECT_EQ(IntToProjectTaskStatus(5), ptsCompletedTask);
}

} // namespace
