/*
 * Manages groups of documents: an owning list used for attachments, a table for bulk changes to
 * stored rows, and two process-wide mail hooks. The list is filled from a mail message, from a
 * filtered SELECT or item by item, and PostFiles takes it over and stores its records on a worker.
 * Bulk changes reload the rows on the worker and call the matching record method row by row. Work
 * may outlive the call that started it, so the worker lambdas capture by value. Pointers the list
 * returns stay its property and end with the item.
 */
#include "records/documents/ClassDBC_DocumentRecordList.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "platform/mime/MimeMessage.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "sql/driver/ValueTexts.h"

#include <mutex>

namespace bcv {

namespace {

std::mutex GAttachmentRulesLock;
TMailAttachmentRules GAttachmentRules; // guarded by GAttachmentRulesLock

std::mutex GNotificationMailLock;
TCustomerNotificationMail GNotificationMail; // guarded by GNotificationMailLock

// Returns a copy, so the hooks are later called without the lock being held.
TMailAttachmentRules AttachmentRules()
{
    std::lock_guard guard(GAttachmentRulesLock);
    return GAttachmentRules;
}

// The order must match the values array in AddDocumentMacros, which pairs names and values by
// position.
const char *const kMacroNames[] = {"DOCUMENT_TITLE", "DOCUMENT_FILENAME", "DOCUMENT_TIMESTAMP", "DOCUMENT_SIZE",
    "DOCUMENT_CATEGORY", "DOCUMENT_FOLDER", "DOCUMENT_SUBCATEGORY", "DOCUMENT_SUBFOLDER"};

// Folder 0 means the document is in no folder and gives an empty path without a lookup.
QString FolderPath(TDBC_Factory *ADBC_Factory, qint64 AFolderID)
{
    return AFolderID == 0
        ? QString()
        : ADBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetFolderPath(AFolderID, QStringLiteral(" \\ "), -1);
}

} // namespace

// ---- List

std::unique_ptr<TDBC_DocumentRecordList> TDBC_DocumentRecordList::GetCopy() const
{
    // The items are duplicated through CopyFrom, so they carry new attachment numbers and the two
    // lists share no records.
    auto copy = std::make_unique<TDBC_DocumentRecordList>(FDBC_Factory);
    copy->CopyFrom(*this);
    return copy;
}

// Replaces the present items with copies. Because each record's GetCopy takes a new attachment
// number, UUIDs from the source list do not work on this one.
void TDBC_DocumentRecordList::CopyFrom(const TDBC_DocumentRecordList &AFileAttachmentList)
{
    // Without this check, copying a list onto itself would clear the source before it is read.
    if (&AFileAttachmentList == this)
        return;
    FItems.clear();
    // GetCopy returns a base-class pointer to what is really a TDBC_DocumentRecord. Releasing and
    // casting it hands that object to the list under its own type.
    for (const std::unique_ptr<TDBC_DocumentRecord> &item : AFileAttachmentList.FItems)
        FItems.emplace_back(static_cast<TDBC_DocumentRecord *>(item->GetCopy().release()));
}

void TDBC_DocumentRecordList::AddFileAttachment(std::unique_ptr<TDBC_DocumentRecord> AFileAttachment)
{
    FItems.push_back(std::move(AFileAttachment));
}

// Removes the item and passes ownership to the caller. The indexes of later items drop by one.
std::unique_ptr<TDBC_DocumentRecord> TDBC_DocumentRecordList::ExtractFileAttachment(int AIndex)
{
    // Called only for its range check, which throws before AIndex is used: with three items, 0 to
    // 2 pass.
    GetFileAttachment(AIndex);
    std::unique_ptr<TDBC_DocumentRecord> item = std::move(FItems[size_t(AIndex)]);
    FItems.erase(FItems.begin() + AIndex);
    return item;
}

// Finds the first match, or -1. Documents that were not stored yet share ID 0, so looking for 0
// finds the first of them; use the UUID to tell them apart.
int TDBC_DocumentRecordList::IndexByID(qint64 AID) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->GetDocumentID() == AID)
            return int(i);
    return -1;
}

