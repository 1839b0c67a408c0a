/*
 * Collects the inputs for a custom task and creates one task per chosen client on a worker of the
 * tasks pool. The caller's project, template, office, e-mail and clients are stored first;
 * ReadFromLinkedObjects then turns them into the starting state of the controls, including the
 * project's deadline. Owner changes feed the priority control, and the deadline lives in
 * FTaskDueBy with its edit as a read-only picture of it. Save relies on Validate, copies the
 * control values on the main thread and hands them by value to the worker, which never reads the
 * controls.
 */
#include "screens/workflow/FormCreateTask.h"

#include "datacache/DescriptionTexts.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InputControlManager.h"
#include "gui/VdcMainForm.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/ClassVDC_Customer.h"
#include "gui/inputs/ClassVDC_Office.h"
#include "gui/inputs/RichViewFrameView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputEditors.h"
#include "records/WorkflowWriteOperation.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "screens/workflow/ClassVDCG_TaskPriority.h"
#include "screens/workflow/FormSelectDeadline.h"
#include "screens/workflow/WorkflowScreensContext.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Gives Validate's deadline message a date form that doesn't depend on the locale, such as
// 2024-05-09.
QString Ymd(TDateTime ADate)
{
    return DateTimeToQDate(ADate).toString(QStringLiteral("yyyy-MM-dd"));
}

// Puts an editor and its button into one form row. Only the editor has a stretch factor, so it
// takes the extra width while the button keeps its own; a null button leaves the editor alone. The
// margins are zero because the form layout already spaces the row.
QWidget *Row(QWidget *AParent, QWidget *AEditor, QWidget *AButton)
{
    auto *row = new QWidget(AParent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AEditor, 1);
    if (AButton)
        layout->addWidget(AButton);
    return row;
}

} // namespace

// Widgets are made before the views, since each view links to an existing editor. Nothing is read
// from the database for the project here: its values arrive later through SetProject.
TfrmCreateTask::TfrmCreateTask(const TWorkflowScreensContext &AContext, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent), FContext(AContext)
{
    setObjectName(QStringLiteral("TfrmCreateTask"));
    setWindowTitle(QStringLiteral("Create Task"));
    FLayoutBarManagerPath = QStringLiteral("TfrmCreateTask.BarManager");
    SetAcceptMode();
    HideReloadButton();
    SystemCloseAction()->setText(QStringLiteral("Cancel"));

    auto *layout = new QVBoxLayout(ContentPanel());
    FInfoFrame = new QFrame(ContentPanel());
    layout->addWidget(FInfoFrame);
    auto *form = new QFormLayout;
    FCustomerCombo = new TComboBoxEdit(ContentPanel());
    FOfficeCombo = new TComboBoxEdit(ContentPanel());
    FOwnerCombo = new TComboBoxEdit(ContentPanel());
    FSelectOwnerButton = new TButton(QStringLiteral("..."), ContentPanel());
    FDeadlineEdit = new TTextEdit(ContentPanel());
    FDeadlineEdit->setReadOnly(true);
    FSelectDeadlineButton = new TButton(QStringLiteral("..."), ContentPanel());
    FPriorityCombo = new TComboBoxEdit(ContentPanel());
    FPriorityLabel = new QLabel(QStringLiteral("Priority:"), ContentPanel());
    form->addRow(QStringLiteral("Client:"), FCustomerCombo);
    form->addRow(QStringLiteral("Serviced by office:"), FOfficeCombo);
    form->addRow(QStringLiteral("Assign to:"), Row(ContentPanel(), FOwnerCombo, FSelectOwnerButton));
    form->addRow(QStringLiteral("Task due by:"), Row(ContentPanel(), FDeadlineEdit, FSelectDeadlineButton));
    form->addRow(FPriorityLabel, FPriorityCombo);
    layout->addLayout(form);
    auto *pages = new QTabWidget(ContentPanel());
    FInstructions = new TfraRichTextEditor(pages);
    pages->addTab(FInstructions, QStringLiteral("Task Instructions"));
    layout->addWidget(pages, 1);

    ActionDescription().Init(
        QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("task"), QStringLiteral("tasks"));
    CreateInfoPanel(FInfoFrame);

    TInputControlManager *manager = &InputControlManager();
    vg_TaskOwner = manager->AddGroup(std::make_unique<TInputControlGroup_User>(this, manager));
    vg_TaskOwner->Link(FOwnerCombo, FSelectOwnerButton, QStringLiteral("You are selecting the owner for a new task."));
    // The current user is noted as the owner to select before Build fills the list, so a new task
    // starts out assigned to its creator.
    vg_TaskOwner->SetToBeSelectedID(FContext.CurrentUserID);
    vg_TaskOwner->SetOnChange([this] { OwnerChanged(); });
    vg_TaskOwner->Build();

    v_Customer = TExtLookupComboBoxData_Customer::Link(this, manager, FCustomerCombo, ctSelectControl, QString());
    // A choice in the list replaces the whole set of clients, including a preset of several: after
    // {5, 8}, choosing 9 leaves {9}, and clearing the field leaves an empty list.
    v_Customer->SetOnChange([this](qint64) {
        FCustomerIDs.clear();
        if (v_Customer->GetID() != 0)
            FCustomerIDs << v_Customer->GetID();
    });

    vg_cbxTaskPriority = manager->AddGroup(std::make_unique<TInputControlGroup_TaskPriority>(this, manager));
    vg_cbxTaskPriority->Link(FPriorityCombo, FPriorityLabel);

    v_cbxOffice = TInputControlData_Office::Link(this, manager, FOfficeCombo, ctSelectControl, QString());
    v_cbxOffice->SetSelectSingleItemAfterBuild(true);

    // The getter returns empty text and the setter does nothing, because no record stands behind a
    // task that doesn't exist yet. Save takes the text straight from the view.
    v_Instructions = TRichViewFrameView::Link(
        this, manager, FInstructions->Editor(), [] { return TExtRichText(); }, [](const TExtRichText &) {});
    v_Instructions->SetContentName(QStringLiteral("Task instructions"));

    FSelectDeadlineButton->SetOnClick(
        TNotifyEventHandler::Create(this, [this](QObject *) { btnSelectDeadlineClick(); }));
    ShowDeadline();
}

