/*
 * Carries out the commands that complete, delete and move projects and tasks, together with the
 * questions they put to the user. Completing a task runs the prompts its template asks for, writes
 * the completion and then moves the project forward or back, which may create a task, complete the
 * project or start a follow-up project. The ids of tasks completed in a run travel along this
 * chain, so that later queries leave them out. Screens plug in through WorkflowCommandHooks; a
 * step without a hook is logged and skipped, except notes, which have a form to fall back on.
 */
#include "screens/workflow/ClassDBC_ProjectsGuiHelper.h"

#include "datacache/ClassWF_TaskOwner.h"
#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/DateTime.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskInstructions.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "records/workflow/ClassWF_ProjectRecurrencyType.h"
#include "records/workflow/ClassWF_RecurrentProjectsSeqInfo.h"
#include "screens/clients/FormEditNoteModal.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UnitPermissions.h"
#include "sql/driver/ValueTexts.h"

#include <QDate>
#include <QLoggingCategory>
#include <cmath>

namespace bcv {

namespace {

Q_LOGGING_CATEGORY(lcWorkflowCommands, "bcv.workflow.commands")

constexpr TUserActionType kFailedToCreateTask = TUserActionType(321);
constexpr TUserActionType kFailedToCompleteProject = TUserActionType(341);
constexpr TUserActionType kFailedToCreateProject = TUserActionType(322);

// Reads a whole number by column name and turns NULL into 0, the value this code takes as "none".
// Rows of a left join without a project therefore give zero ids, not an error.
qint64 Id(TSQL_Query &ARow, const char *AName)
{
    const Variant value = ARow.FieldByName(QLatin1String(AName)).Value();
    return value.IsNull() ? 0 : value.ToInt64();
}

// Same rule for dates: NULL becomes 0, which means "no deadline" in the checks below.
TDateTime Day(TSQL_Query &ARow, const char *AName)
{
    const Variant value = ARow.FieldByName(QLatin1String(AName)).Value();
    return value.IsNull() ? 0 : value.ToDateTime();
}

// Midnight of the current local day, without a time part, so deadlines computed from it start from
// a whole day.
TDateTime Today()
{
    return QDateToDateTime(QDate::currentDate());
}

// Writes to the log only; the user sees no message and the command goes on with its next step.
void Skipped(const char *AStep)
{
    qCInfo(lcWorkflowCommands, "%s is not available in this version; the step is skipped", AStep);
}

// Gives a comma-separated list for an SQL IN clause. A null list and an empty list both give empty
// text, and the caller must then leave the clause out, because "IN ()" is not valid SQL.
QString IdsText(const TStdUniqueIdList *AIDs)
{
    return AIDs && AIDs->Count() > 0 ? AIDs->GetListOfIDs(QStringLiteral(",")) : QString();
}

} // namespace

// One set of hooks for the whole process, created at the first call. It is returned by reference,
// so what a screen assigns here is seen by the commands that look afterwards.
TWorkflowCommandHooks &WorkflowCommandHooks()
{
    static TWorkflowCommandHooks hooks;
    return hooks;
}

// Stores the factory pointer without taking ownership, so the factory must outlive the helper; the
// write frame is moved in and used by the writes below.
TDBC_ProjectsGuiHelper::TDBC_ProjectsGuiHelper(TDBC_Factory *AFactory, TWF_WriteFrame AFrame)
    : FFactory(AFactory), FFrame(std::move(AFrame))
{ }

// Reads the project facts that the commands pass around. An id of 0 or less gives default values
// without a query. The text, creator and closed and deleted flags are read because the call
// returns them, but they are dropped, so the result does not tell whether the project is still
// open.
TWF_ProjectValues TDBC_ProjectsGuiHelper::ReadProjectValues(TDBC_Factory *AFactory, qint64 AProjectID)
{
    TWF_ProjectValues values;
    if (AProjectID <= 0)
        return values;
    TSQL_QueryPtr query = AFactory->CreateQuery();
    TExtRichText info;
    qint64 creator = 0, year = 0, quarter = 0, month = 0, week = 0;
    bool closed = false, deleted = false;
    AFactory->GetDBC<TDBC_Projects>()->DB_GetProjectInfo(*query, AProjectID, info, creator, values.ProjectOwnerID, year,
        quarter, month, week, values.CustomerID, values.ProjectTemplateID, values.OfficeID, values.Deadline, closed,
        deleted);
    // Taken from the argument and not from the row, so a nonzero ProjectID is no proof that a row
    // was found.
    values.ProjectID = AProjectID;
    values.Year = qint32(year);
    values.Quarter = qint32(quarter);
    values.Month = qint32(month);
    values.Week = qint32(week);
    return values;
}

// For callers that know only the task id. It reads the task, then its project, and hands both to
// GUI_CompleteTask, with a null list so that this run keeps its own list of completed tasks.
void TDBC_ProjectsGuiHelper::GUI_CompleteStoredTask(qint64 ATaskID, TWF_ProjectUpgradeMode AMode)
{
    TSQL_QueryPtr query = FFactory->CreateQuery();
    TExtRichText info;
    qint64 templateID = 0, owner = 0, manager = 0, projectID = 0, projectTemplate = 0, projectOwner = 0, customer = 0,
           priority = 0;
    TDateTime deadline = 0, projectDeadline = 0;
    FFactory->GetDBC<TDBC_Tasks>()->DB_GetTaskInfo(*query, ATaskID, info, templateID, owner, manager, deadline,
        projectID, projectTemplate, projectOwner, projectDeadline, customer, priority);
    TWF_ProjectValues project = ReadProjectValues(FFactory, projectID);
    // A task without a project still may have a client. Without this line the customer would stay
    // unset and the invoice and e-mail steps would be passed over.
    if (projectID <= 0)
        project.CustomerID = customer;
    GUI_CompleteTask(ATaskID, templateID, deadline, project, AMode, nullptr);
}

// Gives 0 when the frame carries no session, so callers must accept "no current user".
qint64 TDBC_ProjectsGuiHelper::CurrentUserID() const
{
    return FFrame.SessionMutex ? FFrame.SessionMutex->GetCurrentUserID() : 0;
}

// Gives the select expression for the office on databases from before the renamed column, and
// empty text on newer ones, where the caller uses the real column name. The old expression carries
// an alias, so rows are read under TICKET_SERVICED_BY_OFFICE_ID in both cases.
QString TDBC_ProjectsGuiHelper::OfficeColumn(const QString &ALegacy) const
{
    return FFactory->TablesVersionDB() >= TDBC_Projects::kOfficeColumnTablesVersion ? QString() : ALegacy;
}

// Asks for a note and returns its text without storing it; the callers store it. A hook, when set,
// replaces the built-in form completely.
TExtRichText TDBC_ProjectsGuiHelper::AskNote(const QString &APrompt, qint64 ACustomerID, qint64 ATaskID,
    qint64 ATaskTemplateID, qint64 AProjectID, qint64 AProjectTemplateID)
{
    if (const auto &hook = WorkflowCommandHooks().CreateNote)
        return hook(APrompt, ACustomerID, ATaskID, ATaskTemplateID, AProjectID, AProjectTemplateID);
    // The task decides the kind: with a task id the note is a task note even if a project id is
    // passed too.
    const TDBC_NoteRecord::TNoteEntityType kind = ATaskID != 0 ? TDBC_NoteRecord::netTask : TDBC_NoteRecord::netProject;
    std::unique_ptr<TDBC_NoteRecord> note = ShowFormCreateNoteModal(
        kind, APrompt, ACustomerID, ATaskID, ATaskTemplateID, AProjectID, AProjectTemplateID, 0, 0, 0, 0);
    TExtRichText text;
    text.MakeBlank();
    // No note from the form leaves the text blank. Callers then store no note but carry on with
    // the command, so leaving the form does not cancel a completion or deletion.
    if (note)
        text = note->GetRichText();
    return text;
}

// ---- Projects

void TDBC_ProjectsGuiHelper::GUI_CreateAutoProject(const QString &AEventWord, qint32 AProjectYear,
    qint32 AProjectQuarter, qint32 AProjectMonth, qint32 AProjectWeek, qint64 AProjectOfficeID,
    qint64 AParentProjectOwnerID, qint64 AParentProjectID, qint64 ACustomerID, qint64 AProjectTemplateID)
{
    // The reason lambda below is made before the template is read, when the owner is not yet
    // known. It shares this cell instead of copying a value that would stay 0.
    auto toBeOwner = std::make_shared<qint64>(0);
    const TDBC_UserActionRecord::TUserEmailNotificationReasonGetterShort reason
        = [toBeOwner, AParentProjectOwnerID](qint64 AUserID) {
              if (*toBeOwner != 0 && AUserID == *toBeOwner)
                  return QStringLiteral("You are the to-be project owner of this project");
              if (AUserID == AParentProjectOwnerID)
                  return QStringLiteral("You are the project owner of the project that attempted to create this "
                                        "project");
              return QString();
          };
    auto *templates = FFactory->GetDBC<TDBC_ProjectTemplates>();
    QString failure;
    QString templateName;
    TWF_NewProjectValues values;
    TWF_OwnerAssignmentMode mode = oamManual;
    {
        // The braces release the cached template record before any e-mail editor, write or error
        // message. What is needed later is copied into values, templateName and failure.
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> record = templates->GetRecordIntf(AProjectTemplateID);
        if (!record) {
            // An empty failure text means that the project can be created. The texts are parts of
            // a sentence that follow "because" in the final message.
            failure = QStringLiteral("project template #%1 was not found").arg(AProjectTemplateID);
        } else {
            templateName = record->GetProjectTemplateName();
            const QString description = record->GetProjectTemplateDescription(false, false);
            // The first reason found wins: a template that is both deleted and disabled is
            // reported as deleted. Recurrent templates are refused because this method creates
            // single projects only.
            if (record->GetDeletedValue())
                failure = description + QStringLiteral(" is deleted");
            else if (record->GetIsDisabled())
                failure = description + QStringLiteral(" is disabled");
            else if (record->GetRecurrencyType() != prtNonRecurrent)
                failure = description + QStringLiteral(" is a recurrent project template");
            else {
                // Also fills mode, which tells how the owner was assigned and must go along to
                // CreateCustomProject with the owner itself.
                values.ProjectOwnerID = TDBC_ProjectRecord::GetDefaultProjectOwnerID(
                    FFactory, record->GetDefaultProjectOwner(), ACustomerID, CurrentUserID(), mode);
                *toBeOwner = values.ProjectOwnerID;
                // The deadline is counted from today by the template's own rule, not taken from
                // the parent project.
                values.ProjectDeadline = record->GetRecurrency().CalcDeadlineDate(record->GetAutoDeadline(), Today());
                values.ProjectPeriod = record->GetProjectPeriod();
                values.ProjectInstructions = record->GetDefaultProjectInstructions();
                values.RecurrencyCopyRules = record->GetRecurrencyCopyRules();
                values.ProjectAutoDeadline = record->GetAutoDeadline();
            }
        }
    }
    if (failure.isEmpty()) {
        // The editor opens before the project is written, so the macros get the planned values
        // rather than a stored row. Without a client there is nobody to write to and the step is
        // left out.
        if (ACustomerID != 0 && templates->GetIsEmailOnCreate(AProjectTemplateID)) {
            TWorkflowClientEmail email;
            templates->GetCustomerEmailOnCreateEmailTemplate(AProjectTemplateID, email.Body, email.Subject);
            email.CustomerID = ACustomerID;
            email.TemplateName = QStringLiteral("ProjectCreationEmailTemplate");
            email.Hint = QStringLiteral("You are editing the email notification to a client for a new project.");
            const TDateTime deadline = values.ProjectDeadline;
            // Captures by value, so the macros do not depend on this method's locals when the hook
            // runs them.
            email.AddMacros = [=](IRichTextMacroManager &AMacros) {
                TDBC_ProjectRecord::AddProjectMacros(
                    AMacros, templateName, deadline, AProjectYear, AProjectQuarter, AProjectMonth, AProjectWeek);
            };
            if (const auto &hook = WorkflowCommandHooks().EditClientEmail)
                hook(email);
            else
                Skipped("The client e-mail editor");
        }
        // One person gets all three roles: the owner worked out from the template is also manager
        // and creator.
        values.ProjectManagerID = values.ProjectCreatorID = values.ProjectOwnerID;
        values.ProjectParentID = AParentProjectID;
        values.ProjectTemplateID = AProjectTemplateID;
        values.ProjectCustomerID = ACustomerID;
        values.ProjectOfficeID = AProjectOfficeID;
        values.ProjectYear = AProjectYear;
        values.ProjectQuarter = AProjectQuarter;
        values.ProjectMonth = AProjectMonth;
        values.ProjectWeek = AProjectWeek;
        // Certain at this point, since a recurrent template has been turned into a failure above.
        values.ProjectRecurrencyType = prtNonRecurrent;
        TDBC_ProjectRecord::CreateCustomProject(
            FFactory, values, mode, nullptr, nullptr, 0, FFrame.OnThread(nullptr), nullptr);
        return;
    }
    // From here on the creation has failed. The failure is recorded against the parent project,
    // because no new project exists, and then shown to the user.
    const QString parent = TDBC_ProjectRecord::GetProjectDescription(FFactory, AParentProjectID, true, false);
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FFactory, kFailedToCreateProject, taeProject, AParentProjectID, FFrame.SessionMutex, reason);
    action->ForUserID(AParentProjectOwnerID)
        .ForProjectTemplateID(AProjectTemplateID)
        .ForCustomerID(ACustomerID)
        .ForOfficeID(AProjectOfficeID)
        .ForObject(QStringLiteral("the project \"%1\" as the result of the %2 of %3")
                       .arg(templateName.isEmpty() ? QStringLiteral("#%1").arg(AProjectTemplateID) : templateName,
                           AEventWord, parent))
        .SetErrorIndicator(failure);
    // Post takes over the action, so it has to be filled in completely before this call and not
    // touched after it.
    TDBC_UserActionRecord::Post(std::move(action), FFrame.Broadcaster, FFrame.Thread);
    // With the event word "completion" and template 12 missing, this reads "Failed to create the
    // project as the result of the completion of (parent) because project template #12 was not
    // found".
    ShowErrorMessage(EnsureSentenceEnd(QStringLiteral("Failed to create the project as the result of the ") + AEventWord
        + QStringLiteral(" of ") + parent + QStringLiteral(" because ") + failure));
}

