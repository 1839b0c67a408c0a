// One two-way sync between a disk folder tree and a document folder of the database: the rules file,
// the ordered reconcile stages (folders, clients, documents), the per-file decision and the syncing
// thread. Callers poll CheckForThreads while they wait: it runs the log and progress calls of the
// background threads on the caller's thread.
#pragma once

#include "documents/sync/ClassDmsSyncTree.h"
#include "documents/sync/DmsXmlDocument.h"
#include "foundation/files/StdFileRoutines.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>

namespace bcv {

class TDatabaseRecordMatchingEngine;

class TDmsSyncTreeManager : public TDmsSyncTree
{
public:
    enum TSyncStatus : quint8 { ssStarted = 0, ssProgress = 1, ssFinished = 2 };
    using TProgressEvent = std::function<void(double d, TSyncStatus s)>;

    TDmsSyncTreeManager(TDBC_Factory *ASQL_FrameWork, TSQL_FrameWorkSession *ASQL_FrameWorkSession);
    ~TDmsSyncTreeManager() override;

    void ResetRulesState() override;
    void SetFollowShortcuts(bool AFollowShortcuts) { FFollowShortcuts = AFollowShortcuts; }
    void LoadFromFolder(const QString &ARootFolderPath)
    {
        TDmsSyncTree::LoadFromFolder(ARootFolderPath, FFollowShortcuts);
    }

    /// Applies the rules document to the loaded disk tree; raises the rules errors with nothing applied.
    void ApplyRules(TDmsXmlDocument *AXMLRules, bool ACreateEmptyMappedFolders);
    static TXmlElement *FindRootFromDocument(TDmsXmlDocument *AXMLRulesDocument);
    static TXmlElement *FindRootFromRulesNode(TXmlElement *AXMLRulesNode);
    static TXmlElement *FindLevelFromRoot(TXmlElement *ARootNode, int ALevel, bool ARaiseException);
    static bool RuleForFolderNameExists(
        TXmlElement *AXmlRuleNode, const QString &AFolderName, const QString &AParentFolderName);

    /// Rule writers: each checks first and changes the in-memory document only when the checks pass.
    static bool CanCreateClientFolderRule(TDmsSyncFileFolderInfo *AFileFolderInfo);
    void CreateClientFolderRule(TDmsSyncFileFolderInfo *AFileFolderInfo, TDmsXmlDocument *AXMLRules);
    void ChangeRuleToMapFolderToClient(TDmsSyncMappedFolderInfo *AMappedFolderInfo);
    void ChangeRuleToMapFolderToFolder(TDmsSyncMappedFolderInfo *AMappedFolderInfo);
    void ChangeRuleToMapFolderToTarget(
        TDmsSyncMappedFolderInfo *AMappedFolderInfo, const QString &ATargetFolder, const QString &AParentFolder);
    /// Sorted entries "\ name" and "parents \ name" of the level's map-folder rules without target.
    QStringList GetAvailableTargets(TDmsSyncMappedFolderInfo *AMappedFolderInfo, const QString &AParentFolder);

    /// Folder operations on the disk folders behind a database folder node; each logs every step,
    /// refuses any source or target outside the root, never replaces a file, then reloads the tree and
    /// clears the stages (the rules must be applied again). AClosure, when given, moves one file itself
    /// and answers false to stop.
    void MoveToFolder(TDmsSyncMappedFolderInfo *AMappedFolderInfo, const QString &ANewFolderPath, bool AMergeFlag,
        const TCustomRenameFileClosure &AClosure = {});
    void DeleteFolder(TDmsSyncMappedFolderInfo *AMappedFolderInfo);
    void MakeSeparateClientFolder(
        TDmsSyncMappedFolderInfo *AMappedFolderInfo, const TCustomRenameFileClosure &AClosure = {});

    /// True when no folder has to be created.
    bool ReconcileFolders(qint64 ARootCategoryID);
    void CreateReconciledFolders();
    void ReconcileCustomers(TDmsXmlDocument *AXMLRules, int &ATotalCount, int &AReconciledCount, int &AMappedCount);
    int ReconcileDocuments();

    /// The per-file decision.
    void ReconcileDocument(TDmsSyncFileInfo *AFileInfo);

    int GetUnsyncedFileCount();
    bool GetReadyForDocumentsReconciliation() const;
    bool GetReadyForSyncing() const;
    bool CustomersReconciled() const { return FCustomersReconciled; }
    bool FoldersReconciled() const { return FFoldersReconciled; }
    bool DocumentsReconciled() const { return FDocumentsReconciled; }
    TDmsSyncRulesDirection RulesDirection() const { return FRulesDirection; }
    const QHash<qint64, QString> &CustomerSyncFolders() const { return FCustomerSyncFolders; }

    void StartSyncDocuments();
    void StopSyncDocuments();
    bool IsSyncingDocuments() const;
    /// Runs the queued calls of all three kinds of threads; true when none is left.
    bool CheckForThreads();
    void SyncProgress(double d, TSyncStatus s) const
    {
        if (SyncProgressEvent)
            SyncProgressEvent(d, s);
    }

    TProgressEvent SyncProgressEvent;

private:
    class TSyncingThread;

    void ApplyLevels(TXmlElement *ARoot);
    int ApplyLevel(TXmlElement *ALevel, int ADepth, bool ARemaining);
    void CreateEmptyMappedFolders(TXmlElement *ARoot);
    /// The shared checks of the rule changes; returns the level element.
    TXmlElement *CheckRuleChange(TDmsSyncMappedFolderInfo *M, const char *ANotLevelRule, const char *ADefaultAction,
        const char *AHasDefault, const QString &AParentFolder);
    void ReconcileCustomer(TDmsSyncFileFolderInfo *AFolder);
    void ReconcileDocumentDirection(TDmsSyncFileInfo *F, const TSHA512 &H, TDateTime T);
    void ReconcileWithDatabaseDocument(
        TDmsDatabaseFile *D, TDmsSyncFileInfo *F, TDmsSyncOps AOps, TDateTime T, bool AKeepRelocation);
    void CopyStatusToDocument(TDmsSyncFileInfo *F);
    /// False when the closure stopped the move.
    bool MoveFolderFiles(TDmsSyncFileFolderInfo *F, const QString &ATarget, const TCustomRenameFileClosure &AClosure,
        bool AMerge, bool ABelowClient);
    void DeleteFolderFiles(TDmsSyncFileFolderInfo *F);
    void ReloadAfterFolderChanges();
    void MarkConflict(TDmsSyncFileInfo *F, const QString &AMessage);

    std::unique_ptr<TDatabaseRecordMatchingEngine> FCustomerMatchingEngine;
    std::unique_ptr<TStdThreadPool> FSyncThreadPool;
    QHash<qint64, QString> FCustomerSyncFolders;
    bool FCustomersReconciled = false;
    bool FDocumentsReconciled = false;
    bool FFoldersReconciled = false;
    QString FExcludeFilesMaskLowerCase;
    qint64 FExcludeFilesMaxSize = 0;
    bool FSendFilePublishNotification = true;
    TDmsSyncRulesDirection FRulesDirection = rdUnknown;
    QSet<qint64> FCategoryList;
    bool FFollowShortcuts = false;
};

} // namespace bcv
