// The task template filters against the real server: every kind's SQL selects the rows its in-memory
// test accepts (custom tasks store no task template), the ordered views follow the workflow order, the
// menu lists the live templates by project template, and the stored states, old ones included.
#include "gui/BarMenuFilterViewClassFactory.h"
#include "gui/inputs/tests/FilterTestSupport.h"
#include "platform/widgets/BarManager.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/workflow/ClassVDC_ProjectTaskTemplate.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QtEndian>
#include <map>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Project templates 7 "Annual" (steps 71 Collect, 72 Prepare, 73 File; 74 Old deleted) and 8 "Payroll"
/// (81 Pay); 9 "Gone" is deleted. Projects 100 (template 7), 101 (template 8), 102 (no template).
/// Tasks 21 (100, step 71), 22 (100, custom), 23 (101, step 81), 24 (no project, custom), 25 (102,
/// custom), 26 (100, step 73), besides the tasks 11 to 14 without project of the inputs fixture.
class ProjectTaskTemplateFilters : public WorkflowInputsDatabase
{
protected:
    void RegisterMore() override { RegisterWorkflowRecords(); }
    // Lists the tables this fixture needs beyond those of its base. TT_TASKS is not among them
    // although rows are added to it below, because the base fixture already works with it for
    // tasks 11 to 14.
    QStringList MoreTables() const override
    {
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_TICKETS"),
            QStringLiteral("TT_TICKET_INSTRUCTIONS"), QStringLiteral("TT_ACTIONS")};
    }
    void PrepareMore() override
    {
        // The trailing blanks in 'Payroll  ' are deliberate test data: the menu and the filter
        // description must show the name without them.
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, "
            "TICKET_TYPE_DELETED) VALUES (7, 'Annual', 0, 0), (8, 'Payroll  ', 0, 0), (9, 'Gone', 0, 1)"));
        // Two rows must stay out of the menu for different reasons: 74 is deleted itself under a
        // live template, while 91 is live but belongs to the deleted template 9.
        Exec(QStringLiteral("INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
                            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED) VALUES (71, 7, 'Collect', 1, 0, 0), "
                            "(72, 7, 'Prepare', 2, 0, 0), (73, 7, 'File', 3, 0, 0), (74, 7, 'Old', 4, 0, 1), "
                            "(81, 8, 'Pay', 1, 0, 0), (91, 9, 'X', 1, 0, 0)"));
        // Project 102 has a NULL template, which makes task 25 a task with a project but without a
        // project template, unlike task 24, which has no project at all.
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_TYPE_ID, TICKET_OWNER, TICKET_CLOSED, "
                            "TICKET_CREATED) VALUES (100, 7, 1, 0, NOW()), (101, 8, 1, 0, NOW()), "
                            "(102, NULL, 1, 0, NOW())"));
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TASK_TYPE_ID, TASK_OWNER, TASK_COMPLETED, "
                            "TASK_CREATED) VALUES (21, 100, 71, 2, 0, NOW()), (22, 100, NULL, 2, 0, NOW()), "
                            "(23, 101, 81, 2, 0, NOW()), (24, NULL, NULL, 2, 0, NOW()), "
                            "(25, 102, NULL, 2, 0, NOW()), (26, 100, 73, 2, 0, NOW())"));
    }
    void TearDown() override
    {
        // The menu test registers view classes in this static factory. Clearing it keeps them from
        // reaching later tests.
        TBarMenuFilterViewClassFactory::Clear();
        WorkflowInputsDatabase::TearDown();
    }

    /// Every task with its project template and task template (0 for none).
    struct Row {
        qint64 P;
        qint64 T;
    };
    // Reads the raw rows that the in-memory side of each comparison works on. The left join keeps
    // tasks without a project, and the map orders them by task id.
    std::map<qint64, Row> Rows()
    {
        std::map<qint64, Row> rows;
        FA->sqlIterate(QStringLiteral("SELECT [TT_TASKS].[TASK_ID], [TT_TICKETS].[TICKET_TYPE_ID], "
                                      "[TT_TASKS].[TASK_TYPE_ID] FROM [TT_TASKS] LEFT JOIN [TT_TICKETS] ON "
                                      "[TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID]"),
            [&](TSQL_Query &ARow) {
                // NULL becomes 0, whether the project is missing, has no template, or the task is
                // custom. Task 22 thus turns into {7, 0}, and tasks 24 and 25 both into {0, 0}.
                auto id = [&](const char *AName) {
                    const Variant value = ARow.FieldByName(QLatin1String(AName)).Value();
                    return value.IsNull() ? qint64(0) : value.ToInt64();
                };
                rows[id("TASK_ID")] = {id("TICKET_TYPE_ID"), id("TASK_TYPE_ID")};
            });
        return rows;
    }
    /// The tasks the conditions select, by id.
    QList<qint64> Selected(const std::function<void(TSQL_SelectQueryBuilder &)> &AAddConditions)
    {
        TSQL_SelectQueryBuilder builder;
        builder.SelectSQL = QStringLiteral("SELECT [TT_TASKS].[TASK_ID]");
        builder.FromSQL = QStringLiteral(
            "FROM [TT_TASKS] LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID]");
        // Sorting by id makes the result directly comparable with the expected lists, which are
        // written in ascending order.
        builder.OrderBySQL = QStringLiteral("[TT_TASKS].[TASK_ID]");
        AAddConditions(builder);
        TSQL_Parameters statement;
        builder.GetParameters(statement);
        QList<qint64> ids;
        TSQL_QueryPtr query = FA->CreateQuery();
        FA->sqlOpen(*query, statement);
        for (; !query->Eof(); query->Next())
            ids << query->FieldByName(QStringLiteral("TASK_ID")).Value().ToInt64();
        return ids;
    }
    // The in-memory counterpart of Selected. Walking the map yields ascending ids, so the two
    // results can be compared without sorting.
    QList<qint64> Accepted(const std::function<bool(const Row &)> &AAccept)
    {
        QList<qint64> ids;
        for (const auto &[id, row] : Rows())
            if (AAccept(row))
                ids << id;
        return ids;
    }

    TBarMenuFilterManager FFilters;
};

