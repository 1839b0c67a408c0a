/*
 * Implements one task row: access to its columns, the texts that describe it, and the writes that
 * create and change it. The static changes take a task id and go through RunOnTask, whose callback
 * calls the member counterpart on the record it is given. The single-purpose member changes clear
 * the modified marks, set columns, write with NotifyDBC_Update and post a user action, then
 * refresh the project and the owner's priority list where that applies. New tasks funnel into
 * CreateTask once the template, instructions and owner rule have been resolved into a
 * TWF_NewTaskValues. The write frame carries the session, broadcaster and thread, and a callback
 * must use the frame it receives.
 */
#include "records/workflow/ClassDBC_TaskRecord.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "records/WorkflowServices.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/RichTextMacros.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskInstructions.h"
#include "records/workflow/ClassDBC_TaskTemplateRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "security/DBC_UserActionRecord.h"

#include <cmath>

namespace bcv {

namespace {

// Given to the helper task that CreateTaskOnCreateProject makes when the project template asks for
// one. It is set as plain text alone, with no rich text beside it.
const QString kHelperTaskInstructions = QStringLiteral(
    "Review the automatically created project to ensure that task owners, instructions, deadlines are correct for "
    "this project instance. ");

// Returns 0 when the frame has no session. Callers pass that on: GetDefaultTaskOwnerID reads a
// closer of 0 as unknown and looks for the last closer in the database instead.
qint64 CurrentUser(const TWF_WriteFrame &AFrame)
{
    return AFrame.SessionMutex ? AFrame.SessionMutex->GetCurrentUserID() : 0;
}

/// The values every task of a project takes from it.
TWF_NewTaskValues ProjectTaskValues(qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
    qint64 AProjectCustomerID, qint64 AProjectOfficeID, TDateTime ADeadline)
{
    // Owner, manager, creator, instructions and priority are left alone here because they differ
    // between project creation, upgrade and jump. The caller has to fill them in before it hands
    // the values to CreateTask.
    TWF_NewTaskValues values;
    values.TaskTemplateID = ATaskTemplateID;
    values.ProjectID = AProjectID;
    values.ProjectTemplateID = AProjectTemplateID;
    values.TaskCustomerID = AProjectCustomerID;
    values.TaskOfficeID = AProjectOfficeID;
    values.TaskDeadline = ADeadline;
    return values;
}

// The tail of a deadline action, empty when the deadline is 0 because a cleared deadline has no
// date to name. The time of day is dropped to match what SetTaskDeadline stores: 45000.75 is
// described as day 45000.
QString DeadlineExtra(TDateTime ADeadline)
{
    return ADeadline == 0 ? QString() : QStringLiteral("to ") + DeadlineToString(std::floor(ADeadline));
}

} // namespace

// ---- Accessors

const TDBC_Tasks &TDBC_TaskRecord::Tasks() const
{
    // The cast is unchecked, so a record of this class must have a TDBC_Tasks as its parent
    // controller. The column indexes used throughout come from that object.
    return *static_cast<const TDBC_Tasks *>(FParentDBC);
}

const TDBC_Tasks &TDBC_TaskRecord::ColumnIndexes() const
{
    return Tasks();
}

using TColumnRecord = TDBC_TaskRecord;
// The column list is run through the definition macro, so the plain column accessors come from one
// list and are not written out one by one.
BCV_TASK_COLUMNS(BCV_COLUMN_ACCESSOR_DEF)

std::unique_ptr<TSQL_Record> TDBC_TaskRecord::GetCopy() const
{
    return std::make_unique<TDBC_TaskRecord>(*this);
}

// The creator column is optional: a negative index means the table does not have it, and the
// manager then stands in for the creator.
qint64 TDBC_TaskRecord::GetTaskCreatorID() const
{
    return Tasks().IDX_TASK_CREATOR >= 0 ? GetIdOrZeroByIndex(Tasks().IDX_TASK_CREATOR) : GetTaskManagerID();
}

// Does nothing when the column is absent. GetTaskCreatorID then goes on answering with the
// manager, so a value set here cannot be relied on to read back.
void TDBC_TaskRecord::SetTaskCreatorID(qint64 AValue)
{
    if (Tasks().IDX_TASK_CREATOR >= 0)
        SetIdOrZeroByIndex(Tasks().IDX_TASK_CREATOR, AValue);
}

TWF_TaskOwnerType TDBC_TaskRecord::GetTaskOwnerType() const
{
    return TWF_TaskOwnerTypeHelper::FromInt(GetIntegerOrZeroByIndex(Tasks().IDX_TaskOwnerType));
}

void TDBC_TaskRecord::SetTaskOwnerType(TWF_TaskOwnerType AValue)
{
    SetIntegerByIndex(Tasks().IDX_TaskOwnerType, TWF_TaskOwnerTypeHelper::ToInt(AValue));
}

TWF_TaskOwner TDBC_TaskRecord::GetTaskOwner() const
{
    return {GetTaskOwnerType(), GetTaskOwnerID()};
}

// Stores the number as it is, so 0 is written as a real 0. Completing and reopening a task both
// set the priority to 0. The column alone does not reorder the owner's other tasks;
// TDBC_TaskRecordTable::ChangeTaskPriority and NormalizeTaskPriorities deal with the list.
void TDBC_TaskRecord::SetTaskPriority(qint64 AValue)
{
    SetValueByIndex(Tasks().IDX_TASK_SEQ, Variant(AValue));
}

TExtRichText TDBC_TaskRecord::GetTaskInstructions() const
{
    return {GetStringByIndex(Tasks().IDX_TASK_INFO), GetValueByIndex(Tasks().IDX_TASK_INFO_RTF)};
}

// Used for descriptions, where the instructions have to fit inside a sentence. The stored text
// keeps its own spacing.
QString TDBC_TaskRecord::GetTaskInstructionsPlainText() const
{
    return CompactWhiteSpace(GetStringByIndex(Tasks().IDX_TASK_INFO));
}

// The plain and rich columns hold the same instructions in two forms and must be written together,
// or descriptions built from the plain text would no longer match the formatted text.
void TDBC_TaskRecord::SetTaskInstructions(const TExtRichText &AValue)
{
    SetStringByIndex(Tasks().IDX_TASK_INFO, AValue.PlainText);
    SetValueByIndex(Tasks().IDX_TASK_INFO_RTF, AValue.RichTextZip);
}

// Deadlines are whole days. Both the getter and the setter floor the value, so a time of day in
// the column or the argument is lost: 45000.75 becomes 45000. Code that compares deadlines, such
// as ReopenTask, depends on this.
TDateTime TDBC_TaskRecord::GetTaskDeadline() const
{
    return std::floor(GetDateTimeOrZeroByIndex(Tasks().IDX_TASK_DUEBY));
}

void TDBC_TaskRecord::SetTaskDeadline(TDateTime AValue)
{
    SetDateTimeOrZeroByIndex(Tasks().IDX_TASK_DUEBY, std::floor(AValue));
}

void TDBC_TaskRecord::SetTaskDuePeriod(double AValue)
{
    SetDoubleOrZeroByIndex(Tasks().IDX_TASK_DUEPERIOD, AValue);
}

// Progress is worked time in days, since EndWork adds differences between two TDateTime values:
// 0.25 is six hours. Zero is written as an integer 0, so a task without work holds a number and
// not Null.
void TDBC_TaskRecord::SetTaskProgress(double AValue)
{
    SetValueByIndex(Tasks().IDX_TASK_PROGRESS, AValue == 0 ? Variant(qint32(0)) : Variant(AValue));
}

// A stored 0 means no timestamp and is returned without conversion, because a shift between time
// zones would turn it into a date that looks real. The other local timestamp accessors keep the
// same rule. Created and updated times are stored in the server's time zone.
TDateTime TDBC_TaskRecord::GetTaskCreatedTimeStampLocal() const
{
    const TDateTime value = GetDateTimeOrZeroByIndex(Tasks().IDX_TASK_CREATED);
    return value == 0 ? 0 : Tasks().DBC_Factory()->ServerTimeManager()->ServerTimeTzToLocalTime(value);
}

void TDBC_TaskRecord::SetTaskCreatedTimeStampLocal(TDateTime AValue)
{
    SetTaskCreatedTimeStampServerTz(
        AValue == 0 ? 0 : Tasks().DBC_Factory()->ServerTimeManager()->LocalTimeToServerTimeTz(AValue));
}

TDateTime TDBC_TaskRecord::GetTaskUpdatedTimeStampLocal() const
{
    const TDateTime value = GetDateTimeOrZeroByIndex(Tasks().IDX_TASK_UPDATED);
    return value == 0 ? 0 : Tasks().DBC_Factory()->ServerTimeManager()->ServerTimeTzToLocalTime(value);
}

void TDBC_TaskRecord::SetTaskUpdatedTimeStampLocal(TDateTime AValue)
{
    SetTaskUpdatedTimeStampServerTz(
        AValue == 0 ? 0 : Tasks().DBC_Factory()->ServerTimeManager()->LocalTimeToServerTimeTz(AValue));
}

void TDBC_TaskRecord::SetTaskCreatedTimeStampServerTz(TDateTime AValue)
{
    SetDateTimeOrZeroByIndex(Tasks().IDX_TASK_CREATED, AValue);
}

void TDBC_TaskRecord::SetTaskUpdatedTimeStampServerTz(TDateTime AValue)
{
    SetDateTimeOrZeroByIndex(Tasks().IDX_TASK_UPDATED, AValue);
}

// Unlike the created and updated times, the completion time is stored in UTC. It therefore needs
// the Utc conversions in both directions; using the Tz ones here would shift it by the server's
// offset.
TDateTime TDBC_TaskRecord::GetTaskCompletedTimeStampLocal() const
{
    const TDateTime value = GetDateTimeOrZeroByIndex(Tasks().IDX_TASK_COMPLETED_TIMESTAMP_UTC);
    return value == 0 ? 0 : Tasks().DBC_Factory()->ServerTimeManager()->ServerTimeUtcToLocalTime(value);
}

void TDBC_TaskRecord::SetTaskCompletedTimeStampLocal(TDateTime AValue)
{
    SetTaskCompletedTimeStampUtc(
        AValue == 0 ? 0 : Tasks().DBC_Factory()->ServerTimeManager()->LocalTimeToServerTimeUtc(AValue));
}

void TDBC_TaskRecord::SetTaskCompletedTimeStampUtc(TDateTime AValue)
{
    SetDateTimeOrZeroByIndex(Tasks().IDX_TASK_COMPLETED_TIMESTAMP_UTC, AValue);
}

void TDBC_TaskRecord::SetTaskInstructionID(qint64 AValue)
{
    SetValueByIndex(Tasks().IDX_TaskInstructionID, Variant(AValue));
}
TWF_TaskTense TDBC_TaskRecord::GetTaskTense() const
{
    return IntToTaskTense(GetIntegerOrZeroByIndex(Tasks().IDX_TaskTense));
}
void TDBC_TaskRecord::SetTaskTense(TWF_TaskTense AValue)
{
    SetIntegerByIndex(Tasks().IDX_TaskTense, TaskTenseToInt(AValue));
}

// Can be true only for an open task with a non-zero identity and a deadline. The placeholder rows
// of SetNonPresentValues have a negative identity but a deadline of 0, so they are never past due.
bool TDBC_TaskRecord::GetTaskIsPastDue() const
{
    const TDateTime deadline = GetTaskDeadline();
    return GetIdentityValue() != 0 && !GetTaskIsCompleted() && deadline != 0 && LocalNow() > deadline;
}

// Records the answer that there are no project users. The flag is set along with the Nulls, so the
// getters take the empty result as loaded and do not query again.
void TDBC_TaskRecord::ClearProjectUserIDs()
{
    for (int index : {Tasks().IDX_ProjectOwnerID, Tasks().IDX_ProjectCreatorID, Tasks().IDX_ProjectManagerID})
        SetValueByIndex(index, Variant::Null());
    SetValueByIndex(Tasks().IDX_HasProjectUserIDs, true);
}

// Fills the three project user columns that the getters below read. A task without a project needs
// no query. The values stay in this record once loaded, so a later change of the project's owner
// or manager does not show up here.
void TDBC_TaskRecord::LoadProjectUserIDs()
{
    const qint64 projectID = GetProjectID();
    if (projectID == 0) {
        ClearProjectUserIDs();
        return;
    }
    try {
        auto *projects = Tasks().DBC_Factory()->GetDBC<TDBC_Projects>();
        std::unique_ptr<TDBC_Record> row = projects->CreateDatabaseRecord();
        auto &project = static_cast<TDBC_ProjectRecord &>(*row);
        project.SetIdentityValue(projectID);
        QStringList columns {QStringLiteral("TICKET_CREATOR"), QStringLiteral("TICKET_OWNER")};
        // The manager column is optional in the projects table, so it is requested only when the
        // controller has found it. Naming an absent column would make the select fail.
        if (projects->IDX_TICKET_MANAGER >= 0)
            columns << QStringLiteral("TICKET_MANAGER");
        // Narrows the select to the few columns wanted, so reading the user ids does not fetch the
        // whole project row.
        project.SetOtherFieldsNonSelectable(columns);
        project.ExecSelect();
        SetIdOrZeroByIndex(Tasks().IDX_ProjectOwnerID, project.GetProjectOwnerID());
        SetIdOrZeroByIndex(Tasks().IDX_ProjectCreatorID, project.GetProjectCreatorID());
        SetIdOrZeroByIndex(Tasks().IDX_ProjectManagerID, project.GetProjectManagerID());
        SetValueByIndex(Tasks().IDX_HasProjectUserIDs, true);
    } catch (...) {
        // A failed load counts as no project users and is remembered as such. The getters then
        // return 0 instead of raising, and the query is not retried on this record.
        ClearProjectUserIDs();
    }
}

// Loads on first use, so the first call on a record can run a query on the calling thread, and the
// method cannot be const. The creator and manager getters share the same flag: whichever is called
// first loads all three ids.
qint64 TDBC_TaskRecord::GetProjectOwnerID()
{
    if (!GetBoolOrFalseByIndex(Tasks().IDX_HasProjectUserIDs))
        LoadProjectUserIDs();
    return GetIdOrZeroByIndex(Tasks().IDX_ProjectOwnerID);
}

qint64 TDBC_TaskRecord::GetProjectCreatorID()
{
    if (!GetBoolOrFalseByIndex(Tasks().IDX_HasProjectUserIDs))
        LoadProjectUserIDs();
    return GetIdOrZeroByIndex(Tasks().IDX_ProjectCreatorID);
}

qint64 TDBC_TaskRecord::GetProjectManagerID()
{
    if (!GetBoolOrFalseByIndex(Tasks().IDX_HasProjectUserIDs))
        LoadProjectUserIDs();
    return GetIdOrZeroByIndex(Tasks().IDX_ProjectManagerID);
}

// Turns this record into a placeholder for a workflow step that has no task yet, so it can be
// handled like a task row. Owner and instructions come from the project's own instruction row if
// one is given, else from the task template's defaults, else they are the project owner and blank
// text.
void TDBC_TaskRecord::SetNonPresentValues(TWF_TaskTense ATaskTense, qint64 ATaskTemplateID, qint64 AProjectID,
    qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectCustomerID, qint64 AProjectOfficeID,
    const TDBC_TaskInstructionsRecord *ATaskInstructionsRecord)
{
    TWF_TaskOwner owner {totUser, AProjectOwnerID};
    TExtRichText instructions;
    qint64 instructionID = 0;
    // The project's own row wins over the template, because it holds what was chosen for this
    // project. The owner is copied as a rule and an id and is not resolved to a user here;
    // GetDefaultTaskOwnerID does that for real tasks.
    if (ATaskInstructionsRecord) {
        owner = ATaskInstructionsRecord->GetTaskOwner();
        instructions = ATaskInstructionsRecord->GetTaskInstructions();
        instructionID = ATaskInstructionsRecord->GetIdentityValue();
    } else if (IDBC_CacheRecord<TDBC_TaskTemplateRecord> taskTemplate
        = Tasks().DBC_Factory()->GetDBC<TDBC_TaskTemplates>()->GetRecordIntf(ATaskTemplateID)) {
        owner = taskTemplate->GetDefaultTaskOwner();
        instructions = taskTemplate->GetDefaultTaskInstructions();
    } else
        instructions.MakeBlank();
    SetTaskInstructionID(instructionID);
    // The negated template id marks the row as not being a stored task and still keeps the rows of
    // different steps apart: template 42 gives identity -42. Code that queries by task id checks
    // for ids above 0.
    SetIdentityValue(-ATaskTemplateID);
    SetTaskTemplateID(ATaskTemplateID);
    SetTaskOwnerID(owner.ValueID);
    SetTaskOwnerType(owner.OwnerType);
    SetTaskManagerID(AProjectOwnerID);
    SetTaskCloserID(0);
    SetProjectID(AProjectID);
    SetProjectTemplateID(AProjectTemplateID);
    SetTaskCustomerID(AProjectCustomerID);
    SetTaskOfficeID(AProjectOfficeID);
    SetTaskIsCompleted(false);
    SetTaskIsActive(false);
    SetTaskPriority(0);
    SetTaskInstructions(instructions);
    SetTaskDeadline(0);
    SetTaskDuePeriod(0);
    SetTaskProgress(0);
    SetTaskCreatedTimeStampServerTz(0);
    SetTaskUpdatedTimeStampServerTz(0);
    SetTaskCompletedTimeStampUtc(0);
    SetTaskTense(ATaskTense);
}

// ---- Texts

QString TDBC_TaskRecord::GetTaskDescription(
    qint64 ATaskID, const QString &ATaskTemplateName, const QString &ATaskInfoPlain, bool APartOfSentence)
{
    // Id 0 stands for a task not stored yet. Its text leaves out the template name and the
    // instructions even when they are passed in.
    if (ATaskID == 0)
        return APartOfSentence ? QStringLiteral("new task") : QStringLiteral("New task");
    const QString head = APartOfSentence ? QStringLiteral("task #%1") : QStringLiteral("Task #%1");
    // Only the instructions are cut to 50 characters; the template name is added afterwards at
    // full length. With id 12, template "Review" and instructions "Check the forms", the result
    // is: Task #12: "Review >> Check the forms".
    QString excerpt = TruncateWithEllipsis(Trim(CompactWhiteSpace(ATaskInfoPlain)), 50);
    if (!ATaskTemplateName.isEmpty())
        excerpt = JoinWithSeparator(ATaskTemplateName, excerpt, QStringLiteral(" >> "));
    if (excerpt.isEmpty())
        return head.arg(ATaskID);
    // The number and the excerpt are substituted in separate strings. Were the excerpt inserted
    // first and arg called again on the result, a %1 typed into the instructions would be replaced
    // by the task number.
    return head.arg(ATaskID) + QStringLiteral(": \"%1\"").arg(excerpt);
}

// Template id 0 belongs to a custom task, which has no template name to look up; the description
// then rests on the instructions alone.
QString TDBC_TaskRecord::GetTaskDescription(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ATaskTemplateID,
    const QString &ATaskInfoPlain, bool APartOfSentence)
{
    const QString name = ATaskTemplateID == 0
        ? QString()
        : ADBC_Factory->GetDBC<TDBC_TaskTemplates>()->GetTaskTemplateName(ATaskTemplateID);
    return GetTaskDescription(ATaskID, name, ATaskInfoPlain, APartOfSentence);
}

QString TDBC_TaskRecord::GetTaskDescription(bool APartOfSentence, bool ADeleted) const
{
    Q_UNUSED(ADeleted);
    return GetTaskDescription(Tasks().DBC_Factory(), GetIdentityValue(), GetTaskTemplateID(),
        GetTaskInstructionsPlainText(), APartOfSentence);
}

// Describes a task known only by its id. The row is read from the database for ids above 0; for
// other ids the template and instructions stay empty and no query is made.
QString TDBC_TaskRecord::GetTaskDescription(
    TDBC_Factory *ADBC_Factory, qint64 ATaskID, bool APartOfSentence, bool AShowDeleted)
{
    Q_UNUSED(AShowDeleted);
    qint64 templateID = 0, projectID = 0, projectTemplateID = 0;
    QString info;
    if (ATaskID > 0) {
        TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
        ADBC_Factory->GetDBC<TDBC_Tasks>()->DB_GetTaskInfo(
            *query, ATaskID, templateID, projectID, projectTemplateID, info);
    }
    return GetTaskDescription(ADBC_Factory, ATaskID, templateID, info, APartOfSentence);
}

// Builds the longer text by adding the project to the task's description. Without a project the
// task text is returned unchanged, so no dangling " for " appears. APartOfSentence affects just
// the opening words.
QString TDBC_TaskRecord::GetTaskProjectDescription(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ATaskTemplateID,
    qint64 AProjectID, qint64 AProjectTemplateID, const QString &ATaskInfoPlain, bool APartOfSentence)
{
    const QString task = GetTaskDescription(ADBC_Factory, ATaskID, ATaskTemplateID, ATaskInfoPlain, APartOfSentence);
    if (AProjectID == 0)
        return task;
    return JoinWithSeparator(task,
        TDBC_ProjectRecord::GetProjectDescription(ADBC_Factory, AProjectID, AProjectTemplateID, true, true),
        QStringLiteral(" for "));
}

QString TDBC_TaskRecord::GetTaskProjectDescription(TDBC_Factory *ADBC_Factory, qint64 ATaskID, bool APartOfSentence)
{
    qint64 templateID = 0, projectID = 0, projectTemplateID = 0;
    QString info;
    if (ATaskID > 0) {
        TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
        ADBC_Factory->GetDBC<TDBC_Tasks>()->DB_GetTaskInfo(
            *query, ATaskID, templateID, projectID, projectTemplateID, info);
    }
    return GetTaskProjectDescription(
        ADBC_Factory, ATaskID, templateID, projectID, projectTemplateID, info, APartOfSentence);
}

// Adds the customer as the last link of the chain: task, then project, then customer, joined by "
// for ". A project or customer id of 0 drops its link and leaves the others in place.
QString TDBC_TaskRecord::GetTaskProjectDescriptionForCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID,
    qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID, const QString &ATaskInfoPlain,
    bool APartOfSentence)
{
    const QString task = GetTaskProjectDescription(
        ADBC_Factory, ATaskID, ATaskTemplateID, AProjectID, AProjectTemplateID, ATaskInfoPlain, APartOfSentence);
    if (ACustomerID == 0)
        return task;
    return JoinWithSeparator(
        task, TDBC_Customers::GetCustomerDescription(ADBC_Factory, ACustomerID, true, false), QStringLiteral(" for "));
}

