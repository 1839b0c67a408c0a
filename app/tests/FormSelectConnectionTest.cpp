// The connection list offscreen over a registry of the test's own: export and import in both forms,
// deleting and setting the default, the status column, the two submenus of the main window and the
// driver combo; and the main window's report of a failed data load.
#include "app/FormSelectConnection.h"
#include "app/BarMenuViews.h"
#include "app/FormMainWindow.h"
#include "app/InputControlData_SqlDriverType.h"
#include "datacache/DBC_Subscribers.h"
#include "foundation/crypto/SettingsCipher.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"
#include "gui/VdcPathDialogManager.h"
#include "gui/inputs/FormInputBox.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "gui/session/GuiFoundation.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/AlertWindow.h"
#include "platform/widgets/BarManager.h"
#include "security/ClassSQL_FrameWork.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <thread>

using namespace bcv;

namespace {

// Gives each test its own temporary registry and a main window, and answers the dialogs from the
// fixture's fields: FConfirm for message boxes, FFiles for file dialogs, FNames for input boxes. A
// test queues the answers first, runs an action, then reads FShown, the registry or the written
// file.
class FormSelectConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGuiFoundation();
        ASSERT_TRUE(FDir.isValid());
        // The registry is redirected before the framework, session and window are built, so that
        // none of them works on the user's own settings.
        TRegistry::SetStorageFolder(FDir.filePath(QStringLiteral("registry")));
        // The text is recorded before the button is pressed, so FShown keeps the order of the
        // boxes. Button 1 confirms and 3 declines.
        FPreviousBox = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FShown << ADialog.QuestionLabel()->text();
            ADialog.PressButton(FConfirm ? 1 : 3);
        });
        // Opening and saving share this queue; each dialog takes one name, placed in the temporary
        // folder. An empty queue returns false, as a cancelled dialog does.
        FPreviousFile = TVdcFileDialog::SetHook([this](TVdcFileDialog &ADialog) {
            if (FFiles.isEmpty())
                return false;
            ADialog.FileName = FDir.filePath(FFiles.takeFirst());
            return true;
        });
        TdlgInputBox::SetHook([this](TdlgInputBox &ADialog) {
            if (FNames.isEmpty()) {
                ADialog.CancelButton()->click();
                return;
            }
            ADialog.ValueEdit()->setText(FNames.takeFirst());
            ADialog.OkButton()->click();
        });
        // The session refers to the framework and the window to both, so they are built in this
        // order and torn down in reverse.
        FFrameWork = std::make_unique<TSQL_FrameWork>();
        FSession = std::make_unique<TSQL_FrameWorkGuiSession>(*FFrameWork, uioGUI);
        FWindow = std::make_unique<TfrmMainWindow>(*FFrameWork, *FSession);
    }
    void TearDown() override
    {
        FWindow.reset();
        FSession.reset();
        FFrameWork.reset();
        TdlgInputBox::SetHook({});
        TVdcFileDialog::SetHook(FPreviousFile);
        TdlgMessageBox::SetHook(FPreviousBox);
        TRegistry::SetStorageFolder({});
    }

    // Writes a connection straight to the registry, without the form. Login, password and the
    // database texts are enciphered; the update server and the driver are stored as they are. The
    // catalogue also enters the password, so "practice" gives "pw-practice" and two connections
    // with different catalogues differ in both.
    static void Store(const QString &AName, const QString &ACatalogue)
    {
        TSQL_FrameWorkSettings settings;
        settings.UserLogin = EncryptSettingsString(QStringLiteral("jane"));
        settings.UserPassword = EncryptSettingsString(QStringLiteral("pw-") + ACatalogue);
        settings.UpdateServer = QStringLiteral("updates.example.test");
        settings.DatabaseConnectionSettings.DBDriver = sdtMySql;
        settings.DatabaseConnectionSettings.DBLogin = EncryptSettingsString(QStringLiteral("office"));
        settings.DatabaseConnectionSettings.DBPassword = EncryptSettingsString(QStringLiteral("db-pw"));
        settings.DatabaseConnectionSettings.DBDataSource = EncryptSettingsString(QStringLiteral("db.example.test"));
        settings.DatabaseConnectionSettings.DBCatalogue = EncryptSettingsString(ACatalogue);
        settings.SaveToRegistry(AName);
    }
    // The mode is set before Reload fills the list. The form is given references to the framework
    // and the window, so it must be gone before TearDown, which a local pointer in the test body
    // ensures.
    std::unique_ptr<TfrmSelectConnection> Open(bool ASelecting = false)
    {
        auto form = std::make_unique<TfrmSelectConnection>(*FFrameWork, *FWindow);
        if (ASelecting)
            form->PrepareForSelecting();
        else
            form->PrepareForEditing();
        form->Reload();
        return form;
    }
    // One string per row, name and status joined by a bar: "Office|Default" for the default
    // connection, "Office|" when the status is empty.
    QStringList Rows(const TfrmSelectConnection &AForm) const
    {
        QStringList rows;
        for (int i = 0; i < AForm.ConnectListView()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = AForm.ConnectListView()->topLevelItem(i);
            rows << item->text(0) + QLatin1Char('|') + item->text(1);
        }
        return rows;
    }
    QByteArray Read(const QString &AFile) const
    {
        QFile file(FDir.filePath(AFile));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList Captions(TBarSubItem *AMenu)
    {
        QStringList captions;
        for (int i = 0; i < AMenu->ItemLinks().Count(); ++i)
            captions << AMenu->ItemLinks().Item(i)->Caption();
        return captions;
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the framework,
    // session and window.
    QTemporaryDir FDir;
    TdlgMessageBox::THook FPreviousBox;
    TVdcFileDialog::THook FPreviousFile;
    QStringList FShown;
    QStringList FFiles;
    QStringList FNames;
    bool FConfirm = true;
    std::unique_ptr<TSQL_FrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkGuiSession> FSession;
    std::unique_ptr<TfrmMainWindow> FWindow;
};

} // namespace

