/*
 * Carries out folder operations that touch several cached folder rows or copy one. The methods
 * that change many folders first collect ids or plain rows from the cache and write only
 * afterwards, because the writes change the cache being read. MergeFolders goes furthest: it plans
 * the whole merge in memory, writes the folder rows in one transaction and moves the documents
 * after the commit.
 */
#include "documents/folders/ClassDBC_DocumentFoldersGuiHelper.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "platform/dataaccess/DbConnection.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "sql/driver/SQL_Driver.h"

#include <QHash>
#include <functional>
#include <vector>

namespace bcv {

namespace {

// Holds values, not a pointer to the cached record, so a row stays usable while later writes
// change the cache.
struct TFolderRow {
    qint64 ID = 0;
    qint64 Parent = 0;
    QString Name;
    bool Deleted = false;
};

/// The cached folders in cache order, deleted ones included.
std::vector<TFolderRow> SnapshotFolders(TDBC_DocumentFolders &AFolders)
{
    std::vector<TFolderRow> rows;
    AFolders.Iterate(TSQL_Table::fAll, [&](TDBC_DocumentFolderRecord *AFolder) {
        rows.push_back(
            {AFolder->GetCategoryID(), AFolder->GetParentID(), AFolder->GetName(), AFolder->GetDeletedValue()});
    });
    return rows;
}

// Gives the caller its own copy of a cached folder to edit, or null when the id is not in the
// cache.
std::unique_ptr<TDBC_DocumentFolderRecord> CopyOf(TDBC_DocumentFolders &AFolders, qint64 AFolderID)
{
    std::unique_ptr<TSQL_Record> copy;
    if (IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder = AFolders.GetRecordIntf(AFolderID))
        copy = folder->GetCopy();
    return std::unique_ptr<TDBC_DocumentFolderRecord>(static_cast<TDBC_DocumentFolderRecord *>(copy.release()));
}

} // namespace

void TDBC_DocumentFoldersGuiHelper::FixHiddenFolders(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    auto *folders = ADBC_Factory->GetDBC<TDBC_DocumentFolders>();
    TStdUniqueIdList ids(10, true);
    // Iterate only gathers the live folders that are not hidden themselves. BranchIsHidden is
    // asked after the iteration has ended, and since the folder itself is visible, a hidden branch
    // then comes from a folder above it.
    std::vector<std::pair<qint64, bool>> candidates;
    folders->Iterate(TSQL_Table::fAll, [&](TDBC_DocumentFolderRecord *AFolder) {
        if (!AFolder->GetHidden() && !AFolder->GetDeletedValue())
            candidates.emplace_back(AFolder->GetCategoryID(), true);
    });
    for (const auto &[id, unused] : candidates)
        if (folders->BranchIsHidden(id, false))
            ids.TryAdd(id);
    if (ids.Count() == 0)
        return;
    TDBC_DocumentFolderRecordTable::MakeDocumentFoldersHidden(
        ADBC_Factory, ids, true, ASessionMutex, ABroadcaster, AThread);
}

bool TDBC_DocumentFoldersGuiHelper::DuplicateFolder(TDBC_Factory *ADBC_Factory, const QString &ANewName,
    qint64 &ANewFolderID, void *ABroadcaster, qint64 AParentID, qint64 ASourceID)
{
    // Set before the first return, so the caller gets 0 on each path that returns false.
    ANewFolderID = 0;
    if (ASourceID <= 0)
        return false;
    auto *folders = ADBC_Factory->GetDBC<TDBC_DocumentFolders>();
    std::unique_ptr<TDBC_Record> row = folders->CreateDatabaseRecord();
    {
        // The inner block lets go of the cached source record before the insert.
        IDBC_CacheRecord<TDBC_DocumentFolderRecord> source = folders->GetRecordIntf(ASourceID);
        if (!source)
            return false;
        row->CopyFrom(*source.GetRecord());
    }
    auto &copy = static_cast<TDBC_DocumentFolderRecord &>(*row);
    copy.SetModified();
    // The copy took over the source's id along with the other columns. Clearing it keeps the new
    // row from carrying that id, and the new one is read back after the insert.
    copy.SetValueByName(QStringLiteral("CATEGORY_ID"), Variant());
    copy.SetName(ANewName.trimmed());
    copy.SetParentID(AParentID);
    copy.NotifyDBC_Insert(ABroadcaster);
    ANewFolderID = copy.GetCategoryID();
    return true;
}

void TDBC_DocumentFoldersGuiHelper::ChangeParentFolder(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    qint64 AFromParentID, qint64 AToParentID)
{
    auto *folders = ADBC_Factory->GetDBC<TDBC_DocumentFolders>();
    // The loop runs over a snapshot because each move changes a parent in the cache. Deleted
    // children stay where they are.
    for (const TFolderRow &row : SnapshotFolders(*folders))
        if (!row.Deleted && row.Parent == AFromParentID && row.ID != 0)
            TDBC_DocumentFolderRecord::ChangeParentDocumentFolder(
                ADBC_Factory, row.ID, AToParentID, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_DocumentFoldersGuiHelper::MergeFolders(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    qint64 ADestinationID, qint64 ASourceID)
{
    auto *folders = ADBC_Factory->GetDBC<TDBC_DocumentFolders>();
    // One snapshot of the tree for the whole merge: children in tree order under each parent.
    std::vector<qint64> order;
    // The tree order matters later: when several destination children share a name, the first one
    // in this order takes the merge.
    folders->IterateTree([&](qint64 AID, const qint32 &) { order.push_back(AID); });
    QHash<qint64, TFolderRow> byId;
    QHash<qint64, std::vector<qint64>> children;
    for (const qint64 id : order) {
        IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder = folders->GetRecordIntf(id);
        if (!folder)
            continue;
        byId.insert(id, {id, folder->GetParentID(), folder->GetName(), folder->GetDeletedValue()});
        children[folder->GetParentID()].push_back(id);
    }
    // Both folders must be in the snapshot, otherwise the method ends before it writes anything.
    if (!byId.contains(ASourceID) || !byId.contains(ADestinationID))
        return;

    // The rows to write, in order; nothing is written before the whole plan is made.
    std::vector<std::pair<qint64, qint64>> moves; // folder -> new parent
    std::vector<qint64> merged; // sources that end deleted, the outermost last
    std::vector<std::pair<qint64, qint64>> documentMoves; // from -> to
    // Plans one pair and calls itself for each child that has a namesake. If S holds A and B and D
    // holds "a", plan(D, S) first runs plan(a, A), then notes B for a move to D. The result is
    // merged = A, S and documentMoves = A to a, S to D. The children map stays unchanged
    // meanwhile, so two source children with the same unmatched name both move.
    std::function<void(qint64, qint64)> plan = [&](qint64 ADest, qint64 ASource) {
        for (const qint64 child : children.value(ASource)) {
            const QString name = byId[child].Name;
            qint64 match = 0;
            for (const qint64 candidate : children.value(ADest)) {
                // A deleted namesake is passed over, since merging into it would put the source's
                // contents in a deleted folder.
                if (byId[candidate].Deleted)
                    continue;
                // Both names are lower-cased first, so "Invoices" and "INVOICES" count as the same
                // folder.
                if (QString::localeAwareCompare(byId[candidate].Name.toLower(), name.toLower()) == 0) {
                    match = candidate;
                    break;
                }
            }
            if (match != 0)
                plan(match, child);
            else
                moves.emplace_back(child, ADest);
        }
        merged.push_back(ASource);
        documentMoves.emplace_back(ASource, ADest);
    };
    plan(ADestinationID, ASourceID);

    // The folder rows change in one transaction: every write of this thread joins it while it is open.
    // A failure rolls it back and reloads the cache, which the writes had already changed.
    TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
    // The query is created only to reach the connection and is kept until the transaction has
    // ended.
    TDbConnection &connection = *query->Connection();
    connection.StartTransaction();
    try {
        // Changes one folder through a private copy. The modified marks are reset first, so only
        // what AChange sets counts as a change. A folder no longer in the cache is skipped.
        auto write = [&](qint64 AFolderID, const std::function<void(TDBC_DocumentFolderRecord &)> &AChange) {
            std::unique_ptr<TDBC_DocumentFolderRecord> copy = CopyOf(*folders, AFolderID);
            if (!copy)
                return;
            copy->ResetModified();
            AChange(*copy);
            copy->NotifyDBC_Update(ABroadcaster);
        };
        // Children leave the source before it is marked deleted. The parent is captured under its
        // own name because C++17 does not let a lambda capture a structured binding directly.
        for (const auto &[folder, parent] : moves)
            write(folder, [parent = parent](TDBC_DocumentFolderRecord &ARow) { ARow.SetParentID(parent); });
        for (const qint64 source : merged)
            write(source, [](TDBC_DocumentFolderRecord &ARow) { ARow.SetDeletedValue(true); });
        connection.Commit();
    } catch (...) {
        // The failure may already have ended the transaction, so it is rolled back only while it
        // is open.
        if (connection.InTransaction())
            connection.Rollback();
        folders->Load();
        // Rethrowing also skips the document moves below, so documents stay in place when the
        // folder changes were undone.
        throw;
    }
    query.reset();
    // The documents follow their folders through the audited document writes.
    for (const auto &[from, to] : documentMoves)
        TDBC_DocumentRecordTable::MoveDocumentsToFolder(ADBC_Factory, from, to, ASessionMutex, ABroadcaster, AThread);
}

} // namespace bcv