int TDBC_DocumentRecordList::IndexByUUID(qint32 AUUID) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->GetUUID() == AUUID)
            return int(i);
    return -1;
}

// The extracted pointer is not kept, so the record is destroyed here.
void TDBC_DocumentRecordList::DeleteFileAttachmentByIndex(int AIndex)
{
    ExtractFileAttachment(AIndex);
}

void TDBC_DocumentRecordList::DeleteFileAttachmentByID(qint64 AID)
{
    // ID 0 would match an arbitrary unsaved document, so zero and negative IDs are ignored. A
    // positive ID that is not in the list is an error.
    if (AID <= 0)
        return;
    const int index = IndexByID(AID);
    if (index < 0)
        throw Exception(QStringLiteral("File attachment not found for ID=") + QString::number(AID));
    FItems.erase(FItems.begin() + index);
}

void TDBC_DocumentRecordList::DeleteFileAttachmentByUUID(qint32 AUUID)
{
    const int index = IndexByUUID(AUUID);
    // The number is shown with its sign turned, so -5 appears as 5. Widening to qint64 first keeps
    // the smallest qint32 from overflowing.
    if (index < 0)
        throw Exception(QStringLiteral("File attachment not found for UUID=") + QString::number(-qint64(AUUID)));
    FItems.erase(FItems.begin() + index);
}

// Replaces the rules for later reads. A ReadFromAttachments already running keeps the copy it took
// at its start.
void InstallMailAttachmentRules(TMailAttachmentRules ARules)
{
    std::lock_guard guard(GAttachmentRulesLock);
    GAttachmentRules = std::move(ARules);
}

void InstallCustomerNotificationMail(TCustomerNotificationMail AMail)
{
    std::lock_guard guard(GNotificationMailLock);
    GNotificationMail = std::move(AMail);
}

QString SendCustomerNotificationMail(const QString &ATemplateName, qint64 ACustomerID,
    const TDBC_DocumentRecordList *AAttachments, const TCustomerNotificationMail::TCustomTemplate &ACustomTemplate,
    const TCustomerNotificationMail::TAddMacros &AAddMacros, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    TStdPooledThread *AThread)
{
    // The hook is copied under the lock and called after the lock is released. A slow send then
    // does not block InstallCustomerNotificationMail, and a hook that installs another one does
    // not deadlock.
    TCustomerNotificationMail mail;
    {
        std::lock_guard guard(GNotificationMailLock);
        mail = GNotificationMail;
    }
    // Until a mail hook is installed, the caller gets a message and not an exception.
    if (!mail.Send)
        return kNoMailEngineMessage;
    // Failures derived from std::exception come back as text. If the exception has no text, a
    // general message is used, so that a failure is not returned as an empty string.
    try {
        return mail.Send(ATemplateName, ACustomerID, AAttachments, ACustomTemplate, AAddMacros, ASessionMutex, AThread);
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        return message.isEmpty() ? QStringLiteral("The notification could not be sent") : message;
    }
}

// Appends the attachments of a message to the list; items already present stay.
void TDBC_DocumentRecordList::ReadFromAttachments(const TMimeMessage &AMessage, bool AShowAllAttachments)
{
    const TMailAttachmentRules rules = AttachmentRules();
    // A hook that is not set restricts nothing. AShowAllAttachments skips this test on the whole
    // message, but the test on each part still runs and receives the flag.
    if (!AShowAllAttachments && rules.MayCarryAttachments && !rules.MayCarryAttachments(AMessage))
        return;
    auto *documents = FDBC_Factory->GetDBC<TDBC_Documents>();
    int taken = 0;
    for (int index = 0; index < AMessage.Parts.size(); ++index) {
        const TMimePart &part = AMessage.Parts.at(index);
        if (part.Kind != TMimePartKind::Attachment
            || (rules.IsFileAttachment && !rules.IsFileAttachment(AMessage, index, AShowAllAttachments)))
            continue;
        // Counts accepted parts and not nameless ones, so the number in a made-up name is the
        // position among the attachments: if the first has a name and the second has none, the
        // second becomes "Attachment2".
        ++taken;
        std::unique_ptr<TDBC_Record> row = documents->CreateDatabaseRecord();
        std::unique_ptr<TDBC_DocumentRecord> record(static_cast<TDBC_DocumentRecord *>(row.release()));
        record->ReadFromAttachment(part);
        if (record->GetFileName().isEmpty()) {
            const QString name = QStringLiteral("Attachment%1").arg(taken);
            // The extension is appended as it stands, without adding a dot. The title stays
            // without it.
            record->SetStringByIndex(documents->IDX_DOC_FILENAME, name + record->GetExtension());
            record->SetStringByIndex(documents->IDX_DOC_TITLE, name);
        }
        AddFileAttachment(std::move(record));
    }
}

