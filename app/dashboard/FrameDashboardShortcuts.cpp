/*
 * Builds the shortcuts page: two diagrams of clickable boxes, an "Actions" ribbon bar and a side
 * panel that sits in the dashboard window's navigation group. Static tables supply the boxes and
 * tie their captions to actions, which are either the page's own, kept by name in FActions, or
 * commands of the main window. A click on an own action may run a hook that another subsystem
 * registered under the action's name. UpdateAllControls sets the states of the own actions from
 * privileges, hooks and main-window commands, then has the shortcuts controller refresh the boxes.
 * A change to the current user's record triggers that update after a delay.
 */
#include "app/dashboard/FrameDashboardShortcuts.h"

#include "app/FormMainWindow.h"
#include "app/FormSelectConnection.h"
#include "app/dashboard/FlowChart.h"
#include "app/dashboard/FormDashboardMainForm.h"
#include "app/dashboard/FormViewPermissions.h"
#include "app/dashboard/FrameDashboardHosted.h"
#include "app/dashboard/ShortcutsController.h"
#include "foundation/text/Format.h"
#include "gui/VdcPathDialogManager.h"
#include "gui/grids/ClassDelayedEvent.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "security/ClassSQL_FrameWork.h"
#include "security/UnitPermissions.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bcv {

TDashboardShortcutHooks &DashboardShortcutHooks()
{
    // Keyed by action name, such as "actAddUser". Created on first call, so subsystems may
    // register before a page exists.
    static TDashboardShortcutHooks hooks;
    return hooks;
}

