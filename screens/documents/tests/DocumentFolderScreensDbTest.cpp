// The folder editing window offscreen on the real server, through its own commands: add (with a name
// clash asked again), rename, duplicate with replacement, hide with the contents moved, unhide with its
// parents, drag-move, merge and delete; a second workstation's folder tree follows after a poll.
#include "screens/documents/DocumentScreensRegistration.h"
#include "screens/documents/FormDuplicateDocumentFolder.h"
#include "screens/documents/FormEditDocumentFolders.h"
#include "screens/documents/FormSelectDocumentFolder.h"
#include "screens/documents/FrameDocumentFolders.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/inputs/FormInputBox.h"
#include "gui/session/GuiFoundation.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Drives the folder editing window and the folder frame against a database, using scripted answers
// in place of a user. Hooks on the message box and the input box record what each dialog shows and
// reply from queues that a test fills just before it triggers a command, while a timer serves the
// folder picker. Folders and documents are seeded first, then the window's own actions run, and
// the outcome is read back from the tree, the folder records or plain SQL. Each recorded question
// has to be taken off its queue before the next one is checked, so an unexpected dialog shows up
// as a mismatch.
class DocumentFolderScreens : public DocumentsDatabase
{
protected:
    void SetUp() override
    {
        DocumentsDatabase::SetUp();
        // A fatal failure or skip inside the base SetUp only returns from that function, so it has
        // to be tested here before FA is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterGuiFoundation();
        InstallDocumentScreensContext({FA, [this] { return Session(); }});
        // The question is recorded before the button is pressed. With no scripted answer left,
        // button 3 is pressed, which is how plain notices such as the name clash are dismissed
        // without an entry in FAnswers.
        FPreviousBox = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            FQuestions << ADialog.QuestionLabel()->text();
            const int button = FAnswers.isEmpty() ? 3 : FAnswers.takeFirst();
            ADialog.PressButton(button);
        });
        FPreviousInput = TdlgInputBox::SetHook([this](TdlgInputBox &ADialog) {
            // Cancelling once the names run out ends a command that keeps asking. With a single
            // clashing name queued, for instance, the second prompt would be cancelled instead of
            // waiting for input.
            if (FNames.isEmpty()) {
                ADialog.CancelButton()->click();
                return;
            }
            // The proposed text is saved before it is overwritten, so a test can check what the
            // window offered as well as what was typed.
            FProposed << ADialog.ValueEdit()->text();
            ADialog.ValueEdit()->setText(FNames.takeFirst());
            ADialog.OkButton()->click();
        });
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so the earlier ones go back before it is destroyed. The
        // screens context holds FA and a callback into the fixture, and is emptied before the base
        // class tears down.
        TdlgMessageBox::SetHook(FPreviousBox);
        TdlgInputBox::SetHook(FPreviousInput);
        InstallDocumentScreensContext({});
        DocumentsDatabase::TearDown();
    }

    // Creates a folder through FA's folder table rather than by SQL. A parent of 0 puts it at the
    // top level.
    qint64 NewFolder(const QString &AName, qint64 AParent)
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(AName);
        folder.SetParentID(AParent);
        folder.NotifyDBC_Insert(this);
        // The ID is read only after the insert has been notified, as callers use it as the parent
        // of further folders and in SQL.
        return folder.GetCategoryID();
    }
    // Adds a document straight into the folder itself: DOC_SUBCATEGORY is left out, so it belongs
    // to no named sub-folder.
    void NewDoc(qint64 AFolder)
    {
        Exec(QStringLiteral(
            "INSERT INTO TT_DOCS (DOC_TITLE, CATEGORY_ID, DOC_DELETED, DOC_TIMESTAMP) VALUES ('d', %1, 0, NOW())")
                 .arg(AFolder));
    }
    // Counts the folder's own documents that are not marked deleted, without those of child
    // folders. It reads the table directly, so pending writes must be finished first, hence the
    // WaitForWrites calls before it.
    int DocsIn(qint64 AFolder) const
    {
        return QueryColumn(
            QStringLiteral("SELECT COUNT(*) FROM TT_DOCS WHERE CATEGORY_ID=%1 AND DOC_DELETED=0").arg(AFolder))
            .value(0)
            .toInt();
    }
    /// Every node of the tree as its text path, in display order.
    static QStringList Paths(QTreeWidget *ATree)
    {
        QStringList paths;
        // The iterator has no filter and goes depth first, so collapsed branches are included and
        // a parent comes right before its children. Comparing whole lists therefore checks order
        // as well as content.
        for (QTreeWidgetItemIterator it(ATree); *it; ++it)
            paths << TViewCategoriesManager::GetTreeNodeTextPath(*it);
        return paths;
    }
    static void Select(TfrmEditDocumentCategories &AWindow, const QString &APath)
    {
        // A failed assertion leaves only this helper, and the test goes on with the old selection.
        // A wrong path can thus cause further failures after the first.
        QTreeWidgetItem *node = TViewCategoriesManager::FindTreeNodeByTextPath(AWindow.Folders()->Tree(), APath);
        ASSERT_NE(node, nullptr) << APath.toStdString();
        AWindow.Folders()->Tree()->setCurrentItem(node);
    }
    /// Picks APath in the next folder picker and selects it.
    static void OnPicker(const QString &APath)
    {
        // Must be called before the command that opens the picker, because the timer does its work
        // from the event loop while that command is under way. It tries every 20 ms until a
        // visible picker is found, then stops and deletes itself, so it serves one picker only.
        auto *timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, APath] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *picker = qobject_cast<TfrmSelectDocumentFolder *>(widget); picker && picker->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    QTreeWidget *tree = picker->Folders()->Tree();
                    // The paths are copied while the picker is open, so the test can check
                    // afterwards which folders it offered.
                    FPickerPaths = Paths(tree);
                    tree->setCurrentItem(TViewCategoriesManager::FindTreeNodeByTextPath(tree, APath));
                    picker->actSelectFolder->trigger();
                    return;
                }
        });
        timer->start();
    }

    QStringList FQuestions, FProposed, FNames;
    QList<int> FAnswers;
    // Static because OnPicker is static and its callback holds no fixture. It keeps the paths of
    // the latest picker.
    static inline QStringList FPickerPaths;
    TdlgMessageBox::THook FPreviousBox;
    TdlgInputBox::THook FPreviousInput;
};