TfrmCreateTask::~TfrmCreateTask()
{
    // Control loading is ended before the members go, because the views' handlers capture this and
    // use the widgets.
    InputControlManager().AbortAndWaitForControls();
}

// Only stores the values. They take effect in ReadFromLinkedObjects, so a call after the load
// changes neither the office shown nor the deadline.
void TfrmCreateTask::SetProject(qint64 AProjectID, qint64 AProjectTemplateID, qint64 AProjectOfficeID)
{
    FProjectID = AProjectID;
    FProjectTemplateID = AProjectTemplateID;
    FProjectOfficeID = AProjectOfficeID;
}

// Zeros are dropped, so {0} means the same as an empty list: one task without client.
void TfrmCreateTask::SetCustomerIDs(const QList<qint64> &ACustomerIDs)
{
    FCustomerIDs = ACustomerIDs;
    FCustomerIDs.removeAll(0);
    // The list can hold more clients than the control shows. The change handler must not run here,
    // as it would cut {5, 8} down to {5}.
    v_Customer->SetID(FCustomerIDs.isEmpty() ? 0 : FCustomerIDs.first(), false);
}

QList<qint64> TfrmCreateTask::CustomerIDs()
{
    return FCustomerIDs;
}

// Choosing the deadline already set returns early, so it doesn't mark the form as modified.
void TfrmCreateTask::SetTaskDueBy(TDateTime ADeadline)
{
    if (ADeadline == FTaskDueBy)
        return;
    FTaskDueBy = ADeadline;
    ShowDeadline();
    SetFormModified(true);
}

void TfrmCreateTask::ShowDeadline()
{
    FDeadlineEdit->setText(DeadlineToString(FTaskDueBy));
}

void TfrmCreateTask::btnSelectDeadlineClick()
{
    // The dialog works on a copy, so cancelling leaves FTaskDueBy as it was.
    TDateTime deadline = FTaskDueBy;
    if (SelectDeadline(deadline))
        SetTaskDueBy(deadline);
}

// Priority is relative to one owner's tasks, so the priority control must be told of each new
// owner.
void TfrmCreateTask::OwnerChanged()
{
    vg_cbxTaskPriority->SetTaskOwner(vg_TaskOwner->GetID());
}

