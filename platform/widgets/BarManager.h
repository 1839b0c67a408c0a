// The bar manager of a window: its commands as bar items (buttons, large buttons, drop-down
// sub-items, separators), the toolbars that link them, their images, the update lock that batches
// repaints, bar resets and the merging of a child window's bar into another bar.
#pragma once

#include "foundation/threads/NotifyEventHandler.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace bcv {

class TAction;
class TActionLink;
struct TActionState;
class TBar;
class TBarItem;
class TBarManager;
class TBarSubItem;
class TImageList;

/// When an item is shown.
enum TBarItemVisible : quint8 { ivNever = 0, ivInCustomizing = 1, ivAlways = 2 };

/// How a button behaves: a plain command, or a check button that stays down (in a group of buttons
/// with the same non-zero group index, one button at a time).
enum TBarButtonStyle : quint8 { bsDefault = 0, bsChecked = 1 };

/// One entry of a bar or a sub-item: an item of the same bar manager and how it is placed.
struct TBarItemLink {
    TBarItem *Item = nullptr;
    bool BeginGroup = false; ///< a separator line before the entry
    bool Visible = true; ///< customisation hides entries rather than removing them
};

/// The entries of a bar or a sub-item in display order. Main thread; owned by the bar or sub-item.
/// An item linked here must belong to the same bar manager (`Add` and `Insert` raise
/// "The bar item \"…\" belongs to another bar manager." otherwise).
class TBarItemLinks
{
public:
    TBarItemLinks(const TBarItemLinks &) = delete;
    TBarItemLinks &operator=(const TBarItemLinks &) = delete;

    int Count() const { return int(FLinks.size()); }
    const TBarItemLink &Link(int AIndex) const { return FLinks.at(AIndex); }
    TBarItem *Item(int AIndex) const { return FLinks.at(AIndex).Item; }
    /// The first link of the item, or -1.
    int IndexOf(const TBarItem *AItem) const;
    bool Contains(const TBarItem *AItem) const { return IndexOf(AItem) >= 0; }

    /// Appends a link and returns its index.
    int Add(TBarItem *AItem, bool ABeginGroup = false);
    /// Inserts a link at AIndex (0 to Count).
    void Insert(int AIndex, TBarItem *AItem, bool ABeginGroup = false);
    void Delete(int AIndex);
    /// Removes every link of the item.
    void Remove(const TBarItem *AItem);
    void Clear();
    void SetBeginGroup(int AIndex, bool ABeginGroup);
    void SetLinkVisible(int AIndex, bool AVisible);

    const QVector<TBarItemLink> &Links() const { return FLinks; }
    /// Replaces all links (items of this bar manager only).
    void Assign(const QVector<TBarItemLink> &ALinks);

private:
    friend class TBar;
    friend class TBarSubItem;
    TBarItemLinks(TBarManager *ABarManager) : FBarManager(ABarManager) { }
    void CheckItem(const TBarItem *AItem) const;
    void Changed();

    TBarManager *FBarManager;
    QVector<TBarItemLink> FLinks;
};

/// A command or menu of a bar manager. Created with its bar manager as owner (which frees it), or
/// freed by `delete`, which removes its links everywhere. Views show it through its display action,
/// a QAction that mirrors caption, hint, picture, visibility, enabled and down state; a click on a
/// view runs `Click`. An item with an action follows the action (`SetAction`); its own setters still
/// change what it shows until the action's value changes again. Main thread.
class TBarItem : public QObject
{
    Q_OBJECT

public:
    ~TBarItem() override;

    TBarManager *BarManager() const { return FBarManager; }

    const QString &Caption() const { return FCaption; }
    /// "&" marks the accelerator; "&&" shows an ampersand.
    void SetCaption(const QString &ACaption);
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &AHint);
    TBarItemVisible Visible() const { return FVisible; }
    void SetVisible(TBarItemVisible AVisible);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AEnabled);
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 ATag) { FTag = ATag; }
    int Category() const { return FCategory; }
    void SetCategory(int ACategory) { FCategory = ACategory; }
    /// Any object the owner associates with the item (not owned).
    QObject *UserData() const { return FUserData; }
    void SetUserData(QObject *AUserData) { FUserData = AUserData; }
    /// Index into the bar manager's Images.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AImageIndex);
    /// Index into the bar manager's LargeImages.
    int LargeImageIndex() const { return FLargeImageIndex; }
    void SetLargeImageIndex(int ALargeImageIndex);
    /// A picture of its own, shown in place of the indexed ones when not null.
    const QPixmap &Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &AGlyph);
    const TNotifyEvent &OnClick() const { return FOnClick; }
    /// A click handler (a bound method; TNotifyEventHandler makes one of closures); the sender is the item.
    void SetOnClick(const TNotifyEvent &AOnClick) { FOnClick = AOnClick; }

    TAction *Action() const;
    /// Links the item to an action (or unlinks it): caption, hint, image index, enabled, visibility
    /// and, for buttons, the down state follow it; a click executes it instead of OnClick.
    void SetAction(TAction *AAction);

    /// The QAction that views show; owned by the item.
    QAction *DisplayAction() const { return FDisplayAction; }
    /// What a click on a view does: executes the action, else calls OnClick. Exceptions of the
    /// handler propagate to the caller (views report them in a message box).
    virtual void Click();

