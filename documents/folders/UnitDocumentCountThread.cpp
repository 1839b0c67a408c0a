/*
 * Counts the documents of each folder with grouped SQL and sums them up the folder tree.
 * TDocumentCountThread::Start runs this on a pool worker, which takes the tree from the folder
 * cache, queries folder by folder, adds records for folders without one, computes the recursive
 * sums and then hands the result to the synchroniser thread. FFirst holds indexes into FRecords,
 * so records may be appended but not removed or reordered. Nothing clears the collected state, so
 * each TDocumentCounts object serves a single run.
 */
#include "documents/folders/UnitDocumentCountThread.h"

#include "datacache/DBC_Factory.h"
#include "foundation/threads/StdThreadPool.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "sql/driver/SQL_Driver.h"

#include <memory>

namespace bcv {

namespace {

// NULL folder ids become 0, the value for "no folder", which the counting passes over.
qint64 IdOrZero(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : AValue.ToInt64();
}

} // namespace

void TDocumentCounts::Append(const TDocumentCountRec &ARec)
{
    const auto key = qMakePair(ARec.CategoryID, ARec.SubcategoryName);
    // Only the first record of a key is indexed. The size before push_back is the index the new
    // record is about to get.
    if (!FFirst.contains(key))
        FFirst.insert(key, int(FRecords.size()));
    FRecords.push_back(ARec);
}

int TDocumentCounts::FindCategoryCount(qint64 ACategoryID) const
{
    // Returns an index into FRecords, not a count; -1 means the folder has no record of its own. A
    // null and an empty QString compare equal, so either form of the empty name is found.
    return FFirst.value(qMakePair(ACategoryID, QString()), -1);
}

bool TDocumentCounts::QueryDocumentCounts(TDBC_Factory &AFactory, TSQL_Query &AQuery, const TAbortTest &AAborted)
{
    if (AAborted())
        return false;

    // One snapshot of the folder cache for the whole run, so that every look-up sees the same tree.
    std::vector<qint64> folderOrder;
    AFactory.GetDBC<TDBC_DocumentFolders>()->Iterate(TSQL_Table::fAll, [&](TDBC_DocumentFolderRecord *AFolder) {
        TFolder folder;
        folder.Parent = AFolder->GetParentID();
        folder.Hidden = AFolder->GetHidden();
        folder.Deleted = AFolder->GetDeletedValue();
        FFolders.insert(AFolder->GetCategoryID(), folder);
        // FFolders is a hash without a stable order; this list keeps the cache's order for the
        // records added later.
        folderOrder.push_back(AFolder->GetCategoryID());
    });

    std::vector<qint64> ids;
    // The ids are collected in full first, because the same query object runs the statements of
    // the loop below. Client and deleted flag are not looked at yet, so a listed folder may turn
    // out to have no rows.
    AFactory.sqlIterate(AQuery, QStringLiteral("SELECT [CATEGORY_ID] FROM [TT_DOCS] GROUP BY [CATEGORY_ID]"),
        [&](TSQL_Query &AQ) { ids.push_back(IdOrZero(AQ.Field(0).Value())); });

    for (const qint64 id : ids) {
        if (AAborted())
            return false;
        if (id <= 0)
            continue; // documents without folder are never counted
        QString sql = FOptions.CountSubcategories
            ? QStringLiteral("SELECT [CATEGORY_ID], [DOC_SUBCATEGORY], Count(*) AS [DOC_COUNT]")
            : QStringLiteral("SELECT [CATEGORY_ID], NULL AS [DOC_SUBCATEGORY], Count(*) AS [DOC_COUNT]");
        sql += QStringLiteral(" FROM [TT_DOCS]");
        if (FOptions.CustomerID == 0)
            sql += QStringLiteral(" WHERE ([DOC_DELETED]=0)");
        else
            sql += QStringLiteral(" WHERE ([CUSTOMER_ID]=%1) AND ([DOC_DELETED]=0)").arg(FOptions.CustomerID);
        // Grouping by sub-folder stays even when its name is selected as NULL. Such a folder then
        // returns several nameless rows, which the callback adds together: 3 own documents and 2
        // under "Smith" become one record with 5.
        sql += QStringLiteral(" AND ([CATEGORY_ID]=%1) GROUP BY [CATEGORY_ID], [DOC_SUBCATEGORY]").arg(id);
        AFactory.sqlIterate(AQuery, sql, [&](TSQL_Query &AQ) {
            const qint64 folderId = IdOrZero(AQ.FieldByName(QStringLiteral("CATEGORY_ID")).Value());
            if (folderId <= 0)
                return;
            const Variant nameValue = AQ.FieldByName(QStringLiteral("DOC_SUBCATEGORY")).Value();
            const QString name = nameValue.IsNull() ? QString() : nameValue.ToString();
            const int count = int(IdOrZero(AQ.FieldByName(QStringLiteral("DOC_COUNT")).Value()));
            // Only nameless rows are merged into an existing record. With sub-folders counted,
            // this also joins a NULL and an empty sub-folder value.
            const int own = name.isEmpty() ? FindCategoryCount(folderId) : -1;
            if (own >= 0) {
                FRecords[size_t(own)].DocCount += count;
                return;
            }
            const auto folder = FFolders.constFind(folderId);
            if (folder == FFolders.cend())
                return; // a folder the cache does not know
            TDocumentCountRec rec;
            rec.CategoryID = folderId;
            rec.ParentCategoryID = folder->Parent;
            rec.SubcategoryName = name;
            rec.CategoryIsHidden = folder->Hidden;
            rec.CategoryIsDeleted = folder->Deleted;
            rec.DocCount = count;
            Append(rec);
        });
    }
    if (AAborted())
        return false;
    // Must come before the recursive sums, which start and descend only through nameless folder
    // records. A folder without one would cut off everything below it.
    RepairEmptyCategories(folderOrder);
    if (FOptions.CountRecursively)
        CalcRecursiveCount(0);
    return true;
}

void TDocumentCounts::RepairEmptyCategories(const std::vector<qint64> &AFolderOrder)
{
    // Append makes the vector grow, so the loop is held to the records present at the start.
    const size_t existing = FRecords.size();
    for (size_t i = 0; i < existing; ++i) {
        // A copy, not a reference: Append may reallocate the vector and leave a reference
        // dangling.
        const TDocumentCountRec rec = FRecords[i];
        if (rec.SubcategoryName.isEmpty() || FindCategoryCount(rec.CategoryID) >= 0)
            continue;
        // With records "x" 2 and "y" 3 and no nameless one, "x" adds the folder's record with 0
        // and "y" then finds it.
        TDocumentCountRec own = rec;
        own.SubcategoryName.clear();
        own.DocCount = 0;
        own.DocCountRecursive = 0;
        Append(own);
    }
    // Gives folders without any counted document a zero record, so that documents in their child
    // folders still reach the levels above.
    for (const qint64 id : AFolderOrder) {
        const TFolder &folder = FFolders[id];
        if (folder.Deleted || FindCategoryCount(id) >= 0)
            continue;
        if (folder.Hidden && !FOptions.CountInHiddenCategories)
            continue;
        TDocumentCountRec rec;
        rec.CategoryID = id;
        rec.ParentCategoryID = folder.Parent;
        rec.CategoryIsHidden = folder.Hidden;
        rec.CategoryIsDeleted = folder.Deleted;
        Append(rec);
    }
}

bool TDocumentCounts::Skipped(const TDocumentCountRec &ARec) const
{
    // A skipped folder also cuts off its children: a visible folder inside a hidden one is not
    // reached and keeps a recursive count of 0. Direct counts are not affected.
    return ARec.CategoryIsDeleted || (ARec.CategoryIsHidden && !FOptions.CountInHiddenCategories);
}

int TDocumentCounts::CalcRecursiveCount(qint64 ACategoryID)
{
    // 0 stands for the invisible root above the top-level folders. The useful result is
    // DocCountRecursive in the records; QueryDocumentCounts ignores the returned sum. A folder
    // whose chain of parents does not arrive at 0 is not reached.
    if (ACategoryID == 0) {
        int sum = 0;
        for (size_t i = 0; i < FRecords.size(); ++i) {
            const TDocumentCountRec &rec = FRecords[i];
            if (!Skipped(rec) && rec.ParentCategoryID == 0 && rec.SubcategoryName.isEmpty())
                sum += CalcRecursiveCount(rec.CategoryID);
        }
        return sum;
    }
    const int own = FindCategoryCount(ACategoryID);
    // A parent link that leads round in a circle must not recurse for ever: the folder on the path
    // adds nothing the second time.
    if (own < 0 || FRecursionGuard.contains(ACategoryID))
        return 0;
    FRecursionGuard.insert(ACategoryID, 1);
    int total = FRecords[size_t(own)].DocCount;
    for (size_t i = 0; i < FRecords.size(); ++i) {
        if (Skipped(FRecords[i]))
            continue;
        if (FRecords[i].CategoryID == ACategoryID && !FRecords[i].SubcategoryName.isEmpty()) {
            // A sub-folder has nothing below it, so its recursive count equals its direct one.
            total += FRecords[i].DocCount;
            FRecords[i].DocCountRecursive = FRecords[i].DocCount;
        } else if (FRecords[i].ParentCategoryID == ACategoryID && FRecords[i].SubcategoryName.isEmpty()) {
            // Only the child's nameless record leads down. Its sub-folder records are added inside
            // that call and would count twice here. For example, 2 own, 2 in "Smith" and 1 in
            // child folder "2019" give 5.
            total += CalcRecursiveCount(FRecords[i].CategoryID);
        }
    }
    // Leaving the folder takes it off the path, so the guard holds only the ancestors of the
    // folder being summed.
    FRecursionGuard.remove(ACategoryID);
    FRecords[size_t(own)].DocCountRecursive = total;
    return total;
}

int TDocumentCounts::GetDocCount(const QString &AName, qint64 ACategoryID) const
{
    const int index = FFirst.value(qMakePair(ACategoryID, AName), -1);
    if (index < 0)
        return 0;
    const TDocumentCountRec &rec = FRecords[size_t(index)];
    // In recursive mode a skipped folder answers 0 even when its record holds direct documents.
    return FOptions.CountRecursively ? rec.DocCountRecursive : rec.DocCount;
}

void TDocumentCountThread::Start(
    TStdThreadPool &APool, TDBC_Factory *AFactory, const TDocumentCounts::TOptions &AOptions, TPublish APublish)
{
    // The factory is captured as a plain pointer and must outlive the run. The options are copied,
    // so the caller's may go away.
    APool.Fork([AFactory, AOptions, APublish](TStdPooledThread *AThread) {
        // Shared, so that the closure passed to Synchronize keeps the counts alive until they are
        // published.
        auto counts = std::make_shared<TDocumentCounts>(AOptions);
        {
            // The inner block releases the query before the worker turns to the synchroniser.
            TSQL_QueryPtr query = AFactory->CreateQuery();
            if (!counts->QueryDocumentCounts(*AFactory, *query, [AThread] { return AThread->IsAborted(); }))
                return;
        }
        if (AThread->IsAborted())
            return;
        AThread->Synchronize(
            [AThread, counts, APublish] {
                // An abort that came while the call waited in the queue still wins.
                if (!AThread->IsAborted() && APublish)
                    APublish(*counts);
            },
            QStringLiteral("TDocumentCountThread.PopulateDocCountSafe"));
    });
}

} // namespace bcv
