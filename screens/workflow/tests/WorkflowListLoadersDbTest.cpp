// The loads of the workflow lists against the real server: a project's task list assembled on a pool
// thread, and the problems list with its joins and filters.
#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "records/WorkflowServices.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/workflow/ProblemsFrameQuery.h"
#include "screens/workflow/ProjectTasksLoader.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The events of one listener: "start", "item <id>", "finish". Main thread.
struct EventLog {
    QStringList Events;
    // Records only the three kinds of load event, in order of arrival. Other transactions are
    // dropped, so the tests can compare whole lists.
    void OnTransaction(const TDBC_MonitorTransaction &AMt)
    {
        if (AMt.TransactionType == ttLoadStart)
            Events << QStringLiteral("start");
        else if (AMt.TransactionType == ttLoadItem)
            Events << QStringLiteral("item %1").arg(AMt.EntityID);
        else if (AMt.TransactionType == ttLoadFinish)
            Events << QStringLiteral("finish");
    }
    // The listener points to this log, so the log must live until the load is over. The tests
    // therefore wait for "finish" before leaving the scope.
    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &EventLog::OnTransaction); }
    bool Finished() const { return Events.contains(QStringLiteral("finish")); }
};

/// Project template 1 with steps 11, 12, 13; project 30 (live, its step 11 done as task 40 and an open
/// custom task 41 with problems), project 31 (deleted), a task without project; problem templates 10
/// (category 1) and 12 (no category); client 8.
class WorkflowListsDatabase : public ClientRecordsDatabase
{
protected:
    void RegisterRecords() override
    {
        ClientRecordsDatabase::RegisterRecords();
        RegisterWorkflowRecords();
        RegisterNoteAndProblemRecords();
    }
    QStringList Tables() const override
    {
        // Extends the base list. TT_CUSTOMERS is filled below but not named here, so it has to
        // come from the base.
        return ClientRecordsDatabase::Tables()
            << QStringLiteral("TT_TICKET_TYPES") << QStringLiteral("TT_TASK_TYPES") << QStringLiteral("TT_TICKETS")
            << QStringLiteral("TT_TASKS") << QStringLiteral("TT_TICKET_INSTRUCTIONS") << QStringLiteral("TT_EXCEPTIONS")
            << QStringLiteral("TT_EXCEPTION_TYPES") << QStringLiteral("TT_EXCEPTION_CATEGORIES")
            << QStringLiteral("TT_INTERRUPTS");
    }
    void PrepareTables() override
    {
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_CREATE_FIRST_TASK, "
            "TICKET_TYPE_AUTOCREATE_HELPER_TASK, TICKET_TYPE_DISABLED, TICKET_TYPE_DELETED) VALUES "
            "(1, 'Annual review', 1, 0, 0, 0)"));
        // TASK_TYPE_ORDER puts the steps in the order 11, 12, 13. Project 30 has a task for 11
        // only, which leaves 12 and 13 as steps still to come.
        Exec(QStringLiteral(
            "INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE) VALUES (11, 1, 'Collect', 1, 0, "
            "0, 0), (12, 1, 'Prepare', 2, 0, 0, 0), (13, 1, 'File', 3, 0, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME) VALUES (8, 'Ada Smith')"));
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_OWNER, TICKET_CLOSED, "
                            "TICKET_DELETED, TICKET_CREATED) VALUES (30, 1, 7, 0, 0, NOW()), (31, 1, 7, 0, 1, NOW())"));
        // Task 41 has no task type, which makes it a custom task. Task 43 has neither project nor
        // client and is the only one owned by 9, so an owner filter of 9 can match nothing else.
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TICKET_TYPE_ID, TASK_TYPE_ID, CUSTOMER_ID, "
                            "TASK_OWNER, TASK_COMPLETED, TASK_CREATED) VALUES (40, 30, 1, 11, 8, 7, 1, NOW()), "
                            "(41, 30, 1, NULL, 8, 7, 0, NOW()), (42, 31, 1, 11, 8, 7, 0, NOW()), "
                            "(43, NULL, NULL, NULL, NULL, 9, 0, NOW())"));
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTION_CATEGORIES (EC_ID, EC_NAME, EC_DELETED) VALUES (1, 'Tax', 0)"));
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTION_TYPES (ET_ID, ET_CATEGORY, ET_NAME, ET_INTERNAL, ET_SORT, "
                            "ET_DELETED) VALUES (10, 1, 'Missing W-2', 1, 0, 0), (12, NULL, 'Orphan', 0, 0, 0)"));
        // 50: open task; 51: completed task; 52: deleted project; 53: no project; 54: template without category.
        Exec(
            QStringLiteral("INSERT INTO TT_EXCEPTIONS (EX_ID, EX_TYPE, TASK_ID, CUSTOMER_ID, EX_CLEARED, EX_TIMESTAMP) "
                           "VALUES (50, 10, 41, 8, 0, NOW()), (51, 10, 40, 8, 0, NOW()), (52, 10, 42, 8, 0, NOW()), "
                           "(53, 10, 43, NULL, 0, NOW()), (54, 12, 41, 8, 0, NOW())"));
    }
    void TearDown() override
    {
        ClientRecordsDatabase::TearDown();
        // The service is held statically and would outlast the fixture, so it is removed once the
        // base has finished its own teardown.
        TWF_Services::InstallNotesAndProblems(nullptr);
    }

    /// The item ids a problems load with the filters delivers, after it finished.
    QStringList Problems(const TProblemsFrameFilters &AFilters)
    {
        EventLog log;
        // Only starts the load. The events come in while PollUntil runs, and waiting for "finish"
        // also keeps the local log alive for as long as it is needed.
        SendToProblemsFrame(*FA->GetDBC<TDBC_Problems>(), AFilters, log.Listener());
        EXPECT_TRUE(PollUntil(*FA, [&] { return log.Finished(); }));
        QStringList items = log.Events.filter(QStringLiteral("item "));
        // The order of arrival is not under test. Sorting as text gives numeric order here because
        // all the ids have two digits.
        items.sort();
        return items;
    }

    TBarMenuFilterManager FFilters;
};

