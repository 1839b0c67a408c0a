/*
 * Builds the problems grid from its columns, twelve linked record sources and one reload source,
 * and carries out the commands on its rows. The constructor makes columns first, then actions,
 * then sources, filters and links, and marks the frame initialized last. Filter views sit in slots
 * that both the loading query and the sources' filters read, so a reload and a later record change
 * are narrowed by the same views. Commands read their row through the Row helpers and write
 * through a write frame built per call. The destructor needs the factory and takes the parts down
 * with the linked sources first.
 */
#include "screens/workflow/FrameProblems.h"

#include "app/CommandLineParameters.h"
#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/InfoPanel.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassBarMenuFilterViewDBCMT.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameActionViewValidators.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "screens/workflow/ClassDBC_TaskStatusesGuiHelper.h"
#include "screens/workflow/FormEditProblem.h"
#include "screens/workflow/ProblemScreensContext.h"
#include "screens/workflow/ProblemsFrameQuery.h"
#include "security/ClassDBC_Users.h"
#include "security/UnitPermissions.h"

#include <QGuiApplication>

namespace bcv {

namespace {

constexpr int kProblemsColumnGroup = 21;
constexpr int kEstimatedColumnCount = 36;

// Turns plain literals into the QStringList form that the record sources take; the names must
// match grid column names exactly, because columns are looked up by these strings.
QStringList Names(std::initializer_list<const char *> ANames)
{
    QStringList names;
    for (const char *name : ANames)
        names << QLatin1String(name);
    return names;
}

// Columns whose values come from the problem record. The list is built at the first call and
// shared afterwards, so callers get a reference that stays valid. TASK_ID and CUSTOMER_ID recur in
// the task and customer lists, since they are also the keys that join those sources.
const QStringList &ProblemColumns()
{
    static const QStringList columns = Names({"EX_ID", "ProblemNotified", "ProblemOccurred", "ProblemSolution",
        "ProblemStatus", "EX_CLEARED", "EX_INFO", "EX_INFO_RTF", "EX_NOTIFIED", "EX_TIMESTAMP", "EX_TYPE", "INT_ID",
        "TASK_ID", "CUSTOMER_ID", "OWNER_ID", "ProblemOwnerName"});
    return columns;
}

const QStringList &CustomerColumns()
{
    static const QStringList columns = Names({"CUSTOMER_ID", "ConsolidatedClientName", "CustomerServicedByOffice",
        "Master", "MasterGroup", "Manager", "Spouse", "Taxpayer", "ClientAddress", "ClientFullAddress", "ClientStatus",
        "CUSTOMER_ACTIVE", "CUSTOMER_ADDRESS_CITY", "CUSTOMER_ADDRESS_COUNTRY", "CUSTOMER_ADDRESS_LINE1",
        "CUSTOMER_ADDRESS_LINE2", "CUSTOMER_ADDRESS_LINE3", "CUSTOMER_ADDRESS_STATE", "CUSTOMER_ADDRESS_ZIP",
        "CUSTOMER_CODE", "CUSTOMER_DELETED", "CUSTOMER_EIN", "CUSTOMER_ENTITY_TYPE", "CUSTOMER_FILING_STATUS",
        "CUSTOMER_LANGUAGE", "CUSTOMER_NAME", "CUSTOMER_NOTES", "CUSTOMER_POSITION", "CUSTOMER_RETURN_TYPE",
        "CUSTOMER_SERVICED_BY_OFFICE_ID", "CUSTOMER_SERVICED_BY_USER_ID", "CUSTOMER_SP_BIRTH_DATE",
        "CUSTOMER_SP_CELL_PHONE", "CUSTOMER_SP_EMAIL", "CUSTOMER_SP_FAX", "CUSTOMER_SP_FIRST_NAME",
        "CUSTOMER_SP_HOME_PHONE", "CUSTOMER_SP_LAST_NAME", "CUSTOMER_SP_MIDDLE_NAME", "CUSTOMER_SP_OTHER_PHONE",
        "CUSTOMER_SP_PREFIX", "CUSTOMER_SP_SSN4", "CUSTOMER_SP_SUFFIX", "CUSTOMER_SP_WORK_PHONE",
        "CUSTOMER_TAX_YEAR_END", "CUSTOMER_TP_BIRTH_DATE", "CUSTOMER_TP_CELL_PHONE", "CUSTOMER_TP_EMAIL",
        "CUSTOMER_TP_FAX", "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_HOME_PHONE", "CUSTOMER_TP_LAST_NAME",
        "CUSTOMER_TP_MIDDLE_NAME", "CUSTOMER_TP_OTHER_PHONE", "CUSTOMER_TP_PREFIX", "CUSTOMER_TP_SSN4",
        "CUSTOMER_TP_SUFFIX", "CUSTOMER_TP_WORK_PHONE", "PRIMARY_CUSTOMER_ID"});
    return columns;
}

// Besides the task's own fields this names columns composed from several records:
// ProjectTaskTemplate, for example, is also listed for the task template, project and project
// template sources. A new composed column has to be named under each source that feeds it, or a
// change of that record would not be tied to the column.
const QStringList &TaskColumns()
{
    static const QStringList columns = Names({"TASK_ID", "TaskCompletedDate", "TaskCompletedDaysAgo",
        "TaskCompletedTimestamp", "TaskCreatedDate", "TaskCreatedDaysAgo", "TaskCreatedTimestamp", "TaskDeadline",
        "TaskDescription", "TaskInfo", "TaskOfficeName", "TaskUpdatedDate", "TaskUpdatedDaysAgo",
        "TaskUpdatedTimestamp", "TaskProjectInstructions", "ProjectTaskInstructions", "ProjectTemplateName",
        "ProjectTaskTemplate", "ProjectTemplateOrderTaskTemplate", "TaskTense", "TaskOwnerType", "TaskOwnerName",
        "TASK_ACTIVE", "TASK_CLOSER", "TASK_COMPLETED", "TASK_COMPLETED_TIMESTAMP_UTC", "TASK_CREATED", "TASK_DUEBY",
        "TASK_INFO", "TASK_INFO_RTF", "TICKET_ID", "TASK_MANAGER", "TASK_OWNER", "TASK_CREATOR", "TASK_SEQ",
        "TASK_TYPE_ID", "TASK_UPDATED"});
    return columns;
}

// Follows the same rule as the task list: names such as ProjectTemplateName stand here and under
// the project template source, because the project selects the template and the template supplies
// the text.
const QStringList &ProjectColumns()
{
    static const QStringList columns = Names({"TICKET_ID", "ProjectCreatedDate", "ProjectDeadline", "ProjectInfo",
        "ProjectMonth", "ProjectOfficeName", "ProjectQuarter", "ProjectRecurrencyTypeName", "ProjectWeek",
        "ProjectYear", "ProjectTaskInstructions", "TaskProjectInstructions", "ProjectTemplateName",
        "ProjectTaskTemplate", "ProjectTemplateOrderTaskTemplate", "TICKET_OWNER", "TICKET_MANAGER", "TICKET_CLOSER",
        "TICKET_CREATOR", "TICKET_CLOSED", "TICKET_DELETED", "TICKET_DUEBY", "TICKET_INFO", "TICKET_INFO_RTF",
        "TICKET_MONTH", "TICKET_QUARTER", "TICKET_RECURRENCY_TYPE", "TICKET_RECURRENT_BASE",
        "TICKET_SERVICED_BY_OFFICE_ID", "TICKET_TYPE_ID", "TICKET_WEEK", "TICKET_YEAR"});
    return columns;
}

TAction *NewAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    return action;
}

} // namespace

