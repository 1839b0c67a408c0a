// The audit record of one user action: a TT_ACTIONS row (who acted, what was done, to which entity, when,
// from where) with the in-memory facts from which posting builds the row's sentence and the mails to the
// users who subscribed to such actions.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "platform/richtext/ExtRichText.h"
#include "security/ClassErrorIndicator.h"
#include "security/ClassUserActionEntityType.h"
#include "security/ClassUserEmailNotificationReason.h"
#include "security/ClassWF_OwnerAssignmentMode.h"
#include "security/UserActionType.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <functional>
#include <memory>

namespace bcv {

class TDBC_UserActions;
class TDBC_UserActionRecordTable;

/// Made by Prepare (or by the controller for reading rows), named with the fluent operations and handed
/// to Post, which takes it over. One thread at a time: Prepare and the chain run on the caller's thread,
/// Post may go on on a pooled worker. A prepared record holds a counted reference to its session guard,
/// so the session cannot finish a log-off before the record is written.
///
/// Setters and fluent operations on a column the open database lacks do nothing; the getters then give
/// 0 or empty. Id columns hold Null, never 0. Rows read from the table carry only row values.
class TDBC_UserActionRecord : public TDBC_Record
{
public:
    /// Takes the record over and keeps it for a later post (the invoice's batch of item actions).
    using TUserActionPusher = std::function<void(std::unique_ptr<TDBC_UserActionRecord> ARecord)>;
    /// Hands over a batch of pushed records to be written before the popping record, or nullptr.
    using TUserActionPopper = std::function<std::unique_ptr<TDBC_UserActionRecordTable>()>;
    /// The reason text for a user regardless of the action; empty: not told.
    using TUserEmailNotificationReasonGetterShort = std::function<QString(qint64 AUserID)>;

    /// The ids the fluent operations remember for the sentence and the mails; 0 when not given.
    struct TRememberedIDs {
        qint64 CustomerID = 0, ProjectID = 0, ProjectTemplateID = 0, TaskID = 0, TaskTemplateID = 0, PaymentID = 0,
               InvoiceID = 0, DepositID = 0, GlAccountID = 0, DocumentID = 0, NoteID = 0, WorkTimeID = 0, OfficeID = 0,
               UserID = 0, DocuSignTemplateID = 0, RightSignatureTemplateID = 0, DocumentFolderID = 0, ProblemID = 0,
               ProblemTemplateID = 0, ProblemTriggerID = 0, BillingCategoryID = 0, ProblemCategoryID = 0;
    };

    /// A row of the controller (as TDBC_Record); the controller declares the columns.
    TDBC_UserActionRecord(TDBC_UserActions *AParentDBC, const QString &ATableName, const QString &AIdentityName,
        qint64 AIdentityValue, int &AIdentityIndex, const QString &ADeletedName, bool ADeletedValue, int &ADeletedIndex,
        int AFieldCount);
    /// A copy through CopyFrom.
    explicit TDBC_UserActionRecord(const TDBC_UserActionRecord &ADatabaseRecord);
    /// Frees the notification list and any held batch and releases the session guard.
    ~TDBC_UserActionRecord() override;

    // ---- Preparation: a new record owned by the caller.

    /// A new row of the factory's TDBC_UserActions for the action: code, kind, entity id (0: none), the
    /// acting session's guard and the recipients of notification mails (from the getter; none without
    /// one). Stamps the server time, the actor (or the client of a client-portal session), the legacy
    /// code below schema 196 and from 196 the kind, entity id, UTC time, input origin and the actor's
    /// office. Raises "Failed to locate DBC controller: " with the class name when the factory lacks
    /// TDBC_UserActions or (from 196) the users controller, and what reading the clock raises; nothing is
    /// left behind then. Any thread.
    static std::unique_ptr<TDBC_UserActionRecord> Prepare(TDBC_Factory *ADBC_Factory, TUserActionType AUserActionType,
        TUserActionEntityType AUserActionEntityType, qint64 AEntityID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        const TUserEmailNotificationReasonGetter &AUserEmailNotifyReasonGetter = {});
    /// The same with a getter that asks only for the user id.
    static std::unique_ptr<TDBC_UserActionRecord> Prepare(TDBC_Factory *ADBC_Factory, TUserActionType AUserActionType,
        TUserActionEntityType AUserActionEntityType, qint64 AEntityID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        const TUserEmailNotificationReasonGetterShort &AUserEmailNotifyReasonGetterShort);

    // ---- Fluent operations: each writes its column (Null for 0) where the database has it, remembers the
    // id in any case, and returns the record.

