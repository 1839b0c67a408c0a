// One project (a row of TT_TICKETS): typed access to its columns, its texts and audit records, the next
// project of its recurrence chain, and the write operations on projects: creation, changes, completion,
// deletion, reassignment and the creation of due recurrent successors.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/ClassPeriodInstance.h"
#include "datacache/ClassWF_ProjectOwner.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "records/workflow/ClassWF_ProjectRecurrency.h"
#include "records/workflow/ProjectColumns.h"
#include "security/ClassUserActionEntityType.h"
#include "security/ClassWF_OwnerAssignmentMode.h"
#include "security/UserActionType.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bcv {

class TDBC_Factory;
class TDBC_Projects;
class IRichTextMacroManager;

class TDBC_UserActionRecord;
class TWF_TaskOwnerAndInstructionsList;

/// The values of a new project, as the create dialog or a caller gives them (ids 0: none).
struct TWF_NewProjectValues {
    TExtRichText ProjectInstructions;
    qint32 ProjectYear = 0, ProjectQuarter = 0, ProjectMonth = 0, ProjectWeek = 0;
    qint64 ProjectOwnerID = 0, ProjectManagerID = 0, ProjectCreatorID = 0, ProjectParentID = 0;
    qint64 ProjectTemplateID = 0, ProjectCustomerID = 0, ProjectOfficeID = 0;
    TDateTime ProjectDeadline = 0;
    /// The start in the server's time zone; 0: now.
    TDateTime CreatedTimeStampServerTz = 0;
    TWF_ProjectRecurrencyType ProjectRecurrencyType = prtNonRecurrent;
    TWF_ProjectDeadline ProjectAutoDeadline;
    TWF_RecurrencyCopyRules RecurrencyCopyRules = rcrProjectTemplate;
    TWF_ProjectPeriod ProjectPeriod;
};

