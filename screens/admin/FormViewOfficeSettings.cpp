/*
 * Builds the office settings window around FPages, a list in which a page's position is also its
 * index in the page tree and in the widget stack. The constructor fills the list, from frames made
 * here and from registered factories, and then makes the tree items. A change of the current tree
 * item goes through AskUnsavedChanges to ShowPage, which sets FActive, loads the page if that is
 * still due and refreshes the description and the controls. Edits set one modified flag for the
 * whole window, and SaveActivePage writes them through the active page's save function.
 */
#include "screens/admin/FormViewOfficeSettings.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/VdcActionView.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/Ribbon.h"
#include "screens/admin/AdminCommandIcons.h"
#include "screens/admin/AdminScreensContext.h"
#include "screens/admin/FrameOfficeSettingsPages.h"
#include "screens/admin/FrameOffices.h"
#include "screens/admin/FrameReferenceNames.h"
#include "security/UnitPermissions.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Schema versions that a database must exceed, not merely reach: the outgoing accounts page needs
// 178 or later, the invoice templates page 184 or later.
constexpr int kSendEmailAccountsVersion = 177;
constexpr int kInvoiceTemplatesVersion = 183;

/// The pages of other windows, in page order, with their captions, descriptions and schema gates.
struct TForeignPage {
    const char *Name;
    const char *Caption;
    int AboveVersion;
    const char *Description;
};

// Kept in tree order; these pages stand between Services Provided and Client Portal. Each name is
// also the lookup key in OfficeSettingsPageFactories(), so a name that differs from the registered
// one drops the page without an error.
const TForeignPage kForeignPagesBeforeAccounts[] = {
    {"tsEmailTemplates", "Email Templates", 0,
        "You can manage your email templates from here. There are built-in email templates used in automated "
        "notifications, such as Invitations, Reminders or Problems. You can customize them with your logo, contact "
        "information, etc."},
    {"tsInvoiceTemplates", "Invoice Templates", kInvoiceTemplatesVersion,
        "You can manage your invoice templates from here. There is the built-in invoice template that you can "
        "customize. Or your can add your own invoice template with your logo, contact information, etc."},
    {"tsSendEmailAccounts", "Outgoing Email Accounts", kSendEmailAccountsVersion,
        "Here you can manage the outgoing email accounts used by email templates for sending out emails."},
    {"tsSyncedEmailAccounts", "Synced Email Accounts", 0,
        "Here you can manage the email accounts that can be synchronized with the client records."},
    {"tsCalendarAccounts", "Synced Calendar Accounts", 0,
        "Here you can manage the calendar accounts and calendars. One calendar account may have several calendars."},
};

// Adds the button at the end of the bar, so the order of the calls is the order on the ribbon.
// AAction may be null, as for the two save buttons, whose actions are attached through
// TVdcActionView::Link.
TBarLargeButton *LinkedButton(
    TBarManager *ABars, TBar *ABar, const char *ACaption, TAction *AAction, TAdminCommand ACommand)
{
    auto *button = new TBarLargeButton(ABars);
    button->SetAction(AAction);
    KeepAdminCommandCaption(button, QLatin1String(ACaption));
    SetAdminCommandIcon(button, ACommand);
    ABar->ItemLinks().Add(button);
    return button;
}

} // namespace

QHash<QString, TOfficeSettingsPageFactory> &OfficeSettingsPageFactories()
{
    // Created on the first call, so registration at start-up does not depend on the order in which
    // globals are initialised. The window reads the hash while it is constructed; a page
    // registered later appears in the next window opened.
    static QHash<QString, TOfficeSettingsPageFactory> factories;
    return factories;
}

