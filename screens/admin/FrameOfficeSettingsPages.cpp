/*
 * Provides two settings pages, one for login storage and synced email visibility, the other for
 * the client portal. Both follow one cycle: Reload copies the database settings into the controls,
 * an edit calls FOnModified, and Save writes the controls back. FLoading is raised while code
 * fills the controls, so that this is not reported as an edit. UpdateAllControls ties the enabled
 * state to administrator rights and, for the portal, to its switch as well. Picking an upload
 * folder goes through a routine that has to be installed from outside these pages.
 */
#include "screens/admin/FrameOfficeSettingsPages.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/EmailAddress.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/InputEditors.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "screens/admin/AdminScreensContext.h"
#include "security/UnitPermissions.h"
#include "sql/driver/SQL_DatabaseSettings.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

const QString kUserAuthenticationMode = QStringLiteral("UserAuthenticationMode");
const QString kShowClientEmailsOnly = QStringLiteral("ShowClientEmailsOnly");

TToggleSwitch *NewSwitch(QWidget *AParent, const char *AName, const QString &ACaption)
{
    auto *toggle = new TToggleSwitch(ACaption, AParent);
    toggle->setObjectName(QLatin1String(AName));
    toggle->SetStateIndicator(TToggleSwitch::sikText, QStringLiteral("No"), QStringLiteral("Yes"));
    return toggle;
}

// AID is both the button's id in the group and the number kept in the settings. So checkedId() can
// be stored as it is, and button() finds the radio for a stored value. Changing an id would change
// the meaning of settings already saved.
QRadioButton *NewRadio(QWidget *AParent, QButtonGroup *AGroup, int AID, const char *AName, const QString &ACaption)
{
    auto *radio = new QRadioButton(ACaption, AParent);
    radio->setObjectName(QLatin1String(AName));
    AGroup->addButton(radio, AID);
    return radio;
}

} // namespace

// Returns a reference to a function-local static, so the routine is created on first use and can
// be assigned through this call. It is empty until then, and callers must test it before calling
// it.
TSelectDocumentFolderRoutine &SelectDocumentFolderRoutine()
{
    static TSelectDocumentFolderRoutine routine;
    return routine;
}

TfraEditOfficePolicies::TfraEditOfficePolicies(QWidget *AParent) : QWidget(AParent), FDBC_Factory(AdminScreensFactory())
{
    setObjectName(QStringLiteral("fraEditOfficePolicies"));
    auto *layout = new QVBoxLayout(this);
    FModeGroup = new QGroupBox(QStringLiteral("Authentication Mode"), this);
    auto *modes = new QVBoxLayout(FModeGroup);
    FModes = new QButtonGroup(this);
    rbPoliciesAuthenticationModeLoginAndPassword = NewRadio(FModeGroup, FModes, uamSaveLoginAndPassword,
        "rbPoliciesAuthenticationModeLoginAndPassword", QStringLiteral("Save login and password"));
    rbPoliciesAuthenticationModeLogin = NewRadio(
        FModeGroup, FModes, uamSaveLoginOnly, "rbPoliciesAuthenticationModeLogin", QStringLiteral("Save login only"));
    rbPoliciesAuthenticationModeAlwaysPrompt = NewRadio(FModeGroup, FModes, uamPromptForBoth,
        "rbPoliciesAuthenticationModeAlwaysPrompt", QStringLiteral("Always prompt for login / password"));
    for (QAbstractButton *button : FModes->buttons())
        modes->addWidget(button);
    layout->addWidget(FModeGroup);
    FEmailGroup = new QGroupBox(QStringLiteral("Synced Email Permissions"), this);
    auto *email = new QVBoxLayout(FEmailGroup);
    chkShowClientEmailsOnly
        = NewSwitch(FEmailGroup, "chkShowClientEmailsOnly", QStringLiteral("Show client emails only"));
    email->addWidget(chkShowClientEmailsOnly);
    layout->addWidget(FEmailGroup);
    layout->addStretch(1);
    const auto changed = [this] {
        if (!FLoading && FOnModified)
            FOnModified();
    };
    // Changing the mode toggles two buttons, one off and one on. Reacting only to the one that
    // becomes checked reports the change once.
    connect(FModes, &QButtonGroup::idToggled, this, [changed](int, bool AChecked) {
        if (AChecked)
            changed();
    });
    connect(chkShowClientEmailsOnly, &QCheckBox::toggled, this, changed);
}

// FLoading silences the handlers while the controls are set. A stored mode that has no radio
// button leaves the current selection as it is.
void TfraEditOfficePolicies::Reload()
{
    FLoading = true;
    const TSQL_DatabaseSettings &settings = FDBC_Factory.DatabaseSettings();
    if (QAbstractButton *button = FModes->button(settings.GetUserAuthenticationMode()))
        button->setChecked(true);
    chkShowClientEmailsOnly->setChecked(settings.ShowClientEmailsOnly());
    FLoading = false;
}

