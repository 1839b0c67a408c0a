// The connection settings window: adds a stored connection or edits one, a tab at a time (the user's own
// log-in, the database, the outgoing mail account, usability, the update server, a QR code for the phone
// application, file associations), and tries the log-in and database values before they are saved.
#pragma once

#include "app/ShellDialogCommands.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ModalResult.h"
#include "sql/driver/SQL_DatabaseSettings.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"
#include "sql/session/SessionServices.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace bcv {

class TAction;
class TBarManager;
class TDBC_UserRecord;
class TSQL_FrameWork;
class TStdThreadPool;
class TfrmMainWindow;

/// Sends the test message of the Outgoing Email tab through the account typed there. The mail engine
/// fills it at start-up; while it is empty "Send test email" stays disabled with a hint. The account is
/// the tab's (login and password in stored form); the framework is the open connection's and AUserID its
/// current user (the sender); ARecipient is the address the user gave. Raises bcv::Exception with the
/// server's answer when sending fails. Main thread.
using TSettingsTestEmailSender
    = std::function<void(TSQL_FrameWork &AFrameWork, qint64 AUserID, const TSQL_FrameWorkEmailAccountSettings &AAccount,
        const QString &AFromAddress, const QString &ARecipient, const QString &ASubject, const QString &ABody)>;
TSettingsTestEmailSender &SettingsTestEmailSender();

/// Modal; main thread. The framework object is borrowed; the main window may be absent (tests), then
/// nothing of the open connection is refreshed after a save.
class TfrmEditSettings : public QDialog
{
    Q_OBJECT

public:
    /// Page indexes, in tab order.
    enum TSettingsTab {
        tabCurrentUser = 0,
        tabDatabase = 1,
        tabOutgoingEmail = 2,
        tabUsability = 3,
        tabUpdates = 4,
        tabQRCode = 5,
        tabFileAssociations = 6,
    };

    TfrmEditSettings(TSQL_FrameWork &AFrameWork, TfrmMainWindow *AMainWindow, QWidget *AOwner = nullptr);
    ~TfrmEditSettings() override;

