/*
 * Arranges items in lines through one routine, DoLayout, which both measures and places:
 * heightForWidth runs it without moving anything, setGeometry runs it for real, so the two agree
 * for the same width. FItems holds the layout items in order, and FFullRow marks the ones among
 * them that take a line alone.
 */
#include "platform/widgets/FlowLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

namespace bcv {

TFlowLayout::TFlowLayout(QWidget *AParent, int AHorizontalSpacing, int AVerticalSpacing)
    : QLayout(AParent), FHorizontalSpacing(AHorizontalSpacing), FVerticalSpacing(AVerticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TFlowLayout::~TFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TFlowLayout::AddFullRowWidget(QWidget *AWidget)
{
    // addItem takes only the layout item, so the widget gets its parent here.
    addChildWidget(AWidget);
    auto *item = new QWidgetItemV2(AWidget);
    FFullRow.append(item);
    addItem(item);
}

bool TFlowLayout::IsFullRow(const QLayoutItem *AItem) const
{
    return FFullRow.contains(const_cast<QLayoutItem *>(AItem));
}

void TFlowLayout::addItem(QLayoutItem *AItem)
{
    FItems.append(AItem);
    invalidate();
}

QLayoutItem *TFlowLayout::itemAt(int AIndex) const
{
    return AIndex >= 0 && AIndex < FItems.size() ? FItems.at(AIndex) : nullptr;
}

QLayoutItem *TFlowLayout::takeAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= FItems.size())
        return nullptr;
    QLayoutItem *item = FItems.takeAt(AIndex);
    // Dropped here too, or a later item allocated at the same address would count as a full row.
    FFullRow.removeOne(item);
    invalidate();
    return item;
}

int TFlowLayout::heightForWidth(int AWidth) const
{
    return DoLayout(QRect(0, 0, AWidth, 0), true);
}

QSize TFlowLayout::minimumSize() const
{
    // Full rows are left out because their text can wrap, so a long label does not force the
    // layout wide.
    QSize size;
    for (const QLayoutItem *item : FItems)
        if (!IsFullRow(item))
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // One line of every item: the width a caller should offer when it has room.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : FItems) {
        const QSize hint = item->sizeHint();
        width += hint.width() + (width > 0 ? FHorizontalSpacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect &ARect)
{
    QLayout::setGeometry(ARect);
    DoLayout(ARect, false);
}

// Returns the height used, margins included. With width 100, spacings 5 and 4 and items of 40x20,
// 50x30 and 30x20, the second ends at 95 and fits; the third would start at 100, so it wraps to y
// 34 and the result is 54.
int TFlowLayout::DoLayout(const QRect &ARect, bool ATestOnly) const
{
    const QRect area = ARect.marginsRemoved(contentsMargins());
    const int width = std::max(area.width(), 1);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    auto newLine = [&] {
        if (x > area.x()) {
            y += lineHeight + FVerticalSpacing;
            x = area.x();
            lineHeight = 0;
        }
    };
    for (QLayoutItem *item : FItems) {
        if (item->isEmpty())
            continue;
        if (IsFullRow(item)) {
            newLine();
            const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            if (!ATestOnly)
                item->setGeometry(QRect(area.x(), y, width, height));
            y += height + FVerticalSpacing;
            continue;
        }
        const QSize hint = item->sizeHint();
        // The first item of a line never wraps, so one wider than the area still gets placed.
        if (x > area.x() && x + hint.width() > area.x() + width)
            newLine();
        if (!ATestOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + FHorizontalSpacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // A full row leaves its spacing below it, which is taken back when nothing follows.
    if (x > area.x())
        y += lineHeight;
    else if (y > area.y())
        y -= FVerticalSpacing;
    const QMargins m = contentsMargins();
    return y - ARect.y() + m.bottom();
}

} // namespace bcv
