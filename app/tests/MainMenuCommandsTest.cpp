// The rules that enable and show the main window's commands, as a table of users and databases.
#include "app/MainMenuCommands.h"
#include "testsupport/PrintQt.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// The base of the rows for connected users: somebody who is not an outsourcer, with no role and no
// administration mode switched on here. Each row then changes only the rights it is about.
TMainMenuRights Connected(int AVersion)
{
    TMainMenuRights rights;
    rights.Connected = true;
    rights.NonOutsourcer = true;
    rights.SchemaVersion = AVersion;
    return rights;
}

/// "E" enabled and shown, "D" shown but disabled, "H" hidden.
char Look(const TCommandState &AState)
{
    // Visible is tested first, so a command that is enabled but not visible counts as hidden.
    return !AState.Visible ? 'H' : AState.Enabled ? 'E' : 'D';
}

// Expected lists only the commands that matter for the row; the others are not checked. Name goes
// into the failure message.
struct TCase {
    const char *Name;
    TMainMenuRights Rights;
    std::vector<std::pair<const char *, char>> Expected;
};

} // namespace

TEST(MainMenuCommandsTest, CommandStatesFollowConnectionRolesSchemaAndAdminMode)
{
    TMainMenuRights unconnected;
    // Administration mode is on without a connection, to show that it does not reveal the sync
    // wizard by itself.
    unconnected.AdvancedAdminMenu = true;

    TMainMenuRights billing181 = Connected(181);
    billing181.Billing = true;

    TMainMenuRights workTime = Connected(205);
    workTime.WorkTime = true;

    TMainMenuRights outsourcer = Connected(205);
    outsourcer.NonOutsourcer = false;

    TMainMenuRights admin1002 = Connected(1002);
    admin1002.Administrator = true;
    // Only the schema version differs from the row before, so "actAdminEditCheckLists" going from
    // hidden to enabled fixes the limit at 1003.
    TMainMenuRights admin1003 = admin1002;
    admin1003.SchemaVersion = 1003;

    TMainMenuRights adminAdvanced = Connected(205);
    adminAdvanced.Administrator = true;
    adminAdvanced.AdvancedAdminMenu = true;
    // The counterpart of adminAdvanced without the role: the sync wizard needs both the role and
    // the mode.
    TMainMenuRights userAdvanced = Connected(205);
    userAdvanced.AdvancedAdminMenu = true;

    TMainMenuRights old = Connected(56);
    // The rights are switched on so that it is the schema, not a missing right, that disables the
    // commands in this row.
    old.Billing = true;
    old.WorkTime = true;
    old.ImportClientsFromExcel = true;
    old.ImportClientsFromQuickBooks = true;

    const TCase cases[] = {
        {"unconnected", unconnected,
            {{"aFileConnectionSettings", 'D'}, {"aFileOpen", 'D'}, {"mnuFileNew", 'D'},
                {"aAppearanceClearAllMenuLayouts", 'D'}, {"aCustomersViewCustomers", 'D'},
                {"aCustomersEmailCampaign", 'D'}, {"aWorkflowViewTasks", 'D'}, {"actAdminViewUsers", 'D'},
                {"aBillingViewInvoices", 'D'}, {"aFileSelectConnection", 'E'}, {"aDocumentsSyncWizard", 'H'}}},
        {"billing user at 181", billing181,
            {{"aBillingViewBillingCategories", 'D'}, {"aBillingViewInvoices", 'E'}, {"aBillingCreateDeposit", 'D'},
                {"aBillingViewWorkTime", 'E'}, {"mnuBilling", 'E'}, {"actAdminViewUserActivity", 'D'},
                {"aCustomersEmailCampaign", 'D'}}},
        // The work-time group shows the Billing menu with work time and without the invoice commands;
        // "View deposits..." follows the billing role, which comes last.
        {"work-time user", workTime,
            {{"mnuBilling", 'E'}, {"aBillingViewWorkTime", 'E'}, {"aBillingAddNonClientWorkTime", 'E'},
                {"aBillingViewDeposits", 'H'}, {"aBillingViewInvoices", 'H'}, {"aBillingCreateInvoice", 'H'},
                {"aBillingViewAccounts", 'H'}}},
        {"outsourcer", outsourcer,
            {{"mnuAdministration", 'D'}, {"mnuClients", 'D'}, {"mnuBilling", 'D'}, {"aWorkflowCreateTask", 'D'},
                {"aWorkflowViewProjectsActivity", 'D'}, {"aWorkflowViewTasks", 'E'}, {"aCustomersViewCustomers", 'D'},
                {"actAdminViewUsers", 'D'}}},
        {"administrator at 1002", admin1002,
            {{"actAdminEditCheckLists", 'H'}, {"actAdminViewUserActivity", 'E'}, {"actAdminBulkReassignUser", 'E'}}},
        {"administrator at 1003", admin1003, {{"actAdminEditCheckLists", 'E'}}},
        {"administrator in advanced mode", adminAdvanced, {{"aDocumentsSyncWizard", 'E'}}},
        {"user in advanced mode", userAdvanced,
            {{"aDocumentsSyncWizard", 'H'}, {"actAdminImpersonateUser", 'D'}, {"actAdminBulkReassignUser", 'D'}}},
        {"schema 56", old,
            {{"aDocumentsImportFromFolder", 'D'}, {"aCustomersImportFromExcel", 'D'},
                {"aCustomersImportFromQuickBooks", 'D'}, {"aBillingServicesInvoiceWizard", 'D'},
                {"aAppearanceClearAllMenuLayouts", 'D'}, {"aBillingViewWorkTime", 'D'},
                {"aBillingViewBillingCategories", 'D'}}},
    };
    for (const TCase &c : cases) {
        const QHash<QString, TCommandState> states = ComputeMainMenuStates(c.Rights);
        for (const auto &[name, look] : c.Expected) {
            // QHash::value gives a default state for an unknown name, so a misspelt command would
            // be compared instead of reported; hence the check first.
            ASSERT_TRUE(states.contains(QLatin1String(name))) << name;
            EXPECT_EQ(Look(states.value(QLatin1String(name))), look) << c.Name << ": " << name;
        }
    }
}