struct KindCase {
    TProjectTaskTemplateFilter Kind;
    qint64 N;
    QList<qint64> Expected;
};

TEST_F(ProjectTaskTemplateFilters, EveryKindSelectsInSqlWhatItAcceptsInMemory)
{
    auto *view = TBarMenuFilterView_ProjectTaskTemplate::AddHidden(&FFilters);
    // The third member is 0 where the kind needs no id, a project template id for the two kinds
    // limited to one template, and a step id for tpttTaskTemplate. With 7 and a zero task template
    // only 22 remains: 21 and 26 have steps, and the other custom tasks have no project of
    // template 7.
    const KindCase cases[] = {
        {tpttAll, 0, {11, 12, 13, 14, 21, 22, 23, 24, 25, 26}},
        {tpttProjectTemplateNonZeroTaskTemplateNonZero, 0, {21, 23, 26}},
        {tpttProjectTemplateAnyTaskTemplateZero, 0, {11, 12, 13, 14, 22, 24, 25}},
        {tpttProjectTemplateNTaskTemplateNonZero, 7, {21, 26}},
        {tpttProjectTemplateNTaskTemplateZero, 7, {22}},
        {tpttTaskTemplate, 73, {26}},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        view->SetFilterValue(c.Kind, TBarMenuFilterView::fceNo, c.N);
        EXPECT_EQ(view->IsSet(), c.Kind != tpttAll);
        // SQL and memory are each held against the fixed list, not against each other, so an error
        // made by both alike is still caught.
        EXPECT_EQ(Selected([&](TSQL_SelectQueryBuilder &B) { view->AddWhereCondition(B); }), c.Expected);
        EXPECT_EQ(Accepted([&](const Row &R) { return view->EvaluateFilter(R.P, R.T); }), c.Expected);
    }
}

TEST_F(ProjectTaskTemplateFilters, OrderedViewsFollowTheWorkflowOrderOfTheChosenStep)
{
    auto *after = TBarMenuFilterView_ProjectTaskTemplateOrderedAfter::AddHidden(&FFilters);
    auto *before = TBarMenuFilterView_ProjectTaskTemplateOrderedBefore::AddHidden(&FFilters);
    // After step 72, order 2, only task 26 on step 73 follows; task 23 is on a step of another
    // template and does not count. The before view includes the chosen step itself: for 73 it
    // returns 21 on step 71 and also 26 on 73. Custom tasks have no place in the order and appear
    // only when nothing is chosen.
    const struct {
        TBarMenuFilterView_ProjectTaskTemplateOrder *View;
        qint64 Chosen;
        QList<qint64> Expected;
    } cases[] = {
        {after, 0, {11, 12, 13, 14, 21, 22, 23, 24, 25, 26}},
        {after, 72, {26}},
        {before, 72, {21}},
        {before, 73, {21, 26}},
        {after, 999, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Chosen);
        c.View->SetFilterValue(TBarMenuFilterView::fceNo, c.Chosen);
        EXPECT_EQ(Selected([&](TSQL_SelectQueryBuilder &B) { c.View->AddWhereCondition(B); }), c.Expected);
        EXPECT_EQ(Accepted([&](const Row &R) { return c.View->EvaluateFilter(R.T); }), c.Expected);
        // Puts the view back to unfiltered, so each case starts with both views at 0.
        c.View->SetFilterValue(TBarMenuFilterView::fceNo, 0);
    }
    TSQL_SelectQueryBuilder unknown;
    after->SetFilterValue(TBarMenuFilterView::fceNo, 999);
    after->AddWhereCondition(unknown);
    // A step that does not exist gives a condition that is false for every row. Adding no
    // condition would show all tasks instead.
    EXPECT_EQ(unknown.WhereSQL, QStringLiteral("(0=1)"));
}