// Puts the window back to its starting state: empty instructions, the project's office and the
// project's deadline. A deadline or text entered before a reload is lost.
void TfrmCreateTask::ReadFromLinkedObjects(bool ATriggerEvents)
{
    TfrmBarManagerInputBase::ReadFromLinkedObjects(ATriggerEvents);
    v_Instructions->Clear();
    // Inside a project the client and office can't be edited here; they are open only for a task
    // that stands alone.
    const bool noProject = FProjectID == 0;
    v_Customer->SetEnabled(noProject);
    v_cbxOffice->SetEnabled(noProject);
    vg_cbxTaskPriority->SetTaskOwner(vg_TaskOwner->GetID());
    // The office must be noted before Build, which fills the list and makes the selection.
    v_cbxOffice->SetToBeSelectedID(FProjectOfficeID);
    v_cbxOffice->Build();
    FProjectDueBy = FProjectID != 0 && FContext.Factory
        ? FContext.Factory->GetDBC<TDBC_Projects>()->DB_GetProjectDeadline(FProjectID)
        : 0;
    // The task starts with its project's deadline, or 0 for none. The field is set directly
    // because SetTaskDueBy would mark a freshly loaded form as modified.
    FTaskDueBy = FProjectDueBy;
    ShowDeadline();
}

// Reports one error at a time, in the order of the checks, each with a handler that moves the
// focus to the control concerned. An error from the base class comes first and ends the checks.
void TfrmCreateTask::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    if (!AMessage.isEmpty())
        return;
    if (v_Instructions->IsEmpty()) {
        AMessage = QStringLiteral("Please enter task instructions.");
        AFocusHandler = [this] { v_Instructions->SetFocus(); };
        return;
    }
    if (!vg_TaskOwner->HasID()) {
        AMessage = QStringLiteral("Please assign task owner.");
        AFocusHandler = [this] { vg_TaskOwner->SetFocus(); };
        return;
    }
    // Applies only when the project has a deadline, as 0 means none. With a project due on
    // 2024-05-10, a task due on 2024-05-11 is refused and one with exactly the same value passes.
    if (FProjectID != 0 && FProjectDueBy != 0) {
        // No deadline needs its own test: 0 is never greater than a real date, so the comparison
        // below would let it through.
        if (FTaskDueBy == 0)
            AMessage = QStringLiteral("Can not set no deadline for task contained in project with assigned deadline.");
        else if (FTaskDueBy > FProjectDueBy)
            AMessage = QStringLiteral("Your new task deadline ") + Ymd(FTaskDueBy)
                + QStringLiteral(" is past its project deadline ") + Ymd(FProjectDueBy)
                + QStringLiteral(". Please make sure that the task due before the project is due.");
        if (!AMessage.isEmpty()) {
            AFocusHandler = [this] { FSelectDeadlineButton->setFocus(); };
            return;
        }
    }
    // Save passes the same e-mail to each creation, so several clients would each get a task with
    // it.
    if (FEmailID != 0 && FCustomerIDs.size() > 1) {
        AMessage = QStringLiteral("You cannot attach one email to many clients. Please either select one client or do "
                                  "not attach an email when creating the task for several clients.");
        AFocusHandler = [this] { v_Customer->SetFocus(); };
    }
}

// Returns false when the base class refuses the inputs. A lacking factory throws before
// BeginSaving, so no saving state is left open.
bool TfrmCreateTask::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    if (!FContext.Factory)
        throw Exception(QStringLiteral("The task cannot be created: no database is connected."));
    BeginSaving();
    try {
        FSafeTaskOwnerID = vg_TaskOwner->GetID();
        FSafeTaskOfficeID = v_cbxOffice->GetID();
        FSafeTaskPriority = qint32(vg_cbxTaskPriority->GetTaskPriority());
        FSafeTaskInfo = v_Instructions->GetRichText();
        // An empty list becomes {0}, so the loop below still runs once and creates one task
        // without client; {5, 8} creates two.
        const QList<qint64> clients = FCustomerIDs.isEmpty() ? QList<qint64> {0} : FCustomerIDs;
        // One workflow lock and session guard for all the creations, run in order on one worker: each
        // places its task after the chosen one, so two at once would number the owner's tasks twice.
        const TWF_WriteFrame frame {FContext.SessionMutex ? FContext.SessionMutex() : nullptr, this, nullptr,
            FContext.Factory->GetWorkFlowAtomicMutex()};
        // These values are common to all the tasks. The current user is both manager and creator,
        // even when the task is assigned to someone else.
        TWF_NewTaskValues values;
        values.TaskOwnerID = FSafeTaskOwnerID;
        values.TaskManagerID = values.TaskCreatorID = FContext.CurrentUserID;
        values.ProjectID = FProjectID;
        values.ProjectTemplateID = FProjectTemplateID;
        values.TaskOfficeID = FSafeTaskOfficeID;
        values.TaskPriority = FSafeTaskPriority;
        values.DuePeriod = 0;
        values.TaskDeadline = FTaskDueBy;
        values.TaskInstructions = FSafeTaskInfo;
        TDBC_Factory *factory = FContext.Factory;
        const qint64 emailID = FEmailID;
        // The lambda captures copies and the factory pointer but not the window, so later edits in
        // the controls can't alter the tasks being created.
        ForkOrRunWrite(factory->GetDBC<TDBC_Tasks>()->ThreadPool(), frame, QStringLiteral("Creating a task"),
            [factory, values, clients, emailID](const TWF_WriteFrame &AWorkerFrame) {
                for (qint64 client : clients) {
                    TWF_NewTaskValues clientValues = values;
                    clientValues.TaskCustomerID = client;
                    TDBC_TaskRecord::CreateCustomTask(factory, clientValues, oamManual, nullptr, emailID, AWorkerFrame);
                }
            });
    } catch (...) {
        // EndSaving must run on this path too, otherwise a failed start would leave the form in
        // its saving state; the error still reaches the caller.
        EndSaving();
        throw;
    }
    EndSaving();
    return true;
}

