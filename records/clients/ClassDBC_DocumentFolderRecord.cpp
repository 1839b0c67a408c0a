/*
 * Gives a document folder row its typed column access, its descriptive texts and its hide, delete
 * and move operations. Column positions come from the parent controller, reached through
 * Folders(), so the accessors work only on a record attached to one. The single-folder writes pass
 * the change on through a NotifyDBC call and post a user action after it, so a notification that
 * throws leaves no audit entry. The subtree and list writes collect ids first, load those folders
 * into a table of their own and run the single-folder write on each selected row.
 */
#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/clients/FolderDocuments.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

const TDBC_DocumentFolders &TDBC_DocumentFolderRecord::Folders() const
{
    // The cast is unchecked: FParentDBC must point to a TDBC_DocumentFolders, and nearly
    // everything below relies on that.
    return *static_cast<const TDBC_DocumentFolders *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_DocumentFolderRecord::GetCopy() const
{
    // The copy must keep the parent controller, because accessors and writes called on it go
    // through Folders() as well.
    return std::make_unique<TDBC_DocumentFolderRecord>(*this);
}

void TDBC_DocumentFolderRecord::SetAllValuesToDefault()
{
    // The base defaults go first so that the folder's own defaults below have the last word.
    TDBC_CacheRecord::SetAllValuesToDefault();
    const TDBC_DocumentFolders &f = Folders();
    // Id 0 stands for a folder not stored yet; the description methods test for it before they
    // look at any path.
    SetCategoryID(0);
    SetValueByIndex(f.IDX_CATEGORY_PARENT, Variant(qint64(0)));
    // Names, subjects and both forms of each e-mail template start as null, not as empty text.
    for (int index : {f.IDX_CATEGORY_NAME, f.IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE,
             f.IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF, f.IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE,
             f.IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF, f.IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT,
             f.IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT})
        SetValueByIndex(index, Variant::Null());
    for (int index : {f.IDX_CUSTOMER_AUTOPUBLISH, f.IDX_CUSTOMER_AUTOPUBLISHNOTIFY, f.IDX_CATEGORY_HIDDEN,
             f.IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT})
        SetValueByIndex(index, Variant(false));
    // The one flag that starts as true, so it cannot join the loop above.
    SetValueByIndex(f.IDX_CATEGORY_ASSIGN_DOC_TO_CUSTOMER, Variant(true));
    SetDeletedValue(false);
}

// ---- Accessors

void TDBC_DocumentFolderRecord::SetCategoryID(qint64 AValue)
{
    // Throws only when the identity column has neither a resolved index nor a name; either one is
    // enough to go on.
    if (IdentityIndex() < 0 && IdentityName().isEmpty())
        throw Exception(QStringLiteral("Cannot set identity value because identity field name is not defined"));
    SetIdentityValue(AValue);
}

qint64 TDBC_DocumentFolderRecord::GetParentID() const
{
    // A parent of 0 puts the folder directly under the root, which is why the move below accepts 0
    // without a cycle check.
    return GetIdOrZeroByIndex(Folders().IDX_CATEGORY_PARENT);
}

void TDBC_DocumentFolderRecord::SetParentID(qint64 AValue)
{
    SetIdOrZeroByIndex(Folders().IDX_CATEGORY_PARENT, AValue);
}

QString TDBC_DocumentFolderRecord::GetName() const
{
    return GetStringByIndex(Folders().IDX_CATEGORY_NAME);
}

void TDBC_DocumentFolderRecord::SetName(const QString &AValue)
{
    SetStringByIndex(Folders().IDX_CATEGORY_NAME, AValue);
}

bool TDBC_DocumentFolderRecord::FlagAt(int AIndex) const
{
    // The flag getters all read through here, so how a missing value is treated is decided in one
    // place.
    return GetBoolOrFalseByIndex(AIndex);
}

void TDBC_DocumentFolderRecord::SetFlagAt(int AIndex, bool AValue)
{
    SetValueByIndex(AIndex, Variant(AValue));
}

bool TDBC_DocumentFolderRecord::GetHidden() const
{
    return FlagAt(Folders().IDX_CATEGORY_HIDDEN);
}

void TDBC_DocumentFolderRecord::SetHidden(bool AValue)
{
    SetFlagAt(Folders().IDX_CATEGORY_HIDDEN, AValue);
}

bool TDBC_DocumentFolderRecord::GetAssignDocumentToCustomer() const
{
    return FlagAt(Folders().IDX_CATEGORY_ASSIGN_DOC_TO_CUSTOMER);
}

void TDBC_DocumentFolderRecord::SetAssignDocumentToCustomer(bool AValue)
{
    SetFlagAt(Folders().IDX_CATEGORY_ASSIGN_DOC_TO_CUSTOMER, AValue);
}

bool TDBC_DocumentFolderRecord::GetCustomerAutoPublish() const
{
    return FlagAt(Folders().IDX_CUSTOMER_AUTOPUBLISH);
}

void TDBC_DocumentFolderRecord::SetCustomerAutoPublish(bool AValue)
{
    SetFlagAt(Folders().IDX_CUSTOMER_AUTOPUBLISH, AValue);
}

bool TDBC_DocumentFolderRecord::GetCustomerAutoPublishNotify() const
{
    return FlagAt(Folders().IDX_CUSTOMER_AUTOPUBLISHNOTIFY);
}

void TDBC_DocumentFolderRecord::SetCustomerAutoPublishNotify(bool AValue)
{
    SetFlagAt(Folders().IDX_CUSTOMER_AUTOPUBLISHNOTIFY, AValue);
}

bool TDBC_DocumentFolderRecord::GetCustomerAutoSendAsAttachment() const
{
    return FlagAt(Folders().IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT);
}

void TDBC_DocumentFolderRecord::SetCustomerAutoSendAsAttachment(bool AValue)
{
    SetFlagAt(Folders().IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT, AValue);
}

QString TDBC_DocumentFolderRecord::GetCustomerAutoPublishEmailSubject() const
{
    return GetStringByIndex(Folders().IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT);
}

void TDBC_DocumentFolderRecord::SetCustomerAutoPublishEmailSubject(const QString &AValue)
{
    SetStringByIndex(Folders().IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_SUBJECT, AValue);
}

QString TDBC_DocumentFolderRecord::GetCustomerAutoSendAsAttachmentEmailSubject() const
{
    return GetStringByIndex(Folders().IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT);
}

void TDBC_DocumentFolderRecord::SetCustomerAutoSendAsAttachmentEmailSubject(const QString &AValue)
{
    SetStringByIndex(Folders().IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_SUBJECT, AValue);
}

TExtRichText TDBC_DocumentFolderRecord::TemplateAt(int ATextIndex, int ARtfIndex) const
{
    // Pairs the two columns that hold one template. The rich form is handed over as the raw
    // Variant, with no conversion here.
    TExtRichText body;
    body.PlainText = GetStringByIndex(ATextIndex);
    body.RichTextZip = GetValueByIndex(ARtfIndex);
    return body;
}

void TDBC_DocumentFolderRecord::SetTemplateAt(int ATextIndex, int ARtfIndex, const TExtRichText &AValue)
{
    // Both columns are written on each call, so the plain and rich forms stay in step. A caller
    // changing one form must pass the other too, or it is overwritten with whatever AValue holds.
    SetStringByIndex(ATextIndex, AValue.PlainText);
    SetValueByIndex(ARtfIndex, AValue.RichTextZip);
}

TExtRichText TDBC_DocumentFolderRecord::GetCustomerAutoPublishEmailTemplate() const
{
    return TemplateAt(Folders().IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE,
        Folders().IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF);
}

void TDBC_DocumentFolderRecord::SetCustomerAutoPublishEmailTemplate(const TExtRichText &AValue)
{
    SetTemplateAt(Folders().IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE,
        Folders().IDX_CUSTOMER_AUTOPUBLISHNOTIFY_EMAIL_TEMPLATE_RTF, AValue);
}

TExtRichText TDBC_DocumentFolderRecord::GetCustomerAutoSendAsAttachmentEmailTemplate() const
{
    return TemplateAt(Folders().IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE,
        Folders().IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF);
}

void TDBC_DocumentFolderRecord::SetCustomerAutoSendAsAttachmentEmailTemplate(const TExtRichText &AValue)
{
    SetTemplateAt(Folders().IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE,
        Folders().IDX_CUSTOMER_AUTOSEND_AS_ATTACHMENT_EMAIL_TEMPLATE_RTF, AValue);
}

// ---- Descriptions

namespace {

QString Cased(bool APartOfSentence, const QString &ALowerText)
{
    // The empty test also guards at(0) below, which needs at least one character. "document
    // folder" stays as it is inside a sentence and becomes "Document folder" on its own.
    if (APartOfSentence || ALowerText.isEmpty())
        return ALowerText;
    return ALowerText.at(0).toUpper() + ALowerText.mid(1);
}

/// The texts of folder id 0: the root (with a subfolder when given) or a new folder.
QString RootOrNew(const QString &ASubFolder, bool AShowRoot, bool APartOfSentence)
{
    // This test comes first, so without AShowRoot a given subfolder is ignored and the text is
    // that of a new folder.
    if (!AShowRoot)
        return Cased(APartOfSentence, QStringLiteral("new document folder"));
    if (ASubFolder.isEmpty())
        return Cased(APartOfSentence, QStringLiteral("root document folder"));
    // The subfolder is appended after the casing and keeps its own spelling: "taxes" outside a
    // sentence gives "Root document subfolder taxes".
    return Cased(APartOfSentence, QStringLiteral("root document subfolder ")) + ASubFolder;
}

} // namespace

QString TDBC_DocumentFolderRecord::GetDocumentFolderDescription(
    const QString &ASubFolder, bool AShowRoot, bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetCategoryID();
    // Id 0 has no path to look up, so it is answered before the controller is asked.
    if (id == 0)
        return RootOrNew(ASubFolder, AShowRoot, APartOfSentence);
    const QString path = JoinWithSeparator(
        Folders().GetFolderPath(id, QStringLiteral(" \\ "), -1), ASubFolder, QStringLiteral(" \\ "));
    const QString noun = Cased(APartOfSentence,
        ASubFolder.isEmpty() ? QStringLiteral("document folder") : QStringLiteral("document subfolder"));
    QString text = noun + QStringLiteral(" #") + QString::number(id);
    // With an empty path the text ends after the number, without a colon or empty quotes.
    if (!path.isEmpty())
        text += QStringLiteral(": \"") + path + QLatin1Char('"');
    // The marker goes in front of the finished text, so the noun behind it keeps the case chosen
    // above.
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_DocumentFolderRecord::GetDocumentFolderDescription(
    bool AShowRoot, bool APartOfSentence, bool AShowDeleted) const
{
    return GetDocumentFolderDescription(QString(), AShowRoot, APartOfSentence, AShowDeleted);
}

QString TDBC_DocumentFolderRecord::GetDocumentFolderDescription(TDBC_Factory *ADBC_Factory, qint64 ADocumentFolderID,
    const QString &ASubFolder, bool AShowRoot, bool APartOfSentence, bool AShowDeleted)
{
    // Answered before the cache look-up, so that the root or a new folder is told apart from an id
    // the cache does not know, which ends in the "unknown" text below.
    if (ADocumentFolderID == 0)
        return RootOrNew(ASubFolder, AShowRoot, APartOfSentence);
    if (IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder
        = ADBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetRecordIntf(ADocumentFolderID))
        return folder->GetDocumentFolderDescription(ASubFolder, AShowRoot, APartOfSentence, AShowDeleted);
    return Cased(APartOfSentence, QStringLiteral("unknown document folder"));
}

QString TDBC_DocumentFolderRecord::GetDocumentFolderDescription(
    TDBC_Factory *ADBC_Factory, qint64 ADocumentFolderID, bool AShowRoot, bool APartOfSentence, bool AShowDeleted)
{
    return GetDocumentFolderDescription(
        ADBC_Factory, ADocumentFolderID, QString(), AShowRoot, APartOfSentence, AShowDeleted);
}

QString TDBC_DocumentFolderRecord::GetDocumentFolderDescription(
    TDBC_Factory *ADBC_Factory, qint64 ADocumentFolderID, bool APartOfSentence, bool AShowDeleted)
{
    // AShowRoot is fixed to false, so id 0 reads as a new folder here. Take care when dropping an
    // argument from a call: with two flags the first one means APartOfSentence, with three it
    // means AShowRoot.
    return GetDocumentFolderDescription(
        ADBC_Factory, ADocumentFolderID, QString(), false, APartOfSentence, AShowDeleted);
}

// ---- Writes

std::unique_ptr<TDBC_UserActionRecord> TDBC_DocumentFolderRecord::PrepareDocumentFolderUserAction(
    TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeDocumentFolder, GetCategoryID(), ASessionMutex);
    // The text is fixed at this moment, in its mid-sentence form and without the deleted marker.
    // Where a caller prepares the action relative to its write therefore decides which state is
    // described.
    action->ForObject(GetDocumentFolderDescription(true, true, false));
    return action;
}

void TDBC_DocumentFolderRecord::MakeDocumentFolderHidden(
    bool AMakeHidden, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Must precede the setter: run after it, the reset would also drop the modified mark of the
    // change made here.
    ResetModified();
    SetHidden(AMakeHidden);
    NotifyDBC_Update(ABroadcaster);
    TDBC_UserActionRecord::Post(
        PrepareDocumentFolderUserAction(AMakeHidden ? uatFolderHide : uatFolderShow, ASessionMutex), ABroadcaster,
        AThread);
}

void TDBC_DocumentFolderRecord::MakeDocumentFolderDeleted(bool AMakeDeleted,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    if (AMakeDeleted) {
        // Described as it was, posted only after the write succeeded.
        std::unique_ptr<TDBC_UserActionRecord> action = PrepareDocumentFolderUserAction(uatFolderDelete, ASessionMutex);
        // This branch does not set the deleted flag itself; the deletion goes through its own
        // notification, while undeleting is an ordinary update of the flag.
        NotifyDBC_Delete(ABroadcaster);
        TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
        return;
    }
    SetDeletedValue(false);
    NotifyDBC_Update(ABroadcaster);
    TDBC_UserActionRecord::Post(
        PrepareDocumentFolderUserAction(uatFolderUndelete, ASessionMutex), ABroadcaster, AThread);
}

void TDBC_DocumentFolderRecord::ChangeParentDocumentFolder(qint64 ANewParentFolderID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Refuses to move a folder below its own descendant: if 8 lies under 5, moving 5 under 8 would
    // cut both off from the root in a loop. The check runs before the record is touched, so a
    // refused move leaves it unchanged.
    if (ANewParentFolderID != 0 && Folders().IsFolderChildUnderParent(ANewParentFolderID, GetCategoryID()))
        throw Exception(kCyclicMoveMessage);
    ResetModified();
    SetParentID(ANewParentFolderID);
    NotifyDBC_Update(ABroadcaster);
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareDocumentFolderUserAction(uatFolderMove, ASessionMutex);
    // AShowRoot is true here, so a move to parent 0 is logged as "under a new parent root document
    // folder" and not as a new folder.
    action->ExtraAction(QStringLiteral("under a new parent ")
        + GetDocumentFolderDescription(FParentDBC->DBC_Factory(), ANewParentFolderID, true, true, false));
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_DocumentFolderRecord::ChangeParentDocumentFolder(TDBC_Factory *ADBC_Factory, qint64 AFolderID,
    qint64 ANewParentFolderID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // A copy, taken and released at once: the cached row changes only when the write has succeeded.
    std::unique_ptr<TSQL_Record> copy;
    // The holder lives only as long as this if statement, so the cached row is no longer held when
    // the write below starts.
    if (IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder
        = ADBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetRecordIntf(AFolderID))
        copy = folder->GetCopy();
    // An id that is not cached leaves the copy empty, and the call then ends with no write, no
    // audit entry and no exception. The cast holds because GetCopy creates this very type.
    if (copy)
        static_cast<TDBC_DocumentFolderRecord &>(*copy).ChangeParentDocumentFolder(
            ANewParentFolderID, ASessionMutex, ABroadcaster, AThread);
}

namespace {

/// Runs AWrite on copies of the cached folders of the list that pass AWanted, in cache order; the first
/// failure stops the loop.
void ForCachedFolders(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &AFolderIDs,
    const std::function<bool(const TDBC_DocumentFolderRecord &AFolder)> &AWanted,
    const std::function<void(TDBC_DocumentFolderRecord &AFolder)> &AWrite)
{
    // The table owns the records whose pointers are collected below, so it has to live until the
    // last write is done.
    TDBC_DocumentFolderRecordTable table(ADBC_Factory);
    table.LoadTable(AFolderIDs, QString(), {});
    std::vector<TDBC_DocumentFolderRecord *> folders;
    table.Iterate([&](TDBC_DocumentFolderRecord *ARecord, bool &) {
        // The choice is complete before the first write, so a write cannot change which of the
        // later folders are taken.
        if (AWanted(*ARecord))
            folders.push_back(ARecord);
    });
    // Written outside the table's lock: each write waits for the cache and the audit pool.
    for (TDBC_DocumentFolderRecord *folder : folders)
        AWrite(*folder);
}

} // namespace

void TDBC_DocumentFolderRecord::MakeDocumentFolderTreeHidden(TDBC_Factory *ADBC_Factory, qint64 AFolderID,
    bool AMakeHidden, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Showing a tree sets the flag on the same folders as hiding it, so a subfolder that had been
    // hidden on its own becomes visible too.
    std::unique_ptr<TStdUniqueIdList> ids = ADBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetFolderTreeIDs(AFolderID);
    TDBC_DocumentFolderRecordTable::MakeDocumentFoldersHidden(
        ADBC_Factory, *ids, AMakeHidden, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_DocumentFolderRecord::MakeDocumentFolderTreeDeleted(TDBC_Factory *ADBC_Factory, qint64 AFolderID,
    bool AMakeDeleted, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    IFolderDocuments &documents = GetFolderDocuments(*ADBC_Factory);
    TDBC_DocumentFolders &folders = *ADBC_Factory->GetDBC<TDBC_DocumentFolders>();
    // Deleting takes the live subtree; undeleting takes the whole subtree, so that the folders deleted
    // with it come back together with their documents.
    std::unique_ptr<TStdUniqueIdList> ids
        = AMakeDeleted ? folders.GetFolderTreeIDs(AFolderID) : folders.GetFolderTreeIDsWithDeleted(AFolderID);
    // Folders already in the wanted state are passed over and get no second audit entry. When
    // undeleting, this also brings back subfolders that had been deleted on their own earlier.
    ForCachedFolders(
        ADBC_Factory, *ids,
        [AMakeDeleted](const TDBC_DocumentFolderRecord &AFolder) { return AFolder.GetDeletedValue() != AMakeDeleted; },
        [&](TDBC_DocumentFolderRecord &AFolder) {
            AFolder.MakeDocumentFolderDeleted(AMakeDeleted, ASessionMutex, ABroadcaster, AThread);
        });
    // Uses the ids gathered before the folder writes, because asking for the live subtree again
    // after a deletion would miss the folders just deleted. The list also includes folders the
    // filter passed over, so their documents are handled as well. A folder write that throws
    // leaves the documents untouched.
    std::unique_ptr<TStdUniqueIdList> documentIDs = documents.GetDocumentIDsForFolders(*ids);
    // Covers both a missing list and an empty one, so DeleteDocuments runs only with at least one
    // id.
    if (documentIDs && documentIDs->Count() > 0)
        documents.DeleteDocuments(*documentIDs, AMakeDeleted, ASessionMutex, ABroadcaster, AThread);
}

// ---- The record table

TDBC_DocumentFolderRecordTable::TDBC_DocumentFolderRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheTable(ADBC_Factory->GetDBC<TDBC_DocumentFolders>(), QStringLiteral("TT_CATEGORIES"),
        QStringLiteral("CATEGORY_ID"), QStringLiteral("CATEGORY_DELETED"), QString(), 0),
      FDBC_Factory(ADBC_Factory)
{ }

std::unique_ptr<TSQL_Table> TDBC_DocumentFolderRecordTable::GetCopy(bool ACopyRecords)
{
    // Built from the factory and not by copying this table, so without ACopyRecords the caller
    // gets an empty table of the same kind.
    auto copy = std::make_unique<TDBC_DocumentFolderRecordTable>(FDBC_Factory);
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

bool TDBC_DocumentFolderRecordTable::Iterate(const TIterateHandler &AIterateHandler)
{
    return TSQL_Table::Iterate(fAll, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        // Rows of another record type are skipped without a call. AStop is passed on by reference,
        // so the handler can end the iteration.
        if (auto *folder = dynamic_cast<TDBC_DocumentFolderRecord *>(ARecord))
            AIterateHandler(folder, AStop);
    });
}

void TDBC_DocumentFolderRecordTable::MakeDocumentFoldersHidden(TDBC_Factory *ADBC_Factory,
    const TStdUniqueIdList &AFolderIDs, bool AMakeHidden, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    // Returns before a table is built, so an empty list costs no load.
    if (AFolderIDs.Count() == 0)
        return;
    // Deleted folders are left out even when the caller lists them. The current hidden flag is not
    // compared, so a folder already in the wanted state is written and audited again.
    ForCachedFolders(
        ADBC_Factory, AFolderIDs, [](const TDBC_DocumentFolderRecord &AFolder) { return !AFolder.GetDeletedValue(); },
        [&](TDBC_DocumentFolderRecord &AFolder) {
            AFolder.MakeDocumentFolderHidden(AMakeHidden, ASessionMutex, ABroadcaster, AThread);
        });
}

} // namespace bcv