namespace {

constexpr int kDelayMsec = 250;
// The two line colours also serve as markers: the constructor compares them to choose the pen
// width and deletes connections of another colour. A third colour in FillDiagram would need its
// own case there.
const QColor kThickLine(0xC0, 0xC0, 0xC0);
const QColor kThinLine(0x80, 0x80, 0x80);

struct TDiagramBox {
    const char *Caption;
    // An icon name from the desktop theme, resolved by QIcon::fromTheme.
    const char *Icon;
};
struct TDiagramGroup {
    const char *Caption;
    std::vector<TDiagramBox> Boxes;
};

// Groups become columns from left to right, boxes run from top to bottom. A box caption is also
// the key that kBindings uses, so a caption changed here must be changed there too.
const std::vector<TDiagramGroup> &WorkflowGroups()
{
    static const std::vector<TDiagramGroup> groups = {
        {"Clients",
            {{"Add Client", "contact-new"}, {"Import From Excel", "x-office-spreadsheet"},
                {"Import From QuickBooks", "document-import"}, {"View Clients", "system-users"},
                {"Referrals", "user-group-properties"}, {"Add Referral", "list-add-user"},
                {"Mail Campaign", "mail-send"}, {"Email Campaign", "mail-message-new"}}},
        {"Documents",
            {{"Import Documents", "folder-download"}, {"View Documents", "folder-documents"},
                {"Add Document", "document-new"}, {"Export Documents", "document-export"}}},
        {"WorkFlow",
            {{"Create Project", "project-development-new-template"}, {"View Projects", "view-list-details"},
                {"View Projects Activity", "view-statistics"}, {"Create Task", "task-new"}, {"View Tasks", "view-task"},
                {"View Problems", "dialog-warning"}}},
        {"Time & Billing",
            {{"View Invoices", "view-financial-list"}, {"Create Invoice", "document-new"},
                {"Services Invoice Wizard", "tools-wizard"}, {"View Work Time", "chronometer"},
                {"Add Work Time", "chronometer-start"}, {"View Accounts", "view-bank"},
                {"Create Account", "view-financial-account-add"}}},
        {"Emails", {{"View Emails", "mail-mark-unread"}}},
    };
    return groups;
}

// BindShortcuts hands the controller a caption without naming the chart, so captions should stay
// distinct across this table and WorkflowGroups.
const std::vector<TDiagramGroup> &AdministrationGroups()
{
    static const std::vector<TDiagramGroup> groups = {
        {"Administration",
            {{"Office Settings", "configure"}, {"Update Application", "system-software-update"},
                {"View Project Templates", "view-list-tree"}, {"View Problem Categories", "tag"},
                {"View Problem Templates", "document-properties"}, {"View Problem Triggers", "view-calendar-tasks"},
                {"Document Folders", "folder"}, {"Custom Field Templates", "document-edit"},
                {"Reports Manager", "view-statistics"}}},
        {"Users",
            {{"View Users", "system-users"}, {"View User Activity", "view-history"},
                {"Impersonate User", "user-identity"}, {"Add User", "list-add-user"},
                {"Invite User", "mail-invitation"}}},
        {"Connections",
            {{"Accept Invitation", "mail-mark-important"}, {"Select Connection", "network-connect"},
                {"Edit Connections", "network-server-database"}, {"Current Connection", "network-wired"},
                {"Import Connection", "document-import"}, {"Add Connection", "list-add"},
                {"Export All Connections", "document-export"}, {"Export Current Connection", "document-save-as"}}},
    };
    return groups;
}

// Draws one column per group: a caption, a vertical spine and a short line from the spine to each
// box. Positions follow from the order of the table alone.
void FillDiagram(TFlowChart *AChart, const std::vector<TDiagramGroup> &AGroups)
{
    // A column is as wide as the box inset of 20 plus the box width of 185, so columns start at x
    // = 20, 225, 430 and so on. Boxes start at y = 50, 106, 162, which leaves a gap of 12 between
    // them.
    constexpr qreal columnWidth = 205, boxWidth = 185, boxHeight = 44, top = 50, step = 56, left = 20;
    qreal x = left;
    for (const TDiagramGroup &group : AGroups) {
        AChart->AddGroupCaption(QString::fromUtf8(group.Caption), QPointF(x, 10));
        const qreal spine = x + 8;
        qreal y = top;
        for (const TDiagramBox &box : group.Boxes) {
            const QRectF rect(x + 20, y, boxWidth, boxHeight);
            AChart->AddShape(QString::fromUtf8(box.Caption), rect,
                QIcon::fromTheme(QString::fromLatin1(box.Icon)).pixmap(QSize(32, 32), AChart->devicePixelRatioF()));
            // Joins spine and box at half the box's height. The first box of the first column gets
            // a line from (28, 72) to (40, 72).
            AChart->AddConnection(
                QPointF(spine, rect.center().y()), QPointF(rect.left(), rect.center().y()), kThinLine);
            y += step;
        }
        // By now y is one step past the last box, so going back a step and adding half a height
        // ends the spine at that box's middle. Four boxes leave y at 274 and the spine ends at
        // 240. The group needs at least one box, otherwise the end would lie above the start.
        AChart->AddConnection(QPointF(spine, top - 8), QPointF(spine, y - step + boxHeight / 2), kThickLine);
        x += columnWidth;
    }
}

/// Main-window commands behind the diagram boxes, in binding order; "" marks the page's own actions.
struct TShortcutBinding {
    const char *Caption;
    const char *Action;
    // Chooses where Action is looked up: true means the page's FActions, false the main window.
    bool Own;
};
// An entry takes effect when its caption equals that of a box. An own action named here must be
// created by the constructor before BindShortcuts runs.
const TShortcutBinding kBindings[] = {
    {"Add Client", "aCustomersCreateCustomer", false},
    {"Import From Excel", "aCustomersImportFromExcel", false},
    {"Import From QuickBooks", "aCustomersImportFromQuickBooks", false},
    {"View Clients", "aCustomersViewCustomers", false},
    {"Import Documents", "aDocumentsImportFromFolder", false},
    {"View Documents", "aCustomersDocuments", false},
    {"Referrals", "aCustomersReferrals", false},
    {"Mail Campaign", "aCustomersMailCampaign", false},
    {"Email Campaign", "aCustomersEmailCampaign", false},
    {"Create Project", "aWorkflowCreateProject", false},
    {"View Projects", "aWorkflowViewProjects", false},
    {"View Projects Activity", "aWorkflowViewProjectsActivity", false},
    {"Create Task", "aWorkflowCreateTask", false},
    {"View Tasks", "aWorkflowViewTasks", false},
    {"View Problems", "aWorkflowViewProblems", false},
    {"View Invoices", "aBillingViewInvoices", false},
    {"Create Invoice", "aBillingCreateInvoice", false},
    {"Services Invoice Wizard", "aBillingServicesInvoiceWizard", false},
    {"View Work Time", "aBillingViewWorkTime", false},
    {"Add Work Time", "aBillingAddNonClientWorkTime", false},
    {"View Accounts", "aBillingViewAccounts", false},
    {"Add Document", "actActionsNewDocument", true},
    {"Export Documents", "actExportDocuments", true},
    {"Add Referral", "actActionsNewReferral", true},
    {"Create Account", "aBillingCreateAccount", false},
    {"View Emails", "actViewEmails", true},
    {"Accept Invitation", "aFileAcceptInvitation", false},
    {"Select Connection", "aFileSelectConnection", false},
    {"Edit Connections", "aFileEditConnections", false},
    {"Current Connection", "aFileConnectionSettings", false},
    {"View Users", "actAdminViewUsers", false},
    {"View User Activity", "actAdminViewUserActivity", false},
    {"Impersonate User", "actAdminImpersonateUser", false},
    {"Office Settings", "actAdminOfficeSettings", false},
    {"Update Application", "aFileUpdateApplication", false},
    {"View Project Templates", "actAdminViewProjectTemplates", false},
    {"View Problem Categories", "actAdminViewProblemCategories", false},
    {"View Problem Templates", "actAdminViewProblemTemplates", false},
    {"View Problem Triggers", "actAdminViewProblemTriggers", false},
    {"Document Folders", "actAdminEditDocumentCategories", false},
    {"Custom Field Templates", "actAdminEditCustomFieldTemplates", false},
    {"Reports Manager", "actAdminReportsManager", false},
    {"Import Connection", "actImportConnection", true},
    {"Add Connection", "actAddConnection", true},
    {"Export All Connections", "actExportAllConnections", true},
    {"Export Current Connection", "actExportCurrentConnection", true},
    {"Add User", "actAddUser", true},
    {"Invite User", "actInviteUser", true},
};

/// The page's actions that open windows of other subsystems through DashboardShortcutHooks.
const char *const kHookedActions[][2] = {
    {"actActionsNewReferral", "New Referral"},
    {"actActionsNewDocument", "Add Documents"},
    {"actActionsNewPdfDocument", "New PDF Document"},
    {"actActionsNewEmail", "New Email"},
    {"actExportDocuments", "Export Documents"},
    {"actAddUser", "Add User"},
    {"actInviteUser", "Invite User"},
    {"actCreateInvoice", "Create Invoice"},
    {"actCreatePayment", "Receive Payment"},
    {"actCreateDeposit", "Create Deposit"},
    {"actCreateWorkTime", "New Work Time"},
};

// Gives null when there is no dashboard window or that window has no main window, so callers test
// the result.
TfrmMainWindow *MainWindowOf(const TfraDashboardBase *AFrame)
{
    TfrmDashboardMainForm *window = AFrame->GetMainDashboardForm();
    return window ? window->MainWindow() : nullptr;
}

} // namespace