signals:
    /// A property that views show changed.
    void Changed();

protected:
    explicit TBarItem(TBarManager *ABarManager);
    /// Copies the item's state to its display action.
    virtual void UpdateDisplayAction();
    virtual void ApplyActionState(unsigned AChanged, const TActionState &AState);
    void NotifyChanged();

private:
    friend class TBarManager;
    void UpdateIcon();

    TBarManager *FBarManager;
    QString FCaption;
    QString FHint;
    TBarItemVisible FVisible = ivAlways;
    bool FEnabled = true;
    qint64 FTag = 0;
    int FCategory = 0;
    QPointer<QObject> FUserData;
    int FImageIndex = -1;
    int FLargeImageIndex = -1;
    QPixmap FGlyph;
    TNotifyEvent FOnClick;
    QAction *FDisplayAction;
    bool FInDisplayTrigger = false;
    std::unique_ptr<TActionLink> FActionLink;
};

/// A small button: icon and caption side by side in a ribbon group, an entry in a menu.
class TBarButton : public TBarItem
{
    Q_OBJECT

public:
    explicit TBarButton(TBarManager *ABarManager);

    TBarButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TBarButtonStyle AButtonStyle);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int AGroupIndex) { FGroupIndex = AGroupIndex; }
    /// The pressed state of a check button. Pressing one button of a group (checked style, same
    /// non-zero group index, same bar manager) releases the others.
    bool Down() const { return FDown; }
    void SetDown(bool ADown);

    /// A check button without action goes down (in a group) or toggles (without one) before OnClick.
    void Click() override;

protected:
    void UpdateDisplayAction() override;
    void ApplyActionState(unsigned AChanged, const TActionState &AState) override;

private:
    TBarButtonStyle FButtonStyle = bsDefault;
    int FGroupIndex = 0;
    bool FDown = false;
};

/// A large button: large icon above its caption in a ribbon group.
class TBarLargeButton : public TBarButton
{
    Q_OBJECT

public:
    explicit TBarLargeButton(TBarManager *ABarManager);
};

/// A separator entry; with ShowCaption its caption heads the entries below it in a menu.
class TBarSeparator : public TBarItem
{
    Q_OBJECT

public:
    explicit TBarSeparator(TBarManager *ABarManager);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool AShowCaption);

private:
    bool FShowCaption = true;
};

/// A drop-down menu of linked items; views show it as a button with a menu or as a sub-menu. The menu
/// is filled each time it opens, after OnPopup ran, so an OnPopup handler may rebuild the entries.
class TBarSubItem : public TBarItem
{
    Q_OBJECT

public:
    explicit TBarSubItem(TBarManager *ABarManager);
    ~TBarSubItem() override;

    TBarItemLinks &ItemLinks() { return FItemLinks; }
    const TBarItemLinks &ItemLinks() const { return FItemLinks; }
    const TNotifyEvent &OnPopup() const { return FOnPopup; }
    void SetOnPopup(const TNotifyEvent &AOnPopup) { FOnPopup = AOnPopup; }
    /// What opening the menu does: OnPopup, then the entries are read into the menu.
    void Popup();
    /// The QMenu that views open; owned by the item.
    QMenu *Menu();

private:
    friend class TBarManager;
    void FillMenu();

    TBarItemLinks FItemLinks;
    TNotifyEvent FOnPopup;
    QMenu *FMenu = nullptr;
};

/// A toolbar: a caption and links. A bar can be merged into another bar (of any bar manager): the
/// target then shows its own links followed by those of each merged bar, and the merged bar itself
/// is shown nowhere until it is unmerged. Owned and freed by its bar manager. Main thread.
class TBar : public QObject
{
    Q_OBJECT

public:
    ~TBar() override;

    TBarManager *BarManager() const { return FBarManager; }
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &ACaption);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AVisible);
    /// Whether users may customise the bar.
    bool AllowCustomizing() const { return FAllowCustomizing; }
    void SetAllowCustomizing(bool AValue) { FAllowCustomizing = AValue; }
    /// Shows every item large (a group of large buttons in a ribbon).
    bool LargeItems() const { return FLargeItems; }
    void SetLargeItems(bool ALargeItems);
    TBarItemLinks &ItemLinks() { return FItemLinks; }
    const TBarItemLinks &ItemLinks() const { return FItemLinks; }

    /// Shows the source bar's links after this bar's own. Merging a bar already merged here does
    /// nothing. Raises "A bar cannot be merged into itself." and "The bar \"…\" is already merged into
    /// the bar \"…\"." for the two impossible cases.
    void Merge(TBar *ASource);
    /// Undoes Merge; nothing for a bar not merged here.
    void Unmerge(TBar *ASource);
    /// The bars merged into this one, in merge order.
    QVector<TBar *> MergedBars() const;
    /// The bar this one is merged into, or none.
    TBar *MergedInto() const { return FMergedInto; }
    /// What views show: the visible links of visible items of this bar, then those of each merged bar,
    /// the first of each merged bar beginning a group.
    QVector<TBarItemLink> DisplayLinks() const;

