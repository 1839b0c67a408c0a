// The controls linked to one command: pushes caption, pictures, check state, visibility and enabled
// state to the action and to each push button, bar button, large bar button and bar sub-item.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace bcv {

class TAction;
class TImageList;

/// Main thread; owned by an action view. The action and the controls are borrowed; a control freed
/// before the list is skipped. Each operation updates the action first, then the controls in link
/// order; a control of another class than TButton, TBarButton, TBarLargeButton or TBarSubItem raises
/// "Unrecognized control class in TActionLinkedControls.<operation>: " and its class name, after the
/// controls before it were updated.
class TVdcActionLinkedControls
{
public:
    explicit TVdcActionLinkedControls(TAction *AAction);
    TVdcActionLinkedControls(const TVdcActionLinkedControls &) = delete;
    TVdcActionLinkedControls &operator=(const TVdcActionLinkedControls &) = delete;

    TAction *Action() const { return FAction; }
    /// The controls in order of linking (freed ones as null).
    const QList<QPointer<QObject>> &LinkedControls() const { return FLinkedControls; }

    /// Appends, even a control already listed (callers test Contains first).
    void Add(QObject *AComponent);
    bool Contains(const QObject *AComponent) const;

    /// Action: caption set and hint cleared when it differs. Push button: the same, only when its text
    /// is not empty. Small bar button: the caption in sentence case; large button and sub-item: as is.
    void SetCaption(const QString &AActionCaption);
    /// Bar buttons become check buttons with that down state.
    void SetChecked(bool AChecked);
    /// Set where the image list is the control's (the action's, or the bar manager's Images) or
    /// either list is none.
    void SetSmallImageIndex(int ASmallImageIndex, TImageList *ASmallImageList);
    /// Large bar buttons and sub-items, where the list is the bar manager's LargeImages or either is none.
    void SetLargeImageIndex(int ALargeImageIndex, TImageList *ALargeImageList);
    /// The action's visibility and the bar items' (ivAlways or ivNever).
    void Show(bool AShow);
    /// The action's enabled state (buttons follow it) and the sub-items'.
    void Enable(bool AEnable);

private:
    TAction *FAction;
    QList<QPointer<QObject>> FLinkedControls;
};

/// The message of an unsupported control: APrefix followed by the control's class name.
QString UnrecognizedControlMessage(const QString &APrefix, const QObject *AComponent);

} // namespace bcv