// The order of the steps matters. The diagrams are filled before the controller receives the
// charts and before the lines are restyled, and the actions are added before the ribbon buttons
// and BindShortcuts look them up in FActions.
TfraDashboardShortcuts::TfraDashboardShortcuts(QWidget *AOwner)
    : TfraDashboardBase(AOwner, QStringLiteral("TfraDashboardShortcutsFrame.BarManager"))
{
    setObjectName(QStringLiteral("fraDashboardShortcuts"));
    FHelpContext = 8;
    // HandleUserNotification fires this event, so the refresh after a change to the user runs
    // through the delay and not inside the notification.
    FDelayedEvent
        = std::make_unique<TDelayedEvent>(TReferenceToProcedure([this] { FireUpdateAllControls(); }), kDelayMsec);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lgRoot = new QTabWidget(this);
    lgRoot->setObjectName(QStringLiteral("lgRoot"));
    dxFlowChartWorkflow = new TFlowChart(lgRoot);
    dxFlowChartWorkflow->setObjectName(QStringLiteral("dxFlowChartWorkflow"));
    dxFlowChartAdministration = new TFlowChart(lgRoot);
    dxFlowChartAdministration->setObjectName(QStringLiteral("dxFlowChartAdministration"));
    lgRoot->addTab(
        dxFlowChartWorkflow, QIcon::fromTheme(QStringLiteral("view-process-tree")), QStringLiteral("WorkFlow"));
    lgRoot->addTab(
        dxFlowChartAdministration, QIcon::fromTheme(QStringLiteral("configure")), QStringLiteral("Administration"));
    layout->addWidget(lgRoot);
    BuildDiagrams();

    // Created without a parent because it is shown outside the page. DockSidePanel gives it one
    // and AfterDeactivate takes it away again.
    lcCurrentView = new QWidget;
    lcCurrentView->setObjectName(QStringLiteral("lcCurrentView"));
    auto *sideLayout = new QVBoxLayout(lcCurrentView);
    lblDescription = new QLabel(QStringLiteral(
        "You are in the shortcuts view which is a graphical representation of the most commonly used features. All "
        "icons are clickable according to your privileges."));
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    btnPermissions = new QPushButton(QStringLiteral("View Permissions"));
    btnPermissions->setObjectName(QStringLiteral("btnPermissions"));
    sideLayout->addWidget(lblDescription);
    sideLayout->addWidget(btnPermissions);
    sideLayout->addStretch(1);

    // The second bar, after the System bar, so it has index 1 and AddRibbonTab puts it just before
    // the System group.
    barActions = bmFrame->AddBar(QStringLiteral("Actions"), QStringLiteral("barActions"));
    barActions->SetLargeItems(true);
    // Looks the command up when called, so the actions below hold no pointer to a main-window
    // action.
    auto mainAction = [this](const char *AName) -> TAction * {
        TfrmMainWindow *main = MainWindowOf(this);
        return main ? main->Action(QString::fromLatin1(AName)) : nullptr;
    };
    // The returned lambda outlives the constructor, so it copies mainAction. It keeps AName as a
    // bare pointer, which is valid because the callers pass string literals.
    auto runMain = [mainAction](const char *AName) {
        return [mainAction, AName] {
            if (TAction *action = mainAction(AName))
                action->Execute();
        };
    };
    AddAction(
        QStringLiteral("actActionsNewCustomer"), QStringLiteral("New Client"), runMain("aCustomersCreateCustomer"));
    AddAction(QStringLiteral("actActionsNewTask"), QStringLiteral("New Task"), runMain("aWorkflowCreateTask"));
    AddAction(QStringLiteral("actActionsNewProject"), QStringLiteral("New Project"), runMain("aWorkflowCreateProject"));
    for (const auto &hooked : kHookedActions) {
        const QString name = QString::fromLatin1(hooked[0]);
        // The hook is looked up at each click, so one registered after the page was built still
        // works. Without a hook the lookup gives an empty function and the click does nothing.
        AddAction(name, QString::fromLatin1(hooked[1]), [name] {
            if (const auto hook = DashboardShortcutHooks().value(name))
                hook();
        });
    }
    AddAction(QStringLiteral("actViewEmails"), QStringLiteral("View Emails"), [this] {
        if (TfrmDashboardMainForm *window = GetMainDashboardForm())
            window->SelectPage(dfEmails);
    });
    // The tab index is read at the click: 0 is the WorkFlow diagram, 1 the Administration diagram.
    AddAction(QStringLiteral("actViewPermissions"), QStringLiteral("View Permissions"),
        [this] { ShowFormViewPermissionsForShortcuts(lgRoot->currentIndex()); });
    AddAction(QStringLiteral("actImportConnection"), QStringLiteral("Import Connection"), [] {
        // An empty name means that no file was chosen, and nothing is imported.
        const QString fileName = ExecuteOpenDialog(dtOpenConnectionFile, QString());
        if (!fileName.isEmpty())
            ImportConnectionFromFile(fileName);
    });
    AddAction(QStringLiteral("actAddConnection"), QStringLiteral("Add Connection"), [] {
        if (ConnectionSettingsHooks().ShowNewConnectionSettings)
            ConnectionSettingsHooks().ShowNewConnectionSettings();
    });
    AddAction(QStringLiteral("actExportAllConnections"), QStringLiteral("Export All Connections"), [] {
        const QString fileName = ExecuteSaveDialog(dtSaveConnectionFile, QStringLiteral("Brindlecove Connections.reg"));
        if (!fileName.isEmpty())
            ExportAllConnectionsToFile(fileName);
    });
    AddAction(QStringLiteral("actExportCurrentConnection"), QStringLiteral("Export Current Connection"),
        [this] { ExportCurrentConnection(); });
    // The button in the side panel goes through the action, so both share one path. The key must
    // match the name registered above.
    connect(btnPermissions, &QPushButton::clicked, this, [this] { FActions.value("actViewPermissions")->Execute(); });

    // The ribbon's "Actions" bar; "New Invoice" is the caption of the "Create Invoice" button.
    const std::pair<const char *, const char *> buttons[] = {{"actCreateWorkTime", "chronometer-start"},
        {"actActionsNewCustomer", "contact-new"}, {"actActionsNewReferral", "list-add-user"},
        {"actActionsNewDocument", "document-new"}, {"actActionsNewPdfDocument", "application-pdf"},
        {"actActionsNewTask", "task-new"}, {"actActionsNewProject", "project-development-new-template"},
        {"actActionsNewEmail", "mail-message-new"}, {"actCreateInvoice", "view-financial-list"},
        {"actCreatePayment", "wallet-open"}, {"actCreateDeposit", "view-bank"}};
    // The order here is the order on the ribbon. The names must already be in FActions, since
    // value() gives null for an unknown one.
    for (const auto &[name, icon] : buttons) {
        auto *button = new TBarLargeButton(bmFrame);
        button->setObjectName(QStringLiteral("barlb") + QString::fromLatin1(name).mid(3));
        button->SetAction(FActions.value(QString::fromLatin1(name)));
        button->SetGlyph(QIcon::fromTheme(QString::fromLatin1(icon)).pixmap(32, 32));
        // Set after SetAction, so the button departs from the action's caption. The action itself
        // stays "Create Invoice", the text its unavailable hint quotes.
        if (qstrcmp(name, "actCreateInvoice") == 0)
            button->SetCaption(QStringLiteral("New Invoice"));
        barActions->ItemLinks().Add(button);
    }

    // Docks the panel at once if the window already has the navigation group; otherwise
    // BeforeActivate tries again.
    DockSidePanel();
    FShortcutsController
        = std::make_unique<TShortcutsController>(QList<TFlowChart *> {dxFlowChartWorkflow, dxFlowChartAdministration});
    // Runs backwards because DeleteConnection(i) moves the later connections down by one. Deleting
    // 5 turns 6 into 5, and that one has already been handled.
    for (TFlowChart *chart : {dxFlowChartWorkflow, dxFlowChartAdministration})
        for (int i = chart->ConnectionCount() - 1; i >= 0; --i) {
            TFlowChartConnection &line = chart->Connection(i);
            // Spines get a width of 10 and the short lines to the boxes 4.
            if (line.Color() == kThickLine)
                line.SetPenWidth(10);
            else if (line.Color() == kThinLine)
                line.SetPenWidth(4);
            else
                chart->DeleteConnection(i);
        }
    BindShortcuts();
    lgRoot->setCurrentIndex(0);
    FShortcutsController->RefreshColorScheme();

    if (TfrmDashboardMainForm *window = GetMainDashboardForm()) {
        // The mask limits the subscription to user records; HandleUserNotification narrows it
        // further to the current user.
        T128BitMask users;
        users.Include(etUser);
        window->FrameWork().Subscribe(
            TDBC_MonitorListener(this, &TfraDashboardShortcuts::HandleUserNotification), users);
    }
}

