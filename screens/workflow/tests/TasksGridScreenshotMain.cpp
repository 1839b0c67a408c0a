// Draws docs/screenshots/tasks-grid.png: the tasks grid over a throwaway database, with the status icons
// and alerts of tasks past deadline, due today, with pending problems and completed. Run by
// `./bcv screenshots` under Xvfb with its database; not a test.
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/grids/GridViewComputedWorkflowStatuses.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/GridDataController.h"
#include "records/WorkflowServices.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/ScreensRegistration.h"
#include "screens/workflow/FrameTasks.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"

#include "foundation/threads/tests/ThreadTestSupport.h"

#include <QDate>
#include <QVBoxLayout>

using namespace bcv;
using namespace bcv::test;

namespace {

// Set once by main from the command line and read by Draw. It is a global because GoogleTest
// creates the fixture itself, so main has no object to hand the folder to.
QDir GTarget;
// Written while the window still exists and checked after it is gone, so a failed save still lets
// the cleanup at the end of Draw run first.
bool GSaved = false;

// The base fixture supplies the database and calls these overrides. RegisterMore adds record
// classes, MoreTables names further tables, and PrepareMore fills them with the rows that Draw
// then waits for by number and by id.
class TasksGridScreenshot : public WorkflowInputsDatabase
{
protected:
    void RegisterMore() override
    {
        RegisterWorkflowRecords();
        RegisterNoteAndProblemRecords();
        RegisterOfficeRecords();
        RegisterCustomFieldRecords();
    }
    QStringList MoreTables() const override
    {
        // PrepareMore inserts into several of these tables, so a table it fills must be named here
        // or come from the base fixture, as TT_TASKS does.
        return QStringList {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"),
                   QStringLiteral("TT_TICKETS"), QStringLiteral("TT_TICKET_INSTRUCTIONS"), QStringLiteral("TT_ACTIONS"),
                   QStringLiteral("TT_EXCEPTIONS"), QStringLiteral("EE_EMAILS"), QStringLiteral("TT_EXCEPTION_TYPES"),
                   QStringLiteral("TT_EXCEPTION_CATEGORIES"), QStringLiteral("CF_TEMPLATES"),
                   QStringLiteral("CF_INSTANCES")}
        + OfficeAndClientTables();
    }
    void PrepareMore() override
    {
        // Deadlines are counted from the current day, so the picture shows the same mix of late,
        // due and future tasks whenever it is drawn.
        const QDate today = QDate::currentDate();
        // Gives a date with its SQL quotes, ready to paste into a statement: if today is
        // 2025-03-10, day(-5) is '2025-03-05', quotes included. The placeholders below therefore
        // stand without quotes of their own.
        const auto day = [&](int AOffset) {
            return QLatin1Char('\'') + today.addDays(AOffset).toString(QStringLiteral("yyyy-MM-dd"))
                + QLatin1Char('\'');
        };
        // Draw waits for exactly five records, so a task left over from the base fixture would
        // keep that count from ever matching.
        Exec(QStringLiteral("DELETE FROM TT_TASKS"));
        // Only clients 6 and 7 are added. Project 100 and tasks 21 and 22 refer to client 5, which
        // has to be there already.
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_TP_LAST_NAME, CUSTOMER_TP_FIRST_NAME, "
                            "CUSTOMER_DELETED) VALUES (6, 'Jones', 'Mary', 0), (7, 'Brown', 'Alan', 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
                            "TICKET_TYPE_DELETED) VALUES (7, 'Individual tax return', 0, 0), (8, 'Payroll', 0, 0)"));
        Exec(QStringLiteral(
            "INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED) VALUES (71, 7, 'Collect documents', 1, 0, 0), "
            "(72, 7, 'Prepare return', 2, 0, 0), (73, 7, 'Review', 3, 0, 0), (81, 8, 'Run payroll', 1, 0, 0)"));
        // The second date is used twice: project 100 is due in 20 days, projects 101 and 102 both
        // in 40.
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_OWNER, TICKET_CLOSED, TICKET_CREATED, "
            "TICKET_DUEBY, TICKET_YEAR, CUSTOMER_ID) VALUES (100, 7, 1, 0, NOW(), %1, 2025, 5), "
            "(101, 7, 1, 0, NOW(), %2, 2025, 6), (102, 8, 4, 0, NOW(), %2, 2026, 7)")
                 .arg(day(20), day(40)));
        // One task for each state to show: 21 is completed with a deadline five days ago, 22 is
        // due today, 23 is two days late, 24 has six days left, and 25 has no project, no task
        // type and no deadline. Draw lists these ids again, so change both together.
        Exec(QStringLiteral(
            "INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TICKET_TYPE_ID, TASK_TYPE_ID, TASK_OWNER, TASK_MANAGER, "
            "TASK_SEQ, "
            "TASK_COMPLETED, TASK_ACTIVE, TASK_INFO, CUSTOMER_ID, TASK_DUEBY, TASK_CREATED, TASK_UPDATED) VALUES "
            "(21, 100, 7, 71, 1, 1, NULL, 1, 0, 'Collect W-2 and 1099 forms', 5, %1, NOW() - INTERVAL 9 DAY, NOW()), "
            "(22, 100, 7, 72, 1, 1, 1, 0, 1, 'Prepare the return', 5, %2, NOW() - INTERVAL 3 DAY, NOW()), "
            "(23, 101, 7, 71, 2, 1, 1, 0, 0, 'Collect documents', 6, %3, NOW() - INTERVAL 12 DAY, NOW()), "
            "(24, 102, 8, 81, 4, 4, 1, 0, 1, 'Run the monthly payroll', 7, %4, NOW() - INTERVAL 1 DAY, NOW()), "
            "(25, NULL, NULL, NULL, 1, 1, 2, 0, 0, 'Call the bank about the late statement', 6, NULL, NOW(), NOW())")
                 .arg(day(-5), day(0), day(-2), day(6)));
        // EX_CLEARED 0 leaves both problems pending. They belong to task 22, due today, and task
        // 24, due later, so the problem alert appears with two different deadlines.
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (TASK_ID, EX_INFO, EX_CLEARED, EX_TIMESTAMP) VALUES "
                            "(22, 'Missing 1099-INT', 0, NOW()), (24, 'Two new employees without W-4', 0, NOW())"));
    }
};