TEST_F(FormSelectConnectionTest, AConnectionExportedAsRegistryFileImportsBackUnchanged)
{
    Store(QStringLiteral("Office"), QStringLiteral("practice"));
    // The DPI is written by its own call and is not part of the settings record that Store fills,
    // so the check for 120 after the import proves that the export carries it too.
    TSQL_FrameWorkSettings::SetAppearanceDPIInRegistry(QStringLiteral("Office"), 120);
    auto form = Open();
    ASSERT_TRUE(form->SelectConnection(QStringLiteral("Office")));
    FFiles << QStringLiteral("office.reg");
    form->Action(QStringLiteral("actExport"))->Execute();
    const QByteArray exported = Read(QStringLiteral("office.reg"));
    // A registry file starts with the little-endian UTF-16 byte order mark.
    EXPECT_TRUE(exported.startsWith("\xFF\xFE"));

    // With the connection deleted, whatever the list and the registry show next can only come from
    // the file.
    TSQL_FrameWorkSettings::DeleteConnectionInRegistry(QStringLiteral("Office"));
    form->Reload();
    FFiles << QStringLiteral("office.reg");
    form->Action(QStringLiteral("actImport"))->Execute();
    // FNames is empty, so a name prompt would have been cancelled: the registry form brings the
    // name "Office" with it.
    EXPECT_EQ(Rows(*form), QStringList {QStringLiteral("Office|")});
    EXPECT_EQ(TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(QStringLiteral("Office")), 120);

    form->SelectConnection(QStringLiteral("Office"));
    FFiles << QStringLiteral("again.reg");
    form->Action(QStringLiteral("actExport"))->Execute();
    // A second export equal byte for byte covers the values that are not checked one by one.
    EXPECT_EQ(Read(QStringLiteral("again.reg")), exported);
    EXPECT_EQ(FShown,
        (QStringList {QStringLiteral("Connection \"Office\" was successfully exported."),
            QStringLiteral("Connection \"Office\" was successfully imported."),
            QStringLiteral("Connection \"Office\" was successfully exported.")}));
}

