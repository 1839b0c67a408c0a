/*
 * Builds the main window with its ribbon menus, status bar and area for child windows, and takes
 * it through connecting, switching connections and closing. Menu actions end in RunCommand, which
 * prefers a registered open hook to the built-in command, and EnableMenus derives the state of the
 * commands from the connection and the user's rights. At start-up ChooseConnection loads the
 * settings and ConnectScheduled connects, logs in and calls Prepare. Switching first closes the
 * child windows, then logs off, and only then connects again. FApplyingUsabilitySettings marks the
 * time when stored user settings are being shown, so that they are not written back.
 */
#include "app/FormMainWindow.h"

#include "app/BarMenuViews.h"
#include "app/ConnectionAdvice.h"
#include "app/ConnectionNames.h"
#include "app/DatabaseUpgradeSession.h"
#include "app/FirstAdministrator.h"
#include "app/FormBackgroundJobManagerGUI.h"
#include "app/FormSelectConnection.h"
#include "app/FormSplashScreen.h"
#include "datacache/DBC_Subscribers.h"
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/files/StdVersionInfo.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/GuiLayoutManager.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcDlgAlertWindow.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"
#include "gui/VdcPathDialogManager.h"
#include "gui/frmBarManagerBase.h"
#include "gui/session/ClassSQL_FrameWorkGuiSession.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/Skins.h"
#include "platform/widgets/ThemeIcons.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"
#include "security/UnitPermissions.h"
#include "sql/schema/ClassDBC_FactoryUpgradeHelper.h"
#include "sql/schema/SchemaIndexStep.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

namespace bcv {

namespace {

/// The hourglass for the life of a block.
class TBusy
{
public:
    TBusy() { ShowHourglassCursor(); }
    ~TBusy() { HideHourglassCursor(); }
    // A copy would hide the cursor a second time for a single show.
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;
};

// Exception carries its text as a QString, which is returned as it is; for other exceptions the
// bytes of what() are read as UTF-8.
QString MessageOf(const std::exception &AError)
{
    if (const auto *e = dynamic_cast<const Exception *>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// The usability flags of the user record, and the administrator role.
constexpr qint32 kUsabilityTabbedView = 1;
// The usability flags are separate bits, each passed on its own to the session's getter and
// setter.
constexpr qint32 kUsabilityRecentMenusFirst = 2;
// Has no check button; ApplyConnectionDpi reads it when the connection has no DPI of its own.
constexpr qint32 kUsabilityLargeDpi = 4;
constexpr qint32 kUsabilityMaximizeWindows = 8;
constexpr qint32 kUsabilityConfirmOnExit = 16;
constexpr qint32 kUsabilityLaunchDashboard = 32;
constexpr qint32 kUsabilityAutosaveLayout = 64;
// A role, passed to CurrentUserHasRole. It shares the value 4 with kUsabilityLargeDpi but has
// nothing to do with the usability flags.
constexpr qint32 kAdministratorRole = 4;

/// The appearance check buttons and the usability flag each stores (0: a per-connection setting).
struct TAppearanceCheck {
    const char *Name;
    const char *Caption;
    qint32 Flag;
};
// The buttons appear in this order, and the entry with flag 0 begins a new group.
// ApplyUsabilitySettings finds the actions again by these names.
constexpr TAppearanceCheck kAppearanceChecks[] = {
    {"actTabbedView", "&Tabbed View", kUsabilityTabbedView},
    {"actRecentMenusFirst", "Show recent menus first", kUsabilityRecentMenusFirst},
    {"actMaximizeWindows", "Maximize windows", kUsabilityMaximizeWindows},
    {"actConfirmOnExit", "Always confirm on exit", kUsabilityConfirmOnExit},
    {"actLaunchDashboard", "Launch dashboard at startup", kUsabilityLaunchDashboard},
    {"actAutosaveLayout", "Autosave layout", kUsabilityAutosaveLayout},
    {"actScaleIcons", "Scale icons", 0},
};

} // namespace

QString TfrmMainWindow::ApplicationCaption()
{
    return QStringLiteral("Brindlecove Application Build ") + GetApplicationVersionText();
}

// The synchronizer is made in the initializer list because the menu manager, the main form
// services and the layout manager are all given a pointer to it.
TfrmMainWindow::TfrmMainWindow(TSQL_FrameWork &AFrameWork, TSQL_FrameWorkGuiSession &ASession, QWidget *AParent)
    : QMainWindow(AParent),
      FFrameWork(AFrameWork),
      FSession(ASession),
      FSynchronizer(std::make_unique<TStdWinSynchronizer>(QStringLiteral("FormMainWindow")))
{
    setObjectName(QStringLiteral("frmMainWindow"));
    resize(1200, 800);
    FMdiArea = new QMdiArea(this);
    FMdiArea->setObjectName(QStringLiteral("MdiArea"));
    FMdiArea->setTabsClosable(true);
    FMdiArea->setDocumentMode(true);
    setCentralWidget(FMdiArea);
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateWindowCommands(); });
    bbStatusBarConnectionInfo = new QToolButton(this);
    bbStatusBarConnectionInfo->setObjectName(QStringLiteral("bbStatusBarConnectionInfo"));
    bbStatusBarConnectionInfo->setAutoRaise(true);
    bbStatusBarConnectionInfo->setText(QStringLiteral("Click here to select connection"));
    statusBar()->addWidget(bbStatusBarConnectionInfo, 1);
    connect(bbStatusBarConnectionInfo, &QToolButton::clicked, this, &TfrmMainWindow::SelectConnectionRequested);
    // The status bar button emits the signal at once, while ChooseConnection queues it during
    // start-up; both end in the same connection list.
    connect(this, &TfrmMainWindow::SelectConnectionRequested, this, [this] { OpenConnectionList(true); });

    FBarMenuManager = std::make_unique<TBarMenuManager>(FSynchronizer.get());
    bmMain = new TBarManager(this);
    bmMain->setObjectName(QStringLiteral("bmMain"));
    ribMain = new TRibbon(bmMain, this);
    ribMain->setObjectName(QStringLiteral("ribMain"));
    setMenuWidget(ribMain);
    // Needs the bar manager, the ribbon and the menu manager. The skin chooser does not exist yet,
    // which is in order because the skin menu reads it only when it opens.
    CreateCommands();

    FSkinController = new TSkinController(this);
    FSkinChooser = new TSkinChooser(this);
    TVdcMainForm::Init(this, FSynchronizer.get());
    // The gallery offers the skins of the skins file.
    TVdcMainForm::SetSkinController(FSkinController, FSkinChooser, true);
    // Tabbed view counts as well as the maximize setting, so either one lets a child window fill
    // the area.
    TVdcMainForm::SetCanChildWindowMaximizeHandler([this] {
        return FSession.GetUsabilityValueOrDefault(kUsabilityMaximizeWindows)
            || FSession.GetUsabilityValueOrDefault(kUsabilityTabbedView);
    });

    // The user is asked for through a function and not passed as a number, because the ID changes
    // with every log-in while this manager stays for the life of the window.
    FLayoutManager = std::make_unique<TGuiLayoutManager>(
        &FFrameWork, FSynchronizer.get(), [this] { return FSession.GetCurrentUserID(); });
    FLayoutManager->SetCanAutoSaveLayout([this] { return FSession.CanAutoSaveLayout(); });
    RegisterGuiLayoutManager(FLayoutManager.get());

