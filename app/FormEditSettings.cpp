/*
 * Runs the modal dialog that adds or edits a saved connection, one tab at a time. LoadConnection
 * fills FSettings, and LoadActiveTab copies the part for the current tab into its widgets. Save
 * sends that tab's values either through FTmpSettings to the registry or, for the usability and
 * file association tabs, into the current user's record. FCurrentTab, FModified, FLoading and
 * FInitialized are shared by nearly all of these steps: they decide which tab is read, whether a
 * question is asked and whether a widget signal counts as a user change. LoadConnection has to run
 * before the dialog is executed.
 */
#include "app/FormEditSettings.h"

#include "app/ConnectionNames.h"
#include "app/FormMainWindow.h"
#include "app/QRCodeImage.h"
#include "app/ShellDialogCommands.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/files/ShellRoutines.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdThreadPool.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/inputs/FormInputBox.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "mail/engine/ClassDBC_OutgoingEmails.h"
#include "mail/engine/ClassSendEmailSystem.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassFileAssociations.h"
#include "security/ClassSQL_FrameWork.h"
#include "sql/driver/SQL_Core.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

// The four flags are single bits of one usability value, so they can be combined and tested with a
// bitwise AND.
constexpr qint32 kUsabilityMaximizeWindows = 8;
constexpr qint32 kUsabilityConfirmOnExit = 16;
constexpr qint32 kUsabilityLaunchDashboard = 32;
constexpr qint32 kUsabilityAutosaveLayout = 64;
// Used when no user session supplies real values. 0x39 is 32 + 16 + 8 + 1, so maximized windows,
// confirm on exit and the dashboard start out on, while the layout flag 64 is off.
constexpr qint32 kUsabilityDefaultMask = 0x39;

// Indexed by tab number. The order has to match the order of the Build...Tab calls in the
// constructor, the tab constants and kTabDescriptions; a new tab needs an entry in both arrays.
const char *const kTabCaptions[]
    = {"Current User", "Database", "Outgoing Email", "Usability", "Updates", "QR Code", "File Associations"};

// TabDescription indexes this array with FCurrentTab without a range check, so there must be one
// text for each page, in page order.
const char *const kTabDescriptions[] = {
    "You can manage your personal authentication data here. You can also test your credentials if you are not sure "
    "they are correct. Please do not change these options if you are not sure that your new login and password are "
    "correct. You normally receive them by accepting the invite to your cloud account.",
    "You can manage your database connection options here. You can also test these options before saving them if "
    "you are not sure they are correct. Please do not change these options if you are not sure that your new "
    "connection settings are correct. You normally receive them by accepting the invite to your cloud account.",
    "You can manage your email account here. These settings will be used to send all your outgoing emails, "
    "including automatic notifications for such events as task creation/completion, documents publication etc. "
    "These credentials are accessible only to you and saved on your local computer only.",
    "You can manage your interface behavior here. You can also change some of these settings on the fly by using "
    "menu \"Appearance\".",
    "You can change update server address here. This option allows you to get new builds of Brindlecove with new "
    "features and bug fixes.",
    "Scan this QR code into your smartphone Brindlecove application.",
    "Here you can change how Brindlecove opens your documents. You can decide whether to open files with the "
    "default program associated with the file extensions, or by Brindlecove built-in viewers/editors.",
};

// Indexed by association kind minus one, because kind 0 has no row in the grid: kind 1 takes the
// first name. The 13 names cover kinds 1 to 13, so raising FileAssociationCount above 14 calls for
// more names here.
const char *const kFileAssociationNames[]
    = {"Internet Email Document", "Outlook Email Document", "Plain Text Document", "Adobe Acrobat Document",
        "Microsoft Word Document", "Rich Text Format Document", "Microsoft Excel Document", "Open Document Spreadsheet",
        "Comma Separated Values Spreadsheet", "Image Document", "XML Document", "JSON Document", "INI File"};

QLabel *DescribedLabel(const QString &AText, QWidget *AParent)
{
    auto *label = new QLabel(AText, AParent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Holds the hook that sends the test email. It is returned by reference so that other code can
// assign a sender; as long as it tests false, UpdateTabControls keeps the test button disabled and
// SendTestEmail returns at once.
TSettingsTestEmailSender &SettingsTestEmailSender()
{
    static TSettingsTestEmailSender sender;
    return sender;
}

/// One enciphered value: a read-only edit holding its stored form, the button that asks for a new value
/// and, for the user's and the mail account's credentials, a toggle that shows the plain text.
struct TfrmEditSettings::TEncryptedField {
    // Holds the stored form while Show is absent or unchecked, and plain text while Show is
    // checked. Read and write it through GetEncryptedText and SetEncryptedText, which take that
    // state into account.
    QLineEdit *Edit = nullptr;
    QToolButton *Enter = nullptr;
    // Stays null for the database fields, so code that goes through FFields has to test it before
    // use.
    QToolButton *Show = nullptr;
    QString Caption;
    QString Prompt;
    // Passed to the input box as its password argument; it has no effect on how the value is
    // enciphered.
    bool Password = false;
};

// Builds the widgets and the tab list but reads no connection. The caller sets the name and the
// start tab if needed and then runs LoadConnection, which does the reading.
TfrmEditSettings::TfrmEditSettings(TSQL_FrameWork &AFrameWork, TfrmMainWindow *AMainWindow, QWidget *AOwner)
    : QDialog(AOwner),
      FFrameWork(AFrameWork),
      FMainWindow(AMainWindow),
      FThreadPool(std::make_unique<TStdThreadPool>(AFrameWork.GetSynchronizer()))
{
    setObjectName(QStringLiteral("frmEditSettings"));
    setWindowTitle(QStringLiteral("Edit Settings"));
    setModal(true);
    resize(800, 600);

    bmBase = new TBarManager(this);
    bmBase->setObjectName(QStringLiteral("TfrmEditSettings.BarManager"));
    bmBase->SetLargeImages(&FImages);
    TBar *bar = bmBase->AddBar(QStringLiteral("Connection Actions"), QStringLiteral("barConnectionActions"));
    AddDialogCommand(this, bmBase, bar, FImages, QStringLiteral("actSave"), QStringLiteral("Save"), 6);
    AddDialogCommand(
        this, bmBase, bar, FImages, QStringLiteral("actSaveAndClose"), QStringLiteral("Save And Close"), 6);
    AddDialogCommand(this, bmBase, bar, FImages, QStringLiteral("actClose"), QStringLiteral("Close"), 3,
        QStringLiteral("Close this window; unsaved changes are asked about."));
    // Goes through reject rather than closing directly, so that the Close command, like the Esc
    // key, asks about unsaved changes.
    Action(QStringLiteral("actClose"))->SetOnExecute([this] { reject(); }, this);
    Action(QStringLiteral("actSave"))
        ->SetOnExecute(
            [this] {
                // UpdateAllControls disables the action while nothing has changed; testing it here
                // keeps a save from running if the command is executed in that state.
                if (Action(QStringLiteral("actSave"))->isEnabled())
                    Save();
            },
            this);
    Action(QStringLiteral("actSaveAndClose"))
        ->SetOnExecute(
            [this] {
                // A failed or refused save leaves the dialog open. done is called instead of
                // reject because the changes are already stored and no question is needed.
                if (Save())
                    done(mrOk);
            },
            this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *ribbon = new TRibbon(bmBase, this);
    ribbon->AddTab(QStringLiteral("Home"))->AddGroup(bar);
    root->addWidget(ribbon);

    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(8, 8, 8, 0);
    nameRow->addWidget(new QLabel(QStringLiteral("Connection name:"), this));
    ConnectionNameEdit = new QLineEdit(this);
    ConnectionNameEdit->setObjectName(QStringLiteral("ConnectionNameEdit"));
    // textEdited reports typing but not setText, so filling the edit from code does not mark the
    // form as modified.
    connect(ConnectionNameEdit, &QLineEdit::textEdited, this, &TfrmEditSettings::SetFormModified);
    nameRow->addWidget(ConnectionNameEdit, 1);
    root->addLayout(nameRow);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    tvTabs = new QTreeWidget(this);
    tvTabs->setObjectName(QStringLiteral("tvTabs"));
    tvTabs->setHeaderHidden(true);
    tvTabs->setRootIsDecorated(false);
    tvTabs->setFixedWidth(180);
    body->addWidget(tvTabs);
    auto *right = new QVBoxLayout;
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    right->addWidget(PageControl1, 1);
    lblDescription = DescribedLabel(QString(), this);
    lblDescription->setObjectName(QStringLiteral("lgDescription"));
    lblDescription->setFrameShape(QFrame::StyledPanel);
    right->addWidget(lblDescription);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    // The call order fixes the page indexes in PageControl1, and the tab constants are used as
    // those indexes. Moving a call here would make the constants point at the wrong page.
    BuildCurrentUserTab();
    BuildDatabaseTab();
    BuildEmailTab();
    BuildUsabilityTab();
    BuildUpdatesTab();
    BuildQRCodeTab();
    BuildFileAssociationsTab();
    // Runs after the pages exist, since the page count decides how many tree items are made. Each
    // item stores its page index, which the selection handler reads back.
    for (int i = 0; i < PageControl1->count(); ++i) {
        auto *item = new QTreeWidgetItem(tvTabs, {QLatin1String(kTabCaptions[i])});
        item->setData(0, Qt::UserRole, i);
    }
    // SetActiveTab and LoadConnection also move the selection from code. FLoading filters out
    // those moves, and the comparison with FCurrentTab filters out a selection that is already in
    // effect.
    connect(tvTabs, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *ACurrent) {
        if (!ACurrent || FLoading)
            return;
        const int tab = ACurrent->data(0, Qt::UserRole).toInt();
        if (tab != FCurrentTab)
            SetActiveTab(tab);
    });
    tvTabs->setCurrentItem(tvTabs->topLevelItem(tabCurrentUser));
    UpdateAllControls();
}

// Ends and waits for a connection test that is still running before the members of the dialog, the
// pool among them, are destroyed.
TfrmEditSettings::~TfrmEditSettings()
{
    FThreadPool->AbortAndWaitForThreads();
}

// Searches the direct children only, so commands have to be created with the dialog as their
// parent. An unknown name gives null, and the callers use the result without a test, so the names
// must match those in the constructor exactly.
TAction *TfrmEditSettings::Action(const QString &AName) const
{
    return findChild<TAction *>(AName, Qt::FindDirectChildrenOnly);
}

// Adds an empty page and names it after its caption without the spaces: "QR Code" becomes
// "tsQRCode". The layout has to stay a QFormLayout, because the builders and the Add... helpers
// cast the page layout to that type without a check.
QWidget *TfrmEditSettings::AddPage(const QString &ACaption)
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("ts") + QString(ACaption).remove(QLatin1Char(' ')));
    auto *layout = new QFormLayout(page);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    PageControl1->addWidget(page);
    return page;
}

