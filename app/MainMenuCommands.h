// The main window's commands as data: their action names, captions, menus, categories and shortcuts,
// and the rules that enable and show them by connection, roles, schema version and admin mode.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace bcv {

/// One command of the main window.
struct TMainMenuCommand {
    const char *Name; ///< the action's object name
    const char *Caption;
    const char *Menu; ///< the main menu holding its button ("" for none); "mnuFileNew" for the submenu
    const char *Category; ///< "File", "Clients", "Workflow", "Admin", "Billing", "Email", "Window", ...
    const char *Shortcut; ///< QKeySequence text, "" for none
    bool BeginGroup = false;
};

/// Every command in menu order.
const std::vector<TMainMenuCommand> &MainMenuCommands();

/// The main menus (bar sub-items) by object name and caption, in ribbon order.
struct TMainMenu {
    const char *Name;
    const char *Caption;
};
const std::vector<TMainMenu> &MainMenus();

/// The theme icon name of a main menu or command (by object name), "" when it has none.
const char *MainMenuIconName(const char *AName);

/// What the menu rules depend on. The role answers are those of the permission rules for the
/// logged-in user; all false while unconnected.
struct TMainMenuRights {
    bool Connected = false;
    bool Administrator = false;
    bool Manager = false;
    bool NonOutsourcer = false;
    bool Billing = false;
    bool WorkTime = false;
    bool ImportClientsFromExcel = false;
    bool ImportClientsFromQuickBooks = false;
    int SchemaVersion = 0;
    bool AdvancedAdminMenu = false;
};

struct TCommandState {
    bool Enabled = true;
    bool Visible = true;
    bool operator==(const TCommandState &) const = default;
};

/// The state of every command and main menu (keyed by object name; "mnuFileNew" is the "New file"
/// submenu). Pure.
QHash<QString, TCommandState> ComputeMainMenuStates(const TMainMenuRights &ARights);

/// The windows of other subsystems that main-window commands open, by action name. Those subsystems
/// fill the table at start-up; a command without its hook stays disabled with a hint saying so.
/// Main thread.
using TMainWindowOpenHooks = QHash<QString, std::function<void()>>;
TMainWindowOpenHooks &MainWindowOpenHooks();

} // namespace bcv
