/*
 * Builds and runs the window in which a user account is created, viewed or edited, and saves it. A
 * list on the left picks a page of a stacked widget, and FTabs ties each caption to its page.
 * SetUserID has to come before the load, because LoadUser and UpdateTabs branch on FUserID.
 * Loading fills the controls under FSettingControls; later edits mark the form as modified until
 * SaveData validates and writes them. The password and the secrets live in members, and their
 * fields show just a state text. ShowFormEditUser opens a fresh window after each "Save And New".
 */
#include "screens/admin/FormEditUser.h"

#include "app/FormEnterNewPassword.h"
#include "datacache/ClassPersonSalutation.h"
#include "datacache/DBC_Factory.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/UnitDataModule.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/VdcDlgMemoBox.h"
#include "gui/inputs/FormInputBox.h"
#include "gui/orglinks/ClassVDCG_Address.h"
#include "gui/orglinks/FrameUserLinkUsers.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/Ribbon.h"
#include "records/offices/ClassDBC_Offices.h"
#include "screens/admin/AdminCommandIcons.h"
#include "screens/admin/AdminScreensContext.h"
#include "screens/admin/FormSelectOffice.h"
#include "screens/clients/FrameUserActions.h"
#include "security/ClassDBC_Users.h"
#include "security/UnitPermissions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Each role is one bit, so a user's roles are the sum of the ticked values. Manager with User
// gives 2 + 1 = 3; adding Billing and Work time gives 3 + 16 + 32 = 51.
constexpr qint32 kRoleUser = 1;
constexpr qint32 kRoleManager = 2;
constexpr qint32 kRoleAdministrator = 4;
constexpr qint32 kRoleBilling = 16;
constexpr qint32 kRoleWorkTime = 32;

// Database versions that gate parts of the form. The first five are compared with "greater than",
// so the part appears from the next version on: 178 hides the work time role and 179 shows it.
// kOfficesVersion is compared with "less than", so version 71 itself is enough.
constexpr int kWorkTimeRoleVersion = 178;
constexpr int kSubordinatesVersion = 171;
constexpr int kDocuSignVersion = 188;
constexpr int kRightSignatureVersion = 192;
constexpr int kHistoryVersion = 195;
constexpr int kOfficesVersion = 71;

// The captions are more than labels: the list items carry them as text, and FTabs is searched by
// them. They must therefore stay distinct, and a caption has to be the same in both places.
const QString TabAccount = QStringLiteral("Account info");
const QString TabContact = QStringLiteral("Contact info");
const QString TabRoles = QStringLiteral("Roles");
const QString TabSubordinates = QStringLiteral("Superiors and Subordinates");
const QString TabDocuSign = QStringLiteral("DocuSign Integration");
const QString TabRightSignature = QStringLiteral("RightSignature Integration");
const QString TabHistory = QStringLiteral("History");

QLineEdit *NewEdit(QWidget *AParent, const char *AName)
{
    auto *edit = new QLineEdit(AParent);
    edit->setObjectName(QLatin1String(AName));
    return edit;
}

// Makes a combo that offers a list but accepts free text, so a stored value outside the list can
// still be shown.
QComboBox *NewTextCombo(QWidget *AParent, const char *AName, const QStringList &AItems)
{
    auto *combo = new QComboBox(AParent);
    combo->setObjectName(QLatin1String(AName));
    combo->setEditable(true);
    combo->addItems(AItems);
    // Adding items to an empty combo selects the first one. Without this reset a new user would
    // start with the first suffix or state already filled in.
    combo->setCurrentIndex(-1);
    return combo;
}

QCheckBox *NewCheck(QWidget *AParent, const char *AName, const QString &ACaption, const QString &AHint = QString())
{
    auto *check = new QCheckBox(ACaption, AParent);
    check->setObjectName(QLatin1String(AName));
    check->setToolTip(AHint);
    return check;
}

// The state text stands for the check state: "No" for off, "Yes" for on. The switch is handled
// through QCheckBox signals and isChecked in the rest of the form.
TToggleSwitch *NewToggle(QWidget *AParent, const char *AName)
{
    auto *toggle = new TToggleSwitch(QString(), AParent);
    toggle->setObjectName(QLatin1String(AName));
    toggle->SetStateIndicator(TToggleSwitch::sikText, QStringLiteral("No"), QStringLiteral("Yes"));
    return toggle;
}

QPushButton *NewButton(QWidget *AParent, const char *AName, const QString &AHint = QString())
{
    auto *button = new QPushButton(QStringLiteral("..."), AParent);
    button->setObjectName(QLatin1String(AName));
    button->setToolTip(AHint);
    button->setFixedWidth(32);
    return button;
}

// Puts a field and its button side by side as one form row. The stretch of 1 gives the field the
// width that the button leaves free.
QWidget *Row(QWidget *AParent, QWidget *AField, QWidget *AButton)
{
    auto *row = new QWidget(AParent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AField, 1);
    layout->addWidget(AButton);
    return row;
}

QStringList SuffixTexts()
{
    QStringList texts;
    for (const char *text : PersonSuffixTexts.Texts)
        texts << QString::fromUtf8(text);
    return texts;
}

/// A key pressed in a read-only credential field opens its input box.
class TKeyOpensButton : public QObject
{
public:
    // The field is the filter's parent, so the filter is deleted with it and needs no other owner.
    TKeyOpensButton(QLineEdit *AField, QPushButton *AButton) : QObject(AField), FButton(AButton)
    {
        AField->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        // Tab and Shift+Tab go on to the field, or the keyboard user could not leave it.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        if (FButton->isEnabled())
            FButton->click();
        // The key is consumed even when the button is disabled and nothing was clicked, so the
        // read-only field does not see it.
        return true;
    }

private:
    QPushButton *FButton;
};

} // namespace

