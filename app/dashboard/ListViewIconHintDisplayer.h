// Icons in the first column of list views, each a screen tip's header picture, and the tip's description
// as a hint while the mouse rests on an item's icon.
#pragma once

#include "platform/widgets/ImageList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace bcv {

class TScreenTipRepository;

/// Main thread. The list views and the repository are borrowed; destroy the displayer before the list
/// views it serves. An item's image index (-1 for none) is kept in its first column's ImageIndexRole.
class TListViewIconHintDisplayer : public QObject
{
    Q_OBJECT

public:
    static constexpr int ImageIndexRole = Qt::UserRole + 77;
    /// Sets an item's image index (SetItemImageIndex) from what the item shows.
    using TSetListItemIconProc = std::function<void(QTreeWidget *AListView, QTreeWidgetItem *AListItem)>;

    /// The image list holds the header picture of every tip, in order, then one blank image.
    TListViewIconHintDisplayer(
        QWidget *AOwnerWindow, const TScreenTipRepository *AScreenTipRepository, TSetListItemIconProc ASetIconProc);
    ~TListViewIconHintDisplayer() override;

    void AddListView(QTreeWidget *AListView);
    /// On: the list view gets the image list (its header shows the blank image); off: icons go.
    void SetUseListIcons(QTreeWidget *AListView, bool AUseIcons);
    bool UsesListIcons(QTreeWidget *AListView) const { return FIconListViews.contains(AListView); }
    /// Asks the owner for every item's icon; a list where no item has one stops using icons.
    void RefreshListIcons(QTreeWidget *AListView);
    /// Shows the image of the list (-1: none) in the item's first column.
    void SetItemImageIndex(QTreeWidgetItem *AItem, int AImageIndex) const;
    static int ItemImageIndex(const QTreeWidgetItem *AItem);

    /// The description of the tip at the item's image index; empty outside the tips.
    QString HintText(const QTreeWidgetItem *AItem) const;
    bool HintDisplayed() const { return FHintDisplayed; }
    QTreeWidgetItem *HintedListItem() const { return FHintedListItem; }
    const TImageList &ImageList() const { return FImageList; }

    /// The mouse handlers of the list views (public for tests): a move with the buttons held, the
    /// viewport position.
    void ListViewMouseMove(QTreeWidget *AListView, Qt::MouseButtons AButtons, const QPoint &APos);
    void ListViewMouseEnter(QTreeWidget *AListView);
    void ListViewMouseLeave(QTreeWidget *AListView);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void HideHint();
    QTreeWidget *ListViewOf(QObject *AViewport) const;

    QList<QPointer<QTreeWidget>> FListViews;
    QList<QTreeWidget *> FIconListViews;
    bool FHintDisplayed = false;
    QPointer<QWidget> FWindow;
    TSetListItemIconProc FSetListItemIconProc;
    QTreeWidget *FActiveListView = nullptr;
    QTreeWidgetItem *FHintedListItem = nullptr;
    TImageList FImageList {16, 16};
    const TScreenTipRepository *FScreenTipRepository;
};

} // namespace bcv
