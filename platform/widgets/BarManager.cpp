/*
 * Implements the model behind menus, toolbars and ribbon groups: a manager owns bars and items,
 * and bars and sub-items hold ordered links to those items. Each item mirrors its state into a
 * QAction that the views show, and a trigger of that QAction comes back through Click. Changes to
 * an item's looks go out through its display action and Changed, while changes to links, bars or
 * visibility go through the manager's NotifyLayoutChanged, which an open update holds back. Items
 * register with their manager when built and have their links removed when destroyed, so the
 * manager must outlive them.
 */
#include "platform/widgets/BarManager.h"

#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/ImageList.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace bcv {

// ---- TBarItemLinks --------------------------------------------------------------------------------

int TBarItemLinks::IndexOf(const TBarItem *AItem) const
{
    for (int i = 0; i < Count(); ++i)
        if (FLinks.at(i).Item == AItem)
            return i;
    return -1;
}

// Insert and Assign call this before changing the list. Items of another manager are refused
// because ItemDestroyed clears links only in its own manager's bars and sub-items, so a foreign
// link would stay behind after its item is gone.
void TBarItemLinks::CheckItem(const TBarItem *AItem) const
{
    if (!AItem)
        throw Exception(QStringLiteral("A bar item link needs an item."));
    if (AItem->BarManager() != FBarManager)
        throw Exception(Format(QStringLiteral("The bar item \"%s\" belongs to another bar manager."),
            {AItem->objectName().isEmpty() ? AItem->Caption() : AItem->objectName()}));
}

int TBarItemLinks::Add(TBarItem *AItem, bool ABeginGroup)
{
    Insert(Count(), AItem, ABeginGroup);
    return Count() - 1;
}

void TBarItemLinks::Insert(int AIndex, TBarItem *AItem, bool ABeginGroup)
{
    CheckItem(AItem);
    TBarItemLink link;
    link.Item = AItem;
    link.BeginGroup = ABeginGroup;
    // An index out of range is clamped: in a list of 3, -1 inserts at the front and 10 appends.
    FLinks.insert(qBound(0, AIndex, Count()), link);
    Changed();
}

void TBarItemLinks::Delete(int AIndex)
{
    // Unlike Insert, the index is not clamped and must be valid.
    FLinks.removeAt(AIndex);
    Changed();
}

void TBarItemLinks::Remove(const TBarItem *AItem)
{
    // The same item may be linked more than once; every link to it goes, with a single
    // notification.
    const auto removed = FLinks.removeIf([AItem](const TBarItemLink &ALink) { return ALink.Item == AItem; });
    if (removed > 0)
        Changed();
}

void TBarItemLinks::Clear()
{
    if (FLinks.isEmpty())
        return;
    FLinks.clear();
    Changed();
}

void TBarItemLinks::SetBeginGroup(int AIndex, bool ABeginGroup)
{
    if (FLinks.at(AIndex).BeginGroup == ABeginGroup)
        return;
    FLinks[AIndex].BeginGroup = ABeginGroup;
    Changed();
}

void TBarItemLinks::SetLinkVisible(int AIndex, bool AVisible)
{
    if (FLinks.at(AIndex).Visible == AVisible)
        return;
    FLinks[AIndex].Visible = AVisible;
    Changed();
}

void TBarItemLinks::Assign(const QVector<TBarItemLink> &ALinks)
{
    // Every link is checked before the list is replaced, so a throw leaves the old links in place.
    for (const TBarItemLink &link : ALinks)
        CheckItem(link.Item);
    FLinks = ALinks;
    Changed();
}

void TBarItemLinks::Changed()
{
    FBarManager->NotifyLayoutChanged();
}

// ---- TBarItem -------------------------------------------------------------------------------------

