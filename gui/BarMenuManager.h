// Drop-down menus of the ribbon and of popup bars whose entries come from data (templates, folders,
// statuses, saved reports, filters): the menu's data, the view that turns it into buttons of a bar
// sub-item, and the manager with the routines that create, fill and clear bar items.
#pragma once

#include "gui/ControlManager.h"
#include "platform/widgets/BarManager.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace bcv {

class TAction;
class TBarMenuManager;

/// Menu data: besides the items, optional hints, small and large image indexes and actions per
/// item. Each of the four lists is empty or holds one entry per item. Items keep the order in which
/// they are added. Main thread; owned by its view.
class TBarMenuData : public TControlData
{
public:
    TBarMenuData();

    QStringList &HintList() { return FHintList; }
    QVector<int> &SmallImageIndexList() { return FSmallImageIndexList; }
    QVector<int> &LargeImageIndexList() { return FLargeImageIndexList; }
    /// Borrowed actions.
    QList<QPointer<TAction>> &ActionList() { return FActionList; }

    /// Clears the items and the four lists, then AddListItems; it does not ask CanLoad.
    void Load(TControlBuildThread *AControlBuildThread = nullptr) override;

private:
    QStringList FHintList;
    QVector<int> FSmallImageIndexList;
    QVector<int> FLargeImageIndexList;
    QList<QPointer<TAction>> FActionList;
};

/// One data-driven menu: its buttons live in a sub-item of its own under a root sub-item, or fill a
/// given sub-item entirely or below a separator. Item buttons without an action are check buttons
/// of the view's group (one pressed at a time) with the view's click handler; an item's ID is its
/// button's tag. Main thread; owned by its manager; the bar items are borrowed (the bar manager owns
/// them). PostDataToControl raises when a parallel list of the data does not match the items, before
/// it touches the menu.
class TBarMenuView : public TControlView
{
public:
    /// A sub-item captioned ACaption, created under ABarSubItemRoot at the first reset. AGroupIndex -1
    /// takes the manager's LastBarButtonsGroupIndex. ARebuildOnPopup makes opening the root rebuild
    /// the menu.
    TBarMenuView(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItemRoot, const QString &ACaption,
        int AGroupIndex, TNotifyEvent AEventClick, std::unique_ptr<TControlData> AControlData, bool ARebuildOnPopup);
    /// The entries of ABarSubItemMenu below ABarSeparator.
    TBarMenuView(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItemMenu, TBarSeparator *ABarSeparator,
        int AGroupIndex, TNotifyEvent AEventClick, std::unique_ptr<TControlData> AControlData, bool ARebuildOnPopup);
    /// All entries of ABarSubItemMenu, in a group of its own.
    TBarMenuView(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItemMenu,
        std::unique_ptr<TControlData> AControlData, bool ARebuildOnPopup, TNotifyEvent AEventClick);
    ~TBarMenuView() override;

    TBarMenuManager *BarMenuManager() const { return FBarMenuManager; }
    TBarSubItem *MenuBarSubItem() const { return FMenuBarSubItem; }
    TBarSubItem *RootBarSubItem() const { return FRootBarSubItem; }
    TBarSeparator *MenuBarSeparator() const { return FMenuBarSeparator; }
    const QString &MenuCaption() const { return FMenuCaption; }
    int MenuGroupIndex() const { return FMenuGroupIndex; }
    const QFont &BoldFontStyle() const { return FBoldFontStyle; }

    /// After a bar reset: gives the view's sub-item its caption back and links it into the root again.
    void RestoreBarItem();
    void SetAllItemsText(const QString &AValue);
    void OnDpiChangeEventHandler(int AScaleBy, double ARatio);

    /// Whether an item's button starts pressed; false in the base.
    virtual bool IsMenuItemDown(const QString &ACaption, qint64 ATag);
    virtual void AddMenuItem(const QString &ACaption, const QString &AHint, TAction *AAction, qint64 ATag,
        int ALargeImageIndex, int ASmallImageIndex);
    /// Prepares the view's sub-item for a new set of buttons.
    virtual void ResetMenuItems();
    /// The caption of the placeholder of an empty menu; empty in the base.
    virtual QString GetEmptyMenuText();

    void PostDataToControl() override;
    bool CanLoadData() override;
    /// Shows "Please wait while loading..." until the build posts the items.
    void BeforeBuild() override;
    void AfterBuild() override { }
    void Build() override;

protected:
    /// Raises unless each parallel list of the data is empty or as long as the item list.
    void CheckDataLists();
    /// Adds the data's item buttons, or the empty-menu placeholder.
    void AddDataItems();
    /// Holds the view's post lock and one update of the root's bar manager; at its end, also on
    /// failure, ends both and enables the root sub-item.
    class TPostBracket
    {
    public:
        explicit TPostBracket(TBarMenuView *AView);
        ~TPostBracket();
        TPostBracket(const TPostBracket &) = delete;
        TPostBracket &operator=(const TPostBracket &) = delete;

