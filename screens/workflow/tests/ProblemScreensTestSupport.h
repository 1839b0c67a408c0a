// A database with problems for the problem screens: category 1 "Tax returns", staff template 10
// "Missing W-2" and client template 11 "Unsigned form" (category 1), open project 30 with open task 40,
// closed project 31 with open task 41 (both tasks of client 5 "Acme"), task 42 without project, users 7 (Jane, the
// session) and 8 (Ken); pending problem 90 of template 11 on task 40, stored before the workstations connect. Both
// workstations are connected; the problem screens are installed on workstation A.
#pragma once

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/grids/FilterViewRegistration.h"
#include "gui/grids/tests/GridsTestFakes.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridDataController.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/clients/FrameUserActions.h"
#include "screens/workflow/ClassVDC_ProblemID.h"
#include "screens/workflow/ProblemScreensContext.h"
#include "security/ClassDBC_Users.h"
#include "security/PermissionFacts.h"

#include <QTabWidget>
#include <gtest/gtest.h>
#include <optional>

namespace bcv::test {

// Gives the base fixture its record classes, tables and rows through overrides, then points the
// process-wide services of the screens at workstation A and this fixture. Those services outlive a
// single test, so TearDown has to detach each of them again. Derived fixtures add their own
// registrations after this SetUp and release their widgets before this TearDown.
class ProblemScreensDatabase : public RecordsDatabase
{
protected:
    // Shared with the installed permission facts, so a test can change the roles after SetUp and
    // the screens see the new value.
    std::shared_ptr<TestPermissionFacts> FFacts = std::make_shared<TestPermissionFacts>();