    /// A new connection; true when the window closed with OK.
    static bool ShowNewConnectionSettings(TSQL_FrameWork &AFrameWork, TfrmMainWindow *AMainWindow);
    /// The stored connection, opened at the Outgoing Email tab when asked.
    static bool ShowEditSettings(
        TSQL_FrameWork &AFrameWork, TfrmMainWindow *AMainWindow, const QString &AConnectionName, bool AEmailTab);
    /// Runs the window: through the test hook when one is set, else modally.
    TModalResult Execute() { return TDialogHook<TfrmEditSettings>::Run(*this); }
    using THook = TDialogHook<TfrmEditSettings>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmEditSettings>::Set(std::move(AHook)); }

    void SetConnectionName(const QString &AConnectionName) { FLoadedConnectionName = AConnectionName; }
    /// Reads the connection named before (raises the store's errors), or starts a new one.
    void LoadConnection();
    /// Saves the active tab; false after showing why it could not.
    bool Save();
    /// Changes the tab as the user would (asking about unsaved changes); false when refused.
    bool SetActiveTab(int ATab);
    int ActiveTab() const;
    bool IsTabVisible(int ATab) const;
    bool IsModified() const { return FModified; }
    bool IsNewRecord() const { return FIsNewRecord; }
    const QString &LoadedConnectionName() const { return FLoadedConnectionName; }
    const TSQL_FrameWorkSettings &Settings() const { return FSettings; }
    QString TabDescription() const;

    /// "Test user credentials" (true) or "Test database connection" (false).
    void TestConnection(bool ATestUser);
    /// Waits (serving the main thread) until no test runs.
    void WaitForTests();
    /// "Send test email".
    void SendTestEmail();

    /// The stored form of an enciphered field (by its edit's object name), enciphering the shown text
    /// when its "show" toggle is down.
    QString GetEncryptedText(const QString &AEditName) const;
    /// Shows the stored form (or, with the toggle down, the deciphered text) of the field.
    void SetEncryptedText(const QString &AEditName, const QString &AStoredText);

    /// The QR code's text: the open connection's invitation string, empty when there is none.
    QString QRCodeText() const;
    /// The QR code's image as drawn on its tab (null without a text).
    QImage QRCodeImage() const;

    TAction *Action(const QString &AName) const;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    struct TEncryptedField;

    QWidget *AddPage(const QString &ACaption);
    void BuildCurrentUserTab();
    void BuildDatabaseTab();
    void BuildEmailTab();
    void BuildUsabilityTab();
    void BuildUpdatesTab();
    void BuildQRCodeTab();
    void BuildFileAssociationsTab();
    QLineEdit *AddEncryptedField(QWidget *APage, const QString &AName, const QString &ALabel, const QString &ACaption,
        const QString &APrompt, bool APassword, bool AShowToggle);
    QPushButton *AddTestButton(
        QWidget *APage, const QString &AName, const QString &ACaption, const std::function<void()> &AHandler);
    TEncryptedField *Field(const QString &AEditName) const;
    void EnterEncryptedField(TEncryptedField &AField);
    void ShowPlainToggled(TEncryptedField &AField, bool AShow);
    /// Before stored credentials are shown: the logged-in user's own password, asked once per window.
    bool ConfirmCurrentUserPassword();

    void LoadActiveTab();
    void LoadUsabilityTab();
    void LoadFileAssociationsTab();
    void UpdateAuthenticationMode();
    void UpdateTabControls();
    void UpdateAllControls();
    void SetFormModified();
    bool CanShowPlainCredentials() const;
    bool IsOpenConnectedConnection() const;

    bool ApplyUserTab();
    bool ApplyDatabaseTab();
    bool ApplyEmailTab();
    bool ApplyUpdatesTab();
    bool ValidateEmailAddressChars();
    bool ValidateSmtpPort();
    bool ValidateEmailTab();
    bool ValidateEmailTabForTest();
    bool SaveConnectionSettings(bool (TfrmEditSettings::*AReader)());
    /// Sets the values on the logged-in user's cached record and writes them; true without writing when
    /// the edited connection is not the open, connected one.
    bool SaveCurrentUser(const std::function<void(TDBC_UserRecord &AUser)> &ASetValues,
        const std::function<void(TDBC_UserRecord &AUser, const ISQL_FrameWorkSessionMutexPtr &AMutex)> &AWrite);
    bool SaveUsabilityTab();
    bool SaveFileAssociationsTab();

    TSQL_FrameWork &FFrameWork;
    TfrmMainWindow *FMainWindow;
    QString FLoadedConnectionName;
    QString FLoadedEmail;
    TSQL_FrameWorkSettings FSettings;
    TSQL_FrameWorkSettings FTmpSettings;
    bool FIsNewRecord = false;
    bool FPasswordConfirmed = false;
    TUserAuthenticationMode FFixedUserAuthenticationMode = uamSaveLoginAndPassword;
    std::unique_ptr<TStdThreadPool> FThreadPool;
    bool FLoadingThread = false;
    bool FUserTabLoaded = false;
    bool FDatabaseTabLoaded = false;
    bool FInitialized = false;
    bool FModified = false;
    bool FLoading = false;
    int FCurrentTab = tabCurrentUser;
    std::vector<std::unique_ptr<TEncryptedField>> FFields;

    TImageList FImages {32, 32};
    TBarManager *bmBase = nullptr;
    QLineEdit *ConnectionNameEdit = nullptr;
    QTreeWidget *tvTabs = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    QLabel *lblDescription = nullptr;
    // Current User
    QCheckBox *chkUserDomainAuthentication = nullptr;
    QComboBox *cbxAuthentication = nullptr;
    QPushButton *btnTestUserCredentials = nullptr;
    // Database
    QComboBox *cbxSqlDriverType = nullptr;
    QPushButton *btnTestDBConnection = nullptr;
    // Outgoing Email
    QLineEdit *edtEmailFrom = nullptr;
    QLineEdit *edtEmailServer = nullptr;
    QLineEdit *edtEmailPort = nullptr;
    QComboBox *cbxEmailConnSecurity = nullptr;
    QComboBox *cbxEmailAuthMethod = nullptr;
    QPushButton *btnEmailTest = nullptr;
    // Usability
    QCheckBox *chkConfirmExit = nullptr;
    QCheckBox *chkMaximizeWindows = nullptr;
    QCheckBox *chkLaunchDashboard = nullptr;
    QCheckBox *chkAutoSaveLayout = nullptr;
    QLabel *lblSkinName = nullptr;
    // Updates
    QLineEdit *edtUpdateServer = nullptr;
    // QR Code
    QLabel *pbQRCode = nullptr;
    // File Associations
    QTreeWidget *grdFileAssociations = nullptr;
};

} // namespace bcv
