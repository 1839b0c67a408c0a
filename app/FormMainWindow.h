// The main window of the desktop program: the road from choosing a connection at start-up to a
// logged-in window (connecting, the first administrator of a new database, log-in, the schema check
// and upgrade), switching connections, the ribbon of commands and their rules, the per-user appearance
// settings, the connection status, and the child windows.
#pragma once

#include "app/CommandLineParameters.h"

#include "app/MainMenuCommands.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QToolButton;

namespace bcv {

class TAction;
class TBarManager;
class TBarMenuManager;
class TBarMenuView_Connection;
class TBarMenuView_DPI;
class TBarSubItem;
class TGuiLayoutManager;
class TRibbon;
class TSkinChooser;
struct TDBC_MonitorTransaction;
class TSkinController;
class TSQL_FrameWork;
class TSQL_FrameWorkGuiSession;
class TStdWinSynchronizer;
class TfrmSplashScreen;

/// One per program, on the main thread, where everything here runs. The framework object and the GUI
/// session are borrowed and outlive the window. The window registers itself as the main form of the
/// GUI services (message boxes are owned by it) while it lives.
class TfrmMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    TfrmMainWindow(TSQL_FrameWork &AFrameWork, TSQL_FrameWorkGuiSession &ASession, QWidget *AParent = nullptr);
    ~TfrmMainWindow() override;

    /// Chooses the connection (command line, invitation, database GUID, default connection, program
    /// ini), connects it under the splash window and posts the command-line action. False only when
    /// start-up must end without a message loop.
    bool TryToLoadTargetConnection(const TCommandLineParameters &ACommandLineParameters);
    /// Connects the current connection, creates the first administrator of a database without users,
    /// logs in, checks and upgrades the schema and prepares the window. Never raises: failures are shown.
    void ConnectScheduled();
    /// Switches to a stored connection once the main thread is idle.
    void ConnectToAnotherConnection(const QString &AConnectionName);
    bool ReadyToDisconnect(const QString &ANewConnectionName);
    /// Logs the session off; false (after telling the user) when that failed.
    bool Disconnect();
    /// Administrators only: the two upgrade questions; true to upgrade now.
    bool ConfirmDatabaseUpgrade();
    /// Adds the list queries' indexes a current database lacks; a failure is shown, never raised.
    void AddListIndexes();
    /// The advice for a connection error, empty when none applies.
    QString GetRecommendationFromError(const QString &AErrorMessage) const;

    /// A progress text: to the splash window while it exists, else to the status-bar button.
    void UpdateConnectionStatus(const QString &AStatus);
    /// "Could not connect to the database: " and the error; else the session's status when connected;
    /// else "Failed to establish connection to database".
    void ShowConnectionStatusOnStatusBar(const QString &AError = QString());
    /// The session's status when connected, else "Not connected to the database.".
    void UpdateCurrentConnectionStatus();
    void BringForward();
    /// The GUI session of the logged-in user.
    TSQL_FrameWorkGuiSession &Session() const { return FSession; }

    /// Frees every child window from the last to the first without asking.
    void CloseAllWindows();
    /// Asks every child window whether it may close, those with unsaved changes first; false at the
    /// first refusal.
    bool CloseAllWindowsQuery();
    /// Closes the program without the exit question (the updater, the system's termination request).
    void ForceApplicationClose();
    /// The pending-work question about documents open in other programs; true when the caller may go on.
    bool FinishOpenShellDocumentDialog(const QString &AActionName);

    // ---- Commands and appearance

    /// Recomputes every command's enabled and visible state from the connection, the user's roles,
    /// the schema version and the advanced admin mode; a command whose window is not available (no open
    /// hook) stays disabled with a hint.
    void EnableMenus();
    /// Enables or disables every action of the category ("File", "Clients", "Workflow", "Admin",
    /// "Billing", "Email").
    void EnableActionCategory(const QString &ACategory, bool AEnable);
    void EnableAction(TAction *AAction, bool AEnable, bool AShow = true);
    /// The user's usability flags (defaults without a user) and the connection's icon scaling into the
    /// check buttons, then the tabbed view and the recent-items option.
    void ApplyUsabilitySettings();
    /// Runs "Dashboard" when the user's flag asks for it.
    void ApplyDashboardLaunch();
    /// The unconnected look: caption, skin, menus, usability defaults.
    void InitializeBehaviorAndCustomization();
    void UpdateCaption();
    /// The connection's stored DPI and icon scaling, applied when they differ from the current ones.
    void ApplyConnectionDpi();

