/*
 * Holds the main window's menus, commands and icon names as fixed tables and works out from the
 * user's rights which of them are enabled and shown. The object names in the tables are the keys
 * that tie everything together: the state map, the icon lookup and the rules all refer to a
 * command by that string. ComputeMainMenuStates starts with everything enabled and visible, then
 * applies rules in sequence, where a later rule overwrites an earlier one, so their order matters.
 * The table of open hooks is the one piece of shared state that callers can change.
 */
#include "app/MainMenuCommands.h"

#include <string_view>
#include <unordered_map>

namespace bcv {

// Built on the first call and shared by reference afterwards. A menu added here also gets an entry
// in the computed states, enabled and visible until a rule says otherwise.
const std::vector<TMainMenu> &MainMenus()
{
    static const std::vector<TMainMenu> menus = {
        {"mnuFile", "File"},
        {"mnuClients", "Clients"},
        {"mnuWorkflow", "Workflow"},
        {"mnuAdministration", "Administration"},
        {"mnuBilling", "Billing"},
        {"mnuWindow", "Window"},
        {"mnuAppearance", "Appearance"},
        {"mnuHelp", "Help"},
    };
    return menus;
}

// The category, not the menu, is what the bulk rules match on, and the two can differ: the two
// campaign commands sit in "mnuClients" but belong to "Email", so enabling "Clients" leaves them
// alone. A command with an empty menu still takes part in the rules of its category. A new command
// therefore needs its category chosen with the rules in ComputeMainMenuStates in mind.
const std::vector<TMainMenuCommand> &MainMenuCommands()
{
    static const std::vector<TMainMenuCommand> commands = {
        {"aFileNewPDF", "PDF", "mnuFileNew", "File", ""},
        {"aFileNewExcel", "Excel", "mnuFileNew", "File", ""},
        {"aFileNewWord", "Word", "mnuFileNew", "File", ""},
        {"aFileNewText", "Text", "mnuFileNew", "File", ""},
        {"aFileNewImage", "Image", "mnuFileNew", "File", ""},
        {"aFileOpen", "Open file...", "mnuFile", "File", ""},
        {"aFileSelectConnection", "&Select connection...", "mnuFile", "File", "", true},
        {"aFileEditConnections", "&Edit connections...", "mnuFile", "File", ""},
        {"aFileAcceptInvitation", "Accept invitation...", "mnuFile", "File", ""},
        {"aFileConnectionSettings", "Connection settings...", "mnuFile", "File", ""},
        {"aFileUpdateApplication", "&Update application...", "mnuFile", "File", "", true},
        {"actFileInstallOCRLanguages", "Install OCR languages...", "mnuFile", "File", ""},
        {"actShowBackgroundTaskStatus", "Show background task status...", "", "File", ""},
        {"aFileExit", "Exit", "mnuFile", "File", "", true},

        {"aCustomersCreateCustomer", "Add a &new client...", "mnuClients", "Clients", "Ctrl+F3"},
        {"aCustomersViewCustomers", "&Clients...", "mnuClients", "Clients", "F3"},
        {"aCustomersDocuments", "&Documents...", "mnuClients", "Clients", "F4"},
        {"aCustomersReferrals", "&Referrals...", "mnuClients", "Clients", ""},
        {"aCustomersEmailCampaign", "&Email campaign...", "mnuClients", "Email", "", true},
        {"aCustomersMailCampaign", "&Mail campaign...", "mnuClients", "Email", ""},
        {"aCustomersChangeFields", "Change client fields wizard...", "mnuClients", "Clients", "", true},
        {"aCustomersImportFromExcel", "Import clients from Excel...", "mnuClients", "Clients", ""},
        {"aCustomersImportFromQuickBooks", "Import clients from QuickBooks...", "mnuClients", "Clients", ""},
        {"aDocumentsImportFromFolder", "Import documents from folder...", "mnuClients", "Clients", ""},
        {"aDocumentsSyncWizard", "Documents sync wizard...", "mnuClients", "Clients", ""},

        {"aWorkflowDashboard", "Dashboard", "mnuWorkflow", "Workflow", ""},
        {"aWorkflowCreateTask", "Create task...", "mnuWorkflow", "Workflow", "Ctrl+F5", true},
        {"aWorkflowCreateProject", "Create project...", "mnuWorkflow", "Workflow", "Ctrl+F6"},
        {"aWorkflowCreateProblem", "Create problem...", "mnuWorkflow", "Workflow", "Ctrl+F9"},
        {"aWorkflowViewTasks", "View tasks...", "mnuWorkflow", "Workflow", "F5", true},
        {"aWorkflowViewProjects", "View projects...", "mnuWorkflow", "Workflow", "F6"},
        {"aWorkflowViewProblems", "View problems...", "mnuWorkflow", "Workflow", "F9"},
        {"aWorkflowViewProjectsActivity", "View projects activity...", "mnuWorkflow", "Workflow", ""},

        {"actAdminImpersonateUser", "Impersonate user...", "mnuAdministration", "Admin", ""},
        {"actAdminViewUsers", "View users...", "mnuAdministration", "Admin", ""},
        {"actAdminBulkReassignUser", "Bulk reassign user...", "mnuAdministration", "Admin", ""},
        {"actAdminViewUserActivity", "View user activity...", "mnuAdministration", "Admin", ""},
        {"actAdminReportsManager", "Reports Manager...", "mnuAdministration", "Admin", ""},
        {"actAdminOfficeSettings", "Office settings...", "mnuAdministration", "Admin", "", true},
        {"actAdminEditDocumentCategories", "Edit document folders...", "mnuAdministration", "Admin", ""},
        {"actAdminViewProjectTemplates", "View project templates...", "mnuAdministration", "Admin", "", true},
        {"actAdminViewProblemTemplates", "View problem templates...", "mnuAdministration", "Admin", ""},
        {"actAdminViewProblemTriggers", "View problem triggers...", "mnuAdministration", "Admin", ""},
        {"actAdminViewProblemCategories", "View problem categories...", "mnuAdministration", "Admin", ""},
        {"actAdminViewRelationshipTypes", "View relationship types...", "mnuAdministration", "Admin", ""},
        {"actAdminEditCustomFieldTemplates", "Edit custom field templates...", "mnuAdministration", "Admin", "", true},
        {"actAdminEditCheckLists", "Edit check lists...", "mnuAdministration", "Admin", ""},
        {"actAdminToggleAdvancedAdminMode", "Toggle advanced admin mode", "", "Admin", "Ctrl+Alt+A"},

        {"aBillingViewWorkTime", "View user work time...", "mnuBilling", "Billing", ""},
        {"aBillingCreateAccount", "Create a new account...", "mnuBilling", "Billing", "", true},
        {"aBillingCreateInvoice", "Create a new invoice...", "mnuBilling", "Billing", ""},
        {"aBillingReceivePayment", "Receive a new payment...", "mnuBilling", "Billing", ""},
        {"aBillingCreateDeposit", "Create a new deposit...", "mnuBilling", "Billing", ""},
        {"aBillingViewAccounts", "View accounts...", "mnuBilling", "Billing", "", true},
        {"aBillingViewInvoices", "View invoices...", "mnuBilling", "Billing", ""},
        {"aBillingViewPayments", "View payments...", "mnuBilling", "Billing", ""},
        {"aBillingViewDeposits", "View deposits...", "mnuBilling", "Billing", ""},
        {"aBillingViewBillingCategories", "View billing categories...", "mnuBilling", "Billing", ""},
        {"aBillingServicesInvoiceWizard", "Services invoice wizard...", "mnuBilling", "Billing", "", true},
        {"aBillingAddNonClientWorkTime", "Add non-client work time...", "", "Billing", ""},

        {"aWindowCascade", "&Cascade", "mnuWindow", "Window", ""},
        {"aWindowMinimizeAll", "&Minimize All", "mnuWindow", "Window", ""},
        {"aWindowTileHorizontal", "Tile &Horizontally", "mnuWindow", "Window", ""},
        {"aWindowTileVertical", "&Tile Vertically", "mnuWindow", "Window", ""},
        {"aWindowClose", "C&lose", "mnuWindow", "Window", "", true},

        {"aAppearanceClearAllMenuLayouts", "Clear menu statistics and layouts", "mnuAppearance", "Appearance", "",
            true},

        {"actHelpContents", "Help Contents", "mnuHelp", "Help", ""},
        {"actHelpAboutBCV", "About Brindlecove", "mnuHelp", "Help", ""},
        {"actHelpReleaseNotes", "Release Notes", "mnuHelp", "Help", ""},
        {"actHelpBCVHomePage", "Brindlecove Home Page", "mnuHelp", "Help", "", true},
        {"actHelpTermsConditions", "Terms And Conditions", "mnuHelp", "Help", ""},
        {"actHelpUserGuide", "User Guide", "mnuHelp", "Help", ""},
        {"actHelpFeatureRequest", "Feature Request Form", "mnuHelp", "Help", ""},
    };
    return commands;
}

namespace {

// Short-hand for writing rules against a state map that it borrows, so the map must outlive it.
// Enable and EnableList write both flags, while Disable and the two-argument EnableCategory leave
// visibility as earlier rules set it.
class TStates
{
public:
    explicit TStates(QHash<QString, TCommandState> &AStates) : FStates(AStates) { }

