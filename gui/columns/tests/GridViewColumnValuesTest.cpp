// The value routines without a database: the fields each routine reads, the reading rules and shapes,
// and the task status columns over a fake status cache.
#include "foundation/core/DateTime.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "gui/columns/GridViewColumnCatalogue.h"
#include "gui/columns/GridViewColumnCatalogueEntries.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "gui/columns/tests/ColumnValueTestRows.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>
#include <map>

using namespace bcv;
using bcv::test::TRecordingRow;

namespace {

// Stands in for the status cache: a test fills the maps and the routines read them by id. An id
// that is not in the map gives an empty optional, which is how a status that is not cached looks
// to a routine.
class TFakeWorkflowStatuses : public IGridViewWorkflowStatuses
{
public:
    std::optional<TGridViewTaskStatus> FindTaskStatus(qint64 ATaskID) override
    {
        // The id is recorded before the search, so a lookup that finds nothing is seen as well.
        // Project lookups are not recorded.
        Asked.push_back(ATaskID);
        const auto found = Statuses.find(ATaskID);
        return found == Statuses.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<TGridViewProjectStatus> FindProjectStatus(qint64 AProjectID) override
    {
        const auto found = Projects.find(AProjectID);
        return found == Projects.end() ? std::nullopt : std::optional(found->second);
    }
    std::map<qint64, TGridViewTaskStatus> Statuses;
    std::map<qint64, TGridViewProjectStatus> Projects;
    // Task ids in the order of the calls, repeats included, since several status columns ask for
    // the same task.
    std::vector<qint64> Asked;
};

// Runs the convertor bound to the column name on the row and hands back the raw Variant, so a test
// can check its type as well as its value. An exception from the convertor passes through, which
// the tests for rejected values rely on.
Variant Convert(const char *AColumn, const TRecordingRow &ARow)
{
    return bcv::test::ColumnRoutine(AColumn).Convertor(ARow);
}

// Installs a value context for the time of one test. The context is shared state that holds a raw
// pointer to FStatuses, so TearDown replaces it with an empty one before the fixture and its fake
// are destroyed.
class ColumnValueRoutines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TGridViewColumnValueContext context;
        // The context keeps the address and not a copy, so a test may fill the maps after SetUp
        // and the routines still see the entries.
        context.WorkflowStatuses = &FStatuses;
        // A fixed clock keeps the day counts the same on every run. FNow is static, which lets the
        // lambda reach it without a capture.
        context.LocalNow = [] { return FNow; };
        SetGridViewColumnValueContext(context);
    }
    void TearDown() override { SetGridViewColumnValueContext({}); }

    // The whole part counts days and the fraction is the time of day, so .5 is noon. Ages in whole
    // and half days are subtracted from it without a rounding error.
    static inline TDateTime FNow = 46000.5;
    TFakeWorkflowStatuses FStatuses;
};

} // namespace

