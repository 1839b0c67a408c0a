/*
 * Reads, describes, writes and audits single notes, and posts whole tables of notes held in
 * memory. Field access goes through the column indexes of the parent notes controller, so a record
 * works only with that controller behind it. An instance write runs its statement first and then
 * posts an audit record built from the same row; the class-level update and delete pass those
 * instance methods to a shared write runner. Posting a table sets the links, inserts note by note
 * and, when one fails, moves unsaved notes into a store shared by the whole process. That store is
 * guarded by one mutex and emptied per factory.
 */
#include "records/notes/ClassDBC_NoteRecord.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/core/Exception.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "records/WorkflowWriteOperation.h"
#include "records/notes/ClassDBC_Notes.h"
#include "security/DBC_UserActionRecord.h"

#include <QHash>
#include <mutex>

namespace bcv {

namespace {

// Bundles the caller's guard, broadcaster and thread into the one value that the shared write
// runners pass on to their callbacks.
TWF_WriteFrame FrameOf(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    return TWF_WriteFrame {ASessionMutex, ABroadcaster, AThread, nullptr};
}

TDBC_Notes &NotesOf(TDBC_Factory *ADBC_Factory)
{
    return *ADBC_Factory->GetDBC<TDBC_Notes>();
}

// Gives an empty row owned by the caller. The controller returns the base record type, so the
// pointer is released and wrapped again; the cast relies on the notes controller creating note
// records.
std::unique_ptr<TDBC_NoteRecord> NewNote(TDBC_Factory *ADBC_Factory)
{
    return std::unique_ptr<TDBC_NoteRecord>(
        static_cast<TDBC_NoteRecord *>(NotesOf(ADBC_Factory).CreateDatabaseRecord().release()));
}

} // namespace

// ---- Record: fields

const TDBC_Notes &TDBC_NoteRecord::Notes() const
{
    // The unchecked cast requires the parent controller to be the notes controller; a record built
    // on another one would read wrong column indexes.
    return *static_cast<const TDBC_Notes *>(FParentDBC);
}

qint64 TDBC_NoteRecord::Link(int AIndex) const
{
    return GetIdOrZeroByIndex(AIndex);
}

void TDBC_NoteRecord::SetLink(int AIndex, qint64 AValue)
{
    SetIdOrZeroByIndex(AIndex, AValue);
}

std::unique_ptr<TSQL_Record> TDBC_NoteRecord::GetCopy() const
{
    auto copy = std::make_unique<TDBC_NoteRecord>(*this);
    // Setting the template links again also affects rows filled by LoadTable, which stores such
    // copies. The text update and the delete call ResetModified first, so these marks do not reach
    // their statements.
    copy->SetTaskTemplateID(GetTaskTemplateID());
    copy->SetProjectTemplateID(GetProjectTemplateID());
    return copy;
}

void TDBC_NoteRecord::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    TDBC_Record::CopyFrom(ADatabaseRecord);
    const auto *note = dynamic_cast<const TDBC_NoteRecord *>(&ADatabaseRecord);
    // A source of another record type has no template links to offer, so 0 is set, which the link
    // setter stores as Null.
    SetTaskTemplateID(note ? note->GetTaskTemplateID() : 0);
    SetProjectTemplateID(note ? note->GetProjectTemplateID() : 0);
}