// Builds one enciphered row and registers it in FFields. The button names replace the three-letter
// prefix of AName, so "edtUserLogin" gives "btnEnterUserLogin" and "btnShowUserLogin". AName is
// also the key by which Field finds the row, so it has to be unique.
QLineEdit *TfrmEditSettings::AddEncryptedField(QWidget *APage, const QString &AName, const QString &ALabel,
    const QString &ACaption, const QString &APrompt, bool APassword, bool AShowToggle)
{
    auto field = std::make_unique<TEncryptedField>();
    field->Caption = ACaption;
    field->Prompt = APrompt;
    field->Password = APassword;
    auto *row = new QHBoxLayout;
    field->Edit = new QLineEdit(APage);
    field->Edit->setObjectName(AName);
    // The edit often holds enciphered text, where typing single characters would ruin the value.
    // Input goes through EnterEncryptedField, and the event filter installed next turns a key
    // press into a click on the enter button.
    field->Edit->setReadOnly(true);
    field->Edit->installEventFilter(this);
    row->addWidget(field->Edit, 1);
    field->Enter = new QToolButton(APage);
    field->Enter->setObjectName(QStringLiteral("btnEnter") + AName.mid(3));
    field->Enter->setText(QStringLiteral("..."));
    row->addWidget(field->Enter);
    // The handlers keep this raw pointer. It stays valid when FFields grows, because the container
    // moves the owning pointers and not the field objects themselves.
    TEncryptedField *raw = field.get();
    connect(field->Enter, &QToolButton::clicked, this, [this, raw] { EnterEncryptedField(*raw); });
    if (AShowToggle) {
        field->Show = new QToolButton(APage);
        field->Show->setObjectName(QStringLiteral("btnShow") + AName.mid(3));
        field->Show->setText(QStringLiteral("Show"));
        field->Show->setCheckable(true);
        field->Show->setAutoRaise(true);
        row->addWidget(field->Show);
        connect(field->Show, &QToolButton::toggled, this, [this, raw](bool AOn) { ShowPlainToggled(*raw, AOn); });
    }
    static_cast<QFormLayout *>(APage->layout())->addRow(ALabel, row);
    FFields.push_back(std::move(field));
    return raw->Edit;
}

QPushButton *TfrmEditSettings::AddTestButton(
    QWidget *APage, const QString &AName, const QString &ACaption, const std::function<void()> &AHandler)
{
    auto *button = new QPushButton(ACaption, APage);
    button->setObjectName(AName);
    connect(button, &QPushButton::clicked, this, AHandler);
    static_cast<QFormLayout *>(APage->layout())->addRow(QString(), button);
    return button;
}

// The domain check box and the authentication mode are display only here. Both are disabled; the
// first is filled from the settings and the second by UpdateAuthenticationMode.
void TfrmEditSettings::BuildCurrentUserTab()
{
    QWidget *page = AddPage(QStringLiteral("Current User"));
    auto *layout = static_cast<QFormLayout *>(page->layout());
    chkUserDomainAuthentication = new QCheckBox(
        QStringLiteral("Domain Authentication (check only if the user logged into the domain, e.g. inside office)"),
        page);
    chkUserDomainAuthentication->setObjectName(QStringLiteral("chkUserDomainAuthentication"));
    chkUserDomainAuthentication->setEnabled(false);
    layout->addRow(chkUserDomainAuthentication);
    AddEncryptedField(page, QStringLiteral("edtUserLogin"), QStringLiteral("Encrypted login:"),
        QStringLiteral("Enter User Login"), QStringLiteral("User login:"), false, true);
    AddEncryptedField(page, QStringLiteral("edtUserPassword"), QStringLiteral("Encrypted password:"),
        QStringLiteral("Enter User Password"), QStringLiteral("User password:"), true, true);
    cbxAuthentication = new QComboBox(page);
    cbxAuthentication->setObjectName(QStringLiteral("cbxAuthentication"));
    // The items stand in the order of the authentication mode values, since
    // UpdateAuthenticationMode uses the mode, cast to int, as the index.
    cbxAuthentication->addItems({QStringLiteral("Save login and password"), QStringLiteral("Save login only"),
        QStringLiteral("Always prompt for login / password")});
    cbxAuthentication->setToolTip(
        QStringLiteral("This is a office-wide setting and can not be changed for this connection"));
    cbxAuthentication->setEnabled(false);
    // Any index change outside loading is answered by setting the box back to the mode that
    // applies. UpdateAuthenticationMode raises FLoading meanwhile, so its own change does not call
    // this handler again.
    connect(cbxAuthentication, &QComboBox::currentIndexChanged, this, [this] {
        if (FInitialized && !FLoading)
            UpdateAuthenticationMode();
    });
    layout->addRow(QStringLiteral("Authentication mode:"), cbxAuthentication);
    btnTestUserCredentials = AddTestButton(page, QStringLiteral("btnTestUserCredentials"),
        QStringLiteral("Test user credentials"), [this] { TestConnection(true); });
}

