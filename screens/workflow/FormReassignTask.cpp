/*
 * Runs a modal dialog that asks for a new task owner, a place in that owner's queue and an
 * optional note. Selecting a user drives the rest: it loads that user's queue into the priority
 * group and enables it. Save copies the choices into members, and ShowFormReassignTask passes them
 * to its caller through reference parameters once the dialog ends with mrOk. The form must have
 * its controls built, then be initialized and reloaded, before it is run.
 */
#include "screens/workflow/FormReassignTask.h"

#include "foundation/text/TextRoutines.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InputControlManager.h"
#include "gui/VdcMainForm.h"
#include "gui/inputs/ClassVDC_User.h"
#include "platform/widgets/InputEditors.h"
#include "screens/workflow/ClassVDCG_TaskPriority.h"
#include "screens/workflow/WorkflowDialogHook.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace bcv {

namespace {

using THookHolder = TWorkflowDialogHook<TfrmReassignTask>;

} // namespace

// Without a parent the main window is used, so the dialog still has an owner. FWorkObject ends up
// in the validation message and FForObject in the greeting.
TfrmReassignTask::TfrmReassignTask(const QString &AForObject, int ATaskCount, qint64 AOldTaskOwnerID, QWidget *AParent)
    : TfrmBarManagerInputBase(AParent ? AParent : TVdcMainForm::MainForm()),
      FWorkObject(FormatPlural(QStringLiteral("{|task|%d tasks}"), ATaskCount)),
      FForObject(AForObject)
{
    setObjectName(QStringLiteral("TfrmReassignTask"));
    setWindowTitle(FormatPlural(QStringLiteral("Reassign {|one task|%d tasks} to another user"), ATaskCount));
    FLayoutBarManagerPath = QStringLiteral("TfrmReassign.BarManager");
    SetAcceptMode();
    SetAcceptCaption(FormatPlural(QStringLiteral("Reassign {|Task|%d Tasks}"), ATaskCount));

    auto *layout = new QVBoxLayout(ContentPanel());
    FInfoFrame = new QFrame(ContentPanel());
    layout->addWidget(FInfoFrame);
    auto *splitter = new QSplitter(Qt::Vertical, ContentPanel());
    auto *usersGroup = new QGroupBox(QStringLiteral("Select user"), splitter);
    auto *usersLayout = new QVBoxLayout(usersGroup);
    FUsers = new TListBox(usersGroup);
    FUsers->setObjectName(QStringLiteral("lbUsers"));
    // Qt keeps the items ordered by text, so a row number doesn't identify a user. The code below
    // goes by GetID instead.
    FUsers->setSortingEnabled(true);
    usersLayout->addWidget(FUsers);
    auto *lower = new QWidget(splitter);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto *priorityGroup = new QGroupBox(QStringLiteral("Due after the following task"), lower);
    auto *priorityLayout = new QVBoxLayout(priorityGroup);
    FPriorityCombo = new TComboBoxEdit(priorityGroup);
    FPriorityCombo->setObjectName(QStringLiteral("cbxTaskPriority"));
    FPriorityLabel = new QLabel(priorityGroup);
    priorityLayout->addWidget(FPriorityCombo);
    priorityLayout->addWidget(FPriorityLabel);
    lowerLayout->addWidget(priorityGroup);
    auto *noteGroup = new QGroupBox(QStringLiteral("Reassignment note"), lower);
    auto *noteLayout = new QVBoxLayout(noteGroup);
    FNote = new TfraRichTextEditor(noteGroup);
    FNote->setObjectName(QStringLiteral("fraReassignmentNote"));
    noteLayout->addWidget(FNote);
    lowerLayout->addWidget(noteGroup, 1);
    layout->addWidget(splitter, 1);

    ActionDescription().Init(
        QStringLiteral("reassign"), QStringLiteral("reassigned"), QStringLiteral("tasks"), QStringLiteral("task"));
    CreateInfoPanel(FInfoFrame);
    SetInfoPanelGreetingText(EnsureSentenceEnd(QStringLiteral("Please select the owner for ") + FForObject));

    TInputControlManager *manager = &InputControlManager();
    vg_cbxTaskPriority = manager->AddGroup(std::make_unique<TInputControlGroup_TaskPriority>(this, manager));
    vg_cbxTaskPriority->Link(FPriorityCombo, FPriorityLabel);
    v_lbUsers = TInputControlData_User::Link(this, manager, FUsers);
    // -1 means that no owner is to be left out of the list. Any other value, 0 included, is passed
    // on as the ID to ignore.
    if (AOldTaskOwnerID != -1)
        v_lbUsers->ControlData()->SetToBeIgnoredID(AOldTaskOwnerID);
    // An edit request on a user acts as a shortcut for accepting the dialog, so it goes through
    // SaveAndClose and not straight to closing.
    v_lbUsers->SetOnEditItem([this] {
        SaveAndClose();
        return true;
    });
    // The queue follows the selected user at once, also for a selection made before the form is ready.
    connect(FUsers, &QListWidget::itemSelectionChanged, this, [this] {
        vg_cbxTaskPriority->SetTaskOwner(v_lbUsers->GetID());
        SetFormModified(true);
        // UpdateAllControls decides whether the priority group is enabled, so it has to run again
        // after each change of selection.
        UpdateAllControls();
    });
    // Qt emits textChanged for changes made by code as well as by typing, so filling the note from
    // code would also mark the form as modified.
    connect(FNote->Editor(), &QTextEdit::textChanged, this, [this] { SetFormModified(true); });
}

