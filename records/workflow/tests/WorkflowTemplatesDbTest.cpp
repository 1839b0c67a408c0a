// The project and task template caches against the real server on two workstations, the task template
// order with its renumbering, and the frame of the workflow writes.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "foundation/threads/ThreadID.h"
#include "records/WorkflowWriteOperation.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/WorkflowRegistration.h"
#include "security/DBC_UserActionRecord.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A database with both template tables (change-log triggers from schema 196) and two connected
/// workstations FA and FB with both template caches.
class WorkflowTemplatesDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterWorkflowRecords(); }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_ACTIONS")};
    }
    void PrepareTables() override
    {
        // The audit test expects user 7 to be described as "Jane", so the name has to be in place
        // before a test body runs.
        TestUsers::Set({{7, {QStringLiteral("Jane"), QString()}}});
        InsertTemplates();
    }

    /// Project templates 1 "Annual review" (owner user 7, client list <5><9>, follow-up 4), 2 disabled,
    /// 3 deleted, 4 monthly recurrent; task templates of template 1: 7 (order 3), 4 and 9 (order 5), 11
    /// disabled (order 4), 12 deleted (order 1); 20 of template 2.
    void InsertTemplates()
    {
        // The completion e-mail columns exist from schema 187 on. The INSERT leaves them out so
        // that it also works for the fixture at 186, and the UPDATE adds their values where they
        // exist.
        const bool completionMail = TablesVersion() >= 187;
        // Template 3 differs from template 1 only in letter case and a trailing space, which makes
        // it a second hit for the duplicate check. Template 1 names 4 as its follow-up project for
        // the clients 5 and 9.
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DEFAULT_MANAGER, "
            "TICKET_TYPE_CREATE_TICKET_ON_CLOSE, TICKET_TYPE_CREATE_TICKET_ON_CLOSE_CUSTOMER_LIST, "
            "TICKET_TYPE_DISABLED, TICKET_TYPE_DELETED, TICKET_TYPE_RECURRENCY_TYPE, "
            "TICKET_TYPE_EMAIL_ON_CREATE_SUBJECT, TICKET_TYPE_REQUIRE_CUSTOMER, "
            "TICKET_TYPE_CREATE_FIRST_TASK) VALUES "
            "(1, 'Annual review', 7, 4, '<5><9>', 0, 0, 0, 'Welcome', 1, 1), "
            "(2, 'Payroll', 7, NULL, NULL, 1, 0, 0, NULL, 1, 0), "
            "(3, 'annual REVIEW ', NULL, NULL, NULL, 0, 1, 0, NULL, 1, 1), "
            "(4, 'Bookkeeping', 8, NULL, NULL, 0, 0, 4, NULL, 1, 1)"));
        if (completionMail)
            Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_IS_EMAIL_ON_COMPLETE=1, "
                                "TICKET_TYPE_EMAIL_ON_COMPLETE_SUBJECT='Done' WHERE TICKET_TYPE_ID=1"));
        // The orders have a gap and a tie (4 and 9 both at 5) and the disabled step 11 lies in
        // between. The on-failure targets cover the cases: none, a disabled step (4 to 11), a live
        // step (9 to 7), and completing the project instead (20).
        Exec(QStringLiteral("INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
                            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_ON_FAILURE, TASK_TYPE_OWNER_TYPE, "
                            "TASK_TYPE_DEFAULT_MANAGER, TASK_TYPE_COMPLETE_CURRENT_TICKET_ON_FAILURE) VALUES "
                            "(7, 1, 'Collect documents', 3, 0, 0, NULL, 0, 7, 0), "
                            "(4, 1, 'Prepare', 5, 0, 0, 11, 0, 7, 0), "
                            "(9, 1, 'Review', 5, 0, 0, 7, 3, NULL, 0), "
                            "(11, 1, 'Sign', 4, 1, 0, NULL, 0, 7, 0), "
                            "(12, 1, 'Old step', 1, 0, 1, NULL, 0, 7, 0), "
                            "(20, 2, 'Pay', 1, 0, 0, NULL, 1, NULL, 1)"));
    }

    // The workstation is a parameter so that a test can write through one cache and read through
    // the other.
    static TDBC_ProjectTemplates &Projects(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_ProjectTemplates>();
    }
    static TDBC_TaskTemplates &Tasks(TDBC_Factory *AWorkstation) { return *AWorkstation->GetDBC<TDBC_TaskTemplates>(); }
    QStringList Orders(qint64 AProjectTemplateID) const
    {
        // Reads the table and not a cache, so it shows what was really written, including disabled
        // and deleted steps. COALESCE is needed because CONCAT with a NULL order would make the
        // whole value NULL.
        return QueryColumn(QStringLiteral("SELECT CONCAT(TASK_TYPE_ID, ':', COALESCE(TASK_TYPE_ORDER, 'null')) FROM "
                                          "TT_TASK_TYPES WHERE TICKET_TYPE_ID=%1 ORDER BY TASK_TYPE_ID")
                               .arg(AProjectTemplateID));
    }
};

