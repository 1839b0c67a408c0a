// An administrator's way through the users window on the server: create a user in the editor (the
// login follows the typed e-mail), see it on a second workstation's grid after a poll, then hide a user
// who owns open tasks, which runs the reassignment wizard first and moves the tasks to the chosen user.
#include "screens/admin/FormEditUser.h"
#include "screens/admin/FormViewUsers.h"
#include "screens/admin/FormWizardBulkReassignUser.h"

#include "foundation/threads/tests/ThreadTestSupport.h"
#include "platform/widgets/BarManager.h"
#include "screens/admin/tests/AdminScreensTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Adds tasks to the base class's users, so that user 21 has something to hand over while user 7
// has none.
class AdminScenario : public AdminScreensDatabase
{
protected:
    // The base tables come first because the inserts build on them. Tasks 40 and 41 are open and
    // owned by 21, 42 is completed, and 43 is owned by 31 but managed by 21. That separates the
    // cases the wizard must tell apart: open, completed and only managed.
    void PrepareTables() override
    {
        AdminScreensDatabase::PrepareTables();
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TASK_OWNER, TASK_SEQ, TASK_COMPLETED, TASK_INFO, "
                            "TASK_CREATED) VALUES (40, 21, 1, 0, 'Call the bank', NOW()), "
                            "(41, 21, 2, 0, 'File the return', NOW()), (42, 21, 3, 1, 'Done', NOW())"));
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TASK_OWNER, TASK_MANAGER, TASK_SEQ, TASK_COMPLETED, "
                            "TASK_CREATED) VALUES (43, 31, 21, 1, 0, NOW())"));
    }
    // Reads the first value of any query as a number, so it also serves for ids, role masks and
    // managers.
    qint64 Count(const QString &ASql) { return FA->sqlGetValue(ASql).ToInt64(); }
};