TEST_F(FormSelectConnectionTest, OnlyALowerCaseRegExtensionWritesTheRegistryFormOtherNamesTheIniForm)
{
    Store(QStringLiteral("Office"), QStringLiteral("practice"));
    auto form = Open();
    form->SelectConnection(QStringLiteral("Office"));
    // Only the case of the name differs from the "office.reg" of the test above, and it selects
    // the other format.
    FFiles << QStringLiteral("OFFICE.REG");
    form->Action(QStringLiteral("actExport"))->Execute();
    const QByteArray ini = Read(QStringLiteral("OFFICE.REG"));
    EXPECT_TRUE(ini.contains("[Database]")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("Windows Registry Editor"));

    // Imported back as an ini file under a new name, the connection holds the same settings.
    FFiles << QStringLiteral("OFFICE.REG");
    // The ini form leaves the name to the user, so the input box needs an answer here. A name
    // other than "Office" keeps the original for the comparison.
    FNames << QStringLiteral("Office copy");
    form->Action(QStringLiteral("actImport"))->Execute();
    TSQL_FrameWorkSettings original, copy;
    original.LoadFromRegistry(QStringLiteral("Office"));
    copy.LoadFromRegistry(QStringLiteral("Office copy"));
    EXPECT_TRUE(copy.HasSameDatabaseConnection(original));
    EXPECT_EQ(copy.UserPassword, original.UserPassword);
    EXPECT_EQ(copy.UpdateServer, original.UpdateServer);
    EXPECT_EQ(Rows(*form), (QStringList {QStringLiteral("Office|"), QStringLiteral("Office copy|")}));

    // Cancelling the name aborts the import and stores nothing.
    FFiles << QStringLiteral("OFFICE.REG");
    // The one queued name was used up by the import above, so the input box is cancelled this
    // time.
    form->Action(QStringLiteral("actImport"))->Execute();
    EXPECT_EQ(FShown.last(), QStringLiteral("Import aborted."));
    EXPECT_EQ(form->ConnectListView()->topLevelItemCount(), 2);
}

TEST_F(FormSelectConnectionTest, DeletingAndSettingTheDefaultKeepTheDefaultConsistent)
{
    Store(QStringLiteral("Office"), QStringLiteral("practice"));
    Store(QStringLiteral("Branch"), QStringLiteral("branch"));
    TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QStringLiteral("Office"));
    auto form = Open();
    EXPECT_EQ(Rows(*form), (QStringList {QStringLiteral("Branch|"), QStringLiteral("Office|Default")}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Edit Connections (2 connections are displayed)"));

    // "Set as default" on the default clears it; on another connection makes that the default.
    form->SelectConnection(QStringLiteral("Office"));
    EXPECT_TRUE(form->Action(QStringLiteral("actSetAsDefault"))->isChecked());
    form->Action(QStringLiteral("actSetAsDefault"))->Execute();
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry(), QString());
    // The selection survived the previous toggle, so the same action now sets "Office" again; the
    // deletion below needs it as the default.
    form->Action(QStringLiteral("actSetAsDefault"))->Execute();
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry(), QStringLiteral("Office"));

    // Declining keeps it; confirming deletes it and leaves no default.
    FConfirm = false;
    // With FConfirm false the hook presses button 3. FShown.at(0) further down is this question,
    // since the toggles above showed no box.
    form->Action(QStringLiteral("actDelete"))->Execute();
    EXPECT_TRUE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office")));
    FConfirm = true;
    form->Action(QStringLiteral("actDelete"))->Execute();
    EXPECT_EQ(
        FShown.at(0), QStringLiteral("Connection \"Office\" is set as default. Do you want to delete it anyway?"));
    EXPECT_FALSE(TSQL_FrameWorkSettings::ConnectionExistsInRegistry(QStringLiteral("Office")));
    EXPECT_EQ(TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry(), QString());
    EXPECT_EQ(Rows(*form), QStringList {QStringLiteral("Branch|")});

    // Duplicating copies the selected connection under the new name.
    form->SelectConnection(QStringLiteral("Branch"));
    FNames << QStringLiteral("Branch 2");
    form->Action(QStringLiteral("actDuplicate"))->Execute();
    TSQL_FrameWorkSettings copy;
    copy.LoadFromRegistry(QStringLiteral("Branch 2"));
    // The enciphered catalogue is "branch" in lower case, which comes from the stored settings and
    // not from the connection name "Branch".
    EXPECT_EQ(copy.DatabaseConnectionSettings.DBCatalogue, EncryptSettingsString(QStringLiteral("branch")));
}

