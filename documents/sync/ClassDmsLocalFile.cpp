/*
 * Brings the files of one folder tree into an index and lets a file keep its stored hash while its
 * size, time and identity stay the same. Records enter from the cache as rsPending or from
 * AddRecord as rsUnknown and wait in a queue; the indexer thread takes them one by one through
 * Refresh, which ends in rsReady or rsError. WriteCacheFile then stores the ready ones for the
 * next run. The manager's lock guards list, index and queue, and a record's lock guards its
 * values; where both are held, the manager's is taken first. The indexer must be stopped before
 * the cache is read or written.
 */
#include "documents/sync/ClassDmsLocalFile.h"

#include "documents/sync/DmsSyncPaths.h"
#include "foundation/core/OSError.h"
#include "foundation/files/StreamIo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bcv {

namespace {

// Path length field, 64-byte digest, time, size and the three identity numbers; a path of at least
// two characters ("\x").
constexpr qint64 kMinEntrySize = 4 + 4 + 64 + 8 + 8 + 12;
// Millions of entries; anything larger is no cache of ours.
constexpr qint64 kMaxCacheSize = qint64(1) << 30;

QString InvalidStatus(int AStatus)
{
    return QStringLiteral("Invalid file cache record status: ") + QString::number(AStatus);
}

// Stores the exact bits of the value in a fixed byte order. The time read back is therefore equal
// to the one saved, which the plain comparisons in Refresh and SettleFromStat rely on.
void WriteDouble(QIODevice &AStream, double AValue)
{
    quint64 bits;
    std::memcpy(&bits, &AValue, sizeof bits);
    StreamWriteLE<quint64>(AStream, bits);
}

} // namespace

// Cuts the time to whole milliseconds, so a nanosecond part of 234567890 becomes 234000000. Size
// and ID are set only once the time has been converted; on false they keep their former values.
bool TDmsFileStat::Assign(const struct stat &AStat)
{
    timespec mtime = AStat.st_mtim;
    // The stored form keeps milliseconds; a finer time would never compare equal after a reload.
    mtime.tv_nsec = (mtime.tv_nsec / 1000000) * 1000000;
    if (!FileTimeToDateTime(mtime, TimeUTC))
        return false;
    Size = AStat.st_size;
    ID.Clear();
    ID.InitFromDeviceAndInode(AStat.st_dev, AStat.st_ino);
    return true;
}

// The texts stand in the order of TStatus, so a new status needs both a text at its place and a
// higher bound in the check.
QString DmsLocalFileStatusToText(int AStatus)
{
    static const char *const texts[] = {"Unknown", "Cached", "Ready", "Error"};
    if (AStatus < 0 || AStatus > 3)
        return QStringLiteral("Invalid");
    return QString::fromLatin1(texts[AStatus]);
}

// ---------------------------------------------------------------------------------------------
// TDmsLocalFile

TDmsLocalFile::TDmsLocalFile(const QString &AAbsFilePath, const QString &ARelFilePath)
    : FFileRelPath(ARelFilePath), FFileAbsPath(AAbsFilePath)
{ }

// Sets the values back to "not known" but leaves status, paths and error text alone; the callers
// set those themselves.
void TDmsLocalFile::ResetFileData()
{
    FFileTimeStampUTC = -1.0;
    FFileSize = -1;
    FFileHashCode.Clear();
    FFileNtfsID.Clear();
}

// Takes all values under one lock. Separate getter calls could mix values from before and after a
// refresh.
TDmsLocalFile::TData TDmsLocalFile::GetData() const
{
    std::lock_guard lock(FLock);
    return TData {FFileTimeStampUTC, FFileSize, FFileHashCode, FFileStatus, FFileError};
}

void TDmsLocalFile::GetData(TDateTime &AFileTimeStampUTC, qint64 &AFileSize) const
{
    std::lock_guard lock(FLock);
    AFileTimeStampUTC = FFileTimeStampUTC;
    AFileSize = FFileSize;
}