qint64 TDBC_NoteRecord::GetOwnerID() const
{
    return Link(Notes().IDX_OWNER_ID);
}
void TDBC_NoteRecord::SetOwnerID(qint64 AValue)
{
    SetLink(Notes().IDX_OWNER_ID, AValue);
}
qint64 TDBC_NoteRecord::GetCustomerID() const
{
    return Link(Notes().IDX_CUSTOMER_ID);
}
void TDBC_NoteRecord::SetCustomerID(qint64 AValue)
{
    SetLink(Notes().IDX_CUSTOMER_ID, AValue);
}
qint64 TDBC_NoteRecord::GetProjectID() const
{
    return Link(Notes().IDX_PROJECT_ID);
}
void TDBC_NoteRecord::SetProjectID(qint64 AValue)
{
    SetLink(Notes().IDX_PROJECT_ID, AValue);
}
qint64 TDBC_NoteRecord::GetTaskID() const
{
    return Link(Notes().IDX_TASK_ID);
}
void TDBC_NoteRecord::SetTaskID(qint64 AValue)
{
    SetLink(Notes().IDX_TASK_ID, AValue);
}
qint64 TDBC_NoteRecord::GetProjectTemplateID() const
{
    return Link(Notes().IDX_PROJECT_TEMPLATE_ID);
}
void TDBC_NoteRecord::SetProjectTemplateID(qint64 AValue)
{
    SetLink(Notes().IDX_PROJECT_TEMPLATE_ID, AValue);
}
qint64 TDBC_NoteRecord::GetTaskTemplateID() const
{
    return Link(Notes().IDX_TASK_TEMPLATE_ID);
}
void TDBC_NoteRecord::SetTaskTemplateID(qint64 AValue)
{
    SetLink(Notes().IDX_TASK_TEMPLATE_ID, AValue);
}
qint64 TDBC_NoteRecord::GetInvoiceID() const
{
    return Link(Notes().IDX_INVOICE_ID);
}
void TDBC_NoteRecord::SetInvoiceID(qint64 AValue)
{
    SetLink(Notes().IDX_INVOICE_ID, AValue);
}
qint64 TDBC_NoteRecord::GetPaymentID() const
{
    return Link(Notes().IDX_PAYMENT_ID);
}
void TDBC_NoteRecord::SetPaymentID(qint64 AValue)
{
    SetLink(Notes().IDX_PAYMENT_ID, AValue);
}
qint64 TDBC_NoteRecord::GetDepositID() const
{
    return Link(Notes().IDX_DEPOSIT_ID);
}
void TDBC_NoteRecord::SetDepositID(qint64 AValue)
{
    SetLink(Notes().IDX_DEPOSIT_ID, AValue);
}
qint64 TDBC_NoteRecord::GetDocumentID() const
{
    return Link(Notes().IDX_DOC_ID);
}
void TDBC_NoteRecord::SetDocumentID(qint64 AValue)
{
    SetLink(Notes().IDX_DOC_ID, AValue);
}

QString TDBC_NoteRecord::GetNoteText() const
{
    return GetStringByIndex(Notes().IDX_NOTE_TEXT);
}

void TDBC_NoteRecord::SetNoteText(const QString &ANoteText)
{
    SetStringByIndex(Notes().IDX_NOTE_TEXT, ANoteText);
}

Variant TDBC_NoteRecord::GetNoteTextRtf() const
{
    return GetValueByIndex(Notes().IDX_NOTE_TEXT_RTF);
}

void TDBC_NoteRecord::SetNoteTextRtf(const Variant &ANoteTextRtf)
{
    SetValueByIndex(Notes().IDX_NOTE_TEXT_RTF, ANoteTextRtf);
}

TExtRichText TDBC_NoteRecord::GetRichText() const
{
    TExtRichText text;
    text.PlainText = GetNoteText();
    text.RichTextZip = GetNoteTextRtf();
    return text;
}

// Plain and formatted text live in two columns. Setting them together keeps descriptions, which
// read the plain column, in step with the formatted text.
void TDBC_NoteRecord::SetRichText(const TExtRichText &ARichText)
{
    SetNoteText(ARichText.PlainText);
    SetNoteTextRtf(ARichText.RichTextZip);
}

QString TDBC_NoteRecord::GetNotePlainText() const
{
    // Compacting comes first, so trimming has at most one blank to remove at each end: "  a \n b "
    // becomes " a b " and then "a b".
    return Trim(CompactWhiteSpace(GetNoteText()));
}