// Runs the bound convertors on rows that record the field names they are asked for, then compares
// these names with the dependency fields of the catalogue entry. A routine that starts to read
// another field fails here until its entry declares that field.
TEST_F(ColumnValueRoutines, EveryRoutineIsBoundToACalculatedEntryAndReadsOnlyItsDependencyFields)
{
    QHash<QString, const TColumnCatalogueEntry *> entries;
    for (const TColumnCatalogueEntry *e : GridViewColumnCatalogueEntries())
        entries.insert(QString::fromLatin1(e->Name), e);
    // Task 5 is cached with a default record, so rows with this id get past the cache lookup and
    // reach the code that uses the record.
    FStatuses.Statuses[5] = TGridViewTaskStatus {};
    // Rows that lead down the different branches: present, future and skipped tasks, set and empty ids.
    const QList<QHash<QString, Variant>> rows = {
        {},
        {{QStringLiteral("TaskTense"), qint64(0)}, {QStringLiteral("TASK_ID"), qint64(5)},
            {QStringLiteral("TASK_TYPE_ID"), qint64(3)}, {QStringLiteral("TICKET_TYPE_ID"), qint64(4)},
            {QStringLiteral("TASK_CREATED"), 45000.0}, {QStringLiteral("TASK_INFO"), QStringLiteral("a")}},
        {{QStringLiteral("TaskTense"), qint64(1)}, {QStringLiteral("TASK_ID"), qint64(5)}},
    };
    for (const TGridViewColumnValueRoutine &routine : GridViewColumnValueRoutines()) {
        const TColumnCatalogueEntry *entry = entries.value(QString::fromLatin1(routine.ColumnName));
        // The assertion ends the test for a routine without a catalogue entry, because the lines
        // below dereference the pointer.
        ASSERT_TRUE(entry) << routine.ColumnName;
        // The check works both ways: a calculated entry needs a convertor, and an entry that is
        // not calculated must not have one. The next line ties the SQL builder to its settings bit
        // in the same manner.
        EXPECT_EQ(bool(routine.Convertor), entry->Calculated()) << routine.ColumnName;
        EXPECT_EQ(bool(routine.SqlBuilder), bool(entry->Settings & kSqlBuilder)) << routine.ColumnName;
        QSet<QString> allowed;
        // The allowed set is the union over three versions, because the dependency list can differ
        // by version. A field declared for just one of them is therefore accepted, and the test
        // does not tell which version needs it.
        for (int version : {0, 195, 10000})
            for (const QString &f : ColumnDependencyFields(entry->Dependency, version))
                allowed.insert(f);
        for (const auto &values : rows) {
            // The row is declared outside the try block so that its recorded reads outlive an
            // exception from the convertor.
            TRecordingRow row(values);
            try {
                if (routine.Convertor)
                    routine.Convertor(row);
            } catch (const std::exception &) {
                // no factory here: the fields read before the lookup still count
            }
            for (const QString &read : row.Reads)
                EXPECT_TRUE(allowed.contains(read)) << routine.ColumnName << " reads " << read.toStdString();
        }
    }
}

// Covers the reading helpers directly, first with a row that holds no fields and then with texts
// and flags. QString treats a null and an empty string as equal, so the text checks do not tell
// these two apart.
TEST_F(ColumnValueRoutines, ReadingRulesGiveTheNullResultOfEachShape)
{
    const TRecordingRow empty;
    const QString f = QStringLiteral("F");
    EXPECT_EQ(bcv::ColumnValues::Text(empty, f), QString());
    EXPECT_EQ(bcv::ColumnValues::Id(empty, f), 0);
    EXPECT_EQ(bcv::ColumnValues::Float(empty, f), 0);
    EXPECT_FALSE(bcv::ColumnValues::Flag(empty, f));
    EXPECT_EQ(bcv::ColumnValues::FirstLetter(empty, f), QString());
    // A missing field gives the word EMPTY, while the loop below expects SET for a text, whatever
    // it holds. The column thus shows that there is a value without showing the value.
    EXPECT_EQ(bcv::ColumnValues::SetOrEmpty(empty, f), QStringLiteral("EMPTY"));

    // The same text goes through two rules. CompactText trims the ends and turns each run of
    // blanks, tabs or line breaks into one space, while FirstLetter takes the first character as
    // stored: " lead" gives "lead" from the one and a single space from the other.
    const struct {
        QString Value;
        QString Compact;
        QString First;
    } cases[] = {
        {QStringLiteral("  two \t words  "), QStringLiteral("two words"), QStringLiteral(" ")},
        {QStringLiteral(" lead"), QStringLiteral("lead"), QStringLiteral(" ")},
        {QStringLiteral("a\nb"), QStringLiteral("a b"), QStringLiteral("a")},
    };
    for (const auto &c : cases) {
        const TRecordingRow row({{f, c.Value}});
        EXPECT_EQ(bcv::ColumnValues::CompactText(row, f), c.Compact) << c.Value.toStdString();
        EXPECT_EQ(bcv::ColumnValues::FirstLetter(row, f), c.First) << c.Value.toStdString();
        EXPECT_EQ(bcv::ColumnValues::SetOrEmpty(row, f), QStringLiteral("SET"));
    }
    // Flag accepts a number as well as a boolean: the integer 1 is true here, and the boolean
    // false on the next line stays false.
    EXPECT_TRUE(bcv::ColumnValues::Flag(TRecordingRow({{f, qint64(1)}}), f));
    EXPECT_FALSE(bcv::ColumnValues::Flag(TRecordingRow({{f, false}}), f));
}

