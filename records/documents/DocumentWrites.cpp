/*
 * Writes documents to the database and records each change as a user action. An instance method
 * clears the modified marks, sets fields, sends the insert or update through the parent
 * controller, and then posts one or more audit records. The static forms take a document ID, read
 * the row inside a job given to RunOnWorker, and call the instance method of the same purpose.
 * Uploads fill a new record from a stream or file and end in CreateNewDocument, which may also
 * email or publish the document. Body writes report database errors as text, so that a failed
 * upload can be audited too.
 */
#include "records/documents/ClassDBC_Documents.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SHA512.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/clients/ClientUserActions.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

namespace {

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

// A client ID of 0 means that no client is assigned, so it gets a fixed word and is not looked up.
QString ClientOrUnassigned(TDBC_Factory *ADBC_Factory, qint64 ACustomerID)
{
    return ACustomerID == 0 ? QStringLiteral("unassigned")
                            : TDBC_Customers::GetCustomerDescription(ADBC_Factory, ACustomerID, true, false);
}

QString FolderDescription(TDBC_Factory *ADBC_Factory, qint64 AFolderID, const QString &ASubFolder)
{
    return TDBC_DocumentFolderRecord::GetDocumentFolderDescription(
        ADBC_Factory, AFolderID, ASubFolder, true, true, true);
}

/// Room the INSERT or UPDATE statement needs besides the body itself.
constexpr qint64 kStatementOverhead = 64 * 1024;

} // namespace

// ---- Audit records

std::unique_ptr<TDBC_UserActionRecord> TDBC_DocumentRecord::PrepareAction(
    TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    // The links and the description are read from this record at the moment of the call. Calling
    // this before or after the setters therefore decides whether the audit record shows the old or
    // the new state.
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeDocument, GetDocumentID(), ASessionMutex);
    // Every link is taken from the record, so the action can be traced from the client, folder,
    // project or payment it belongs to as well as from the document.
    action->ForCustomerID(GetCustomerID())
        .ForDocumentFolderID(GetDocumentFolderID())
        .ForProjectID(GetProjectID())
        .ForTaskID(GetTaskID())
        .ForPaymentID(GetPaymentID())
        .ForInvoiceID(GetInvoiceID())
        .ForDepositID(GetDepositID())
        .ForUserID(GetOwnerUserID())
        .ForObject(GetDocumentDescription(true, false));
    return action;
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_DocumentRecord::PrepareAction(TUserActionType AUserActionType,
    const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareAction(AUserActionType, ASessionMutex);
    // An empty text is not passed on, so the action keeps whatever extra text Prepare gave it.
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    return action;
}

void TDBC_DocumentRecord::PostAction(TUserActionType AUserActionType, const QString &AExtraAction,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    // Prepares and posts in one step, so it suits writes that are already done and yield a single
    // audit record. Methods with several records prepare them separately and post them together.
    TDBC_UserActionRecord::Post(PrepareAction(AUserActionType, AExtraAction, ASessionMutex), ABroadcaster, AThread);
}

void TDBC_DocumentRecord::PostUploadFailure(const QString &AExtraAction, const QString &AError,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    // The failure has its own action type and carries the error as an indicator, so it can be told
    // apart from a completed upload or update.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareAction(uatDocumentUploadFail, ASessionMutex);
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    action->SetErrorIndicator(AError);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
    // The audit record is posted before the throw, so the failure is recorded even though the
    // caller gets an exception. With a worker thread there is no throw: the method returns
    // normally, and callers must not take that return as proof that the write succeeded.
    if (!AThread)
        throw Exception(AError);
}

QString TDBC_DocumentRecord::TranslateUploadError(const QString &AMessage)
{
    // Both texts come from the server when a statement is larger than it accepts, and both become
    // the one message meant for the user. Other errors keep their wording but are squeezed into a
    // single line.
    if (AMessage.contains(QLatin1String("max_allowed_packet"))
        || AMessage.contains(QLatin1String("#HY000Incorrect arguments to mysqld_stmt_execute")))
        return kTooLargeMessage;
    return TextToSingleLine(AMessage);
}

