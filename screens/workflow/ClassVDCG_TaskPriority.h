// The task priority group: the priority combo and the label beside it, which says which priority the
// task gets and that it is due after the task chosen in the combo.
#pragma once

#include "screens/workflow/ClassVDC_TaskPriority.h"

#include <QPointer>
#include <functional>

class QLabel;

namespace bcv {

/// The label's caption: "Priority:" without an owner; otherwise, with AItemCount less 1 for a new task
/// (no task ignored) as c: "Priority: HIGHEST" for 1 (and for 0 when c < 2), "Priority: LOWEST - due
/// after:" for 0 and above c, else "Priority: " AValue " - due after:".
QString TaskPriorityCaption(bool AHasOwner, int AItemCount, bool AHasIgnoredTask, qint64 AValue);

/// Owned by its manager; the widgets belong to the form. Main thread.
class TInputControlGroup_TaskPriority : public TInputControlGroup
{
public:
    /// Whether the priority may be changed.
    using TPermissionGetter = std::function<bool()>;

    using TInputControlGroup::TInputControlGroup;

    /// Creates the combo's view; the label follows every change of the selected priority and each build.
    void Link(TComboBoxEdit *AComboBox, QLabel *ALabel);
    /// Lists the owner's open tasks (none for 0) and selects APriority after the build (0: after every
    /// open task). The combo is enabled only with an owner and the permission.
    void SetTaskOwnerAndPriority(qint64 ATaskOwnerID, qint64 ATaskPriority);
    void SetTaskOwner(qint64 ATaskOwnerID) { SetTaskOwnerAndPriority(ATaskOwnerID, 0); }
    void SetTaskPriority(bool ATriggerEvents, qint64 AValue);
    /// The id of the selected item, or the view's unselected id.
    qint64 GetTaskPriority();
    void SetToBeIgnoredTaskID(qint64 ATaskID);
    void SetOnPermit(TPermissionGetter APermissionGetter) { FPermissionGetter = std::move(APermissionGetter); }
    void SetEnabled(bool AEnabled) override;
    /// Rebuilds the list, after a build under way.
    void Build();
    TComboBoxView_TaskPriority *ComboView() const { return v_cbxTaskPriority; }
    QString LabelCaption() const;

private:
    bool IsPermitted() const { return !FPermissionGetter || FPermissionGetter(); }
    void UpdateLabel(qint64 AValue);

    TPermissionGetter FPermissionGetter;
    TComboBoxView_TaskPriority *v_cbxTaskPriority = nullptr;
    QPointer<QLabel> FLabel;
};

} // namespace bcv