TEST_F(FormSelectConnectionTest, TheStatusColumnAndTheSelectingModeFollowTheCurrentConnection)
{
    Store(QStringLiteral("Office"), QStringLiteral("practice"));
    Store(QStringLiteral("Branch"), QStringLiteral("branch"));
    TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(QStringLiteral("Office"));
    // No connection is made: the current name and the status bar text are set by hand, before Open
    // reloads the list.
    FFrameWork->SetCurrentConnectionName(QStringLiteral("Office"));
    FWindow->StatusBarConnectionInfo()->setText(QStringLiteral("Could not connect to the database: refused"));
    auto form = Open(true);
    // Two sources are joined by "; ": being the default, and for the current connection the text
    // of the status bar. "Branch" is neither, so its status stays empty.
    EXPECT_EQ(form->StatusText(QStringLiteral("Office")),
        QStringLiteral("Default; Could not connect to the database: refused"));
    EXPECT_EQ(form->StatusText(QStringLiteral("Branch")), QString());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Select Connection (2 connections are displayed)"));
    EXPECT_FALSE(form->Action(QStringLiteral("actDelete"))->isVisible());
    EXPECT_FALSE(form->Action(QStringLiteral("actSelect"))->isEnabled());
    form->SelectConnection(QStringLiteral("Branch"));
    EXPECT_TRUE(form->Action(QStringLiteral("actSelect"))->isEnabled());
    // Without the settings window, Add and Edit stay disabled and say why.
    EXPECT_FALSE(form->Action(QStringLiteral("actEdit"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("actEdit"))->Hint().isEmpty());
}

TEST_F(FormSelectConnectionTest, TheConnectionAndDpiSubmenusListTheirItems)
{
    // An empty registry gives one placeholder item; the second Build below must replace it, not
    // add to it.
    FWindow->ConnectionView()->Build();
    EXPECT_EQ(Captions(FWindow->Menu(QStringLiteral("mnuConnectTo"))),
        QStringList {QStringLiteral("No connections available")});
    Store(QStringLiteral("Office"), QStringLiteral("practice"));
    Store(QStringLiteral("R&D"), QStringLiteral("rd"));
    FWindow->ConnectionView()->Build();
    // A single ampersand in a menu caption marks the shortcut letter, so the one in the name is
    // doubled to be shown.
    EXPECT_EQ(Captions(FWindow->Menu(QStringLiteral("mnuConnectTo"))),
        (QStringList {QStringLiteral("Office"), QStringLiteral("R&&D")}));

    const QStringList dpi = Captions(FWindow->Menu(QStringLiteral("mnuAppearanceDPI")));
    // The percentage is the DPI over 96, rounded: 108 / 96 is 1.125 and shows as 113 %, 288 / 96
    // is 3 and shows as 300 %.
    EXPECT_EQ(dpi,
        (QStringList {QStringLiteral("96 dpi (100 %)"), QStringLiteral("108 dpi (113 %)"),
            QStringLiteral("120 dpi (125 %)"), QStringLiteral("144 dpi (150 %)"), QStringLiteral("168 dpi (175 %)"),
            QStringLiteral("192 dpi (200 %)"), QStringLiteral("216 dpi (225 %)"), QStringLiteral("240 dpi (250 %)"),
            QStringLiteral("288 dpi (300 %)")}));
}

TEST_F(FormSelectConnectionTest, TheDriverComboListsBothDriversAndProposesMySql)
{
    QWidget form;
    TInputControlManager manager;
    auto *combo = new TComboBoxEdit(&form);
    TComboBoxView *view = TInputControlData_SqlDriverType::Link(&form, &manager, combo, QString());
    view->Build();
    // Build may return before the items have arrived, so the combo is read only after this wait.
    manager.WaitForControls();
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    EXPECT_TRUE(texts.contains(QStringLiteral("MS SQL Server 2005"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("MySQL 5.6"))) << texts.join(QLatin1Char('|')).toStdString();
    TInputControlData_SqlDriverType data(ctFilterControl);
    EXPECT_EQ(data.SelectText(), QStringLiteral("-- All Sql Driver Types --"));
    EXPECT_EQ(data.ToBeSelectedID(), 1);
    EXPECT_EQ(data.UnselectedID(), -1);
}

TEST_F(FormSelectConnectionTest, ALoadFailureOnAWorkerThreadReachesTheUserAsAnAlert)
{
    // The handler the main window installed; called, as the data cache does, on a worker thread.
    const TDBC_Subscribers::TLoadFailureHandler handler = TDBC_Subscribers::SetLoadFailureHandler({});
    // The setter hands back the handler it replaces, so reading it meant removing it; it is put
    // back at once.
    TDBC_Subscribers::SetLoadFailureHandler(handler);
    ASSERT_TRUE(handler);
    std::thread worker([&handler] { handler(nullptr, QStringLiteral("Lost connection to the server")); });
    // The join keeps the captured reference valid and also blocks the GUI thread, so the handler
    // must finish without waiting for that thread.
    worker.join();
    const auto alert = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<TAlertWindow *>(widget); window && window->isVisible())
                return window;
        // A plain nullptr would have another type than window, and the lambda's return type could
        // not be deduced.
        return static_cast<TAlertWindow *>(nullptr);
    };
    // qWaitFor runs the event loop, which the alert needs to appear on the GUI thread; the lookup
    // is repeated on each pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }, 30000));
    EXPECT_EQ(alert()->Caption(), QStringLiteral("Loading data failed"));
    EXPECT_TRUE(alert()->Text().startsWith(QLatin1String("Lost connection to the server. Use Reload")))
        << alert()->Text().toStdString();
    // A visible alert left behind would be found by a later search of the top-level windows.
    alert()->close();
}

