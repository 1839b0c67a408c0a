// The create-task window against the real server: custom tasks for no client and for several clients
// with their owner, priority, deadline and instructions as the workflow records store them, the input
// errors, and a window opened inside a project.
#include "foundation/core/DateTime.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/RichViewFrameView.h"
#include "platform/widgets/InputEditors.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/workflow/ClassVDCG_TaskPriority.h"
#include "screens/workflow/FormCreateTask.h"
#include "screens/workflow/FormSelectDeadline.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"
#include "security/DBC_UserActionRecord.h"
#include "security/tests/UserActionTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The session fixture with the workflow records, offices 1 "North" and 2 "South", clients 5 Smith,
/// 6 Jones, 7 Brown, project 100 (template 7, due 2024-05-10, office 2) and a session of user 1 (Ann).
class CreateTask : public WorkflowSessionDatabase
{
protected:
    // These record kinds are registered on top of what the session fixture brings. The window
    // needs clients and offices for its lists besides the workflow records it writes.
    void RegisterMore() override
    {
        RegisterWorkflowRecords();
        RegisterClientRecords();
        RegisterOfficeRecords();
    }
    QStringList MoreTables() const override
    {
        return QStringList {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"),
                   QStringLiteral("TT_TICKETS"), QStringLiteral("TT_TICKET_INSTRUCTIONS"), QStringLiteral("TT_ACTIONS")}
        + OfficeAndClientTables();
    }
    // Client 5 and the users come from the session fixture, so only the additions are inserted
    // here. Project 100 refers to template 7, office 2 and client 5, and the tests below rely on
    // these ids and on its due date.
    void PrepareMore() override
    {
        Exec(QStringLiteral("INSERT INTO TT_COMPANIES (CO_ID, CO_NAME, CO_DELETED) VALUES (1, 'North', 0), "
                            "(2, 'South', 0)"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_TP_LAST_NAME, CUSTOMER_DELETED) VALUES "
                            "(6, 'Jones', 0), (7, 'Brown', 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
                            "TICKET_TYPE_DELETED) VALUES (7, 'Annual', 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_OWNER, TICKET_CLOSED, "
                            "TICKET_CREATED, TICKET_DUEBY, TICKET_SERVICED_BY_OFFICE_ID, CUSTOMER_ID) VALUES "
                            "(100, 7, 1, 0, NOW(), '2024-05-10', 2, 5)"));
    }
    /// A loaded window with its lists built.
    std::unique_ptr<TfrmCreateTask> Open(qint64 AProjectID, const QList<qint64> &AClients, qint64 AEmailID = 0)
    {
        auto form = std::make_unique<TfrmCreateTask>(Context());
        // The template 7 and office 2 passed here are those of project 100, so 0 and 100 are the
        // ids this helper suits. Another project would need its own template and office passed
        // along.
        form->SetProject(AProjectID, AProjectID == 0 ? 0 : 7, AProjectID == 0 ? 0 : 2);
        form->SetEmailID(AEmailID);
        form->SetCustomerIDs(AClients);
        return Loaded(std::move(form));
    }
    static void Type(TfrmCreateTask &AForm, const QString &AText)
    {
        TExtRichText text;
        text.PlainText = AText;
        AForm.fraRichViewEditorInstructions()->SetPlainText(AText);
    }
    /// "owner:seq:client:manager:creator:info" of the tasks above id 14 by id.
    QStringList NewTasks() const
    {
        // Nullable columns are replaced by 0 or a dash because CONCAT_WS skips NULL, and a skipped
        // field would shift the ones after it. The fields also include the task type, project and
        // due date. Ids up to 14 belong to the fixture's tasks and are left out.
        return QueryColumn(QStringLiteral(
            "SELECT CONCAT_WS(':', TASK_OWNER, TASK_SEQ, IFNULL(CUSTOMER_ID, 0), TASK_MANAGER, TASK_CREATOR, "
            "IFNULL(TASK_TYPE_ID, 0), IFNULL(TICKET_ID, 0), IFNULL(DATE(TASK_DUEBY), '-'), TASK_INFO) FROM TT_TASKS "
            "WHERE TASK_ID > 14 ORDER BY TASK_ID"));
    }
};