TfrmViewOfficeSettings::TfrmViewOfficeSettings(QWidget *AParent) : TfrmBarManagerBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmViewOfficeSettings.BarManager");
    setWindowTitle(QStringLiteral("Office Settings"));
    SetHelpContext(204);
    TDBC_Factory &factory = AdminScreensFactory();
    const int version = factory.TablesVersionDB();

    auto *root = new QVBoxLayout(ContentPanel());
    lgDescription = new QFrame(ContentPanel());
    root->addWidget(lgDescription);
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);
    auto *body = new QHBoxLayout();
    root->addLayout(body, 1);
    tvTabs = new QTreeWidget(ContentPanel());
    tvTabs->setObjectName(QStringLiteral("tvTabs"));
    tvTabs->setHeaderHidden(true);
    tvTabs->setRootIsDecorated(false);
    tvTabs->setFixedWidth(220);
    pcMain = new QStackedWidget(ContentPanel());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    body->addWidget(tvTabs);
    body->addWidget(pcMain, 1);

    TBarManager *bars = BarManager();
    TBar *barOffice = bars->AddBar(QStringLiteral("Office Actions"), QStringLiteral("barOfficeActions"));
    barOffice->SetLargeItems(true);
    a_Save = new TAction(this);
    a_Save->setObjectName(QStringLiteral("a_Save"));
    a_SaveAndClose = new TAction(this);
    a_SaveAndClose->setObjectName(QStringLiteral("a_SaveAndClose"));
    TVdcActionView::Link(
        &ActionManager(), a_Save, {LinkedButton(bars, barOffice, "Save", nullptr, TAdminCommand::Save)})
        .SetActionInfo(QStringLiteral("Save"))
        .SetActionSmallImageIndex(7)
        .SetActionLargeImageIndex(7)
        .AddOnEnable([this] { return IsInitialized() && IsFormModified() && IsFormReady(); })
        .SetOnExecute([this] { SaveActivePage(); });
    TVdcActionView::Link(&ActionManager(), a_SaveAndClose,
        {LinkedButton(bars, barOffice, "Save And Close", nullptr, TAdminCommand::Save)})
        .SetActionInfo(QStringLiteral("Save And Close"))
        .SetActionSmallImageIndex(9)
        .SetActionLargeImageIndex(9)
        .AddOnEnable([this] { return IsInitialized() && IsFormModified() && IsFormReady(); })
        .SetOnExecute([this] {
            if (SaveActivePage())
                close();
        });
    RibbonTab()->InsertGroup(0, barOffice);

    fraEditOfficePolicies = new TfraEditOfficePolicies(pcMain);
    fraEditOfficePolicies->SetOnModified([this] { MarkModified(); });
    AddPage(
        QStringLiteral("tsPolicies"), QStringLiteral("Policies"), fraEditOfficePolicies,
        [this] { return fraEditOfficePolicies->Save(); }, [this] { fraEditOfficePolicies->Reload(); },
        QStringLiteral("User authentication mode settings."));

    fraOffices = new TfraOffices(pcMain);
    fraOffices->SetGridPath(QStringLiteral("TfrmViewOfficeSettings.fraOffices"));
    fraOffices->SetFrameOwnerReady([this] { return IsFormReady(); });
    fraOffices->SetPopupMenuItemEnabledCheckedMode(false);
    TBar *barOffices = bars->AddBar(QStringLiteral("Offices"), QStringLiteral("barOffices"));
    barOffices->SetLargeItems(true);
    LinkedButton(bars, barOffices, "Add New Office", fraOffices->a_GridViewCreate, TAdminCommand::Create);
    LinkedButton(bars, barOffices, "Edit Office", fraOffices->a_GridViewEdit, TAdminCommand::Edit);
    LinkedButton(bars, barOffices, "Duplicate Office", fraOffices->a_DuplicateOffice, TAdminCommand::Duplicate);
    LinkedButton(bars, barOffices, "Delete Office", fraOffices->a_GridViewDelete, TAdminCommand::Delete);
    RibbonTab()->InsertGroup(1, barOffices);
    // The save function is empty: this frame is not connected to MarkModified, so the window's
    // Save has nothing to collect from it. Services Provided is set up the same way.
    AddPage(
        QStringLiteral("tsOffices"), QStringLiteral("Offices"), fraOffices, {}, [this] { fraOffices->Reload(); },
        QStringLiteral("You can manage your offices information from here. You can also add another office if you "
                       "are doing business and bill your clients under several names. In this case, you can assign "
                       "individual offices to your client records. This relationship will be used in email templates "
                       "and invoicing."));

    fraReturnTypes = new TfraReturnTypes(pcMain);
    fraReturnTypes->SetGridPath(QStringLiteral("TfrmViewOfficeSettings.fraReturnTypes"));
    fraReturnTypes->SetFrameOwnerReady([this] { return IsFormReady(); });
    fraReturnTypes->SetPopupMenuItemEnabledCheckedMode(false);
    fraReturnTypes->SetOnModified([this] { MarkModified(); });
    TBar *barReturnTypes = bars->AddBar(QStringLiteral("Return Types"), QStringLiteral("barReturnTypes"));
    barReturnTypes->SetLargeItems(true);
    LinkedButton(bars, barReturnTypes, "Add New Return Type", fraReturnTypes->a_GridViewCreate, TAdminCommand::Create);
    LinkedButton(bars, barReturnTypes, "Edit Return Type", fraReturnTypes->a_GridViewEdit, TAdminCommand::Edit);
    LinkedButton(bars, barReturnTypes, "Delete Return Type", fraReturnTypes->a_GridViewDelete, TAdminCommand::Delete);
    LinkedButton(bars, barReturnTypes, "Allow Only Listed Return Types", fraReturnTypes->a_AllowOnlyServicedReturnTypes,
        TAdminCommand::Option)
        ->SetButtonStyle(bsChecked);
    LinkedButton(bars, barReturnTypes, "Allow Blank Return Types", fraReturnTypes->a_AllowOptionalReturnTypes,
        TAdminCommand::Option)
        ->SetButtonStyle(bsChecked);
    RibbonTab()->InsertGroup(2, barReturnTypes);
    AddPage(
        QStringLiteral("tsReturnTypes"), QStringLiteral("Return Types"), fraReturnTypes,
        [this] {
            // The result is kept while the options are read back, which happens after a false
            // result too. An exception from Save skips the read and ends in the handler of
            // SaveActivePage.
            const bool saved = fraReturnTypes->Save();
            fraReturnTypes->ReadOptions();
            return saved;
        },
        [this] { fraReturnTypes->Reload(); },
        QStringLiteral("You can manage the return types your office services using this tab. These values are used "
                       "in a great number of dialogs, such as client information, tasks, projects, and problems. In "
                       "this tab, you can add a return type, modify existing types or delete them."));

    fraServicesProvided = new TfraServicesProvided(pcMain);
    fraServicesProvided->SetGridPath(QStringLiteral("TfrmViewOfficeSettings.fraServicesProvided"));
    fraServicesProvided->SetFrameOwnerReady([this] { return IsFormReady(); });
    fraServicesProvided->SetPopupMenuItemEnabledCheckedMode(false);
    TBar *barServices = bars->AddBar(QStringLiteral("Services Provided"), QStringLiteral("barServicesProvided"));
    barServices->SetLargeItems(true);
    LinkedButton(bars, barServices, "Add New Service", fraServicesProvided->a_GridViewCreate, TAdminCommand::Create);
    LinkedButton(bars, barServices, "Edit Service", fraServicesProvided->a_GridViewEdit, TAdminCommand::Edit);
    LinkedButton(bars, barServices, "Delete Service", fraServicesProvided->a_GridViewDelete, TAdminCommand::Delete);
    RibbonTab()->InsertGroup(3, barServices);
    AddPage(
        QStringLiteral("tsServicesProvided"), QStringLiteral("Services Provided"), fraServicesProvided, {},
        [this] { fraServicesProvided->Reload(); },
        QStringLiteral("You can manage the services provided to your clients here. The services defined in this "
                       "list will then be used in client records"));

    for (const TForeignPage &page : kForeignPagesBeforeAccounts) {
        const QString name = QLatin1String(page.Name);
        const TOfficeSettingsPageFactory factoryOfPage = OfficeSettingsPageFactories().value(name);
        // An unregistered name yields an empty factory, which the test of Create catches. At
        // version 183 the invoice templates page is skipped, since 183 <= 183, while the outgoing
        // accounts page passes, since 183 > 177.
        if (!factoryOfPage.Create || version <= page.AboveVersion)
            continue;
        QWidget *frame = factoryOfPage.Create(pcMain);
        // Stays empty when the factory has no save, and SaveActivePage then counts the page as
        // saved. The lambda copies the save function because factoryOfPage ends with this turn of
        // the loop.
        std::function<bool()> save;
        if (factoryOfPage.Save)
            save = [frame, saveFrame = factoryOfPage.Save] { return saveFrame(frame); };
        AddPage(name, QLatin1String(page.Caption), frame, save, {}, QLatin1String(page.Description));
    }

    fraEditClientPortal = new TfraEditClientPortal(pcMain);
    fraEditClientPortal->SetOnModified([this] { MarkModified(); });
    AddPage(
        QStringLiteral("tsClientPortal"), QStringLiteral("Client Portal"), fraEditClientPortal,
        [this] { return fraEditClientPortal->Save(); }, [this] { fraEditClientPortal->Reload(); },
        QStringLiteral("Here you can turn on or off the client portal integration, define where the uploaded "
                       "documents will go and who will get email notifications."));

    for (const TPage &page : FPages)
        new QTreeWidgetItem(tvTabs, QStringList {page.Caption});
    // The grid pages show their row counts in the page tree, loaded with the window.
    for (TfraCheckedGridViewFrame *grid :
        {static_cast<TfraCheckedGridViewFrame *>(fraOffices), static_cast<TfraCheckedGridViewFrame *>(fraReturnTypes),
            static_cast<TfraCheckedGridViewFrame *>(fraServicesProvided)}) {
        // The captured position stays valid because pages are added in the constructor alone and
        // not removed or reordered. The text is built from the stored caption, not from the item,
        // so a new count replaces the old one: "Offices (3)" becomes "Offices (4)".
        const int index = pcMain->indexOf(grid);
        grid->SetOnChangedRecordCount([this, index](TfraGridViewFrame *AFrame) {
            if (QTreeWidgetItem *item = tvTabs->topLevelItem(index))
                item->setText(0, QStringLiteral("%1 (%2)").arg(FPages[index].Caption).arg(AFrame->GetDataRowCount()));
        });
    }
    connect(
        tvTabs, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *ACurrent, QTreeWidgetItem *APrevious) {
            // FSwitching marks selections made by the code itself, which must neither ask the
            // question nor show a page.
            if (FSwitching || !ACurrent)
                return;
            const int index = tvTabs->indexOfTopLevelItem(ACurrent);
            if (index == FActive)
                return;
            // The tree has already moved to the new item by now, so a refusal has to put the old
            // one back; FActive and the visible page have not changed yet.
            if (!AskUnsavedChanges(QStringLiteral("go to the next tab"))) {
                FSwitching = true;
                tvTabs->setCurrentItem(APrevious);
                FSwitching = false;
                return;
            }
            ShowPage(index);
        });
    resize(1000, 700);
}