// For callers that know the ids but not the instructions: the text is read with the caller's
// query, and the overload above does the rest.
QString TDBC_TaskRecord::GetTaskProjectDescriptionForCustomer(TDBC_Factory *ADBC_Factory, TSQL_Query &AQuery,
    qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
    bool APartOfSentence)
{
    return GetTaskProjectDescriptionForCustomer(ADBC_Factory, ACustomerID, ATaskID, ATaskTemplateID, AProjectID,
        AProjectTemplateID, ADBC_Factory->GetDBC<TDBC_Tasks>()->DB_GetTaskInfo(AQuery, ATaskID), APartOfSentence);
}

// Gives the sentence that explains to a user why the action concerns them, or an empty string when
// there is no reason. The first matching role wins, and roles on the task come before roles on the
// project, so a user who both owns the task and manages its project is told they own the task.
QString TDBC_TaskRecord::GetUserEmailNotificationReason(
    TUserActionType AUserActionType, TUserActionEntityType AEntityType, qint64 AUserID)
{
    const int code = int(AUserActionType);
    // A completed task normally yields no reason. Code 107 has to be exempt because CompleteTask
    // marks the record completed before it posts that action; without the exception nobody would
    // get a reason for a completion.
    if (AUserID == 0 || AEntityType != taeTask || (GetTaskIsCompleted() && code != 107 && code != 306))
        return QString();
    static const QList<int> kCodes {107, 303, 304, 306, 309, 311, 321, 323, 324};
    if (!kCodes.contains(code))
        return QString();
    QString reason;
    if (AUserID == GetTaskOwnerID())
        reason = QStringLiteral("You are the owner of this task");
    else if (AUserID == GetTaskManagerID())
        reason = QStringLiteral("You are the manager of this task");
    else if (AUserID == GetTaskCreatorID())
        reason = QStringLiteral("You are the creator of this task");
    else if (GetProjectID() != 0) {
        // Reached only after the task's own roles have failed to match. This matters for cost,
        // because the first of these getters may have to load the project's users from the
        // database.
        if (AUserID == GetProjectOwnerID())
            reason = QStringLiteral("You are the owner of the project containing this task");
        else if (AUserID == GetProjectCreatorID())
            reason = QStringLiteral("You are the creator of the project containing this task");
        else if (AUserID == GetProjectManagerID())
            reason = QStringLiteral("You are the manager of the project containing this task");
    } else {
        // The administrator and manager privilege counts only for tasks outside a project. Within
        // a project, a user without a role on the task or project gets no reason from these
        // checks, whatever their privileges.
        if (UserIsAdministratorOrManager(Tasks().DBC_Factory(), AUserID))
            reason = QStringLiteral("You have administrator and/or manager privileges");
    }
    if (reason.isEmpty() && code == 306 && AUserID == GetTaskCloserID())
        reason = QStringLiteral("You are the person who closed this task");
    return reason;
}