// Completes one project in three stages: the prompts its template asks for, the write, then the
// follow-up project. The prompts come first because the note's text goes into the write. A project
// without a template skips the prompts and the follow-up and is simply written as completed with a
// blank explanation.
void TDBC_ProjectsGuiHelper::GUI_CompleteProject(const TWF_ProjectValues &AProject)
{
    TExtRichText explanation;
    explanation.MakeBlank();
    auto *templates = FFactory->GetDBC<TDBC_ProjectTemplates>();
    const qint64 templateID = AProject.ProjectTemplateID;
    if (templateID != 0) {
        if (templates->GetAttachNoteOnClose(templateID)) {
            explanation = AskNote(QStringLiteral("Please enter a note on this project completion."),
                AProject.CustomerID, 0, 0, AProject.ProjectID, templateID);
            // The note is stored as a record of its own, and its plain text is used again as the
            // explanation of the completion below.
            if (!explanation.IsBlank())
                TDBC_NoteRecord::CreateNewNoteForProject(FFactory, explanation, AProject.CustomerID, AProject.ProjectID,
                    templateID, FFrame.SessionMutex, FFrame.Broadcaster, FFrame.Thread);
        }
        // An invoice needs somebody to bill, so projects without a client skip this prompt even
        // when the template asks for it.
        if (AProject.CustomerID != 0 && templates->GetReviewInvoice(templateID))
            ReviewInvoiceOnProjectCompletion(AProject.OfficeID, AProject.CustomerID, templateID);
        if (templates->GetCreateWorkTimeOnClose(templateID)) {
            // The last two values are the task template and the task, both 0 because the work time
            // belongs to the project as a whole.
            if (const auto &hook = WorkflowCommandHooks().CreateWorkTime)
                hook({AProject.CustomerID, templateID, AProject.ProjectID, 0, 0});
            else
                Skipped("The work-time editor");
        }
        TWorkflowClientEmail email;
        // The client is tested first, so the template is not asked without one. The call fills
        // body and subject and returns false when there is no e-mail to edit.
        if (AProject.CustomerID != 0
            && templates->GetCustomerEmailOnCompleteEmailTemplate(templateID, email.Body, email.Subject)) {
            email.CustomerID = AProject.CustomerID;
            email.TemplateName = QStringLiteral("ProjectCompletionEmailTemplate");
            email.Hint = QStringLiteral("You are editing the email notification for the completion of a project.");
            const QString name = templates->GetProjectTemplateName(templateID);
            // Copies the project values into the lambda; the parameter is a reference and may be
            // gone by the time the macros are asked for.
            email.AddMacros = [name, AProject](IRichTextMacroManager &AMacros) {
                TDBC_ProjectRecord::AddProjectMacros(
                    AMacros, name, AProject.Deadline, AProject.Year, AProject.Quarter, AProject.Month, AProject.Week);
            };
            if (const auto &hook = WorkflowCommandHooks().EditClientEmail)
                hook(email);
            else
                Skipped("The client e-mail editor");
        }
    }
    TDBC_ProjectRecord::CompleteProject(FFactory, AProject.ProjectID, explanation.PlainText, FFrame.OnThread(nullptr));
    if (templateID == 0)
        return;
    // An id of 0 means no follow-up. The new project takes over period, office and client, has
    // this project as its parent, and a failure to create it is reported to this project's owner.
    // It runs after the write, so the parent is completed first.
    if (const qint64 followUp = templates->GetCreateProjectOnCompletion(templateID, AProject.CustomerID))
        GUI_CreateAutoProject(QStringLiteral("completion"), AProject.Year, AProject.Quarter, AProject.Month,
            AProject.Week, AProject.OfficeID, AProject.ProjectOwnerID, AProject.ProjectID, AProject.CustomerID,
            followUp);
}

