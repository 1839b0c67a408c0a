// Draws docs/screenshots/users-window.png, user-editor.png, office-editor.png, office-settings.png and
// reassign-wizard.png over a throwaway database. Run by `./bcv screenshots` under Xvfb; not a test.
#include "gui/tests/ScreenshotSupport.h"
#include "screens/admin/FormEditOffice.h"
#include "screens/admin/FormEditUser.h"
#include "screens/admin/FormViewOfficeSettings.h"
#include "screens/admin/FormViewUsers.h"
#include "screens/admin/FormWizardBulkReassignUser.h"
#include "screens/admin/tests/AdminScreensTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace bcv;

namespace {

// Shows five administration windows one after another on a fixture database and saves a picture of
// each. main puts the output folder into Target() before the run, and the fixture's Save builds
// the file names from it. The fixture adds rows to the inherited tables so that the pictures have
// something to show. Draw then fills a window, lets the event loop run so it can load and paint,
// and saves it before going on to the next.
QDir &Target()
{
    static QDir target;
    return target;
}

class AdminScreenshots : public test::AdminScreensDatabase
{
protected:
    void PrepareTables() override
    {
        AdminScreensDatabase::PrepareTables();
        Exec(QStringLiteral("UPDATE TT_USERS SET USER_TITLE='CPA', USER_EMAIL='ann@lee-cpa.example', "
                            "USER_COMPANY_ID=1, USER_ROLE_MASK=7 WHERE USER_ID=21"));
        Exec(QStringLiteral("UPDATE TT_COMPANIES SET CO_ADDRESS_CITY='Springfield', CO_ADDRESS_STATE='IL', "
                            "CO_PHONE1='(555) 010-2000' WHERE CO_ID=1"));
        // The one open task of user 21 agrees with the count of 1 that Draw hands to the reassign
        // wizard.
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TASK_OWNER, TASK_SEQ, TASK_COMPLETED, TASK_INFO, "
                            "TASK_CREATED) VALUES (40, 21, 1, 0, 'Call the bank', NOW())"));
    }
    // The result of the wait is dropped, so a window that never gets ready is still drawn after
    // the limit of 10000.
    template<class F> static void Ready(F &&APredicate) { test::RunEventLoopUntil(APredicate, 10000); }
    static void Pause()
    {
        // The predicate never holds, so the loop runs for its whole limit of 800 and pending
        // paints and timers get their turn.
        test::RunEventLoopUntil([] { return false; }, 800);
    }
    bool Save(QWidget &AWidget, const char *AName)
    {
        return test::SaveScreenshot(AWidget, Target().filePath(QLatin1String(AName)));
    }
};

TEST_F(AdminScreenshots, Draw)
{
    TfrmViewUsers *users = ShowFormViewUsers();
    // A ready form may still have an empty grid, so the wait asks for rows as well.
    Ready([&] { return users->IsFormReady() && users->Users()->GetDataRowCount() > 0; });
    Pause();
    EXPECT_TRUE(Save(*users, "users-window.png"));
    users->close();

    TfrmEditUser editor;
    editor.SetUserID(21);
    editor.InitializeForm();
    editor.Reload();
    editor.show();
    Pause();
    EXPECT_TRUE(Save(editor, "user-editor.png"));

    TfrmEditOffice office(1);
    office.InitializeForm();
    office.Reload();
    office.show();
    Pause();
    EXPECT_TRUE(Save(office, "office-editor.png"));

    TfrmViewOfficeSettings settings;
    settings.InitializeForm();
    settings.Load();
    settings.show();
    Ready([&] { return settings.IsFormReady(); });
    Pause();
    EXPECT_TRUE(Save(settings, "office-settings.png"));

    auto *wizard = new TfrmWizardBulkReassignUser();
    wizard->SetUserID(21);
    wizard->SetCount(TfrmWizardBulkReassignUser::rkTasks, 1);
    wizard->SetPageVisible(3, true);
    wizard->Start();
    wizard->show();
    wizard->NextButton()->click();
    Pause();
    EXPECT_TRUE(Save(*wizard, "reassign-wizard.png"));
    wizard->reject();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Must come before RUN_ALL_TESTS, because Save reads the folder while the pictures are drawn.
    Target() = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    // With a count of 1 googletest sees the program name alone and leaves the folder argument
    // unparsed.
    int gtestArgc = 1;
    testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
