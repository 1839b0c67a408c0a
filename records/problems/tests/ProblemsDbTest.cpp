// Problem categories, templates, problems and triggers against the real server: names, duplicates and
// descriptions, the delete cascades, the problem writes with their audit records and counts, and the
// trigger run on a new task.
#include "datacache/tests/DataCacheTestSupport.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Exception.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/problems/tests/ProblemsDbTestSupport.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace bcv;
using namespace bcv::test;

namespace {

using ProblemRecords = ProblemsDatabase;

TEST_F(ProblemRecords, CategoryNamesAreTrimmedAndDuplicatesFoundRegardlessOfCase)
{
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_ProblemCategoryRecord::CreateNewProblemCategory(FA, QStringLiteral("  Bookkeeping \n"), AFrame);
    });
    // Categories 1 and 2 are already in the table, so the id filter leaves just the row created
    // above. The padding and the line break around the name must be gone from the stored text.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EC_NAME FROM TT_EXCEPTION_CATEGORIES WHERE EC_ID>2")),
        QStringList({"Bookkeeping"}));

    // Ignore is the id left out of the search, so a category can keep its own name, as in the
    // second row, and 0 leaves none out. Deleted is the expected out value: it tells whether the
    // match is a deleted category, and it is also true when there is no match, so it means
    // something only if the call returned true.
    struct Case {
        qint64 Ignore;
        const char *Name;
        bool Expected;
        bool Deleted;
    } cases[] = {
        {0, "TAX RETURNS", true, false},
        {1, "Tax returns", false, true}, // its own name
        {0, "payroll", true, true},
        {0, "Nothing", false, true},
    };
    auto &categories = *FA->GetDBC<TDBC_ProblemCategories>();
    for (const Case &c : cases) {
        // Starts as false so that the rows expecting true prove that the call writes the flag even
        // when it finds no duplicate.
        bool deleted = false;
        EXPECT_EQ(
            categories.HasDuplicateProblemCategoryName(c.Ignore, QString::fromLatin1(c.Name), deleted), c.Expected)
            << c.Name;
        EXPECT_EQ(deleted, c.Deleted) << c.Name;
    }
    // Category 2 is deleted, and the prefix appears because the last argument asks for it. The
    // third argument, true in the next check, lowers the first letter for use inside a sentence.
    EXPECT_EQ(TDBC_ProblemCategoryRecord::GetProblemCategoryDescription(FA, 2, false, true),
        QStringLiteral("*DELETED* Problem category #2: \"Payroll\""));
    EXPECT_EQ(TDBC_ProblemCategoryRecord::GetProblemCategoryDescription(FA, 99, true, false),
        QStringLiteral("unknown problem category #99"));
}

TEST_F(ProblemRecords, DeletingACategoryWithItsDependantsSolvesDeletesAndMarksAll)
{
    // Builds the whole chain the delete has to follow: the problem comes from template 10 and
    // trigger 60 on task 40, and template 10 belongs to category 1.
    const qint64 problem = NewProblem(10, 40, 60);
    WaitForWrites();
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemCategoryRecord::DeleteProblemCategory(FA, 0, true, AFrame); });
    // The single record is the 207 of the problem's creation, so the call with id 0 has posted no
    // audit record of its own.
    EXPECT_EQ(ActionTypes().size(), 1) << "id 0 does nothing";
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemCategoryRecord::DeleteProblemCategory(FA, 1, true, AFrame); });

    // The fields are problem, template, trigger, task, owner and solved flag. The problem row
    // survives the cascade with its links and owner 7 intact; just the last field turns to 1.
    EXPECT_EQ(StoredProblems(), QStringList({QStringLiteral("%1:10:60:40:7:1").arg(problem)}));
    // Template 11 has no category, so it must stay undeleted while template 10 is marked. Adding 0
    // forces a numeric value, which makes the text read 0 or 1.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT(ET_ID, ':', ET_DELETED + 0) FROM TT_EXCEPTION_TYPES ORDER BY ET_ID")),
        QStringList({"10:1", "11:0"}));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT INT_DELETED + 0 FROM TT_INTERRUPTS")), QStringList({"1"}));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EC_DELETED + 0 FROM TT_EXCEPTION_CATEGORIES WHERE EC_ID=1")),
        QStringList({"1"}));
    // Action 103 is the same for a trigger, a template and a category, so the id after the colon
    // tells them apart: 60, then 10, then 1. Children come before their parents.
    EXPECT_EQ(ActionTypes(),
        QStringList({QStringLiteral("207:%1").arg(problem), QStringLiteral("206:%1").arg(problem), "103:60", "103:10",
            "103:1"}))
        << "problems solved, then triggers, then the template and the category";
}