// Unsubscribes first, because a notification would use FDelayedEvent, which is reset next.
TfraDashboardShortcuts::~TfraDashboardShortcuts()
{
    if (TfrmDashboardMainForm *window = GetMainDashboardForm())
        window->FrameWork().Unsubscribe(this);
    FShortcutsController.reset();
    FDelayedEvent.reset();
    // Deleted by hand since the panel has no parent while undocked. When it is docked, Qt removes
    // it from its parent on deletion.
    delete lcCurrentView;
}

// Creates an action owned by the page and files it in FActions under its object name, the key used
// by the ribbon buttons, kBindings and UpdateAllControls. Names must be unique: a second action of
// the same name would take the first one's place in the lookup.
TAction *TfraDashboardShortcuts::AddAction(
    const QString &AName, const QString &ACaption, std::function<void()> AExecute)
{
    auto *action = new TAction(this);
    action->setObjectName(AName);
    action->SetCaption(ACaption);
    action->SetOnExecute(std::move(AExecute), this);
    FActions.insert(AName, action);
    return action;
}

void TfraDashboardShortcuts::BuildDiagrams()
{
    FillDiagram(dxFlowChartWorkflow, WorkflowGroups());
    FillDiagram(dxFlowChartAdministration, AdministrationGroups());
}