qint64 TDmsLocalFile::GetFileSize() const
{
    std::lock_guard lock(FLock);
    return FFileSize;
}

TDateTime TDmsLocalFile::GetFileTimeStampUTC() const
{
    std::lock_guard lock(FLock);
    return FFileTimeStampUTC;
}

TSHA512 TDmsLocalFile::GetFileHashCode() const
{
    std::lock_guard lock(FLock);
    return FFileHashCode;
}

// Takes no lock itself: GetFileHashCode does, and FLock is not recursive, so locking here as well
// would block the thread on itself.
QString TDmsLocalFile::GetFileHashCodeAsString() const
{
    return GetFileHashCode().AsString();
}

TDmsLocalFile::TStatus TDmsLocalFile::GetStatus() const
{
    std::lock_guard lock(FLock);
    return FFileStatus;
}

QString TDmsLocalFile::GetFileRelPath() const
{
    std::lock_guard lock(FLock);
    return FFileRelPath;
}

QString TDmsLocalFile::GetFileAbsPath() const
{
    std::lock_guard lock(FLock);
    return FFileAbsPath;
}

// The order of the fields must match Load. The status is not stored: WriteCacheFile passes ready
// records only, and Load makes them pending again.
void TDmsLocalFile::Save(QIODevice &AStream) const
{
    std::lock_guard lock(FLock);
    WriteTextToStream(AStream, FFileRelPath);
    FFileHashCode.SaveToStream(&AStream);
    WriteDouble(AStream, FFileTimeStampUTC);
    StreamWriteLE<qint64>(AStream, FFileSize);
    FFileNtfsID.SaveToStream(AStream);
}