// Fills in what the task's actions have in common from the record's present values. A caller must
// therefore set the columns first and prepare the action afterwards, or the action would carry the
// old owner, office or instructions.
std::unique_ptr<TDBC_UserActionRecord> TDBC_TaskRecord::PrepareUserAction(
    TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const
{
    TDBC_Factory *factory = Tasks().DBC_Factory();
    const qint64 id = GetIdentityValue();
    const QString description
        = GetTaskDescription(factory, id, GetTaskTemplateID(), GetTaskInstructionsPlainText(), true);
    // The reason getter works on its own copy, because the action is handed on and may outlive
    // this record. The shared pointer in the lambda keeps that copy alive, and later changes to
    // this record do not reach it. The copy is also mutable, which the reason method needs since
    // it may load the project's users.
    std::shared_ptr<TSQL_Record> holder(GetCopy());
    auto *task = static_cast<TDBC_TaskRecord *>(holder.get());
    std::unique_ptr<TDBC_UserActionRecord> action
        = TDBC_UserActionRecord::Prepare(factory, AUserActionType, taeTask, id, ASessionMutex,
            TUserEmailNotificationReasonGetter(
                [holder, task](TUserActionType AType, TUserActionEntityType AKind, qint64 AUserID) {
                    return task->GetUserEmailNotificationReason(AType, AKind, AUserID);
                }));
    action->ForTaskTemplateID(GetTaskTemplateID())
        .ForProjectID(GetProjectID())
        .ForProjectTemplateID(GetProjectTemplateID())
        .ForCustomerID(GetTaskCustomerID())
        .ForUserID(GetTaskOwnerID())
        .ForOfficeID(GetTaskOfficeID())
        .ForTaskInfo(GetTaskInstructions())
        .ForObject(description);
    return action;
}

// Prepares, completes and posts one action. AFill runs after the common fields are set, so it can
// add details such as the assignee. It is called before this method returns, which is why callers
// can let it capture by reference. The action is moved into Post and must not be touched after
// that.
void TDBC_TaskRecord::PostAction(TUserActionType AUserActionType, const QString &AExtraAction,
    const TWF_WriteFrame &AFrame, const std::function<void(TDBC_UserActionRecord &AAction)> &AFill) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(AUserActionType, AFrame.SessionMutex);
    if (AFill)
        AFill(*action);
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
}

