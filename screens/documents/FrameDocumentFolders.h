// The reusable panel that shows the document folder tree: the tree, its popup menu and one folder tree
// manager that fills it and counts documents. Owners set the options with the Init calls, then Load,
// and listen to its events to reload their document lists.
#pragma once

#include "gui/DocumentUploadState.h"
#include "gui/VdcFraBase.h"
#include "screens/documents/ClassViewCategoriesManager.h"

#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace bcv {

class TDBC_Factory;

/// The commands of the popup that open windows of their own; an empty one leaves its command disabled.
struct TDocumentFoldersFrameHooks {
    /// The folder editor on a folder.
    std::function<void(QWidget *AParent, qint64 AFolderID)> EditFolder;
    /// The export window: start name, folder id and parent folder id.
    std::function<void(QWidget *AParent, const QString &AName, qint64 AFolderID, qint64 AParentFolderID)> Export;
    /// The upload of files chosen by the user into the state's folder.
    std::function<void(QWidget *AParent, TDocumentUploadState &AState)> AddDocument;
};
/// Filled at start-up by the screens that own those windows.
TDocumentFoldersFrameHooks &DocumentFoldersFrameHooks();

/// Main thread; owned by its Qt parent.
class TfraDocumentFolders : public TfraBase
{
    Q_OBJECT

public:
    using TNodeEvent = std::function<void(TfraDocumentFolders *ASender, QTreeWidgetItem *ANode)>;
    using TFrameEvent = std::function<void(TfraDocumentFolders *ASender)>;

    TfraDocumentFolders(TDBC_Factory *ADBC_Factory, QWidget *AOwner = nullptr);
    /// Aborts and waits for the count run.
    ~TfraDocumentFolders() override;

    TViewCategoriesManager &Manager() const { return *FViewFoldersManager; }
    QTreeWidget *Tree() const { return tvFolders; }

    void InitShowRoot(bool AValue) { FViewFoldersManager->SetShowRoot(AValue); }
    void InitShowHidden(bool AValue) { FViewFoldersManager->SetShowHidden(AValue); }
    void InitShowSubFolders(bool AValue);
    void InitShowEmptyFolders(bool AValue);
    void InitUseFolderTreeNodeInfo(bool AValue) { FViewFoldersManager->UseCategoryTreeNodeInfo = AValue; }
    bool GetUseFolderTreeNodeInfo() const { return FViewFoldersManager->UseCategoryTreeNodeInfo; }
    /// Shows "(n)" after each counted folder; counts need node records.
    void SetShowDocumentCount(bool AValue);
    bool GetShowDocumentCount() const { return FShowDocumentCount; }
    void SetCalcCountDocsRecursively(bool AValue);
    bool GetCalcCountDocsRecursively() const;
    void ToggleRecursiveFoldersCount();
    void SetCalcCountHiddenDocs(bool AValue) { FCalcCountHiddenDocs = AValue; }
    void SetExcludedFolderID(qint64 AValue) { FExcludedFolderID = AValue; }
    void SetCustomerID(qint64 AValue) { FViewFoldersManager->SetCustomerID(AValue); }
    void SetUserID(qint64 AValue) { FViewFoldersManager->SetUserID(AValue); }
    qint64 GetSelectedCustomerID() const { return FViewFoldersManager->GetCustomerID(); }

    /// Ignored while a load runs.
    void Load();
    bool IsLoading() const { return FLoading; }
    void UpdateDocumentCount();
    void UpdateCategoriesDocumentCount(qint64 AFolderID, const QString &ASubFolderName);
    bool IsUpdatingDocumentCount() const { return FViewFoldersManager->IsCounting(); }

    qint64 GetSelectedFolderID() const;
    void SetSelectedFolderID(qint64 AFolderID);
    qint64 GetFolderID(QTreeWidgetItem *ANode) const;
    QString GetSelectedFolderPath() const;
    QTreeWidgetItem *GetSelectedFolderNode() const;
    int GetFoldersCount() const;
    TTreeNodeInfo GetSelectedTreeNodeInfo() const { return FViewFoldersManager->GetTreeNodeInfo(); }
    QTreeWidgetItem *GetTreeNodeByFolderID(qint64 AFolderID) const;
    /// Folder 0 selects the root; a name its sub-folder of the folder. False (selection cleared) when
    /// no such node exists.
    bool SelectFolder(qint64 AFolderID, const QString &ASubFolderName);
    void RenameFolder(qint64 AFolderID, const QString &AName);
    bool IsSelectedFolderDocumentExists() const;
    void ExpandAll();
    void CollapseAll();

    /// The popup's commands, for owners and tests.
    QAction *actDocumentsAdd = nullptr;
    QAction *actDocumentsCreatePdfDocument = nullptr;
    QAction *actFoldersEdit = nullptr;
    QAction *actFoldersCountRecursively = nullptr;
    QAction *actFoldersHidePrivateClientFolders = nullptr;
    QAction *actFoldersHideEmptyFolders = nullptr;
    QAction *actFoldersShowAllDocuments = nullptr;
    QAction *actExpandAll = nullptr;
    QAction *actCollapseAll = nullptr;
    QAction *actFoldersExport = nullptr;
    QAction *actFoldersReload = nullptr;
    QMenu *PopupMenu() const { return barpmBase; }
    /// Enables the commands for the current selection and user, as when the popup opens.
    void UpdatePopupActions();

    TNodeEvent OnChange;
    TFrameEvent OnFinishLoad;
    TFrameEvent OnDocumentsReload;

private:
    void BuildActions();
    void ShowPopup(const QPoint &APos);
    void ExportDocuments();

    TDBC_Factory *FDBC_Factory;
    QTreeWidget *tvFolders = nullptr;
    QMenu *barpmBase = nullptr;
    std::unique_ptr<TViewCategoriesManager> FViewFoldersManager;
    bool FLoading = false;
    bool FCalcCountHiddenDocs = false;
    bool FShowDocumentCount = false;
    qint64 FExcludedFolderID = 0;
    int FInitializing = 0;
    TDocumentUploadState FDocumentUploadState;
};

} // namespace bcv