// Completes the open, undeleted projects that match a condition. The condition goes into the SQL
// as it is, so it must be a finished expression on TT_TICKETS. It stands in brackets, which keeps
// an OR inside it from bypassing the two filters in front.
void TDBC_ProjectsGuiHelper::GUI_CompleteProjectsByWhereCondition(const QString &ACondition)
{
    const QString office = OfficeColumn(QStringLiteral("[CO_ID] AS [TICKET_SERVICED_BY_OFFICE_ID]"));
    const QString sql
        = QStringLiteral("SELECT [TICKET_ID], [TICKET_TYPE_ID], [TICKET_OWNER], [TICKET_CREATOR], [CUSTOMER_ID], "
                         "[TICKET_INFO], [TICKET_YEAR], [TICKET_DUEBY], [TICKET_INFO_RTF], [TICKET_QUARTER], "
                         "[TICKET_MONTH], [TICKET_WEEK], %1 FROM [TT_TICKETS] WHERE ([TT_TICKETS].[TICKET_CLOSED]=0) "
                         "AND ([TT_TICKETS].[TICKET_DELETED]=0) AND (%2)")
              .arg(office.isEmpty() ? QStringLiteral("[TICKET_SERVICED_BY_OFFICE_ID]") : office, ACondition);
    TSQL_QueryPtr query = FFactory->CreateQuery();
    FFactory->sqlIterate(*query, sql, [this](TSQL_Query &ARow) {
        // The row holds what GUI_CompleteProject needs, so ReadProjectValues and its extra query
        // are not used here.
        TWF_ProjectValues project;
        project.ProjectID = Id(ARow, "TICKET_ID");
        project.ProjectTemplateID = Id(ARow, "TICKET_TYPE_ID");
        project.ProjectOwnerID = Id(ARow, "TICKET_OWNER");
        project.CustomerID = Id(ARow, "CUSTOMER_ID");
        project.OfficeID = Id(ARow, "TICKET_SERVICED_BY_OFFICE_ID");
        project.Deadline = Day(ARow, "TICKET_DUEBY");
        // The period columns are read like ids: NULL gives 0 and the number is then narrowed to 32
        // bits.
        project.Year = qint32(Id(ARow, "TICKET_YEAR"));
        project.Quarter = qint32(Id(ARow, "TICKET_QUARTER"));
        project.Month = qint32(Id(ARow, "TICKET_MONTH"));
        project.Week = qint32(Id(ARow, "TICKET_WEEK"));
        GUI_CompleteProject(project);
    });
}

void TDBC_ProjectsGuiHelper::GUI_CompleteProjectsByOwner(qint64 AUserID)
{
    GUI_CompleteProjectsByWhereCondition(QStringLiteral("[TT_TICKETS].[TICKET_OWNER]=%1").arg(AUserID));
}

// Chooses the office column by the version of the database tables. The alias made by OfficeColumn
// does not help here, since a WHERE clause cannot use a name defined in its own SELECT list.
void TDBC_ProjectsGuiHelper::GUI_CompleteProjectsByOffice(qint64 AOfficeID)
{
    const bool legacy = FFactory->TablesVersionDB() < TDBC_Projects::kOfficeColumnTablesVersion;
    GUI_CompleteProjectsByWhereCondition((legacy ? QStringLiteral("[TT_TICKETS].[CO_ID]=%1")
                                                 : QStringLiteral("[TT_TICKETS].[TICKET_SERVICED_BY_OFFICE_ID]=%1"))
                                             .arg(AOfficeID));
}

// Deletes one project, first asking for a note if its template wants one. AStopRecurrency is
// passed on as given; the question about it is not asked here and belongs before this call.
void TDBC_ProjectsGuiHelper::GUI_DeleteProject(
    bool AStopRecurrency, qint64 ACustomerID, qint64 AProjectTemplateID, qint64 AProjectID)
{
    TExtRichText explanation;
    explanation.MakeBlank();
    if (AProjectTemplateID != 0
        && FFactory->GetDBC<TDBC_ProjectTemplates>()->GetAttachNoteOnDeletion(AProjectTemplateID)) {
        explanation = AskNote(QStringLiteral("Please enter a note on this project deletion."), ACustomerID, 0, 0,
            AProjectID, AProjectTemplateID);
        // A blank note is not stored, but the deletion below goes ahead with an empty explanation.
        if (!explanation.IsBlank())
            TDBC_NoteRecord::CreateNewNoteForProject(FFactory, explanation, ACustomerID, AProjectID, AProjectTemplateID,
                FFrame.SessionMutex, FFrame.Broadcaster, FFrame.Thread);
    }
    TDBC_ProjectRecord::DeleteProject(
        FFactory, AProjectID, explanation.PlainText, AStopRecurrency, FFrame.OnThread(nullptr));
}

