// The modal window in which staff maintain the office's document folders: the folder tree on the left,
// the selected folder's name and delivery options on the right, and the commands that add, duplicate,
// delete, hide, unhide, move and merge folders.
#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;
class QWidget;

namespace bcv {

class TDBC_Factory;
class TfraDocumentFolders;
class TfraRichTextEditor;

/// Main thread; frees itself when closed.
class TfrmEditDocumentCategories : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditDocumentCategories(TDBC_Factory *ADBC_Factory, QWidget *AParent = nullptr);
    ~TfrmEditDocumentCategories() override;

    /// The folder the next window selects after its first load (0: none).
    static void SetStartFolderID(qint64 AFolderID);

    /// Fills the right side from the tree's selected folder.
    void Reload();
    /// Checks the name and writes the shown folder; false (edits kept) when the check or the write failed.
    bool SaveCategory();
    /// Moves (or, with AMerge, merges) the selected folder onto ATarget (none: the top level), with the
    /// questions and checks of a drop; what the tree's drop runs.
    void DropSelectedFolderOn(QTreeWidgetItem *ATarget);
    /// Whether the window may go on after the save-changes question.
    bool CheckSaveChanges();

    TfraDocumentFolders *Folders() const { return fraFolders; }
    bool IsModified() const { return FModified; }
    qint64 ShownFolderID() const { return FPrevID; }

    QLineEdit *CategoryNameEdit = nullptr;
    QLabel *lblFolderID = nullptr;
    QLabel *lblNoFolder = nullptr;
    QCheckBox *AssignBox = nullptr;
    QCheckBox *AutoPublishBox = nullptr;
    QCheckBox *NotifyCustomersBox = nullptr;
    QCheckBox *EmailDocumentBox = nullptr;
    QTabWidget *TemplatesPageControl = nullptr;
    QWidget *tsPortalPublicationTemplate = nullptr;
    QWidget *tsClientTemplate = nullptr;
    QLineEdit *edtPortalPublicationSubject = nullptr;
    QLineEdit *edtClientTemplateSubject = nullptr;
    TfraRichTextEditor *fraPortalPublicationTemplate = nullptr;
    TfraRichTextEditor *fraClientTemplate = nullptr;

    QAction *actUpdate = nullptr;
    QAction *actAddCategory = nullptr;
    QAction *actAddChildCategory = nullptr;
    QAction *actDuplicateCategory = nullptr;
    QAction *actDeleteCategory = nullptr;
    QAction *actHideCategory = nullptr;
    QAction *actShowHiddenCategories = nullptr;
    QAction *actReload = nullptr;
    QAction *actClose = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildControls();
    void LoadCategory(qint64 AFolderID);
    void ApplyVisibilityRules();
    void SetModified(bool AValue);
    void MarkEdited();
    void UpdateActions();
    void ReloadAll();
    void OnSelectionChanged(QTreeWidgetItem *ANode);
    bool CheckName(const QString &AName, qint64 AParentID, qint64 AExcludeID);
    QString ParentText(qint64 AParentID) const;
    bool AskContents(const QString &AVerb, qint64 AFolderID);
    void AddCategory(bool AAsChild);
    void DuplicateCategory();
    void DeleteCategory();
    void HideCategory();
    void ShowHiddenCategories();

    TDBC_Factory *FDBC_Factory;
    TfraDocumentFolders *fraFolders = nullptr;
    QWidget *FRightPanel = nullptr;
    QToolBar *FToolBar = nullptr;
    bool FModified = false;
    bool FIsFirstLoad = true;
    qint64 FPrevID = -1;
    bool FInitializingCategory = false;
    bool FPortalEnabled = false;
    bool FSelecting = false;
};

/// Opens the window modally (AFolderID other than 0: that folder is selected first).
void ShowEditDocumentFolders(qint64 AFolderID = 0);

} // namespace bcv