// Builds the pages, the embedded frames and the ribbon, then sets a neutral state without a user.
// The caller goes on with SetUserID, InitializeForm and Reload.
TfrmEditUser::TfrmEditUser(QWidget *AParent) : TfrmBarManagerModalBase(AParent), FDBC_Factory(AdminScreensFactory())
{
    FLayoutBarManagerPath = QStringLiteral("TfrmEditUser.BarManager");
    setWindowTitle(QStringLiteral("Edit User"));
    SetHelpContext(205);
    HideReloadButton();

    auto *layout = new QHBoxLayout(ContentPanel());
    layout->setContentsMargins(4, 4, 4, 4);
    tvUser = new QTreeWidget(ContentPanel());
    tvUser->setObjectName(QStringLiteral("tvUser"));
    tvUser->setHeaderHidden(true);
    tvUser->setRootIsDecorated(false);
    tvUser->setFixedWidth(200);
    pcUser = new QStackedWidget(ContentPanel());
    pcUser->setObjectName(QStringLiteral("pcUser"));
    layout->addWidget(tvUser);
    layout->addWidget(pcUser, 1);
    // Turns a selection in the list into a page change by looking up the caption in FTabs. The
    // current item can be null, for instance when the list is emptied, and then the page stays as
    // it is.
    connect(tvUser, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *AItem) {
        if (!AItem)
            return;
        for (const auto &tab : FTabs)
            if (tab.first == AItem->text(0))
                pcUser->setCurrentWidget(tab.second);
        FireUpdateAllControls();
    });

    BuildAccountTab(AddTab(TabAccount));
    BuildContactTab(AddTab(TabContact));
    BuildRolesTab(AddTab(TabRoles));

    QWidget *subordinates = AddTab(TabSubordinates);
    auto *subordinatesLayout = new QVBoxLayout(subordinates);
    auto *subordinatesPanel = new QFrame(subordinates);
    subordinatesLayout->addWidget(subordinatesPanel);
    fraSubordinatesRelationships = new TfraUserLinkUsers(subordinates, &FDBC_Factory);
    fraSubordinatesRelationships->setObjectName(QStringLiteral("fraSubordinatesRelationships"));
    fraSubordinatesRelationships->SetGridPath(QStringLiteral("TfrmEditUser.fraSubordinatesRelationships"));
    // The frame asks the form through this callback whether it is ready, since it has no other
    // knowledge of the form's state.
    fraSubordinatesRelationships->SetFrameOwnerReady([this] { return IsFormReady(); });
    fraSubordinatesRelationships->CreateInfoPanel(this, subordinatesPanel, QStringLiteral("user"));
    subordinatesLayout->addWidget(fraSubordinatesRelationships, 1);

    BuildDocuSignTab(AddTab(TabDocuSign));
    BuildRightSignatureTab(AddTab(TabRightSignature));

    QWidget *history = AddTab(TabHistory);
    auto *historyLayout = new QVBoxLayout(history);
    auto *historyPanel = new QFrame(history);
    historyLayout->addWidget(historyPanel);
    fraHistory = new TfraUserActions(FDBC_Factory, history);
    fraHistory->setObjectName(QStringLiteral("fraHistory"));
    fraHistory->SetGridPath(QStringLiteral("TfrmEditUser.fraHistory"));
    fraHistory->SetFrameOwnerReady([this] { return IsFormReady(); });
    // Fixes the history to entries about users; SetUserID adds which user once the ID is known.
    fraHistory->SetFilterValue_PrimaryEntityType(taeUser, TBarMenuFilterView::fceNo);
    fraHistory->CreateInfoPanel(history, historyPanel);
    historyLayout->addWidget(fraHistory, 1);

    // The ribbon: the three save commands.
    TBarManager *bars = BarManager();
    TBar *barUserActions = bars->AddBar(QStringLiteral("User Actions"), QStringLiteral("barUserActions"));
    barUserActions->SetLargeItems(true);
    // Makes one save command: action, large button and the view between them. AAction is a
    // reference to the member pointer, which is filled here. The captured locals are used during
    // construction only, while the handler is moved into the view.
    const auto command
        = [&](TAction *&AAction, const char *AName, const char *ACaption, int AImage, std::function<void()> AExecute) {
              AAction = new TAction(this);
              AAction->setObjectName(QLatin1String(AName));
              AAction->SetCaption(QLatin1String(ACaption));
              auto *button = new TBarLargeButton(bars);
              // Swaps the three-letter prefix of the action's name: "actUsersSave" gives
              // "barlbUsersSave".
              button->setObjectName(QStringLiteral("barlb") + QLatin1String(AName).mid(3));
              button->SetCaption(QLatin1String(ACaption));
              SetAdminCommandIcon(button, TAdminCommand::Save);
              barUserActions->ItemLinks().Add(button);
              // Unlike the office editor, saving is offered only after a change, for a new user
              // too, and not while a load is running.
              TVdcActionView::Link(&ActionManager(), AAction, {button})
                  .SetActionInfo(QLatin1String(ACaption))
                  .SetActionSmallImageIndex(AImage)
                  .SetActionLargeImageIndex(AImage)
                  .AddOnEnable([this] { return IsFormModified() && !IsLoading(); })
                  .SetOnExecute(std::move(AExecute));
          };
    command(actUsersSave, "actUsersSave", "Save", 7, [this] { Save(); });
    command(actUsersSaveAndNew, "actUsersSaveAndNew", "Save And New", 8, [this] { SaveAndNew(); });
    command(actUsersSaveAndClose, "actUsersSaveAndClose", "Save And Close", 9, [this] { SaveAndClose(); });
    RibbonTab()->InsertGroup(0, barUserActions);

    FContactInfoPanel->SetTextAndGlyph(
        QStringLiteral("You are viewing the contact info and the address info."), TInfoPanel::gtInfo);
    FRolesInfoPanel->SetTextAndGlyph(
        QStringLiteral("You are viewing the user's roles and additional settings."), TInfoPanel::gtInfo);

    // Has to come after the pages are built, because it walks their controls, and before
    // SetUserID, which chooses between "View User" and "Edit User" by FReadOnly.
    if (!HasAdministratorPrivileges())
        SetReadOnlyMode();

    // Standard behaviour: the password field is no tab stop; the role boxes wait for a login.
    edtDetailPassword->setFocusPolicy(Qt::ClickFocus);
    btnDetailPassword->setEnabled(false);
    SetRolesEnabled(false);
    chkRolesWorkTimeUser->setVisible(FDBC_Factory.TablesVersionDB() > kWorkTimeRoleVersion);
    chkAdvancedSubscribeNotifications->setChecked(true);
    // Gives the password field its state text from the start. ShowFormEditUser replaces the empty
    // value for a new user.
    SetPassword(QString());
    resize(1000, 700);
}

// Ends the three info panels while the form and the frames they were built on still exist; the
// frames are child widgets and go in the base destructor.
TfrmEditUser::~TfrmEditUser()
{
    FDetailInfoPanel.reset();
    FContactInfoPanel.reset();
    FRolesInfoPanel.reset();
}

// Adds an empty page and registers it in FTabs. The order of the calls is the order in the list,
// but the list item itself is made by UpdateTabs, which decides whether the tab is shown.
QWidget *TfrmEditUser::AddTab(const QString &ACaption)
{
    auto *page = new QWidget(pcUser);
    // The object name is the caption without its spaces: "Account info" becomes "tsAccountinfo".
    // Changing a caption therefore changes this name as well.
    page->setObjectName(QStringLiteral("ts") + QString(ACaption).remove(QLatin1Char(' ')));
    pcUser->addWidget(page);
    FTabs.append({ACaption, page});
    return page;
}

// Lays out the personal and login fields and connects them. Most go straight to AllChange; email
// and login have handlers of their own, because a change there can also affect the login text, the
// roles and the password button.
void TfrmEditUser::BuildAccountTab(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    lgDetailDescription = new QFrame(APage);
    layout->addWidget(lgDetailDescription);
    FDetailInfoPanel = std::make_unique<TInfoPanel>(this, lgDetailDescription);

    auto *info = new QGroupBox(QStringLiteral("User information:"), APage);
    auto *form = new QFormLayout(info);
    edtDetailFirstName = NewEdit(info, "edtDetailFirstName");
    edtDetailLastName = NewEdit(info, "edtDetailLastName");
    cbxDetailSuffix = NewTextCombo(info, "cbxDetailSuffix", SuffixTexts());
    edtDetailTitle = NewEdit(info, "edtDetailTitle");
    edtDetailEmail = NewEdit(info, "edtDetailEmail");
    form->addRow(QStringLiteral("First name:"), edtDetailFirstName);
    form->addRow(QStringLiteral("Last name:"), edtDetailLastName);
    form->addRow(QStringLiteral("Suffix:"), cbxDetailSuffix);
    form->addRow(QStringLiteral("Title:"), edtDetailTitle);
    form->addRow(QStringLiteral("Email address (for delivery of notifications):"), edtDetailEmail);
    layout->addWidget(info);

    auto *account = new QGroupBox(QStringLiteral("Account information:"), APage);
    auto *accountForm = new QFormLayout(account);
    edtDetailLogin = NewEdit(account, "edtDetailLogin");
    btnDetailLogin = NewButton(account, "btnDetailLogin", QStringLiteral("Input a custom account login value"));
    lblDetailLogin = new QLabel(QStringLiteral("Login:"), account);
    accountForm->addRow(lblDetailLogin, Row(account, edtDetailLogin, btnDetailLogin));
    edtDetailPassword = NewEdit(account, "edtDetailPassword");
    // The field holds a state text and not the password, so typing into it must not be possible.
    // SetPassword changes it together with FPassword.
    edtDetailPassword->setReadOnly(true);
    btnDetailPassword = NewButton(account, "btnDetailPassword", QStringLiteral("Enter new password"));
    accountForm->addRow(QStringLiteral("Password:"), Row(account, edtDetailPassword, btnDetailPassword));
    tglDetailStatusEnabled = NewToggle(account, "tglDetailStatusEnabled");
    tglDetailStatusHidden = NewToggle(account, "tglDetailStatusHidden");
    accountForm->addRow(QStringLiteral("Enable user to login into the system:"), tglDetailStatusEnabled);
    accountForm->addRow(QStringLiteral("Hide user from filters and selection controls:"), tglDetailStatusHidden);
    layout->addWidget(account);
    layout->addStretch(1);

    for (QLineEdit *edit : {edtDetailFirstName, edtDetailLastName, edtDetailTitle})
        connect(edit, &QLineEdit::textChanged, this, [this] { AllChange(); });
    connect(cbxDetailSuffix, &QComboBox::currentTextChanged, this, [this] { AllChange(); });
    // Goes to its own handler, which may copy the address into the login field.
    connect(edtDetailEmail, &QLineEdit::textChanged, this, [this] { edtDetailEmailChange(); });
    connect(edtDetailLogin, &QLineEdit::textChanged, this, [this] { edtDetailLoginChange(); });
    connect(btnDetailLogin, &QPushButton::clicked, this, [this] { btnDetailLoginClick(); });
    connect(btnDetailPassword, &QPushButton::clicked, this, [this] { btnDetailPasswordClick(); });
    for (TToggleSwitch *toggle : {tglDetailStatusEnabled, tglDetailStatusHidden})
        connect(toggle, &QCheckBox::toggled, this, [this] { AllChange(); });
}