// The four credential rows have no Show toggle, so the dialog keeps them in stored form from
// loading to saving and does not reveal their plain text.
void TfrmEditSettings::BuildDatabaseTab()
{
    QWidget *page = AddPage(QStringLiteral("Database"));
    auto *layout = static_cast<QFormLayout *>(page->layout());
    AddEncryptedField(page, QStringLiteral("edtDBDataSource"), QStringLiteral("Encrypted database address:"),
        QStringLiteral("Enter Database Address"), QStringLiteral("Database address:"), false, false);
    AddEncryptedField(page, QStringLiteral("edtDBCatalogue"), QStringLiteral("Encrypted catalogue:"),
        QStringLiteral("Enter Catalogue"), QStringLiteral("Catalogue:"), false, false);
    AddEncryptedField(page, QStringLiteral("edtDBLogin"), QStringLiteral("Encrypted db login:"),
        QStringLiteral("Enter Database Login"), QStringLiteral("Database login:"), false, false);
    AddEncryptedField(page, QStringLiteral("edtDBPassword"), QStringLiteral("Encrypted db password:"),
        QStringLiteral("Enter Database Password"), QStringLiteral("Database password:"), true, false);
    cbxSqlDriverType = new QComboBox(page);
    cbxSqlDriverType->setObjectName(QStringLiteral("cbxSqlDriverType"));
    // Index 0 is SQL Server and index 1 is MySQL. LoadActiveTab, ApplyDatabaseTab and
    // TestConnection rely on these positions, so a new driver means changing all three.
    cbxSqlDriverType->addItems({QStringLiteral("Microsoft SQL Server"), QStringLiteral("MySQL")});
    cbxSqlDriverType->setPlaceholderText(QStringLiteral("-- Select --"));
    // activated is emitted when the user picks an item and not on setCurrentIndex, so loading the
    // tab does not count as a change.
    connect(cbxSqlDriverType, &QComboBox::activated, this, &TfrmEditSettings::SetFormModified);
    layout->addRow(QStringLiteral("Database driver:"), cbxSqlDriverType);
    btnTestDBConnection = AddTestButton(page, QStringLiteral("btnTestDBConnection"),
        QStringLiteral("Test database connection"), [this] { TestConnection(false); });
}

void TfrmEditSettings::BuildEmailTab()
{
    QWidget *page = AddPage(QStringLiteral("Outgoing Email"));
    auto *layout = static_cast<QFormLayout *>(page->layout());
    // Takes the member pointer by reference, so that creating the edit also fills in the member
    // that the load and apply methods use.
    const auto addEdit = [&](QLineEdit *&AEdit, const char *AName, const char *ALabel) {
        AEdit = new QLineEdit(page);
        AEdit->setObjectName(QLatin1String(AName));
        connect(AEdit, &QLineEdit::textEdited, this, &TfrmEditSettings::SetFormModified);
        layout->addRow(QLatin1String(ALabel), AEdit);
    };
    addEdit(edtEmailFrom, "edtEmailFrom", "From email address:");
    addEdit(edtEmailServer, "edtEmailServer", "SMTP server IP or name:");
    addEdit(edtEmailPort, "edtEmailPort", "SMTP server port:");
    cbxEmailConnSecurity = new QComboBox(page);
    cbxEmailConnSecurity->setObjectName(QStringLiteral("cbxEmailConnSecurity"));
    // Ordered as TEmailConnSecurity.
    cbxEmailConnSecurity->addItems({QStringLiteral("None"), QStringLiteral("Default"),
        QStringLiteral("SSL/TLS (implicit)"), QStringLiteral("STARTTLS (explicit)")});
    connect(cbxEmailConnSecurity, &QComboBox::activated, this, &TfrmEditSettings::SetFormModified);
    layout->addRow(QStringLiteral("Connection security:"), cbxEmailConnSecurity);
    cbxEmailAuthMethod = new QComboBox(page);
    cbxEmailAuthMethod->setObjectName(QStringLiteral("cbxEmailAuthMethod"));
    // Ordered as TEmailAuthMethod.
    cbxEmailAuthMethod->addItems({QStringLiteral("Normal password"), QStringLiteral("Encrypted password"),
        QStringLiteral("Kerberos"), QStringLiteral("NTLM"), QStringLiteral("TLS certificate")});
    connect(cbxEmailAuthMethod, &QComboBox::activated, this, &TfrmEditSettings::SetFormModified);
    layout->addRow(QStringLiteral("Authentication method:"), cbxEmailAuthMethod);
    AddEncryptedField(page, QStringLiteral("edtEmailLogin"), QStringLiteral("Authentication login:"),
        QStringLiteral("Enter EMail Server Login"), QStringLiteral("Email login:"), false, true);
    AddEncryptedField(page, QStringLiteral("edtEmailPassword"), QStringLiteral("Authentication password:"),
        QStringLiteral("Enter EMail Server Password"), QStringLiteral("Email password:"), true, true);
    btnEmailTest = AddTestButton(
        page, QStringLiteral("btnEmailTest"), QStringLiteral("Send test email"), [this] { SendTestEmail(); });
}

void TfrmEditSettings::BuildUsabilityTab()
{
    QWidget *page = AddPage(QStringLiteral("Usability"));
    auto *layout = static_cast<QFormLayout *>(page->layout());
    const auto addCheck = [&](QCheckBox *&ABox, const char *AName, const char *ACaption) {
        ABox = new QCheckBox(QLatin1String(ACaption), page);
        ABox->setObjectName(QLatin1String(AName));
        // clicked, unlike toggled, is not emitted by setChecked, so LoadUsabilityTab can fill the
        // boxes without marking the form as modified.
        connect(ABox, &QCheckBox::clicked, this, &TfrmEditSettings::SetFormModified);
        layout->addRow(ABox);
    };
    addCheck(chkConfirmExit, "chkAlwaysConfirmOnExit", "Always confirm on exit");
    addCheck(chkMaximizeWindows, "chkMaximizeWindows", "Maximize windows");
    addCheck(chkLaunchDashboard, "chkAutoLaunchDashboard", "Automatically launch dashboard at application startup");
    addCheck(chkAutoSaveLayout, "chkAutoSaveLayout", "Automatically save layout");
    // A label rather than an input: the style is shown here but SaveUsabilityTab does not write
    // it.
    lblSkinName = new QLabel(page);
    lblSkinName->setObjectName(QStringLiteral("cxStyleEdit"));
    layout->addRow(QStringLiteral("Style:"), lblSkinName);
}

void TfrmEditSettings::BuildUpdatesTab()
{
    QWidget *page = AddPage(QStringLiteral("Updates"));
    edtUpdateServer = new QLineEdit(page);
    edtUpdateServer->setObjectName(QStringLiteral("edtUpdateServer"));
    connect(edtUpdateServer, &QLineEdit::textEdited, this, &TfrmEditSettings::SetFormModified);
    static_cast<QFormLayout *>(page->layout())->addRow(QStringLiteral("Update server name:"), edtUpdateServer);
}

void TfrmEditSettings::BuildQRCodeTab()
{
    QWidget *page = AddPage(QStringLiteral("QR Code"));
    pbQRCode = new QLabel(page);
    pbQRCode->setObjectName(QStringLiteral("pboxQRCode"));
    // QRCodeImage paints an image of exactly the label's size, so this minimum is also the
    // smallest code picture, 240 by 240 pixels.
    pbQRCode->setMinimumSize(240, 240);
    pbQRCode->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    static_cast<QFormLayout *>(page->layout())->addRow(pbQRCode);
}

void TfrmEditSettings::BuildFileAssociationsTab()
{
    QWidget *page = AddPage(QStringLiteral("File Associations"));
    grdFileAssociations = new QTreeWidget(page);
    grdFileAssociations->setObjectName(QStringLiteral("fraFileAssociations"));
    grdFileAssociations->setRootIsDecorated(false);
    grdFileAssociations->setHeaderLabels(
        {QStringLiteral("File Format"), QStringLiteral("Extension"), QStringLiteral("Open By External Program?")});
    grdFileAssociations->setColumnWidth(0, 240);
    grdFileAssociations->setColumnWidth(1, 250);
    // itemChanged is also emitted when code sets a check state, as happens for each row while the
    // grid is filled, hence the FLoading test. Column 2 is the one with the check box.
    connect(grdFileAssociations, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int AColumn) {
        if (AColumn == 2 && !FLoading)
            SetFormModified();
    });
    static_cast<QFormLayout *>(page->layout())->addRow(grdFileAssociations);
}

// ---- Enciphered fields

TfrmEditSettings::TEncryptedField *TfrmEditSettings::Field(const QString &AEditName) const
{
    // Linear search by object name. A name that was not added with AddEncryptedField gives null,
    // which GetEncryptedText answers with an empty string and SetEncryptedText by doing nothing.
    for (const auto &field : FFields)
        if (field->Edit->objectName() == AEditName)
            return field.get();
    return nullptr;
}

// Returns the stored form whatever the row shows at the moment. With Show checked the edit holds
// plain text, which is enciphered here; otherwise its text already is the stored form and
// enciphering it again would corrupt it.
QString TfrmEditSettings::GetEncryptedText(const QString &AEditName) const
{
    const TEncryptedField *field = Field(AEditName);
    if (!field)
        return {};
    if (field->Show && field->Show->isChecked())
        return EncryptSettingsString(field->Edit->text());
    return field->Edit->text();
}

