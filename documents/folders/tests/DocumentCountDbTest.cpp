// Document counts against the real server: client filter, sub-folders, hidden and deleted folders,
// direct and recursive sums, aborts and the pooled run.
#include "documents/folders/UnitDocumentCountThread.h"
#include "foundation/threads/StdThreadPool.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Builds a small tree for each test: Taxes with child 2019, Hidden with child Inner, and Empty,
// Gone and Other at top level. Documents are spread over two clients so that each filter changes
// at least one expected number.
class DocumentCounts : public DocumentsDatabase
{
protected:
    void SetUp() override
    {
        DocumentsDatabase::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the inserts below would run without a usable database.
        if (HasFatalFailure() || IsSkipped())
            return;
        FTaxes = NewFolder(QStringLiteral("Taxes"), 0);
        F2019 = NewFolder(QStringLiteral("2019"), FTaxes);
        FHidden = NewFolder(QStringLiteral("Hidden"), 0, true);
        FHiddenChild = NewFolder(QStringLiteral("Inner"), FHidden);
        FEmpty = NewFolder(QStringLiteral("Empty"), 0);
        FGone = NewFolder(QStringLiteral("Gone"), 0, false, true);
        FOther = NewFolder(QStringLiteral("Other"), 0);
        FClientA = NewClient(QStringLiteral("Able"));
        FClientB = NewClient(QStringLiteral("Baker"));

        // Taxes gets 3 documents of its own and 2 in "Smith", 5 in all; the one live document in
        // 2019 brings its recursive count to 6.
        NewDocs(2, FTaxes, FClientA);
        NewDocs(1, FTaxes, FClientB);
        NewDocs(2, FTaxes, FClientA, QStringLiteral("Smith"));
        NewDocs(1, F2019, FClientA);
        // Marked deleted, so 2019 must still count 1.
        NewDocs(1, F2019, FClientA, QString(), true);
        NewDocs(3, FHidden, FClientA);
        NewDocs(1, FHiddenChild, FClientA);
        // The document is live but its folder is deleted, so the recursive count of Gone must stay
        // 0.
        NewDocs(1, FGone, FClientA);
        // Has a sub-folder name but no folder; its group arrives with a NULL id and must be left
        // out.
        NewDocs(1, 0, FClientA, QStringLiteral("Loose"));
        NewDocs(1, FOther, FClientB);
    }

    qint64 NewFolder(const QString &AName, qint64 AParent, bool AHidden = false, bool ADeleted = false)
    {
        // Folders are inserted through their cache class, because QueryDocumentCounts reads the
        // tree from there and not by its own SQL.
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(AName);
        folder.SetParentID(AParent);
        folder.SetHidden(AHidden);
        folder.SetDeletedValue(ADeleted);
        folder.NotifyDBC_Insert(this);
        // Read after the insert, so that the new row's id is returned.
        return folder.GetCategoryID();
    }
    qint64 NewClient(const QString &AName)
    {
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME) VALUES ('%1')").arg(AName));
        // Takes the highest id as the new one, which holds while ids rise and nobody else inserts
        // clients at the same time.
        return QueryColumn(QStringLiteral("SELECT MAX(CUSTOMER_ID) FROM TT_CUSTOMERS")).value(0).toLongLong();
    }
    // Folder 0 and an empty sub-folder are stored as NULL. Text goes into the statement unescaped,
    // so test names must not contain a single quote.
    void NewDocs(int ACount, qint64 AFolder, qint64 AClient, const QString &ASub = QString(), bool ADeleted = false)
    {
        for (int i = 0; i < ACount; ++i)
            Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_TITLE, CUSTOMER_ID, CATEGORY_ID, DOC_SUBCATEGORY, "
                                "DOC_DELETED, DOC_TIMESTAMP) VALUES ('d', %1, %2, %3, %4, NOW())")
                     .arg(AClient)
                     .arg(AFolder ? QString::number(AFolder) : QStringLiteral("NULL"))
                     .arg(ASub.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(ASub))
                     .arg(ADeleted ? 1 : 0));
    }
    TDocumentCounts Count(const TDocumentCounts::TOptions &AOptions)
    {
        TDocumentCounts counts(AOptions);
        TSQL_QueryPtr query = FA->CreateQuery();
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(counts.QueryDocumentCounts(*FA, *query, [] { return false; }));
        return counts;
    }

    qint64 FTaxes = 0, F2019 = 0, FHidden = 0, FHiddenChild = 0, FEmpty = 0, FGone = 0, FOther = 0;
    qint64 FClientA = 0, FClientB = 0;
};