using WorkflowTemplates = WorkflowTemplatesDatabase;

// Covers three kinds of id: 0 for a template not saved yet, 99 for an unknown one, and stored
// ones. Lookups of 0 and 99 answer with defaults instead of raising.
TEST_F(WorkflowTemplates, ProjectTemplateCacheAnswersNamesOptionsAndPickLists)
{
    TDBC_ProjectTemplates &projects = Projects(FB);
    EXPECT_EQ(projects.GetProjectTemplateName(0), "a new project template");
    EXPECT_EQ(projects.GetProjectTemplateName(99), "an unknown project template");
    EXPECT_EQ(projects.GetProjectTemplateName(3), "annual REVIEW ") << "deleted templates keep their name, as stored";
    // A new template creates its first task by default, and an unknown id does not. Template 2
    // answers false from its own column.
    EXPECT_TRUE(projects.GetAutoCreateFirstTask(0));
    EXPECT_FALSE(projects.GetAutoCreateFirstTask(99));
    EXPECT_FALSE(projects.GetAutoCreateFirstTask(2));
    EXPECT_FALSE(projects.GetRequireManagerToClose(0));

    TExtRichText body;
    QString subject;
    EXPECT_TRUE(projects.GetCustomerEmailOnCreateEmailTemplate(1, body, subject)) << "the option itself is off";
    EXPECT_EQ(subject, "Welcome");
    // The subject comes from the UPDATE in InsertTemplates. Template 4 has no completion subject,
    // so the last of these calls reports that there is no e-mail template.
    EXPECT_TRUE(projects.GetCustomerEmailOnCompleteEmailTemplate(1, body, subject));
    EXPECT_EQ(subject, "Done");
    EXPECT_FALSE(projects.GetCustomerEmailOnCompleteEmailTemplate(4, body, subject));

    // The follow-up applies to the clients in the list <5><9>: client 9 leads to project template
    // 4, client 7 to 0, meaning no follow-up.
    EXPECT_EQ(projects.GetCreateProjectOnCompletion(1, 9), 4);
    EXPECT_EQ(projects.GetCreateProjectOnCompletion(1, 7), 0) << "a client outside the list";
    QString name;
    // Looks the follow-up link up backwards: template 4 is the target of "Annual review", whose
    // name comes back through the second argument. Nothing points at template 1.
    EXPECT_TRUE(projects.GetIsAssignedToOnProjectClose(4, name));
    EXPECT_EQ(name, "Annual review");
    EXPECT_FALSE(projects.GetIsAssignedToOnProjectClose(1, name));
    EXPECT_EQ(projects.GetProjectTemplateCountByDefaultProjectOwner(7), 2)
        << "the disabled one counts, not the deleted";

    // Both flags start as true, so the check for false proves that the call writes them.
    bool disabled = true, deleted = true;
    // Letter case and the trailing space do not count, so both 1 and 3 match. The live template
    // takes precedence, which is why neither flag is set. The -1 ignores no template.
    EXPECT_TRUE(projects.CheckForDuplicateProjectTemplateName(QStringLiteral("ANNUAL review "), -1, disabled, deleted));
    EXPECT_FALSE(disabled || deleted);
    EXPECT_TRUE(projects.CheckForDuplicateProjectTemplateName(QStringLiteral("payroll"), -1, disabled, deleted));
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(projects.CheckForDuplicateProjectTemplateName(QStringLiteral("annual review"), 1, disabled, deleted));
    EXPECT_TRUE(deleted) << "only the deleted template remains once the edited one is ignored";
    EXPECT_FALSE(projects.CheckForDuplicateProjectTemplateName(QStringLiteral("Audit"), -1, disabled, deleted));

    // The stale entry proves that Populate empties the list before filling it.
    TStringObjectList list {{QStringLiteral("stale"), 1}};
    // The disabled template 2, the deleted 3 and the recurrent 4 are all left out, so a single
    // entry remains.
    projects.Populate(list, false, false, 0);
    EXPECT_EQ(list, TStringObjectList({{QStringLiteral("Project template #1: \"Annual review\""), 1}}));
    // With both flags set, the disabled and the recurrent template join the list, while the last
    // argument takes template 1 out. The deleted template 3 stays out in either case.
    projects.Populate(list, true, true, 1);
    EXPECT_EQ(list,
        TStringObjectList({{QStringLiteral("Project template #2: \"Payroll\""), 2},
            {QStringLiteral("Project template #4: \"Bookkeeping\""), 4}}));

    // The stored recurrency type 4 reads as monthly. The copy rules were not part of the INSERT,
    // so their value comes from the table's default.
    IDBC_CacheRecord<TDBC_ProjectTemplateRecord> bookkeeping = projects.GetRecordIntf(4);
    ASSERT_TRUE(bookkeeping);
    EXPECT_EQ(bookkeeping->GetRecurrencyType(), prtMonthly);
    EXPECT_EQ(bookkeeping->GetRecurrencyCopyRules(), rcrProjectTemplate) << "the column's default";
    EXPECT_EQ(bookkeeping->GetProjectPeriod().AsString(), "custom value") << "the stored values win";
}

