// The connection settings window offscreen over a registry of the test's own: what each tab stores and
// where, the e-mail checks, renaming the default connection, and the connection tests against MariaDB.
#include "app/FormEditSettings.h"
#include "app/ConnectionNames.h"
#include "app/FormAcceptInvitation.h"
#include "app/FormMainWindow.h"
#include "app/tests/AppTestSupport.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/inputs/FormInputBox.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/session/GuiFoundation.h"
#include "platform/widgets/Action.h"
#include "security/ClassSQL_FrameWork.h"
#include "security/LocalSystemQueries.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <zbar.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Drives the settings window without a user: one hook records the text of each message box in
// FShown and presses the button given by FAnswer, the other answers prompts from FInputs. The
// framework and the session are built for each test, the main window only where a test needs it,
// and the settings window by Open. Objects are built in the order in which they refer to each
// other and released in reverse.
class FormEditSettingsTest : public ShellDatabase
{
protected:
    void SetUp() override
    {
        ShellDatabase::SetUp();
        RegisterGuiFoundation();
        FPreviousBox = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FShown << ADialog.QuestionLabel()->text();
            ADialog.PressButton(FAnswer);
        });
        TdlgInputBox::SetHook([this](TdlgInputBox &ADialog) {
            // With nothing queued the prompt is cancelled; otherwise each queued value answers one
            // prompt. An empty FInputs afterwards is therefore proof that the prompt came up.
            if (FInputs.isEmpty()) {
                ADialog.CancelButton()->click();
                return;
            }
            ADialog.ValueEdit()->setText(FInputs.takeFirst());
            ADialog.OkButton()->click();
        });
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        FSession = std::make_unique<TSQL_FrameWorkGuiSession>(*FFrameWork, uioGUI);
    }
    // Releases the windows before the session and framework they were given, and disconnects only
    // once the session is gone. The hooks go after the windows, so a box shown while these close
    // is still answered, but they capture this fixture and must not outlive it.
    void TearDown() override
    {
        FForm.reset();
        FWindow.reset();
        FSession.reset();
        if (FFrameWork->IsConnectionEstablished())
            FFrameWork->Disconnect();
        FFrameWork.reset();
        TdlgInputBox::SetHook({});
        TdlgMessageBox::SetHook(FPreviousBox);
        ShellDatabase::TearDown();
    }

    // An empty name opens the window for a new connection. The reference stays valid until the
    // next Open or the end of the test, since FForm owns the window. Without a main window the
    // parent is null.
    TfrmEditSettings &Open(const QString &AName = QString())
    {
        FForm = std::make_unique<TfrmEditSettings>(*FFrameWork, FWindow.get());
        FForm->SetConnectionName(AName);
        FForm->LoadConnection();
        return *FForm;
    }
    template<class T> T *Child(const char *AName) const { return FForm->findChild<T *>(QLatin1String(AName)); }
    // Queues the value and clicks the field's own enter button, whose name swaps the "edt" prefix
    // for "btnEnter": "edtUserLogin" leads to "btnEnterUserLogin". The hook then types the value
    // into the prompt.
    void Enter(const char *AEditName, const QString &AValue)
    {
        FInputs << AValue;
        FForm->findChild<QToolButton *>(QStringLiteral("btnEnter") + QLatin1String(AEditName).mid(3))->click();
    }
    /// Runs a connection test and returns the box it showed.
    QString RunTest(bool ATestUser)
    {
        // Older boxes must go first, or value(0) would return one of them. WaitForTests lets the
        // test finish before its box is read; if none appeared, the result is an empty string.
        FShown.clear();
        FForm->TestConnection(ATestUser);
        FForm->WaitForTests();
        return FShown.value(0);
    }
    /// Logs "admin" in through the main window on the connection "Office".
    void StartLoggedIn()
    {
        // The database, the user and the stored profile must exist before the main window tries to
        // connect. A failed ASSERT leaves only this helper, not the test that called it.
        CreateDatabase(205);
        AddUser(1, QStringLiteral("admin"), QStringLiteral("secret"), 5);
        StoreProfile(QStringLiteral("admin"), QStringLiteral("secret"));
        FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
        TCommandLineParameters parameters;
        parameters.Parse(QString());
        ASSERT_TRUE(FWindow->TryToLoadTargetConnection(parameters));
        ASSERT_TRUE(FFrameWork->IsConnectionEstablished()) << Joined(FShown);
    }

    TdlgMessageBox::THook FPreviousBox;
    int FAnswer = 1;
    QStringList FShown;
    QStringList FInputs;
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkGuiSession> FSession;
    std::unique_ptr<TfrmMainWindow> FWindow;
    std::unique_ptr<TfrmEditSettings> FForm;
};

} // namespace