    // Failed loads of cached data arrive on worker threads; the user hears of them here.
    TDBC_Subscribers::SetLoadFailureHandler([this](const void *, const QString &AMessage) {
        // This window is the context of the queued call, so it runs on the window's thread and Qt
        // drops it if the window is gone first. The message is copied because the reference ends
        // with the handler.
        QMetaObject::invokeMethod(
            this, [this, AMessage] { ShowLoadFailure(AMessage); }, Qt::QueuedConnection);
    });

    // The mask limits the subscription to user records; HandleUserNotification narrows it further
    // to the current user.
    T128BitMask users;
    users.Include(etUser);
    FFrameWork.Subscribe(TDBC_MonitorListener(this, &TfrmMainWindow::HandleUserNotification), users);

    InitializeBehaviorAndCustomization();
}

TfrmMainWindow::~TfrmMainWindow()
{
    // The child windows close with the widget after the members are gone: the commands hear no more.
    FMdiArea->disconnect(this);
    // This handler and the maximize handler below capture this window, so both are replaced by
    // empty ones before it goes.
    TDBC_Subscribers::SetLoadFailureHandler({});
    FFrameWork.Unsubscribe(this);
    // Layout writes still queued reach the database before the program goes on to log off.
    FLayoutManager->WaitFor();
    RegisterGuiLayoutManager(nullptr);
    SetValueDescriptorFactory(nullptr);
    TVdcMainForm::SetCanChildWindowMaximizeHandler({});
    TVdcMainForm::SetSkinController(nullptr, nullptr, false);
    TVdcMainForm::Done(this);
}

// ---- Commands ---------------------------------------------------------------------------------------------

namespace {

/// The commands this window runs itself; every other command needs its open hook.
const QSet<QString> &BuiltInCommands()
{
    // Must name the same commands as the chain in RunCommand. A command that is neither here nor
    // among the open hooks is disabled by EnableMenus, even if RunCommand could run it.
    static const QSet<QString> names = {QStringLiteral("aFileSelectConnection"), QStringLiteral("aFileEditConnections"),
        QStringLiteral("actShowBackgroundTaskStatus"), QStringLiteral("aFileExit"),
        QStringLiteral("actAdminToggleAdvancedAdminMode"), QStringLiteral("aWindowCascade"),
        QStringLiteral("aWindowMinimizeAll"), QStringLiteral("aWindowTileHorizontal"),
        QStringLiteral("aWindowTileVertical"), QStringLiteral("aWindowClose"),
        QStringLiteral("aAppearanceClearAllMenuLayouts"), QStringLiteral("actHelpAboutBCV"),
        QStringLiteral("actHelpUserGuide")};
    return names;
}

// Used in hints, where "&Tabbed View" should read "Tabbed View".
QString PlainCaption(const QString &ACaption)
{
    QString caption = ACaption;
    caption.remove(QLatin1Char('&'));
    return caption;
}

// Main-menu buttons are large; the commands inside the drop-downs small.
void SetMainMenuGlyph(TBarItem *AItem, const QString &AName, int ASize)
{
    // An empty icon name means that the command has no picture, and the item keeps its caption
    // alone.
    const char *iconName = MainMenuIconName(AName.toLatin1().constData());
    if (!*iconName)
        return;
    // The theme has to be in place before fromTheme looks the name up.
    InstallIconTheme();
    AItem->SetGlyph(QIcon::fromTheme(QLatin1String(iconName)).pixmap(ASize, ASize));
}

// Names that begin with "mnu" get 32 pixels, as mnuFile does. mnuFileNew and mnuLookAndFeel are
// excepted because they sit inside a drop-down, and siConnectTo or barsiAppearanceDPI get 16
// because they lack the prefix.
TBarSubItem *AddSubItem(
    TBarManager *ABars, TBarItemLinks &ALinks, const QString &AName, const QString &ACaption, bool ABeginGroup = false)
{
    auto *item = new TBarSubItem(ABars);
    item->setObjectName(AName);
    SetMainMenuGlyph(item, AName,
        AName.startsWith(QLatin1String("mnu")) && AName != QLatin1String("mnuFileNew")
                && AName != QLatin1String("mnuLookAndFeel")
            ? 32
            : 16);
    item->SetCaption(ACaption);
    ALinks.Add(item, ABeginGroup);
    return item;
}

TBarButton *AddButton(TBarManager *ABars, TBarItemLinks &ALinks, TAction *AAction, bool ABeginGroup)
{
    auto *button = new TBarButton(ABars);
    button->setObjectName(QStringLiteral("bb") + AAction->objectName());
    SetMainMenuGlyph(button, AAction->objectName(), 16);
    button->SetAction(AAction);
    // The flag is read once, here, so SetAutoCheck has to be called before AddButton, as
    // CreateAppearanceCommands does.
    if (AAction->AutoCheck())
        button->SetButtonStyle(bsChecked);
    ALinks.Add(button, ABeginGroup);
    return button;
}

} // namespace

// Menus are created first and kept in FMenus by name, because the commands look up their menu
// there. A name missing from FMenus would give a null pointer that is used at once, so each menu
// named in the command table must exist by then.
void TfrmMainWindow::CreateCommands()
{
    TBar *barMain = bmMain->AddBar(QStringLiteral("Main Menu"), QStringLiteral("barMainMenu"));
    barMain->SetLargeItems(true);
    ribMain->AddTab(QStringLiteral("Home"))->AddGroup(barMain);
    for (const TMainMenu &menu : MainMenus())
        FMenus.insert(QLatin1String(menu.Name),
            AddSubItem(bmMain, barMain->ItemLinks(), QLatin1String(menu.Name), QLatin1String(menu.Caption)));
    FMenus.insert(QStringLiteral("mnuFileNew"),
        AddSubItem(bmMain, FMenus.value(QStringLiteral("mnuFile"))->ItemLinks(), QStringLiteral("mnuFileNew"),
            QStringLiteral("New file")));

    for (const TMainMenuCommand &command : MainMenuCommands()) {
        const QString name = QLatin1String(command.Name);
        // The "Connect to..." submenu is not in the command table; it is placed just ahead of this
        // command. Its key in FMenus is mnuConnectTo although the object is called siConnectTo,
        // and EnableMenus searches by the key.
        if (name == QLatin1String("aFileSelectConnection")) {
            TBarSubItem *connectTo = AddSubItem(bmMain, FMenus.value(QStringLiteral("mnuFile"))->ItemLinks(),
                QStringLiteral("siConnectTo"), QStringLiteral("Connect to..."), true);
            FMenus.insert(QStringLiteral("mnuConnectTo"), connectTo);
            v_Connection = TBarMenuView_Connection::Link(FBarMenuManager.get(), connectTo, FFrameWork,
                [this](const QString &AConnectionName) { ConnectToAnotherConnection(AConnectionName); });
        }
        // The appearance checks and submenus are likewise inserted here, so that they stand above
        // the command that clears the layouts.
        if (name == QLatin1String("aAppearanceClearAllMenuLayouts"))
            CreateAppearanceCommands();
        auto *action = new TAction(this);
        action->setObjectName(name);
        action->SetCaption(QLatin1String(command.Caption));
        action->setProperty("Category", QLatin1String(command.Category));
        if (*command.Shortcut) {
            action->setShortcut(QKeySequence(QLatin1String(command.Shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
            // Commands without a button keep their keys through the window.
            addAction(action);
        }
        // Only the name is bound, and RunCommand looks up the hook at each call, so a hook
        // registered after this window was built still takes effect.
        action->SetOnExecute([this, name] { RunCommand(name); }, this);
        FActions.insert(name, action);
        // A command without a menu gets no button; it stays reachable by its shortcut and through
        // FActions.
        if (*command.Menu)
            AddButton(bmMain, FMenus.value(QLatin1String(command.Menu))->ItemLinks(), action, command.BeginGroup);
    }
}

void TfrmMainWindow::CreateAppearanceCommands()
{
    TBarItemLinks &links = FMenus.value(QStringLiteral("mnuAppearance"))->ItemLinks();
    for (const TAppearanceCheck &check : kAppearanceChecks) {
        auto *action = new TAction(this);
        action->setObjectName(QLatin1String(check.Name));
        action->SetCaption(QLatin1String(check.Caption));
        action->SetAutoCheck(true);
        const qint32 flag = check.Flag;
        // While stored settings are being applied, the tabbed view still follows its check, but
        // nothing is stored, announced to the child windows or rescaled.
        action->SetOnExecute(
            [this, action, flag] {
                const bool checked = action->isChecked();
                if (flag == kUsabilityTabbedView)
                    ApplyTabbedView(checked);
                else if (flag == kUsabilityMaximizeWindows && !FApplyingUsabilitySettings)
                    TVdcMainForm::SendGlobalMaximizeWindowsEvent();
                if (flag != 0) {
                    StoreUsabilityFlag(flag, checked);
                } else if (!FApplyingUsabilitySettings) {
                    const QString connection = FFrameWork.GetCurrentConnectionName();
                    // Icon scaling is kept per connection. Without a connection there is no place
                    // to store it, yet it is still applied to the screen.
                    if (!connection.isEmpty())
                        TSQL_FrameWorkSettings::SetAppearanceScaleIconsInRegistry(connection, checked);
                    SetDpi(GetCurrentDpi(), checked);
                }
            },
            this);
        FActions.insert(action->objectName(), action);
        AddButton(bmMain, links, action, flag == 0);
    }

    TBarSubItem *dpi = AddSubItem(bmMain, links, QStringLiteral("barsiAppearanceDPI"), QStringLiteral("DPI"));
    FMenus.insert(QStringLiteral("mnuAppearanceDPI"), dpi);
    v_AppearanceDPI = TBarMenuView_DPI::Link(FBarMenuManager.get(), dpi, [this](int ADPI) { ApplyDpi(ADPI); });
    v_AppearanceDPI->SetDPI(GetCurrentDpi());
    v_AppearanceDPI->Build();

    TBarSubItem *looks = AddSubItem(bmMain, links, QStringLiteral("mnuLookAndFeel"), QStringLiteral("&Look And Feel"));
    FMenus.insert(QStringLiteral("mnuLookAndFeel"), looks);
    const TNotifyEvent chooseSkin = TNotifyEventHandler::Create(looks, [this](QObject *ASender) {
        const auto *button = qobject_cast<TBarItem *>(ASender);
        if (!button)
            return;
        // The tag is the skin's index in the list at the time the menu was opened. An index out of
        // range gives an empty name, which is ignored.
        const QString skin = FSkinChooser->SkinNames().value(int(button->Tag()));
        if (skin.isEmpty())
            return;
        FSkinChooser->SelectSkinName(skin);
        FSession.SetUsabilitySkinName(skin, this, nullptr);
    });
    // The buttons are rebuilt each time the menu opens, so the list and the check mark follow the
    // current skin even if it was changed elsewhere, such as at log-in.
    looks->SetOnPopup(TNotifyEventHandler::Create(looks, [this, looks, chooseSkin](QObject *) {
        TBarMenuManager::ClearAllSubItems(looks);
        const QStringList skins = FSkinChooser->SkinNames();
        for (int i = 0; i < skins.size(); ++i)
            TBarMenuManager::CreateBarButton(looks, skins.at(i), QString(), bsChecked, 0,
                skins.at(i) == TVdcMainForm::CurrentSkinName(), i, chooseSkin, -1, -1);
    }));
}

void TfrmMainWindow::RunCommand(const QString &AName)
{
    // Hooks come first, so a hook registered under the name of a built-in command replaces it. A
    // name known to neither does nothing.
    if (const auto hook = MainWindowOpenHooks().value(AName)) {
        hook();
        return;
    }
    if (AName == QLatin1String("aFileSelectConnection"))
        OpenConnectionList(true);
    else if (AName == QLatin1String("aFileEditConnections"))
        OpenConnectionList(false);
    else if (AName == QLatin1String("actShowBackgroundTaskStatus"))
        OpenBackgroundJobs();
    else if (AName == QLatin1String("aFileExit"))
        close();
    else if (AName == QLatin1String("actAdminToggleAdvancedAdminMode")) {
        // The mode is one of the inputs of the menu states, so the states have to be computed
        // again right away.
        FAdvancedAdminMenu = !FAdvancedAdminMenu;
        EnableMenus();
    } else if (AName == QLatin1String("aWindowCascade"))
        FMdiArea->cascadeSubWindows();
    else if (AName == QLatin1String("aWindowMinimizeAll")) {
        for (QMdiSubWindow *window : FMdiArea->subWindowList())
            window->showMinimized();
    } else if (AName == QLatin1String("aWindowTileHorizontal"))
        ArrangeChildWindows(Qt::Horizontal);
    else if (AName == QLatin1String("aWindowTileVertical"))
        ArrangeChildWindows(Qt::Vertical);
    else if (AName == QLatin1String("aWindowClose"))
        FMdiArea->closeActiveSubWindow();
    else if (AName == QLatin1String("aAppearanceClearAllMenuLayouts"))
        ClearAllMenuLayouts();
    else if (AName == QLatin1String("actHelpAboutBCV"))
        ShowAbout();
    else if (AName == QLatin1String("actHelpUserGuide"))
        ShowUserGuide();
}

void TfrmMainWindow::EnableAction(TAction *AAction, bool AEnable, bool AShow)
{
    // A hidden QAction is disabled as well: set the enabled state first.
    AAction->setEnabled(AEnable);
    AAction->setVisible(AShow);
}

// Compares the Category property set in CreateCommands. The appearance checks have none, so a
// named category leaves them alone. The next EnableMenus can overrule what is set here.
void TfrmMainWindow::EnableActionCategory(const QString &ACategory, bool AEnable)
{
    for (TAction *action : std::as_const(FActions))
        if (action->property("Category").toString() == ACategory)
            action->setEnabled(AEnable);
}

void TfrmMainWindow::EnableMenus()
{
    TMainMenuRights rights;
    // An open connection without a logged-in user counts as not connected. The privilege questions
    // below are then skipped and the rights keep their initial values.
    rights.Connected = FFrameWork.IsConnectionEstablished() && FSession.GetCurrentUserID() != 0;
    if (rights.Connected) {
        rights.Administrator = HasAdministratorPrivileges();
        rights.Manager = HasManagerPrivileges();
        rights.NonOutsourcer = HasNonOutsourcerPrivileges();
        rights.Billing = HasBillingPrivileges();
        rights.WorkTime = HasWorkTimePrivileges();
        rights.ImportClientsFromExcel = CanImportClientsFromExcel();
        rights.ImportClientsFromQuickBooks = CanImportClientsFromQuickBooks();
        rights.SchemaVersion = FFrameWork.TablesVersionDB();
    }
    rights.AdvancedAdminMenu = FAdvancedAdminMenu;
    const QHash<QString, TCommandState> states = ComputeMainMenuStates(rights);
    const TMainWindowOpenHooks &hooks = MainWindowOpenHooks();
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (TAction *action = FActions.value(it.key())) {
            // A command the user may see but that nothing can run stays visible and disabled, with
            // a hint giving the reason.
            const bool available = BuiltInCommands().contains(it.key()) || hooks.contains(it.key());
            EnableAction(action, it->Enabled && available, it->Visible);
            action->SetHint(available ? QString()
                                      : QStringLiteral("\"%1\" is not available in this version of Brindlecove.")
                                            .arg(PlainCaption(action->Caption())));
        } else if (TBarSubItem *menu = FMenus.value(it.key())) {
            menu->SetEnabled(it->Enabled);
            menu->SetVisible(it->Visible ? ivAlways : ivNever);
        }
    }
    // Runs last because the loop judges the window commands by rights alone; this call then sets
    // them by the windows actually open.
    UpdateWindowCommands();
}

void TfrmMainWindow::UpdateWindowCommands()
{
    // The activation signal is connected before the commands exist, and the lookups below use
    // their results without a test.
    if (FActions.isEmpty())
        return;
    const bool any = !FMdiArea->subWindowList().isEmpty();
    const bool tabbed = FMdiArea->viewMode() == QMdiArea::TabbedView;
    const QString none = QStringLiteral("No window is open.");
    for (const char *name : {"aWindowCascade", "aWindowMinimizeAll", "aWindowTileHorizontal", "aWindowTileVertical"}) {
        TAction *action = FActions.value(QLatin1String(name));
        // Tabs cannot be cascaded or tiled. When no window is open, the hint says so first,
        // whatever the view.
        action->setEnabled(any && !tabbed);
        action->SetHint(!any ? none
                : tabbed     ? QStringLiteral("Windows are shown as tabs: switch \"Tabbed View\" off to arrange them.")
                             : QString());
    }
    TAction *close = FActions.value(QStringLiteral("aWindowClose"));
    close->setEnabled(FMdiArea->activeSubWindow() != nullptr);
    close->SetHint(close->isEnabled() ? QString() : none);
}

// ---- Appearance -------------------------------------------------------------------------------------------

void TfrmMainWindow::UpdateCaption()
{
    setWindowTitle(ApplicationCaption());
}

// Sets the state that holds before anyone has logged in. The default skin is applied only if none
// is set yet; the user's own skin follows at log-in.
void TfrmMainWindow::InitializeBehaviorAndCustomization()
{
    UpdateCaption();
    if (!TVdcMainForm::IsSkinApplied())
        TVdcMainForm::ApplySkin(QStringLiteral("Whiteprint"), false);
    ApplyTabbedView(false);
    EnableMenus();
    Action(QStringLiteral("actTabbedView"))->setChecked(true);
    ApplyUsabilitySettings();
}

void TfrmMainWindow::ApplyUsabilitySettings()
{
    // Setting the checks below must not count as the user's choice: while this is set,
    // StoreUsabilityFlag returns without writing.
    FApplyingUsabilitySettings = true;
    const QString connection = FFrameWork.GetCurrentConnectionName();
    for (const TAppearanceCheck &check : kAppearanceChecks)
        Action(QLatin1String(check.Name))
            ->setChecked(check.Flag != 0
                    ? FSession.GetUsabilityValueOrDefault(check.Flag)
                    : !connection.isEmpty() && TSQL_FrameWorkSettings::GetAppearanceScaleIconsFromRegistry(connection));
    FApplyingUsabilitySettings = false;
    // Called directly so that the view matches the check even if setChecked had nothing to change.
    ApplyTabbedView(Action(QStringLiteral("actTabbedView"))->isChecked());
}

// Prepare queues this call, so the dashboard opens from the event loop, after the connecting code
// has returned.
void TfrmMainWindow::ApplyDashboardLaunch()
{
    if (FSession.GetUsabilityValueOrDefault(kUsabilityLaunchDashboard))
        Action(QStringLiteral("aWorkflowDashboard"))->Execute();
}

void TfrmMainWindow::ApplyTabbedView(bool ATabbed)
{
    // The mode is set before the tab bar is looked for, because QMdiArea creates that bar on
    // entering tabbed view and removes it on leaving. The tab setting is therefore repeated at
    // each change.
    FMdiArea->setViewMode(ATabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    UpdateWindowCommands();
    // Tabs as wide as their captions, not one tab across the whole window.
    if (auto *tabs = FMdiArea->findChild<QTabBar *>())
        tabs->setExpanding(false);
}

void TfrmMainWindow::StoreUsabilityFlag(qint32 AFlag, bool AChecked)
{
    if (FApplyingUsabilitySettings)
        return;
    FSession.SetUsabilityValue(AFlag, AChecked, this, nullptr);
}

void TfrmMainWindow::ApplyDpi(int ADPI)
{
    // With no current connection the DPI is applied but not stored, so it does not outlast the
    // session.
    const QString connection = FFrameWork.GetCurrentConnectionName();
    if (!connection.isEmpty())
        TSQL_FrameWorkSettings::SetAppearanceDPIInRegistry(connection, ADPI);
    SetDpi(ADPI, Action(QStringLiteral("actScaleIcons"))->isChecked());
}

void TfrmMainWindow::ApplyConnectionDpi()
{
    const QString connection = FFrameWork.GetCurrentConnectionName();
    const bool scaleIcons = TSQL_FrameWorkSettings::GetAppearanceScaleIconsFromRegistry(connection);
    int dpi = TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(connection);
    // A stored 0 means that this connection has no choice of its own, and the user's flag decides:
    // 108 with large DPI, otherwise 96. A stored 120 would be taken as it is.
    if (dpi == 0)
        dpi = FSession.GetUsabilityValueOrDefault(kUsabilityLargeDpi) ? 108 : 96;
    // Skips the rescaling when neither value differs from what is on screen.
    if (scaleIcons != GetScaleIcons() || dpi != GetCurrentDpi()) {
        v_AppearanceDPI->SetDPI(dpi);
        SetDpi(dpi, scaleIcons);
    }
}

void TfrmMainWindow::ClearAllMenuLayouts()
{
    if (AskConfirmation(QStringLiteral("Are you sure to clear all menu layouts?"),
            QStringLiteral("Clear all menu layouts"), QStringLiteral("Do not clear all menu layouts"))
        != mrYes)
        return;
    {
        // The inner block ends the hourglass before the closing message appears.
        TBusy busy;
        FLayoutManager->ClearAllMenuLayouts();
        // Clearing the stored layouts does not touch bars already on screen, so the bars of open
        // windows are reset one by one. Windows without a ribbon are passed over.
        for (QMdiSubWindow *window : FMdiArea->subWindowList()) {
            if (!window->widget() || !window->widget()->findChild<TRibbon *>())
                continue;
            for (TBarManager *bars : window->widget()->findChildren<TBarManager *>())
                for (int i = 0; i < bars->BarCount(); ++i)
                    bars->ResetBar(bars->Bar(i));
        }
    }
    ShowInformationMessage(Format(QStringLiteral("Menu statistics and layouts were succesfully cleared for %0:s."),
        {TDBC_UserRecord::GetName(&FFrameWork, FSession.GetCurrentUserID(), false)}));
}

// ---- Help ---------------------------------------------------------------------------------------------------

void TfrmMainWindow::ShowAbout()
{
    // The office's latest build is stored by the release tools; where none is stored (or an older one)
    // the running program is the latest known.
    const QString current = GetApplicationVersionText();
    QString latest = current;
    try {
        const QString stored = Trim(FFrameWork.DatabaseSettings().GetValue(QStringLiteral("Build")).ToString());
        // The versions are compared as numbers, and only a strictly newer stored build replaces
        // the running one. A missing or older entry therefore shows the same version twice.
        if (VersionTextToInt64(stored) > GetApplicationVersionInt64())
            latest = stored;
    } catch (const std::exception &) {
        // Not connected: the program's own version is all there is.
    }
    TfrmSplashScreen::ShowModal(this,
        QStringLiteral("Current build version ") + current + QStringLiteral(", latest ") + latest,
        QStringLiteral("Current database version ") + QString::number(FFrameWork.TablesVersionDB())
            + QStringLiteral(", latest ") + QString::number(FFrameWork.TablesVersionApp()));
}

void TfrmMainWindow::ShowUserGuide()
{
    // The guide is expected beside the program file, regardless of the current folder.
    const QString path = QDir(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath())
                             .filePath(QStringLiteral("Brindlecove User Guide.pdf"));
    if (!QFileInfo::exists(path)) {
        ShowInformationMessage(Format(QStringLiteral("File \"%0:s\" not found."), {QDir::toNativeSeparators(path)}));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// ---- Child windows -----------------------------------------------------------------------------------------

QMdiSubWindow *TfrmMainWindow::ShowChildWindow(QWidget *AWindow)
{
    // The registered behaviours size a window when it is polished; the frame keeps that size (it would
    // otherwise take the window's size hint), within the area.
    AWindow->ensurePolished();
    // WA_Resized is set only when a size was given explicitly. Without it, size() would be a mere
    // default and the frame is left to choose its own size.
    const bool sized = AWindow->testAttribute(Qt::WA_Resized);
    const QSize wanted = AWindow->size();
    QMdiSubWindow *frame = FMdiArea->addSubWindow(AWindow);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // Queued because destroyed is emitted while the frame is still being taken down; by the time
    // the call runs, the frame has left the area's list and the window commands see the true
    // state.
    connect(
        frame, &QObject::destroyed, this, [this] { UpdateWindowCommands(); }, Qt::QueuedConnection);
    // The margins are added because the wanted size is that of the content. With 4 pixels on each
    // side, 900 by 700 becomes 908 by 708, and in an area of 1200 by 600 it is cut to 908 by 600.
    if (sized)
        frame->resize(wanted.grownBy(frame->contentsMargins()).boundedTo(FMdiArea->viewport()->size()));
    if (FSession.GetUsabilityValueOrDefault(kUsabilityMaximizeWindows))
        frame->showMaximized();
    else
        frame->show();
    FMdiArea->setActiveSubWindow(frame);
    return frame;
}

void TfrmMainWindow::ArrangeChildWindows(Qt::Orientation AOrientation)
{
    QList<QMdiSubWindow *> windows;
    // Hidden and minimized windows take no share of the space.
    for (QMdiSubWindow *window : FMdiArea->subWindowList())
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    if (windows.isEmpty() || FMdiArea->viewMode() == QMdiArea::TabbedView)
        return;
    const QRect area = FMdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        // A maximized window must return to its normal state before it can take a geometry of its
        // own.
        windows.at(i)->showNormal();
        // Horizontal means full-width rows from top to bottom. Multiplying before dividing spreads
        // the rounding: three windows in 500 pixels start at 0, 166 and 333, each 166 high. The
        // other branch does the same with columns.
        if (AOrientation == Qt::Horizontal)
            windows.at(i)->setGeometry(0, area.height() * i / count, area.width(), area.height() / count);
        else
            windows.at(i)->setGeometry(area.width() * i / count, 0, area.width() / count, area.height());
    }
}

void TfrmMainWindow::OpenConnectionList(bool ASelecting)
{
    TfrmSelectConnection form(FFrameWork, *this, this);
    if (ASelecting)
        form.PrepareForSelecting();
    else
        form.PrepareForEditing();
    form.Reload();
    form.Execute();
}

void TfrmMainWindow::OpenBackgroundJobs()
{
    // Given no parent here; the frame made by ShowChildWindow takes it over and deletes it when
    // closed. It is shown before loading, so the user sees the window while its data arrives.
    auto *window = new TfrmBackgroundJobManagerGUI(FFrameWork);
    ShowChildWindow(window);
    window->Load();
}

// Other users' records, inserts and deletions are ignored. An update of the current user's own
// record refreshes the status text.
void TfrmMainWindow::HandleUserNotification(const TDBC_MonitorTransaction &ATransaction)
{
    if (ATransaction.EntityType == etUser && ATransaction.TransactionType == ttUpdate
        && ATransaction.EntityID == FSession.GetCurrentUserID() && FFrameWork.IsConnectionEstablished())
        UpdateCurrentConnectionStatus();
}

void TfrmMainWindow::ShowLoadFailure(const QString &AMessage)
{
    ShowDesktopAlert(QStringLiteral("Loading data failed"),
        EnsureSentenceEnd(TextToSingleLine(AMessage))
            + QStringLiteral(" Use Reload in the window to try again; if it keeps failing, reconnect to the database."),
        nullptr, -1);
}

// ---- Choosing the connection at start-up ----------------------------------------------------------

bool TfrmMainWindow::ChooseConnection(const TCommandLineParameters &ACommandLineParameters, bool &AConnect)
{
    // The result and AConnect answer different questions. False means that the command line could
    // not be carried out or the user declined. True with AConnect false means that start-up goes
    // on without connecting.
    AConnect = false;
    // Read before an invitation is saved, so that the very first connection is still recognized as
    // the first one below.
    const bool anyStored = TSQL_FrameWorkSettings::AnyConnectionExistsInRegistry();
    TSQL_FrameWorkSettings &settings = FFrameWork.FrameWorkSettings;
    QString name;

    switch (ACommandLineParameters.CommandLineAction()) {
    case TCommandLineParameters::claCONNECTION:
        name = ACommandLineParameters.ConnectionName();
        if (name.isEmpty()) {
            ShowErrorMessage(QStringLiteral("Invalid /CONNECTION switch: the connection name is required."));
            return false;
        }
        break;
    case TCommandLineParameters::claINVITE: {
        TSQL_FrameWorkSettings invited;
        QString proposed;
        if (!invited.LoadFromInvitationString(ACommandLineParameters.CommandLineValue(), proposed)) {
            ShowErrorMessage(QStringLiteral(
                "Failed to decode connection settings. The invitation is incorrect. Please ask for a new invitation."));
            return false;
        }
        if (AskConfirmation(Format(QStringLiteral("Are you sure to add the new connection \"%0:s\"?"), {proposed}),
                QStringLiteral("Add the new connection"), QStringLiteral("Do not add the new connection"))
            != mrYes)
            return false;
        // An empty name means that no valid name was settled on, and nothing is stored.
        name = ValidateConnectionNameWithPrompt(proposed);
        if (name.isEmpty())
            return false;
        try {
            invited.SaveToRegistry(name);
            if (anyStored) {
                // Declining clears the name but not the saved connection. Since others were stored
                // before, the code below then goes on with the default connection.
                if (AskConfirmation(Format(QStringLiteral("The connection \"%0:s\" has been successfully added to your "
                                                          "list of connections.\r Do you want to connect to it now?"),
                                        {name}),
                        QStringLiteral("Connect"), QStringLiteral("Do not connect"))
                    != mrYes)
                    name.clear();
            } else {
                // The first connection becomes the default without a question, and the name is
                // kept, so the code below connects to it.
                TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(name);
                ShowInformationMessage(Format(QStringLiteral("The connection \"%0:s\" has been successfully added and "
                                                             "made a default active connection."),
                    {name}));
            }
        } catch (const std::exception &e) {
            ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(MessageOf(e))));
            return false;
        }
        break;
    }
    default:
        if (!ACommandLineParameters.ConnectionGUID().isEmpty()) {
            try {
                const QString guid = ACommandLineParameters.ConnectionGUID();
                // A GUID given on the command line is translated to a connection name here; from
                // there on it is handled like a name. Without a GUID the name stays empty and the
                // default is used.
                name = TSQL_FrameWorkSettings::GetConnectionByDBGUID(guid);
                if (name.isEmpty())
                    throw Exception(QStringLiteral("Connection GUID is not found in the registry: ") + guid
                        + QStringLiteral(
                            "\r\nPlease add this connection into the registry to be able to connect to it."));
                settings.LoadFromRegistry(name);
                FFrameWork.SetCurrentConnectionName(name);
            } catch (const std::exception &e) {
                ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(MessageOf(e))));
                return false;
            }
        }
        break;
    }

    try {
        if (!name.isEmpty()) {
            if (!TSQL_FrameWorkSettings::ConnectionExistsInRegistry(name)) {
                ShowErrorMessage(Format(QStringLiteral("The specified connection \"%0:s\" is not available."), {name}));
                // Queued so that the connection list opens once the event loop runs, after
                // start-up has returned.
                QMetaObject::invokeMethod(this, &TfrmMainWindow::SelectConnectionRequested, Qt::QueuedConnection);
                return true;
            }
            settings.LoadFromRegistry(name);
        } else if (anyStored) {
            // A separate handler, because failing to load the default should lead the user to the
            // connection list, while other errors are only reported by the outer one.
            try {
                name = settings.LoadDefaultSettingsFromRegistry();
            } catch (const Exception &e) {
                ShowErrorMessage(e.Message());
                QMetaObject::invokeMethod(this, &TfrmMainWindow::SelectConnectionRequested, Qt::QueuedConnection);
                return true;
            }
        } else {
            // Reached when no connection is stored: the default ini file is tried, and what it
            // holds is saved and made the default. With no file either, the user is asked for an
            // invitation.
            name = settings.TryLoadFromDefaultIniFile();
            if (name.isEmpty()) {
                UpdateConnectionStatus(QStringLiteral("No connections found"));
                QMetaObject::invokeMethod(this, &TfrmMainWindow::AcceptInvitationRequested, Qt::QueuedConnection);
                return true;
            }
            settings.SaveToRegistry(name);
            TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(name);
        }
    } catch (const std::exception &e) {
        ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(MessageOf(e))));
        return true;
    }

    FFrameWork.SetCurrentConnectionName(name);
    ShowConnectionStatusOnStatusBar();
    // The name and status are already set at this point, so incomplete settings leave the
    // connection selected but AConnect false.
    if (settings.DatabaseConnectionSettings.IsConnectionAvailable()) {
        AConnect = true;
    } else {
        ShowErrorMessage(QStringLiteral("Missing database authentication parameters.\r\nPlease make sure that database "
                                        "source, catalogue, login and password are entered for the default connection "
                                        "\"%1\". To check this select menu \"File / Edit connections\", then click "
                                        "button \"Modify\" and select tab \"Database\".")
                             .arg(name));
    }
    return true;
}

