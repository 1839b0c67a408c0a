// One task (a row of TT_TASKS): typed access to its columns, its texts and audit records, and the write
// operations on tasks (creation, changes, completion, reopening, reassignment, workflow copies); and the
// task record table with the owners' priorities, the batch operations and a project's task list.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/ClassWF_TaskOwner.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "records/workflow/ClassWF_ProjectUpgradeMode.h"
#include "records/workflow/ClassWF_TaskTense.h"
#include "records/workflow/TaskColumns.h"
#include "security/ClassUserActionEntityType.h"
#include "security/ClassWF_OwnerAssignmentMode.h"
#include "security/UserActionType.h"

#include <functional>
#include <memory>

namespace bcv {

class IRichTextMacroManager;

class TDBC_Factory;
class TDBC_Tasks;
class TDBC_TaskInstructionsRecord;
class TDBC_UserActionRecord;

/// The values of a new task (ids 0: none).
struct TWF_NewTaskValues {
    qint64 TaskTemplateID = 0, TaskOwnerID = 0, TaskManagerID = 0, TaskCreatorID = 0;
    qint64 ProjectID = 0, ProjectTemplateID = 0, TaskCustomerID = 0, TaskOfficeID = 0;
    qint64 TaskPriority = 0;
    double DuePeriod = 0;
    TDateTime TaskDeadline = 0;
    TExtRichText TaskInstructions;
};

/// Accessors reach their columns through the indexes of the parent TDBC_Tasks; ids read Null as 0 and
/// store 0 as Null; deadlines are whole days. One thread at a time.
///
/// Write operations take a TWF_WriteFrame. Class-level entries do nothing for id 0, fork onto the tasks
/// pool without a worker (returning at once) and with one load the row ("Query returned no rows") and
/// run the instance operation inline. Instance operations write on the calling thread and raise what
/// their steps raise; steps done before a failure stay done.
class TDBC_TaskRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    // ---- Accessors
    qint64 GetTaskID() const { return GetIdentityValue(); }
    // The plain accessors of the column list (TaskColumns.h); a column the open database lacks reads as
    // empty or 0.
    BCV_TASK_COLUMNS(BCV_COLUMN_ACCESSOR_DECL)
    /// From schema 196 the column, below it the manager.
    qint64 GetTaskCreatorID() const;
    void SetTaskCreatorID(qint64 AValue);
    /// Raises "Invalid task owner type value: " for a code outside 0..5.
    TWF_TaskOwnerType GetTaskOwnerType() const;
    void SetTaskOwnerType(TWF_TaskOwnerType AValue);
    TWF_TaskOwner GetTaskOwner() const;
    void SetTaskPriority(qint64 AValue);
    TExtRichText GetTaskInstructions() const;
    QString GetTaskInstructionsPlainText() const;
    void SetTaskInstructions(const TExtRichText &AValue);
    TDateTime GetTaskDeadline() const;
    void SetTaskDeadline(TDateTime AValue);
    void SetTaskDuePeriod(double AValue);
    void SetTaskProgress(double AValue);
    TDateTime GetTaskCreatedTimeStampLocal() const;
    void SetTaskCreatedTimeStampLocal(TDateTime AValue);
    TDateTime GetTaskUpdatedTimeStampLocal() const;
    void SetTaskUpdatedTimeStampLocal(TDateTime AValue);
    void SetTaskCreatedTimeStampServerTz(TDateTime AValue);
    void SetTaskUpdatedTimeStampServerTz(TDateTime AValue);
    TDateTime GetTaskCompletedTimeStampLocal() const;
    void SetTaskCompletedTimeStampLocal(TDateTime AValue);
    void SetTaskCompletedTimeStampUtc(TDateTime AValue);
    void SetTaskInstructionID(qint64 AValue);
    TWF_TaskTense GetTaskTense() const;
    void SetTaskTense(TWF_TaskTense AValue);
    bool GetTaskIsPastDue() const;
    /// The project's users, loaded once per record (0 when the project cannot be read).
    qint64 GetProjectOwnerID();
    qint64 GetProjectCreatorID();
    qint64 GetProjectManagerID();

    /// Turns a fresh record into a step of the project's workflow without a task row: identity minus
    /// the template, owner and instructions from the stored row (may be null) or the template.
    void SetNonPresentValues(TWF_TaskTense ATaskTense, qint64 ATaskTemplateID, qint64 AProjectID,
        qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectCustomerID, qint64 AProjectOfficeID,
        const TDBC_TaskInstructionsRecord *ATaskInstructionsRecord);