    void RegisterRecords() override
    {
        RegisterNoteAndProblemRecords();
        RegisterWorkflowRecords();
        TDBC_Factory::RegisterClass<TDBC_Users>();
        TDBC_Factory::RegisterClass<TDBC_Customers>();
    }
    QStringList Tables() const override
    {
        // Besides the tables filled below, the list has TT_INTERRUPTS and TT_ACTIONS, which start
        // without rows from this fixture; tests count audit rows on that basis.
        return {QStringLiteral("TT_EXCEPTION_CATEGORIES"), QStringLiteral("TT_EXCEPTION_TYPES"),
            QStringLiteral("TT_EXCEPTIONS"), QStringLiteral("TT_INTERRUPTS"), QStringLiteral("TT_TASKS"),
            QStringLiteral("TT_TICKETS"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_TICKET_TYPES"),
            QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_USERS"), QStringLiteral("TT_CUSTOMERS")};
    }
    void PrepareTables() override
    {
        // The same ids and first names as in the TT_USERS rows below, so both sources of users
        // agree.
        TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 0, true, false}},
            {8, {QStringLiteral("Ken"), QString(), 0, true, false}}});
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (7, 'Jane', 1, 1, 0, 'jane'), (8, 'Ken', 1, 1, 0, 'ken')"));
        // Category 2 is stored as deleted, so that tests can check that it is not offered and how
        // a template still pointing to it is shown.
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTION_CATEGORIES (EC_ID, EC_NAME, EC_DELETED) VALUES "
                            "(1, 'Tax returns', 0), (2, 'Payroll', 1)"));
        // ET_INTERNAL tells the scopes apart: 1 for the staff template 10, 0 for the client
        // template 11.
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTION_TYPES (ET_ID, ET_CATEGORY, ET_NAME, ET_INTERNAL, ET_SORT, "
                            "ET_INFO, ET_DELETED) VALUES (10, 1, 'Missing W-2', 1, 0, 'Ask the client', 0), "
                            "(11, 1, 'Unsigned form', 0, 0, 'Sign the form', 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
                            "TICKET_TYPE_DELETED) VALUES (1, 'Annual review', 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER) "
                            "VALUES (5, 1, 'Collect documents', 1)"));
        // Of the two projects only 30 is open; 31 has TICKET_CLOSED set. Neither is deleted.
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_YEAR, TICKET_CLOSED, "
                            "TICKET_DELETED) VALUES (30, 1, 2024, 0, 0), (31, 1, 2023, 1, 0)"));
        // Tasks 40 and 41 belong to user 7. Task 42 belongs to user 8 and has neither project nor
        // client, for the cases where a problem must be found without a project.
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TASK_TYPE_ID, CUSTOMER_ID, TASK_OWNER, "
                            "TASK_COMPLETED) VALUES (40, 30, 5, 5, 7, 0), (41, 31, 5, 5, 7, 0), "
                            "(42, NULL, 0, NULL, 8, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME, CUSTOMER_DELETED) VALUES "
                            "(5, 'Acme', 0)"));
        // Written before the workstations connect, so that a change of it is the first they poll.
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (EX_ID, EX_TYPE, TASK_ID, OWNER_ID, EX_CLEARED, EX_INFO) VALUES "
                            "(90, 11, 40, 7, 0, 'Call the client')"));
        // Problem 91 is the solved counterpart of 90 on the same task and of the same template, so
        // a list over task 40 holds one pending and one solved row.
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (EX_ID, EX_TYPE, TASK_ID, CUSTOMER_ID, OWNER_ID, EX_CLEARED, "
                            "EX_INFO) VALUES (91, 11, 40, 5, 7, 1, 'Sign the form')"));
    }
    void SetUp() override
    {
        RecordsDatabase::SetUp();
        // A skip or a fatal failure in the base only leaves the base's own SetUp, so it has to be
        // checked here before FA is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        SetValueDescriptorFactory(FA);
        // Clearing first keeps registrations of an earlier test from mixing with those made next.
        // A derived fixture must therefore register its own filter views after this SetUp.
        TBarMenuFilterViewClassFactory::Clear();
        RegisterInputFilterViews();
        RegisterProblemIDFilterView();
        TProblemScreensContext context;
        context.Factory = FA;
        // The function holds a pointer to this fixture, so the context must be uninstalled before
        // the fixture goes.
        context.SessionMutex = [this] { return Session(); };
        InstallProblemScreens(context);
        SetPermissionFacts(FFacts);
        TGridViewColumnValueContext values;
        values.Factory = FA;
        SetGridViewColumnValueContext(values);
    }
    void TearDown() override
    {
        // The services are emptied while the factory still exists, and only then does the base
        // tear down. GoogleTest also runs this after a skipped or failed SetUp, so the calls must
        // work when nothing was installed.
        InstallProblemScreens({});
        SetPermissionFacts(nullptr);
        SetGridViewColumnValueContext({});
        TBarMenuFilterViewClassFactory::Clear();
        SetValueDescriptorFactory(nullptr);
        RecordsDatabase::TearDown();
        TWF_Services::InstallNotesAndProblems(nullptr);
    }
    // Tests call this between a command and the SQL that checks it, since the writes run in other
    // threads and an early query would read the old rows.
    void WaitForWrites() override
    {
        FA->WaitForAtomicMutexes();
        // The element type is spelled out because the controllers are of different classes and a
        // plain braced list would have no common type.
        for (TDBC_Base *controller :
            std::initializer_list<TDBC_Base *> {FA->GetDBC<TDBC_ProblemTriggers>(),
                FA->GetDBC<TDBC_ProblemCategories>(), FA->GetDBC<TDBC_ProblemTemplates>(), FA->GetDBC<TDBC_Problems>()})
            controller->ThreadPool()->WaitForThreads();
        RecordsDatabase::WaitForWrites();
    }

    /// Shows an editor's "History" tab and waits until its grid has loaded and lists ARows events and the caption says
    /// so; the change log is polled meanwhile. Answers the events' sentences, or nothing when that does not happen.
    std::optional<QStringList> ShowHistoryTab(QWidget &AForm, TfraUserActions &AFrame, int ARows)
    {
        // The tab page is the frame's parent widget. If there is no tab control of that name, or
        // the page is not in it, the answer is empty and no failure is recorded here, so the
        // caller has to check the result.
        auto *pages = AForm.findChild<QTabWidget *>(QStringLiteral("pcBase"));
        QWidget *tab = AFrame.parentWidget();
        if (!pages || pages->indexOf(tab) < 0)
            return std::nullopt;
        pages->setCurrentWidget(tab);
        const QString caption = QStringLiteral("History (%1)").arg(ARows);
        // Row count and caption must agree in the same moment: for ARows 1 the grid has one record
        // and the tab reads "History (1)". Zero rows are a valid goal and give an empty list,
        // which is not the same as no result. A timeout records both values as a failure.
        if (!PollUntil(
                *FA,
                [&] {
                    return AFrame.IsFrameLoaded() && !AFrame.LoadingInProgress()
                        && AFrame.GetDataController()->RecordCount() == ARows
                        && pages->tabText(pages->indexOf(tab)) == caption;
                },
                20000)) {
            ADD_FAILURE() << "rows: " << AFrame.GetDataController()->RecordCount()
                          << ", caption: " << pages->tabText(pages->indexOf(tab)).toStdString();
            return std::nullopt;
        }
        QStringList events;
        const int info = AFrame.GetColumn(QStringLiteral("ActionInfo"))->ItemIndex;
        for (int row = 0; row < ARows; ++row)
            events << AFrame.GetDataController()->GetValue(row, info).ToString();
        // Sorted so that the result does not depend on the order of the grid.
        events.sort();
        return events;
    }

    /// A pending problem of the template on the task and client, owned by user 7.
    qint64 NewProblem(qint64 ATemplateID, qint64 ATaskID, const QString &ASolution = QStringLiteral("Call the client"),
        qint64 ACustomerID = 0)
    {
        TWF_WriteFrame frame {Session(), this, nullptr, nullptr};
        TExtRichText solution;
        solution.PlainText = ASolution;
        std::unique_ptr<TDBC_ProblemRecord> problem = TDBC_ProblemRecord::CreateNewProblem(
            FA, ATemplateID, ACustomerID, ATaskID, 7, 0, solution, oamManual, frame);
        // The id is handed out only after the writes have ended, so the caller can query the
        // problem at once.
        WaitForWrites();
        return problem->GetProblemID();
    }
    /// "type:entity id" of the audit records, in order.
    QStringList ActionTypes() const
    {
        return QueryColumn(
            QStringLiteral("SELECT CONCAT(ACTION_TYPE, ':', ACTION_ENTITY_ID) FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }
    /// "cleared|owner|solution" of the problem.
    QString StoredProblem(qint64 AProblemID) const
    {
        // CONCAT_WS skips NULL arguments, which would move the later fields to the left. The word
        // null keeps the places: a problem without owner reads "0|null|Call the client", and the
        // fixture's problem 90 reads "0|7|Call the client". An unknown id gives an empty string.
        const QStringList rows = QueryColumn(
            QStringLiteral("SELECT CONCAT_WS('|', COALESCE(EX_CLEARED, 'null'), COALESCE(OWNER_ID, 'null'), "
                           "COALESCE(EX_INFO, 'null')) FROM TT_EXCEPTIONS WHERE EX_ID = %1")
                .arg(AProblemID));
        return rows.isEmpty() ? QString() : rows.first();
    }
};

} // namespace bcv::test
