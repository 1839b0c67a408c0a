// The documents of the office (TT_DOCS): the uncached controller with its direct queries, and the document
// record with its accessors, descriptions and audited writes.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "records/clients/FolderDocuments.h"
#include "records/clients/RecordWrites.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

namespace bcv {

class TDBC_Documents;
class TDBC_UserActionRecord;
struct TMimePart;
class TSQL_Core;
class TSQL_Query;

/// A document row. Link ids read Null as 0 and store 0 as Null; texts read Null as empty. The body columns
/// are left out of every select and write until the record makes them persistent (ReadInfo with a body
/// flag, LoadDocBody, SetDocBodyPersistent, the readers, the signing setters).
///
/// Writes: the instance forms reset the modified flags (delete and undelete do not), set their columns,
/// write on the calling thread with the change announced and then post their audit record; a failing
/// write passes on and posts nothing, except an insert or body update, which posts 241 with the error.
/// The class forms do nothing for id 0; without AThread they fork onto the documents controller's pool;
/// with a thread they read the row by id and run the instance form. One thread at a time.
class TDBC_DocumentRecord : public TDBC_Record
{
public:
    enum TFileBodyIncludeFlag { fbNone, fbOriginal, fbSigned };

    using TDBC_Record::TDBC_Record;

    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    void SetAllValuesToDefault() override;

    // ---- Accessors

    /// The attachment number of a record not yet stored (Null gives 0).
    qint32 GetUUID() const;
    qint64 GetDocumentID() const { return GetIdentityValue(); }
    QString GetFileName() const;
    QString GetTitle() const;
    QString GetExtension() const;
    QString GetDocumentSubFolder() const;
    qint64 GetCustomerID() const;
    qint64 GetDocumentFolderID() const;
    qint64 GetProjectID() const;
    qint64 GetTaskID() const;
    qint64 GetPaymentID() const;
    qint64 GetInvoiceID() const;
    qint64 GetDepositID() const;
    qint64 GetOwnerUserID() const;
    qint64 GetDocSize() const;
    Variant GetDocBody() const;
    QString GetHashCode() const;
    qint64 TaskTemplateID() const { return FTaskTemplateID; }
    qint64 ProjectTemplateID() const { return FProjectTemplateID; }
    bool IsLocalFile() const { return FIsLocalFile; }
    QString StoredFileName() const { return FStoredFileName; }

    /// Setters of the columns a caller prepares before CreateNewDocument (0 and empty text store Null).
    void SetCustomerID(qint64 AValue);
    void SetDocumentFolderID(qint64 AValue);
    void SetDocumentSubFolder(const QString &AValue);
    void SetOwnerUserID(qint64 AValue);
    void SetImportSessionGUID(const QString &AValue);

    // ---- Bodies

    /// Reads the row of the id, the body given by ALoadBody included. Raises "Query returned no rows".
    void ReadInfo(TSQL_Query &AQuery, qint64 ADocID, TFileBodyIncludeFlag ALoadBody);
    void ReadInfo(qint64 ADocID, TFileBodyIncludeFlag ALoadBody);
    /// Loads DOC_BODY unless it is already selectable. Raises kNoDocumentIdMessage without an id.
    void LoadDocBody(TSQL_Query *AQuery);
    void SetDocBodyPersistent();
    /// Fills the record from the bytes of the stream (read to its end): body, size, hash, file name
    /// (AFileName, else the title with AExt), title (ATitle, else the file name without extension) and
    /// extension; marks the record a local file. Raises what reading raises.
    void ReadFromStream(QIODevice &AStream, const QString &AFileName, const QString &ATitle, const QString &AExt);
    /// The same from a file on disk, with its original path, name and modification time (UTC), filed in
    /// the folder, subfolder and client given. Raises "Cannot open file \"PATH\": reason".
    void ReadFromFile(const QString &AFileName, const QString &ATitle, qint64 AFolderID, const QString &ASubFolder,
        qint64 ACustomerID);