// The shared route of the static changes. The operation may run later and on another thread, so
// the lambdas passed in capture their arguments by value; a captured reference could outlive the
// caller's variable. The operation receives the record and the frame to use, and must not fall
// back on the caller's frame.
void TDBC_TaskRecord::RunOnTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame,
    const QString &AWhat, std::function<void(TDBC_TaskRecord &ATask, const TWF_WriteFrame &AFrame)> AOperation)
{
    RunRecordWrite(ADBC_Factory->GetDBC<TDBC_Tasks>(), ATaskID, AFrame, AWhat,
        [AOperation = std::move(AOperation)](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            AOperation(static_cast<TDBC_TaskRecord &>(ARecord), AWorkerFrame);
        });
}

// ---- Creation

qint64 TDBC_TaskRecord::CreateTask(TDBC_Factory *ADBC_Factory, const TWF_NewTaskValues &AValues,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame)
{
    // Each new task made here goes through this method. Its steps depend on their order: the
    // insert supplies the id, and the action, the priority change and the problem triggers after
    // it all need that id.
    std::unique_ptr<TDBC_Record> row = ADBC_Factory->GetDBC<TDBC_Tasks>()->CreateDatabaseRecord();
    auto &task = static_cast<TDBC_TaskRecord &>(*row);
    // Taken once, so the created and updated times of a new task are equal. Two separate readings
    // could differ slightly and make the task look changed since its creation.
    const TDateTime now = LocalNow();
    task.SetTaskTemplateID(AValues.TaskTemplateID);
    task.SetTaskOwnerID(AValues.TaskOwnerID);
    task.SetTaskManagerID(AValues.TaskManagerID);
    task.SetTaskCreatorID(AValues.TaskCreatorID);
    task.SetTaskCloserID(0);
    task.SetProjectID(AValues.ProjectID);
    task.SetProjectTemplateID(AValues.ProjectTemplateID);
    task.SetTaskCustomerID(AValues.TaskCustomerID);
    task.SetTaskOfficeID(AValues.TaskOfficeID);
    task.SetTaskIsCompleted(false);
    task.SetTaskIsActive(false);
    task.SetTaskPriority(AValues.TaskPriority);
    task.SetTaskInstructions(AValues.TaskInstructions);
    task.SetTaskDuePeriod(AValues.DuePeriod);
    task.SetTaskDeadline(AValues.TaskDeadline);
    task.SetTaskProgress(0);
    task.SetTaskCreatedTimeStampLocal(now);
    task.SetTaskUpdatedTimeStampLocal(now);
    task.SetTaskCompletedTimeStampLocal(0);
    // Identity 0 marks the row as new; the real id can be read from the record only after the
    // insert below.
    task.SetIdentityValue(0);
    task.NotifyDBC_Insert(AFrame.Broadcaster);
    const qint64 id = task.GetTaskID();
    const TDateTime deadline = task.GetTaskDeadline();
    // The deadline text comes from the record and not from the argument, so it shows the whole day
    // that was stored. The owner assignment mode is passed along to tell how the assignee was
    // chosen.
    task.PostAction(TUserActionType(309),
        deadline == 0 ? QStringLiteral("without deadline") : QStringLiteral("due by ") + DeadlineToString(deadline),
        AFrame,
        [&](TDBC_UserActionRecord &AAction) { AAction.ForAssignee(AValues.TaskOwnerID, AOwnerAssignmentMode); });
    if (AUpdateProjectTimestamp)
        TDBC_ProjectRecord::UpdateProjectTimestamp(ADBC_Factory, AValues.ProjectID, AFrame);
    // Done after the insert because it needs the task's id. The row already holds the wanted
    // priority; this call gives the task its place in the owner's list.
    TDBC_TaskRecordTable::ChangeTaskPriority(ADBC_Factory, AValues.TaskOwnerID, id, AValues.TaskPriority, AFrame);
    TWF_Services::NotesAndProblems().RunProblemTriggersOnTask(ADBC_Factory, id, AValues.TaskTemplateID,
        AValues.ProjectID, AValues.TaskCustomerID, AValues.TaskOwnerID, AFrame);
    return id;
}

void TDBC_TaskRecord::CreateCustomTask(TDBC_Factory *ADBC_Factory, const TWF_NewTaskValues &AValues,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, std::unique_ptr<TDBC_DocumentRecordList> AFileAttachments,
    qint64 AEmailID, const TWF_WriteFrame &AFrame, std::unique_ptr<TDBC_NoteRecordTable> ANotes)
{
    // A lambda that holds a unique_ptr cannot be copied, as std::function requires, so each list
    // sits in a shared holder. The work moves the list out of the holder, which leaves it empty:
    // the lambda is meant to run once.
    auto files = std::make_shared<std::unique_ptr<TDBC_DocumentRecordList>>(std::move(AFileAttachments));
    auto notes = std::make_shared<std::unique_ptr<TDBC_NoteRecordTable>>(std::move(ANotes));
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame, QStringLiteral("Creating a task"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            TWF_NewTaskValues values = AValues;
            // A custom task has no template, whatever the caller put in the values. The project is
            // still honoured, and its timestamp is refreshed only when there is one.
            values.TaskTemplateID = 0;
            const qint64 id
                = CreateTask(ADBC_Factory, values, AOwnerAssignmentMode, values.ProjectID != 0, AWorkerFrame);
            // The email link, files and notes all refer to the task by id, so they can be stored
            // only once CreateTask has returned. If creating the task raises, none of them is
            // written.
            if (AEmailID != 0)
                TWF_Services::EmailLinks().SetEmailTaskID(ADBC_Factory, AEmailID, id, AWorkerFrame);
            if (*files)
                TDBC_DocumentRecordList::PostFiles(std::move(*files), CurrentUser(AWorkerFrame), values.TaskCustomerID,
                    id, 0, values.ProjectID, values.ProjectTemplateID, 0, 0, 0, AWorkerFrame.SessionMutex,
                    AWorkerFrame.Broadcaster, AWorkerFrame.Thread);
            if (*notes)
                TDBC_NoteRecordTable::PostDeferredNotesForTask(std::move(*notes), values.TaskCustomerID, id, 0,
                    values.ProjectID, values.ProjectTemplateID, AWorkerFrame.SessionMutex, AWorkerFrame.Broadcaster,
                    AWorkerFrame.Thread);
        });
}

// Creates the opening task of a new project on the calling thread and returns its id, or 0 when no
// task was made. A template that wants a helper task gets that one instead of its first step, so
// the two are never both created here.
qint64 TDBC_TaskRecord::CreateTaskOnCreateProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectCustomerID, qint64 AProjectOfficeID,
    TDateTime AProjectDeadline, const TWF_WriteFrame &AFrame)
{
    auto *projectTemplates = ADBC_Factory->GetDBC<TDBC_ProjectTemplates>();
    auto *taskTemplates = ADBC_Factory->GetDBC<TDBC_TaskTemplates>();
    TWF_NewTaskValues values
        = ProjectTaskValues(0, AProjectID, AProjectTemplateID, AProjectCustomerID, AProjectOfficeID, AProjectDeadline);
    // This mode stays in force for the helper task. For a task from a template,
    // GetInstructionsAndTaskOwnerID passes it on to be replaced by where the owner was found.
    TWF_OwnerAssignmentMode mode = oamFromCurrentProject;
    if (projectTemplates->GetAutoCreateHelperTask(AProjectTemplateID)) {
        values.TaskOwnerID = AProjectOwnerID;
        values.TaskInstructions.PlainText = kHelperTaskInstructions;
    } else {
        // A template without steps, or one that does not start its first step by itself, is a
        // normal case and ends quietly. It is kept apart from the case below, where steps exist
        // but none is marked as the first.
        if (taskTemplates->GetTaskTemplateCountForProjectTemplateID(AProjectTemplateID) == 0
            || !projectTemplates->GetAutoCreateFirstTask(AProjectTemplateID))
            return 0;
        values.TaskTemplateID = taskTemplates->GetFirstTaskTemplateID(AProjectTemplateID);
        // No first step is defined although one should be started, so a failed action is posted
        // for the project and no task is created. The action carries task id 0, and the project
        // owner is the only user given a notification reason.
        if (values.TaskTemplateID == 0) {
            std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(ADBC_Factory,
                TUserActionType(321), taeTask, 0, AFrame.SessionMutex,
                TDBC_UserActionRecord::TUserEmailNotificationReasonGetterShort([AProjectOwnerID](qint64 AUserID) {
                    return AUserID == AProjectOwnerID ? QStringLiteral("You are the owner of the project") : QString();
                }));
            action
                ->ForObject(QStringLiteral("the first task in ")
                    + TDBC_ProjectRecord::GetProjectDescription(
                        ADBC_Factory, AProjectID, AProjectTemplateID, true, false))
                .ForProjectID(AProjectID)
                .ForProjectTemplateID(AProjectTemplateID)
                .ForCustomerID(AProjectCustomerID)
                .ForOfficeID(AProjectOfficeID)
                .ForUserID(AProjectOwnerID)
                .SetErrorIndicator(QStringLiteral("the first task template is not defined in ")
                    + TDBC_ProjectTemplateRecord::GetProjectTemplateDescription(
                        ADBC_Factory, AProjectTemplateID, true, false));
            TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
            return 0;
        }
        GetInstructionsAndTaskOwnerID(ADBC_Factory, AProjectID, values.TaskTemplateID, CurrentUser(AFrame),
            AProjectOwnerID, AProjectCustomerID, values.TaskInstructions, values.TaskOwnerID, mode);
    }
    // At project creation the project owner is both manager and creator. The project's timestamp
    // is not refreshed, unlike in the upgrade and jump paths, which pass true.
    values.TaskManagerID = values.TaskCreatorID = AProjectOwnerID;
    return CreateTask(ADBC_Factory, values, mode, false, AFrame);
}