TDBC_DocumentRecordList::TAttachmentsProc TDBC_DocumentRecordList::GetAttachmentsProcOrNil() const
{
    // An empty function tells the caller that there is nothing to attach; test it before calling.
    if (FItems.empty())
        return {};
    // Captures the list by pointer, so the list must live until the function has run. The items
    // are read at that moment, so changes made in between are included.
    return [this](TMimeMessage &AMessage) {
        for (const auto &item : FItems) {
            TMimePart part;
            item->WriteToMemoryAttachment(part);
            AMessage.Parts.append(part);
        }
    };
}

// Appends the matching documents, newest first, to what the list already holds. Deleted documents
// and those without content are left out whatever the filter says.
void TDBC_DocumentRecordList::ReadInfoForSqlFilter(const TSQL_WhereQueryBuilder &AWhereFilter, bool ALoadBody)
{
    std::unique_ptr<TDBC_Record> row = FDBC_Factory->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    auto &working = static_cast<TDBC_DocumentRecord &>(*row);
    // Must happen before GetSelectFields is called below, or the body column would be missing from
    // the SELECT.
    if (ALoadBody)
        working.SetDocBodyPersistent();
    TSQL_Parameters statement;
    // The filter is put in parentheses so that an OR inside it cannot get round the conditions on
    // deletion and size. An empty filter becomes 1=1, because empty parentheses are not valid SQL.
    statement.SetSqlAndParameters(QStringLiteral("SELECT ") + working.GetSelectFields(true)
            + QStringLiteral(" FROM [TT_DOCS]\r\n WHERE ([DOC_DELETED]=0) AND ([DOC_SIZE]<>0) AND (")
            + (AWhereFilter.WhereSQL.isEmpty() ? QStringLiteral("1=1") : AWhereFilter.WhereSQL)
            + QStringLiteral(")\r\n ORDER BY [DOC_TIMESTAMP] DESC"),
        AWhereFilter.Parameters);
    TSQL_QueryPtr query = FDBC_Factory->CreateQuery();
    // One working record is refilled for each row and a copy of it is stored, so the items are
    // independent and each has its own attachment number.
    FDBC_Factory->sqlIterate(*query, statement, [&](TSQL_Query &ARow) {
        working.ReadFields(ARow);
        FItems.emplace_back(static_cast<TDBC_DocumentRecord *>(working.GetCopy().release()));
    });
}

