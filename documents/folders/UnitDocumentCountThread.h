// Document counts per folder and per private client sub-folder, counted on a pooled worker so that the
// folder tree shows at once and its counts follow.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace bcv {

class TDBC_Factory;
class TSQL_Query;
class TStdThreadPool;

/// One folder (empty sub-folder name) or one (folder, sub-folder) pair.
struct TDocumentCountRec {
    qint64 CategoryID = 0;
    qint64 ParentCategoryID = 0; ///< 0: top-level folder
    QString SubcategoryName; ///< empty: the folder's own documents
    bool CategoryIsHidden = false;
    bool CategoryIsDeleted = false;
    int DocCount = 0; ///< documents directly in the folder or sub-folder
    int DocCountRecursive = 0; ///< with sub-folders and child folders at any depth
};

/// The counts of one run. Records keep the order in which they were added; every look-up takes the first
/// match. Used by one thread at a time: filled on the worker, read on the main thread after publishing.
class TDocumentCounts
{
public:
    struct TOptions {
        bool CountSubcategories = false;
        qint64 CustomerID = 0; ///< 0: documents of every client
        bool CountRecursively = true;
        bool CountInHiddenCategories = false;
    };
    using TAbortTest = std::function<bool()>;

    explicit TDocumentCounts(const TOptions &AOptions) : FOptions(AOptions) { }

    /// One grouped statement per folder that holds documents, AAborted asked before the first statement,
    /// before each folder and at the end. True only when it ran to the end without abort. Database
    /// errors pass on.
    bool QueryDocumentCounts(TDBC_Factory &AFactory, TSQL_Query &AQuery, const TAbortTest &AAborted);
    /// The first record of the folder whose sub-folder name equals AName exactly: its recursive count when
    /// counting recursively, else its direct count; 0 when there is none.
    int GetDocCount(const QString &AName, qint64 ACategoryID) const;
    const std::vector<TDocumentCountRec> &Records() const { return FRecords; }
    const TOptions &Options() const { return FOptions; }

private:
    struct TFolder {
        qint64 Parent = 0;
        bool Hidden = false;
        bool Deleted = false;
    };

    void Append(const TDocumentCountRec &ARec);
    int FindCategoryCount(qint64 ACategoryID) const;
    void RepairEmptyCategories(const std::vector<qint64> &AFolderOrder);
    int CalcRecursiveCount(qint64 ACategoryID);
    bool Skipped(const TDocumentCountRec &ARec) const;

    TOptions FOptions;
    QHash<qint64, TFolder> FFolders;
    std::vector<TDocumentCountRec> FRecords;
    QHash<QPair<qint64, QString>, int> FFirst; ///< (folder, name) -> first record index
    QHash<qint64, int> FRecursionGuard; ///< folders on the current recursion path
};

/// Starts one count run on the pool. When it ran to the end and nobody aborted the pool's thread in the
/// meantime, APublish runs once on the pool's synchroniser thread with the counts; an aborted run
/// publishes nothing. A failing statement goes to the thread-error hook and publishes nothing.
class TDocumentCountThread
{
public:
    using TPublish = std::function<void(const TDocumentCounts &ACounts)>;

    static void Start(
        TStdThreadPool &APool, TDBC_Factory *AFactory, const TDocumentCounts::TOptions &AOptions, TPublish APublish);
};

} // namespace bcv