TSaveDialogMessage TfrmCreateTask::GetSaveDialogMessage()
{
    return {QStringLiteral("You have made changes to the new task"),
        QStringLiteral("What do you want to do with your changes?"), QStringLiteral("Save the changes"),
        QStringLiteral("Create the new task and close the editor."), QStringLiteral("Discard the changes"),
        QStringLiteral("Discard changes and close the editor."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing")};
}

// Chooses the first focus once; later calls leave the focus where the user put it.
void TfrmCreateTask::SetActiveControl()
{
    if (FIsActiveControlSet)
        return;
    FIsActiveControlSet = true;
    bool clientFirst = FCustomerIDs.isEmpty();
    if (FProjectTemplateID != 0 && FContext.Factory) {
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
            = FContext.Factory->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(FProjectTemplateID);
        // A template asks for the client first only if it requires one and none is preset. With a
        // template that doesn't, or whose record isn't found, the owner gets the focus.
        clientFirst = projectTemplate && projectTemplate->GetRequireCustomer() && FCustomerIDs.isEmpty();
    }
    if (clientFirst && FProjectID == 0)
        v_Customer->SetFocus();
    else
        vg_TaskOwner->SetFocus();
}

// Priority stays disabled until the controls have loaded and an owner is chosen. The project
// condition on the client is repeated here because this method would otherwise enable the field
// again.
bool TfrmCreateTask::UpdateAllControls()
{
    if (!TfrmBarManagerInputBase::UpdateAllControls())
        return false;
    const bool ready = IsFormReady() && !InputControlManager().IsLoadingControls();
    vg_cbxTaskPriority->SetEnabled(ready && vg_TaskOwner->HasID());
    v_Customer->SetEnabled(ready && FProjectID == 0);
    return true;
}

namespace {

// The setters must run before ShowWorkflowWindow, so that the load finds the project, e-mail and
// client in place. A client of 0 is removed by SetCustomerIDs.
void ShowCreateTask(const TWorkflowScreensContext &AContext, qint64 AProjectID, qint64 AProjectTemplateID,
    qint64 ACustomerID, qint64 AOfficeID, qint64 AEmailID)
{
    if (!AContext.Factory)
        return;
    auto *form = new TfrmCreateTask(AContext);
    form->SetProject(AProjectID, AProjectTemplateID, AOfficeID);
    form->SetEmailID(AEmailID);
    form->SetCustomerIDs({ACustomerID});
    ShowWorkflowWindow(form);
}

} // namespace

void ShowFormCreateTask(const TWorkflowScreensContext &AContext, qint64 AProjectID, qint64 AProjectTemplateID,
    qint64 ACustomerID, qint64 AProjectOwnerID, qint64 AOfficeID)
{
    Q_UNUSED(AProjectOwnerID);
    ShowCreateTask(AContext, AProjectID, AProjectTemplateID, ACustomerID, AOfficeID, 0);
}

// Project and template are 0, so client and office stay editable; the given office is only the
// preselection.
void ShowFormCreateTaskForEmail(const TWorkflowScreensContext &AContext, qint64 ACustomerID, qint64 AProjectOwnerID,
    qint64 AOfficeID, qint64 AEmailID)
{
    Q_UNUSED(AProjectOwnerID);
    ShowCreateTask(AContext, 0, 0, ACustomerID, AOfficeID, AEmailID);
}

void RegisterCreateTaskBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmCreateTask>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 1000, 750); });
}

} // namespace bcv
