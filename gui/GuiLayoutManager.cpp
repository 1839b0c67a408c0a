/*
 * Keeps the user's layouts in one in-memory list in front of TT_GUI_LAYOUTS and writes changes
 * back through a pool limited to one worker. A load fills the list on that worker; readers first
 * wait for FLoaded, then take FLock and copy out what they need. A save changes the list at once
 * and queues the compression and the write, passing only the record's Key, by which the worker
 * finds the record again and picks insert or update. A delete drops the record first and queues
 * its statement behind the earlier writes. FLock guards the list and the key counter and is
 * released before a statement that writes or deletes.
 */
#include "gui/GuiLayoutManager.h"

#include "foundation/core/Exception.h"
#include "foundation/crypto/LibCryptoRoutines.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StdVersionInfo.h"
#include "foundation/threads/StdThreadPool.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "platform/widgets/BarLayout.h"
#include "platform/widgets/BarManager.h"
#include "sql/driver/SQL_Core.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/driver/SQL_Parameters.h"
#include "sql/driver/ServingWait.h"
#include "sql/rows/ClassSQL_Record.h"

#include <QBuffer>

namespace bcv {

namespace {

const QString TableName = QStringLiteral("TT_GUI_LAYOUTS");
const QString WhereTag = QStringLiteral("GuiLayoutManager");

TSQL_Parameter Param(const char *AName, const Variant &AValue, TFieldType AType)
{
    return TSQL_Parameter {QString::fromLatin1(AName), AValue, AType, {}};
}

/// The insert row: identity LT_ID, then the columns in their table order.
qint64 InsertGuiLayoutRow(TSQL_Core &ACore, const TLayoutRecord &ARecord, const QByteArray &ACompressed)
{
    TSQL_Record row(&ACore, TableName, QStringLiteral("LT_ID"), 0, QString(), false, 7);
    row.AddField(QStringLiteral("LT_PATH"), ftWideString, Variant(ARecord.Path));
    row.AddField(QStringLiteral("LT_DATA"), ftBlob, Variant(ACompressed));
    row.AddField(QStringLiteral("USER_ID"), ftLargeint, Variant(ARecord.UserID));
    row.AddField(QStringLiteral("LT_VERSION"), ftInteger, Variant(ARecord.Version));
    row.AddField(QStringLiteral("LT_TYPE"), ftInteger, Variant(qint32(LayoutTypeToInt(ARecord.LayoutType))));
    row.AddField(QStringLiteral("LT_ORI_HASH"), ftInteger, Variant(ARecord.OriHash));
    // RunUpdate keeps the returned value as the record's RecordID, which turns the next save of
    // that record into an update.
    return row.ExecInsert(true);
}

// Path, user and type stay as inserted. StoreLayout likewise leaves the type of an existing record
// alone, so cache and row agree.
void UpdateGuiLayoutRow(TSQL_Core &ACore, const TLayoutRecord &ARecord, const QByteArray &ACompressed)
{
    ACore.sqlExec(QStringLiteral("UPDATE [TT_GUI_LAYOUTS] SET [LT_DATA]=:p, [LT_VERSION]=:VERSION, "
                                 "[LT_ORI_HASH]=:HASH WHERE [LT_ID]=:ID"),
        {Param("p", Variant(ACompressed), ftBlob), Param("VERSION", Variant(ARecord.Version), ftInteger),
            Param("HASH", Variant(ARecord.OriHash), ftInteger), Param("ID", Variant(ARecord.RecordID), ftLargeint)});
}

TGuiLayoutManager *GlobalManager = nullptr;

} // namespace

TLayoutType IntToLayoutType(qint64 AValue)
{
    // The range is checked in 64 bits, before the cast: 4294967297 cut to 32 bits would come out
    // as 1 and pass for ltBarManager.
    if (AValue < ltUnknown || AValue > ltFilters)
        throw Exception(QStringLiteral("Invalid layout type value: ") + QString::number(AValue));
    return static_cast<TLayoutType>(AValue);
}

int LayoutTypeToInt(TLayoutType AType)
{
    return static_cast<int>(AType);
}

QByteArray CompressLayoutData(const QByteArray &AData)
{
    Variant zipped;
    SaveBlobVariantToBlobVariantZipped(Variant(AData), zipped);
    return zipped.ToByteArray();
}

std::optional<QByteArray> DecompressLayoutData(const QByteArray &ACompressed)
{
    // The stream is unpacked into this local array, so bytes written before a failure are dropped
    // with it and the caller gets either the whole layout or none.
    QByteArray result;
    QBuffer buffer(&result);
    buffer.open(QIODevice::WriteOnly);
    try {
        CopyFromBlobVariantToStreamEx(Variant(ACompressed), buffer, true);
    } catch (const Exception &) {
        return std::nullopt;
    }
    return result;
}

qint32 GetDesignTextHash(const QString &ADesignText)
{
    if (ADesignText.isEmpty())
        return -1;
    // The length is in bytes, two for each UTF-16 unit. Folding 0 into -1 keeps 0 free: it is the
    // hash SaveGridLayout stores, so no design text can match it.
    const quint32 crc = UpdateCrc32(0xFFFFFFFFu, ADesignText.utf16(), ADesignText.size() * 2);
    return crc == 0 ? -1 : static_cast<qint32>(crc);
}

// A manager "Main" with one bar "File" and no named items gives "object Main: TBarManager\n  bar
// File\n". Adding, removing, renaming or reordering named elements changes the text, and with it
// the hash that LoadMenuLayout compares. Elements without a name are left out and do not affect
// it.
QString GetBarManagerDesignText(const TBarManager &ABarManager)
{
    if (ABarManager.objectName().isEmpty())
        return {};
    QString text = QStringLiteral("object %1: TBarManager\n").arg(ABarManager.objectName());
    for (int i = 0; i < ABarManager.BarCount(); ++i) {
        const TBar *bar = ABarManager.Bar(i);
        if (!bar->objectName().isEmpty())
            text += QStringLiteral("  bar %1\n").arg(bar->objectName());
    }
    for (const TBarItem *item : ABarManager.Items())
        if (!item->objectName().isEmpty())
            text += QStringLiteral("  item %1: %2\n")
                        .arg(item->objectName(), QString::fromLatin1(item->metaObject()->className()));
    return text;
}

qint32 GetBarManagerHash(const TBarManager &ABarManager)
{
    return GetDesignTextHash(GetBarManagerDesignText(ABarManager));
}

TGuiLayoutManager::TGuiLayoutManager(
    TSQL_Core *ACore, TStdWinSynchronizer *ASynchronizer, std::function<qint64()> ACurrentUser)
    : FCore(ACore), FCurrentUser(std::move(ACurrentUser)), FThreadPool(std::make_unique<TStdThreadPool>(ASynchronizer))
{
    // One worker: operations reach the database in the order they were started.
    FThreadPool->SetForkLimit(1);
}

TGuiLayoutManager::~TGuiLayoutManager()
{
    // The queued tasks capture this. FLock, FRecords and FLoaded are declared after the pool and
    // would be destroyed before it, so the pool is ended here while they still exist.
    FThreadPool->AbortAndWaitForThreads();
    FThreadPool.reset();
}

qint32 TGuiLayoutManager::CurrentLayoutVersion()
{
    return static_cast<qint32>(GetApplicationVersionInt64());
}

void TGuiLayoutManager::Load()
{
    Clear();
    // The user is read on the calling thread and handed to the task by value, so the load keeps to
    // the user who was logged in when it started.
    const qint64 user = FCurrentUser();
    // This must follow Clear, which sets the event; in the other order readers would not wait for
    // the load.
    FLoaded.ResetEvent();
    FThreadPool->Fork([this, user](TStdPooledThread *) {
        RunLoad(user);
        // RunLoad catches its own failures, so this line is reached after a failed load too.
        // Without it WaitForLoad, which has no time limit, would not return.
        FLoaded.SetEvent();
    });
}

// Runs on the worker. Rows enter the cache one by one, so when the query fails midway the layouts
// read before the failure stay usable.
void TGuiLayoutManager::RunLoad(qint64 AUserID)
{
    TSQL_Parameters statement;
    statement.SetSqlAndParameters(QStringLiteral("SELECT * FROM TT_GUI_LAYOUTS WHERE ([USER_ID]=:USER_ID)"),
        {Param("USER_ID", Variant(AUserID), ftLargeint)});
    try {
        FCore->sqlIterate(statement, [&](TSQL_Query &AQuery) {
            TLayoutRecord record;
            record.RecordID = AQuery.FieldByName(QStringLiteral("LT_ID")).Value().ToInt64();
            record.UserID = AUserID;
            record.Path = AQuery.FieldByName(QStringLiteral("LT_PATH")).Value().ToString();
            try {
                record.LayoutType = IntToLayoutType(AQuery.FieldByName(QStringLiteral("LT_TYPE")).Value().ToInt64());
            } catch (const Exception &e) {
                // One foreign row must not hide the user's other layouts.
                ReportThreadError(WhereTag,
                    QStringLiteral("Layout \"%1\" (LT_ID %2) skipped: %3")
                        .arg(record.Path, QString::number(record.RecordID), e.Message()));
                // Leaves the callback for this row only; the iteration goes on with the next one.
                return;
            }
            record.Version = AQuery.FieldByName(QStringLiteral("LT_VERSION")).Value().ToInt32();
            record.OriHash = AQuery.FieldByName(QStringLiteral("LT_ORI_HASH")).Value().ToInt32();
            const Variant blob = AQuery.FieldByName(QStringLiteral("LT_DATA")).Value();
            if (!blob.IsNull()) {
                // A damaged layout still enters the cache, without data. Loading it answers false,
                // but a later save finds its RecordID and overwrites the row instead of inserting
                // a second one.
                record.Data = DecompressLayoutData(blob.ToByteArray());
                if (!record.Data)
                    ReportThreadError(WhereTag,
                        QStringLiteral("Layout \"%1\" (LT_ID %2) is damaged and is not applied")
                            .arg(record.Path, QString::number(record.RecordID)));
            }
            // The lock is taken only after the row has been read and unpacked, so it covers just
            // the key counter and the list, both shared with StoreLayout.
            std::lock_guard lock(FLock);
            record.Key = FNextKey++;
            FRecords.push_back(std::move(record));
        });
    } catch (...) {
        ReportThreadError(WhereTag + QStringLiteral(".Load"), std::current_exception());
    }
}

void TGuiLayoutManager::Clear()
{
    // Queued writes are the user's newest layouts: they run before the cache goes.
    FThreadPool->WaitForThreadsAndQueue();
    // An emptied cache counts as loaded: readers find nothing instead of waiting.
    FLoaded.SetEvent();
    std::lock_guard lock(FLock);
    FRecords.clear();
}

void TGuiLayoutManager::WaitFor()
{
    FThreadPool->WaitForThreadsAndQueue();
}

void TGuiLayoutManager::WaitForLoad()
{
    // Call this before taking FLock. The load needs FLock to add its rows, so waiting while
    // holding it would deadlock.
    WaitForEventServing(FLoaded, INFINITE);
}

// The caller holds FLock. The pointer is good only until the next push_back or DeleteLayoutRecord,
// either of which may move records. Paths are compared case-sensitively.
TLayoutRecord *TGuiLayoutManager::FindLayoutRecord(const QString &APath, qint64 AUserID)
{
    for (TLayoutRecord &record : FRecords)
        if (record.UserID == AUserID && record.Path == APath)
            return &record;
    return nullptr;
}

// Queued writes use the key because a pointer or an index may refer to another record by the time
// they run.
TLayoutRecord *TGuiLayoutManager::FindLayoutRecordByKey(quint64 AKey)
{
    for (TLayoutRecord &record : FRecords)
        if (record.Key == AKey)
            return &record;
    return nullptr;
}

// ARecord must point into FRecords, with FLock held. Deleting A from A, B, C leaves C, B; the last
// record is only popped, as moving it onto itself could empty it.
void TGuiLayoutManager::DeleteLayoutRecord(TLayoutRecord *ARecord)
{
    // The order of the cache is not kept: the last record takes the vacated slot.
    if (ARecord != &FRecords.back())
        *ARecord = std::move(FRecords.back());
    FRecords.pop_back();
}

std::optional<TLayoutRecord> TGuiLayoutManager::CachedRecord(const QString &APath)
{
    WaitForLoad();
    std::lock_guard lock(FLock);
    const TLayoutRecord *record = FindLayoutRecord(APath, FCurrentUser());
    return record ? std::optional(*record) : std::nullopt;
}

// There are two kinds of "none": no result means no record at the path, while a result without
// Data means a record whose blob was Null or damaged. The answer is a copy, so callers can apply
// it after the lock is released.
std::optional<TGuiLayoutManager::TLayoutData> TGuiLayoutManager::GetLayoutData(const QString &APath, qint64 AUserID)
{
    WaitForLoad();
    std::lock_guard lock(FLock);
    const TLayoutRecord *record = FindLayoutRecord(APath, AUserID);
    if (!record)
        return std::nullopt;
    // Both sides in the column's width: the packed version may not fit 32 bits.
    return TLayoutData {record->Data, record->Version == CurrentLayoutVersion(), record->OriHash};
}

void TGuiLayoutManager::StoreLayout(const QString &APath, QByteArray AData, qint32 AOriHash, TLayoutType ALayoutType)
{
    WaitForLoad();
    const qint64 user = FCurrentUser();
    quint64 key = 0;
    {
        std::lock_guard lock(FLock);
        TLayoutRecord *record = FindLayoutRecord(APath, user);
        if (!record) {
            // RecordID 0 marks the record as not yet inserted. The zero version and hash are
            // placeholders, overwritten just below together with the data.
            FRecords.push_back(TLayoutRecord {0, user, APath, std::nullopt, 0, ALayoutType, 0, FNextKey++});
            record = &FRecords.back();
        }
        record->Version = CurrentLayoutVersion();
        record->OriHash = AOriHash;
        // The cache keeps the newest layout even when the write fails.
        record->Data = AData;
        // Only the key leaves the locked block; the record itself may move or be deleted before
        // the write runs.
        key = record->Key;
    }
    // The bytes are moved into the task, which is possible only because the cache has taken its
    // copy above. Compression runs on the worker and does not hold up the caller.
    FThreadPool->Fork([this, key, data = std::move(AData)](TStdPooledThread *) {
        QByteArray compressed;
        try {
            compressed = CompressLayoutData(data);
        } catch (...) {
            ReportThreadError(WhereTag + QStringLiteral(".Save"), std::current_exception());
            return;
        }
        RunUpdate(key, compressed);
    });
}

// Runs on the worker. When a new layout is saved twice in quick succession, the first write finds
// RecordID 0, inserts and stores the new id; the second, running after it on the same thread,
// finds that id and updates. With parallel workers both could insert.
void TGuiLayoutManager::RunUpdate(quint64 AKey, const QByteArray &ACompressed)
{
    TLayoutRecord snapshot;
    {
        std::lock_guard lock(FLock);
        const TLayoutRecord *record = FindLayoutRecordByKey(AKey);
        if (!record)
            return; // cleared since: its delete is queued after this write
        snapshot = *record;
        // The row takes its data from ACompressed, so the snapshot need not hold on to the
        // unpacked layout during the statement.
        snapshot.Data.reset();
    }
    try {
        if (snapshot.RecordID != 0) {
            UpdateGuiLayoutRow(*FCore, snapshot, ACompressed);
            return;
        }
        const qint64 id = InsertGuiLayoutRow(*FCore, snapshot, ACompressed);
        std::lock_guard lock(FLock);
        // The lock was free during the insert, so the record is looked up again. If it has been
        // deleted meanwhile the id is dropped, and the delete queued behind this write removes the
        // row by user and path.
        if (TLayoutRecord *record = FindLayoutRecordByKey(AKey))
            record->RecordID = id;
    } catch (...) {
        // After a failed insert RecordID stays 0, so the next save tries to insert again.
        ReportThreadError(QStringLiteral("%1.Save \"%2\"").arg(WhereTag, snapshot.Path), std::current_exception());
    }
}

// Rows are matched by user and path rather than by LT_ID, because a record deleted before its
// insert ran never learned its id.
void TGuiLayoutManager::RunDelete(qint64 AUserID, const QString &APath)
{
    try {
        FCore->sqlExec(QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE (USER_ID=:USER_ID) AND (LT_PATH=:PATH)"),
            {Param("USER_ID", Variant(AUserID), ftLargeint), Param("PATH", Variant(APath), ftWideString)});
    } catch (...) {
        ReportThreadError(QStringLiteral("%1.Clear \"%2\"").arg(WhereTag, APath), std::current_exception());
    }
}

bool TGuiLayoutManager::LoadGridLayout(const std::function<void(QIODevice &AStream)> &AApply, const QString &APath)
{
    const auto layout = GetLayoutData(APath, FCurrentUser());
    if (!layout || !layout->Data)
        return false;
    // AApply works on a local copy with no lock held, so it may itself call back into the manager.
    QByteArray bytes = *layout->Data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        AApply(buffer);
    } catch (const Exception &e) {
        ReportThreadError(WhereTag,
            QStringLiteral("Grid layout \"%1\" could not be applied and is deleted: %2").arg(APath, e.Message()));
        // The failure to apply is already reported, so an error while clearing is swallowed and
        // the caller simply gets false.
        try {
            ClearGridLayout(APath);
        } catch (...) { }
        return false;
    }
    return true;
}

