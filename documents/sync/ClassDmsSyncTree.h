// The data of one sync session: the disk folder tree of the synced root (folder and file nodes), the
// tree of database folders the rules map them to, the local file index and the database file index,
// the ignore list and the three log events. Used on the owner's thread; the two indexes fill in the
// background.
#pragma once

#include "documents/sync/ClassDmsDatabaseFile.h"
#include "documents/sync/ClassDmsLocalFile.h"
#include "documents/sync/ClassDmsSyncDeclarations.h"
#include "foundation/containers/StdRecordDictionary.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TDBC_Factory;
class TDmsSyncFileFolderInfo;
class TDmsSyncMappedFolderInfo;
class TDmsSyncTree;
class TSQL_FrameWorkSession;
class TSQL_Query;
class TStdPooledThread;
struct TXmlElement;

/// One disk file of the synced tree: its index record, its sync state and plan, and the upload side of
/// the sync. Owned by its folder node.
class TDmsSyncFileInfo : public TDmsSyncPlan
{
public:
    /// Raises "Blank files/folders are not allowed in TDocumentSyncManagerFileInfo.Init" without a name.
    /// AStat: what the folder walk found for the file (null when it was not walked).
    TDmsSyncFileInfo(
        TDmsSyncFileFolderInfo *AParentFolder, const QString &AFilePath, const TDmsFileStat *AStat = nullptr);
    TDmsSyncFileInfo(const TDmsSyncFileInfo &) = delete;
    TDmsSyncFileInfo &operator=(const TDmsSyncFileInfo &) = delete;

    void Reset();
    /// Adds a finding; unlike a document, a synced disk file takes no other state.
    void UpdateFileStatus(TDmsSyncFileStatus AFileStatus, const QString &AFileStatusText,
        TDmsSyncDirection ASyncDirection, TDmsSyncOps ASyncOps)
    {
        UpdatePlan(AFileStatus, AFileStatusText, ASyncDirection, ASyncOps, false);
    }
    bool Unsynced() const { return FFileStatus == fisUnsynced; }
    QString GetFileStatusText(bool AExtendedStatus) const;
    QString GetFileAbsPath() const;
    QString GetFileRelPath() const;
    const QString &GetFileName() const { return FFileName; }
    TDmsSyncFileFolderInfo *GetParentFolder() const { return FParentFolder; }
    TDmsLocalFile *GetLocalFile() const { return FLocalFile; }
    qint64 GetParentFolderCustomerID() const;
    qint64 GetParentFolderCategoryID() const;
    QString GetParentFolderSubCategory() const;

    /// Carries an upload plan out; raises "Upload direction mode is disabled by rules" and the step
    /// messages. Each completed step removes its op.
    void Sync(TDmsSyncRulesDirection ARulesDirection, bool ASendFilePublishNotification, TSQL_Query &AQuery,
        TStdPooledThread *AThread);

    qint64 FDocumentID = 0;
    /// Candidate documents left by the per-file decision; empty when none.
    QList<qint64> DocumentIDs;

private:
    void CheckStep(const char *AStep, TDmsSyncDirection ADirection, int AOp) const;
    void StepDone(int AOp);
    void SyncUploadNew(bool ASendFilePublishNotification, TStdPooledThread *AThread);
    void SyncUploadClient();
    void SyncUploadFile(TStdPooledThread *AThread);
    /// Before an upload replaces the contents of a document that was never synced, stores them as a new
    /// document beside it ("name (earlier version).ext"); the log line, or empty when nothing needed
    /// keeping (synced before, no body, or the same contents).
    QString KeepNeverSyncedContents(const QByteArray &ANewBody, TStdPooledThread *AThread);
    void SyncUploadLocation();
    void SyncUploadFileName(TSQL_Query &AQuery);

    TDmsSyncTree *FParentTree;
    TDmsSyncFileFolderInfo *FParentFolder;
    TDmsLocalFile *FLocalFile = nullptr;
    QString FFileName;
};

