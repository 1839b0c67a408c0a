// The database side of the document sync: for every live document of TT_DOCS the values that say where
// its file was last synced, its size, time, hash, client and folder, and where it belongs on disk now;
// the loader thread that reads them (and stores missing hashes); and the plan and writers that bring a
// document's file to disk.
#pragma once

#include "documents/sync/ClassDmsSyncDeclarations.h"
#include "foundation/core/DateTime.h"
#include "foundation/crypto/SHA512.h"
#include "foundation/threads/StdThreadPool.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

class TDBC_Factory;
class TDmsDatabaseFileManager;
class TSQL_Query;

/// Where a document's file belongs now. Relative paths are sync paths ("\Smith\Tax\a.pdf"), absolute
/// ones native paths below the root; PathError says why the paths could not be made (a folder or client
/// name that would leave the root), and then both absolute paths are empty.
struct TDmsTargetFilePath {
    QString RelFolderPath;
    QString AbsFolderPath;
    QString RelFullPath;
    QString AbsFullPath;
    QString FolderPath;
    QString CategoryPath;
    QString CustomerSyncFolderName;
    QString PathError;

    /// Raises "The root folder is missing in TDmsTargetPath.Build" for an empty root.
    void Build(TDBC_Factory *ASQL_FrameWork, qint64 ACategoryID, const QString &ASubCategory,
        const QString &ARootFolder, qint64 ARootCategoryID, const QString &ACustomerSyncFolderName,
        const QString &AFileName);
};

/// One live document. Owned by its manager and changed only under the manager's lock.
class TDmsDatabaseFile : public TDmsSyncPlan
{
public:
    TDmsDatabaseFile(TDBC_Factory *ASQL_FrameWork, TDmsDatabaseFileManager *AParentCache);
    TDmsDatabaseFile(const TDmsDatabaseFile &) = delete;
    TDmsDatabaseFile &operator=(const TDmsDatabaseFile &) = delete;

    /// Adds a finding; a synced document is open to another state (TDmsSyncPlan::UpdatePlan).
    void UpdateFileStatus(TDmsSyncFileStatus AFileStatus, const QString &AFileStatusText,
        TDmsSyncDirection ASyncDirection, TDmsSyncOps ASyncOps)
    {
        UpdatePlan(AFileStatus, AFileStatusText, ASyncDirection, ASyncOps, true);
    }
    QString GetFileStatusText() const { return GetExtendedStatusText(); }
    QString GetTargetCategoryPath() const { return FTargetFilePath.CategoryPath; }
    QString GetTargetAbsFullPath() const { return FTargetFilePath.AbsFullPath; }
    QString GetTargetRelFullPath() const { return FTargetFilePath.RelFullPath; }
    /// Still to be written to disk.
    bool Unsynced() const;

    /// Plans the document (see docs/document-sync.md). Raises only on an UpdateFileStatus conflict.
    void ReconcileDocument(qint64 ARootCategoryID, const QSet<qint64> &ACategoryList);
    /// Carries a download plan out. Raises "Invalid download sync mode: client".
    void SyncDocument();

    TDateTime FFileTimeStampUTC = -1.0;
    TDateTime FSyncTimeStampUTC = 0;
    qint64 FFileSize = -1;
    TSHA512 FFileHashCode;
    QString FFileRelPath;
    QString FFileAbsPath;
    QString FFileOriAbsPath;
    QString FFileError;
    QString FFileName;
    QString FFileTitle;
    qint64 FDocumentID = 0;
    qint64 FCustomerID = 0;
    bool FDeleted = false;
    qint64 FCategoryID = 0;
    QString FSubCategory;
    TDmsTargetFilePath FTargetFilePath;

private:
    friend class TDmsDatabaseFileManager;

