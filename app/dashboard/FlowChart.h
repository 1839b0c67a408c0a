// A small diagram of boxes and connection lines drawn on a QGraphicsScene: the shortcut diagrams of the
// dashboard. Boxes carry a caption, an optional picture and a text colour; a box may be highlighted.
#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QPixmap>
#include <functional>

class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QGraphicsPixmapItem;
class QGraphicsLineItem;

namespace bcv {

class TFlowChart;

/// One box of a diagram. Owned by its diagram's scene.
class TFlowChartShape
{
public:
    const QString &Caption() const { return FCaption; }
    QRectF Rect() const;
    QColor TextColor() const;
    void SetTextColor(const QColor &AColor);
    bool Underlined() const;
    /// On: a rounded border and a background of the colours; off: no border, no background.
    void SetHighlight(bool AOn, const QColor &ABorder = {}, const QColor &ABackground = {});
    bool Highlighted() const { return FHighlighted; }
    /// The picture shown; null for none.
    const QPixmap &Picture() const { return FPicture; }
    void SetPicture(const QPixmap &APicture);
    TFlowChart *FlowChart() const { return FFlowChart; }

private:
    friend class TFlowChart;
    TFlowChartShape(TFlowChart *AFlowChart, const QString &ACaption, const QRectF &ARect);

    TFlowChart *FFlowChart;
    QString FCaption;
    QGraphicsRectItem *FFrame;
    QGraphicsSimpleTextItem *FText;
    QGraphicsPixmapItem *FPictureItem = nullptr;
    QPixmap FPicture;
    bool FHighlighted = false;
};

/// A connection line between two points.
struct TFlowChartConnection {
    QGraphicsLineItem *Line;
    QColor Color() const;
    void SetColor(const QColor &AColor);
    int PenWidth() const;
    void SetPenWidth(int AWidth);
};

/// The view and scene of one diagram. Main thread.
class TFlowChart : public QGraphicsView
{
    Q_OBJECT

public:
    using TMouseMoveHandler = std::function<void(TFlowChart *AChart, const QPoint &APos)>;
    /// Asks whether the shape may be selected; the diagram never keeps a selection it refused.
    using TSelectionHandler = std::function<bool(TFlowChart *AChart, TFlowChartShape *AShape)>;

    explicit TFlowChart(QWidget *AParent = nullptr);
    ~TFlowChart() override;

    /// A box of the caption at the rectangle, with an optional picture left of the text.
    TFlowChartShape *AddShape(const QString &ACaption, const QRectF &ARect, const QPixmap &APicture = {});
    /// A group caption (not a shortcut): plain bold text.
    void AddGroupCaption(const QString &ACaption, const QPointF &APos);
    void AddConnection(const QPointF &AFrom, const QPointF &ATo, const QColor &AColor);
    void DeleteConnection(int AIndex);

    int ShapeCount() const { return int(FShapes.size()); }
    TFlowChartShape *Shape(int AIndex) const { return FShapes.at(AIndex); }
    int ConnectionCount() const { return int(FConnections.size()); }
    TFlowChartConnection &Connection(int AIndex) { return FConnections[AIndex]; }
    /// The box at a point of the view, or none.
    TFlowChartShape *ShapeAt(const QPoint &APos) const;
    QColor ChartColor() const;
    void SetChartColor(const QColor &AColor);

    void SetOnMouseMove(TMouseMoveHandler AHandler) { FOnMouseMove = std::move(AHandler); }
    void SetOnSelection(TSelectionHandler AHandler) { FOnSelection = std::move(AHandler); }
    /// The box selected, or none (a refused selection leaves none).
    TFlowChartShape *Selected() const { return FSelected; }
    /// Selects the box as a click does.
    void Select(TFlowChartShape *AShape);

protected:
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    QList<TFlowChartShape *> FShapes;
    QList<TFlowChartConnection> FConnections;
    TMouseMoveHandler FOnMouseMove;
    TSelectionHandler FOnSelection;
    TFlowChartShape *FSelected = nullptr;
};

} // namespace bcv
