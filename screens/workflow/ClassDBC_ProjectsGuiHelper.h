// The interactive project and task commands: completing, failing, deleting and creating projects and
// tasks with everything their templates ask for on the way (a note, files, an invoice review, work time,
// a client e-mail, a follow-up project), then the record operations that write on the pools.
#pragma once

#include "platform/richtext/ExtRichText.h"
#include "platform/widgets/ModalResult.h"
#include "records/WorkflowWriteOperation.h"
#include "records/workflow/ClassWF_ProjectUpgradeMode.h"

#include <QString>
#include <functional>

namespace bcv {

class IRichTextMacroManager;
class TDBC_Factory;
class TStdUniqueIdList;
class TWF_RecurrentProjectsSeqInfoList;
struct TWF_TaskOwner;

/// A client e-mail a command offers for editing before it is sent.
struct TWorkflowClientEmail {
    qint64 CustomerID = 0;
    QString Subject;
    TExtRichText Body;
    QString TemplateName; ///< "ProjectCreationEmailTemplate", "ProjectCompletionEmailTemplate", …
    QString Hint;
    /// Adds the project's (and the task's) macros to the editor's macro manager.
    std::function<void(IRichTextMacroManager &AMacros)> AddMacros;
};

/// The invoice picker of a completion review: draft invoices of the office and client, "Create Blank
/// Invoice" offered, nothing preselected.
struct TWorkflowInvoiceReview {
    QString Description;
    qint64 OfficeID = 0;
    qint64 CustomerID = 0;
};

/// New work time on a project (ATaskID 0) or on a task.
struct TWorkflowWorkTime {
    qint64 CustomerID = 0, ProjectTemplateID = 0, ProjectID = 0, TaskTemplateID = 0, TaskID = 0;
};

/// The files added when a task closes.
struct TWorkflowFileUpload {
    qint64 CustomerID = 0;
    bool FixedCustomer = false;
    QString Description;
    qint64 TaskID = 0, TaskTemplateID = 0, ProjectID = 0, ProjectTemplateID = 0;
};

/// The windows of other subsystems that the commands open. An empty hook skips its step as a cancel
/// would and says so in the log. Main thread.
struct TWorkflowCommandHooks {
    std::function<void(const TWorkflowClientEmail &AEmail)> EditClientEmail;
    /// Answers the chosen or created invoice, 0 for a cancel.
    std::function<qint64(const TWorkflowInvoiceReview &AReview)> SelectInvoice;
    std::function<void(qint64 AInvoiceID)> EditInvoice;
    std::function<void(const TWorkflowWorkTime &AWorkTime)> CreateWorkTime;
    std::function<void(const TWorkflowFileUpload &AUpload)> AddFiles;
    /// The modal note editor for a new note: answers the saved note, or a blank text for a cancel. Empty:
    /// the program's note editor.
    std::function<TExtRichText(const QString &APrompt, qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID,
        qint64 AProjectID, qint64 AProjectTemplateID)>
        CreateNote;
};

/// The program's table; the subsystems that own the windows fill it at start-up.
TWorkflowCommandHooks &WorkflowCommandHooks();

/// A project handed over by its values.
struct TWF_ProjectValues {
    qint64 ProjectID = 0;
    qint64 ProjectTemplateID = 0;
    qint64 ProjectOwnerID = 0;
    qint64 CustomerID = 0;
    qint64 OfficeID = 0;
    TDateTime Deadline = 0;
    qint32 Year = 0, Quarter = 0, Month = 0, Week = 0;
};

/// The commands over one workstation and one write frame (session guard, broadcaster, worker, workflow
/// lock). They may open modal windows at any step: main thread. Refused project moves are written as audit
/// records and end quietly; only CanSetTaskDeadline and the question routines answer the caller.
class TDBC_ProjectsGuiHelper
{
public:
    TDBC_ProjectsGuiHelper(TDBC_Factory *AFactory, TWF_WriteFrame AFrame);

    /// The stored values of the project; all 0 for project 0 or a missing row. Calling thread.
    static TWF_ProjectValues ReadProjectValues(TDBC_Factory *AFactory, qint64 AProjectID);
    /// Completes (upmUpgrade) or fails (upmDowngrade) the stored task with its project's stored values.
    void GUI_CompleteStoredTask(qint64 ATaskID, TWF_ProjectUpgradeMode AMode);

