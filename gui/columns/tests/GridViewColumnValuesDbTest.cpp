// The task and template columns over the real template caches and server clock, on a current and an
// older schema.
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "gui/columns/tests/ColumnValueTestSupport.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "records/workflow/WorkflowRegistration.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/driver/ValueTexts.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

using TValueRow = TColumnValueRow;

// Looks the column up by exact, case-sensitive name in the routine table and runs its Convertor on
// a row built from the given fields alone. A field left out of AValues therefore stands for one
// that the query did not deliver.
Variant Convert(const char *AColumn, QHash<QString, Variant> AValues)
{
    for (const TGridViewColumnValueRoutine &r : GridViewColumnValueRoutines())
        if (qstrcmp(r.ColumnName, AColumn) == 0)
            return r.Convertor(TValueRow(std::move(AValues)));
    // A name that is not in the table throws, so a mistyped column fails its test instead of
    // passing as an empty value.
    throw std::runtime_error(AColumn);
}

// Expectations against QString() accept a null and an empty string alike, because Qt compares the
// two as equal.
QString Text(const char *AColumn, QHash<QString, Variant> AValues)
{
    return Convert(AColumn, std::move(AValues)).ToString();
}

/// Project templates 1 "Annual review" and 2 "Payroll"; task templates 7 (order 3) and 13 (order 12) of
/// template 1, 20 of template 2 (order 1).
class ColumnValuesDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterWorkflowRecords(); }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_ACTIONS")};
    }
    void PrepareTables() override
    {
        // The ids are written out because the tests pass them as literal field values and expect
        // the matching names back.
        Exec(QStringLiteral("INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
                            "TICKET_TYPE_DELETED, TICKET_TYPE_RECURRENCY_TYPE, TICKET_TYPE_REQUIRE_CUSTOMER, "
                            "TICKET_TYPE_CREATE_FIRST_TASK) VALUES "
                            "(1, 'Annual review', 0, 0, 0, 1, 1), (2, 'Payroll', 0, 0, 0, 1, 1)"));
        // Orders 3 and 12 give one number that needs padding to two digits and one that does not.
        Exec(QStringLiteral("INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
                            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE) VALUES "
                            "(7, 1, 'Collect documents', 3, 0, 0, 0), (13, 1, 'Close', 12, 0, 0, 0), "
                            "(20, 2, 'Pay', 1, 0, 0, 0)"));
    }
    // The base class has to run first, since the context below takes FA from it. After a skip or a
    // fatal failure the context is left unset, and the test framework does not run the test body.
    void SetUp() override
    {
        RecordsDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TGridViewColumnValueContext context;
        context.Factory = FA;
        // The lambda captures nothing because FNow is static, and it reads the value at each call,
        // so the day-count columns work from a fixed time instead of the real clock.
        context.LocalNow = [] { return FNow; };
        SetGridViewColumnValueContext(context);
    }
    void TearDown() override
    {
        // The context is shared by the value routines and holds FA, so it is emptied before the
        // base class takes the database down. This also runs after a SetUp that returned early,
        // where it only clears an already empty context.
        SetGridViewColumnValueContext({});
        RecordsDatabase::TearDown();
    }

    // Days are the whole part and the time of day the fraction, so this is noon of day 46000.
    static inline TDateTime FNow = 46000.5;
};

// Inherits the rows and the context unchanged, so differences in the results come from the schema
// version alone.
class ColumnValuesOldDatabase : public ColumnValuesDatabase
{
protected:
    // The last version before 196, where the creator and the UTC stamp columns begin to count.
    int TablesVersion() const override { return 195; }
};

/// Problem template 10 with problems on an open task (two), on a completed task and of template 11, and
/// triggers: two live (one with a null deleted mark), one deleted.
class ProblemCountsDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterNoteAndProblemRecords(); }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_EXCEPTION_CATEGORIES"), QStringLiteral("TT_EXCEPTION_TYPES"),
            QStringLiteral("TT_EXCEPTIONS"), QStringLiteral("TT_INTERRUPTS"), QStringLiteral("TT_TASKS"),
            QStringLiteral("TT_TICKETS"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_ACTIONS")};
    }
    // No problem templates are inserted: the counts go by the bare ids in EX_TYPE and ET_ID.
    void PrepareTables() override
    {
        Exec(QStringLiteral(
            "INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TASK_COMPLETED) VALUES (40, 30, 0), (41, 30, 1)"));
        // For template 10, problems 1 and 2 count and 3 drops out with its completed task 41;
        // template 11 keeps problem 4. The expected counts are thus 2 and 1.
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTIONS (EX_ID, EX_TYPE, TASK_ID) VALUES "
                            "(1, 10, 40), (2, 10, 40), (3, 10, 41), (4, 11, 40)"));
        // Triggers 60 and 61 count for template 10 and 63 for template 11. Row 61 is there because
        // a plain comparison with 0 would lose a null mark in SQL.
        Exec(QStringLiteral("INSERT INTO TT_INTERRUPTS (INT_ID, INT_NAME, INT_ENABLED, ET_ID, EXPIRATION_YEAR, "
                            "INT_DELETED) VALUES (60, 'a', 1, 10, 9999, 0), (61, 'b', 1, 10, 9999, NULL), "
                            "(62, 'c', 1, 10, 9999, 1), (63, 'd', 1, 11, 9999, 0)"));
    }
};