void TDBC_TaskRecord::CreateTaskOnProjectUpgradeOrDowngrade(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectCustomerID, qint64 AProjectOfficeID,
    TDateTime AProjectDeadline, qint64 ANewTaskTemplateID, const TStdUniqueIdList &ACompletedTaskIDs,
    const TWF_WriteFrame &AFrame)
{
    // The caller's list is passed by reference and may be gone by the time the work runs, so it is
    // copied. The shared pointer lets the lambda itself be copied.
    std::shared_ptr<TStdUniqueIdList> completed(ACompletedTaskIDs.GetCopy());
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame, QStringLiteral("Creating the next task"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            // Keeps a project from getting a second open task for the same step. The ids of the
            // completed tasks are handed to the check, and when it finds an open task the attempt
            // is recorded as an action and nothing is created.
            if (ADBC_Factory->GetDBC<TDBC_Projects>()->DB_IsTaskTemplateOpenForProjectID(
                    AProjectID, ANewTaskTemplateID, completed.get())) {
                std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(ADBC_Factory,
                    TUserActionType(321), taeTask, 0, AWorkerFrame.SessionMutex,
                    TDBC_UserActionRecord::TUserEmailNotificationReasonGetterShort([AProjectOwnerID](qint64 AUserID) {
                        return AUserID == AProjectOwnerID ? QStringLiteral("You are the owner of the project")
                                                          : QString();
                    }));
                action
                    ->ForObject(QStringLiteral("a new task off the ")
                        + TDBC_TaskTemplateRecord::GetTaskTemplateDescription(
                            ADBC_Factory, ANewTaskTemplateID, true, true))
                    .ExtraAction(
                        QStringLiteral("because a task based on this template is already open for this project"))
                    .ForProjectID(AProjectID)
                    .ForProjectTemplateID(AProjectTemplateID)
                    .ForTaskTemplateID(ANewTaskTemplateID)
                    .ForCustomerID(AProjectCustomerID)
                    .ForOfficeID(AProjectOfficeID)
                    .ForUserID(AProjectOwnerID);
                TDBC_UserActionRecord::Post(std::move(action), AWorkerFrame.Broadcaster, AWorkerFrame.Thread);
                return;
            }
            TWF_NewTaskValues values = ProjectTaskValues(ANewTaskTemplateID, AProjectID, AProjectTemplateID,
                AProjectCustomerID, AProjectOfficeID, AProjectDeadline);
            TWF_OwnerAssignmentMode mode = oamFromProjectTemplate;
            GetInstructionsAndTaskOwnerID(ADBC_Factory, AProjectID, ANewTaskTemplateID, CurrentUser(AWorkerFrame),
                AProjectOwnerID, AProjectCustomerID, values.TaskInstructions, values.TaskOwnerID, mode);
            // The project owner manages the new task, but its creator is the user whose upgrade or
            // downgrade started it. At project creation both roles go to the project owner, and on
            // a jump both go to the acting user.
            values.TaskManagerID = AProjectOwnerID;
            values.TaskCreatorID = CurrentUser(AWorkerFrame);
            CreateTask(ADBC_Factory, values, mode, true, AWorkerFrame);
        });
}

void TDBC_TaskRecord::CreateTaskOnProjectJump(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectTemplateID,
    qint64 AProjectOwnerID, qint64 AProjectCustomerID, qint64 AProjectOfficeID, qint64 ANewTaskTemplateID,
    const TWF_TaskOwner &ANewTaskOwner, qint64 ANewTaskPriority, TDateTime ANewTaskDeadline,
    const TExtRichText &ANewTaskInfo, const TWF_WriteFrame &AFrame)
{
    ForkOrRunWrite(ADBC_Factory->GetDBC<TDBC_Tasks>()->ThreadPool(), AFrame, QStringLiteral("Jumping to another task"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            const qint64 user = CurrentUser(AWorkerFrame);
            TWF_NewTaskValues values = ProjectTaskValues(ANewTaskTemplateID, AProjectID, AProjectTemplateID,
                AProjectCustomerID, AProjectOfficeID, ANewTaskDeadline);
            // The owner arrives as a rule and has to be resolved to a user. The acting user is
            // passed as the closer of the previous task, so a rule that names the previous task's
            // employee picks whoever made the jump. No query is passed, so one is created only if
            // the rule needs it.
            values.TaskOwnerID = GetDefaultTaskOwnerID(
                ADBC_Factory, nullptr, ANewTaskOwner, user, AProjectID, AProjectOwnerID, AProjectCustomerID);
            values.TaskManagerID = values.TaskCreatorID = user;
            values.TaskPriority = ANewTaskPriority;
            values.TaskInstructions = ANewTaskInfo;
            // A directly named user is reported as the previous task owner mode and any other rule
            // as coming from the task template. The mode describes the choice in the action; the
            // owner itself is already settled.
            CreateTask(ADBC_Factory, values,
                ANewTaskOwner.OwnerType == totUser ? oamPreviousTaskOwner : oamFromTaskTemplate, true, AWorkerFrame);
        });
}

// Finds the instructions and owner rule for a step, then turns the rule into a user id, using one
// query for both. The project's own row is preferred to the template's defaults, and the mode
// tells which was used. The current user is passed as the closer of the previous task, because
// creating the next step follows from that user's action.
void TDBC_TaskRecord::GetInstructionsAndTaskOwnerID(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
    qint64 ATaskTemplateID, qint64 ACurrentUserID, qint64 AProjectOwnerID, qint64 ACustomerID,
    TExtRichText &AInstructions, qint64 &ATaskOwnerID, TWF_OwnerAssignmentMode &AOwnerAssignmentMode)
{
    TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
    TWF_TaskOwner owner;
    ADBC_Factory->GetDBC<TDBC_TaskInstructions>()->DB_GetTaskInstructions(
        *query, AProjectID, ATaskTemplateID, AInstructions, owner, AOwnerAssignmentMode);
    ATaskOwnerID = GetDefaultTaskOwnerID(
        ADBC_Factory, query.get(), owner, ACurrentUserID, AProjectID, AProjectOwnerID, ACustomerID);
}