// The order of the steps matters: actions look up columns and the popup buttons, links look up
// columns, and the reload function uses the reload source.
TfraProblems::TfraProblems(const TWorkflowScreensContext &AContext, QWidget *AOwner)
    : TfraCheckedGridViewFrame(AOwner), FContext(AContext), FFactory(AContext.Factory)
{
    // Checked before anything else because the code below dereferences the factory. Throwing here
    // also means the destructor does not run, which would itself reach for the factory through
    // Statuses().
    if (!FFactory)
        throw Exception(QStringLiteral("The problems cannot be listed: no database is connected."));
    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), kEstimatedColumnCount);
    CreateColumns(kProblemsColumnGroup);
    // Makes the problem's key the row ID, so the ID lists of the batch commands hold EX_ID values
    // and GetRecordIndexByID finds rows by them.
    SetColumnID(GetColumn(QStringLiteral("EX_ID")));

    SetStandardGridViewBehavior(QStringLiteral("problems"));
    SetCheckedMode(false, false);
    if (CheckedModeBarButton())
        CheckedModeBarButton()->SetCaption(QStringLiteral("Select multiple problems"));
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Problems"));
    SetPopupMenuItemVisiblePrint(true);
    const auto popupButton = [this](const char *ACaption) {
        auto *button = new TBarButton(BarManager());
        button->SetCaption(QLatin1String(ACaption));
        return button;
    };
    // The four buttons must exist before CreateActions, which passes each one to the action that
    // drives it.
    barbProblemsRecreate = popupButton("Recreate Problem");
    barbProblemsSolve = popupButton("Solve Problem");
    barbProblemsReassign = popupButton("Reassign Problem");
    barbProblemsEmailReminder = popupButton("Email Reminder");
    AddPopupMenuItem(barbProblemsRecreate, 3, true, false);
    AddPopupMenuItem(barbProblemsSolve, 4, false, false);
    AddPopupMenuItem(barbProblemsReassign, 5, false, false);
    AddPopupMenuItem(barbProblemsEmailReminder, 6, false, true);

    CreateActions();
    // The function is installed now, but LoadProblems returns at once until the constructor has
    // finished, so an early reload does not touch sources that are not made yet.
    SetOnReload([this](QObject *) { LoadProblems(); });
    // "TaskCreatedDaysAgo" sorts by age, not by its text.
    GetDataController()->SetOnCompare([this](const TGridColumn *AColumn, const Variant &A, const Variant &B) {
        // The test for a null column comes first: without it, a missing TaskCreatedDaysAgo column
        // would make two null pointers compare equal and choose the age order.
        return AColumn && AColumn == Column("TaskCreatedDaysAgo") ? CompareVariantsAsAge(A, B)
                                                                  : CompareVariantsDefault(A, B);
    });

    f_TaskCompleted = TBarMenuFilterView_YesNoStatus::AddHidden(GetBarReportManager());
    f_TaskCompleted->SetFilterValue(ynfNo, TBarMenuFilterView::fceNo);

    // One users cache feeds three separate sources, for the problem, task and project owner,
    // because each follows a different key and fills a different name column.
    TDBC_Users *users = FFactory->GetDBC<TDBC_Users>();
    const auto source = [this](TDBC_Base *ADBC, const QStringList &AColumns) {
        return std::make_unique<TGridViewFrameDBCMT>(this, ADBC, nullptr, AColumns);
    };
    // Differs from the sources below: it is made for the problem entity type with no cache and no
    // column list, and its listener is what LoadProblems hands to the query.
    FReloadDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, etProblem, nullptr);
    FProblemDBCMT = source(FFactory->GetDBC<TDBC_Problems>(), ProblemColumns());
    FProblemOwnerDBCMT = source(users, Names({"ProblemOwnerName"}));
    FProblemTemplateDBCMT = source(FFactory->GetDBC<TDBC_ProblemTemplates>(),
        Names({"ET_ID", "ET_NAME", "ProblemScope", "ET_INTERNAL", "ET_CATEGORY"}));
    FProblemCategoryDBCMT = source(FFactory->GetDBC<TDBC_ProblemCategories>(), Names({"EC_ID", "EC_NAME"}));
    FCustomerDBCMT = source(FFactory->GetDBC<TDBC_Customers>(), CustomerColumns());
    FTaskDBCMT = source(FFactory->GetDBC<TDBC_Tasks>(), TaskColumns());
    FTaskTemplateDBCMT = source(FFactory->GetDBC<TDBC_TaskTemplates>(),
        Names({"TaskTemplateName", "ProjectTaskTemplate", "ProjectTemplateOrderTaskTemplate"}));
    FTaskOwnerDBCMT = source(users, Names({"TaskOwnerName"}));
    FTaskStatusDBCMT = source(&Statuses(),
        Names({"TaskStatus", "TaskStatusIcon", "TaskAlert", "TaskProblems", "TaskProblemPendingCount",
            "TaskProblemSolvedCount", "TaskProblemPendingSolutions"}));
    FProjectDBCMT = source(FFactory->GetDBC<TDBC_Projects>(), ProjectColumns());
    FProjectTemplateDBCMT = source(FFactory->GetDBC<TDBC_ProjectTemplates>(),
        Names({"ProjectTemplateName", "ProjectTaskTemplate", "ProjectTemplateOrderTaskTemplate"}));
    FProjectOwnerDBCMT = source(users, Names({"ProjectOwnerName"}));

    // The filters read their slots at every call: a view a host assigns later takes effect at once.
    TBarMenuFilterManagerDBCMT &reload = FReloadDBCMT->Filters();
    // Pairs each slot with the record column its value is compared with. The slot member itself is
    // passed, not the view it holds now, so these members must outlive the filter managers.
    reload.Add(f_CustomerID, QStringLiteral("CUSTOMER_ID"));
    reload.Add(f_TaskID, QStringLiteral("TASK_ID"));
    reload.Add(f_ProjectID, QStringLiteral("TICKET_ID"));
    reload.Add(f_ProblemTemplateID, QStringLiteral("EX_TYPE"));
    reload.Add(f_ProblemTriggerID, QStringLiteral("INT_ID"));
    TBarMenuFilterManagerDBCMT &problems = FProblemDBCMT->Filters();
    problems.Add(f_CustomerID, QStringLiteral("CUSTOMER_ID"));
    problems.Add(f_TaskID, QStringLiteral("TASK_ID"));
    problems.Add(f_ProblemTemplateID, QStringLiteral("EX_TYPE"));
    problems.Add(f_ProblemTriggerID, QStringLiteral("INT_ID"));
    // The occurred range is converted to the server's time zone before it meets EX_TIMESTAMP,
    // whereas the task deadline range below is compared without conversion.
    problems.Add(f_Occurred, QStringLiteral("EX_TIMESTAMP"), TServerTimeManager::tzcConvertToServerTZ);
    FProblemTemplateDBCMT->Filters().Add(f_ProblemTemplateID, QStringLiteral("ET_ID"));
    FCustomerDBCMT->Filters().Add(f_CustomerID, QStringLiteral("CUSTOMER_ID"));
    TBarMenuFilterManagerDBCMT &tasks = FTaskDBCMT->Filters();
    tasks.Add(f_TaskID, QStringLiteral("TASK_ID"));
    tasks.Add(f_TaskOwnerID, QStringLiteral("TASK_OWNER"));
    tasks.Add(f_ProjectID, QStringLiteral("TICKET_ID"));
    tasks.Add(f_TaskDeadline, QStringLiteral("TASK_COMPLETED"), QString(), QStringLiteral("TASK_DUEBY"),
        TServerTimeManager::tzcDoNotConvert);
    // A completed task leaves a list of open tasks' problems; a list of one task keeps it.
    FTaskDBCMT->SetOnRecordFilter([this](const TSQL_Record &ARecord) {
        // Returning true keeps the record. With no task filter the value is 0, so a task with
        // TASK_COMPLETED true is dropped; with task filter 57 the first test is true and the same
        // task stays. A missing flag counts as not completed.
        return GetFilterValue_TaskID() != 0 || !ARecord.GetBoolOrFalseByName(QStringLiteral("TASK_COMPLETED"));
    });
    FProjectDBCMT->Filters().Add(f_ProjectID, QStringLiteral("TICKET_ID"));
    FProjectDBCMT->Filters().Add(f_ProjectOwnerID, QStringLiteral("TICKET_OWNER"));
    // A project marked deleted drops out whatever the filters say; a missing TICKET_DELETED counts
    // as not deleted.
    FProjectDBCMT->SetOnRecordFilter(
        [](const TSQL_Record &ARecord) { return !ARecord.GetBoolOrFalseByName(QStringLiteral("TICKET_DELETED")); });

    // Each link names the field of the left record that holds the key of the right one, with the
    // grid column carrying that key. The links form a tree rooted at the problem: EX_TYPE leads to
    // the template and its ET_CATEGORY to the category, while TASK_ID leads to the task, its
    // TICKET_ID to the project, and from there to the project's template and owner.
    FProblemDBCMT->Link(FProblemTemplateDBCMT.get(), QStringLiteral("EX_TYPE"), Column("EX_TYPE"));
    FProblemTemplateDBCMT->Link(FProblemCategoryDBCMT.get(), QStringLiteral("ET_CATEGORY"), Column("ET_CATEGORY"));
    FProblemDBCMT->Link(FCustomerDBCMT.get(), QStringLiteral("CUSTOMER_ID"), Column("CUSTOMER_ID"));
    FProblemDBCMT->Link(FProblemOwnerDBCMT.get(), QStringLiteral("OWNER_ID"), Column("OWNER_ID"));
    FProblemDBCMT->Link(FTaskDBCMT.get(), QStringLiteral("TASK_ID"), Column("TASK_ID"));
    FTaskDBCMT->Link(FTaskTemplateDBCMT.get(), QStringLiteral("TASK_TYPE_ID"), Column("TASK_TYPE_ID"));
    FTaskDBCMT->Link(FTaskOwnerDBCMT.get(), QStringLiteral("TASK_OWNER"), Column("TASK_OWNER"));
    FTaskDBCMT->Link(FProjectDBCMT.get(), QStringLiteral("TICKET_ID"), Column("TICKET_ID"));
    // The status source is keyed by the task's own ID, so it hangs on the task rather than on the
    // problem.
    FTaskDBCMT->Link(FTaskStatusDBCMT.get(), QStringLiteral("TASK_ID"), Column("TASK_ID"));
    FProjectDBCMT->Link(FProjectTemplateDBCMT.get(), QStringLiteral("TICKET_TYPE_ID"), Column("TICKET_TYPE_ID"));
    FProjectDBCMT->Link(FProjectOwnerDBCMT.get(), QStringLiteral("TICKET_OWNER"), Column("TICKET_OWNER"));
    // Has to follow the links, as they determine which key columns the joined sources need even
    // when the user does not see them.
    FProblemDBCMT->AddDependentSystemColumns();

    // Opens LoadProblems, which is possible only now that every source and filter exists.
    FInitialized = true;
    // Paired with DetachFrame in the destructor; both must be given the same status cache and
    // frame.
    TDBC_TaskStatusesGuiHelper::AttachFrame(Statuses(), this);
}