void TfrmEditUser::BuildContactTab(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    lgContactDescription = new QFrame(APage);
    layout->addWidget(lgContactDescription);
    FContactInfoPanel = std::make_unique<TInfoPanel>(this, lgContactDescription);
    auto *group = new QGroupBox(APage);
    auto *form = new QFormLayout(group);
    edtContactPhoneCell = NewEdit(group, "edtContactPhoneCell");
    edtContactPhoneWork = NewEdit(group, "edtContactPhoneWork");
    edtContactPhoneHome = NewEdit(group, "edtContactPhoneHome");
    edtContactPhoneOther = NewEdit(group, "edtContactPhoneOther");
    edtContactPhoneFax = NewEdit(group, "edtContactPhoneFax");
    edtContactAddressLine1 = NewEdit(group, "edtContactAddressLine1");
    edtContactAddressLine2 = NewEdit(group, "edtContactAddressLine2");
    edtContactAddressLine3 = NewEdit(group, "edtContactAddressLine3");
    edtContactAddressCity = NewEdit(group, "edtContactAddressCity");
    cbxContactAddressState = NewTextCombo(group, "cbxContactAddressState", AddressStateCodes());
    edtContactAddressZIP = NewEdit(group, "edtContactAddressZIP");
    cbxContactAddressCountry = NewTextCombo(group, "cbxContactAddressCountry", AddressCountryNames());
    // Not editable, unlike the state and country combos: an office has to be one of the list, and
    // its ID is kept as the item's data. FillOffices supplies the items.
    cbxContactOffice = new QComboBox(group);
    cbxContactOffice->setObjectName(QStringLiteral("cbxContactOffice"));
    btnContactOffice = NewButton(group, "btnContactOffice");
    form->addRow(QStringLiteral("Cell phone:"), edtContactPhoneCell);
    form->addRow(QStringLiteral("Work phone:"), edtContactPhoneWork);
    form->addRow(QStringLiteral("Home phone:"), edtContactPhoneHome);
    form->addRow(QStringLiteral("Other phone:"), edtContactPhoneOther);
    form->addRow(QStringLiteral("Fax:"), edtContactPhoneFax);
    form->addRow(QStringLiteral("Address line 1:"), edtContactAddressLine1);
    form->addRow(QStringLiteral("Address line 2:"), edtContactAddressLine2);
    form->addRow(QStringLiteral("Address line 3:"), edtContactAddressLine3);
    form->addRow(QStringLiteral("City:"), edtContactAddressCity);
    form->addRow(QStringLiteral("State:"), cbxContactAddressState);
    form->addRow(QStringLiteral("ZIP:"), edtContactAddressZIP);
    form->addRow(QStringLiteral("Country:"), cbxContactAddressCountry);
    form->addRow(QStringLiteral("User is assigned to office:"), Row(group, cbxContactOffice, btnContactOffice));
    layout->addWidget(group);
    layout->addStretch(1);
    for (QLineEdit *edit : {edtContactPhoneCell, edtContactPhoneWork, edtContactPhoneHome, edtContactPhoneOther,
             edtContactPhoneFax, edtContactAddressLine1, edtContactAddressLine2, edtContactAddressLine3,
             edtContactAddressCity, edtContactAddressZIP})
        connect(edit, &QLineEdit::textChanged, this, [this] { AllChange(); });
    for (QComboBox *combo : {cbxContactAddressState, cbxContactAddressCountry})
        connect(combo, &QComboBox::currentTextChanged, this, [this] { AllChange(); });
    connect(cbxContactOffice, &QComboBox::currentIndexChanged, this, [this] { AllChange(); });
    connect(btnContactOffice, &QPushButton::clicked, this, [this] { btnContactOfficeClick(); });
}

// Lays out the role boxes and the advanced options. The options just mark the form as modified;
// the role boxes also pull in the roles they imply.
void TfrmEditUser::BuildRolesTab(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    lgRolesDescription = new QFrame(APage);
    layout->addWidget(lgRolesDescription);
    FRolesInfoPanel = std::make_unique<TInfoPanel>(this, lgRolesDescription);
    grpRoles = new QGroupBox(QStringLiteral("User roles"), APage);
    grpRoles->setObjectName(QStringLiteral("grpRoles"));
    auto *roles = new QVBoxLayout(grpRoles);
    chkRolesAdministrator = NewCheck(grpRoles, "chkRolesAdministrator", QStringLiteral("Administrator"));
    chkRolesManager = NewCheck(grpRoles, "chkRolesManager", QStringLiteral("Manager"),
        QStringLiteral("Managers organize, assign, review, and monitor execution of various tasks and projects across "
                       "many users. "));
    chkRolesUser = NewCheck(grpRoles, "chkRolesUser", QStringLiteral("User"),
        QStringLiteral("Users can complete only their own project and tasks, and can only view in read-only mode "
                       "other user's projects or tasks."));
    chkRolesBilling = NewCheck(grpRoles, "chkRolesBilling", QStringLiteral("Billing"),
        QStringLiteral("This is an additional permission which allows to work with Billing/Invoicing module and can "
                       "be combined with any role described above."));
    chkRolesWorkTimeUser = NewCheck(grpRoles, "chkRolesWorkTimeUser", QStringLiteral("Work time"),
        QStringLiteral("This is an additional permission which allows users to add/edit/delete only their own work "
                       "time."));
    for (QCheckBox *check :
        {chkRolesAdministrator, chkRolesManager, chkRolesUser, chkRolesBilling, chkRolesWorkTimeUser})
        roles->addWidget(check);
    layout->addWidget(grpRoles);

    grpAdvanced = new QGroupBox(QStringLiteral("Advanced options"), APage);
    grpAdvanced->setObjectName(QStringLiteral("grpAdvanced"));
    auto *advanced = new QVBoxLayout(grpAdvanced);
    chkAdvancedPublicAccount = NewCheck(grpAdvanced, "chkAdvancedPublicAccount",
        QStringLiteral("Allow other users to complete and reassign this user's projects and tasks"));
    chkAdvancedDisableProjectsTasksCompletion = NewCheck(grpAdvanced, "chkAdvancedDisableProjectsTasksCompletion",
        QStringLiteral("Prohibit this user to complete any projects and tasks"));
    chkAdvancedSubscribeNotifications = NewCheck(grpAdvanced, "chkAdvancedSubscribeNotifications",
        QStringLiteral("Subscribe this user to automatic projects and tasks email notifications"),
        QStringLiteral("Administrators and Managers will receive all notifications; Users will only be notified about "
                       "their own tasks and projects"));
    for (QCheckBox *check :
        {chkAdvancedPublicAccount, chkAdvancedDisableProjectsTasksCompletion, chkAdvancedSubscribeNotifications}) {
        advanced->addWidget(check);
        connect(check, &QCheckBox::toggled, this, [this] { AllChange(); });
    }
    layout->addWidget(grpAdvanced);
    layout->addStretch(1);

    for (QCheckBox *check :
        {chkRolesAdministrator, chkRolesManager, chkRolesUser, chkRolesBilling, chkRolesWorkTimeUser})
        connect(check, &QCheckBox::toggled, this, [this] {
            // ApplyRoleDependencies ticks further boxes, which lands here again for each one. It
            // raises the flag meanwhile, so the nested calls end here and the change is handled
            // once.
            if (FSettingControls)
                return;
            ApplyRoleDependencies();
            AllChange();
        });
}