    /// Fills the record from a mail attachment: body, size, hash, file name, title (the name without
    /// extension), extension (lower case, else the content type's default) and original name; marks the
    /// record a local file. The caller names an unnamed attachment.
    void ReadFromAttachment(const TMimePart &AAttachment);
    /// Makes the part a mail attachment of this document: the body (loaded when stored), the original
    /// file name, disposition "attachment" and a new content id. Raises "File attachment body is NULL".
    void WriteToMemoryAttachment(TMimePart &AAttachment);

    /// Fills the record from a disk file for the document sync: lower-case file name, title without
    /// extension, its original path and times. Raises "File \"NAME\" does not exist." for a missing file.
    void ReadFromFile(const QString &AFileName);
    /// Writes the body (loaded first when the record is stored and has none) to the file through a
    /// temporary file in the same folder renamed over it, so a failure leaves any old file as it was;
    /// the file then takes the original file time. Raises kNoContentToSaveMessage without a body, and
    /// "Cannot write file \"NAME\": reason" when the file cannot be written.
    void SaveDocBodyToFile(const QString &AFileName, TSQL_Query *ASQL_Query);
    void SaveDocBodyToStream(QIODevice &AStream, TSQL_Query *ASQL_Query);
    /// The stored body of the id into the stream. False (or, with ARequireObject, the error) for no row,
    /// a Null body or several rows.
    static bool SaveDocBodyToStream(
        TSQL_Core *ASQL_Core, qint64 ADocID, QIODevice &AStream, bool ARequireObject, TSQL_Query *ASQL_Query);
    /// The same into a file, replaced only when the result is true; otherwise any old file stays.
    static bool SaveDocBodyToFile(
        TSQL_Core *ASQL_Core, qint64 ADocID, const QString &AFileName, bool ARequireObject, TSQL_Query *ASQL_Query);

    // ---- Links and publication

    void SetForeignKeys(const std::vector<TNamedVariant> &AForeignKeys);
    bool GetPublishedForClientPortal() const;
    void SetPublishedForClientPortal(bool AValue);
    bool PublishToClientPortalOnCreate() const { return FPublishToClientPortal; }
    void SetDeliveryToClientPortal(bool AValue) { FPublishToClientPortal = AValue; }
    /// The signing setters do nothing below schema 189; the caller writes the record.
    void SetPublishedForDocuSign(qint64 ATemplateID, qint64 ATemplateUserID);
    void ResetPublishedForDocuSign();
    void SetSignedViaDocuSign(const QString &ASignedTocken, const QByteArray &ASignedFileBody);

    static qint32 GetIconMask(bool AIsPublished, bool AIsDocuSignPublished, bool AIsDocuSignSigned);

    // ---- Descriptions ("Document #7: \"Annual return\" (\"report.pdf\")")

    QString GetDocumentDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// The factory's descriptor of etDocument: id and file name only. Raises "Query returned no rows".
    static QString GetDocumentDescription(
        TDBC_Factory *ADBC_Factory, qint64 ADocID, bool APartOfSentence, bool AShowDeleted);
    static QString GetDocumentDescription(qint64 ADocID, const QString &ADocumentFileName,
        const QString &ADocumentTitle, bool APartOfSentence, bool AIsDeleted, bool AShowDeleted);
    /// With " for " and the client's description when ACustomerID is not 0.
    static QString GetDocumentDescriptionForCustomer(
        TDBC_Factory *ADBC_Factory, qint64 ACustomerID, qint64 ADocID, bool APartOfSentence, bool AShowDeleted);

    // ---- Writes (see the class comment)