    // ---- Texts and audit
    QString GetTaskDescription(bool APartOfSentence, bool ADeleted) const;
    static QString GetTaskDescription(
        TDBC_Factory *ADBC_Factory, qint64 ATaskID, bool APartOfSentence, bool AShowDeleted);
    static QString GetTaskDescription(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ATaskTemplateID,
        const QString &ATaskInfoPlain, bool APartOfSentence);
    static QString GetTaskDescription(
        qint64 ATaskID, const QString &ATaskTemplateName, const QString &ATaskInfoPlain, bool APartOfSentence);
    static QString GetTaskProjectDescription(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ATaskTemplateID,
        qint64 AProjectID, qint64 AProjectTemplateID, const QString &ATaskInfoPlain, bool APartOfSentence);
    /// Reads the task's template, project and text first.
    static QString GetTaskProjectDescription(TDBC_Factory *ADBC_Factory, qint64 ATaskID, bool APartOfSentence);
    /// The project description, then " for " and the client's description (client 0: none).
    static QString GetTaskProjectDescriptionForCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID, qint64 ATaskID,
        qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID, const QString &ATaskInfoPlain,
        bool APartOfSentence);
    /// The same reading the instructions on AQuery (errors give an empty text).
    static QString GetTaskProjectDescriptionForCustomer(TDBC_Factory *ADBC_Factory, TSQL_Query &AQuery,
        qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID,
        bool APartOfSentence);
    QString GetUserEmailNotificationReason(
        TUserActionType AUserActionType, TUserActionEntityType AEntityType, qint64 AUserID);
    /// A new audit record of the action on this task; the caller posts it.
    std::unique_ptr<TDBC_UserActionRecord> PrepareUserAction(
        TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;

    // ---- Creation (the only place a task row is inserted)
    /// Inserts the task, posts 309, refreshes the project when asked, places the task in its owner's
    /// priorities and runs the problem triggers. Calling thread; returns the new id.
    static qint64 CreateTask(TDBC_Factory *ADBC_Factory, const TWF_NewTaskValues &AValues,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame);
    /// A task without template; forks without a worker; links the stored e-mail AEmailID (0: none), files
    /// the attachments (taken over; may be null) with the task and then posts the notes typed in the
    /// dialog (taken over; may be null) on it.
    static void CreateCustomTask(TDBC_Factory *ADBC_Factory, const TWF_NewTaskValues &AValues,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, std::unique_ptr<TDBC_DocumentRecordList> AFileAttachments,
        qint64 AEmailID, const TWF_WriteFrame &AFrame, std::unique_ptr<TDBC_NoteRecordTable> ANotes = nullptr);
    /// The helper or first task of a new project, or none (0). Calling thread.
    static qint64 CreateTaskOnCreateProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectTemplateID,
        qint64 AProjectOwnerID, qint64 AProjectCustomerID, qint64 AProjectOfficeID, TDateTime AProjectDeadline,
        const TWF_WriteFrame &AFrame);
    /// The next step after a completion or failure, unless a task of the template is open already (the
    /// listed tasks not counted). Forks without a worker (with a copy of the list).
    static void CreateTaskOnProjectUpgradeOrDowngrade(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
        qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectCustomerID, qint64 AProjectOfficeID,
        TDateTime AProjectDeadline, qint64 ANewTaskTemplateID, const TStdUniqueIdList &ACompletedTaskIDs,
        const TWF_WriteFrame &AFrame);
    static void CreateTaskOnProjectJump(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectTemplateID,
        qint64 AProjectOwnerID, qint64 AProjectCustomerID, qint64 AProjectOfficeID, qint64 ANewTaskTemplateID,
        const TWF_TaskOwner &ANewTaskOwner, qint64 ANewTaskPriority, TDateTime ANewTaskDeadline,
        const TExtRichText &ANewTaskInfo, const TWF_WriteFrame &AFrame);
    static void GetInstructionsAndTaskOwnerID(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 ATaskTemplateID,
        qint64 ACurrentUserID, qint64 AProjectOwnerID, qint64 ACustomerID, TExtRichText &AInstructions,
        qint64 &ATaskOwnerID, TWF_OwnerAssignmentMode &AOwnerAssignmentMode);
    /// The user an owner rule resolves to; the project owner when it resolves to none. AQuery may be null.
    /// The relationship rules read today's links from the cached link controllers (TDBC_OrgLinkUsers for
    /// the representative's superior, TDBC_OrgLinkClientUser for the client's user), waiting for their load.
    static qint64 GetDefaultTaskOwnerID(TDBC_Factory *ADBC_Factory, TSQL_Query *AQuery, const TWF_TaskOwner &ATaskOwner,
        qint64 ATaskCloserID, qint64 AProjectID, qint64 AProjectOwnerID, qint64 ACustomerID);

    // ---- Changes
    static void ChangeTaskDeadline(TDBC_Factory *ADBC_Factory, qint64 ATaskID, TDateTime ADeadline,
        const QString &AExplanation, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame);
    void ChangeTaskDeadline(
        TDateTime ADeadline, const QString &AExplanation, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame);
    static void ChangeTaskInstructions(TDBC_Factory *ADBC_Factory, qint64 ATaskID,
        const TExtRichText &ATaskInstructions, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame);
    void ChangeTaskInstructions(
        const TExtRichText &ATaskInstructions, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame);
    static void ReopenTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame);
    void ReopenTask(const TWF_WriteFrame &AFrame);
    static void CompleteTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, TWF_ProjectUpgradeMode AProjectUpgradeMode,
        const QString &AExplanation, bool ANormalizeOwnersTasks, bool AUpdateProjectTimeStamp,
        const TWF_WriteFrame &AFrame);
    void CompleteTask(TWF_ProjectUpgradeMode AProjectUpgradeMode, const QString &AExplanation,
        bool ANormalizeOwnersTasks, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame);
    static void ReassignTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ANewTaskOwnerID,
        qint64 ANewTaskPriority, const TExtRichText &AReassignmentNote, bool ANormalizeOldOwnerTasks,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame);
    void ReassignTask(qint64 ANewTaskOwnerID, qint64 ANewTaskPriority, const TExtRichText &AReassignmentNote,
        bool ANormalizeOldOwnerTasks, TWF_OwnerAssignmentMode AOwnerAssignmentMode, bool AUpdateProjectTimeStamp,
        const TWF_WriteFrame &AFrame);
    /// The task editor's save: the audit records of what changed (102 when nothing described), then the
    /// write of the fields the editor set, then the owner's priorities and the project refresh.
    void UpdateTask(bool AInstructionsChanged, bool APriorityChanged, bool ADeadlineChanged,
        const QString &ADeadlineChangeExplanation, bool AOfficeChanged, bool AOwnerChanged,
        const TExtRichText &AReassignmentNote, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame);
    static void ChangeTaskOfficeID(
        TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 AOfficeID, const TWF_WriteFrame &AFrame);
    void ChangeTaskOffice(qint64 ANewOfficeID, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame);
    /// Marks the task active from the moment given and ends the owner's other work in progress.
    static void BeginWork(
        TDBC_Factory *ADBC_Factory, qint64 ATaskID, TDateTime AUpdatedTimeStampLocal, const TWF_WriteFrame &AFrame);
    void BeginWork(TDateTime AUpdatedTimeStampLocal, const TWF_WriteFrame &AFrame);
    /// Ends the work in progress, adding the span since it began to the progress.
    static void EndWork(
        TDBC_Factory *ADBC_Factory, qint64 ATaskID, TDateTime AUpdatedTimeStampLocal, const TWF_WriteFrame &AFrame);
    void EndWork(TDateTime AUpdatedTimeStampLocal, bool AEndWorkForOtherTasksForThisUser, bool AUpdateProjectTimeStamp,
        const TWF_WriteFrame &AFrame);
    void CopyWorkflowFromTaskTemplate(
        qint64 AProjectOwnerID, qint64 AProjectCustomerID, bool ANormalizeOldOwnerTasks, const TWF_WriteFrame &AFrame);
    void CopyWorkflowFromPreviousProject(const TDBC_TaskInstructionsRecord &ATaskInstructionsRecord,
        qint64 AProjectOwnerID, qint64 AProjectCustomerID, bool ANormalizeOldOwnerTasks,
        const QString &APreviousProjectExtraAction, const TWF_WriteFrame &AFrame);

    /// "TASK_NAME", and "TASK_DUEBY" and "TASK_DEADLINE" as YYYY-MM-DD or "no deadline".
    static void AddTaskMacros(
        IRichTextMacroManager &ARichTextMacroManager, const QString &ATaskName, TDateTime ATaskDueBy);