bool TfrmMainWindow::TryToLoadTargetConnection(const TCommandLineParameters &ACommandLineParameters)
{
    bool connect = false;
    if (!ChooseConnection(ACommandLineParameters, connect))
        return false;
    if (connect) {
        TfrmSplashScreen::BeginLoading();
        // A guard object, so the loading state ends even if connecting leaves by an exception.
        struct TEnd {
            ~TEnd() { TfrmSplashScreen::EndLoading(); }
        } end;
        ConnectScheduled();
    }
    if (connect && FFrameWork.IsConnectionEstablished()) {
        // The queued call runs after this method has returned, when the caller's parameters may be
        // gone, so it works on a copy owned by the window. Without a connection the command line
        // action is not run.
        FCommandLineParameters = std::make_unique<TCommandLineParameters>(ACommandLineParameters);
        QMetaObject::invokeMethod(this, &TfrmMainWindow::RunCommandLine, Qt::QueuedConnection);
    }
    return true;
}

void TfrmMainWindow::RunCommandLine()
{
    if (FCommandLineParameters)
        RunCommandLineAction(*FCommandLineParameters);
}

// ---- Connecting --------------------------------------------------------------------------------------

void TfrmMainWindow::ApplyUserSettings(bool &ASkinApplied)
{
    // ConnectScheduled logs in again after a database upgrade; the flag keeps the skin from being
    // applied a second time in the same attempt.
    if (!ASkinApplied) {
        TVdcMainForm::ApplySkin(FSession.GetUsabilitySkinName(), false);
        ASkinApplied = true;
    }
}

