/*
 * Edits the owner and the special instructions of a future task on copies of the caller's values.
 * EditFutureTaskProperties fills the form, restricts the inputs, loads and runs it, and copies
 * both values back after an accepted change. The two values travel differently: the instructions
 * go through the callbacks given to their view, while the owner is moved by hand in
 * ReadFromLinkedObjects and WriteToLinkedObjects. FIsFutureTaskChanged remembers that an edit took
 * place, and the caller's result depends on it.
 */
#include "screens/workflow/FormEditFutureTaskProperties.h"

#include "foundation/text/TextRoutines.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/InputControlManager.h"
#include "gui/VdcMainForm.h"
#include "gui/inputs/RichViewFrameView.h"
#include "platform/widgets/InputEditors.h"
#include "screens/workflow/ClassVDC_TaskOwner.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace bcv {

namespace {

// One hook shared by Run and SetHook, built on first use and empty until set. It is returned by
// reference so that SetHook can exchange it in place.
TfrmEditFutureTaskProperties::THook &Hook()
{
    static TfrmEditFutureTaskProperties::THook hook;
    return hook;
}

} // namespace

TfrmEditFutureTaskProperties::TfrmEditFutureTaskProperties(QWidget *AParent)
    : TfrmBarManagerInputBase(AParent ? AParent : TVdcMainForm::MainForm())
{
    setObjectName(QStringLiteral("TfrmEditFutureTaskProperties"));
    setWindowTitle(QStringLiteral("Edit future task properties"));
    FLayoutBarManagerPath = QStringLiteral("TfrmEditFutureTaskProperties.BarManager");
    SetAcceptMode();
    HideReloadButton();

    auto *layout = new QVBoxLayout(ContentPanel());
    FInfoFrame = new QFrame(ContentPanel());
    layout->addWidget(FInfoFrame);
    auto *form = new QFormLayout;
    FOwnerCombo = new TComboBoxEdit(ContentPanel());
    FOwnerCombo->setObjectName(QStringLiteral("cbxTaskOwner"));
    form->addRow(QStringLiteral("Assign this task to this employee:"), FOwnerCombo);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Special instructions for this task:"), ContentPanel()));
    FInstructions = new TfraRichTextEditor(ContentPanel());
    FInstructions->setObjectName(QStringLiteral("fraInstructions"));
    layout->addWidget(FInstructions, 1);

    ActionDescription().Init(QStringLiteral("update"), QStringLiteral("updated"),
        QStringLiteral("future task properties"), QStringLiteral("future task properties"));
    CreateInfoPanel(FInfoFrame);

    v_cbxTaskOwner = TInputControlData_TaskOwner::Link(this, &InputControlManager(), FOwnerCombo);
    // The getter and setter work directly on FTaskInstructions, so no other method here copies the
    // instructions between editor and form.
    v_fraInstructions = TRichViewFrameView::Link(
        this, &InputControlManager(), FInstructions->Editor(), [this] { return FTaskInstructions; },
        [this](const TExtRichText &AValue) { FTaskInstructions = AValue; });
    v_fraInstructions->SetContentName(QStringLiteral("Instructions"));
}

void TfrmEditFutureTaskProperties::SetInfoPanelText(const QString &AText)
{
    FInfoPanelText = AText;
    SetInfoPanelGreetingText(AText);
}

void TfrmEditFutureTaskProperties::ReadFromLinkedObjects(bool ATriggerEvents)
{
    TfrmBarManagerInputBase::ReadFromLinkedObjects(ATriggerEvents);
    v_cbxTaskOwner->SetTaskOwner(FTaskOwner);
}

void TfrmEditFutureTaskProperties::WriteToLinkedObjects()
{
    TfrmBarManagerInputBase::WriteToLinkedObjects();
    FTaskOwner = v_cbxTaskOwner->GetTaskOwner();
}

void TfrmEditFutureTaskProperties::Validate(TFocusHandler &AFocusHandler, QString &AMessage)
{
    TfrmBarManagerInputBase::Validate(AFocusHandler, AMessage);
    // A message from the base checks wins, so the owner check neither overwrites it nor redirects
    // its focus handler.
    if (!AMessage.isEmpty())
        return;
    if (v_cbxTaskOwner->GetTaskOwner().OwnerType == totNone) {
        AMessage = QStringLiteral("Please select default task owner.");
        AFocusHandler = [this] { v_cbxTaskOwner->SetFocus(); };
    }
}

bool TfrmEditFutureTaskProperties::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    TAutoHourglass hourglass;
    BeginSaving();
    try {
        WriteToLinkedObjects();
    } catch (...) {
        // EndSaving has to match BeginSaving on this path too; the exception then goes on to the
        // caller.
        EndSaving();
        throw;
    }
    EndSaving();
    return true;
}

void TfrmEditFutureTaskProperties::ClearEntityData()
{
    TfrmBarManagerInputBase::ClearEntityData();
    FTaskOwner = kNoTaskOwner;
    FTaskInstructions = TExtRichText();
}

bool TfrmEditFutureTaskProperties::SetFormModified(bool AIsFormModified)
{
    const bool changed = TfrmBarManagerInputBase::SetFormModified(AIsFormModified);
    // This flag is only ever raised: SetFormModified(false) leaves it set, so it still reports the
    // edit after the modified state has been cleared. IsFormModified() is asked as well, because
    // the base may not have taken over the requested state.
    if (AIsFormModified && IsFormModified())
        FIsFutureTaskChanged = true;
    return changed;
}

void TfrmEditFutureTaskProperties::SetActiveControl()
{
    // Focus is placed once; later calls must not pull it away from the input the user is working
    // in.
    if (FIsActiveControlSet)
        return;
    FIsActiveControlSet = true;
    v_fraInstructions->SetFocus();
}

TModalResult TfrmEditFutureTaskProperties::Run()
{
    if (Hook()) {
        Hook()(*this);
        // A hook shows no window, so it has to set the modal result itself; without mrOk the
        // caller treats the run as cancelled.
        return ModalResult();
    }
    return ShowModal();
}

TfrmEditFutureTaskProperties::THook TfrmEditFutureTaskProperties::SetHook(THook AHook)
{
    return std::exchange(Hook(), std::move(AHook));
}

bool EditFutureTaskProperties(bool AOwnerEditable, bool AInstructionsEditable, const QString &AInfoText,
    TExtRichText &AInstructions, TWF_TaskOwner &AOwner)
{
    TfrmEditFutureTaskProperties form;
    // Trimmed first, so that the sentence ending follows the last word and not trailing blanks.
    form.SetInfoPanelText(EnsureSentenceEnd(AInfoText.trimmed()));
    form.SetTaskOwner(AOwner);
    form.SetTaskInstructions(AInstructions);
    form.OwnerView()->SetEnabled(AOwnerEditable);
    form.InputControlManager().BuildControls();
    form.InstructionsView()->SetReadOnly(!AInstructionsEditable);
    form.InitializeForm();
    form.Reload();
    // On a cancel, or an accept without any edit, AOwner and AInstructions stay untouched.
    if (form.Run() != mrOk || !form.IsFutureTaskChanged())
        return false;
    AOwner = form.TaskOwner();
    AInstructions = form.TaskInstructions();
    return true;
}

void RegisterEditFutureTaskPropertiesBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmEditFutureTaskProperties>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
}

} // namespace bcv