TDBC_NoteRecord::TNoteEntityType TDBC_NoteRecord::GetEntityType() const
{
    // A Null column reads as 0, the same as a stored unknown kind, so both cases fall through to
    // the links below.
    const TNoteEntityType stored
        = TNoteEntityTypeHelper::IntToNoteEntityType(GetIntegerOrZeroByIndex(Notes().IDX_NOTE_ENTITY_TYPE));
    if (stored != netUnknown)
        return stored;
    const TDBC_Notes &n = Notes();
    // The order decides when several links are set. Without a stored kind, a note with project 5
    // and task 9 counts as a project note, because the project is tested before the task. The
    // client comes after the more specific links, since notes on those can carry a client as well.
    // Template links play no part.
    const std::pair<int, TNoteEntityType> order[] = {{n.IDX_INVOICE_ID, netInvoice}, {n.IDX_PAYMENT_ID, netPayment},
        {n.IDX_DEPOSIT_ID, netDeposit}, {n.IDX_PROJECT_ID, netProject}, {n.IDX_TASK_ID, netTask},
        {n.IDX_CUSTOMER_ID, netCustomer}, {n.IDX_DOC_ID, netDocument}};
    for (const auto &[index, kind] : order)
        if (Link(index) != 0)
            return kind;
    return netUnknown;
}

void TDBC_NoteRecord::SetEntityType(TNoteEntityType AEntityType)
{
    // NOTE_ENTITY_TYPE is NOT NULL: the unknown kind is stored as its ordinal 0, which reads the same.
    SetIntegerByIndex(Notes().IDX_NOTE_ENTITY_TYPE, TNoteEntityTypeHelper::NoteEntityTypeToInt(AEntityType));
}

TDateTime TDBC_NoteRecord::LocalTimestamp(int AIndex) const
{
    const TDateTime stamp = GetDateTimeOrZeroByIndex(AIndex);
    // Tested before the clock correction, because adding the delta to 0 would turn a missing stamp
    // into a date.
    if (stamp == 0)
        return 0;
    const TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager();
    // Stamps are stored in the server's clock, and the delta is the workstation's UTC minus the
    // server's. With the workstation five minutes ahead, a stored 10:00 becomes 10:05 UTC and is
    // then converted to local time.
    return TServerTimeManager::GetLocalTimeFromUTC(stamp + clock->GetServerTimeUtcDelta());
}

TDateTime TDBC_NoteRecord::GetCreatedTimestampLocal() const
{
    return LocalTimestamp(Notes().IDX_NOTE_CREATED_TIMESTAMP_UTC);
}

TDateTime TDBC_NoteRecord::GetUpdatedTimestampLocal() const
{
    return LocalTimestamp(Notes().IDX_NOTE_UPDATED_TIMESTAMP_UTC);
}

void TDBC_NoteRecord::UpdateTimestamps()
{
    const TServerTimeManager *clock = FParentDBC->DBC_Factory()->ServerTimeManager();
    // The reverse of LocalTimestamp: subtracting the delta turns the workstation's UTC into server
    // time. The signs in both methods must stay opposite. The clock is read once, so a note
    // without a creation stamp gets equal created and updated stamps.
    const TDateTime now = TServerTimeManager::GetLocalTimeNowUTC() - clock->GetServerTimeUtcDelta();
    const TDBC_Notes &n = Notes();
    if (GetDateTimeOrZeroByIndex(n.IDX_NOTE_CREATED_TIMESTAMP_UTC) == 0)
        SetValueByIndex(n.IDX_NOTE_CREATED_TIMESTAMP_UTC, Variant::FromDateTime(now));
    SetValueByIndex(n.IDX_NOTE_UPDATED_TIMESTAMP_UTC, Variant::FromDateTime(now));
}

qint32 TDBC_NoteRecord::GetIconMask(
    qint64 ACustomerID, qint64 AProjectID, qint64 ATaskID, qint64 APaymentID, qint64 AInvoiceID, qint64 ADepositID)
{
    const std::pair<qint64, qint32> links[] = {{ACustomerID, kIconCustomer}, {AProjectID, kIconProject},
        {ATaskID, kIconTask}, {APaymentID, kIconPayment}, {AInvoiceID, kIconInvoice}, {ADepositID, kIconDeposit}};
    // The weights are distinct powers of two and each is added at most once, so the sum works as a
    // bit mask: client 12 and task 7 with the other ids 0 give 1 + 4 = 5.
    qint32 mask = 0;
    for (const auto &[id, weight] : links)
        if (id != 0)
            mask += weight;
    return mask;
}

