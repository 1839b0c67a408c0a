// Draws docs/screenshots/user-links.png (a user's superiors and subordinates) and link-to-user.png (the
// dialog that picks the linked user) from the user-link test fixture. Run by `./bcv screenshots` under
// Xvfb with the BCV_TEST_DB_* server; not a test.
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/VdcMainForm.h"
#include "gui/orglinks/tests/UserLinkUsersTestSupport.h"
#include "gui/tests/ScreenshotSupport.h"

#include <QApplication>
#include <QFrame>
#include <QVBoxLayout>

using namespace bcv;
using namespace bcv::test;

namespace {

QDir GTarget;

constexpr qint64 Maria = 11, Tom = 12, Priya = 13;

/// The fixture's users with last names, and a team around Jane.
class UserLinksScreenshots : public UserLinkUsersDb
{
protected:
    void PrepareMore() override
    {
        Exec(QStringLiteral("UPDATE TT_USERS SET USER_LAST_NAME = CASE USER_ID WHEN 7 THEN 'Walsh' WHEN 8 THEN "
                            "'Okafor' WHEN 9 THEN 'Chen' ELSE USER_LAST_NAME END"));
        Exec(QStringLiteral("INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_LAST_NAME, USER_ROLE_MASK, "
                            "USER_ACTIVE, USER_HIDDEN, USER_LOGIN) VALUES (11, 'Maria', 'Lopez', 1, 1, 0, 'maria'), "
                            "(12, 'Tom', 'Becker', 1, 1, 0, 'tom'), (13, 'Priya', 'Shah', 1, 1, 0, 'priya')"));
    }
};

TEST_F(UserLinksScreenshots, Draw)
{
    LinkOnA(Ken, Jane);
    LinkOnA(Jane, Lee);
    LinkOnA(Jane, Maria);
    LinkOnA(Jane, Tom);
    ASSERT_TRUE(PollUntil(*FB, [&] { return FB->GetDBC<TDBC_OrgLinkUsers>()->GetEntityLinkTypeCount(FType) == 4; }));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Superiors and subordinates"));
    auto *layout = new QVBoxLayout(&window);
    auto *group = new QFrame(&window);
    layout->addWidget(group);
    auto *frame = new TfraUserLinkUsers(&window, FB);
    layout->addWidget(frame, 1);
    frame->CreateInfoPanel(&window, group, QStringLiteral("user"));
    frame->SetFrameOwnerAlwaysReady();
    frame->SetFrameAlwaysVisible();
    frame->SetUserID(Jane);
    frame->Reload();
    ASSERT_TRUE(PollUntil(*FB, [&] { return frame->GetDataController()->RecordCount() == 4; }));
    frame->UpdateAllControls();
    window.resize(760, 340);
    window.show();
    RunEventLoopUntil([] { return false; }, 300);
    EXPECT_TRUE(SaveScreenshot(window, GTarget.filePath(QStringLiteral("user-links.png"))));

    // The dialog as "add a subordinate" opens it, shown without its modal loop, grabbed and cancelled.
    bool saved = false;
    TfrmOrgEditLinkToUser::SetHook([&](TfrmOrgEditLinkToUser &ADialog) {
        // Its registered standard size, as it opens in the program.
        TVdcMainForm::ApplyStandardBehaviors(&ADialog);
        ADialog.show();
        ADialog.InputControlManager().WaitForControls();
        ADialog.RelationshipTypeView()->SetID(FType, true);
        ADialog.UsersFrame()->SetFocusedRecordID(Priya);
        ADialog.UpdateAllControls();
        RunEventLoopUntil([] { return false; }, 300);
        saved = SaveScreenshot(ADialog, GTarget.filePath(QStringLiteral("link-to-user.png")));
        // Hidden, not closed: a close of the changed dialog would ask whether to save.
        ADialog.hide();
    });
    frame->AddLink(TfraUserLinkUsers::rlSubordinate);
    EXPECT_TRUE(saved);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    GTarget = ScreenshotFolder(argc, argv);
    TSkinController skin;
    PrepareScreenshotLook(skin);
    int gtestArgc = 1;
    testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