bool TfraEditOfficePolicies::Save()
{
    // checkedId() is -1 when no radio is checked, and 0 is stored in that case. The mode is saved
    // as text, so an id of 2 becomes the string 2.
    const int mode = FModes->checkedId() < 0 ? 0 : FModes->checkedId();
    TSQL_DatabaseSettings &settings = FDBC_Factory.DatabaseSettings();
    settings.SetValue(kUserAuthenticationMode, Variant(QString::number(mode)), true);
    settings.SetValue(kShowClientEmailsOnly, Variant(chkShowClientEmailsOnly->isChecked()), true);
    FDBC_Factory.SaveDatabaseSettings();
    return true;
}

void TfraEditOfficePolicies::UpdateAllControls()
{
    const bool administrator = HasAdministratorPrivileges();
    FModeGroup->setEnabled(administrator);
    FEmailGroup->setEnabled(administrator);
}

TfraEditClientPortal::TfraEditClientPortal(QWidget *AParent) : QWidget(AParent), FDBC_Factory(AdminScreensFactory())
{
    setObjectName(QStringLiteral("fraEditClientPortal"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout();
    SwitchEnableClientPortal = NewSwitch(this, "SwitchEnableClientPortal", QString());
    top->addRow(QStringLiteral("Enable client portal:"), SwitchEnableClientPortal);
    layout->addLayout(top);

    lgClientPortalSettings = new QGroupBox(QStringLiteral("Client portal settings:"), this);
    auto *portal = new QFormLayout(lgClientPortalSettings);
    edtClientPortalURL = new QLineEdit(lgClientPortalSettings);
    edtClientPortalURL->setObjectName(QStringLiteral("edtClientPortalURL"));
    portal->addRow(QStringLiteral("Client portal URL:"), edtClientPortalURL);
    auto *folderRow = new QWidget(lgClientPortalSettings);
    auto *folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    edtClientPortalUploadCategory = new QLineEdit(folderRow);
    edtClientPortalUploadCategory->setObjectName(QStringLiteral("edtClientPortalUploadCategory"));
    // The edit only displays the folder path. The value that gets saved is FUploadCategoryID, so
    // typed text would have no effect on it; SelectFolder and Reload set both together.
    edtClientPortalUploadCategory->setReadOnly(true);
    btnSelectClientPortalUploadCategoryID = new QPushButton(QStringLiteral("..."), folderRow);
    btnSelectClientPortalUploadCategoryID->setObjectName(QStringLiteral("btnSelectClientPortalUploadCategoryID"));
    btnSelectClientPortalUploadCategoryID->setFixedWidth(32);
    folderLayout->addWidget(edtClientPortalUploadCategory, 1);
    folderLayout->addWidget(btnSelectClientPortalUploadCategoryID);
    portal->addRow(QStringLiteral("Upload folder:"), folderRow);
    layout->addWidget(lgClientPortalSettings);

    lgUploadEmailSettings = new QGroupBox(
        QStringLiteral("Send email notifications when a client uploads a new document at the portal:"), this);
    auto *upload = new QFormLayout(lgUploadEmailSettings);
    edtDefaultUploadEmailAddresses = new QLineEdit(lgUploadEmailSettings);
    edtDefaultUploadEmailAddresses->setObjectName(QStringLiteral("edtDefaultUploadEmailAddresses"));
    upload->addRow(QStringLiteral("Notify these recipient(s):"), edtDefaultUploadEmailAddresses);
    FRecipients = new QButtonGroup(this);
    rbUploadNotificationsDefaultOnly = NewRadio(lgUploadEmailSettings, FRecipients, ntDefaultOnly,
        "rbUploadNotificationsDefaultOnly", QStringLiteral("Send notifications to the default recipients only"));
    rbUploadNotificationsClientRepresentativeOnly
        = NewRadio(lgUploadEmailSettings, FRecipients, ntClientRepOnly, "rbUploadNotificationsClientRepresentativeOnly",
            QStringLiteral("Send notifications to the client representative or the default recipients if the client "
                           "representative is unknown"));
    rbUploadNotificationsClientRepresentativeAndDefaultRecipients = NewRadio(lgUploadEmailSettings, FRecipients, ntBoth,
        "rbUploadNotificationsClientRepresentativeAndDefaultRecipients",
        QStringLiteral("Send notifications to both client representative and default recipients"));
    for (QAbstractButton *button : FRecipients->buttons())
        upload->addRow(button);
    layout->addWidget(lgUploadEmailSettings);
    layout->addStretch(1);

    // The folder edit is included although it is read-only, because textChanged also fires on
    // setText. That is how a folder picked in SelectFolder is reported as a change.
    for (QLineEdit *edit : {edtClientPortalURL, edtClientPortalUploadCategory, edtDefaultUploadEmailAddresses})
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(FRecipients, &QButtonGroup::idToggled, this, [this](int, bool AChecked) {
        if (AChecked)
            Changed();
    });
    // The groups are updated first, so FOnModified finds the page in its new state. During a
    // Reload this still runs, and only the report in Changed is held back.
    connect(SwitchEnableClientPortal, &QCheckBox::toggled, this, [this] {
        UpdateAllControls();
        Changed();
    });
    connect(btnSelectClientPortalUploadCategoryID, &QPushButton::clicked, this, [this] { SelectFolder(); });
}

void TfraEditClientPortal::Changed()
{
    if (!FLoading && FOnModified)
        FOnModified();
}

// An id of 0 means no folder and gives an empty text without a lookup. For other ids the folder
// cache builds the path, using a backslash between spaces as separator.
QString TfraEditClientPortal::FolderPath(qint64 AFolderID) const
{
    if (AFolderID == 0)
        return QString();
    return FDBC_Factory.GetDBC<TDBC_DocumentFolders>()->GetFolderPath(AFolderID, QStringLiteral(" \\ "), 0);
}

void TfraEditClientPortal::Reload()
{
    FLoading = true;
    const TSQL_DatabaseSettings &settings = FDBC_Factory.DatabaseSettings();
    if (QAbstractButton *button = FRecipients->button(settings.GetClientPortalUploadNotification()))
        button->setChecked(true);
    edtDefaultUploadEmailAddresses->setText(settings.GetClientPortalUploadRecipients());
    edtClientPortalURL->setText(settings.GetClientPortalUrl());
    FUploadCategoryID = settings.GetClientPortalUploadCategoryID();
    edtClientPortalUploadCategory->setText(FolderPath(FUploadCategoryID));
    SwitchEnableClientPortal->setChecked(settings.GetClientPortalEnabled());
    // Needed even though the toggle handler makes the same call: toggled is emitted only when the
    // switch changes state, so loading an unchanged value would not refresh the enabled states.
    UpdateAllControls();
    FLoading = false;
}

void TfraEditClientPortal::SelectFolder()
{
    const TSelectDocumentFolderRoutine &routine = SelectDocumentFolderRoutine();
    if (!routine)
        return;
    // The routine works on a copy, so a cancelled selection leaves FUploadCategoryID alone.
    // Picking the current folder again counts as no change. A new folder reaches the database only
    // with Save.
    qint64 folder = FUploadCategoryID;
    if (!routine(QStringLiteral("You are selecting the folder for documents uploaded by clients on the client portal."),
            folder)
        || folder == FUploadCategoryID)
        return;
    FUploadCategoryID = folder;
    edtClientPortalUploadCategory->setText(FolderPath(folder));
}

// Returns false only if the recipient list is invalid and the user chooses Fix. That happens
// before a setting is touched, and the focus goes to the field in question. A valid list skips the
// question.
bool TfraEditClientPortal::Save()
{
    QString recipients;
    if (!IsValidEmailAddressListText(edtDefaultUploadEmailAddresses->text(), recipients)
        && ShowTwoButtonQuestion(QStringLiteral("Invalid recipients"),
               QStringLiteral("The email address list of upload notification recipients is invalid. Would you like to "
                              "fix it?"),
               QStringLiteral("Fix"), QStringLiteral("Go back to the editor"), QStringLiteral("Ignore"),
               QStringLiteral("Save this field as is"), 0, 1)
            == mrYes) {
        edtDefaultUploadEmailAddresses->setFocus();
        return false;
    }
    TSQL_DatabaseSettings &settings = FDBC_Factory.DatabaseSettings();
    const int recipient = FRecipients->checkedId() < 0 ? 0 : FRecipients->checkedId();
    // The values are written whether or not the portal is switched on, so turning it off does not
    // lose the URL, folder or recipients.
    settings.SetClientPortalUploadNotification(TClientPortalUploadNotificationRecipient(recipient));
    settings.SetClientPortalUploadCategoryID(FUploadCategoryID);
    settings.SetClientPortalUploadRecipients(recipients);
    settings.SetClientPortalUrl(edtClientPortalURL->text());
    settings.SetClientPortalEnabled(SwitchEnableClientPortal->isChecked());
    FDBC_Factory.SaveDatabaseSettings();
    // The edit takes over the text that was stored, which may differ from what was typed. Without
    // FLoading this would mark the page as modified again right after saving.
    FLoading = true;
    edtDefaultUploadEmailAddresses->setText(recipients);
    FLoading = false;
    return true;
}

// The switch needs administrator rights alone, so that a disabled portal can be turned on. The two
// groups also need the switch to be on: an administrator with the portal off can use the switch
// but neither group, and other users can use none of them.
void TfraEditClientPortal::UpdateAllControls()
{
    const bool administrator = HasAdministratorPrivileges();
    SwitchEnableClientPortal->setEnabled(administrator);
    const bool open = administrator && SwitchEnableClientPortal->isChecked();
    lgClientPortalSettings->setEnabled(open);
    lgUploadEmailSettings->setEnabled(open);
    // Makes the same test as SelectFolder, so the button is not offered without a routine behind
    // it. A routine installed later shows up at the next call of this method.
    btnSelectClientPortalUploadCategoryID->setEnabled(open && bool(SelectDocumentFolderRoutine()));
    btnSelectClientPortalUploadCategoryID->setToolTip(SelectDocumentFolderRoutine()
            ? QString()
            : QStringLiteral("“Select folder” is not available in this version of Brindlecove."));
}

} // namespace bcv