const QString kTaskType = QStringLiteral("TASK_TYPE_ID");
const QString kTicketType = QStringLiteral("TICKET_TYPE_ID");

} // namespace

TEST_F(ColumnValuesDatabase, TemplateColumnsNameTheCachedTemplates)
{
    EXPECT_EQ(Text("TaskTemplateName", {{kTaskType, qint64(7)}}), QStringLiteral("Collect documents"));
    // An id that the cache does not hold gives a placeholder text, while a row without the field
    // gives an empty one.
    EXPECT_EQ(Text("TaskTemplateName", {{kTaskType, qint64(99)}}), QStringLiteral("an unknown task template"));
    EXPECT_EQ(Text("TaskTemplateName", {}), QString());
    EXPECT_EQ(Text("ProjectTaskTemplate", {{kTaskType, qint64(7)}, {kTicketType, qint64(1)}}),
        QStringLiteral("Annual review >> Collect documents"));
    // Both ids must be set: a zero in either one empties the whole text instead of leaving half a
    // path.
    EXPECT_EQ(Text("ProjectTaskTemplate", {{kTaskType, qint64(7)}, {kTicketType, qint64(0)}}), QString());
    EXPECT_EQ(Text("ProjectTaskTemplate", {{kTaskType, qint64(0)}, {kTicketType, qint64(1)}}), QString());
    // Without a TASK_INFO the description falls back to the template path; with one, as in the
    // next check, the task's own text wins, trimmed and with inner runs of spaces reduced to one.
    EXPECT_EQ(
        Text("TaskDescription", {{kTaskType, qint64(20)}, {kTicketType, qint64(2)}}), QStringLiteral("Payroll >> Pay"));
    EXPECT_EQ(
        Text("TaskDescription", {{kTaskType, qint64(20)}, {QStringLiteral("TASK_INFO"), QStringLiteral(" a  b")}}),
        QStringLiteral("a b"));
    // The row carries no project template id, so the routine has to reach "Annual review" through
    // the cached task template 7. Its order 3 is shown as 03.
    EXPECT_EQ(Text("ProjectTemplateOrderTaskTemplate", {{kTaskType, qint64(7)}}),
        QStringLiteral("Annual review >> 03 >> Collect documents"));
    EXPECT_EQ(Text("ProjectTemplateOrderTaskTemplate", {{kTaskType, qint64(13)}}),
        QStringLiteral("Annual review >> 12 >> Close"));
    // A negative id counts as no template and stays empty, unlike the unknown id 99 above.
    EXPECT_EQ(Text("ProjectTemplateOrderTaskTemplate", {{kTaskType, qint64(-4)}}), QString());
    // The order comes back as a number without padding, and as 0 when there is no task template.
    EXPECT_EQ(Convert("ProjectTaskOrder", {{kTaskType, qint64(13)}}).ToInt32(), 12);
    EXPECT_EQ(Convert("ProjectTaskOrder", {}).ToInt32(), 0);
    // The id in this field names a project template, so 2 gives "Payroll"; the failure column
    // below reads its id as a task template.
    EXPECT_EQ(
        Text("TaskTemplateCreateProjectOnComplete", {{QStringLiteral("TASK_TYPE_CREATE_TICKET_ON_CLOSE"), qint64(2)}}),
        QStringLiteral("Payroll"));
    EXPECT_EQ(Text("TaskTemplateFollowingTaskOnFailure", {{QStringLiteral("TASK_TYPE_ON_FAILURE"), qint64(7)}}),
        QStringLiteral("Collect documents"));
}

