/*
 * Collects the answers for a jump to another task in one TTaskToJump. Focusing a row in the
 * project's task list fills in the IDs, instructions, owner and deadline, which the user can then
 * adjust. The owner decides which queue the priority box offers, and the project deadline limits
 * the task deadline. Save copies the owner, queue place and deadline into the choice, and
 * ShowFormSelectTaskToJump hands it out on OK. The form has to be built, initialized and reloaded
 * before it runs.
 */
#include "screens/workflow/FormSelectTaskToJump.h"

#include "datacache/ClassWF_TaskOwner.h"
#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InputControlManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/inputs/ClassVDCG_User.h"
#include "gui/inputs/RichViewFrameView.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/GridViewData.h"
#include "platform/widgets/InputEditors.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "screens/workflow/ClassVDCG_TaskPriority.h"
#include "screens/workflow/FormSelectDeadline.h"
#include "screens/workflow/FrameTasks_Project.h"
#include "screens/workflow/WorkflowDialogHook.h"
#include "sql/driver/ValueTexts.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

namespace bcv {

namespace {

using THookHolder = TWorkflowDialogHook<TfrmSelectTaskToJump>;

// A null value becomes 0, the mark for no deadline. The time is cut off so that deadlines compare
// by day.
TDateTime Day(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : std::floor(AValue.ToDateTime());
}

/// The earlier of two deadlines, 0 counting as none.
TDateTime EarlierDeadline(TDateTime A, TDateTime B)
{
    // 0 is smaller than a real date, so a plain minimum would let a missing deadline win: 0 and
    // 45000 must give 45000.
    if (A == 0)
        return B;
    if (B == 0)
        return A;
    return std::min(A, B);
}

} // namespace

TfrmSelectTaskToJump::TfrmSelectTaskToJump(const TWorkflowScreensContext &AContext, qint64 AProjectID, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent ? AParent : TVdcMainForm::MainForm()), FContext(AContext), FProjectID(AProjectID)
{
    setObjectName(QStringLiteral("TfrmSelectTaskToJump"));
    setWindowTitle(QStringLiteral("Jump To Another Task"));
    FLayoutBarManagerPath = QStringLiteral("TfrmSelectTaskToJump.BarManager");
    SetAcceptMode();
    HideReloadButton();

    auto *layout = new QVBoxLayout(ContentPanel());
    FInfoFrame = new QFrame(ContentPanel());
    layout->addWidget(FInfoFrame);
    auto *splitter = new QSplitter(Qt::Vertical, ContentPanel());
    splitter->setObjectName(QStringLiteral("lsiSplitter"));
    auto *tasksGroup = new QGroupBox(QStringLiteral("Project tasks"), splitter);
    auto *tasksLayout = new QVBoxLayout(tasksGroup);
    FTasks = new TfraTasks_Project(FContext, tasksGroup);
    FTasks->setObjectName(QStringLiteral("fraTasks"));
    FTasks->setMinimumSize(600, 300);
    tasksLayout->addWidget(FTasks);

    auto *lower = new QWidget(splitter);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto *ownerGroup = new QGroupBox(QStringLiteral("Select task owner"), lower);
    auto *ownerLayout = new QHBoxLayout(ownerGroup);
    FOwnerCombo = new TComboBoxEdit(ownerGroup);
    FOwnerCombo->setObjectName(QStringLiteral("cbxOwners"));
    auto *ownerButton = new TButton(QStringLiteral("..."), ownerGroup);
    ownerLayout->addWidget(FOwnerCombo, 1);
    ownerLayout->addWidget(ownerButton);
    lowerLayout->addWidget(ownerGroup);

    auto *priorityGroup = new QGroupBox(QStringLiteral("Priority and deadline"), lower);
    auto *form = new QFormLayout(priorityGroup);
    FPriorityCombo = new TComboBoxEdit(priorityGroup);
    FPriorityCombo->setObjectName(QStringLiteral("cbxTaskPriority"));
    FPriorityLabel = new QLabel(priorityGroup);
    form->addRow(QStringLiteral("Due after the following task:"), FPriorityCombo);
    form->addRow(QString(), FPriorityLabel);
    auto *deadlineRow = new QWidget(priorityGroup);
    auto *deadlineLayout = new QHBoxLayout(deadlineRow);
    deadlineLayout->setContentsMargins(0, 0, 0, 0);
    FDeadlineEdit = new TTextEdit(deadlineRow);
    FDeadlineEdit->setObjectName(QStringLiteral("edtTaskDeadline"));
    FDeadlineEdit->setReadOnly(true);
    FDeadlineButton = new TButton(QStringLiteral("..."), deadlineRow);
    FDeadlineButton->setObjectName(QStringLiteral("btnTaskDeadline"));
    deadlineLayout->addWidget(FDeadlineEdit, 1);
    deadlineLayout->addWidget(FDeadlineButton);
    form->addRow(QStringLiteral("Task due by:"), deadlineRow);
    lowerLayout->addWidget(priorityGroup);

    FInstructionsGroup = new QGroupBox(QStringLiteral("Task instructions"), lower);
    auto *instructionsLayout = new QVBoxLayout(FInstructionsGroup);
    FInstructions = new TfraRichTextEditor(FInstructionsGroup);
    FInstructions->setObjectName(QStringLiteral("fraTaskInstructions"));
    FInstructions->setMinimumSize(600, 300);
    instructionsLayout->addWidget(FInstructions);
    lowerLayout->addWidget(FInstructionsGroup, 1);
    layout->addWidget(splitter, 1);

    ActionDescription().Init(
        QStringLiteral("jump to"), QStringLiteral("jumped to"), QStringLiteral("tasks"), QStringLiteral("task"));
    CreateInfoPanel(FInfoFrame);
    SetInfoPanelGreetingText(QStringLiteral("You are selecting a task to jump to."));

    // The filter is in place before ReadFromLinkedObjects loads the list, so the first load is
    // already limited to this project.
    FTasks->SetFilterValue_ProjectID(TBarMenuFilterView::fceNo, FProjectID);
    // The grid reports a view row, while RowFocused reads by record index, so the row is
    // translated first. An invalid row becomes -1, meaning no task is chosen.
    FTasks->SetOnDataRowFocus([this](const QModelIndex &ARow) {
        RowFocused(ARow.isValid() ? FTasks->GetViewData()->RecordIndexOf(ARow) : -1);
    });

    TInputControlManager *manager = &InputControlManager();
    // The manager takes ownership of the group; vg_Owner is a plain pointer that must not be
    // deleted here.
    vg_Owner = manager->AddGroup(std::make_unique<TInputControlGroup_User>(this, manager));
    vg_Owner->Link(FOwnerCombo, ownerButton, QStringLiteral("You are selecting the owner of the task to jump to."));
    vg_Owner->SetToBeSelectedID(FContext.CurrentUserID);
    vg_Owner->SetOnChange([this] { OwnerChanged(); });
    vg_Owner->Build();
    vg_cbxTaskPriority = manager->AddGroup(std::make_unique<TInputControlGroup_TaskPriority>(this, manager));
    vg_cbxTaskPriority->Link(FPriorityCombo, FPriorityLabel);
    // The instructions view reads from and writes to FChoice.TaskInstructions through these two
    // functions, so Save has no separate copy step for the text.
    v_fraTaskInstructions = TRichViewFrameView::Link(
        this, manager, FInstructions->Editor(), [this] { return FChoice.TaskInstructions; },
        [this](const TExtRichText &AValue) { FChoice.TaskInstructions = AValue; });
    v_fraTaskInstructions->SetContentName(QStringLiteral("Task instructions"));

    FDeadlineButton->SetOnClick(TNotifyEventHandler::Create(this, [this](QObject *) { btnTaskDeadlineClick(); }));
    ShowDeadline(0);
}

TfrmSelectTaskToJump::~TfrmSelectTaskToJump()
{
    // Work on the input controls is stopped while the form's members still exist, because the
    // groups and their callbacks refer to this form.
    InputControlManager().AbortAndWaitForControls();
}

// Keeps the value and its text in step. Save and the deadline picker read FShownDeadline and do
// not parse the edit box, so a new deadline must go through here.
void TfrmSelectTaskToJump::ShowDeadline(TDateTime ADeadline)
{
    FShownDeadline = ADeadline;
    FDeadlineEdit->setText(DeadlineToString(ADeadline));
}

void TfrmSelectTaskToJump::OwnerChanged()
{
    // The priority box lists places in one owner's queue, so it has to follow each change of owner
    // before the controls are refreshed.
    vg_cbxTaskPriority->SetTaskOwner(vg_Owner->GetID());
    UpdateAllControls();
}

// Takes over everything the row knows, replacing edits made for the row focused before. With -1
// the IDs are cleared, which makes HasChoice false, and the owner and deadline return to the
// current user and the project deadline.
void TfrmSelectTaskToJump::RowFocused(int ARecordIndex)
{
    TAutoHourglass hourglass;
    if (ARecordIndex >= 0) {
        // Null columns read as 0, the value HasChoice and the owner test below treat as missing.
        const auto id = [&](const char *AColumn) {
            const Variant value = FTasks->RecordValue(ARecordIndex, AColumn);
            return value.IsNull() ? qint64(0) : value.ToInt64();
        };
        FChoice.TaskTemplateID = id("TASK_TYPE_ID");
        FChoice.TaskID = id("TASK_ID");
        TExtRichText instructions;
        const Variant info = FTasks->RecordValue(ARecordIndex, "TASK_INFO");
        instructions.PlainText = info.IsNull() ? QString() : info.ToString();
        instructions.RichTextZip = FTasks->RecordValue(ARecordIndex, "TASK_INFO_RTF");
        FChoice.TaskInstructions = instructions;
        v_fraTaskInstructions->SetRichText(instructions, false);
        const qint64 ownerType = id("TaskOwnerType");
        const qint64 owner = id("TASK_OWNER");
        // The box holds users, so an owner of another type, or an ID that is not positive, leaves
        // it empty. Validate then asks the user to assign one.
        vg_Owner->SetID(ownerType == totUser && owner > 0 ? owner : 0, true);
        // A task due after its project is pulled back: with a project deadline of 45010 and a task
        // due 45020, 45010 is shown. If either one is missing, the other is used.
        ShowDeadline(EarlierDeadline(FProjectDeadline, Day(FTasks->RecordValue(ARecordIndex, "TASK_DUEBY"))));
    } else {
        FChoice.TaskTemplateID = 0;
        FChoice.TaskID = 0;
        vg_Owner->SetID(FContext.CurrentUserID, true);
        ShowDeadline(FProjectDeadline);
        FChoice.TaskInstructions = TExtRichText();
        v_fraTaskInstructions->Clear();
    }
    v_fraTaskInstructions->SetReadOnly(ARecordIndex < 0);
    // Filling the editor from the row is not an edit by the user, so its modified mark is removed.
    // The form as a whole is marked modified just below, since a new row is a new answer.
    v_fraTaskInstructions->ClearModified();
    SetFormModified(true);
    UpdateAllControls();
}

// Works on a copy, so a cancelled or refused pick leaves the shown deadline as it was.
void TfrmSelectTaskToJump::btnTaskDeadlineClick()
{
    TDateTime deadline = FShownDeadline;
    if (!SelectDeadline(deadline))
        return;
    // When the project has a deadline, the task needs one too, and not a later one. With a project
    // deadline of 45010, 45010 passes, while 45011 and 0 are refused.
    if (FProjectDeadline != 0) {
        QString error;
        if (deadline == 0)
            error = QStringLiteral("Can not set no deadline for the task contained in the project with an assigned "
                                   "deadline.");
        else if (std::floor(deadline) > std::floor(FProjectDeadline))
            error = QStringLiteral("Your task deadline ") + DeadlineToString(deadline)
                + QStringLiteral(" is past the project deadline ") + DateToYmdText(false, FProjectDeadline)
                + QStringLiteral(".\rPlease make sure that the task is due before the project is due.");
        if (!error.isEmpty()) {
            ShowErrorMessage(error);
            FDeadlineButton->setFocus();
            return;
        }
    }
    ShowDeadline(deadline);
    SetFormModified(true);
}

// The project deadline is read before the list is reloaded, because RowFocused needs it to limit
// the deadline of the row that gets the focus. A project ID that is not positive, or a missing
// factory, counts as no project deadline. The instructions stay read-only until a row is focused.
void TfrmSelectTaskToJump::ReadFromLinkedObjects(bool ATriggerEvents)
{
    TfrmBarManagerInputBase::ReadFromLinkedObjects(ATriggerEvents);
    FProjectDeadline = FProjectID > 0 && FContext.Factory
        ? std::floor(FContext.Factory->GetDBC<TDBC_Projects>()->DB_GetProjectDeadline(FProjectID))
        : 0;
    ShowDeadline(FProjectDeadline);
    v_fraTaskInstructions->SetReadOnly(true);
    FTasks->Reload();
}

// The first problem found wins, starting with those of the base class. The deadline is not checked
// again: the row, the reload and the button each keep it within the project deadline.
void TfrmSelectTaskToJump::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    if (!AMessage.isEmpty())
        return;
    if (!HasChoice()) {
        AMessage = QStringLiteral("Please select task you want to move the project to.");
        return;
    }
    if (!vg_Owner->HasID()) {
        AMessage = QStringLiteral("Please assign task owner.");
        AFocusHandler = [this] { vg_Owner->SetFocus(); };
    }
}

