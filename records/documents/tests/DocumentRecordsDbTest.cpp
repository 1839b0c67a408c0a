// Document records against the real server: the row and its schema gates, uploads from a file and a
// stream, every audited write with its action codes, the packet-limit refusal, and the folder queries.
#include "foundation/crypto/SHA512.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/ClassDBC_Documents.h"
#include "records/documents/tests/DocumentRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// The tests call a write method of the document record, then read the row back by SQL and compare
// the audit rows it left. UploadBytes creates the row and returns its id, Read loads a new record
// for that id, Column fetches one stored value and Codes lists the audit codes. Audit rows, and
// many of the writes, are finished by thread pools, so a test waits before it checks or starts a
// write that depends on the last one. OldDocumentRecords runs the same helpers on older tables,
// and the DocumentTexts tests need no database. ExpectContains prints both texts, where a bare
// check would only say false.
void ExpectContains(const QString &AText, const QString &APart)
{
    EXPECT_TRUE(AText.contains(APart)) << AText.toStdString() << "\n lacks: " << APart.toStdString();
}

class DocumentRecords : public DocumentsDatabase
{
protected:
    // Each call loads a new record, so a test sees the present state and not that of an earlier
    // record; an unknown id throws.
    std::unique_ptr<TDBC_DocumentRecord> Read(qint64 AID) const
    {
        std::unique_ptr<TDBC_DocumentRecord> record = NewRecord();
        record->ReadInfo(AID, TDBC_DocumentRecord::fbNone);
        return record;
    }
    /// The action codes of the audit rows in id order.
    QStringList Codes()
    {
        // Queued audit rows have to land before the query. A test that calls Codes after a write
        // therefore needs no wait of its own for the next one.
        WaitForWrites();
        return QueryColumn(QStringLiteral("SELECT ACTION_TYPE FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }
    QString Column(qint64 AID, const char *AColumn) const
    {
        // COALESCE makes NULL visible as text, so it differs from an empty value; a missing row
        // gives an empty string. The column name goes straight into the SQL, so callers pass
        // literals.
        const QStringList values
            = QueryColumn(QStringLiteral("SELECT COALESCE(%1, 'NULL') FROM TT_DOCS WHERE DOC_ID=%2")
                              .arg(QLatin1String(AColumn))
                              .arg(AID));
        return values.value(0);
    }
    qint64 UploadBytes(const QByteArray &ABytes, const TDBC_DocumentRecord::TUploadTarget &ATarget,
        TStdPooledThread *AThread = nullptr)
    {
        QBuffer buffer;
        buffer.setData(ABytes);
        buffer.open(QIODevice::ReadOnly);
        // AThread decides how a failure comes back: with null the exception reaches the caller,
        // with a worker the result is 0.
        return TDBC_DocumentRecord::UploadFile(FA, buffer, QStringLiteral("report.pdf"), QStringLiteral("Report"),
            QStringLiteral(".pdf"), ATarget, Session(), this, AThread);
    }
    qint64 NewFolder(const QString &AName)
    {
        std::unique_ptr<TDBC_Record> row = FA->GetDBC<TDBC_DocumentFolders>()->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(AName);
        // The row gets its id here, so GetCategoryID must come after it.
        folder.NotifyDBC_Insert(this);
        return folder.GetCategoryID();
    }
};

class OldDocumentRecords : public DocumentRecords
{
protected:
    // Version 188 lies below the gates for the signing and change-log columns: a row has 26 fields
    // here against 35 in the current tables.
    int TablesVersion() const override { return 188; }
    bool WithClientRecords() const override { return false; }
};

TEST_F(DocumentRecords, RowDeclaresEveryColumnAndLeavesTheBodiesOut)
{
    std::unique_ptr<TDBC_DocumentRecord> record = NewRecord();
    // The count is fixed on purpose to catch a column added or lost; a new column changes it, and
    // the 26 below too if it isn't gated.
    EXPECT_EQ(record->GetFieldCount(), 35);
    EXPECT_EQ(record->DbcmtIdIndex(), Documents().IDX_DOC_DBCMT_ID);
    EXPECT_FALSE(record->GetSelectFields(true).contains(QLatin1String("DOC_BODY")));
    EXPECT_TRUE(Documents().IsPolling());

    // Attachment numbers count down per load; a copy takes a new one.
    std::unique_ptr<TDBC_DocumentRecord> second = NewRecord();
    std::unique_ptr<TSQL_Record> copy = record->GetCopy();
    EXPECT_EQ(record->GetUUID(), -1);
    EXPECT_EQ(second->GetUUID(), -2);
    EXPECT_EQ(static_cast<TDBC_DocumentRecord &>(*copy).GetUUID(), -3);
    // Numbers are unique within one load only: `record` still holds -1 when the new record below
    // gets -1 again.
    Documents().Clear();
    Documents().Load();
    EXPECT_EQ(NewRecord()->GetUUID(), -1) << "a reload starts again";
}

TEST_F(OldDocumentRecords, OlderSchemaHasNoSigningOrChangeLogColumns)
{
    std::unique_ptr<TDBC_DocumentRecord> record = NewRecord();
    EXPECT_EQ(record->GetFieldCount(), 26);
    // A column the schema lacks has index -1, so code must test the index before it uses the
    // field.
    EXPECT_EQ(Documents().IDX_DOC_DOCUSIGN_PUBLISHED, -1);
    EXPECT_EQ(record->DbcmtIdIndex(), -1);
    EXPECT_FALSE(Documents().IsPolling());
    record->SetPublishedForDocuSign(5, 7); // silently nothing
    EXPECT_FALSE(record->HasField(QStringLiteral("DOC_DOCUSIGN_PUBLISHED")));

    // Publishing for signing there still audits, without a statement that would have nothing to set.
    Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_FILENAME, DOC_SIZE) VALUES ('a.pdf', 1)"));
    // Id 1 relies on each test starting with an empty table whose ids begin at 1.
    Read(1)->PublishForDocuSign(5, 7, Session(), this, nullptr);
    EXPECT_EQ(Codes().size(), 1) << "one audit row (stored under its legacy code below schema 196)";
}

TEST_F(DocumentRecords, UploadsFromStreamAndFileStoreBodyHashAndLinks)
{
    const qint64 folder = NewFolder(QStringLiteral("Taxes"));
    const QByteArray bytes("%PDF-1.4 body");
    TDBC_DocumentRecord::TUploadTarget target;
    target.FolderID = folder;
    // The blanks are trimmed before storing, so both the column and the audit text show "2019".
    target.SubFolderName = QStringLiteral(" 2019 ");
    // The key named ProjectID is stored in TICKET_ID, and a key of 0 means no link, so TASK_ID
    // stays NULL.
    target.ForeignKeys
        = {{QStringLiteral("ProjectID"), Variant(qint64(44))}, {QStringLiteral("TaskID"), Variant(qint64(0))}};
    const qint64 fromStream = UploadBytes(bytes, target);
    ASSERT_GT(fromStream, 0);
    EXPECT_EQ(Column(fromStream, "DOC_FILENAME"), QStringLiteral("report.pdf"));
    EXPECT_EQ(Column(fromStream, "DOC_SIZE"), QString::number(bytes.size()));
    EXPECT_EQ(Column(fromStream, "DOC_SUBCATEGORY"), QStringLiteral("2019"));
    EXPECT_EQ(Column(fromStream, "TICKET_ID"), QStringLiteral("44"));
    EXPECT_EQ(Column(fromStream, "TASK_ID"), QStringLiteral("NULL"));
    // The target names no owner; the upload fills in 7 itself.
    EXPECT_EQ(Column(fromStream, "OWNER_ID"), QStringLiteral("7"));
    // The hash is the SHA-512 of the raw body, so the expected value can be worked out from the
    // same bytes.
    EXPECT_EQ(Column(fromStream, "DOC_ORI_FILE_HASH_CODE"), TSHA512::FromFileBodyAsString(Variant(bytes)));
    // There is no WHERE clause, which works because this is still the only document. HEX answers
    // in capitals, hence toUpper.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT HEX(DOC_BODY) FROM TT_DOCS")).value(0),
        QString::fromLatin1(bytes.toHex().toUpper()));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Letter.TXT"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dear client");
    // Closing flushes the text to disk; otherwise the upload, which opens the path itself, could
    // find the file still empty.
    file.close();
    // An upload from a path keeps the name as it is, "Letter.TXT", and lowers only the extension.
    // It also stores the full path and the trimmed import id.
    const qint64 fromFile = TDBC_DocumentRecord::UploadFile(
        FA, path, QStringLiteral("Letter"), target, Session(), this, nullptr, QStringLiteral(" guid-1 "));
    ASSERT_GT(fromFile, 0);
    EXPECT_EQ(Column(fromFile, "DOC_FILENAME"), QStringLiteral("Letter.TXT"));
    EXPECT_EQ(Column(fromFile, "DOC_EXTENSION"), QStringLiteral(".txt"));
    EXPECT_EQ(Column(fromFile, "DOC_IMPORT_SESSION_GUID"), QStringLiteral("guid-1"));
    EXPECT_EQ(Column(fromFile, "DOC_ORI_FILE_PATH_ABS"), path);

