// The project owner combo: the users that are not hidden by name, then "the client representative or
// the current user". A hidden owner set from a stored value is added as an extra item.
#pragma once

#include "datacache/ClassWF_ProjectOwner.h"
#include "gui/inputs/ComboBoxView.h"

#include <vector>

namespace bcv {

class TComboBoxView_ProjectOwner;

/// The owner type of "no owner".
inline constexpr TWF_ProjectOwnerType potNone = TWF_ProjectOwnerType(255);
/// Type 255, user 0.
inline constexpr TWF_ProjectOwner kNoProjectOwner {potNone, 0};

/// Item ids are positions from 1; the owner of an item is OwnerOf(id). Built on the main thread once the
/// users cache has loaded. Owned by its view.
class TInputControlData_ProjectOwner : public TInputControlData
{
public:
    explicit TInputControlData_ProjectOwner(TControlTarget AControlTarget = ctSelectControl);

    /// A select combo over a new list, added to (and owned by) the manager.
    static TComboBoxView_ProjectOwner *Link(
        QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox);

    /// kNoProjectOwner for an id not in the list.
    TWF_ProjectOwner OwnerOf(qint64 AItemID) const;
    /// 0 when the list does not hold the owner.
    qint64 ItemIDOf(const TWF_ProjectOwner &AOwner) const;
    /// Appends the owner and returns its item id.
    qint64 AppendOwner(const TWF_ProjectOwner &AOwner);

    void ClearItemList() override;
    void AddListItems() override;
    bool LaunchBuildThread(TControlView *AControlView) override;

private:
    std::vector<TWF_ProjectOwner> FOwners;
};

/// Owned by its manager; main thread.
class TComboBoxView_ProjectOwner : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;

    /// kNoProjectOwner without a selection.
    TWF_ProjectOwner GetProjectOwner();
    /// Type 255 clears the selection; an owner the list lacks is added under its name and selected.
    /// Queued while the list builds.
    void SetProjectOwner(const TWF_ProjectOwner &AOwner, bool ATriggerEvents = false);
};

} // namespace bcv
