/*
 * Builds a navigation bar from one caption label and one list widget per group, stacked in the
 * bar's layout. Each link pairs a TNavBarItem with a list row, and the group keeps its links in
 * FLinks in row order. A click on a row is matched to its link by pointer and goes through
 * ClickLink, which selects first and then calls the handler. Qt parents own the groups, links and
 * styles, while the list widget owns the rows.
 */
#include "platform/widgets/NavBar.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace bcv {

TNavBarItem::TNavBarItem(TNavBarGroup *AGroup, QListWidgetItem *AListItem) : QObject(AGroup), FListItem(AListItem) { }

QString TNavBarItem::Caption() const
{
    return FListItem->text();
}

QString TNavBarItem::Hint() const
{
    return FListItem->toolTip();
}

void TNavBarItem::SetHint(const QString &AHint)
{
    FListItem->setToolTip(AHint);
}

void TNavBarItem::SetStyles(TNavBarStyleItem *ANormal, TNavBarStyleItem *AHot, TNavBarStyleItem *APressed)
{
    FStyleNormal = ANormal;
    FStyleHot = AHot;
    FStylePressed = APressed;
    QFont font = FListItem->font();
    // Bold is written in both cases, so passing no normal style takes an earlier bold away.
    font.setBold(ANormal && ANormal->Bold);
    FListItem->setFont(font);
    if (ANormal && ANormal->TextColor.isValid())
        FListItem->setForeground(ANormal->TextColor);
}

TNavBarGroup::TNavBarGroup(TNavBar *ABar, const QString &ACaption) : QObject(ABar), FCaption(ACaption)
{
    auto *caption = new QLabel(ACaption, ABar);
    caption->setTextFormat(Qt::PlainText);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    FList = new QListWidget(ABar);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    ABar->GroupLayout()->addWidget(caption);
    // The stretch of 1 lets the lists share the spare height while the captions keep theirs.
    ABar->GroupLayout()->addWidget(FList, 1);
    connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) {
        for (TNavBarItem *link : FLinks)
            if (link->ListItem() == AItem) {
                ClickLink(link);
                return;
            }
    });
}

TNavBarItem *TNavBarGroup::InsertLink(int APosition, const QString &ACaption)
{
    auto *listItem = new QListWidgetItem(ACaption);
    FList->insertItem(APosition, listItem);
    auto *link = new TNavBarItem(this, listItem);
    // QListWidget clamps the row in the same way, which keeps FLinks and the rows in step: with
    // three links, position 9 becomes 3 and position -1 becomes 0.
    FLinks.insert(qBound(0, APosition, int(FLinks.size())), link);
    return link;
}

// Pointers from InsertLink, Link or SelectedLink are dangling after this call. FLinks is emptied
// before the rows go, so a signal sent while clearing finds no deleted link.
void TNavBarGroup::ClearLinks()
{
    qDeleteAll(FLinks);
    FLinks.clear();
    FList->clear();
}

TNavBarItem *TNavBarGroup::SelectedLink() const
{
    QListWidgetItem *current = FList->currentItem();
    // A list can have a current row that is not selected, so being current is not enough.
    if (!current || !current->isSelected())
        return nullptr;
    for (TNavBarItem *link : FLinks)
        if (link->ListItem() == current)
            return link;
    return nullptr;
}

void TNavBarGroup::SetSelectedLink(TNavBarItem *ALink)
{
    if (!ALink) {
        FList->clearSelection();
        FList->setCurrentItem(nullptr);
        return;
    }
    FList->setCurrentItem(ALink->ListItem());
    ALink->ListItem()->setSelected(true);
}

void TNavBarGroup::ClickLink(TNavBarItem *ALink)
{
    // Selecting first means that a handler asking SelectedLink already gets the clicked link.
    SetSelectedLink(ALink);
    if (FOnLinkClick)
        FOnLinkClick(ALink);
}

TNavBar::TNavBar(QWidget *AParent) : QWidget(AParent), FLayout(new QVBoxLayout(this)) { }

TNavBarGroup *TNavBar::AddGroup(const QString &ACaption)
{
    return new TNavBarGroup(this, ACaption);
}

void TNavBar::AddStyle(const QString &AName, QObject *AStyle)
{
    // AStyle must not be null. A repeated name makes FindStyle return the new entry, while the old
    // object lives on as a child of the bar.
    AStyle->setParent(this);
    FStyles.insert(AName, AStyle);
}

void TNavBar::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
}

void TNavBar::EndUpdate()
{
    // Two nested begins count to 2; the first end leaves 1 and painting stays off, the second
    // reaches 0 and repaints. Each begin needs its own end.
    if (--FUpdateCount == 0) {
        setUpdatesEnabled(true);
        update();
    }
}

} // namespace bcv