TEST_F(ColumnValuesDatabase, DateColumnsConvertTheStampsOnceTheServerClockIsKnown)
{
    TServerTimeManager &clock = *FA->ServerTimeManager();
    clock.GetServerTimeUtcDelta(); // waits, serving the main thread, for the first measurement
    const QString completed = QStringLiteral("TASK_COMPLETED_TIMESTAMP_UTC");
    // The fixed "now" is local time; the stamps are made so that their local form lies 2.6 days before it.
    const TDateTime localStamp = FNow - 2.6;
    // The UTC columns and TASK_CREATED hold different server times, so each stamp is made with its
    // own conversion. Going through the clock keeps the test independent of the time zones of
    // server and workstation.
    const TDateTime utcStamp = clock.LocalTimeToServerTimeUtc(localStamp);
    const TDateTime tzStamp = clock.LocalTimeToServerTimeTz(localStamp);
    ASSERT_TRUE(clock.AreDeltasInitialized());
    // The stamp lies at 45997.9, which is 2.6 days back but three calendar days, so cutting off
    // the fraction of the elapsed time would wrongly give 2.
    EXPECT_EQ(Text("TaskCompletedDaysAgo", {{completed, utcStamp}}), QStringLiteral("3 days"));
    EXPECT_EQ(Text("TaskCompletedDate", {{completed, utcStamp}}), DateToYmdText(false, localStamp));
    EXPECT_EQ(Text("TaskCreatedDaysAgo", {{QStringLiteral("TASK_CREATED"), tzStamp}}), QStringLiteral("3 days"));
    // One day ahead of now the two columns differ: a creation stamp reads "Future", an update
    // stamp "Today".
    EXPECT_EQ(Text("TaskCreatedDaysAgo", {{QStringLiteral("TASK_CREATED"), clock.LocalTimeToServerTimeTz(FNow + 1)}}),
        QStringLiteral("Future"));
    EXPECT_EQ(Text("TaskUpdatedDaysAgo", {{QStringLiteral("TASK_UPDATED"), clock.LocalTimeToServerTimeTz(FNow + 1)}}),
        QStringLiteral("Today"));
    EXPECT_EQ(Text("TASK_CREATED_TIMESTAMP_UTC", {{QStringLiteral("TASK_CREATED_TIMESTAMP_UTC"), utcStamp}}),
        DateToYmdText(false, localStamp));
    // The manager 8 is in the row as well, so a result of 5 shows that the creator's own field is
    // used on this schema.
    EXPECT_EQ(Convert("TASK_CREATOR",
                  {{QStringLiteral("TASK_CREATOR"), qint64(5)}, {QStringLiteral("TASK_MANAGER"), qint64(8)}})
                  .ToInt64(),
        5);
}

TEST_F(ColumnValuesOldDatabase, BeforeSchema196TheCreatorIsTheManagerAndTheUtcStampsAreEmpty)
{
    // The row fills the creator and the UTC stamp although the old schema ignores them, so the
    // results below come from the version check and not from missing fields.
    const QHash<QString, Variant> row = {{QStringLiteral("TASK_CREATOR"), qint64(5)},
        {QStringLiteral("TASK_MANAGER"), qint64(8)}, {QStringLiteral("TASK_CREATED_TIMESTAMP_UTC"), 45000.0}};
    EXPECT_EQ(Convert("TASK_CREATOR", row).ToInt64(), 8);
    EXPECT_EQ(Text("TASK_CREATED_TIMESTAMP_UTC", row), QString());
    EXPECT_EQ(Text("TaskTemplateEmailOnTaskCompletionSubject",
                  {{QStringLiteral("TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT"), QStringLiteral("Done")}}),
        QStringLiteral("Done")); // completion mails exist from 183
}

TEST_F(ProblemCountsDatabase, UsageCountBuildersCountOpenProblemsAndLiveTriggers)
{
    // Returns the builder itself, so each one is looked up once and then called with several rows.
    const auto builder = [](const char *AColumn) {
        for (const TGridViewColumnValueRoutine &r : GridViewColumnValueRoutines())
            if (qstrcmp(r.ColumnName, AColumn) == 0)
                return r.SqlBuilder;
        throw std::runtime_error(AColumn);
    };
    const auto problems = builder("ProblemsCountByProblemTemplate");
    const auto triggers = builder("ProblemTriggersCountByProblemTemplate");
    // The completed mark belongs to the task and not to the problem, hence the join in the
    // expected text.
    EXPECT_EQ(problems(TValueRow({{QStringLiteral("ET_ID"), qint64(10)}})),
        QStringLiteral("SELECT Count(*) AS ProblemsCountByProblemTemplate FROM [TT_EXCEPTIONS] INNER JOIN TT_TASKS ON "
                       "[TT_EXCEPTIONS].[TASK_ID]=[TT_TASKS].[TASK_ID] WHERE ([TT_TASKS].[TASK_COMPLETED]=0) AND "
                       "([TT_EXCEPTIONS].[EX_TYPE]=10)"));
    // A row without ET_ID still builds a valid statement, comparing with 0.
    EXPECT_EQ(triggers(TValueRow({})),
        QStringLiteral("SELECT Count(*) AS ProblemTriggersCountByProblemTemplate FROM [TT_INTERRUPTS] WHERE "
                       "([TT_INTERRUPTS].[ET_ID]=0) AND (([TT_INTERRUPTS].[INT_DELETED]=0) OR "
                       "([TT_INTERRUPTS].[INT_DELETED] IS NULL))"));
    // Template 12 has neither problems nor triggers and must count 0.
    const struct {
        qint64 Template;
        int Problems, Triggers;
    } cases[] = {{10, 2, 2}, {11, 1, 1}, {12, 0, 0}};
    for (const auto &c : cases) {
        const TValueRow row({{QStringLiteral("ET_ID"), c.Template}});
        // Runs the built text on the real tables, which shows that the server accepts it and that
        // the conditions pick the right rows.
        EXPECT_EQ(FA->sqlGetValue(problems(row)).ToInt32(), c.Problems) << c.Template;
        EXPECT_EQ(FA->sqlGetValue(triggers(row)).ToInt32(), c.Triggers) << c.Template;
    }
}