signals:
    void Changed();

private:
    friend class TBarManager;
    TBar(TBarManager *ABarManager, const QString &ACaption);
    void NotifyLayoutChanged();

    TBarManager *FBarManager;
    QString FCaption;
    bool FVisible = true;
    bool FAllowCustomizing = true;
    bool FLargeItems = false;
    TBarItemLinks FItemLinks;
    QVector<QPointer<TBar>> FMergedBars;
    QPointer<TBar> FMergedInto;
};

/// Owns the bar items and bars of one window. Views (ribbon groups, toolbars, menus) rebuild on
/// `LayoutChanged`; while the manager is locked by BeginUpdate the signal waits for the outermost
/// EndUpdate, which always emits it once to force a repaint. Resetting a bar restores the links of the
/// bar and of the sub-items it reaches to the default layout stored by StoreDefaultLayout, between
/// the before-reset and after-reset handlers. Main thread. Image lists are borrowed.
class TBarManager : public QObject
{
    Q_OBJECT

public:
    using TBarResetHandler = std::function<void(TBarManager *ASender, TBar *ABar)>;
    /// Told of the customisation window opened for the manager.
    using TShowCustomizingFormHandler = std::function<void(TBarManager *ASender, QWidget *AForm)>;

    explicit TBarManager(QObject *AParent = nullptr);
    ~TBarManager() override;

    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *AImages);
    TImageList *LargeImages() const { return FLargeImages; }
    void SetLargeImages(TImageList *ALargeImages);

    /// Items in creation order.
    const QVector<TBarItem *> &Items() const { return FItems; }
    /// The item whose object name is AName, or none.
    TBarItem *FindItemByName(const QString &AName) const;

    int BarCount() const { return int(FBars.size()); }
    TBar *Bar(int AIndex) const { return FBars.at(AIndex); }
    /// A new bar, owned by the manager; AName is its object name (stored layouts find bars by it).
    TBar *AddBar(const QString &ACaption, const QString &AName = QString());
    /// Frees the bar; bars merged into it are unmerged first.
    void DeleteBar(TBar *ABar);
    TBar *FindBarByCaption(const QString &ACaption) const;
    TBar *FindBarByName(const QString &AName) const;

    /// Named categories of items (customisation groups), each with a visibility; indexes from 0.
    int AddCategory(const QString &AName);
    const QStringList &Categories() const { return FCategories; }
    bool CategoryVisible(int AIndex) const { return FCategoryVisible.value(AIndex, false); }
    /// Nothing for an index out of range.
    void SetCategoryVisible(int AIndex, bool AVisible);

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdateLocked() const { return FLockCount > 0; }

    const TBarResetHandler &OnBarBeforeReset() const { return FOnBarBeforeReset; }
    void SetOnBarBeforeReset(TBarResetHandler AHandler) { FOnBarBeforeReset = std::move(AHandler); }
    const TBarResetHandler &OnBarAfterReset() const { return FOnBarAfterReset; }
    void SetOnBarAfterReset(TBarResetHandler AHandler) { FOnBarAfterReset = std::move(AHandler); }
    const TShowCustomizingFormHandler &OnShowCustomizingForm() const { return FOnShowCustomizingForm; }
    void SetOnShowCustomizingForm(TShowCustomizingFormHandler AHandler)
    {
        FOnShowCustomizingForm = std::move(AHandler);
    }
    /// The customisation window calls it when it opens for the manager.
    void CustomizingFormShown(QWidget *AForm)
    {
        if (FOnShowCustomizingForm)
            FOnShowCustomizingForm(this, AForm);
    }
    /// Records the current links of every bar and sub-item as the default layout.
    void StoreDefaultLayout();
    bool HasDefaultLayout() const { return FHasDefaultLayout; }
    /// Before-reset handler, the bar's default links (and those of the sub-items they reach), the
    /// after-reset handler. Without a default layout only the handlers run.
    void ResetBar(TBar *ABar);

    /// Views call it after any change of links, visibility or merging.
    void NotifyLayoutChanged();

signals:
    void LayoutChanged();

private:
    friend class TBarItem;
    struct TDefaultLinks;
    void ItemCreated(TBarItem *AItem);
    void ItemDestroyed(TBarItem *AItem);
    void RestoreDefaultLinks(QObject *AOwner, TBarItemLinks &ALinks, QVector<QObject *> &AVisited);

    TImageList *FImages = nullptr;
    TImageList *FLargeImages = nullptr;
    QVector<TBarItem *> FItems;
    QVector<TBar *> FBars;
    QStringList FCategories;
    QVector<bool> FCategoryVisible;
    int FLockCount = 0;
    bool FLayoutChangePending = false;
    bool FDestroying = false;
    TBarResetHandler FOnBarBeforeReset;
    TBarResetHandler FOnBarAfterReset;
    TShowCustomizingFormHandler FOnShowCustomizingForm;
    bool FHasDefaultLayout = false;
    std::vector<TDefaultLinks> FDefaultLinks;
};

} // namespace bcv