void TfraDashboardShortcuts::BindShortcuts()
{
    // Without a main window just the page's own actions are bound.
    TfrmMainWindow *main = MainWindowOf(this);
    for (const TShortcutBinding &binding : kBindings) {
        const QString name = QString::fromLatin1(binding.Action);
        // "Add Referral" is an own binding and finds actActionsNewReferral in FActions; "Add
        // Client" asks the main window for aCustomersCreateCustomer.
        TAction *action = binding.Own ? FActions.value(name) : (main ? main->Action(name) : nullptr);
        // A command the main window lacks leaves its box without action: drawn disabled.
        if (action)
            FShortcutsController->AddObjectAction(QString::fromUtf8(binding.Caption), action);
    }
}

// Moves the side panel into the window's group for this page. It may be called repeatedly: with no
// group yet, or with the panel already there, it changes nothing.
void TfraDashboardShortcuts::DockSidePanel()
{
    TfrmDashboardMainForm *window = GetMainDashboardForm();
    QWidget *control = window ? window->GroupControl(dfShortcuts) : nullptr;
    if (!control || lcCurrentView->parentWidget() == control)
        return;
    lcCurrentView->setParent(control);
    // Relies on the group control having a layout.
    control->layout()->addWidget(lcCurrentView);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    lcCurrentView->show();
}