/// Every accessor reaches its column through the indexes of the parent TDBC_Projects. Ids read Null as
/// 0 and store 0 as Null; Booleans read Null as False; deadlines are whole days. One thread at a time.
///
/// Write operations take a TWF_WriteFrame. The class-level entries do nothing for id 0, fork onto the
/// projects controller's pool without a worker (and return at once) and, with one, load the row ("Query
/// returned no rows") and run the instance operation inline. Instance operations write on the calling
/// thread and raise what their steps raise; steps done before a failure stay done.
class TDBC_ProjectRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    // ---- Accessors
    qint64 GetProjectID() const { return GetIdentityValue(); }
    // The plain accessors of the column list (ProjectColumns.h); a column the open database lacks reads as
    // empty or 0.
    BCV_PROJECT_COLUMNS(BCV_COLUMN_ACCESSOR_DECL)
    /// From schema 196 the column, below it the owner.
    qint64 GetProjectManagerID() const;
    /// Nothing below schema 196.
    void SetProjectManagerID(qint64 AValue);
    /// From schema 196 the column, below it the owner of a completed project, else 0.
    qint64 GetProjectCloserID() const;
    void SetProjectCloserID(qint64 AValue);
    void SetProjectParentID(qint64 AValue);
    bool GetProjectIsLastRecurrentInstance() const { return GetProjectNextID() == 0; }
    TPeriodInstance GetProjectPeriodInstance() const;
    TWF_ProjectPeriod GetProjectPeriod() const;
    void SetProjectPeriod(const TWF_ProjectPeriod &AProjectPeriod);
    /// Raises the conversion's error for a code outside -1..12.
    TWF_ProjectRecurrencyType GetProjectRecurrencyType() const;
    void SetProjectRecurrencyType(TWF_ProjectRecurrencyType AValue);
    TWF_RecurrencyCopyRules GetRecurrencyCopyRules() const;
    void SetRecurrencyCopyRules(TWF_RecurrencyCopyRules AValue);
    TExtRichText GetProjectInstructions() const;
    /// Every run of white space collapsed to one space, trimmed.
    QString GetProjectInstructionsPlainText() const;
    /// The plain text trimmed (Null when empty), the packed rich text as given.
    void SetProjectInstructions(const TExtRichText &ARichText);
    TDateTime GetProjectDeadline() const;
    /// The whole-day part; Null when that is 0.
    void SetProjectDeadline(TDateTime ADeadline);
    TWF_ProjectDeadline GetProjectAutoDeadline() const;
    void SetProjectAutoDeadline(const TWF_ProjectDeadline &ADeadline);
    TDateTime GetCreatedDate() const;
    TDateTime GetCreatedTimeStampLocal() const;
    TDateTime GetUpdatedTimeStampLocal() const;
    void SetUpdatedTimeStampLocal(TDateTime AValue);
    void SetUpdatedTimeStampServerTz(TDateTime AValue);
    TDateTime GetCompletedTimeStampLocal() const;
    void SetCompletedTimeStampLocal(TDateTime AValue);

    /// Open, with a deadline, and the local clock past midnight at the start of the deadline day.
    bool GetProjectIsPastDue() const;
    /// A negative identity, or (0 and above) its own id as predecessor and no successor.
    bool IsFutureProject() const;

    // ---- Texts and audit
    QString GetProjectDescription(bool APartOfSentence, bool AShowDeleted) const;
    static QString GetProjectDescription(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 AProjectTemplateID,
        bool APartOfSentence, bool AShowDeleted);
    /// Reads the template id (of the predecessor for a negative id); the factory's descriptor of etProject.
    static QString GetProjectDescription(
        TDBC_Factory *ADBC_Factory, qint64 AProjectID, bool APartOfSentence, bool AShowDeleted);
    static QString GetProjectDescription(const QString &AProjectTemplateName, const QString &AProjectInstructions,
        TWF_ProjectRecurrencyType AProjectRecurrencyType, qint64 AProjectID, const TPeriodInstance &APeriodInstance,
        bool ADeleted, bool APartOfSentence, bool AShowDeleted);
    /// The class description with the template id, then " for " and the client's description (client 0: none).
    static QString GetProjectDescriptionForCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID, qint64 AProjectID,
        qint64 AProjectTemplateID, bool APartOfSentence);
    /// One column of the project read alone; 0 for project 0, a missing row or any failure.
    static qint64 GetProjectCreatorID(TDBC_Factory *ADBC_Factory, qint64 AProjectID);
    static qint64 GetProjectOwnerID(TDBC_Factory *ADBC_Factory, qint64 AProjectID);
    /// From schema 196 the column, below it the owner.
    static qint64 GetProjectManagerID(TDBC_Factory *ADBC_Factory, qint64 AProjectID);
    static TDateTime GetProjectDeadline(TDBC_Factory *ADBC_Factory, qint64 AProjectID);
    QString GetUserEmailNotificationReason(
        TUserActionType AUserActionType, TUserActionEntityType AEntityType, qint64 AUserID) const;
    /// A new audit record of the action on this project; the caller posts it. The reason getter holds a
    /// copy of the row, so the record may go before the post.
    std::unique_ptr<TDBC_UserActionRecord> PrepareUserAction(
        TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;

    // ---- Recurrence
    /// Turns this last project of its chain into its successor in memory (no identity). Raises "Failed to
    /// calculate the next recurrence date for last project ProjectID=" and the id, and the conversion
    /// errors of bad stored codes.
    void LoadNextRecurrentProject(qint64 ADefaultOwnerID);
    static qint64 GetDefaultProjectOwnerID(TDBC_Factory *ADBC_Factory, const TWF_ProjectOwner &AProjectOwner,
        qint64 ACustomerID, qint64 ADefaultOwnerID, TWF_OwnerAssignmentMode &AOwnerAssignmentMode);
    /// Sets the project's update time to now and announces it; nothing for id 0; forks without a worker.
    static void UpdateProjectTimestamp(TDBC_Factory *ADBC_Factory, qint64 AProjectID, const TWF_WriteFrame &AFrame);

    // ---- Creation
    /// Forks onto the projects pool without a worker; with one runs CreateProject, then links the stored
    /// e-mail AEmailID (0: none), files the attachments (taken over; may be null) with the project and
    /// posts the notes typed in the dialog (taken over; may be null) on it.
    static void CreateCustomProject(TDBC_Factory *ADBC_Factory, const TWF_NewProjectValues &AValues,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode,
        std::unique_ptr<TWF_TaskOwnerAndInstructionsList> ASavedInstructions,
        std::unique_ptr<TDBC_DocumentRecordList> AFileAttachments, qint64 AEmailID, const TWF_WriteFrame &AFrame,
        std::unique_ptr<TDBC_NoteRecordTable> ANotes = nullptr);
    /// Builds and inserts the project on the calling thread: chain base, stored instructions, first task,
    /// invoice, action 327. Returns the new id.
    static qint64 CreateProject(TDBC_Factory *ADBC_Factory, const TWF_NewProjectValues &AValues,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_TaskOwnerAndInstructionsList *ASavedInstructions,
        const TWF_WriteFrame &AFrame);
    qint64 CreateProject(TWF_OwnerAssignmentMode AOwnerAssignmentMode,
        const TWF_TaskOwnerAndInstructionsList *ASavedInstructions, const TWF_WriteFrame &AFrame);

    // ---- Changes
    static void ChangeProjectDeadline(TDBC_Factory *ADBC_Factory, qint64 AProjectID, TDateTime ADeadline,
        const QString &AExplanation, const TWF_WriteFrame &AFrame);
    void ChangeProjectDeadline(TDateTime ADeadline, const QString &AExplanation, const TWF_WriteFrame &AFrame);
    static void ChangeProjectInstructions(TDBC_Factory *ADBC_Factory, qint64 AProjectID,
        const TExtRichText &AProjectInstructions, const TWF_WriteFrame &AFrame);
    void ChangeProjectInstructions(const TExtRichText &AProjectInstructions, const TWF_WriteFrame &AFrame);
    static void CompleteProject(
        TDBC_Factory *ADBC_Factory, qint64 AProjectID, const QString &AExplanation, const TWF_WriteFrame &AFrame);
    void CompleteProject(const QString &AExplanation, const TWF_WriteFrame &AFrame);
    static void DeleteProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, const QString &AExplanation,
        bool AStopRecurrency, const TWF_WriteFrame &AFrame);
    void DeleteProject(const QString &AExplanation, bool AStopRecurrency, const TWF_WriteFrame &AFrame);
    static void ReassignProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, qint64 ANewProjectOwnerID,
        const TExtRichText &AReassignmentNote, TWF_OwnerAssignmentMode AOwnerAssignmentMode,
        const TWF_WriteFrame &AFrame);
    void ReassignProject(qint64 ANewProjectOwnerID, const TExtRichText &AReassignmentNote,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame);
    void StopRecurrency(const QString &AExplanation, const TWF_WriteFrame &AFrame);
    void ChangeRecurrencyCopyRules(TWF_RecurrencyCopyRules ARecurrencyCopyRules, const TWF_WriteFrame &AFrame);
    void ChangeProjectOffice(qint64 ANewOfficeID, const TWF_WriteFrame &AFrame);
    /// The project editor's save: the chain changes and audit records of what changed (102 when nothing
    /// described), then the write of the fields the editor set.
    void UpdateProject(bool ARecurrencyCopyRulesChanged, bool AAutoDeadlineChanged, bool ADeadlineChanged,
        const QString &ADeadlineChangeExplanation, bool APeriodInstanceChanged, bool AInstructionsChanged,
        bool AOfficeChanged, const TWF_WriteFrame &AFrame);
    /// Owner and instructions from the project template, then each step re-initialised (317).
    void CopyWorkflowFromProjectTemplate(const TWF_WriteFrame &AFrame);
    /// Owner and instructions from the previous project of the chain, then its steps' owners (319);
    /// nothing without a previous project or when it cannot be read.
    void CopyWorkflowFromPreviousProject(const TWF_WriteFrame &AFrame);

    /// The project macros of a message: name, deadline (twice), year, quarter, month, week and period.
    static void AddProjectMacros(IRichTextMacroManager &ARichTextMacroManager, const QString &AProjectName,
        TDateTime AProjectDueBy, qint32 AProjectYear, qint32 AProjectQuarter, qint32 AProjectMonth,
        qint32 AProjectWeek);

    // ---- Recurrent successors
    using TOnStringEventHandler = std::function<void(const QString &AText)>;
    /// Creates the chain's successor when its start day has come (server day), at most one per call:
    /// inserts it and links the predecessor in one transaction, posts 327, copies the workflow by the
    /// copy rules, creates the first task and the invoice. True when it created one. Failures after the
    /// chain's last project was found go to AErrorHandler and answer False; the lookup's own failure
    /// propagates. Runs on the calling thread; never forks.
    static bool CreateRecurrentProject(TDBC_Factory *ADBC_Factory, qint64 AProjectBaseID,
        const TOnStringEventHandler &AStatusHandler, const TOnStringEventHandler &AErrorHandler,
        const TWF_WriteFrame &AFrame);