// One long scenario in which every step starts from the tree left by the previous one, so moving
// or removing a step changes the lists expected later.
TEST_F(DocumentFolderScreens, EditingWindowChangesTheTreeAndTheSecondWorkstationFollows)
{
    const qint64 taxes = NewFolder(QStringLiteral("Taxes"), 0);
    const qint64 y2019 = NewFolder(QStringLiteral("2019"), taxes);
    const qint64 clients = NewFolder(QStringLiteral("Clients"), 0);
    const qint64 source = NewFolder(QStringLiteral("Source"), 0);
    const qint64 receipts = NewFolder(QStringLiteral("Receipts"), source);
    NewFolder(QStringLiteral("Misc"), source);
    const qint64 dest = NewFolder(QStringLiteral("Dest"), 0);
    const qint64 upper = NewFolder(QStringLiteral("RECEIPTS"), dest);
    NewDoc(taxes);
    NewDoc(taxes);
    NewDoc(receipts);

    TfrmEditDocumentCategories window(FA);
    window.show();
    auto *tree = window.Folders()->Tree();
    EXPECT_EQ(Paths(tree).join(' '),
        "\\Clients \\Dest \\Dest\\RECEIPTS \\Source \\Source\\Misc \\Source\\Receipts \\Taxes \\Taxes\\2019");

    // Add: the proposed name clashes (case ignored) and is asked again with the same text.
    Select(window, QStringLiteral("\\Taxes"));
    // The first name has a trailing space. It is trimmed to "taxes", clashes with Taxes and comes
    // back as the second proposal; Payroll is then accepted. The first proposal, "Taxes", is the
    // name of the selected folder.
    FNames = QStringList {QStringLiteral("taxes "), QStringLiteral("Payroll")};
    window.actAddCategory->trigger();
    EXPECT_EQ(FProposed, (QStringList {"Taxes", "taxes"}));
    ASSERT_EQ(FQuestions.size(), 1);
    EXPECT_EQ(FQuestions.takeFirst(), "Folder \"taxes\" already exists in root. Please enter another name.");
    EXPECT_EQ(window.Folders()->GetSelectedFolderPath(), "ROOT \\ Payroll");
    const qint64 payroll = window.ShownFolderID();

    // Rename through the name field and Update.
    window.CategoryNameEdit->setText(QStringLiteral("Payroll 2020"));
    EXPECT_TRUE(window.IsModified());
    window.actUpdate->trigger();
    EXPECT_FALSE(window.IsModified());
    EXPECT_EQ(FA->GetDBC<TDBC_DocumentFolders>()->GetFolderName(payroll), "Payroll 2020");
    EXPECT_TRUE(Paths(tree).contains("\\Payroll 2020"));

    // Duplicate with child folders and a replacement in every name.
    {
        TfrmDuplicateCategory duplicate(FA, &window);
        duplicate.LoadFolder(taxes);
        duplicate.NameEdit->setText(QStringLiteral("Taxes"));
        EXPECT_FALSE(duplicate.Confirm()); // the source itself is a sibling of its copy
        EXPECT_EQ(FQuestions.takeFirst(), "Sibling folder with such name already exists.\rPlease enter another name.");
        // The replacement also applies to the typed name: "Taxes 2019" becomes "Taxes 2021", and
        // the child 2019 becomes 2021.
        duplicate.NameEdit->setText(QStringLiteral("Taxes 2019"));
        duplicate.chkReplaceSubstring->click();
        duplicate.SearchForEdit->setText(QStringLiteral("2019"));
        duplicate.ReplaceWithEdit->setText(QStringLiteral("2021"));
        ASSERT_TRUE(duplicate.Confirm());
        EXPECT_EQ(FA->GetDBC<TDBC_DocumentFolders>()->GetFolderPath(duplicate.NewRootID(), "/", -1), "Taxes 2021");
    }
    window.actReload->trigger();
    EXPECT_TRUE(Paths(tree).contains("\\Taxes 2021\\2021"));

    // Hide Taxes, moving its contents to Clients first; the picker leaves Taxes and its subtree out.
    Select(window, QStringLiteral("\\Taxes"));
    // Answer 1 moves the contents elsewhere before hiding, which opens the picker; answer 2, used
    // for Clients below, hides them along with the folder.
    FAnswers = {1};
    OnPicker(QStringLiteral("\\Clients"));
    window.actHideCategory->trigger();
    EXPECT_EQ(FQuestions.takeFirst(),
        "There are 2 documents in this and 1 child folder in the folder you want to "
        "hide. What do you want to do with these items?");
    EXPECT_FALSE(FPickerPaths.contains("\\Taxes"));
    EXPECT_FALSE(FPickerPaths.contains("\\Taxes\\2019"));
    WaitForWrites();
    EXPECT_EQ(DocsIn(clients), 2);
    EXPECT_EQ(DocsIn(taxes), 0);
    EXPECT_TRUE(FA->GetDBC<TDBC_DocumentFolders>()->GetHidden(taxes));
    EXPECT_FALSE(Paths(tree).contains("\\Taxes"));
    EXPECT_TRUE(Paths(tree).contains("\\Clients\\2019"));

    // Hide Clients with its contents, then unhide 2019 together with its hidden parent.
    Select(window, QStringLiteral("\\Clients"));
    FAnswers = {2};
    window.actHideCategory->trigger();
    EXPECT_TRUE(FQuestions.takeFirst().startsWith("There are 2 documents in this and 1 child folder"));
    // Hidden folders have to be displayed first, otherwise Clients\2019 would not be in the tree
    // to select.
    window.actShowHiddenCategories->trigger();
    EXPECT_TRUE(window.actShowHiddenCategories->isChecked());
    Select(window, QStringLiteral("\\Clients\\2019"));
    EXPECT_EQ(window.actHideCategory->text(), "Unhide Folder");
    FAnswers = {1};
    window.actHideCategory->trigger();
    EXPECT_EQ(FQuestions.takeFirst(),
        "The folder you are about to show belongs to another hidden parent folder. Do "
        "you want to unhide all parents as well?");
    auto *folders = FA->GetDBC<TDBC_DocumentFolders>();
    EXPECT_FALSE(folders->GetHidden(y2019));
    EXPECT_FALSE(folders->GetHidden(clients));
    // Taxes stays hidden because 2019 was moved to Clients earlier, so Taxes is no longer among
    // its parents.
    EXPECT_TRUE(folders->GetHidden(taxes));
    window.actShowHiddenCategories->trigger();
    EXPECT_FALSE(Paths(tree).contains("\\Taxes"));

    // Drag Payroll 2020 onto Dest and move it there.
    Select(window, QStringLiteral("\\Payroll 2020"));
    // In the drop dialog answer 1 moves the folder and answer 2 merges it into the target.
    FAnswers = {1};
    window.DropSelectedFolderOn(TViewCategoriesManager::FindTreeNodeByTextPath(tree, "\\Dest"));
    EXPECT_EQ(FQuestions.takeFirst(), "What would you like to do?");
    EXPECT_TRUE(Paths(tree).contains("\\Dest\\Payroll 2020"));
    // A folder dropped onto its own child is refused.
    Select(window, QStringLiteral("\\Dest"));
    FAnswers = {1};
    window.DropSelectedFolderOn(TViewCategoriesManager::FindTreeNodeByTextPath(tree, "\\Dest\\RECEIPTS"));
    // Removes the "What would you like to do?" question, so the refusal that follows is next in
    // the queue.
    FQuestions.takeFirst();
    EXPECT_EQ(FQuestions.takeFirst(), "You can not replace folder into its child folder.");

    // Merge Source into Dest: Receipts goes into RECEIPTS, Misc moves under Dest.
    Select(window, QStringLiteral("\\Source"));
    FAnswers = {2};
    window.DropSelectedFolderOn(TViewCategoriesManager::FindTreeNodeByTextPath(tree, "\\Dest"));
    FQuestions.takeFirst();
    WaitForWrites();
    // Receipts and RECEIPTS match regardless of case and the target's spelling is kept. The one
    // document of Receipts ends up there, and Source itself is gone.
    const QStringList merged = {"\\Clients", "\\Clients\\2019", "\\Dest", "\\Dest\\Misc", "\\Dest\\Payroll 2020",
        "\\Dest\\RECEIPTS", "\\Taxes 2021", "\\Taxes 2021\\2021"};
    EXPECT_EQ(Paths(tree), merged);
    EXPECT_EQ(DocsIn(upper), 1);

    // The second workstation's tree shows the same after a poll.
    TfraDocumentFolders second(FB);
    second.SetFrameAlwaysVisible();
    second.SetFrameOwnerAlwaysReady();
    // The root is left out so that the paths can be compared with those of the editing window.
    second.InitShowRoot(false);
    ASSERT_TRUE(PollUntil(*FB, [&] {
        // Load is repeated on each attempt, since the tree shows the other workstation's changes
        // only once FB has received them.
        second.Load();
        return Paths(second.Tree()) == merged;
    })) << Paths(second.Tree()).join(' ').toStdString();

    // Delete Dest with everything in it.
    Select(window, QStringLiteral("\\Dest"));
    FAnswers = {2};
    window.actDeleteCategory->trigger();
    EXPECT_TRUE(FQuestions.takeFirst().endsWith("in the folder you want to delete. What do you want to do with these "
                                                "items?"));
    WaitForWrites();
    EXPECT_TRUE(folders->BranchIsDeleted(dest, true));
    EXPECT_EQ(DocsIn(upper), 0);
    const QStringList left = {"\\Clients", "\\Clients\\2019", "\\Taxes 2021", "\\Taxes 2021\\2021"};
    EXPECT_EQ(Paths(tree), left);
    ASSERT_TRUE(PollUntil(*FB, [&] {
        second.Load();
        return Paths(second.Tree()) == left;
    }));
    // Catches any dialog that appeared without being expected by a step above.
    EXPECT_TRUE(FQuestions.isEmpty()) << FQuestions.join('|').toStdString();
}