    /// The action of the name (see MainMenuCommands, and the appearance check actions "actTabbedView",
    /// "actRecentMenusFirst", "actMaximizeWindows", "actConfirmOnExit", "actLaunchDashboard",
    /// "actAutosaveLayout", "actScaleIcons"); null for an unknown name.
    TAction *Action(const QString &AName) const { return FActions.value(AName); }
    /// The main menu (or "mnuFileNew", "mnuConnectTo", "mnuAppearanceDPI", "mnuLookAndFeel").
    TBarSubItem *Menu(const QString &AName) const { return FMenus.value(AName); }
    TRibbon *Ribbon() const { return ribMain; }
    TBarManager *BarManager() const { return bmMain; }
    TBarMenuView_DPI *DpiView() const { return v_AppearanceDPI; }
    TBarMenuView_Connection *ConnectionView() const { return v_Connection; }
    bool AdvancedAdminMenu() const { return FAdvancedAdminMenu; }
    /// Shows the window as a child of the main window (a tab in tabbed view) and returns its frame;
    /// the frame owns the window and frees it when closed.
    QMdiSubWindow *ShowChildWindow(QWidget *AWindow);

    QMdiArea *MdiArea() const { return FMdiArea; }
    QToolButton *StatusBarConnectionInfo() const { return bbStatusBarConnectionInfo; }
    /// The command line kept after the first successful connection; null before.
    const TCommandLineParameters *CommandLineParameters() const { return FCommandLineParameters.get(); }

    /// The program's message-box caption: "Brindlecove Application Build " and the version text.
    static QString ApplicationCaption();

Q_SIGNALS:
    /// Posted: the connection list should open for choosing (the status-bar button, a failed choice).
    void SelectConnectionRequested();
    /// Posted: "Accept invitation..." should run (no connection stored anywhere).
    void AcceptInvitationRequested();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void CreateCommands();
    void CreateAppearanceCommands();
    void RunCommand(const QString &AName);
    void StoreUsabilityFlag(qint32 AFlag, bool AChecked);
    void ApplyTabbedView(bool ATabbed);
    void ApplyDpi(int ADPI);
    void ClearAllMenuLayouts();
    void ShowAbout();
    void ShowUserGuide();
    void OpenConnectionList(bool ASelecting);
    void OpenBackgroundJobs();
    void ArrangeChildWindows(Qt::Orientation AOrientation);
    /// The Window menu follows the child windows: arranging needs windows that are not tabs, closing an
    /// active one.
    void UpdateWindowCommands();
    void ShowLoadFailure(const QString &AMessage);
    /// A saved change of the logged-in user's own record refreshes the status text.
    void HandleUserNotification(const TDBC_MonitorTransaction &ATransaction);
    bool ChooseConnection(const TCommandLineParameters &ACommandLineParameters, bool &AConnect);
    void RunCommandLine();
    void ApplyUserSettings(bool &ASkinApplied);
    void Prepare();

    TSQL_FrameWork &FFrameWork;
    TSQL_FrameWorkGuiSession &FSession;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    std::unique_ptr<TCommandLineParameters> FCommandLineParameters;
    TSkinController *FSkinController;
    QMdiArea *FMdiArea;
    QToolButton *bbStatusBarConnectionInfo;
    TBarManager *bmMain;
    TRibbon *ribMain;
    QHash<QString, TAction *> FActions;
    QHash<QString, TBarSubItem *> FMenus;
    std::unique_ptr<TBarMenuManager> FBarMenuManager;
    TBarMenuView_Connection *v_Connection = nullptr;
    TBarMenuView_DPI *v_AppearanceDPI = nullptr;
    TSkinChooser *FSkinChooser;
    std::unique_ptr<TGuiLayoutManager> FLayoutManager;
    bool FSupressQuitConfirmation = false;
    bool FAdvancedAdminMenu = false;
    bool FApplyingUsabilitySettings = false;
};

} // namespace bcv