TEST_F(DocumentCounts, CountsFollowClientSubFoldersHiddenAndRecursion)
{
    struct Case {
        const char *Name;
        TDocumentCounts::TOptions Options;
        QList<std::tuple<qint64 *, const char *, int>> Expected;
    };
    // Names for the positional flags in TOptions, whose order is sub-folders, client, recursive,
    // hidden.
    const bool recursive = true, direct = false, subs = true, noSubs = false, hidden = true, noHidden = false;
    const qint64 A = FClientA;
    // For client A, Taxes gives 2 directly and 2 + 2 + 1 = 5 recursively. Hidden gives 3 directly
    // even when hidden folders are not counted, because that option governs only recursive sums
    // and the added zero records. When they are counted, its sum is 3 + 1 = 4. "smith" finds
    // nothing, since names are compared with case.
    const QList<Case> cases = {
        // Without sub-folder counting every stored sub-folder value is summed into the folder's record.
        {"all clients, recursive", {noSubs, 0, recursive, noHidden},
            {{&FTaxes, "", 6}, {&F2019, "", 1}, {&FHidden, "", 0}, {&FEmpty, "", 0}, {&FOther, "", 1},
                {&FGone, "", 0}}},
        {"client, direct, sub-folders", {subs, A, direct, noHidden},
            {{&FTaxes, "", 2}, {&FTaxes, "Smith", 2}, {&FTaxes, "smith", 0}, {&F2019, "", 1}, {&FOther, "", 0},
                {&FHidden, "", 3}}},
        {"client, recursive, sub-folders", {subs, A, recursive, noHidden},
            {{&FTaxes, "", 5}, {&FTaxes, "Smith", 2}, {&FHidden, "", 0}, {&FHiddenChild, "", 0}}},
        {"hidden folders counted", {noSubs, 0, recursive, hidden}, {{&FHidden, "", 4}, {&FHiddenChild, "", 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TDocumentCounts counts = Count(c.Options);
        for (const auto &[folder, name, expected] : c.Expected)
            EXPECT_EQ(counts.GetDocCount(QString::fromUtf8(name), *folder), expected) << name << " in " << *folder;
    }
}

TEST_F(DocumentCounts, AllDocumentsInSubFoldersGiveZeroDirectAndTheirSumRecursively)
{
    // No document lies directly in this folder, so its own record comes from RepairEmptyCategories
    // with a count of 0.
    const qint64 only = NewFolder(QStringLiteral("Only subs"), 0);
    NewDocs(2, only, FClientA, QStringLiteral("x"));
    NewDocs(3, only, FClientA, QStringLiteral("y"));
    EXPECT_EQ(Count({true, 0, false, false}).GetDocCount(QString(), only), 0);
    // The sum runs over that zero record and both sub-folders: 0 + 2 + 3 = 5.
    EXPECT_EQ(Count({true, 0, true, false}).GetDocCount(QString(), only), 5);
}

TEST_F(DocumentCounts, AnAbortedRunReportsFalseAndAPooledRunPublishesOnce)
{
    int asked = 0;
    TDocumentCounts counts({false, 0, true, false});
    TSQL_QueryPtr query = FA->CreateQuery();
    // The third question answers yes. The folders set up above yield more than one id, so the loop
    // does ask a third time, before its second folder.
    EXPECT_FALSE(counts.QueryDocumentCounts(*FA, *query, [&] { return ++asked > 2; }));
    EXPECT_EQ(asked, 3); // before the first statement, the first folder, then the abort

    TStdThreadPool pool(FA->Synchronizer());
    int published = 0;
    int taxes = -1;
    TDocumentCountThread::Start(pool, FA, {false, 0, true, false}, [&](const TDocumentCounts &ACounts) {
        ++published;
        taxes = ACounts.GetDocCount(QString(), FTaxes);
    });
    // The callback writes to local variables by reference, so the test must wait here before it
    // reads them or returns.
    pool.WaitForThreads();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(taxes, 6);

    // Aborting the pool while the run is under way: nothing is published.
    published = 0;
    // The abort is requested before Start, so this covers a run that begins in a pool already told
    // to abort.
    pool.AbortThreads(true, false);
    TDocumentCountThread::Start(pool, FA, {false, 0, true, false}, [&](const TDocumentCounts &) { ++published; });
    pool.WaitForThreads();
    EXPECT_EQ(published, 0);
}

} // namespace