    TDBC_UserActionRecord &ForCustomerID(qint64 ACustomerID);
    TDBC_UserActionRecord &ForProjectID(qint64 AProjectID);
    TDBC_UserActionRecord &ForProjectTemplateID(qint64 AProjectTemplateID);
    TDBC_UserActionRecord &ForTaskID(qint64 ATaskID);
    TDBC_UserActionRecord &ForTaskTemplateID(qint64 ATaskTemplateID);
    TDBC_UserActionRecord &ForPaymentID(qint64 APaymentID);
    TDBC_UserActionRecord &ForInvoiceID(qint64 AInvoiceID);
    TDBC_UserActionRecord &ForDepositID(qint64 ADepositID);
    TDBC_UserActionRecord &ForGlAccountID(qint64 AGlAccountID);
    TDBC_UserActionRecord &ForDocumentID(qint64 ADocumentID);
    TDBC_UserActionRecord &ForNoteID(qint64 ANoteID);
    TDBC_UserActionRecord &ForWorkTimeID(qint64 AWorkTimeID);
    TDBC_UserActionRecord &ForOfficeID(qint64 AOfficeID);
    /// Writes ACTION_OWNER and remembers nothing.
    TDBC_UserActionRecord &ForActionOwnerUserID(qint64 AUserID);
    TDBC_UserActionRecord &ForUserID(qint64 AUserID);
    TDBC_UserActionRecord &ForDocuSignTemplateID(qint64 ADocuSignTemplateID);
    TDBC_UserActionRecord &ForRightSignatureTemplateID(qint64 ARightSignatureTemplateID);
    TDBC_UserActionRecord &ForDocumentFolderID(qint64 ADocumentFolderID);
    TDBC_UserActionRecord &ForProblemID(qint64 AProblemID);
    TDBC_UserActionRecord &ForProblemTemplateID(qint64 AProblemTemplateID);
    TDBC_UserActionRecord &ForProblemTriggerID(qint64 AProblemTriggerID);
    TDBC_UserActionRecord &ForBillingCategoryID(qint64 ABillingCategoryID);
    TDBC_UserActionRecord &ForProblemCategoryID(qint64 AProblemCategoryID);

    /// The entity's description in the sentence (else the kind's display name).
    TDBC_UserActionRecord &ForObject(const QString &AObjectDescription);
    /// Text appended to the verb phrase.
    TDBC_UserActionRecord &ExtraAction(const QString &AExtraActionInfo);
    /// Rich texts quoted in the notification mails.
    TDBC_UserActionRecord &ForTaskInfo(const TExtRichText &ATaskInfo);
    TDBC_UserActionRecord &ForProjectInfo(const TExtRichText &AProjectInfo);
    TDBC_UserActionRecord &ForProblemInfo(const TExtRichText &AProblemInfo);
    TDBC_UserActionRecord &ForNote(const TExtRichText &ANote);
    /// The user the entity was assigned to (also ForUserID) and how that owner was chosen.
    TDBC_UserActionRecord &ForAssignee(qint64 AUserID, TWF_OwnerAssignmentMode AOwnerAssignmentMode);
    /// Marks the row as an error (warning) and ends the sentence with " due to the error: " and the text.
    TDBC_UserActionRecord &SetErrorIndicator(const QString &ADueToError);
    TDBC_UserActionRecord &SetWarningIndicator(const QString &ADueToError);
    /// Post hands the record to the pusher instead of writing it.
    TDBC_UserActionRecord &PushUserActions(const TUserActionPusher &AUserActionPusher);
    /// Post writes the popper's batch before the record.
    TDBC_UserActionRecord &PopUserActions(const TUserActionPopper &AUserActionPopper);

    // ---- Posting

    /// Finishes and writes the record, which Post takes over (see DBC_UserActionRecord.cpp for the
    /// steps): a pusher takes it and nothing is written; a popper's batch is taken. Without AThread the
    /// rest is forked onto the controller's pool and Post returns at once; a failure there goes to the
    /// thread error hook. On a worker the held batch is written first (in push order), then the
    /// record's sentence, its row (announced with ABroadcaster) and its notification mails. The record is
    /// freed on every path; a failure of a batch frees the batch too, is logged and passes on without the
    /// record's own row. A failing mail is dropped and logged; the row stays written. A failure to write
    /// the row passes on.
    static void Post(std::unique_ptr<TDBC_UserActionRecord> ARecord, void *ABroadcaster, TStdPooledThread *AThread);

    // ---- Typed accessors