TfrmViewOfficeSettings::~TfrmViewOfficeSettings()
{
    // Frees the panel while the frame it was built on still exists; child widgets are deleted
    // later, in the base class destructors.
    FInfoPanel.reset();
}

// Appends to the stack and to the list together, which keeps their indexes equal; adding to one
// alone would make every later page answer to the wrong index. A frame that already has an object
// name keeps it, otherwise it gets the page name.
void TfrmViewOfficeSettings::AddPage(const QString &AName, const QString &ACaption, QWidget *AFrame,
    std::function<bool()> ASave, std::function<void()> ALoad, const QString &ADescription)
{
    AFrame->setObjectName(AFrame->objectName().isEmpty() ? AName : AFrame->objectName());
    pcMain->addWidget(AFrame);
    FPages.append({AName, ACaption, AFrame, std::move(ASave), std::move(ALoad), ADescription, false});
}

QStringList TfrmViewOfficeSettings::PageNames() const
{
    QStringList names;
    for (const TPage &page : FPages)
        names << page.Name;
    return names;
}

// Read from the tree and not from FPages, because the row counts are in the item texts alone.
QStringList TfrmViewOfficeSettings::PageCaptions() const
{
    QStringList captions;
    for (int i = 0; i < tvTabs->topLevelItemCount(); ++i)
        captions << tvTabs->topLevelItem(i)->text(0);
    return captions;
}

