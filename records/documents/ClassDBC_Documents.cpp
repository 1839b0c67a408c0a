/*
 * Runs the documents controller over TT_DOCS: it builds the blank record that document reads and
 * writes work on, and answers narrow questions about stored rows with direct SQL. Column positions
 * belong to the controller and are shared by its records, so they are filled and reset under
 * FColumnsLock. Single-document lookups run on the caller's query object, while the folder search
 * and the packet size probe create their own. Deleting has two routes: one goes through a record
 * for each document with session mutex and broadcaster, the other only sets the flag in bulk.
 */
#include "records/documents/ClassDBC_Documents.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"

namespace bcv {

// ---- Controller

TDBC_Documents::TDBC_Documents(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etDocument) { }

void TDBC_Documents::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    FNextAttachmentUIID = -1;
    // -1 means "not asked yet", so the next MaxAllowedPacket call queries the server again. 0
    // would not do, because that is a stored answer there.
    FMaxAllowedPacket = -1;
    // Which columns exist depends on the tables version, so positions found for one database must
    // not survive into the next. An index added to CreateDatabaseRecord belongs in this list too.
    for (int *index :
        {&IDX_DOC_ID, &IDX_DOC_UUID, &IDX_DOC_DELETED, &IDX_DOC_TITLE, &IDX_DOC_FILENAME, &IDX_DOC_EXTENSION,
            &IDX_DOC_BODY, &IDX_DOC_TIMESTAMP, &IDX_OWNER_ID, &IDX_TICKET_ID, &IDX_TASK_ID, &IDX_CUSTOMER_ID,
            &IDX_DOC_SIZE, &IDX_CATEGORY_ID, &IDX_DOC_PUBLISHED, &IDX_DOC_SUBCATEGORY, &IDX_DOC_IMPORT_SESSION_GUID,
            &IDX_DOC_ORI_FILE_PATH_REL, &IDX_DOC_ORI_FILE_PATH_ABS, &IDX_DOC_ORI_FILE_NAME,
            &IDX_DOC_ORI_FILE_TIMESTAMP_UTC, &IDX_DOC_ORI_FILE_HASH_CODE, &IDX_DOC_SYNC_FILE_TIMESTAMP_UTC,
            &IDX_PAYMENT_ID, &IDX_INVOICE_ID, &IDX_DEPOSIT_ID, &IDX_DOC_DOCUSIGN_PUBLISHED, &IDX_DOC_DOCUSIGN_USER_ID,
            &IDX_DOC_DOCUSIGN_TEMPLATE_ID, &IDX_DOC_DOCUSIGN_SIGNED, &IDX_DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC,
            &IDX_DOC_DOCUSIGN_SIGNED_BODY, &IDX_DOC_DOCUSIGN_SIGNED_TOKEN, &IDX_DOC_NTFS_ID, &IDX_DOC_DBCMT_ID})
        *index = -1;
}

