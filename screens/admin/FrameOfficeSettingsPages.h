// The two settings pages of the office settings window that keep database-wide settings: the log-in
// policies and the client portal.
#pragma once

#include <QWidget>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bcv {

class TDBC_Factory;
class TToggleSwitch;

/// The folder picker of the document folders: answers true with the chosen folder (0: none). Filled
/// by the document screens; until then the client portal's folder button stays disabled.
using TSelectDocumentFolderRoutine = std::function<bool(const QString &ADescription, qint64 &AFolderID)>;
TSelectDocumentFolderRoutine &SelectDocumentFolderRoutine();

/// Main thread. "UserAuthenticationMode" and "ShowClientEmailsOnly" of the settings table.
class TfraEditOfficePolicies : public QWidget
{
    Q_OBJECT

public:
    explicit TfraEditOfficePolicies(QWidget *AParent = nullptr);

    void Reload();
    /// Writes both settings and saves the settings table; true.
    bool Save();
    void UpdateAllControls();
    void SetOnModified(std::function<void()> AHandler) { FOnModified = std::move(AHandler); }

    QRadioButton *rbPoliciesAuthenticationModeLoginAndPassword = nullptr;
    QRadioButton *rbPoliciesAuthenticationModeLogin = nullptr;
    QRadioButton *rbPoliciesAuthenticationModeAlwaysPrompt = nullptr;
    TToggleSwitch *chkShowClientEmailsOnly = nullptr;

private:
    TDBC_Factory &FDBC_Factory;
    QButtonGroup *FModes = nullptr;
    QGroupBox *FModeGroup = nullptr;
    QGroupBox *FEmailGroup = nullptr;
    bool FLoading = false;
    std::function<void()> FOnModified;
};

/// Main thread. The client portal switch, address, upload folder and upload notifications.
class TfraEditClientPortal : public QWidget
{
    Q_OBJECT

public:
    explicit TfraEditClientPortal(QWidget *AParent = nullptr);

    void Reload();
    /// False, writing nothing, when the recipient list is invalid and the user chose to fix it.
    bool Save();
    void UpdateAllControls();
    void SetOnModified(std::function<void()> AHandler) { FOnModified = std::move(AHandler); }

    TToggleSwitch *SwitchEnableClientPortal = nullptr;
    QLineEdit *edtClientPortalURL = nullptr;
    QLineEdit *edtClientPortalUploadCategory = nullptr;
    QPushButton *btnSelectClientPortalUploadCategoryID = nullptr;
    QLineEdit *edtDefaultUploadEmailAddresses = nullptr;
    QRadioButton *rbUploadNotificationsDefaultOnly = nullptr;
    QRadioButton *rbUploadNotificationsClientRepresentativeOnly = nullptr;
    QRadioButton *rbUploadNotificationsClientRepresentativeAndDefaultRecipients = nullptr;
    qint64 UploadCategoryID() const { return FUploadCategoryID; }

private:
    void Changed();
    void SelectFolder();
    QString FolderPath(qint64 AFolderID) const;

    TDBC_Factory &FDBC_Factory;
    QButtonGroup *FRecipients = nullptr;
    QGroupBox *lgClientPortalSettings = nullptr;
    QGroupBox *lgUploadEmailSettings = nullptr;
    qint64 FUploadCategoryID = 0;
    bool FLoading = false;
    std::function<void()> FOnModified;
};

} // namespace bcv