// Asks whether deleting recurrent projects should also stop them from coming back; nothing is
// deleted here. The wording depends on the counts: one project of one sequence, several of one
// sequence, or several sequences. Yes stops the recurrence, No removes the instances only, and
// Cancel gives up the deletion.
TModalResult TDBC_ProjectsGuiHelper::AskDeleteRecurrentProjects(const TWF_RecurrentProjectsSeqInfoList &AList)
{
    const int projects = AList.GetProjectCount();
    const int sequences = AList.GetSequenceCount();
    // With no project or no sequence in the list there is nothing to stop, so the answer is mrNo
    // without a dialog.
    if (projects < 1 || sequences < 1)
        return mrNo;
    if (sequences == 1) {
        // Item 0 speaks for the whole list because there is just one sequence. The name is put in
        // lower case as it lands in the middle of a sentence.
        const QString schedule
            = TWF_ProjectRecurrencyTypeHelper::AsString(AList.Item(0).RecurrencyType(), true).toLower();
        if (projects == 1)
            return ShowThreeButtonQuestion(QStringLiteral("Recurrent project deletion"),
                QStringLiteral("You are deleting an instance of a recurrent project based on ") + schedule
                    + QStringLiteral(" schedule. Would you like to also stop this project from reoccurring in the "
                                     "future?"),
                QStringLiteral("Yes"), QStringLiteral("Delete project and stop it from reoccurring"),
                QStringLiteral("No"), QStringLiteral("Delete this project instance but keep project reoccurring"),
                QStringLiteral("Cancel"), QStringLiteral("Cancel project deletion"), 33, 32, 2);
        // The number is filled into the first piece before the schedule is appended: three
        // projects of one sequence give "You are deleting 3 instances of a recurrent project based
        // on" and then the schedule.
        return ShowThreeButtonQuestion(QStringLiteral("Recurrent projects deletion"),
            QStringLiteral("You are deleting %1 instances of a recurrent project based on ").arg(projects) + schedule
                + QStringLiteral(" schedule. Would you like to also stop this project from reoccurring in the future?"),
            QStringLiteral("Yes"), QStringLiteral("Delete project instances and stop project from reoccurring"),
            QStringLiteral("No"), QStringLiteral("Delete these project instances but keep project reoccurring"),
            QStringLiteral("Cancel"), QStringLiteral("Cancel deletion"), 33, 32, 2);
    }
    // The schedule is left out because the sequences may differ. Five projects from two sequences
    // give "5 instances of 2 recurrent projects".
    return ShowThreeButtonQuestion(QStringLiteral("Recurrent projects deletion"),
        QStringLiteral("You are deleting %1 instances of %2 recurrent projects. Would you like to also stop these "
                       "projects from reoccurring in the future?")
            .arg(projects)
            .arg(sequences),
        QStringLiteral("Yes"), QStringLiteral("Delete projects and stop them from reoccurring"), QStringLiteral("No"),
        QStringLiteral("Delete these projects instances but keep projects reoccurring"), QStringLiteral("Cancel"),
        QStringLiteral("Cancel deletion"), 33, 32, 2);
}

// Finds out whether task deadlines should be pulled in to a new project deadline. True comes back
// when the user agrees and also when there was nothing to ask, so it does not prove that a
// question was shown; false means the offer was not accepted. No deadline is changed here.
bool TDBC_ProjectsGuiHelper::AskFixTaskDeadlines(bool ADescribeByName, TDateTime ANewProjectDeadline, qint64 AProjectID)
{
    if (AProjectID == 0 || ANewProjectDeadline == 0)
        return true;
    // The returned text describes the tasks in conflict and fits after "has" in the question;
    // empty text means there are none.
    const QString description
        = FFactory->GetDBC<TDBC_Projects>()->DB_NeedToSynchronizeTaskDeadlines(AProjectID, ANewProjectDeadline);
    if (description.isEmpty())
        return true;
    const QString subject = ADescribeByName
        ? TDBC_ProjectRecord::GetProjectDescription(FFactory, AProjectID, false, true)
        : QStringLiteral("This project");
    // Only mrYes counts as agreement; another result keeps the deadlines as they are.
    return ShowTwoButtonQuestion(QStringLiteral("Fix Task Deadlines"),
               subject + QStringLiteral(" has ") + description
                   + QStringLiteral(". Do you want to set these task deadlines to this project deadline?"),
               QStringLiteral("Fix Deadlines"),
               QStringLiteral("Make the tasks be due no later than this project deadline"), QStringLiteral("Cancel"),
               QStringLiteral("Keep everything as is"), 10, 2)
        == mrYes;
}

// Lets the user pick an invoice for a client and then opens it for editing. AFormat must hold
// three places: %1 for the client, %2 for the office and %3 for the template name. Users without
// billing rights get no prompt and no message.
void TDBC_ProjectsGuiHelper::ReviewInvoice(
    qint64 AOfficeID, qint64 ACustomerID, const QString &AFormat, const QString &ATemplateName)
{
    if (!HasBillingPrivileges())
        return;
    // Looks for an office in three steps: the one passed in, the client's own, then the default
    // invoice office. If all three are 0 the review still goes ahead and the prompt says
    // "undefined office".
    qint64 office = AOfficeID;
    if (office == 0)
        office = FFactory->GetDBC<TDBC_Customers>()->GetCustomerOfficeID(ACustomerID);
    if (office == 0)
        office = FFactory->GetDBC<TDBC_Offices>()->GetDefaultInvoiceOfficeID();
    const QString client = TDBC_Customers::GetCustomerDescription(FFactory, ACustomerID, true, false);
    const QString officeText = office == 0 ? QStringLiteral("undefined office")
                                           : TDBC_OfficeRecord::GetOfficeDescription(FFactory, office, true, true);
    // The three texts are filled in by one call, so a "%2" inside a client's name is not replaced
    // by the office. Chained calls would do that.
    const TWorkflowInvoiceReview review {AFormat.arg(client, officeText, ATemplateName), office, ACustomerID};
    const auto &hooks = WorkflowCommandHooks();
    if (!hooks.SelectInvoice) {
        Skipped("The invoice picker");
        return;
    }
    // An invoice id of 0 means that none was picked, so there is nothing to open.
    const qint64 invoice = hooks.SelectInvoice(review);
    if (invoice == 0)
        return;
    if (hooks.EditInvoice)
        hooks.EditInvoice(invoice);
    else
        Skipped("The invoice editor");
}

void TDBC_ProjectsGuiHelper::ReviewInvoiceOnProjectCompletion(
    qint64 AOfficeID, qint64 ACustomerID, qint64 AProjectTemplateID)
{
    if (AProjectTemplateID == 0 || ACustomerID == 0)
        return;
    // The template's name is part of the prompt so that the user can find the option that caused
    // it.
    ReviewInvoice(AOfficeID, ACustomerID,
        QStringLiteral("Please select an invoice or create a new invoice for %1 and %2 to bill work time for the "
                       "completed project. You see this dialog because of the option \"Prompt to review the client "
                       "invoice upon project completion as the result of billable work\" in your project template "
                       "\"%3\"."),
        FFactory->GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateName(AProjectTemplateID));
}

// ---- Tasks

void TDBC_ProjectsGuiHelper::ReviewInvoiceOnTaskCompletion(qint64 AOfficeID, qint64 ACustomerID, qint64 ATaskTemplateID)
{
    // Works like the project variant, but the wording and the name come from the task template. If
    // either id is 0 there is no prompt.
    if (ATaskTemplateID == 0 || ACustomerID == 0)
        return;
    ReviewInvoice(AOfficeID, ACustomerID,
        QStringLiteral("Please select an invoice or create a new invoice for %1 and %2 to bill work time for the "
                       "completed task. You see this dialog because of the option \"Prompt to review the client "
                       "invoice upon task completion as the result of billable work\" in your task template \"%3\"."),
        FFactory->GetDBC<TDBC_TaskTemplates>()->GetTaskTemplateName(ATaskTemplateID));
}