// The IDs are already in FChoice from RowFocused; the remaining answers are collected here.
// Nothing is copied when the base class refuses to save.
bool TfrmSelectTaskToJump::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    BeginSaving();
    try {
        WriteToLinkedObjects();
        FChoice.TaskOwnerID = vg_Owner->GetID();
        FChoice.TaskSeq = vg_cbxTaskPriority->GetTaskPriority();
        FChoice.TaskDeadline = FShownDeadline;
    } catch (...) {
        // BeginSaving needs its EndSaving on the failing path as well, or the form would stay in
        // its saving state.
        EndSaving();
        throw;
    }
    EndSaving();
    return true;
}

bool TfrmSelectTaskToJump::UpdateAllControls()
{
    if (!TfrmBarManagerInputBase::UpdateAllControls())
        return false;
    const bool chosen = HasChoice();
    vg_Owner->SetEnabled(chosen);
    FDeadlineButton->setEnabled(chosen);
    // A queue place means nothing without an owner, so this box needs both a chosen task and an
    // owner.
    vg_cbxTaskPriority->SetEnabled(chosen && vg_Owner->HasID());
    FInstructionsGroup->setVisible(chosen);
    return true;
}

void TfrmSelectTaskToJump::SetActiveControl()
{
    if (FIsActiveControlSet)
        return;
    // The flag makes this a one-time step, so later calls do not pull the focus back to the list.
    FIsActiveControlSet = true;
    FTasks->setFocus();
}

TModalResult TfrmSelectTaskToJump::Run()
{
    return THookHolder::Run(*this, [this] { return ShowModal(); });
}

TfrmSelectTaskToJump::THook TfrmSelectTaskToJump::SetHook(THook AHook)
{
    return THookHolder::Set(std::move(AHook));
}

bool ShowFormSelectTaskToJump(const TWorkflowScreensContext &AContext, qint64 AProjectID, TTaskToJump &AChoice)
{
    if (!AContext.Factory)
        return false;
    // The order matters: the controls are built, the form is initialized and the data is loaded
    // before Run, so a hook finds a filled form. AChoice is assigned after OK alone, which keeps
    // the caller's value on every other way out.
    TfrmSelectTaskToJump form(AContext, AProjectID);
    form.InputControlManager().BuildControls();
    form.InitializeForm();
    form.Reload();
    if (form.Run() != mrOk)
        return false;
    AChoice = form.Choice();
    return true;
}

void RegisterSelectTaskToJumpBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectTaskToJump>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 1200, 850); });
}

} // namespace bcv