    TUserActionType GetUserActionType() const;
    void SetUserActionType(TUserActionType AValue);
    /// The stored kind from schema 196 when not 0, else derived from the legacy code and the ids.
    TUserActionEntityType GetUserActionEntityType() const;
    void SetUserActionEntityType(TUserActionEntityType AValue);
    qint64 GetUserActionEntityID() const;
    void SetUserActionEntityID(qint64 AValue);
    QString GetUserActionInfo() const;
    /// Trimmed of blanks and control characters; Null for an empty result.
    void SetUserActionInfo(const QString &AValue);
    qint64 GetActionOwnerID() const;
    qint64 GetCustomerID() const;
    qint64 GetTaskID() const;
    qint64 GetTaskTemplateID() const;
    qint64 GetProjectID() const;
    qint64 GetProjectTemplateID() const;
    qint64 GetDocumentID() const;
    qint64 GetPaymentID() const;
    qint64 GetInvoiceID() const;
    qint64 GetDepositID() const;
    qint64 GetNoteID() const;
    qint64 GetWorkTimeID() const;
    qint64 GetOfficeID() const;
    void SetOfficeID(qint64 AValue);
    TErrorIndicator GetErrorIndicator() const;
    /// ACTION_TIMESTAMP (server local time); 0 for Null.
    TDateTime GetTimeStampServerTz() const;
    /// The server's UTC time of the action, from ACTION_TIMESTAMP_UTC or else converted from
    /// ACTION_TIMESTAMP. Waits for the server clock's first measurement.
    TDateTime GetTimeStampServerUTC() const;
    /// The workstation's local time of the action. Waits likewise.
    TDateTime GetTimeStampLocal() const;
    void SetTimeStampServerUTC(TDateTime AValue);
    void SetUserInputOrigin(TUserInputOrigin AValue);
    /// The id column of the kind (taeUser: the actor; taeInvoiceItem: the entity id); 0 for taeUnknown,
    /// Null and a column the database lacks.
    qint64 GetEntityFieldValue(TUserActionEntityType AActionEntityType) const;

    /// Turns a row read in the legacy form (no stored kind) into the current form: the kind, entity id,
    /// input origin and code of ConvertLegacyUserActionRow, and the UTC time from ACTION_TIMESTAMP; then
    /// writes only those columns (NotifyDBC_Update, no broadcaster, on the calling thread). For schema
    /// 196 and later. Raises what the write raises.
    void UpgradeToPollingDB();

    // ---- In-memory facts (read-only)

    TUserActionType UserActionType() const { return FUserActionType; }
    TUserActionEntityType UserActionEntityType() const { return FUserActionEntityType; }
    qint64 UserActionEntityID() const { return FUserActionEntityID; }
    TUserInputOrigin UserInputOrigin() const { return FUserInputOrigin; }
    qint64 LoggedInCustomerID() const { return FLoggedInCustomerID; }
    const TRememberedIDs &Remembered() const { return FFor; }
    const QString &ObjectDescription() const { return FObjectDescription; }
    const TUserEmailNotificationReasonList *EmailNotificationReasonList() const
    {
        return FEmailNotificationReasonList.get();
    }

    /// With a TDBC_UserActionRecord source also every in-memory fact and the session guard, but no
    /// notification list, pusher, popper or batch; any other source resets the facts.
    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;
    /// A TDBC_UserActionRecord copy on the same controller; owned by the caller.
    std::unique_ptr<TSQL_Record> GetCopy() const override;

private:
    TDBC_UserActions &Controller() const;
    int TablesVersion() const;
    /// Writes the id (Null for 0) into the column at AIndex when the database has it.
    void SetIdColumn(int AIndex, qint64 AValue);
    qint64 GetIdColumn(int AIndex) const;
    TDBC_UserActionRecord &RememberID(int AIndex, qint64 &ARemembered, qint64 AValue);
    void ResetFacts();
    /// The in-memory facts of a TDBC_UserActionRecord source (without list, pusher, popper and batch);
    /// reset ones for any other source.
    void CopyFactsFrom(const TSQL_Record &ADatabaseRecord);

    // Posting, on the worker.
    struct TRelated;
    /// Steps 6 to 16 of Post on the record's worker.
    void WriteOnWorker(void *ABroadcaster, TStdPooledThread *AThread);
    /// Posts the held batch and frees it; on failure logs what was lost and passes the error on.
    void PostPoppedUserActions(void *ABroadcaster, TStdPooledThread *AThread);
    void SendNotificationMails(const TRelated &ARelated, const QString &AActor, TStdPooledThread *AThread);

    TUserActionType FUserActionType = TUserActionType::uatUnknown;
    TUserActionEntityType FUserActionEntityType = taeUnknown;
    qint64 FUserActionEntityID = 0;
    TUserInputOrigin FUserInputOrigin = uioUnknown;
    qint64 FLoggedInCustomerID = 0;
    TRememberedIDs FFor;
    QString FObjectDescription;
    QString FExtraActionInfo;
    QString FDueToError;
    TExtRichText FTaskInfo;
    TExtRichText FProjectInfo;
    TExtRichText FProblemInfo;
    TExtRichText FNote;
    qint64 FAssigneeID = 0;
    TWF_OwnerAssignmentMode FAssigneeOwnerAssignmentMode = TWF_OwnerAssignmentMode::oamManual;
    std::unique_ptr<TUserEmailNotificationReasonList> FEmailNotificationReasonList;
    ISQL_FrameWorkSessionMutexPtr FSessionMutex;
    TUserActionPusher FUserActionPusher;
    TUserActionPopper FUserActionPopper;
    std::unique_ptr<TDBC_UserActionRecordTable> FPoppedUserActions;
};

} // namespace bcv