// Completes one task and moves its project accordingly. AMode tells what happened: upgrade is
// success, downgrade is failure, and other modes close the task without a move. The template's
// prompts run first, then the write, then the move, which can come back here through
// GUI_DowngradeProject. ACompletedTaskIDs may be null; when given it gains this task's id, so a
// caller can close several tasks with one list. A task without a template has no prompts.
void TDBC_ProjectsGuiHelper::GUI_CompleteTask(qint64 ATaskID, qint64 ATaskTemplateID, TDateTime ATaskDeadline,
    const TWF_ProjectValues &AProject, TWF_ProjectUpgradeMode AMode, TStdUniqueIdList *ACompletedTaskIDs)
{
    TExtRichText explanation;
    explanation.MakeBlank();
    auto *taskTemplates = FFactory->GetDBC<TDBC_TaskTemplates>();
    const auto &hooks = WorkflowCommandHooks();
    if (ATaskTemplateID != 0) {
        if (taskTemplates->GetAttachNoteOnClose(ATaskTemplateID)) {
            // Failing a task uses the same template option as completing it; only the prompt's
            // wording differs.
            explanation
                = AskNote(AMode == upmDowngrade ? QStringLiteral("Please enter a note on this task failure.")
                                                : QStringLiteral("Please enter a note on this task completion."),
                    AProject.CustomerID, ATaskID, ATaskTemplateID, AProject.ProjectID, AProject.ProjectTemplateID);
            if (!explanation.IsBlank())
                TDBC_NoteRecord::CreateNewNoteForTask(FFactory, explanation, AProject.CustomerID, ATaskID,
                    ATaskTemplateID, AProject.ProjectID, AProject.ProjectTemplateID, FFrame.SessionMutex,
                    FFrame.Broadcaster, FFrame.Thread);
        }
        if (taskTemplates->GetAttachFileOnClose(ATaskTemplateID)) {
            TWorkflowFileUpload upload;
            upload.CustomerID = AProject.CustomerID;
            // With a known client the upload is tied to that client; with id 0 the flag stays
            // false.
            upload.FixedCustomer = AProject.CustomerID > 0;
            upload.Description = TDBC_TaskRecord::GetTaskProjectDescription(FFactory, ATaskID, true);
            upload.TaskID = ATaskID;
            upload.TaskTemplateID = ATaskTemplateID;
            upload.ProjectID = AProject.ProjectID;
            upload.ProjectTemplateID = AProject.ProjectTemplateID;
            if (hooks.AddFiles)
                hooks.AddFiles(upload);
            else
                Skipped("Adding files");
        }
        if (AProject.CustomerID != 0 && taskTemplates->GetReviewInvoice(ATaskTemplateID))
            ReviewInvoiceOnTaskCompletion(AProject.OfficeID, AProject.CustomerID, ATaskTemplateID);
        if (taskTemplates->GetCreateWorkTimeOnClose(ATaskTemplateID)) {
            if (hooks.CreateWorkTime)
                hooks.CreateWorkTime(
                    {AProject.CustomerID, AProject.ProjectTemplateID, AProject.ProjectID, ATaskTemplateID, ATaskID});
            else
                Skipped("The work-time editor");
        }
        TWorkflowClientEmail email;
        // The e-mail tells the client of a success, so it is left out on failure and on jumps. The
        // version test comes first, so with tables of version 182 or lower the template is not
        // asked for its text.
        if (FFactory->TablesVersionDB() > 182 && AProject.CustomerID != 0 && AMode == upmUpgrade
            && taskTemplates->GetCustomerEmailOnCompleteEmailTemplate(ATaskTemplateID, email.Body, email.Subject)) {
            email.CustomerID = AProject.CustomerID;
            email.TemplateName = QStringLiteral("ProjectTaskCompletionEmailTemplate");
            email.Hint = QStringLiteral("You are editing the notification for the completion of a task.");
            const QString taskName = taskTemplates->GetTaskTemplateName(ATaskTemplateID);
            // Template id 0 covers a project made without a template and also a task without a
            // project; both show as "Custom project" in the e-mail.
            const QString projectName = AProject.ProjectTemplateID == 0
                ? QStringLiteral("Custom project")
                : FFactory->GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateName(AProject.ProjectTemplateID);
            email.AddMacros = [=](IRichTextMacroManager &AMacros) {
                TDBC_TaskRecord::AddTaskMacros(AMacros, taskName, ATaskDeadline);
                TDBC_ProjectRecord::AddProjectMacros(AMacros, projectName, AProject.Deadline, AProject.Year,
                    AProject.Quarter, AProject.Month, AProject.Week);
            };
            if (hooks.EditClientEmail)
                hooks.EditClientEmail(email);
            else
                Skipped("The client e-mail editor");
        }
    }
    // Serves as the list when the caller passed none. It lives until this method returns, which is
    // long enough for the moves below, and lets them count on a list that is not null.
    TStdUniqueIdList own(1, true);
    TStdUniqueIdList *completed = ACompletedTaskIDs ? ACompletedTaskIDs : &own;
    // Must happen before the moves: they leave the listed ids out when they look for other open or
    // closed tasks, so this task does not block its own project.
    completed->TryAdd(ATaskID);
    TDBC_TaskRecord::CompleteTask(
        FFactory, ATaskID, AMode, explanation.PlainText, true, false, FFrame.OnThread(nullptr));
    switch (AMode) {
    case upmUpgrade:
        // The follow-up project is separate from the next task. It is created first, and
        // GUI_UpgradeProject then still moves the current project on.
        if (ATaskTemplateID != 0)
            if (const qint64 followUp
                = taskTemplates->GetCreateProjectOnCompletion(ATaskTemplateID, AProject.CustomerID))
                GUI_CreateAutoProject(QStringLiteral("completion"), AProject.Year, AProject.Quarter, AProject.Month,
                    AProject.Week, AProject.OfficeID, AProject.ProjectOwnerID, AProject.ProjectID, AProject.CustomerID,
                    followUp);
        GUI_UpgradeProject(AProject, ATaskTemplateID, completed);
        break;
    case upmDowngrade:
        if (ATaskTemplateID != 0) {
            // Unlike the call for a completion, this one takes no client, so the follow-up on
            // failure depends on the template alone.
            if (const qint64 followUp = taskTemplates->GetCreateProjectOnFailure(ATaskTemplateID))
                GUI_CreateAutoProject(QStringLiteral("failure"), AProject.Year, AProject.Quarter, AProject.Month,
                    AProject.Week, AProject.OfficeID, AProject.ProjectOwnerID, AProject.ProjectID, AProject.CustomerID,
                    followUp);
            // The template can have a failed task end the project. The break then leaves the
            // switch, so no earlier task is opened in a project that has just been completed.
            if (taskTemplates->GetCompleteCurrentProjectOnFailure(ATaskTemplateID)) {
                GUI_CompleteProject(AProject);
                break;
            }
        }
        GUI_DowngradeProject(AProject, ATaskTemplateID, completed);
        break;
    default:
        // Other modes, such as the jump, create no task here; the caller does that. The project
        // only gets a new time stamp, and a task without a project needs none.
        if (AProject.ProjectID != 0)
            TDBC_ProjectRecord::UpdateProjectTimestamp(FFactory, AProject.ProjectID, FFrame);
        break;
    }
}

