/*
 * Turns lists of data into buttons of bar sub-items and keeps them current. A build first puts a
 * wait entry in the menu through BeforeBuild; PostDataToControl later checks the lists, clears the
 * menu again and adds one button per item. Both go through ResetMenuItems, which decides how much
 * of the sub-item belongs to the view. The static routines of the manager do the creating and
 * deleting of bar items, while its group counter keeps the check buttons of different menus apart.
 * Views hold bar items through guarded pointers, since an item can be destroyed before its view.
 */
#include "gui/BarMenuManager.h"

#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/ComponentState.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

namespace bcv {

namespace {

const QString PleaseWaitText = QStringLiteral("Please wait while loading...");

} // namespace

// ---- TBarMenuData ---------------------------------------------------------------------------------

TBarMenuData::TBarMenuData()
{
    // The hint, image and action lists are matched to the items by index, so sorting the items
    // alone would pair them with the wrong entries.
    FSortItemList = false;
}

// The items and the four lists are emptied together, so nothing from an earlier load can be
// matched to a new item. If AddListItems throws, the update is still ended and the exception
// passed on; the lists then keep whatever was added up to that point.
void TBarMenuData::Load(TControlBuildThread *)
{
    FItemList.BeginUpdate();
    ClearItemList();
    FHintList.clear();
    FSmallImageIndexList.clear();
    FLargeImageIndexList.clear();
    FActionList.clear();
    try {
        AddListItems();
    } catch (...) {
        FItemList.EndUpdate();
        throw;
    }
    FItemList.EndUpdate();
}

// ---- TBarMenuView ---------------------------------------------------------------------------------

TBarMenuView::TBarMenuView(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItemRoot, const QString &ACaption,
    int AGroupIndex, TNotifyEvent AEventClick, std::unique_ptr<TControlData> AControlData, bool ARebuildOnPopup)
    : TControlView(ABarMenuManager, std::move(AControlData), this),
      FRootBarSubItem(ABarSubItemRoot),
      FMenuCaption(ACaption),
      FMenuGroupIndex(AGroupIndex == -1 ? ABarMenuManager->LastBarButtonsGroupIndex() : AGroupIndex),
      FMenuClickEvent(std::move(AEventClick)),
      FBarMenuManager(ABarMenuManager)
{
    // The group number is read from the parameter because FBarMenuManager is declared after
    // FMenuGroupIndex and is therefore not yet set when the group is initialised. FMenuBarSubItem
    // stays null here until ResetMenuItems creates it.
    Init(ARebuildOnPopup);
}

// Menu and root are the same sub-item here, and the caption stays empty, which makes
// ResetMenuItems leave the caption of the given sub-item alone.
TBarMenuView::TBarMenuView(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItemMenu, TBarSeparator *ABarSeparator,
    int AGroupIndex, TNotifyEvent AEventClick, std::unique_ptr<TControlData> AControlData, bool ARebuildOnPopup)
    : TControlView(ABarMenuManager, std::move(AControlData), this),
      FMenuBarSubItem(ABarSubItemMenu),
      FRootBarSubItem(ABarSubItemMenu),
      FMenuBarSeparator(ABarSeparator),
      FMenuGroupIndex(AGroupIndex == -1 ? ABarMenuManager->LastBarButtonsGroupIndex() : AGroupIndex),
      FMenuClickEvent(std::move(AEventClick)),
      FBarMenuManager(ABarMenuManager)
{
    if (ABarSubItemMenu) {
        FMenuSmallImageIndex = ABarSubItemMenu->ImageIndex();
        FMenuLargeImageIndex = ABarSubItemMenu->LargeImageIndex();
    }
    Init(ARebuildOnPopup);
}

TBarMenuView::TBarMenuView(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItemMenu,
    std::unique_ptr<TControlData> AControlData, bool ARebuildOnPopup, TNotifyEvent AEventClick)
    : TControlView(ABarMenuManager, std::move(AControlData), this),
      FMenuBarSubItem(ABarSubItemMenu),
      FRootBarSubItem(ABarSubItemMenu),
      FMenuGroupIndex(ABarMenuManager->LastBarButtonsGroupIndex()),
      FMenuClickEvent(std::move(AEventClick)),
      FBarMenuManager(ABarMenuManager)
{
    if (ABarSubItemMenu) {
        FMenuSmallImageIndex = ABarSubItemMenu->ImageIndex();
        FMenuLargeImageIndex = ABarSubItemMenu->LargeImageIndex();
    }
    Init(ARebuildOnPopup);
}

// Shared end of the three constructors. It needs FRootBarSubItem to be set already, so it must run
// from the constructor body.
void TBarMenuView::Init(bool ARebuildOnPopup)
{
    FBoldFontStyle.setBold(true);
    if (ARebuildOnPopup && FRootBarSubItem)
        FRootBarSubItem->SetOnPopup(TNotifyEvent(this, &TBarMenuView::RootPopup));
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TBarMenuView::OnDpiChangeEventHandler));
}