// Resets the parts by hand so that their order is fixed while the frame's own members are still
// whole.
TfraProblems::~TfraProblems()
{
    // The actions go first because their functions capture this frame and read its rows.
    FActionManager.reset();
    // Makes the base class let go of the panel before FOwnInfoPanel is destroyed with the other
    // members.
    SetInfoPanel(nullptr, QString(), QString());
    TDBC_TaskStatusesGuiHelper::DetachFrame(Statuses(), this);
    // From here a linked source goes before the source that links to it: category before template,
    // project owner and project template before project, project before task, and task before
    // problem. A new source needs its place in this order.
    FTaskStatusDBCMT.reset();
    FProblemOwnerDBCMT.reset();
    FProjectOwnerDBCMT.reset();
    FProjectTemplateDBCMT.reset();
    FProjectDBCMT.reset();
    FTaskOwnerDBCMT.reset();
    FTaskTemplateDBCMT.reset();
    FTaskDBCMT.reset();
    FCustomerDBCMT.reset();
    FProblemCategoryDBCMT.reset();
    FProblemTemplateDBCMT.reset();
    FProblemDBCMT.reset();
    FReloadDBCMT.reset();
}

// Creates each command from the same pattern: link it to its controls, attach the row conditions,
// then set what it executes. A permit function returns an empty string to allow the row and
// otherwise the reason for refusing it.
void TfraProblems::CreateActions()
{
    namespace V = TGridViewFrameActionViewValidators;
    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    // The four word arguments are the active and passive verb and the plural and singular noun,
    // such as "solve", "solved", "problems", "problem". An empty control list leaves the action
    // without a popup button from this frame.
    const auto link = [this](const char *ACaption, const QList<QObject *> &AControls, const char *AActive,
                          const char *APassive, const char *APlural, const char *ASingular) {
        TGridViewFrameActionView &view
            = TGridViewFrameActionView::Link(FActionManager.get(), NewAction(this, QLatin1String(ACaption)), AControls);
        view.SetActionInfo(
            QLatin1String(AActive), QLatin1String(APassive), QLatin1String(APlural), QLatin1String(ASingular));
        return &view;
    };

    FCreate = link("Create Problem", {}, "create", "created", "problems", "problem");
    FCreate->SetActionSmallImageIndex(508).SetActionLargeImageIndex(409);

    FEdit = link("Edit Problem", {}, "edit", "edited", "problems", "problem");
    FEdit->SetActionSmallImageIndex(510).SetActionLargeImageIndex(411);
    FEdit->AddOnEnableSingleRecord();
    FEdit->SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        // A negative index means there is no row, and nothing is opened.
        if (ARecordIndex >= 0)
            ShowFormEditProblem(RowID(ARecordIndex, "EX_ID"));
        return QString();
    });

    FSolve = link("Solve Problem", {barbProblemsSolve}, "solve", "solved", "problems", "problem");
    FSolve->SetActionSmallImageIndex(11).SetActionLargeImageIndex(19);
    V::InvalidateIfTrue(*FSolve, Column("EX_CLEARED"), QStringLiteral("solved"));
    FSolve->SetOnBatchConfirm(true);
    // Writes the whole batch in one call under a write frame that includes the workflow mutex,
    // unlike recreating, which runs row by row without it.
    FSolve->SetOnBatchExecute([this](const QList<qint64> &AProblemIDs) {
        TDBC_ProblemRecordTable::SolveProblems(FFactory, AProblemIDs, WriteFrame(true));
    });

    FRecreate = link("Recreate Problem", {barbProblemsRecreate}, "recreate", "recreated", "problems", "problem");
    FRecreate->SetActionSmallImageIndex(5).SetActionLargeImageIndex(1);
    // The mirror image of solving: a row is refused while EX_CLEARED is false, so a single problem
    // qualifies for one of the two commands at a time.
    V::InvalidateIfFalse(*FRecreate, Column("EX_CLEARED"), QStringLiteral("pending"));
    // A solved problem may still be refused because of its task: whether the task is completed and
    // who owns and manages it decide together. An ID of 0 is passed on when the row has no owner
    // or manager.
    FRecreate->AddOnPermit([this](int ARecordIndex) {
        const bool closed = RowValue(ARecordIndex, "TASK_COMPLETED").ToBool();
        const qint64 owner = RowID(ARecordIndex, "TASK_OWNER");
        const qint64 manager = RowID(ARecordIndex, "TASK_MANAGER");
        return CanCreateTaskProblem(closed, owner, manager) ? QString()
                                                            : CanCreateTaskProblemReason(closed, owner, manager);
    });
    FRecreate->SetOnBatchConfirm(true);
    FRecreate->SetOnLongOperation(2, [this](int ARecordIndex) {
        // The sixth argument is a fixed true where the reassign question passes EX_CLEARED,
        // because rows reaching this command are solved ones.
        return TDBC_ProblemRecord::GetProblemDescription(RowID(ARecordIndex, "EX_ID"),
            RowValue(ARecordIndex, "ET_INTERNAL").ToBool(), RowText(ARecordIndex, "EC_NAME"),
            RowText(ARecordIndex, "ET_NAME"), RowText(ARecordIndex, "EX_INFO"), true, false, false);
    });
    FRecreate->SetOnExecute([this](int ARecordIndex, TStdPooledThread *AThread) {
        const qint64 problemID = RowID(ARecordIndex, "EX_ID");
        // Runs on the thread the action supplies, so the write frame is tied to that thread before
        // the write.
        TDBC_ProblemRecord::RecreateProblem(FFactory, problemID, WriteFrame(false).OnThread(AThread));
        const qint64 customerID = RowID(ARecordIndex, "CUSTOMER_ID");
        const auto &email = ProblemScreensContext().Hooks.EditProblemEmail;
        // The client is written to only after the problem has been recreated, and only if the
        // problem is not internal, has a client and the host has installed the e-mail hook.
        // Otherwise the recreation stands without an e-mail.
        if (!RowValue(ARecordIndex, "ET_INTERNAL").ToBool() && customerID != 0 && email)
            email(RowText(ARecordIndex, "ET_NAME"), RowSolution(ARecordIndex), problemID, customerID);
        return QString();
    });

    FReassign = link("Reassign Problem", {barbProblemsReassign}, "reassign", "reassigned", "problems", "problem");
    FReassign->SetActionSmallImageIndex(12).SetActionLargeImageIndex(20);
    V::InvalidateIfTrue(*FReassign, Column("EX_CLEARED"), QStringLiteral("solved"));
    FReassign->AddOnPermit([this](int ARecordIndex) {
        const bool solved = RowValue(ARecordIndex, "EX_CLEARED").ToBool();
        const qint64 owner = RowID(ARecordIndex, "OWNER_ID");
        return CanReassignProblem(solved, owner) ? QString() : CanReassignProblemReason(solved, owner);
    });
    // Asks for the new owner before the batch runs. It returns false, storing nothing, if the
    // single problem has left the grid, if the selection is cancelled or if the chosen ID is not
    // positive.
    FReassign->SetOnBatchConfirm(true, [this](const QList<qint64> &AProblemIDs) {
        QString description;
        if (AProblemIDs.size() == 1) {
            const int record = GetRecordIndexByID(AProblemIDs.first());
            if (record < 0)
                return false;
            description = TDBC_ProblemRecord::GetProblemDescription(AProblemIDs.first(),
                RowValue(record, "ET_INTERNAL").ToBool(), RowText(record, "EC_NAME"), RowText(record, "ET_NAME"),
                RowText(record, "EX_INFO"), RowValue(record, "EX_CLEARED").ToBool(), true, false);
        } else {
            // With three problems the prompt reads "You are reassigning 3 selected problems to
            // another user."; one problem is described in full instead.
            description = QStringLiteral("%1 selected problems").arg(AProblemIDs.size());
        }
        qint64 user = 0;
        if (!SelectUser(
                this, QStringLiteral("You are reassigning ") + description + QStringLiteral(" to another user."), user)
            || user <= 0)
            return false;
        // Hands the choice from the confirmation to the execution below, which has no parameter
        // for it. The execution therefore depends on the confirmation having returned true just
        // before.
        FSafeNewOwnerID = user;
        return true;
    });
    FReassign->SetOnBatchExecute([this](const QList<qint64> &AProblemIDs) {
        // Rows can leave the grid while the user dialog is open. Of the IDs 5, 6 and 7, with 6
        // gone by now, 5 and 7 are reassigned; if none is left, nothing is written.
        QList<qint64> present;
        for (qint64 id : AProblemIDs)
            if (GetRecordIndexByID(id) >= 0)
                present << id;
        if (!present.isEmpty())
            TDBC_ProblemRecordTable::ReassignProblemOwner(
                FFactory, present, FSafeNewOwnerID, oamManual, WriteFrame(true));
    });

    const QString noClient = QStringLiteral("there is no client associated with it");
    // Gives the three open commands their shared behaviour: a single row, a nonzero ID in AColumn
    // and an installed hook. The outer function captures by reference and is used only within
    // CreateActions, but the functions it installs live longer and so capture by value. AColumn is
    // kept as a bare pointer, so it must be a string literal.
    const auto opener = [&](TGridViewFrameActionView *AView, const char *AColumn, const QString &AReason,
                            std::function<void(qint64)> TCommandLineOpenHooks::*AHook) {
        AView->AddOnEnableSingleRecord();
        V::InvalidateIfZeroID(*AView, Column(AColumn), AReason);
        // Holds a pointer to the hook member, not the hook itself, so the hook is looked up at
        // each check and one installed later enables the command.
        AView->AddOnPermit([AHook](int) {
            return (CommandLineOpenHooks().*AHook)
                ? QString()
                : QStringLiteral("it cannot be opened in this version of Brindlecove");
        });
        AView->SetOnExecute([this, AColumn, AHook](int ARecordIndex, TStdPooledThread *) {
            // The hook is tested again, since it is read anew here and calling an empty
            // std::function would throw.
            if (ARecordIndex >= 0 && (CommandLineOpenHooks().*AHook))
                (CommandLineOpenHooks().*AHook)(RowID(ARecordIndex, AColumn));
            return QString();
        });
    };
    FEditCustomer = link("Edit Customer", {}, "edit", "edited", "customers", "customer");
    FEditCustomer->SetActionSmallImageIndex(510).SetActionLargeImageIndex(411);
    opener(FEditCustomer, "CUSTOMER_ID", noClient, &TCommandLineOpenHooks::OpenClient);
    FEditTask = link("Edit Task", {}, "edit", "edited", "tasks", "task");
    FEditTask->SetActionSmallImageIndex(510).SetActionLargeImageIndex(411);
    opener(
        FEditTask, "TASK_ID", QStringLiteral("there is no task associated with it"), &TCommandLineOpenHooks::OpenTask);
    FEditProject = link("Edit Project", {}, "edit", "edited", "projects", "project");
    FEditProject->SetActionSmallImageIndex(510).SetActionLargeImageIndex(411);
    opener(FEditProject, "TICKET_ID", QStringLiteral("there is no project associated with it"),
        &TCommandLineOpenHooks::OpenProject);

    FEmailReminder = link("Email Reminder", {barbProblemsEmailReminder}, "email", "emailed", "reminders", "reminder");
    FEmailReminder->SetActionSmallImageIndex(64).SetActionLargeImageIndex(64);
    V::InvalidateIfTrue(*FEmailReminder, Column("EX_CLEARED"), QStringLiteral("solved"));
    // Internal problems stay with the staff, so they are refused here as well as skipped when a
    // recreated problem is e-mailed.
    V::InvalidateIfTrue(*FEmailReminder, Column("ET_INTERNAL"),
        QStringLiteral("Staff-related problems cannot be emailed to a client."));
    V::InvalidateIfZeroID(*FEmailReminder, Column("CUSTOMER_ID"), noClient);
    // Both hooks are required because the number of selected problems, known only at execution,
    // decides which one is called.
    FEmailReminder->AddOnPermit([](int) {
        const TProblemScreenHooks &hooks = ProblemScreensContext().Hooks;
        return hooks.EditProblemEmail && hooks.EditProblemListEmail
            ? QString()
            : QStringLiteral("e-mails cannot be written in this version of Brindlecove");
    });
    FEmailReminder->SetOnBatchExecute([this](const QList<qint64> &AProblemIDs) {
        const TProblemScreenHooks &hooks = ProblemScreensContext().Hooks;
        // One problem gets an e-mail with its own solution text; several are gathered into lists
        // per client.
        if (AProblemIDs.size() == 1) {
            const int record = GetRecordIndexByID(AProblemIDs.first());
            if (record >= 0 && hooks.EditProblemEmail)
                hooks.EditProblemEmail(
                    RowText(record, "ET_NAME"), RowSolution(record), AProblemIDs.first(), RowID(record, "CUSTOMER_ID"));
            return;
        }
        // One list e-mail per client, in the order the clients first appear.
        QList<qint64> customers;
        // QHash keeps no order, hence the separate customers list. Problems 1, 2, 3 and 4 with
        // clients 10, 20, 10 and none give the customers 10, 20 and the lists 10: 1, 3 and 20: 2;
        // problem 4 is left out.
        QHash<qint64, QList<qint64>> byCustomer;
        for (qint64 id : AProblemIDs) {
            const int record = GetRecordIndexByID(id);
            // A row that has left the grid is treated like one without a client and skipped.
            const qint64 customer = record < 0 ? 0 : RowID(record, "CUSTOMER_ID");
            if (customer == 0)
                continue;
            if (!byCustomer.contains(customer))
                customers << customer;
            byCustomer[customer] << id;
        }
        if (!hooks.EditProblemListEmail)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors stack in Qt, so each set needs one restore. The catch restores it when
        // a hook throws and passes the exception on; otherwise the wait cursor would stay.
        try {
            for (qint64 customer : customers)
                hooks.EditProblemListEmail(byCustomer.value(customer),
                    QStringLiteral("You are editing the email notification for a problem list to a client."), customer);
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
    });
}