QString TfrmViewOfficeSettings::ActivePage() const
{
    return FActive >= 0 ? FPages[FActive].Name : QString();
}

bool TfrmViewOfficeSettings::GoToPage(const QString &AName)
{
    const int index = PageNames().indexOf(AName);
    if (index < 0)
        return false;
    // Selecting the item runs the handler connected in the constructor before this call returns,
    // so FActive already tells whether the switch took place. It has not when the user cancelled
    // or a save failed.
    tvTabs->setCurrentItem(tvTabs->topLevelItem(index));
    return FActive == index;
}

void TfrmViewOfficeSettings::ShowPage(int AIndex)
{
    FActive = AIndex;
    TPage &page = FPages[AIndex];
    pcMain->setCurrentWidget(page.Frame);
    // A page shown before the window is initialised is not loaded and keeps Loaded false, so its
    // load is still due at a later display. Pages from the factories have no load function and are
    // just displayed.
    if (!page.Loaded && page.Load && IsInitialized()) {
        // Set before the call, so that showing the page again from inside Load does not start a
        // second load.
        page.Loaded = true;
        page.Load();
    }
    UpdateDescription();
    FireUpdateAllControls();
}

// Serves the first load and a reload alike. Clearing Loaded makes all pages with a load function
// due again: the three grids at once, the others when they are next shown.
void TfrmViewOfficeSettings::LoadInternal()
{
    for (TPage &page : FPages)
        page.Loaded = false;
    for (TPage &page : FPages)
        if (page.Frame == fraOffices || page.Frame == fraReturnTypes || page.Frame == fraServicesProvided) {
            page.Loaded = true;
            page.Load();
        }
    // The window opens on Offices, although Policies comes first in the tree. The tree handler is
    // muted and ShowPage called directly; the Offices grid is already marked as loaded, so it is
    // not loaded twice.
    if (FActive < 0) {
        FSwitching = true;
        const int offices = PageNames().indexOf(QStringLiteral("tsOffices"));
        tvTabs->setCurrentItem(tvTabs->topLevelItem(offices));
        FSwitching = false;
        ShowPage(offices);
    } else {
        // On a reload the active page stays. If it is not one of the grids, its flag was cleared
        // above and this call loads it again.
        ShowPage(FActive);
    }
}