TBarMenuView::~TBarMenuView()
{
    // The handler must name the same object and method as the one subscribed in Init, so change
    // both together.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TBarMenuView::OnDpiChangeEventHandler));
    // The bar items may outlive the view: handlers bound to it must not be called afterwards.
    if (FRootBarSubItem && FRootBarSubItem->OnPopup().Object() == this)
        FRootBarSubItem->SetOnPopup(TNotifyEvent());
    if (FMenuBarSubItem)
        for (const TBarItemLink &link : FMenuBarSubItem->ItemLinks().Links())
            if (link.Item->OnClick().Object() == this)
                link.Item->SetOnClick(TNotifyEvent());
}

void TBarMenuView::OnDpiChangeEventHandler(int, double ARatio)
{
    // The ratio is turned into a whole DPI value on the base of 96: 1.25 gives 120 and 1.5 gives
    // 144. A ratio of zero leaves the font size as it is.
    if (ARatio != 0)
        FBoldFontStyle.setPointSize(GetFontSizeForDpi(int(std::lround(ARatio * 96))));
}

void TBarMenuView::RestoreBarItem()
{
    if (!FMenuBarSubItem)
        return;
    // Captions are stored with each ampersand doubled, so the comparison needs the doubled form
    // too: "R&D" is held as "R&&D" and would otherwise look changed every time.
    const QString caption = DoubleChar(FMenuCaption, QLatin1Char('&'));
    if (FMenuBarSubItem->Caption() != caption)
        FMenuBarSubItem->SetCaption(caption);
    // Applies only to a view with a sub-item of its own; where menu and root are one item, linking
    // would put it inside itself. The Contains test prevents a second link.
    if (FRootBarSubItem && FRootBarSubItem != FMenuBarSubItem
        && !FRootBarSubItem->ItemLinks().Contains(FMenuBarSubItem))
        FRootBarSubItem->ItemLinks().Add(FMenuBarSubItem);
}

void TBarMenuView::SetAllItemsText(const QString &AValue)
{
    if (ControlData())
        ControlData()->SetAllItemsText(AValue);
}

bool TBarMenuView::IsMenuItemDown(const QString &, qint64)
{
    return false;
}

// The large image index comes before the small one here, while CreateBarButton takes them the
// other way round. An item without an action uses the view's click handler, and if that is empty
// its button is created disabled.
void TBarMenuView::AddMenuItem(const QString &ACaption, const QString &AHint, TAction *AAction, qint64 ATag,
    int ALargeImageIndex, int ASmallImageIndex)
{
    const bool down = IsMenuItemDown(ACaption, ATag);
    if (AAction)
        TBarMenuManager::CreateBarButton(FMenuBarSubItem, ACaption, AHint, bsDefault, FMenuGroupIndex, down, ATag,
            AAction, ASmallImageIndex, ALargeImageIndex);
    else
        TBarMenuManager::CreateBarButton(FMenuBarSubItem, ACaption, AHint, bsChecked, FMenuGroupIndex, down, ATag,
            FMenuClickEvent, ASmallImageIndex, ALargeImageIndex);
}

// Three cases: without a sub-item yet, one is created under the root and is already empty; with a
// separator, only the entries below it are removed; otherwise all entries go. FMenuBarSubItem is a
// guarded pointer, so a sub-item destroyed elsewhere counts as missing and is created anew while
// the root exists.
void TBarMenuView::ResetMenuItems()
{
    if (!FMenuBarSubItem) {
        if (FRootBarSubItem)
            FMenuBarSubItem = TBarMenuManager::CreateBarSubItem(FRootBarSubItem, FMenuCaption, 0);
        return;
    }
    if (FMenuBarSeparator) {
        TBarMenuManager::ClearSubItemsBelowSeparator(FMenuBarSubItem, FMenuBarSeparator);
        return;
    }
    TBarMenuManager::ClearAllSubItems(FMenuBarSubItem);
    // An empty caption marks a sub-item handed in by the caller, whose caption, hint and tag are
    // kept.
    if (!FMenuCaption.isEmpty())
        TBarMenuManager::SetBarSubItemProperties(FMenuBarSubItem, FMenuCaption, 0);
}

QString TBarMenuView::GetEmptyMenuText()
{
    return QString();
}