    // One row for each upload; creating the folder adds none to this table.
    EXPECT_EQ(Codes(), QStringList({"205", "205"}));
    // Folder and subfolder are joined with a backslash, and the number shown is the folder's, as a
    // subfolder is only a text on the document.
    ExpectContains(QueryColumn(QStringLiteral("SELECT ACTION_INFO FROM TT_ACTIONS ORDER BY ACTION_ID")).value(0),
        (QStringLiteral("added document #%1: \"report.pdf\" to document subfolder #%2: \"Taxes \\ 2019\"")
                .arg(fromStream)
                .arg(folder)));

    // Reading the row leaves the body out until asked for.
    std::unique_ptr<TDBC_DocumentRecord> row = Read(fromStream);
    EXPECT_TRUE(row->GetDocBody().IsNull());
    row->LoadDocBody(nullptr);
    EXPECT_EQ(row->GetDocBody().ToByteArray(), bytes);
    // An unsaved record has no row to load a body from, so this raises instead of leaving the body
    // empty.
    EXPECT_THROW(NewRecord()->LoadDocBody(nullptr), Exception);
    EXPECT_THROW(Read(999999), Exception);
}

TEST_F(DocumentRecords, EveryWriteIsAuditedAfterItsWrite)
{
    const qint64 folder = NewFolder(QStringLiteral("Taxes"));
    TDBC_DocumentRecord::TUploadTarget target;
    target.CustomerID = 3;
    const qint64 id = UploadBytes("abc", target);
    ASSERT_GT(id, 0);
    const ISQL_FrameWorkSessionMutexPtr session = Session();

    // A title of blanks only is stored as NULL, though the audit text checked below keeps the two
    // blanks as they were given.
    TDBC_DocumentRecord::RenameDocumentTitle(FA, id, QStringLiteral("  "), session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(Column(id, "DOC_TITLE"), QStringLiteral("NULL"));
    TDBC_DocumentRecord::MoveDocumentToSubFolder(FA, id, folder, QStringLiteral("Sub"), session, this, nullptr);
    WaitForWrites();
    // Folder 0 clears the link to NULL, while the empty subfolder name means "leave it" and not
    // "clear it".
    TDBC_DocumentRecord::MoveDocumentToSubFolder(FA, id, 0, QString(), session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(Column(id, "CATEGORY_ID"), QStringLiteral("NULL"));
    EXPECT_EQ(Column(id, "DOC_SUBCATEGORY"), QStringLiteral("Sub")) << "a move to a folder keeps the subfolder";
    TDBC_DocumentRecord::PublishToClientPortal(FA, id, session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(Column(id, "DOC_PUBLISHED"), QStringLiteral("1"));
    // Each check reads the cached row, which a write updates when it has run.
    Read(id)->UnpublishFromClientPortal(session, this, nullptr);
    WaitForWrites();
    Read(id)->UnpublishFromClientPortal(session, this, nullptr); // not published: nothing
    WaitForWrites();
    Read(id)->ChangeDocumentClient(4, session, this, nullptr);
    WaitForWrites();
    Read(id)->ChangeDocumentClient(4, session, this, nullptr); // same client: nothing
    WaitForWrites();
    // Replacing the body has to renew size and hash in the same go, or the row would describe the
    // old bytes: "new body" makes the size 8.
    TDBC_DocumentRecord::UpdateDocument(
        FA, QStringLiteral("from the scanner"), id, Variant(QByteArray("new body")), session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(Column(id, "DOC_SIZE"), QStringLiteral("8"));
    EXPECT_EQ(Column(id, "DOC_ORI_FILE_HASH_CODE"), TSHA512::FromFileBodyAsString(Variant(QByteArray("new body"))));
    TDBC_DocumentRecord::PublishForDocuSign(FA, id, 9, 7, session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(Column(id, "DOC_DOCUSIGN_TEMPLATE_ID"), QStringLiteral("9"));
    Read(id)->UnpublishFromDocuSign(session, this, nullptr);
    WaitForWrites(); // the audit pool and the documents pool run apart
    TDBC_DocumentRecord::DeleteDocument(FA, id, true, session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(Column(id, "DOC_DELETED"), QStringLiteral("1"));
    // The same method with false restores the document and writes its own code, 333 instead of
    // 332.
    TDBC_DocumentRecord::DeleteDocument(FA, id, false, session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(Column(id, "DOC_DELETED"), QStringLiteral("0"));

    // Fourteen calls leave twelve codes, because the second unpublish and the second client change
    // do nothing. In order: upload, rename, two moves, portal publish and unpublish, client
    // change, new body, signing publish and unpublish, delete, restore.
    EXPECT_EQ(
        Codes(), QStringList({"205", "111", "110", "110", "239", "240", "236", "102", "201", "237", "332", "333"}));
    const QStringList infos
        = QueryColumn(QStringLiteral("SELECT COALESCE(ACTION_INFO, '') FROM TT_ACTIONS ORDER BY ACTION_ID"));
    ExpectContains(infos.value(1),
        (QStringLiteral("renamed document #%1: \"report.pdf\" to the new document title: \"  \"").arg(id)));
    // Index 7 is the row with code 102; the caller's own words are set after the file name.
    ExpectContains(infos.value(7), (QStringLiteral("updated document #%1: \"report.pdf\" from the scanner").arg(id)));
}

TEST_F(DocumentRecords, PropertyUpdateWritesOnlyRealChangesAndWithdrawsWithoutClient)
{
    TDBC_DocumentRecord::TUploadTarget target;
    target.CustomerID = 3;
    // Publishing as part of the upload gives two audit rows, 205 for the document and 239 for the
    // publication.
    target.PublishToClientPortal = true;
    target.SubFolderName = QStringLiteral("Sub");
    const qint64 id = UploadBytes("abc", target);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Column(id, "DOC_PUBLISHED"), QStringLiteral("1"));
    const ISQL_FrameWorkSessionMutexPtr session = Session();

    // Title, folder, subfolder, publication and client are all as stored, so the comparison finds
    // nothing to write.
    Read(id)->UpdateDocument(
        QStringLiteral("Report"), 0, QStringLiteral("Sub"), true, 3, false, session, this, nullptr);
    EXPECT_EQ(Codes(), QStringList({"205", "239"})) << "nothing changed: nothing written or posted";

    // Publication is still asked for, but client 0 takes the client away, and that withdraws the
    // document. The client change (236) is audited before the withdrawal (240).
    Read(id)->UpdateDocument(
        QStringLiteral("Report"), 0, QStringLiteral("Sub"), true, 0, false, session, this, nullptr);
    // The row is read without a wait, which counts on this update being written when the call
    // returns; only the audit rows come later.
    EXPECT_EQ(Column(id, "DOC_PUBLISHED"), QStringLiteral("0"));
    EXPECT_EQ(Column(id, "CUSTOMER_ID"), QStringLiteral("NULL"));
    EXPECT_EQ(Codes(), QStringList({"205", "239", "236", "240"}));

    // The request to publish has to be turned down before the comparison. Compared as given, true
    // against the stored 0 would count as a change and be written and audited again.
    Read(id)->UpdateDocument(
        QStringLiteral("Report"), 0, QStringLiteral("Sub"), true, 0, false, session, this, nullptr);
    EXPECT_EQ(Column(id, "DOC_PUBLISHED"), QStringLiteral("0")) << "a document without client is never published";
    EXPECT_EQ(Codes().size(), 4) << "nothing changed again";
}

TEST_F(DocumentRecords, OversizeUploadIsRefusedWithTheFixedMessageAndCode241)
{
    // The limit comes from the server, so the test follows its setting; at 0 or less the size
    // below would make no sense.
    const qint64 limit = Documents().MaxAllowedPacket();
    ASSERT_GT(limit, 0);
    // The body alone is 1024 bytes over the limit, so the statement can't fit whatever the other
    // columns take. The size is an int, so limit plus 1024 must stay within its range.
    const QByteArray big(int(limit) + 1024, 'x');
    TDBC_DocumentRecord::TUploadTarget target;
    try {
        UploadBytes(big, target);
        ADD_FAILURE() << "an upload without worker raises its error";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), TDBC_DocumentRecord::kTooLargeMessage);
    }
    // On a worker the failure is audited and the upload answers 0.
    qint64 onWorker = -1;
    // The job holds references to locals of this test, so the wait must follow before they are
    // read or go out of scope.
    Documents().ThreadPool()->Fork([&](TStdPooledThread *AWorker) { onWorker = UploadBytes(big, target, AWorker); });
    WaitForWrites();
    EXPECT_EQ(onWorker, 0);
    // Both attempts are audited with 241, also the first one, which raised its error to the
    // caller.
    EXPECT_EQ(Codes(), QStringList({"241", "241"}));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_DOCS")), QStringList({"0"}));

    // A record without body is never inserted and posts nothing.
    std::unique_ptr<TDBC_DocumentRecord> empty = NewRecord();
    EXPECT_THROW(empty->CreateNewDocument(Session(), this, nullptr), Exception);
    // The refusal of an empty record isn't counted as a failed upload: the count stays at the two
    // rows from above.
    EXPECT_EQ(Codes().size(), 2);
}

TEST(DocumentTexts, UploadErrorsAreTranslated)
{
    // Two quite different server messages get the same fixed text, as both can follow from a body
    // that is too large. Other messages are made into one line: the line break becomes ". " and a
    // full stop is added at the end.
    const struct {
        const char *Message;
        QString Expected;
    } cases[] = {
        {"Got a packet bigger than 'max_allowed_packet' bytes", TDBC_DocumentRecord::kTooLargeMessage},
        {"#HY000Incorrect arguments to mysqld_stmt_execute", TDBC_DocumentRecord::kTooLargeMessage},
        {"Lost connection\r\nto server", QStringLiteral("Lost connection. to server.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDBC_DocumentRecord::TranslateUploadError(QString::fromLatin1(c.Message)), c.Expected) << c.Message;
}

TEST(DocumentTexts, DescriptionsFollowTitleAndFileName)
{
    // Id 0 is a new document whatever the texts. A title equal to the file name without its
    // extension is left out, with case ignored, so "REPORT" adds nothing to "report.pdf", while
    // "Annual return" is shown along with it. Names are trimmed, an empty one is dropped, and
    // PartOfSentence makes the first word lower case.
    const struct {
        qint64 ID;
        const char *FileName;
        const char *Title;
        bool PartOfSentence;
        bool Deleted;
        const char *Expected;
    } cases[] = {
        {0, "", "", false, false, "New document"},
        {0, "", "", true, false, "new document"},
        {7, "report.pdf", "report", false, false, "Document #7: \"report.pdf\""},
        {7, "report.pdf", "REPORT", false, false, "Document #7: \"report.pdf\""},
        {7, "report.pdf", "Annual return", false, false, "Document #7: \"Annual return\" (\"report.pdf\")"},
        {7, "", "Annual return", true, true, "*DELETED* document #7: \"Annual return\""},
        {7, " scan.tif ", "", true, false, "document #7: \"scan.tif\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDBC_DocumentRecord::GetDocumentDescription(c.ID, QString::fromLatin1(c.FileName),
                      QString::fromLatin1(c.Title), c.PartOfSentence, c.Deleted, true),
            QString::fromLatin1(c.Expected));
    // The flags add up as bits: the third gives 4 and the first gives 1, so both together make 5.
    EXPECT_EQ(TDBC_DocumentRecord::GetIconMask(false, false, true), 4);
    EXPECT_EQ(TDBC_DocumentRecord::GetIconMask(true, false, true), 5);
    EXPECT_EQ(
        TDBC_Documents::BuildFileName(12, QStringLiteral("Tax return")), QStringLiteral("file #12 \"Tax return\""));
}

TEST_F(DocumentRecords, FolderQueriesAndFolderDeletesReachTheDocuments)
{
    TDBC_DocumentRecord::TUploadTarget target;
    // The two documents lie in the first and the last of the 120 folders asked for, so a query
    // that lost either end of the list would miss one.
    target.FolderID = 1;
    const qint64 first = UploadBytes("a", target);
    target.FolderID = 120;
    const qint64 last = UploadBytes("b", target);
    // Audit rows of separate writes are posted by the pool in any order: let the uploads' rows land first.
    WaitForWrites();
    TStdUniqueIdList folders(120, true);
    for (qint64 folder = 1; folder <= 120; ++folder)
        folders.TryAdd(folder);
    std::unique_ptr<TStdUniqueIdList> ids = Documents().GetDocumentIDsForFolders(folders);
    // The ids come out in ascending order, and the document uploaded first has the lower one.
    EXPECT_EQ(ids->GetListOfIDs(QStringLiteral(",")), QStringLiteral("%1,%2").arg(first).arg(last));

    IFolderDocuments &documents = GetFolderDocuments(*FA);
    // The documents are reached through the interface got from FA. The flags are checked straight
    // after the call, so they must be written by then; Codes waits for the audit rows.
    documents.DeleteDocuments(*ids, true, Session(), this, nullptr);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT DOC_DELETED FROM TT_DOCS ORDER BY DOC_ID")), QStringList({"1", "1"}));
    EXPECT_EQ(Codes(), QStringList({"205", "205", "332", "332"}));

    TSQL_QueryPtr query = FA->CreateQuery();
    TStdUniqueIdList none(1, true);
    // An empty list has to pass without an error; a statement with an empty IN () would be a
    // syntax error on the server.
    Documents().DB_DeleteDocuments(*query, none);
    EXPECT_EQ(Documents().DB_GetDocumentOwnerID(*query, first), 7);
    // Client 0 takes the link away, and reading it back gives 0 again, so callers don't have to
    // deal with NULL.
    Documents().DB_SetDocumentCustomerID(*query, first, 0);
    EXPECT_EQ(Documents().DB_GetDocumentCustomerID(*query, first), 0);
    // An unknown id counts as not published and raises nothing, unlike Read.
    EXPECT_FALSE(Documents().GetDocumentPublicationStatus(*query, 999999));
}

} // namespace