// Lays out the DocuSign fields. Their texts are changed through input boxes opened by the buttons;
// BuildRightSignatureTab later makes the fields read-only.
void TfrmEditUser::BuildDocuSignTab(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    auto *group = new QGroupBox(QStringLiteral("DocuSign user account information"), APage);
    auto *form = new QFormLayout(group);
    edtDocuSignIntegratorKey = NewEdit(group, "edtDocuSignIntegratorKey");
    btnDocuSignIntegratorKey = NewButton(group, "btnDocuSignIntegratorKey");
    chkEnableDocusign = NewToggle(group, "chkEnableDocusign");
    edtDocuSignUserGuid = NewEdit(group, "edtDocuSignUserGuid");
    btnDocuSignUserGuid = NewButton(group, "btnDocuSignUserGuid");
    edtDocuSignPrivateKey = NewEdit(group, "edtDocuSignPrivateKey");
    btnDocuSignPrivateKey = NewButton(group, "btnDocuSignPrivateKey");
    form->addRow(QStringLiteral("Integrator Key:"), Row(group, edtDocuSignIntegratorKey, btnDocuSignIntegratorKey));
    form->addRow(QStringLiteral("Enable DocuSign for this user:"), chkEnableDocusign);
    form->addRow(QStringLiteral("DocuSign User GUID:"), Row(group, edtDocuSignUserGuid, btnDocuSignUserGuid));
    form->addRow(
        QStringLiteral("DocuSign User Private Key:"), Row(group, edtDocuSignPrivateKey, btnDocuSignPrivateKey));
    layout->addWidget(group);
    layout->addStretch(1);
    connect(chkEnableDocusign, &QCheckBox::toggled, this, [this] { AllChange(); });
    // The integrator key is not treated as a secret: the field shows it, the input box starts with
    // it, and SaveData reads it back from the field. The null pointer tells AskCredential so.
    connect(btnDocuSignIntegratorKey, &QPushButton::clicked, this, [this] {
        AskCredential(edtDocuSignIntegratorKey, QStringLiteral("DocuSign Integrator Key"),
            QStringLiteral("Enter the integrator key:"), false, false, nullptr);
    });
    connect(btnDocuSignUserGuid, &QPushButton::clicked, this, [this] {
        AskCredential(edtDocuSignUserGuid, QStringLiteral("DocuSign User Guid"), QStringLiteral("Enter the user GUID:"),
            false, false, nullptr);
    });
    // A secret goes into the member given last, and the field gets just the state text. The first
    // flag asks for a memo box, which allows several lines.
    connect(btnDocuSignPrivateKey, &QPushButton::clicked, this, [this] {
        AskCredential(edtDocuSignPrivateKey, QStringLiteral("DocuSign User Private Key"),
            QStringLiteral("Enter the user private key:"), true, true, &FDocuSignPrivateKey);
    });
}

// Lays out the RightSignature fields and, at the end, prepares the credential fields of both
// services.
void TfrmEditUser::BuildRightSignatureTab(QWidget *APage)
{
    auto *layout = new QVBoxLayout(APage);
    auto *group = new QGroupBox(QStringLiteral("RightSignature user account information"), APage);
    auto *form = new QFormLayout(group);
    edtRightSignatureClientID = NewEdit(group, "edtRightSignatureClientID");
    btnRightSignatureClientID = NewButton(group, "btnRightSignatureClientID");
    chkEnableRightSignature = NewToggle(group, "chkEnableRightSignature");
    edtRightSignatureClientSecret = NewEdit(group, "edtRightSignatureClientSecret");
    btnRightSignatureClientSecret = NewButton(group, "btnRightSignatureClientSecret");
    edtRightSignaturePrivateApiToken = NewEdit(group, "edtRightSignaturePrivateApiToken");
    btnRightSignaturePrivateApiToken = NewButton(group, "btnRightSignaturePrivateApiToken");
    form->addRow(QStringLiteral("Client ID:"), Row(group, edtRightSignatureClientID, btnRightSignatureClientID));
    form->addRow(QStringLiteral("Enable RightSignature for this user:"), chkEnableRightSignature);
    form->addRow(QStringLiteral("RightSignature Client Secret:"),
        Row(group, edtRightSignatureClientSecret, btnRightSignatureClientSecret));
    form->addRow(QStringLiteral("RightSignature Private Api Token:"),
        Row(group, edtRightSignaturePrivateApiToken, btnRightSignaturePrivateApiToken));
    layout->addWidget(group);
    layout->addStretch(1);
    connect(chkEnableRightSignature, &QCheckBox::toggled, this, [this] { AllChange(); });
    connect(btnRightSignatureClientID, &QPushButton::clicked, this, [this] {
        AskCredential(edtRightSignatureClientID, QStringLiteral("RightSignature Client ID"),
            QStringLiteral("Enter the client ID:"), false, false, nullptr);
    });
    connect(btnRightSignatureClientSecret, &QPushButton::clicked, this, [this] {
        AskCredential(edtRightSignatureClientSecret, QStringLiteral("RightSignature Client Secret"),
            QStringLiteral("Enter the client secret:"), false, true, &FRightSignatureClientSecret);
    });
    connect(btnRightSignaturePrivateApiToken, &QPushButton::clicked, this, [this] {
        AskCredential(edtRightSignaturePrivateApiToken, QStringLiteral("RightSignature Private API Token"),
            QStringLiteral("Enter the private API token:"), true, true, &FRightSignaturePrivateApiToken);
    });
    // Uses the DocuSign fields and buttons too, so BuildDocuSignTab has to run first; the
    // constructor calls the two in that order.
    for (const auto &[field, button] : {std::pair {edtDocuSignIntegratorKey, btnDocuSignIntegratorKey},
             std::pair {edtDocuSignUserGuid, btnDocuSignUserGuid},
             std::pair {edtDocuSignPrivateKey, btnDocuSignPrivateKey},
             std::pair {edtRightSignatureClientID, btnRightSignatureClientID},
             std::pair {edtRightSignatureClientSecret, btnRightSignatureClientSecret},
             std::pair {edtRightSignaturePrivateApiToken, btnRightSignaturePrivateApiToken}}) {
        field->setReadOnly(true);
        // No pointer is kept, because the object attaches itself to the field and is deleted with
        // it.
        new TKeyOpensButton(field, button);
    }
}

// Tells whether a secret is stored without revealing any of it; an empty string counts as not set.
QString TfrmEditUser::SecretStateText(const QString &AValue)
{
    return AValue.isEmpty() ? QStringLiteral("Value is EMPTY") : QStringLiteral("Value is SET");
}

// Common path of the credential buttons. AMemo chooses the multi-line box, ASecret makes the box
// start empty, and ASecretValue, when given, receives the value in place of the field. Read-only
// mode is checked here because the credential buttons themselves stay enabled.
void TfrmEditUser::AskCredential(
    QLineEdit *AField, const QString &ACaption, const QString &APrompt, bool AMemo, bool ASecret, QString *ASecretValue)
{
    if (FReadOnly)
        return;
    // A secret's box opens empty: the stored value is never put on the screen.
    QString value = ASecret ? QString() : AField->text();
    const bool ok = AMemo ? QueryMemoText(ACaption, APrompt, value) : QueryInputText(ACaption, APrompt, value, ASecret);
    if (!ok)
        return;
    value = value.trimmed();
    // SaveData takes secrets from the members, so the member has to be set along with the text. An
    // empty value accepted by the box is stored like any other, and the field then reads "Value is
    // EMPTY".
    if (ASecretValue) {
        *ASecretValue = value;
        AField->setText(SecretStateText(value));
        AllChange();
    } else {
        AField->setText(value);
        AllChange();
    }
}