QString TDBC_NoteRecord::GetNoteDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const TNoteEntityType kind = GetEntityType();
    const QString kindName = TNoteEntityTypeHelper::NoteEntityTypeToStr(kind);
    const qint64 id = GetNoteID();
    // Covers 0 and the negative ids of rows held in memory. This early return leaves out the id,
    // the text and the deleted marker.
    if (id <= 0) {
        QString text = APartOfSentence ? QStringLiteral("new") : QStringLiteral("New");
        if (kind != netUnknown)
            text += QLatin1Char(' ') + AsciiLowerCase(kindName);
        return text + QStringLiteral(" note");
    }
    // The kind name opens the description, so its first letter is a capital only when the text
    // does not continue a sentence.
    QString text = kind != netUnknown
        ? TStdStringCutter::ToSentenceCase(kindName, !APartOfSentence) + QStringLiteral(" note")
        : (APartOfSentence ? QStringLiteral("note") : QStringLiteral("Note"));
    text += QStringLiteral(" #") + QString::number(id);
    const QString plain = Trim(GetNotePlainText());
    if (!plain.isEmpty())
        text += QStringLiteral(": \"") + TruncateWithEllipsis(plain, 40) + QLatin1Char('"');
    // Added last, so the marker stands in front of the finished description.
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_NoteRecord::GetNoteDescription(
    TDBC_Factory *ADBC_Factory, qint64 ANoteID, bool APartOfSentence, bool AShowDeleted)
{
    // Any exception, whether from a missing row or a failed query, becomes the placeholder text,
    // so a caller building a message gets a description instead of an error. The identity has to
    // be set before ExecSelect, which uses it to find the row.
    try {
        std::unique_ptr<TDBC_NoteRecord> note = NewNote(ADBC_Factory);
        note->SetIdentityValue(ANoteID);
        note->ExecSelect();
        return note->GetNoteDescription(APartOfSentence, AShowDeleted);
    } catch (...) {
        return (APartOfSentence ? QStringLiteral("unknown note #") : QStringLiteral("Unknown Note #"))
            + QString::number(ANoteID);
    }
}

// ---- Record: writes

std::unique_ptr<TDBC_UserActionRecord> PrepareNoteUserAction(TUserActionType AUserActionType,
    const TDBC_NoteRecord &ANoteRecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    // The note id and description are taken from the row at this moment. For a new note this must
    // therefore run after the insert has supplied the id.
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        ANoteRecord.ParentDBC()->DBC_Factory(), AUserActionType, taeNote, ANoteRecord.GetNoteID(), ASessionMutex);
    action->ForUserID(ANoteRecord.GetOwnerID());
    action->ForObject(ANoteRecord.GetNoteDescription(true, false));
    // Each kind adds the link to its own entity. There is no default branch, so a compiler that
    // checks enum switches can point out a kind added later without a case here.
    switch (ANoteRecord.GetEntityType()) {
    case TDBC_NoteRecord::netProject:
        action->ForProjectID(ANoteRecord.GetProjectID());
        break;
    case TDBC_NoteRecord::netTask:
        // A task note also records its project, so the action can be tied to both.
        action->ForTaskID(ANoteRecord.GetTaskID());
        action->ForProjectID(ANoteRecord.GetProjectID());
        break;
    case TDBC_NoteRecord::netInvoice:
        action->ForInvoiceID(ANoteRecord.GetInvoiceID());
        break;
    case TDBC_NoteRecord::netPayment:
        action->ForPaymentID(ANoteRecord.GetPaymentID());
        break;
    case TDBC_NoteRecord::netDeposit:
        action->ForDepositID(ANoteRecord.GetDepositID());
        break;
    case TDBC_NoteRecord::netCustomer:
        action->ForCustomerID(ANoteRecord.GetCustomerID());
        break;
    case TDBC_NoteRecord::netDocument:
        action->ForDocumentID(ANoteRecord.GetDocumentID());
        break;
    case TDBC_NoteRecord::netUnknown:
        break;
    }
    // These links are recorded whatever the kind, so an invoice note of client 12 carries the
    // client as well as the invoice.
    action->ForCustomerID(ANoteRecord.GetCustomerID());
    action->ForProjectTemplateID(ANoteRecord.GetProjectTemplateID());
    action->ForTaskTemplateID(ANoteRecord.GetTaskTemplateID());
    return action;
}