// Sets up what depends on the logged-in user and the current connection, so it must follow the
// log-in. The dialog locations read here are the ones Disconnect saves under the same path.
void TfrmMainWindow::Prepare()
{
    TBusy busy;
    UpdateConnectionStatus(QStringLiteral("Configuring environment..."));
    FLayoutManager->Load();
    SetValueDescriptorFactory(&FFrameWork);
    ApplyUsabilitySettings();
    ApplyConnectionDpi();
    EnableMenus();
    ShowConnectionStatusOnStatusBar();
    LoadDialogLocations(FFrameWork.GetCurrentConnectionRegistryPath());
    QMetaObject::invokeMethod(this, &TfrmMainWindow::ApplyDashboardLaunch, Qt::QueuedConnection);
}

void TfrmMainWindow::ConnectScheduled()
{
    // Kept to find out at the end whether connecting changed the settings and they need saving.
    const TSQL_DatabaseConnectionSettings before = FFrameWork.FrameWorkSettings.DatabaseConnectionSettings;
    bool skinApplied = false;
    // Whatever the outcome, the commands follow the connection's state.
    struct TAfter {
        // The destructor runs on each way out: success, a refused upgrade or an error.
        TfrmMainWindow *Window;
        ~TAfter() { Window->EnableMenus(); }
    } after {this};
    try {
        // Each pass connects and either ends the attempt or upgrades the database. After an
        // upgrade the next pass connects and logs in afresh at the new version.
        for (;;) {
            {
                TBusy busy;
                UpdateConnectionStatus(QStringLiteral("Establishing connection to the database..."));
                FFrameWork.Connect();
                // Thrown so that a program too old for this database takes the same path as any
                // failed connection: disconnect, then show the message with advice.
                if (FFrameWork.NeedToUpgradeApplication())
                    throw Exception(QStringLiteral("This application version is outdated."));
            }
            // From version 176 on, the user logs in first and may put the upgrade off. Below it
            // there is no log-in, and the choice is to upgrade or disconnect.
            if (FFrameWork.TablesVersionDB() >= 176) {
                {
                    TBusy busy;
                    // The new administrator logs in once with the credentials just typed; whether they are
                    // saved is the user's choice at a later log-in, so the profile keeps its own values.
                    struct TKeepSavedLogin {
                        TSQL_FrameWorkSettings &Settings;
                        // Members are initialized in the order of declaration, so Settings has to
                        // stand before these two copies that read from it.
                        const QString Login = Settings.UserLogin, Password = Settings.UserPassword;
                        bool Restore = false;
                        ~TKeepSavedLogin()
                        {
                            // Restores only if a first administrator was created. As a destructor
                            // it also covers a log-in that throws, so the new credentials do not
                            // reach the SaveToRegistry below.
                            if (Restore) {
                                Settings.UserLogin = Login;
                                Settings.UserPassword = Password;
                            }
                        }
                    } keepSavedLogin {FFrameWork.FrameWorkSettings};
                    keepSavedLogin.Restore = EnsureFirstAdministrator(FSession);
                    if (keepSavedLogin.Restore)
                        UpdateConnectionStatus(QStringLiteral("The administrator account has been created."));
                    UpdateConnectionStatus(QStringLiteral("Authenticating..."));
                    // The name of the local account is no proof of identity on this system.
                    if (FFrameWork.FrameWorkSettings.DomainAuthentication)
                        throw Exception(QStringLiteral(
                            "Domain authentication is not available on this computer: the name of the local account "
                            "proves nobody's identity here. Please ask your administrator for an invitation with "
                            "your own login and password."));
                    FSession.LoginCurrentUser();
                    UpdateConnectionStatus(QStringLiteral("Applying usability settings..."));
                    ApplyUserSettings(skinApplied);
                }
                UpdateConnectionStatus(QStringLiteral("Checking database version..."));
                // The question is asked only when an upgrade is due. Refusing it leads into this
                // branch as well, so work goes on with the old database version; accepting goes on
                // to the upgrade below.
                if (!FFrameWork.NeedToUpgradeDatabase() || !ConfirmDatabaseUpgrade()) {
                    AddListIndexes();
                    Prepare();
                    // Connecting stores what it learnt of the database (its GUID).
                    if (!FFrameWork.FrameWorkSettings.DatabaseConnectionSettings.HasSameDatabaseConnection(before))
                        FFrameWork.FrameWorkSettings.SaveToRegistry(FFrameWork.GetCurrentConnectionName());
                    return;
                }
            } else {
                const QString question = QStringLiteral("Your database version ")
                    + QString::number(FFrameWork.TablesVersionDB()) + QStringLiteral(" is too old.\r\n")
                    + QStringLiteral("In order to use this new version of Brindlecove, \r\n")
                    + QStringLiteral("you will have to upgrade the database to version ") + GetApplicationVersionText()
                    + QLatin1Char('.');
                if (ShowTwoButtonQuestion(QStringLiteral("Database Upgrade Required"), question,
                        QStringLiteral("Upgrade"), QStringLiteral("Upgrade the database to the most recent version."),
                        QStringLiteral("Cancel"), QStringLiteral("Disconnect from the database."), 10, 2)
                    != mrYes) {
                    // Refusing leaves the program open and unconnected. No error box follows,
                    // since this was the user's choice.
                    FFrameWork.Disconnect();
                    BringForward();
                    return;
                }
            }
            UpdateConnectionStatus(QStringLiteral("Upgrading database from version %1 to version %2...")
                                       .arg(FFrameWork.TablesVersionDB())
                                       .arg(FFrameWork.TablesVersionApp()));
            TDatabaseUpgradeGuiSession upgradeSession(FSession);
            GUI_UpgradeDatabase(upgradeSession);
        }
    } catch (const std::exception &e) {
        const QString message = MessageOf(e);
        ShowConnectionStatusOnStatusBar(TextToSingleLine(message));
        // The advice depends on the database version held by the framework, so it is worked out
        // before Disconnect.
        const QString advice = GetRecommendationFromError(message);
        try {
            FFrameWork.Disconnect();
        } catch (const std::exception &) {
            // The connection error is what the user needs to see.
        }
        // Raises the splash screen or this window first, so that the message does not open behind
        // another program.
        BringForward();
        QString text = QStringLiteral("The connection to \"%1\" could not be established:\r%2")
                           .arg(FFrameWork.GetCurrentConnectionName(), EnsureSentenceEnd(TextToSingleLine(message)));
        if (!advice.isEmpty())
            text += QLatin1Char('\r') + advice;
        ShowErrorMessage(text);
    }
}