void TDBC_DocumentRecordList::ReadInfoForEntity(
    TDocumentEntityType ADocumentEntityType, qint64 AEntityID, bool ALoadBody)
{
    QString column;
    // Maps the entity kind to its link column. Two names differ from the kind: projects use
    // TICKET_ID and folders use CATEGORY_ID.
    switch (ADocumentEntityType) {
    case detCustomer:
        column = QStringLiteral("CUSTOMER_ID");
        break;
    case detProject:
        column = QStringLiteral("TICKET_ID");
        break;
    case detTask:
        column = QStringLiteral("TASK_ID");
        break;
    case detCategory:
        column = QStringLiteral("CATEGORY_ID");
        break;
    case detInvoice:
        column = QStringLiteral("INVOICE_ID");
        break;
    case detPayment:
        column = QStringLiteral("PAYMENT_ID");
        break;
    case detDeposit:
        column = QStringLiteral("DEPOSIT_ID");
        break;
    // A kind without a column must not go on, since the condition below would then have no column
    // name.
    default:
        throw Exception(QStringLiteral("Invalid document entity type in TDBC_DocumentRecordList.ReadInfoForEntity"));
    }
    TSQL_WhereQueryBuilder where;
    where.AddCondition(column, Variant(AEntityID), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    ReadInfoForSqlFilter(where, ALoadBody);
}

void TDBC_DocumentRecordList::ReadInfoForDocuments(const TStdUniqueIdList &ADocumentIDs, bool ALoadBody)
{
    // Splits long ID lists to keep each IN condition small: 120 IDs run as batches of 50, 50 and
    // 20. The newest-first order holds only within a batch, not across the whole list.
    ADocumentIDs.Batch(50, [&](const TStdUniqueIdList &ABatch) {
        TSQL_WhereQueryBuilder where;
        where.AddIdListCondition(QStringLiteral("DOC_ID"), ABatch);
        ReadInfoForSqlFilter(where, ALoadBody);
    });
}

// A nonzero ID means that the document already has a row in the database.
bool TDBC_DocumentRecordList::HasUploadedFiles() const
{
    for (const std::unique_ptr<TDBC_DocumentRecord> &item : FItems)
        if (item->GetDocumentID() != 0)
            return true;
    return false;
}

bool TDBC_DocumentRecordList::HasLocalFiles() const
{
    for (const std::unique_ptr<TDBC_DocumentRecord> &item : FItems)
        if (item->IsLocalFile())
            return true;
    return false;
}

bool TDBC_DocumentRecordList::HasAttachment(qint64 ADocID) const
{
    return IndexByID(ADocID) >= 0;
}

bool TDBC_DocumentRecordList::HasAttachmentByUUID(qint32 AUUID) const
{
    return IndexByUUID(AUUID) >= 0;
}

// Takes over the list and stores its documents as new rows, all with the same owner, client and
// links. The caller must not use pointers to the items afterwards, as they are freed when the work
// is done.
void TDBC_DocumentRecordList::PostFiles(std::unique_ptr<TDBC_DocumentRecordList> AList, qint64 AOwnerID,
    qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
    qint64 AInvoiceID, qint64 APaymentID, qint64 ADepositID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!AList)
        return;
    TDBC_Factory *factory = AList->FDBC_Factory;
    // A lambda that captures a unique_ptr cannot be copied, as std::function requires. The
    // shared_ptr can be, and it keeps the list alive until the worker has finished.
    auto held = std::shared_ptr<TDBC_DocumentRecordList>(std::move(AList));
    RunOnWorker(*factory->GetDBC<TDBC_Documents>(), AThread, QStringLiteral("Storing files"),
        [=](TStdPooledThread *AWorker) {
            const TDBC_Documents &d = *factory->GetDBC<TDBC_Documents>();
            // Runs from the back, so the first item of the list is stored last.
            for (auto item = held->FItems.rbegin(); item != held->FItems.rend(); ++item) {
                TDBC_DocumentRecord &record = **item;
                // SetForeignKeys clears each link it is not given, so all seven are passed, with 0
                // for those that do not apply.
                record.SetForeignKeys({{QStringLiteral("ProjectID"), Variant(AProjectID)},
                    {QStringLiteral("TaskID"), Variant(ATaskID)}, {QStringLiteral("InvoiceID"), Variant(AInvoiceID)},
                    {QStringLiteral("PaymentID"), Variant(APaymentID)},
                    {QStringLiteral("DepositID"), Variant(ADepositID)},
                    {QStringLiteral("TaskTemplateID"), Variant(ATaskTemplateID)},
                    {QStringLiteral("ProjectTemplateID"), Variant(AProjectTemplateID)}});
                record.SetIdOrZeroByIndex(d.IDX_OWNER_ID, AOwnerID);
                record.SetCustomerID(ACustomerID);
                record.CreateNewDocument(ASessionMutex, ABroadcaster, AWorker);
            }
            // Frees the records, with any bodies they hold, as soon as they are stored and not
            // when the last copy of the lambda goes away.
            held->FItems.clear();
        },
        {});
}