// Fills and saves the tabs one after another, then reads the connection back from the registry
// into fresh settings, so the checks see what was stored and not what the window still holds.
TEST_F(FormEditSettingsTest, ANewConnectionStoresEachTabWhereItBelongs)
{
    TfrmEditSettings &form = Open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Add connection"));
    EXPECT_TRUE(form.IsTabVisible(TfrmEditSettings::tabUsability));
    EXPECT_FALSE(form.Action(QStringLiteral("actSave"))->isEnabled());

    Child<QLineEdit>("ConnectionNameEdit")->setText(QStringLiteral("Branch"));
    Enter("edtUserLogin", QStringLiteral("jane"));
    Enter("edtUserPassword", QStringLiteral("pa55"));
    EXPECT_TRUE(form.Action(QStringLiteral("actSave"))->isEnabled());
    // The field holds the stored form; the toggle shows the plain text and reading enciphers it again.
    EXPECT_NE(Child<QLineEdit>("edtUserLogin")->text(), QStringLiteral("jane"));
    Child<QToolButton>("btnShowUserLogin")->click();
    EXPECT_EQ(Child<QLineEdit>("edtUserLogin")->text(), QStringLiteral("jane"));
    EXPECT_EQ(DecryptSettingsString(form.GetEncryptedText(QStringLiteral("edtUserLogin"))), QStringLiteral("jane"));
    ASSERT_TRUE(form.Save()) << Joined(FShown);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit connection"));
    // The first save turns the new connection into a stored one, and the saves of the later tabs
    // all go into the same "Branch".
    EXPECT_FALSE(form.IsNewRecord());

    ASSERT_TRUE(form.SetActiveTab(TfrmEditSettings::tabDatabase));
    Enter("edtDBDataSource", QStringLiteral("db.example.test:3307"));
    Enter("edtDBCatalogue", QStringLiteral("practice"));
    Child<QComboBox>("cbxSqlDriverType")->setCurrentIndex(1);
    ASSERT_TRUE(form.Save());
    ASSERT_TRUE(form.SetActiveTab(TfrmEditSettings::tabUpdates));
    Child<QLineEdit>("edtUpdateServer")->setText(QStringLiteral("updates.example.test"));
    ASSERT_TRUE(form.Save());
    ASSERT_TRUE(form.SetActiveTab(TfrmEditSettings::tabOutgoingEmail));
    // The spaces around the address do not reach the registry.
    Child<QLineEdit>("edtEmailFrom")->setText(QStringLiteral(" jane@example.test "));
    Child<QLineEdit>("edtEmailServer")->setText(QStringLiteral("smtp.example.test"));
    Child<QLineEdit>("edtEmailPort")->setText(QStringLiteral("587"));
    ASSERT_TRUE(form.Save()) << Joined(FShown);
    // Saving on the QR Code tab does nothing and succeeds.
    ASSERT_TRUE(form.SetActiveTab(TfrmEditSettings::tabQRCode));
    EXPECT_TRUE(form.Save());

    TSQL_FrameWorkSettings stored;
    stored.LoadFromRegistry(QStringLiteral("Branch"));
    // Login, password, data source and catalogue are stored enciphered and must be deciphered to
    // compare; the update server and the sender address are compared as they stand.
    EXPECT_EQ(DecryptSettingsString(stored.UserLogin), QStringLiteral("jane"));
    EXPECT_EQ(DecryptSettingsString(stored.UserPassword), QStringLiteral("pa55"));
    EXPECT_EQ(
        DecryptSettingsString(stored.DatabaseConnectionSettings.DBDataSource), QStringLiteral("db.example.test:3307"));
    EXPECT_EQ(DecryptSettingsString(stored.DatabaseConnectionSettings.DBCatalogue), QStringLiteral("practice"));
    EXPECT_EQ(stored.DatabaseConnectionSettings.DBDriver, sdtMySql);
    EXPECT_EQ(stored.UpdateServer, QStringLiteral("updates.example.test"));
    EXPECT_EQ(stored.EmailAccountSettings.FromAddress, QStringLiteral("jane@example.test"));
    EXPECT_EQ(stored.EmailAccountSettings.PortSMTP, 587);
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultEmailFromRegistry(QStringLiteral("Branch")),
        QStringLiteral("jane@example.test"));
}