void TfrmMainWindow::AddListIndexes()
{
    // A database at the current version made before the list queries' indexes existed gets them here;
    // on one that has them the step only looks. The lists work without them, only slower, so a
    // failure (an account without the right to create indexes) is shown and the connection goes on.
    UpdateConnectionStatus(QStringLiteral("Checking the indexes of the list queries..."));
    try {
        RunIndexStep(FFrameWork);
    } catch (const std::exception &e) {
        ShowConnectionStatusOnStatusBar(TextToSingleLine(MessageOf(e))
            + QStringLiteral(" The lists still work, only slower; ask your administrator to connect once."));
    }
}

bool TfrmMainWindow::ConfirmDatabaseUpgrade()
{
    // Users without the administrator role are not asked; for them the answer is no, and they go
    // on with the old database version.
    if (!FSession.CurrentUserHasRole(kAdministratorRole))
        return false;
    BringForward();
    const QString caption = QStringLiteral("Database update confirmation");
    if (ShowTwoButtonQuestion(caption,
            QStringLiteral(
                "The current database version %1 is outdated. Your application build %2 requires the database "
                "version %3. An update is recommended to turn on new features. Would you like to run the "
                "database update now?")
                .arg(FFrameWork.TablesVersionDB())
                .arg(GetApplicationVersionText())
                .arg(FFrameWork.TablesVersionApp()),
            QStringLiteral("Update database"), QStringLiteral("Update database and turn on new features."),
            QStringLiteral("Cancel update"), QStringLiteral("Continue working with old database version."), 10, 2)
        != mrYes)
        return false;
    // The second question is reached only after a yes to the first, and both must be answered yes
    // before the upgrade starts.
    return ShowTwoButtonQuestion(caption,
               QStringLiteral("Please make sure there are no Brindlecove applications currently open in any location, "
                              "i.e. you have the only instance of Brindlecove running. Are you ready to proceed?"),
               QStringLiteral("Yes"), QStringLiteral("Update database to newer version."), QStringLiteral("No"),
               QStringLiteral("Cancel database update."), 10, 2)
        == mrYes;
}