void TfrmViewOfficeSettings::MarkModified()
{
    SetFormModified(true);
}

// Without administrator rights the page text is followed by a note saying so, and
// UpdateDescription uses the same test to choose the warning glyph.
QString TfrmViewOfficeSettings::Description() const
{
    QString text = FActive >= 0 ? FPages[FActive].Description : QString();
    if (!HasAdministratorPrivileges())
        text += QStringLiteral(" You cannot modify these settings ")
            + QStringLiteral("because you are not an Administrator.");
    return text;
}

void TfrmViewOfficeSettings::UpdateDescription()
{
    FInfoPanel->SetTextAndGlyph(
        Description(), HasAdministratorPrivileges() ? TInfoPanel::gtInfo : TInfoPanel::gtWarning);
}

// Returns true at once for an unmodified form, so callers can take true as leave to go on. A
// page's save may report failure by returning false or by throwing; both end in false here, but
// the message is shown just for an exception.
bool TfrmViewOfficeSettings::SaveActivePage()
{
    if (!IsFormModified())
        return true;
    bool saved = true;
    ShowHourglassCursor();
    try {
        if (FActive >= 0 && FPages[FActive].Save)
            saved = FPages[FActive].Save();
    } catch (...) {
        // The cursor is restored before the message box opens, and this path returns, so it is not
        // restored a second time below.
        HideHourglassCursor();
        QString message = ExceptionMessage(std::current_exception());
        message.replace(QLatin1Char('\n'), QLatin1Char(' '));
        ShowErrorMessage(EnsureSentenceEnd(message.simplified()));
        return false;
    }
    HideHourglassCursor();
    if (saved) {
        // A false result or an exception does not get here, so the base form is not told of a save
        // that did not happen.
        BeginSaving();
        EndSaving(true);
    }
    return saved;
}