/// Folders already placed during one load, as resolved and upper-cased paths, so that a link back up
/// the tree is met once.
struct TDmsUniquePaths {
    QSet<QString> AbsFolders;
    QSet<QString> RelFolders;
    bool HasFolder(const QString &AAbsFolderPath, const QString &ARelFolderPath) const;
    void AddFolder(const QString &AAbsFolderPath, const QString &ARelFolderPath);
};

/// One disk folder below the synced root with its sub-folder and file nodes. Owned by its parent (the
/// root by the tree).
class TDmsSyncFileFolderInfo
{
public:
    explicit TDmsSyncFileFolderInfo(TDmsSyncTree *AParentTree);
    TDmsSyncFileFolderInfo(const TDmsSyncFileFolderInfo &) = delete;
    TDmsSyncFileFolderInfo &operator=(const TDmsSyncFileFolderInfo &) = delete;

    void Init(const QString &AOriFolderPath, const QString &AFolderName, TDmsSyncFileFolderInfo *AParentFolder);
    void Clear();
    void Reset();
    /// Reads the folder from disk (see docs/document-sync.md for links, hidden entries and loops).
    /// Raises "Folder not found: P" and what listing raises; the folder is then fosError. AResolvedPath:
    /// the folder's path with its links resolved. Entries whose names cannot be held (not valid UTF-8, a
    /// backslash in a folder name) are logged and left out.
    /// AWhenRead runs once the tree is read from disk, before its nodes are made.
    void Load(bool AFollowShortcuts, TDmsUniquePaths &AUniquePaths, const QString &AResolvedPath,
        const std::function<void()> &AWhenRead = {});

    int GetFileCount(bool ACountRecursively) const;
    int GetUnsyncedFileCount() const;
    QString GetRelativePath() const { return FFolderRelPath; }
    const QString &GetFolderName() const { return FFolderName; }
    const QString &GetFolderAbsPath() const { return FFolderAbsPath; }
    QString GetTargetFolderName() const { return FFolderTarget.isEmpty() ? FFolderName : FFolderTarget; }
    TDmsSyncFileFolderInfo *GetParentFileFolder() const { return FParentFolder; }
    bool IsCustomerRequired() const;
    TDmsSyncFileFolderInfo *GetClientFileFolder();
    int GetNestedLevel() const { return FNestedLevel; }
    const std::vector<std::unique_ptr<TDmsSyncFileFolderInfo>> &Folders() const { return FMyFolders; }
    const std::vector<std::unique_ptr<TDmsSyncFileInfo>> &Files() const { return FMyFiles; }

    void IterateThruFiles(const std::function<void(TDmsSyncFileInfo *)> &AConsumer);
    void IterateThruFolders(const std::function<void(TDmsSyncFileFolderInfo *)> &AConsumer);
    void IterateThruClientFolders(const std::function<void(TDmsSyncFileFolderInfo *)> &AConsumer);
    bool HasFileWithPath(const QString &AAbsFilePath, const QString &ARelFilePath);
    TDmsSyncFileInfo *FindFileWithPath(const QString &AAbsFilePath, const QString &ARelFilePath, bool &AHasDuplicates);

    /// Applies one rule to the ready folders of the level it names; returns the level the rules go on at.
    int ApplyActionRecursively(const QString &AFolderName, const QString &AParentFolderName, int AFolderNestedLevel,
        TDmsSyncFolderAction AAction, const QString &ATarget, bool ARemainingLevels, TXmlElement *AXmlRuleNode);
    int ApplyAction(TDmsSyncFolderAction AAction, const QString &ATarget, TXmlElement *AXmlRuleNode);
    void SetCustomerStatus(qint64 ACustomerID, TDmsSyncCustomerStatus ACustomerStatus,
        const QString &AConsolidatedCustomerName, bool AIsTopFolder);
    /// Maps the folder (top) and its sub-folders to the client; error files become ready again.
    void OverrideCustomerStatus(qint64 ACustomerID, bool AIsTopFolder);
    /// The enclosing client folder that may take a client found through one of its documents, or null.
    TDmsSyncFileFolderInfo *TryRecoverCustomerStatus();
    /// Stores the reconciled client's mapping to this folder's name and marks it mapped.
    void CreateCustomerMapping();
    void CreateCustomerMappingForAnotherCustomer(qint64 ACustomerID);
    bool HasReconciledCustomers();
    int CountAllReconciledCustomers();
    int CreateCustomerMappingForAllReconciledCustomers();
    void ExcludeFilesByMask(const QString &AExcludeFilesMaskLowerCase);
    void ExcludeFilesByMaxSize(qint64 AMaxSize);
    static bool IsFileExcluded(const QString &AFilePath, const QString &AExcludeFilesMaskLowerCase);

