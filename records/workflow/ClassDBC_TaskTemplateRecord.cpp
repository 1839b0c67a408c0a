/*
 * Reads and writes one task template row through column indexes held by the parent controller, and
 * runs the operations that change such a row. An operation sets fields, writes the row through the
 * NotifyDBC calls and posts an audit record; enabling, disabling and deleting also renumber the
 * steps of the project template. The class-level forms find the cached row first and then call the
 * form that works on the row itself. The Broadcaster of the write frame goes through all these
 * steps, so row writes, audit and renumbering report to the same place.
 */
#include "records/workflow/ClassDBC_TaskTemplateRecord.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "records/WorkflowServices.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UserActionUsers.h"

namespace bcv {

// The cast is unchecked, so a record of this class must be created with a TDBC_TaskTemplates as
// its parent. Nearly every accessor below goes through here, and another kind of controller would
// give meaningless column indexes.
const TDBC_TaskTemplates &TDBC_TaskTemplateRecord::Templates() const
{
    return *static_cast<const TDBC_TaskTemplates *>(FParentDBC);
}

// A negative index means the controller has no such column. This one index stands for the whole
// group: the flag, the subject, the plain body and the rich body are used or skipped together.
bool TDBC_TaskTemplateRecord::HasEmailOnComplete() const
{
    return Templates().IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE >= 0;
}

std::unique_ptr<TSQL_Record> TDBC_TaskTemplateRecord::GetCopy() const
{
    return std::make_unique<TDBC_TaskTemplateRecord>(*this);
}

// The base call has to come first, because it resets every column and would wipe the defaults set
// after it. The name, the instructions, the owner id and the project template id get no default
// here and stay Null, so a caller fills them in before inserting the row.
void TDBC_TaskTemplateRecord::SetAllValuesToDefault()
{
    TDBC_CacheRecord::SetAllValuesToDefault();
    SetIdentityValue(0);
    SetDeletedValue(false);
    SetIsDisabled(false);
    // Only the owner type is set. The owner id stays Null and reads as 0, so a new template is
    // assigned to a user who has not been chosen yet.
    SetDefaultTaskOwnerType(totUser);
    SetTaskTemplateOrder(0);
    SetTaskTemplateOnFailure(0);
    SetCompleteCurrentProjectOnFailure(false);
    SetRequireManagerToClose(false);
    SetUpgradeProjectOnClose(true);
    // Does nothing when the controller lacks the completion e-mail columns, so the defaults can be
    // applied on either schema.
    SetIsEmailOnComplete(false);
    SetAttachNoteOnClose(false);
    SetAttachFileOnClose(false);
    SetCreateWorkTimeOnClose(false);
    SetCreateProjectOnClose(0);
    SetCreateProjectOnFailure(0);
    SetReviewInvoice(false);
}

qint64 TDBC_TaskTemplateRecord::GetTaskTemplateID() const
{
    return GetIdentityValue();
}

// Generates a getter and setter pair for an id column. Setting 0 stores Null and reading Null
// gives 0, so callers use 0 for "none" and need no Null test.
#define BCV_TASK_TEMPLATE_ID(NAME, INDEX)                                                                              \
    qint64 TDBC_TaskTemplateRecord::Get##NAME() const                                                                  \
    {                                                                                                                  \
        return GetIdOrZeroByIndex(Templates().INDEX);                                                                  \
    }                                                                                                                  \
    void TDBC_TaskTemplateRecord::Set##NAME(qint64 AValue)                                                             \
    {                                                                                                                  \
        SetIdOrZeroByIndex(Templates().INDEX, AValue);                                                                 \
    }
// The same pair for a Boolean column. The setter stores false as a value and not as Null, though
// both read back as false.
#define BCV_TASK_TEMPLATE_BOOL(NAME, INDEX)                                                                            \
    bool TDBC_TaskTemplateRecord::Get##NAME() const                                                                    \
    {                                                                                                                  \
        return GetBoolOrFalseByIndex(Templates().INDEX);                                                               \
    }                                                                                                                  \
    void TDBC_TaskTemplateRecord::Set##NAME(bool AValue)                                                               \
    {                                                                                                                  \
        SetValueByIndex(Templates().INDEX, AValue);                                                                    \
    }

// The first argument becomes part of the method name and the second must be an index field of
// TDBC_TaskTemplates. The two names can differ: DefaultTaskOwnerID lives in the column indexed as
// DEFAULT_MANAGER_ID. Columns that may be absent must not be added here, since these accessors use
// the index without testing it.
BCV_TASK_TEMPLATE_ID(ProjectTemplateID, IDX_TASK_TEMPLATE_PROJECT_TEMPLATE_ID)
BCV_TASK_TEMPLATE_ID(DefaultTaskOwnerID, IDX_TASK_TEMPLATE_DEFAULT_MANAGER_ID)
BCV_TASK_TEMPLATE_ID(TaskTemplateOnFailure, IDX_TASK_TEMPLATE_TASK_TEMPLATE_ID_ON_FAILURE)
BCV_TASK_TEMPLATE_ID(CreateProjectOnClose, IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE)
BCV_TASK_TEMPLATE_ID(CreateProjectOnFailure, IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_FAILURE)
BCV_TASK_TEMPLATE_BOOL(IsDisabled, IDX_TASK_TEMPLATE_IS_DISABLED)
BCV_TASK_TEMPLATE_BOOL(CompleteCurrentProjectOnFailure, IDX_TASK_TEMPLATE_IS_COMPLETE_CURRENT_PROJECT_ON_FAILURE)
BCV_TASK_TEMPLATE_BOOL(RequireManagerToClose, IDX_TASK_TEMPLATE_IS_REQUIRE_MANAGER_TO_CLOSE)
BCV_TASK_TEMPLATE_BOOL(UpgradeProjectOnClose, IDX_TASK_TEMPLATE_IS_UPGRADE_PROJECT_ON_CLOSE)
BCV_TASK_TEMPLATE_BOOL(AttachNoteOnClose, IDX_TASK_TEMPLATE_IS_ATTACH_NOTE_ON_CLOSE)
BCV_TASK_TEMPLATE_BOOL(AttachFileOnClose, IDX_TASK_TEMPLATE_IS_ATTACH_FILE_ON_CLOSE)
BCV_TASK_TEMPLATE_BOOL(CreateWorkTimeOnClose, IDX_TASK_TEMPLATE_IS_CREATE_WORKTIME_ON_CLOSE)
BCV_TASK_TEMPLATE_BOOL(ReviewInvoice, IDX_TASK_TEMPLATE_REVIEW_INVOICE)
#undef BCV_TASK_TEMPLATE_ID
#undef BCV_TASK_TEMPLATE_BOOL

QString TDBC_TaskTemplateRecord::GetTaskTemplateName() const
{
    return GetStringByIndex(Templates().IDX_TASK_TEMPLATE_NAME);
}

void TDBC_TaskTemplateRecord::SetTaskTemplateName(const QString &AValue)
{
    SetStringByIndex(Templates().IDX_TASK_TEMPLATE_NAME, AValue);
}

qint32 TDBC_TaskTemplateRecord::GetTaskTemplateOrder() const
{
    return GetIntegerOrZeroByIndex(Templates().IDX_TASK_TEMPLATE_ORDER);
}

void TDBC_TaskTemplateRecord::SetTaskTemplateOrder(qint32 AValue)
{
    SetIntegerByIndex(Templates().IDX_TASK_TEMPLATE_ORDER, AValue);
}

// A Null column reads as 0, which is a valid owner type, so just a stored number outside the range
// makes FromInt raise. Callers that walk many rows, such as the owner change below, meet that
// exception on the first bad row.
TWF_TaskOwnerType TDBC_TaskTemplateRecord::GetDefaultTaskOwnerType() const
{
    return TWF_TaskOwnerTypeHelper::FromInt(GetIntegerOrZeroByIndex(Templates().IDX_TASK_TEMPLATE_OWNER_TYPE));
}

void TDBC_TaskTemplateRecord::SetDefaultTaskOwnerType(TWF_TaskOwnerType AValue)
{
    SetIntegerByIndex(Templates().IDX_TASK_TEMPLATE_OWNER_TYPE, TWF_TaskOwnerTypeHelper::ToInt(AValue));
}

// The id has meaning only together with the type, so code that compares owners should take both
// from here.
TWF_TaskOwner TDBC_TaskTemplateRecord::GetDefaultTaskOwner() const
{
    return {GetDefaultTaskOwnerType(), GetDefaultTaskOwnerID()};
}

TExtRichText TDBC_TaskTemplateRecord::GetDefaultTaskInstructions() const
{
    return {GetStringByIndex(Templates().IDX_TASK_TEMPLATE_INSTRUCTIONS),
        GetValueByIndex(Templates().IDX_TASK_TEMPLATE_INSTRUCTIONS_RTF)};
}

// The plain text and the compressed rich text are two columns holding one value. Both are written
// together so that neither is left showing the previous instructions.
void TDBC_TaskTemplateRecord::SetDefaultTaskInstructions(const TExtRichText &AValue)
{
    SetStringByIndex(Templates().IDX_TASK_TEMPLATE_INSTRUCTIONS, AValue.PlainText);
    SetValueByIndex(Templates().IDX_TASK_TEMPLATE_INSTRUCTIONS_RTF, AValue.RichTextZip);
}

bool TDBC_TaskTemplateRecord::GetIsEmailOnComplete() const
{
    return HasEmailOnComplete() && GetBoolOrFalseByIndex(Templates().IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE);
}

// Silently ignored when the column is absent; the getter then keeps answering false, whatever was
// set.
void TDBC_TaskTemplateRecord::SetIsEmailOnComplete(bool AValue)
{
    if (HasEmailOnComplete())
        SetValueByIndex(Templates().IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE, AValue);
}

QString TDBC_TaskTemplateRecord::GetEmailOnCompleteSubject() const
{
    return HasEmailOnComplete() ? GetStringByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT) : QString();
}