// A null root or bar manager is allowed; the bracket then does without the update.
TBarMenuView::TPostBracket::TPostBracket(TBarMenuView *AView)
    : FView(AView), FLock(AView), FBarManager(AView->FRootBarSubItem ? AView->FRootBarSubItem->BarManager() : nullptr)
{
    if (FBarManager)
        FBarManager->BeginUpdate();
}

// This body runs before the members are destroyed, so the post lock is still held while the update
// ends and the root is enabled. Both pointers are tested again because the items may have gone in
// the meantime.
TBarMenuView::TPostBracket::~TPostBracket()
{
    if (FBarManager)
        FBarManager->EndUpdate();
    if (FView->FRootBarSubItem)
        FView->FRootBarSubItem->SetEnabled(true);
}

// AddDataItems reads the lists by item index, so a shorter list would be read past its end. With 3
// items, a hint list of 0 or 3 entries passes and one of 2 raises. Data of another class has no
// such lists and is not checked.
void TBarMenuView::CheckDataLists()
{
    auto *data = dynamic_cast<TBarMenuData *>(ControlData());
    if (!data)
        return;
    const int count = data->ItemList().Count();
    auto check = [count](const QString &AName, qsizetype ASize) {
        if (ASize != 0 && ASize != count)
            throw Exception(Format(QStringLiteral("The %s list of the menu holds %d entries for %d items."),
                {AName, qint64(ASize), count}));
    };
    check(QStringLiteral("hint"), data->HintList().size());
    check(QStringLiteral("small image"), data->SmallImageIndexList().size());
    check(QStringLiteral("large image"), data->LargeImageIndexList().size());
    check(QStringLiteral("action"), data->ActionList().size());
}

// Relies on CheckDataLists having run and on ResetMenuItems having provided FMenuBarSubItem. An
// empty list gives the default for each item: no hint, image index -1 or no action.
void TBarMenuView::AddDataItems()
{
    TControlData *data = ControlData();
    auto *menuData = dynamic_cast<TBarMenuData *>(data);
    const int count = data ? data->ItemList().Count() : 0;
    for (int i = 0; i < count; ++i) {
        const QString hint = menuData && !menuData->HintList().isEmpty() ? menuData->HintList().at(i) : QString();
        const int small
            = menuData && !menuData->SmallImageIndexList().isEmpty() ? menuData->SmallImageIndexList().at(i) : -1;
        const int large
            = menuData && !menuData->LargeImageIndexList().isEmpty() ? menuData->LargeImageIndexList().at(i) : -1;
        // The list holds guarded pointers, so an action destroyed since loading reads as null and
        // its item becomes a check button with the view's click handler.
        TAction *action = menuData && !menuData->ActionList().isEmpty() ? menuData->ActionList().at(i).data() : nullptr;
        AddMenuItem(data->ItemList().Text(i), hint, action, data->ItemList().ID(i), large, small);
    }
    // Below a separator the placeholder is added even when its text is empty; elsewhere an empty
    // text means no placeholder. The cast selects the action overload, which leaves the enabled
    // state alone, whereas an empty click handler would disable the button.
    if (count == 0 && (FMenuBarSeparator || !GetEmptyMenuText().isEmpty()))
        TBarMenuManager::CreateBarButton(FMenuBarSubItem, GetEmptyMenuText(), QString(), bsDefault, FMenuGroupIndex,
            false, 0, static_cast<TAction *>(nullptr), -1, -1);
}

void TBarMenuView::PostDataToControl()
{
    if (!FRootBarSubItem)
        return;
    // Checked ahead of the bracket and the reset, so that a mismatch raises while the old entries
    // are still in place.
    CheckDataLists();
    TPostBracket bracket(this);
    ResetMenuItems();
    AddDataItems();
}

bool TBarMenuView::CanLoadData()
{
    // The root pointer becomes null when the sub-item is destroyed, which also stops further
    // loading.
    return TControlView::CanLoadData() && FRootBarSubItem;
}

void TBarMenuView::BeforeBuild()
{
    if (!FRootBarSubItem)
        return;
    TBarManager *barManager = FRootBarSubItem->BarManager();
    barManager->BeginUpdate();
    try {
        // On the first build of a view with its own sub-item, this creates it; the reset in
        // PostDataToControl then finds it present and clears the wait entry. An exception must
        // still end the update, or the bar manager would be left with an unmatched BeginUpdate.
        ResetMenuItems();
        TBarMenuManager::CreateBarButton(FMenuBarSubItem, PleaseWaitText, QString(), bsDefault, 0, false, 0,
            static_cast<TAction *>(nullptr), -1, -1);
    } catch (...) {
        barManager->EndUpdate();
        throw;
    }
    barManager->EndUpdate();
}

