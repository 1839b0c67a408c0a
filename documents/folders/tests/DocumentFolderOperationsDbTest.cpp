// Folder operations against the real server: merging trees (names matched without case, deleted
// children never matched), duplicating, moving child folders and repairing hidden flags; the second
// workstation follows every change.
#include "documents/folders/ClassDBC_DocumentFoldersGuiHelper.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Builds small folder trees through workstation FA and renders them as one line of text, so a
// single string comparison checks names, parents, hidden flags and deletions together.
class DocumentFolderOperations : public DocumentsDatabase
{
protected:
    // The folder goes in through a record of FA's own folder table, not by plain SQL. A parent of
    // 0 makes a top-level folder. The record dies on return, so the tests keep only the ID, which
    // is read after the insert.
    qint64 NewFolder(const QString &AName, qint64 AParent, bool AHidden = false, bool ADeleted = false)
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(AName);
        folder.SetParentID(AParent);
        folder.SetHidden(AHidden);
        folder.SetDeletedValue(ADeleted);
        folder.NotifyDBC_Insert(this);
        return folder.GetCategoryID();
    }
    void NewDoc(qint64 AFolder)
    {
        Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_TITLE, CATEGORY_ID, DOC_TIMESTAMP) VALUES ('d', %1, NOW())")
                 .arg(AFolder));
    }
    // Counts in the database table itself, so the result shows what was written there and not what
    // a workstation holds in memory. A missing result counts as 0.
    int DocsIn(qint64 AFolder) const
    {
        return QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_DOCS WHERE CATEGORY_ID=%1").arg(AFolder))
            .value(0)
            .toInt();
    }
    /// "name<parent" (" h" when hidden) of each live folder, "x" for a deleted one, on the workstation.
    static QString Shape(TDBC_Factory *AWorkstation, const QList<qint64> &AIDs)
    {
        auto *folders = AWorkstation->GetDBC<TDBC_DocumentFolders>();
        QStringList parts;
        for (const qint64 id : AIDs) {
            IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder = folders->GetRecordIntf(id);
            // A workstation that polled a deletion may no longer hold the row.
            if (!folder || folder->GetDeletedValue()) {
                parts << QStringLiteral("x");
                continue;
            }
            // Parent ID 0 prints as "top". Any other parent prints by its exact name, so
            // "RECEIPTS" and "receipts" stay distinguishable in the expected strings.
            const QString parent = folder->GetParentID() ? folders->GetFolderName(folder->GetParentID()) : "top";
            parts << folder->GetName() + QLatin1Char('<') + parent
                    + (folder->GetHidden() ? QStringLiteral(" h") : QString());
        }
        return parts.join(QStringLiteral(", "));
    }
};