TEST_F(ProblemRecords, TemplateAndProblemTexts)
{
    auto &templates = *FA->GetDBC<TDBC_ProblemTemplates>();
    EXPECT_EQ(TDBC_ProblemTemplateRecord::GetProblemTemplateDescription(FA, 10, false, false),
        QStringLiteral("Problem template #10: \"STAFF \\ Tax returns \\ Missing W-2\""));
    // Template 11 has no category, so that level is dropped from the path instead of leaving an
    // empty part between the separators.
    EXPECT_EQ(TDBC_ProblemTemplateRecord::GetProblemTemplateDescription(FA, 11, true, false),
        QStringLiteral("problem template #11: \"CLIENT \\ Unsigned form\""));
    EXPECT_EQ(templates.GetProblemTemplateName(0), QStringLiteral("a new problem template"));
    EXPECT_EQ(templates.GetProblemTemplateName(99), QStringLiteral("an unknown problem template"));
    // A template that cannot be found counts as internal, so callers get true here and not an
    // error.
    EXPECT_TRUE(TDBC_ProblemTemplateRecord::GetIsInternal(FA, 99));

    const qint64 problem = NewProblem(10, 40);
    EXPECT_EQ(TDBC_ProblemRecord::GetProblemDescription(FA, problem, false, false),
        QStringLiteral("Pending problem #%1: \"STAFF >> Tax returns >> Missing W-2 >> Ask the client\"").arg(problem));
    // This overload takes all its texts as arguments and needs no factory. The empty category
    // drops out, and the text then starts at the template name although the internal flag is true.
    // The solution of 44 characters is cut to 40 and followed by three dots.
    EXPECT_EQ(TDBC_ProblemRecord::GetProblemDescription(
                  1, true, QString(), QStringLiteral("Form"), QString(44, QLatin1Char('x')), true, true, false),
        QStringLiteral("solved problem #1: \"Form >> ") + QString(40, QLatin1Char('x')) + "...\"");
    EXPECT_EQ(TDBC_ProblemRecord::GetProblemDescription(FA, 999, false, false), QStringLiteral("Unknown problem #999"));

    // Stands in for the macro manager and keeps each value under its name, so the formatted texts
    // can be checked without a document. The modifier argument is ignored.
    struct Macros : IRichTextMacroManager {
        QMap<QString, QString> Values;
        void AddMacro(const QString &AName, const QString &AValue, TCustomerMacroModifier) override
        {
            Values.insert(AName, AValue);
        }
    } macros;
    // The long form is needed here, since the short one leaves the template name and solution
    // unfilled.
    const TProblemMacroValues values = FA->GetDBC<TDBC_Problems>()->GetProblemMacros(problem, true);
    EXPECT_EQ(values.ProblemTemplateName, QStringLiteral("Missing W-2"));
    EXPECT_EQ(values.ProblemSolution.PlainText, QStringLiteral("Ask the client"));
    EXPECT_EQ(values.TaskTemplateID, 5);
    EXPECT_EQ(values.ProjectYear, 2024);
    EXPECT_NE(values.ProblemOccurredLocalTz, 0);
    EXPECT_EQ(values.ProblemNotifiedLocalTz, 0);
    // Cuts the task link directly in the database, since the macros need the task's schedule. The
    // short form is used next, so a missing template cannot be the reason for the error.
    Exec(QStringLiteral("UPDATE TT_EXCEPTIONS SET TASK_ID=NULL WHERE EX_ID=%1").arg(problem));
    // A try block is used because the message has to be compared as well. The failure line is
    // reached only if the call returns without raising.
    try {
        FA->GetDBC<TDBC_Problems>()->GetProblemMacros(problem, false);
        ADD_FAILURE() << "a problem without task has no macros";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Problem not found for ProblemID=%1").arg(problem));
    }

    // The month, day, minute and second each have a single digit, so the check also covers the
    // padding with zeros. The second time is 0 and must become N/A.
    TDBC_ProblemRecord::AddProblemMacros(macros, QDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), 0);
    EXPECT_EQ(macros.Values.value(QStringLiteral("PROBLEM_OCCURRED")), QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_EQ(macros.Values.value(QStringLiteral("PROBLEM_NOTIFIED")), QStringLiteral("N/A"));
}

