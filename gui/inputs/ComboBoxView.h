// The input view of a drop-down list bound to the ID of one entity chosen from the list of its
// control data, and the manager routines for forms that read such lists directly.
#pragma once

#include "gui/InputControlManager.h"
#include "platform/widgets/InputEditors.h"

#include <QPointer>

namespace bcv {

class TBarMenuFilterView_ID;

/// Owned by its manager; main thread. Items carry their whole 64-bit IDs; the prompt entry (the
/// all-items text of a filter, the select text of a select control) has none and reads as ID 0. The
/// list is disabled and shows "Loading, please wait..." while it builds; requests made meanwhile
/// are queued and replayed after the items are filled. A filter view given to SyncWithFilter follows
/// the selection. Exceptions of the getter, setter and handlers pass to the caller.
class TComboBoxView : public TListInputControlView
{
public:
    using TIntegerValueGetter = std::function<int()>;
    using TIntegerValueSetter = std::function<void(int)>;

    /// Filter and select targets get a fixed list, edit targets an editable one.
    TComboBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox,
        std::unique_ptr<TInputControlData> AInputControlData);

    /// Creates the view and adds it to the manager, which owns it.
    static TComboBoxView *Create(QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox,
        std::unique_ptr<TInputControlData> AInputControlData);
    TComboBoxView *Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter);
    TComboBoxView *Link(TGetter ALinkedObjectGetter, TSetter ALinkedObjectSetter, bool AAllowUnselectedID);
    /// For 32-bit values: the getter's value is widened with its sign; the setter receives the low 32
    /// bits of the ID. (A name of its own: a lambda would convert to either getter type.)
    TComboBoxView *LinkInteger(TIntegerValueGetter ALinkedObjectGetter, TIntegerValueSetter ALinkedObjectSetter);

    TComboBoxEdit *ComboBox() const { return FComboBox; }
    /// False makes an enabled, writable list without a selection pending input.
    void SetAllowUnselectedID(bool AAllowUnselectedID) { FAllowUnselectedID = AAllowUnselectedID; }
    /// The filter view (borrowed) follows the selection.
    void SyncWithFilter(TBarMenuFilterView_ID *AFilter_EntityID) { f_EntityID = AFilter_EntityID; }

    /// Selects the item of the ID, asking the data for a missing one; unselects when it cannot.
    void SetID(qint64 AID, bool ATriggerEvents);
    void UnselectComboBox(bool ATriggerEvents);
    void Clear();
    void SetText(const QString &AText, bool ATriggerEvents);
    /// Selects the item before the deleted one.
    void DeleteItem(qint64 AItemID, bool ATriggerEvents);
    void UpdateItem(const QString &AItemText, qint64 AItemID, bool ATriggerEvents);
    void SetEnabled(bool AEnabled) override;
    void SetReadOnly(bool AReadOnly) override;

    /// -1 takes the selected item; no item gives UnselectedID.
    qint64 GetID(int AItemIndex = -1);
    bool HasID();
    QString GetText();
    bool GetEnabled();
    int GetItemCount();
    int GetItemIndex();
    /// Selects the index with the list's own change event.
    void SetItemIndex(int AItemIndex);
    /// Adds the item to the data (which may refuse or update it) and appends it to the list.
    void AddListItem(const QString &AItemText, qint64 AItemID);
    /// Adds the item to the list only, then sorts the list once.
    void InsertItem(const QString &AItemText, qint64 AItemID);

    void BeforeBuild() override;
    void PostDataToControl() override;
    void ReadFromLinkedObject(bool ATriggerEvents) override;
    /// Writes UnselectedID while the list is still being built.
    void WriteToLinkedObject() override;
    bool IsInputPending() override;

protected:
    QWidget *FocusWidget() const override;

private:
    void InternalSetID(qint64 AID, bool ATriggerEvents);
    void InternalUnselect(bool ATriggerEvents);
    bool SelectID(qint64 AID);
    bool AddMissingItem(qint64 AID);
    void SyncFilter(qint64 AValue, bool ANotify);
    qint64 SelectedID() const;
    void ComboBoxChange();

    QPointer<TComboBoxEdit> FComboBox;
    TBarMenuFilterView_ID *f_EntityID = nullptr;
    bool FAllowUnselectedID = true;
    bool FIsEditList = false;
};

/// The list style of a target: a fixed list for filter and select targets, an editable one (that
/// never inserts typed text) for edit targets; a plain list keeps its style.
void SetComboBoxStyleForTarget(TComboBoxEdit *AComboBox, TControlTarget ATarget);
/// The prompt entry of a list: the all-items text of a filter (or of plain control data), the select
/// text of a select control, none for the other targets.
QString ComboBoxPromptText(TControlData *AData);
/// The loading state: the single entry "Loading, please wait...", selected, and the list disabled.
void ShowComboBoxLoading(TComboBoxEdit *AComboBox);
/// Delete (answering true after AUnselect), Enter and Escape are swallowed; other keys pass.
bool HandleComboBoxKey(int AKey, const std::function<void()> &AUnselect);

/// Routines for forms that read managed lists directly. Main thread.
struct TInputControlManagerHelper {
    /// The selected index once the list is built.
    static int GetComboBoxItemIndex(TInputControlManager *AManager, TComboBoxEdit *ACombo);
    /// The item's ID once the list is built; -1 takes the selected item; no item gives 0.
    static qint64 GetComboBoxItemID(TInputControlManager *AManager, TComboBoxEdit *ACombo, int AItemIndex);
};

} // namespace bcv