void TDBC_TaskTemplateRecord::SetEmailOnCompleteSubject(const QString &AValue)
{
    if (HasEmailOnComplete())
        SetStringByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT, AValue);
}

TExtRichText TDBC_TaskTemplateRecord::GetEmailOnCompleteBody() const
{
    if (!HasEmailOnComplete())
        return TExtRichText();
    return {GetStringByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY),
        GetValueByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF)};
}

// The guard covers both columns at once, so the plain and the rich body cannot be written
// separately by this method.
void TDBC_TaskTemplateRecord::SetEmailOnCompleteBody(const TExtRichText &AValue)
{
    if (!HasEmailOnComplete())
        return;
    SetStringByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY, AValue.PlainText);
    SetValueByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF, AValue.RichTextZip);
}

// Trimmed on reading too, so a list made up of blanks comes back empty.
QString TDBC_TaskTemplateRecord::GetCreateProjectOnCloseCustomerList() const
{
    return Trim(GetStringByIndex(Templates().IDX_TASK_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE));
}

void TDBC_TaskTemplateRecord::SetCreateProjectOnCloseCustomerList(const QString &AValue)
{
    SetStringByIndex(Templates().IDX_TASK_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE, AValue);
}

// Id 0 is the mark of a row not yet inserted, so such a row has no number to show, and its name is
// left out as well. For id 12 and a name of blanks the trimmed name is empty and the result is
// "Task template #12".
QString TDBC_TaskTemplateRecord::GetTaskTemplateDescription(bool APartOfSentence, bool) const
{
    const qint64 id = GetTaskTemplateID();
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new task template") : QStringLiteral("New task template");
    QString text = (APartOfSentence ? QStringLiteral("task template #") : QStringLiteral("Task template #"))
        + QString::number(id);
    const QString name = Trim(GetTaskTemplateName());
    if (!name.isEmpty())
        text += QStringLiteral(": \"") + name + QLatin1Char('"');
    return text;
}