TBarItem::TBarItem(TBarManager *ABarManager)
    : QObject(ABarManager),
      FBarManager(ABarManager),
      FDisplayAction(new QAction(this)),
      FActionLink(std::make_unique<TActionLink>(
          [this](unsigned AChanged, const TActionState &AState) { ApplyActionState(AChanged, AState); }))
{
    connect(FDisplayAction, &QAction::triggered, this, [this] {
        // The handler may free this item (a menu rebuilt from its own entry): its display action then
        // goes later, as Qt is still inside the action's trigger.
        QPointer<TBarItem> guard(this);
        // Tells the destructor that Qt is still inside this action's trigger.
        FInDisplayTrigger = true;
        RunCommand([this] { Click(); });
        if (guard) {
            FInDisplayTrigger = false;
            // Qt flips a checkable action before it emits triggered, so the action may now
            // disagree with the item. Clicking a grouped button that is already down unchecks the
            // action, SetDown(true) returns early as nothing changed, and this refresh checks it
            // again.
            UpdateDisplayAction();
        }
    });
    ABarManager->ItemCreated(this);
    UpdateDisplayAction();
}

TBarItem::~TBarItem()
{
    // The link's callback captures this item, so it goes before the rest is taken down.
    FActionLink.reset();
    // Without a parent the action is not deleted along with this item's children; it is hidden and
    // freed once control returns to the event loop.
    if (FInDisplayTrigger) {
        FDisplayAction->disconnect(this);
        FDisplayAction->setParent(nullptr);
        FDisplayAction->setVisible(false);
        FDisplayAction->deleteLater();
    }
    FBarManager->ItemDestroyed(this);
}

void TBarItem::SetCaption(const QString &ACaption)
{
    if (FCaption == ACaption)
        return;
    FCaption = ACaption;
    NotifyChanged();
}

void TBarItem::SetHint(const QString &AHint)
{
    if (FHint == AHint)
        return;
    FHint = AHint;
    NotifyChanged();
}

void TBarItem::SetVisible(TBarItemVisible AVisible)
{
    if (FVisible == AVisible)
        return;
    FVisible = AVisible;
    NotifyChanged();
    // Visibility decides whether links to this item are shown at all, so views have to rebuild;
    // the other setters of this class need only the display action refreshed.
    FBarManager->NotifyLayoutChanged();
}

void TBarItem::SetEnabled(bool AEnabled)
{
    if (FEnabled == AEnabled)
        return;
    FEnabled = AEnabled;
    NotifyChanged();
}

void TBarItem::SetImageIndex(int AImageIndex)
{
    if (FImageIndex == AImageIndex)
        return;
    FImageIndex = AImageIndex;
    NotifyChanged();
}

void TBarItem::SetLargeImageIndex(int ALargeImageIndex)
{
    if (FLargeImageIndex == ALargeImageIndex)
        return;
    FLargeImageIndex = ALargeImageIndex;
    NotifyChanged();
}

void TBarItem::SetGlyph(const QPixmap &AGlyph)
{
    // Pixmaps are not compared, so setting the same glyph again still notifies; only null over
    // null is skipped.
    if (FGlyph.isNull() && AGlyph.isNull())
        return;
    FGlyph = AGlyph;
    NotifyChanged();
}

TAction *TBarItem::Action() const
{
    return FActionLink->Action();
}

void TBarItem::SetAction(TAction *AAction)
{
    FActionLink->SetAction(AAction);
}

// An assigned action takes the click completely: FOnClick runs only when there is none.
void TBarItem::Click()
{
    if (TAction *action = Action())
        action->Execute();
    else if (FOnClick)
        FOnClick(this);
}

void TBarItem::NotifyChanged()
{
    // Refreshed before the signal, so that listeners find the display action up to date.
    UpdateDisplayAction();
    emit Changed();
}

void TBarItem::UpdateDisplayAction()
{
    FDisplayAction->setText(FCaption);
    FDisplayAction->setToolTip(FHint);
    FDisplayAction->setStatusTip(FHint);
    // Enabled before visible: QAction re-enables a shown action unless it was disabled explicitly.
    FDisplayAction->setEnabled(FEnabled);
    FDisplayAction->setVisible(FVisible == ivAlways);
    UpdateIcon();
}

// A glyph wins over both image lists. Otherwise the small and the large image go into one QIcon,
// from which Qt picks by the size a view asks for. An index that is not valid adds nothing, and
// with no image at all the old icon is cleared.
void TBarItem::UpdateIcon()
{
    QIcon icon;
    if (!FGlyph.isNull()) {
        icon.addPixmap(FGlyph);
    } else {
        if (TImageList *images = FBarManager->Images(); images && images->IsValidIndex(FImageIndex))
            icon.addPixmap(images->GetImage(FImageIndex));
        if (TImageList *images = FBarManager->LargeImages(); images && images->IsValidIndex(FLargeImageIndex))
            icon.addPixmap(images->GetImage(FLargeImageIndex));
    }
    FDisplayAction->setIcon(icon);
}