void TGuiLayoutManager::SaveGridLayout(const std::function<void(QIODevice &AStream)> &AWrite, const QString &APath)
{
    QByteArray bytes;
    {
        // The inner block ends the buffer before the bytes it wrote into are handed on.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        try {
            AWrite(buffer);
        } catch (const Exception &e) {
            ReportThreadError(WhereTag, QStringLiteral("Grid layout \"%1\" not saved: %2").arg(APath, e.Message()));
            return;
        }
    }
    // Grid layouts have no design to compare with: 0 is stored as the hash, and LoadGridLayout
    // does not look at it.
    StoreLayout(APath, bytes, 0, ltGridView);
}

bool TGuiLayoutManager::LoadMenuLayout(TBarManager &ABarManager, const QString &APath)
{
    if (APath.isEmpty())
        return false;
    const auto layout = GetLayoutData(APath, FCurrentUser());
    if (!layout || !layout->Data)
        return false;
    const qint32 hash = GetBarManagerHash(ABarManager);
    // The value -1 stands for "no design", so two of them do not count as a match. A layout saved
    // with hash 1234 is applied only while the manager still hashes to 1234; otherwise it is
    // deleted, and the answer is still true.
    const bool unchanged = hash != -1 && hash == layout->OriHash;
    if (!unchanged) {
        ClearMenuLayout(APath);
        return true;
    }
    // A stream the program cannot read leaves the menus as they are and stays stored.
    if (TBarLayout::Load(ABarManager, *layout->Data) && !layout->IsCurrentVersion)
        SaveMenuLayout(ABarManager, APath);
    return true;
}

