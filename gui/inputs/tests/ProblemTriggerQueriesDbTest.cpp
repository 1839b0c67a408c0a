// The problem-trigger list on the real server narrowed by its four filters, its texts by schema
// version, and the delete and disable questions with and without pending problems.
#include "gui/inputs/ProblemTriggerQueries.h"
#include "gui/inputs/tests/FilterTestSupport.h"

#include "sql/driver/tests/DriverTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Builds the problem-trigger list query from four filter views and runs it against tables created
// for the test, then checks the texts that need no database. The fixture creates the schema and
// three rows that differ in state, exception type, task type and customer, so each filter step
// leaves a recognisable set of names. Filter values stay in force from one step to the next, which
// makes the order of the steps part of the expected results. The question texts are tested apart,
// with a lambda in place of the count of pending problems.
class ProblemTriggersDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here; otherwise the statements below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        // Tables are created before the rows are inserted. Trigger a is enabled, of exception type
        // 1 and task type 5, for customer 42; b is disabled, of type 2 and task type 5, without a
        // customer; c is enabled but deleted, of type 1 and task type 6.
        for (const char *statement :
            {"CREATE TABLE TT_INTERRUPTS (INT_ID BIGINT, INT_NAME VARCHAR(50), INT_ENABLED BIT, "
             "INT_SOURCE_THIS_ONLY BIT, INT_SOURCE_MASTER_ONLY BIT, INT_SOURCE_SLAVE_ONLY BIT, "
             "CUSTOMER_RETURN_TYPE VARCHAR(20), ET_ID BIGINT, TASK_TYPE_ID BIGINT, CUSTOMER_ID BIGINT NULL, "
             "EXPIRATION_YEAR INT, INT_DELETED BIT)",
                "CREATE TABLE TT_EXCEPTION_TYPES (ET_ID BIGINT, ET_NAME VARCHAR(50), ET_CATEGORY BIGINT, ET_INTERNAL "
                "BIT)",
                "CREATE TABLE TT_EXCEPTION_CATEGORIES (EC_ID BIGINT, EC_NAME VARCHAR(50))",
                "CREATE TABLE TT_TASK_TYPES (TASK_TYPE_ID BIGINT, TASK_TYPE_NAME VARCHAR(50), TASK_TYPE_ORDER BIGINT, "
                "TICKET_TYPE_ID BIGINT)",
                "CREATE TABLE TT_TICKET_TYPES (TICKET_TYPE_ID BIGINT, TICKET_TYPE_NAME VARCHAR(50))",
                "CREATE TABLE TT_CUSTOMERS (CUSTOMER_ID BIGINT, CUSTOMER_NAME VARCHAR(50), CUSTOMER_POSITION "
                "VARCHAR(50), CUSTOMER_TP_FIRST_NAME VARCHAR(50), CUSTOMER_TP_LAST_NAME VARCHAR(50), "
                "CUSTOMER_SP_FIRST_NAME VARCHAR(50), CUSTOMER_SP_LAST_NAME VARCHAR(50))",
                "INSERT INTO TT_EXCEPTION_TYPES VALUES (1, 'Missing form', 1, 0), (2, 'Late', 1, 0)",
                "INSERT INTO TT_EXCEPTION_CATEGORIES VALUES (1, 'General')",
                "INSERT INTO TT_TASK_TYPES VALUES (5, 'Prepare', 1, 9), (6, 'Review', 2, 9)",
                "INSERT INTO TT_TICKET_TYPES VALUES (9, '1040')",
                "INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME) VALUES (42, 'Smith')",
                "INSERT INTO TT_INTERRUPTS VALUES (1, 'a', 1, 0, 0, 0, '', 1, 5, 42, 2025, 0), "
                "(2, 'b', 0, 0, 0, 0, '', 2, 5, NULL, 2025, 0), (3, 'c', 1, 0, 0, 0, '', 1, 6, NULL, 2025, 1)"})
            Exec(QLatin1String(statement));
        FCore.Connect();
    }

    // Works on a copy, so the sort order added here does not stay in the caller's builder. Without
    // a sort the server may return rows in any order and the list comparisons would be unreliable.
    QStringList Names(const TSQL_SelectQueryBuilder &ABuilder)
    {
        TSQL_Parameters statement;
        TSQL_SelectQueryBuilder ordered = ABuilder;
        ordered.OrderBySQL = QStringLiteral("[TT_INTERRUPTS].[INT_ID]");
        ordered.GetParameters(statement);
        QStringList names;
        FCore.sqlIterate(statement,
            [&](TSQL_Query &AQuery) { names << AQuery.FieldByName(QStringLiteral("INT_NAME")).Value().ToString(); });
        return names;
    }

    TSQL_Core FCore {&FSettings, 205};
    TBarMenuFilterManager Manager;
};

} // namespace