void TDBC_NoteRecord::CreateNewNote(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Drops any earlier id, such as the negative one of a held note, so that the row is inserted
    // as a new one.
    SetIdentityValue(0);
    SetDeletedValue(false);
    // Without a guard there is no current user, and the owner is stored as Null.
    SetOwnerID(ASessionMutex ? ASessionMutex->GetCurrentUserID() : 0);
    // The insert must come before the audit: it supplies the id that the audit record names, and
    // if it throws, no creation is recorded.
    NotifyDBC_Insert(ABroadcaster);
    TDBC_UserActionRecord::Post(PrepareNoteUserAction(uatCreate, *this, ASessionMutex), ABroadcaster, AThread);
}

void TDBC_NoteRecord::SetEntityLinks(TNoteEntityType AEntityType, qint64 ACustomerID, qint64 ATaskID,
    qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID)
{
    // Every link except the owner is overwritten, so a row used before cannot keep a link to its
    // former entity. Callers that need a payment, invoice, deposit or document link must set it
    // after this call.
    SetEntityType(AEntityType);
    SetCustomerID(ACustomerID);
    SetTaskID(ATaskID);
    SetTaskTemplateID(ATaskTemplateID);
    SetProjectID(AProjectID);
    SetProjectTemplateID(AProjectTemplateID);
    SetPaymentID(0);
    SetInvoiceID(0);
    SetDepositID(0);
    SetDocumentID(0);
}

void TDBC_NoteRecord::CreateNewNoteForTask(const TExtRichText &ANote, qint64 ACustomerID, qint64 ATaskID,
    qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Text and links have to be in the row before CreateNewNote, which inserts it at once.
    SetRichText(ANote);
    SetEntityLinks(netTask, ACustomerID, ATaskID, ATaskTemplateID, AProjectID, AProjectTemplateID);
    CreateNewNote(ASessionMutex, ABroadcaster, AThread);
}

void TDBC_NoteRecord::CreateNewNoteForProject(const TExtRichText &ANote, qint64 ACustomerID, qint64 AProjectID,
    qint64 AProjectTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    SetRichText(ANote);
    // The zeros clear the task and its template, so a project note carries no task link.
    SetEntityLinks(netProject, ACustomerID, 0, 0, AProjectID, AProjectTemplateID);
    CreateNewNote(ASessionMutex, ABroadcaster, AThread);
}

void TDBC_NoteRecord::CreateNewNoteForCustomer(const TExtRichText &ANote, qint64 ACustomerID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    SetRichText(ANote);
    // Only the client link remains; both project and both task links are cleared.
    SetEntityLinks(netCustomer, ACustomerID, 0, 0, 0, 0);
    CreateNewNote(ASessionMutex, ABroadcaster, AThread);
}

qint64 TDBC_NoteRecord::CreateNewNoteForTask(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote, qint64 ACustomerID,
    qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The row is temporary and is destroyed on return, so the caller keeps nothing but the id. A
    // failed insert throws past the return, and no id is answered.
    std::unique_ptr<TDBC_NoteRecord> note = NewNote(ADBC_Factory);
    note->CreateNewNoteForTask(ANote, ACustomerID, ATaskID, ATaskTemplateID, AProjectID, AProjectTemplateID,
        ASessionMutex, ABroadcaster, AThread);
    return note->GetNoteID();
}

qint64 TDBC_NoteRecord::CreateNewNoteForProject(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote,
    qint64 ACustomerID, qint64 AProjectID, qint64 AProjectTemplateID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    std::unique_ptr<TDBC_NoteRecord> note = NewNote(ADBC_Factory);
    note->CreateNewNoteForProject(
        ANote, ACustomerID, AProjectID, AProjectTemplateID, ASessionMutex, ABroadcaster, AThread);
    return note->GetNoteID();
}

qint64 TDBC_NoteRecord::CreateNewNoteForCustomer(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote,
    qint64 ACustomerID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    std::unique_ptr<TDBC_NoteRecord> note = NewNote(ADBC_Factory);
    note->CreateNewNoteForCustomer(ANote, ACustomerID, ASessionMutex, ABroadcaster, AThread);
    return note->GetNoteID();
}