bool TfraDashboardShortcuts::UpdateAllControls()
{
    // Until the page is marked initialised, no action state is touched.
    if (!TfraDashboardBase::UpdateAllControls())
        return false;
    TfrmMainWindow *main = MainWindowOf(this);
    auto hooked = [](const char *AName) { return DashboardShortcutHooks().contains(QString::fromLatin1(AName)); };
    // Sets one hooked action. Being allowed is not enough: without a registered hook the action
    // stays disabled and its hint says why. With a hook but no privilege it is disabled with an
    // empty hint. AName must be in FActions, as the result is used without a test.
    auto set = [this, hooked](const char *AName, bool AEnabled, bool AVisible = true) {
        TAction *action = FActions.value(QString::fromLatin1(AName));
        const bool available = hooked(AName);
        action->SetHint(available ? QString()
                                  : Format(QStringLiteral("\"%0:s\" is not available in this version of Brindlecove."),
                                      {action->Caption()}));
        action->setEnabled(AEnabled && available);
        action->setVisible(AVisible);
    };
    // The actions that depend on this value or on administrator rights stay visible when the
    // privilege is missing and are merely disabled.
    const bool nonOutsourcer = HasNonOutsourcerPrivileges();
    set("actActionsNewReferral", nonOutsourcer);
    set("actActionsNewDocument", nonOutsourcer);
    set("actExportDocuments", nonOutsourcer);
    set("actAddUser", HasAdministratorPrivileges());
    // Passed for both enabled and visible, so users without billing privileges do not see these
    // buttons at all. Work time below is treated the same way.
    const bool billing = HasBillingPrivileges();
    set("actCreateInvoice", billing, billing);
    set("actCreatePayment", billing, billing);
    set("actCreateDeposit", billing, billing);
    const bool workTime = HasWorkTimePrivileges();
    set("actCreateWorkTime", workTime, workTime);
    set("actActionsNewPdfDocument", true);
    set("actActionsNewEmail", true);
    set("actInviteUser", true);
    // The page's copies of main-window commands follow those commands.
    const std::pair<const char *, const char *> mirrored[] = {{"actActionsNewCustomer", "aCustomersCreateCustomer"},
        {"actActionsNewTask", "aWorkflowCreateTask"}, {"actActionsNewProject", "aWorkflowCreateProject"}};
    for (const auto &[own, command] : mirrored) {
        // A missing main window or command counts as disabled. The state is copied at this moment,
        // so a later change of the command shows after the next update.
        TAction *source = main ? main->Action(QString::fromLatin1(command)) : nullptr;
        FActions.value(QString::fromLatin1(own))->setEnabled(source && source->isEnabled());
    }
    FActions.value(QStringLiteral("actAddConnection"))
        ->setEnabled(bool(ConnectionSettingsHooks().ShowNewConnectionSettings));
    // The e-mails page exists only once the e-mail screens registered it.
    TAction *viewEmails = FActions.value(QStringLiteral("actViewEmails"));
    // Asks the same registry from which a hosted page takes its inner frame, so the action is
    // disabled when that page would show just its "not available" label.
    const bool emails = DashboardInnerFrameFactories().contains(dfEmails);
    viewEmails->setEnabled(emails);
    viewEmails->SetHint(emails ? QString()
                               : Format(QStringLiteral("\"%0:s\" is not available in this version of Brindlecove."),
                                   {viewEmails->Caption()}));
    // Comes last, so that the boxes are refreshed from the action states set above.
    FShortcutsController->RefreshObjectsStates();
    return true;
}

