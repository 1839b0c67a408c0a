/*
 * Lets the user change the copy rule of a new project in a modal window and tells the caller
 * whether it changed. EditProjectRecurrencyCopyRules hands the form the context text and the rule,
 * loads it, runs it and takes the result back. Between those steps FRecurrencyCopyRules holds the
 * value: ReadFromLinkedObjects puts it into the control group, and Save reads it out again. The
 * setters therefore have to run before Reload.
 */
#include "screens/workflow/FormDialogsProjectRecurrencyCopyRules.h"

#include "gui/InputControlManager.h"
#include "gui/VdcMainForm.h"
#include "screens/workflow/ClassVDC_RecurrencyCopyRules.h"
#include "screens/workflow/WorkflowDialogHook.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace bcv {

TfrmDialogProjectRecurrencyCopyRules::TfrmDialogProjectRecurrencyCopyRules(QWidget *AParent)
    : TfrmBarManagerInputBase(AParent ? AParent : TVdcMainForm::MainForm())
{
    setObjectName(QStringLiteral("TfrmDialogProjectRecurrencyCopyRules"));
    setWindowTitle(QStringLiteral("Set owners and instructions copy rules"));
    FLayoutBarManagerPath = QStringLiteral("TfrmDialogProjectRecurrencyCopyRules.BarManager");
    SetAcceptMode();

    auto *layout = new QVBoxLayout(ContentPanel());
    FDescription = new QLabel(ContentPanel());
    FDescription->setObjectName(QStringLiteral("liDescription"));
    FDescription->setWordWrap(true);
    // FProjectContext is inserted into this text. With QLabel's default format, a context that
    // looks like markup would be rendered as rich text instead of shown literally.
    FDescription->setTextFormat(Qt::PlainText);
    layout->addWidget(FDescription);
    auto *controls = new QGroupBox(
        QStringLiteral("Initialize project and tasks owners and instructions for new projects from:"), ContentPanel());
    controls->setObjectName(QStringLiteral("lgControls"));
    auto *controlsLayout = new QVBoxLayout(controls);
    layout->addWidget(controls);
    layout->addStretch(1);

    ActionDescription().Init(QStringLiteral("update"), QStringLiteral("updated"),
        QStringLiteral("owners and instructions copy rules"), QStringLiteral("owners and instructions copy rules"));
    vg_RecurrencyCopyRules
        = TInputControlGroup_RecurrencyCopyRules::Create(this, &InputControlManager(), controls, controlsLayout, 1);
    vg_RecurrencyCopyRules->Build();
}

void TfrmDialogProjectRecurrencyCopyRules::ReadFromLinkedObjects(bool ATriggerEvents)
{
    TfrmBarManagerInputBase::ReadFromLinkedObjects(ATriggerEvents);
    FDescription->setText(
        QStringLiteral("You are editing owners and instructions copy rules for %1").arg(FProjectContext));
    vg_RecurrencyCopyRules->SetRecurrencyCopyRules(FRecurrencyCopyRules, false);
}

bool TfrmDialogProjectRecurrencyCopyRules::Save()
{
    // When the base refuses the save, FRecurrencyCopyRules keeps its old value, so the caller sees
    // no change.
    if (!TfrmBarManagerInputBase::Save())
        return false;
    BeginSaving();
    FRecurrencyCopyRules = vg_RecurrencyCopyRules->GetRecurrencyCopyRules();
    EndSaving();
    return true;
}

TSaveDialogMessage TfrmDialogProjectRecurrencyCopyRules::GetSaveDialogMessage()
{
    // The order is title, question, then a caption and hint for each of the three buttons.
    return {QStringLiteral("Unsaved changes"),
        QStringLiteral("You want to save the owners and instructions copy rules for %1?").arg(FProjectContext),
        QStringLiteral("Yes"), QStringLiteral("Save rules and return to previous window."), QStringLiteral("No"),
        QStringLiteral("Cancel saving and return to previous window."), QStringLiteral("Cancel"),
        QStringLiteral("Go back to editing.")};
}

TModalResult TfrmDialogProjectRecurrencyCopyRules::Run()
{
    return TWorkflowDialogHook<TfrmDialogProjectRecurrencyCopyRules>::Run(*this, [this] { return ShowModal(); });
}

TfrmDialogProjectRecurrencyCopyRules::THook TfrmDialogProjectRecurrencyCopyRules::SetHook(THook AHook)
{
    return TWorkflowDialogHook<TfrmDialogProjectRecurrencyCopyRules>::Set(std::move(AHook));
}

bool EditProjectRecurrencyCopyRules(const QString &AProjectContext, quint8 &ARules)
{
    // The form lives on the stack although its parent is the main form; its destructor detaches it
    // from the parent, so it is deleted once.
    TfrmDialogProjectRecurrencyCopyRules form;
    form.SetProjectContext(AProjectContext);
    form.SetRecurrencyCopyRules(ARules);
    form.InputControlManager().BuildControls();
    form.InitializeForm();
    form.Reload();
    // Both tests are needed: accepting without a different choice is not a change. With ARules 1,
    // accepting 1 again returns false and accepting 2 stores 2 and returns true.
    if (form.Run() != mrOk || form.RecurrencyCopyRules() == ARules)
        return false;
    ARules = form.RecurrencyCopyRules();
    return true;
}

void RegisterProjectRecurrencyCopyRulesBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmDialogProjectRecurrencyCopyRules>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 500, 310); });
}

} // namespace bcv
