// The task priority combo: "-- HIGHEST PRIORITY --" and the owner's open tasks in order; an item's id
// is the priority a task gets when placed there (1 first, TASK_SEQ + 1 after that task).
#pragma once

#include "gui/inputs/ComboBoxView.h"

namespace bcv {

class TComboBoxView_TaskPriority;
class TDBC_Factory;

/// The open tasks of one owner, listed on a build worker (nothing without an owner). The task being
/// edited is left out. Owned by its view.
class TInputControlData_TaskPriority : public TInputControlData
{
public:
    TInputControlData_TaskPriority();

    /// A select combo over a new list, added to (and owned by) the manager.
    static TComboBoxView_TaskPriority *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);

    qint64 UserID() const { return FUserID; }
    void SetUserID(qint64 AUserID) { FUserID = AUserID; }
    qint64 ToBeIgnoredTaskID() const { return FToBeIgnoredTaskID; }
    void SetToBeIgnoredTaskID(qint64 ATaskID) { FToBeIgnoredTaskID = ATaskID; }

    bool LaunchBuildThread(TControlView *AControlView) override;
    /// Runs the open-task query of the owner (any thread; the workstation is the one captured when the
    /// build started).
    void AddListItems() override;

private:
    qint64 FUserID = 0;
    qint64 FToBeIgnoredTaskID = 0;
    TDBC_Factory *FFactory = nullptr;
};

/// The item a build selects for the priority AToSelect in AList: for 0 the last item (after every open
/// task); otherwise the first item whose id is at least AToSelect, the first item when that is the
/// second and its id is greater. -1 when no item qualifies.
int TaskPriorityItemIndex(const TControlItemList &AList, qint64 AToSelect);

/// The combo of task priorities. Owned by its manager; main thread.
class TComboBoxView_TaskPriority : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;

    qint64 UserID() const;
    void SetUserID(qint64 AUserID);
    qint64 ToBeIgnoredTaskID() const;
    void SetToBeIgnoredTaskID(qint64 ATaskID);
    /// Items after the last build.
    int ItemCount() const { return FItemCount; }
    /// The priority the next build selects (see TaskPriorityItemIndex).
    void SetPriorityToSelect(qint64 APriority) { FPriorityToSelect = APriority; }

    void PostDataToControl() override;

private:
    int FItemCount = 0;
    qint64 FPriorityToSelect = 0;
};

} // namespace bcv