TEST_F(FormSelectConnectionTest, TheLookAndFeelMenuOffersTheSkinsOfTheSkinsFileAndAppliesTheChoice)
{
    TBarSubItem *looks = FWindow->Menu(QStringLiteral("mnuLookAndFeel"));
    // The menu fills when it pops up; offscreen nobody opens it, so the handler is called
    // directly.
    looks->OnPopup()(looks);
    ASSERT_EQ(Captions(looks), (QStringList {QStringLiteral("Whiteprint"), QStringLiteral("Black")}));
    looks->ItemLinks().Item(1)->Click();
    EXPECT_EQ(TVdcMainForm::CurrentSkinName(), QStringLiteral("Black"));
    looks->OnPopup()(looks);
    // The skin belongs to the class and not to a window, so this click also leaves "Whiteprint"
    // for the tests that follow.
    looks->ItemLinks().Item(0)->Click();
    EXPECT_EQ(TVdcMainForm::CurrentSkinName(), QStringLiteral("Whiteprint"));
}

TEST_F(FormSelectConnectionTest, ChoosingADpiStoresItForTheConnectionAndAppliesIt)
{
    Store(QStringLiteral("Office"), QStringLiteral("practice"));
    // The choice is stored under the name of the current connection, so one must be set although
    // no connection is made.
    FFrameWork->SetCurrentConnectionName(QStringLiteral("Office"));
    TBarSubItem *dpi = FWindow->Menu(QStringLiteral("mnuAppearanceDPI"));
    ASSERT_EQ(dpi->ItemLinks().Count(), 9);
    dpi->ItemLinks().Item(2)->Click();
    // One click must reach three places: the view, the registry entry and the DPI in use.
    EXPECT_EQ(FWindow->DpiView()->GetDPI(), 120);
    EXPECT_EQ(TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(QStringLiteral("Office")), 120);
    EXPECT_EQ(GetCurrentDpi(), 120);
    // Checking a value from the program does not store it.
    FWindow->DpiView()->SetDPI(96);
    EXPECT_EQ(TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(QStringLiteral("Office")), 120);
    // Item 0 is 96 dpi, which SetDPI has just made the current value, so clicking it changes
    // nothing and 120 stays stored.
    dpi->ItemLinks().Item(0)->Click();
    EXPECT_EQ(TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(QStringLiteral("Office")), 120);
    // The DPI in use is shared by the process, so it goes back to 96 for later tests.
    SetDpi(96, false);
}