QString TfrmMainWindow::GetRecommendationFromError(const QString &AErrorMessage) const
{
    TConnectionAdviceVersions versions;
    versions.DatabaseVersion = FFrameWork.TablesVersionDB();
    versions.ApplicationVersionText = GetApplicationVersionText();
    versions.ApplicationSchemaVersion = FFrameWork.TablesVersionApp();
    // The qualified name selects the free function; unqualified, the lookup would stop at this
    // method of the same name.
    return bcv::GetRecommendationFromError(AErrorMessage, versions);
}

// ---- Switching connections ---------------------------------------------------------------------------

void TfrmMainWindow::ConnectToAnotherConnection(const QString &AConnectionName)
{
    // Loaded into a local object, so a missing or incomplete connection is reported while the
    // present one stays untouched.
    TSQL_FrameWorkSettings settings;
    try {
        settings.LoadFromRegistry(AConnectionName);
    } catch (const std::exception &e) {
        ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(MessageOf(e))));
        return;
    }
    if (!settings.DatabaseConnectionSettings.IsConnectionAvailable()) {
        ShowErrorMessage(QStringLiteral("Missing database authentication parameters.\r\nPlease make sure that database "
                                        "source, catalogue, login and password are entered for the selected connection "
                                        "\"%1\". You can check this by selecting menu \"File / Connection settings\", "
                                        "tab \"Database\".")
                             .arg(AConnectionName));
        return;
    }
    // The order matters: windows may still refuse to close while the connection is alive, and
    // Disconnect follows only when all of them have agreed.
    if (!ReadyToDisconnect(AConnectionName) || !Disconnect())
        return;
    // Replaced only after Disconnect, which still needs the old connection, among other things for
    // the path of the dialog locations.
    FFrameWork.FrameWorkSettings = settings;
    FFrameWork.SetCurrentConnectionName(AConnectionName);
    // Connecting is deferred to idle time, so that the menu handler that led here has returned
    // before the menus are rebuilt.
    FSynchronizer->Idle(TReferenceToProcedure([this] { ConnectScheduled(); }));
    if (isVisible())
        activateWindow();
}