// Builds an expected byte string from pairs of size and value. {4, 1} gives 01 00 00 00, and {8,
// -2} gives FE followed by seven FF bytes.
QByteArray Bytes(std::initializer_list<std::pair<int, qint64>> AValues)
{
    QByteArray bytes;
    for (const auto &[size, value] : AValues) {
        char buffer[8];
        qToLittleEndian<qint64>(value, buffer);
        // In little-endian order the low bytes come first, so cutting the eight-byte buffer to
        // size keeps any value that fits. Sizes above 8 would read past the buffer.
        bytes.append(buffer, size);
    }
    return bytes;
}

TEST_F(ProjectTaskTemplateFilters, StoredStatesNewAndOld)
{
    auto *view = TBarMenuFilterView_ProjectTaskTemplate::AddHidden(&FFilters);
    view->SetFilterValue(tpttProjectTemplateNTaskTemplateZero, TBarMenuFilterView::fceNo, 7);
    const QByteArray stored = StoredValue(view);
    // The state is 25 bytes long: 4 + 8 + 4 + 1 + 8. Its first 12 bytes have the shape of an old
    // state, a four-byte and an eight-byte number, and the last eight hold the template id 7.
    EXPECT_EQ(stored, Bytes({{4, 1}, {8, -3}, {4, 1}, {1, 4}, {8, 7}}));
    // Without the reset, a load that did nothing would still find the right value.
    view->Reset();
    LoadValue(view, stored);
    EXPECT_EQ(view->FilterValue(), (TProjectTaskTemplateFilterValue {tpttProjectTemplateNTaskTemplateZero, 7}));

    // In old states -2 means custom tasks and a positive number is a step id, taken over even
    // though no step 42 exists here. The value -1, a leading 2 and a state cut to 14 bytes, two
    // bytes into the part after the first twelve, all give the default.
    const struct {
        QByteArray Bytes;
        TProjectTaskTemplateFilterValue Expected;
    } old[] = {
        {Bytes({{4, 1}, {8, -2}}), {tpttProjectTemplateAnyTaskTemplateZero, 0}},
        {Bytes({{4, 1}, {8, 42}}), {tpttTaskTemplate, 42}},
        {Bytes({{4, 1}, {8, -1}}), {}},
        {Bytes({{4, 2}, {8, 42}}), {}},
        {stored.left(14), {}},
    };
    for (const auto &c : old) {
        // Every load starts from another filter, so an expected default proves that loading
        // replaces the value and does not merely leave it alone.
        view->SetFilterValue(tpttProjectTemplateNonZeroTaskTemplateNonZero, TBarMenuFilterView::fceNo, 0);
        LoadValue(view, c.Bytes);
        EXPECT_EQ(view->FilterValue(), c.Expected);
    }

    auto *after = TBarMenuFilterView_ProjectTaskTemplateOrderedAfter::AddHidden(&FFilters);
    after->SetFilterValue(TBarMenuFilterView::fceNo, 72);
    EXPECT_EQ(StoredValue(after), Bytes({{4, 1}, {8, 72}}));
    after->SetFilterValue(TBarMenuFilterView::fceNo, 0);
    // The ordered view keeps 0 in memory for no choice but stores it as -1, and loading turns -1
    // back into 0.
    EXPECT_EQ(StoredValue(after), Bytes({{4, 1}, {8, -1}}));
    LoadValue(after, Bytes({{4, 1}, {8, 73}}));
    EXPECT_EQ(after->GetFilterValue(), 73);
    LoadValue(after, Bytes({{4, 1}, {8, -1}}));
    EXPECT_EQ(after->GetFilterValue(), 0);
    EXPECT_TRUE(after->IsDefault());
}