TEST_F(ProblemRecords, ProblemsAreSolvedReopenedReassignedAndCounted)
{
    const qint64 a = NewProblem(10, 40);
    // Task 41 is completed and template 11 has no category, so this problem is the one that the
    // project count and the category count below must leave out.
    const qint64 b = NewProblem(11, 41);
    auto &problems = *FA->GetDBC<TDBC_Problems>();
    EXPECT_EQ(problems.GetProblemCountByTask(nullptr, 40), 1);
    EXPECT_EQ(problems.GetProblemCountByProject(30), 1) << "the completed task's problem is not counted";
    EXPECT_EQ(problems.GetProblemCountByProblemCategory(1), 1);

    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemRecordTable::SolveProblemsByTask(FA, 41, AFrame); });
    // With every id 0 no filter applies, so this counts all pending problems: a and b, both still
    // unsolved after the call for the completed task.
    EXPECT_EQ(problems.GetProblemCount(nullptr, 0, 0, 0, 0), 2) << "a completed task's problems stay";
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemRecordTable::SolveProblemsByTask(FA, 40, AFrame); });
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemRecord::RecreateProblem(FA, a, AFrame); });
    // Old owner 0 and task 0 mean any, so both problems move from owner 7 to 9. Unlike the solve
    // by task, this also reaches b on the completed task.
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_ProblemRecordTable::ReassignProblemOwner(FA, 0, 9, 0, oamManual, AFrame);
    });
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_ProblemRecordTable::ReassignProblemOwner(FA, 0, 9, 0, oamManual, AFrame);
    });
    EXPECT_EQ(StoredProblems(),
        QStringList({QStringLiteral("%1:10:null:40:9:0").arg(a), QStringLiteral("%1:11:null:41:9:0").arg(b)}));
    // Six records for seven writes that could have posted: b has no 206 because its task is
    // completed, and the repeated reassignment adds no 210.
    EXPECT_EQ(ActionTypes(),
        QStringList({QStringLiteral("207:%1").arg(a), QStringLiteral("207:%1").arg(b), QStringLiteral("206:%1").arg(a),
            QStringLiteral("208:%1").arg(a), QStringLiteral("210:%1").arg(a), QStringLiteral("210:%1").arg(b)}))
        << "the second reassignment finds nothing to change";
}

