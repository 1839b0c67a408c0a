// The solve-problem menus against the real server: which pending problems each variant lists, the
// empty and unfocused menus, and an item solved after its confirmation.
#include "screens/workflow/ClassVDC_SolveProblem.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/grids/tests/EditorTestSupport.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "platform/widgets/BarManager.h"
#include "screens/workflow/tests/ProblemScreensTestSupport.h"
#include "testsupport/PrintQt.h"

using namespace bcv;
using namespace bcv::test;

namespace {

// Adds three pending problems to the base data, where problem 90 already exists, and opens solve
// menus to compare their items.
class SolveProblemMenus : public ProblemScreensDatabase
{
protected:
    void SetUp() override
    {
        ProblemScreensDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Client 5: one problem on the open project, one on the closed project, one on a task without project.
        FOpen = NewProblem(10, 40, QStringLiteral("Ask for the W-2"), 5);
        // Shares template 11 and client 5 with the next problem, so a list that holds only the
        // next one shows that the closed project was left out.
        FClosed = NewProblem(11, 41, QStringLiteral("Sign the form"), 5);
        FNoProject = NewProblem(11, 42, QStringLiteral("Sign again"), 5);
    }
    void TearDown() override
    {
        // Stops menu loads that are still running before the base takes the database away.
        FFilters.AbortAndWaitForControls();
        ProblemScreensDatabase::TearDown();
    }

    /// The item tags of the opened menu once built; the placeholder's caption for an empty one.
    QStringList Open(TBarMenuView_SolveProblem *AView)
    {
        TBarSubItem *menu = AView->MenuBarSubItem();
        menu->Popup();
        // Reads the links afresh at each call, because the loading placeholder is replaced while
        // the event loop runs.
        const auto entries = [&] {
            QStringList items;
            for (int i = 0; i < menu->ItemLinks().Count(); ++i) {
                TBarItem *item = menu->ItemLinks().Item(i);
                // Problem items carry their ID as tag. A tag of 0 marks a placeholder, which is
                // compared by its caption.
                items << (item->Tag() != 0 ? QString::number(item->Tag()) : item->Caption());
            }
            return items;
        };
        // Waits up to 15 seconds for the loading item to go. A menu with no items meets the
        // condition at once. After a timeout the returned list still holds the loading caption, so
        // the caller's comparison fails too.
        EXPECT_TRUE(RunEventLoopUntil(
            [&] { return !entries().contains(QStringLiteral("Please wait while loading...")); }, 15000));
        return entries();
    }

    static QString Id(qint64 AID) { return QString::number(AID); }

