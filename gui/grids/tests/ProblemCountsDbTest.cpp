// The open-problem counts on the real server (completed tasks never count, tasks of deleted projects
// only for the project count's inner join), and the question before completing tasks with problems.
#include "gui/inputs/ProblemCounts.h"

#include "gui/VdcDlgMessageBox.h"
#include "sql/driver/tests/DriverTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class ProblemCountsDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        Exec(QStringLiteral("CREATE TABLE TT_TICKETS (TICKET_ID BIGINT NOT NULL, TICKET_DELETED BIT NOT NULL)"));
        Exec(QStringLiteral("CREATE TABLE TT_TASKS (TASK_ID BIGINT NOT NULL, TICKET_ID BIGINT NULL, "
                            "TASK_COMPLETED BIT NOT NULL)"));
        Exec(QStringLiteral("CREATE TABLE TT_EXCEPTIONS (EX_ID BIGINT NOT NULL, TASK_ID BIGINT NOT NULL, "
                            "CUSTOMER_ID BIGINT NULL, EX_TYPE BIGINT NULL, INT_ID BIGINT NULL)"));
        // Project 1 live, project 2 deleted; task 10 open in 1, 11 completed in 1, 12 open in 2, 13 open
        // without project.
        Exec(QStringLiteral("INSERT INTO TT_TICKETS VALUES (1, 0), (2, 1)"));
        Exec(QStringLiteral("INSERT INTO TT_TASKS VALUES (10, 1, 0), (11, 1, 1), (12, 2, 0), (13, NULL, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS VALUES (1, 10, 5, 7, 9), (2, 10, 5, 8, 9), (3, 11, 5, 7, 9), "
                            "(4, 12, 5, 7, 9), (5, 13, 5, 7, 9), (6, 13, 6, 7, 4)"));
        FCore.Connect();
    }

    qint64 Count(TProblemCountKind AKind, qint64 AID)
    {
        TBarMenuFilterView_ID view(0, tbgmfUnknown, &FManager, nullptr, 0, nullptr, nullptr);
        view.SetFilterValue(AID, TBarMenuFilterView::fceNo);
        TSQL_Parameters statement;
        ProblemCountQuery(AKind, &view).GetParameters(statement);
        TSQL_QueryPtr query = FCore.CreateQuery();
        FCore.sqlOpen(*query, statement);
        return query->Field(0).Value().ToInt64();
    }

    TSQL_Core FCore {&FSettings, 205};
    TBarMenuFilterManager FManager;
};

} // namespace

TEST_F(ProblemCountsDb, OpenProblemsAreCountedPerRecord)
{
    const struct {
        TProblemCountKind Kind;
        qint64 ID;
        qint64 Count;
    } cases[] = {
        {TProblemCountKind::ByCustomer, 0, 4}, // every open problem outside deleted projects
        {TProblemCountKind::ByCustomer, 5, 3}, {TProblemCountKind::ByProblemTemplate, 7, 3},
        {TProblemCountKind::ByProblemTrigger, 9, 3}, {TProblemCountKind::ByTask, 10, 2},
        {TProblemCountKind::ByTask, 11, 1}, // the task count counts every problem of the task
        {TProblemCountKind::ByProject, 1, 2},
        {TProblemCountKind::ByProject, 2, 1}, // the inner join keeps the deleted project
        {TProblemCountKind::ByProject, 0, 3}, // tasks without project never count here
    };
    for (const auto &c : cases)
        EXPECT_EQ(Count(c.Kind, c.ID), c.Count) << int(c.Kind) << " id " << c.ID;
}

TEST(ProblemCounts, CompletingAProjectWithProblemsAsksFirst)
{
    int asked = 0;
    QString description;
    int answer = 1;
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        ++asked;
        description = ADialog.Button(1)->description();
        ADialog.PressButton(answer);
    });
    EXPECT_TRUE(ConfirmSolveProjectProblems([](qint64) { return 0; }, QStringLiteral("Complete"), 1));
    EXPECT_EQ(asked, 0) << "no problem, no question";
    EXPECT_TRUE(ConfirmSolveProjectProblems([](qint64) { return 2; }, QStringLiteral("Complete Tasks"), 1));
    EXPECT_EQ(description, QStringLiteral("Solve problems and complete tasks"));
    answer = 3;
    EXPECT_FALSE(ConfirmSolveProjectProblems([](qint64) { return 2; }, QStringLiteral("Complete"), 1));
    TdlgMessageBox::SetHook(previous);
}