void TBarMenuView::Build()
{
    TControlView::Build();
}

void TBarMenuView::RootPopup(QObject *)
{
    Build();
}

// ---- TBarMenuManager ------------------------------------------------------------------------------

TBarMenuManager::TBarMenuManager(TStdWinSynchronizer *ASynchronizer) : TControlManager(ASynchronizer) { }

// The counter moves on only after the view is added, and also for views with an explicit group.
// From the start value 1, a view made with -1 takes group 1 and adding it makes the next one take
// 2. Create and add views one at a time: two made before either is added would share a group.
TControlView *TBarMenuManager::Add(std::unique_ptr<TControlView> AControlView)
{
    TControlView *view = TControlManager::Add(std::move(AControlView));
    ++FLastBarButtonsGroupIndex;
    return view;
}

bool TBarMenuManager::IsParentFormDestroying() const
{
    // FParentForm is guarded, so the answer is false both when no form was set and when the form
    // is already gone.
    return FParentForm && IsComponentDestroying(FParentForm);
}

namespace {

// The bar manager is passed as the button's owner; the sub-item only receives a link to it.
// ABarSubItem must not be null.
TBarButton *NewLinkedButton(TBarSubItem *ABarSubItem, TBarButtonStyle AButtonStyle, int AGroupIndex)
{
    auto *button = new TBarButton(ABarSubItem->BarManager());
    button->SetCategory(ABarSubItem->Category());
    if (AGroupIndex == 0)
        button->SetUserData(ABarSubItem);
    button->SetButtonStyle(AButtonStyle);
    button->SetGroupIndex(AGroupIndex);
    ABarSubItem->ItemLinks().Add(button);
    return button;
}

} // namespace

TBarButton *TBarMenuManager::CreateBarButton(TBarSubItem *ABarSubItem, const QString &ACaption, const QString &AHint,
    TBarButtonStyle AButtonStyle, int AGroupIndex, bool ADown, qint64 ATag, TNotifyEvent AEventClick,
    int ASmallImageIndex, int ALargeImageIndex)
{
    TBarButton *button = NewLinkedButton(ABarSubItem, AButtonStyle, AGroupIndex);
    button->SetEnabled(static_cast<bool>(AEventClick));
    button->SetOnClick(AEventClick);
    SetBarButtonProperties(button, ACaption, AHint, ADown, ATag, ASmallImageIndex, ALargeImageIndex);
    return button;
}

TBarButton *TBarMenuManager::CreateBarButton(TBarSubItem *ABarSubItem, const QString &ACaption, const QString &AHint,
    TBarButtonStyle AButtonStyle, int AGroupIndex, bool ADown, qint64 ATag, TAction *AAction, int ASmallImageIndex,
    int ALargeImageIndex)
{
    TBarButton *button = NewLinkedButton(ABarSubItem, AButtonStyle, AGroupIndex);
    // The action is assigned first, so the caption, hint, down state, tag and images given by the
    // caller are written last.
    button->SetAction(AAction);
    SetBarButtonProperties(button, ACaption, AHint, ADown, ATag, ASmallImageIndex, ALargeImageIndex);
    return button;
}

void TBarMenuManager::SetBarButtonProperties(TBarButton *ABarButton, const QString &ACaption, const QString &AHint,
    bool ADown, qint64 ATag, int ASmallImageIndex, int ALargeImageIndex)
{
    ABarButton->SetCaption(DoubleChar(ACaption, QLatin1Char('&')));
    ABarButton->SetHint(AHint);
    ABarButton->SetDown(ADown);
    ABarButton->SetTag(ATag);
    ABarButton->SetImageIndex(ASmallImageIndex);
    ABarButton->SetLargeImageIndex(ALargeImageIndex);
}

TBarSubItem *TBarMenuManager::CreateBarSubItem(TBarSubItem *ABarSubItem, const QString &ACaption, qint64 ATag)
{
    auto *subItem = new TBarSubItem(ABarSubItem->BarManager());
    subItem->SetCategory(ABarSubItem->Category());
    // The sub-item is linked before its caption is set, as with buttons; callers that add many
    // entries wrap the work in an update of the bar manager.
    ABarSubItem->ItemLinks().Add(subItem);
    SetBarSubItemProperties(subItem, ACaption, ATag);
    return subItem;
}

void TBarMenuManager::SetBarSubItemProperties(TBarSubItem *ABarSubItem, const QString &ACaption, qint64 ATag)
{
    ABarSubItem->SetCaption(DoubleChar(ACaption, QLatin1Char('&')));
    ABarSubItem->SetHint(QString());
    ABarSubItem->SetTag(ATag);
}