// Id 0 is answered before the cache is asked, with the same words as the method above. The record
// found stays held until its description is built, because it is declared in the condition of the
// if.
QString TDBC_TaskTemplateRecord::GetTaskTemplateDescription(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, bool APartOfSentence, bool AShowDeleted)
{
    if (ATaskTemplateID == 0)
        return APartOfSentence ? QStringLiteral("new task template") : QStringLiteral("New task template");
    if (IDBC_CacheRecord<TDBC_TaskTemplateRecord> taskTemplate
        = ADBC_Factory->GetDBC<TDBC_TaskTemplates>()->GetRecordIntf(ATaskTemplateID))
        return taskTemplate->GetTaskTemplateDescription(APartOfSentence, AShowDeleted);
    return (APartOfSentence ? QStringLiteral("unknown task template #") : QStringLiteral("Unknown task template #"))
        + QString::number(ATaskTemplateID);
}

// ---- Operations

namespace {

/// Runs AOperation on the cached template while holding it; nothing for id 0 or a template not cached.
void RunOnCachedTaskTemplate(TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID,
    const std::function<void(TDBC_TaskTemplateRecord &ARecord)> &AOperation)
{
    if (ATaskTemplateID == 0)
        return;
    // Kept in a local variable so that the row stays held until AOperation returns. AOperation
    // therefore gets a reference that is valid during the call and must not be stored.
    IDBC_CacheRecord<TDBC_TaskTemplateRecord> cached
        = ADBC_Factory->GetDBC<TDBC_TaskTemplates>()->GetRecordIntf(ATaskTemplateID);
    if (cached)
        AOperation(*cached.operator->());
}

} // namespace