// Counterpart of GetEncryptedText: takes the stored form and deciphers it for display if Show is
// checked. It does not set FModified, so loading can use it too.
void TfrmEditSettings::SetEncryptedText(const QString &AEditName, const QString &AStoredText)
{
    TEncryptedField *field = Field(AEditName);
    if (!field)
        return;
    field->Edit->setText(field->Show && field->Show->isChecked() ? DecryptSettingsString(AStoredText) : AStoredText);
    // Long values would otherwise be shown scrolled to their end.
    field->Edit->setCursorPosition(0);
}

// Asks for a new plain value and puts its stored form into the row. The box starts empty and not
// with the old value, except for the email login, which is offered the sender address because the
// two are often the same. Cancelling leaves both the row and FModified untouched.
void TfrmEditSettings::EnterEncryptedField(TEncryptedField &AField)
{
    QString value;
    bool accepted;
    if (AField.Edit == Field(QStringLiteral("edtEmailLogin"))->Edit) {
        value = edtEmailFrom->text();
        accepted = QueryInputTextResult(AField.Caption, AField.Prompt, value) == mrOk;
    } else {
        accepted = QueryInputText(AField.Caption, AField.Prompt, value, AField.Password);
    }
    if (!accepted)
        return;
    // Goes by way of the stored form even if the row shows plain text; SetEncryptedText then picks
    // the form that matches the toggle.
    SetEncryptedText(AField.Edit->objectName(), EncryptSettingsString(value));
    SetFormModified();
}

// Asks for the user's password before stored credentials are shown, once per dialog, since
// FPasswordConfirmed stays set after a correct answer. A new connection needs no check, as its
// values were entered in this same dialog.
bool TfrmEditSettings::ConfirmCurrentUserPassword()
{
    if (FIsNewRecord || FPasswordConfirmed)
        return true;
    // Without a main window the ID is 0, no user record is looked up and the request is refused by
    // the test for an empty password below.
    const qint64 userID = FMainWindow ? FMainWindow->Session().GetCurrentUserID() : 0;
    QString stored;
    if (userID != 0)
        if (const IDBC_CacheRecord<TDBC_UserRecord> user = FFrameWork.GetDBC<TDBC_Users>()->GetRecordIntf(userID))
            stored = user->GetPassword();
    if (stored.isEmpty()) {
        ShowErrorMessage(QStringLiteral("Stored credentials are shown only to a logged-in user with a password."));
        return false;
    }
    QString typed;
    if (!QueryInputText(QStringLiteral("Show credentials"),
            QStringLiteral("Enter your password to show the stored credentials:"), typed, true))
        return false;
    // The typed password is enciphered and compared with the stored form, so the stored one is not
    // deciphered here. This depends on EncryptSettingsString giving the same result for the same
    // input.
    if (EncryptSettingsString(typed) != stored) {
        ShowErrorMessage(QStringLiteral("The password is not correct. The stored credentials stay hidden."));
        return false;
    }
    FPasswordConfirmed = true;
    return true;
}

// Converts the text in place when the toggle changes: deciphered on the way to shown, enciphered
// on the way back. It has to run exactly once per change, since the text itself does not tell
// which form it is in.
void TfrmEditSettings::ShowPlainToggled(TEncryptedField &AField, bool AShow)
{
    if (AShow && !ConfirmCurrentUserPassword()) {
        // Without the blocker, unchecking the button would call this method again with AShow false
        // and encipher text that is still in its stored form.
        const QSignalBlocker blocker(AField.Show);
        AField.Show->setChecked(false);
        return;
    }
    const QString text = AField.Edit->text();
    AField.Edit->setText(AShow ? DecryptSettingsString(text) : EncryptSettingsString(text));
    AField.Edit->setCursorPosition(0);
}

// Makes typing in a read-only enciphered edit open its input box, as if the enter button had been
// clicked. The key itself is swallowed and does not become the first character of the new value.
bool TfrmEditSettings::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        // These keys keep their usual effect: Tab moves the focus, Esc closes the dialog, and Ctrl
        // or Alt combinations such as copy still reach the edit.
        const bool navigation = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
            || key->key() == Qt::Key_Escape || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!navigation)
            for (const auto &field : FFields)
                if (field->Edit == AWatched && field->Enter->isEnabled()) {
                    field->Enter->click();
                    return true;
                }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// ---- Showing and running

bool TfrmEditSettings::ShowNewConnectionSettings(TSQL_FrameWork &AFrameWork, TfrmMainWindow *AMainWindow)
{
    TfrmEditSettings form(AFrameWork, AMainWindow, AMainWindow);
    // No connection name is set before this call, and that is how LoadConnection knows it should
    // start a new record.
    form.LoadConnection();
    return form.Execute() == mrOk;
}

bool TfrmEditSettings::ShowEditSettings(
    TSQL_FrameWork &AFrameWork, TfrmMainWindow *AMainWindow, const QString &AConnectionName, bool AEmailTab)
{
    TfrmEditSettings form(AFrameWork, AMainWindow, AMainWindow);
    // Both the name and the start tab have to be set before LoadConnection, which uses the name to
    // choose between editing and adding and loads whichever tab FCurrentTab holds.
    form.SetConnectionName(AConnectionName);
    if (AEmailTab)
        form.FCurrentTab = tabOutgoingEmail;
    form.LoadConnection();
    return form.Execute() == mrOk;
}

// Common exit for the Close command, Esc and the window's close button. Cancel, or Yes followed by
// a failed save, keeps the dialog open; No closes it and drops the changes.
void TfrmEditSettings::reject()
{
    if (FModified) {
        const TModalResult answer = AskSaveChanges(QStringLiteral("You have made changes to the current settings."));
        if (answer == mrCancel || (answer == mrYes && !Save()))
            return;
    }
    QDialog::reject();
}

// True if the edited connection is the one the application is using and that connection is
// established. Whatever needs the user's session or database values tests this first. A new record
// does not qualify, even after a name has been typed.
bool TfrmEditSettings::IsOpenConnectedConnection() const
{
    return !FIsNewRecord && !FLoadedConnectionName.isEmpty()
        && FFrameWork.GetCurrentConnectionName() == FLoadedConnectionName && FFrameWork.IsConnectionEstablished();
}

// Plain credentials may be shown for a record being created, or for the connection the user is
// logged into. Other saved connections keep theirs enciphered.
bool TfrmEditSettings::CanShowPlainCredentials() const
{
    return FIsNewRecord || IsOpenConnectedConnection();
}

// Chooses between edit and add mode by whether a connection name is set, fills FSettings and shows
// the start tab. FInitialized stays false until the settings are ready, so that no tab loads from
// half-filled data and no change is recorded.
void TfrmEditSettings::LoadConnection()
{
    FInitialized = false;
    if (!FLoadedConnectionName.isEmpty()) {
        setWindowTitle(QStringLiteral("Edit connection"));
        FIsNewRecord = false;
        FSettings.LoadFromRegistry(FLoadedConnectionName);
        // Remembers the address the mail settings were loaded under. SaveConnectionSettings needs
        // it later to rename the old registry entry when the address changes.
        FLoadedEmail = FSettings.EmailAccountSettings.FromAddress;
        ConnectionNameEdit->setText(FLoadedConnectionName);
        if (!IsOpenConnectedConnection()) {
            // These three tabs show data of the logged-in user, which is not available unless this
            // connection is the open one.
            for (int tab : {tabUsability, tabQRCode, tabFileAssociations})
                tvTabs->topLevelItem(tab)->setHidden(true);
            // The requested start tab may be one of those just hidden.
            if (!IsTabVisible(FCurrentTab))
                FCurrentTab = tabCurrentUser;
        }
    } else {
        setWindowTitle(QStringLiteral("Add connection"));
        FIsNewRecord = true;
        FSettings.Clear();
        FLoadedEmail.clear();
    }
    FInitialized = true;
    // Keeps the selection handler quiet while page and tree are brought into line; LoadActiveTab
    // then fills the tab explicitly.
    FLoading = true;
    PageControl1->setCurrentIndex(FCurrentTab);
    tvTabs->setCurrentItem(tvTabs->topLevelItem(FCurrentTab));
    FLoading = false;
    LoadActiveTab();
}

