// The interactive project and task commands against the real server: each completion, failure, push
// back and jump leaves the tasks, projects and audit rows its templates call for; refused moves are
// written and end quietly; a follow-up from a recurrent template is refused, written and shown.
#include "gui/VdcDlgMessageBox.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassWF_RecurrentProjectsSeqInfo.h"
#include "screens/workflow/ClassDBC_ProjectsGuiHelper.h"
#include "screens/workflow/tests/CreateProjectTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QLabel>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The create-project database with the template 6 "Flow" (once; steps 21 A, 22 B that forbids the
/// upgrade, 23 C; a follow-up of template 8 "Follow" on completion), 9 "Chain" (its follow-up is the
/// recurrent 1) and one project of Ann per case.
class ProjectCommands : public CreateProjectDatabase
{
protected:
    // The base's rows come first: the rows added here refer to template 1, user 1 and client 5,
    // which are not inserted here.
    void PrepareMore() override
    {
        CreateProjectDatabase::PrepareMore();
        // The last column names the template of the follow-up project. Flow leads to 8, Follow has
        // NULL and ends the chain, and Chain leads to 1, the recurrent template that must be
        // refused.
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, TICKET_TYPE_DELETED, "
            "TICKET_TYPE_RECURRENCY_TYPE, TICKET_TYPE_AUTODEADLINE_TYPE, TICKET_TYPE_OWNER_TYPE, "
            "TICKET_TYPE_DEFAULT_MANAGER, TICKET_TYPE_CREATE_FIRST_TASK, TICKET_TYPE_CREATE_TICKET_ON_CLOSE) VALUES "
            "(6, 'Flow', 0, 0, 0, 0, 0, 1, 1, 8), (8, 'Follow', 0, 0, 0, 0, 0, 2, 0, NULL), "
            "(9, 'Chain', 0, 0, 0, 0, 0, 1, 0, 1)"));
        // The last column is the permission to move the project on when the task is completed: 1
        // for A and C, 0 for B.
        Exec(QStringLiteral(
            "INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE, TASK_TYPE_DEFAULT_MANAGER, "
            "TASK_TYPE_UPGRADE_TICKET_ON_CLOSE) VALUES (21, 6, 'A', 1, 0, 0, 0, 1, 1), (22, 6, 'B', 2, 0, 0, 0, 1, 0), "
            "(23, 6, 'C', 3, 0, 0, 0, 1, 1)"));
        QStringList projects;
        // Each case gets a project of its own, so no move disturbs the next. Ids 201 to 207 use
        // template 6 and 208 uses template 9: the last entry reads "(208, 9, 1, 0, 0, NOW(),
        // '2030-01-31', 1, 5, 2026)".
        for (int id = 201; id <= 208; ++id)
            projects
                << QStringLiteral("(%1, %2, 1, 0, 0, NOW(), '2030-01-31', 1, 5, 2026)").arg(id).arg(id == 208 ? 9 : 6);
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_OWNER, TICKET_CLOSED, "
                            "TICKET_DELETED, TICKET_CREATED, TICKET_DUEBY, TICKET_SERVICED_BY_OFFICE_ID, CUSTOMER_ID, "
                            "TICKET_YEAR) VALUES ")
            + projects.join(QStringLiteral(", ")));
        // Task id, project, template (NULL: custom), completed.
        Exec(QStringLiteral(
            "INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TICKET_TYPE_ID, TASK_TYPE_ID, TASK_OWNER, TASK_COMPLETED, "
            "CUSTOMER_ID, TASK_CREATED) VALUES "
            "(301, 201, 6, 21, 1, 0, 5, NOW()), "
            "(302, 202, 6, 21, 1, 1, 5, NOW()), (303, 202, 6, 22, 1, 0, 5, NOW()), "
            "(304, 203, 6, 21, 1, 1, 5, NOW()), (305, 203, 6, 22, 1, 1, 5, NOW()), (306, 203, 6, 23, 1, 0, 5, NOW()), "
            "(307, 204, 6, 23, 1, 0, 5, NOW()), (308, 204, 6, NULL, 1, 0, 5, NOW()), "
            "(309, 205, 6, 21, 1, 0, 5, NOW()), "
            "(310, 206, 6, 21, 1, 1, 5, NOW()), (311, 206, 6, 22, 1, 0, 5, NOW()), "
            "(312, 207, 6, 21, 1, 0, 5, NOW())"));
    }

    // Each call builds a new helper around the workflow mutex. The caller decides by the helper's
    // lifetime how long the lock is held, and should let it go before waiting for the writes.
    TDBC_ProjectsGuiHelper Helper()
    {
        return TDBC_ProjectsGuiHelper(FA, {FSession->GetSessionMutex(), this, nullptr, FA->GetWorkFlowAtomicMutex()});
    }
    /// "template:completed" of the project's tasks by id.
    QStringList Tasks(qint64 AProjectID) const
    {
        // CONCAT gives NULL as soon as one argument is NULL, so a custom task, which has no
        // template, is written as 0: while open it reads "0:0".
        return QueryColumn(QStringLiteral("SELECT CONCAT(COALESCE(TASK_TYPE_ID, 0), ':', TASK_COMPLETED) FROM TT_TASKS "
                                          "WHERE TICKET_ID=%1 ORDER BY TASK_ID")
                               .arg(AProjectID));
    }
    /// "code|entity|extra" of the refused moves and failed creations.
    QStringList Refusals() const
    {
        // Only the three codes for refusals are read, so the ordinary audit rows of a successful
        // move do not show up here.
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_ID, ACTION_INFO) FROM "
                                          "TT_ACTIONS WHERE ACTION_TYPE IN (321, 322, 341) ORDER BY ACTION_ID"));
    }
};