    private:
        TBarMenuView *FView;
        TPostLock FLock;
        QPointer<TBarManager> FBarManager;
    };

    QFont FBoldFontStyle;
    QPointer<TBarSubItem> FMenuBarSubItem;
    QPointer<TBarSubItem> FRootBarSubItem;
    QPointer<TBarSeparator> FMenuBarSeparator;
    QString FMenuCaption;
    int FMenuGroupIndex = 0;
    TNotifyEvent FMenuClickEvent;
    int FMenuSmallImageIndex = -1;
    int FMenuLargeImageIndex = -1;
    TBarMenuManager *FBarMenuManager;

private:
    void Init(bool ARebuildOnPopup);
    void RootPopup(QObject *ASender);
};

/// The manager of a window's bar menus. Hands out button group indexes: each added view advances
/// LastBarButtonsGroupIndex, so that a view made with group -1 gets a group of its own. Main thread.
class TBarMenuManager : public TControlManager
{
public:
    explicit TBarMenuManager(TStdWinSynchronizer *ASynchronizer = nullptr);

    using TControlManager::Add;
    TControlView *Add(std::unique_ptr<TControlView> AControlView) override;

    int LastBarButtonsGroupIndex() const { return FLastBarButtonsGroupIndex; }
    void SetLastBarButtonsGroupIndex(int AValue) { FLastBarButtonsGroupIndex = AValue; }
    void SetParentForm(QWidget *AParentForm) { FParentForm = AParentForm; }
    QWidget *ParentForm() const { return FParentForm; }
    bool IsParentFormDestroying() const;
    /// Refreshes the pictures of the menus (the filter bar paints check marks); empty here.
    virtual void UpdateMenuGlyphs() { }

    // ---- Bar item routines (no manager needed) ------------------------------------------------------
    /// A button linked into the sub-item: the sub-item's category; with group 0 its user data is the
    /// sub-item; enabled exactly when a click handler is given.
    static TBarButton *CreateBarButton(TBarSubItem *ABarSubItem, const QString &ACaption, const QString &AHint,
        TBarButtonStyle AButtonStyle, int AGroupIndex, bool ADown, qint64 ATag, TNotifyEvent AEventClick,
        int ASmallImageIndex, int ALargeImageIndex);
    /// The same with an action (which decides the enabled state); with none, the button keeps the
    /// default state.
    static TBarButton *CreateBarButton(TBarSubItem *ABarSubItem, const QString &ACaption, const QString &AHint,
        TBarButtonStyle AButtonStyle, int AGroupIndex, bool ADown, qint64 ATag, TAction *AAction, int ASmallImageIndex,
        int ALargeImageIndex);
    /// Caption with every "&" doubled (shown literally), hint, down state, tag and pictures.
    static void SetBarButtonProperties(TBarButton *ABarButton, const QString &ACaption, const QString &AHint,
        bool ADown, qint64 ATag, int ASmallImageIndex, int ALargeImageIndex);
    static TBarSubItem *CreateBarSubItem(TBarSubItem *ABarSubItem, const QString &ACaption, qint64 ATag);
    static void SetBarSubItemProperties(TBarSubItem *ABarSubItem, const QString &ACaption, qint64 ATag);
    static TBarSeparator *CreateBarSeparator(TBarSubItem *ABarSubItem);
    /// The first child sub-item whose first entry is a button of the group, or none.
    static TBarSubItem *GetSubItemByChildrenGroupIndex(TBarSubItem *ASubItem, int AGroupIndex);
    /// With a skin applied, a check mark becomes the sub-item's glyph; otherwise nothing happens.
    static void PaintCheckedGlyph(TBarSubItem *ABarSubItem);
    /// Frees the entries from the last to the first, child sub-items emptied first.
    static void ClearAllSubItems(TBarSubItem *ABarSubItem);
    /// The same for the entries below the separator.
    static void ClearSubItemsBelowSeparator(TBarSubItem *ABarSubItem, TBarSeparator *ABarSeparator);
    /// Presses or releases the first button of the group with the tag (a nested sub-item searched
    /// first when AIsRecurse); false when none matched.
    static bool SetBarButtonDownByTag(
        TBarSubItem *AMenuBarSubItem, int AMenuGroupIndex, qint64 ATag, bool ADown, bool AIsRecurse);

private:
    int FLastBarButtonsGroupIndex = 1;
    QPointer<QWidget> FParentForm;
};

} // namespace bcv