// The answers follow the live steps 7 (order 3), 4 and 9 (both order 5). The disabled 11 and the
// deleted 12 are passed over, although 12 has the lowest order of all.
TEST_F(WorkflowTemplates, TaskTemplateCacheAnswersTheWorkflowOrder)
{
    TDBC_TaskTemplates &tasks = Tasks(FB);
    EXPECT_EQ(tasks.GetFirstTaskTemplateID(1), 7);
    EXPECT_EQ(tasks.GetFirstTaskOrder(1), 3);
    EXPECT_EQ(tasks.GetLastTaskOrder(1), 5);
    // Steps 4 and 9 tie for the place after 7, so the expected value is whatever the cache calls
    // the last step instead of a fixed id.
    EXPECT_EQ(tasks.GetUpgradedTaskTemplateID(7), tasks.GetLastTaskTemplateID(1)) << "the disabled step is skipped";
    EXPECT_EQ(tasks.GetUpgradedTaskTemplateID(4), 0) << "an equal order is no upgrade";
    EXPECT_EQ(tasks.GetDowngradedTaskTemplateID(9), 7);
    EXPECT_EQ(tasks.GetNextTaskOrder(7), 5);
    EXPECT_EQ(tasks.GetPreviousTaskOrder(7), 3) << "the first step answers its own order";
    EXPECT_EQ(tasks.GetPreviousTaskOrder(11), 3) << "a disabled step is measured against the live ones";
    // One above the highest live order: 5 + 1 = 6. A new step given this number goes to the end,
    // as the insert test below does.
    EXPECT_EQ(tasks.GetHighestTaskTemplateOrder(1), 6);
    // Three live steps make 9 units. Step 7 is the first, so nothing lies before it and its own 2
    // units give 2 * 100 / 9, about 22.2.
    EXPECT_DOUBLE_EQ(tasks.GetProgress(1, 7, false, false), 2.0 * 100 / 9);
    // Continuing after a failure needs a usable target or the option to complete the project. Step
    // 9 goes to the live step 7, step 7 has neither, and step 20 completes its project.
    EXPECT_TRUE(tasks.CanContinueWorkflowOnFailure(9));
    EXPECT_FALSE(tasks.CanContinueWorkflowOnFailure(7));
    EXPECT_TRUE(tasks.CanContinueWorkflowOnFailure(20)) << "completes the project on failure";
    EXPECT_EQ(tasks.GetTaskTemplateOnFailure(4), 0) << "the on-failure target is disabled";
    EXPECT_EQ(tasks.GetTaskTemplateOnFailure(9), 7);
    EXPECT_EQ(tasks.GetTaskTemplateCountForProjectTemplateID(1), 3);
    // Step 12 also has owner 7 but is deleted and therefore not counted. Step 9 has no default
    // owner.
    EXPECT_EQ(tasks.GetTaskTemplateCountByDefaultTaskOwner(7), 3) << "7, 4 and the disabled 11";
    EXPECT_TRUE(tasks.HasDisabledTaskTemplates(1));
    EXPECT_EQ(tasks.GetDefaultTaskOwnerType(99), totProjectOwner);
    EXPECT_EQ(tasks.GetTaskTemplateName(0), "a new task template");
    EXPECT_EQ(tasks.GetTaskTemplateName(99), "an unknown task template");
    QString name;
    // Step 7 is the failure target of step 9, so the name returned is that of the step pointing at
    // it, prefixed by its project template.
    EXPECT_TRUE(tasks.GetIsAssignedToOnTaskFailure(7, name));
    EXPECT_EQ(name, "Annual review >> Review");
    std::unique_ptr<TStdUniqueIdList> after = tasks.GetTaskTemplatesOrderedAfter(4);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Count(), 2);
    // An unknown step gives a null pointer and not an empty list, so a caller must test the result
    // before using it.
    EXPECT_FALSE(tasks.GetTaskTemplatesOrderedBefore(99));

    bool disabled = true, deleted = true;
    // Arguments are the name, the step to ignore (0 for none) and the project template to search.
    // The leading space and the letter case do not count.
    EXPECT_TRUE(tasks.CheckForDuplicateTaskTemplateName(QStringLiteral(" review"), 0, 1, disabled, deleted));
    EXPECT_FALSE(disabled || deleted);
    EXPECT_TRUE(tasks.CheckForDuplicateTaskTemplateName(QStringLiteral("SIGN"), 0, 1, disabled, deleted));
    EXPECT_TRUE(disabled);
    // Step 9 may keep its own name when it is edited. "Pay" exists in project template 2, and
    // names have to be unique within one project template only.
    EXPECT_FALSE(tasks.CheckForDuplicateTaskTemplateName(QStringLiteral("Review"), 9, 1, disabled, deleted));
    EXPECT_FALSE(tasks.CheckForDuplicateTaskTemplateName(QStringLiteral("Pay"), 0, 1, disabled, deleted));

    TStringObjectList list;
    // The order is padded to two digits in the text. Step 9 is excluded by the last argument; the
    // disabled 11 and the deleted 12 do not appear.
    tasks.Populate(list, 1, false, 9);
    EXPECT_EQ(list,
        TStringObjectList({{QStringLiteral("Annual review >> 03 >> Collect documents"), 7},
            {QStringLiteral("Annual review >> 05 >> Prepare"), 4}}));
    tasks.Populate(list, 2, true, 0);
    EXPECT_TRUE(list.isEmpty()) << "the project template is disabled";
    // The overload without a project template goes over all of them: 7, 4 and 9 are found, while
    // 20 is missing because its project template is disabled.
    tasks.Populate(list, true, 0);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(
        TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskOrderTaskTemplateName(FB, 20), "Payroll >> 01 >> Pay");
    // The first flag selects a lower-case beginning, for use inside a sentence, and the second
    // call shows the upper-case form.
    EXPECT_EQ(FB->GetDescription(etTaskTemplate, 9, true, false), "task template #9: \"Review\"");
    EXPECT_EQ(FB->GetDescription(etTaskTemplate, 99, false, false), "Unknown task template #99");
    EXPECT_EQ(FB->GetDescription(etProjectTemplate, 2, false, false), "Project template #2: \"Payroll\"");
}