TEST_F(ProblemTriggersDb, TheListFollowsItsFilters)
{
    auto *customer = TBarMenuFilterView_CustomerID::AddHidden(&Manager);
    auto *status = TBarMenuFilterView_EnabledOrDeletedStatus::AddHidden(&Manager);
    auto *exceptionType = TBarMenuFilterView_ID::AddHidden(&Manager);
    auto *taskType = TBarMenuFilterView_ID::AddHidden(&Manager);
    // One builder serves all the calls of the lambda, so building the query has to replace earlier
    // conditions. If they piled up, the step from enabled to non-deleted would still return only
    // a.
    TSQL_SelectQueryBuilder builder;
    const auto list = [&] {
        BuildProblemTriggerListQuery(builder, 205, customer, status, exceptionType, taskType);
        return Names(builder);
    };
    // With no filter set, even the deleted trigger c is listed.
    EXPECT_EQ(list(), (QStringList {"a", "b", "c"}));
    status->SetFilterValue(edfEnabled, TBarMenuFilterView::fceNo);
    // Enabled also means not deleted: c has its enabled bit set and is still left out.
    EXPECT_EQ(list(), (QStringList {"a"}));
    status->SetFilterValue(edfNonDeleted, TBarMenuFilterView::fceNo);
    EXPECT_EQ(list(), (QStringList {"a", "b"}));
    // Conditions are combined, as the status filter is still on non-deleted: of a and b, only b
    // has exception type 2.
    exceptionType->SetFilterValue(2, TBarMenuFilterView::fceNo);
    EXPECT_EQ(list(), (QStringList {"b"}));
    // An ID of 0 lifts the filter; otherwise a, which has type 1, could not return below.
    exceptionType->SetFilterValue(0, TBarMenuFilterView::fceNo);
    customer->SetFilterValue(42, TBarMenuFilterView::fceNo);
    taskType->SetFilterValue(5, TBarMenuFilterView::fceNo);
    // Trigger b shares task type 5 but has a null customer, so the customer filter removes it.
    EXPECT_EQ(list(), (QStringList {"a"}));

    // Schema version 6 must not name these two columns, while version 16 selects them as the last
    // ones before FROM.
    EXPECT_FALSE(ProblemTriggerSelectText(6).contains(QStringLiteral("EXPIRATION_YEAR")));
    EXPECT_FALSE(ProblemTriggerSelectText(6).contains(QStringLiteral("INT_DELETED")));
    EXPECT_TRUE(ProblemTriggerSelectText(16).contains(QStringLiteral(", [TT_INTERRUPTS].[EXPIRATION_YEAR], "
                                                                     "[TT_INTERRUPTS].[INT_DELETED] FROM")));
}

TEST(ProblemTriggerTexts, QuestionsCountThePendingProblems)
{
    // The cases cover none, one and several pending problems. An empty name gives "this problem
    // trigger", and a given name is shown in quotes.
    const struct {
        qint64 Count;
        const char *Name;
        const char *Question;
        const char *Yes;
    } cases[] = {
        {0, "", "Are you sure to delete this problem trigger?", "Delete this problem trigger."},
        {1, "Late forms",
            "There is one pending problem created by problem trigger \"Late forms\". Do you want to solve it?",
            "Delete this problem trigger and solve all problems created by it."},
        {3, "", "There are 3 pending problems created by this problem trigger. Do you want to solve them?",
            "Delete this problem trigger and solve all problems created by it."},
    };
    for (const auto &c : cases) {
        // The counter answers -1 for any ID but 7, so a question built with the wrong ID would not
        // get the expected count.
        const TProblemTriggerQuestion question = BuildDeleteProblemTriggerQuestion(
            [&](qint64 AID) { return AID == 7 ? c.Count : -1; }, 7, QLatin1String(c.Name));
        EXPECT_EQ(question.Question, QLatin1String(c.Question));
        EXPECT_EQ(question.YesCaption, QLatin1String(c.Yes));
        EXPECT_EQ(question.NoCaption, QStringLiteral("Do not delete this problem trigger."));
    }
    const TProblemTriggerQuestion disable
        = BuildDisableProblemTriggerQuestion([](qint64) { return 0; }, 7, QStringLiteral("Late forms"));
    EXPECT_EQ(disable.Question, QStringLiteral("Are you sure to disable problem trigger \"Late forms\"?"));
    EXPECT_EQ(disable.NoCaption, QStringLiteral("Keep this problem trigger enabled."));

    // Only the disabled owner is shown to give a message; a deleted owner leaves the text empty,
    // so its name raises no conflict.
    EXPECT_EQ(GetProblemTriggerNameConflict(TProblemTriggerNameOwner::Disabled),
        QStringLiteral("Problem trigger with such name already exists, however it was marked as disabled."));
    EXPECT_TRUE(GetProblemTriggerNameConflict(TProblemTriggerNameOwner::Deleted).isEmpty());
}