TBarSeparator *TBarMenuManager::CreateBarSeparator(TBarSubItem *ABarSubItem)
{
    auto *separator = new TBarSeparator(ABarSubItem->BarManager());
    separator->SetCategory(ABarSubItem->Category());
    separator->SetShowCaption(false);
    ABarSubItem->ItemLinks().Add(separator);
    return separator;
}

// A menu is recognised by the group of its first button only. Empty children are skipped before
// Item(0) is read, and a child whose first entry is not a button never matches. A menu showing
// only the wait entry has group 0 there, so its own group number does not find it.
TBarSubItem *TBarMenuManager::GetSubItemByChildrenGroupIndex(TBarSubItem *ASubItem, int AGroupIndex)
{
    const TBarItemLinks &links = ASubItem->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        auto *child = qobject_cast<TBarSubItem *>(links.Item(i));
        if (!child || child->ItemLinks().Count() == 0)
            continue;
        auto *first = qobject_cast<TBarButton *>(child->ItemLinks().Item(0));
        if (first && first->GroupIndex() == AGroupIndex)
            return child;
    }
    return nullptr;
}

void TBarMenuManager::PaintCheckedGlyph(TBarSubItem *ABarSubItem)
{
    if (!TVdcMainForm::IsSkinApplied())
        return;
    QStyle *style = QApplication::style();
    const int size = style->pixelMetric(QStyle::PM_SmallIconSize);
    QPixmap glyph(size, size);
    // A new pixmap has undefined content; without the fill, the area around the check mark would
    // show it.
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, size, size);
    option.state = QStyle::State_Enabled | QStyle::State_On;
    option.palette = QApplication::palette();
    option.checkType = QStyleOptionMenuItem::NonExclusive;
    option.checked = true;
    style->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &option, &painter);
    // Painting must be finished before the pixmap is handed to the sub-item.
    painter.end();
    ABarSubItem->SetGlyph(glyph);
}

// Goes from the last entry to the first, so deleting one does not shift the indexes still to be
// visited. Child sub-items are emptied by recursion before they are deleted themselves.
void TBarMenuManager::ClearAllSubItems(TBarSubItem *ABarSubItem)
{
    TBarItemLinks &links = ABarSubItem->ItemLinks();
    for (int i = links.Count() - 1; i >= 0; --i) {
        // Deleting an item may take more than one link away. If i is 3 and only 2 links remain,
        // the loop counts down to 1 before it reads again.
        if (i >= links.Count())
            continue;
        // The pointer is fetched before the link is deleted, because the item is still needed for
        // the delete that follows.
        TBarItem *item = links.Item(i);
        if (auto *child = qobject_cast<TBarSubItem *>(item))
            ClearAllSubItems(child);
        links.Delete(i);
        delete item;
    }
}

// For the entries A, separator, B, C it frees C, then B, and stops. The separator must be linked
// in this very sub-item, since nothing else ends the loop early and all entries would be freed.
void TBarMenuManager::ClearSubItemsBelowSeparator(TBarSubItem *ABarSubItem, TBarSeparator *ABarSeparator)
{
    TBarItemLinks &links = ABarSubItem->ItemLinks();
    for (int i = links.Count() - 1; i >= 0; --i) {
        if (i >= links.Count())
            continue;
        TBarItem *item = links.Item(i);
        if (item == ABarSeparator)
            break;
        if (auto *child = qobject_cast<TBarSubItem *>(item))
            ClearAllSubItems(child);
        links.Delete(i);
        delete item;
    }
}

// Tag and group must both match, because menus in one sub-item may use the same item IDs under
// different groups. The search runs in link order and stops at the first match, returning true
// even if the button already had the requested state. A sub-item is never matched itself; without
// AIsRecurse its contents are passed over.
bool TBarMenuManager::SetBarButtonDownByTag(
    TBarSubItem *AMenuBarSubItem, int AMenuGroupIndex, qint64 ATag, bool ADown, bool AIsRecurse)
{
    const TBarItemLinks &links = AMenuBarSubItem->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        TBarItem *item = links.Item(i);
        if (auto *child = qobject_cast<TBarSubItem *>(item)) {
            if (AIsRecurse && SetBarButtonDownByTag(child, AMenuGroupIndex, ATag, ADown, AIsRecurse))
                return true;
            continue;
        }
        auto *button = qobject_cast<TBarButton *>(item);
        if (button && button->Tag() == ATag && button->GroupIndex() == AMenuGroupIndex) {
            button->SetDown(ADown);
            return true;
        }
    }
    return false;
}

} // namespace bcv