private:
    const TDBC_Tasks &ColumnIndexes() const;
    const TDBC_Tasks &Tasks() const;
    void LoadProjectUserIDs();
    /// 301 for no office, else 302 with the office's description.
    void PostOfficeAction(const TWF_WriteFrame &AFrame) const;
    void ClearProjectUserIDs();
    void PostAction(TUserActionType AUserActionType, const QString &AExtraAction, const TWF_WriteFrame &AFrame,
        const std::function<void(TDBC_UserActionRecord &AAction)> &AFill = {}) const;
    static void RunOnTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame,
        const QString &AWhat, std::function<void(TDBC_TaskRecord &ATask, const TWF_WriteFrame &AFrame)> AOperation);
};

/// The in-memory result set of task rows (keyed by id), with the owners' priorities, the batch
/// operations and a project's task list. Batch operations fork onto the tasks pool without a worker.
class TDBC_TaskRecordTable : public TDBC_Table
{
public:
    explicit TDBC_TaskRecordTable(TDBC_Factory *ADBC_Factory);

    void Iterate(const std::function<void(TDBC_TaskRecord *ARecord, bool &AStop)> &AHandler);

    /// Renumbers the owner's open tasks 1..n in their order, numbered ones first; writes only the rows
    /// whose number changes. A failing renumbering statement is reported (TWF_WriteFailureLogs) and
    /// the others still run; a later call mends the order.
    static void NormalizeTaskPriorities(TDBC_Factory *ADBC_Factory, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame);
    /// Moves the owner's open task to the 1-based position (0 or beyond the end: the end); nothing for a
    /// task that is not one of them.
    static void ChangeTaskPriority(TDBC_Factory *ADBC_Factory, qint64 ATaskOwnerID, qint64 ATaskID, qint64 ANewPriority,
        const TWF_WriteFrame &AFrame);
    /// The listed tasks first in the list's order, the owner's others after them in their order.
    static void ReprioritizeTasks(TDBC_Factory *ADBC_Factory, qint64 ATaskOwnerID,
        const TStdUniqueIdList &AOrderedTaskIds, const TWF_WriteFrame &AFrame);