TEST_F(ProblemRecords, ListedProblemsAreSolvedAndReassignedSolvedOnesToo)
{
    const qint64 a = NewProblem(10, 40, 60);
    const qint64 b = NewProblem(11, 40);
    // Only a was raised by trigger 60, so b stays pending until the next call.
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemRecordTable::SolveProblemsByProblemTrigger(FA, 60, AFrame); });
    // The list holds an already solved problem and id 0. Solving a again posts a second 206, while
    // the 0 is passed over without a record or an error.
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemRecordTable::SolveProblems(FA, {a, b, 0}, AFrame); });
    // Both problems already belong to user 7, so nothing is written. Reassigning a listed problem
    // needs a different owner, not a pending status.
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_ProblemRecordTable::ReassignProblemOwner(FA, QList<qint64>({a, b}), 7, oamManual, AFrame);
    });
    Run([&](const TWF_WriteFrame &AFrame) {
        TDBC_ProblemRecordTable::ReassignProblemOwner(FA, QList<qint64>({a}), 9, oamManual, AFrame);
    });
    EXPECT_EQ(StoredProblems(),
        QStringList({QStringLiteral("%1:10:60:40:9:1").arg(a), QStringLiteral("%1:11:null:40:7:1").arg(b)}));
    EXPECT_EQ(ActionTypes(),
        QStringList({QStringLiteral("207:%1").arg(a), QStringLiteral("207:%1").arg(b), QStringLiteral("206:%1").arg(a),
            QStringLiteral("206:%1").arg(a), QStringLiteral("206:%1").arg(b), QStringLiteral("210:%1").arg(a)}))
        << "the trigger's problem is solved twice; the owner already holding a problem logs nothing";

    TDBC_ProblemRecordTable table(FA);
    // Two loads run on the same table, yet the copy below must hold exactly two rows, so nothing
    // from this first load may remain beside the rows of the second.
    table.LoadTable(TStdUniqueIdList(0, true), QString(), {});
    TSQL_WhereQueryBuilder where;
    where.AddCondition(
        QStringLiteral("TASK_ID"), Variant(qint64(40)), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    // Sorting by id puts a before b, which the expected owners 9 and 7 rely on. The condition
    // names just the task, so solved rows are loaded too.
    table.LoadTable(where, QStringLiteral("EX_ID"), {});
    const std::unique_ptr<TSQL_Table> copy = table.GetCopy(true);
    QList<qint64> owners;
    static_cast<TDBC_ProblemRecordTable &>(*copy).Iterate(
        [&](TDBC_ProblemRecord *ARecord, bool &) { owners << ARecord->GetProblemOwnerID(); });
    EXPECT_EQ(owners, QList<qint64>({9, 7}));
}

TEST_F(ProblemRecords, ATriggerRaisesItsProblemOnANewTaskOnce)
{
    // Triggers 61, 62 and 63 each break one condition: another task template, not enabled, and
    // expired in 2020. Trigger 64 meets them all, and its year 0 must count as no expiry and not
    // as a year long past.
    Exec(QStringLiteral("INSERT INTO TT_INTERRUPTS (INT_ID, INT_NAME, INT_ENABLED, TASK_TYPE_ID, ET_ID, "
                        "EXPIRATION_YEAR, INT_DELETED) VALUES (61, 'other step', 1, 6, 11, 9999, 0), "
                        "(62, 'disabled', 0, 5, 11, 9999, 0), (63, 'expired', 1, 5, 11, 2020, 0), "
                        "(64, 'second', 1, 5, 11, 0, 0)"));
    // The second pass must raise nothing, because each matching trigger already has its pending
    // problem on the task.
    for (int run = 0; run < 2; ++run)
        Run([&](const TWF_WriteFrame &AFrame) {
            TDBC_ProblemTriggerRecordTable::RunProblemTriggersOnTask(FA, 40, 5, 30, 8, 7, AFrame);
        });
    const QStringList raised = QueryColumn(
        QStringLiteral("SELECT CONCAT(INT_ID, ':', EX_TYPE, ':', TASK_ID, ':', OWNER_ID, ':', CUSTOMER_ID) FROM "
                       "TT_EXCEPTIONS ORDER BY INT_ID"));
    EXPECT_EQ(raised, QStringList({"60:10:40:7:8", "64:11:40:7:8"}))
        << "only enabled, live, unexpired triggers of the task template, each once";
    // The trigger supplies no solution text of its own; the problem takes the default solution of
    // template 10.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EX_INFO FROM TT_EXCEPTIONS WHERE INT_ID=60")),
        QStringList({"Ask the client"}));
    EXPECT_TRUE(Actions().first().contains(QStringLiteral("using problem trigger #60: \"W-2 check\"")))
        << Actions().first().toStdString();

    // Starts at -1 so that the expected 0 can only come from the call. The body writes it by
    // reference, so it may be read only once Run has returned.
    int again = -1;
    Run([&](const TWF_WriteFrame &AFrame) {
        TWF_WriteFrame onThread = AFrame;
        again = TDBC_ProblemTriggerRecord::RunProblemTrigger(FA, 60, onThread);
    });
    EXPECT_EQ(again, 0) << "the pending problem guards the open task";

    TEnabledOrDeletedStatus status = edEnabled;
    auto &triggers = *FA->GetDBC<TDBC_ProblemTriggers>();
    // Finds trigger 62, whose name differs only in case. The status starts as enabled, so reading
    // disabled afterwards shows that it was taken from the matching row.
    EXPECT_TRUE(triggers.HasDuplicateProblemTriggerName(0, QStringLiteral("DISABLED"), status));
    EXPECT_EQ(status, edDisabled);
    EXPECT_FALSE(triggers.HasDuplicateProblemTriggerName(60, QStringLiteral("w-2 check"), status));
    // Triggers 61 to 64 all use template 11, so disabled and expired ones are counted too. Trigger
    // 60 uses template 10.
    EXPECT_EQ(triggers.DB_GetProblemTriggerCountByProblemTemplate(11), 4);
}