// Records that a project could not be moved and shows no dialog. AObject names what was to be
// created and AExtra gives the reason, starting with "because". The task id is 0 because the task
// was never created. The action is addressed to the project owner.
void TDBC_ProjectsGuiHelper::PostMoveRefused(
    const TWF_ProjectValues &AProject, const QString &AObject, const QString &AExtra, qint64 ATaskTemplateID)
{
    const qint64 owner = AProject.ProjectOwnerID;
    // The owner id was copied to a local so that this lambda holds a number and no reference to
    // AProject.
    std::unique_ptr<TDBC_UserActionRecord> action
        = TDBC_UserActionRecord::Prepare(FFactory, kFailedToCreateTask, taeTask, 0, FFrame.SessionMutex,
            TDBC_UserActionRecord::TUserEmailNotificationReasonGetterShort([owner](qint64 AUserID) {
                return AUserID == owner ? QStringLiteral("You are the owner of the project") : QString();
            }));
    action->ForProjectID(AProject.ProjectID)
        .ForProjectTemplateID(AProject.ProjectTemplateID)
        .ForCustomerID(AProject.CustomerID)
        .ForOfficeID(AProject.OfficeID)
        .ForUserID(owner)
        .ForObject(AObject)
        .ExtraAction(AExtra);
    // Only set when one template caused the refusal; refusals about the project as a whole pass 0.
    if (ATaskTemplateID != 0)
        action->ForTaskTemplateID(ATaskTemplateID);
    TDBC_UserActionRecord::Post(std::move(action), FFrame.Broadcaster, FFrame.Thread);
}

// Tells whether the project has tasks apart from the excluded ones, open or closed, with or
// without a template. If it has tasks 11 and 12 and the list holds 12, the query adds "NOT IN
// (12)", counts 1 and gives true; with both listed it counts 0 and gives false.
bool TDBC_ProjectsGuiHelper::ProjectHasOtherOpenOrClosedTasks(qint64 AProjectID, const TStdUniqueIdList *AExclude)
{
    const QString ids = IdsText(AExclude);
    const Variant count = FFactory->sqlGetValue(
        QStringLiteral("SELECT Count(*) AS [RESULT] FROM [TT_TASKS] WHERE ([TICKET_ID]=%1)").arg(AProjectID)
        + (ids.isEmpty() ? QString() : QStringLiteral(" AND ([TASK_ID] NOT IN (%1))").arg(ids)));
    return !count.IsNull() && count.ToInt64() > 0;
}

// Moves a project to its next task, or completes it when there is none. With a known task template
// the next step follows from it. With template 0 the position is worked out from the project's
// other tasks, leaving out those in ACompletedTaskIDs. A move that is not allowed is recorded
// through PostMoveRefused and changes nothing. Without a project there is nothing to move.
void TDBC_ProjectsGuiHelper::GUI_UpgradeProject(
    const TWF_ProjectValues &AProject, qint64 ACompletedTaskTemplateID, TStdUniqueIdList *ACompletedTaskIDs)
{
    if (AProject.ProjectID == 0)
        return;
    auto *taskTemplates = FFactory->GetDBC<TDBC_TaskTemplates>();
    auto *projects = FFactory->GetDBC<TDBC_Projects>();
    const QString object = QStringLiteral("the next task");
    const auto refuse
        = [&](const QString &AExtra, qint64 ATemplate) { PostMoveRefused(AProject, object, AExtra, ATemplate); };
    // The last template of the sequence is exempt, so a project can still reach its completion
    // even if that template does not allow upgrades.
    const auto forbidsUpgrade = [&](qint64 ATemplate) {
        return ATemplate != taskTemplates->GetLastTaskTemplateID(AProject.ProjectTemplateID)
            && !taskTemplates->GetUpgradeProjectOnClose(ATemplate);
    };
    const qint64 completedTemplate = ACompletedTaskTemplateID;
    if (completedTemplate != 0 && forbidsUpgrade(completedTemplate)) {
        refuse(QStringLiteral("because the completed task template does not allow upgrading the project on task "
                              "completion"),
            completedTemplate);
        return;
    }
    TSQL_QueryPtr query = FFactory->CreateQuery();
    // A null list and an empty list count as the same here, but the test on the last closed task
    // further down tells them apart.
    const bool listEmpty = !ACompletedTaskIDs || ACompletedTaskIDs->Count() == 0;
    qint64 next = 0;
    if (completedTemplate != 0) {
        next = taskTemplates->GetUpgradedTaskTemplateID(completedTemplate);
    } else if (!ProjectHasOtherOpenOrClosedTasks(AProject.ProjectID, ACompletedTaskIDs)) {
        // A project without other tasks has not begun its sequence, so it starts at the first
        // template.
        next = taskTemplates->GetFirstTaskTemplateID(AProject.ProjectTemplateID);
    } else {
        qint64 openTask = 0, openTemplate = 0;
        projects->DB_GetLastOpenedTaskForProjectID(
            *query, AProject.ProjectID, false, openTask, openTemplate, ACompletedTaskIDs);
        // The project's position is already held by an open workflow task; creating the next one
        // would leave two steps open at once.
        if (openTask != 0) {
            refuse(QStringLiteral("because there is another open workflow task for this project"), 0);
            return;
        }
        qint64 closedTask = 0, closedTemplate = 0;
        projects->DB_GetLastClosedTaskForProjectID(
            *query, AProject.ProjectID, false, closedTask, closedTemplate, ACompletedTaskIDs);
        if (closedTask == 0) {
            // No workflow task was closed yet. With an empty list the sequence starts at once and
            // the count is not queried. If tasks were just completed, other tasks that are still
            // open prevent the start.
            if (listEmpty
                || projects->DB_GetOpenTaskCountForProjectID(*query, AProject.ProjectID, true, ACompletedTaskIDs) == 0)
                next = taskTemplates->GetFirstTaskTemplateID(AProject.ProjectTemplateID);
            else {
                refuse(QStringLiteral("because there is another open custom task for this project"), 0);
                return;
            }
        } else {
            // Applies only when a list was passed and is empty, meaning the move was asked for
            // without closing a task in this run. The last closed task then has to permit it, as a
            // task closed just now would.
            if (ACompletedTaskIDs && ACompletedTaskIDs->Count() == 0 && forbidsUpgrade(closedTemplate)) {
                refuse(QStringLiteral("because the last completed task template does not allow upgrading the project "
                                      "on task completion"),
                    0);
                return;
            }
            // Carries on after the most recently closed step, the best known position when no
            // workflow task is open.
            next = taskTemplates->GetUpgradedTaskTemplateID(closedTemplate);
        }
    }
    if (next != 0) {
        // The call takes a reference, so a null list is passed as this empty one.
        TStdUniqueIdList none(1, true);
        TDBC_TaskRecord::CreateTaskOnProjectUpgradeOrDowngrade(FFactory, AProject.ProjectID, AProject.ProjectTemplateID,
            AProject.ProjectOwnerID, AProject.CustomerID, AProject.OfficeID, AProject.Deadline, next,
            ACompletedTaskIDs ? *ACompletedTaskIDs : none, FFrame);
        return;
    }
    // The sequence has no further step. The project may be completed only if no task remains open
    // besides those closed in this run; otherwise the refusal is recorded for the project, as a
    // failed completion and not as a failed task.
    if (projects->DB_GetOpenTaskCountForProjectID(*query, AProject.ProjectID, true, ACompletedTaskIDs) > 0) {
        const qint64 owner = AProject.ProjectOwnerID;
        std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(FFactory,
            kFailedToCompleteProject, taeProject, AProject.ProjectID, FFrame.SessionMutex,
            TDBC_UserActionRecord::TUserEmailNotificationReasonGetterShort([owner](qint64 AUserID) {
                return AUserID == owner ? QStringLiteral("You are the owner of the project") : QString();
            }));
        action->ForProjectID(AProject.ProjectID)
            .ForProjectTemplateID(AProject.ProjectTemplateID)
            .ForCustomerID(AProject.CustomerID)
            .ForOfficeID(AProject.OfficeID)
            .ForUserID(owner)
            .ForObject(QStringLiteral("this project"))
            .ExtraAction(QStringLiteral("because there are project tasks that are still open"));
        TDBC_UserActionRecord::Post(std::move(action), FFrame.Broadcaster, FFrame.Thread);
        return;
    }
    // Ends the chain: this runs the project's own prompts and may create its follow-up project.
    GUI_CompleteProject(AProject);
}