TfrmReassignTask::~TfrmReassignTask()
{
    // Loading must have ended before the members are destroyed, as the views and callbacks set up
    // in the constructor refer to this form.
    InputControlManager().AbortAndWaitForControls();
}

void TfrmReassignTask::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    if (!AMessage.isEmpty())
        return;
    // An ID of 0 means that no user is selected. Priority and note aren't checked here, so the
    // note may stay empty.
    if (v_lbUsers->GetID() == 0) {
        AMessage = QStringLiteral("Please select the user who will become the new owner of the ") + FWorkObject;
        AFocusHandler = [this] { v_lbUsers->SetFocus(); };
    }
}

bool TfrmReassignTask::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    BeginSaving();
    try {
        // The choices are copied into members so that the caller can read them after the modal
        // run, independently of the controls.
        FNewOwnerID = v_lbUsers->GetID();
        FTaskPriority = vg_cbxTaskPriority->GetTaskPriority();
        // Blanking first matters when Save runs more than once: if a note was stored the first
        // time and then deleted, the old text would otherwise survive.
        FNoteText.MakeBlank();
        if (!FNote->IsEmpty())
            FNoteText = FNote->GetRichText();
    } catch (...) {
        // EndSaving must match BeginSaving on this path too, or the form would stay in its saving
        // state. The exception then goes on to the caller.
        EndSaving();
        throw;
    }
    EndSaving();
    return true;
}

bool TfrmReassignTask::UpdateAllControls()
{
    if (!TfrmBarManagerInputBase::UpdateAllControls())
        return false;
    // The priority refers to the chosen user's queue, so it can be edited only when a user is
    // selected and no control is still loading.
    const bool ready = !InputControlManager().IsLoadingControls() && v_lbUsers->HasID();
    vg_cbxTaskPriority->SetEnabled(ready);
    return true;
}

void TfrmReassignTask::SetActiveControl()
{
    if (FIsActiveControlSet)
        return;
    FIsActiveControlSet = true;
    v_lbUsers->SetFocus();
}

TSaveDialogMessage TfrmReassignTask::GetSaveDialogMessage()
{
    return {QStringLiteral("Unsaved Changes"),
        QStringLiteral("Task reassignment has been changed. Do you want to save it?"), QStringLiteral("Save"),
        QStringLiteral("Reassign the task and exit."), QStringLiteral("Cancel"),
        QStringLiteral("Cancel the task reassignment."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing.")};
}

TModalResult TfrmReassignTask::Run()
{
    // ShowModal is passed as a callable, leaving it to the hook holder whether to invoke it.
    return THookHolder::Run(*this, [this] { return ShowModal(); });
}

TfrmReassignTask::THook TfrmReassignTask::SetHook(THook AHook)
{
    return THookHolder::Set(std::move(AHook));
}

bool ShowFormReassignTask(const QString &AForObject, int ATaskCount, qint64 &ANewTaskOwnerID, qint64 AOldTaskOwnerID,
    qint64 &ATaskPriority, TExtRichText &ANote)
{
    TfrmReassignTask form(AForObject, ATaskCount, AOldTaskOwnerID);
    // Unlike the template editor, this constructor doesn't build its controls, so code that
    // creates the form directly has to make this call as well.
    form.InputControlManager().BuildControls();
    form.InitializeForm();
    form.Reload();
    if (form.Run() != mrOk) {
        // On cancel the note is blanked, even if the caller passed one in, while the owner and
        // priority variables keep their earlier values.
        ANote.MakeBlank();
        return false;
    }
    // The form lives on the stack, so the results are copied out before it is destroyed on return.
    ANewTaskOwnerID = form.NewOwnerID();
    ATaskPriority = form.TaskPriority();
    ANote = form.Note();
    return true;
}

void RegisterReassignTaskBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmReassignTask>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 700, 750); });
}

} // namespace bcv