// Each age is subtracted from the fixed clock and the stamp is passed to DaysAgo, which takes the
// current time from the context. An age of 2.5 makes the stamp 45998.0, an exact tie, so the
// rounding rule is really put to the test.
TEST_F(ColumnValueRoutines, DaysAgoRoundsHalfDaysAwayFromZero)
{
    const struct {
        // Days before FNow. A negative age is a stamp later than the clock: -0.1 gives 46000.6.
        double Age;
        // Decides how a stamp later than the clock reads: "Future" when true, "Today" when false.
        bool Future;
        const char *Text;
    } cases[] = {
        {0.9, true, "Today"},
        {1.5, true, "1 day"},
        {-0.1, true, "Future"},
        {-0.1, false, "Today"},
        {2.4, true, "2 days"},
        {2.6, true, "3 days"},
        // "%1.0f" rounds a tie away from zero
        {2.5, true, "3 days"},
        {3.5, true, "4 days"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bcv::ColumnValues::DaysAgo(c.Future, FNow - c.Age), QLatin1String(c.Text)) << c.Age;
}

// Eight columns are read from the same row, so they must agree on the order of the decisions: the
// tense first, then an empty task id, then the cache. Task 10 is cached, yet with tense 1 or 2 its
// record has no effect on any of the columns.
TEST_F(ColumnValueRoutines, TaskStatusColumnsFollowTheTenseAndTheCache)
{
    TGridViewTaskStatus active;
    active.ProjectTaskStatus = 3;
    active.ProjectTaskStatusDescription = QStringLiteral("ACTIVE");
    active.IconMask = 9;
    active.TaskProblems = QStringLiteral("The task is past its deadline.");
    active.PendingProblemSolutions = QStringLiteral("call | mail");
    active.ProblemSolvedCount = 2;
    active.ProblemPendingCount = 1;
    // Only the status number is set. The description, problems and counts keep their defaults, so
    // the texts are expected empty and the counts zero although the task is cached.
    TGridViewTaskStatus completed;
    completed.ProjectTaskStatus = 5;
    FStatuses.Statuses = {{10, active}, {11, completed}};

    const struct {
        // 1 is a future task and 2 a skipped one. The other values used here, 0 and 7, give the
        // same results for a task without an id.
        qint64 Tense;
        qint64 ID;
        // The icon is 0 for future, 1 for skipped, 2 for a task without an id and 6 for an id that
        // is not cached. Otherwise it is the status number of the record. The project variant
        // differs in one row: status 3 of task 10 is shown there as 2.
        int Icon, IconForProject;
        const char *Status;
        int Alert;
        const char *Problems, *Solutions;
        int Solved, Pending;
    } cases[] = {
        {1, 10, 0, 0, "FUTURE TASK", 0, "", "", 0, 0},
        {2, 10, 1, 1, "SKIPPED TASK", 0, "", "", 0, 0},
        {0, 0, 2, 2, "", 0, "", "", 0, 0},
        {7, 0, 2, 2, "", 0, "", "", 0, 0}, // any other tense is a present task
        {0, 99, 6, 6, "", 0, "", "", 0, 0}, // not cached
        {0, 10, 3, 2, "ACTIVE", 9, "The task is past its deadline.", "call | mail", 2, 1},
        {0, 11, 5, 5, "", 0, "", "", 0, 0},
    };
    for (const auto &c : cases) {
        const TRecordingRow row({{QStringLiteral("TaskTense"), c.Tense}, {QStringLiteral("TASK_ID"), c.ID}});
        SCOPED_TRACE(testing::Message() << "tense " << c.Tense << " id " << c.ID);
        EXPECT_EQ(Convert("TaskStatusIcon", row).ToInt32(), c.Icon);
        EXPECT_EQ(Convert("TaskStatusIconForProject", row).ToInt32(), c.IconForProject);
        EXPECT_EQ(Convert("TaskStatus", row).ToString(), QLatin1String(c.Status));
        EXPECT_EQ(Convert("TaskAlert", row).ToInt32(), c.Alert);
        EXPECT_EQ(Convert("TaskProblems", row).ToString(), QLatin1String(c.Problems));
        EXPECT_EQ(Convert("TaskProblemPendingSolutions", row).ToString(), QLatin1String(c.Solutions));
        // Kept as a Variant because its type is checked below, not just its number.
        const Variant solved = Convert("TaskProblemSolvedCount", row);
        EXPECT_EQ(solved.ToInt32(), c.Solved);
        EXPECT_EQ(Convert("TaskProblemPendingCount", row).ToInt32(), c.Pending);
        // Icons 3 and 5 come from the two cached records, so the condition selects the rows where
        // no record was used. A new case with another status number in its record has to be
        // excluded here too.
        if (c.Icon != 3 && c.Icon != 5) { // no status record: the byte 0
            EXPECT_EQ(solved.VarType(), varByte);
        }
    }
    // Future and skipped rows and unsaved tasks never ask the cache.
    for (qint64 asked : FStatuses.Asked)
        EXPECT_TRUE(asked == 10 || asked == 11 || asked == 99) << asked;
}

// These columns are computed from the row alone, so no cache entry is prepared. The two
// instruction columns join the same two texts in opposite order, and each text is compacted before
// it is joined.
TEST_F(ColumnValueRoutines, TaskTextColumnsWithoutLookups)
{
    // 45291.75 is six in the evening of the last day of 2023. The deadline column shows the date
    // and drops the time.
    const TRecordingRow row({{QStringLiteral("TASK_INFO"), QStringLiteral("  sign  here ")},
        {QStringLiteral("TICKET_INFO"), QStringLiteral("annual  return")}, {QStringLiteral("TASK_DUEBY"), 45291.75}});
    EXPECT_EQ(Convert("TaskInfo", row).ToString(), QStringLiteral("sign here"));
    EXPECT_EQ(Convert("ProjectTaskInstructions", row).ToString(), QStringLiteral("annual return | sign here"));
    EXPECT_EQ(Convert("TaskProjectInstructions", row).ToString(), QStringLiteral("sign here | annual return"));
    EXPECT_EQ(Convert("TaskDescription", row).ToString(), QStringLiteral("sign here"));
    EXPECT_EQ(Convert("TaskDeadline", row).ToString(), QStringLiteral("2023-12-31"));
    // With the task text missing, the separator must go too: the result is "annual return" without
    // a trailing bar.
    const TRecordingRow projectOnly({{QStringLiteral("TICKET_INFO"), QStringLiteral("annual  return")}});
    EXPECT_EQ(Convert("ProjectTaskInstructions", projectOnly).ToString(), QStringLiteral("annual return"));
    EXPECT_EQ(Convert("TaskDeadline", TRecordingRow()).ToString(), QString());
    // The message is compared as well, which a plain EXPECT_THROW cannot do. If the convertor
    // returns normally, ADD_FAILURE records the error and the test goes on.
    try {
        Convert("TaskOwnerName", TRecordingRow({{QStringLiteral("TaskOwnerType"), qint64(6)}}));
        ADD_FAILURE() << "an owner type of 6 must raise";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Invalid task owner type value: 6");
    }
    // A task never stored has no creation stamp; the open task no completion.
    EXPECT_EQ(Convert("TaskCreatedDaysAgo", TRecordingRow()).ToString(), QStringLiteral("Future"));
    for (const char *column :
        {"TaskCompletedDaysAgo", "TaskCompletedDate", "TaskCompletedTimestamp", "TaskUpdatedDaysAgo"})
        EXPECT_EQ(Convert(column, TRecordingRow()).ToString(), QString()) << column;
}

// Covers the columns that turn a stored number into a text, then the copy rules that depend on a
// second field, and last the status columns over the project cache.
TEST_F(ColumnValueRoutines, ProjectPeriodScheduleAndStatusColumns)
{
    // Each case fills a single field. A period number out of range gives an empty text: quarter 5,
    // month 13 and week -1. Null is empty for the year, but it reads as "Non-recurrent" for the
    // recurrency type.
    const struct {
        const char *Column;
        const char *Field;
        Variant Value;
        const char *Text;
    } cases[] = {
        {"ProjectYear", "TICKET_YEAR", qint64(2024), "2024"},
        {"ProjectYear", "TICKET_YEAR", Variant::Null(), ""},
        {"ProjectQuarter", "TICKET_QUARTER", qint64(2), "2nd Quarter"},
        {"ProjectQuarter", "TICKET_QUARTER", qint64(5), ""},
        {"ProjectMonth", "TICKET_MONTH", qint64(9), "09 - Sep"},
        {"ProjectMonth", "TICKET_MONTH", qint64(13), ""},
        {"ProjectWeek", "TICKET_WEEK", qint64(5), "5th Week"},
        {"ProjectWeek", "TICKET_WEEK", qint64(-1), ""},
        {"ProjectRecurrencyTypeName", "TICKET_RECURRENCY_TYPE", qint64(-1), "Stopped"},
        {"ProjectRecurrencyTypeName", "TICKET_RECURRENCY_TYPE", Variant::Null(), "Non-recurrent"},
        {"ProjectRecurrencyTypeName", "TICKET_RECURRENCY_TYPE", qint64(12),
            "Semi-monthly (on 1st and 15th day of the month)"},
        {"ProjectInfo", "TICKET_INFO", QStringLiteral(" a \r\n b "), "a b"},
        {"ProjectDeadline", "TICKET_DUEBY", Variant::Null(), ""},
    };
    for (const auto &c : cases) {
        const TRecordingRow row({{QLatin1String(c.Field), c.Value}});
        EXPECT_EQ(Convert(c.Column, row).ToString(), QLatin1String(c.Text))
            << c.Column << " " << c.Value.ToString().toStdString();
    }
    // Unlike the period numbers, an unknown recurrency type raises. Type 12 is still accepted in
    // the table above and 13 is not.
    EXPECT_THROW(
        Convert("ProjectRecurrencyTypeName", TRecordingRow({{QStringLiteral("TICKET_RECURRENCY_TYPE"), qint64(13)}})),
        std::exception);

    // Takes the rules as a Variant so that a call can pass null, which the first check expects to
    // mean the previous project.
    const auto rules = [](qint64 AType, Variant ARules) {
        return Convert("ProjectRecurrencyCopyRules",
            TRecordingRow({{QStringLiteral("TICKET_RECURRENCY_TYPE"), AType},
                {QStringLiteral("TICKET_RECURRENCY_INSTRUCTIONS_RULES"), ARules}}))
            .ToString();
    };
    EXPECT_EQ(rules(4, Variant::Null()), QStringLiteral("Previous project"));
    EXPECT_EQ(rules(4, qint64(1)), QStringLiteral("Project template"));
    EXPECT_EQ(rules(-1, qint64(7)), QString()); // stopped: the rules are not read
    // For a recurring type, a rules value of 2 raises instead of giving an empty text.
    EXPECT_THROW(rules(4, qint64(2)), std::exception);

    TGridViewProjectStatus status;
    status.IconMask = 64;
    status.Progress = QStringLiteral("50%");
    status.ProjectProblemPendingCount = 3;
    // Only project 8 is cached. The row with id 9 below is therefore a miss, although its id is
    // set.
    FStatuses.Projects = {{8, status}};
    const TRecordingRow cached({{QStringLiteral("TICKET_ID"), qint64(8)}});
    EXPECT_EQ(Convert("ProjectAlert", cached).ToInt32(), 64);
    EXPECT_EQ(Convert("ProjectProgress", cached).ToString(), QStringLiteral("50%"));
    EXPECT_EQ(Convert("ProjectProblemPendingCount", cached).ToInt32(), 3);
    const TRecordingRow missing({{QStringLiteral("TICKET_ID"), qint64(9)}});
    // A miss gives the byte type for the alert and both counts, as the task columns do when they
    // have no record. Code that looks at the variant type depends on this.
    for (const char *column : {"ProjectAlert", "ProjectProblemSolvedCount", "ProjectProblemPendingCount"})
        EXPECT_EQ(Convert(column, missing).VarType(), varByte) << column;
    EXPECT_EQ(Convert("ProjectStatus", missing).ToString(), QString());
    EXPECT_EQ(Convert("ProjectTemplateName", TRecordingRow()).ToString(), QString());
}

// Checks how the deleted and disabled flags combine into one status and how they change the order
// columns, then the yes/no columns, whose value for an unset field is not the same throughout.
TEST_F(ColumnValueRoutines, TaskTemplateStatusOrderAndYesNoColumns)
{
    const struct {
        Variant Deleted, Disabled, Order;
        // 2 for deleted, 1 for disabled and 0 for neither. Deleted wins when both are set, and a
        // null flag counts as not set.
        int Status;
        // 2147483647 is the largest 32-bit integer, so a disabled template sorts after the others
        // in ascending order. Being deleted is not enough: the last row is deleted but not
        // disabled and keeps its order of 4.
        Variant OrderAsInt;
        // The text is X as soon as either flag is set, so for a deleted template with order 4 the
        // number and the text differ.
        const char *OrderText;
    } cases[] = {
        {false, false, qint64(3), 0, qint64(3), "3"},
        {Variant::Null(), true, qint64(3), 1, qint32(2147483647), "X"},
        {true, true, Variant::Null(), 2, qint32(2147483647), "X"},
        {true, false, qint64(4), 2, qint64(4), "X"},
    };
    for (const auto &c : cases) {
        const TRecordingRow row({{QStringLiteral("TASK_TYPE_DELETED"), c.Deleted},
            {QStringLiteral("TASK_TYPE_DISABLED"), c.Disabled}, {QStringLiteral("TASK_TYPE_ORDER"), c.Order}});
        EXPECT_EQ(Convert("TaskTemplateStatus", row).ToInt32(), c.Status);
        const Variant order = Convert("TaskTemplateOrderAsInt32", row);
        // An order passed on from the field keeps its 64-bit type, while the substitute is a
        // 32-bit value. Comparing the numbers alone would miss a change of type.
        EXPECT_EQ(order.VarType(), c.OrderAsInt.VarType());
        EXPECT_EQ(order.ToInt64(), c.OrderAsInt.ToInt64());
        EXPECT_EQ(Convert("TaskTemplateOrderAsString", row).ToString(), QLatin1String(c.OrderText));
    }
    const TRecordingRow set(
        {{QStringLiteral("TASK_REVIEW_INVOICE"), true}, {QStringLiteral("TASK_TYPE_UPGRADE_TICKET_ON_CLOSE"), true}});
    EXPECT_EQ(Convert("TaskTemplateReviewInvoiceOnClose", set).ToInt32(), 1);
    EXPECT_EQ(Convert("TaskTemplateUpgradeProjectOnClose", set).ToInt32(), 0); // shown as "Do Not Upgrade"
    // This column inverts its flag, so a missing field, read as false, gives 1.
    EXPECT_EQ(Convert("TaskTemplateUpgradeProjectOnClose", TRecordingRow()).ToInt32(), 1);
    EXPECT_EQ(Convert("TaskTemplateFollowingTaskOnFailure", TRecordingRow()).ToString(), QString());
    EXPECT_EQ(Convert("TaskTemplateUsedInProblemTriggers", TRecordingRow()).ToInt32(), 0); // no id: no query
    EXPECT_EQ(Convert("TaskTemplateInstructions",
                  TRecordingRow({{QStringLiteral("TASK_TYPE_INSTRUCTIONS"), QStringLiteral("call\n\nclient")}}))
                  .ToString(),
        QStringLiteral("call client"));
}

// Joins five columns per recurrency type into one line and compares the whole list, so a failure
// shows the complete output for each type.
TEST_F(ColumnValueRoutines, ProjectTemplateTextsPerRecurrencyType)
{
    const QString type = QStringLiteral("TICKET_TYPE_RECURRENCY_TYPE");
    const struct {
        qint64 Recurrency;
        // Holds only the fields a case needs, and the recurrency type is added in the loop. The
        // monthly case traces to "1 month after project start date" from deadline type 28 with one
        // custom month, and to "15th day of the month" from start day 15. The yearly case sets a
        // start month without a day, and its forced start stays empty.
        QHash<QString, Variant> Fields;
    } cases[] = {
        {0, {}},
        {-1, {}},
        {4,
            {{QStringLiteral("TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFMONTH"), qint64(15)},
                {QStringLiteral("TICKET_TYPE_AUTODEADLINE_TYPE"), qint64(28)},
                {QStringLiteral("TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_MONTHS"), qint64(1)},
                {QStringLiteral("TICKET_TYPE_RECURRENCY_INSTRUCTIONS_RULES"), qint64(1)}}},
        {6,
            {{QStringLiteral("TICKET_TYPE_RECURRENCY_FORCESTART_MONTH"), qint64(4)},
                {QStringLiteral("TICKET_TYPE_AUTODEADLINE_TRANSFER_DIRECTION"), qint64(2)}}},
        {10, {}},
    };
    QStringList texts;
    for (const auto &c : cases) {
        QHash<QString, Variant> fields = c.Fields;
        fields.insert(type, c.Recurrency);
        const TRecordingRow row(fields);
        // The first arg call fills the recurrency number. The second replaces the four remaining
        // places in one pass, so a percent sign in a column text is not taken for a place. Its
        // last argument holds two columns joined by a bar, which is why five places give six
        // parts.
        texts << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(c.Recurrency)
                     .arg(Convert("ProjectTemplateRecurrenceType", row).ToString(),
                         Convert("ProjectTemplateDeadlineType", row).ToString(),
                         Convert("ProjectTemplateForceStartDate", row).ToString(),
                         Convert("ProjectTemplateRecurrencyCopyRules", row).ToString() + QLatin1Char('|')
                             + Convert("ProjectTemplateTransferDeadline", row).ToString());
    }
    // recurrency | type name | deadline | forced start | copy rules | weekend move
    EXPECT_EQ(texts,
        QStringList({QStringLiteral("0|Non-recurrent|No deadline|||"), QStringLiteral("-1|Stopped|No deadline|||"),
            QStringLiteral("4|Monthly|1 month after project start date|15th day of the month|Project template|"),
            QStringLiteral("6|Yearly|No deadline||Previous project|Friday"),
            QStringLiteral("10|Custom schedule|A custom schedule|Custom schedule|Previous project|")}));
    // The template column rejects type 13 just as the project column does.
    EXPECT_THROW(Convert("ProjectTemplateRecurrenceType", TRecordingRow({{type, qint64(13)}})), std::exception);
    EXPECT_THROW(
        Convert("ProjectTemplateManager", TRecordingRow({{QStringLiteral("TICKET_TYPE_OWNER_TYPE"), qint64(2)}})),
        std::exception);
}

// Checks the problem columns first as texts and then as status numbers. Most text cases leave
// fields out on purpose to fix what a missing value reads as.
TEST_F(ColumnValueRoutines, ProblemTemplateAndTriggerTexts)
{
    const struct {
        const char *Column;
        QHash<QString, Variant> Fields;
        // The template name keeps both separators when the category is missing, hence two blanks
        // between the backslashes. The task order is padded to two digits, so 3 becomes 03 and a
        // missing order 00, with no arrows when the names are missing. A missing expiration year
        // and 9999 both mean permanent. With both customer flags set, the master account wins.
        const char *Text;
    } cases[] = {
        {"ProblemStatus", {{QStringLiteral("EX_CLEARED"), true}}, "Solved"},
        {"ProblemStatus", {}, "Pending"},
        {"ProblemScope", {{QStringLiteral("ET_INTERNAL"), qint64(1)}}, "Staff"},
        {"ProblemTemplateName", {{QStringLiteral("ET_NAME"), QStringLiteral("Missing W-2")}},
            "CLIENT \\  \\ Missing W-2"},
        {"ProblemTemplateName",
            {{QStringLiteral("ET_INTERNAL"), true}, {QStringLiteral("EC_NAME"), QStringLiteral("Docs")},
                {QStringLiteral("ET_NAME"), QStringLiteral("Late")}},
            "STAFF \\ Docs \\ Late"},
        {"ProblemTriggerMeetsForTask", {}, "00"},
        {"ProblemTriggerMeetsForTask",
            {{QStringLiteral("TICKET_TYPE_NAME"), QStringLiteral("Annual")},
                {QStringLiteral("TASK_TYPE_ORDER"), qint64(3)},
                {QStringLiteral("TASK_TYPE_NAME"), QStringLiteral("Sign")}},
            "Annual >> 03 >> Sign"},
        {"ProblemTriggerTimeToLive", {}, "Permanent"},
        {"ProblemTriggerTimeToLive", {{QStringLiteral("EXPIRATION_YEAR"), qint64(9999)}}, "Permanent"},
        {"ProblemTriggerTimeToLive", {{QStringLiteral("EXPIRATION_YEAR"), qint64(2026)}}, "Expires after 2026"},
        {"ProblemTriggerCustomerType",
            {{QStringLiteral("INT_SOURCE_MASTER_ONLY"), true}, {QStringLiteral("INT_SOURCE_SLAVE_ONLY"), true}},
            "Master account"},
        {"ProblemTriggerCustomerType", {}, ""},
        {"ProblemOccurred", {}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Convert(c.Column, TRecordingRow(c.Fields)).ToString(), QLatin1String(c.Text)) << c.Column;
    // The column is a yes/no value and not the count: two problems give 1.
    EXPECT_EQ(Convert("ProblemTemplateUsedInProblems",
                  TRecordingRow({{QStringLiteral("ProblemsCountByProblemTemplate"), qint64(2)}}))
                  .ToInt32(),
        1);
    EXPECT_EQ(Convert("ProblemTemplateUsedInProblemTriggers", TRecordingRow()).ToInt32(), 0);
    // Enabled gives 0 and deleted gives 2. The category status below uses 1 for deleted, so these
    // numbers cannot be shared between the two columns.
    EXPECT_EQ(Convert("ProblemTriggerStatus", TRecordingRow({{QStringLiteral("INT_ENABLED"), true}})).ToInt32(), 0);
    EXPECT_EQ(Convert("ProblemTriggerStatus", TRecordingRow({{QStringLiteral("INT_DELETED"), true}})).ToInt32(), 2);
    EXPECT_EQ(
        Convert("ProblemCategoryDeletedStatus", TRecordingRow({{QStringLiteral("EC_DELETED"), true}})).ToInt32(), 1);
}