// The priority list depends on the owner, so this test changes the owner first and waits for the
// list to follow before it reads the priority or saves.
TEST_F(CreateTask, ACustomTaskWithoutClientGoesToTheChosenOwnerWithItsPriorityAndDeadline)
{
    auto form = Open(0, {});
    EXPECT_EQ(form->OwnerGroup()->GetID(), 1) << "the current user is preset";
    EXPECT_EQ(form->lblTaskPriority()->text(), QStringLiteral("Priority: LOWEST - due after:"));
    EXPECT_EQ(form->edtDeadline()->text(), QStringLiteral("No deadline"));

    form->OwnerGroup()->SetID(4, true);
    // The owner's change handler runs from the window's queue, then the priority list rebuilds.
    EXPECT_TRUE(RunEventLoopUntil(
        [&] {
            // The controls are waited for inside the predicate, so each try looks at finished
            // lists. The user id proves that the priority list has switched to bob; the owner
            // field alone would show 4 too early.
            form->InputControlManager().WaitForControls();
            return form->PriorityGroup()->ComboView()->UserID() == 4;
        },
        10000));
    form->PriorityGroup()->ComboView()->WaitForControl();
    EXPECT_EQ(form->lblTaskPriority()->text(), QStringLiteral("Priority: HIGHEST")) << "bob has no open tasks";
    Type(*form, QStringLiteral("  Call the bank  "));
    // The hook is shared by the whole class and not tied to a scope, so the former one is kept and
    // put back after the click. Otherwise it would answer deadline dialogs in later tests.
    const auto previous = TfrmSelectDeadline::SetHook([](TfrmSelectDeadline &ADialog) {
        // Ticking the box without entering a date takes the dialog's preset, which is today, as
        // the text checked below shows.
        ADialog.chkSetDeadline()->click();
        ADialog.btnOK()->click();
    });
    form->btnSelectDeadlineClick();
    TfrmSelectDeadline::SetHook(previous);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(form->edtDeadline()->text(), today);

    ASSERT_EQ(Error(*form), QString());
    ASSERT_TRUE(form->Save());
    WaitForWrites();
    // Read field by field: owner 4, sequence 1, no client, manager and creator 1, no task type, no
    // project, due today. The outer spaces typed around the instructions are not stored.
    EXPECT_EQ(NewTasks(), QStringList {QStringLiteral("4:1:0:1:1:0:0:") + today + QStringLiteral(":Call the bank")});
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_ACTIONS WHERE ACTION_TYPE=309")),
        QStringList {QStringLiteral("1")});
}

TEST_F(CreateTask, SeveralClientsGetOneTaskEachAfterTheOwnersOpenTasks)
{
    auto form = Open(0, {5, 6, 7});
    Type(*form, QStringLiteral("Year end"));
    ASSERT_EQ(Error(*form), QString());
    ASSERT_TRUE(form->Save());
    WaitForWrites();
    // One window yields a task per client, all with the same owner and text, so the client field
    // is what tells them apart.
    const QStringList tasks = NewTasks();
    ASSERT_EQ(tasks.size(), 3);
    QStringList clients;
    for (const QString &task : tasks) {
        const QStringList parts = task.split(QLatin1Char(':'));
        clients << parts[2];
        EXPECT_EQ(parts[0], QStringLiteral("1"));
        EXPECT_GE(parts[1].toInt(), 4) << "after Ann's three open tasks";
    }
    // The clients are sorted before comparing, so the test does not depend on the order in which
    // the three tasks were written.
    std::sort(clients.begin(), clients.end());
    EXPECT_EQ(clients, QStringList({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
    // Ann's three open tasks and the three new ones must form 1 to 6 without a gap or a repeat.
    // The check of at least 4 above would still pass if two tasks shared a number.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT GROUP_CONCAT(TASK_SEQ ORDER BY TASK_SEQ) FROM TT_TASKS WHERE "
                                         "TASK_OWNER=1 AND TASK_COMPLETED=0")),
        QStringList {QStringLiteral("1,2,3,4,5,6")});
}

