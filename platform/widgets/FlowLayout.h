// A layout that places items side by side and wraps them onto the next line, as running text does;
// an item marked as a full row takes a line of its own at the whole width.
#pragma once

#include <QLayout>
#include <QList>

namespace bcv {

/// Items flow left to right, top-aligned, and wrap at the layout's width. Main thread. The layout
/// owns its layout items (not the widgets, which belong to their parent widget).
class TFlowLayout : public QLayout
{
public:
    explicit TFlowLayout(QWidget *AParent = nullptr, int AHorizontalSpacing = 0, int AVerticalSpacing = 0);
    ~TFlowLayout() override;

    /// Adds a widget that takes a whole line (a word-wrapping label); its height follows its width.
    void AddFullRowWidget(QWidget *AWidget);
    bool IsFullRow(const QLayoutItem *AItem) const;

    void addItem(QLayoutItem *AItem) override;
    int count() const override { return int(FItems.size()); }
    QLayoutItem *itemAt(int AIndex) const override;
    QLayoutItem *takeAt(int AIndex) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &ARect) override;

private:
    int DoLayout(const QRect &ARect, bool ATestOnly) const;

    QList<QLayoutItem *> FItems;
    QList<QLayoutItem *> FFullRow;
    int FHorizontalSpacing;
    int FVerticalSpacing;
};

} // namespace bcv