// Turns an owner rule into a user id. Each branch may end with 0 for nobody found, and the last
// line then falls back to the project owner. The result is therefore 0 only when the project owner
// is 0 as well.
qint64 TDBC_TaskRecord::GetDefaultTaskOwnerID(TDBC_Factory *ADBC_Factory, TSQL_Query *AQuery,
    const TWF_TaskOwner &ATaskOwner, qint64 ATaskCloserID, qint64 AProjectID, qint64 AProjectOwnerID,
    qint64 ACustomerID)
{
    qint64 owner = AProjectOwnerID;
    switch (ATaskOwner.OwnerType) {
    case totUser:
        owner = ATaskOwner.ValueID;
        break;
    case totProjectOwner:
        break;
    case totPreviousTaskEmployee:
        // A known closer is used directly. The CopyWorkflow methods pass 0, since no task has just
        // been closed there, and so take the database route.
        if (ATaskCloserID != 0)
            owner = ATaskCloserID;
        else {
            TSQL_QueryPtr own;
            if (!AQuery) {
                own = ADBC_Factory->CreateQuery();
                AQuery = own.get();
            }
            // Takes the closer of the completed task with the highest id in the project. Tasks
            // without a template are left out, so a custom task closed in between does not change
            // who inherits the next step. A Null closer becomes 0 and leads to the project owner.
            const Variant closer = ADBC_Factory->sqlGetValue(*AQuery,
                QStringLiteral("SELECT TOP 1 [TASK_CLOSER] FROM [TT_TASKS] WHERE   ([TICKET_ID]=%1) AND   "
                               "([TASK_COMPLETED]<>0) AND   (NOT ([TASK_TYPE_ID] IS NULL)) AND   ([TASK_TYPE_ID] <> 0) "
                               "ORDER BY TASK_ID DESC")
                    .arg(AProjectID));
            owner = closer.IsNull() ? 0 : closer.ToInt64();
        }
        break;
    case totClientRepresentative:
    case totRelationshipSuperior: {
        // Both rules start from the client's representative. With representative 7 and a single
        // superior 12, the representative rule gives 7 and the superior rule 12; if no unique
        // superior is found, both give 7. Without a customer or representative the result is 0 and
        // the project owner takes over.
        owner = ACustomerID == 0 ? 0 : ADBC_Factory->GetDBC<TDBC_Customers>()->GetCustomerRepresentativeID(ACustomerID);
        if (ATaskOwner.OwnerType == totRelationshipSuperior && owner != 0) {
            // The superior on the only link of the type above the representative; else the representative.
            const qint64 superior = ADBC_Factory->GetDBC<TDBC_OrgLinkUsers>()->FindUniqueEntity1_ID(
                ATaskOwner.ValueID, owner, QDateToDateTime(QDate::currentDate()));
            if (superior != 0)
                owner = superior;
        }
        break;
    }
    case totRelationshipUser:
        // The user on the only link of the type to the client; none (the project owner) otherwise.
        owner = ACustomerID == 0 ? 0
                                 : ADBC_Factory->GetDBC<TDBC_OrgLinkClientUser>()->FindUniqueEntity2_ID(
                                     ATaskOwner.ValueID, ACustomerID, QDateToDateTime(QDate::currentDate()));
        break;
    }
    return owner == 0 ? AProjectOwnerID : owner;
}

// ---- Changes

void TDBC_TaskRecord::ChangeTaskDeadline(TDBC_Factory *ADBC_Factory, qint64 ATaskID, TDateTime ADeadline,
    const QString &AExplanation, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame)
{
    // The arguments are captured by value, so the change does not depend on the caller's variables
    // still existing when it runs. The record overload does the actual work.
    RunOnTask(ADBC_Factory, ATaskID, AFrame, QStringLiteral("Changing the task deadline"),
        [=](TDBC_TaskRecord &ATask, const TWF_WriteFrame &AWorkerFrame) {
            ATask.ChangeTaskDeadline(ADeadline, AExplanation, AUpdateProjectTimestamp, AWorkerFrame);
        });
}

void TDBC_TaskRecord::ChangeTaskDeadline(
    TDateTime ADeadline, const QString &AExplanation, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame)
{
    // Clears earlier marks, so that the columns set from here on are the ones marked as modified
    // for the update. Calling it after a setter would lose that change; the other single-purpose
    // changes begin the same way for this reason.
    ResetModified();
    SetTaskDeadline(ADeadline);
    NotifyDBC_Update(AFrame.Broadcaster);
    // Clearing and setting a deadline are separate actions: 303 for a deadline of 0, which carries
    // no date, and 304 for a date. An explanation is added to either.
    PostAction(TUserActionType(ADeadline == 0 ? 303 : 304),
        BuildExtraActionText(DeadlineExtra(ADeadline), AExplanation, QStringLiteral(" ")), AFrame);
    if (AUpdateProjectTimestamp)
        TDBC_ProjectRecord::UpdateProjectTimestamp(Tasks().DBC_Factory(), GetProjectID(), AFrame);
}

void TDBC_TaskRecord::ChangeTaskInstructions(TDBC_Factory *ADBC_Factory, qint64 ATaskID,
    const TExtRichText &ATaskInstructions, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame)
{
    RunOnTask(ADBC_Factory, ATaskID, AFrame, QStringLiteral("Changing the task instructions"),
        [=](TDBC_TaskRecord &ATask, const TWF_WriteFrame &AWorkerFrame) {
            ATask.ChangeTaskInstructions(ATaskInstructions, AUpdateProjectTimestamp, AWorkerFrame);
        });
}

void TDBC_TaskRecord::ChangeTaskInstructions(
    const TExtRichText &ATaskInstructions, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetTaskInstructions(ATaskInstructions);
    // The updated time moves with the instructions. EndWork reads the same column as the start of
    // the current stretch of work, so changing the instructions of an active task also moves that
    // start.
    SetTaskUpdatedTimeStampLocal(LocalNow());
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(TUserActionType(305), QString(), AFrame);
    if (AUpdateProjectTimestamp)
        TDBC_ProjectRecord::UpdateProjectTimestamp(Tasks().DBC_Factory(), GetProjectID(), AFrame);
}

void TDBC_TaskRecord::ReopenTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame)
{
    RunOnTask(ADBC_Factory, ATaskID, AFrame, QStringLiteral("Reopening a task"),
        [](TDBC_TaskRecord &ATask, const TWF_WriteFrame &AWorkerFrame) { ATask.ReopenTask(AWorkerFrame); });
}

// Puts a completed task back among the open ones: not active, without closer, completion time or
// priority, and still with its former owner. The owner's list is adjusted at the end, after the
// row has been stored as open again.
void TDBC_TaskRecord::ReopenTask(const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = Tasks().DBC_Factory();
    ResetModified();
    SetTaskIsActive(false);
    SetTaskIsCompleted(false);
    SetTaskCloserID(0);
    SetTaskPriority(0);
    SetTaskUpdatedTimeStampLocal(LocalNow());
    SetTaskCompletedTimeStampLocal(0);
    const qint64 projectID = GetProjectID();
    const TDateTime deadline = GetTaskDeadline();
    // A reopened task may not be due after its project. With a task deadline of 45010 and a
    // project deadline of 45005, the task is moved to 45005. An earlier task deadline stays, and a
    // missing deadline on either side changes nothing.
    if (projectID != 0 && deadline != 0) {
        const TDateTime projectDeadline
            = std::floor(factory->GetDBC<TDBC_Projects>()->DB_GetProjectDeadline(projectID));
        if (projectDeadline != 0 && projectDeadline < deadline)
            SetTaskDeadline(projectDeadline);
    }
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(TUserActionType(306), QString(), AFrame,
        [&](TDBC_UserActionRecord &AAction) { AAction.ForAssignee(GetTaskOwnerID(), oamPreviousTaskOwner); });
    TDBC_ProjectRecord::UpdateProjectTimestamp(factory, projectID, AFrame);
    TDBC_TaskRecordTable::ChangeTaskPriority(factory, GetTaskOwnerID(), GetTaskID(), 0, AFrame);
}

void TDBC_TaskRecord::CompleteTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID,
    TWF_ProjectUpgradeMode AProjectUpgradeMode, const QString &AExplanation, bool ANormalizeOwnersTasks,
    bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    RunOnTask(ADBC_Factory, ATaskID, AFrame, QStringLiteral("Completing a task"),
        [=](TDBC_TaskRecord &ATask, const TWF_WriteFrame &AWorkerFrame) {
            ATask.CompleteTask(
                AProjectUpgradeMode, AExplanation, ANormalizeOwnersTasks, AUpdateProjectTimeStamp, AWorkerFrame);
        });
}

void TDBC_TaskRecord::CompleteTask(TWF_ProjectUpgradeMode AProjectUpgradeMode, const QString &AExplanation,
    bool ANormalizeOwnersTasks, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    struct TModeAction {
        int Code;
        const char *Phrase;
    };
    // Indexed by the numeric value of TWF_ProjectUpgradeMode, so the rows must stay in the order
    // of that enum. A new mode needs its row at the matching position, or the lookup reads the
    // wrong action or runs past the end.
    static const TModeAction kActions[] = {
        {107, "as part of the project upgrade"}, // upmUpgrade
        {325, "as part of the project downgrade"}, // upmDowngrade
        {326, ""}, // upmJumpToAnotherTask
        {107, "as part of the project completion"}, // upmComplete
        {107, "as part of the project deletion"}, // upmDelete
    };
    TDBC_Factory *factory = Tasks().DBC_Factory();
    const qint64 id = GetTaskID();
    // The task's open problems are settled first, while its row still counts as open. If this
    // raises, the task is left uncompleted.
    TWF_Services::NotesAndProblems().SolveProblemsByTask(factory, id, AFrame);
    // One reading serves both timestamps, so the updated and completed times describe the same
    // moment although they are stored in different zones.
    const TDateTime now = LocalNow();
    ResetModified();
    SetTaskUpdatedTimeStampLocal(now);
    SetTaskCompletedTimeStampLocal(now);
    // The closer is kept because a later step may be assigned to the employee of the previous
    // task; GetDefaultTaskOwnerID reads this column. Without a session it is 0, and that rule then
    // ends at the project owner.
    SetTaskCloserID(CurrentUser(AFrame));
    SetTaskIsActive(false);
    SetTaskIsCompleted(true);
    SetTaskPriority(0);
    NotifyDBC_Update(AFrame.Broadcaster);
    const TModeAction &action = kActions[AProjectUpgradeMode];
    // The phrase speaks of the project, so it is left out for a task without one. An upgrade with
    // the explanation "approved" reads: as part of the project upgrade, approved.
    const QString phrase = GetProjectID() != 0 ? QString::fromLatin1(action.Phrase) : QString();
    PostAction(TUserActionType(action.Code), BuildExtraActionText(phrase, AExplanation, QStringLiteral(", ")), AFrame);
    if (AUpdateProjectTimeStamp)
        TDBC_ProjectRecord::UpdateProjectTimestamp(factory, GetProjectID(), AFrame);
    // Runs after the task has been stored with priority 0, so renumbering the owner's list sees
    // that it has dropped out.
    if (ANormalizeOwnersTasks)
        TDBC_TaskRecordTable::NormalizeTaskPriorities(factory, GetTaskOwnerID(), AFrame);
}

