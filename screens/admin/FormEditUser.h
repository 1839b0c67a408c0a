// The user editor: names, notification address, login and password, status switches, contact data,
// office, roles and advanced options, superiors and subordinates, e-signature accounts and the history
// of the user's actions. Secrets (passwords, private keys, tokens) are never shown, only whether set.
#pragma once

#include "gui/frmBarManagerModalBase.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace bcv {

class TDBC_Factory;
class TInfoPanel;
class TToggleSwitch;
class TfraUserActions;
class TfraUserLinkUsers;

/// Main thread. Made and freed by ShowFormEditUser; reads and writes through the administration
/// context's workstation. A current user without administrator privileges gets it read-only. Save
/// raises what the user write raises.
class TfrmEditUser : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    explicit TfrmEditUser(QWidget *AParent = nullptr);
    ~TfrmEditUser() override;

    /// The edited user (0: a new one): caption, icon, tabs and embedded frames follow it.
    void SetUserID(qint64 AUserID);
    qint64 UserID() const { return FUserID; }
    /// The stored (enciphered) password; empty for none. Shows "Password is SET" or "Password is EMPTY".
    void SetPassword(const QString &AEncryptedPassword);
    const QString &Password() const { return FPassword; }
    /// The mask of the five role boxes, and the boxes from a mask.
    qint32 GetRoleMask() const;
    void SetRoleMask(qint32 AMask);
    /// A new user, or an existing one without a stored login: the login follows the e-mail.
    bool IsLoginSameAsEmail() const;
    /// The checks before saving; the first failure is shown, its tab opened and its control focused.
    bool ValidateUser();
    /// The caption of the tab on show.
    QString CurrentTab() const;
    /// Opens the named tab ("Account info", "Roles", …).
    void ShowTab(const QString &ACaption);
    bool IsCreateUserAfterClose() const { return FIsCreateUserAfterClose; }

    TSaveDialogMessage GetSaveDialogMessage() override;
    bool UpdateAllControls() override;
    void LoadInternal() override;
    void SaveLayout() override;

    void SaveAndNew();

    // The controls, named as the rest of the program names them.
    QTreeWidget *tvUser = nullptr;
    QStackedWidget *pcUser = nullptr;
    QLineEdit *edtDetailFirstName = nullptr;
    QLineEdit *edtDetailLastName = nullptr;
    QComboBox *cbxDetailSuffix = nullptr;
    QLineEdit *edtDetailTitle = nullptr;
    QLineEdit *edtDetailEmail = nullptr;
    QLabel *lblDetailLogin = nullptr;
    QLineEdit *edtDetailLogin = nullptr;
    QPushButton *btnDetailLogin = nullptr;
    QLineEdit *edtDetailPassword = nullptr;
    QPushButton *btnDetailPassword = nullptr;
    TToggleSwitch *tglDetailStatusEnabled = nullptr;
    TToggleSwitch *tglDetailStatusHidden = nullptr;
    QLineEdit *edtContactPhoneCell = nullptr;
    QLineEdit *edtContactPhoneWork = nullptr;
    QLineEdit *edtContactPhoneHome = nullptr;
    QLineEdit *edtContactPhoneOther = nullptr;
    QLineEdit *edtContactPhoneFax = nullptr;
    QLineEdit *edtContactAddressLine1 = nullptr;
    QLineEdit *edtContactAddressLine2 = nullptr;
    QLineEdit *edtContactAddressLine3 = nullptr;
    QLineEdit *edtContactAddressCity = nullptr;
    QComboBox *cbxContactAddressState = nullptr;
    QLineEdit *edtContactAddressZIP = nullptr;
    QComboBox *cbxContactAddressCountry = nullptr;
    QComboBox *cbxContactOffice = nullptr;
    QPushButton *btnContactOffice = nullptr;
    QGroupBox *grpRoles = nullptr;
    QCheckBox *chkRolesAdministrator = nullptr;
    QCheckBox *chkRolesManager = nullptr;
    QCheckBox *chkRolesUser = nullptr;
    QCheckBox *chkRolesBilling = nullptr;
    QCheckBox *chkRolesWorkTimeUser = nullptr;
    QGroupBox *grpAdvanced = nullptr;
    QCheckBox *chkAdvancedPublicAccount = nullptr;
    QCheckBox *chkAdvancedDisableProjectsTasksCompletion = nullptr;
    QCheckBox *chkAdvancedSubscribeNotifications = nullptr;
    QLineEdit *edtDocuSignIntegratorKey = nullptr;
    TToggleSwitch *chkEnableDocusign = nullptr;
    QLineEdit *edtDocuSignUserGuid = nullptr;
    QLineEdit *edtDocuSignPrivateKey = nullptr;
    QPushButton *btnDocuSignIntegratorKey = nullptr;
    QPushButton *btnDocuSignUserGuid = nullptr;
    QPushButton *btnDocuSignPrivateKey = nullptr;
    QLineEdit *edtRightSignatureClientID = nullptr;
    TToggleSwitch *chkEnableRightSignature = nullptr;
    QLineEdit *edtRightSignatureClientSecret = nullptr;
    QLineEdit *edtRightSignaturePrivateApiToken = nullptr;
    QPushButton *btnRightSignatureClientID = nullptr;
    QPushButton *btnRightSignatureClientSecret = nullptr;
    QPushButton *btnRightSignaturePrivateApiToken = nullptr;
    TAction *actUsersSave = nullptr;
    TAction *actUsersSaveAndNew = nullptr;
    TAction *actUsersSaveAndClose = nullptr;
    TfraUserLinkUsers *fraSubordinatesRelationships = nullptr;
    TfraUserActions *fraHistory = nullptr;
    TInfoPanel *DetailInfoPanel() const { return FDetailInfoPanel.get(); }

    /// Texts of the secret fields.
    static QString SecretStateText(const QString &AValue);