    /// Audit 332 or 333.
    void DeleteDocument(bool AMakeDeleted, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    /// Audit 201 / 237.
    void PublishForDocuSign(qint64 ATemplateID, qint64 ATemplateUserID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void UnpublishFromDocuSign(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Audit 111.
    void RenameDocumentTitle(const QString &ANewTitle, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Audit 110; the subfolder is kept.
    void MoveDocumentToFolder(qint64 AToFolderID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Audit 110; an empty subfolder is MoveDocumentToFolder.
    void MoveDocumentToSubFolder(qint64 AToFolderID, const QString &AToSubFolder,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Several properties at once: audit 111, 110, 236, 239/240 for what changed; nothing when nothing did.
    void UpdateDocument(const QString &ANewTitle, qint64 ANewFolderID, const QString &ANewSubFolder, bool ANewPublished,
        qint64 ANewCustomerID, bool ASendPortalPublicationEmail, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Replaces the body: audit 102, or 241 with the error (raised too when AThread is none).
    void UpdateDocument(const QString &AExtraAction, const Variant &ADocBody, qint64 AFileSize, TDateTime AFileTimeUTC,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Audit 236; nothing when the client is the same.
    void ChangeDocumentClient(qint64 ANewCustomerID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Audit 239 (also when already published); nothing without a client.
    void PublishToClientPortal(bool ASendPortalPublicationEmail, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// Mails the document to its client as an attachment ("DocumentAttachmentEmailTemplate" or the
    /// folder's own text): audit 245, or 246 with the reason; no row is written. Nothing without a client.
    void EmailDocumentAsAttachment(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// A new document is neither published, mailed nor announced.
    void DisableDeliveryNotifications();
    /// Audit 240; nothing unless published.
    void UnpublishFromClientPortal(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Inserts the prepared record: audit 203, 204 or 205, or 241 with the error (raised too when AThread is
    /// none). Raises kNoContentMessage, posting nothing, for a record without body.
    void CreateNewDocument(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

    static void DeleteDocument(TDBC_Factory *ADBC_Factory, qint64 ADocID, bool AMakeDeleted,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    static void PublishForDocuSign(TDBC_Factory *ADBC_Factory, qint64 ADocID, qint64 ATemplateID,
        qint64 ATemplateUserID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed = {});
    static void RenameDocumentTitle(TDBC_Factory *ADBC_Factory, qint64 ADocID, const QString &ANewTitle,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    static void MoveDocumentToFolder(TDBC_Factory *ADBC_Factory, qint64 ADocID, qint64 AToFolderID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    static void MoveDocumentToSubFolder(TDBC_Factory *ADBC_Factory, qint64 ADocID, qint64 AToFolderID,
        const QString &AToSubFolder, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed = {});
    static void UpdateDocument(TDBC_Factory *ADBC_Factory, qint64 ADocID, const QString &ANewTitle, qint64 ANewFolderID,
        const QString &ANewSubFolder, bool ANewPublished, qint64 ANewCustomerID, bool ASendPortalPublicationEmail,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    /// Nothing when ADocBody is Null.
    static void UpdateDocument(TDBC_Factory *ADBC_Factory, const QString &AExtraAction, qint64 ADocID,
        const Variant &ADocBody, qint64 AFileSize, TDateTime AFileTimeUTC,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});
    /// The size and the server's UTC time taken from the body; nothing for a Null or empty body.
    static void UpdateDocument(TDBC_Factory *ADBC_Factory, const QString &AExtraAction, qint64 ADocID,
        const Variant &ADocBody, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed = {});
    /// The notification choice comes from the folder.
    static void PublishToClientPortal(TDBC_Factory *ADBC_Factory, qint64 ADocID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
        const TRecordWriteFailed &AOnFailed = {});

    /// What an upload is filed under.
    struct TUploadTarget {
        qint64 CustomerID = 0;
        qint64 FolderID = 0;
        QString SubFolderName;
        bool PublishToClientPortal = false;
        /// Mail the client the portal publication notice (with PublishToClientPortal).
        bool SendPortalPublicationEmail = false;
        /// Mail the client the document as an attachment.
        bool EmailDocumentAsAttachment = false;
        std::vector<TNamedVariant> ForeignKeys;
    };
    /// Inserts a document from the stream; the new id, or 0 when the insert failed on a worker.
    static qint64 UploadFile(TDBC_Factory *ADBC_Factory, QIODevice &AStream, const QString &AFileName,
        const QString &ATitle, const QString &AExt, const TUploadTarget &ATarget,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Inserts a document from the file; the new id, or 0 when the insert failed on a worker.
    static qint64 UploadFile(TDBC_Factory *ADBC_Factory, const QString &AFileName, const QString &ATitle,
        const TUploadTarget &ATarget, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread, const QString &AImportSessionGUID);

    /// The error text of a failed insert or body write: the fixed too-large text for the server's packet
    /// limit, else the message on one line.
    static QString TranslateUploadError(const QString &AMessage);

    static inline const QString kNoDocumentIdMessage
        = QStringLiteral("Cannot load the body of a document without a DocumentID");
    static inline const QString kNoContentMessage = QStringLiteral("Cannot upload file: there is no content to upload");
    static inline const QString kNoContentToSaveMessage
        = QStringLiteral("Cannot save the document: there is no content inside the document");
    static inline const QString kTooLargeMessage
        = QStringLiteral("The file you are trying to upload is too large. Please contact your system administrator "
                         "to re-configure your database to upload it.");

private:
    friend class TDBC_Documents;
    const TDBC_Documents &Documents() const;
    qint64 IdAt(int AIndex) const;
    void SetIdAt(int AIndex, qint64 AValue);
    void SetValueAt(int AIndex, const Variant &AValue);
    void MakePersistent(int AIndex, bool APersistent);
    void NewAttachmentNumber();
    /// The body of a local source with its hash and original-file columns (an empty text stores Null).
    void TakeLocalBody(const Variant &ABody, const QString &AStoredFileName, const QString &AOriginalPath,
        const QString &AOriginalName, TDateTime AOriginalTimeUTC);
    std::unique_ptr<TDBC_UserActionRecord> PrepareAction(
        TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;
    std::unique_ptr<TDBC_UserActionRecord> PrepareAction(TUserActionType AUserActionType, const QString &AExtraAction,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;
    /// Publishes the row when it is not yet published, sends the publication mail when asked and prepares
    /// its 239 record (a failed mail as its warning).
    std::unique_ptr<TDBC_UserActionRecord> PreparePublication(bool ASendPortalPublicationEmail, void *ABroadcaster,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread);
    /// Sends the attachment mail and prepares its 245 or 246 record; null without a client.
    std::unique_ptr<TDBC_UserActionRecord> PrepareEmailAsAttachment(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread);
    void PostAction(TUserActionType AUserActionType, const QString &AExtraAction,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const;
    /// Posts 241 with the error and raises it when AThread is none.
    void PostUploadFailure(const QString &AExtraAction, const QString &AError,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const;
    /// Empty when the write succeeded, else its translated error. Refuses a body larger than the server
    /// accepts before sending it.
    QString WriteBody(bool AInsert, void *ABroadcaster);
    static void RunClassForm(TDBC_Factory *ADBC_Factory, qint64 ADocID, TStdPooledThread *AThread,
        const QString &AWhere, const TRecordWriteFailed &AOnFailed,
        const std::function<void(TDBC_DocumentRecord &ARecord, TStdPooledThread *AThread)> &AInstanceWrite);
    static qint64 Upload(TDBC_Factory *ADBC_Factory, TDBC_DocumentRecord &ARecord, const TUploadTarget &ATarget,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

    qint64 FTaskTemplateID = 0;
    qint64 FProjectTemplateID = 0;
    bool FIsLocalFile = false;
    QString FStoredFileName;
    bool FPublishToClientPortal = false;
    bool FSendPortalPublicationEmail = false;
    bool FEmailDocumentAsAttachment = false;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_Documents>). Uncached; follows the change log from schema
/// 195. Implements IFolderDocuments for the folder writes. Queries: any thread, on the caller's thread.
class TDBC_Documents : public TDBC_Base, public IFolderDocuments
{
public:
    static constexpr int kDocuSignTablesVersion = 189;
    static constexpr int kPollingTablesVersion = 195;

    explicit TDBC_Documents(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The documents (deleted ones included) of the folders, in batches of 50 ids (the last up to 74).
    std::unique_ptr<TStdUniqueIdList> GetDocumentIDsForFolders(const TStdUniqueIdList &AFolderIDs) override;
    /// Each document deleted or undeleted through its audited write.
    void DeleteDocuments(const TStdUniqueIdList &ADocumentIDs, bool AMakeDeleted,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) override;

    /// False for an unknown document or Null.
    bool GetDocumentPublicationStatus(TSQL_Query &AQuery, qint64 ADocID);
    static QString BuildFileName(qint64 AFileID, const QString &AFileTitle);
    QString BuildFileNameWithCategoryName(
        qint64 AFileID, const QString &AFileTitle, const QString &APreposition, qint64 ACategoryID) const;
    QString DB_GetDocumentTitle(TSQL_Query &AQuery, qint64 ADocID);
    qint64 DB_GetDocumentCustomerID(TSQL_Query &AQuery, qint64 ADocID);
    /// Unannounced and unaudited.
    void DB_SetDocumentCustomerID(TSQL_Query &AQuery, qint64 ADocID, qint64 ACustomerID);
    qint64 DB_GetDocumentOwnerID(TSQL_Query &AQuery, qint64 ADocID);
    /// Sets the deleted flag of the documents, unannounced and unaudited, in batches; nothing for none.
    void DB_DeleteDocuments(TSQL_Query &AQuery, const TStdUniqueIdList &ADocIDs);

    /// The server's max_allowed_packet in bytes, read once per load; 0 when it cannot be read.
    qint64 MaxAllowedPacket();

    int IDX_DOC_ID = -1;
    int IDX_DOC_UUID = -1;
    int IDX_DOC_DELETED = -1;
    int IDX_DOC_TITLE = -1;
    int IDX_DOC_FILENAME = -1;
    int IDX_DOC_EXTENSION = -1;
    int IDX_DOC_BODY = -1;
    int IDX_DOC_TIMESTAMP = -1;
    int IDX_OWNER_ID = -1;
    int IDX_TICKET_ID = -1;
    int IDX_TASK_ID = -1;
    int IDX_CUSTOMER_ID = -1;
    int IDX_DOC_SIZE = -1;
    int IDX_CATEGORY_ID = -1;
    int IDX_DOC_PUBLISHED = -1;
    int IDX_DOC_SUBCATEGORY = -1;
    int IDX_DOC_IMPORT_SESSION_GUID = -1;
    int IDX_DOC_ORI_FILE_PATH_REL = -1;
    int IDX_DOC_ORI_FILE_PATH_ABS = -1;
    int IDX_DOC_ORI_FILE_NAME = -1;
    int IDX_DOC_ORI_FILE_TIMESTAMP_UTC = -1;
    int IDX_DOC_ORI_FILE_HASH_CODE = -1;
    int IDX_DOC_SYNC_FILE_TIMESTAMP_UTC = -1;
    int IDX_PAYMENT_ID = -1;
    int IDX_INVOICE_ID = -1;
    int IDX_DEPOSIT_ID = -1;
    int IDX_DOC_DOCUSIGN_PUBLISHED = -1;
    int IDX_DOC_DOCUSIGN_USER_ID = -1;
    int IDX_DOC_DOCUSIGN_TEMPLATE_ID = -1;
    int IDX_DOC_DOCUSIGN_SIGNED = -1;
    int IDX_DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC = -1;
    int IDX_DOC_DOCUSIGN_SIGNED_BODY = -1;
    int IDX_DOC_DOCUSIGN_SIGNED_TOKEN = -1;
    int IDX_DOC_NTFS_ID = -1;
    int IDX_DOC_DBCMT_ID = -1;

    /// The next attachment number: -1, -2, … per load.
    qint32 TakeAttachmentNumber() { return FNextAttachmentUIID.fetch_sub(1); }
    bool HasDocuSignColumns() const { return IDX_DOC_DOCUSIGN_PUBLISHED >= 0; }

private:
    friend class TDBC_DocumentRecord;
    int Version() const { return TablesVersionDB(); }

    std::atomic<qint32> FNextAttachmentUIID {-1};
    std::atomic<qint64> FMaxAllowedPacket {-1};
    mutable std::mutex FColumnsLock;
};

} // namespace bcv
