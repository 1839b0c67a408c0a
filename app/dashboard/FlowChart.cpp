/*
 * Draws captioned boxes and lines on a graphics scene and reports mouse moves and clicks on the
 * boxes through two callbacks. Each box is a frame rectangle with its text and picture as child
 * items, so highlighting and colouring only change the pens, brushes and font of those items. The
 * chart deletes the shape objects, while the graphics items belong to the scene. A click goes
 * through ShapeAt to Select, where the selection callback may refuse it.
 */
#include "app/dashboard/FlowChart.h"

#include <QBrush>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QPen>

namespace bcv {

namespace {

constexpr qreal kPictureSize = 32;
constexpr qreal kPadding = 6;

} // namespace

TFlowChartShape::TFlowChartShape(TFlowChart *AFlowChart, const QString &ACaption, const QRectF &ARect)
    : FFlowChart(AFlowChart), FCaption(ACaption)
{
    QGraphicsScene *scene = AFlowChart->scene();
    // The frame item stays at position (0, 0) and carries the place in its rectangle, so the
    // children below can be placed in scene coordinates and Rect() can be compared with scene
    // points.
    FFrame = scene->addRect(ARect, Qt::NoPen, Qt::NoBrush);
    FText = new QGraphicsSimpleTextItem(ACaption, FFrame);
    // A caption wider than the box beside its picture breaks at the space nearest its middle.
    const qreal room = ARect.width() - kPictureSize - 3 * kPadding;
    // Room is the width less the picture and three paddings: a box 150 wide leaves 150 - 32 - 18 =
    // 100 for the text.
    if (FText->boundingRect().width() > room) {
        int best = -1;
        // "Open recent file" has 16 characters and spaces at 4 and 11; these lie 4 and 3 from the
        // middle at 8, so it breaks after "recent". On a tie the earlier space stays.
        for (int i = ACaption.indexOf(QLatin1Char(' ')); i >= 0; i = ACaption.indexOf(QLatin1Char(' '), i + 1))
            if (best < 0 || qAbs(i - ACaption.size() / 2) < qAbs(best - ACaption.size() / 2))
                best = i;
        // Without a space, or with the best one at the very start, the caption stays on one line.
        if (best > 0)
            FText->setText(ACaption.left(best) + QLatin1Char('\n') + ACaption.mid(best + 1));
    }
    const QRectF text = FText->boundingRect();
    FText->setPos(ARect.left() + kPictureSize + 2 * kPadding, ARect.center().y() - text.height() / 2);
}

QRectF TFlowChartShape::Rect() const
{
    return FFrame->rect();
}

QColor TFlowChartShape::TextColor() const
{
    return FText->brush().color();
}

void TFlowChartShape::SetTextColor(const QColor &AColor)
{
    FText->setBrush(AColor);
}

bool TFlowChartShape::Underlined() const
{
    return FText->font().underline();
}

void TFlowChartShape::SetHighlight(bool AOn, const QColor &ABorder, const QColor &ABackground)
{
    FHighlighted = AOn;
    // font() gives a copy, so the changed font has to be set again to take effect.
    QFont font = FText->font();
    font.setUnderline(AOn);
    FText->setFont(font);
    if (AOn) {
        FFrame->setPen(QPen(ABorder, 1));
        FFrame->setBrush(ABackground);
    } else {
        FFrame->setPen(Qt::NoPen);
        FFrame->setBrush(Qt::NoBrush);
    }
}

void TFlowChartShape::SetPicture(const QPixmap &APicture)
{
    FPicture = APicture;
    // The item is made once and reused, so a later picture replaces the first instead of lying on
    // top of it.
    if (!FPictureItem) {
        FPictureItem = new QGraphicsPixmapItem(FFrame);
        const QRectF rect = FFrame->rect();
        FPictureItem->setPos(rect.left() + kPadding, rect.center().y() - kPictureSize / 2);
    }
    // Drawn at the picture's own pixel ratio, so that it stays sharp and its size when the screen scales.
    const qreal ratio = APicture.devicePixelRatio();
    // At a ratio of 2 the picture is scaled to fit 64 by 64 device pixels and still covers 32 by
    // 32 units of the scene. FPicture keeps the unscaled one.
    QPixmap picture = APicture.scaled(QSize(qRound(kPictureSize * ratio), qRound(kPictureSize * ratio)),
        Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    FPictureItem->setPixmap(picture);
}

QColor TFlowChartConnection::Color() const
{
    return Line->pen().color();
}

void TFlowChartConnection::SetColor(const QColor &AColor)
{
    QPen pen = Line->pen();
    pen.setColor(AColor);
    Line->setPen(pen);
}

int TFlowChartConnection::PenWidth() const
{
    return Line->pen().width();
}

void TFlowChartConnection::SetPenWidth(int AWidth)
{
    QPen pen = Line->pen();
    pen.setWidth(AWidth);
    Line->setPen(pen);
}

TFlowChart::TFlowChart(QWidget *AParent) : QGraphicsView(AParent)
{
    setScene(new QGraphicsScene(this));
    // Without tracking, moves would arrive only while a button is held down.
    setMouseTracking(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::Antialiasing);
}

TFlowChart::~TFlowChart()
{
    // Frees only the shape objects; their graphics items go with the scene, which is a child of
    // this view.
    qDeleteAll(FShapes);
}

TFlowChartShape *TFlowChart::AddShape(const QString &ACaption, const QRectF &ARect, const QPixmap &APicture)
{
    auto *shape = new TFlowChartShape(this, ACaption, ARect);
    if (!APicture.isNull())
        shape->SetPicture(APicture);
    FShapes.append(shape);
    return shape;
}

void TFlowChart::AddGroupCaption(const QString &ACaption, const QPointF &APos)
{
    QGraphicsSimpleTextItem *text = scene()->addSimpleText(ACaption);
    QFont font = text->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    text->setFont(font);
    text->setBrush(palette().color(QPalette::Text));
    text->setPos(APos);
}

void TFlowChart::AddConnection(const QPointF &AFrom, const QPointF &ATo, const QColor &AColor)
{
    QGraphicsLineItem *line = scene()->addLine(QLineF(AFrom, ATo), QPen(AColor, 1));
    // Boxes have the default depth of 0, so lines lie beneath them whatever the order of adding.
    line->setZValue(-1);
    FConnections.append({line});
}

void TFlowChart::DeleteConnection(int AIndex)
{
    // Deleting the item also takes it out of the scene. The connections after it move down by one
    // index.
    delete FConnections.takeAt(AIndex).Line;
}

TFlowChartShape *TFlowChart::ShapeAt(const QPoint &APos) const
{
    const QPointF point = mapToScene(APos);
    // Where boxes overlap, the one added first is found.
    for (TFlowChartShape *shape : FShapes)
        if (shape->Rect().contains(point))
            return shape;
    return nullptr;
}

QColor TFlowChart::ChartColor() const
{
    return backgroundBrush().color();
}

void TFlowChart::SetChartColor(const QColor &AColor)
{
    setBackgroundBrush(AColor);
}

void TFlowChart::Select(TFlowChartShape *AShape)
{
    // Set before the callback runs, so the callback already sees the box through Selected(). A
    // refusal clears the selection and does not bring back the earlier one; without a callback the
    // box stays selected.
    FSelected = AShape;
    if (FOnSelection && !FOnSelection(this, AShape))
        FSelected = nullptr;
}

void TFlowChart::mouseMoveEvent(QMouseEvent *AEvent)
{
    QGraphicsView::mouseMoveEvent(AEvent);
    if (FOnMouseMove)
        FOnMouseMove(this, AEvent->position().toPoint());
}

void TFlowChart::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::LeftButton) {
        // A left click on a box ends here; other presses go on to the view's own handling.
        if (TFlowChartShape *shape = ShapeAt(AEvent->position().toPoint())) {
            Select(shape);
            return;
        }
    }
    QGraphicsView::mousePressEvent(AEvent);
}

} // namespace bcv