// Source is merged into Dest. Receipts finds RECEIPTS there, so its document and its child 2019 go
// into that folder, while Misc finds no live match and moves over whole. Source and Receipts end
// up deleted.
TEST_F(DocumentFolderOperations, MergeMatchesChildNamesWithoutCaseAndMovesTheRest)
{
    const qint64 s = NewFolder(QStringLiteral("Source"), 0);
    const qint64 receipts = NewFolder(QStringLiteral("Receipts"), s);
    const qint64 inner = NewFolder(QStringLiteral("2019"), receipts);
    const qint64 misc = NewFolder(QStringLiteral("Misc"), s);
    const qint64 d = NewFolder(QStringLiteral("Dest"), 0);
    const qint64 oldMisc = NewFolder(QStringLiteral("misc"), d, false, true); // deleted: never matched
    const qint64 upper = NewFolder(QStringLiteral("RECEIPTS"), d);
    // A second live match for Receipts, created after RECEIPTS. The expected text has the contents
    // go to the first one and leaves this one as it was.
    const qint64 second = NewFolder(QStringLiteral("receipts"), d);
    NewDoc(s);
    NewDoc(s);
    NewDoc(receipts);
    NewDoc(inner);

    // The destination comes before the source here, while ChangeParentFolder below takes the old
    // parent first and the new one second.
    TDBC_DocumentFoldersGuiHelper::MergeFolders(FA, Session(), this, nullptr, d, s);
    WaitForWrites();

    // The order must match the entries of the expected text, since Shape writes one entry for each
    // ID: the first two are the merged-away folders and the sixth is the deleted misc.
    const QList<qint64> ids = {s, receipts, inner, misc, d, oldMisc, upper, second};
    const QString expected
        = QStringLiteral("x, x, 2019<RECEIPTS, Misc<Dest, Dest<top, x, RECEIPTS<Dest, receipts<Dest");
    EXPECT_EQ(Shape(FA, ids), expected);
    EXPECT_EQ(DocsIn(d), 2);
    EXPECT_EQ(DocsIn(upper), 1);
    // The document in 2019 keeps its folder ID, because that folder was moved and not merged.
    EXPECT_EQ(DocsIn(inner), 1);
    EXPECT_EQ(DocsIn(s) + DocsIn(receipts), 0);
    ASSERT_TRUE(PollUntil(*FB, [&] { return Shape(FB, ids) == expected; })) << Shape(FB, ids).toStdString();

    // An unknown source or destination writes nothing.
    TDBC_DocumentFoldersGuiHelper::MergeFolders(FA, Session(), this, nullptr, 0, misc);
    TDBC_DocumentFoldersGuiHelper::MergeFolders(FA, Session(), this, nullptr, d, 999999);
    EXPECT_EQ(Shape(FA, ids), expected);
}

// The steps share one tree and build on each other: the repair hides A, and the later move is then
// expected to carry that flag along.
TEST_F(DocumentFolderOperations, DuplicateChangeParentAndFixHiddenFolders)
{
    const qint64 hidden = NewFolder(QStringLiteral("Old"), 0, true);
    const qint64 a = NewFolder(QStringLiteral("A"), hidden);
    const qint64 b = NewFolder(QStringLiteral("B"), hidden, true);
    const qint64 gone = NewFolder(QStringLiteral("Gone"), hidden, false, true);
    const qint64 target = NewFolder(QStringLiteral("Target"), 0);

    // Starts at -1 so that the checks for 0 prove that a failed call resets the output.
    qint64 copy = -1;
    for (const qint64 bad : {qint64(0), qint64(-3), qint64(999999)}) {
        EXPECT_FALSE(TDBC_DocumentFoldersGuiHelper::DuplicateFolder(FA, QStringLiteral("X"), copy, this, 0, bad));
        EXPECT_EQ(copy, 0);
    }
    // The spaces around the name are expected to be trimmed, and the copy to take over the hidden
    // flag of Old.
    ASSERT_TRUE(TDBC_DocumentFoldersGuiHelper::DuplicateFolder(FA, QStringLiteral(" Copy "), copy, this, 0, hidden));
    EXPECT_EQ(Shape(FA, {copy}), QStringLiteral("Copy<top h"));

    // Only the live folder inside the hidden branch that is not hidden itself is repaired.
    TDBC_DocumentFoldersGuiHelper::FixHiddenFolders(FA, Session(), this, nullptr);
    WaitForWrites();
    // A gains the flag from its hidden parent, B had it already, and Gone stays deleted.
    EXPECT_EQ(Shape(FA, {a, b, gone}), QStringLiteral("A<Old h, B<Old h, x"));

    TDBC_DocumentFoldersGuiHelper::ChangeParentFolder(FA, Session(), this, nullptr, hidden, target);
    WaitForWrites();
    // Target is visible, yet A and B are expected to keep their hidden flags after the move.
    const QString moved = QStringLiteral("A<Target h, B<Target h, x");
    EXPECT_EQ(Shape(FA, {a, b, gone}), moved);
    ASSERT_TRUE(PollUntil(*FB, [&] { return Shape(FB, {a, b, gone}) == moved; }));
}

} // namespace
