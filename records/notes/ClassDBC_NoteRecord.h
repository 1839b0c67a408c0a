// A note on a client, project, task, invoice, payment, deposit or document (TT_NOTES): the note row with
// its accessors, descriptions and audited writes, and the in-memory note table that loads an entity's
// notes or holds notes typed before their entity exists until they are posted.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "platform/richtext/ExtRichText.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TDBC_Factory;
class TDBC_Notes;
class TDBC_UserActionRecord;

/// One note row. Not cached: whoever creates it owns it. One thread at a time. Writes run their statement
/// on the calling thread (a failure passes on) and post their audit record with ABroadcaster and AThread
/// (forked when AThread is none). Class-level update and delete fork onto the notes pool without a thread.
class TDBC_NoteRecord : public TDBC_Record
{
public:
    enum TNoteEntityType {
        netUnknown = 0,
        netProject,
        netTask,
        netInvoice,
        netPayment,
        netDeposit,
        netCustomer,
        netDocument
    };

    /// Link icon weights.
    static constexpr qint32 kIconCustomer = 1;
    static constexpr qint32 kIconProject = 2;
    static constexpr qint32 kIconTask = 4;
    static constexpr qint32 kIconPayment = 8;
    static constexpr qint32 kIconInvoice = 16;
    static constexpr qint32 kIconDeposit = 32;

    using TDBC_Record::NotifyDBC_Delete;
    using TDBC_Record::NotifyDBC_Insert;
    using TDBC_Record::NotifyDBC_Update;
    using TDBC_Record::TDBC_Record;

    /// A copy whose template links are set again (marked modified). The caller owns it.
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// The template links come from a note source; any other source leaves them Null.
    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;

    qint64 GetNoteID() const { return GetIdentityValue(); }
    // Links: 0 reads Null and is stored as Null.
    qint64 GetOwnerID() const;
    void SetOwnerID(qint64 AValue);
    qint64 GetCustomerID() const;
    void SetCustomerID(qint64 AValue);
    qint64 GetProjectID() const;
    void SetProjectID(qint64 AValue);
    qint64 GetTaskID() const;
    void SetTaskID(qint64 AValue);
    qint64 GetProjectTemplateID() const;
    void SetProjectTemplateID(qint64 AValue);
    qint64 GetTaskTemplateID() const;
    void SetTaskTemplateID(qint64 AValue);
    qint64 GetInvoiceID() const;
    void SetInvoiceID(qint64 AValue);
    qint64 GetPaymentID() const;
    void SetPaymentID(qint64 AValue);
    qint64 GetDepositID() const;
    void SetDepositID(qint64 AValue);
    qint64 GetDocumentID() const;
    void SetDocumentID(qint64 AValue);

    QString GetNoteText() const;
    /// Trimmed of characters up to code 32; Null when nothing remains.
    void SetNoteText(const QString &ANoteText);
    Variant GetNoteTextRtf() const;
    void SetNoteTextRtf(const Variant &ANoteTextRtf);
    TExtRichText GetRichText() const;
    void SetRichText(const TExtRichText &ARichText);
    /// The text with white space runs collapsed to one blank, trimmed.
    QString GetNotePlainText() const;
    /// The stored kind, else the kind of the first link set (invoice, payment, deposit, project, task,
    /// client, document).
    TNoteEntityType GetEntityType() const;
    /// netUnknown is stored as 0: the column does not take Null.
    void SetEntityType(TNoteEntityType AEntityType);
    /// Stores the kind and the client, task and project links (0 as Null); payment, invoice, deposit and
    /// document become Null.
    void SetEntityLinks(TNoteEntityType AEntityType, qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID,
        qint64 AProjectID, qint64 AProjectTemplateID);
    /// The time stamps in the workstation's local time; 0 for none. Waits for the server clock delta.
    TDateTime GetCreatedTimestampLocal() const;
    TDateTime GetUpdatedTimestampLocal() const;
    /// Stamps the time stamps with the server's UTC clock in memory (created only when unset).
    void UpdateTimestamps();
    using TDBC_Record::UpdateTimestamps;

    /// The sum of the weights of the ids that are not 0.
    static qint32 GetIconMask(
        qint64 ACustomerID, qint64 AProjectID, qint64 ATaskID, qint64 APaymentID, qint64 AInvoiceID, qint64 ADepositID);

    /// "Task note #5: \"text\"" (the text cut at 40 characters), "new task note" for one not stored,
    /// "*DELETED* " in front when asked and deleted.
    QString GetNoteDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// Reads the row on the calling thread; "Unknown Note #N" ("unknown note #N") when it cannot be read.
    /// The descriptor of etNote.
    static QString GetNoteDescription(
        TDBC_Factory *ADBC_Factory, qint64 ANoteID, bool APartOfSentence, bool AShowDeleted);