// The id and the description are read from the row at this moment, so the row must already have
// its identity and the name that the audit should show.
std::unique_ptr<TDBC_UserActionRecord> TDBC_TaskTemplateRecord::PrepareUserAction(
    TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeTaskTemplate, GetTaskTemplateID(), ASessionMutex);
    action->ForUserID(GetDefaultTaskOwnerID()).ForObject(GetTaskTemplateDescription(true, false));
    return action;
}

// Post takes over the record, so it must not be used after the move. The session mutex of the
// frame goes into preparing the record, while the broadcaster and the thread go into posting it.
void TDBC_TaskTemplateRecord::PostAction(
    TUserActionType AUserActionType, const QString &AExtraAction, const TWF_WriteFrame &AFrame) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(AUserActionType, AFrame.SessionMutex);
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
}

// Makes two checks and returns the first refusal, the owner check before the failure link check.
// It changes nothing, and the delete and disable operations here do not call it, so the caller has
// to ask before running them.
QString TDBC_TaskTemplateRecord::ValidateTaskTemplateDeleteOrDisable(
    TDBC_Factory *ADBC_Factory, const QString &AActionName, qint64 ATaskTemplateID)
{
    auto &templates = *ADBC_Factory->GetDBC<TDBC_TaskTemplates>();
    bool disabled = false;
    qint64 projectTemplateID = 0;
    {
        // The fields needed later are copied out so that the hold on this row ends with the block,
        // before the controller is asked about other rows.
        IDBC_CacheRecord<TDBC_TaskTemplateRecord> cached = templates.GetRecordIntf(ATaskTemplateID);
        if (!cached)
            return QStringLiteral("Task template ID=%1 not found").arg(ATaskTemplateID);
        disabled = cached->GetIsDisabled();
        projectTemplateID = cached->GetProjectTemplateID();
    }
    const qint64 next = templates.GetUpgradedTaskTemplateID(ATaskTemplateID);
    bool nextTakesPreviousEmployee = false;
    {
        // A missing next template gives no record, which leaves the flag false and lets the first
        // check pass.
        IDBC_CacheRecord<TDBC_TaskTemplateRecord> nextRecord = templates.GetRecordIntf(next);
        nextTakesPreviousEmployee = nextRecord && nextRecord->GetDefaultTaskOwnerType() == totPreviousTaskEmployee;
    }
    // The first step has no previous task whose employee could take it over. With steps 7 and 8,
    // where 8 goes to the employee of the previous task, disabling 7 would make 8 the first step,
    // so it is refused. If 7 is already disabled this check is skipped, and a step that is not the
    // first passes as well.
    if (!disabled && templates.GetFirstTaskTemplateID(projectTemplateID) == ATaskTemplateID
        && nextTakesPreviousEmployee)
        return QStringLiteral("You cannot %1 the task template if it is the first in the project template queue and "
                              "the next task template is assigned to employee who completes the previous task. Please "
                              "assign task \"%2\" to another owner to %1 this task template.")
            .arg(AActionName,
                TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskOrderTaskTemplateName(ADBC_Factory, next));
    QString assigned;
    // Fills assigned with the name of the template that links here. Both texts go into one arg
    // call, so a template name that itself contains "%2" is not expanded.
    if (templates.GetIsAssignedToOnTaskFailure(ATaskTemplateID, assigned))
        return QStringLiteral("This task is assigned to task template \"%1\" by field \"Move to the following task "
                              "upon task failure\". Please remove the link to this task template from \"%1\" to be "
                              "able to %2 it.")
            .arg(assigned, AActionName);
    return QString();
}