// Switches the form to another user: 0 for a new one, otherwise a stored one. It passes the ID to
// both frames and resets tabs, title and icon, but loads no fields. SaveData calls it again after
// an insert, which turns the window into an editor of the stored user.
void TfrmEditUser::SetUserID(qint64 AUserID)
{
    FUserID = AUserID;
    fraSubordinatesRelationships->SetUserID(AUserID);
    fraHistory->SetFilterValue_PrimaryEntityID(AUserID, TBarMenuFilterView::fceNo);
    // Reads FUserID, so it has to follow the assignment above.
    UpdateTabs();
    ShowTab(TabAccount);
    if (AUserID == 0) {
        setWindowTitle(QStringLiteral("Create New User"));
        setWindowIcon(DM() ? DM()->ilToolbarsSmall.GetIcon(150) : QIcon());
    } else if (FReadOnly) {
        setWindowTitle(QStringLiteral("View User #") + QString::number(AUserID));
        setWindowIcon(DM() ? DM()->ilToolbarsSmall.GetIcon(153) : QIcon());
    } else {
        setWindowTitle(QStringLiteral("Edit User #") + QString::number(AUserID));
        setWindowIcon(DM() ? DM()->ilToolbarsSmall.GetIcon(152) : QIcon());
    }
}

// Rebuilds the list from FTabs and leaves out tabs that do not apply. Account, contact and roles
// are always listed; the others need a stored user and a new enough database. DocuSign, for
// example, appears for an existing user from version 189 on.
void TfrmEditUser::UpdateTabs()
{
    const int version = FDBC_Factory.TablesVersionDB();
    const bool existing = FUserID > 0;
    const QString current = CurrentTab();
    // Clearing and refilling the list would fire currentItemChanged and switch pages midway. The
    // blocker lasts until the method returns, so it also covers the ShowTab call at the end.
    QSignalBlocker block(tvUser);
    tvUser->clear();
    for (const auto &tab : FTabs) {
        bool shown = true;
        if (tab.first == TabSubordinates)
            shown = existing && version > kSubordinatesVersion;
        else if (tab.first == TabDocuSign)
            shown = existing && version > kDocuSignVersion;
        else if (tab.first == TabRightSignature)
            shown = existing && version > kRightSignatureVersion;
        else if (tab.first == TabHistory)
            shown = existing && version > kHistoryVersion;
        if (shown)
            new QTreeWidgetItem(tvUser, QStringList {tab.first});
    }
    // Selects the same tab again after the rebuild. On the first call, too, the stack already has
    // a current page.
    if (!current.isEmpty())
        ShowTab(current);
}

QString TfrmEditUser::CurrentTab() const
{
    for (const auto &tab : FTabs)
        if (tab.second == pcUser->currentWidget())
            return tab.first;
    return QString();
}

// Selects the list item and sets the page directly. The second step is not redundant: UpdateTabs
// calls this with the list's signals blocked, so the selection alone would not change the page.
void TfrmEditUser::ShowTab(const QString &ACaption)
{
    const QList<QTreeWidgetItem *> items = tvUser->findItems(ACaption, Qt::MatchExactly);
    if (!items.isEmpty())
        tvUser->setCurrentItem(items.first());
    for (const auto &tab : FTabs)
        if (tab.first == ACaption)
            pcUser->setCurrentWidget(tab.second);
}

// Keeps the value exactly as given, already encrypted, and shows only whether there is one. It
// does not mark the form as modified; a caller acting for the user has to do that.
void TfrmEditUser::SetPassword(const QString &AEncryptedPassword)
{
    FPassword = AEncryptedPassword;
    edtDetailPassword->setText(
        FPassword.isEmpty() ? QStringLiteral("Password is EMPTY") : QStringLiteral("Password is SET"));
}

// Adds up the bits of the ticked boxes, including boxes that are disabled or hidden.
// Administrator, Manager and User together give 4 + 2 + 1 = 7.
qint32 TfrmEditUser::GetRoleMask() const
{
    qint32 mask = 0;
    if (chkRolesAdministrator->isChecked())
        mask |= kRoleAdministrator;
    if (chkRolesManager->isChecked())
        mask |= kRoleManager;
    if (chkRolesUser->isChecked())
        mask |= kRoleUser;
    if (chkRolesBilling->isChecked())
        mask |= kRoleBilling;
    if (chkRolesWorkTimeUser->isChecked())
        mask |= kRoleWorkTime;
    return mask;
}

// Ticks each box by its own bit and applies no dependencies. It leaves FSettingControls lowered,
// so a caller that is still filling controls has to raise it again afterwards.
void TfrmEditUser::SetRoleMask(qint32 AMask)
{
    FSettingControls = true;
    chkRolesAdministrator->setChecked(AMask & kRoleAdministrator);
    chkRolesManager->setChecked(AMask & kRoleManager);
    chkRolesUser->setChecked(AMask & kRoleUser);
    chkRolesBilling->setChecked(AMask & kRoleBilling);
    chkRolesWorkTimeUser->setChecked(AMask & kRoleWorkTime);
    FSettingControls = false;
}

// Enabling goes through ApplyRoleDependencies, which switches off again those boxes whose role
// follows from another one. Disabling needs no such step.
void TfrmEditUser::SetRolesEnabled(bool AEnabled)
{
    for (QCheckBox *check :
        {chkRolesAdministrator, chkRolesManager, chkRolesUser, chkRolesBilling, chkRolesWorkTimeUser})
        check->setEnabled(AEnabled);
    if (AEnabled)
        ApplyRoleDependencies();
}

// Administrator implies Manager, Manager implies User, and Billing implies Work time. The checks
// run from the top of that chain, so one pass is enough: Administrator alone (4) becomes 7. Roles
// are added but not taken away; unticking Administrator afterwards leaves Manager and User, 3.
void TfrmEditUser::ApplyRoleDependencies()
{
    FSettingControls = true;
    if (chkRolesAdministrator->isChecked())
        chkRolesManager->setChecked(true);
    if (chkRolesManager->isChecked())
        chkRolesUser->setChecked(true);
    if (chkRolesBilling->isChecked())
        chkRolesWorkTimeUser->setChecked(true);
    FSettingControls = false;
    // The ticks above apply in any case, but without a login or in read-only mode the boxes must
    // not be enabled.
    if (FReadOnly || FLogin.isEmpty())
        return;
    for (QCheckBox *check : {chkRolesAdministrator, chkRolesBilling})
        check->setEnabled(true);
    // An implied role cannot be unticked while the implying one is set. With Manager ticked and
    // Administrator not, Manager stays open and User is locked.
    chkRolesManager->setEnabled(!chkRolesAdministrator->isChecked());
    chkRolesUser->setEnabled(!chkRolesAdministrator->isChecked() && !chkRolesManager->isChecked());
    chkRolesWorkTimeUser->setEnabled(!chkRolesBilling->isChecked());
}

// Tells whether the login follows the email: for a new user, and for a stored one whose account is
// blank. It looks at the cached record and not at the login field, so typing a login does not
// change the answer. A user missing from the cache gives false.
bool TfrmEditUser::IsLoginSameAsEmail() const
{
    if (FUserID == 0)
        return true;
    IDBC_CacheRecord<TDBC_UserRecord> user = FDBC_Factory.GetDBC<TDBC_Users>()->GetRecordIntf(FUserID);
    return user && user->GetAccount().trimmed().isEmpty();
}

// Locks the form for a viewer. FReadOnly makes the change handlers and button handlers return
// early, which also covers the credential buttons that are not disabled here.
void TfrmEditUser::SetReadOnlyMode()
{
    FReadOnly = true;
    SetFormReadOnly(true);
    // The search covers all levels below the form, so edits inside the pages, the frames and the
    // editable combos are reached too.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setReadOnly(true);
    for (QComboBox *combo : {cbxDetailSuffix, cbxContactAddressState, cbxContactAddressCountry, cbxContactOffice})
        combo->setEnabled(false);
    for (QPushButton *button : {btnDetailLogin, btnDetailPassword, btnContactOffice})
        button->setEnabled(false);
    // The casts give the list one common element type; the switches and group boxes have different
    // classes.
    for (QWidget *widget :
        {static_cast<QWidget *>(tglDetailStatusEnabled), static_cast<QWidget *>(tglDetailStatusHidden),
            static_cast<QWidget *>(grpRoles), static_cast<QWidget *>(grpAdvanced)})
        widget->setEnabled(false);
}

