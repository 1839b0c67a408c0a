// The task owner combo of the workflow editors: a named user, or a rule resolved when the task is
// created (the project owner, the employee who completed the task before, the client representative,
// a user found through a relationship type).
#pragma once

#include "datacache/ClassWF_TaskOwner.h"
#include "gui/inputs/ComboBoxView.h"

#include <vector>

namespace bcv {

class TComboBoxView_TaskOwner;

/// The owner type of "no owner".
inline constexpr TWF_TaskOwnerType totNone = TWF_TaskOwnerType(255);
/// Type 255, id 0.
inline constexpr TWF_TaskOwner kNoTaskOwner {totNone, 0};

/// The owners of the list: the users that are not hidden by name, then the project owner, the employee
/// who completed the task before and the client representative, then one item per live relationship
/// type of the user-to-user (superior) and client-to-user kinds. Item ids are positions from 1; the
/// owner of an item is OwnerOf(id). Built on the main thread once the users and relationship types
/// caches have loaded. Owned by its view.
class TInputControlData_TaskOwner : public TInputControlData
{
public:
    explicit TInputControlData_TaskOwner(TControlTarget AControlTarget = ctSelectControl);

    /// A select combo over a new list, added to (and owned by) the manager.
    static TComboBoxView_TaskOwner *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);

    /// The owner of an item id; kNoTaskOwner for an id not in the list.
    TWF_TaskOwner OwnerOf(qint64 AItemID) const;
    /// The item id of the owner; 0 when the list does not hold it.
    qint64 ItemIDOf(const TWF_TaskOwner &AOwner) const;

    void ClearItemList() override;
    void AddListItems() override;
    bool LaunchBuildThread(TControlView *AControlView) override;

private:
    std::vector<TWF_TaskOwner> FOwners;
};

/// The combo of task owners. Owned by its manager; main thread.
class TComboBoxView_TaskOwner : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;

    /// The owner of the selected item; kNoTaskOwner without a selection.
    TWF_TaskOwner GetTaskOwner();
    /// Selects the item of the owner; type 255 clears the selection; an owner the list does not hold
    /// leaves the selection as it was. Queued while the list builds.
    void SetTaskOwner(const TWF_TaskOwner &AOwner);
};

} // namespace bcv