// The identity is cleared first, so a copy of an existing template is inserted as a new row and
// does not keep the old id. The audit follows the insert because it reads the id from the row:
// with id 0 its text would be "new task template".
void TDBC_TaskTemplateRecord::CreateNewTaskTemplate(const TWF_WriteFrame &AFrame)
{
    SetIdentityValue(0);
    SetDeletedValue(false);
    NotifyDBC_Insert(AFrame.Broadcaster);
    PostAction(TUserActionType(101), QString(), AFrame);
}

// There is no ResetModified here, unlike in SetEnabled, because it would drop the marks of the
// very columns the caller wants written.
void TDBC_TaskTemplateRecord::UpdateTaskTemplate(const TWF_WriteFrame &AFrame)
{
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(TUserActionType(102), QString(), AFrame);
}

void TDBC_TaskTemplateRecord::SetEnabled(bool AEnabled, const TWF_WriteFrame &AFrame)
{
    // Drops the marks left by earlier setters, so the update carries the two flags set next and
    // not unrelated edits pending on the row.
    ResetModified();
    SetIsDisabled(!AEnabled);
    SetDeletedValue(false);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(TUserActionType(AEnabled ? 104 : 105), QString(), AFrame);
    // Runs after the update, when the row already has its new state. The project template id
    // limits the renumbering to the steps of the same project template.
    FParentDBC->DBC_Factory()->GetDBC<TDBC_TaskTemplates>()->NormalizeTaskTemplateOrders(
        GetProjectTemplateID(), AFrame.Broadcaster, AFrame.AtomicMutex);
}

void TDBC_TaskTemplateRecord::EnableTaskTemplate(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame)
{
    RunOnCachedTaskTemplate(
        ADBC_Factory, ATaskTemplateID, [&](TDBC_TaskTemplateRecord &ARecord) { ARecord.EnableTaskTemplate(AFrame); });
}

void TDBC_TaskTemplateRecord::EnableTaskTemplate(const TWF_WriteFrame &AFrame)
{
    SetEnabled(true, AFrame);
}

void TDBC_TaskTemplateRecord::DisableTaskTemplate(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame)
{
    RunOnCachedTaskTemplate(
        ADBC_Factory, ATaskTemplateID, [&](TDBC_TaskTemplateRecord &ARecord) { ARecord.DisableTaskTemplate(AFrame); });
}

void TDBC_TaskTemplateRecord::DisableTaskTemplate(const TWF_WriteFrame &AFrame)
{
    SetEnabled(false, AFrame);
}

void TDBC_TaskTemplateRecord::DeleteTaskTemplate(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame)
{
    RunOnCachedTaskTemplate(
        ADBC_Factory, ATaskTemplateID, [&](TDBC_TaskTemplateRecord &ARecord) { ARecord.DeleteTaskTemplate(AFrame); });
}