// Rebuilds the office list and selects ASelectID in it. Used on load and after the selection
// window, whose chosen office may not have been in the list yet. Signals are blocked, so a refill
// does not mark the form as modified.
void TfrmEditUser::FillOffices(qint64 ASelectID)
{
    QSignalBlocker block(cbxContactOffice);
    cbxContactOffice->clear();
    // The blank first item with ID 0 stands for "no office".
    cbxContactOffice->addItem(QString(), qint64(0));
    QList<QPair<QString, qint64>> offices;
    FDBC_Factory.GetDBC<TDBC_Offices>()->Iterate(true, [&](TDBC_OfficeRecord *ARecord, bool &) {
        // Deleted offices are left out, except the one to be selected; otherwise a user of a
        // deleted office would lose the assignment at the next save.
        if (!ARecord->GetDeletedValue() || ARecord->GetOfficeID() == ASelectID)
            offices.append({ARecord->GetOfficeName(), ARecord->GetOfficeID()});
    });
    std::sort(offices.begin(), offices.end(),
        [](const auto &A, const auto &B) { return A.first.compare(B.first, Qt::CaseInsensitive) < 0; });
    for (const auto &office : offices)
        cbxContactOffice->addItem(office.first, office.second);
    // A single office is chosen by itself.
    const int index = cbxContactOffice->findData(ASelectID);
    // Index 0 is the blank item and -1 means not found, so only a positive index is a real match.
    // With ASelectID 0 and one office in the list, findData gives 0 and the second branch picks
    // item 1; with two offices the blank item stays.
    if (index > 0)
        cbxContactOffice->setCurrentIndex(index);
    else if (offices.size() == 1)
        cbxContactOffice->setCurrentIndex(1);
    else
        cbxContactOffice->setCurrentIndex(0);
    cbxContactOffice->setEnabled(!FReadOnly);
}

// Without a current item the data is an invalid QVariant, which converts to 0, the same value as
// "no office".
qint64 TfrmEditUser::SelectedOfficeID() const
{
    return cbxContactOffice->currentData().toLongLong();
}

// Loads the fields first and then the frames. The conditions match those in UpdateTabs, so a frame
// whose tab is not listed is not loaded either.
void TfrmEditUser::LoadInternal()
{
    LoadUser();
    if (FUserID > 0) {
        const int version = FDBC_Factory.TablesVersionDB();
        if (version > kSubordinatesVersion)
            fraSubordinatesRelationships->Reload();
        if (version > kHistoryVersion)
            fraHistory->Reload();
    }
}

// Fills the controls from the cached user, or with the start values of a new one. FSettingControls
// is raised throughout, so the email and login handlers do nothing here; FLogin, the roles and the
// password button therefore have to be set explicitly.
void TfrmEditUser::LoadUser()
{
    FSettingControls = true;
    QString detail;
    qint64 officeID = 0;
    // The password is left alone in this branch, so the one that ShowFormEditUser set before the
    // load survives it.
    if (FUserID == 0) {
        detail = QStringLiteral("You are creating a new user.");
        FLogin.clear();
        FEmail.clear();
        FSavedRoleMask = 0;
        tglDetailStatusEnabled->setChecked(true);
        tglDetailStatusHidden->setChecked(false);
        chkAdvancedSubscribeNotifications->setChecked(true);
        cbxContactAddressCountry->setCurrentText(QStringLiteral("USA"));
        chkEnableDocusign->setChecked(true);
        chkEnableRightSignature->setChecked(true);
        edtDocuSignPrivateKey->setText(SecretStateText(QString()));
        edtRightSignatureClientSecret->setText(SecretStateText(QString()));
        edtRightSignaturePrivateApiToken->setText(SecretStateText(QString()));
    } else {
        IDBC_CacheRecord<TDBC_UserRecord> user = FDBC_Factory.GetDBC<TDBC_Users>()->GetRecordIntf(FUserID);
        if (user) {
            // Kept trimmed next to the field's text. Whether it is empty decides if roles and
            // password can be edited.
            FLogin = user->GetAccount().trimmed();
            detail = QStringLiteral("You are editing settings for ") + user->GetUserDescription(true);
            edtDetailFirstName->setText(user->GetFirstName());
            edtDetailLastName->setText(user->GetLastName());
            cbxDetailSuffix->setCurrentText(user->GetSuffix());
            edtDetailTitle->setText(user->GetTitle());
            FEmail = user->GetEmail().trimmed();
            edtDetailEmail->setText(user->GetEmail());
            edtDetailLogin->setText(user->GetAccount());
            tglDetailStatusEnabled->setChecked(user->GetIsActive());
            tglDetailStatusHidden->setChecked(user->GetIsHidden());
            edtContactPhoneCell->setText(user->GetPhoneCell());
            edtContactPhoneWork->setText(user->GetPhoneWork());
            edtContactPhoneHome->setText(user->GetPhoneHome());
            edtContactPhoneOther->setText(user->GetPhoneOther());
            edtContactPhoneFax->setText(user->GetPhoneFax());
            edtContactAddressLine1->setText(user->GetAddressLine1());
            edtContactAddressLine2->setText(user->GetAddressLine2());
            edtContactAddressLine3->setText(user->GetAddressLine3());
            edtContactAddressCity->setText(user->GetAddressCity());
            cbxContactAddressState->setCurrentText(user->GetAddressState());
            edtContactAddressZIP->setText(user->GetAddressZIP());
            cbxContactAddressCountry->setCurrentText(user->GetAddressCountry());
            officeID = user->GetOfficeID();
            chkAdvancedPublicAccount->setChecked(user->GetIsPublic());
            chkAdvancedDisableProjectsTasksCompletion->setChecked(user->GetIsDisableProjectsTasksCompletion());
            chkAdvancedSubscribeNotifications->setChecked(user->GetIsSubscribeNotifications());
            chkEnableDocusign->setChecked(user->GetIsDocuSignEnabled());
            edtDocuSignIntegratorKey->setText(user->GetDocuSignIntegratorKey());
            edtDocuSignUserGuid->setText(user->GetDocuSignUserGuid());
            // The real value stays in the member and the field gets only its state. SaveData
            // writes the member, so an untouched secret is saved unchanged.
            FDocuSignPrivateKey = user->GetDocuSignPrivateKey();
            edtDocuSignPrivateKey->setText(SecretStateText(FDocuSignPrivateKey));
            chkEnableRightSignature->setChecked(user->GetIsRightSignatureEnabled());
            edtRightSignatureClientID->setText(user->GetRightSignatureClientID());
            FRightSignatureClientSecret = user->GetRightSignatureClientSecret();
            edtRightSignatureClientSecret->setText(SecretStateText(FRightSignatureClientSecret));
            FRightSignaturePrivateApiToken = user->GetRightSignaturePrivateApiToken();
            edtRightSignaturePrivateApiToken->setText(SecretStateText(FRightSignaturePrivateApiToken));
            FSavedRoleMask = user->GetRoleMask();
            SetRoleMask(FSavedRoleMask);
            // SetRoleMask has lowered the flag, and more controls are still to be filled.
            FSettingControls = true;
            SetPassword(user->GetPassword());
        }
    }
    // Serves both branches: a new user passes 0 and gets the blank item or, if there is just one
    // office, that office.
    FillOffices(officeID);

    if (!FReadOnly) {
        btnDetailPassword->setEnabled(!FLogin.isEmpty());
        SetRolesEnabled(!FLogin.isEmpty());
        // Enabling the roles runs ApplyRoleDependencies, which lowers the flag as well.
        FSettingControls = true;
    }
    // While the login follows the email, its field is read-only and skipped by the Tab key, and
    // the label and the info text say so. In read-only mode the focus policy is left as it is.
    const bool follows = IsLoginSameAsEmail();
    if (follows) {
        detail += QStringLiteral(" Please note that login must be the same as user's email address")
            + QStringLiteral(" and it will be entered automatically while you will be entering the email.");
        edtDetailLogin->setReadOnly(true);
        lblDetailLogin->setText(QStringLiteral("Login (user's email address):"));
        if (!FReadOnly)
            edtDetailLogin->setFocusPolicy(Qt::NoFocus);
    }
    // The button switches between a following and a custom login, so it makes sense only where the
    // login follows the email.
    btnDetailLogin->setEnabled(follows && !FReadOnly);
    FDetailInfoPanel->SetTextAndGlyph(detail, TInfoPanel::gtInfo);
    FSettingControls = false;
}