    qint64 FCategoryID = 0;
    qint64 FCustomerID = 0;
    TDmsSyncCustomerStatus FCustomerStatus = TDmsSyncCustomerStatus::csNoMapping;
    QString FConsolidatedCustomerName;
    TDmsSyncFileFolderStatus FFolderStatus = fosUnknown;
    QString FFolderStatusText;
    QString FFolderTarget;
    TDmsSyncMappedFolderInfo *FMyMappedFolder = nullptr;

private:
    friend class TDmsSyncTree;
    friend class TDmsSyncFileInfo;
    friend class TDmsSyncMappedFolderInfo;
    void SetFolderStatus(TDmsSyncFileFolderStatus AStatus, TDmsSyncFileStatus AFileStatus, const QString &AFileText,
        const QString &ATarget, bool ARecursive);
    void AttachToMappedFolder(TXmlElement *AXmlRuleNode);
    void MoveUpOneLevel();
    void MarkCaseClashes();
    void ClearMapping();
    struct TFolderEntry {
        QString Name;
        bool IsLink = false;
        bool HasStat = false;
        TDmsFileStat Stat;
    };
    /// The entries of a folder read from disk and the listings of the sub-folders that take part.
    struct TFolderListing {
        std::vector<TFolderEntry> Files;
        std::vector<std::pair<QString, std::unique_ptr<TFolderListing>>> Folders;
    };
    static void ReadFolderEntries(TDmsSyncTree *ATree, const QString &AAbsPath, bool AFollowShortcuts,
        std::vector<TFolderEntry> &AFiles, std::vector<TFolderEntry> &AFolders);
    static void ReadListing(TDmsSyncTree *ATree, const QString &AAbsPath, const QString &ARelPath,
        const QString &AResolvedPath, bool AFollowShortcuts, TDmsUniquePaths &AUniquePaths, TFolderListing &AListing);
    void Build(const TFolderListing &AListing);

    QString FFolderName;
    QString FFolderAbsPath;
    QString FFolderRelPath;
    TDmsSyncTree *FParentTree;
    TDmsSyncFileFolderInfo *FParentFolder = nullptr;
    std::vector<std::unique_ptr<TDmsSyncFileFolderInfo>> FMyFolders;
    std::vector<std::unique_ptr<TDmsSyncFileInfo>> FMyFiles;
    int FNestedLevel = 0;
};

/// A database folder the rules map disk folders to. Owned by its parent node (the root by the tree).
class TDmsSyncMappedFolderInfo
{
public:
    explicit TDmsSyncMappedFolderInfo(TDmsSyncTree *AParentTree) : FParentTree(AParentTree) { }
    void Init(const QString &AFolderName, TDmsSyncMappedFolderInfo *AParentMappedFolder);
    void Clear();
    void AddMappedFolder(TDmsSyncFileFolderInfo *AFolder, TXmlElement *AXmlRuleNode);
    bool IsSubCategory() const { return FFolderStatus == mfsMappedSubCategory; }
    bool IsCustomerRequired() const;
    QString GetFolderName() const { return FFolderName; }
    QString GetParentFolderName() const { return FParentMappedFolder ? FParentMappedFolder->FFolderName : QString(); }
    int GetNestedLevel() const { return FNestedLevel; }
    const std::vector<std::unique_ptr<TDmsSyncMappedFolderInfo>> &MappedFolders() const { return FMyMappedFolders; }
    const std::vector<TDmsSyncFileFolderInfo *> &Folders() const { return FMyFolders; }
    void IterateThruFolders(const std::function<void(TDmsSyncMappedFolderInfo *)> &AConsumer);
    void ReconcileFolders(qint64 AParentCategoryID, int &ANewCategoryCount);
    void CreateReconciledFolders(qint64 AParentCategoryID);
    TDmsSyncMappedFolderInfo *AddChild(const QString &AName, TDmsSyncMappedFolderStatus AStatus, TXmlElement *ARule);

