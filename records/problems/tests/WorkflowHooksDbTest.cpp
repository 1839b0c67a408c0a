// The workflow writes reaching notes, problems and triggers through the installed services: a new task
// of a template raises its trigger's problem once, completing the task solves it, and a custom task posts
// the notes typed in its dialog.
#include "datacache/tests/DataCacheTestSupport.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Project template 1 with task template 5; project 30 (year 2024, client 8); problem template 10 and
/// trigger 60 raising it on tasks of template 5.
class WorkflowHooksDatabase : public RecordsDatabase
{
protected:
    // Both families are needed in one factory: the test writes start in workflow records, and
    // their effects on notes, problems and triggers are reached through
    // TWF_Services::NotesAndProblems().
    void RegisterRecords() override
    {
        RegisterWorkflowRecords();
        RegisterNoteAndProblemRecords();
    }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_TICKETS"),
            QStringLiteral("TT_TASKS"), QStringLiteral("TT_TICKET_INSTRUCTIONS"),
            QStringLiteral("TT_EXCEPTION_CATEGORIES"), QStringLiteral("TT_EXCEPTION_TYPES"),
            QStringLiteral("TT_EXCEPTIONS"), QStringLiteral("TT_INTERRUPTS"), QStringLiteral("TT_ACTIONS")};
    }
    // These rows are in place before the workstations connect, so both load them into their
    // caches. The ids tie up across the tables: task template 5 and project 30 belong to project
    // template 1, and the project's client is 8, as in TaskValues.
    void PrepareTables() override
    {
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
                            "TICKET_TYPE_DELETED) VALUES (1, 'Annual review', 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
                            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE, TASK_TYPE_DEFAULT_MANAGER) "
                            "VALUES (5, 1, 'Collect', 1, 0, 0, 0, 7)"));
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, CUSTOMER_ID, TICKET_YEAR, "
                            "TICKET_CLOSED, TICKET_DELETED) VALUES (30, 1, 8, 2024, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTION_TYPES (ET_ID, ET_NAME, ET_INTERNAL, ET_DELETED) VALUES "
                            "(10, 'Missing W-2', 1, 0)"));
        // This row is the link under test: TASK_TYPE_ID 5 selects the tasks it applies to, and
        // ET_ID 10 the problem it raises. The project's year, 2024, lies before the expiration
        // year.
        Exec(QStringLiteral("INSERT INTO TT_INTERRUPTS (INT_ID, INT_NAME, INT_ENABLED, TASK_TYPE_ID, ET_ID, "
                            "EXPIRATION_YEAR, INT_DELETED) VALUES (60, 'W-2 check', 1, 5, 10, 9999, 0)"));
    }
    void TearDown() override
    {
        // The base class goes first because it waits for writes that may still call the services.
        // The installed services are static state, so they are taken out afterwards to keep them
        // from reaching the next test.
        RecordsDatabase::TearDown();
        TWF_Services::InstallNotesAndProblems(nullptr);
    }
    void WaitForWrites() override
    {
        // The wait follows the path of a write: first the workflow lock, then the pools of the
        // controllers it may fork into, and last the audit pool in the base class, which the
        // earlier writes can still be feeding.
        FA->WaitForAtomicMutexes();
        for (TDBC_Base *controller :
            std::initializer_list<TDBC_Base *> {FA->GetDBC<TDBC_Projects>(), FA->GetDBC<TDBC_Tasks>(),
                FA->GetDBC<TDBC_ProblemTriggers>(), FA->GetDBC<TDBC_Problems>(), FA->GetDBC<TDBC_Notes>()})
            controller->ThreadPool()->WaitForThreads();
        RecordsDatabase::WaitForWrites();
    }
    /// Runs a workflow write as a screen does: under the workflow lock, without a worker.
    void Run(const std::function<void(const TWF_WriteFrame &AFrame)> &AOperation)
    {
        TWF_WriteFrame frame {Session(), this, nullptr, FA->GetWorkFlowAtomicMutex()};
        AOperation(frame);
        // The frame's hold on the workflow lock ends here, before WaitForWrites waits for the
        // atomic mutexes; otherwise this thread would wait while holding the lock itself.
        frame.AtomicMutex.reset();
        WaitForWrites();
    }
    // Values that match the prepared rows. Passing 0 stands for a task without a template, as the
    // custom task test needs.
    static TWF_NewTaskValues TaskValues(qint64 ATaskTemplateID)
    {
        TWF_NewTaskValues values;
        values.TaskTemplateID = ATaskTemplateID;
        values.TaskOwnerID = 7;
        values.ProjectID = 30;
        values.ProjectTemplateID = 1;
        values.TaskCustomerID = 8;
        return values;
    }
};