// Common change handler. Assignments made by the form itself are ignored, and a read-only form is
// never marked by it.
void TfrmEditUser::AllChange()
{
    if (FSettingControls || FReadOnly)
        return;
    SetFormModified();
}

// Tracks the address and, while the login follows it, copies it into the login field.
void TfrmEditUser::edtDetailEmailChange()
{
    if (FSettingControls || FReadOnly)
        return;
    FEmail = edtDetailEmail->text().trimmed();
    // btnDetailLoginClick makes the login editable for a custom value, and the copy then stops.
    // Setting the text runs edtDetailLoginChange, so the first character of a new user's email
    // already unlocks the roles and the password button.
    if (IsLoginSameAsEmail() && edtDetailLogin->isReadOnly())
        edtDetailLogin->setText(edtDetailEmail->text());
    SetFormModified();
}

// Acts on the step between an empty and a filled login, since roles and password belong to a
// login. FLogin still holds the previous text at this point and is what the new one is compared
// with.
void TfrmEditUser::edtDetailLoginChange()
{
    if (FSettingControls || FReadOnly)
        return;
    const QString login = edtDetailLogin->text().trimmed();
    // The roles are put aside before the boxes are cleared. With mask 3 ticked, clearing the login
    // shows no roles, and typing a new one brings 3 back.
    if (login.isEmpty() && !FLogin.isEmpty()) {
        FSavedRoleMask = GetRoleMask();
        SetRoleMask(0);
        FLogin = login;
        SetRolesEnabled(false);
        btnDetailPassword->setEnabled(false);
    } else if (!login.isEmpty() && FLogin.isEmpty()) {
        // Must be set before SetRolesEnabled, because ApplyRoleDependencies returns early while
        // FLogin is empty and would not lock the implied roles.
        FLogin = login;
        SetRoleMask(FSavedRoleMask);
        SetRolesEnabled(true);
        btnDetailPassword->setEnabled(true);
    } else {
        // The login stays filled or stays empty, so roles and password button need no change.
        FLogin = login;
    }
    SetFormModified();
}

// Switches the login field between following the email (read-only) and a custom text. The
// read-only state of the field is the only record of the mode, and other methods ask for it.
void TfrmEditUser::btnDetailLoginClick()
{
    if (FReadOnly)
        return;
    if (edtDetailLogin->isReadOnly()) {
        edtDetailLogin->setReadOnly(false);
        edtDetailLogin->setFocusPolicy(Qt::StrongFocus);
        btnDetailLogin->setToolTip(QStringLiteral("Login value is the same as the email address"));
    } else {
        edtDetailLogin->setReadOnly(true);
        // Going back to the email replaces a custom login at once; edtDetailLoginChange then
        // handles the new text if it differs.
        edtDetailLogin->setText(edtDetailEmail->text());
        btnDetailLogin->setToolTip(QStringLiteral("Input a custom login value"));
    }
}

// A cancelled box or an unchanged value leaves the form as it was. The value is kept in FPassword
// and reaches the record with the next save.
void TfrmEditUser::btnDetailPasswordClick()
{
    if (FReadOnly)
        return;
    QString password;
    if (EnterNewPassword(password) && password != FPassword) {
        SetPassword(password);
        SetFormModified();
    }
}

// Opens the office selection only if the database has offices, the check beforehand does not
// object and the form is editable.
void TfrmEditUser::btnContactOfficeClick()
{
    if (FDBC_Factory.TablesVersionDB() < kOfficesVersion || CheckOfficesBeforeSelect() || FReadOnly)
        return;
    const qint64 officeID = SelectOffice(QStringLiteral("You are selecting the office for the user."));
    // No choice, or the office already selected, changes nothing.
    if (officeID > 0 && officeID != SelectedOfficeID()) {
        FillOffices(officeID);
        // FillOffices blocks the combo's signals, so the change has to be marked here.
        SetFormModified();
    }
}

// Chooses where an error about the login should lead. While the login follows the email, its own
// field cannot be typed into, so the email field is the one to correct.
QWidget *TfrmEditUser::LoginFocus() const
{
    return IsLoginSameAsEmail() && edtDetailLogin->isReadOnly() ? static_cast<QWidget *>(edtDetailEmail)
                                                                : static_cast<QWidget *>(edtDetailLogin);
}

// Shows the message and leads the user to the field. It returns false so that a check can end with
// "return Fail(...)".
bool TfrmEditUser::Fail(const QString &AMessage, const QString &ATab, QWidget *AFocus)
{
    ShowErrorMessage(AMessage);
    // The page has to be in front before the focus is set, since a widget on a hidden page cannot
    // take it.
    ShowTab(ATab);
    if (AFocus)
        AFocus->setFocus();
    return false;
}

// Runs the checks in order and stops at the first failure. All but the last only report; the last
// may clear the password after asking. With domain authentication an empty login and an empty
// password are accepted.
bool TfrmEditUser::ValidateUser()
{
    const TAdminScreensContext context = AdminScreensContext();
    // The callback may be unset, which counts as no domain authentication.
    const bool domain = context.DomainAuthentication && context.DomainAuthentication();
    const QString login = edtDetailLogin->text().trimmed();
    TDBC_Users *users = FDBC_Factory.GetDBC<TDBC_Users>();

    if (!domain && login.isEmpty())
        return Fail(QStringLiteral("Please enter user login."), TabAccount, LoginFocus());
    if (!login.isEmpty()) {
        IDBC_CacheRecord<TDBC_UserRecord> other = users->GetRecordIntfByAccount(login, FUserID);
        if (other) {
            QString message;
            // Hidden is tested before inactive, so a user who is both gets the message about
            // hiding.
            if (other->GetIsHidden())
                message = QStringLiteral("The login is used for another hidden user. Please enter a different user "
                                         "login for the new user or unhide the old user.");
            else if (!other->GetIsActive())
                message = QStringLiteral("The login is used for another inactive user. Please enter a different "
                                         "user login for the new user or make the old user active.");
            else
                message = QStringLiteral(
                    "The login is used for another user. Please enter a different user login for the new user.");
            // Lets go of the cached record before Fail opens a message box and waits for the user.
            other = {};
            return Fail(message, TabAccount, LoginFocus());
        }
    }
    if (!domain && !FDBC_Factory.DatabaseSettings().GetAllowEmptyUserPassword() && FPassword.isEmpty())
        return Fail(QStringLiteral("Empty passwords are not allowed."), TabAccount, edtDetailPassword);
    if (edtDetailFirstName->text().trimmed().isEmpty())
        return Fail(QStringLiteral("Please enter first name."), TabAccount, edtDetailFirstName);
    // Billing and Work time do not count as roles of their own: together they are 48, which shares
    // no bit with 4 | 2 | 1 = 7. A user without a login needs no role.
    if (!FLogin.isEmpty() && !(GetRoleMask() & (kRoleAdministrator | kRoleManager | kRoleUser)))
        return Fail(QStringLiteral("Please enter at least one user role."), TabRoles, chkRolesAdministrator);
    // Asked only for a stored user without the Administrator tick; adding a new user cannot remove
    // an administrator.
    if (FUserID != 0 && !chkRolesAdministrator->isChecked() && !users->AdminExists(FUserID))
        return Fail(QStringLiteral("There should be at least one administrator in the database."), TabRoles,
            chkRolesAdministrator);
    // Reached with an empty login only under domain authentication, because the first check
    // rejects it otherwise. The user must agree to drop the password, or the save is called off.
    if (login.isEmpty() && !FPassword.isEmpty()) {
        if (ShowTwoButtonQuestion(QStringLiteral("Warning"),
                QStringLiteral("The user with an empty login must also have an empty password. Are you sure to set an "
                               "empty password for this user?"),
                QStringLiteral("Yes"), QStringLiteral("Set an empty password."), QStringLiteral("No"),
                QStringLiteral("Cancel and go back to previous editor."), 1, 2)
            != mrYes)
            return false;
        SetPassword(QString());
    }
    return true;
}