TEST_F(ProjectCommands, EachMoveLeavesTheTasksProjectsAndAuditRowsItsTemplatesCallFor)
{
    QStringList boxes;
    // Refused moves must end without a message. The hook keeps the text of a box that appears
    // nevertheless and presses button 1, so that the test fails at the check below and does not
    // hang in a dialog.
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        boxes << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    // Each case names the project it works on, the command, and the state expected afterwards. The
    // lambdas get the helper and the project values from the loop, so the table itself touches no
    // database.
    const struct {
        const char *Name;
        qint64 Project;
        std::function<void(TDBC_ProjectsGuiHelper &, const TWF_ProjectValues &)> Run;
        QStringList Tasks; ///< template:completed by task id
        bool ProjectClosed;
        QString Refusal; ///< the extra text of the one refusal written, empty: none
    } cases[] = {
        {"completing A opens B", 201,
            [](auto &AHelper, const auto &AProject) {
                // Project 201 has only task A. Completing it with upmUpgrade creates the task of
                // the next template in the order, so B appears open.
                AHelper.GUI_CompleteTask(301, 21, 0, AProject, upmUpgrade, nullptr);
            },
            {"21:1", "22:0"}, false, QString()},
        {"B forbids the upgrade", 202,
            [](auto &AHelper, const auto &AProject) {
                // A is done and B is open. B is completed all the same, but its template has the
                // upgrade flag 0, so C is not created and the reason is written.
                AHelper.GUI_CompleteTask(303, 22, 0, AProject, upmUpgrade, nullptr);
            },
            {"21:1", "22:1"}, false,
            "because the completed task template does not allow upgrading the project on task completion"},
        {"the last task completes the project", 203,
            [](auto &AHelper, const auto &AProject) {
                // No step follows C and the other tasks are done, so the project is closed. Its
                // template also asks for a follow-up of template 8, which is counted after the
                // loop.
                AHelper.GUI_CompleteTask(306, 23, 0, AProject, upmUpgrade, nullptr);
            },
            {"21:1", "22:1", "23:1"}, true, QString()},
        {"the last task with a custom task open", 204,
            [](auto &AHelper, const auto &AProject) {
                // C is the last step, but task 308 without a template is still open. The
                // completion of C stands while the project stays open.
                AHelper.GUI_CompleteTask(307, 23, 0, AProject, upmUpgrade, nullptr);
            },
            {"23:1", "0:0"}, false, "because there are project tasks that are still open"},
        {"failing the first task", 205,
            [](auto &AHelper, const auto &AProject) {
                // There is no step before A to go back to. The task is completed nevertheless, and
                // only the move of the project is refused.
                AHelper.GUI_CompleteTask(309, 21, 0, AProject, upmDowngrade, nullptr);
            },
            {"21:1"}, false, "because the completed task was the first in the task sequence for this project"},
        {"pushing the whole project back fails B and reopens A", 206,
            [](auto &AHelper, const auto &AProject) { AHelper.GUI_DowngradeProject(AProject, 0, nullptr); },
            {"21:1", "22:1", "21:0"}, false, QString()},
        {"jumping from A to C", 207,
            [](auto &AHelper, const auto &AProject) {
                // A is completed and C opened directly. No task is created for the skipped step B.
                AHelper.GUI_JumpToAnotherTask(AProject, 23, {totUser, 2}, 0, 0, TExtRichText {});
            },
            {"21:1", "23:0"}, false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes the audit rows of the previous case, so that a refusal found below belongs to
        // this one.
        Exec(QStringLiteral("DELETE FROM TT_ACTIONS"));
        // The values are read afresh, outside the helper's lock. The check that follows stops the
        // test if the project was not read, as the cases use template 6.
        const TWF_ProjectValues project = TDBC_ProjectsGuiHelper::ReadProjectValues(FA, c.Project);
        ASSERT_EQ(project.ProjectTemplateID, 6);
        {
            // The helper's frame holds the workflow lock until it goes.
            TDBC_ProjectsGuiHelper helper = Helper();
            c.Run(helper, project);
        }
        WaitForWrites();
        EXPECT_EQ(Tasks(c.Project), c.Tasks);
        EXPECT_EQ(Value(QStringLiteral("SELECT TICKET_CLOSED FROM TT_TICKETS WHERE TICKET_ID=%1").arg(c.Project)),
            c.ProjectClosed ? 1 : 0);
        const QStringList refusals = Refusals();
        if (c.Refusal.isEmpty()) {
            EXPECT_EQ(refusals, QStringList {});
        } else {
            // Exactly one row is expected, so a refusal written twice fails too. Only part of its
            // text is compared, as the row also carries the code and the entity.
            ASSERT_EQ(refusals.size(), 1) << refusals.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(refusals.first().contains(c.Refusal)) << refusals.first().toStdString();
        }
    }
    // Checked after the loop for all cases together: neither the successful moves nor the refused
    // ones asked or told anything.
    EXPECT_EQ(boxes, QStringList {});
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM TT_TICKETS WHERE TICKET_PARENT_ID=203 AND TICKET_TYPE_ID=8")), 1)
        << "the completed project's follow-up is created once";
    // Counts the follow-ups of every project. Together with the check above it shows that only the
    // completed project 203 got one.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_TICKETS WHERE TICKET_PARENT_ID IS NOT NULL")), 1);
    TdlgMessageBox::SetHook(previous);
}

TEST_F(ProjectCommands, AFollowUpFromARecurrentTemplateIsRefusedWrittenAndShownWhileTheCompletionStands)
{
    QStringList boxes;
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        boxes << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    // The helper is a temporary and is destroyed at the end of this statement, so its lock is gone
    // before the wait begins.
    Helper().GUI_CompleteProject(TDBC_ProjectsGuiHelper::ReadProjectValues(FA, 208));
    WaitForWrites();
    TdlgMessageBox::SetHook(previous);
    // The refused follow-up does not undo the completion: project 208 is closed and has no child
    // project.
    EXPECT_EQ(Value(QStringLiteral("SELECT TICKET_CLOSED FROM TT_TICKETS WHERE TICKET_ID=208")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM TT_TICKETS WHERE TICKET_PARENT_ID=208")), 0);
    const QStringList refusals = Refusals();
    ASSERT_EQ(refusals.size(), 1);
    // The row starts with the code 322 and the id of the completed project, not with an id of the
    // project that could not be created.
    EXPECT_TRUE(refusals.first().startsWith(QStringLiteral("322|208|"))) << refusals.first().toStdString();
    ASSERT_EQ(boxes.size(), 1);
    // Only the beginning and the end of the message are compared; what stands between them is left
    // open.
    EXPECT_TRUE(
        boxes.first().startsWith(QStringLiteral("Failed to create the project as the result of the completion of ")))
        << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().endsWith(QStringLiteral(" is a recurrent project template.")))
        << boxes.first().toStdString();
}

TEST_F(ProjectCommands, ATaskDeadlineMayNotPassItsProjectsOrBeCleared)
{
    QStringList boxes;
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        boxes << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    TDBC_ProjectsGuiHelper helper = Helper();
    // A date and time counts in days, so adding 0.75 means 18:00 of the same day. The deadlines
    // are compared by day: 18:00 on 2030-01-31 passes, while adding 1 gives 2030-02-01 and is
    // refused. A value of 0 stands for no deadline, for the project as well as for the task.
    const TDateTime project = QDateToDateTime(QDate(2030, 1, 31));
    EXPECT_TRUE(helper.CanSetTaskDeadline(false, project + 0.75, project, 201, 301)) << "later the same day passes";
    EXPECT_TRUE(helper.CanSetTaskDeadline(false, project + 5, 0, 201, 301)) << "a project without a deadline";
    EXPECT_FALSE(helper.CanSetTaskDeadline(false, project + 1, project, 201, 301));
    EXPECT_FALSE(helper.CanSetTaskDeadline(false, 0, project, 201, 301));
    TdlgMessageBox::SetHook(previous);
    // Two boxes for four calls: the accepted deadlines show nothing, and each refusal gives its
    // own reason.
    EXPECT_EQ(boxes,
        (QStringList {QStringLiteral("Can not set the deadline for this task because the new deadline "
                                     "2030-02-01 is past its project deadline 2030-01-31."),
            QStringLiteral("Can not clear the deadline for this task because its project has a deadline.")}));
}

TEST_F(ProjectCommands, TheRecurrentDeletionQuestionNamesTheInstancesAndChains)
{
    QStringList questions;
    // Declines with button 2, which AskDeleteRecurrentProjects answers as mrNo. An empty list
    // gives the same answer without asking, so the number of questions is checked as well.
    const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        questions << ADialog.QuestionLabel()->text();
        ADialog.PressButton(2);
    });
    TWF_RecurrentProjectsSeqInfoList list;
    EXPECT_EQ(TDBC_ProjectsGuiHelper::AskDeleteRecurrentProjects(list), mrNo) << "nothing recurrent: no question";
    // The third argument tells the chains apart: 201 and 202 share 201 and count as two instances
    // of one project.
    list.AddProjectInfo(201, 1, 201, 5, 4);
    list.AddProjectInfo(202, 1, 201, 5, 4);
    EXPECT_EQ(TDBC_ProjectsGuiHelper::AskDeleteRecurrentProjects(list), mrNo);
    // Project 203 starts a chain of its own, so the second question speaks of 3 instances of 2
    // projects and no longer begins with a single project.
    list.AddProjectInfo(203, 1, 203, 5, 4);
    TDBC_ProjectsGuiHelper::AskDeleteRecurrentProjects(list);
    TdlgMessageBox::SetHook(previous);
    // The call with the empty list must not have asked, so three calls leave two questions.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(
        questions[0].startsWith(QStringLiteral("You are deleting 2 instances of a recurrent project based on ")))
        << questions[0].toStdString();
    EXPECT_EQ(questions[1],
        QStringLiteral("You are deleting 3 instances of 2 recurrent projects. Would you like to also stop these "
                       "projects from reoccurring in the future?"));
}

} // namespace