void TDBC_Documents::Load()
{
    TDBC_Base::Load();
    // The load's own probe row took a number: stored-later records count from -1 again.
    FNextAttachmentUIID = -1;
    // This is the same version test that adds DOC_NTFS_ID and DOC_DBCMT_ID to the record, so
    // polling starts only where the record has those fields.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// The result is always a TDBC_DocumentRecord behind the base pointer; DeleteDocuments relies on
// this with an unchecked static_cast.
std::unique_ptr<TDBC_Record> TDBC_Documents::CreateDatabaseRecord()
{
    std::unique_ptr<TDBC_DocumentRecord> record;
    {
        // Held over the whole field setup, since every add works on an index member that other
        // threads building records share. The block ends before the attachment number is taken, so
        // numbering runs outside the lock.
        std::lock_guard guard(FColumnsLock);
        record = std::make_unique<TDBC_DocumentRecord>(this, QStringLiteral("TT_DOCS"), QStringLiteral("DOC_ID"), 0,
            IDX_DOC_ID, QStringLiteral("DOC_DELETED"), false, IDX_DOC_DELETED, 23);
        const Variant null = Variant::Null();
        const int version = TablesVersionDB();
        const auto add = [&](const char *AName, TFieldType AType, const Variant &AValue, int &AIndex) {
            record->AddField(QLatin1String(AName), AType, AValue, AIndex);
        };
        // Takes no default value: these fields start as Null. It serves the attachment number and
        // the two blob bodies, which are kept apart from the ordinary columns.
        const auto addNonPersistent = [&](const char *AName, TFieldType AType, int &AIndex) {
            record->AddNonPersistentField(QLatin1String(AName), AType, null, AIndex);
        };
        addNonPersistent("DOC_UUID", ftInteger, IDX_DOC_UUID);
        add("DOC_TITLE", ftWideString, null, IDX_DOC_TITLE);
        add("DOC_FILENAME", ftWideString, null, IDX_DOC_FILENAME);
        add("DOC_EXTENSION", ftWideString, null, IDX_DOC_EXTENSION);
        addNonPersistent("DOC_BODY", ftBlob, IDX_DOC_BODY);
        add("DOC_TIMESTAMP", ftDateTime, null, IDX_DOC_TIMESTAMP);
        add("OWNER_ID", ftLargeint, null, IDX_OWNER_ID);
        add("TICKET_ID", ftLargeint, null, IDX_TICKET_ID);
        add("TASK_ID", ftLargeint, null, IDX_TASK_ID);
        add("CUSTOMER_ID", ftLargeint, null, IDX_CUSTOMER_ID);
        // Starts at 0 instead of Null. The record list reads only documents of size above 0, so a
        // row stored with this default does not show up there.
        add("DOC_SIZE", ftLargeint, Variant(qint64(0)), IDX_DOC_SIZE);
        add("CATEGORY_ID", ftLargeint, null, IDX_CATEGORY_ID);
        add("DOC_PUBLISHED", ftBoolean, null, IDX_DOC_PUBLISHED);
        add("DOC_SUBCATEGORY", ftFixedWideChar, null, IDX_DOC_SUBCATEGORY);
        add("DOC_IMPORT_SESSION_GUID", ftFixedWideChar, null, IDX_DOC_IMPORT_SESSION_GUID);
        add("DOC_ORI_FILE_PATH_REL", ftWideString, null, IDX_DOC_ORI_FILE_PATH_REL);
        add("DOC_ORI_FILE_PATH_ABS", ftWideString, null, IDX_DOC_ORI_FILE_PATH_ABS);
        add("DOC_ORI_FILE_NAME", ftWideString, null, IDX_DOC_ORI_FILE_NAME);
        add("DOC_ORI_FILE_TIMESTAMP_UTC", ftDateTime, null, IDX_DOC_ORI_FILE_TIMESTAMP_UTC);
        add("DOC_ORI_FILE_HASH_CODE", ftFixedWideChar, null, IDX_DOC_ORI_FILE_HASH_CODE);
        add("DOC_SYNC_FILE_TIMESTAMP_UTC", ftDateTime, null, IDX_DOC_SYNC_FILE_TIMESTAMP_UTC);
        add("PAYMENT_ID", ftLargeint, null, IDX_PAYMENT_ID);
        add("INVOICE_ID", ftLargeint, null, IDX_INVOICE_ID);
        add("DEPOSIT_ID", ftLargeint, null, IDX_DEPOSIT_ID);
        // On older tables these fields are not added at all and their positions stay at the -1 set
        // by Clear. The two flags start as false, unlike DOC_PUBLISHED, which starts as Null.
        if (version >= kDocuSignTablesVersion) {
            add("DOC_DOCUSIGN_PUBLISHED", ftBoolean, Variant(false), IDX_DOC_DOCUSIGN_PUBLISHED);
            add("DOC_DOCUSIGN_USER_ID", ftLargeint, null, IDX_DOC_DOCUSIGN_USER_ID);
            add("DOC_DOCUSIGN_TEMPLATE_ID", ftLargeint, null, IDX_DOC_DOCUSIGN_TEMPLATE_ID);
            add("DOC_DOCUSIGN_SIGNED", ftBoolean, Variant(false), IDX_DOC_DOCUSIGN_SIGNED);
            add("DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC", ftDateTime, null, IDX_DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC);
            addNonPersistent("DOC_DOCUSIGN_SIGNED_BODY", ftBlob, IDX_DOC_DOCUSIGN_SIGNED_BODY);
            add("DOC_DOCUSIGN_SIGNED_TOKEN", ftWideString, null, IDX_DOC_DOCUSIGN_SIGNED_TOKEN);
        }
        if (version >= kPollingTablesVersion) {
            add("DOC_NTFS_ID", ftGuid, null, IDX_DOC_NTFS_ID);
            add("DOC_DBCMT_ID", ftLargeint, null, IDX_DOC_DBCMT_ID);
        }
        // Must follow the block above, which settles the position. Below the polling version it
        // passes on an index for which no field was added.
        record->SetDbcmtGuidField(IDX_DOC_DBCMT_ID);
    }
    // Records built merely to read a stored row use up a number as well, so the numbers of unsaved
    // documents can have gaps.
    record->NewAttachmentNumber();
    return record;
}

// Collects the ids in batches, so 120 folders take three statements with 50, 50 and 20 ids.
// Deleted documents are included, as the query does not test DOC_DELETED. Documents whose
// CATEGORY_ID is Null are not found, because IN does not match Null.
std::unique_ptr<TStdUniqueIdList> TDBC_Documents::GetDocumentIDsForFolders(const TStdUniqueIdList &AFolderIDs)
{
    auto ids = std::make_unique<TStdUniqueIdList>(100, true);
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    AFolderIDs.Batch(50, [&](const TStdUniqueIdList &ABatch) {
        DBC_Factory()->sqlIterate(*query,
            QStringLiteral("SELECT [DOC_ID] FROM [TT_DOCS] WHERE [CATEGORY_ID] IN (")
                + ABatch.GetListOfIDs(QStringLiteral(",")) + QStringLiteral(")"),
            [&](TSQL_Query &ARow) { ids->TryAdd(ARow.FieldByName(QStringLiteral("DOC_ID")).Value().ToInt64()); });
    });
    return ids;
}

void TDBC_Documents::DeleteDocuments(const TStdUniqueIdList &ADocumentIDs, bool AMakeDeleted,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Each id gets a new record, so no field values carry over from the previous document.
    // AMakeDeleted=false restores documents by the same path.
    ADocumentIDs.ForEachKey([&](const qint64 &AID) {
        std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
        auto &document = static_cast<TDBC_DocumentRecord &>(*row);
        document.ReadInfo(AID, TDBC_DocumentRecord::fbNone);
        // A document already in the wanted state is left alone, which spares a write and whatever
        // DeleteDocument does with the broadcaster.
        if (document.GetDeletedValue() != AMakeDeleted)
            document.DeleteDocument(AMakeDeleted, ASessionMutex, ABroadcaster, AThread);
    });
}

bool TDBC_Documents::GetDocumentPublicationStatus(TSQL_Query &AQuery, qint64 ADocID)
{
    const Variant value = DBC_Factory()->sqlGetValueOrNull(AQuery,
        QStringLiteral("SELECT [DOC_PUBLISHED] AS [Result] FROM [TT_DOCS]\r\nWHERE [DOC_ID]=")
            + QString::number(ADocID));
    // Null, the value a new record starts with, counts as not published.
    return !value.IsNull() && value.ToInt64() != 0;
}

QString TDBC_Documents::BuildFileName(qint64 AFileID, const QString &AFileTitle)
{
    // Trimming serves only the test; the title is inserted as it stands. Id 12 with "Lease" gives:
    // file #12 "Lease", and with a title of blanks just: file #12. The number is filled in first,
    // so a "%1" inside the title is not taken for a placeholder.
    if (!AFileTitle.trimmed().isEmpty())
        return QStringLiteral("file #%1 \"%2\"").arg(AFileID).arg(AFileTitle);
    return QStringLiteral("file #%1").arg(AFileID);
}

QString TDBC_Documents::BuildFileNameWithCategoryName(
    qint64 AFileID, const QString &AFileTitle, const QString &APreposition, qint64 ACategoryID) const
{
    // Category 0 is the root and needs no folder lookup. Id 12, title "Lease", preposition "in"
    // and category 0 give: file #12 "Lease" in root folder.
    const QString folder = ACategoryID == 0 ? QStringLiteral("root folder")
                                            : QStringLiteral("folder \"%1\"")
                                                  .arg(DBC_Factory()->GetDBC<TDBC_DocumentFolders>()->GetFolderPath(
                                                      ACategoryID, QStringLiteral(" \\ "), -1));
    return JoinWithSeparator(JoinWithSeparator(BuildFileName(AFileID, AFileTitle), APreposition, QStringLiteral(" ")),
        folder, QStringLiteral(" "));
}

QString TDBC_Documents::DB_GetDocumentTitle(TSQL_Query &AQuery, qint64 ADocID)
{
    const Variant value = DBC_Factory()->sqlGetValueOrNull(AQuery,
        QStringLiteral("SELECT [DOC_TITLE] AS [RESULT] FROM [TT_DOCS] WHERE [DOC_ID]=") + QString::number(ADocID));
    // A Null title and an empty one look the same to the caller.
    return value.IsNull() ? QString() : value.ToString();
}

qint64 TDBC_Documents::DB_GetDocumentCustomerID(TSQL_Query &AQuery, qint64 ADocID)
{
    const Variant value = DBC_Factory()->sqlGetValueOrNull(AQuery,
        QStringLiteral("SELECT [CUSTOMER_ID] AS [Result] FROM TT_DOCS WHERE DOC_ID=") + QString::number(ADocID));
    // 0 stands for "no client", matching DB_SetDocumentCustomerID, which turns 0 back into NULL.
    return value.IsNull() ? 0 : value.ToInt64();
}

void TDBC_Documents::DB_SetDocumentCustomerID(TSQL_Query &AQuery, qint64 ADocID, qint64 ACustomerID)
{
    // Writes this one column directly, without a record, session mutex or broadcaster. Storing 0
    // as NULL keeps "no client" in a single form in the table.
    DBC_Factory()->sqlExec(AQuery,
        QStringLiteral("UPDATE [TT_DOCS] SET [CUSTOMER_ID]=")
            + (ACustomerID == 0 ? QStringLiteral("NULL") : QString::number(ACustomerID))
            + QStringLiteral(" WHERE [DOC_ID]=") + QString::number(ADocID));
}

qint64 TDBC_Documents::DB_GetDocumentOwnerID(TSQL_Query &AQuery, qint64 ADocID)
{
    const Variant value = DBC_Factory()->sqlGetValueOrNull(
        AQuery, QStringLiteral("SELECT [OWNER_ID] AS [Result] FROM TT_DOCS WHERE DOC_ID=") + QString::number(ADocID));
    // As with the client, 0 means that no owner is set.
    return value.IsNull() ? 0 : value.ToInt64();
}

// Marks rows as deleted without removing them and cannot restore them. Unlike DeleteDocuments it
// neither reads the current state nor takes a broadcaster, so telling others about the change is
// up to the caller.
void TDBC_Documents::DB_DeleteDocuments(TSQL_Query &AQuery, const TStdUniqueIdList &ADocIDs)
{
    ADocIDs.Batch(50, [&](const TStdUniqueIdList &ABatch) {
        DBC_Factory()->sqlExec(AQuery,
            QStringLiteral("UPDATE [TT_DOCS] SET [DOC_DELETED]=1\r\nWHERE [DOC_ID] IN (")
                + ABatch.GetListOfIDs(QStringLiteral(",")) + QStringLiteral(")"));
    });
}

qint64 TDBC_Documents::MaxAllowedPacket()
{
    // Works on a local copy, without a lock. Threads that arrive before the first answer is stored
    // may each ask the server.
    qint64 known = FMaxAllowedPacket.load();
    if (known >= 0)
        return known;
    // Replaces the -1 marker, so that a query returning no row ends as 0, "limit unknown".
    known = 0;
    try {
        TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
        DBC_Factory()->sqlIterate(*query, QStringLiteral("SHOW VARIABLES LIKE 'max_allowed_packet'"),
            [&](TSQL_Query &ARow) { known = ARow.FieldByName(QStringLiteral("Value")).Value().ToInt64(); });
    } catch (const Exception &) {
        // Not a MySQL server, or no right to read it: the server's own limit decides.
        known = 0;
    }
    // 0 is kept as well, so a server that gave no answer is not asked again until Clear.
    FMaxAllowedPacket = known;
    return known;
}

} // namespace bcv
