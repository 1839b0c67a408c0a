// A label that can be clicked like a link: hand cursor, underlined while the mouse is over it.
#pragma once

#include <QLabel>

namespace bcv {

/// Plain label until it is made clickable. Emits `Clicked` when the left button is released over
/// it after being pressed there. Main thread; owned by its parent widget.
class TLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLinkLabel(const QString &AText, QWidget *AParent = nullptr);

    /// Clickable labels show the hand cursor and underline on hover (hot tracking).
    void SetClickable(bool AClickable);
    bool IsClickable() const { return FClickable; }

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

private:
    void SetHot(bool AHot);

    bool FClickable = false;
    bool FPressed = false;
};

} // namespace bcv