/// Clients 8 (master, return type "1040") with its secondary account 9 ("1120"), and 12 (master, "1040",
/// no secondary accounts).
TEST_F(ProblemRecords, TemplateWritesStoreSortOrderZeroAndTriggerStatusWritesSolveFirst)
{
    TWF_WriteFrame frame = Frame();
    std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_ProblemTemplates>()->CreateDatabaseRecord();
    auto &problemTemplate = static_cast<TDBC_ProblemTemplateRecord &>(*row);
    problemTemplate.SetProblemTemplateName(QStringLiteral("Late filing"));
    // A solution of nothing but white space must be stored as Null, not as an empty text.
    problemTemplate.SetProblemSolution(TExtRichText {QStringLiteral(" \n "), Variant::Null(), 0});
    // The 5 must not reach the table: creating a template stores sort order 0 whatever the caller
    // set.
    problemTemplate.SetSortOrder(5);
    problemTemplate.CreateNewProblemTemplate(frame);
    // CONCAT_WS skips Null values, so without COALESCE a missing solution would vanish from the
    // text and the check could not show it.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS(':', ET_SORT, COALESCE(ET_INFO, 'null')) FROM "
                                         "TT_EXCEPTION_TYPES WHERE ET_ID=%1")
                              .arg(problemTemplate.GetProblemTemplateID())),
        QStringList({"0:null"}));

    const qint64 problem = NewProblem(10, 40, 60);
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemTriggerRecord::DisableProblemTrigger(FA, 60, true, AFrame); });
    // The trigger is now both disabled and deleted, so the single enable call that follows has to
    // reset both flags.
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemTriggerRecord::DeleteProblemTrigger(FA, 60, false, AFrame); });
    Run([&](const TWF_WriteFrame &AFrame) { TDBC_ProblemTriggerRecord::EnableProblemTrigger(FA, 60, AFrame); });
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(INT_ENABLED + 0, ':', INT_DELETED + 0) FROM TT_INTERRUPTS")),
        QStringList({"1:0"}))
        << "enabling restores a deleted trigger";
    // The first record belongs to the template created above and is skipped. The 206 must come
    // before the 105, so no pending problem outlives its trigger's disabling.
    EXPECT_EQ(ActionTypes().mid(1),
        QStringList({QStringLiteral("207:%1").arg(problem), QStringLiteral("206:%1").arg(problem), "105:60", "103:60",
            "104:60"}))
        << "the trigger's problem is solved before it is disabled";
}