// Each refused save must show its own message and store nothing. 0 and 65536 lie just outside the
// range 1 to 65535, while "abc" is not a number and gets a different message.
TEST_F(FormEditSettingsTest, TheEmailTabRefusesBadPortsAndAddresses)
{
    Open();
    ASSERT_TRUE(FForm->SetActiveTab(TfrmEditSettings::tabOutgoingEmail));
    Child<QLineEdit>("ConnectionNameEdit")->setText(QStringLiteral("Mail"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("0"), QStringLiteral("SMTP port value must be in range (1 - 65535).")},
        {QStringLiteral("65536"), QStringLiteral("SMTP port value must be in range (1 - 65535).")},
        {QStringLiteral("abc"), QStringLiteral("SMTP port value must be an integer.")},
    };
    for (const auto &[port, message] : cases) {
        FShown.clear();
        Child<QLineEdit>("edtEmailPort")->setText(port);
        EXPECT_FALSE(FForm->Save()) << port.toStdString();
        EXPECT_EQ(FShown.value(0), message) << port.toStdString();
    }
    FShown.clear();
    Child<QLineEdit>("edtEmailPort")->setText(QStringLiteral("465"));
    // The port is valid now, so the refusal comes from the space in the address.
    Child<QLineEdit>("edtEmailFrom")->setText(QStringLiteral("jane smith@example.test"));
    EXPECT_FALSE(FForm->Save());
    EXPECT_EQ(FShown.value(0),
        QStringLiteral("Email address must consist of letters, numbers or the following symbols \"._-@\""));
    // None of the four refused saves may have created the connection, even though its name was
    // filled in.
    EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Mail")));
    // An empty address and server pass the tab's checks.
    Child<QLineEdit>("edtEmailFrom")->clear();
    EXPECT_TRUE(FForm->Save()) << Joined(FShown);
}

// The stored connection, the default and the name the window goes on with must change together.
// Had the default stayed at "Office", it would point to a connection that no longer exists.
TEST_F(FormEditSettingsTest, RenamingTheDefaultConnectionMovesTheDefault)
{
    StoreProfile(QStringLiteral("jane"), QStringLiteral("pw"));
    TfrmEditSettings &form = Open(QStringLiteral("Office"));
    // With nobody logged in, a stored connection shows neither of these tabs; a new connection
    // does show Usability.
    EXPECT_FALSE(form.IsTabVisible(TfrmEditSettings::tabUsability));
    EXPECT_FALSE(form.IsTabVisible(TfrmEditSettings::tabQRCode));
    Child<QLineEdit>("ConnectionNameEdit")->setText(QStringLiteral("Head office"));
    ASSERT_TRUE(form.Save()) << Joined(FShown);
    EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office")));
    EXPECT_TRUE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Head office")));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry(), QStringLiteral("Head office"));
    EXPECT_EQ(form.LoadedConnectionName(), QStringLiteral("Head office"));
}