TEST_F(AdminScenario, CreateAUserThenHideOneWhoseTasksMoveToTheChosenUser)
{
    QStringList messages;
    // Records each message and presses button 1, so that no box waits for a person. It has to be
    // set before a command that asks for confirmation.
    TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        messages << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    TfrmViewUsers *window = ShowFormViewUsers();
    TfraUsers *grid = window->Users();
    ASSERT_TRUE(RunEventLoopUntil([&] { return window->IsFormReady() && grid->GetDataRowCount() == 3; }))
        << "active users 7, 21 and the hidden 31; the inactive 30 waits for the filter";

    // Registered before the click below, because the database is read straight after Click
    // returns, when the editor must already have been filled in and saved.
    OnWindow<TfrmEditUser>(
        [](TfrmEditUser &AForm) {
            QTest::keyClicks(AForm.edtDetailFirstName, QStringLiteral("Zoe"));
            QTest::keyClicks(AForm.edtDetailEmail, QStringLiteral("zoe@example.com"));
            EXPECT_EQ(AForm.edtDetailLogin->text(), QStringLiteral("zoe@example.com"));
            AForm.chkRolesManager->click();
            AForm.actUsersSaveAndClose->trigger();
        },
        [](TfrmEditUser &AForm) { return AForm.IsFormReady(); });
    window->barlbUsersCreate->Click();
    const qint64 zoe = Count(QStringLiteral("SELECT USER_ID FROM TT_USERS WHERE USER_LOGIN='zoe@example.com'"));
    ASSERT_GT(zoe, 0);
    // A single click on the manager box is expected to store 3, which has two bits set, so the
    // mask is not just one bit for each click.
    EXPECT_EQ(Count(QStringLiteral("SELECT USER_ROLE_MASK FROM TT_USERS WHERE USER_LOGIN='zoe@example.com'")), 3);

    // Passing a factory makes this frame list another workstation's users instead of the
    // administration context's.
    TfraUsers second(nullptr, FB);
    second.Reload();
    EXPECT_TRUE(PollUntil(*FB, [&] { return second.GetRecordIndexByID(zoe) >= 0; }))
        << "the other workstation's grid takes the new user from the change log";

    // Must be in place before the delete button is clicked, since the wizard opens inside that
    // command.
    OnWindow<TfrmWizardBulkReassignUser>(
        [](TfrmWizardBulkReassignUser &AWizard) {
            // The 2 are tasks 40 and 41. Task 42 is left out as completed, and 43 because user 21
            // only manages it.
            EXPECT_EQ(AWizard.StartTexts(),
                QStringList {QStringLiteral("Found 2 open tasks linked to this user as the task owner.")});
            EXPECT_EQ(AWizard.windowTitle(), QStringLiteral("Bulk Reassign User #21: \"Ann Lee\""));
            AWizard.NextButton()->click();
            EXPECT_EQ(AWizard.CurrentPage(), 3) << "only the tasks page has objects";
            // The user being replaced must not be offered as the replacement.
            EXPECT_FALSE(AWizard.OfferedUserIDs(TfrmWizardBulkReassignUser::rkTasks).contains(21));
            AWizard.SetOption(TfrmWizardBulkReassignUser::rkTasks, TfrmWizardBulkReassignUser::roReassign, 7);
            AWizard.NextButton()->click();
            EXPECT_EQ(AWizard.CurrentPage(), TfrmWizardBulkReassignUser::kTotalPage);
            // This click carries out the choices. The summary then holds one entry, as only the
            // tasks page had something to do.
            AWizard.NextButton()->click();
            EXPECT_EQ(AWizard.SummaryDone(), QList<bool> {true});
            EXPECT_EQ(AWizard.CurrentPage(), TfrmWizardBulkReassignUser::kFinishPage);
            AWizard.NextButton()->click();
        },
        [](TfrmWizardBulkReassignUser &AWizard) { return AWizard.IsInitialized(); });
    // The delete command works on the focused row, so the test stops here if user 21 can't be
    // focused.
    ASSERT_TRUE(grid->SetFocusedRecordID(21));
    window->barlbUsersDelete->Click();
    // Exactly one message is expected, which also shows that the wizard raised no box of its own.
    EXPECT_EQ(messages, QStringList {QStringLiteral("Are you sure to hide and disable the selected user?")});
    // User 7 owns none of the tasks inserted above, so a count of 2 means that both 40 and 41 have
    // moved.
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return Count(QStringLiteral("SELECT COUNT(*) FROM TT_TASKS WHERE TASK_OWNER=7 AND TASK_COMPLETED=0")) == 2;
    }));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TT_TASKS WHERE TASK_ID=42 AND TASK_OWNER=21")), 1)
        << "completed tasks stay";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TT_USERS WHERE USER_ID=21 AND USER_ACTIVE=0 AND "
                                   "USER_HIDDEN=1")),
        1);
    // The manager moves in a write of its own, which may end after the owner's.
    EXPECT_TRUE(RunEventLoopUntil(
        [&] { return Count(QStringLiteral("SELECT TASK_MANAGER FROM TT_TASKS WHERE TASK_ID=43")) == 7; }));
    window->close();
}

