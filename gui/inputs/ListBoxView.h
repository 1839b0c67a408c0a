// The input view of a list box of IDs with keyboard and double-click commands for editing, creating
// and deleting items.
#pragma once

#include "gui/InputControlManager.h"
#include "platform/widgets/InputEditors.h"

#include <QPointer>

namespace bcv {

/// Owned by its manager; main thread. Enter and a double click call the edit handler, Delete the
/// delete handler, Insert without modifiers the create handler; a missing handler is skipped and
/// keys pass on. It has no linked object. Exceptions of the handlers pass to the caller.
class TListBoxView : public TListInputControlView
{
public:
    /// The handlers' answers are not used.
    using TItemHandler = std::function<bool()>;

    TListBoxView(QWidget *AForm, TInputControlManager *AInputControlManager, TListBox *AListBox,
        std::unique_ptr<TControlData> AControlData);
    static TListBoxView *Create(QWidget *AForm, TInputControlManager *AInputControlManager, TListBox *AListBox,
        std::unique_ptr<TControlData> AControlData);

    TListBox *ListBox() const { return FListBox; }
    void SetID(qint64 AID, bool ATriggerEvents);
    void SetEnabled(bool AEnabled) override;
    void SetReadOnly(bool AReadOnly) override;
    /// -1 takes the selected item; no selection gives 0.
    qint64 GetID(int AItemIndex = -1);
    bool HasID() { return !IsInputPending() && GetID(-1) != 0; }
    int GetItemCount();
    int GetItemIndex();
    /// The selected item's text, trimmed; empty without a selection.
    QString GetText();
    void SetOnEditItem(TItemHandler AHandler) { FOnEditItem = std::move(AHandler); }
    void SetOnCreateItem(TItemHandler AHandler) { FOnCreateItem = std::move(AHandler); }
    void SetOnDeleteItem(TItemHandler AHandler) { FOnDeleteItem = std::move(AHandler); }
    void ClearOnEditItem() { FOnEditItem = nullptr; }
    void ClearOnCreateItem() { FOnCreateItem = nullptr; }
    void ClearOnDeleteItem() { FOnDeleteItem = nullptr; }

    void BeforeBuild() override;
    void PostDataToControl() override;

protected:
    QWidget *FocusWidget() const override;

private:
    void InternalSetID(qint64 AID);
    void ListBoxClick();
    void ListBoxKeyDown(int AKey, Qt::KeyboardModifiers AModifiers);
    static void Call(const TItemHandler &AHandler);

    QPointer<TListBox> FListBox;
    TItemHandler FOnEditItem;
    TItemHandler FOnCreateItem;
    TItemHandler FOnDeleteItem;
};

} // namespace bcv
