/*
 * Builds one audit row, completes it with a readable sentence, inserts it and mails the users who
 * are to hear of it. Prepare fills the columns and picks the recipients on the caller's thread,
 * the fluent calls add related entities, texts and an assignee, and Post takes ownership and moves
 * the work to a pool thread. There WriteOnWorker composes the sentence from the remembered facts,
 * and SendNotificationMails reuses its results. Schema 196 is the dividing line: below it the kind
 * is folded into the action code, from it on kind, id and origin have their own columns.
 */
#include "security/DBC_UserActionRecord.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/EmailAddress.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "security/ClassDBC_UserActions.h"
#include "security/DBC_UserActionRecordTable.h"
#include "security/SystemEmailMessages.h"
#include "security/UserActionLegacyRow.h"
#include "security/UserActionUsers.h"

namespace bcv {

namespace {

// The leading line break tag is four characters long, and the footer in SendNotificationMails cuts
// exactly those off with mid(4); change both together.
const QString kRuleLine = QStringLiteral("<br><hr height=\"1\" style=\"height:1px; border:0 none; color: #D7DFE3; "
                                         "background-color: #D7DFE3; MARGIN: 0 0 10px 0;\">");

} // namespace

/// The entities an action's sentence and mails name besides its own, with their descriptions; 0 and
/// empty when not collected.
struct TDBC_UserActionRecord::TRelated {
    struct TItem {
        TUserActionEntityType Kind;
        TDBC_EntityType EntityType;
        qint64 ID = 0;
        QString Description;
    };
    // In the order the sentence names them.
    TItem Document {taeDocument, etDocument, 0, {}};
    TItem Invoice {taeInvoice, etInvoice, 0, {}};
    TItem Deposit {taeDeposit, etDeposit, 0, {}};
    TItem Payment {taePayment, etPayment, 0, {}};
    // Work times have no link key and are left out of the mails, so the unknown kind does here.
    TItem WorkTime {taeUnknown, etWorkTime, 0, {}};
    TItem Task {taeTask, etTask, 0, {}};
    TItem Project {taeProject, etProject, 0, {}};
    TItem Client {taeCustomer, etCustomer, 0, {}};
    TItem User {taeUser, etUser, 0, {}};

    // The pointers refer to this object's own members, so the list must not outlive it.
    // WriteOnWorker fills the descriptions through them.
    std::vector<TItem *> InOrder()
    {
        return {&Document, &Invoice, &Deposit, &Payment, &WorkTime, &Task, &Project, &Client, &User};
    }
    // The mails walk the items through this overload; keep its order equal to the one above, or
    // mail and audit sentence name the entities differently.
    std::vector<const TItem *> InOrder() const
    {
        return {&Document, &Invoice, &Deposit, &Payment, &WorkTime, &Task, &Project, &Client, &User};
    }
};

// ---- Construction

TDBC_UserActionRecord::TDBC_UserActionRecord(TDBC_UserActions *AParentDBC, const QString &ATableName,
    const QString &AIdentityName, qint64 AIdentityValue, int &AIdentityIndex, const QString &ADeletedName,
    bool ADeletedValue, int &ADeletedIndex, int AFieldCount)
    : TDBC_Record(AParentDBC, ATableName, AIdentityName, AIdentityValue, AIdentityIndex, ADeletedName, ADeletedValue,
        ADeletedIndex, AFieldCount)
{ }

TDBC_UserActionRecord::TDBC_UserActionRecord(const TDBC_UserActionRecord &ADatabaseRecord)
    : TDBC_Record(ADatabaseRecord)
{
    // The base copy ran TDBC_Record::CopyFrom (constructors do not dispatch here); the facts follow.
    CopyFactsFrom(ADatabaseRecord);
}

// Defined where TDBC_UserActionRecordTable is declared, since destroying the popped batch needs
// the complete type.
TDBC_UserActionRecord::~TDBC_UserActionRecord() = default;

TDBC_UserActions &TDBC_UserActionRecord::Controller() const
{
    return *static_cast<TDBC_UserActions *>(FParentDBC);
}

// Without a core the version is 0, which sends the readers below down their path for schemas under
// 196.
int TDBC_UserActionRecord::TablesVersion() const
{
    return SQL_Core() ? SQL_Core()->TablesVersionDB() : 0;
}

void TDBC_UserActionRecord::ResetFacts()
{
    FUserActionType = TUserActionType::uatUnknown;
    FUserActionEntityType = taeUnknown;
    FUserActionEntityID = 0;
    FUserInputOrigin = uioUnknown;
    FLoggedInCustomerID = 0;
    FFor = TRememberedIDs();
    FObjectDescription.clear();
    FExtraActionInfo.clear();
    FDueToError.clear();
    FTaskInfo.MakeBlank();
    FProjectInfo.MakeBlank();
    FProblemInfo.MakeBlank();
    FNote.MakeBlank();
    FAssigneeID = 0;
    FAssigneeOwnerAssignmentMode = TWF_OwnerAssignmentMode::oamManual;
    FEmailNotificationReasonList.reset();
    FSessionMutex.reset();
    FUserActionPusher = nullptr;
    FUserActionPopper = nullptr;
    FPoppedUserActions.reset();
}

void TDBC_UserActionRecord::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    TDBC_Record::CopyFrom(ADatabaseRecord);
    // CopyFactsFrom starts by resetting this record, so copying a record onto itself would wipe
    // its facts.
    if (&ADatabaseRecord != this)
        CopyFactsFrom(ADatabaseRecord);
}