bool TfrmMainWindow::ReadyToDisconnect(const QString &ANewConnectionName)
{
    if (!FinishOpenShellDocumentDialog(QStringLiteral("Reconnect")))
        return false;
    // Idle reloading is held off while the windows close, and switched on again on both ways out.
    // An exception is passed on after that.
    TVdcMainForm::EnableIdleReload(false);
    bool closed = false;
    try {
        closed = CloseAllWindowsQuery();
    } catch (...) {
        TVdcMainForm::EnableIdleReload(true);
        throw;
    }
    TVdcMainForm::EnableIdleReload(true);
    return closed;
}

bool TfrmMainWindow::Disconnect()
{
    try {
        // Uses the registry path of the current connection, so it must come before the caller sets
        // a new name.
        SaveDialogLocations(FFrameWork.GetCurrentConnectionRegistryPath());
        // Queued layout writes need the connection: they end before the log-off.
        FLayoutManager->Clear();
        SetValueDescriptorFactory(nullptr);
        FSession.Logoff();
        UpdateConnectionStatus(QStringLiteral("Click here to select connection"));
        UpdateCaption();
        EnableMenus();
        return true;
    } catch (const std::exception &e) {
        const QString message = TextToSingleLine(MessageOf(e));
        UpdateConnectionStatus(QStringLiteral("An error occurred while logging off: ") + message);
        // A failed log-off returns false, and ConnectToAnotherConnection then gives up the switch
        // instead of connecting over a half-closed session.
        ShowErrorMessage(message + QStringLiteral("\rPlease restart the application."));
        return false;
    }
}