void TDBC_NoteRecord::UpdateNote(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The statement runs before the audit is posted, so an update that throws leaves no audit
    // record.
    NotifyDBC_Update(ABroadcaster);
    TDBC_UserActionRecord::Post(PrepareNoteUserAction(uatUpdate, *this, ASessionMutex), ABroadcaster, AThread);
}

void TDBC_NoteRecord::UpdateNote(const TExtRichText &ANote, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    // Clears the marks of earlier changes before the text is set, so changes made to other fields
    // of this row are not written along with it. In the opposite order the new text itself would
    // lose its marks and not be saved.
    ResetModified();
    SetRichText(ANote);
    UpdateNote(ASessionMutex, ABroadcaster, AThread);
}

void TDBC_NoteRecord::UpdateNote(TDBC_Factory *ADBC_Factory, qint64 ANoteID, const TExtRichText &ANote,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The text is captured by value because the write can run on a worker after this method has
    // returned. The callback uses the frame it is given, not the arguments of this call, since the
    // thread that runs the write may differ.
    RunRecordWrite(&NotesOf(ADBC_Factory), ANoteID, FrameOf(ASessionMutex, ABroadcaster, AThread),
        QStringLiteral("Updating a note"), [ANote](TDBC_Record &ARecord, const TWF_WriteFrame &AFrame) {
            // The cast holds because the runner was given the notes controller, whose records are
            // notes.
            static_cast<TDBC_NoteRecord &>(ARecord).UpdateNote(
                ANote, AFrame.SessionMutex, AFrame.Broadcaster, AFrame.Thread);
        });
}