void TDBC_TaskRecord::ReassignTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ANewTaskOwnerID,
    qint64 ANewTaskPriority, const TExtRichText &AReassignmentNote, bool ANormalizeOldOwnerTasks,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    RunOnTask(ADBC_Factory, ATaskID, AFrame, QStringLiteral("Reassigning a task"),
        [=](TDBC_TaskRecord &ATask, const TWF_WriteFrame &AWorkerFrame) {
            ATask.ReassignTask(ANewTaskOwnerID, ANewTaskPriority, AReassignmentNote, ANormalizeOldOwnerTasks,
                AOwnerAssignmentMode, AUpdateProjectTimeStamp, AWorkerFrame);
        });
}

// Moves the task to another owner and stores the note. If the owner stays the same, the row, the
// priorities and the actions are left alone, but a note that is not blank is still saved.
void TDBC_TaskRecord::ReassignTask(qint64 ANewTaskOwnerID, qint64 ANewTaskPriority,
    const TExtRichText &AReassignmentNote, bool ANormalizeOldOwnerTasks, TWF_OwnerAssignmentMode AOwnerAssignmentMode,
    bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = Tasks().DBC_Factory();
    const qint64 oldOwner = GetTaskOwnerID();
    if (ANewTaskOwnerID != oldOwner) {
        // A completed task has no place in a priority list and no open problems to hand over, so
        // only its owner changes. Its priority is left as it was.
        const bool open = !GetTaskIsCompleted();
        ResetModified();
        SetTaskOwnerID(ANewTaskOwnerID);
        if (open)
            SetTaskPriority(ANewTaskPriority);
        // The new owner has to be stored before the two lists below are renumbered; otherwise the
        // task would still count among the previous owner's.
        NotifyDBC_Update(AFrame.Broadcaster);
        if (open) {
            // The previous owner's list lost this task: renumbering it keeps that list gap-free.
            if (ANormalizeOldOwnerTasks)
                TDBC_TaskRecordTable::NormalizeTaskPriorities(factory, oldOwner, AFrame);
            TDBC_TaskRecordTable::ChangeTaskPriority(factory, ANewTaskOwnerID, GetTaskID(), ANewTaskPriority, AFrame);
            TWF_Services::NotesAndProblems().ReassignProblemOwner(
                factory, 0, ANewTaskOwnerID, GetTaskID(), oamFromCurrentTask, AFrame);
        }
        const QString note = Trim(AReassignmentNote.PlainText);
        // The action quotes the note only if its plain text has something left after trimming. A
        // note with formatting but no readable text is still attached with ForNote and saved
        // below.
        PostAction(TUserActionType(311),
            !AReassignmentNote.IsBlank() && !note.isEmpty()
                ? QStringLiteral(" with the following note: \"%1\"").arg(note)
                : QString(),
            AFrame, [&](TDBC_UserActionRecord &AAction) {
                AAction.ForAssignee(ANewTaskOwnerID, AOwnerAssignmentMode).ForNote(AReassignmentNote);
            });
        if (AUpdateProjectTimeStamp)
            TDBC_ProjectRecord::UpdateProjectTimestamp(factory, GetProjectID(), AFrame);
    }
    // Stands outside the owner check on purpose of the flow: the note belongs to the task itself,
    // so it is kept even when the chosen owner already had the task.
    if (!AReassignmentNote.IsBlank())
        TWF_Services::NotesAndProblems().CreateNewNoteForTask(factory, AReassignmentNote, GetTaskCustomerID(),
            GetTaskID(), GetTaskTemplateID(), GetProjectID(), GetProjectTemplateID(), AFrame);
}

void TDBC_TaskRecord::UpdateTask(bool AInstructionsChanged, bool APriorityChanged, bool ADeadlineChanged,
    const QString &ADeadlineChangeExplanation, bool AOfficeChanged, bool AOwnerChanged,
    const TExtRichText &AReassignmentNote, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame)
{
    // The record arrives with the editor's values already in it, and the flags say which parts
    // changed. There is no ResetModified here, unlike in the other changes: it would drop the
    // marks on the very columns that the single update below has to write.
    TDBC_Factory *factory = Tasks().DBC_Factory();
    const qint64 id = GetTaskID();
    if (AInstructionsChanged)
        PostAction(TUserActionType(305), QString(), AFrame);
    if (AOfficeChanged)
        PostOfficeAction(AFrame);
    if (ADeadlineChanged)
        PostAction(TUserActionType(GetTaskDeadline() == 0 ? 303 : 304),
            BuildExtraActionText(DeadlineExtra(GetTaskDeadline()), ADeadlineChangeExplanation, QStringLiteral(" ")),
            AFrame);
    // The editor has already put the new owner in: the previous one comes from the stored row.
    const qint64 previousOwner = AOwnerChanged && id > 0 ? factory->GetDBC<TDBC_Tasks>()->DB_GetTaskOwner(id) : 0;
    if (AOwnerChanged) {
        const QString note = Trim(AReassignmentNote.PlainText);
        if (!AReassignmentNote.IsBlank())
            TWF_Services::NotesAndProblems().CreateNewNoteForTask(factory, AReassignmentNote, GetTaskCustomerID(), id,
                GetTaskTemplateID(), GetProjectID(), GetProjectTemplateID(), AFrame);
        PostAction(TUserActionType(311),
            note.isEmpty() ? QString() : QStringLiteral("with the following note: \"%1\"").arg(note), AFrame,
            [&](TDBC_UserActionRecord &AAction) {
                AAction.ForAssignee(GetTaskOwnerID(), oamManual).ForNote(AReassignmentNote);
            });
        TWF_Services::NotesAndProblems().ReassignProblemOwner(
            factory, 0, GetTaskOwnerID(), id, oamFromCurrentTask, AFrame);
    }
    // With no flag set the update is still recorded, under the general action 102. A change of
    // priority alone suppresses this action without posting one of its own.
    if (!AInstructionsChanged && !APriorityChanged && !ADeadlineChanged && !AOfficeChanged && !AOwnerChanged)
        PostAction(TUserActionType(102), QString(), AFrame);
    // Must stay after the read of the previous owner, because this write replaces the owner in the
    // stored row. It must also come before the priority calls, which work on the owners' lists.
    NotifyDBC_Update(AFrame.Broadcaster);
    if (APriorityChanged || AOwnerChanged)
        TDBC_TaskRecordTable::ChangeTaskPriority(factory, GetTaskOwnerID(), id, GetTaskPriority(), AFrame);
    // The previous owner's list is closed up only if the owner really differs. When the owner flag
    // is off or the task is new, previousOwner is 0 and this step is skipped.
    if (previousOwner != 0 && previousOwner != GetTaskOwnerID())
        TDBC_TaskRecordTable::NormalizeTaskPriorities(factory, previousOwner, AFrame);
    if (AUpdateProjectTimestamp)
        TDBC_ProjectRecord::UpdateProjectTimestamp(factory, GetProjectID(), AFrame);
}

// Reads the office from the record, so it has to be called after the new office has been set.
// Office 0 means the office was removed and has its own action, without a description.
void TDBC_TaskRecord::PostOfficeAction(const TWF_WriteFrame &AFrame) const
{
    const qint64 office = GetTaskOfficeID();
    if (office == 0)
        PostAction(TUserActionType(301), QString(), AFrame);
    else
        PostAction(TUserActionType(302),
            QStringLiteral("to ")
                + TWF_Services::NotesAndProblems().GetOfficeDescription(Tasks().DBC_Factory(), office, true, true),
            AFrame);
}

void TDBC_TaskRecord::ChangeTaskOfficeID(
    TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 AOfficeID, const TWF_WriteFrame &AFrame)
{
    RunOnTask(ADBC_Factory, ATaskID, AFrame, QStringLiteral("Changing the task office"),
        [=](TDBC_TaskRecord &ATask, const TWF_WriteFrame &AWorkerFrame) {
            // Passes false, so changing the office by task id leaves the project's update time as
            // it was. A caller that wants it refreshed uses the record overload.
            ATask.ChangeTaskOffice(AOfficeID, false, AWorkerFrame);
        });
}