private:
    const TDBC_Projects &ColumnIndexes() const;
    const TDBC_Projects &Projects() const;
    /// 301 for no office, else 302 with the office's description.
    void PostOfficeAction(const TWF_WriteFrame &AFrame) const;
    /// The project's row holding only AColumn, read; null for project 0 or when reading fails.
    static std::unique_ptr<TDBC_ProjectRecord> ReadColumn(
        TDBC_Factory *ADBC_Factory, qint64 AProjectID, const char *AColumn);
    /// Writes that must stand or fall together: AWrites runs on one query inside one transaction (rolled
    /// back and raised on failure); after the commit each row of AAnnounce is announced.
    static void WriteInOneTransaction(TDBC_Projects &AProjects, void *ABroadcaster,
        const std::function<void(TSQL_Query &AQuery)> &AWrites,
        const std::vector<std::pair<TDBC_ProjectRecord *, TDBC_TransactionType>> &AAnnounce);
    /// One insert or update of the row inside such a transaction: its stamps and its own change id.
    void ExecInTransaction(TSQL_Query &AQuery, TDBC_TransactionType ATransactionType);
    /// Posts the prepared action with the extra text (none when empty).
    void PostAction(TUserActionType AUserActionType, const QString &AExtraAction, const TWF_WriteFrame &AFrame) const;
    /// Runs AOperation on the loaded project (the class-level frame).
    static void RunOnProject(TDBC_Factory *ADBC_Factory, qint64 AProjectID, const TWF_WriteFrame &AFrame,
        const QString &AWhat,
        std::function<void(TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AFrame)> AOperation);
    /// Completes the open tasks, then closes (and with ADelete deletes) the row.
    void CloseProject(const QString &AExplanation, bool ADelete, const TWF_WriteFrame &AFrame);
};