TEST_F(DocumentFolderScreens, FolderFrameCountsAndHidesEmptyFolders)
{
    const qint64 taxes = NewFolder(QStringLiteral("Taxes"), 0);
    const qint64 y2019 = NewFolder(QStringLiteral("2019"), taxes);
    NewFolder(QStringLiteral("Empty"), 0);
    NewDoc(taxes);
    NewDoc(y2019);
    // The sub-folder Smith has no folder record of its own; its node under Taxes comes from this
    // document's DOC_SUBCATEGORY value.
    Exec(QStringLiteral(
        "INSERT INTO TT_DOCS (DOC_TITLE, CATEGORY_ID, DOC_SUBCATEGORY, DOC_DELETED, DOC_TIMESTAMP) VALUES "
        "('d', %1, 'Smith', 0, NOW())")
             .arg(taxes));

    TfraDocumentFolders frame(FA);
    frame.SetFrameAlwaysVisible();
    frame.SetFrameOwnerAlwaysReady();
    frame.InitShowRoot(true);
    frame.InitShowSubFolders(true);
    frame.InitUseFolderTreeNodeInfo(true);
    frame.SetShowDocumentCount(true);
    frame.Load();
    auto counts = [&] {
        QStringList texts;
        for (QTreeWidgetItemIterator it(frame.Tree()); *it; ++it) {
            TCategoryTreeNodeInfo record;
            // Nodes without a record, such as the root, are listed without a number.
            texts << (*it)->text(0)
                    + (TViewCategoriesManager::GetNodeRecord(*it, record)
                            ? QStringLiteral("(%1)").arg(record.DocumentCount)
                            : QString());
        }
        return texts.join(' ');
    };
    // The tree shows at once; its counts follow from the worker.
    ASSERT_TRUE(PollUntil(*FA, [&] { return !frame.IsUpdatingDocumentCount() && !counts().contains("(-1)"); }));
    EXPECT_EQ(counts(), "ROOT Empty(0) Taxes(1) 2019(1) Smith(1)"); // direct counts at first
    frame.SetCalcCountDocsRecursively(true);
    // Three is the document directly in Taxes plus one in 2019 and one in Smith.
    ASSERT_TRUE(PollUntil(*FA, [&] { return counts().contains("Taxes(3)"); }));
    frame.actFoldersHideEmptyFolders->trigger();
    // Hiding is polled for, whereas the second trigger is checked without any wait.
    ASSERT_TRUE(PollUntil(*FA, [&] { return !counts().contains("Empty"); })) << counts().toStdString();
    frame.actFoldersHideEmptyFolders->trigger();
    EXPECT_TRUE(counts().contains("Empty")); // back at once
    EXPECT_TRUE(frame.SelectFolder(taxes, QStringLiteral("Smith")));
    EXPECT_EQ(frame.GetSelectedFolderPath(), "ROOT \\ Taxes \\ Smith");
    // Sub-folder names are matched by exact case, unlike the clash check for folder names.
    EXPECT_FALSE(frame.SelectFolder(taxes, QStringLiteral("smith")));
}

} // namespace