protected:
    bool SaveData() override;

private:
    struct TTab;

    void BuildAccountTab(QWidget *APage);
    void BuildContactTab(QWidget *APage);
    void BuildRolesTab(QWidget *APage);
    void BuildDocuSignTab(QWidget *APage);
    void BuildRightSignatureTab(QWidget *APage);
    QWidget *AddTab(const QString &ACaption);
    void UpdateTabs();
    void LoadUser();
    void FillOffices(qint64 ASelectID);
    qint64 SelectedOfficeID() const;
    void SetReadOnlyMode();
    void SetRolesEnabled(bool AEnabled);
    void ApplyRoleDependencies();
    void AllChange();
    void edtDetailEmailChange();
    void edtDetailLoginChange();
    void btnDetailLoginClick();
    void btnDetailPasswordClick();
    void btnContactOfficeClick();
    void AskCredential(QLineEdit *AField, const QString &ACaption, const QString &APrompt, bool AMemo, bool ASecret,
        QString *ASecretValue);
    QWidget *LoginFocus() const;
    bool Fail(const QString &AMessage, const QString &ATab, QWidget *AFocus);

    TDBC_Factory &FDBC_Factory;
    qint64 FUserID = -1;
    QString FLogin;
    QString FPassword;
    QString FEmail;
    qint32 FSavedRoleMask = 0;
    bool FIsCreateUserAfterClose = false;
    bool FReadOnly = false;
    bool FSettingControls = false;
    QString FDocuSignPrivateKey;
    QString FRightSignatureClientSecret;
    QString FRightSignaturePrivateApiToken;
    QList<QPair<QString, QWidget *>> FTabs;
    QFrame *lgDetailDescription = nullptr;
    QFrame *lgContactDescription = nullptr;
    QFrame *lgRolesDescription = nullptr;
    std::unique_ptr<TInfoPanel> FDetailInfoPanel;
    std::unique_ptr<TInfoPanel> FContactInfoPanel;
    std::unique_ptr<TInfoPanel> FRolesInfoPanel;
};

/// Shows the editor of the user (0: a new user, with a generated password nobody has seen) modally;
/// after Save And New a fresh editor follows, as often as asked. True when the last one closed with OK.
bool ShowFormEditUser(qint64 AUserID = 0);

} // namespace bcv