// Checks the window's buttons against fixed texts while the focus moves, since the grid's actions
// change their own captions with the row and the user's rights.
TEST_F(AdminScenario, UserActionButtonsKeepTheirCaptionsAndPictures)
{
    TfrmViewUsers *window = ShowFormViewUsers();
    TfraUsers *grid = window->Users();
    ASSERT_TRUE(RunEventLoopUntil([&] { return window->IsFormReady() && grid->GetDataRowCount() == 3; }));
    // The grid's actions build their captions from verbs and rows ("View User", "Invite 2 users ..."):
    // the window's buttons keep their own whatever the focus.
    const QList<QPair<TBarItem *, QString>> buttons {{window->barlbUsersCreate, QStringLiteral("New User")},
        {window->barlbUsersDelete, QStringLiteral("Delete User")},
        {window->barlbUsersEdit, QStringLiteral("Edit User")},
        {window->barlbUsersBulkReassign, QStringLiteral("Bulk Reassign User")},
        {window->barlbUsersImpersonate, QStringLiteral("Impersonate User")},
        {window->barlbUsersInvite, QStringLiteral("Invite User To Brindlecove")},
        {window->barlbUsersCopyInvitation, QStringLiteral("Copy Invitation String To Clipboard")},
        {window->barlbUsersViewPermissions, QStringLiteral("View Permissions")},
        {window->barbUsersImpersonate, QStringLiteral("Impersonate User")},
        {window->barbUsersInvite, QStringLiteral("Invite User To Brindlecove")},
        {window->barbUsersCopyInvitation, QStringLiteral("Copy Invitation String To Clipboard")}};
    // The 0 stands for the focus as the window opened it; the other two are real rows.
    for (const qint64 focused : {qint64(0), qint64(21), qint64(7)}) {
        if (focused != 0)
            ASSERT_TRUE(grid->SetFocusedRecordID(focused));
        // The update is fired and pending events are handled before the captions are read, so a
        // late change would be caught too.
        window->FireUpdateAllControls();
        QCoreApplication::processEvents();
        for (const auto &[button, caption] : buttons) {
            EXPECT_EQ(button->Caption(), caption) << "row " << focused;
            EXPECT_EQ(button->Hint(), caption) << "row " << focused;
            EXPECT_FALSE(button->Glyph().isNull()) << caption.toStdString();
        }
    }
    window->close();
}

// Takes the second option of the tasks page: tasks 40 and 41 are completed and stay with user 21,
// while task 43 gets user 7 as its manager.
TEST_F(AdminScenario, CompleteMovesManagedTasksAndCompletesTheOwnedOnes)
{
    OnWindow<TfrmWizardBulkReassignUser>(
        [](TfrmWizardBulkReassignUser &AWizard) {
            // The first click leaves the start page, and the next one after the option leads to
            // the summary. The last two carry out the work and close the wizard.
            AWizard.NextButton()->click();
            AWizard.SetOption(TfrmWizardBulkReassignUser::rkTasks, TfrmWizardBulkReassignUser::roSecond, 7);
            AWizard.NextButton()->click();
            EXPECT_EQ(AWizard.SummaryTexts(),
                QStringList {QStringLiteral("Complete all open tasks owned by the old user, and change the open tasks "
                                            "managed by the old user to the new manager: user #7: \"Jane Doe\".")});
            AWizard.NextButton()->click();
            AWizard.NextButton()->click();
        },
        [](TfrmWizardBulkReassignUser &AWizard) { return AWizard.IsInitialized(); });
    // Called directly with true, as the bulk reassign command does, so no step that hides the user
    // follows.
    EXPECT_TRUE(ShowWizardBulkReassignUser(true, 21));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        return Count(QStringLiteral("SELECT COUNT(*) FROM TT_TASKS WHERE TASK_OWNER=21 AND TASK_COMPLETED=0")) == 0;
    }));
    // The manager moves in a write of its own, which may end after the owner's.
    EXPECT_TRUE(RunEventLoopUntil(
        [&] { return Count(QStringLiteral("SELECT TASK_MANAGER FROM TT_TASKS WHERE TASK_ID=43")) == 7; }));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TT_USERS WHERE USER_ID=21 AND USER_ACTIVE=1")), 1)
        << "reassigning alone hides nobody";
}

// The first argument decides whether a user without dependencies is reported. Both calls return
// true, which HideAndDisable relies on to go ahead without a wizard.
TEST_F(AdminScenario, AUserWithoutDependenciesOnlyGetsTheMessage)
{
    QStringList messages;
    TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        messages << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    EXPECT_TRUE(ShowWizardBulkReassignUser(true, 7));
    EXPECT_EQ(
        messages, QStringList {QStringLiteral("Other objects do not have any dependencies on user #7: \"Jane Doe\".")});
    // Emptied so that the last check sees only what the second call adds.
    messages.clear();
    EXPECT_TRUE(ShowWizardBulkReassignUser(false, 7));
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