// Copies only the fields flagged in AChanged. With apCaption and apEnabled set, the hint, images
// and visibility stay as they were, even if set on the item directly.
void TBarItem::ApplyActionState(unsigned AChanged, const TActionState &AState)
{
    if (AChanged & apCaption)
        SetCaption(AState.Caption);
    if (AChanged & apHint)
        SetHint(AState.Hint);
    if (AChanged & apImageIndex)
        SetImageIndex(AState.ImageIndex);
    if (AChanged & apEnabled)
        SetEnabled(AState.Enabled);
    if (AChanged & apVisible)
        SetVisible(AState.Visible ? ivAlways : ivNever);
}

// ---- TBarButton and the other items ---------------------------------------------------------------

TBarButton::TBarButton(TBarManager *ABarManager) : TBarItem(ABarManager)
{
    // The base constructor can reach only TBarItem's version of this call, so the checkable state
    // is set here.
    UpdateDisplayAction();
}

void TBarButton::SetButtonStyle(TBarButtonStyle AButtonStyle)
{
    if (FButtonStyle == AButtonStyle)
        return;
    FButtonStyle = AButtonStyle;
    NotifyChanged();
}

void TBarButton::SetDown(bool ADown)
{
    if (FDown == ADown)
        return;
    FDown = ADown;
    // Pressing one checked-style button releases the others with the same non-zero group: if A is
    // down in group 1, SetDown(true) on B releases A. Group 0 means no group. Releasing a button
    // presses no other, so a group can have none down.
    if (ADown && FButtonStyle == bsChecked && FGroupIndex != 0) {
        for (TBarItem *item : BarManager()->Items()) {
            auto *other = qobject_cast<TBarButton *>(item);
            if (other && other != this && other->FButtonStyle == bsChecked && other->FGroupIndex == FGroupIndex
                && other->FDown) {
                // Set directly, as this button is already down: a listener to the released
                // button's change sees the group in its final state.
                other->FDown = false;
                other->NotifyChanged();
            }
        }
    }
    NotifyChanged();
}

void TBarButton::Click()
{
    // With an action assigned, the down state comes from the action through ApplyActionState.
    // Without one, a grouped button stays down when clicked again, while an ungrouped one toggles.
    // The state changes before the click handler runs, so the handler reads the new value.
    if (!Action() && FButtonStyle == bsChecked)
        SetDown(FGroupIndex != 0 ? true : !FDown);
    TBarItem::Click();
}

void TBarButton::UpdateDisplayAction()
{
    TBarItem::UpdateDisplayAction();
    DisplayAction()->setCheckable(FButtonStyle == bsChecked);
    // FDown is kept under other styles but shown only under bsChecked, so it reappears when that
    // style returns.
    DisplayAction()->setChecked(FButtonStyle == bsChecked && FDown);
}

void TBarButton::ApplyActionState(unsigned AChanged, const TActionState &AState)
{
    TBarItem::ApplyActionState(AChanged, AState);
    if (AChanged & apChecked)
        SetDown(AState.Checked);
}

TBarLargeButton::TBarLargeButton(TBarManager *ABarManager) : TBarButton(ABarManager) { }

TBarSeparator::TBarSeparator(TBarManager *ABarManager) : TBarItem(ABarManager) { }

void TBarSeparator::SetShowCaption(bool AShowCaption)
{
    if (FShowCaption == AShowCaption)
        return;
    FShowCaption = AShowCaption;
    BarManager()->NotifyLayoutChanged();
}

TBarSubItem::TBarSubItem(TBarManager *ABarManager) : TBarItem(ABarManager), FItemLinks(ABarManager)
{
    // A QMenu can only have a widget as its parent and an item is none, so the destructor has to
    // delete it.
    FMenu = new QMenu();
    // The menu is filled each time it is about to open, so it needs no update when links change in
    // between.
    connect(FMenu, &QMenu::aboutToShow, this, [this] { RunCommand([this] { Popup(); }); });
    DisplayAction()->setMenu(FMenu);
}