TGridColumn *TfraProblems::Column(const char *AName) const
{
    return GetColumn(QLatin1String(AName));
}

// The base of the other Row helpers: a column missing from the grid or a negative index gives null
// instead of an access out of range.
Variant TfraProblems::RowValue(int ARecordIndex, const char *AColumn) const
{
    TGridColumn *column = Column(AColumn);
    if (!column || ARecordIndex < 0)
        return Variant::Null();
    return GetDataController()->GetValue(ARecordIndex, column->ItemIndex);
}

// Maps null to 0, so callers test for 0 to learn that no client, task, project or owner is set.
qint64 TfraProblems::RowID(int ARecordIndex, const char *AColumn) const
{
    const Variant value = RowValue(ARecordIndex, AColumn);
    return value.IsNull() ? 0 : value.ToInt64();
}

QString TfraProblems::RowText(int ARecordIndex, const char *AColumn) const
{
    const Variant value = RowValue(ARecordIndex, AColumn);
    return value.IsNull() ? QString() : value.ToString();
}

// Takes the plain text and its zipped rich form from the same row, so the two parts stay a
// matching pair.
TExtRichText TfraProblems::RowSolution(int ARecordIndex) const
{
    TExtRichText solution;
    solution.PlainText = RowText(ARecordIndex, "EX_INFO");
    solution.RichTextZip = RowValue(ARecordIndex, "EX_INFO_RTF");
    return solution;
}