void TDmsLocalFile::Load(const char *&APos, const char *AEnd)
{
    // Hands out the next ACount bytes and moves APos on. Comparing with the bytes left, before the
    // pointer moves, keeps even a huge length field from reaching past the buffer.
    const auto take = [&](qint64 ACount) {
        if (ACount < 0 || AEnd - APos < ACount)
            throw EStreamError(QStringLiteral("Stream read error"));
        const char *at = APos;
        APos += ACount;
        return reinterpret_cast<const uchar *>(at);
    };
    const quint32 length = qFromLittleEndian<quint32>(take(4));
    // An odd length is no UTF-16 text: its last byte would have nowhere to go.
    if (length % 2 != 0)
        throw EStreamError(QStringLiteral("Stream read error"));
    // The length counts bytes, not characters: "\Smith\a.pdf" has 12 characters and a length of
    // 24, which makes its whole entry 4 + 24 + 64 + 8 + 8 + 12 = 120 bytes.
    const uchar *text = take(length);
    QString relPath(qsizetype(length / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < relPath.size(); ++i)
        relPath[i] = QChar(qFromLittleEndian<quint16>(text + 2 * i));
    // The cache lies in a folder others can write: its paths are outside data.
    DmsSyncCheckPath(relPath);
    const uchar *digest = take(64);
    const quint64 timeBits = qFromLittleEndian<quint64>(take(8));
    double time;
    std::memcpy(&time, &timeBits, sizeof time);
    const qint64 size = qFromLittleEndian<qint64>(take(8));
    const uchar *id = take(12);

    // Everything has been read and the path checked by now, so an entry that is too short or
    // refused leaves the record's fields untouched.
    std::lock_guard lock(FLock);
    FFileRelPath = relPath;
    FFileHashCode = TSHA512::FromBytes(QByteArray::fromRawData(reinterpret_cast<const char *>(digest), 64));
    FFileTimeStampUTC = time;
    FFileSize = size;
    FFileNtfsID.Clear();
    FFileNtfsID.Init(
        qFromLittleEndian<quint32>(id), qFromLittleEndian<quint32>(id + 4), qFromLittleEndian<quint32>(id + 8));
    // The cache holds relative paths only; ReadCacheFile adds the absolute path from the current
    // root, so the entries still fit after the folder has moved.
    FFileAbsPath.clear();
    FFileError.clear();
    FFileStatus = rsPending;
}

// Before the record is settled, a new path leaves its cached values in place so that they can be
// compared with the disk. Once it is ready or failed, the same path changes nothing, so a failed
// file is not tried again through this call, while another path discards the values.
bool TDmsLocalFile::SetAbsFilePath(const QString &AAbsFilePath)
{
    std::lock_guard lock(FLock);
    switch (FFileStatus) {
    case rsUnknown:
    case rsPending:
        FFileAbsPath = AAbsFilePath;
        return true;
    case rsReady:
    case rsError:
        if (FFileAbsPath == AAbsFilePath)
            return false;
        FFileAbsPath = AAbsFilePath;
        ResetFileData();
        FFileStatus = rsUnknown;
        FFileError.clear();
        return true;
    }
    throw Exception(InvalidStatus(FFileStatus));
}

// Holds the record's lock for the whole run, hashing included, so a getter called on this record
// meanwhile waits until the file has been read.
bool TDmsLocalFile::Refresh()
{
    std::lock_guard lock(FLock);
    try {
        if (FFileStatus == rsReady || FFileStatus == rsError)
            return false;
        if (FFileStatus > rsError)
            throw Exception(InvalidStatus(FFileStatus));

        // One stat for the identity, size and time; the file is read only when they changed. The walk
        // already decided whether a link counts, so the path is taken as it stands.
        struct stat st {
        };
        if (::stat(QFile::encodeName(FFileAbsPath).constData(), &st) != 0)
            RaiseLastOSError();
        // Opening something other than a regular file, such as a pipe, could block the indexer, so
        // it ends as an error before any reading.
        if (!S_ISREG(st.st_mode))
            throw Exception(QStringLiteral("Not a regular file: ") + FFileAbsPath);
        TDmsFileStat found;
        if (!found.Assign(st))
            throw Exception(QStringLiteral("Invalid file time: ") + FFileAbsPath);
        const TDateTime time = found.TimeUTC;
        const TNtfsFileID id = found.ID;

        bool changed = false;
        // A new record has nothing to compare with, so it takes over the values found and goes on
        // to be hashed.
        if (FFileStatus == rsUnknown) {
            FFileSize = st.st_size;
            FFileTimeStampUTC = time;
            FFileNtfsID = id;
            FFileHashCode.Clear();
            changed = true;
        } else if (FFileSize != st.st_size || FFileTimeStampUTC != time || !FFileNtfsID.Equals(id)) {
            // One difference is enough to drop the hash. A file replaced by another of the same
            // size and time still differs in its identity and is read again.
            FFileSize = st.st_size;
            FFileTimeStampUTC = time;
            FFileNtfsID = id;
            FFileHashCode.Clear();
            changed = true;
        }
        // Reached with an empty hash after a change, and also for a cached entry that was stored
        // without one.
        if (FFileHashCode.IsEmpty()) {
            FFileHashCode.FromString(TSHA512::FromFilePathAsString(FFileAbsPath));
            changed = true;
        }
        FFileStatus = rsReady;
        FFileError.clear();
        // False for a cached record that still agrees with the disk. A run in which nothing
        // changed therefore leaves FModified unset and the cache file as it is.
        return changed;
    } catch (const Exception &e) {
        // Failure counts as a change: the cache is written again without this record. That is also
        // how the entry of a deleted file leaves the cache, since its stat fails here.
        ResetFileData();
        FFileStatus = rsError;
        FFileError = e.Message();
        return true;
    }
}

bool TDmsLocalFile::SettleFromStat(const TDmsFileStat &AStat)
{
    std::lock_guard lock(FLock);
    // Exact comparison of the times works because both sides were cut to milliseconds by Assign.
    // An entry without a hash is left to Refresh, which has to read the file.
    if (FFileStatus != rsPending || FFileHashCode.IsEmpty() || FFileSize != AStat.Size
        || FFileTimeStampUTC != AStat.TimeUTC || !FFileNtfsID.Equals(AStat.ID))
        return false;
    FFileStatus = rsReady;
    FFileError.clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The indexer thread

class TDmsLocalFileManager::TLocalFileIndexer final : public TStdPooledThread
{
public:
    TLocalFileIndexer(TStdThreadPool *APool, TDmsLocalFileManager *AParent)
        : TStdPooledThread(APool), FParentCache(AParent)
    { }

protected:
    void Execute() override
    {
        // Looked up once per thread: a handler set after the indexer has started is not called
        // until a new indexer is started.
        const bool withProgress = bool(FParentCache->FOnProgressEvent);
        QElapsedTimer stopwatch;
        stopwatch.start();
        while (!IsAborted()) {
            // The event merely ends the wait early. The inner loop goes by the queue itself, so
            // several signals that end in one wake-up lose no record.
            WaitForAbortOrEvent(1000, &FParentCache->FEnqueueEvent);
            while (!IsAborted()) {
                if (withProgress && stopwatch.elapsed() > 1000) {
                    const double progress = FParentCache->GetProgress();
                    Synchronize([this, progress] { FParentCache->FOnProgressEvent(progress); });
                    stopwatch.restart();
                }
                if (!FParentCache->IndexNextRecord())
                    break;
            }
            // The report of 100 waits until a second has passed since the last one, and it repeats
            // while the index stays idle.
            if (withProgress && FParentCache->IsIndexingFinished() && stopwatch.elapsed() > 1000) {
                Synchronize([this] { FParentCache->FOnProgressEvent(100.0); });
                stopwatch.restart();
            }
        }
    }

private:
    TDmsLocalFileManager *FParentCache;
};

// ---------------------------------------------------------------------------------------------
// TDmsLocalFileManager

TDmsLocalFileManager::TDmsLocalFileManager(TStdWinSynchronizer *ASynchronizer)
    : FThreadPool(std::make_unique<TStdThreadPool>(ASynchronizer))
{ }

TDmsLocalFileManager::~TDmsLocalFileManager()
{
    // Must come before the lock is taken: the indexer needs FLock to finish its record, so waiting
    // for it with the lock held would never end.
    StopIndexing();
    {
        std::lock_guard lock(FLock);
        WriteCacheFile();
    }
    FThreadPool.reset();
}

TDmsLocalFile *TDmsLocalFileManager::AddRecord(
    const QString &AAbsFilePath, const QString &ARelFilePath, const TDmsFileStat *AStat)
{
    std::lock_guard lock(FLock);
    // The cache file changes with every run and is nobody's document: it is never read.
    const bool indexed = AAbsFilePath != FCacheFileName;
    if (TDmsLocalFile *record = FRecordIndex.value(ARelFilePath)) {
        // A record read from the cache is queued already; one the walk settles here costs the indexer
        // nothing when its turn comes.
        if (record->SetAbsFilePath(AAbsFilePath) && indexed && !(AStat && record->SettleFromStat(*AStat))) {
            // A cached record that does not settle may now stand in the queue twice. The second
            // turn is harmless, because Refresh returns at once for a settled record.
            FQueue.push_back(record);
            FEnqueueEvent.SetEvent();
        }
        return record;
    }
    // AStat is not used for a new record: without a stored hash the file has to be read anyway.
    auto record = std::make_unique<TDmsLocalFile>(AAbsFilePath, ARelFilePath);
    TDmsLocalFile *result = record.get();
    FRecords.push_back(std::move(record));
    FRecordIndex.insert(ARelFilePath, result);
    // A record left out of the queue stays rsUnknown, so the cache file never gets an entry for
    // itself.
    if (indexed) {
        FQueue.push_back(result);
        FEnqueueEvent.SetEvent();
    }
    return result;
}

TDmsLocalFile *TDmsLocalFileManager::FindRecord(const QString &ARelFilePath) const
{
    std::lock_guard lock(FLock);
    return FRecordIndex.value(ARelFilePath);
}

int TDmsLocalFileManager::RecordCount() const
{
    std::lock_guard lock(FLock);
    return int(FRecords.size());
}

void TDmsLocalFileManager::ClearRecords()
{
    // Queue and index hold plain pointers into FRecords, so all three are emptied together; the
    // indexer must not be working on a record at that time.
    FQueue.clear();
    FRecordIndex.clear();
    FRecords.clear();
}

void TDmsLocalFileManager::Load(const QString &ARootFolderPath)
{
    StopIndexing();
    ReadCacheFile(ARootFolderPath);
}

void TDmsLocalFileManager::ReadCacheFile(const QString &ARootFolderPath)
{
    std::lock_guard lock(FLock);
    ClearRecords();
    // Cleaning drops a trailing slash: "/srv/docs/" becomes "/srv/docs". AddRecord compares the
    // cache file's path as plain text, so callers must build absolute paths from the same clean
    // form.
    FRootFolder = QDir::cleanPath(ARootFolderPath.trimmed());
    FCacheFileName = FRootFolder + QLatin1Char('/') + CacheFileName();
    FModified = false;

    QFile cacheFile(FCacheFileName);
    if (!cacheFile.open(QIODevice::ReadOnly) || cacheFile.size() > kMaxCacheSize)
        return;
    // Read whole and parsed in memory.
    const QByteArray bytes = cacheFile.readAll();
    cacheFile.close();
    const char *pos = bytes.constData();
    const char *const end = pos + bytes.size();
    if (bytes.size() < 8 || qFromLittleEndian<quint32>(pos) != kCacheMagic)
        return;
    // The limit on the count rests on the smallest entry of 100 bytes: with 299 bytes left at most
    // 2 entries fit, and a count of 3 is refused. A zero or negative count reads no entries.
    const qint32 count = qFromLittleEndian<qint32>(pos + 4);
    pos += 8;
    // A count the file cannot hold is a damaged or forged cache, refused before anything is read.
    if (count > 0 && qint64(count) > (end - pos) / kMinEntrySize)
        return;
    try {
        FRecords.reserve(size_t(std::max(count, 0)));
        FRecordIndex.reserve(std::max(count, 0));
        for (qint32 i = 0; i < count; ++i) {
            auto record = std::make_unique<TDmsLocalFile>(QString(), QString());
            record->Load(pos, end);
            const QString relPath = record->FFileRelPath;
            // Of two entries with the same path the first stays; the second is freed here.
            if (FRecordIndex.contains(relPath))
                continue;
            QString absPath = FRootFolder + relPath;
            // Only the part behind the root is changed, since a backslash may be a legal character
            // in the root's own name. "/srv/docs" and "\Smith\a.pdf" give "/srv/docs/Smith/a.pdf".
            std::replace(absPath.begin() + FRootFolder.size(), absPath.end(), QChar(u'\\'), QChar(u'/'));
            record->FFileAbsPath = std::move(absPath);
            TDmsLocalFile *added = record.get();
            FRecords.push_back(std::move(record));
            FRecordIndex.insert(relPath, added);
            FQueue.push_back(added);
        }
        // Bytes left over mean that count and contents disagree, so the whole cache is dropped
        // rather than trusted in part.
        if (pos != end)
            ClearRecords();
    } catch (const Exception &) {
        ClearRecords();
    }
}

void TDmsLocalFileManager::Save()
{
    if (FCacheFileName.isEmpty())
        return;
    // The queue survives the stop, and the indexer goes on with it after the restart. It runs
    // after Save even if it was not running before.
    StopIndexing();
    {
        std::lock_guard lock(FLock);
        WriteCacheFile();
    }
    StartIndexing();
}

void TDmsLocalFileManager::WriteCacheFile()
{
    if (FCacheFileName.isEmpty() || !FModified)
        return;
    // The count stands ahead of the entries in the file, so the ready records are counted first.
    // With the lock held and the indexer stopped, the second pass finds the same ones.
    int count = 0;
    for (const auto &record : FRecords)
        if (record->GetStatus() == TDmsLocalFile::rsReady)
            ++count;
    // Removing first also removes a link planted in the cache's place instead of writing through it.
    QFile::remove(FCacheFileName);
    if (count > 0) {
        // Writes to a temporary file that takes the cache's name at commit, so an interrupted
        // write leaves no half-written cache under that name.
        QSaveFile file(FCacheFileName);
        try {
            if (!file.open(QIODevice::WriteOnly))
                throw Exception(file.errorString());
            StreamWriteLE<quint32>(file, kCacheMagic);
            StreamWriteLE<qint32>(file, count);
            for (const auto &record : FRecords)
                if (record->GetStatus() == TDmsLocalFile::rsReady)
                    record->Save(file);
            file.commit();
        } catch (const Exception &) {
            file.cancelWriting();
        }
    }
    FModified = false;
}

void TDmsLocalFileManager::StartIndexing()
{
    {
        // Records a walk settled from the cache wait in the queue since the cache was read; they are
        // dropped here in one pass instead of one turn of the indexer each.
        std::lock_guard lock(FLock);
        std::erase_if(FQueue, [](TDmsLocalFile *ARecord) { return ARecord->GetStatus() == TDmsLocalFile::rsReady; });
    }
    // One indexer at most; a further call just wakes the one that is there.
    if (FThreadPool->GetChildThreadCount() == 0)
        (new TLocalFileIndexer(FThreadPool.get(), this))->Resume();
    FEnqueueEvent.SetEvent();
}

void TDmsLocalFileManager::StopIndexing()
{
    // Wakes an indexer that is waiting for work. It checks for the abort between records, so the
    // wait lasts until the file being hashed is done.
    FEnqueueEvent.SetEvent();
    FThreadPool->AbortAndWaitForThreads();
}

bool TDmsLocalFileManager::IsIndexingFinished() const
{
    std::lock_guard lock(FLock);
    // The record taken last counts until its refresh is done, so a caller never reads a half-indexed one.
    return FQueue.empty() && FInWork == 0;
}

bool TDmsLocalFileManager::CheckForThreads()
{
    return FThreadPool->CheckForThreads();
}

void TDmsLocalFileManager::WaitForIndexing()
{
    while (!IsIndexingFinished()) {
        // Without an indexer the queue would never empty, so one is started here if none is
        // running.
        if (FThreadPool->GetChildThreadCount() == 0)
            StartIndexing();
        FThreadPool->CheckForThreads();
        // Runs the progress calls that the indexer hands to this thread; if they were not served,
        // the indexer could wait for this thread while this thread waits for it.
        FThreadPool->ProcessQueue(false);
        SleepMsecs(5);
    }
}

bool TDmsLocalFileManager::IndexNextRecord()
{
    TDmsLocalFile *record = nullptr;
    {
        std::lock_guard lock(FLock);
        if (FQueue.empty())
            return false;
        record = FQueue.front();
        FQueue.pop_front();
        // Raised under the same lock as the removal, so IsIndexingFinished cannot see an empty
        // queue while this record is still to be refreshed.
        ++FInWork;
    }
    // Hashing runs outside the manager lock so that the walk can go on adding records.
    if (record->Refresh())
        FModified = true;
    std::lock_guard lock(FLock);
    // Lowered after FModified is set, so whoever sees the indexing finished also sees that the
    // cache has to be written.
    --FInWork;
    return true;
}

double TDmsLocalFileManager::GetProgress() const
{
    std::lock_guard lock(FLock);
    if (FRecords.empty())
        return 100.0;
    // With 200 records and 50 still queued this gives 100 - 25 = 75. A record can be queued twice,
    // so the share is capped to keep the result from going below 0.
    return 100.0 - std::min(100.0, double(FQueue.size()) * 100.0 / double(FRecords.size()));
}

} // namespace bcv