    /// Enabled as given; shown as given (default: shown).
    void Enable(const char *AName, bool AEnable, bool AShow = true)
    {
        // Replaces the whole entry, so leaving out AShow makes a previously hidden command visible
        // again. The map creates an entry for an unknown key, so a misspelt name raises no error
        // and the intended command simply keeps its state.
        FStates[QLatin1String(AName)] = {AEnable, AShow};
    }
    void EnableList(std::initializer_list<const char *> ANames, bool AEnable, bool AShow = true)
    {
        for (const char *name : ANames)
            Enable(name, AEnable, AShow);
    }
    // Takes away without giving back: a command hidden by an earlier rule stays hidden, and a
    // visible one stays on show but greyed out.
    void Disable(std::initializer_list<const char *> ANames)
    {
        for (const char *name : ANames)
            FStates[QLatin1String(name)].Enabled = false;
    }
    // Changes the enabled flag alone. It reaches the commands of the category, not the main menu
    // that holds them, which has its own key and needs its own rule.
    void EnableCategory(const char *ACategory, bool AEnable)
    {
        for (const TMainMenuCommand &command : MainMenuCommands())
            if (qstrcmp(command.Category, ACategory) == 0)
                FStates[QLatin1String(command.Name)].Enabled = AEnable;
    }
    // A separate overload with no default for AShow, so the number of arguments decides whether
    // visibility is touched. Giving AShow a default here would make the two-argument calls
    // ambiguous.
    void EnableCategory(const char *ACategory, bool AEnable, bool AShow)
    {
        for (const TMainMenuCommand &command : MainMenuCommands())
            if (qstrcmp(command.Category, ACategory) == 0)
                Enable(command.Name, AEnable, AShow);
    }

private:
    QHash<QString, TCommandState> &FStates;
};

} // namespace

// Runs in four stages: defaults for every name, the rules for the connected or unconnected case,
// the schema version limits, and finally the sync wizard. Broad category rules come before the
// narrower ones that correct them, so moving a block can silently grant or remove a command.
QHash<QString, TCommandState> ComputeMainMenuStates(const TMainMenuRights &ARights)
{
    QHash<QString, TCommandState> states;
    // Default entries are enabled and visible. What no rule mentions, such as "aFileExit" or the
    // Window and Help commands, therefore stays available with or without a connection.
    for (const TMainMenu &menu : MainMenus())
        states.insert(QLatin1String(menu.Name), {});
    // The submenu is not in MainMenus, so it has to be entered by hand to appear in the result.
    states.insert(QStringLiteral("mnuFileNew"), {});
    for (const TMainMenuCommand &command : MainMenuCommands())
        states.insert(QLatin1String(command.Name), {});
    TStates s(states);
    const int v = ARights.SchemaVersion;

    // Without a connection, commands that need one are disabled but remain visible. The main menus
    // themselves are left enabled, and File commands such as selecting or editing connections stay
    // usable so that the user can connect.
    if (!ARights.Connected) {
        s.Disable({"aFileConnectionSettings", "aAppearanceClearAllMenuLayouts", "mnuFileNew", "aFileOpen"});
        // "Email" is listed here but not in the connected branch, where the manager right alone
        // decides about the campaign commands.
        for (const char *category : {"Workflow", "Admin", "Clients", "Email", "Billing"})
            s.EnableCategory(category, false);
        for (const char *name : {"aFileNewPDF", "aFileNewExcel", "aFileNewWord", "aFileNewText", "aFileNewImage"})
            s.Disable({name});
    } else {
        s.EnableList({"aFileConnectionSettings", "aAppearanceClearAllMenuLayouts", "mnuFileNew", "aFileOpen"}, true);
        // A generous starting point: all four categories are switched on first, and the role and
        // version rules below then narrow them.
        for (const char *category : {"Workflow", "Admin", "Clients", "Billing"})
            s.EnableCategory(category, true);

        // Corrects the blanket enabling of "Admin" for users who are not administrators. The
        // category's commands missing from this list, such as "actAdminViewUsers" and
        // "actAdminOfficeSettings", keep the enabled state just given to them.
        s.EnableList({"actAdminImpersonateUser", "actAdminViewUserActivity", "actAdminViewProjectTemplates",
                         "actAdminEditDocumentCategories", "actAdminViewProblemCategories",
                         "actAdminViewProblemTemplates", "actAdminViewProblemTriggers", "actAdminReportsManager",
                         "actAdminEditCustomFieldTemplates", "actAdminViewRelationshipTypes"},
            ARights.Administrator);
        // Kept out of the list above because a manager who is not an administrator may use it too.
        s.Enable("actAdminBulkReassignUser", ARights.Administrator || ARights.Manager);
        // Schema version 1003 is the first to pass. Unlike the version limits further down,
        // failing this test also hides the command.
        const bool checkLists = ARights.Administrator && v > 1002;
        s.Enable("actAdminEditCheckLists", checkLists, checkLists);

        // Either right is enough to show the Billing menu; with neither, the menu and its commands
        // are both disabled and hidden.
        const bool billingGroup = ARights.Billing || ARights.WorkTime;
        s.Enable("mnuBilling", billingGroup, billingGroup);
        s.EnableCategory("Billing", billingGroup, billingGroup);
        s.EnableList({"aBillingViewWorkTime", "aBillingViewDeposits", "aBillingAddNonClientWorkTime"}, billingGroup,
            billingGroup);

        // Must follow the group rule, because it takes these commands back from users who have the
        // work time right alone. Such a user, with WorkTime true and Billing false, ends up with
        // "aBillingViewWorkTime" and "aBillingAddNonClientWorkTime". "aBillingViewDeposits"
        // appears in both lists, and this later one decides.
        s.EnableList(
            {"aBillingViewAccounts", "aBillingCreateAccount", "aBillingCreateInvoice", "aBillingReceivePayment",
                "aBillingViewPayments", "aBillingViewInvoices", "aBillingServicesInvoiceWizard",
                "aBillingViewBillingCategories", "aBillingCreateDeposit", "aBillingViewDeposits"},
            ARights.Billing, ARights.Billing);
        // Version limits can only take away, so they run after the rights have been applied. At
        // version 185 a billing user can view billing categories, while the two deposit commands
        // are visible but disabled until version 188.
        if (v < 182)
            s.Disable({"aBillingViewBillingCategories"});
        if (v < 188)
            s.Disable({"aBillingCreateDeposit", "aBillingViewDeposits"});

        // The campaign commands form the "Email" category, which the connected branch has not set
        // so far, so without this line they would keep their enabled default for everyone.
        s.EnableList({"aCustomersEmailCampaign", "aCustomersMailCampaign"}, ARights.Manager);
        // The two import commands were enabled along with "Clients"; here each is cut back to its
        // own permission. The version limits below can still disable them for a user who has it.
        s.Enable("aCustomersImportFromExcel", ARights.ImportClientsFromExcel);
        s.Enable("aCustomersImportFromQuickBooks", ARights.ImportClientsFromQuickBooks);

        // Has to come after the role rules, since it overrides what they granted. In "Workflow"
        // just the four commands named here are lost, so the dashboard and the lists of tasks,
        // projects and problems stay enabled.
        if (!ARights.NonOutsourcer) {
            s.Disable({"aWorkflowCreateTask", "aWorkflowCreateProject", "aWorkflowCreateProblem",
                "aWorkflowViewProjectsActivity"});
            // The main menus stay visible, even "Billing" when the billing rules hid it.
            s.EnableList({"mnuAdministration", "mnuClients", "mnuBilling"}, false, true);
            // The two-argument form keeps visibility, so billing commands hidden for lack of
            // rights remain hidden although their menu is shown.
            for (const char *category : {"Clients", "Admin", "Billing"})
                s.EnableCategory(category, false);
        }

        // Each limit names the first version that allows its commands. At version 60, for example,
        // the import commands are left as the rights set them, while the services invoice wizard
        // (61), clearing menu layouts (90) and the work time view (98) are disabled.
        if (v < 57)
            s.Disable({"aDocumentsImportFromFolder", "aCustomersImportFromExcel"});
        if (v < 59)
            s.Disable({"aCustomersImportFromQuickBooks"});
        if (v < 61)
            s.Disable({"aBillingServicesInvoiceWizard"});
        if (v < 90)
            s.Disable({"aAppearanceClearAllMenuLayouts"});
        if (v < 98)
            s.Disable({"aBillingViewWorkTime"});
    }

    // Stands outside both branches and comes last, so it alone settles both flags of this command,
    // replacing whatever the "Clients" rules gave it. All three conditions must hold, otherwise
    // the command is hidden as well as disabled.
    const bool syncWizard = ARights.AdvancedAdminMenu && ARights.Connected && ARights.Administrator;
    s.Enable("aDocumentsSyncWizard", syncWizard, syncWizard);
    return states;
}

// Returns the one shared table by mutable reference: subsystems write their entries through it and
// the main window reads the same object. The table is created on the first call, so filling it
// does not depend on the order in which static objects are initialised.
TMainWindowOpenHooks &MainWindowOpenHooks()
{
    static TMainWindowOpenHooks hooks;
    return hooks;
}

// The result points to a string literal, so it stays valid and must not be freed. AName has to be
// a non-null, zero-terminated string, because the lookup measures its length.
const char *MainMenuIconName(const char *AName)
{
    // The keys are string views, so names compare by their text and not by pointer address, and a
    // lookup allocates no string. The views refer to literals, which live as long as the program.
    // Besides menus and commands the table covers other bar items, such as "siConnectTo" and the
    // appearance options.
    static const std::unordered_map<std::string_view, const char *> icons = {
        {"mnuFile", "document-multiple"},
        {"mnuFileNew", "document-new"},
        {"mnuClients", "system-users"},
        {"mnuWorkflow", "view-task"},
        {"mnuAdministration", "preferences-system"},
        {"mnuBilling", "taxes-finances"},
        {"mnuWindow", "window-duplicate"},
        {"mnuAppearance", "preferences-desktop-theme"},
        {"mnuHelp", "help-contents"},
        {"siConnectTo", "network-connect"},
        {"barsiAppearanceDPI", "zoom-fit-best"},
        {"mnuLookAndFeel", "preferences-desktop-color"},
        {"aFileNewPDF", "application-pdf"},
        {"aFileNewExcel", "x-office-spreadsheet"},
        {"aFileNewWord", "x-office-document"},
        {"aFileNewText", "text-plain"},
        {"aFileNewImage", "image-x-generic"},
        {"aFileOpen", "document-open"},
        {"aFileSelectConnection", "network-server"},
        {"aFileEditConnections", "network-server-database"},
        {"aFileAcceptInvitation", "mail-invitation"},
        {"aFileConnectionSettings", "configure"},
        {"aFileUpdateApplication", "system-software-update"},
        {"actFileInstallOCRLanguages", "preferences-desktop-locale"},
        {"actShowBackgroundTaskStatus", "view-process-all"},
        {"aFileExit", "application-exit"},
        {"aCustomersCreateCustomer", "contact-new"},
        {"aCustomersViewCustomers", "system-users"},
        {"aCustomersDocuments", "folder-documents"},
        {"aCustomersReferrals", "user-group-new"},
        {"aCustomersEmailCampaign", "mail-message-new"},
        {"aCustomersMailCampaign", "mail-send"},
        {"aCustomersChangeFields", "tools-wizard"},
        {"aCustomersImportFromExcel", "document-import"},
        {"aCustomersImportFromQuickBooks", "document-import"},
        {"aDocumentsImportFromFolder", "folder-open"},
        {"aDocumentsSyncWizard", "folder-sync"},
        {"aWorkflowDashboard", "dashboard-show"},
        {"aWorkflowCreateTask", "view-task-add"},
        {"aWorkflowCreateProject", "project-development-new-template"},
        {"aWorkflowCreateProblem", "dialog-warning"},
        {"aWorkflowViewTasks", "view-task"},
        {"aWorkflowViewProjects", "view-list-tree"},
        {"aWorkflowViewProblems", "data-warning"},
        {"aWorkflowViewProjectsActivity", "view-statistics"},
        {"actAdminImpersonateUser", "user-identity"},
        {"actAdminViewUsers", "system-users"},
        {"actAdminBulkReassignUser", "user-properties"},
        {"actAdminViewUserActivity", "view-history"},
        {"actAdminReportsManager", "office-report"},
        {"actAdminOfficeSettings", "preferences-system"},
        {"actAdminEditDocumentCategories", "folder-open"},
        {"actAdminViewProjectTemplates", "view-list-details"},
        {"actAdminViewProblemTemplates", "view-list-details"},
        {"actAdminViewProblemTriggers", "view-filter"},
        {"actAdminViewProblemCategories", "view-financial-category"},
        {"actAdminViewRelationshipTypes", "view-list-icons"},
        {"actAdminEditCustomFieldTemplates", "document-properties"},
        {"actAdminEditCheckLists", "checkmark"},
        {"actAdminToggleAdvancedAdminMode", "games-config-custom"},
        {"aBillingViewWorkTime", "view-time-schedule"},
        {"aBillingCreateAccount", "view-financial-account-add"},
        {"aBillingCreateInvoice", "document-new"},
        {"aBillingReceivePayment", "wallet-open"},
        {"aBillingCreateDeposit", "view-bank"},
        {"aBillingViewAccounts", "view-financial-account-checking"},
        {"aBillingViewInvoices", "view-financial-list"},
        {"aBillingViewPayments", "view-financial-budget"},
        {"aBillingViewDeposits", "view-bank"},
        {"aBillingViewBillingCategories", "view-financial-category"},
        {"aBillingServicesInvoiceWizard", "tools-wizard"},
        {"aBillingAddNonClientWorkTime", "chronometer"},
        {"aWindowCascade", "window-duplicate"},
        {"aWindowMinimizeAll", "window-minimize"},
        {"aWindowTileHorizontal", "view-split-top-bottom"},
        {"aWindowTileVertical", "view-split-left-right"},
        {"aWindowClose", "window-close"},
        {"aAppearanceClearAllMenuLayouts", "edit-clear-history"},
        {"actHelpContents", "help-contents"},
        {"actHelpAboutBCV", "help-about"},
        {"actHelpReleaseNotes", "view-calendar-whatsnext"},
        {"actHelpBCVHomePage", "go-home"},
        {"actHelpTermsConditions", "license"},
        {"actHelpUserGuide", "documentation"},
        {"actHelpFeatureRequest", "help-feedback"},
        {"actTabbedView", "tab-new"},
        {"actRecentMenusFirst", "view-sort"},
        {"actMaximizeWindows", "window-maximize"},
        {"actConfirmOnExit", "dialog-ok"},
        {"actLaunchDashboard", "dashboard-show"},
        {"actAutosaveLayout", "document-save"},
        {"actScaleIcons", "zoom-in"},
    };
    // A name without an icon gives an empty string, not a null pointer, so callers can use the
    // result directly.
    const auto found = icons.find(AName);
    return found == icons.end() ? "" : found->second;
}

} // namespace bcv
