/*
 * Checks the manager that prepares file and folder dialogs and remembers the folder chosen for
 * each kind of location. No dialog opens: a hook keeps a copy of each file dialog in Seen and
 * replies with the files in Answer, and a second hook does the same job for folders. The manager
 * is a single shared instance, so the fixture resets its locations before and after a test and
 * puts the hook back. Registry data goes into a scratch folder.
 */
#include "gui/VdcPathDialogManager.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// A private registry, folders to choose, and hooks that answer the dialogs.
class PathDialogManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Scratch.isValid());
        // Redirected before a test saves or loads locations, so that they never touch the user's
        // own settings.
        TRegistry::SetStorageFolder(Scratch.filePath(QStringLiteral("registry")));
        QDir(Scratch.path()).mkpath(QStringLiteral("Exports/Sub"));
        Exports = Scratch.filePath(QStringLiteral("Exports"));
        Manager.ResetLocations();
        PreviousHook = TVdcFileDialog::SetHook([this](TVdcFileDialog &ADialog) {
            // A copy is needed because it holds the dialog as it was on opening. The lines below
            // overwrite its file names, and the manager restores its settings after the call.
            Seen.push_back(ADialog);
            // An empty Answer stands for a user who cancels.
            if (Answer.isEmpty())
                return false;
            ADialog.Files = Answer;
            ADialog.FileName = Answer.first();
            return true;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be replaced before the fixture is destroyed.
        TVdcFileDialog::SetHook(PreviousHook);
        TVdcPathDialogManager::SetFolderHook(nullptr);
        Manager.ResetLocations();
    }

    QTemporaryDir Scratch;
    QString Exports;
    // The one instance used by all tests here: a dialog setting changed through it lasts until it
    // is set back.
    TVdcPathDialogManager &Manager = TVdcPathDialogManager::Instance();
    TVdcFileDialog::THook PreviousHook;
    std::vector<TVdcFileDialog> Seen;
    QStringList Answer;
};

} // namespace

TEST_F(PathDialogManagerTest, AProposedExtensionSelectsItsFilterForThisCallOnly)
{
    TVdcFileDialog &dialog = Manager.SaveDialog(dtSaveExportXLS);
    // A known extension is matched without regard to case, selects its one-based filter entry and
    // leaves the name: "Report.xls" opens as "Report" with entry 2. An unknown one such as ".pdf"
    // stays part of the name, and the dialog keeps its own entry and default extension.
    const struct {
        const char *Proposed;
        int FilterIndex;
        const char *DefaultExt;
        const char *FileName;
    } cases[] = {
        {"Report.XLSX", 1, "xlsx", "Report"},
        {"Report.xls", 2, "xls", "Report"},
        {"Report", 1, "xlsx", "Report"},
        {"Report.pdf", 1, "xlsx", "Report.pdf"},
    };
    for (const auto &c : cases) {
        Seen.clear();
        // Answer is empty, so the dialog counts as cancelled and the result is empty. The settings
        // must be restored in this case too.
        EXPECT_TRUE(Manager.ExecuteSaveDialog(dtSaveExportXLS, QString::fromUtf8(c.Proposed)).isEmpty());
        ASSERT_EQ(Seen.size(), 1u);
        EXPECT_EQ(Seen[0].FilterIndex, c.FilterIndex) << c.Proposed;
        EXPECT_EQ(Seen[0].DefaultExt, QString::fromUtf8(c.DefaultExt)) << c.Proposed;
        EXPECT_EQ(Seen[0].FileName, QString::fromUtf8(c.FileName)) << c.Proposed;
        EXPECT_EQ(dialog.FilterIndex, 1) << "restored after " << c.Proposed;
        EXPECT_EQ(dialog.DefaultExt, QStringLiteral("xlsx"));
    }

    dialog.FilterIndex = 2;
    Manager.ExecuteSaveDialog(dtSaveExportXLS, QStringLiteral("Report"));
    EXPECT_EQ(Seen.back().FilterIndex, 2) << "a name without extension leaves the index as it was";
    // Put back by hand, because this change was made to the shared dialog itself and not for one
    // call.
    dialog.FilterIndex = 1;
}

