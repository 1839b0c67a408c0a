/*
 * Puts screen tip pictures in the first column of tree widgets and shows the tip's description
 * while the mouse is over an item's icon. The image index stored in the item ties the two
 * together: it picks the picture in FImageList and the text in the repository, so both must keep
 * the same order. Viewport events pass through the event filter to the mouse handlers, which share
 * one active view and one hint state across the views. Icons are switched on by SetUseListIcons;
 * RefreshListIcons lets the owner's callback assign the indexes and switches icons off when no
 * item has one.
 */
#include "app/dashboard/ListViewIconHintDisplayer.h"

#include "platform/widgets/ScreenTipRepository.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeWidget>

namespace bcv {

namespace {

constexpr int kHintHidePauseMsec = 5000;

} // namespace

TListViewIconHintDisplayer::TListViewIconHintDisplayer(
    QWidget *AOwnerWindow, const TScreenTipRepository *AScreenTipRepository, TSetListItemIconProc ASetIconProc)
    : FWindow(AOwnerWindow), FSetListItemIconProc(std::move(ASetIconProc)), FScreenTipRepository(AScreenTipRepository)
{
    if (FScreenTipRepository)
        for (int i = 0; i < FScreenTipRepository->Count(); ++i)
            FImageList.Add(FScreenTipRepository->Item(i).Header.Glyph);
    // The blank image must stay last, because SetUseListIcons finds it at Count() - 1: with three
    // tips, 0 to 2 are tips and 3 is the blank. A new pixmap has undefined content, hence the
    // fill.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    FImageList.Add(blank);
}

TListViewIconHintDisplayer::~TListViewIconHintDisplayer()
{
    HideHint();
    for (const QPointer<QTreeWidget> &view : FListViews)
        if (view)
            view->viewport()->removeEventFilter(this);
}

void TListViewIconHintDisplayer::AddListView(QTreeWidget *AListView)
{
    // Without tracking, Qt reports moves only while a button is held, so plain hovering would go
    // unnoticed.
    AListView->viewport()->setMouseTracking(true);
    AListView->viewport()->installEventFilter(this);
    FListViews.append(AListView);
}

QTreeWidget *TListViewIconHintDisplayer::ListViewOf(QObject *AViewport) const
{
    for (const QPointer<QTreeWidget> &view : FListViews)
        if (view && view->viewport() == AViewport)
            return view;
    return nullptr;
}

bool TListViewIconHintDisplayer::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (QTreeWidget *view = ListViewOf(AWatched)) {
        switch (AEvent->type()) {
        case QEvent::MouseMove: {
            const auto *event = static_cast<QMouseEvent *>(AEvent);
            ListViewMouseMove(view, event->buttons(), event->position().toPoint());
            break;
        }
        case QEvent::Enter:
            ListViewMouseEnter(view);
            break;
        case QEvent::Leave:
            ListViewMouseLeave(view);
            break;
        default:
            break;
        }
    }
    // The events are only observed; the base returns false, so the view still handles its own
    // clicks and moves.
    return QObject::eventFilter(AWatched, AEvent);
}

void TListViewIconHintDisplayer::ListViewMouseMove(
    QTreeWidget *AListView, Qt::MouseButtons AButtons, const QPoint &APos)
{
    if (AListView != FActiveListView) {
        HideHint();
        FActiveListView = AListView;
    }
    if (AButtons & (Qt::LeftButton | Qt::RightButton)) {
        HideHint();
        return;
    }
    QTreeWidgetItem *item = AListView->itemAt(APos);
    bool onIcon = false;
    if (item && ItemImageIndex(item) >= 0) {
        const QRect cell = AListView->visualItemRect(item);
        // The icon zone ends 4 pixels after the icon: with the cell at 20 and 16 pixel icons, x up
        // to 39 counts. The qMax below keeps the zone at least as wide as the image list's
        // pictures when the view's own icon size is unset or smaller.
        const int iconRight
            = AListView->visualRect(AListView->indexFromItem(item, 0)).left() + AListView->iconSize().width() + 4;
        onIcon = cell.contains(APos) && APos.x() < qMax(iconRight, cell.left() + FImageList.Width() + 4);
    }
    if (!onIcon) {
        HideHint();
        return;
    }
    // Another item's hint has to go first; on the same item the next test returns, so the tip is
    // not shown again at every move.
    if (FHintDisplayed && FHintedListItem != item)
        HideHint();
    if (FHintDisplayed)
        return;
    const QString text = HintText(item).trimmed();
    if (text.isEmpty())
        return;
    QToolTip::showText(
        AListView->viewport()->mapToGlobal(APos) + QPoint(15, 5), text, AListView->viewport(), {}, kHintHidePauseMsec);
    // The flag stays set when the tip times out after 5 seconds, so it does not reappear until
    // HideHint has run, for example when the pointer leaves the icon.
    FHintDisplayed = true;
    FHintedListItem = item;
}