int TfrmEditSettings::ActiveTab() const
{
    return FCurrentTab;
}

// An index outside the tree gives a null item and counts as not visible.
bool TfrmEditSettings::IsTabVisible(int ATab) const
{
    const QTreeWidgetItem *item = tvTabs->topLevelItem(ATab);
    return item && !item->isHidden();
}

QString TfrmEditSettings::TabDescription() const
{
    return QLatin1String(kTabDescriptions[FCurrentTab]);
}

// Switches tabs after settling unsaved changes, and returns whether ATab is the current tab
// afterwards. Asking for the current tab gives true without reloading it; a hidden tab gives
// false. Yes goes on only if Save succeeds, No goes on without saving, and Cancel stays.
bool TfrmEditSettings::SetActiveTab(int ATab)
{
    if (ATab == FCurrentTab || !IsTabVisible(ATab))
        return ATab == FCurrentTab;
    bool allowed = true;
    if (FInitialized && FModified) {
        const TModalResult answer = ShowThreeButtonQuestion(QStringLiteral("Unsaved changes"),
            QStringLiteral("You have made changes to the current settings."), QStringLiteral("Save changes"),
            QStringLiteral("Save changes and go to the next tab"), QStringLiteral("Ignore changes"),
            QStringLiteral("Ignore changes and go to the next tab"), QStringLiteral("Cancel"),
            QStringLiteral("Go back to editing"), 0, 1, 2);
        if (answer == mrYes)
            allowed = Save();
        else if (answer == mrNo)
            ConnectionNameEdit->setText(FLoadedConnectionName);
        else
            allowed = false;
    }
    FLoading = true;
    if (allowed) {
        FCurrentTab = ATab;
        PageControl1->setCurrentIndex(ATab);
    }
    // The tree may already have moved to the new item when this method is called. If the switch
    // was refused, this line moves the selection back to the tab still shown, with FLoading raised
    // so that the handler does not ask again.
    tvTabs->setCurrentItem(tvTabs->topLevelItem(FCurrentTab));
    FLoading = false;
    if (allowed)
        LoadActiveTab();
    return allowed;
}

// Fills the current tab from FSettings, which holds the last loaded or saved values, and clears
// FModified. Unsaved edits on that tab are overwritten, so callers have to settle them first, as
// SetActiveTab does.
void TfrmEditSettings::LoadActiveTab()
{
    if (!FInitialized)
        return;
    FLoading = true;
    const TSQL_DatabaseConnectionSettings &db = FSettings.DatabaseConnectionSettings;
    const TSQL_FrameWorkEmailAccountSettings &mail = FSettings.EmailAccountSettings;
    switch (FCurrentTab) {
    case tabCurrentUser:
        chkUserDomainAuthentication->setChecked(FSettings.DomainAuthentication);
        SetEncryptedText(QStringLiteral("edtUserLogin"), FSettings.UserLogin);
        SetEncryptedText(QStringLiteral("edtUserPassword"), FSettings.UserPassword);
        UpdateAuthenticationMode();
        // From now on the user widgets hold real values, and TestConnection reads them instead of
        // FSettings.
        FUserTabLoaded = true;
        break;
    case tabDatabase:
        SetEncryptedText(QStringLiteral("edtDBDataSource"), db.DBDataSource);
        SetEncryptedText(QStringLiteral("edtDBCatalogue"), db.DBCatalogue);
        SetEncryptedText(QStringLiteral("edtDBLogin"), db.DBLogin);
        SetEncryptedText(QStringLiteral("edtDBPassword"), db.DBPassword);
        // Any driver other than MySQL is shown as SQL Server.
        cbxSqlDriverType->setCurrentIndex(db.DBDriver == sdtMySql ? 1 : 0);
        FDatabaseTabLoaded = true;
        break;
    case tabOutgoingEmail:
        edtEmailFrom->setText(mail.FromAddress);
        edtEmailServer->setText(mail.ServerAddress);
        edtEmailPort->setText(QString::number(mail.PortSMTP));
        cbxEmailConnSecurity->setCurrentIndex(EmailConnSecurityToInt(mail.ConnectionSecurity));
        cbxEmailAuthMethod->setCurrentIndex(EmailAuthMethodToInt(mail.AuthenticationMethod));
        SetEncryptedText(QStringLiteral("edtEmailLogin"), mail.AuthenticationLogin);
        SetEncryptedText(QStringLiteral("edtEmailPassword"), mail.AuthenticationPassword);
        break;
    case tabUsability:
        LoadUsabilityTab();
        break;
    case tabUpdates:
        edtUpdateServer->setText(FSettings.UpdateServer);
        break;
    case tabQRCode:
        pbQRCode->setPixmap(QPixmap::fromImage(QRCodeImage()));
        break;
    case tabFileAssociations:
        LoadFileAssociationsTab();
        break;
    default:
        break;
    }
    FLoading = false;
    FModified = false;
    // Follows the loading because it reads the domain check box and may turn off toggles, which
    // converts the text that has just been set.
    UpdateTabControls();
    lblDescription->setText(TabDescription());
    UpdateAllControls();
}

// Shows the mode that applies to this connection: save login and password for a new record, the
// mode from the database settings for the open connection. With domain authentication, or without
// a connection to ask, the box is left without a selection.
void TfrmEditSettings::UpdateAuthenticationMode()
{
    // LoadActiveTab calls this with FLoading already true and the combo box handler with it false.
    // Restoring the earlier value keeps the rest of the loading protected in the first case.
    const bool previous = FLoading;
    FLoading = true;
    if (chkUserDomainAuthentication->isChecked()) {
        cbxAuthentication->setCurrentIndex(-1);
    } else if (FIsNewRecord) {
        FFixedUserAuthenticationMode = uamSaveLoginAndPassword;
        cbxAuthentication->setCurrentIndex(int(FFixedUserAuthenticationMode));
    } else if (IsOpenConnectedConnection()) {
        FFixedUserAuthenticationMode = FFrameWork.DatabaseSettings().GetUserAuthenticationMode();
        cbxAuthentication->setCurrentIndex(int(FFixedUserAuthenticationMode));
    } else {
        cbxAuthentication->setCurrentIndex(-1);
    }
    FLoading = previous;
}

// Enables the credential rows and the email test to suit the domain setting and the connection
// state. User rows are locked under domain authentication; the toggles also depend on
// CanShowPlainCredentials, so this has to run again whenever that answer may have changed.
void TfrmEditSettings::UpdateTabControls()
{
    const bool domain = chkUserDomainAuthentication->isChecked();
    const bool canShow = CanShowPlainCredentials();
    for (const auto &field : FFields) {
        const bool userField = field->Edit->objectName().startsWith(QLatin1String("edtUser"));
        if (userField) {
            field->Edit->setEnabled(!domain);
            field->Enter->setEnabled(!domain);
        }
        if (field->Show) {
            // Unchecking emits toggled, so ShowPlainToggled enciphers the text again. Disabling
            // the button alone would leave plain text in the edit.
            if (!(userField ? !domain && canShow : canShow) && field->Show->isChecked())
                field->Show->setChecked(false);
            field->Show->setEnabled(userField ? !domain && canShow : canShow);
        }
    }
    const bool openConnected = IsOpenConnectedConnection();
    const bool engine = bool(SettingsTestEmailSender());
    // Sending needs both the open connection and an installed sender; the tooltip names the first
    // of the two that is lacking.
    btnEmailTest->setEnabled(openConnected && engine);
    btnEmailTest->setToolTip(!openConnected
            ? QStringLiteral("Please establish connection to the database to use this feature")
            : !engine ? QStringLiteral("Sending e-mail is not available in this version of Brindlecove.")
                      : QString());
}

// Slot for the user's edits. The flag test keeps signals that arrive during loading from enabling
// the save commands.
void TfrmEditSettings::SetFormModified()
{
    if (FLoading || !FInitialized)
        return;
    FModified = true;
    UpdateAllControls();
}

void TfrmEditSettings::UpdateAllControls()
{
    const bool enabled = FInitialized && FModified;
    Action(QStringLiteral("actSave"))->setEnabled(enabled);
    Action(QStringLiteral("actSaveAndClose"))->setEnabled(enabled);
}

// ---- Reading the tabs