TEST_F(PathDialogManagerTest, ChoosingAnotherFolderIsRememberedButNotTheSameOneInOtherCase)
{
    TVdcPathDialogManager::TLocationRecord &location = Manager.Location(dtLocExport);
    location.Path = Exports;
    // The folder differs from the remembered one only in case, so it counts as the same: the old
    // spelling stays and nothing is marked for saving. The returned file name keeps the case that
    // was chosen.
    Answer = {Exports.toUpper() + QStringLiteral("/a.xlsx")};
    EXPECT_EQ(Manager.ExecuteSaveDialog(dtSaveExportXLS, QStringLiteral("a.xlsx")), Answer.first());
    EXPECT_EQ(Seen.back().InitialDir, Exports);
    EXPECT_FALSE(location.Modified);
    EXPECT_EQ(location.Path, Exports);

    // The remembered folder is the chosen file without its name, here Exports/Sub.
    Answer = {Exports + QStringLiteral("/Sub/a.xlsx")};
    Manager.ExecuteSaveDialog(dtSaveExportXLS, QStringLiteral("a"));
    EXPECT_TRUE(location.Modified);
    EXPECT_EQ(location.Path, Exports + QStringLiteral("/Sub"));

    // A folder given by the caller goes before the remembered one, which is Exports/Sub by now.
    Manager.ExecuteSaveDialog(dtSaveExportXLS, QStringLiteral("a"), Exports + QStringLiteral("/"));
    EXPECT_EQ(Seen.back().InitialDir, Exports) << "a given folder without its trailing delimiter";
}

TEST_F(PathDialogManagerTest, CustomDialogsTakeTheirTextsAndMultiSelectIsForOneCall)
{
    Answer = {Exports + QStringLiteral("/list.csv")};
    // With the texts left empty, the title falls back to a standard one and the rest comes from
    // the proposed name: "list.CSV" gives the filter "*.csv|*.csv", the default extension "csv"
    // and the name "list".
    Manager.ExecuteCustomSaveDialog(dtLocExport, QStringLiteral("list.CSV"), QString(), QString(), QString());
    EXPECT_EQ(Seen.back().Title, QStringLiteral("Save to file"));
    EXPECT_EQ(Seen.back().Filter, QStringLiteral("*.csv|*.csv"));
    EXPECT_EQ(Seen.back().DefaultExt, QStringLiteral("csv"));
    EXPECT_EQ(Seen.back().FilterIndex, 1);
    EXPECT_EQ(Seen.back().FileName, QStringLiteral("list"));

    // The name has no extension to build a filter from, so there is no entry to select and the
    // index is 0.
    Manager.ExecuteCustomOpenDialog(dtLocExport, QStringLiteral("x"), QStringLiteral("Pick"), QString(), QString());
    EXPECT_EQ(Seen.back().FilterIndex, 0) << "no filter";
    EXPECT_EQ(Seen.back().Title, QStringLiteral("Pick"));

    Answer = {Exports + QStringLiteral("/a.txt"), Exports + QStringLiteral("/b.tar.gz")};
    QStringList names;
    // The callback runs for each chosen file, and one true answer is enough: "a.txt" gives false,
    // "b.tar.gz" gives true. The bare name loses only its last extension, hence "b.tar".
    const bool any = Manager.ExecuteMultiSelectOpenDialogWithCallback(
        dtLocExport, QStringLiteral("Attach"), [&](const QString &AFull, const QString &ABare) {
            names << ABare;
            return AFull.endsWith(QStringLiteral(".gz"));
        });
    EXPECT_TRUE(Seen.back().AllowMultiSelect);
    EXPECT_TRUE(any);
    EXPECT_EQ(names, QStringList({"a", "b.tar"}));
    EXPECT_FALSE(Manager.OpenDialog(dtOpenCustom).AllowMultiSelect) << "switched off for later calls";
}