    /// Completes the project's open tasks (upmComplete), normalises each owner once, refreshes the
    /// project once when asked.
    static void CompleteTasksByProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, const QString &AExplanation,
        bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame);
    /// Gives the new deadline to the project's open tasks due after it or without one.
    static void SynchronizeTaskDeadlinesForProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, TDateTime ADeadline,
        const QString &AExplanation, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame);
    /// Hands the project's open tasks of other owners to the new owner (priorities 0), normalising each
    /// old owner once.
    static void ReassignTasksByProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 ANewTaskOwnerID,
        const TExtRichText &AReassignmentNote, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame);
    /// Ends the work in progress on the owner's tasks other than AIgnoreTaskID; the project of the first
    /// task ended is refreshed when asked.
    static void EndWork(TDBC_Factory *ADBC_Factory, qint64 ATaskOwnerID, qint64 AIgnoreTaskID,
        TDateTime AUpdatedTimeStampLocal, bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame);
    /// Hands the rows of this table to the new owner in table order: open tasks take consecutive
    /// priorities from ANewTaskPriority (all 0 when it is 0); each old owner is renumbered once and each
    /// project refreshed once when asked. Calling thread.
    void ReassignTasks(qint64 ANewTaskOwnerID, qint64 ANewTaskPriority, const TExtRichText &AReassignmentNote,
        bool AUpdateProjectTimeStamp, const TWF_WriteFrame &AFrame);
    static void ReassignTasksByIDs(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &ATaskIDs, qint64 ANewTaskOwnerID,
        qint64 ANewTaskPriority, const TExtRichText &AReassignmentNote, bool AUpdateProjectTimeStamp,
        const TWF_WriteFrame &AFrame);
    static void ReassignTasksByOwner(
        TDBC_Factory *ADBC_Factory, qint64 AOldTaskOwnerID, qint64 ANewTaskOwnerID, const TWF_WriteFrame &AFrame);
    /// The manager's open tasks get the new manager (action 102 each).
    static void ReassignTasksByManager(
        TDBC_Factory *ADBC_Factory, qint64 AOldTaskManagerID, qint64 ANewTaskManagerID, const TWF_WriteFrame &AFrame);
    static void ReassignTasksByOffice(
        TDBC_Factory *ADBC_Factory, qint64 AOldOfficeID, qint64 ANewOfficeID, const TWF_WriteFrame &AFrame);
    /// The project's stored owners and instructions are dropped and its template tasks re-initialised.
    static void CopyWorkflowFromTaskTemplate(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectOwnerID,
        qint64 AProjectCustomerID, const TWF_WriteFrame &AFrame);
    /// The project takes its predecessor's per-template owners and instructions: the stored rows are
    /// replaced, its template tasks re-initialised. With ACanFork and no worker it forks.
    static void CopyWorkflowFromPreviousProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
        qint64 APreviousProjectID, qint64 AProjectOwnerID, qint64 AProjectCustomerID,
        const QString &APreviousProjectExtraAction, bool AUpdateProjectTimestamp, bool ACanFork,
        const TWF_WriteFrame &AFrame);

    /// Adds the project's task list: future steps (last first), real tasks (open first, newest first),
    /// skipped steps. AProjectID <= 0 lists the successor of project -AProjectID. Calling thread; a
    /// project that cannot be loaded adds nothing; AIsAborted true ends it without adding anything.
    void LoadProjectTasks(qint64 AProjectID, const std::function<bool()> &AIsAborted);

private:
    TDBC_Factory *FDBC_Factory;
};

} // namespace bcv