// Fills a new record or a copy of the cached one from the controls and members, then inserts or
// updates. False means that nothing was written, either because a check failed or because the
// stored user is no longer in the cache.
bool TfrmEditUser::SaveData()
{
    if (!ValidateUser())
        return false;
    TDBC_Users *users = FDBC_Factory.GetDBC<TDBC_Users>();
    // Owns the record in both branches, while user is the typed pointer to the same object. Moving
    // the unique_ptr does not move the object, so that pointer stays valid.
    std::unique_ptr<TSQL_Record> holder;
    TDBC_UserRecord *user = nullptr;
    const bool isNew = FUserID == 0;
    if (isNew) {
        std::unique_ptr<TDBC_Record> record = users->CreateDatabaseRecord();
        user = static_cast<TDBC_UserRecord *>(record.get());
        holder = std::move(record);
    } else {
        IDBC_CacheRecord<TDBC_UserRecord> cached = users->GetRecordIntf(FUserID);
        if (!cached)
            return false;
        // Write a copy: the cache takes the change only when the statement has succeeded.
        holder = cached->GetCopy();
        cached = {};
        user = static_cast<TDBC_UserRecord *>(holder.get());
        // Clears earlier change marks before the setters run; done after them, it would discard
        // the marks of this save.
        user->ResetModified();
    }
    const QString login = edtDetailLogin->text().trimmed();
    user->SetAccount(login);
    // Taken from the member, as the field contains just "Password is SET" or "Password is EMPTY".
    // The secrets further down follow the same rule.
    user->SetPassword(FPassword);
    user->SetFirstName(edtDetailFirstName->text().trimmed());
    user->SetLastName(edtDetailLastName->text().trimmed());
    user->SetSuffix(cbxDetailSuffix->currentText().trimmed());
    user->SetTitle(edtDetailTitle->text().trimmed());
    user->SetOfficeID(SelectedOfficeID());
    user->SetEmail(edtDetailEmail->text().trimmed());
    user->SetIsActive(tglDetailStatusEnabled->isChecked());
    user->SetIsHidden(tglDetailStatusHidden->isChecked());
    const qint32 roles = GetRoleMask();
    user->SetRoleMask(roles);
    user->SetEmailMask(0);
    user->SetIsPublic(chkAdvancedPublicAccount->isChecked());
    user->SetIsDisableProjectsTasksCompletion(chkAdvancedDisableProjectsTasksCompletion->isChecked());
    user->SetIsSubscribeNotifications(chkAdvancedSubscribeNotifications->isChecked());
    // Set for a new user only, so an update leaves the stored value as it is. The file
    // associations mask below is handled the same way.
    if (isNew)
        user->SetIsInitialized(false);
    user->SetPhoneCell(edtContactPhoneCell->text().trimmed());
    user->SetPhoneWork(edtContactPhoneWork->text().trimmed());
    user->SetPhoneHome(edtContactPhoneHome->text().trimmed());
    user->SetPhoneOther(edtContactPhoneOther->text().trimmed());
    user->SetPhoneFax(edtContactPhoneFax->text().trimmed());
    user->SetAddressLine1(edtContactAddressLine1->text().trimmed());
    user->SetAddressLine2(edtContactAddressLine2->text().trimmed());
    user->SetAddressLine3(edtContactAddressLine3->text().trimmed());
    user->SetAddressCity(edtContactAddressCity->text().trimmed());
    user->SetAddressState(cbxContactAddressState->currentText().trimmed());
    user->SetAddressZIP(edtContactAddressZIP->text().trimmed());
    user->SetAddressCountry(cbxContactAddressCountry->currentText().trimmed());
    if (isNew)
        user->SetFileAssociationsMask(0);
    user->SetIsDocuSignEnabled(chkEnableDocusign->isChecked());
    user->SetDocuSignPrivateKey(FDocuSignPrivateKey);
    user->SetDocuSignIntegratorKey(edtDocuSignIntegratorKey->text().trimmed());
    user->SetDocuSignUserGuid(edtDocuSignUserGuid->text().trimmed());
    user->SetIsRightSignatureEnabled(chkEnableRightSignature->isChecked());
    user->SetRightSignatureClientID(edtRightSignatureClientID->text().trimmed());
    user->SetRightSignatureClientSecret(FRightSignatureClientSecret);
    user->SetRightSignaturePrivateApiToken(FRightSignaturePrivateApiToken);

    const TAdminScreensContext context = AdminScreensContext();
    const ISQL_FrameWorkSessionMutexPtr guard = AdminSessionMutex();
    if (isNew) {
        user->CreateNewUser(guard, this, nullptr);
    } else {
        // Both callbacks of the context may be unset, so they are tested before use. They get the
        // same login and roles that were just written.
        user->UpdateUser(guard, this, nullptr);
        // Saving one's own account changes the session's login and roles at once.
        if (context.CurrentUserID && context.UpdateCurrentUser && context.CurrentUserID() == FUserID)
            context.UpdateCurrentUser(login, roles);
    }
    // The new ID turns the form into an editor of the stored user, so a second save updates and
    // does not insert again. LoadUser then shows the user as the cache has it. If the insert
    // throws, FUserID stays 0.
    if (isNew) {
        const qint64 id = user->GetIdentityValue();
        SetUserID(id);
        LoadUser();
    }
    return true;
}

// Only closes the window and leaves a mark; the loop in ShowFormEditUser sees it and opens the
// next one. A failed save keeps the window open.
void TfrmEditUser::SaveAndNew()
{
    if (Save()) {
        FIsCreateUserAfterClose = true;
        SetModalResult(mrOk);
    }
}

TSaveDialogMessage TfrmEditUser::GetSaveDialogMessage()
{
    TSaveDialogMessage message = TfrmBarManagerModalBase::GetSaveDialogMessage();
    message.FormCaption = QStringLiteral("Save account settings");
    message.FormQuestion = QStringLiteral("Your have made changes to account settings. Do you want to save them?");
    return message;
}

// The frames are refreshed only when the base class reports that it has updated, and its refusal
// is passed on.
bool TfrmEditUser::UpdateAllControls()
{
    if (!TfrmBarManagerModalBase::UpdateAllControls())
        return false;
    fraSubordinatesRelationships->FireUpdateAllControls();
    fraHistory->FireUpdateAllControls();
    return true;
}

// The grids in the frames keep layouts of their own, saved along with that of the form.
void TfrmEditUser::SaveLayout()
{
    TfrmBarManagerModalBase::SaveLayout();
    fraSubordinatesRelationships->SaveGridLayout(false);
    fraHistory->SaveGridLayout(false);
}

// Shows the editor and, after "Save And New", starts over with a new user. The result is that of
// the last window shown.
bool ShowFormEditUser(qint64 AUserID)
{
    qint64 id = AUserID;
    for (;;) {
        // Made anew in each round and deleted at its end, so nothing of one user carries over to
        // the next.
        auto form = std::make_unique<TfrmEditUser>(AdminOwnerWindow());
        if (AdminOwnerWindow())
            form->setWindowFlag(Qt::Window);
        form->SetUserID(id);
        // A new user starts with a generated password, encrypted because SetPassword expects it
        // that way. Setting it before Reload works since LoadUser leaves the password of a new
        // user alone.
        if (id == 0)
            form->SetPassword(EncryptSettingsString(
                GeneratePassword(DefaultPasswordLength, pcUpperCase | pcLowerCase | pcDigits | pcSymbols)));
        form->InitializeForm();
        form->Reload(); // loaded before it shows: a close never meets a running load
        const bool ok = form->ShowModal() == mrOk;
        if (!form->IsCreateUserAfterClose())
            return ok;
        id = 0;
    }
}

} // namespace bcv