    TBarMenuFilterManager FFilters;
    TBarManager FBars;
    qint64 FOpen = 0, FClosed = 0, FNoProject = 0;
};

TEST_F(SolveProblemMenus, EachVariantListsThePendingProblemsOfItsRecord)
{
    auto *filter = TBarMenuFilterView_ID::AddHidden(&FFilters);
    auto *entity = TBarMenuFilterView_ID::AddHidden(&FFilters);
    TSolveProblemEmailListOwner owner = TSolveProblemEmailListOwner::Other;
    // Each Link returns its own view class; the cast to the common base lets them share one table
    // of cases.
    const auto menu = [&](auto *AView) { return static_cast<TBarMenuView_SolveProblem *>(AView); };
    TBarMenuView_SolveProblem *byTask
        = menu(TBarMenuView_SolveProblemByTask::Link(&FFilters, new TBarSubItem(&FBars), filter));
    TBarMenuView_SolveProblem *byClient
        = menu(TBarMenuView_SolveProblemByCustomer::Link(&FFilters, new TBarSubItem(&FBars), filter));
    TBarMenuView_SolveProblem *byProject
        = menu(TBarMenuView_SolveProblemByProject::Link(&FFilters, new TBarSubItem(&FBars), filter));
    TBarMenuView_SolveProblem *byTemplate
        = menu(TBarMenuView_SolveProblemByProblemTemplate::Link(&FFilters, new TBarSubItem(&FBars), filter));
    TBarMenuView_SolveProblem *byTrigger
        = menu(TBarMenuView_SolveProblemByProblemTrigger::Link(&FFilters, new TBarSubItem(&FBars), filter));
    // The lambda reads the local variable by reference, so assigning owner in the loop changes
    // what this view sees without linking it again.
    TBarMenuView_SolveProblem *byEmail = menu(TBarMenuView_SolveProblemByEmail::Link(
        &FFilters, new TBarSubItem(&FBars), filter, entity, [&] { return owner; }));

    // Client 5 has three problems, but FClosed belongs to a closed project, leaving FOpen and
    // FNoProject. Template 11 is used by 90, FClosed and FNoProject and likewise loses FClosed.
    // For e-mail 1, the owner Other lists 90 as well, Customer 5 narrows the list to that client's
    // two problems, and User 8 leaves none.
    const struct {
        TBarMenuView_SolveProblem *View;
        qint64 ID;
        TSolveProblemEmailListOwner Owner;
        qint64 EntityID;
        QStringList Items;
    } cases[] = {
        // The task of a closed project still lists its problem; the client's list leaves it out.
        {byTask, 41, {}, 0, {Id(FClosed)}},
        {byClient, 5, {}, 0, {Id(FOpen), Id(FNoProject)}},
        {byProject, 30, {}, 0, {Id(90), Id(FOpen)}},
        {byProject, 31, {}, 0, {"<<< There are no pending project problems that you can solve >>>"}},
        {byTemplate, 11, {}, 0, {Id(90), Id(FNoProject)}},
        {byTrigger, 60, {}, 0, {"<<< There are no pending problem trigger problems that you can solve >>>"}},
        {byEmail, 1, TSolveProblemEmailListOwner::Other, 0, {Id(90), Id(FOpen), Id(FNoProject)}},
        {byEmail, 1, TSolveProblemEmailListOwner::Customer, 5, {Id(FOpen), Id(FNoProject)}},
        {byEmail, 1, TSolveProblemEmailListOwner::User, 8,
            {"<<< There are no pending user problems that you can solve >>>"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ID);
        // All variants share this filter, so the ID, entity and owner must be set before Open lets
        // the view build its items.
        filter->SetFilterValue(c.ID, TBarMenuFilterView::fceNo);
        entity->SetFilterValue(c.EntityID, TBarMenuFilterView::fceNo);
        owner = c.Owner;
        EXPECT_EQ(Open(c.View), c.Items);
    }
}

TEST_F(SolveProblemMenus, WithoutAFocusedRecordTheMenuIsDisabledAndStaysEmpty)
{
    auto *filter = TBarMenuFilterView_ID::AddHidden(&FFilters);
    auto *root = new TBarSubItem(&FBars);
    TBarMenuView_SolveProblemByTask *view = TBarMenuView_SolveProblemByTask::Link(&FFilters, root, filter);
    view->UpdateControl();
    EXPECT_FALSE(root->Enabled());
    // An unset filter gives no items at all, not even the "no pending problems" placeholder that a
    // chosen record without problems shows.
    EXPECT_EQ(Open(view), QStringList());

    filter->SetFilterValue(40, TBarMenuFilterView::fceNo);
    bool allowed = false;
    // A chosen record is not enough: the callback must agree too. It is consulted through
    // UpdateControl, hence the further call after the flag changes.
    view->SetOnEnable([&] { return allowed; });
    view->UpdateControl();
    EXPECT_FALSE(root->Enabled());
    allowed = true;
    view->UpdateControl();
    EXPECT_TRUE(root->Enabled());
}

TEST_F(SolveProblemMenus, AChosenProblemIsSolvedAfterTheConfirmation)
{
    auto *filter = TBarMenuFilterView_ID::AddHidden(&FFilters);
    TBarMenuView_SolveProblemByCustomer *view
        = TBarMenuView_SolveProblemByCustomer::Link(&FFilters, new TBarSubItem(&FBars), filter);
    filter->SetFilterValue(5, TBarMenuFilterView::fceNo);
    // Asserted because the next line takes item 0 and the rest of the test expects it to be FOpen.
    ASSERT_EQ(Open(view), QStringList({Id(FOpen), Id(FNoProject)}));
    TBarItem *item = view->MenuBarSubItem()->ItemLinks().Item(0);
    ASSERT_TRUE(item->Caption().startsWith(QStringLiteral("Pending problem #"))) << item->Caption().toStdString();

    // The answers are used in order: 3 cancels the first click and 1 confirms the second.
    TMessageBoxRecorder boxes({3, 1});
    item->Click(); // Cancel: nothing changes
    // Waits even after the cancel, so that a write started by mistake would reach the row before
    // it is checked.
    WaitForWrites();
    // The stored text starts with the solved flag: "0|" while pending, "1|" once solved.
    EXPECT_EQ(StoredProblem(FOpen).left(2), QStringLiteral("0|"));
    item->Click();
    WaitForWrites();
    // Two boxes for two clicks show that the cancelled click asked as well; the assertion also
    // guards the index below.
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_TRUE(boxes.Boxes[1].Question.startsWith(QStringLiteral("Are you sure to solve pending problem #")))
        << boxes.Boxes[1].Question.toStdString();
    EXPECT_EQ(StoredProblem(FOpen).left(2), QStringLiteral("1|"));
    EXPECT_EQ(ActionTypes().last(), QStringLiteral("206:") + Id(FOpen));
    // Opening the menu again must load afresh: the list of FOpen and FNoProject shrinks to
    // FNoProject.
    EXPECT_EQ(Open(view), QStringList({Id(FNoProject)}));
}

} // namespace