void TDBC_TaskRecord::ChangeTaskOffice(qint64 ANewOfficeID, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetTaskOfficeID(ANewOfficeID);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostOfficeAction(AFrame);
    if (AUpdateProjectTimeStamp)
        TDBC_ProjectRecord::UpdateProjectTimestamp(Tasks().DBC_Factory(), GetProjectID(), AFrame);
}

void TDBC_TaskRecord::BeginWork(
    TDBC_Factory *ADBC_Factory, qint64 ATaskID, TDateTime AUpdatedTimeStampLocal, const TWF_WriteFrame &AFrame)
{
    RunOnTask(ADBC_Factory, ATaskID, AFrame, QStringLiteral("Beginning work on a task"),
        [=](TDBC_TaskRecord &ATask, const TWF_WriteFrame &AWorkerFrame) {
            ATask.BeginWork(AUpdatedTimeStampLocal, AWorkerFrame);
        });
}

// Starts the clock on this task and stops it on the owner's other tasks. The start time is kept in
// the updated timestamp, from which EndWork later measures the work. A task that is already active
// keeps its start, so beginning twice does not lose time.
void TDBC_TaskRecord::BeginWork(TDateTime AUpdatedTimeStampLocal, const TWF_WriteFrame &AFrame)
{
    const bool wasActive = GetTaskIsActive();
    if (!wasActive) {
        ResetModified();
        SetTaskIsActive(true);
        SetTaskUpdatedTimeStampLocal(AUpdatedTimeStampLocal);
        NotifyDBC_Update(AFrame.Broadcaster);
        PostAction(TUserActionType(307), QString(), AFrame);
        TDBC_ProjectRecord::UpdateProjectTimestamp(Tasks().DBC_Factory(), GetProjectID(), AFrame);
    }
    // wasActive doubles as the request to refresh project timestamps. If the task has just been
    // activated, its project was refreshed above and the flag is false; if it was already active,
    // nothing has been refreshed yet and the flag is true.
    TDBC_TaskRecordTable::EndWork(
        Tasks().DBC_Factory(), GetTaskOwnerID(), GetTaskID(), AUpdatedTimeStampLocal, wasActive, AFrame);
}

void TDBC_TaskRecord::EndWork(
    TDBC_Factory *ADBC_Factory, qint64 ATaskID, TDateTime AUpdatedTimeStampLocal, const TWF_WriteFrame &AFrame)
{
    RunOnTask(ADBC_Factory, ATaskID, AFrame, QStringLiteral("Ending work on a task"),
        [=](TDBC_TaskRecord &ATask, const TWF_WriteFrame &AWorkerFrame) {
            ATask.EndWork(AUpdatedTimeStampLocal, true, true, AWorkerFrame);
        });
}

// Stops work on this task if it is active and, when asked, on the owner's other tasks. The
// timestamp flag matters only for the others: an active task refreshes its own project in any case
// and then turns the flag off for the rest.
void TDBC_TaskRecord::EndWork(TDateTime AUpdatedTimeStampLocal, bool AEndWorkForOtherTasksForThisUser,
    bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame)
{
    bool refreshOthers = AUpdateProjectTimeStamp;
    if (GetTaskIsActive()) {
        // Read before the setters below, because the same column is about to be overwritten with
        // the end time.
        const TDateTime began = GetTaskUpdatedTimeStampLocal();
        ResetModified();
        SetTaskIsActive(false);
        // Adds the stretch just worked to the total. With progress 0.5, a start of 45000.25 and an
        // end of 45000.5, the result is 0.75, which is 18 hours. Without a recorded start there is
        // nothing to measure, and the progress stays as it is.
        if (began != 0)
            SetTaskProgress(GetTaskProgress() + (AUpdatedTimeStampLocal - began));
        SetTaskUpdatedTimeStampLocal(AUpdatedTimeStampLocal);
        NotifyDBC_Update(AFrame.Broadcaster);
        PostAction(TUserActionType(308), QString(), AFrame);
        TDBC_ProjectRecord::UpdateProjectTimestamp(Tasks().DBC_Factory(), GetProjectID(), AFrame);
        refreshOthers = false;
    }
    if (AEndWorkForOtherTasksForThisUser)
        TDBC_TaskRecordTable::EndWork(
            Tasks().DBC_Factory(), GetTaskOwnerID(), GetTaskID(), AUpdatedTimeStampLocal, refreshOthers, AFrame);
}

// Resets owner and instructions to the task template's defaults. It needs both a template and a
// project and returns without a change if either is missing or the template is not found. The two
// record changes it calls post their own actions, and the closing action 318 says where the values
// came from.
void TDBC_TaskRecord::CopyWorkflowFromTaskTemplate(
    qint64 AProjectOwnerID, qint64 AProjectCustomerID, bool ANormalizeOldOwnerTasks, const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = Tasks().DBC_Factory();
    if (GetTaskTemplateID() == 0 || GetProjectID() == 0)
        return;
    TWF_TaskOwner rule;
    TExtRichText instructions;
    QString extra;
    {
        // The cached template is held only inside this block. What is needed is copied out, so the
        // reference is released before the writes below begin.
        IDBC_CacheRecord<TDBC_TaskTemplateRecord> taskTemplate
            = factory->GetDBC<TDBC_TaskTemplates>()->GetRecordIntf(GetTaskTemplateID());
        if (!taskTemplate)
            return;
        rule = taskTemplate->GetDefaultTaskOwner();
        instructions = taskTemplate->GetDefaultTaskInstructions();
        extra = QStringLiteral("from task template \"%1\"").arg(taskTemplate->GetTaskTemplateName());
    }
    // The closer is passed as 0 because no task is being closed here. A rule naming the previous
    // task's employee is then answered from the project's last completed template task.
    const qint64 owner
        = GetDefaultTaskOwnerID(factory, nullptr, rule, 0, GetProjectID(), AProjectOwnerID, AProjectCustomerID);
    TExtRichText blank;
    blank.MakeBlank();
    // The note is blank, so the reassignment neither quotes nor stores one. If the resolved owner
    // already has the task, this call changes nothing and the instructions are still replaced.
    // Both calls pass false for the project's timestamp, which is not refreshed here.
    ReassignTask(owner, 0, blank, ANormalizeOldOwnerTasks, oamFromTaskTemplate, false, AFrame);
    ChangeTaskInstructions(instructions, false, AFrame);
    PostAction(TUserActionType(318), extra, AFrame,
        [&](TDBC_UserActionRecord &AAction) { AAction.ForAssignee(owner, oamFromTaskTemplate); });
}

// Does the same with the row another project kept for this step. The text naming that project
// comes from the caller and goes into action 319.
void TDBC_TaskRecord::CopyWorkflowFromPreviousProject(const TDBC_TaskInstructionsRecord &ATaskInstructionsRecord,
    qint64 AProjectOwnerID, qint64 AProjectCustomerID, bool ANormalizeOldOwnerTasks,
    const QString &APreviousProjectExtraAction, const TWF_WriteFrame &AFrame)
{
    TDBC_Factory *factory = Tasks().DBC_Factory();
    if (GetTaskTemplateID() == 0 || GetProjectID() == 0)
        return;
    // The rule is taken from the given row but resolved with this project's owner and customer. A
    // row that says project owner therefore gives the task to the owner of this project and not to
    // the one of the project it came from.
    const qint64 owner = GetDefaultTaskOwnerID(factory, nullptr, ATaskInstructionsRecord.GetTaskOwner(), 0,
        GetProjectID(), AProjectOwnerID, AProjectCustomerID);
    TExtRichText blank;
    blank.MakeBlank();
    ReassignTask(owner, 0, blank, ANormalizeOldOwnerTasks, oamFromPreviousProject, false, AFrame);
    ChangeTaskInstructions(ATaskInstructionsRecord.GetTaskInstructions(), false, AFrame);
    PostAction(TUserActionType(319), APreviousProjectExtraAction, AFrame,
        [&](TDBC_UserActionRecord &AAction) { AAction.ForAssignee(owner, oamFromPreviousProject); });
}

// Makes the task's name and deadline available to rich text. The deadline is given as a whole day,
// and 0 becomes the words "no deadline", so the macro does not expand to an empty string.
void TDBC_TaskRecord::AddTaskMacros(
    IRichTextMacroManager &ARichTextMacroManager, const QString &ATaskName, TDateTime ATaskDueBy)
{
    const QString dueBy = ATaskDueBy == 0 ? QStringLiteral("no deadline") : DeadlineToString(std::floor(ATaskDueBy));
    ARichTextMacroManager.AddMacro(QStringLiteral("TASK_NAME"), ATaskName, emmDefault);
    // Both macro names carry the same text, so a document may use either. A change to the
    // deadline's wording has to reach both, which the shared variable takes care of.
    ARichTextMacroManager.AddMacro(QStringLiteral("TASK_DUEBY"), dueBy, emmDefault);
    ARichTextMacroManager.AddMacro(QStringLiteral("TASK_DEADLINE"), dueBy, emmDefault);
}

} // namespace bcv