// The table is checked right after each renumbering, because the rows are written when the call
// returns. The other workstation learns of them through polling, so its checks have to wait.
TEST_F(WorkflowTemplates, RenumberingIsGapFreeAndReachesTheOtherWorkstation)
{
    {
        // The workflow lock is taken before the call and passed in. The block drops the reference
        // before the waiting starts, so it is not held while B is polled.
        std::shared_ptr<IAtomicMutex> lock = FA->GetWorkFlowAtomicMutex();
        // Sorted by order and then by id, the live steps are 7 (3), 4 (5) and 9 (5), and they
        // become 1, 2 and 3. The tie between 4 and 9 is broken by the lower id.
        Tasks(FA).NormalizeTaskTemplateOrders(1, this, lock);
    }
    EXPECT_EQ(Orders(1), QStringList({"4:2", "7:1", "9:3", "11:4", "12:1"})) << "disabled and deleted keep theirs";
    // Each renumbered row is a change of its own: B may take them in different polls.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        return Tasks(FB).GetTaskTemplateOrder(9) == 3 && Tasks(FB).GetTaskTemplateOrder(7) == 1
            && Tasks(FB).GetTaskTemplateOrder(4) == 2;
    }));

    {
        std::shared_ptr<IAtomicMutex> lock = FA->GetWorkFlowAtomicMutex();
        // Moving 9 to position 1 pushes 7 from 1 to 2 and 4 from 2 to 3, so three rows change.
        Tasks(FA).ChangeTaskTemplateOrder(9, 1, this, lock); // to the front
    }
    EXPECT_EQ(Orders(1), QStringList({"4:3", "7:2", "9:1", "11:4", "12:1"}));
    ASSERT_TRUE(PollUntil(*FB, [&] {
        return Tasks(FB).GetTaskTemplateOrder(9) == 1 && Tasks(FB).GetTaskTemplateOrder(7) == 2
            && Tasks(FB).GetTaskTemplateOrder(4) == 3;
    }));
    EXPECT_EQ(Tasks(FB).GetFirstTaskTemplateID(1), 9);
    EXPECT_EQ(Tasks(FB).GetUpgradedTaskTemplateID(9), 7);

    {
        // Both moves run under one lock. The first puts 9 back behind 7 and 4, so the table ends
        // where the first renumbering left it, which shows that the second call added nothing.
        std::shared_ptr<IAtomicMutex> lock = FA->GetWorkFlowAtomicMutex();
        Tasks(FA).ChangeTaskTemplateOrder(9, 0, this, lock); // 0: to the end
        Tasks(FA).ChangeTaskTemplateOrder(11, 1, this, lock); // disabled: nothing is written
    }
    EXPECT_EQ(Orders(1), QStringList({"4:2", "7:1", "9:3", "11:4", "12:1"}));

    // A step added by another program appears on both workstations and is numbered in.
    Exec(QStringLiteral("INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
                        "TASK_TYPE_DISABLED) VALUES (30, 1, 'File', 2, 0)"));
    // The renumbering works on A's cached steps. Without this wait, step 30 could be missing from
    // the cache and be left out of the numbering.
    ASSERT_TRUE(PollUntil(*FA, [&] { return Tasks(FA).GetTaskTemplateName(30) == QLatin1String("File"); }));
    {
        std::shared_ptr<IAtomicMutex> lock = FA->GetWorkFlowAtomicMutex();
        // Step 30 came in with order 2, the same as step 4. The lower id goes first, so 4 keeps 2,
        // 30 gets 3 and 9 moves on to 4.
        Tasks(FA).NormalizeTaskTemplateOrders(1, this, lock);
    }
    EXPECT_EQ(Orders(1), QStringList({"4:2", "7:1", "9:4", "11:4", "12:1", "30:3"})) << "equal orders by id";
    ASSERT_TRUE(PollUntil(
        *FB, [&] { return Tasks(FB).GetTaskTemplateOrder(9) == 4 && Tasks(FB).GetTaskTemplateOrder(30) == 3; }));
    EXPECT_EQ(Tasks(FB).GetHighestTaskTemplateOrder(1), 5);

    // A project template renamed elsewhere reaches the cache too.
    Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_NAME='Annual audit' WHERE TICKET_TYPE_ID=1"));
    ASSERT_TRUE(
        PollUntil(*FB, [&] { return Projects(FB).GetProjectTemplateName(1) == QLatin1String("Annual audit"); }));
}

