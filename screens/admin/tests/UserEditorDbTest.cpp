// The user editor through its widgets on the server: a new user's defaults, the login that follows the
// e-mail, the role-box rules, the seven checks before saving, the write and the session's own account.
#include "screens/admin/FormEditUser.h"

#include "foundation/crypto/SettingsCipher.h"
#include "foundation/threads/tests/ThreadTestSupport.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/InputEditors.h"
#include "screens/admin/tests/AdminScreensTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Drives the user editor through its widgets and checks the fields, the messages and the records
// that a save leaves behind. Open hands out a loaded form, and the tests then type into it and
// call Save, which stops at the first failed check or writes the user. As message boxes are modal,
// the hook set in SetUp notes their text in FMessages and presses button FAnswer. The permission
// facts, the domain authentication flag and the session values come from the base fixture, so a
// test can change the role or see what the session was told.
class UserEditor : public AdminScreensDatabase
{
protected:
    void SetUp() override
    {
        AdminScreensDatabase::SetUp();
        // The base SetUp may have skipped or failed, and that ends just its own function, not this
        // one.
        if (IsSkipped() || HasFatalFailure())
            return;
        TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FMessages << ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text();
            ADialog.PressButton(FAnswer);
        });
    }

    /// A loaded editor of the user (0: new, with a password set as ShowFormEditUser sets one).
    std::unique_ptr<TfrmEditUser> Open(qint64 AUserID)
    {
        auto form = std::make_unique<TfrmEditUser>();
        form->SetUserID(AUserID);
        // A new user needs a password to get past the password check. SetPassword is given the
        // encrypted form, not the plain text.
        if (AUserID == 0)
            form->SetPassword(EncryptSettingsString(QStringLiteral("Secret#123")));
        form->InitializeForm();
        form->Load();
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void and
        // this one returns the form.
        EXPECT_TRUE(RunEventLoopUntil([&] { return form->IsFormReady(); }));
        return form;
    }

    QStringList FMessages;
    int FAnswer = 1;
};