TBarSubItem::~TBarSubItem()
{
    // The display action can outlive this item when the item is freed from its own click, and must
    // not keep pointing at the menu.
    DisplayAction()->setMenu(nullptr);
    FMenu->disconnect(this);
    // An open menu may be running the click that frees this item.
    if (FMenu->isVisible()) {
        FMenu->hide();
        FMenu->deleteLater();
    } else {
        delete FMenu;
    }
}

QMenu *TBarSubItem::Menu()
{
    return FMenu;
}

// The handler runs first so that it can still change the links that FillMenu then reads.
void TBarSubItem::Popup()
{
    if (FOnPopup)
        FOnPopup(this);
    FillMenu();
}

void TBarSubItem::FillMenu()
{
    // QMenu::clear() deletes the separators the menu made itself; the display actions belong to
    // their items and are merely taken out.
    FMenu->clear();
    for (const TBarItemLink &link : FItemLinks.Links()) {
        if (!link.Visible || !link.Item || link.Item->Visible() != ivAlways)
            continue;
        if (auto *separator = qobject_cast<TBarSeparator *>(link.Item)) {
            if (separator->ShowCaption() && !separator->Caption().isEmpty())
                FMenu->addSection(separator->Caption());
            else
                FMenu->addSeparator();
            continue;
        }
        // Tests the menu rather than the link's position: if A is hidden and B begins a group, B
        // comes first and gets no separator above it.
        if (link.BeginGroup && !FMenu->isEmpty())
            FMenu->addSeparator();
        FMenu->addAction(link.Item->DisplayAction());
    }
}

// ---- TBar -----------------------------------------------------------------------------------------

TBar::TBar(TBarManager *ABarManager, const QString &ACaption)
    : QObject(ABarManager), FBarManager(ABarManager), FCaption(ACaption), FItemLinks(ABarManager)
{ }

TBar::~TBar()
{
    if (FMergedInto)
        FMergedInto->Unmerge(this);
    // Bars merged into this one are released and their managers told, so that their own views can
    // show them again.
    for (const QPointer<TBar> &source : std::as_const(FMergedBars)) {
        if (source) {
            source->FMergedInto = nullptr;
            source->FBarManager->NotifyLayoutChanged();
        }
    }
}

void TBar::SetCaption(const QString &ACaption)
{
    if (FCaption == ACaption)
        return;
    FCaption = ACaption;
    emit Changed();
    NotifyLayoutChanged();
}

void TBar::SetVisible(bool AVisible)
{
    if (FVisible == AVisible)
        return;
    FVisible = AVisible;
    NotifyLayoutChanged();
}

void TBar::SetLargeItems(bool ALargeItems)
{
    if (FLargeItems == ALargeItems)
        return;
    FLargeItems = ALargeItems;
    NotifyLayoutChanged();
}

// Moves no links: it records the relation on both bars, and DisplayLinks combines them when asked.
// Null and a repeated merge into the same bar are ignored, but a bar merged elsewhere must be
// unmerged first.
void TBar::Merge(TBar *ASource)
{
    if (!ASource || ASource->FMergedInto == this)
        return;
    if (ASource == this)
        throw Exception(QStringLiteral("A bar cannot be merged into itself."));
    if (ASource->FMergedInto)
        throw Exception(Format(QStringLiteral("The bar \"%s\" is already merged into the bar \"%s\"."),
            {ASource->Caption(), ASource->FMergedInto->Caption()}));
    FMergedBars.append(ASource);
    ASource->FMergedInto = this;
    // Both managers hear of it, as the source's view has to hide and the target's has to take in
    // the new links.
    ASource->FBarManager->NotifyLayoutChanged();
    NotifyLayoutChanged();
}

void TBar::Unmerge(TBar *ASource)
{
    if (!ASource || ASource->FMergedInto != this)
        return;
    FMergedBars.removeAll(ASource);
    ASource->FMergedInto = nullptr;
    ASource->FBarManager->NotifyLayoutChanged();
    NotifyLayoutChanged();
}

QVector<TBar *> TBar::MergedBars() const
{
    QVector<TBar *> bars;
    for (const QPointer<TBar> &bar : FMergedBars)
        if (bar)
            bars.append(bar);
    return bars;
}