// Follows one row from its setters through the table to the cache of the other workstation and
// through an update. The expected strings list the columns in the order of the SELECT.
TEST_F(WorkflowTemplates, TemplateRowsStoreTheirScheduleAndTextsByTheirRules)
{
    // CreateDatabaseRecord returns the base type. The release and the cast hand the same object to
    // a typed pointer, so ownership passes on without a copy.
    std::unique_ptr<TDBC_ProjectTemplateRecord> record(
        static_cast<TDBC_ProjectTemplateRecord *>(Projects(FA).CreateDatabaseRecord().release()));
    record->SetAllValuesToDefault();
    record->SetProjectTemplateName(QStringLiteral("  Payroll run \t"));
    TWF_ProjectRecurrency recurrency;
    recurrency.Init();
    recurrency.SetRecurrencyType(prtSemiMonthly15thAndLast);
    // The forced start shares one column between two meanings: a day offset for this recurrency
    // and a weekday for the weekly one used further down. The recurrency type decides how it is
    // read back.
    recurrency.ForceDate.DaysOffset = -3;
    record->SetRecurrency(recurrency);
    TWF_ProjectDeadline deadline;
    deadline.Init(prtSemiMonthly15thAndLast);
    deadline.SetDeadlineType(pdtCustomPeriodEnd, prtSemiMonthly15thAndLast);
    // One month and two weeks; the SELECT below finds them as the values 1 and 2 in the custom
    // period columns.
    deadline.CustomDeadlinePeriod = {1, 2, 0};
    deadline.MoveToBusinessDate = tddBackward;
    record->SetAutoDeadline(deadline);
    record->NotifyDBC_Insert(this);
    // The insert puts the generated id into the record. The remaining steps look the row up by it,
    // hence the ASSERT.
    const qint64 id = record->GetProjectTemplateID();
    ASSERT_GT(id, 0);
    // After the trimmed name come recurrency type 3, offset -3, deadline type 28, 1 month, 2 weeks
    // and transfer direction 2. The last three are the instruction rules and the first-task option
    // from the defaults, and a check that the update stamp was set.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', TICKET_TYPE_NAME, TICKET_TYPE_RECURRENCY_TYPE, "
                                         "TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFWEEK, TICKET_TYPE_AUTODEADLINE_TYPE, "
                                         "TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_MONTHS, "
                                         "TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_WEEKS, "
                                         "TICKET_TYPE_AUTODEADLINE_TRANSFER_DIRECTION, "
                                         "TICKET_TYPE_RECURRENCY_INSTRUCTIONS_RULES, TICKET_TYPE_CREATE_FIRST_TASK, "
                                         "TICKET_TYPE_UPDATED_TIMESTAMP_UTC IS NOT NULL) FROM TT_TICKET_TYPES "
                                         "WHERE TICKET_TYPE_ID=%1")
                              .arg(id)),
        QStringList({"Payroll run|3|-3|28|1|2|2|1|1|1"}));

    ASSERT_TRUE(
        PollUntil(*FB, [&] { return Projects(FB).GetProjectTemplateName(id) == QLatin1String("Payroll run"); }));
    {
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> onB = Projects(FB).GetRecordIntf(id);
        ASSERT_TRUE(onB);
        const TWF_ProjectRecurrency read = onB->GetRecurrency();
        EXPECT_EQ(read.ForceDate.DaysOffset, -3);
        // The value -3 is read as an offset because the recurrency is semi-monthly, so the weekday
        // stays at none.
        EXPECT_EQ(read.ForceDate.DayOfWeek, pdwNone);
        EXPECT_TRUE(onB->GetAutoDeadline().IsEqual(deadline));
        EXPECT_EQ(onB->GetProjectPeriod().AsString(), "custom value");
        EXPECT_EQ(onB->GetProjectTemplateDescription(true, false),
            QStringLiteral("project template #%1: \"Payroll run\"").arg(id));
    }

    // Another deadline type leaves the custom period columns as they were; the getter ignores them.
    {
        // This handle gives access to A's cached record, so the setters change what A's cache
        // holds. The block ends the handle before the next statements run.
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> cached = Projects(FA).GetRecordIntf(id);
        // Clears the modified marks first, so that the update starts from the changes made below.
        cached->ResetModified();
        deadline.SetDeadlineType(5, prtSemiMonthly15thAndLast);
        cached->SetAutoDeadline(deadline);
        TWF_ProjectRecurrency weekly;
        weekly.Init();
        weekly.SetRecurrencyType(prtWeekly);
        weekly.ForceDate.DayOfWeek = pdwFriday;
        cached->SetRecurrency(weekly);
        // A name of blanks is trimmed to nothing and stored as NULL. The description then consists
        // of the number alone, without quotes.
        cached->SetProjectTemplateName(QStringLiteral("   "));
        cached->NotifyDBC_Update(this);
        EXPECT_EQ(cached->GetAutoDeadline().CustomDeadlinePeriod, TWF_CustomDeadlinePeriod());
        // The column now holds 5 for Friday. Under a weekly recurrency it is a weekday, so the
        // offset reads as 0.
        EXPECT_EQ(cached->GetRecurrency().ForceDate.DaysOffset, 0);
        EXPECT_EQ(cached->GetProjectTemplateDescription(false, false), QStringLiteral("Project template #%1").arg(id));
    }
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(TICKET_TYPE_NAME, 'null'), "
                                         "TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFWEEK, TICKET_TYPE_AUTODEADLINE_TYPE, "
                                         "TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_MONTHS, "
                                         "TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_WEEKS) FROM TT_TICKET_TYPES "
                                         "WHERE TICKET_TYPE_ID=%1")
                              .arg(id)),
        QStringList({"null|5|5|1|2"}));

    // Stored values the getters refuse, and the invoice cost's type check.
    Exec(QStringLiteral("UPDATE TT_TICKET_TYPES SET TICKET_TYPE_RECURRENCY_TYPE=13 WHERE TICKET_TYPE_ID=4"));
    // Waits on the raw column value because the typed getters raise for 13. The handle is tested
    // first, since it may be empty.
    ASSERT_TRUE(PollUntil(*FA, [&] {
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> changed = Projects(FA).GetRecordIntf(4);
        return changed && changed->GetIntegerOrZeroByIndex(Projects(FA).IDX_PROJECT_TEMPLATE_RECURRENCY_TYPE) == 13;
    }));
    IDBC_CacheRecord<TDBC_ProjectTemplateRecord> broken = Projects(FA).GetRecordIntf(4);
    EXPECT_THROW(broken->GetIsRecurrent(), Exception);
    // An integer 0 is accepted as no cost, while another integer raises because the getter expects
    // a currency value. The values are set on the cached record and not written to the table.
    broken->SetValueByIndex(Projects(FA).IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_COST, qint32(0));
    EXPECT_EQ(broken->GetInvoiceItemCost(), Currency());
    broken->SetValueByIndex(Projects(FA).IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_COST, qint32(5));
    EXPECT_THROW(broken->GetInvoiceItemCost(), Exception);
}

