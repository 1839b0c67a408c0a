// The user navigation bar against the real server: "All Users" and the visible users, the logged-in
// user highlighted, the selection kept across a refill and following the filter, clicks driving the
// filter, and a bar without the highlight style.
#include "gui/BarMenuFilterManager.h"
#include "platform/widgets/NavBar.h"
#include "screens/workflow/ClassVDC_UserNavBar.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"
#include "security/PermissionFacts.h"
#include "testsupport/PrintQt.h"

#include <QListWidget>

using namespace bcv;
using namespace bcv::test;

namespace {

// Fixed answers in place of the real permission data. The one that matters to the tests is the
// current user, 2: it makes Zed the highlighted link. The other methods return constants or
// nothing and look nothing up.
struct TFacts : IPermissionFacts {
    qint64 GetCurrentUserID() const override { return 2; }
    qint32 GetCurrentUserRoles() const override { return 0; }
    int GetTablesVersionDB() const override { return 205; }
    std::optional<TPermissionUserFacts> FindUser(qint64) const override { return std::nullopt; }
    QString GetUserNameByID(qint64) const override { return QString(); }
    bool GetTaskTemplateRequireManagerToClose(qint64) const override { return false; }
    bool CanContinueWorkflowOnFailure(qint64) const override { return true; }
    bool GetProjectTemplateRequireManagerToClose(qint64) const override { return false; }
};

/// The inputs fixture with user 5 "R&D"; Zed (2) is logged in.
class UserNavBar : public WorkflowInputsDatabase
{
protected:
    void PrepareMore() override
    {
        // The ampersand is there because Qt widgets commonly read it as a shortcut mark. A caption
        // that handled it wrongly would lose it or show it twice.
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_ROLE_MASK, USER_ACTIVE, USER_HIDDEN, "
                            "USER_LOGIN) VALUES (5, 'R&D', 1, 1, 0, 'rd')"));
    }
    void SetUp() override
    {
        WorkflowInputsDatabase::SetUp();
        // The facts are installed for the whole process, not for this fixture, which is why
        // TearDown takes them out again.
        SetPermissionFacts(std::make_shared<TFacts>());
        FGroup = FBar.AddGroup(QStringLiteral("Users"));
        // The style has to be in the bar under this exact name before the view posts its data. The
        // last test leaves this step out and expects an exception.
        FBar.AddStyle(UserNavBarCurrentUserStyleName, new TNavBarStyleItem);
        // FindStyle returns a more general type, so the cast is needed to reach Bold. Bold is also
        // what Links looks for to recognise the highlighted user.
        static_cast<TNavBarStyleItem *>(FBar.FindStyle(UserNavBarCurrentUserStyleName))->Bold = true;
        FFilter = TBarMenuFilterView_UserID::AddHidden(&FFilters);
    }
    void TearDown() override
    {
        SetPermissionFacts(nullptr);
        WorkflowInputsDatabase::TearDown();
    }
    // Turns each link into one string of caption, tag and an optional mark, such as "Zed:2 bold"
    // or "Ann:1", so that one comparison covers order, texts, ids and highlight. The font is read
    // from the list item, so it is the applied look that is tested.
    QStringList Links() const
    {
        QStringList links;
        for (int i = 0; i < FGroup->LinkCount(); ++i)
            links << FGroup->Link(i)->Caption() + QLatin1Char(':') + QString::number(FGroup->Link(i)->Tag())
                    + (FGroup->Link(i)->ListItem()->font().bold() ? QStringLiteral(" bold") : QString());
        return links;
    }
    // No selection gives -1, because 0 is already the tag of "All Users".
    qint64 Selected() const { return FGroup->SelectedLink() ? FGroup->SelectedLink()->Tag() : -1; }
    // Returns null when no link has the tag. The tests pass the result straight to ClickLink, so
    // they ask only for tags the first check has found in the list.
    TNavBarItem *LinkOf(qint64 ATag) const
    {
        for (int i = 0; i < FGroup->LinkCount(); ++i)
            if (FGroup->Link(i)->Tag() == ATag)
                return FGroup->Link(i);
        return nullptr;
    }

    TNavBar FBar;
    TNavBarGroup *FGroup = nullptr;
    TBarMenuFilterManager FFilters;
    TBarMenuFilterView_UserID *FFilter = nullptr;
};

TEST_F(UserNavBar, ListsAllUsersAndTheVisibleUsersAndFollowsTheFilter)
{
    TControlView_UserNavBar *view = TControlData_UserNavBar::Link(FManager.get(), &FBar, FGroup, FFilter);
    // Selects the link with tag 0, "All Users", once the list is filled.
    view->SetToBeSelectedID(0);
    view->Build();
    // Build does not promise a filled list on return, so the links may be read only after this
    // wait.
    view->WaitForControl();
    // The order is by name without regard to case, not by id: "bob" stands between "Ann" and
    // "R&D", and Zed comes last although his id is 2.
    EXPECT_EQ(Links(),
        QStringList({QStringLiteral("All Users:0"), QStringLiteral("Ann:1"), QStringLiteral("bob:4"),
            QStringLiteral("R&D:5"), QStringLiteral("Zed:2 bold")}))
        << "the hidden user is left out; the ampersand shows once; the logged-in user is highlighted";
    EXPECT_EQ(Selected(), 0);

    // From bar to filter: clicking bob's link must put his id into the filter. The next step goes
    // the other way, from filter to bar.
    FGroup->ClickLink(LinkOf(4));
    EXPECT_EQ(FFilter->GetFilterValue(), 4);
    FFilter->SetFilterValue(1, TBarMenuFilterView::fceYes);
    EXPECT_EQ(Selected(), 1) << "the filter changed elsewhere";
    // Filter and selection now differ on purpose: the filter holds 3, the bar still shows 1. The
    // refill below must therefore keep the bar's own selection.
    FFilter->SetFilterValue(3, TBarMenuFilterView::fceYes);
    EXPECT_EQ(Selected(), 1) << "a user the list does not hold leaves the selection";

    view->Build();
    view->WaitForControl();
    EXPECT_EQ(Selected(), 1) << "refilling keeps the selected user";
    FGroup->ClickLink(LinkOf(0));
    EXPECT_FALSE(FFilter->IsSet()) << "\"All Users\" resets the filter";
}

TEST_F(UserNavBar, ABarWithoutTheHighlightStyleIsRefused)
{
    // A bar of its own, because SetUp has already given FBar the style.
    TNavBar bar;
    TNavBarGroup *group = bar.AddGroup(QStringLiteral("Users"));
    TControlView_UserNavBar *view = TControlData_UserNavBar::Link(FManager.get(), &bar, group, FFilter);
    // Any of the three calls may throw. ADD_FAILURE is reached only if none of them did.
    try {
        view->Build();
        view->WaitForControl();
        view->PostDataToControl();
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        // The message must name the method, so that an unrelated exception does not pass for the
        // expected refusal.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("TControlView_UserNavBar.PostDataToControl")))
            << e.what();
    }
}

} // namespace
