/*
 * Lets the user edit a project's automatic deadline in a modal dialog and gives the result back to
 * the caller without writing to the database. EditProjectAutoDeadline fills the form's fields,
 * ReadFromLinkedObjects copies them into the control group, and Save copies the group's value back
 * into FAutoDeadline. The caller's deadline is replaced only after the dialog is accepted with a
 * different value.
 */
#include "screens/workflow/FormDialogsProjectAutoDeadline.h"

#include "gui/InputControlManager.h"
#include "gui/VdcMainForm.h"
#include "screens/workflow/ClassVDCG_ProjectAutoDeadline.h"
#include "screens/workflow/WorkflowDialogHook.h"

#include <QFrame>
#include <QGroupBox>
#include <QVBoxLayout>

namespace bcv {

// Without a parent the dialog belongs to the main window.
TfrmDialogProjectAutoDeadline::TfrmDialogProjectAutoDeadline(QWidget *AParent)
    : TfrmBarManagerInputBase(AParent ? AParent : TVdcMainForm::MainForm())
{
    setObjectName(QStringLiteral("TfrmDialogProjectAutoDeadline"));
    setWindowTitle(QStringLiteral("Set project automatic deadline"));
    FLayoutBarManagerPath = QStringLiteral("TfrmDialogProjectAutoDeadline.BarManager");
    SetAcceptMode();

    auto *layout = new QVBoxLayout(ContentPanel());
    FInfoFrame = new QFrame(ContentPanel());
    layout->addWidget(FInfoFrame);
    auto *controls = new QWidget(ContentPanel());
    controls->setObjectName(QStringLiteral("lgDeadlineControls"));
    auto *controlsLayout = new QVBoxLayout(controls);
    layout->addWidget(controls);
    layout->addStretch(1);

    ActionDescription().Init(QStringLiteral("update"), QStringLiteral("updated"), QStringLiteral("automatic deadline"),
        QStringLiteral("automatic deadlines"));
    CreateInfoPanel(FInfoFrame);
    vg_AutoDeadline
        = TInputControlGroup_ProjectAutoDeadline::Create(this, &InputControlManager(), controls, controlsLayout);
}

// Reads the deadline from the control group and not from FAutoDeadline, so the text follows a
// choice that isn't saved yet.
QString TfrmDialogProjectAutoDeadline::InfoText()
{
    QString text = QStringLiteral("You are editing automatic deadline for %1.").arg(FProjectContext);
    if (vg_AutoDeadline->GetDeadline().FDeadlineType == pdtNoDeadline)
        text += QStringLiteral(" The project will have no automatic deadline.");
    return text;
}

void TfrmDialogProjectAutoDeadline::ReadFromLinkedObjects(bool ATriggerEvents)
{
    TfrmBarManagerInputBase::ReadFromLinkedObjects(ATriggerEvents);
    // The handler is detached while values are loaded and attached again afterwards, so that only
    // later changes mark the form as modified. This matters on a reload, when a handler from the
    // previous load is still set.
    vg_AutoDeadline->SetOnChangeEvent(nullptr);
    vg_AutoDeadline->SetRecurrencyType(FRecurrencyType, false);
    vg_AutoDeadline->SetDeadline(FAutoDeadline, false);
    vg_AutoDeadline->SetOnChangeEvent([this](TInputControlGroup_ProjectAutoDeadline *) { SetFormModified(true); });
}

// Saving goes no further than the field; EditProjectAutoDeadline reads it once the dialog has
// closed.
bool TfrmDialogProjectAutoDeadline::Save()
{
    if (!TfrmBarManagerInputBase::Save())
        return false;
    BeginSaving();
    FAutoDeadline = vg_AutoDeadline->GetDeadline();
    EndSaving();
    return true;
}

TSaveDialogMessage TfrmDialogProjectAutoDeadline::GetSaveDialogMessage()
{
    return {QStringLiteral("Unsaved changes"),
        QStringLiteral("You want to save automatic deadline for %1?").arg(FProjectContext), QStringLiteral("Yes"),
        QStringLiteral("Save autodeadline and return to previous window."), QStringLiteral("No"),
        QStringLiteral("Cancel saving and return to previous window."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing.")};
}

// Refreshes the greeting along with the controls, so the sentence about having no deadline comes
// and goes with the chosen type.
bool TfrmDialogProjectAutoDeadline::UpdateAllControls()
{
    if (!TfrmBarManagerInputBase::UpdateAllControls())
        return false;
    SetInfoPanelGreetingText(InfoText());
    return true;
}

// The controls are fitted after the base class has handled the event, and again each time the
// dialog is shown.
void TfrmDialogProjectAutoDeadline::showEvent(QShowEvent *AEvent)
{
    TfrmBarManagerInputBase::showEvent(AEvent);
    vg_AutoDeadline->FitControls();
}

// ShowModal is passed as a callable, which leaves it to the hook class whether the real dialog
// opens.
TModalResult TfrmDialogProjectAutoDeadline::Run()
{
    return TWorkflowDialogHook<TfrmDialogProjectAutoDeadline>::Run(*this, [this] { return ShowModal(); });
}

TfrmDialogProjectAutoDeadline::THook TfrmDialogProjectAutoDeadline::SetHook(THook AHook)
{
    return TWorkflowDialogHook<TfrmDialogProjectAutoDeadline>::Set(std::move(AHook));
}

// Returns true only when ADeadline was changed. Cancelling, or accepting the same value, returns
// false and leaves it untouched, so the caller can use the result to decide whether there is
// anything to store.
bool EditProjectAutoDeadline(
    const QString &AProjectContext, TWF_ProjectRecurrencyType ARecurrencyType, TWF_ProjectDeadline &ADeadline)
{
    TfrmDialogProjectAutoDeadline form;
    form.SetProjectContext(AProjectContext);
    form.SetRecurrencyType(ARecurrencyType);
    form.SetAutoDeadline(ADeadline);
    // The context, recurrence type and deadline must be set before the controls are built and
    // loaded, because loading copies them from the form's fields.
    form.InputControlManager().BuildControls();
    form.InitializeForm();
    form.Reload();
    if (form.Run() != mrOk || form.AutoDeadline().IsEqual(ADeadline))
        return false;
    ADeadline = form.AutoDeadline();
    return true;
}

void RegisterProjectAutoDeadlineBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmDialogProjectAutoDeadline>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
}

} // namespace bcv