    qint64 FCategoryID = 0;
    TDmsSyncMappedFolderStatus FFolderStatus = mfsUnknown;
    QString FFolderStatusText;
    TXmlElement *FXmlRuleNode = nullptr;

private:
    QString FFolderName;
    TDmsSyncTree *FParentTree;
    TDmsSyncMappedFolderInfo *FParentMappedFolder = nullptr;
    std::vector<TDmsSyncFileFolderInfo *> FMyFolders;
    std::vector<std::unique_ptr<TDmsSyncMappedFolderInfo>> FMyMappedFolders;
    int FNestedLevel = 0;
};

/// The session's trees and indexes. Create, use and free it on one thread.
class TDmsSyncTree
{
public:
    using TLogEvent = std::function<void(const QString &s)>;

    TDmsSyncTree(TDBC_Factory *ASQL_FrameWork, TSQL_FrameWorkSession *ASQL_FrameWorkSession);
    virtual ~TDmsSyncTree();
    TDmsSyncTree(const TDmsSyncTree &) = delete;
    TDmsSyncTree &operator=(const TDmsSyncTree &) = delete;

    virtual void ResetRulesState() { FRulesApplied = false; }
    /// Loads the disk side from the folder (logged; problems with the root leave the trees empty).
    void LoadFromFolder(const QString &ARootFolderPath, bool AFollowShortcuts);
    void LoadFromDatabase();
    void Reset();
    void PrepareRootFolders();
    void SaveFileCache();

    TDmsSyncFileFolderInfo *GetRootFolderInfo() const { return FRootFolderInfo.get(); }
    TDmsSyncMappedFolderInfo *GetRootMappedFolderInfo() const { return FRootMappedFolderInfo.get(); }
    qint64 GetRootCategoryID() const { return FRootMappedFolderInfo->FCategoryID; }
    TDmsLocalFileManager *LocalFileManager() const { return FLocalFileManager.get(); }
    TDmsDatabaseFileManager *DatabaseFileManager() const { return FDatabaseFileManager.get(); }
    TDBC_Factory *SQL_FrameWork() const { return FSQL_FrameWork; }
    TSQL_FrameWorkSession *Session() const { return FSQL_FrameWorkSession; }

    void IterateThruFiles(const std::function<void(TDmsSyncFileInfo *)> &AConsumer);
    void IterateThruClientFolders(const std::function<void(TDmsSyncFileFolderInfo *)> &AConsumer);
    bool IsLocalFileIndexingFinished() const;
    bool IsDatabaseFileLoadingFinished() const;

    void AddFileToIgnoreList(const QString &ARelFilePath);
    bool FileInIgnoreList(const QString &ARelFilePath) const;

    void DoLogSuccess(const QString &s) const
    {
        if (LogSuccessEvent)
            LogSuccessEvent(s);
    }
    void DoLogError(const QString &s) const
    {
        if (LogErrorEvent)
            LogErrorEvent(s);
    }
    void DoLogStatus(const QString &s) const
    {
        if (LogStatusEvent)
            LogStatusEvent(s);
    }

    TLogEvent LogSuccessEvent;
    TLogEvent LogErrorEvent;
    TLogEvent LogStatusEvent;

protected:
    TDBC_Factory *FSQL_FrameWork;
    TSQL_FrameWorkSession *FSQL_FrameWorkSession;
    std::unique_ptr<TDmsSyncFileFolderInfo> FRootFolderInfo;
    std::unique_ptr<TDmsSyncMappedFolderInfo> FRootMappedFolderInfo;
    std::unique_ptr<TDmsLocalFileManager> FLocalFileManager;
    std::unique_ptr<TDmsDatabaseFileManager> FDatabaseFileManager;
    QSet<QString> FIgnoredFileList;
    QSet<qsizetype> FIgnoredLengths;
    bool FRulesApplied = false;
};

} // namespace bcv