void TfraDashboardShortcuts::BeforeActivate()
{
    // Needed on each activation because AfterDeactivate took the panel out of the window.
    DockSidePanel();
    TfraDashboardBase::BeforeActivate();
}

void TfraDashboardShortcuts::AfterActivate()
{
    TfraDashboardBase::AfterActivate();
    // The base call has shown the page by now, so the diagram on the current tab can become the
    // active control.
    TVdcMainForm::SetFrameActiveControl(this, lgRoot->currentWidget());
}

void TfraDashboardShortcuts::AfterDeactivate(bool ADestroying)
{
    // When the page is being destroyed the panel is left where it is, and the destructor deletes
    // it.
    if (!ADestroying && lcCurrentView->parentWidget()) {
        lcCurrentView->hide();
        // A widget without a parent counts as a window of its own, so it has to stay hidden until
        // DockSidePanel shows it again.
        lcCurrentView->setParent(nullptr);
    }
}

void TfraDashboardShortcuts::OnGlobalChangeSkinEvent()
{
    FShortcutsController->RefreshColorScheme();
}

void TfraDashboardShortcuts::HandleUserNotification(const TDBC_MonitorTransaction &ATransaction)
{
    TfrmMainWindow *main = MainWindowOf(this);
    // Reacts to an update of the signed-in user's own record, since the action states depend on
    // that user's privileges. If the current user has id 3, an update of user 7 is ignored. The
    // test of main comes before Session() is used.
    if (ATransaction.DatabaseRecord && ATransaction.TransactionType == ttUpdate && ATransaction.EntityType == etUser
        && main && ATransaction.EntityID == main->Session().GetCurrentUserID())
        FDelayedEvent->FireEvent();
}

void TfraDashboardShortcuts::ExportCurrentConnection()
{
    TfrmDashboardMainForm *window = GetMainDashboardForm();
    if (!window)
        return;
    // One name serves as the suggested file name and as the connection to export: a connection
    // called "Office" suggests "Office.reg". The user may choose another file name without
    // changing which connection is written.
    const QString name = window->FrameWork().GetCurrentConnectionName();
    const QString fileName = ExecuteSaveDialog(dtSaveConnectionFile, name + QStringLiteral(".reg"));
    if (!fileName.isEmpty())
        ExportConnectionToFile(name, fileName);
}

} // namespace bcv