void TGuiLayoutManager::SaveMenuLayout(const TBarManager &ABarManager, const QString &APath)
{
    if (APath.isEmpty())
        return;
    StoreLayout(APath, TBarLayout::Save(ABarManager), GetBarManagerHash(ABarManager), ltBarManager);
}

// Serves grids as well, through ClearGridLayout, since records are found by user and path whatever
// their type.
void TGuiLayoutManager::ClearMenuLayout(const QString &APath)
{
    WaitForLoad();
    const qint64 user = FCurrentUser();
    {
        std::lock_guard lock(FLock);
        TLayoutRecord *record = FindLayoutRecord(APath, user);
        if (!record)
            return;
        DeleteLayoutRecord(record);
    }
    // Going through the queue puts the delete behind any write already waiting for this path,
    // which would otherwise bring the row back.
    FThreadPool->Fork([this, user, APath](TStdPooledThread *) { RunDelete(user, APath); });
}

void TGuiLayoutManager::ClearAllMenuLayouts()
{
    // The statement below bypasses the queue, so pending saves must finish first; a late insert
    // would survive the delete. A running load ends here too.
    FThreadPool->WaitForThreadsAndQueue();
    const qint64 user = FCurrentUser();
    {
        std::lock_guard lock(FLock);
        // Walking backwards fits the swap in DeleteLayoutRecord: the record moved into slot i
        // comes from the end and has already been checked. Menu, grid, menu becomes menu, grid,
        // then grid. The index is signed so that an empty list starts at -1 and skips the loop.
        for (auto i = qsizetype(FRecords.size()) - 1; i >= 0; --i)
            if (FRecords[i].UserID == user && FRecords[i].LayoutType == ltBarManager)
                DeleteLayoutRecord(&FRecords[i]);
    }
    FCore->sqlExec(
        QStringLiteral("DELETE FROM TT_GUI_LAYOUTS WHERE \r\n ([LT_TYPE]=:TYPE) AND \r\n ([USER_ID]=:USER_ID)"),
        {Param("TYPE", Variant(qint32(LayoutTypeToInt(ltBarManager))), ftInteger),
            Param("USER_ID", Variant(user), ftLargeint)});
}

TGuiLayoutManager *GuiLayoutManager()
{
    return GlobalManager;
}

// Only the pointer is kept: a manager registered earlier is not deleted, and null withdraws the
// current one.
void RegisterGuiLayoutManager(TGuiLayoutManager *AManager)
{
    GlobalManager = AManager;
}

} // namespace bcv