bool TfrmViewOfficeSettings::AskUnsavedChanges(const QString &ADoing)
{
    if (!IsFormModified())
        return true;
    const TModalResult answer = ShowThreeButtonQuestion(QStringLiteral("Unsaved changes"),
        QStringLiteral("You have made changes to the office settings."), QStringLiteral("Save changes"),
        QStringLiteral("Save changes and ") + ADoing, QStringLiteral("Ignore changes"),
        QStringLiteral("Ignore changes and ") + ADoing, QStringLiteral("Cancel"), QStringLiteral("Go back to editing"),
        0, 1, 2);
    // Choosing to save lets the action go ahead if the save succeeds; after a failed one the user
    // stays on the page. An answer other than yes or no, such as Cancel, also means stay.
    if (answer == mrYes)
        return SaveActivePage();
    return answer == mrNo;
}

void TfrmViewOfficeSettings::closeEvent(QCloseEvent *AEvent)
{
    if (!IsClosing() && !AskUnsavedChanges(QStringLiteral("close this window"))) {
        AEvent->ignore();
        return;
    }
    TfrmBarManagerBase::closeEvent(AEvent);
}

bool TfrmViewOfficeSettings::UpdateAllControls()
{
    if (!TfrmBarManagerBase::UpdateAllControls())
        return false;
    const QString active = ActivePage();
    // Pages missing from this map have no bar of their own: on Policies, for example, all three
    // bars are hidden. The Office Actions bar is not listed, so this loop leaves it alone.
    const QHash<QString, QString> barOfPage {{QStringLiteral("tsOffices"), QStringLiteral("barOffices")},
        {QStringLiteral("tsReturnTypes"), QStringLiteral("barReturnTypes")},
        {QStringLiteral("tsServicesProvided"), QStringLiteral("barServicesProvided")}};
    for (auto it = barOfPage.begin(); it != barOfPage.end(); ++it)
        if (TBar *bar = BarManager()->FindBarByName(it.value()))
            bar->SetVisible(it.key() == active);
    fraEditOfficePolicies->UpdateAllControls();
    fraEditClientPortal->UpdateAllControls();
    fraOffices->FireUpdateAllControls();
    fraReturnTypes->FireUpdateAllControls();
    fraServicesProvided->FireUpdateAllControls();
    return true;
}

// Stores the layouts of all three grids, whichever page is active, since each grid has its own
// path.
void TfrmViewOfficeSettings::SaveLayout()
{
    TfrmBarManagerBase::SaveLayout();
    fraOffices->SaveGridLayout(false);
    fraReturnTypes->SaveGridLayout(false);
    fraServicesProvided->SaveGridLayout(false);
}

// Initialises before loading, because ShowPage runs a page's load just when IsInitialized() holds,
// and shows the window last, after its load has been started.
TfrmViewOfficeSettings *ShowFormViewOfficeSettings()
{
    AdminScreensFactory();
    auto *window = new TfrmViewOfficeSettings(AdminOwnerWindow());
    window->InitializeForm();
    window->Load();
    ShowAdminWindow(window);
    return window;
}

} // namespace bcv