// The order matters: the problem triggers go first, and the audit is posted while the row is still
// in place. A failure in deleting the triggers leaves the template itself untouched and no audit
// posted.
void TDBC_TaskTemplateRecord::DeleteTaskTemplate(const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    TWF_Services::NotesAndProblems().DeleteProblemTriggersByTaskTemplate(factory, GetTaskTemplateID(), AFrame);
    PostAction(TUserActionType(103), QString(), AFrame);
    // Read before the row is deleted, so the renumbering at the end does not depend on what the
    // record holds by then.
    const qint64 projectTemplateID = GetProjectTemplateID();
    // The delete writes only the deleted flag: the disabled flag goes first.
    ResetModified();
    SetIsDisabled(true);
    // Two writes are needed: this one stores the disabled flag and the next one the deleted flag.
    // With the delete alone the row would stay marked as enabled.
    NotifyDBC_Update(AFrame.Broadcaster);
    NotifyDBC_Delete(AFrame.Broadcaster);
    factory->GetDBC<TDBC_TaskTemplates>()->NormalizeTaskTemplateOrders(
        projectTemplateID, AFrame.Broadcaster, AFrame.AtomicMutex);
}

// The check for user 0 comes before the loop, so a refused call has changed no template. Each
// matching row is then written and audited separately, so an exception part way leaves the earlier
// rows already changed.
void TDBC_TaskTemplateRecord::ChangeDefaultTaskOwner(TDBC_Factory *ADBC_Factory, qint64 AOldDefaultTaskOwnerID,
    qint64 ANewDefaultTaskOwnerID, const TWF_WriteFrame &AFrame)
{
    if (ANewDefaultTaskOwnerID == 0)
        throw Exception(QStringLiteral("Cannot set the new default Task owner to nobody."));
    ADBC_Factory->GetDBC<TDBC_TaskTemplates>()->Iterate(true, [&](TDBC_TaskTemplateRecord *ARecord, bool &) {
        // The owner type is tested as well as the id, because an id equal to the old user's can
        // belong to another kind of owner. Changing 5 to 9 touches a totUser row with id 5 and
        // skips a row of another type with id 5. Disabled templates are changed too, and old id 0
        // picks the totUser rows with no owner chosen.
        if (!ARecord->GetDeletedValue() && ARecord->GetDefaultTaskOwnerType() == totUser
            && ARecord->GetDefaultTaskOwnerID() == AOldDefaultTaskOwnerID)
            ARecord->ChangeDefaultTaskOwner(AOldDefaultTaskOwnerID, ANewDefaultTaskOwnerID, AFrame);
    });
}

// Also sets the type to totUser, so when called directly it turns a template with another kind of
// owner into one owned by a user. It does not test for user 0; the class-level form does that.
void TDBC_TaskTemplateRecord::ChangeDefaultTaskOwner(
    qint64 AOldDefaultTaskOwnerID, qint64 ANewDefaultTaskOwnerID, const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetDefaultTaskOwnerID(ANewDefaultTaskOwnerID);
    SetDefaultTaskOwnerType(totUser);
    NotifyDBC_Update(AFrame.Broadcaster);
    IUserActionUsers &users = GetUserActionUsers(*FParentDBC->DBC_Factory());
    // Posted as an ordinary update, 102, with the extra text telling what changed. An old id of 0
    // means there was no owner to name, so the text says "by setting" instead of "by changing".
    PostAction(TUserActionType(102),
        AOldDefaultTaskOwnerID != 0 ? QStringLiteral("by changing the default task owner from %1 to %2")
                                          .arg(users.GetUserDescription(AOldDefaultTaskOwnerID, true, false),
                                              users.GetUserDescription(ANewDefaultTaskOwnerID, true, false))
                                    : QStringLiteral("by setting the default task owner to %1")
                                          .arg(users.GetUserDescription(ANewDefaultTaskOwnerID, true, false)),
        AFrame);
}

} // namespace bcv