// Returns an empty string on success and a readable error otherwise. Callers must test the result,
// because an ordinary database exception does not leave this method.
QString TDBC_DocumentRecord::WriteBody(bool AInsert, void *ABroadcaster)
{
    const Variant body = GetDocBody();
    // The cast relies on the parent controller of a document record being TDBC_Documents. A limit
    // of 0 or less switches the size check off and leaves the decision to the server.
    const qint64 limit = static_cast<TDBC_Documents &>(*FParentDBC).MaxAllowedPacket();
    // Refuses an oversized body before anything is sent. With a limit of 16777216 bytes and the
    // overhead of 65536, a body of 16711680 bytes still passes, while one byte more returns the
    // message.
    if (limit > 0 && !body.IsNull() && body.ToByteArray().size() + kStatementOverhead > limit)
        return kTooLargeMessage;
    try {
        if (AInsert)
            NotifyDBC_Insert(ABroadcaster);
        else
            NotifyDBC_Update(ABroadcaster);
    } catch (const EAbort &) {
        // An abort is passed on unchanged and is not turned into an upload error. This handler has
        // to stay ahead of the general one, which would otherwise be able to take it.
        throw;
    } catch (const Exception &error) {
        return TranslateUploadError(error.Message());
    }
    return QString();
}

// ---- Instance writes