void TDBC_DocumentRecordList::AddDocumentMacros(
    const TDBC_DocumentRecord &ARecord, IRichTextMacroManager &ARichTextMacroManager)
{
    TDBC_Factory *factory = ARecord.ParentDBC()->DBC_Factory();
    const TDBC_Documents &d = static_cast<const TDBC_Documents &>(*ARecord.ParentDBC());
    // A missing timestamp reads as 0 and is shown as "N/A"; other times are converted from server
    // time to local time.
    const TDateTime stamp = ARecord.GetDateTimeOrZeroByIndex(d.IDX_DOC_TIMESTAMP);
    const QString timestamp = stamp == 0
        ? QStringLiteral("N/A")
        : DateTimeToYmdHmsText(false, factory->ServerTimeManager()->ServerTimeTzToLocalTime(stamp));
    const QString folder = FolderPath(factory, ARecord.GetDocumentFolderID());
    // Same order as kMacroNames. Folder and subfolder appear twice because each has two macro
    // names, one using "category" and one using "folder".
    const QString values[]
        = {ARecord.GetTitle(), ARecord.GetFileName(), timestamp, QString::number(ARecord.GetDocSize()), folder, folder,
            ARecord.GetDocumentSubFolder(), ARecord.GetDocumentSubFolder()};
    // The bound 8 is the length of both arrays, so a new macro needs an entry in each and a change
    // here.
    for (int i = 0; i < 8; ++i)
        ARichTextMacroManager.AddMacro(QLatin1String(kMacroNames[i]), values[i], emmDefault);
}

// Defines the same eight macros whether the list holds no, one or several documents, so a template
// never meets one that is undefined.
void TDBC_DocumentRecordList::AddDocumentMacros(IRichTextMacroManager &ARichTextMacroManager) const
{
    // With no documents the macros are still added, with empty text.
    if (FItems.empty()) {
        for (const char *name : kMacroNames)
            ARichTextMacroManager.AddMacro(QLatin1String(name), QString(), emmDefault);
        return;
    }
    if (FItems.size() == 1) {
        AddDocumentMacros(*FItems.front(), ARichTextMacroManager);
        return;
    }
    // Time, size and subfolder have no sensible joint value for several documents, so they are
    // left empty.
    for (const char *name : {"DOCUMENT_TIMESTAMP", "DOCUMENT_SIZE", "DOCUMENT_SUBCATEGORY", "DOCUMENT_SUBFOLDER"})
        ARichTextMacroManager.AddMacro(QLatin1String(name), QString(), emmDefault);
    const QString lineBreak = QStringLiteral("\r\n");
    QString fileNames;
    QString titles;
    TStdUniqueIdList folders(10, true);
    // File names and titles are listed one per line, repeats included. Folders are collected as
    // unique IDs first, so documents in folders 4, 4 and 7 give two paths; documents without a
    // folder add none.
    for (const std::unique_ptr<TDBC_DocumentRecord> &item : FItems) {
        fileNames = JoinWithSeparator(fileNames, item->GetFileName(), lineBreak);
        titles = JoinWithSeparator(titles, item->GetTitle(), lineBreak);
        if (item->GetDocumentFolderID() != 0)
            folders.TryAdd(item->GetDocumentFolderID());
    }
    QString paths;
    folders.ForEachKey(
        [&](const qint64 &AID) { paths = JoinWithSeparator(paths, FolderPath(FDBC_Factory, AID), lineBreak); });
    ARichTextMacroManager.AddMacro(QStringLiteral("DOCUMENT_FILENAME"), fileNames, emmDefault);
    ARichTextMacroManager.AddMacro(QStringLiteral("DOCUMENT_TITLE"), titles, emmDefault);
    ARichTextMacroManager.AddMacro(QStringLiteral("DOCUMENT_CATEGORY"), paths, emmDefault);
    ARichTextMacroManager.AddMacro(QStringLiteral("DOCUMENT_FOLDER"), paths, emmDefault);
}

void TDBC_DocumentRecordList::ForEach(const TForEachHandler &AForEachHandler) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        AForEachHandler(int(i), FItems[i].get());
}