    // ---- Projects
    void GUI_CreateAutoProject(const QString &AEventWord, qint32 AProjectYear, qint32 AProjectQuarter,
        qint32 AProjectMonth, qint32 AProjectWeek, qint64 AProjectOfficeID, qint64 AParentProjectOwnerID,
        qint64 AParentProjectID, qint64 ACustomerID, qint64 AProjectTemplateID);
    void GUI_CompleteProject(const TWF_ProjectValues &AProject);
    void GUI_CompleteProjectsByWhereCondition(const QString &ACondition);
    void GUI_CompleteProjectsByOwner(qint64 AUserID);
    void GUI_CompleteProjectsByOffice(qint64 AOfficeID);
    void GUI_DeleteProject(bool AStopRecurrency, qint64 ACustomerID, qint64 AProjectTemplateID, qint64 AProjectID);
    /// mrYes (delete and stop), mrNo (delete, the chain goes on) or mrCancel.
    static TModalResult AskDeleteRecurrentProjects(const TWF_RecurrentProjectsSeqInfoList &AList);
    bool AskFixTaskDeadlines(bool ADescribeByName, TDateTime ANewProjectDeadline, qint64 AProjectID);
    void ReviewInvoiceOnProjectCompletion(qint64 AOfficeID, qint64 ACustomerID, qint64 AProjectTemplateID);

    // ---- Tasks
    void GUI_CompleteTask(qint64 ATaskID, qint64 ATaskTemplateID, TDateTime ATaskDeadline,
        const TWF_ProjectValues &AProject, TWF_ProjectUpgradeMode AMode, TStdUniqueIdList *ACompletedTaskIDs);
    void GUI_CompleteAllProjectTasks(
        const TWF_ProjectValues &AProject, TWF_ProjectUpgradeMode AMode, bool AIncludeCustomTasks);
    void GUI_CompleteTasksByWhereCondition(const QString &ACondition);
    void GUI_CompleteTasksByOwner(qint64 AUserID);
    void GUI_CompleteTasksByOffice(qint64 AOfficeID);
    void GUI_CompleteTasksByTaskTemplate(qint64 ATaskTemplateID);
    void GUI_UpgradeProject(
        const TWF_ProjectValues &AProject, qint64 ACompletedTaskTemplateID, TStdUniqueIdList *ACompletedTaskIDs);
    void GUI_DowngradeProject(
        const TWF_ProjectValues &AProject, qint64 AFailedTaskTemplateID, TStdUniqueIdList *ACompletedTaskIDs);
    void GUI_JumpToAnotherTask(const TWF_ProjectValues &AProject, qint64 ANewTaskTemplateID,
        const TWF_TaskOwner &ANewTaskOwner, qint64 ANewTaskPriority, TDateTime ANewTaskDeadline,
        const TExtRichText &ANewTaskInfo);
    bool CanSetTaskDeadline(bool ADescribeByName, TDateTime ANewTaskDeadline, TDateTime AProjectDeadline,
        qint64 AProjectID, qint64 ATaskID);
    void ReviewInvoiceOnTaskCompletion(qint64 AOfficeID, qint64 ACustomerID, qint64 ATaskTemplateID);

    /// The modal note editor for a new task note (ATaskID not 0) or project note; a blank text when the
    /// user wrote none.
    static TExtRichText AskNote(const QString &APrompt, qint64 ACustomerID, qint64 ATaskID, qint64 ATaskTemplateID,
        qint64 AProjectID, qint64 AProjectTemplateID);

private:
    qint64 CurrentUserID() const;
    void ReviewInvoice(qint64 AOfficeID, qint64 ACustomerID, const QString &AFormat, const QString &ATemplateName);
    void PostMoveRefused(
        const TWF_ProjectValues &AProject, const QString &AObject, const QString &AExtra, qint64 ATaskTemplateID);
    bool ProjectHasOtherOpenOrClosedTasks(qint64 AProjectID, const TStdUniqueIdList *AExclude);
    QString OfficeColumn(const QString &ALegacy) const;

    TDBC_Factory *FFactory;
    TWF_WriteFrame FFrame;
};

} // namespace bcv
