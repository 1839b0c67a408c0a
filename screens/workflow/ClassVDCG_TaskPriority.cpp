/*
 * Keeps the caption beside the priority combo in step with the owner, the list and the selected
 * priority. Link must come first, as the other calls use the view it creates. Owner and priority
 * are handed to the view, Build refills the list, and the view's change event then leads to
 * UpdateLabel.
 */
#include "screens/workflow/ClassVDCG_TaskPriority.h"

#include <QLabel>

namespace bcv {

// With 4 items and no ignored task the count is 3: value 3 gives "Priority: 3 - due after:", while
// 4 and 0 give the lowest caption. With an ignored task the count stays 4, so value 4 is still
// shown as a number.
QString TaskPriorityCaption(bool AHasOwner, int AItemCount, bool AHasIgnoredTask, qint64 AValue)
{
    if (!AHasOwner)
        return QStringLiteral("Priority:");
    const int count = AHasIgnoredTask ? AItemCount : AItemCount - 1;
    const QString highest = QStringLiteral("Priority: HIGHEST");
    const QString lowest = QStringLiteral("Priority: LOWEST - due after:");
    if (AValue == 1)
        return highest;
    if (AValue == 0)
        return count < 2 ? highest : lowest;
    if (AValue > count)
        return lowest;
    return QStringLiteral("Priority: %1 - due after:").arg(AValue);
}

void TInputControlGroup_TaskPriority::Link(TComboBoxEdit *AComboBox, QLabel *ALabel)
{
    v_cbxTaskPriority = TInputControlData_TaskPriority::Link(FForm, FInputControlManager, AComboBox);
    v_cbxTaskPriority->SetOnChange([this](qint64 AValue) { UpdateLabel(AValue); });
    // The caption depends on the item count as well, so it has to be worked out again after a
    // build.
    v_cbxTaskPriority->SetFireChangeEventAfterBuild(true);
    FLabel = ALabel;
    UpdateLabel(0);
}

void TInputControlGroup_TaskPriority::SetTaskOwnerAndPriority(qint64 ATaskOwnerID, qint64 ATaskPriority)
{
    // Lets a running build finish before its inputs are changed; owner and priority must both be
    // set before the new build starts.
    v_cbxTaskPriority->WaitForControl();
    v_cbxTaskPriority->SetUserID(ATaskOwnerID);
    v_cbxTaskPriority->SetEnabled(ATaskOwnerID != 0 && IsPermitted());
    v_cbxTaskPriority->SetPriorityToSelect(ATaskPriority);
    Build();
}

void TInputControlGroup_TaskPriority::SetTaskPriority(bool ATriggerEvents, qint64 AValue)
{
    v_cbxTaskPriority->SetID(AValue, ATriggerEvents);
}

qint64 TInputControlGroup_TaskPriority::GetTaskPriority()
{
    return v_cbxTaskPriority->GetID();
}

// Does not call Build or UpdateLabel itself; the caption takes the id into account at its next
// update.
void TInputControlGroup_TaskPriority::SetToBeIgnoredTaskID(qint64 ATaskID)
{
    v_cbxTaskPriority->WaitForControl();
    v_cbxTaskPriority->SetToBeIgnoredTaskID(ATaskID);
}

void TInputControlGroup_TaskPriority::SetEnabled(bool AEnabled)
{
    v_cbxTaskPriority->SetEnabled(AEnabled && v_cbxTaskPriority->UserID() != 0 && IsPermitted());
}

void TInputControlGroup_TaskPriority::Build()
{
    v_cbxTaskPriority->WaitForControl();
    v_cbxTaskPriority->Build();
    // Without an owner the list is built in place and fires no change: the label follows here.
    if (v_cbxTaskPriority->UserID() == 0)
        UpdateLabel(0);
}

QString TInputControlGroup_TaskPriority::LabelCaption() const
{
    return FLabel ? FLabel->text() : QString();
}

void TInputControlGroup_TaskPriority::UpdateLabel(qint64 AValue)
{
    // FLabel is a QPointer and turns null if the form destroys the label first.
    if (!FLabel)
        return;
    FLabel->setText(TaskPriorityCaption(v_cbxTaskPriority->UserID() != 0, v_cbxTaskPriority->ItemCount(),
        v_cbxTaskPriority->ToBeIgnoredTaskID() != 0, AValue));
}

} // namespace bcv