// The handler must not add or remove items, since that would invalidate the iterator of this loop.
void TDBC_DocumentRecordList::Iterate(const TIterateHandler &AIterateHandler) const
{
    for (const std::unique_ptr<TDBC_DocumentRecord> &item : FItems)
        AIterateHandler(item.get());
}

// The list keeps ownership: do not delete the pointer or use it after the item is removed. A bad
// index throws and does not give null.
TDBC_DocumentRecord *TDBC_DocumentRecordList::GetFileAttachment(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw Exception(QStringLiteral("File attachment not found for Index=") + QString::number(AIndex));
    return FItems[size_t(AIndex)].get();
}

TDBC_DocumentRecord *TDBC_DocumentRecordList::GetFileAttachmentByID(qint64 ADocID) const
{
    return FItems[size_t(GetFileAttachmentIndexByID(ADocID))].get();
}

// Throws if the ID is unknown, where IndexByID gives -1. GetFileAttachmentByID depends on that and
// uses the result as an index unchecked.
int TDBC_DocumentRecordList::GetFileAttachmentIndexByID(qint64 ADocID) const
{
    const int index = IndexByID(ADocID);
    if (index < 0)
        throw Exception(QStringLiteral("Document ID not found: ") + QString::number(ADocID));
    return index;
}

// Finds documents that have no ID yet as well. The number in the error text has its sign turned,
// as in DeleteFileAttachmentByUUID.
TDBC_DocumentRecord *TDBC_DocumentRecordList::GetFileAttachmentByUUID(qint32 AUUID) const
{
    const int index = IndexByUUID(AUUID);
    if (index < 0)
        throw Exception(QStringLiteral("Document UUID not found: ") + QString::number(-qint64(AUUID)));
    return FItems[size_t(index)].get();
}

// ---- Table

TDBC_DocumentRecordTable::TDBC_DocumentRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(ADBC_Factory->GetDBC<TDBC_Documents>(), QStringLiteral("TT_DOCS"), QStringLiteral("DOC_ID"),
        QStringLiteral("DOC_DELETED"), QString(), 0)
{ }

// Without ACopyRecords the result is an empty table on the same factory.
std::unique_ptr<TSQL_Table> TDBC_DocumentRecordTable::GetCopy(bool ACopyRecords)
{
    auto copy = std::make_unique<TDBC_DocumentRecordTable>(FParentDBC->DBC_Factory());
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

// Passes on only rows that are document records and skips others. The handler can set AStop to end
// the loop early.
bool TDBC_DocumentRecordTable::Iterate(const TIterateHandler &AIterateHandler)
{
    return TSQL_Table::Iterate(fAll, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *document = dynamic_cast<TDBC_DocumentRecord *>(ARecord))
            AIterateHandler(document, AStop);
    });
}

// Shared path of the bulk operations on a set of IDs: load the rows on the worker, then call
// ARowWrite for each. AWhere is the caption of the job, such as "Deleting documents", and not an
// SQL condition.
void TDBC_DocumentRecordTable::RunBatch(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
    TStdPooledThread *AThread, const QString &AWhere, const TRowWrite &ARowWrite)
{
    // An empty set starts no work, so LoadTable is never called with an empty ID list.
    if (ADocIDs.Count() == 0)
        return;
    // The caller's list may be gone when the worker runs, so it gets its own copy, held by a
    // shared_ptr because the lambda must be copyable.
    std::shared_ptr<TStdUniqueIdList> ids(ADocIDs.GetCopy());
    RunOnWorker(*ADBC_Factory->GetDBC<TDBC_Documents>(), AThread, AWhere,
        [ADBC_Factory, ids, ARowWrite](TStdPooledThread *AWorker) {
            // The table lives only inside this job. ARowWrite must not keep the record reference
            // it is given.
            TDBC_DocumentRecordTable table(ADBC_Factory);
            table.LoadTable(*ids, QString(), {});
            // The stop flag is not used: one call is made for each loaded row, unless an exception
            // ends the job.
            table.Iterate([&](TDBC_DocumentRecord *ARecord, bool &) { ARowWrite(*ARecord, AWorker); });
        },
        {});
}

