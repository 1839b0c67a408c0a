// Document lists and tables against the real server: list reads leave deleted and empty documents out,
// the look-ups' errors, stored files keep their order, the macros of several documents, and batch writes.
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <map>

using namespace bcv;
using namespace bcv::test;

namespace {

// The tests fill a document list from memory or from stored rows, run a look-up, macro or batch
// write on it, and check the list's order or the rows in the database. Local builds an unsaved
// record from bytes, and Store inserts such a record and returns its id. TRecordingMacros keeps
// what a list hands to a macro manager, so the texts can be compared without a rich-text document.
// Batch writes and audit rows finish in the background, so WaitForWrites has to run before a query
// looks at them.
class TRecordingMacros : public IRichTextMacroManager
{
public:
    void AddMacro(const QString &AName, const QString &AValue, TCustomerMacroModifier) override
    {
        // A name added twice shows twice in Names but keeps only its last value, so the size of
        // Names counts the calls.
        Names << AName;
        Values[AName] = AValue;
    }
    QStringList Names;
    std::map<QString, QString> Values;
};

class DocumentLists : public DocumentsDatabase
{
protected:
    std::unique_ptr<TDBC_DocumentRecord> Local(const char *AName, const QByteArray &ABytes) const
    {
        std::unique_ptr<TDBC_DocumentRecord> record = NewRecord();
        QBuffer buffer;
        buffer.setData(ABytes);
        buffer.open(QIODevice::ReadOnly);
        // The title is the part before the first dot, "a.pdf" giving "a". The buffer ends with
        // this function, so the record must have taken all the bytes by the time the call returns.
        record->ReadFromStream(buffer, QLatin1String(AName), QString::fromLatin1(AName).section(QLatin1Char('.'), 0, 0),
            QStringLiteral(".pdf"));
        return record;
    }
    qint64 Store(const char *AName, const QByteArray &ABytes, qint64 AClientID, qint64 AFolderID = 0)
    {
        std::unique_ptr<TDBC_DocumentRecord> record = Local(AName, ABytes);
        // Client and folder are set before the insert so that they go into the same new row;
        // folder 0 means none.
        record->SetCustomerID(AClientID);
        record->SetDocumentFolderID(AFolderID);
        // With no worker passed, the insert is done when the call returns, and the id read next
        // depends on that.
        record->CreateNewDocument(Session(), this, nullptr);
        return record->GetDocumentID();
    }
};

QStringList FileNames(const TDBC_DocumentRecordList &AList)
{
    QStringList names;
    // Iterate runs in list order, so comparing these names checks the order as well as the
    // content.
    AList.Iterate([&](TDBC_DocumentRecord *AItem) { names << AItem->GetFileName(); });
    return names;
}

TEST_F(DocumentLists, ListReadsLeaveDeletedAndEmptyDocumentsOutAndBodiesUnread)
{
    const qint64 live = Store("a.pdf", "aaa", 3);
    const qint64 deleted = Store("b.pdf", "bbb", 3);
    Store("empty.pdf", "", 3);
    Store("other.pdf", "ccc", 4);
    Exec(QStringLiteral("UPDATE TT_DOCS SET DOC_DELETED=1 WHERE DOC_ID=%1").arg(deleted));

    TDBC_DocumentRecordList list(FA);
    // Four rows exist, and three must drop out: b.pdf is deleted, empty.pdf has no bytes and
    // other.pdf belongs to client 4.
    list.ReadInfoForEntity(TDBC_DocumentRecordList::detCustomer, 3, false);
    EXPECT_EQ(FileNames(list), QStringList({"a.pdf"}));
    EXPECT_TRUE(list.GetFileAttachmentByID(live)->GetDocBody().IsNull());
    EXPECT_FALSE(list.HasLocalFiles());
    EXPECT_TRUE(list.HasUploadedFiles());

    TDBC_DocumentRecordList withBodies(FA);
    TStdUniqueIdList ids(2, true);
    ids.TryAdd(live);
    ids.TryAdd(deleted);
    // Both ids are asked for by number, yet the deleted one is still left out; naming an id
    // doesn't override the filter.
    withBodies.ReadInfoForDocuments(ids, true);
    ASSERT_EQ(withBodies.Count(), 1);
    EXPECT_EQ(withBodies.GetFileAttachment(0)->GetDocBody().ToByteArray(), QByteArray("aaa"));

    // A condition value is a parameter, never SQL.
    TDBC_DocumentRecordList none(FA);
    TSQL_WhereQueryBuilder where;
    where.AddCondition(QStringLiteral("DOC_FILENAME"), Variant(QStringLiteral("a.pdf' OR '1'='1")), ftWideString,
        QStringLiteral("="), QStringLiteral("AND"));
    // Pasted into the statement, the value would close its own quote and match a.pdf; as a
    // parameter it is just an odd file name that no row has.
    none.ReadInfoForSqlFilter(where, false);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(DocumentLists, LookUpsAndTheirErrors)
{
    TDBC_DocumentRecordList list(FA);
    list.AddFileAttachment(Local("one.pdf", "1"));
    list.AddFileAttachment(Local("two.pdf", "2"));
    // Unsaved records share id 0, so the attachment number is the way to tell them apart.
    const qint32 second = list.GetFileAttachment(1)->GetUUID();
    EXPECT_TRUE(list.HasAttachmentByUUID(second));
    EXPECT_TRUE(list.HasLocalFiles());
    list.DeleteFileAttachmentByID(0); // unsaved items have id 0: nothing happens
    EXPECT_EQ(list.Count(), 2);

    // Attachment numbers are negative and the messages print them without the sign, -999 as 999.
    // Deleting by id 0 is quiet, but an unknown id such as 42 raises.
    const struct {
        std::function<void()> Call;
        const char *Message;
    } cases[] = {
        {[&] { list.DeleteFileAttachmentByUUID(-999); }, "File attachment not found for UUID=999"},
        {[&] { list.DeleteFileAttachmentByIndex(5); }, "File attachment not found for Index=5"},
        {[&] { list.DeleteFileAttachmentByID(42); }, "File attachment not found for ID=42"},
        {[&] { list.GetFileAttachmentByID(42); }, "Document ID not found: 42"},
        {[&] { list.GetFileAttachmentByUUID(-999); }, "Document UUID not found: 999"},
    };
    for (const auto &c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << c.Message;
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), QLatin1String(c.Message));
        }
    }
    std::unique_ptr<TDBC_DocumentRecordList> copy = list.GetCopy();
    EXPECT_NE(copy->GetFileAttachment(1)->GetUUID(), second) << "copies take new attachment numbers";
    list.DeleteFileAttachmentByUUID(second);
    EXPECT_EQ(FileNames(list), QStringList({"one.pdf"}));
}