// A source of another record class leaves the facts reset. The recipient list, the pusher, the
// popper and a popped batch are not taken over, so a posted copy writes its row but sends no mails
// of its own.
void TDBC_UserActionRecord::CopyFactsFrom(const TSQL_Record &ADatabaseRecord)
{
    ResetFacts();
    const auto *source = dynamic_cast<const TDBC_UserActionRecord *>(&ADatabaseRecord);
    if (!source)
        return;
    FUserActionType = source->FUserActionType;
    FUserActionEntityType = source->FUserActionEntityType;
    FUserActionEntityID = source->FUserActionEntityID;
    FUserInputOrigin = source->FUserInputOrigin;
    FLoggedInCustomerID = source->FLoggedInCustomerID;
    FFor = source->FFor;
    FObjectDescription = source->FObjectDescription;
    FExtraActionInfo = source->FExtraActionInfo;
    FDueToError = source->FDueToError;
    FTaskInfo = source->FTaskInfo;
    FProjectInfo = source->FProjectInfo;
    FProblemInfo = source->FProblemInfo;
    FNote = source->FNote;
    FAssigneeID = source->FAssigneeID;
    FAssigneeOwnerAssignmentMode = source->FAssigneeOwnerAssignmentMode;
    FSessionMutex = source->FSessionMutex;
}

std::unique_ptr<TSQL_Record> TDBC_UserActionRecord::GetCopy() const
{
    return std::make_unique<TDBC_UserActionRecord>(*this);
}

// ---- Preparation

std::unique_ptr<TDBC_UserActionRecord> TDBC_UserActionRecord::Prepare(TDBC_Factory *ADBC_Factory,
    TUserActionType AUserActionType, TUserActionEntityType AUserActionEntityType, qint64 AEntityID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    const TUserEmailNotificationReasonGetter &AUserEmailNotifyReasonGetter)
{
    // The session supplies the user, the input origin and, later, the e-mail system, so a missing
    // one is refused before anything is created.
    if (!ASessionMutex)
        throw Exception(QStringLiteral("Cannot prepare a user action without the session it is done in"));
    TDBC_UserActions *controller = ADBC_Factory->GetDBC<TDBC_UserActions>();
    std::unique_ptr<TDBC_UserActionRecord> record(
        static_cast<TDBC_UserActionRecord *>(controller->CreateDatabaseRecord().release()));
    TDBC_UserActionRecord &r = *record;
    const TDBC_UserActions &c = *controller;
    const int version = controller->TablesVersion();

    r.FUserActionType = AUserActionType;
    r.FUserActionEntityType = AUserActionEntityType;
    r.FUserActionEntityID = AEntityID;
    r.FUserInputOrigin = ASessionMutex->GetUserInputOrigin();
    r.FSessionMutex = ASessionMutex;
    const qint64 userID = ASessionMutex->GetCurrentUserID();

    // Recipients are chosen now, against the session's user, and not when the worker runs. The
    // result is null when nobody qualifies, and WriteOnWorker then skips the mails.
    r.FEmailNotificationReasonList = TUserEmailNotificationReasonList::Build(
        [ADBC_Factory](const std::function<void(const TUserNotificationCandidate &)> &AVisit) {
            GetUserActionUsers(*ADBC_Factory).VisitNotificationCandidates(AVisit);
        },
        AUserActionType, AUserEmailNotifyReasonGetter, userID, AUserActionEntityType);

    TServerTimeManager &clock = *ADBC_Factory->ServerTimeManager();
    r.SetDateTimeOrZeroByIndex(c.IDX_ACTION_TIMESTAMP, clock.GetDatabaseServerTimeTz());
    r.SetIdOrZeroByIndex(c.IDX_ACTION_OWNER, userID);
    // No user behind an API call means that a customer may be acting; WriteOnWorker then names
    // that customer as the actor.
    if (r.FUserInputOrigin == uioAPI && userID == 0)
        r.FLoggedInCustomerID = ASessionMutex->GetCurrentCustomerID();

    // Older schemas have no kind column, so the kind is folded into the action code: a code from
    // 100 up on a payment becomes 18, on an invoice 20, while a code below 100 is kept.
    if (version < 196) {
        r.SetUserActionType(TUserActionEntityTypeHelper::ToLegacyActionType(AUserActionEntityType, AUserActionType));
    } else {
        r.SetUserActionType(AUserActionType);
        r.SetUserActionEntityType(AUserActionEntityType);
        // The clock difference is taken off so that the row holds server time: 12:00:10 UTC here
        // with a delta of ten seconds is stored as 12:00:00, and GetTimeStampLocal adds the ten
        // seconds again.
        r.SetTimeStampServerUTC(TServerTimeManager::GetLocalTimeNowUTC() - clock.GetServerTimeUtcDelta());
        r.SetUserActionEntityID(AEntityID);
        r.SetUserInputOrigin(r.FUserInputOrigin);
        r.SetIntegerByIndex(c.IDX_ACTION_ERROR_INDICATOR, TErrorIndicatorHelper::ToInt(TErrorIndicator::eiClear));
    }
    // For a kind without a column, or one not flagged WrittenByPrepare, no id column is written
    // here. The id does not go into FFor either, so the sentence does not repeat the action's own
    // entity as a related one.
    if (const TDBC_UserActions::TKindColumn *kind = TDBC_UserActions::KindColumn(AUserActionEntityType);
        kind && kind->WrittenByPrepare)
        r.SetIdColumn(c.*kind->Index, AEntityID);
    // Has to follow the owner and the kind's column: an office already in the row stays, otherwise
    // the office of the action owner is looked up.
    if (version >= 196 && r.GetOfficeID() == 0)
        r.SetOfficeID(GetUserActionUsers(*ADBC_Factory).GetOfficeIDByID(r.GetActionOwnerID()));
    return record;
}