// The connection is tested first and the credentials only when it succeeds. The tests work on the
// values in the window, so a changed value can be tried without being saved.
TEST_F(FormEditSettingsTest, TheConnectionTestsUseTheShownValuesAndStopAtAFailedConnection)
{
    CreateDatabase(205);
    AddUser(1, QStringLiteral("jane"), QStringLiteral("secret"), 1);
    TSQL_FrameWorkSettings profile = Profile(QStringLiteral("jane"), QStringLiteral("secret"));
    const QString catalogue = DecryptSettingsString(profile.DatabaseConnectionSettings.DBCatalogue);
    profile.DatabaseConnectionSettings.DBCatalogue = EncryptSettingsString(QStringLiteral("no_such_database"));
    profile.SaveToRegistry(QStringLiteral("Office"));
    TfrmEditSettings &form = Open(QStringLiteral("Office"));

    // Before the Database tab is shown the stored (wrong) values are tested: the credential test is skipped.
    const QString failed = RunTest(true);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Database connection test failed with this error message:\r")))
        << failed.toStdString();
    // A failed connection leaves nothing to check the user against, so the message must not
    // mention credentials.
    EXPECT_FALSE(failed.contains(QStringLiteral("credentials"))) << failed.toStdString();

    ASSERT_TRUE(form.SetActiveTab(TfrmEditSettings::tabDatabase));
    // This corrects only the window; the registry still has the wrong name, and the next test
    // succeeds because it uses the shown value.
    Enter("edtDBCatalogue", catalogue);
    EXPECT_EQ(RunTest(false), QStringLiteral("Database connection test completed successfully."));
    ASSERT_TRUE(form.SetActiveTab(TfrmEditSettings::tabCurrentUser)) << Joined(FShown); // saves the tab
    EXPECT_EQ(RunTest(true), QStringLiteral("User credentials test completed successfully."));
    // Typed but not saved, so the registry must still hold "secret" at the end.
    Enter("edtUserPassword", QStringLiteral("wrong"));
    EXPECT_EQ(RunTest(true), QStringLiteral("User credentials test failed: Invalid user credentials."));

    // Nothing the tests did was stored.
    TSQL_FrameWorkSettings stored;
    stored.LoadFromRegistry(QStringLiteral("Office"));
    EXPECT_EQ(DecryptSettingsString(stored.UserPassword), QStringLiteral("secret"));

    // Raises the database version from 205 to 206. The window still holds the wrong password, yet
    // the answer is about upgrading, so the version is judged before the credentials.
    Exec(QStringLiteral("UPDATE Settings SET VALUE = '206' WHERE Name = 'Tables'"));
    EXPECT_EQ(RunTest(true),
        QStringLiteral("User credentials test failed: you need to upgrade this application to connect to database."));
}