    // ---- Writes
    /// Inserts the row as a new live note owned by the guard's user; audit 101.
    void CreateNewNote(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void CreateNewNoteForTask(const TExtRichText &ANote, qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID,
        qint64 AProjectID, qint64 AProjectTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    void CreateNewNoteForProject(const TExtRichText &ANote, qint64 ACustomerID, qint64 AProjectID,
        qint64 AProjectTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    void CreateNewNoteForCustomer(const TExtRichText &ANote, qint64 ACustomerID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The class-level creations run on the calling thread and answer the new id.
    static qint64 CreateNewNoteForTask(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote, qint64 ACustomerID,
        qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static qint64 CreateNewNoteForProject(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote, qint64 ACustomerID,
        qint64 AProjectID, qint64 AProjectTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    static qint64 CreateNewNoteForCustomer(TDBC_Factory *ADBC_Factory, const TExtRichText &ANote, qint64 ACustomerID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

    /// Writes only the new text (and the framework's columns); audit 102.
    void UpdateNote(const TExtRichText &ANote, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    /// Writes the modified fields; audit 102.
    void UpdateNote(const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Without a thread forks and returns; a missing row raises "Query returned no rows" on the worker.
    static void UpdateNote(TDBC_Factory *ADBC_Factory, qint64 ANoteID, const TExtRichText &ANote,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Marks the row deleted, then posts audit 103 (nothing is audited when the write fails).
    void DeleteNote(const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static void DeleteNote(TDBC_Factory *ADBC_Factory, qint64 ANoteID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    const TDBC_Notes &Notes() const;
    qint64 Link(int AIndex) const;
    void SetLink(int AIndex, qint64 AValue);
    TDateTime LocalTimestamp(int AIndex) const;
};

/// The audit record of a note write; the caller posts it.
std::unique_ptr<TDBC_UserActionRecord> PrepareNoteUserAction(TUserActionType AUserActionType,
    const TDBC_NoteRecord &ANoteRecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex);

/// Note rows in memory: the notes of one entity, or notes held before their entity is stored (new rows get
/// negative ids). One thread at a time; handlers run under the table's lock and must not wait for another
/// thread that needs the table.
class TDBC_NoteRecordTable : public TSQL_IdentityTable
{
public:
    using TIterateHandler = std::function<void(TDBC_NoteRecord *ARecord, bool &AStop)>;
    using TRowConsumer = std::function<void(TDBC_NoteRecord *ARecord)>;

    explicit TDBC_NoteRecordTable(TDBC_Factory *ADBC_Factory);

    TDBC_Factory *DBC_Factory() const { return FDBC_Factory; }
    /// A new note table on the same factory, with copies of every row when asked. The caller owns it.
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;
    bool Iterate(TRecordFilter ARecordFilter, const TIterateHandler &AIterateHandler);
    void Consume(const TRowConsumer &AIterateHandler);
    /// Adds the entity's notes, deleted ones too, newest first; nothing for netUnknown.
    void LoadTable(TDBC_NoteRecord::TNoteEntityType ANoteEntityType, qint64 AEntityID);

    /// Posting takes the table over. The live held notes are given the links of the table below, then
    /// inserted one by one (new id, the guard's user as owner, audit 101). Without a thread it forks onto
    /// the notes pool and returns at once. When a note fails, the notes not yet stored stay in the table,
    /// which is kept in TDBC_UnpostedNotes, and the failure is raised (reported when forked) with their
    /// count; PostDeferredNotes posts such a table again.
    static void PostDeferredNotesForTask(std::unique_ptr<TDBC_NoteRecordTable> ANotes, qint64 ACustomerID,
        qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    static void PostDeferredNotesForProject(std::unique_ptr<TDBC_NoteRecordTable> ANotes, qint64 ACustomerID,
        qint64 AProjectID, qint64 AProjectTemplateID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// The notes keep the links they carry.
    static void PostDeferredNotes(std::unique_ptr<TDBC_NoteRecordTable> ANotes,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    /// The posting shared by the three forms; ASetLinks (may be empty) prepares each note first.
    static void Post(std::unique_ptr<TDBC_NoteRecordTable> ANotes, std::function<void(TDBC_NoteRecord &)> ASetLinks,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

    TDBC_Factory *FDBC_Factory;
};

/// Deferred notes whose posting failed, kept per factory until a screen or the service posts them again.
/// Any thread. Take them before the factory closes.
class TDBC_UnpostedNotes
{
public:
    static void Keep(std::unique_ptr<TDBC_NoteRecordTable> ANotes);
    /// The kept tables of the factory, in the order kept; the caller owns them.
    static std::vector<std::unique_ptr<TDBC_NoteRecordTable>> Take(TDBC_Factory *ADBC_Factory);
    /// How many notes are kept for the factory.
    static int Count(TDBC_Factory *ADBC_Factory);
};

} // namespace bcv