std::unique_ptr<TDBC_UserActionRecord> TDBC_UserActionRecord::Prepare(TDBC_Factory *ADBC_Factory,
    TUserActionType AUserActionType, TUserActionEntityType AUserActionEntityType, qint64 AEntityID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    const TUserEmailNotificationReasonGetterShort &AUserEmailNotifyReasonGetterShort)
{
    // Stays empty when the short getter is empty. Wrapping an empty function would give a getter
    // that looks set and throws on its first call.
    TUserEmailNotificationReasonGetter getter;
    if (AUserEmailNotifyReasonGetterShort)
        getter = [AUserEmailNotifyReasonGetterShort](TUserActionType, TUserActionEntityType, qint64 AUserID) {
            return AUserEmailNotifyReasonGetterShort(AUserID);
        };
    return Prepare(ADBC_Factory, AUserActionType, AUserActionEntityType, AEntityID, ASessionMutex, getter);
}

// ---- Column helpers

void TDBC_UserActionRecord::SetIdColumn(int AIndex, qint64 AValue)
{
    // A negative index stands for a column the loaded table lacks; the write is then dropped
    // without an error.
    if (AIndex >= 0)
        SetIdOrZeroByIndex(AIndex, AValue);
}

qint64 TDBC_UserActionRecord::GetIdColumn(int AIndex) const
{
    return AIndex >= 0 ? GetIdOrZeroByIndex(AIndex) : 0;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::RememberID(int AIndex, qint64 &ARemembered, qint64 AValue)
{
    SetIdColumn(AIndex, AValue);
    // The value is remembered even if the column is missing, so sentence and mails can still name
    // the entity on an older schema.
    ARemembered = AValue;
    return *this;
}

// ---- Fluent operations

// clang-format off
TDBC_UserActionRecord &TDBC_UserActionRecord::ForCustomerID(qint64 A) { return RememberID(Controller().IDX_CUSTOMER_ID, FFor.CustomerID, A); }
// The ids set through these calls are what WriteOnWorker reads for related entities; it does not
// go back to the columns for them. An id written straight into one of these columns is therefore
// not named in the sentence.
TDBC_UserActionRecord &TDBC_UserActionRecord::ForProjectID(qint64 A) { return RememberID(Controller().IDX_PROJECT_ID, FFor.ProjectID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForProjectTemplateID(qint64 A) { return RememberID(Controller().IDX_PROJECT_TEMPLATE_ID, FFor.ProjectTemplateID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForTaskID(qint64 A) { return RememberID(Controller().IDX_TASK_ID, FFor.TaskID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForTaskTemplateID(qint64 A) { return RememberID(Controller().IDX_TASK_TEMPLATE_ID, FFor.TaskTemplateID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForPaymentID(qint64 A) { return RememberID(Controller().IDX_PAYMENT_ID, FFor.PaymentID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForInvoiceID(qint64 A) { return RememberID(Controller().IDX_INVOICE_ID, FFor.InvoiceID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForDepositID(qint64 A) { return RememberID(Controller().IDX_DEPOSIT_ID, FFor.DepositID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForGlAccountID(qint64 A) { return RememberID(Controller().IDX_GL_ACCOUNT_ID, FFor.GlAccountID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForDocumentID(qint64 A) { return RememberID(Controller().IDX_DOC_ID, FFor.DocumentID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForNoteID(qint64 A) { return RememberID(Controller().IDX_NOTE_ID, FFor.NoteID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForWorkTimeID(qint64 A) { return RememberID(Controller().IDX_WT_ID, FFor.WorkTimeID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForOfficeID(qint64 A) { return RememberID(Controller().IDX_OFFICE_ID, FFor.OfficeID, A); }
// The sentence leaves this user out when it equals the action owner or the assignee, so that
// nobody is named twice.
TDBC_UserActionRecord &TDBC_UserActionRecord::ForUserID(qint64 A) { return RememberID(Controller().IDX_USER_ID, FFor.UserID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForDocuSignTemplateID(qint64 A) { return RememberID(Controller().IDX_DOCUSIGN_TEMPLATE_ID, FFor.DocuSignTemplateID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForRightSignatureTemplateID(qint64 A) { return RememberID(Controller().IDX_RIGHTSIGNATURE_TEMPLATE_ID, FFor.RightSignatureTemplateID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForDocumentFolderID(qint64 A) { return RememberID(Controller().IDX_DOCUMENT_FOLDER_ID, FFor.DocumentFolderID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForProblemID(qint64 A) { return RememberID(Controller().IDX_PROBLEM_ID, FFor.ProblemID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForProblemTemplateID(qint64 A) { return RememberID(Controller().IDX_PROBLEM_TEMPLATE_ID, FFor.ProblemTemplateID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForProblemTriggerID(qint64 A) { return RememberID(Controller().IDX_PROBLEM_TRIGGER_ID, FFor.ProblemTriggerID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForBillingCategoryID(qint64 A) { return RememberID(Controller().IDX_BILLING_CATEGORY_ID, FFor.BillingCategoryID, A); }
TDBC_UserActionRecord &TDBC_UserActionRecord::ForProblemCategoryID(qint64 A) { return RememberID(Controller().IDX_PROBLEM_CATEGORY_ID, FFor.ProblemCategoryID, A); }
// clang-format on

TDBC_UserActionRecord &TDBC_UserActionRecord::ForActionOwnerUserID(qint64 AUserID)
{
    // Replaces the session's user as the actor of the sentence. The office and the recipients were
    // settled in Prepare and are not chosen again for the new owner.
    SetIdColumn(Controller().IDX_ACTION_OWNER, AUserID);
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::ForObject(const QString &AObjectDescription)
{
    // Takes plain text, since the mails escape it. If it stays empty, WriteOnWorker uses the
    // kind's display text.
    FObjectDescription = AObjectDescription;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::ExtraAction(const QString &AExtraActionInfo)
{
    FExtraActionInfo = AExtraActionInfo;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::ForTaskInfo(const TExtRichText &ATaskInfo)
{
    // Used in the mails alone, as a quoted block, and just when the action's own kind is a task.
    // The project and problem texts work the same way for their kinds.
    FTaskInfo = ATaskInfo;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::ForProjectInfo(const TExtRichText &AProjectInfo)
{
    FProjectInfo = AProjectInfo;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::ForProblemInfo(const TExtRichText &AProblemInfo)
{
    FProblemInfo = AProblemInfo;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::ForNote(const TExtRichText &ANote)
{
    // Quoted in the mails whatever the action's kind, unlike the texts above.
    FNote = ANote;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::ForAssignee(qint64 AUserID, TWF_OwnerAssignmentMode AOwnerAssignmentMode)
{
    // Goes through ForUserID so that the assignee also lands in USER_ID; a later ForUserID call
    // changes that column but not the assignee. An id of 0 leaves the assignment clause out.
    FAssigneeID = AUserID;
    ForUserID(AUserID);
    FAssigneeOwnerAssignmentMode = AOwnerAssignmentMode;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::SetErrorIndicator(const QString &ADueToError)
{
    // Without the column the level is lost, but the reason is kept and still ends the sentence.
    if (Controller().IDX_ACTION_ERROR_INDICATOR >= 0)
        SetIntegerByIndex(
            Controller().IDX_ACTION_ERROR_INDICATOR, TErrorIndicatorHelper::ToInt(TErrorIndicator::eiError));
    FDueToError = ADueToError;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::SetWarningIndicator(const QString &ADueToError)
{
    if (Controller().IDX_ACTION_ERROR_INDICATOR >= 0)
        SetIntegerByIndex(
            Controller().IDX_ACTION_ERROR_INDICATOR, TErrorIndicatorHelper::ToInt(TErrorIndicator::eiWarning));
    FDueToError = ADueToError;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::PushUserActions(const TUserActionPusher &AUserActionPusher)
{
    // Makes Post hand the record to the pusher instead of writing it.
    FUserActionPusher = AUserActionPusher;
    return *this;
}

TDBC_UserActionRecord &TDBC_UserActionRecord::PopUserActions(const TUserActionPopper &AUserActionPopper)
{
    // Post calls the popper once and writes the batch it returns ahead of this record.
    FUserActionPopper = AUserActionPopper;
    return *this;
}

// ---- Typed accessors

TUserActionType TDBC_UserActionRecord::GetUserActionType() const
{
    const int index = Controller().IDX_ACTION_TYPE;
    return index >= 0 ? TUserActionTypeHelper::FromInt(GetIntegerOrZeroByIndex(index)) : TUserActionType::uatUnknown;
}

void TDBC_UserActionRecord::SetUserActionType(TUserActionType AValue)
{
    if (Controller().IDX_ACTION_TYPE >= 0)
        SetIntegerByIndex(Controller().IDX_ACTION_TYPE, TUserActionTypeHelper::ToInt(AValue));
}

TUserActionEntityType TDBC_UserActionRecord::GetUserActionEntityType() const
{
    const int index = Controller().IDX_ACTION_ENTITY_TYPE;
    if (TablesVersion() >= 196 && index >= 0) {
        // A stored 0 counts as not filled in, as in rows written before the column existed, and
        // falls through to the legacy derivation.
        const qint32 stored = GetIntegerOrZeroByIndex(index);
        if (stored != 0)
            return TUserActionEntityTypeHelper::FromInt(stored);
    }
    // The ids go along because one legacy code can stand for several kinds: 13 is listed for
    // users, tasks and projects alike.
    return TUserActionEntityTypeHelper::FromLegacyActionType(GetUserActionType(), GetTaskID(), GetProjectID());
}

void TDBC_UserActionRecord::SetUserActionEntityType(TUserActionEntityType AValue)
{
    if (Controller().IDX_ACTION_ENTITY_TYPE >= 0)
        SetIntegerByIndex(Controller().IDX_ACTION_ENTITY_TYPE, TUserActionEntityTypeHelper::ToInt(AValue));
}

qint64 TDBC_UserActionRecord::GetUserActionEntityID() const
{
    return GetIdColumn(Controller().IDX_ACTION_ENTITY_ID);
}

void TDBC_UserActionRecord::SetUserActionEntityID(qint64 AValue)
{
    SetIdColumn(Controller().IDX_ACTION_ENTITY_ID, AValue);
}

QString TDBC_UserActionRecord::GetUserActionInfo() const
{
    const int index = Controller().IDX_ACTION_INFO;
    return index >= 0 && !GetValueByIndex(index).IsNull() ? GetStringByIndex(index) : QString();
}

void TDBC_UserActionRecord::SetUserActionInfo(const QString &AValue)
{
    const int index = Controller().IDX_ACTION_INFO;
    if (index < 0)
        return;
    const QString text = Trim(AValue);
    SetValueByIndex(index, text.isEmpty() ? Variant::Null() : Variant(text));
}

// clang-format off
qint64 TDBC_UserActionRecord::GetActionOwnerID() const { return GetIdColumn(Controller().IDX_ACTION_OWNER); }
// These getters read the row and not FFor, so an id given to a fluent call comes back as 0 when
// the schema lacks its column.
qint64 TDBC_UserActionRecord::GetCustomerID() const { return GetIdColumn(Controller().IDX_CUSTOMER_ID); }
qint64 TDBC_UserActionRecord::GetTaskID() const { return GetIdColumn(Controller().IDX_TASK_ID); }
qint64 TDBC_UserActionRecord::GetTaskTemplateID() const { return GetIdColumn(Controller().IDX_TASK_TEMPLATE_ID); }
qint64 TDBC_UserActionRecord::GetProjectID() const { return GetIdColumn(Controller().IDX_PROJECT_ID); }
qint64 TDBC_UserActionRecord::GetProjectTemplateID() const { return GetIdColumn(Controller().IDX_PROJECT_TEMPLATE_ID); }
qint64 TDBC_UserActionRecord::GetDocumentID() const { return GetIdColumn(Controller().IDX_DOC_ID); }
qint64 TDBC_UserActionRecord::GetPaymentID() const { return GetIdColumn(Controller().IDX_PAYMENT_ID); }
qint64 TDBC_UserActionRecord::GetInvoiceID() const { return GetIdColumn(Controller().IDX_INVOICE_ID); }
qint64 TDBC_UserActionRecord::GetDepositID() const { return GetIdColumn(Controller().IDX_DEPOSIT_ID); }
qint64 TDBC_UserActionRecord::GetNoteID() const { return GetIdColumn(Controller().IDX_NOTE_ID); }
qint64 TDBC_UserActionRecord::GetWorkTimeID() const { return GetIdColumn(Controller().IDX_WT_ID); }
qint64 TDBC_UserActionRecord::GetOfficeID() const { return GetIdColumn(Controller().IDX_OFFICE_ID); }
// clang-format on

void TDBC_UserActionRecord::SetOfficeID(qint64 AValue)
{
    SetIdColumn(Controller().IDX_OFFICE_ID, AValue);
}

TErrorIndicator TDBC_UserActionRecord::GetErrorIndicator() const
{
    const int index = Controller().IDX_ACTION_ERROR_INDICATOR;
    return index >= 0 ? TErrorIndicator(quint8(GetIntegerOrZeroByIndex(index))) : TErrorIndicator::eiClear;
}

TDateTime TDBC_UserActionRecord::GetTimeStampServerTz() const
{
    const int index = Controller().IDX_ACTION_TIMESTAMP;
    return index >= 0 ? GetDateTimeOrZeroByIndex(index) : 0;
}

TDateTime TDBC_UserActionRecord::GetTimeStampServerUTC() const
{
    const TServerTimeManager &clock = *FParentDBC->DBC_Factory()->ServerTimeManager();
    const int index = Controller().IDX_ACTION_TIMESTAMP_UTC;
    // The stored UTC value wins. An older schema, or a row with no UTC value, is served by
    // converting the server's zone time; a missing timestamp stays 0.
    if (TablesVersion() >= 196 && index >= 0) {
        const TDateTime utc = GetDateTimeOrZeroByIndex(index);
        if (utc != 0)
            return utc;
    }
    const TDateTime tz = GetTimeStampServerTz();
    return tz == 0 ? 0 : clock.ServerTimeTzToServerTimeUTC(tz);
}

TDateTime TDBC_UserActionRecord::GetTimeStampLocal() const
{
    const TServerTimeManager &clock = *FParentDBC->DBC_Factory()->ServerTimeManager();
    const int index = Controller().IDX_ACTION_TIMESTAMP_UTC;
    if (TablesVersion() >= 196 && index >= 0) {
        const TDateTime utc = GetDateTimeOrZeroByIndex(index);
        // Adding the delta undoes the subtraction made in Prepare before the value is turned into
        // this machine's zone.
        if (utc != 0)
            return TServerTimeManager::GetLocalTimeFromUTC(utc + clock.GetServerTimeUtcDelta());
    }
    const TDateTime tz = GetTimeStampServerTz();
    return tz == 0 ? 0 : clock.ServerTimeTzToLocalTime(tz);
}

void TDBC_UserActionRecord::SetTimeStampServerUTC(TDateTime AValue)
{
    if (Controller().IDX_ACTION_TIMESTAMP_UTC >= 0)
        SetDateTimeOrZeroByIndex(Controller().IDX_ACTION_TIMESTAMP_UTC, AValue);
}

void TDBC_UserActionRecord::SetUserInputOrigin(TUserInputOrigin AValue)
{
    if (Controller().IDX_ACTION_INPUT_ORIGIN >= 0)
        SetIntegerByIndex(Controller().IDX_ACTION_INPUT_ORIGIN, int(AValue));
}

qint64 TDBC_UserActionRecord::GetEntityFieldValue(TUserActionEntityType AActionEntityType) const
{
    const TDBC_UserActions::TKindColumn *kind = TDBC_UserActions::KindColumn(AActionEntityType);
    // The table holds a pointer to the controller's index member, so a kind maps to whatever
    // position its column has in the loaded table; a kind without a column gives 0.
    return kind ? GetIdColumn(Controller().*kind->Index) : 0;
}

void TDBC_UserActionRecord::UpgradeToPollingDB()
{
    // Must run first: it reads the legacy code, which SetUserActionType below overwrites.
    const TUserActionPollingRow row = ConvertLegacyUserActionRow(
        GetUserActionType(), [this](TUserActionEntityType AKind) { return GetEntityFieldValue(AKind); });
    ResetModified();
    SetUserActionEntityType(row.EntityType);
    SetUserActionEntityID(row.EntityID);
    SetUserInputOrigin(row.InputOrigin);
    SetUserActionType(row.ActionType);
    const TDateTime tz = GetTimeStampServerTz();
    SetTimeStampServerUTC(
        tz == 0 ? 0 : FParentDBC->DBC_Factory()->ServerTimeManager()->ServerTimeTzToServerTimeUTC(tz));
    NotifyDBC_Update(nullptr);
}

// ---- Posting

void TDBC_UserActionRecord::Post(
    std::unique_ptr<TDBC_UserActionRecord> ARecord, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!ARecord)
        return;
    TDBC_UserActionRecord &r = *ARecord;
    if (r.FUserActionPusher) {
        // The pusher is taken out of the record first. Otherwise the record would carry it along,
        // and a later Post would push it again instead of writing. After the call r must not be
        // used: the pusher owns the record.
        const TUserActionPusher pusher = std::move(r.FUserActionPusher);
        r.FUserActionPusher = nullptr;
        pusher(std::move(ARecord));
        return;
    }
    if (r.FUserActionPopper) {
        if (r.FPoppedUserActions)
            r.PostPoppedUserActions(ABroadcaster, AThread);
        const TUserActionPopper popper = std::move(r.FUserActionPopper);
        r.FUserActionPopper = nullptr;
        // Popped on the caller's thread, before the fork, so the batch holds what was pushed up to
        // this call. Clearing the popper first keeps the second pass on the worker from popping
        // again.
        r.FPoppedUserActions = popper();
    }
    if (!AThread) {
        // The closure owns the record: it is freed with the closure also when the job never runs.
        auto held = std::make_shared<std::unique_ptr<TDBC_UserActionRecord>>(std::move(ARecord));
        TStdThreadPool *pool = (*held)->FParentDBC->ThreadPool();
        // Runs Post a second time, now with a worker. Pusher and popper are cleared by then, so
        // that pass posts the batch and writes the record.
        pool->Fork([held, ABroadcaster](TStdPooledThread *AWorker) { Post(std::move(*held), ABroadcaster, AWorker); });
        return;
    }
    // The held-back records go in ahead of this one; if they fail, the exception skips this
    // record's write as well.
    if (r.FPoppedUserActions)
        r.PostPoppedUserActions(ABroadcaster, AThread);
    r.WriteOnWorker(ABroadcaster, AThread);
}

void TDBC_UserActionRecord::PostPoppedUserActions(void *ABroadcaster, TStdPooledThread *AThread)
{
    std::unique_ptr<TDBC_UserActionRecordTable> batch = std::move(FPoppedUserActions);
    try {
        batch->Post(ABroadcaster, AThread);
    } catch (...) {
        // The records left in the batch and this one go with the error: the log says what was lost.
        const QString lost = QStringLiteral("A batch of user actions failed to post; %1 held-back record(s) and the "
                                            "action \"%2\" were not written: %3")
                                 .arg(batch->GetCount())
                                 .arg(TUserActionTypeHelper::FormatSentence(FUserActionType, FObjectDescription),
                                     ExceptionMessage(std::current_exception()));
        qCWarning(lcDataCache).noquote() << lost;
        throw;
    }
}

// Runs in a fixed order: actor and verb phrase, extra info, assignee, related entities, error
// reason, then the insert and last the mails. The fluent calls add facts after Prepare, so the
// text cannot be built earlier.
void TDBC_UserActionRecord::WriteOnWorker(void *ABroadcaster, TStdPooledThread *AThread)
{
    TDBC_Factory &factory = *FParentDBC->DBC_Factory();
    const auto userDescription = [&factory](qint64 AUserID, bool APartOfSentence) {
        return GetUserActionUsers(factory).GetUserDescription(AUserID, APartOfSentence, false);
    };

    // Read from the column, as ForActionOwnerUserID may have replaced the session's user.
    const qint64 owner = GetActionOwnerID();
    const QString actor = owner == 0 && FLoggedInCustomerID != 0
        ? factory.GetDescription(etCustomer, FLoggedInCustomerID, false, false)
        : userDescription(owner, false);
    // The fallback is stored in the member, so the mail texts use it too: an action on a task
    // template without a description is about "Task Template".
    if (FObjectDescription.isEmpty())
        FObjectDescription = TUserActionEntityTypeHelper::AsString(FUserActionEntityType);

    QString sentence = JoinWithSeparator(
        actor, TUserActionTypeHelper::FormatSentence(FUserActionType, FObjectDescription), QStringLiteral(" "));
    sentence = JoinWithSeparator(sentence, FExtraActionInfo, QStringLiteral(" "));
    QString assignee;
    // With an assignee and oamFromCurrentTask the text gains " and assigned it to ", the name, and
    // "as the current owner of the task".
    if (FAssigneeID != 0) {
        assignee = userDescription(FAssigneeID, true);
        sentence = JoinWithSeparator(sentence, assignee, QStringLiteral(" and assigned it to "));
        sentence = JoinWithSeparator(
            sentence, TWF_OwnerAssignmentModeHelper::AsString(FAssigneeOwnerAssignmentMode), QStringLiteral(" "));
    }

    // The entities the sentence names besides the action's own, by the action's kind.
    TRelated related;
    // Returns whether the id is set, which lets the cases below chain alternatives with || and
    // stop at the first entity present.
    const auto take = [](TRelated::TItem &AItem, qint64 AID) {
        AItem.ID = AID;
        return AID != 0;
    };
    const auto client = [&] { take(related.Client, FFor.CustomerID); };
    const auto user = [&] { take(related.User, FFor.UserID != owner ? FFor.UserID : 0); };
    // A project is named with its task; without a task it reports false, so that the caller can
    // try the project alone.
    const auto taskWithProject = [&] {
        if (!take(related.Task, FFor.TaskID))
            return false;
        take(related.Project, FFor.ProjectID);
        return true;
    };
    const int code = TUserActionTypeHelper::ToInt(FUserActionType);
    // On the ordinal: most kinds are constants beside the enumeration.
    switch (TUserActionEntityTypeHelper::ToInt(FUserActionEntityType)) {
    case taeDocument:
        // Beside the client just the first match is named. With InvoiceID 7 and TaskID 3 the
        // invoice is taken and the task, with its project, is passed over.
        client();
        (void)(take(related.Invoice, FFor.InvoiceID) || take(related.Deposit, FFor.DepositID)
            || take(related.Payment, FFor.PaymentID) || taskWithProject() || take(related.Project, FFor.ProjectID));
        break;
    case taeNote:
        // Unlike for a document, one match does not stop the next: with InvoiceID 7 and TaskID 3
        // both are named.
        client();
        take(related.Document, FFor.DocumentID);
        take(related.Invoice, FFor.InvoiceID);
        take(related.Deposit, FFor.DepositID);
        take(related.Payment, FFor.PaymentID);
        take(related.Task, FFor.TaskID);
        take(related.Project, FFor.ProjectID);
        break;
    case taeProblem:
        client();
        user();
        (void)(taskWithProject() || take(related.Project, FFor.ProjectID));
        break;
    case taeUser:
    case taeDocuSignTemplate:
    case taeRightSignatureTemplate:
        if (code != 101 && code != 102 && code != 103 && code != 211 && code != 214)
            user();
        break;
    case taeWorkTime:
        (void)(take(related.Document, FFor.DocumentID) || taskWithProject() || take(related.Project, FFor.ProjectID));
        // The order of these calls does not matter, since InOrder decides the order in the text.
        client();
        user();
        break;
    case taeInvoice:
        (void)(taskWithProject() || take(related.Project, FFor.ProjectID));
        break;
    case taeInvoiceItem:
        take(related.Invoice, FFor.InvoiceID);
        if (code != 230)
            take(related.WorkTime, FFor.WorkTimeID);
        break;
    case taeTask:
        client();
        user();
        take(related.Project, FFor.ProjectID);
        break;
    case taeProject:
        client();
        user();
        break;
    case taePayment:
    case taeDeposit:
    case taeCustomer:
        break;
    default:
        // Kinds with no case of their own, such as task templates and offices, name the client
        // alone.
        client();
        break;
    }
    if (related.User.ID == FAssigneeID)
        related.User.ID = 0; // already named as the assignee
    for (TRelated::TItem *item : related.InOrder()) {
        if (item->ID == 0)
            continue;
        // User names come from the same lookup that names actor and assignee; the other
        // descriptions come from the factory. They are kept in the item because the mails print
        // them again.
        item->Description = item == &related.User ? userDescription(item->ID, true)
                                                  : factory.GetDescription(item->EntityType, item->ID, true, true);
        // For a document with an invoice and a client the text gains the invoice first and the
        // client after it, both behind " for ", although the client was collected first.
        sentence = JoinWithSeparator(sentence, item->Description, QStringLiteral(" for "));
    }
    sentence = JoinWithSeparator(sentence, FDueToError, QStringLiteral(" due to the error: "));

    SetUserActionInfo(sentence);
    // The id is set to null right before the insert, so that the record does not bring one along.
    // The index is used unchecked, so ACTION_ID has to be among the columns.
    SetValueByIndex(Controller().IDX_ACTION_ID, Variant::Null());
    NotifyDBC_Insert(ABroadcaster);

    // Comes after the insert, so no mail goes out for a row whose insert threw.
    if (FEmailNotificationReasonList && !FEmailNotificationReasonList->isEmpty())
        SendNotificationMails(related, actor, AThread);
}

// Works in two passes: first the subject and body for each recipient are composed, then messages
// are made from the template. The rich texts stay macros shared by the messages. It expects the
// descriptions that WriteOnWorker put into ARelated.
void TDBC_UserActionRecord::SendNotificationMails(
    const TRelated &ARelated, const QString &AActor, TStdPooledThread *AThread)
{
    TDBC_Factory &factory = *FParentDBC->DBC_Factory();
    const QString reference = factory.DBGUIDReference();
    // Escaping happens inside the transformation, because FormatUserActionEntityLink inserts its
    // result as given. Text that goes through it must not be escaped before, or the reader would
    // see the escape codes.
    const TUserActionTextTransformation heading
        = [](const QString &AText) { return MakeHtmlHeading(HtmlEscapeMailText(AText)); };
    const TUserActionTextTransformation bold
        = [](const QString &AText) { return MakeHtmlBold(HtmlEscapeMailText(AText)); };
    // The macros every message shares; the scheduler fills them into each body.
    TSystemEmailMessage shared;

    // The blocks that quote the action's rich texts; each places its macro.
    const auto entityBlock
        = [&](TUserActionEntityType AKind, TDBC_EntityType AEntityType, const TRelated::TItem &ARelatedItem,
              const TExtRichText &AInfo, const QString &AMacroName) -> QString {
        // An empty block is returned without adding a macro, so macro and placeholder exist
        // together or not at all.
        if (FUserActionEntityType != AKind || FUserActionEntityID == 0 || AInfo.IsBlank())
            return QString();
        const QString description = ARelatedItem.ID == FUserActionEntityID && !ARelatedItem.Description.isEmpty()
            ? ARelatedItem.Description
            : factory.GetDescription(AEntityType, FUserActionEntityID, true, true);
        // The macro is filed under the bare name, while the body refers to it between # signs:
        // TASK_INFO here, #TASK_INFO# in the text.
        shared.AddMacro(TSystemEmailMacro::Create(AMacroName, AInfo));
        return kRuleLine
            + FormatUserActionEntityLink(
                AKind, TStdStringCutter::ToCaptionCase(description, true), reference, heading, FUserActionEntityID)
            + QStringLiteral("<br>\r\n#") + AMacroName + QLatin1Char('#');
    };
    const QString taskBlock = entityBlock(taeTask, etTask, ARelated.Task, FTaskInfo, QStringLiteral("TASK_INFO"));
    const QString projectBlock
        = entityBlock(taeProject, etProject, ARelated.Project, FProjectInfo, QStringLiteral("PROJECT_INFO"));
    QString problemBlock;
    if (FUserActionEntityType == taeProblem && FUserActionEntityID != 0 && !FProblemInfo.IsBlank()) {
        const QString description = factory.GetDescription(etProblem, FUserActionEntityID, false, false);
        // A problem without a description gets neither block nor macro. Its kind has no link key,
        // so the heading is not an anchor.
        if (!description.isEmpty()) {
            shared.AddMacro(TSystemEmailMacro::Create(QStringLiteral("PROBLEM_INFO"), FProblemInfo));
            problemBlock = kRuleLine
                + FormatUserActionEntityLink(taeProblem, description, reference, heading, FUserActionEntityID)
                + QStringLiteral("<br>\r\n#PROBLEM_INFO#");
        }
    }
    QString noteBlock;
    if (!FNote.IsBlank()) {
        shared.AddMacro(TSystemEmailMacro::Create(QStringLiteral("NOTE"), FNote));
        noteBlock = kRuleLine + MakeHtmlHeading(QStringLiteral("Note")) + QStringLiteral("<br>\r\n#NOTE#");
    }

    const QString verbPhrase = TUserActionTypeHelper::FormatSentence(FUserActionType, FObjectDescription);
    const QString assignee
        = FAssigneeID != 0 ? GetUserActionUsers(factory).GetUserDescription(FAssigneeID, true, false) : QString();

    struct TComposed {
        QString Subject;
        QString Body;
        QString EmailRecipientsText;
    };
    std::vector<TComposed> composed;
    for (const TUserEmailNotificationReason &entry : *FEmailNotificationReasonList) {
        // Lets the assignee read "assigned it to you" while the other recipients read the
        // assignee's name: if user 7 was assigned, just the mail to user 7 says "you".
        const bool isAssignee = FAssigneeID != 0 && entry.UserID == FAssigneeID;
        QString subject = AActor + QLatin1Char(' ') + verbPhrase;
        // Names come from user data and go into HTML, so they are escaped; the subject above is
        // plain text and is not.
        QString body = QStringLiteral("Dear ") + HtmlEscapeMailText(entry.UserName) + QStringLiteral(",<br><br>\r\n")
            + HtmlEscapeMailText(AActor) + QLatin1Char(' ')
            + FormatUserActionText(
                FUserActionEntityType, FObjectDescription, FUserActionType, bold, reference, FUserActionEntityID);
        body = JoinWithSeparator(body, HtmlEscapeMailText(FExtraActionInfo), QStringLiteral(" "));
        if (FAssigneeID != 0) {
            subject += isAssignee ? QStringLiteral(" and assigned it to you")
                                  : QStringLiteral(" and assigned it to ") + assignee;
            body += isAssignee ? QStringLiteral(" and assigned it to you")
                               : QStringLiteral(" and assigned it to ") + HtmlEscapeMailText(assignee);
        }
        for (const TRelated::TItem *item : ARelated.InOrder()) {
            // The address comparison tells the work time apart from the other items; it appears in
            // the audit sentence but not in the mails.
            if (item->ID == 0 || item == &ARelated.WorkTime)
                continue;
            body = JoinWithSeparator(body,
                FormatUserActionEntityLink(item->Kind, item->Description, reference, bold, item->ID),
                QStringLiteral(" for "));
        }
        // The blocks follow the finished sentence, and those that do not apply are empty. mid(4)
        // drops the rule line's own break, as one is added before it here.
        body = EnsureSentenceEnd(body) + taskBlock + projectBlock + problemBlock + noteBlock + QStringLiteral("<br>")
            + kRuleLine.mid(4) + QStringLiteral("<font size=\"1\" face=\"Verdana\"><b>Notification reason: </b>")
            + HtmlEscapeMailText(entry.Reason) + QStringLiteral(" and subscribed to email notifications.</font>");
        composed.push_back({subject, body, FormatEmailAddress(entry.UserName, entry.UserEmail)});
    }

    TSystemEmailMessageList messages;
    for (const TComposed &mail : composed) {
        try {
            std::unique_ptr<TSystemEmailMessage> message = TSendEmailSystemHelper::CreateEmailMessageBasedOnTemplate(
                factory, QStringLiteral("SystemMessageEmailTemplate"), mail.EmailRecipientsText);
            // Has to come before SYSTEM_MESSAGE is added: the assignment replaces the message's
            // macros and would discard the body.
            message->Macros = shared.Macros;
            // The body still holds placeholders such as #NOTE#, which the shared macros resolve.
            message->AddMacro(TSystemEmailMacro::Create(QStringLiteral("SYSTEM_MESSAGE"), mail.Body, QString()));
            // Plain data in place of the template's subject; it never expands a macro.
            message->SetSubject(mail.Subject);
            messages.push_back(std::move(message));
        } catch (...) {
            // One recipient's mail is dropped; the others and the written row stay.
            qCWarning(lcDataCache).noquote()
                << QStringLiteral("The notification e-mail to %1 was not sent: %2")
                       .arg(mail.EmailRecipientsText, ExceptionMessage(std::current_exception()));
        }
    }
    if (messages.empty())
        return;
    // Both casts may give null, and either ends in the exception below. The row has been handed to
    // the insert by then.
    auto *session = dynamic_cast<TSQL_FrameWorkSession *>(FSessionMutex->GetSessionBase());
    auto *scheduler = session ? dynamic_cast<ISendEmailScheduler *>(&session->SendEmailSystem()) : nullptr;
    if (!scheduler)
        throw Exception(QStringLiteral("Notification e-mails cannot be sent: the session has no e-mail sending "
                                       "system. Check the outgoing e-mail settings."));
    scheduler->ScheduleSystemEmailList(std::move(messages), false, AThread);
}

} // namespace bcv