// Moves a project back to an earlier task after a failure. With the failed task's template known,
// the target comes straight from it. With template 0 the open workflow task is failed instead, or,
// if none is open, the last closed one is created again. Refusals are recorded through
// PostMoveRefused, and no project id means nothing to do.
void TDBC_ProjectsGuiHelper::GUI_DowngradeProject(
    const TWF_ProjectValues &AProject, qint64 AFailedTaskTemplateID, TStdUniqueIdList *ACompletedTaskIDs)
{
    if (AProject.ProjectID == 0)
        return;
    // A task outside the sequence was just closed: it has no template and so no earlier step. The
    // project stays where it is and no refusal is recorded.
    if (AFailedTaskTemplateID == 0 && ACompletedTaskIDs && ACompletedTaskIDs->Count() > 0)
        return;
    auto *taskTemplates = FFactory->GetDBC<TDBC_TaskTemplates>();
    auto *projects = FFactory->GetDBC<TDBC_Projects>();
    const auto refuse = [&](const QString &AExtra, qint64 ATemplate) {
        PostMoveRefused(AProject, QStringLiteral("the previous task"), AExtra, ATemplate);
    };
    // The template named for failures goes before the previous one in the sequence. If the failure
    // template is 7 and the previous one is 4, the result is 7; if no failure template is set, it
    // is 4. Zero means there is nowhere to go back to.
    const auto target = [&](qint64 ATemplate) {
        const qint64 onFailure = taskTemplates->GetTaskTemplateOnFailure(ATemplate);
        return onFailure != 0 ? onFailure : taskTemplates->GetDowngradedTaskTemplateID(ATemplate);
    };
    qint64 previous = 0;
    if (AFailedTaskTemplateID != 0) {
        previous = target(AFailedTaskTemplateID);
        if (previous == 0) {
            refuse(QStringLiteral("because the completed task was the first in the task sequence for this project"),
                AFailedTaskTemplateID);
            return;
        }
    } else {
        // Without other tasks there is no position to step back from.
        if (!ProjectHasOtherOpenOrClosedTasks(AProject.ProjectID, ACompletedTaskIDs)) {
            refuse(QStringLiteral("because there are no previous tasks to downgrade this project to"), 0);
            return;
        }
        TSQL_QueryPtr query = FFactory->CreateQuery();
        qint64 openTask = 0, openTemplate = 0;
        projects->DB_GetLastOpenedTaskForProjectID(
            *query, AProject.ProjectID, false, openTask, openTemplate, ACompletedTaskIDs);
        if (openTask != 0) {
            // Checked before the task is closed. Otherwise the task would be completed as failed
            // and only then would the move be refused, leaving the project without an open step.
            if (target(openTemplate) == 0) {
                refuse(QStringLiteral("because the current open task is the first in the task sequence for this "
                                      "project"),
                    0);
                return;
            }
            TExtRichText info;
            qint64 owner = 0;
            TDateTime deadline = 0;
            // Only the deadline is used afterwards, for the task's e-mail macros; the other values
            // are there because the call returns them.
            FFactory->GetDBC<TDBC_Tasks>()->DB_GetTaskInfo(*query, openTask, info, owner, deadline);
            // Failing the open task is the downgrade. GUI_CompleteTask calls this method again,
            // now with the task's template, so the nested call takes the first branch and creates
            // the earlier task. For that reason this call returns without creating one.
            GUI_CompleteTask(openTask, openTemplate, deadline, AProject, upmDowngrade, ACompletedTaskIDs);
            return;
        }
        qint64 closedTask = 0, closedTemplate = 0;
        projects->DB_GetLastClosedTaskForProjectID(
            *query, AProject.ProjectID, false, closedTask, closedTemplate, ACompletedTaskIDs);
        if (closedTask == 0) {
            refuse(
                QStringLiteral("because the current open task is the first in the task sequence for this project"), 0);
            return;
        }
        // With no step open, going back means doing the last closed step again, so its own
        // template is used and not the one before it.
        previous = closedTemplate;
    }
    TStdUniqueIdList none(1, true);
    TDBC_TaskRecord::CreateTaskOnProjectUpgradeOrDowngrade(FFactory, AProject.ProjectID, AProject.ProjectTemplateID,
        AProject.ProjectOwnerID, AProject.CustomerID, AProject.OfficeID, AProject.Deadline, previous,
        ACompletedTaskIDs ? *ACompletedTaskIDs : none, FFrame);
}

// Closes the open tasks of one project in the given mode, then moves the project itself if there
// was no task to close. Without AIncludeCustomTasks, tasks that have no template stay open.
void TDBC_ProjectsGuiHelper::GUI_CompleteAllProjectTasks(
    const TWF_ProjectValues &AProject, TWF_ProjectUpgradeMode AMode, bool AIncludeCustomTasks)
{
    struct TRow {
        qint64 TaskID, TemplateID;
        TDateTime Deadline;
    };
    // The rows are collected before the first completion. Completing a task can open dialogs and
    // create new tasks, and a new task must not be picked up and closed by the same run.
    std::vector<TRow> rows;
    TSQL_QueryPtr query = FFactory->CreateQuery();
    FFactory->sqlIterate(*query,
        QStringLiteral("SELECT [TASK_ID], [TASK_TYPE_ID], [TASK_MANAGER], [TASK_OWNER], [TASK_DUEBY] FROM [TT_TASKS] "
                       "WHERE ([TICKET_ID]=%1) AND ([TASK_COMPLETED]=0)")
                .arg(AProject.ProjectID)
            + (AIncludeCustomTasks ? QString() : QStringLiteral(" AND ([TASK_TYPE_ID]<>0)")),
        [&rows](TSQL_Query &ARow) {
            rows.push_back({Id(ARow, "TASK_ID"), Id(ARow, "TASK_TYPE_ID"), Day(ARow, "TASK_DUEBY")});
        });
    // One list for the whole run, so each move leaves out the tasks that were closed before it.
    TStdUniqueIdList completed(16, true);
    for (const TRow &row : rows)
        GUI_CompleteTask(row.TaskID, row.TemplateID, row.Deadline, AProject, AMode, &completed);
    // Each completed task has already moved the project through GUI_CompleteTask. With two open
    // tasks the count is 2 and the method ends here; with none it is 0, and the project is moved
    // below with template 0. A jump does neither.
    if (completed.Count() > 0)
        return;
    if (AMode == upmUpgrade)
        GUI_UpgradeProject(AProject, 0, &completed);
    else if (AMode == upmDowngrade)
        GUI_DowngradeProject(AProject, 0, &completed);
}