bool TfrmEditSettings::ApplyUserTab()
{
    // Like the other Apply methods, writes its own tab's values into FTmpSettings, which the
    // caller has just copied from FSettings. The other tabs' values thus stay as last saved, and a
    // false result abandons the copy without touching FSettings.
    FTmpSettings.DomainAuthentication = chkUserDomainAuthentication->isChecked();
    FTmpSettings.UserLogin = GetEncryptedText(QStringLiteral("edtUserLogin"));
    FTmpSettings.UserPassword = GetEncryptedText(QStringLiteral("edtUserPassword"));
    return true;
}

bool TfrmEditSettings::ApplyDatabaseTab()
{
    // An index of -1 means that no driver is selected; without this test it would be stored as SQL
    // Server.
    if (cbxSqlDriverType->currentIndex() < 0) {
        ShowInformationMessage(QStringLiteral("Please select database driver from the list."));
        cbxSqlDriverType->setFocus();
        return false;
    }
    TSQL_DatabaseConnectionSettings &db = FTmpSettings.DatabaseConnectionSettings;
    db.DBDataSource = GetEncryptedText(QStringLiteral("edtDBDataSource"));
    db.DBCatalogue = GetEncryptedText(QStringLiteral("edtDBCatalogue"));
    db.DBLogin = GetEncryptedText(QStringLiteral("edtDBLogin"));
    db.DBPassword = GetEncryptedText(QStringLiteral("edtDBPassword"));
    db.DBDriver = cbxSqlDriverType->currentIndex() == 1 ? sdtMySql : sdtSqlServer;
    return true;
}

// Checks the characters, not the structure, of the address: ASCII letters, digits and the four
// symbols pass, while a plus sign stops the loop with a message. An empty address passes too,
// since saving without one is allowed.
bool TfrmEditSettings::ValidateEmailAddressChars()
{
    const QString address = edtEmailFrom->text().trimmed();
    for (const QChar c : address) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('@');
        if (!allowed) {
            ShowInformationMessage(
                QStringLiteral("Email address must consist of letters, numbers or the following symbols \"._-@\""));
            edtEmailFrom->setFocus();
            return false;
        }
    }
    return true;
}

// Accepts 1 to 65535. Text such as "abc", an empty edit or a number too big for an int fails the
// conversion and gets the first message; "0" and "65536" convert but get the range message.
bool TfrmEditSettings::ValidateSmtpPort()
{
    bool ok = false;
    const int port = edtEmailPort->text().trimmed().toInt(&ok);
    QString error;
    if (!ok)
        error = QStringLiteral("SMTP port value must be an integer.");
    else if (port <= 0 || port >= 65536)
        error = QStringLiteral("SMTP port value must be in range (1 - 65535).");
    if (error.isEmpty())
        return true;
    ShowInformationMessage(error);
    edtEmailPort->setFocus();
    return false;
}

// Stops at the first problem, so the user sees one message and the focus lands on the input it is
// about.
bool TfrmEditSettings::ValidateEmailTab()
{
    if (!ValidateEmailAddressChars() || !ValidateSmtpPort())
        return false;
    if (cbxEmailConnSecurity->currentIndex() < 0) {
        ShowInformationMessage(QStringLiteral("Please select connection security type from the list."));
        cbxEmailConnSecurity->setFocus();
        return false;
    }
    if (cbxEmailAuthMethod->currentIndex() < 0) {
        ShowInformationMessage(QStringLiteral("Please select authentication method from the list."));
        cbxEmailAuthMethod->setFocus();
        return false;
    }
    return true;
}

bool TfrmEditSettings::ApplyEmailTab()
{
    if (!ValidateEmailTab())
        return false;
    TSQL_FrameWorkEmailAccountSettings &mail = FTmpSettings.EmailAccountSettings;
    mail.ServerAddress = edtEmailServer->text().trimmed();
    mail.AuthenticationLogin = GetEncryptedText(QStringLiteral("edtEmailLogin"));
    mail.AuthenticationPassword = GetEncryptedText(QStringLiteral("edtEmailPassword"));
    mail.FromAddress = edtEmailFrom->text().trimmed();
    // The dialog has no input for this port, so saving the tab writes this fixed value.
    mail.PortPOP = 995;
    bool ok = false;
    const int port = edtEmailPort->text().trimmed().toInt(&ok);
    mail.PortSMTP = ok ? port : 465;
    // The combo box indexes are passed to the converters as they are, which is why the items have
    // to keep the order of the enumerations.
    mail.AuthenticationMethod = IntToEmailAuthMethod(cbxEmailAuthMethod->currentIndex());
    mail.ConnectionSecurity = IntToEmailConnSecurity(cbxEmailConnSecurity->currentIndex());
    return true;
}

bool TfrmEditSettings::ApplyUpdatesTab()
{
    FTmpSettings.UpdateServer = edtUpdateServer->text();
    return true;
}

// ---- Saving