TDBC_TaskStatuses &TfraProblems::Statuses() const
{
    return *FFactory->GetDBC<TDBC_TaskStatuses>();
}

// Collects what a write needs: the session mutex if the context supplies one, this frame and, on
// request, the factory's workflow mutex. The const_cast is needed because the method is const
// while the structure takes a non-const frame pointer.
TWF_WriteFrame TfraProblems::WriteFrame(bool AWithWorkflowLock) const
{
    return {FContext.SessionMutex ? FContext.SessionMutex() : nullptr, const_cast<TfraProblems *>(this), nullptr,
        AWithWorkflowLock ? FFactory->GetWorkFlowAtomicMutex() : nullptr};
}

// The new view goes into the slot before its value is set, so a reload started by the change event
// already reads it. A view the host had put there is replaced in the slot but not itself changed.
// The task and project setters work the same way.
void TfraProblems::SetFilterValue_TaskOwnerID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue)
{
    f_TaskOwnerID = TBarMenuFilterView_UserID::AddHidden(GetBarReportManager());
    f_TaskOwnerID->SetFilterValue(AValue, AFireChangedEvent);
}

void TfraProblems::SetFilterValue_TaskID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue)
{
    f_TaskID = TBarMenuFilterView_TaskID::AddHidden(GetBarReportManager());
    f_TaskID->SetFilterValue(AValue, AFireChangedEvent);
}