using WorkflowHooks = WorkflowHooksDatabase;

// Creating the task already raises the problem, so the explicit trigger run that follows is the
// second attempt for the same task and must add nothing.
TEST_F(WorkflowHooks, ANewTaskRaisesItsTriggersProblemOnceAndCompletingItSolvesIt)
{
    qint64 task = 0;
    Run([&](const TWF_WriteFrame &AFrame) {
        // The write may run on a pool thread after this call has returned. The captured reference
        // to task stays valid, and its value is ready for the next step, because Run waits for the
        // task pool before it returns.
        ForkOrRunWrite(FA->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame, QStringLiteral("test"),
            [&](const TWF_WriteFrame &AWorkerFrame) {
                task = TDBC_TaskRecord::CreateTask(FA, TaskValues(5), oamManual, false, AWorkerFrame);
            });
    });
    Run([&](const TWF_WriteFrame &AFrame) {
        TWF_Services::NotesAndProblems().RunProblemTriggersOnTask(FA, task, 5, 30, 8, 7, AFrame);
    });
    // The query has no WHERE clause, so a duplicate problem on this or another task would lengthen
    // the list and fail the comparison.
    const QString problems = QStringLiteral(
        "SELECT CONCAT_WS(':', INT_ID, TASK_ID, OWNER_ID, CUSTOMER_ID, EX_CLEARED) FROM TT_EXCEPTIONS");
    EXPECT_EQ(QueryColumn(problems), QStringList({QStringLiteral("60:%1:7:8:0").arg(task)})) << "once, not twice";

    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_TaskRecord::CompleteTask(FA, task, upmComplete, QString(), false, false, AFrame);
    });
    // The same single row is expected with its last field changed from 0 to 1: solving clears the
    // problem and keeps its record.
    EXPECT_EQ(QueryColumn(problems), QStringList({QStringLiteral("60:%1:7:8:1").arg(task)}));
}

TEST_F(WorkflowHooks, ACustomTaskPostsTheNotesOfItsDialog)
{
    auto notes = std::make_unique<TDBC_NoteRecordTable>(FA);
    std::unique_ptr<TDBC_Record> note = FA->GetDBC<TDBC_Notes>()->CreateDatabaseRecord();
    // Only the text is set, as in a dialog opened before the task exists; the ids expected below
    // have to be filled in by CreateCustomTask.
    static_cast<TDBC_NoteRecord &>(*note).SetNoteText(QStringLiteral("call the client"));
    notes->AddRecord(note.release(), true);
    Run([&](const TWF_WriteFrame &AFrame) {
        // The notes are moved into the call, so this operation can run only once.
        TDBC_TaskRecord::CreateCustomTask(FA, TaskValues(0), oamManual, nullptr, 0, AFrame, std::move(notes));
    });
    // No task is inserted by PrepareTables, so the highest id is that of the new task.
    const QString task = QueryColumn(QStringLiteral("SELECT MAX(TASK_ID) FROM TT_TASKS")).value(0);
    // CONCAT_WS drops NULL arguments together with their separator, so COALESCE keeps the
    // template's place visible. Template 0 is stored as NULL, while project 30, project template
    // 1, client 8 and owner 7 come from TaskValues.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS(':', NOTE_TEXT, NOTE_ENTITY_TYPE, TASK_ID, "
                                         "COALESCE(TASK_TYPE_ID, 'null'), TICKET_ID, TICKET_TYPE_ID, CUSTOMER_ID, "
                                         "OWNER_ID) FROM TT_NOTES")),
        QStringList({QStringLiteral("call the client:2:%1:null:30:1:8:7").arg(task)}));
}

} // namespace