TEST_F(TasksGridScreenshot, Draw)
{
    TSkinController skin;
    PrepareScreenshotLook(skin);
    // The context below keeps only a pointer to this object. It is declared outside the inner
    // block so that it outlives the window whose columns use it.
    TGridViewComputedWorkflowStatuses statuses(FA);
    TGridViewColumnValueContext context;
    context.Factory = FA;
    context.WorkflowStatuses = &statuses;
    SetGridViewColumnValueContext(context);
    {
        // The block ends the life of the window, and of the frame inside it, before the context is
        // cleared and the statuses are destroyed.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The window is the Qt parent of the frame and deletes it, so there is no delete here.
        auto *frame = new TfraTasks(TWorkflowScreensContext {FA, {}, 1}, &window);
        layout->addWidget(frame);
        frame->Reload();
        // The rows arrive through the event loop after Reload, so the test has to keep it running
        // until all five are in.
        ASSERT_TRUE(RunEventLoopUntil([&] { return frame->GetDataController()->RecordCount() == 5; }, 20000));
        // Having the rows is not enough, as a status icon can still be null at that point. A
        // picture taken then would lack icons, so this waits until each of the five tasks is found
        // in the grid and has a value in that column.
        ASSERT_TRUE(RunEventLoopUntil(
            [&] {
                for (qint64 id : {21, 22, 23, 24, 25}) {
                    const int row = frame->GetRecordIndexByID(id);
                    TGridColumn *column = frame->GetColumn(QStringLiteral("TaskStatusIcon"));
                    if (row < 0 || frame->GetDataController()->GetValue(row, column->ItemIndex).IsNull())
                        return false;
                }
                return true;
            },
            20000));
        // Done after the values have arrived, so that the widths are fitted to the real contents.
        frame->ApplyBestFit();
        window.resize(1100, 300);
        window.show();
        // The condition is never true, so this simply runs the event loop for the whole interval
        // and lets the shown window lay itself out and paint. The result is ignored on purpose.
        RunEventLoopUntil([] { return false; }, 300);
        GSaved = SaveScreenshot(window, GTarget.filePath(QStringLiteral("tasks-grid.png")));
    }
    // The statuses object is local to this test, so the shared context must not go on pointing to
    // it after the return.
    SetGridViewColumnValueContext({});
    EXPECT_TRUE(GSaved);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The folder is read before InitGoogleTest, which takes the flags it recognises out of argc
    // and argv.
    GTarget = ScreenshotFolder(argc, argv);
    // As the program does: the status icons of the task columns come with the screens' registration.
    bcv::RegisterScreens();
    testing::InitGoogleTest(&argc, argv);
    // A failed wait or save makes the exit code non-zero, which tells the calling script that the
    // picture was not drawn.
    return RUN_ALL_TESTS();
}