/// The in-memory result set of project rows, with the batch operations over projects.
class TDBC_ProjectRecordTable : public TDBC_Table
{
public:
    explicit TDBC_ProjectRecordTable(TDBC_Factory *ADBC_Factory);

    /// Creates the due successor of every active chain, one each; a failing chain is reported to
    /// AErrorHandler and the others go on. True when any was created. Runs on the calling thread.
    static bool CreateRecurrentProjects(TDBC_Factory *ADBC_Factory,
        const TDBC_ProjectRecord::TOnStringEventHandler &AStatusHandler,
        const TDBC_ProjectRecord::TOnStringEventHandler &AErrorHandler, const TWF_WriteFrame &AFrame);
    void Iterate(const std::function<void(TDBC_ProjectRecord *ARecord, bool &AStop)> &AHandler);

    // Batch operations: each forks onto the projects pool without a worker and on the worker runs the
    // single-project operation on every selected row. A guard id of 0 (or an empty list) does nothing.

    /// The template's open, undeleted projects are completed.
    static void CompleteProjectsOfTemplate(TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID,
        const QString &AExplanation, const TWF_WriteFrame &AFrame);
    /// Every still recurrent project of the template (of the chain) stops recurring; one action 310 per
    /// chain, on its last project.
    static void StopRecurrencyByProjectTemplate(TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID,
        const QString &AExplanation, const TWF_WriteFrame &AFrame);
    static void StopRecurrencyByProjectBaseID(
        TDBC_Factory *ADBC_Factory, qint64 AProjectBaseID, const QString &AExplanation, const TWF_WriteFrame &AFrame);
    /// The chains of the listed projects stop; a project outside a chain is left alone.
    static void StopRecurrencyByProjectIDs(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &AProjectIDs,
        const QString &AExplanation, const TWF_WriteFrame &AFrame);
    /// The chain's other recurrent members with other rules take the new ones.
    static void ChangeRecurrencyCopyRulesByProjectBaseID(TDBC_Factory *ADBC_Factory,
        TWF_RecurrencyCopyRules ARecurrencyCopyRules, qint64 AProjectBaseID, qint64 AExcludeProjectID,
        const TWF_WriteFrame &AFrame);
    static void ChangeRecurrencyCopyRulesByProjectTemplateID(TDBC_Factory *ADBC_Factory,
        TWF_RecurrencyCopyRules ARecurrencyCopyRules, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame);
    /// The chain's other recurrent members take the automatic deadline; no audit record.
    static void ChangeAutoDeadlineByProjectBaseID(TDBC_Factory *ADBC_Factory, const TWF_ProjectDeadline &AAutoDeadline,
        qint64 AProjectBaseID, qint64 AExcludeProjectID, const TWF_WriteFrame &AFrame);
    /// The office's open projects move to the new office.
    static void ReassignProjectsByOffice(
        TDBC_Factory *ADBC_Factory, qint64 AOldOfficeID, qint64 ANewOfficeID, const TWF_WriteFrame &AFrame);
    /// The owner's open, undeleted projects go to the new owner.
    static void ReassignProjectsByOwner(TDBC_Factory *ADBC_Factory, qint64 AOldOwnerID, qint64 ANewOwnerID,
        const TExtRichText &AReassignmentNote, const TWF_WriteFrame &AFrame);
    /// The listed projects, their open tasks or both go to the new owner.
    static void ReassignProjectsByProjectIDs(TDBC_Factory *ADBC_Factory, const TStdUniqueIdList &AProjectIDs,
        qint64 ANewProjectOwnerID, bool AIsReassignProject, bool AIsReassignTasks,
        const TExtRichText &AReassignmentNote, const TWF_WriteFrame &AFrame);

private:
    /// Forks (without a worker) and runs AAction on every row AWhere selects.
    static void ForEachSelected(TDBC_Factory *ADBC_Factory, const TWF_WriteFrame &AFrame, const QString &AWhat,
        const std::function<void(TSQL_WhereQueryBuilder &AWhere)> &ASelect,
        const std::function<void(TDBC_ProjectRecord &AProject, const TWF_WriteFrame &AFrame)> &AAction);
};

/// The workstation's local clock as a TDateTime.
TDateTime LocalNow();
/// Whether the users cache holds the user with the manager or administrator role; False when it cannot
/// tell. Never throws (notification reason getters call it).
bool UserIsAdministratorOrManager(TDBC_Factory *ADBC_Factory, qint64 AUserID) noexcept;
/// "explained as: \"E\"" for a non-empty explanation, else empty.
QString ExplanationPhrase(const QString &AExplanation);

} // namespace bcv