// Own links come first, then those of each merged bar in merge order. Bars merged into a merged
// bar are not followed.
QVector<TBarItemLink> TBar::DisplayLinks() const
{
    QVector<TBarItemLink> links;
    auto addVisible = [&links](const TBar *ABar, bool AFirstBeginsGroup) {
        bool first = true;
        // Each link is copied, so the group start set below never reaches the bar's stored links.
        for (TBarItemLink link : ABar->FItemLinks.Links()) {
            if (!link.Visible || !link.Item || link.Item->Visible() != ivAlways)
                continue;
            // The group starts at the first link shown, not the first stored. With own links A, B
            // and a merged bar holding hidden X, then Y, Z, the result is A, B, Y with BeginGroup,
            // Z.
            if (first && AFirstBeginsGroup && !links.isEmpty())
                link.BeginGroup = true;
            links.append(link);
            first = false;
        }
    };
    addVisible(this, false);
    for (TBar *bar : MergedBars())
        addVisible(bar, true);
    return links;
}

void TBar::NotifyLayoutChanged()
{
    FBarManager->NotifyLayoutChanged();
    // The target bar shows this bar's links, and it may belong to another manager.
    if (FMergedInto)
        FMergedInto->FBarManager->NotifyLayoutChanged();
}

// ---- TBarManager ----------------------------------------------------------------------------------

struct TBarManager::TDefaultLinks {
    // Guarded pointers, since items and owners may be deleted between taking the snapshot and
    // restoring it.
    struct TLink {
        QPointer<TBarItem> Item;
        bool BeginGroup;
        bool Visible;
    };
    QPointer<QObject> Owner;
    QVector<TLink> Links;
};

TBarManager::TBarManager(QObject *AParent) : QObject(AParent) { }

TBarManager::~TBarManager()
{
    // Bars and items are deleted here rather than left to QObject, because their destructors still
    // call into this manager. The flag silences notifications and skips the link clean-up
    // meanwhile.
    FDestroying = true;
    while (!FBars.isEmpty())
        delete FBars.takeLast();
    // Each item takes itself off FItems through ItemDestroyed, which is what ends this loop.
    while (!FItems.isEmpty())
        delete FItems.last();
}

void TBarManager::SetImages(TImageList *AImages)
{
    if (FImages == AImages)
        return;
    FImages = AImages;
    // Items look up their images in the manager's lists, so each one has to build its icon again.
    for (TBarItem *item : std::as_const(FItems))
        item->NotifyChanged();
}

void TBarManager::SetLargeImages(TImageList *ALargeImages)
{
    if (FLargeImages == ALargeImages)
        return;
    FLargeImages = ALargeImages;
    for (TBarItem *item : std::as_const(FItems))
        item->NotifyChanged();
}

TBarItem *TBarManager::FindItemByName(const QString &AName) const
{
    // Unnamed items have an empty object name, which must not count as a match. Names are not
    // checked for uniqueness; the earliest created item wins.
    if (AName.isEmpty())
        return nullptr;
    for (TBarItem *item : FItems)
        if (item->objectName() == AName)
            return item;
    return nullptr;
}

TBar *TBarManager::AddBar(const QString &ACaption, const QString &AName)
{
    auto *bar = new TBar(this, ACaption);
    // Named before the notification, so that listeners can already find the bar by name.
    bar->setObjectName(AName);
    FBars.append(bar);
    NotifyLayoutChanged();
    return bar;
}

void TBarManager::DeleteBar(TBar *ABar)
{
    // A bar that is not in this manager's list is left alone, not deleted.
    if (!FBars.removeOne(ABar))
        return;
    delete ABar;
    NotifyLayoutChanged();
}

TBar *TBarManager::FindBarByCaption(const QString &ACaption) const
{
    for (TBar *bar : FBars)
        if (bar->Caption() == ACaption)
            return bar;
    return nullptr;
}

int TBarManager::AddCategory(const QString &AName)
{
    // The two lists run in parallel and must grow together; the index returned is valid for both.
    FCategories.append(AName);
    FCategoryVisible.append(true);
    return int(FCategories.size()) - 1;
}