// Flattens a menu into text for comparison: a separator becomes "|", and a submenu becomes its
// caption and its own entries in brackets, by recursion. A submenu with only Pay reads "[Payroll:
// Pay]".
QStringList Captions(TBarSubItem *ASubItem)
{
    QStringList captions;
    for (const TBarItemLink &link : ASubItem->ItemLinks().Links()) {
        if (qobject_cast<TBarSeparator *>(link.Item))
            captions << QStringLiteral("|");
        else if (auto *sub = qobject_cast<TBarSubItem *>(link.Item))
            captions << QStringLiteral("[") + sub->Caption() + QStringLiteral(": ")
                    + Captions(sub).join(QStringLiteral(", ")) + QStringLiteral("]");
        else
            captions << link.Item->Caption();
    }
    return captions;
}

TEST_F(ProjectTaskTemplateFilters, MenuListsLiveTemplatesAndFollowsTheValue)
{
    // The view classes have to be registered before AddVisible is used below; TearDown removes
    // them again.
    RegisterProjectTaskTemplateFilterViews();
    TBarManager bars;
    TBar *filtersBar = bars.AddBar(QStringLiteral("Filters"));
    auto *filtersMenu = new TBarSubItem(&bars);
    filtersBar->ItemLinks().Add(filtersMenu);
    FFilters.SetFiltersBar(filtersBar);
    FFilters.SetFiltersBarSubItem(filtersMenu);
    int notices = 0;
    FFilters.SetOnFilterChangeReload([&] { ++notices; });

    auto *view = TBarMenuFilterView_ProjectTaskTemplate::AddVisible(&FFilters, 1);
    // The captions are read next, so the menu has to be finished first.
    view->WaitForControl();
    EXPECT_EQ(view->MenuCaption(), QStringLiteral("Task template"));
    // Steps appear in workflow order under their template. The deleted step Old is missing, and so
    // is the deleted template Gone together with its step X.
    EXPECT_EQ(Captions(view->MenuBarSubItem()),
        QStringList({QStringLiteral("-- All Task Templates --"), QStringLiteral("|"),
            QStringLiteral("Only workflow tasks"), QStringLiteral("Only custom tasks"), QStringLiteral("|"),
            QStringLiteral("[Annual: All project tasks, All tasks within this project, |, Collect, Prepare, File]"),
            QStringLiteral("[Payroll: All project tasks, All tasks within this project, |, Pay]")}));

    view->SetFilterValue(tpttTaskTemplate, TBarMenuFilterView::fceAuto, 73);
    // Setting a value with fceAuto reloads the list once; the menu button below must add exactly
    // one more notice.
    EXPECT_EQ(notices, 1);
    QString description;
    EXPECT_TRUE(view->GetFilterDescription(description));
    EXPECT_EQ(description, QStringLiteral("<Task template> = \"Annual >> File\""));

    // A button of the menu sets its value.
    for (TBarButton *button : view->MenuButtons())
        if (button->Caption() == QStringLiteral("Only custom tasks"))
            button->DisplayAction()->trigger();
    EXPECT_EQ(view->FilterValue(), (TProjectTaskTemplateFilterValue {tpttProjectTemplateAnyTaskTemplateZero, 0}));
    EXPECT_EQ(notices, 2);

    // A template the menu no longer offers falls back to all items.
    view->SetFilterValue(tpttTaskTemplate, TBarMenuFilterView::fceNo, 74);
    // Step 74 is deleted and so not in the menu. This visible view therefore drops the value at
    // once, whereas the hidden view above kept the unknown step 42.
    EXPECT_EQ(view->FilterValue(), kProjectTaskTemplateFilterAll);
    EXPECT_FALSE(view->GetFilterDescription(description));

    auto *after = TBarMenuFilterView_ProjectTaskTemplateOrderedAfter::AddVisible(&FFilters, 2);
    after->WaitForControl();
    // The two separators stand side by side because this view has no general choices between them,
    // and its submenus offer only steps, since an order needs one step to start from.
    EXPECT_EQ(Captions(after->MenuBarSubItem()),
        QStringList({QStringLiteral("-- All Task Templates --"), QStringLiteral("|"), QStringLiteral("|"),
            QStringLiteral("[Annual: Collect, Prepare, File]"), QStringLiteral("[Payroll: Pay]")}));
    after->SetFilterValue(TBarMenuFilterView::fceNo, 81);
    EXPECT_TRUE(after->GetFilterDescription(description));
    EXPECT_EQ(description, QStringLiteral("<After project task> = \"Payroll >> Pay\""));
}

} // namespace