TEST_F(DocumentLists, PostFilesStoresEveryItemLastFirstOnAWorker)
{
    auto list = std::make_unique<TDBC_DocumentRecordList>(FA);
    list->AddFileAttachment(Local("first.pdf", "1"));
    list->AddFileAttachment(Local("second.pdf", "2"));
    // The list is moved in and can't be used afterwards. The numbers land as owner 7, client 3,
    // task 11 and ticket 22, the same for both files.
    TDBC_DocumentRecordList::PostFiles(std::move(list), 7, 3, 11, 0, 22, 0, 0, 0, 0, Session(), this, nullptr);
    WaitForWrites();
    // Sorting by DOC_ID shows the insert order: the last item of the list got the lowest id.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', DOC_FILENAME, CUSTOMER_ID, TASK_ID, TICKET_ID, "
                                         "OWNER_ID) FROM TT_DOCS ORDER BY DOC_ID")),
        QStringList({"second.pdf|3|11|22|7", "first.pdf|3|11|22|7"}));
}

TEST_F(DocumentLists, MacrosOfSeveralDocumentsJoinNamesAndDistinctFolders)
{
    std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
    auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
    folder.SetName(QStringLiteral("Taxes"));
    // The insert gives the folder its id, so it must come before GetCategoryID is used below.
    folder.NotifyDBC_Insert(this);
    TDBC_DocumentRecordList list(FA);
    TRecordingMacros none;
    list.AddDocumentMacros(none);
    // Even an empty list adds its 8 macros.
    EXPECT_EQ(none.Names.size(), 8);
    for (const char *name : {"a.pdf", "b.pdf"}) {
        list.AddFileAttachment(Local(name, "x"));
        // The folder is set on the record the list now owns, reached through its last index.
        list.GetFileAttachment(list.Count() - 1)->SetDocumentFolderID(folder.GetCategoryID());
    }
    TRecordingMacros macros;
    list.AddDocumentMacros(macros);
    // Names and titles take one line per document, joined with CR LF. Both documents lie in the
    // same folder, so "Taxes" appears once, and the size stays empty for more than one document.
    EXPECT_EQ(macros.Values[QStringLiteral("DOCUMENT_FILENAME")], QStringLiteral("a.pdf\r\nb.pdf"));
    EXPECT_EQ(macros.Values[QStringLiteral("DOCUMENT_TITLE")], QStringLiteral("a\r\nb"));
    EXPECT_EQ(macros.Values[QStringLiteral("DOCUMENT_FOLDER")], QStringLiteral("Taxes"));
    EXPECT_EQ(macros.Values[QStringLiteral("DOCUMENT_SIZE")], QString());
}

TEST_F(DocumentLists, BatchWritesSkipMissingRowsAndMoveWholeFolders)
{
    const qint64 a = Store("a.pdf", "a", 3, 5);
    const qint64 b = Store("b.pdf", "b", 3, 5);
    // Without this wait the uploads' audit rows could land among those of the delete and upset the
    // order checked at the end.
    WaitForWrites();
    TStdUniqueIdList ids(3, true);
    ids.TryAdd(a);
    // This id has no row: it is passed over without an error and without an audit row.
    ids.TryAdd(999999);
    ids.TryAdd(b);
    TDBC_DocumentRecordTable::DeleteDocuments(FA, ids, true, Session(), this, nullptr);
    WaitForWrites();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT DOC_DELETED FROM TT_DOCS ORDER BY DOC_ID")), QStringList({"1", "1"}));

    TDBC_DocumentRecordTable::MoveDocumentsToFolder(FA, 5, 5, Session(), this, nullptr); // same folder: nothing
    // Target 0 means no folder and is stored as NULL.
    TDBC_DocumentRecordTable::MoveDocumentsToFolder(FA, 5, 0, Session(), this, nullptr);
    WaitForWrites();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COALESCE(CATEGORY_ID, 'NULL') FROM TT_DOCS ORDER BY DOC_ID")),
        QStringList({"NULL", "NULL"}))
        << "deleted documents move with their folder";
    // Two rows each for upload (205), delete (332) and move (110); the move to the same folder
    // adds none.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ACTION_TYPE FROM TT_ACTIONS ORDER BY ACTION_ID")),
        QStringList({"205", "205", "332", "332", "110", "110"}));
}

} // namespace