using WorkflowLists = WorkflowListsDatabase;

TEST_F(WorkflowLists, AProjectsTaskListArrivesAsOneLoadAndNoProjectLoadsNothing)
{
    // A new filter holds 0, meaning no project chosen, which the first part of the test relies on.
    TBarMenuFilterView_ID *project = TBarMenuFilterView_ID::AddHidden(&FFilters);
    TDBC_Tasks &tasks = *FA->GetDBC<TDBC_Tasks>();

    EventLog none;
    SendToTaskFrame_Project(tasks, project, none.Listener());
    // A missing filter must behave like one set to 0.
    SendToTaskFrame_Project(tasks, nullptr, none.Listener());
    // Lets any pending work finish first, otherwise an event arriving late would escape the check
    // for an empty log.
    FA->WaitForDBCs();
    EXPECT_TRUE(none.Events.isEmpty()) << "a project filter of 0 sends no event at all";

    project->SetFilterValue(30, TBarMenuFilterView::fceNo);
    EventLog log;
    SendToTaskFrame_Project(tasks, project, log.Listener());
    ASSERT_TRUE(PollUntil(*FA, [&] { return log.Finished(); }));
    // The least that can be right is start, items 40 and 41, and finish. Stopping here also keeps
    // first() and last() from being called on an empty list.
    ASSERT_GE(log.Events.size(), 4);
    EXPECT_EQ(log.Events.first(), QStringLiteral("start"));
    EXPECT_EQ(log.Events.last(), QStringLiteral("finish"));
    EXPECT_TRUE(log.Events.contains(QStringLiteral("item 40")));
    EXPECT_TRUE(log.Events.contains(QStringLiteral("item 41")));
    // Steps without a task yet arrive under negative ids, so "item -" finds just those. Step 11 is
    // not among them because task 40 already stands for it.
    EXPECT_EQ(log.Events.filter(QStringLiteral("item -")).size(), 2) << "the steps still to come: 12 and 13";

    // Project 32 has neither template nor tasks, so there is nothing to list. Unlike a filter of
    // 0, it still runs a load, with a start and a finish and no items between.
    Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_CLOSED, TICKET_DELETED, TICKET_CREATED) VALUES "
                        "(32, 0, 0, NOW())"));
    project->SetFilterValue(32, TBarMenuFilterView::fceNo);
    EventLog empty;
    SendToTaskFrame_Project(tasks, project, empty.Listener());
    ASSERT_TRUE(PollUntil(*FA, [&] { return empty.Finished(); }));
    EXPECT_EQ(empty.Events, QStringList({QStringLiteral("start"), QStringLiteral("finish")}));
}

