// Per-user layouts of menus and grids, kept in TT_GUI_LAYOUTS: read once per log-in into memory,
// served from memory, written back in the background.
#pragma once

#include "foundation/threads/StdEvent.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace bcv {

class TBarManager;
class TSQL_Core;
class TStdThreadPool;
class TStdWinSynchronizer;

/// The ordinal stored in LT_TYPE.
enum TLayoutType : int { ltUnknown = 0, ltBarManager = 1, ltGridView = 2, ltFilters = 3 };

/// 0..3 as the enumeration; any other value raises "Invalid layout type value: N". Pure.
TLayoutType IntToLayoutType(qint64 AValue);
int LayoutTypeToInt(TLayoutType AType);

/// The zlib stream (best compression) of the bytes, and its inverse; DecompressLayoutData answers
/// nothing for bytes that are no complete zlib stream. Pure; any thread.
QByteArray CompressLayoutData(const QByteArray &AData);
std::optional<QByteArray> DecompressLayoutData(const QByteArray &ACompressed);

/// The fingerprint of a menu design text: CRC-32 (reflected IEEE polynomial, preset all ones, no
/// final inversion) over its UTF-16 code units, two bytes each; -1 for an empty text or a CRC of 0.
qint32 GetDesignTextHash(const QString &ADesignText);
/// The design text of a bar manager: its class and object name, then each named bar and item with
/// its class, in creation order. Empty when the manager has no object name: such a manager has no
/// design to compare against, and its layouts are never applied. Main thread.
QString GetBarManagerDesignText(const TBarManager &ABarManager);
qint32 GetBarManagerHash(const TBarManager &ABarManager);

/// One cached layout.
struct TLayoutRecord {
    qint64 RecordID = 0; ///< LT_ID; 0 until the row is inserted
    qint64 UserID = 0;
    QString Path;
    std::optional<QByteArray> Data; ///< the decompressed layout; none when the blob was Null or damaged
    qint32 Version = 0;
    TLayoutType LayoutType = ltUnknown;
    qint32 OriHash = 0;
    quint64 Key = 0; ///< identifies the record to the writes queued for it
};

/// Keeps the current user's menu and grid layouts. Public operations run on the main thread. Every
/// load, write and delete runs on one serial queue (a pool limited to one thread), so they reach the
/// database in the order they were started: a delete never removes a row saved after it, and a save
/// after a delete inserts afresh. Main-thread reads of the cache wait (serving the synchroniser)
/// until a load started earlier has ended, so windows opened during the load see every layout.
/// Background failures (a row that cannot be read, a write that fails) are reported through the
/// thread error hook and never stop the rest; the cache keeps the newest layout in any case.
class TGuiLayoutManager
{
public:
    /// ACore, ASynchronizer borrowed, outliving the manager. ACurrentUser answers the logged-in user.
    TGuiLayoutManager(TSQL_Core *ACore, TStdWinSynchronizer *ASynchronizer, std::function<qint64()> ACurrentUser);
    ~TGuiLayoutManager();
    TGuiLayoutManager(const TGuiLayoutManager &) = delete;
    TGuiLayoutManager &operator=(const TGuiLayoutManager &) = delete;

    /// Empties the cache and reads the current user's layouts in the background; returns at once.
    void Load();
    /// Waits until the queued operations have ended (writes are never dropped), then empties the cache.
    void Clear();
    /// Waits until every queued operation has ended, serving the synchroniser; no time limit.
    void WaitFor();

    /// Hands the cached grid layout to AApply, which applies it to a grid's columns from the stream;
    /// true when one was applied. A layout whose AApply raises is cleared (in memory and in the
    /// database), reported, and the grid keeps its columns.
    bool LoadGridLayout(const std::function<void(QIODevice &AStream)> &AApply, const QString &APath);
    /// Stores what AWrite writes of a grid's columns as the grid's layout; a write that raises is
    /// reported and nothing is stored.
    void SaveGridLayout(const std::function<void(QIODevice &AStream)> &AWrite, const QString &APath);
    void ClearGridLayout(const QString &APath) { ClearMenuLayout(APath); }

    /// Applies the cached menu layout when it was saved against the current design (re-stamped with
    /// the program's version when it came from another), else deletes it. True when a cached layout
    /// was found and processed without error.
    bool LoadMenuLayout(TBarManager &ABarManager, const QString &APath);
    void SaveMenuLayout(const TBarManager &ABarManager, const QString &APath);
    /// Forgets the current user's layout at the path in memory and, when one was cached, in the
    /// database.
    void ClearMenuLayout(const QString &APath);
    /// Forgets every menu layout of the current user; the delete runs on the calling thread and
    /// raises what the database raises.
    void ClearAllMenuLayouts();

    /// Whether windows save their layouts when they close: the user's setting, asked through the
    /// query the program installs (false without one).
    bool CanAutoSaveLayout() const { return FCanAutoSaveLayout && FCanAutoSaveLayout(); }
    void SetCanAutoSaveLayout(std::function<bool()> AQuery) { FCanAutoSaveLayout = std::move(AQuery); }

    /// The version stamp stored with a layout: the program's packed version in the column's 32 bits.
    static qint32 CurrentLayoutVersion();
    /// Test access: a copy of the cached record of the current user at the path.
    std::optional<TLayoutRecord> CachedRecord(const QString &APath);

private:
    struct TLayoutData {
        std::optional<QByteArray> Data;
        bool IsCurrentVersion = false;
        qint32 OriHash = 0;
    };
    void WaitForLoad();
    TLayoutRecord *FindLayoutRecord(const QString &APath, qint64 AUserID);
    TLayoutRecord *FindLayoutRecordByKey(quint64 AKey);
    void DeleteLayoutRecord(TLayoutRecord *ARecord);
    std::optional<TLayoutData> GetLayoutData(const QString &APath, qint64 AUserID);
    void StoreLayout(const QString &APath, QByteArray AData, qint32 AOriHash, TLayoutType ALayoutType);
    void RunLoad(qint64 AUserID);
    void RunUpdate(quint64 AKey, const QByteArray &ACompressed);
    void RunDelete(qint64 AUserID, const QString &APath);

    TSQL_Core *FCore;
    std::function<qint64()> FCurrentUser;
    std::function<bool()> FCanAutoSaveLayout;
    std::unique_ptr<TStdThreadPool> FThreadPool;
    std::mutex FLock; // the cache; never held across a statement or a callback
    std::vector<TLayoutRecord> FRecords;
    quint64 FNextKey = 1;
    TStdEvent FLoaded {true, true}; // reset while a load runs
};

/// The program's instance; null until the main program registers one. Main thread.
TGuiLayoutManager *GuiLayoutManager();
void RegisterGuiLayoutManager(TGuiLayoutManager *AManager);

} // namespace bcv