void TfraProblems::SetFilterValue_ProjectID(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent, qint64 AValue)
{
    f_ProjectID = TBarMenuFilterView_ProjectID::AddHidden(GetBarReportManager());
    f_ProjectID->SetFilterValue(AValue, AFireChangedEvent);
}

qint64 TfraProblems::GetFilterValue_TaskOwnerID() const
{
    return f_TaskOwnerID ? f_TaskOwnerID->GetFilterValue() : 0;
}

qint64 TfraProblems::GetFilterValue_TaskID() const
{
    return f_TaskID ? f_TaskID->GetFilterValue() : 0;
}

qint64 TfraProblems::GetFilterValue_ProjectID() const
{
    return f_ProjectID ? f_ProjectID->GetFilterValue() : 0;
}

qint64 TfraProblems::GetFilterValue_ProblemTemplateID() const
{
    return f_ProblemTemplateID ? f_ProblemTemplateID->GetFilterValue() : 0;
}

// The base adjustment comes first and the joined sources' hidden key columns are added again after
// it, so the links still find their keys when the group's layout leaves them out.
void TfraProblems::AdjustColumns(int AGroupCode)
{
    TfraCheckedGridViewFrame::AdjustColumns(AGroupCode);
    FProblemDBCMT->AddDependentSystemColumns();
}