void TDBC_DocumentRecordTable::DeleteDocuments(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
    bool AMakeDeleted, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // The lambda runs later on the worker, so it holds copies of the parameters. ABroadcaster is
    // copied as a plain pointer, and the object behind it must exist until the job ends. The same
    // goes for the other bulk methods below.
    RunBatch(ADBC_Factory, ADocIDs, AThread, QStringLiteral("Deleting documents"),
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.DeleteDocument(AMakeDeleted, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecordTable::PublishForDocuSign(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
    qint64 ATemplateID, qint64 ATemplateUserID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // One template and one user apply to the whole batch.
    RunBatch(ADBC_Factory, ADocIDs, AThread, QStringLiteral("Publishing documents for signing"),
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.PublishForDocuSign(ATemplateID, ATemplateUserID, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecordTable::UnpublishFromDocuSign(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    RunBatch(ADBC_Factory, ADocIDs, AThread, QStringLiteral("Withdrawing documents from signing"),
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.UnpublishFromDocuSign(ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecordTable::PublishToClientPortal(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
    bool ASendPortalPublicationEmail, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // The mail flag is handed over with each document, so the choice is made per row and not once
    // for the batch.
    RunBatch(ADBC_Factory, ADocIDs, AThread, QStringLiteral("Publishing documents"),
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.PublishToClientPortal(ASendPortalPublicationEmail, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecordTable::UnpublishFromClientPortal(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    RunBatch(ADBC_Factory, ADocIDs, AThread, QStringLiteral("Withdrawing documents from the portal"),
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.UnpublishFromClientPortal(ASessionMutex, ABroadcaster, AWorker);
        });
}

// Picks its rows by their present folder and not by IDs, which is why it loads the table itself
// and does not go through RunBatch.
void TDBC_DocumentRecordTable::MoveDocumentsToFolder(TDBC_Factory *ADBC_Factory, qint64 AFromFolderID,
    qint64 AToFolderID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // Moving a folder's documents to the same folder would rewrite each row for nothing.
    if (AFromFolderID == AToFolderID)
        return;
    RunOnWorker(*ADBC_Factory->GetDBC<TDBC_Documents>(), AThread, QStringLiteral("Moving the documents of a folder"),
        [=](TStdPooledThread *AWorker) {
            TDBC_DocumentRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            // Source 0 means documents without a folder. These may hold either NULL or 0, and in
            // SQL a comparison with 0 alone would miss the NULL rows.
            if (AFromFolderID == 0)
                where.WhereSQL = QStringLiteral("([TT_DOCS].[CATEGORY_ID] IS NULL OR [TT_DOCS].[CATEGORY_ID]=0)");
            else
                where.AddCondition(QStringLiteral("[TT_DOCS].[CATEGORY_ID]"), Variant(AFromFolderID), ftLargeint,
                    QStringLiteral("="), QStringLiteral("AND"));
            // The rows are loaded before the first move, so changing CATEGORY_ID in the loop does
            // not affect which documents are picked.
            table.LoadTable(where, QString(), {});
            table.Iterate([&](TDBC_DocumentRecord *ARecord, bool &) {
                ARecord->MoveDocumentToFolder(AToFolderID, ASessionMutex, ABroadcaster, AWorker);
            });
        },
        {});
}

// Sets folder and subfolder in one step per document, so each row gets a matching pair.
void TDBC_DocumentRecordTable::MoveDocumentsToSubFolder(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
    qint64 AToFolderID, const QString &AToSubFolder, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    RunBatch(ADBC_Factory, ADocIDs, AThread, QStringLiteral("Moving documents"),
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.MoveDocumentToSubFolder(AToFolderID, AToSubFolder, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecordTable::ChangeDocumentClient(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
    qint64 ANewCustomerID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // The rows are chosen by ID alone, so documents of different clients can be moved to the new
    // client in one job.
    RunBatch(ADBC_Factory, ADocIDs, AThread, QStringLiteral("Reassigning the client of documents"),
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.ChangeDocumentClient(ANewCustomerID, ASessionMutex, ABroadcaster, AWorker);
        });
}

} // namespace bcv