// The action is prepared while the template's handle is open and then posted, and its text is
// composed from the user and the template description.
TEST_F(WorkflowTemplates, TheAuditRecordOfATemplateOperationDescribesTheTemplate)
{
    {
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> annual = Projects(FA).GetRecordIntf(1);
        std::unique_ptr<TDBC_UserActionRecord> action
            = annual->PrepareUserAction(uatDisable, FSession->GetSessionMutex());
        // Ownership of the action moves into Post, so action is empty from here on.
        TDBC_UserActionRecord::Post(std::move(action), this, nullptr);
    }
    // The row is written on the controller's thread pool. Without this wait the SELECT could find
    // the table still empty.
    FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, "
                                         "ACTION_INFO) FROM TT_ACTIONS")),
        QStringList({QStringLiteral("105|%1|1|User #7: \"Jane\" disabled project template #1: \"Annual review\"")
                         .arg(int(taeProjectTemplate))}));
}

// Blanks as a name become NULL, as for project templates. The other expected values are the order
// 6 set here and the defaults: upgrade on close, owner type 0 and no failure target.
TEST_F(WorkflowTemplates, TaskTemplateRowsStoreTrimmedNamesAndNewRowsTheirDefaults)
{
    std::unique_ptr<TDBC_TaskTemplateRecord> record(
        static_cast<TDBC_TaskTemplateRecord *>(Tasks(FA).CreateDatabaseRecord().release()));
    record->SetAllValuesToDefault();
    record->SetProjectTemplateID(1);
    record->SetTaskTemplateName(QStringLiteral("    "));
    // The highest live order is 5, so this gives 6 and puts the new step at the end, which is what
    // the last-step checks below depend on.
    record->SetTaskTemplateOrder(Tasks(FA).GetHighestTaskTemplateOrder(1));
    record->NotifyDBC_Insert(this);
    const qint64 id = record->GetTaskTemplateID();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(TASK_TYPE_NAME, 'null'), TASK_TYPE_ORDER, "
                                         "TASK_TYPE_UPGRADE_TICKET_ON_CLOSE, TASK_TYPE_OWNER_TYPE, "
                                         "COALESCE(TASK_TYPE_ON_FAILURE, 'null')) FROM TT_TASK_TYPES "
                                         "WHERE TASK_TYPE_ID=%1")
                              .arg(id)),
        QStringList({"null|6|1|0|null"}));
    EXPECT_EQ(Tasks(FA).GetLastTaskTemplateID(1), id) << "the insert enters the local cache at once";
    EXPECT_EQ(TDBC_TaskTemplateRecord::GetTaskTemplateDescription(FA, id, false, false),
        QStringLiteral("Task template #%1").arg(id));
    // A knows the step straight from its own insert, whereas B has to find it by polling.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Tasks(FB).GetLastTaskTemplateID(1) == id; }));
}