// For the connection that is logged in, the Usability tab saves into the user's database row, and
// the QR Code tab shows an image that must decode to the window's own text.
TEST_F(FormEditSettingsTest, TheOpenConnectionsUserTabsSaveToTheUsersRowAndShowItsQRCode)
{
    StartLoggedIn();
    TfrmEditSettings &form = Open(QStringLiteral("Office"));
    ASSERT_TRUE(form.IsTabVisible(TfrmEditSettings::tabUsability));
    ASSERT_TRUE(form.SetActiveTab(TfrmEditSettings::tabUsability));
    auto *confirm = Child<QCheckBox>("chkAlwaysConfirmOnExit");
    const bool was = confirm->isChecked();
    confirm->click();
    ASSERT_TRUE(form.Save()) << Joined(FShown);
    FFrameWork->WaitForAtomicMutexes();
    // The row is polled, so a write that arrives late still counts. Bit 16 of the mask carries the
    // exit confirmation: if the box was off, a mask of 0 gives false and polling goes on, while 16
    // gives true and ends it.
    EXPECT_TRUE(WaitUntil([&] {
        const int mask
            = QueryColumn(QStringLiteral("SELECT USER_USABILITY FROM TT_USERS WHERE USER_ID = 1")).value(0).toInt();
        return ((mask & 16) != 0) == !was;
    }));
    EXPECT_EQ(FWindow->Action(QStringLiteral("actConfirmOnExit"))->isChecked(), !was);

    ASSERT_TRUE(form.SetActiveTab(TfrmEditSettings::tabQRCode));
    const QString text = form.QRCodeText();
    ASSERT_FALSE(text.isEmpty());
    const QImage image = form.QRCodeImage().convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(image.isNull());
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    QByteArray pixels;
    for (int y = 0; y < image.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
    // The frame refers to the bytes in pixels without copying them, so pixels has to outlive it.
    // Y800 means one grey byte per pixel, hence the conversion above.
    zbar::Image frame(image.width(), image.height(), "Y800", pixels.constData(), pixels.size());
    ASSERT_GT(scanner.scan(frame), 0);
    EXPECT_EQ(QString::fromLatin1(QByteArray::fromStdString(frame.symbol_begin()->get_data())), text);
}

namespace {

// Adds the invitation dialog to the settings fixture and reuses its hooks and framework.
// Invitations are written by SaveToInvitationString from a profile, so accepting one also checks
// that writing and reading agree.
class FormAcceptInvitationTest : public FormEditSettingsTest
{
protected:
    /// The invitation of the test's database for "jane", wrapped in its marker lines and broken over lines.
    QString Invitation(const QString &AName) const
    {
        return Profile(QStringLiteral("jane"), QStringLiteral("secret")).SaveToInvitationString(AName, true, true);
    }
    void Accept(const QString &AText)
    {
        FInvitation = std::make_unique<TfrmAcceptInvitation>(FWindow.get());
        FInvitation->Editor()->setPlainText(AText);
        FInvitation->Action(QStringLiteral("actAccept"))->Execute();
    }
    std::unique_ptr<TfrmAcceptInvitation> FInvitation;
};

} // namespace

// Walks the editor through empty, wrong, valid and cleared text. The accept action is on only for
// a valid code, while the clear action needs just some text.
TEST_F(FormAcceptInvitationTest, TheStringIsCheckedAsItIsTyped)
{
    TfrmAcceptInvitation form(nullptr);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Please paste the invitation code"));
    EXPECT_FALSE(form.Action(QStringLiteral("actAccept"))->isEnabled());
    EXPECT_FALSE(form.Action(QStringLiteral("actClear"))->isEnabled());
    const QString invitation = Invitation(QStringLiteral("Office"));
    ASSERT_GT(invitation.count(QLatin1Char('\n')), 3) << invitation.toStdString();
    // Marker lines with nothing between them count as a wrong code, not as an empty field, so
    // clearing is possible.
    form.Editor()->setPlainText(QStringLiteral("<-- INVITATION STRING BEGIN -->\n<-- INVITATION STRING END -->"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Invitation code is incorrect"));
    EXPECT_FALSE(form.Action(QStringLiteral("actAccept"))->isEnabled());
    EXPECT_TRUE(form.Action(QStringLiteral("actClear"))->isEnabled());
    form.Editor()->setPlainText(invitation);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Invitation code is accepted"));
    EXPECT_TRUE(form.Action(QStringLiteral("actAccept"))->isEnabled());
    form.Action(QStringLiteral("actClear"))->Execute();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Please paste the invitation code"));
}

// Three invitations arrive in turn with the same name. The first becomes the default and the
// current connection, the second is stored under another name without being connected, and the
// third is given up at the name prompt.
TEST_F(FormAcceptInvitationTest, TheFirstConnectionBecomesTheDefaultAndATakenNameAsksForAnother)
{
    FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
    Accept(Invitation(QStringLiteral("Office")));
    EXPECT_EQ(FShown.value(0),
        QStringLiteral("The connection \"Office\" has been successfully added and made a default active connection."));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry(), QStringLiteral("Office"));
    EXPECT_EQ(FInvitation->result(), mrOk);
    EXPECT_EQ(FFrameWork->GetCurrentConnectionName(), QStringLiteral("Office"));
    TSQL_FrameWorkSettings stored;
    stored.LoadFromRegistry(QStringLiteral("Office"));
    EXPECT_EQ(DecryptSettingsString(stored.UserLogin), QStringLiteral("jane"));
    // Compares with the settings of the test's database, so the connection data must have survived
    // the trip through the text.
    EXPECT_TRUE(stored.DatabaseConnectionSettings.HasSameDatabaseConnection(FSettings));

    // The same name again: another is asked for before anything is stored; declining to connect.
    FShown.clear();
    FInputs << QStringLiteral("Office 2");
    FAnswer = 3;
    Accept(Invitation(QStringLiteral("Office")));
    EXPECT_TRUE(FInputs.isEmpty());
    EXPECT_TRUE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office 2")));
    EXPECT_EQ(FShown.last(),
        QStringLiteral("The connection \"Office 2\" has been successfully added to your list of "
                       "connections. Do you want to connect to it now?"));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry(), QStringLiteral("Office"));
    EXPECT_EQ(FFrameWork->GetCurrentConnectionName(), QStringLiteral("Office"));

    // Giving up on the name stores nothing and keeps the dialog open.
    FShown.clear();
    // FInputs is empty by now, so the name prompt is cancelled and the count must not change.
    const int stored2 = StoredConnectionNames().size();
    Accept(Invitation(QStringLiteral("Office")));
    EXPECT_EQ(StoredConnectionNames().size(), stored2);
    EXPECT_NE(FInvitation->result(), mrOk);
}

// The logged-in user's password unlocks the stored values once for the window. Cancelling or
// guessing wrong leaves the show button up and the field enciphered.
TEST_F(FormEditSettingsTest, StoredCredentialsAreShownOnlyAfterTheUsersOwnPassword)
{
    StartLoggedIn();
    TfrmEditSettings &form = Open(QStringLiteral("Office"));
    auto *show = Child<QToolButton>("btnShowUserPassword");
    auto *password = Child<QLineEdit>("edtUserPassword");
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(show->isEnabled());
    const QString stored = password->text();

    // Cancelled, then a wrong password: the value stays enciphered and the button up.
    show->click();
    EXPECT_FALSE(show->isChecked());
    FInputs << QStringLiteral("guess");
    show->click();
    EXPECT_FALSE(show->isChecked());
    EXPECT_EQ(password->text(), stored);
    EXPECT_TRUE(FShown.contains(QStringLiteral("The password is not correct. The stored credentials stay hidden.")))
        << Joined(FShown);

    // The right one shows it, and the window does not ask again.
    FInputs << QStringLiteral("secret");
    show->click();
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(password->text(), QStringLiteral("secret"));
    // No answer is queued, so if the window asked again the prompt would be cancelled and the
    // login would stay enciphered.
    Child<QToolButton>("btnShowUserLogin")->click();
    EXPECT_EQ(Child<QLineEdit>("edtUserLogin")->text(), QStringLiteral("admin"));
    EXPECT_TRUE(FInputs.isEmpty());

    // Close asks nothing for an unchanged window.
    FShown.clear();
    form.Action(QStringLiteral("actClose"))->Execute();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(FShown.isEmpty()) << Joined(FShown);
}

// The local user name exists in the database, so the refusal does not come from an unknown user.
// The reason must be shown in one of the boxes, and the framework must stay disconnected with user
// ID 0, meaning nobody is logged in.
TEST_F(FormEditSettingsTest, DomainAuthenticationIsRefusedWithTheReason)
{
    CreateDatabase(205);
    AddUser(1, GetLocalUserName(), QStringLiteral("secret"), 5);
    TSQL_FrameWorkSettings profile = Profile();
    profile.DomainAuthentication = true;
    profile.SaveToRegistry(QStringLiteral("Office"));
    TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QStringLiteral("Office"));
    FAnswer = 3;
    FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
    TCommandLineParameters parameters;
    parameters.Parse(QString());
    FWindow->TryToLoadTargetConnection(parameters);
    EXPECT_FALSE(FFrameWork->IsConnectionEstablished());
    EXPECT_EQ(FSession->GetCurrentUserID(), 0);
    EXPECT_TRUE(Joined(FShown).find("Domain authentication is not available on this computer") != std::string::npos)
        << Joined(FShown);
}
