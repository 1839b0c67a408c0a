// Whether the current user may act on a task, problem, project, user, office, note or work time, and why
// (not): each rule is a pair, a Boolean Can… or Has… and a …Reason giving the sentence that explains the
// answer, computed by the same steps.
#pragma once

#include <QString>
#include <QtGlobal>

// The rules keep nothing between calls: each call reads its arguments and the installed permission facts
// (security/PermissionFacts.h) at that moment. Main thread. Ids are 64-bit, 0 meaning none. A rule raises
// only when no permission facts are installed ("The permission rules were asked before the session
// installed its permission facts"), a fault of the program's start-up.

namespace bcv {

// ---- Tasks and problems

bool CanReassignTask(bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID);
QString CanReassignTaskReason(bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID);
bool CanChangeTaskDeadline(bool ATaskClosed, qint64 ATaskManagerID);
QString CanChangeTaskDeadlineReason(bool ATaskClosed, qint64 ATaskManagerID);
bool CanChangeTaskPriority(bool ATaskClosed, qint64 ATaskManagerID);
QString CanChangeTaskPriorityReason(bool ATaskClosed, qint64 ATaskManagerID);
bool CanChangeTaskOffice(bool ATaskClosed, qint64 AProjectOfficeID, qint64 ATaskManagerID);
QString CanChangeTaskOfficeReason(bool ATaskClosed, qint64 AProjectOfficeID, qint64 ATaskManagerID);
bool CanChangeUserTaskPriorities(bool AAllOpenTasksDisplayed, qint64 AUserID);
QString CanChangeUserTaskPrioritiesReason(bool AAllOpenTasksDisplayed, qint64 AUserID);
bool CanChangeTaskInstructions(bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID);
QString CanChangeTaskInstructionsReason(bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID);
bool CanCreateTaskProblem(bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID);
QString CanCreateTaskProblemReason(bool ATaskClosed, qint64 ATaskOwnerID, qint64 ATaskManagerID);
bool CanReassignProblem(bool AProblemSolved, qint64 AProblemOwnerID);
QString CanReassignProblemReason(bool AProblemSolved, qint64 AProblemOwnerID);
bool CanCompleteTask(
    qint32 APendingProblems, bool ATaskClosed, qint64 ATaskTemplateID, qint64 ATaskOwnerID, qint64 ATaskManagerID);
QString CanCompleteTaskReason(
    qint32 APendingProblems, bool ATaskClosed, qint64 ATaskTemplateID, qint64 ATaskOwnerID, qint64 ATaskManagerID);
bool CanFailTask(
    qint32 APendingProblems, bool ATaskClosed, qint64 ATaskTemplateID, qint64 ATaskOwnerID, qint64 ATaskManagerID);
QString CanFailTaskReason(
    qint32 APendingProblems, bool ATaskClosed, qint64 ATaskTemplateID, qint64 ATaskOwnerID, qint64 ATaskManagerID);
bool CanReopenTask(bool ATaskClosed, bool AProjectClosed, bool AProjectDeleted, qint64 ATaskTemplateID,
    qint64 AProjectID, qint64 ATaskOwnerID, qint64 ATaskManagerID);
QString CanReopenTaskReason(bool ATaskClosed, bool AProjectClosed, bool AProjectDeleted, qint64 ATaskTemplateID,
    qint64 AProjectID, qint64 ATaskOwnerID, qint64 ATaskManagerID);
bool CanBeginTaskWork(bool AWorkInProgress, bool ATaskClosed, qint64 ATaskOwnerID);
QString CanBeginTaskWorkReason(bool AWorkInProgress, bool ATaskClosed, qint64 ATaskOwnerID);
bool CanEndTaskWork(bool AWorkInProgress, bool ATaskClosed, qint64 ATaskOwnerID);
QString CanEndTaskWorkReason(bool AWorkInProgress, bool ATaskClosed, qint64 ATaskOwnerID);
/// Tasks of a future project (one that does not exist yet).
bool CanChangeFutureTaskOwner(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID);
QString CanChangeFutureTaskOwnerReason(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID);
bool CanChangeFutureTaskInstructions(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID);
QString CanChangeFutureTaskInstructionsReason(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID);

// ---- Projects (AProjectID 0: a future project)

bool CanCompleteProject(
    bool AProjectClosed, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanCompleteProjectReason(
    bool AProjectClosed, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanJumpToAnotherTask(
    bool AProjectClosed, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanJumpToAnotherTaskReason(
    bool AProjectClosed, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanReassignProject(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanReassignProjectReason(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanDeleteProject(bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanDeleteProjectReason(
    bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID);
/// ATaskTemplateToOpen: the task template the upgrade (downgrade) would open, 0 for none.
bool CanUpgradeProject(bool AProjectDeleted, bool AProjectClosed, bool ALastWorkflowTaskClosed,
    qint64 ATaskTemplateToOpen, qint64 ALastWorkflowTaskID, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanUpgradeProjectReason(bool AProjectDeleted, bool AProjectClosed, bool ALastWorkflowTaskClosed,
    qint64 ATaskTemplateToOpen, qint64 ALastWorkflowTaskID, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanDowngradeProject(bool AProjectDeleted, bool AProjectClosed, bool ALastWorkflowTaskClosed,
    qint64 ATaskTemplateToOpen, qint64 ALastWorkflowTaskID, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanDowngradeProjectReason(bool AProjectDeleted, bool AProjectClosed, bool ALastWorkflowTaskClosed,
    qint64 ATaskTemplateToOpen, qint64 ALastWorkflowTaskID, qint64 AProjectOwnerID, qint64 AProjectID);
/// ARecurrenceType 0 or less: not recurrent. AProjectID is not used.
bool CanStopRecurrentProject(
    qint32 ARecurrenceType, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanStopRecurrentProjectReason(
    qint32 ARecurrenceType, bool AProjectDeleted, qint64 AProjectTemplateID, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanChangeProjectDeadline(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanChangeProjectDeadlineReason(
    bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanChangeProjectInstructions(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanChangeProjectInstructionsReason(
    bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanCreateCustomTask(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanCreateCustomTaskReason(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanChangeProjectAutoDeadline(
    bool AProjectDeleted, qint32 ARecurrenceType, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanChangeProjectAutoDeadlineReason(
    bool AProjectDeleted, qint32 ARecurrenceType, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanChangeOwnersAndInstructionsInitializationRule(
    bool AProjectDeleted, qint32 ARecurrenceType, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanChangeOwnersAndInstructionsInitializationRuleReason(
    bool AProjectDeleted, qint32 ARecurrenceType, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanCopyOwnersAndInstructionsFromPreviousProject(bool AProjectClosed, bool AProjectDeleted, qint32 ARecurrenceType,
    qint64 APreviousProjectID, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanCopyOwnersAndInstructionsFromPreviousProjectReason(bool AProjectClosed, bool AProjectDeleted,
    qint32 ARecurrenceType, qint64 APreviousProjectID, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanCopyOwnersAndInstructionsFromTemplate(
    bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanCopyOwnersAndInstructionsFromTemplateReason(
    bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
/// Has no reason function. AFormerOfficeID is not used.
bool CanChangeProjectOffice(
    bool AProjectDeleted, bool AProjectCompleted, qint64 AFormerOfficeID, qint64 AProjectOwnerID, qint64 AProjectID);

// ---- Roles (no arguments)

bool HasAdministratorPrivileges();
QString HasAdministratorPrivilegesReason();
bool HasManagerPrivileges();
QString HasManagerPrivilegesReason();
/// Tests the outsourcer role alone: an outsourcer with other roles is refused.
bool HasNonOutsourcerPrivileges();
QString HasNonOutsourcerPrivilegesReason();
bool HasBillingPrivileges();
QString HasBillingPrivilegesReason();
bool CanCreateGlAccount();
QString CanCreateGlAccountReason();
bool CanManageUsers();
QString CanManageUsersReason();
bool CanBulkReassignUsers();
QString CanBulkReassignUsersReason();
bool CanEditOffices();
QString CanEditOfficesReason();
bool CanDeleteOffices();
QString CanDeleteOfficesReason();

// ---- Imports

bool CanImportClientsFromExcel();
QString CanImportClientsFromExcelReason();
bool CanImportClientsFromQuickBooks();
QString CanImportClientsFromQuickBooksReason();
bool CanImportDocuments();
QString CanImportDocumentsReason();

// ---- Users (AUserID: the user acted upon)

bool CanImpersonateUser(qint64 AUserID);
QString CanImpersonateUserReason(qint64 AUserID);
bool CanInviteUser(qint64 AUserID);
QString CanInviteUserReason(qint64 AUserID);
bool CanHideAndDisableUser(qint64 AUserID);
QString CanHideAndDisableUserReason(qint64 AUserID);

// ---- Work time

/// Below schema version 179 the billing role gives the right to enter work time, from 179 on the work-time
/// role. Has no reason function.
bool HasWorkTimePrivileges();
bool CanAddProjectWorkTime(bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
QString CanAddProjectWorkTimeReason(bool AProjectDeleted, qint64 AProjectOwnerID, qint64 AProjectID);
bool CanAddTaskWorkTime(qint64 ATaskOwnerID);
QString CanAddTaskWorkTimeReason(qint64 ATaskOwnerID);
bool CanAddWorkTime();
QString CanAddWorkTimeReason();
bool CanEnterCustomerWorkTime();
QString CanEnterCustomerWorkTimeReason();

// ---- Quick notes (ANoteOwnerID: the note's owner)

bool CanEditQuickNote(qint64 ANoteOwnerID);
QString CanEditQuickNoteReason(qint64 ANoteOwnerID);
bool CanDeleteQuickNote(qint64 ANoteOwnerID);
QString CanDeleteQuickNoteReason(qint64 ANoteOwnerID);

} // namespace bcv