/// The same tables as at schema 186: no completion e-mail, change-id or time-stamp columns, no polling.
class WorkflowTemplatesOld : public WorkflowTemplatesDatabase
{
protected:
    // PrepareTables reads this value too, so the rows are inserted without the completion e-mail
    // columns.
    int TablesVersion() const override { return 186; }
};

// An index of -1 marks a column that the table lacks. Without the change-id column there is
// nothing to poll by, but the loaded templates still answer as usual.
TEST_F(WorkflowTemplatesOld, OlderTablesLackTheGatedColumnsAndAreNotPolled)
{
    EXPECT_EQ(Projects(FA).IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_COMPLETE, -1);
    EXPECT_EQ(Projects(FA).IDX_PROJECT_TEMPLATE_DBCMT_ID, -1);
    // The task template's completion option is not tied to schema 187, so this column is present
    // here, unlike the one of the project templates.
    EXPECT_GE(Tasks(FA).IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE, 0);
    EXPECT_EQ(Tasks(FA).IDX_TASK_TEMPLATE_DBCMT_ID, -1);
    EXPECT_FALSE(Projects(FA).IsPolling());
    EXPECT_FALSE(Tasks(FA).IsPolling());
    EXPECT_EQ(Projects(FA).GetProjectTemplateName(1), "Annual review");
    TExtRichText body;
    QString subject;
    EXPECT_FALSE(Projects(FA).GetCustomerEmailOnCompleteEmailTemplate(1, body, subject));
    IDBC_CacheRecord<TDBC_ProjectTemplateRecord> annual = Projects(FA).GetRecordIntf(1);
    // The setter has no column to store into, so it is ignored without raising, and the getter
    // keeps answering false.
    annual->SetIsEmailOnComplete(true);
    EXPECT_FALSE(annual->GetIsEmailOnComplete()) << "below 187 the setting changes nothing";
    EXPECT_EQ(Tasks(FA).GetFirstTaskTemplateID(1), 7);
}

// ---- The write frame, over the test notes controller