// Adds client accounts to the problem tables, because the client criteria compare a task's client
// with its master or secondary accounts. Each override calls the base version first, so the
// problem data stays in place.
class TriggerScopeDatabase : public ProblemsDatabase
{
protected:
    void RegisterRecords() override
    {
        ProblemsDatabase::RegisterRecords();
        TDBC_Factory::RegisterClass<TDBC_Customers>();
    }
    QStringList Tables() const override { return ProblemsDatabase::Tables() << QStringLiteral("TT_CUSTOMERS"); }
    void PrepareTables() override
    {
        ProblemsDatabase::PrepareTables();
        // A Null primary id makes an account a master; account 9 points to 8 and is therefore its
        // secondary.
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, PRIMARY_CUSTOMER_ID, CUSTOMER_RETURN_TYPE) VALUES "
                            "(8, NULL, '1040'), (9, 8, '1120'), (12, NULL, '1040')"));
    }
};

using TriggerScope = TriggerScopeDatabase;

TEST_F(TriggerScope, TheClientCriteriaDecideWhichTasksRaiseAProblem)
{
    // With all three flags false the client criteria are ignored, so even client 99 does not stop
    // the first case. Otherwise client 0 and an empty return type set no limit. For masters, the
    // task's client must be a master and one of its secondary accounts must match: 8 passes for
    // "1120" through account 9, while 12 has none and fails. For secondaries it is the reverse: 9
    // passes because its master is 8.
    struct Case {
        const char *Name;
        bool ThisOnly, MasterOnly, SecondaryOnly;
        qint64 TriggerClient;
        const char *ReturnType;
        qint64 TaskClient;
        bool Raised;
    } cases[] = {
        {"no criteria, task without client", false, false, false, 99, "", 0, true},
        {"any account, its client", true, false, false, 8, "", 8, true},
        {"any account, another client", true, false, false, 8, "", 9, false},
        {"any account, its return type", true, false, false, 0, "1040", 8, true},
        {"any account, another return type", true, false, false, 0, "1040", 9, false},
        {"any master, a secondary matches", false, true, false, 0, "1120", 8, true},
        {"any master, no secondary", false, true, false, 0, "", 12, false},
        {"any master, task of a secondary", false, true, false, 0, "", 9, false},
        {"any secondary, its master matches", false, false, true, 8, "", 9, true},
        {"any secondary, task of a master", false, false, true, 0, "", 8, false},
    };
    // Each case gets a task id of its own, from 101 on, so a problem raised by an earlier case can
    // neither block the next one nor enter its count.
    qint64 task = 100;
    for (const Case &c : cases) {
        TWF_WriteFrame frame = Frame();
        // The factory hands out the base record type, so ownership is released and taken over
        // again under the trigger type.
        std::unique_ptr<TDBC_ProblemTriggerRecord> trigger(static_cast<TDBC_ProblemTriggerRecord *>(
            FA->GetDBC<TDBC_ProblemTriggers>()->CreateDatabaseRecord().release()));
        trigger->SetProblemTriggerName(QString::fromLatin1(c.Name));
        trigger->SetProblemTriggerStatus(edEnabled);
        trigger->SetTaskTemplateID(5);
        trigger->SetProblemTemplateID(11);
        trigger->SetCustomerID(c.TriggerClient);
        trigger->SetReturnType(QString::fromLatin1(c.ReturnType));
        trigger->SetSourceCustomerType(c.ThisOnly, c.MasterOnly, c.SecondaryOnly);
        trigger->SetNoExpirationYear();
        trigger->CreateNewProblemTrigger(frame);
        ++task;
        EXPECT_EQ(trigger->RunProblemTriggerOnTask(task, 5, c.TaskClient, 7, frame), c.Raised) << c.Name;
        // Checks the stored rows besides the returned value: exactly one pending problem on this
        // task when raised, and none otherwise.
        EXPECT_EQ(FA->GetDBC<TDBC_Problems>()->GetProblemCount(nullptr, 0, task, 0, 0), c.Raised ? 1 : 0) << c.Name;
    }
}

} // namespace