void TBarManager::SetCategoryVisible(int AIndex, bool AVisible)
{
    if (AIndex >= 0 && AIndex < FCategoryVisible.size())
        FCategoryVisible[AIndex] = AVisible;
}

TBar *TBarManager::FindBarByName(const QString &AName) const
{
    if (AName.isEmpty())
        return nullptr;
    for (TBar *bar : FBars)
        if (bar->objectName() == AName)
            return bar;
    return nullptr;
}

void TBarManager::BeginUpdate()
{
    ++FLockCount;
}

// Updates nest: after two BeginUpdate calls the first EndUpdate lowers the count to 1 and stays
// silent, and the second reaches 0 and emits. A call without an open update is ignored.
void TBarManager::EndUpdate()
{
    if (FLockCount == 0)
        return;
    if (--FLockCount > 0)
        return;
    FLayoutChangePending = false;
    emit LayoutChanged();
}

void TBarManager::NotifyLayoutChanged()
{
    if (FDestroying)
        return;
    if (FLockCount > 0) {
        FLayoutChangePending = true;
        return;
    }
    emit LayoutChanged();
}

// Replaces any earlier snapshot. It holds links with their flags, for unnamed bars and sub-items
// too, but not whether a bar is visible.
void TBarManager::StoreDefaultLayout()
{
    FDefaultLinks.clear();
    auto store = [this](QObject *AOwner, const TBarItemLinks &ALinks) {
        TDefaultLinks entry;
        entry.Owner = AOwner;
        for (const TBarItemLink &link : ALinks.Links())
            entry.Links.append({link.Item, link.BeginGroup, link.Visible});
        FDefaultLinks.push_back(std::move(entry));
    };
    for (TBar *bar : std::as_const(FBars))
        store(bar, bar->ItemLinks());
    for (TBarItem *item : std::as_const(FItems))
        if (auto *subItem = qobject_cast<TBarSubItem *>(item))
            store(subItem, subItem->ItemLinks());
    FHasDefaultLayout = true;
}

// The two handlers run even if no default layout was stored, and outside the update, so changes
// they make are announced separately.
void TBarManager::ResetBar(TBar *ABar)
{
    if (FOnBarBeforeReset)
        FOnBarBeforeReset(this, ABar);
    if (FHasDefaultLayout) {
        BeginUpdate();
        QVector<QObject *> visited;
        RestoreDefaultLinks(ABar, ABar->ItemLinks(), visited);
        EndUpdate();
    }
    if (FOnBarAfterReset)
        FOnBarAfterReset(this, ABar);
}

// Restores one container, then the sub-items found in its restored links. AVisited stops the
// recursion when sub-items link to each other, as when A holds B and B holds A.
void TBarManager::RestoreDefaultLinks(QObject *AOwner, TBarItemLinks &ALinks, QVector<QObject *> &AVisited)
{
    AVisited.append(AOwner);
    for (const TDefaultLinks &entry : FDefaultLinks) {
        if (entry.Owner != AOwner)
            continue;
        QVector<TBarItemLink> links;
        for (const TDefaultLinks::TLink &link : entry.Links)
            if (link.Item)
                links.append({link.Item.data(), link.BeginGroup, link.Visible});
        ALinks.Assign(links);
        break;
    }
    // A container created after the snapshot has no entry and keeps its current links, but its
    // sub-items are still restored.
    for (const TBarItemLink &link : ALinks.Links()) {
        auto *subItem = qobject_cast<TBarSubItem *>(link.Item);
        if (subItem && !AVisited.contains(subItem))
            RestoreDefaultLinks(subItem, subItem->ItemLinks(), AVisited);
    }
}

void TBarManager::ItemCreated(TBarItem *AItem)
{
    FItems.append(AItem);
}

void TBarManager::ItemDestroyed(TBarItem *AItem)
{
    // Taken off the list first, so the loops below meet only items that are still whole.
    FItems.removeOne(AItem);
    if (FDestroying)
        return;
    for (TBar *bar : std::as_const(FBars))
        bar->FItemLinks.Remove(AItem);
    for (TBarItem *item : std::as_const(FItems))
        if (auto *subItem = qobject_cast<TBarSubItem *>(item))
            subItem->FItemLinks.Remove(AItem);
}

} // namespace bcv