bool TfrmEditSettings::Save()
{
    // Saves the current tab only; SetActiveTab does not let the user leave a tab with changes
    // still open, so the others have nothing pending. An Exception from any of the saves is shown
    // and turned into false, which keeps the dialog or the tab where it is.
    try {
        switch (FCurrentTab) {
        case tabCurrentUser:
            return SaveConnectionSettings(&TfrmEditSettings::ApplyUserTab);
        case tabDatabase:
            return SaveConnectionSettings(&TfrmEditSettings::ApplyDatabaseTab);
        case tabOutgoingEmail:
            return SaveConnectionSettings(&TfrmEditSettings::ApplyEmailTab);
        case tabUpdates:
            return SaveConnectionSettings(&TfrmEditSettings::ApplyUpdatesTab);
        case tabUsability:
            return SaveUsabilityTab();
        case tabFileAssociations:
            return SaveFileAssociationsTab();
        default:
            return true;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(e.Message());
        return false;
    }
}

// Shared save for the tabs stored in the registry. AReader copies the tab into FTmpSettings, and
// FSettings is replaced only after SaveToRegistry has returned, so a refused input or an exception
// before that leaves the last saved values in place. The second half carries the change over to
// the running application if it uses this connection.
bool TfrmEditSettings::SaveConnectionSettings(bool (TfrmEditSettings::*AReader)())
{
    FTmpSettings = FSettings;
    // An empty result means that no usable name came out of the check. The old name is passed
    // along as well, so the check can tell a rename from an unchanged name.
    const QString name = ValidateConnectionNameWithPrompt(ConnectionNameEdit->text(), FLoadedConnectionName);
    if (name.isEmpty()) {
        ConnectionNameEdit->setFocus();
        return false;
    }
    ConnectionNameEdit->setText(name);
    if (!(this->*AReader)())
        return false;
    // First save of a new connection: there is no old entry to rename and no running session to
    // update. From here on the dialog edits an existing record.
    if (FIsNewRecord) {
        FTmpSettings.SaveToRegistry(name);
        FSettings = FTmpSettings;
        FIsNewRecord = false;
        FLoadedConnectionName = name;
        setWindowTitle(QStringLiteral("Edit connection"));
        FLoadedEmail = FTmpSettings.EmailAccountSettings.FromAddress.trimmed();
        TSQL_FrameWorkSettings::SetDefaultEmailInRegistry(name, FLoadedEmail);
        FModified = false;
        // FIsNewRecord has just become false, which may end the right to show plain credentials.
        // This call then hides them again.
        UpdateTabControls();
        UpdateAllControls();
        return true;
    }
    if (FCurrentTab == tabOutgoingEmail) {
        const QString email = edtEmailFrom->text().trimmed();
        // Uses the old address as the key of the entry to rename, so it has to come before
        // FLoadedEmail takes the new one, and before SaveToRegistry writes the settings with the
        // new address.
        if (email != FLoadedEmail)
            TSQL_FrameWorkSettings::RenameEmailSettingsInRegistry(FLoadedConnectionName, FLoadedEmail, email, true);
        const QString defaultEmail = TSQL_FrameWorkSettings::GetDefaultEmailFromRegistry(FLoadedConnectionName);
        // The default follows the edited account if no default is set, if the blank marker is set
        // and the account had no address, or if this account was the default. When another account
        // is the default, it stays so.
        if (defaultEmail.isEmpty() || (defaultEmail == QLatin1String("@BlankEmail") && FLoadedEmail.isEmpty())
            || defaultEmail == FLoadedEmail)
            TSQL_FrameWorkSettings::SetDefaultEmailInRegistry(FLoadedConnectionName, email);
        FLoadedEmail = email;
    }
    // Written under the old name first, even when the connection is being renamed, so that the
    // copy made below already contains the new values.
    FTmpSettings.SaveToRegistry(FLoadedConnectionName);
    FSettings = FTmpSettings;
    if (name != FLoadedConnectionName) {
        // Asked before the copy, while the old name is still the one to compare with.
        const bool wasDefault = TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry() == FLoadedConnectionName;
        TSQL_FrameWorkSettings::CopyConnectionInRegistry(FLoadedConnectionName, name, true);
        if (wasDefault)
            TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(name);
    }
    // Only the connection the application currently uses has live settings to update; for any
    // other one the registry is enough.
    if (!FLoadedConnectionName.isEmpty() && FFrameWork.GetCurrentConnectionName() == FLoadedConnectionName) {
        FFrameWork.SetCurrentConnectionName(name);
        // If the database access is unchanged, the running application can take over the complete
        // settings at once.
        if (FSettings.HasSameDatabaseConnection(FFrameWork.FrameWorkSettings)) {
            FFrameWork.FrameWorkSettings = FSettings;
            if (FMainWindow) {
                FMainWindow->UpdateCaption();
                if (FFrameWork.IsConnectionEstablished())
                    FMainWindow->UpdateCurrentConnectionStatus();
            }
        } else {
            // The session still runs on the old database settings, so just the mail settings are
            // taken over; the rest waits for a reconnect, which the user may decline.
            FFrameWork.FrameWorkSettings.EmailAccountSettings = FSettings.EmailAccountSettings;
            if (AskConfirmation(
                    QStringLiteral("You have changed how you connect to your account. Do you want to reconnect now?"),
                    QStringLiteral("Reconnect now"), QStringLiteral("Do not reconnect"))
                    == mrYes
                && FMainWindow)
                FMainWindow->ConnectToAnotherConnection(name);
        }
        // Comes after the framework has received the new mail settings, so that the refresh finds
        // them. The queue may not exist, hence the null test.
        if (FCurrentTab == tabOutgoingEmail && FFrameWork.IsConnectionEstablished())
            if (TDBC_OutgoingEmails *queue = TMailSendEmailSystem::FindOutgoingEmails(FFrameWork))
                queue->RefreshSmtp();
    }
    // Has to stay below the registry and framework steps, which compare with the old name and copy
    // from it.
    FLoadedConnectionName = name;
    FModified = false;
    UpdateAllControls();
    return true;
}

// ---- The per-user tabs

void TfrmEditSettings::LoadUsabilityTab()
{
    // Without a session the boxes show the defaults instead: flag 16 gives 0x39 & 16 = 16, so
    // confirm on exit is checked, while flag 64 gives 0 and the layout box stays clear.
    const bool real = IsOpenConnectedConnection() && FMainWindow;
    const auto value = [&](qint32 AFlag) {
        return real ? FMainWindow->Session().GetUsabilityValueOrDefault(AFlag) : (kUsabilityDefaultMask & AFlag) != 0;
    };
    chkConfirmExit->setChecked(value(kUsabilityConfirmOnExit));
    chkMaximizeWindows->setChecked(value(kUsabilityMaximizeWindows));
    chkLaunchDashboard->setChecked(value(kUsabilityLaunchDashboard));
    chkAutoSaveLayout->setChecked(value(kUsabilityAutosaveLayout));
    lblSkinName->setText(real ? FMainWindow->Session().GetUsabilitySkinName() : QString());
}

void TfrmEditSettings::LoadFileAssociationsTab()
{
    // Override cursors are stacked, so this call needs its matching restore at the end of the
    // method.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    grdFileAssociations->clear();
    const bool real = IsOpenConnectedConnection() && FMainWindow && FMainWindow->Session().GetCurrentUserID() != 0;
    // Starts at 1 to leave out kind 0, which is also why the name index below is kind - 1.
    for (int kind = 1; kind < FileAssociationCount; ++kind) {
        const auto association = TFileAssociation(kind);
        auto *item = new QTreeWidgetItem(grdFileAssociations,
            {QLatin1String(kFileAssociationNames[kind - 1]), FileAssociationToFileMasks(association), QString()});
        // SaveFileAssociationsTab finds the kind through this value and not through the row
        // position.
        item->setData(0, Qt::UserRole, kind);
        // Without a logged-in user every row is shown unchecked.
        const bool on
            = real && FMainWindow->Session().GetFileAssociationsValueOrDefault(FileAssociationToBitMask(association));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(2, on ? Qt::Checked : Qt::Unchecked);
    }
    QApplication::restoreOverrideCursor();
}

// Common frame for the two tabs kept in the user's record: ASetValues changes the values, then
// AWrite stores them under the session mutex. Both run before this method returns. With no open
// connection there is no record to write, and the result is true although nothing was stored.
bool TfrmEditSettings::SaveCurrentUser(const std::function<void(TDBC_UserRecord &AUser)> &ASetValues,
    const std::function<void(TDBC_UserRecord &AUser, const ISQL_FrameWorkSessionMutexPtr &AMutex)> &AWrite)
{
    if (!IsOpenConnectedConnection() || !FMainWindow)
        return true;
    TSQL_FrameWorkGuiSession &session = FMainWindow->Session();
    try {
        const IDBC_CacheRecord<TDBC_UserRecord> user
            = FFrameWork.GetDBC<TDBC_Users>()->GetRecordIntf(session.GetCurrentUserID());
        // Without a record there is nothing to write to; false keeps the user's changes open in
        // the dialog.
        if (!user)
            return false;
        user->ResetModified();
        ASetValues(*user.GetRecord());
        AWrite(*user.GetRecord(), session.GetSessionMutex());
    } catch (const Exception &e) {
        ShowErrorMessage(e.Message());
        return false;
    }
    // Reached only when both callbacks have finished without an exception, so a failed write
    // leaves the form marked as modified.
    FModified = false;
    UpdateAllControls();
    return true;
}

bool TfrmEditSettings::SaveUsabilityTab()
{
    const bool saved = SaveCurrentUser(
        [this](TDBC_UserRecord &AUser) {
            AUser.SetUsabilityValue(kUsabilityMaximizeWindows, chkMaximizeWindows->isChecked());
            AUser.SetUsabilityValue(kUsabilityConfirmOnExit, chkConfirmExit->isChecked());
            AUser.SetUsabilityValue(kUsabilityLaunchDashboard, chkLaunchDashboard->isChecked());
            AUser.SetUsabilityValue(kUsabilityAutosaveLayout, chkAutoSaveLayout->isChecked());
        },
        [this](TDBC_UserRecord &AUser, const ISQL_FrameWorkSessionMutexPtr &AMutex) {
            AUser.UpdateUsabilitySettings(AMutex, this, nullptr);
        });
    // Tests the connection again because SaveCurrentUser also reports success when it had no
    // connection and wrote nothing.
    if (saved && IsOpenConnectedConnection() && FMainWindow)
        FMainWindow->ApplyUsabilitySettings();
    return saved;
}

bool TfrmEditSettings::SaveFileAssociationsTab()
{
    return SaveCurrentUser(
        [this](TDBC_UserRecord &AUser) {
            // Writes both checked and unchecked rows, so that clearing a box also clears its bit
            // in the user's record.
            for (int row = 0; row < grdFileAssociations->topLevelItemCount(); ++row) {
                const QTreeWidgetItem *item = grdFileAssociations->topLevelItem(row);
                AUser.SetFileAssociationsValue(
                    FileAssociationToBitMask(TFileAssociation(item->data(0, Qt::UserRole).toInt())),
                    item->checkState(2) == Qt::Checked);
            }
        },
        [this](TDBC_UserRecord &AUser, const ISQL_FrameWorkSessionMutexPtr &AMutex) {
            AUser.UpdateFileAssociationSettings(AMutex, this, nullptr);
        });
}

QString TfrmEditSettings::QRCodeText() const
{
    // The text is created by the user's session, so without one it is empty.
    if (!IsOpenConnectedConnection() || !FMainWindow)
        return {};
    return FMainWindow->Session().CreateQrStringForCurrentUser();
}

// Draws the code as large as fits into the label, in the top left corner of a white image. If the
// encoder returns a null image, the result is null as well and the label stays empty.
QImage TfrmEditSettings::QRCodeImage() const
{
    const QImage code = EncodeQRCode(QRCodeText().toLatin1());
    if (code.isNull())
        return {};
    QImage box(pbQRCode->size(), QImage::Format_RGB32);
    box.fill(Qt::white);
    // Scales by the shorter side of the label, which fits because a QR code is square. For a label
    // of 300 by 250 and a code 25 pixels wide, the factor is 250 / 25 = 10 and the code is drawn
    // at 250 by 250.
    const double factor
        = box.width() < box.height() ? double(box.width()) / code.width() : double(box.height()) / code.height();
    QPainter painter(&box);
    painter.drawImage(QRect(0, 0, int(code.width() * factor), int(code.height() * factor)), code);
    return box;
}

// ---- Tests

void TfrmEditSettings::TestConnection(bool ATestUser)
{
    // The flag covers the preparation in this method and not the running test; it turns away a
    // nested call that arrives while the line below waits for the earlier test to end.
    if (FLoadingThread)
        return;
    FLoadingThread = true;
    FThreadPool->AbortAndWaitForThreads();
    TSQL_DatabaseConnectionSettings db = FSettings.DatabaseConnectionSettings;
    // Once the tab has been loaded its widgets hold the values to test, including unsaved edits.
    // Before that they are still blank, and the saved settings are used.
    if (FDatabaseTabLoaded) {
        db.DBLogin = GetEncryptedText(QStringLiteral("edtDBLogin"));
        db.DBPassword = GetEncryptedText(QStringLiteral("edtDBPassword"));
        db.DBDataSource = GetEncryptedText(QStringLiteral("edtDBDataSource"));
        db.DBCatalogue = GetEncryptedText(QStringLiteral("edtDBCatalogue"));
        db.DBDriver = cbxSqlDriverType->currentIndex() == 1 ? sdtMySql : sdtSqlServer;
    }
    db.SetCloudSettings();
    // The same rule for the user tab. Both values stay in stored form, as TestUserCredentials
    // receives them.
    const QString account = FUserTabLoaded ? GetEncryptedText(QStringLiteral("edtUserLogin")) : FSettings.UserLogin;
    const QString password
        = FUserTabLoaded ? GetEncryptedText(QStringLiteral("edtUserPassword")) : FSettings.UserPassword;
    // Everything is captured by value, so the worker does not touch the widgets or FSettings. The
    // lambda is mutable because TSQL_Core takes a pointer to its own copy of the settings.
    FThreadPool->Fork([db, account, password, ATestUser](TStdPooledThread *AThread) mutable {
        QString text = QStringLiteral("Database connection test completed successfully.");
        bool error = false;
        {
            // The enclosing block ends before the result is shown, so the test connection is
            // already gone while the message box waits for the user.
            TSQL_Core core(&db, TSQL_FrameWork::kTablesVersionApp);
            bool testUser = ATestUser;
            try {
                core.Connect();
            } catch (const Exception &e) {
                text = QStringLiteral("Database connection test failed with this error message:\r")
                    + TextToSingleLine(e.Message());
                error = true;
                // Without a connection the user test cannot run, and the connection error stays as
                // the reported result.
                testUser = false;
            }
            if (testUser) {
                // A database with a newer table version than the application is reported as a need
                // to upgrade, and the credentials are not tried.
                if (core.TablesVersionDB() > core.TablesVersionApp()) {
                    text = QStringLiteral(
                        "User credentials test failed: you need to upgrade this application to connect to database.");
                    error = true;
                } else {
                    const QString answer = TDBC_UserRecord::TestUserCredentials(core, account, password);
                    // TestUserCredentials answers with the reason for a failure; an empty answer
                    // means that the credentials were accepted.
                    error = !answer.isEmpty();
                    text = error ? QStringLiteral("User credentials test failed: ") + answer
                                 : QStringLiteral("User credentials test completed successfully.");
                }
            }
            try {
                core.Disconnect();
            } catch (const Exception &) {
                // The result is what the user asked for; a failing disconnect of a test session changes nothing.
            }
        }
        // Message boxes belong to the GUI thread, so the worker hands over the finished text
        // instead of showing it itself.
        AThread->Synchronize(
            [text, error] {
                const QString message = EnsureSentenceEnd(text);
                if (error)
                    ShowErrorMessage(message);
                else
                    ShowInformationMessage(message);
            },
            true);
    });
    FLoadingThread = false;
}

// Blocks until the forked tests have ended by themselves, unlike the destructor, which aborts
// them.
void TfrmEditSettings::WaitForTests()
{
    FThreadPool->WaitForThreads();
}

// Stricter than the check for saving, which accepts an empty address and server: a test cannot be
// sent without them. A server given as "*" counts as missing too.
bool TfrmEditSettings::ValidateEmailTabForTest()
{
    if (edtEmailFrom->text().trimmed().isEmpty()) {
        ShowInformationMessage(QStringLiteral("Please enter outgoing email address."));
        edtEmailFrom->setFocus();
        return false;
    }
    const QString server = edtEmailServer->text().trimmed();
    if (server.isEmpty() || server == QLatin1String("*")) {
        ShowInformationMessage(QStringLiteral("Please enter server address or name."));
        edtEmailServer->setFocus();
        return false;
    }
    return ValidateSmtpPort();
}

// Sends a message with the values now in the email tab, saved or not. They are read into
// FTmpSettings as working space; FSettings and the registry stay unchanged, and so does FModified.
void TfrmEditSettings::SendTestEmail()
{
    const TSettingsTestEmailSender &sender = SettingsTestEmailSender();
    if (!sender || !ValidateEmailTabForTest())
        return;
    FTmpSettings = FSettings;
    // Runs the full tab validation as well, so the character check and the two list selections
    // also have to pass.
    if (!ApplyEmailTab())
        return;
    // Offers the sender's own address as the target, which the user can replace.
    QString recipient = edtEmailFrom->text();
    if (QueryInputTextResult(
            QStringLiteral("Enter the target email address"), QStringLiteral("Email address:"), recipient)
        != mrOk)
        return;
    const QString application = QStringLiteral("Brindlecove Application");
    const TSQL_FrameWorkEmailAccountSettings &current = FFrameWork.FrameWorkSettings.EmailAccountSettings;
    QString server = current.ServerAddress;
    // Uppercases ASCII letters only, using the distance of 32 between the cases: 'a' is 97 and
    // becomes 65, 'A'. Digits, dots and other characters stay as they are.
    for (QChar &c : server)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    const QString body = QStringLiteral("This is a test email generated by ") + application + QStringLiteral(" Build ")
        + QCoreApplication::applicationVersion() + QStringLiteral(" from ") + GetLocalComputerName()
        + QStringLiteral(" and sent via ") + server
        + QStringLiteral("\r\n\r\nThis email message confirms that your outgoing email settings are correct.\r\n\r\n"
                         "Thank you for choosing ")
        + application + QLatin1Char('!');
    const QString subject
        = QStringLiteral("Your ") + application + QStringLiteral(" outgoing email settings are correct!");
    // Copied because the sending is handed to the synchronizer, while FTmpSettings is overwritten
    // by the next save or test.
    const TSQL_FrameWorkEmailAccountSettings account = FTmpSettings.EmailAccountSettings;
    const QString from = current.FromAddress;
    const qint64 userID = FMainWindow ? FMainWindow->Session().GetCurrentUserID() : 0;
    FFrameWork.GetSynchronizer()->Idle([this, sender, account, from, recipient, subject, body, userID] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            sender(FFrameWork, userID, account, from, recipient.trimmed(), subject, body);
            // The wait cursor is taken off before a message box opens, here and in the handler
            // below, so that the user gets the normal pointer for answering it.
            QApplication::restoreOverrideCursor();
            ShowInformationMessage(QStringLiteral("Email sent successfully to: \r\n") + recipient.trimmed());
        } catch (const Exception &e) {
            QApplication::restoreOverrideCursor();
            if (ShowTwoButtonQuestion(QStringLiteral("Email Test Failed"),
                    QStringLiteral("Failed to send test message:\r\n") + TextToSingleLine(e.Message()),
                    QStringLiteral("OK"), QStringLiteral("Close this window"), QStringLiteral("Copy to clipboard"),
                    QStringLiteral("Copy this error message and close the window"), 0, 1)
                != mrYes)
                QApplication::clipboard()->setText(e.Message());
        }
    });
}

} // namespace bcv