TEST(MainMenuCommandsTest, TheRulesNameOnlyExistingCommandsAndMenus)
{
    // "mnuFileNew" is put in by hand. The loop over the commands would report it as a duplicate if
    // the command table held it too.
    QSet<QString> known = {QStringLiteral("mnuFileNew")};
    for (const TMainMenu &menu : MainMenus())
        known.insert(QLatin1String(menu.Name));
    for (const TMainMenuCommand &command : MainMenuCommands()) {
        EXPECT_FALSE(known.contains(QLatin1String(command.Name))) << "twice: " << command.Name;
        known.insert(QLatin1String(command.Name));
    }
    TMainMenuRights outsourcer = Connected(10);
    outsourcer.NonOutsourcer = false;
    // Three sets of rights are run through the rules: unconnected, connected at schema 10, and an
    // outsourcer at the same schema.
    for (const TMainMenuRights &rights : {TMainMenuRights(), Connected(10), outsourcer}) {
        const QHash<QString, TCommandState> states = ComputeMainMenuStates(rights);
        for (auto it = states.cbegin(); it != states.cend(); ++it)
            EXPECT_TRUE(known.contains(it.key())) << "unknown command in the rules: " << it.key().toStdString();
        // Once each key has been found in known, equal sizes mean the two sets are the same and no
        // command is left without a state.
        EXPECT_EQ(states.size(), known.size());
    }
}

TEST(MainMenuCommandsTest, EveryMenuAndCommandHasAnIconOfTheTheme)
{
    std::vector<const char *> names = {"mnuFileNew"};
    for (const TMainMenu &menu : MainMenus())
        names.push_back(menu.Name);
    for (const TMainMenuCommand &command : MainMenuCommands())
        names.push_back(command.Name);
    QSet<QString> themeIcons;
    // The icon names come from the installed Breeze theme; without that folder the set is empty
    // and the test fails. Subfolders are searched too, and completeBaseName drops only the last
    // suffix, so "document-open.svg" becomes "document-open".
    for (QDirIterator it(QStringLiteral("/usr/share/icons/breeze"), {QStringLiteral("*.svg")}, QDir::Files,
             QDirIterator::Subdirectories);
         it.hasNext();)
        themeIcons.insert(QFileInfo(it.next()).completeBaseName());
    for (const char *name : names) {
        const QString icon = QLatin1String(MainMenuIconName(name));
        EXPECT_FALSE(icon.isEmpty()) << "no icon: " << name;
        EXPECT_TRUE(themeIcons.contains(icon)) << "not in the theme: " << icon.toStdString();
    }
}