// ---- Status ----------------------------------------------------------------------------------------------

void TfrmMainWindow::UpdateConnectionStatus(const QString &AStatus)
{
    // While the splash screen is up it takes the progress texts, and the status bar is left alone.
    if (TfrmSplashScreen::Instance()) {
        TfrmSplashScreen::UpdateConnectionStatus(AStatus);
        return;
    }
    bbStatusBarConnectionInfo->setText(AStatus);
    // Painted at once, because a long step such as connecting may follow before the event loop
    // would get round to it.
    bbStatusBarConnectionInfo->repaint();
}

void TfrmMainWindow::ShowConnectionStatusOnStatusBar(const QString &AError)
{
    QString caption;
    // An error takes precedence over the connection state, because ConnectScheduled reports the
    // failure before it disconnects. The text goes to the bar even while the splash screen is up.
    if (!AError.isEmpty())
        caption = QStringLiteral("Could not connect to the database: ") + AError;
    else if (FFrameWork.IsConnectionEstablished() && FSession.GetCurrentUserID() != 0)
        caption = FSession.GetSuccessfulConnectionStatus();
    else
        caption = QStringLiteral("Failed to establish connection to database");
    bbStatusBarConnectionInfo->setText(caption);
}

void TfrmMainWindow::UpdateCurrentConnectionStatus()
{
    bbStatusBarConnectionInfo->setText(FFrameWork.IsConnectionEstablished() && FSession.GetCurrentUserID() != 0
            ? FSession.GetSuccessfulConnectionStatus()
            : QStringLiteral("Not connected to the database."));
}

void TfrmMainWindow::BringForward()
{
    QWidget *window = TfrmSplashScreen::Instance() ? static_cast<QWidget *>(TfrmSplashScreen::Instance()) : this;
    // A window that has not been shown yet is left hidden.
    if (!window->isVisible())
        return;
    window->raise();
    window->activateWindow();
}

// ---- Child windows and closing ------------------------------------------------------------------------

void TfrmMainWindow::CloseAllWindows()
{
    // Works on a copy of the list, newest window first, and deletes without asking about unsaved
    // changes; CloseAllWindowsQuery is the variant that asks.
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        delete *it;
    FSynchronizer->ProcessQueue(false);
}

bool TfrmMainWindow::CloseAllWindowsQuery()
{
    // Windows with unsaved changes ask first, each brought to the front, so that Cancel leaves every
    // other window open as well.
    for (QMdiSubWindow *window : FMdiArea->subWindowList(QMdiArea::StackingOrder)) {
        // Frames without a TfrmBarManagerBase form, or with an unmodified one, wait for the second
        // pass, where nothing is left to ask about them here.
        auto *form = qobject_cast<TfrmBarManagerBase *>(window->widget());
        if (!form || !form->IsFormModified())
            continue;
        FMdiArea->setActiveSubWindow(window);
        if (!window->close())
            return false;
    }
    // The second pass closes the other visible windows, newest first. Any of them can still
    // refuse, which stops the whole operation.
    const QList<QMdiSubWindow *> windows = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isVisible() && !(*it)->close())
            return false;
    // Closed frames are deleted only when the event loop next runs, so they are still in the list,
    // as are hidden ones. Deleting each at once empties the area before this returns. The list is
    // fetched anew each time because every deletion changes it.
    while (!FMdiArea->subWindowList(QMdiArea::CreationOrder).isEmpty()) {
        QMdiSubWindow *first = FMdiArea->subWindowList(QMdiArea::CreationOrder).first();
        if (!first->close())
            return false;
        delete first;
    }
    return true;
}

void TfrmMainWindow::ForceApplicationClose()
{
    // Skips the exit question in closeEvent; windows with unsaved changes and documents opened
    // outside can still stop the close.
    FSupressQuitConfirmation = true;
    if (CloseAllWindowsQuery())
        close();
    // Still visible means that something refused to close, so the exit question is switched on
    // again for the next attempt.
    if (isVisible())
        FSupressQuitConfirmation = false;
}

bool TfrmMainWindow::FinishOpenShellDocumentDialog(const QString &AActionName)
{
    const int count = FSession.TempFileManager().TrackedFileCount();
    // With no tracked file there is nothing to lose, and the caller goes on without a question.
    if (count == 0)
        return true;
    const QString action = AActionName.toLower();
    // The action's name is built into the text in lower case. For "Reconnect" and one file it
    // reads "There is one document opened by an external application. If you reconnect, this
    // modified document will not be saved back to Brindlecove. Do you want to reconnect?"
    const QString question
        = FormatPlural(
              QStringLiteral("There {|is one document|are %d documents} opened by an external application."), count)
        + QLatin1Char(' ') + QStringLiteral("If you ") + action + QStringLiteral(", ")
        + FormatPlural(
            QStringLiteral("{|this modified|these modified documents} will not be saved back to Brindlecove."), count)
        + QLatin1Char(' ') + QStringLiteral("Do you want to %1?").arg(action);
    // True means that the user accepts losing the outside edits; cancelling returns false, and the
    // caller stops what it was doing.
    return ShowTwoButtonQuestion(QStringLiteral("Pending document edits"), question, AActionName,
               QStringLiteral("Ignore the edits in externally opened documents. You can upload these documents later "
                              "manually."),
               QStringLiteral("Cancel"),
               QStringLiteral("Finish editing so Brindlecove can pick up the modified files."), 10, 2)
        == mrYes;
}

void TfrmMainWindow::closeEvent(QCloseEvent *AEvent)
{
    // The questions run from the cheapest to the most far-reaching: the exit confirmation, then
    // the external documents, then the windows themselves. A refusal at the first two leaves every
    // child window as it was.
    const bool confirm = !FSupressQuitConfirmation && FSession.GetUsabilityValueOrDefault(kUsabilityConfirmOnExit);
    if (confirm
        && AskConfirmation(QStringLiteral("Are you sure you would like to exit?"), QStringLiteral("Exit"),
               QStringLiteral("Do not exit"))
            != mrYes) {
        AEvent->ignore();
        return;
    }
    if (!FinishOpenShellDocumentDialog(QStringLiteral("Close the application"))) {
        AEvent->ignore();
        return;
    }
    // Every window with unsaved changes asks Save / Discard / Cancel; Cancel keeps the program open.
    if (!CloseAllWindowsQuery()) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
}

} // namespace bcv