// Completes the open tasks that match a condition, across projects. The condition is put into the
// SQL unchanged, in brackets, and may use columns of both TT_TASKS and TT_TICKETS.
void TDBC_ProjectsGuiHelper::GUI_CompleteTasksByWhereCondition(const QString &ACondition)
{
    const QString office = OfficeColumn(QStringLiteral("[TT_TICKETS].[CO_ID] AS [TICKET_SERVICED_BY_OFFICE_ID]"));
    struct TRow {
        qint64 TaskID, TemplateID;
        TDateTime Deadline;
        TWF_ProjectValues Project;
    };
    std::vector<TRow> rows;
    TSQL_QueryPtr query = FFactory->CreateQuery();
    // The left join keeps tasks that have no project; their project columns are NULL, which the IS
    // NULL test lets through. Tasks of deleted or closed projects are left out.
    FFactory->sqlIterate(*query,
        QStringLiteral("SELECT [TT_TASKS].[TASK_ID], [TT_TASKS].[TICKET_ID], [TT_TASKS].[TASK_TYPE_ID], "
                       "[TT_TASKS].[TASK_OWNER], [TT_TASKS].[TASK_MANAGER], [TT_TASKS].[TASK_INFO], "
                       "[TT_TASKS].[TASK_DUEBY], [TT_TICKETS].[CUSTOMER_ID], [TT_TICKETS].[TICKET_TYPE_ID], "
                       "[TT_TICKETS].[TICKET_OWNER], [TT_TICKETS].[TICKET_YEAR], [TT_TICKETS].[TICKET_QUARTER], "
                       "[TT_TICKETS].[TICKET_MONTH], [TT_TICKETS].[TICKET_WEEK], [TT_TICKETS].[TICKET_DUEBY], %1 "
                       "FROM [TT_TASKS] LEFT JOIN [TT_TICKETS] ON [TT_TASKS].[TICKET_ID]=[TT_TICKETS].[TICKET_ID] "
                       "WHERE ([TT_TASKS].[TASK_COMPLETED]=0) AND (([TT_TICKETS].[TICKET_DELETED] IS NULL) OR "
                       "(([TT_TICKETS].[TICKET_DELETED]=0) AND ([TT_TICKETS].[TICKET_CLOSED]=0))) AND (%2)")
            .arg(office.isEmpty() ? QStringLiteral("[TT_TICKETS].[TICKET_SERVICED_BY_OFFICE_ID]") : office, ACondition),
        [&rows](TSQL_Query &ARow) {
            // Project values start from their defaults and are filled below. For a task without a
            // project the joined columns are NULL, so the ids and dates become 0 and the later
            // steps treat the project as absent.
            TRow row {Id(ARow, "TASK_ID"), Id(ARow, "TASK_TYPE_ID"), Day(ARow, "TASK_DUEBY"), {}};
            row.Project.ProjectID = Id(ARow, "TICKET_ID");
            row.Project.ProjectTemplateID = Id(ARow, "TICKET_TYPE_ID");
            row.Project.ProjectOwnerID = Id(ARow, "TICKET_OWNER");
            row.Project.CustomerID = Id(ARow, "CUSTOMER_ID");
            row.Project.OfficeID = Id(ARow, "TICKET_SERVICED_BY_OFFICE_ID");
            row.Project.Deadline = Day(ARow, "TICKET_DUEBY");
            row.Project.Year = qint32(Id(ARow, "TICKET_YEAR"));
            row.Project.Quarter = qint32(Id(ARow, "TICKET_QUARTER"));
            row.Project.Month = qint32(Id(ARow, "TICKET_MONTH"));
            row.Project.Week = qint32(Id(ARow, "TICKET_WEEK"));
            rows.push_back(row);
        });
    // Tasks of different projects share this list. That does no harm to a project's count, since
    // the query is limited to its own tasks and ids from elsewhere match nothing.
    TStdUniqueIdList completed(16, true);
    for (const TRow &row : rows)
        GUI_CompleteTask(row.TaskID, row.TemplateID, row.Deadline, row.Project, upmUpgrade, &completed);
}

// Goes by the owner of the task, not of its project, so tasks in other people's projects are
// included.
void TDBC_ProjectsGuiHelper::GUI_CompleteTasksByOwner(qint64 AUserID)
{
    GUI_CompleteTasksByWhereCondition(QStringLiteral("[TT_TASKS].[TASK_OWNER]=%1").arg(AUserID));
}

void TDBC_ProjectsGuiHelper::GUI_CompleteTasksByOffice(qint64 AOfficeID)
{
    // Tasks have an office column of their own, but the version that renamed the project column
    // decides for both tables.
    const bool legacy = FFactory->TablesVersionDB() < TDBC_Projects::kOfficeColumnTablesVersion;
    GUI_CompleteTasksByWhereCondition((legacy ? QStringLiteral("[TT_TASKS].[CO_ID] = %1")
                                              : QStringLiteral("[TT_TASKS].[TASK_SERVICED_BY_OFFICE_ID] = %1"))
                                          .arg(AOfficeID));
}

// Passing 0 would match the tasks stored without a template, since they carry 0 in TASK_TYPE_ID.
void TDBC_ProjectsGuiHelper::GUI_CompleteTasksByTaskTemplate(qint64 ATaskTemplateID)
{
    GUI_CompleteTasksByWhereCondition(QStringLiteral("[TT_TASKS].[TASK_TYPE_ID]=%1").arg(ATaskTemplateID));
}

// Takes a project to a chosen task outside the normal order. The open workflow tasks are closed
// first, in jump mode so that GUI_CompleteTask neither upgrades nor downgrades the project, and
// then the chosen task is created with the owner, priority, deadline and text given here. Custom
// tasks stay open.
void TDBC_ProjectsGuiHelper::GUI_JumpToAnotherTask(const TWF_ProjectValues &AProject, qint64 ANewTaskTemplateID,
    const TWF_TaskOwner &ANewTaskOwner, qint64 ANewTaskPriority, TDateTime ANewTaskDeadline,
    const TExtRichText &ANewTaskInfo)
{
    // Must come before the creation below, or the new task would be among the open tasks and be
    // closed at once.
    GUI_CompleteAllProjectTasks(AProject, upmJumpToAnotherTask, false);
    TDBC_TaskRecord::CreateTaskOnProjectJump(FFactory, AProject.ProjectID, AProject.ProjectTemplateID,
        AProject.ProjectOwnerID, AProject.CustomerID, AProject.OfficeID, ANewTaskTemplateID, ANewTaskOwner,
        ANewTaskPriority, ANewTaskDeadline, ANewTaskInfo, FFrame);
}

// Checks a new task deadline against the project's and shows the reason itself when it refuses, so
// callers need no message of their own. Nothing is written.
bool TDBC_ProjectsGuiHelper::CanSetTaskDeadline(
    bool ADescribeByName, TDateTime ANewTaskDeadline, TDateTime AProjectDeadline, qint64 AProjectID, qint64 ATaskID)
{
    // Without a project or a project deadline there is no limit, and clearing the task's deadline
    // is allowed as well.
    if (AProjectID == 0 || AProjectDeadline == 0)
        return true;
    const QString task = ADescribeByName ? TDBC_TaskRecord::GetTaskProjectDescription(FFactory, ATaskID, true)
                                         : QStringLiteral("this task");
    // A task without a deadline could run past the end of its project, so clearing is refused
    // while the project has one.
    if (ANewTaskDeadline == 0) {
        ShowErrorMessage(QStringLiteral("Can not clear the deadline for ") + task
            + QStringLiteral(" because its project has a deadline."));
        return false;
    }
    // Compares whole days, since the fraction of a TDateTime is the time of day. A task at 45000.9
    // is accepted for a project at 45000.25, as both round down to 45000; a task at 45001.0 is
    // refused.
    if (std::floor(double(ANewTaskDeadline)) > std::floor(double(AProjectDeadline))) {
        ShowErrorMessage(QStringLiteral("Can not set the deadline for ") + task
            + QStringLiteral(" because the new deadline ") + DateToYmdText(false, ANewTaskDeadline)
            + QStringLiteral(" is past its project deadline ") + DateToYmdText(false, AProjectDeadline)
            + QStringLiteral("."));
        return false;
    }
    return true;
}

} // namespace bcv
