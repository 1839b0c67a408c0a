// The index of the disk files of one synced root folder: size, last-write time (UTC), SHA-512 and file
// identity of each file, filled by one background indexer thread and kept between runs in the cache
// file "BrindlecoveFileCache.bin" in the root folder, so that an unchanged file is not read again.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/crypto/SHA512.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/threads/StdThreadPool.h"

#include <QHash>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;
struct stat;

namespace bcv {

class TDmsLocalFileManager;

/// What one stat of a file says: size, last-write time (UTC, whole milliseconds, as the cache keeps
/// it) and identity.
struct TDmsFileStat {
    qint64 Size = -1;
    TDateTime TimeUTC = -1.0;
    TNtfsFileID ID;

    /// False when the time cannot be stored.
    bool Assign(const struct stat &AStat);
};

/// One indexed file. Every getter and setter takes the record's own lock, so any thread may read it
/// while the indexer refreshes it. Owned by its manager.
class TDmsLocalFile
{
public:
    enum TStatus : quint8 { rsUnknown = 0, rsPending = 1, rsReady = 2, rsError = 3 };

    /// The values of GetData.
    struct TData {
        TDateTime FileTimeStampUTC = -1.0;
        qint64 FileSize = -1;
        TSHA512 FileHashCode;
        TStatus FileStatus = rsUnknown;
        QString FileError;
    };

    TDmsLocalFile(const QString &AAbsFilePath, const QString &ARelFilePath);
    TDmsLocalFile(const TDmsLocalFile &) = delete;
    TDmsLocalFile &operator=(const TDmsLocalFile &) = delete;

    TData GetData() const;
    void GetData(TDateTime &AFileTimeStampUTC, qint64 &AFileSize) const;
    qint64 GetFileSize() const;
    TDateTime GetFileTimeStampUTC() const;
    TSHA512 GetFileHashCode() const;
    /// 128 upper-case hexadecimal digits; empty while no hash is known.
    QString GetFileHashCodeAsString() const;
    TStatus GetStatus() const;
    QString GetFileRelPath() const;
    QString GetFileAbsPath() const;

    /// One cache entry (see docs/document-sync.md). Load refuses a relative path that is not a plain
    /// sync path below the root (EDmsSyncPathError) and sets rsPending with no absolute path.
    void Save(QIODevice &AStream) const;
    /// Reads the entry at APos (before AEnd) and moves APos past it; EStreamError when it runs short.
    void Load(const char *&APos, const char *AEnd);

private:
    friend class TDmsLocalFileManager;

    void ResetFileData(); // lock held
    /// Reads the file again when the record is not settled; true when the record changed. Runs on the
    /// indexer thread; only Exception subclasses are caught (they end as rsError).
    bool Refresh();
    /// A cached record whose size, time and identity agree with AStat becomes ready without reading the
    /// file; true when it did.
    bool SettleFromStat(const TDmsFileStat &AStat);
    /// True when the record must be indexed again. Raises "Invalid file cache record status: N".
    bool SetAbsFilePath(const QString &AAbsFilePath);

    mutable std::mutex FLock;
    TDateTime FFileTimeStampUTC = -1.0;
    qint64 FFileSize = -1;
    TSHA512 FFileHashCode;
    QString FFileRelPath;
    QString FFileAbsPath;
    TNtfsFileID FFileNtfsID;
    TStatus FFileStatus = rsUnknown;
    QString FFileError;
};

/// "Unknown", "Cached", "Ready", "Error"; "Invalid" for any other value.
QString DmsLocalFileStatusToText(int AStatus);

/// The index of one root folder. Create, load, save and free it on the synchroniser's thread (its waits
/// serve that thread); AddRecord and FindRecord may be called from any thread. Progress handlers run on
/// the synchroniser's thread.
class TDmsLocalFileManager
{
public:
    using TProgressEvent = std::function<void(double AProgress)>;

    static constexpr quint32 kCacheMagic = 0xF1CACE02u;
    static QString CacheFileName() { return QStringLiteral("BrindlecoveFileCache.bin"); }

    explicit TDmsLocalFileManager(TStdWinSynchronizer *ASynchronizer);
    /// Stops indexing and writes the cache when the index changed.
    ~TDmsLocalFileManager();
    TDmsLocalFileManager(const TDmsLocalFileManager &) = delete;
    TDmsLocalFileManager &operator=(const TDmsLocalFileManager &) = delete;

    /// The record of the sync path, created (and queued for indexing) when missing; an existing one is
    /// queued again when its absolute path changed. AStat is what the caller's walk found for the file:
    /// a cached record that agrees with it is ready at once and not queued. Borrowed: the manager owns it.
    TDmsLocalFile *AddRecord(
        const QString &AAbsFilePath, const QString &ARelFilePath, const TDmsFileStat *AStat = nullptr);
    /// The record or null; keys are compared exactly.
    TDmsLocalFile *FindRecord(const QString &ARelFilePath) const;
    int RecordCount() const;

    /// Empties the index and reads the cache of the root folder. A missing, foreign, short or
    /// inconsistent cache file reads as no cache, silently. Does not start the indexer.
    void Load(const QString &ARootFolderPath);
    /// Load without stopping the indexer, for a caller that has stopped it and reads the cache on a
    /// worker meanwhile; no other call on the manager until it returns. Any thread.
    void ReadCacheFile(const QString &ARootFolderPath);
    /// Writes the cache when the index changed (stopping and restarting the indexer around it).
    void Save();
    void StartIndexing();
    void StopIndexing();
    /// The queue is empty and no record is in work.
    bool IsIndexingFinished() const;
    /// True when no indexer thread is left; serves the synchroniser once.
    bool CheckForThreads();
    /// Waits until the queue is empty and the record in work is done (serving the synchroniser).
    void WaitForIndexing();

    void SetOnProgressEvent(TProgressEvent AHandler) { FOnProgressEvent = std::move(AHandler); }
    const TProgressEvent &GetOnProgressEvent() const { return FOnProgressEvent; }
    const QString &GetCacheFileName() const { return FCacheFileName; }

private:
    class TLocalFileIndexer;
    friend class TLocalFileIndexer;

    bool IndexNextRecord();
    double GetProgress() const;
    void ClearRecords(); // lock held
    void WriteCacheFile(); // lock held

    mutable std::recursive_mutex FLock;
    // Insertion order is kept so that a cache read and written again comes out byte for byte.
    std::vector<std::unique_ptr<TDmsLocalFile>> FRecords; // guarded by FLock
    QHash<QString, TDmsLocalFile *> FRecordIndex; // guarded by FLock
    std::deque<TDmsLocalFile *> FQueue; // guarded by FLock
    std::atomic<int> FInWork {0};
    TStdEvent FEnqueueEvent {false, false};
    QString FCacheFileName;
    QString FRootFolder;
    TProgressEvent FOnProgressEvent;
    std::atomic<bool> FModified {false};
    std::unique_ptr<TStdThreadPool> FThreadPool;
};

} // namespace bcv
