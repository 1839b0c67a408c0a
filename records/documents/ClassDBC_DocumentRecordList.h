// Sets of documents: the owning list that carries files together (a client's documents, files picked for
// a new task, the attachments of a mail) with the document macros of mail templates, and the record table
// of TT_DOCS with the batch forms of the document writes.
#pragma once

#include "platform/richtext/ExtRichText.h"
#include "records/clients/RecordWrites.h"
#include "records/clients/RichTextMacros.h"
#include "records/documents/ClassDBC_Documents.h"

#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TMimeMessage;

/// The e-mail engine's rules for the file attachments of a message: whether its content type may carry
/// any, and whether part APart is one to take (AShowAll: also those the HTML body shows). Installed by
/// the engine's registration; without it every attachment part of any message counts. Any thread.
struct TMailAttachmentRules {
    std::function<bool(const TMimeMessage &AMessage)> MayCarryAttachments;
    std::function<bool(const TMimeMessage &AMessage, int APart, bool AShowAll)> IsFileAttachment;
};
void InstallMailAttachmentRules(TMailAttachmentRules ARules);

class TDBC_DocumentRecordList;

/// The e-mail engine's notification mail to a client: the template ATemplateName of the client's office,
/// whose body and subject ACustomTemplate may replace (answering true), with the macros AAddMacros adds
/// and the documents of AAttachments (may be null) attached, queued for the client's addresses. Answers
/// the reason when nothing was queued, else an empty text.
struct TCustomerNotificationMail {
    using TCustomTemplate = std::function<bool(TExtRichText &ABody, QString &ASubject)>;
    using TAddMacros = std::function<void(IRichTextMacroManager &AMacroManager)>;
    std::function<QString(const QString &ATemplateName, qint64 ACustomerID, const TDBC_DocumentRecordList *AAttachments,
        const TCustomTemplate &ACustomTemplate, const TAddMacros &AAddMacros,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread)>
        Send;
};
/// Installed by the engine's registration. Any thread.
void InstallCustomerNotificationMail(TCustomerNotificationMail AMail);
/// Sends through the installed mail; without one answers kNoMailEngineMessage. Never raises.
QString SendCustomerNotificationMail(const QString &ATemplateName, qint64 ACustomerID,
    const TDBC_DocumentRecordList *AAttachments, const TCustomerNotificationMail::TCustomTemplate &ACustomTemplate,
    const TCustomerNotificationMail::TAddMacros &AAddMacros, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    TStdPooledThread *AThread);
inline const QString kNoMailEngineMessage = QStringLiteral("This program cannot send e-mail");

/// An owning list of document records. Stored records are found by DOC_ID, records not yet stored by
/// their (negative) attachment number. Searches take the first match. One thread at a time.
class TDBC_DocumentRecordList
{
public:
    enum TDocumentEntityType { detCustomer, detProject, detTask, detCategory, detInvoice, detPayment, detDeposit };
    using TForEachHandler = std::function<void(int AIndex, TDBC_DocumentRecord *AItem)>;
    using TIterateHandler = std::function<void(TDBC_DocumentRecord *AItem)>;

    explicit TDBC_DocumentRecordList(TDBC_Factory *ADBC_Factory) : FDBC_Factory(ADBC_Factory) { }

    int Count() const { return int(FItems.size()); }
    /// Copies of every item, each with a new attachment number; the caller owns it.
    std::unique_ptr<TDBC_DocumentRecordList> GetCopy() const;
    void CopyFrom(const TDBC_DocumentRecordList &AFileAttachmentList);
    void AddFileAttachment(std::unique_ptr<TDBC_DocumentRecord> AFileAttachment);
    /// Takes the item out without freeing it; the caller owns it.
    std::unique_ptr<TDBC_DocumentRecord> ExtractFileAttachment(int AIndex);
    /// Raise "File attachment not found for Index=/ID=/UUID=" + the number (the attachment number negated).
    void DeleteFileAttachmentByIndex(int AIndex);
    /// Nothing for an id of 0 or less.
    void DeleteFileAttachmentByID(qint64 AID);
    void DeleteFileAttachmentByUUID(qint32 AUUID);

    /// Appends the live documents of size above 0 that match the conditions, newest first; the body only
    /// when ALoadBody. Database errors pass on; what was read stays.
    void ReadInfoForSqlFilter(const TSQL_WhereQueryBuilder &AWhereFilter, bool ALoadBody);
    /// The documents linked to the entity. Raises "Invalid document entity type in
    /// TDBC_DocumentRecordList.ReadInfoForEntity" for another type.
    void ReadInfoForEntity(TDocumentEntityType ADocumentEntityType, qint64 AEntityID, bool ALoadBody);
    /// The documents of the ids, in batches of at most 50, newest first within a batch.
    void ReadInfoForDocuments(const TStdUniqueIdList &ADocumentIDs, bool ALoadBody);