void TDBC_NoteRecord::DeleteNote(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The audit record follows the write, so a delete that fails leaves no record of a deletion.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareNoteUserAction(uatDelete, *this, ASessionMutex);
    // Unsaved changes are unmarked before the deleted flag is set, so the delete does not save
    // half-finished edits to other fields.
    ResetModified();
    SetDeletedValue(true);
    NotifyDBC_Delete(ABroadcaster);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_NoteRecord::DeleteNote(TDBC_Factory *ADBC_Factory, qint64 ANoteID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Nothing is captured here: the row comes from the runner and everything else from the frame,
    // so the callback is independent of this call's lifetime.
    RunRecordWrite(&NotesOf(ADBC_Factory), ANoteID, FrameOf(ASessionMutex, ABroadcaster, AThread),
        QStringLiteral("Deleting a note"), [](TDBC_Record &ARecord, const TWF_WriteFrame &AFrame) {
            static_cast<TDBC_NoteRecord &>(ARecord).DeleteNote(AFrame.SessionMutex, AFrame.Broadcaster, AFrame.Thread);
        });
}

// ---- Note table

TDBC_NoteRecordTable::TDBC_NoteRecordTable(TDBC_Factory *ADBC_Factory)
    : TSQL_IdentityTable(
        ADBC_Factory,
        [ADBC_Factory]() -> std::unique_ptr<TSQL_Record> { return NotesOf(ADBC_Factory).CreateDatabaseRecord(); },
        QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_DELETED"), QString(), true, 0),
      FDBC_Factory(ADBC_Factory)
{ }

std::unique_ptr<TSQL_Table> TDBC_NoteRecordTable::GetCopy(bool ACopyRecords)
{
    // Built on the same factory, because the table uses it to create rows and the kept-notes store
    // uses it to tell owners apart.
    auto copy = std::make_unique<TDBC_NoteRecordTable>(FDBC_Factory);
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

bool TDBC_NoteRecordTable::Iterate(TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler)
{
    // The base class name is required: this class's own Iterate would accept the lambda too and
    // call itself without end. Rows that are not notes are skipped, and AStop is passed on by
    // reference so the handler can end the walk.
    return TSQL_Table::Iterate(ARecordFilter, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *note = dynamic_cast<TDBC_NoteRecord *>(ARecord))
            AIterateHandler(note, AStop);
    });
}

void TDBC_NoteRecordTable::Consume(const TRowConsumer &AIterateHandler)
{
    // Walks deleted rows too and offers no way to stop early.
    Iterate(fAll, [&AIterateHandler](TDBC_NoteRecord *ARecord, bool &) { AIterateHandler(ARecord); });
}

void TDBC_NoteRecordTable::LoadTable(TDBC_NoteRecord::TNoteEntityType ANoteEntityType, qint64 AEntityID)
{
    // A kind without a link column gives an empty name. Returning then avoids a query with no
    // column to filter on.
    const QString column = TDBC_Notes::GetEntityFieldName(ANoteEntityType);
    if (column.isEmpty())
        return;
    // One working row builds the query and receives each result in turn. What goes into the table
    // is a copy, since the next result overwrites the working row. Rows already in the table are
    // not cleared first.
    std::unique_ptr<TDBC_NoteRecord> work = NewNote(FDBC_Factory);
    TSQL_WhereQueryBuilder where;
    where.AddCondition(column, Variant(AEntityID), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    TSQL_Parameters parameters;
    work->CreateSelectQueryBuilder(where, QStringLiteral("NOTE_ID DESC")).GetParameters(parameters);
    FDBC_Factory->sqlIterate(parameters, [&](TSQL_Query &AQuery) {
        work->ReadFields(AQuery);
        AddRecord(work->GetCopy().release(), true);
    });
}

void TDBC_NoteRecordTable::Post(std::unique_ptr<TDBC_NoteRecordTable> ANotes,
    std::function<void(TDBC_NoteRecord &)> ASetLinks, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!ANotes)
        return;
    // Read before the table is moved away on the next line; afterwards ANotes is empty.
    TDBC_Factory *factory = ANotes->FDBC_Factory;
    // A callback that captured the unique_ptr directly could not be copied, so the table travels
    // inside a shared pointer. Ownership still belongs to one holder at a time.
    auto notes = std::make_shared<std::unique_ptr<TDBC_NoteRecordTable>>(std::move(ANotes));
    ForkOrRunWrite(NotesOf(factory).ThreadPool(), FrameOf(ASessionMutex, ABroadcaster, AThread),
        QStringLiteral("Saving notes"), [notes, setLinks = std::move(ASetLinks)](const TWF_WriteFrame &AFrame) {
            // The first run takes the table out of the shared holder, so a repeated run finds it
            // empty and posts nothing twice.
            std::unique_ptr<TDBC_NoteRecordTable> table = std::move(*notes);
            if (!table)
                return;
            // Links first, so that notes kept after a failure are posted again as they are.
            QList<qint64> pending;
            // Collects the ids first and writes afterwards: inserting changes a row's id, and the
            // handler runs under the table's lock, which should not be held during database work.
            // Notes deleted before posting are left out.
            table->Iterate(fNonDeleted, [&](TDBC_NoteRecord *ANote, bool &) {
                if (setLinks)
                    setLinks(*ANote);
                pending.append(ANote->GetNoteID());
            });
            // No transaction is opened around the loop, so each note stands alone. If five notes
            // are pending and the write fails at i = 2, the first two stay stored and are not
            // posted again.
            for (qsizetype i = 0; i < pending.size(); ++i) {
                auto *note = static_cast<TDBC_NoteRecord *>(table->FindRecordByEntityID(pending.at(i)));
                try {
                    note->CreateNewNote(AFrame.SessionMutex, AFrame.Broadcaster, AFrame.Thread);
                } catch (const std::exception &e) {
                    // This note and the rest are kept, in their order, for the next posting.
                    auto kept = std::make_unique<TDBC_NoteRecordTable>(table->FDBC_Factory);
                    for (qsizetype rest = i; rest < pending.size(); ++rest) {
                        std::unique_ptr<TSQL_Record> row(table->RemoveRecordByEntityID(pending.at(rest)));
                        // Clears the old id so that the new table can give the row an id of its
                        // own.
                        row->SetIdentityValue(0);
                        kept->AddRecord(row.release(), true);
                    }
                    // Counted before the move, because kept is empty once the store has taken it.
                    const int count = kept->GetCount();
                    // Stored before the throw, since unwinding would otherwise destroy the notes
                    // along with the local table.
                    TDBC_UnpostedNotes::Keep(std::move(kept));
                    throw Exception(QStringLiteral("%1 note(s) could not be saved and are kept to be saved again: %2")
                                        .arg(count)
                                        .arg(QString::fromUtf8(e.what())));
                }
            }
        });
}

void TDBC_NoteRecordTable::PostDeferredNotesForTask(std::unique_ptr<TDBC_NoteRecordTable> ANotes, qint64 ACustomerID,
    qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The ids are captured by value because the links may be set on a worker after this call has
    // returned. Setting them overwrites whatever links the held notes had, including payment,
    // invoice, deposit and document.
    Post(
        std::move(ANotes),
        [=](TDBC_NoteRecord &ANote) {
            ANote.SetEntityLinks(
                TDBC_NoteRecord::netTask, ACustomerID, ATaskID, ATaskTemplateID, AProjectID, AProjectTemplateID);
        },
        ASessionMutex, ABroadcaster, AThread);
}

void TDBC_NoteRecordTable::PostDeferredNotesForProject(std::unique_ptr<TDBC_NoteRecordTable> ANotes, qint64 ACustomerID,
    qint64 AProjectID, qint64 AProjectTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread)
{
    // Works as for a task, but with the task links at 0, so held notes lose any task link they
    // carried.
    Post(
        std::move(ANotes),
        [=](TDBC_NoteRecord &ANote) {
            ANote.SetEntityLinks(TDBC_NoteRecord::netProject, ACustomerID, 0, 0, AProjectID, AProjectTemplateID);
        },
        ASessionMutex, ABroadcaster, AThread);
}

void TDBC_NoteRecordTable::PostDeferredNotes(std::unique_ptr<TDBC_NoteRecordTable> ANotes,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The empty function is tested in Post before it is called, so the rows go out with their
    // links unchanged. This is what makes it suitable for tables taken back from the kept notes.
    Post(std::move(ANotes), {}, ASessionMutex, ABroadcaster, AThread);
}

// ---- Kept notes

namespace {

// Lock guards Tables; each of the three methods below holds it for its whole body.
struct TUnpostedStore {
    std::mutex Lock;
    std::vector<std::unique_ptr<TDBC_NoteRecordTable>> Tables;
};

TUnpostedStore &UnpostedStore()
{
    // Created on first use, which the language makes safe between threads, and kept until the
    // program ends. The tables hold plain factory pointers, so they do not keep a factory alive.
    static TUnpostedStore store;
    return store;
}

} // namespace

// ANotes must not be null, because Take and Count dereference every entry. Adding at the end
// preserves the order in which tables were kept.
void TDBC_UnpostedNotes::Keep(std::unique_ptr<TDBC_NoteRecordTable> ANotes)
{
    std::lock_guard guard(UnpostedStore().Lock);
    UnpostedStore().Tables.push_back(std::move(ANotes));
}

// Moves the matching tables out, so a second call returns an empty list unless more were kept in
// between.
std::vector<std::unique_ptr<TDBC_NoteRecordTable>> TDBC_UnpostedNotes::Take(TDBC_Factory *ADBC_Factory)
{
    std::lock_guard guard(UnpostedStore().Lock);
    std::vector<std::unique_ptr<TDBC_NoteRecordTable>> taken;
    auto &tables = UnpostedStore().Tables;
    for (auto it = tables.begin(); it != tables.end();) {
        // Factories are compared by address. With tables kept for A, B and A, taking A returns the
        // first and third, and B's stays.
        if ((*it)->DBC_Factory() == ADBC_Factory) {
            taken.push_back(std::move(*it));
            // erase already returns the next position, so only the other branch advances; doing
            // both would skip a table.
            it = tables.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

int TDBC_UnpostedNotes::Count(TDBC_Factory *ADBC_Factory)
{
    std::lock_guard guard(UnpostedStore().Lock);
    int count = 0;
    // Adds up notes, not tables: two tables with 3 and 1 live notes give 4. Deleted rows are not
    // counted, in line with posting, which skips them.
    for (const auto &table : UnpostedStore().Tables)
        if (table->DBC_Factory() == ADBC_Factory)
            count += table->GetNonDeletedCount();
    return count;
}

} // namespace bcv