void TListViewIconHintDisplayer::ListViewMouseEnter(QTreeWidget *AListView)
{
    FActiveListView = AListView;
}

void TListViewIconHintDisplayer::ListViewMouseLeave(QTreeWidget *AListView)
{
    Q_UNUSED(AListView);
    HideHint();
    FActiveListView = nullptr;
}

void TListViewIconHintDisplayer::HideHint()
{
    // QToolTip is shared by the whole application, so hiding without this test could close a tip
    // shown by another widget.
    if (!FHintDisplayed)
        return;
    QToolTip::hideText();
    FHintDisplayed = false;
    FHintedListItem = nullptr;
}

QString TListViewIconHintDisplayer::HintText(const QTreeWidgetItem *AItem) const
{
    if (!FScreenTipRepository || FScreenTipRepository->Count() == 0 || !AItem)
        return QString();
    const int index = ItemImageIndex(AItem);
    if (index < 0 || index >= FScreenTipRepository->Count())
        return QString();
    return FScreenTipRepository->Item(index).Description.Text;
}

int TListViewIconHintDisplayer::ItemImageIndex(const QTreeWidgetItem *AItem)
{
    // An invalid value would convert to 0, which is the first tip, so a missing index is mapped to
    // -1 here.
    const QVariant value = AItem->data(0, ImageIndexRole);
    return value.isValid() ? value.toInt() : -1;
}

void TListViewIconHintDisplayer::SetItemImageIndex(QTreeWidgetItem *AItem, int AImageIndex) const
{
    AItem->setData(0, ImageIndexRole, AImageIndex);
    AItem->setIcon(0, FImageList.IsValidIndex(AImageIndex) ? FImageList.GetIcon(AImageIndex) : QIcon());
}

void TListViewIconHintDisplayer::SetUseListIcons(QTreeWidget *AListView, bool AUseIcons)
{
    if (AUseIcons) {
        if (FIconListViews.contains(AListView))
            return;
        FIconListViews.append(AListView);
        AListView->setIconSize(QSize(FImageList.Width(), FImageList.Height()));
        AListView->headerItem()->setIcon(0, FImageList.GetIcon(FImageList.Count() - 1));
        return;
    }
    // A view that is not using icons is left untouched, so switching off twice is harmless.
    if (!FIconListViews.removeOne(AListView))
        return;
    if (FWindow)
        FWindow->setUpdatesEnabled(false);
    AListView->headerItem()->setIcon(0, QIcon());
    for (int i = 0; i < AListView->topLevelItemCount(); ++i)
        SetItemImageIndex(AListView->topLevelItem(i), -1);
    if (FWindow) {
        FWindow->setUpdatesEnabled(true);
        FWindow->update();
    }
}

void TListViewIconHintDisplayer::RefreshListIcons(QTreeWidget *AListView)
{
    bool anyIcon = false;
    for (int i = 0; i < AListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = AListView->topLevelItem(i);
        if (FSetListItemIconProc)
            FSetListItemIconProc(AListView, item);
        anyIcon = anyIcon || ItemImageIndex(item) != -1;
    }
    // Only top-level items were examined. Nothing here switches icons back on; that takes another
    // SetUseListIcons call.
    if (!anyIcon && FIconListViews.contains(AListView))
        SetUseListIcons(AListView, false);
}

} // namespace bcv