    void ReadFromQuery(TSQL_Query &AQuery);
    void LoadMissingHashCode(TSQL_Query &AQuery);
    void ReconcileNewDocument();
    void ReconcileLocation();
    void ReconcileOrphanDocument();
    void CheckForDuplicateDownload();
    bool SameTarget(const TDmsDatabaseFile &AOther) const;
    bool IsPending() const { return FFileStatus == fisUnknown || FFileStatus == fisReady; }
    void SetError(const QString &AText) { SetFileStatus(fisError, AText, sdUnknown, {}); }
    void SetIgnored(const QString &AText) { SetFileStatus(fisIgnored, AText, sdUnknown, {}); }
    /// Native path of a sync path below the root; marks the record fisError and returns empty when the
    /// path would leave the root.
    QString CheckedAbsPath(const QString &ARelPath);
    bool CreateFolder(const QString &AFolder);
    void MoveLocalFile();
    void DownloadFileContents(TSQL_Query &AQuery);
    void DownloadNewFile(TSQL_Query &AQuery);
    /// Writes the body to FFileAbsPath and records the sync; a document without a body becomes a note
    /// when ANoteWithoutBody. Failures mark the record.
    void WriteBody(TSQL_Query &AQuery, bool ANoteWithoutBody);
    void ConvertToNote();
    void StoreSync(TSQL_Query &AQuery);

    TDBC_Factory *FSQL_FrameWork;
    TDmsDatabaseFileManager *FParentManager;
};

/// The index of the live documents. Create, wait for and free it on one thread (its waits serve the
/// loader's synchroniser "DatabaseFileManager"); every lookup first waits for the loader.
class TDmsDatabaseFileManager
{
public:
    using TProgressEvent = std::function<void(double AProgress)>;
    using TFileConsumer = std::function<void(TDmsDatabaseFile *AFile)>;
    using TRecordList = std::vector<TDmsDatabaseFile *>;

    TDmsDatabaseFileManager(TStdWinSynchronizer *ASynchronizer, TDBC_Factory *ASQL_FrameWork);
    ~TDmsDatabaseFileManager();
    TDmsDatabaseFileManager(const TDmsDatabaseFileManager &) = delete;
    TDmsDatabaseFileManager &operator=(const TDmsDatabaseFileManager &) = delete;

    /// Discards the records and starts a new loader thread.
    void StartLoading();
    void StopLoading();
    bool IsLoadingFinished() const;
    void WaitForLoadingToFinish();
    bool CheckForThreads();
    /// The loader's last failure (it ends the loader; the records read so far stay), empty otherwise.
    QString GetLoadingError() const;

    /// Borrowed record. Raises "Document ID not found in TDocumentSyncManagerDatabaseFileCache.GetRecord: N".
    TDmsDatabaseFile *GetRecord(qint64 ADocumentID);
    void SetFileStatus(qint64 ADocumentID, TDmsSyncFileStatus AFileStatus, const QString &AFileStatusText,
        TDmsSyncDirection ASyncDirection, TDmsSyncOps ASyncOps);
    /// Borrowed records in descending id order; an empty hash gives none.
    TRecordList GetSameHashList(const TSHA512 &AFileHashCode);
    TRecordList GetSameAbsList(const QString &AFileAbsPath);
    TRecordList GetSameRelList(const QString &AFileRelPath);
    /// Calls the consumer for every record (descending id) with the lock held; it may call back into the
    /// manager but must not wait on another thread that needs it.
    void IterateThruFiles(const TFileConsumer &AConsumer);
    int RecordCount();

    /// ARootFolder: the native synced root. ACustomerSyncFolders: client id to sync folder name.
    void BuildTargetFilePaths(
        const QString &ARootFolder, qint64 ARootCategoryID, const QHash<qint64, QString> &ACustomerSyncFolders);
    void ReconcileDocuments(qint64 ARootCategoryID, const QSet<qint64> &ACategoryList);
    void SyncDocuments();
    int GetUnsyncedFileCount();

    void SetOnProgressEvent(TProgressEvent AHandler) { FOnProgressEvent = std::move(AHandler); }
    const QString &GetRootFolder() const { return FRootFolder; }

private:
    friend class TDmsDatabaseFile;
    class TDatabaseFileCacheLoader;

    void ClearRecords();
    void DoProgress(double AProgress);
    TRecordList Select(const std::function<bool(const TDmsDatabaseFile &)> &APredicate);

    TDBC_Factory *FSQL_FrameWork;
    // Descending document id: the order in which the loader reads them.
    std::map<qint64, std::unique_ptr<TDmsDatabaseFile>, std::greater<qint64>> FRecords; // guarded by FLock
    mutable std::recursive_mutex FLock;
    QString FRootFolder;
    QString FLoadingError; // guarded by FLock
    TProgressEvent FOnProgressEvent;
    std::unique_ptr<TStdThreadPool> FThreadPool;
};

} // namespace bcv