TEST_F(UserEditor, NewUserStartsWithDefaultsAndTheLoginFollowsTheEmail)
{
    auto form = Open(0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Create New User"));
    // The box shows a state text in place of the password, so its content must not be read back as
    // one.
    EXPECT_EQ(form->edtDetailPassword->text(), QStringLiteral("Password is SET")) << "never the password itself";
    EXPECT_TRUE(form->edtDetailLogin->isReadOnly());
    EXPECT_EQ(form->lblDetailLogin->text(), QStringLiteral("Login (user's email address):"));
    EXPECT_EQ(form->cbxContactAddressCountry->currentText(), QStringLiteral("USA"));
    EXPECT_TRUE(form->tglDetailStatusEnabled->isChecked());
    EXPECT_FALSE(form->tglDetailStatusHidden->isChecked());
    EXPECT_TRUE(form->chkAdvancedSubscribeNotifications->isChecked());
    EXPECT_TRUE(form->chkEnableDocusign->isChecked());
    EXPECT_TRUE(form->chkEnableRightSignature->isChecked());
    EXPECT_EQ(form->GetRoleMask(), 0);
    EXPECT_FALSE(form->chkRolesAdministrator->isEnabled()) << "roles wait for a login";
    EXPECT_FALSE(form->btnDetailPassword->isEnabled());

    // A single character is enough: the login copies it, and a login that is not empty unlocks the
    // roles and the password button.
    form->edtDetailEmail->setText(QStringLiteral("z"));
    EXPECT_EQ(form->edtDetailLogin->text(), QStringLiteral("z"));
    EXPECT_TRUE(form->chkRolesAdministrator->isEnabled());
    EXPECT_TRUE(form->btnDetailPassword->isEnabled());
    form->edtDetailEmail->setText(QStringLiteral("zoe@example.com"));
    EXPECT_EQ(form->edtDetailLogin->text(), QStringLiteral("zoe@example.com"));

    form->btnDetailLogin->click(); // a custom login: the e-mail no longer drives it
    EXPECT_FALSE(form->edtDetailLogin->isReadOnly());
    form->edtDetailEmail->setText(QStringLiteral("other@example.com"));
    EXPECT_EQ(form->edtDetailLogin->text(), QStringLiteral("zoe@example.com"));
    form->btnDetailLogin->click(); // back: the e-mail is copied again
    EXPECT_EQ(form->edtDetailLogin->text(), QStringLiteral("other@example.com"));
}

TEST_F(UserEditor, RoleBoxesFollowTheirRulesAndTheLogin)
{
    auto form = Open(0);
    form->edtDetailEmail->setText(QStringLiteral("zoe@example.com"));
    // Administrator brings Manager and User with it and locks both boxes, so they cannot be
    // cleared while it is ticked. Billing does the same to the work time box.
    form->chkRolesAdministrator->setChecked(true);
    EXPECT_TRUE(form->chkRolesManager->isChecked());
    EXPECT_TRUE(form->chkRolesUser->isChecked());
    EXPECT_FALSE(form->chkRolesManager->isEnabled());
    EXPECT_FALSE(form->chkRolesUser->isEnabled());
    form->chkRolesBilling->setChecked(true);
    EXPECT_TRUE(form->chkRolesWorkTimeUser->isChecked());
    EXPECT_FALSE(form->chkRolesWorkTimeUser->isEnabled());
    // Administrator 4, Manager 2 and User 1, plus 16 and 32 for Billing and the work time role: 55
    // in all.
    EXPECT_EQ(form->GetRoleMask(), 4 | 2 | 1 | 16 | 32);

    // Switches to a custom login, so that it can be emptied while the e-mail stays filled.
    form->btnDetailLogin->click();
    form->edtDetailLogin->clear();
    // Without a login the mask reads 0, but the choice is kept: typing a login again brings back
    // the same 55 with no box ticked anew.
    EXPECT_EQ(form->GetRoleMask(), 0) << "no login, no roles";
    EXPECT_FALSE(form->chkRolesAdministrator->isEnabled());
    EXPECT_FALSE(form->btnDetailPassword->isEnabled());
    form->edtDetailLogin->setText(QStringLiteral("zoe"));
    EXPECT_EQ(form->GetRoleMask(), 4 | 2 | 1 | 16 | 32) << "the roles come back with the login";
    EXPECT_TRUE(form->chkRolesAdministrator->isEnabled());
}

TEST_F(UserEditor, ChecksStopAtTheFirstFailureWithItsMessageTabAndFocus)
{
    // Prepare brings the form to the point where just the check under trial fails. Message, Tab
    // and Focus are what the refused save must show.
    struct Case {
        const char *Name;
        qint64 UserID;
        std::function<void(TfrmEditUser &)> Prepare;
        QString Message;
        QString Tab;
        QString Focus;
    };
    // Fills in what a new user needs to pass, so a case spoils one thing. Capturing the pointers
    // by value is fine because the arguments are string literals, which live as long as the
    // program.
    const auto typed = [](const char *AEmail, const char *AFirstName) {
        return [=](TfrmEditUser &AForm) {
            AForm.edtDetailEmail->setText(QLatin1String(AEmail));
            AForm.edtDetailFirstName->setText(QLatin1String(AFirstName));
            AForm.chkRolesUser->setChecked(true);
        };
    };
    const QString account = QStringLiteral("Account info");
    // The cases follow the order of the checks. Login errors put the focus on the e-mail box,
    // because the login is read-only while it follows the e-mail. "ANN" shows that logins are
    // compared without case, and the two blanks that a first name is trimmed before it is tested.
    // Inactive and hidden users still hold their logins, each with its own message. In the last
    // case user 21 gets just a new title, so the administrator check applies even when no role box
    // was touched.
    const Case cases[] = {
        {"1 no login", 0, typed("", "Zoe"), QStringLiteral("Please enter user login."), account,
            QStringLiteral("edtDetailEmail")},
        {"2 login of an active user, other case", 0, typed("ANN", "Zoe"),
            QStringLiteral("The login is used for another user. Please enter a different user login for the new user."),
            account, QStringLiteral("edtDetailEmail")},
        {"2 login of an inactive user", 0, typed("old", "Zoe"),
            QStringLiteral("The login is used for another inactive user. Please enter a different user login for the "
                           "new user or make the old user active."),
            account, QStringLiteral("edtDetailEmail")},
        {"2 login of a hidden user", 0, typed("gone", "Zoe"),
            QStringLiteral("The login is used for another hidden user. Please enter a different user login for the new "
                           "user or unhide the old user."),
            account, QStringLiteral("edtDetailEmail")},
        {"3 no password", 0,
            [&](TfrmEditUser &AForm) {
                typed("zoe@example.com", "Zoe")(AForm);
                AForm.SetPassword(QString());
            },
            QStringLiteral("Empty passwords are not allowed."), account, QStringLiteral("edtDetailPassword")},
        {"4 no first name", 0, typed("zoe@example.com", "  "), QStringLiteral("Please enter first name."), account,
            QStringLiteral("edtDetailFirstName")},
        {"5 no role", 0,
            [&](TfrmEditUser &AForm) {
                typed("zoe@example.com", "Zoe")(AForm);
                AForm.chkRolesUser->setChecked(false);
            },
            QStringLiteral("Please enter at least one user role."), QStringLiteral("Roles"),
            QStringLiteral("chkRolesAdministrator")},
        {"6 the last administrator", 21,
            [](TfrmEditUser &AForm) { AForm.edtDetailTitle->setText(QStringLiteral("CPA")); },
            QStringLiteral("There should be at least one administrator in the database."), QStringLiteral("Roles"),
            QStringLiteral("chkRolesAdministrator")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FMessages.clear();
        auto form = Open(c.UserID);
        c.Prepare(*form);
        // Starts from a tab that none of the cases expects, so reaching the right one proves that
        // the failed save switched to it.
        form->ShowTab(QStringLiteral("Contact info"));
        EXPECT_FALSE(form->Save());
        EXPECT_EQ(FMessages, QStringList {QStringLiteral("Error: ") + c.Message});
        EXPECT_EQ(form->CurrentTab(), c.Tab);
        ASSERT_NE(form->focusWidget(), nullptr);
        // Compared by object name, since the table is built before the forms whose widgets it
        // refers to.
        EXPECT_EQ(form->focusWidget()->objectName(), c.Focus);
        EXPECT_TRUE(form->IsFormModified()) << "a refused save keeps the edits";
    }
    // The last case typed "CPA" as the title of user 21; an empty title in the cache shows that
    // the refused save left the record alone.
    EXPECT_EQ(Users(FA).GetRecordIntf(21)->GetTitle(), QString()) << "nothing was written";
}

TEST_F(UserEditor, EmptyLoginWithPasswordAsksBeforeClearingThePassword)
{
    // Set before the form is opened. Without it an empty login is refused with "Please enter user
    // login." and the password question is never reached.
    FDomainAuthentication = true; // the only way to a user without login
    auto form = Open(0);
    form->edtDetailFirstName->setText(QStringLiteral("Zoe"));
    const QString question = QStringLiteral("Warning: The user with an empty login must also have an empty password. "
                                            "Are you sure to set an empty password for this user?");
    // No abandons the save and keeps the password, so the same form can be saved again below and
    // must ask the same question.
    FAnswer = 3; // No
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(FMessages, QStringList {question});
    EXPECT_FALSE(form->Password().isEmpty());

    FMessages.clear();
    FAnswer = 1; // Yes
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(FMessages, QStringList {question});
    // After Yes the password is cleared in the form as well as in the saved record.
    EXPECT_EQ(form->edtDetailPassword->text(), QStringLiteral("Password is EMPTY"));
    const qint64 id = form->UserID();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Users(FA).GetRecordIntf(id)->GetPassword().isEmpty());
}

TEST_F(UserEditor, SavesANewUserAndTheSessionTakesItsOwnAccountAtOnce)
{
    auto form = Open(0);
    form->edtDetailFirstName->setText(QStringLiteral(" Zoe "));
    form->edtDetailEmail->setText(QStringLiteral("zoe@example.com"));
    form->chkRolesManager->setChecked(true);
    // Taken before saving, to prove that the encrypted password reaches the record unchanged.
    const QString stored = form->Password();
    ASSERT_TRUE(form->Save());
    // The form has taken over the ID of the new row, and its title changes from creating to
    // editing that user.
    const qint64 id = form->UserID();
    ASSERT_GT(id, 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit User #%1").arg(id));
    {
        auto user = Users(FA).GetRecordIntf(id);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->GetAccount(), QStringLiteral("zoe@example.com"));
        EXPECT_EQ(user->GetFirstName(), QStringLiteral("Zoe"));
        // Ticking Manager also ticks User, so the mask is 2 | 1 = 3.
        EXPECT_EQ(user->GetRoleMask(), 2 | 1);
        EXPECT_EQ(user->GetPassword(), stored);
        EXPECT_FALSE(user->GetIsInitialized());
        EXPECT_EQ(user->GetAddressCountry(), QStringLiteral("USA"));
    }
    // -1 is the fixture's start value and means that UpdateCurrentUser was not called.
    EXPECT_EQ(FSessionRoles, -1) << "another user's save leaves the session alone";

    // User 7 is the session's own user, so this save must also pass the new login and roles to the
    // session through UpdateCurrentUser.
    auto own = Open(7);
    own->edtDetailLogin->setText(QStringLiteral("jane.doe"));
    own->chkRolesAdministrator->setChecked(true);
    ASSERT_TRUE(own->Save());
    EXPECT_EQ(FSessionAccount, QStringLiteral("jane.doe"));
    EXPECT_EQ(FSessionRoles, 4 | 2 | 1);
}

TEST_F(UserEditor, SecretsShowOnlyWhetherTheyAreSetAndNonAdministratorsOnlyView)
{
    {
        auto cached = Users(FA).GetRecordIntf(21);
        // The edits go into a copy, and the hold on the cached record is given up before the
        // write.
        std::unique_ptr<TSQL_Record> copy = cached->GetCopy();
        cached = {};
        auto &user = static_cast<TDBC_UserRecord &>(*copy);
        // Clears the change marks first, so that the two secrets set below are what counts as
        // changed.
        user.ResetModified();
        user.SetDocuSignPrivateKey(QStringLiteral("-----BEGIN KEY-----"));
        user.SetRightSignatureClientSecret(QStringLiteral("s3cr3t"));
        user.UpdateUser(Session(), this, nullptr);
    }
    auto form = Open(21);
    EXPECT_EQ(form->edtDocuSignPrivateKey->text(), QStringLiteral("Value is SET"));
    EXPECT_EQ(form->edtRightSignatureClientSecret->text(), QStringLiteral("Value is SET"));
    // No token was set above, so this box shows that the state text depends on the value of its
    // own field.
    EXPECT_EQ(form->edtRightSignaturePrivateApiToken->text(), QStringLiteral("Value is EMPTY"));

    // Changed before the second form is opened, which therefore comes up as a viewer: without the
    // administrator bit the same user is shown with read-only fields and disabled buttons.
    FFacts->Roles = 1;
    auto viewer = Open(21);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("View User #21"));
    EXPECT_TRUE(viewer->edtDetailFirstName->isReadOnly());
    EXPECT_FALSE(viewer->chkRolesAdministrator->isEnabled());
    EXPECT_FALSE(viewer->btnDetailPassword->isEnabled());
}

} // namespace