void TfraProblems::CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup, const QString &AStaticText)
{
    // The old panel must be detached first, because the assignment below destroys it and the base
    // class would keep a dangling pointer.
    SetInfoPanel(nullptr, QString(), QString());
    FOwnInfoPanel = std::make_unique<TInfoPanel>(AForm, AInfoPanelLayoutGroup);
    QString text = AStaticText.trimmed();
    // " Problems of this task " becomes "Problems of this task."; a text already ending in a full
    // stop is kept, and an empty one stays empty rather than turning into a lone stop.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    SetInfoPanel(FOwnInfoPanel.get(), text, QStringLiteral("{problems|problem|problems}"));
}

// Calls may nest, and only the outermost one switches the status cache to loading. Two begins take
// the count from 0 to 2, and the cache is told at the first. It is told before the base class
// starts, so the statuses are ready for the rows.
void TfraProblems::BeginLoadingFrame(bool AIsBatchLoading)
{
    if (FLoadingLockCount++ == 0)
        Statuses().BeginLoadingFromCache();
    TfraCheckedGridViewFrame::BeginLoadingFrame(AIsBatchLoading);
}

void TfraProblems::EndLoadingFrame(bool AIsBatchLoading)
{
    // Reverses the order of the begin: the base class finishes first, while the statuses still
    // load from the cache, and the cache is released when the count is back at 0. Each begin needs
    // exactly one end, or the cache would stay in loading mode.
    TfraCheckedGridViewFrame::EndLoadingFrame(AIsBatchLoading);
    if (--FLoadingLockCount == 0)
        Statuses().EndLoadingFromCache();
}

void TfraProblems::LoadProblems()
{
    if (!FInitialized)
        return;
    // Filled afresh at each load, so it carries whatever views the slots hold now; a slot without
    // a view passes null. A new filter slot has to be added here as well as to the sources'
    // filters, or loading and later record changes would disagree on which problems belong in the
    // list.
    TProblemsFrameFilters filters;
    filters.Customer = f_CustomerID;
    filters.Task = f_TaskID;
    filters.ProblemTrigger = f_ProblemTriggerID;
    filters.Occurred = f_Occurred;
    filters.TaskDeadline = f_TaskDeadline;
    filters.TaskOwner = f_TaskOwnerID;
    filters.ProjectOwner = f_ProjectOwnerID;
    filters.ProblemTemplate = f_ProblemTemplateID;
    filters.Project = f_ProjectID;
    SendToProblemsFrame(*FFactory->GetDBC<TDBC_Problems>(), filters, FReloadDBCMT->Listener());
}

} // namespace bcv