TEST_F(PathDialogManagerTest, SelectFolderReturnsTheChoiceWithATrailingDelimiter)
{
    // The caption belongs to the kind of location. The same choice is handed back with its
    // trailing delimiter but remembered without it.
    TVdcPathDialogManager::SetFolderHook([&](QString &APath, const QString &ACaption) {
        EXPECT_EQ(ACaption, QStringLiteral("Please select a folder to save your invoices:"));
        APath = Exports + QStringLiteral("/Sub/");
        return true;
    });
    QString path;
    ASSERT_TRUE(Manager.SelectFolder(dtLocInvoices, path));
    EXPECT_EQ(path, Exports + QStringLiteral("/Sub/"));
    EXPECT_EQ(Manager.Location(dtLocInvoices).Path, Exports + QStringLiteral("/Sub"));
    EXPECT_TRUE(Manager.Location(dtLocInvoices).Modified);

    // A false answer means cancelled, and SelectFolder passes it on.
    TVdcPathDialogManager::SetFolderHook([](QString &, const QString &) { return false; });
    EXPECT_FALSE(Manager.SelectFolder(dtLocInvoices, path));
}

TEST_F(PathDialogManagerTest, RememberedFoldersLiveUnderTheConnectionsRegistryKey)
{
    const QString connection = QStringLiteral("Software\\Brindlecove\\Office");
    // The trailing delimiter is there on purpose, since the value read back from the registry has
    // to come without it.
    Manager.Location(dtLocInvoices) = {Exports + QStringLiteral("/"), true};
    // This folder was never created. It is marked as modified like the other one, but loading
    // falls back to the default path.
    Manager.Location(dtLocPictures) = {Scratch.filePath(QStringLiteral("gone")), true};
    Manager.SaveDialogLocations(connection);
    EXPECT_FALSE(Manager.Location(dtLocInvoices).Modified);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(connection + QStringLiteral("\\FileDialogs\\Invoices")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Path")), Exports);
    EXPECT_FALSE(TRegistry().KeyExists(connection + QStringLiteral("\\FileDialogs\\Export"))) << "not modified";

    // Clears the remembered paths so that the values checked below can only come from the
    // registry.
    Manager.ResetLocations();
    // A connection key ending in a backslash must lead to the same place as the one used for
    // saving.
    Manager.LoadDialogLocations(connection + QStringLiteral("\\"));
    EXPECT_EQ(Manager.Location(dtLocInvoices).Path, Exports);
    EXPECT_FALSE(Manager.Location(dtLocInvoices).Modified);
    EXPECT_EQ(Manager.Location(dtLocPictures).Path, TVdcPathDialogManager::DefaultLocationPath(dtLocPictures))
        << "a folder that no longer exists is ignored";
}

TEST(PathDialogFilterTest, FilterIndexFindsTheEntryOfAnExtension)
{
    // The filters come from the real dialog settings, so changing the order of their entries
    // changes the expected indexes.
    const QString pictures = TVdcPathDialogManager::OpenDialogSettings(dtOpenPictureFile).Filter;
    const QString excel = TVdcPathDialogManager::SaveDialogSettings(dtSaveExportXLS).Filter;
    // Indexes start at 1, and 0 means not found or no filter. The extension may come with its dot
    // and in another case than the filter. It must match a whole pattern: "xls" finds entry 2, not
    // the "xlsx" entry before it.
    const struct {
        QString Filter;
        const char *Extension;
        int Index;
    } cases[] = {
        {excel, "xlsx", 1},
        {excel, ".xls", 2},
        {excel, "pdf", 0},
        {pictures, "jpeg", 1},
        {QString(), "txt", 0},
        {QStringLiteral("Text|*.TXT"), "txt", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TVdcPathDialogManager::GetFilterIndex(c.Filter, QString::fromUtf8(c.Extension)), c.Index)
            << c.Extension;
}