    /// Appends one local record per file attachment of the message (see TMailAttachmentRules); an unnamed
    /// one is named "AttachmentN" (N counting the taken parts from 1) with its type's extension.
    void ReadFromAttachments(const TMimeMessage &AMessage, bool AShowAllAttachments);
    /// Appends every item, in order, to the message as an attachment part; empty for an empty list.
    using TAttachmentsProc = std::function<void(TMimeMessage &AMessage)>;
    TAttachmentsProc GetAttachmentsProcOrNil() const;

    bool HasUploadedFiles() const;
    bool HasLocalFiles() const;
    bool HasAttachment(qint64 ADocID) const;
    bool HasAttachmentByUUID(qint32 AUUID) const;

    /// Stores every item, last to first, as a new document with the given links, and frees the list.
    /// Without AThread it forks onto the documents controller's pool and returns at once.
    static void PostFiles(std::unique_ptr<TDBC_DocumentRecordList> AList, qint64 AOwnerID, qint64 ACustomerID,
        qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID, qint64 AInvoiceID,
        qint64 APaymentID, qint64 ADepositID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

    /// The eight document macros: empty without items, the record's own with one, joined texts with several.
    void AddDocumentMacros(IRichTextMacroManager &ARichTextMacroManager) const;
    /// The record's macros (the macro adder of the publication and attachment mails).
    static void AddDocumentMacros(const TDBC_DocumentRecord &ARecord, IRichTextMacroManager &ARichTextMacroManager);

    void ForEach(const TForEachHandler &AForEachHandler) const;
    void Iterate(const TIterateHandler &AIterateHandler) const;
    /// Raises "File attachment not found for Index=" + the index.
    TDBC_DocumentRecord *GetFileAttachment(int AIndex) const;
    /// Raise "Document ID not found: " + the id.
    TDBC_DocumentRecord *GetFileAttachmentByID(qint64 ADocID) const;
    int GetFileAttachmentIndexByID(qint64 ADocID) const;
    /// Raises "Document UUID not found: " + the attachment number negated.
    TDBC_DocumentRecord *GetFileAttachmentByUUID(qint32 AUUID) const;

private:
    int IndexByID(qint64 AID) const;
    int IndexByUUID(qint32 AUUID) const;

    TDBC_Factory *FDBC_Factory;
    std::vector<std::unique_ptr<TDBC_DocumentRecord>> FItems;
};

/// The record table of TT_DOCS and the batch forms of the document writes. Each batch does nothing for no
/// ids; without AThread it copies the ids and forks onto the documents controller's pool; with a thread
/// it loads the rows (bodies left out; missing ids skipped) and runs the single-document write on each.
class TDBC_DocumentRecordTable : public TDBC_Table
{
public:
    using TIterateHandler = std::function<void(TDBC_DocumentRecord *ARecord, bool &AStop)>;

    explicit TDBC_DocumentRecordTable(TDBC_Factory *ADBC_Factory);
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;
    /// Every row until the handler stops; the result is the stop flag.
    bool Iterate(const TIterateHandler &AIterateHandler);

    static void DeleteDocuments(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs, bool AMakeDeleted,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static void PublishForDocuSign(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs, qint64 ATemplateID,
        qint64 ATemplateUserID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    static void UnpublishFromDocuSign(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static void PublishToClientPortal(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
        bool ASendPortalPublicationEmail, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    static void UnpublishFromClientPortal(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Every document of the source folder (deleted ones too; folder 0 also takes Null); nothing for equal ids.
    static void MoveDocumentsToFolder(TDBC_Factory *ADBC_Factory, qint64 AFromFolderID, qint64 AToFolderID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static void MoveDocumentsToSubFolder(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs,
        qint64 AToFolderID, const QString &AToSubFolder, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    static void ChangeDocumentClient(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs, qint64 ANewCustomerID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    using TRowWrite = std::function<void(TDBC_DocumentRecord &ARecord, TStdPooledThread *AThread)>;
    /// The batch frame over the rows of the ids.
    static void RunBatch(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ADocIDs, TStdPooledThread *AThread,
        const QString &AWhere, const TRowWrite &ARowWrite);
};

} // namespace bcv