void TDBC_DocumentRecord::DeleteDocument(bool AMakeDeleted, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    // Described as the document was, but posted only once the write has succeeded.
    std::unique_ptr<TDBC_UserActionRecord> action
        = PrepareAction(AMakeDeleted ? uatDocumentDelete : uatDocumentUndelete, ASessionMutex);
    // Deleting goes through the delete notification, while undeleting is an ordinary update that
    // clears the deleted mark. If either throws, the prepared action is destroyed without being
    // posted.
    if (AMakeDeleted) {
        NotifyDBC_Delete(ABroadcaster);
    } else {
        SetDeletedValue(false);
        NotifyDBC_Update(ABroadcaster);
    }
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_DocumentRecord::PublishForDocuSign(qint64 ATemplateID, qint64 ATemplateUserID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Clearing the marks first makes the HasModified test below answer for the signing fields
    // alone, not for edits left over from earlier use of the record.
    ResetModified();
    SetPublishedForDocuSign(ATemplateID, ATemplateUserID);
    // Below the signing schema nothing is set: the action is still audited, with nothing to write.
    if (HasModified())
        NotifyDBC_Update(ABroadcaster);
    PostAction(uatDocumentPublishDocuSign, QString(), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_DocumentRecord::UnpublishFromDocuSign(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // As in publishing, earlier marks must be gone before the reset, or HasModified could cause an
    // update that has nothing to do with signing.
    ResetModified();
    ResetPublishedForDocuSign();
    // Below the signing schema nothing is set: the action is still audited, with nothing to write.
    if (HasModified())
        NotifyDBC_Update(ABroadcaster);
    PostAction(uatDocumentUnpublishDocuSign, QString(), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_DocumentRecord::RenameDocumentTitle(const QString &ANewTitle,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Earlier marks are dropped so that the update concerns the title alone.
    ResetModified();
    SetStringByIndex(Documents().IDX_DOC_TITLE, ANewTitle);
    NotifyDBC_Update(ABroadcaster);
    // Since the title is already set, the general description in the action shows the new name.
    // The extra text repeats it in quotes, which keeps a title with spaces readable within the
    // sentence.
    PostAction(uatDocumentRename, QStringLiteral("to the new document title: ") + Quoted(ANewTitle), ASessionMutex,
        ABroadcaster, AThread);
}

void TDBC_DocumentRecord::MoveDocumentToFolder(qint64 AToFolderID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetDocumentFolderID(AToFolderID);
    NotifyDBC_Update(ABroadcaster);
    // Only the destination is named here. The two-sided "from ... to ..." text is produced by
    // UpdateDocument, which saves the old folder before changing it.
    PostAction(uatDocumentRemove,
        QStringLiteral("to ")
            + TDBC_DocumentFolderRecord::GetDocumentFolderDescription(
                FParentDBC->DBC_Factory(), AToFolderID, true, true, true),
        ASessionMutex, ABroadcaster, AThread);
}

void TDBC_DocumentRecord::MoveDocumentToSubFolder(qint64 AToFolderID, const QString &AToSubFolder,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Without a subfolder the move is handed over whole, including its audit record, so returning
    // here is needed to avoid a second write and a second action.
    if (AToSubFolder.isEmpty()) {
        MoveDocumentToFolder(AToFolderID, ASessionMutex, ABroadcaster, AThread);
        return;
    }
    ResetModified();
    SetDocumentFolderID(AToFolderID);
    SetDocumentSubFolder(AToSubFolder);
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatDocumentRemove,
        QStringLiteral("to ") + FolderDescription(FParentDBC->DBC_Factory(), AToFolderID, AToSubFolder), ASessionMutex,
        ABroadcaster, AThread);
}

void TDBC_DocumentRecord::UpdateDocument(const QString &ANewTitle, qint64 ANewFolderID, const QString &ANewSubFolder,
    bool ANewPublished, qint64 ANewCustomerID, bool ASendPortalPublicationEmail,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    // The old values must be read before the setters run. They serve both to detect what changed
    // and to word the audit texts after the write.
    const QString oldTitle = GetTitle();
    const qint64 oldFolderID = GetDocumentFolderID();
    const QString oldSubFolder = GetDocumentSubFolder();
    const qint64 oldCustomerID = GetCustomerID();
    const bool oldPublished = GetPublishedForClientPortal();

    SetStringByIndex(Documents().IDX_DOC_TITLE, ANewTitle);
    SetDocumentFolderID(ANewFolderID);
    SetDocumentSubFolder(ANewSubFolder);
    SetCustomerID(ANewCustomerID);
    // A document without a client can't be published in the portal, so the requested flag is
    // overridden when the client ID is 0.
    SetPublishedForClientPortal(ANewCustomerID != 0 && ANewPublished);

    const bool titleChanged = ANewTitle != oldTitle;
    // The folder and subfolder count as one location: a change in either gives a single move
    // action that describes both ends in full.
    const bool folderChanged = ANewFolderID != oldFolderID || ANewSubFolder != oldSubFolder;
    const bool clientChanged = ANewCustomerID != oldCustomerID;
    // A request that matches the old values ends here without a write, an audit record or an
    // email.
    if (!titleChanged && !folderChanged && !clientChanged && ANewPublished == oldPublished)
        return;
    NotifyDBC_Update(ABroadcaster);

    // Several records of one write are posted in their order.
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    // The records are built only after the update has gone through, so a write that throws leaves
    // no trace of a change. One call can yield several: a new title together with a new client
    // gives a rename followed by a reassignment.
    std::vector<std::unique_ptr<TDBC_UserActionRecord>> actions;
    if (titleChanged)
        actions.push_back(PrepareAction(uatDocumentRename,
            QStringLiteral("by changing the document title from ") + Quoted(oldTitle) + QStringLiteral(" to ")
                + Quoted(ANewTitle),
            ASessionMutex));
    // Both strings go into a single arg call, which fills the two places in one pass. With chained
    // calls, a folder name containing "%2" would be taken for a placeholder.
    if (folderChanged)
        actions.push_back(PrepareAction(uatDocumentRemove,
            QStringLiteral("from %1 to %2")
                .arg(FolderDescription(factory, oldFolderID, oldSubFolder),
                    FolderDescription(factory, ANewFolderID, ANewSubFolder)),
            ASessionMutex));
    if (clientChanged)
        actions.push_back(PrepareAction(uatDocumentReassignClient,
            QStringLiteral("from %1 to %2")
                .arg(ClientOrUnassigned(factory, oldCustomerID), ClientOrUnassigned(factory, ANewCustomerID)),
            ASessionMutex));
    // Covers a changed flag on a document that has a client. The flag is already set and written
    // by now, so PreparePublication skips its own update and only handles the email and the audit
    // record.
    if (ANewPublished != oldPublished && ANewCustomerID != 0) {
        if (ANewPublished)
            actions.push_back(PreparePublication(ASendPortalPublicationEmail, ABroadcaster, ASessionMutex, AThread));
        else
            actions.push_back(PrepareAction(uatUnpublishFromClientPortal, ASessionMutex));
    }
    if (oldPublished && ANewCustomerID == 0)
        actions.push_back(PrepareAction(uatUnpublishFromClientPortal, ASessionMutex));
    PostUserActionsInOrder(std::move(actions), ABroadcaster, AThread);
}

void TDBC_DocumentRecord::UpdateDocument(const QString &AExtraAction, const Variant &ADocBody, qint64 AFileSize,
    TDateTime AFileTimeUTC, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // This overload replaces the content. Size, times, hash and body are set together so that one
    // update stores values that belong to the same file.
    ResetModified();
    SetDocBodyPersistent();
    const TDBC_Documents &d = Documents();
    TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager();
    SetValueAt(d.IDX_DOC_SIZE, Variant(AFileSize));
    // Two times are kept: the moment of this write in the server time zone, and the file's own
    // time in UTC as given by the caller.
    SetValueAt(d.IDX_DOC_TIMESTAMP, Variant::FromDateTime(clock->GetNowDateTime(TServerTimeManager::dtvServerTZ)));
    SetValueAt(d.IDX_DOC_ORI_FILE_TIMESTAMP_UTC, Variant::FromDateTime(AFileTimeUTC));
    // A null body has nothing to hash, so it gets an empty hash code, which also replaces the hash
    // of the previous content.
    const QString hash = ADocBody.IsNull() ? QString() : TSHA512::FromFileBodyAsString(ADocBody);
    SetStringByIndex(d.IDX_DOC_ORI_FILE_HASH_CODE, hash);
    SetValueAt(d.IDX_DOC_BODY, ADocBody);
    const QString error = WriteBody(false, ABroadcaster);
    // On failure the method leaves before the normal update action is posted, so one attempt gives
    // either a failure record or an update record. Without a worker thread PostUploadFailure
    // throws, and the return is not reached.
    if (!error.isEmpty()) {
        PostUploadFailure(AExtraAction, error, ASessionMutex, ABroadcaster, AThread);
        return;
    }
    PostAction(uatUpdate, AExtraAction, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_DocumentRecord::ChangeDocumentClient(qint64 ANewCustomerID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Kept for the comparison and for the "from" part of the audit text, since the setter
    // overwrites it. Reassigning to the same client does nothing and is not audited.
    const qint64 oldCustomerID = GetCustomerID();
    if (oldCustomerID == ANewCustomerID)
        return;
    ResetModified();
    SetCustomerID(ANewCustomerID);
    NotifyDBC_Update(ABroadcaster);
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    PostAction(uatDocumentReassignClient,
        QStringLiteral("from %1 to %2")
            .arg(ClientOrUnassigned(factory, oldCustomerID), ClientOrUnassigned(factory, ANewCustomerID)),
        ASessionMutex, ABroadcaster, AThread);
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_DocumentRecord::PreparePublication(bool ASendPortalPublicationEmail,
    void *ABroadcaster, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread)
{
    // Writes the flag only if it is not yet set. Callers such as CreateNewDocument and
    // UpdateDocument have already stored it and so avoid a second update, while a direct
    // PublishToClientPortal call gets its write here.
    if (!GetPublishedForClientPortal()) {
        ResetModified();
        SetPublishedForClientPortal(true);
        NotifyDBC_Update(ABroadcaster);
    }
    if (!ASendPortalPublicationEmail)
        return PrepareAction(uatPublishToClientPortal, ASessionMutex);
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    // Copied out so that the template callback depends on the factory and this number. The
    // callback asks the folder's settings for the email template, while the second callback
    // supplies the macros of this document.
    const qint64 folderID = GetDocumentFolderID();
    const QString error = SendCustomerNotificationMail(
        QStringLiteral("DocumentPublicationEmailTemplate"), GetCustomerID(), nullptr,
        [factory, folderID](TExtRichText &ABody, QString &ASubject) {
            return factory->GetDBC<TDBC_DocumentFolders>()->GetCustomerAutoPublishEmailTemplate(
                folderID, ABody, ASubject);
        },
        [this](
            IRichTextMacroManager &AMacroManager) { TDBC_DocumentRecordList::AddDocumentMacros(*this, AMacroManager); },
        ASessionMutex, AThread);
    // An empty result means that the mail was sent.
    if (error.isEmpty())
        return PrepareAction(
            uatPublishToClientPortal, QStringLiteral("and sent the email notification to the client"), ASessionMutex);
    // The publication is already stored, so a failed email does not undo it. The action stays a
    // publication and carries the error as a warning.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareAction(
        uatPublishToClientPortal, QStringLiteral("but the client email notification failed"), ASessionMutex);
    action->SetWarningIndicator(error);
    return action;
}

void TDBC_DocumentRecord::PublishToClientPortal(bool ASendPortalPublicationEmail,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Without a client there is nobody to publish to, so neither the flag nor the audit trail is
    // touched. With a client, the action is posted even if the document was already published.
    if (GetCustomerID() == 0)
        return;
    TDBC_UserActionRecord::Post(
        PreparePublication(ASendPortalPublicationEmail, ABroadcaster, ASessionMutex, AThread), ABroadcaster, AThread);
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_DocumentRecord::PrepareEmailAsAttachment(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread)
{
    // Null tells the caller that there was no recipient and therefore nothing to audit. Callers
    // must test for it before posting.
    if (GetCustomerID() == 0)
        return nullptr;
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    // The list owns its records, so it carries a copy and the caller keeps this one.
    TDBC_DocumentRecordList attachments(factory);
    // GetCopy returns a pointer to the base record type. Releasing it and wrapping it again hands
    // the same object to the list as a document record, with one owner throughout.
    attachments.AddFileAttachment(
        std::unique_ptr<TDBC_DocumentRecord>(static_cast<TDBC_DocumentRecord *>(GetCopy().release())));
    const qint64 folderID = GetDocumentFolderID();
    const QString error = SendCustomerNotificationMail(
        QStringLiteral("DocumentAttachmentEmailTemplate"), GetCustomerID(), &attachments,
        [factory, folderID](TExtRichText &ABody, QString &ASubject) {
            return factory->GetDBC<TDBC_DocumentFolders>()->GetCustomerAutoSendAsAttachmentEmailTemplate(
                folderID, ABody, ASubject);
        },
        [this](
            IRichTextMacroManager &AMacroManager) { TDBC_DocumentRecordList::AddDocumentMacros(*this, AMacroManager); },
        ASessionMutex, AThread);
    if (error.isEmpty())
        return PrepareAction(uatDocumentEmail, ASessionMutex);
    // Here the email is the whole purpose of the action, so a failure gets its own type and an
    // error, unlike the warning used for publication.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareAction(uatDocumentEmailFail, ASessionMutex);
    action->SetErrorIndicator(error);
    return action;
}

void TDBC_DocumentRecord::EmailDocumentAsAttachment(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (std::unique_ptr<TDBC_UserActionRecord> action = PrepareEmailAsAttachment(ASessionMutex, AThread))
        TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_DocumentRecord::UnpublishFromClientPortal(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // A document that is not published is left alone, without a write or an audit record.
    if (!GetPublishedForClientPortal())
        return;
    ResetModified();
    SetPublishedForClientPortal(false);
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatUnpublishFromClientPortal, QString(), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_DocumentRecord::CreateNewDocument(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Content needs a body that is not null, plus a size or a file name. An empty file with a name
    // passes if its body is not null; a size of 10 with a null body does not. This check throws
    // even on a worker thread.
    if ((GetDocSize() == 0 && GetFileName().isEmpty()) || GetDocBody().IsNull())
        throw Exception(kNoContentMessage);
    // The record may have been filled from elsewhere, so its identity and deleted mark are reset
    // before it is inserted as a new row.
    SetIdentityValue(0);
    SetDeletedValue(false);
    // The local file state is dropped because the document is about to live in the database. The
    // old values are kept so that a failed insert can put them back.
    const bool wasLocalFile = FIsLocalFile;
    const QString storedFileName = FStoredFileName;
    FIsLocalFile = false;
    FStoredFileName.clear();
    TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager();
    SetValueAt(
        Documents().IDX_DOC_TIMESTAMP, Variant::FromDateTime(clock->GetNowDateTime(TServerTimeManager::dtvServerTZ)));
    // Stores the portal flag with the insert itself, which spares PreparePublication a separate
    // update later.
    SetPublishedForClientPortal(FPublishToClientPortal);

    // The session decides who is recorded as the source: a user ID other than 0 means a user, user
    // 0 with client 5 means the client, and 0 for both means the service.
    TUserActionType code = uatDocumentAddByUser;
    if (ASessionMutex->GetCurrentUserID() == 0)
        code = ASessionMutex->GetCurrentCustomerID() == 0 ? uatDocumentAddByService : uatDocumentAddByClient;

    const QString error = WriteBody(true, ABroadcaster);
    if (!error.isEmpty()) {
        // Puts the record back as a local file without an identity, so it does not look like a
        // stored document after the failed insert. This has to precede PostUploadFailure, which
        // may throw.
        FIsLocalFile = wasLocalFile;
        FStoredFileName = storedFileName;
        SetIdentityValue(0);
        PostUploadFailure(QString(), error, ASessionMutex, ABroadcaster, AThread);
        return;
    }
    // From here on the document exists. The addition comes first, then the optional email, then
    // the optional publication, and the records are posted in that order. Failed mail is noted in
    // its own record and does not remove the document.
    std::vector<std::unique_ptr<TDBC_UserActionRecord>> actions;
    actions.push_back(PrepareAction(code,
        QStringLiteral("to ")
            + FolderDescription(FParentDBC->DBC_Factory(), GetDocumentFolderID(), GetDocumentSubFolder()),
        ASessionMutex));
    if (FEmailDocumentAsAttachment)
        if (std::unique_ptr<TDBC_UserActionRecord> mailed = PrepareEmailAsAttachment(ASessionMutex, AThread))
            actions.push_back(std::move(mailed));
    if (FPublishToClientPortal && GetCustomerID() != 0)
        actions.push_back(PreparePublication(FSendPortalPublicationEmail, ABroadcaster, ASessionMutex, AThread));
    PostUserActionsInOrder(std::move(actions), ABroadcaster, AThread);
}

// ---- Class forms

void TDBC_DocumentRecord::RunClassForm(TDBC_Factory *ADBC_Factory, qint64 ADocID, TStdPooledThread *AThread,
    const QString &AWhere, const TRecordWriteFailed &AOnFailed,
    const std::function<void(TDBC_DocumentRecord &ARecord, TStdPooledThread *AThread)> &AInstanceWrite)
{
    // An ID of 0 names no document, so no job is started and the failure callback is not called.
    if (ADocID == 0)
        return;
    TDBC_Documents &documents = *ADBC_Factory->GetDBC<TDBC_Documents>();
    RunOnWorker(
        documents, AThread, AWhere,
        [&documents, ADocID, AInstanceWrite](TStdPooledThread *AWorker) {
            // Each job creates and reads its own record, so nothing is shared with a record the
            // caller may hold. The write callback is captured by value because the job must not
            // rely on the caller's reference.
            std::unique_ptr<TDBC_Record> row = documents.CreateDatabaseRecord();
            auto &document = static_cast<TDBC_DocumentRecord &>(*row);
            document.ReadInfo(ADocID, fbNone);
            AInstanceWrite(document, AWorker);
        },
        AOnFailed);
}

void TDBC_DocumentRecord::DeleteDocument(TDBC_Factory *ADBC_Factory, qint64 ADocID, bool AMakeDeleted,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    // The lambdas in these static forms capture by value, so strings and the session pointer are
    // copied into the job. The factory and broadcaster are raw pointers and must stay alive until
    // the job has run.
    RunClassForm(ADBC_Factory, ADocID, AThread,
        AMakeDeleted ? QStringLiteral("Deleting a document") : QStringLiteral("Undeleting a document"), AOnFailed,
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.DeleteDocument(AMakeDeleted, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecord::PublishForDocuSign(TDBC_Factory *ADBC_Factory, qint64 ADocID, qint64 ATemplateID,
    qint64 ATemplateUserID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ADocID, AThread, QStringLiteral("Publishing a document for signing"), AOnFailed,
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.PublishForDocuSign(ATemplateID, ATemplateUserID, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecord::RenameDocumentTitle(TDBC_Factory *ADBC_Factory, qint64 ADocID, const QString &ANewTitle,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ADocID, AThread, QStringLiteral("Renaming a document"), AOnFailed,
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            // The job passes on the worker it was given, not the thread of the outer call, and the
            // instance method uses that to choose how failures and audit records are handled.
            ARecord.RenameDocumentTitle(ANewTitle, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecord::MoveDocumentToFolder(TDBC_Factory *ADBC_Factory, qint64 ADocID, qint64 AToFolderID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ADocID, AThread, QStringLiteral("Moving a document"), AOnFailed,
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.MoveDocumentToFolder(AToFolderID, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecord::MoveDocumentToSubFolder(TDBC_Factory *ADBC_Factory, qint64 ADocID, qint64 AToFolderID,
    const QString &AToSubFolder, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed)
{
    // Decided before a job is started, so an empty subfolder runs as a plain folder move from the
    // outset.
    if (AToSubFolder.isEmpty()) {
        MoveDocumentToFolder(ADBC_Factory, ADocID, AToFolderID, ASessionMutex, ABroadcaster, AThread, AOnFailed);
        return;
    }
    RunClassForm(ADBC_Factory, ADocID, AThread, QStringLiteral("Moving a document"), AOnFailed,
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.MoveDocumentToSubFolder(AToFolderID, AToSubFolder, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecord::UpdateDocument(TDBC_Factory *ADBC_Factory, qint64 ADocID, const QString &ANewTitle,
    qint64 ANewFolderID, const QString &ANewSubFolder, bool ANewPublished, qint64 ANewCustomerID,
    bool ASendPortalPublicationEmail, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ADocID, AThread, QStringLiteral("Updating a document"), AOnFailed,
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.UpdateDocument(ANewTitle, ANewFolderID, ANewSubFolder, ANewPublished, ANewCustomerID,
                ASendPortalPublicationEmail, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecord::UpdateDocument(TDBC_Factory *ADBC_Factory, const QString &AExtraAction, qint64 ADocID,
    const Variant &ADocBody, qint64 AFileSize, TDateTime AFileTimeUTC,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    // The instance method accepts a null body, but this form does not: it returns without a job,
    // so the stored content stays as it was.
    if (ADocBody.IsNull())
        return;
    RunClassForm(ADBC_Factory, ADocID, AThread, QStringLiteral("Updating the content of a document"), AOnFailed,
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.UpdateDocument(
                AExtraAction, ADocBody, AFileSize, AFileTimeUTC, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_DocumentRecord::UpdateDocument(TDBC_Factory *ADBC_Factory, const QString &AExtraAction, qint64 ADocID,
    const Variant &ADocBody, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed)
{
    // For content that did not come from a file. An empty body is refused as well as a null one,
    // the size is taken from the bytes, so 2048 bytes give a size of 2048, and the current server
    // time in UTC stands in for the file time.
    if (ADocBody.IsNull() || ADocBody.ToByteArray().isEmpty())
        return;
    UpdateDocument(ADBC_Factory, AExtraAction, ADocID, ADocBody, ADocBody.ToByteArray().size(),
        ADBC_Factory->ServerTimeManager()->GetServerTimeNowUTC(), ASessionMutex, ABroadcaster, AThread, AOnFailed);
}

void TDBC_DocumentRecord::PublishToClientPortal(TDBC_Factory *ADBC_Factory, qint64 ADocID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ADocID, AThread, QStringLiteral("Publishing a document"), AOnFailed,
        [=](TDBC_DocumentRecord &ARecord, TStdPooledThread *AWorker) {
            // The folder is known only once the row has been read, so its notification setting is
            // looked up inside the job and not by the caller.
            const bool notify = ADBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetCustomerAutoPublishNotify(
                ARecord.GetDocumentFolderID());
            ARecord.PublishToClientPortal(notify, ASessionMutex, ABroadcaster, AWorker);
        });
}

// ---- Uploads

qint64 TDBC_DocumentRecord::Upload(TDBC_Factory *ADBC_Factory, TDBC_DocumentRecord &ARecord,
    const TUploadTarget &ATarget, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    Q_UNUSED(ADBC_Factory);
    // The delivery choices must be in place before CreateNewDocument, which reads them for the
    // inserted flag and for the email and publication that follow.
    ARecord.SetDeliveryToClientPortal(ATarget.PublishToClientPortal);
    ARecord.FSendPortalPublicationEmail = ATarget.SendPortalPublicationEmail;
    ARecord.FEmailDocumentAsAttachment = ATarget.EmailDocumentAsAttachment;
    // The owner is the session's user, which is 0 when a client or a service uploads.
    ARecord.SetOwnerUserID(ASessionMutex->GetCurrentUserID());
    ARecord.SetForeignKeys(ATarget.ForeignKeys);
    ARecord.SetDocumentFolderID(ATarget.FolderID);
    ARecord.SetDocumentSubFolder(ATarget.SubFolderName);
    ARecord.SetCustomerID(ATarget.CustomerID);
    ARecord.CreateNewDocument(ASessionMutex, ABroadcaster, AThread);
    // After a failed insert on a worker thread CreateNewDocument returns normally with the
    // identity reset to 0, so callers should check the result before using it as a document ID.
    return ARecord.GetDocumentID();
}

qint64 TDBC_DocumentRecord::UploadFile(TDBC_Factory *ADBC_Factory, QIODevice &AStream, const QString &AFileName,
    const QString &ATitle, const QString &AExt, const TUploadTarget &ATarget,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The record lives only for this call. Callers get the ID back, and the record with its body
    // is released on return.
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    auto &document = static_cast<TDBC_DocumentRecord &>(*row);
    document.ReadFromStream(AStream, AFileName, ATitle, AExt);
    return Upload(ADBC_Factory, document, ATarget, ASessionMutex, ABroadcaster, AThread);
}

qint64 TDBC_DocumentRecord::UploadFile(TDBC_Factory *ADBC_Factory, const QString &AFileName, const QString &ATitle,
    const TUploadTarget &ATarget, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread, const QString &AImportSessionGUID)
{
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_Documents>()->CreateDatabaseRecord();
    auto &document = static_cast<TDBC_DocumentRecord &>(*row);
    document.ReadFromFile(AFileName, ATitle, ATarget.FolderID, ATarget.SubFolderName, ATarget.CustomerID);
    // Has to be set before Upload, because the insert happens there and no later update would
    // store it.
    document.SetImportSessionGUID(AImportSessionGUID);
    return Upload(ADBC_Factory, document, ATarget, ASessionMutex, ABroadcaster, AThread);
}

} // namespace bcv