TEST_F(WorkflowTemplates, ForkedWritesHoldTheWorkflowLockUntilTheCascadeEndsAndReportFailures)
{
    // Runs a write on a worker and holds it there, so that the state before and after the write
    // can be checked in a fixed order. A second write, to a missing row, then follows the path of
    // a failure.
    auto &notes = *FA->GetDBC<TDBC_TestNotes>();
    std::unique_ptr<TDBC_Record> note = notes.CreateDatabaseRecord();
    SetText(*note, QStringLiteral("first"));
    const qint64 noteID = WriteLocally(notes, *note, ttInsert, this);

    int calls = 0;
    // The default frame carries no lock and no worker. The count can be checked at once, since for
    // id 0 the callback is not called.
    RunRecordWrite(&notes, 0, TWF_WriteFrame(), QStringLiteral("Writing a note"),
        [&](TDBC_Record &, const TWF_WriteFrame &) { ++calls; });
    EXPECT_EQ(calls, 0) << "id 0 does nothing";

    // Keeps the worker inside the write until the test has looked at the unchanged row and the
    // held lock.
    TStdEvent release(true, false);
    // Atomic because the worker writes them and the test thread reads them.
    std::atomic<quint32> outerThread {0}, innerThread {0};
    TWF_WriteFrame frame;
    frame.Broadcaster = this;
    frame.AtomicMutex = FA->GetWorkFlowAtomicMutex();
    // The frame has no worker yet, so the write is forked. The callback receives a frame whose
    // Thread is set, and passing that one on is what keeps nested operations on the same thread.
    RunRecordWrite(&notes, noteID, frame, QStringLiteral("Writing a note"),
        [&](TDBC_Record &ARecord, const TWF_WriteFrame &AFrame) {
            outerThread = GetCurrentThreadID();
            // The wait is limited and also ends on an abort, so a failed assertion elsewhere
            // cannot leave the worker blocked for good.
            AFrame.Thread->WaitForAbortOrEvent(30000, &release);
            ARecord.ResetModified();
            SetText(ARecord, QStringLiteral("second"));
            ARecord.NotifyDBC_Update(AFrame.Broadcaster);
            // A nested operation with the worker runs inline, on the same thread.
            RunRecordWrite(&notes, noteID, AFrame, QStringLiteral("Writing a note"),
                [&](TDBC_Record &, const TWF_WriteFrame &) { innerThread = GetCurrentThreadID(); });
        });
    // Drops the caller's share of the lock. What keeps it held from here on is the copy inside the
    // forked write, and the idle signal checked below depends on that.
    frame.AtomicMutex.reset();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT NOTE_TEXT FROM TT_NOTES")), QStringList({"first"}))
        << "the caller returns before the row changes";
    EXPECT_FALSE(FA->AtomicMutexes()->FIdleSignal.IsSet()) << "the closure keeps the workflow lock";
    // Must come after the two checks above: once the event is set, the worker may change the row
    // at any moment.
    release.SetEvent();
    // Returns once the workflow lock is free, which is after the write and its nested operation
    // have ended. The row and the thread ids can then be read.
    FA->WaitForAtomicMutexes();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT NOTE_TEXT FROM TT_NOTES")), QStringList({"second"}));
    // A value other than 0 proves that the callback ran; otherwise the comparison of the two ids
    // would also hold for two zeros.
    EXPECT_NE(outerThread.load(), 0u);
    EXPECT_EQ(innerThread.load(), outerThread.load());

    // A forked write of a missing row ends on the hook and on the log of the window that asked.
    QStringList hooked, logged;
    // Guards both lists, because the handlers append to them from the worker's thread.
    std::mutex lock;
    // The handler is global, so the previous one is kept and put back below. The lambda refers to
    // local variables and must not stay installed beyond this test.
    const TThreadErrorHandler previous = SetThreadErrorHandler([&](const QString &AWhere, const QString &AMessage) {
        std::lock_guard guard(lock);
        hooked << AWhere + QStringLiteral(": ") + AMessage;
    });
    // Registered under the same object that the frame carries as Broadcaster, which is how the
    // failure finds the log of the window that asked.
    TWF_WriteFailureLogs::Register(this, [&](const QString &AWhat, const QString &AMessage) {
        std::lock_guard guard(lock);
        logged << AWhat + QStringLiteral(": ") + AMessage;
    });
    // The earlier reference was dropped, so the second write takes the lock anew.
    frame.AtomicMutex = FA->GetWorkFlowAtomicMutex();
    RunRecordWrite(&notes, noteID + 100, frame, QStringLiteral("Writing a note"),
        [&](TDBC_Record &, const TWF_WriteFrame &) { ++calls; });
    frame.AtomicMutex.reset();
    FA->WaitForAtomicMutexes();
    // Waiting for the lock alone is not enough: a failure may still be on its way to the handlers.
    // They are removed only after the pool's threads have ended.
    notes.ThreadPool()->WaitForThreads();
    TWF_WriteFailureLogs::Unregister(this);
    SetThreadErrorHandler(previous);
    // The row is read before the callback is called, so a missing row means the callback does not
    // run at all.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(hooked, QStringList({"Writing a note: Query returned no rows"}));
    // The hook and the window's log receive the same operation name and the same message.
    EXPECT_EQ(logged, hooked);

    // The separator appears only between two parts that are both present. With one part empty, the
    // other stands alone.
    EXPECT_EQ(BuildExtraActionText(QString(), QStringLiteral("late"), QStringLiteral(", ")), "explained as: \"late\"");
    EXPECT_EQ(BuildExtraActionText(QStringLiteral("to 2024-05-01"), QString(), QStringLiteral(", ")), "to 2024-05-01");
    EXPECT_EQ(BuildExtraActionText(QStringLiteral("to 2024-05-01"), QStringLiteral("late"), QStringLiteral(" ")),
        "to 2024-05-01 explained as: \"late\"");
}

} // namespace