TEST_F(WorkflowLists, TheProblemsListShowsOpenTasksOfLiveProjectsAndFollowsItsFilters)
{
    TBarMenuFilterView_ID *task = TBarMenuFilterView_ID::AddHidden(&FFilters);
    TBarMenuFilterView_ID *customer = TBarMenuFilterView_ID::AddHidden(&FFilters);
    TBarMenuFilterView_ID *owner = TBarMenuFilterView_ID::AddHidden(&FFilters);
    // All three filters start at 0 and so restrict nothing. The struct holds pointers, so later
    // changes to a filter take effect on the next call of Problems without filling it again.
    TProblemsFrameFilters filters;
    filters.Task = task;
    filters.Customer = customer;
    filters.TaskOwner = owner;

    EXPECT_EQ(Problems(filters), QStringList({QStringLiteral("item 50"), QStringLiteral("item 53")}))
        << "open tasks only, no deleted project, no problem whose template has no category";
    // Choosing a task lifts the rule about open tasks: problem 51 belongs to the completed task 40
    // and was absent above.
    task->SetFilterValue(40, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Problems(filters), QStringList({QStringLiteral("item 51")})) << "a chosen task shows also when completed";
    // Each filter is set back to 0 before the next is used. Left in place, task 40 together with
    // owner 9 would match no problem.
    task->SetFilterValue(0, TBarMenuFilterView::fceNo);
    owner->SetFilterValue(9, TBarMenuFilterView::fceNo);
    EXPECT_EQ(Problems(filters), QStringList({QStringLiteral("item 53")}));
    owner->SetFilterValue(0, TBarMenuFilterView::fceNo);
    customer->SetFilterValue(8, TBarMenuFilterView::fceNo);
    // Problems 50, 51, 52 and 54 all belong to client 8, but the completed task, the deleted
    // project and the missing category still rule out the last three. Problem 53 has no client.
    EXPECT_EQ(Problems(filters), QStringList({QStringLiteral("item 50")}));

    // The row carries the joined columns of template, category, client, task and project.
    std::unique_ptr<TSQL_Record> row;
    // Builds the query without running a load. The record is handed back through the last argument
    // and is used to check the selected fields.
    const TSQL_SelectQueryBuilder builder = ProblemsFrameQuery(*FA->GetDBC<TDBC_Problems>(), {}, row);
    for (const char *field : {"EX_INFO", "ET_NAME", "EC_NAME", "CUSTOMER_NAME", "TASK_DUEBY", "TICKET_OWNER"})
        EXPECT_TRUE(row->HasField(QLatin1String(field))) << field;
    // The IS NULL half keeps problems whose task has no project, such as 53. In SQL a comparison
    // of NULL with 0 is not true, so the second half alone would drop them.
    EXPECT_TRUE(builder.WhereSQL.endsWith(
        QStringLiteral("(([TT_TICKETS].[TICKET_DELETED] IS NULL) OR ([TT_TICKETS].[TICKET_DELETED]=0))")))
        << builder.WhereSQL.toStdString();
}

} // namespace