TEST_F(CreateTask, InputErrorsComeInOrder)
{
    const TDateTime due = QDateToDateTime(QDate(2024, 5, 10));
    // Each row sets one thing wrong. The owner case has a text, since missing instructions are
    // reported first, and the deadline cases use project 100, whose due date is the limit. The day
    // after 10 May fails, while keeping the preset date, equal to the limit, passes.
    const struct {
        const char *Name;
        qint64 Project;
        QList<qint64> Clients;
        qint64 Email;
        QString Text;
        bool Owner;
        TDateTime Deadline; ///< -1 keeps the window's
        QString Error;
    } cases[] = {
        {"no instructions", 0, {}, 0, QString(), true, -1, QStringLiteral("Please enter task instructions.")},
        {"no owner", 0, {}, 0, QStringLiteral("x"), false, -1, QStringLiteral("Please assign task owner.")},
        {"project deadline kept", 100, {5}, 0, QStringLiteral("x"), true, -1, QString()},
        {"no deadline in a project with one", 100, {5}, 0, QStringLiteral("x"), true, 0,
            QStringLiteral("Can not set no deadline for task contained in project with assigned deadline.")},
        {"one day past the project", 100, {5}, 0, QStringLiteral("x"), true, due + 1,
            QStringLiteral("Your new task deadline 2024-05-11 is past its project deadline 2024-05-10. Please make "
                           "sure that the task due before the project is due.")},
        {"one e-mail for two clients", 0, {5, 6}, 9, QStringLiteral("x"), true, -1,
            QStringLiteral("You cannot attach one email to many clients. Please either select one client or do not "
                           "attach an email when creating the task for several clients.")},
        {"one e-mail for one client", 0, {5}, 9, QStringLiteral("x"), true, -1, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = Open(c.Project, c.Clients, c.Email);
        // An empty text leaves the editor untouched, so the first case tests the window as it
        // opens.
        if (!c.Text.isEmpty())
            Type(*form, c.Text);
        // The current user is preset as owner, so the case without one has to clear it by setting
        // id 0.
        if (!c.Owner)
            form->OwnerGroup()->SetID(0, true);
        // Zero is a real input here and means no deadline, so the test is for 0 or more. Testing
        // for above 0 would skip the case where a task drops its project's deadline.
        if (c.Deadline >= 0)
            form->SetTaskDueBy(c.Deadline);
        EXPECT_EQ(Error(*form), c.Error);
    }
}

TEST_F(CreateTask, InsideAProjectTheClientAndOfficeAreFixedAndTheDeadlineStartsAtTheProjects)
{
    // The helper passes the project's template and office along with its id, so the window can fix
    // the client and the office from the start.
    auto form = Open(100, {5});
    EXPECT_EQ(form->ProjectDueBy(), QDateToDateTime(QDate(2024, 5, 10)));
    // The task starts with the project's own due date, which is why it can be saved below without
    // touching the deadline.
    EXPECT_EQ(form->TaskDueBy(), form->ProjectDueBy());
    EXPECT_EQ(form->edtDeadline()->text(), QStringLiteral("2024-05-10"));
    EXPECT_FALSE(form->cbxCustomer()->isEnabled());
    EXPECT_FALSE(form->cbxOffice()->isEnabled());
    EXPECT_EQ(form->cbxOffice()->currentText(), QStringLiteral("South"));
    Type(*form, QStringLiteral("Sign"));
    ASSERT_TRUE(form->Save());
    WaitForWrites();
    // The sequence is 4 because Ann already has three open tasks; being in a project does not
    // start a new count. Client 5 and project 100 are both stored, while the task type stays 0 as
    // for other custom tasks.
    EXPECT_EQ(NewTasks(), QStringList {QStringLiteral("1:4:5:1:1:0:100:2024-05-10:Sign")});
    // The office is checked separately, as the string above does not contain it. It must be the
    // project's office 2, the one shown in the disabled field.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT TASK_SERVICED_BY_OFFICE_ID FROM TT_TASKS WHERE TASK_ID > 14")),
        QStringList {QStringLiteral("2")});
}

} // namespace
