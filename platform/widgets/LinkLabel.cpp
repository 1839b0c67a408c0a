/*
 * Turns mouse events on a plain label into link behaviour: entering and leaving switch the
 * underline, and a left press followed by a release inside the label emits Clicked. Both paths
 * depend on FClickable, which starts as false.
 */
#include "platform/widgets/LinkLabel.h"

#include <QMouseEvent>

namespace bcv {

TLinkLabel::TLinkLabel(const QString &AText, QWidget *AParent) : QLabel(AParent)
{
    // Set before the text, so markup characters in it are shown as typed and not taken for rich
    // text.
    setTextFormat(Qt::PlainText);
    setText(AText);
}

void TLinkLabel::SetClickable(bool AClickable)
{
    FClickable = AClickable;
    if (AClickable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    SetHot(false);
}

void TLinkLabel::mousePressEvent(QMouseEvent *AEvent)
{
    FPressed = FClickable && AEvent->button() == Qt::LeftButton;
    QLabel::mousePressEvent(AEvent);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent *AEvent)
{
    const bool click = FPressed && AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint());
    // The press is used up before Clicked goes out, so each press gives at most one click, and
    // releasing outside the label gives none.
    FPressed = false;
    QLabel::mouseReleaseEvent(AEvent);
    if (click)
        emit Clicked();
}

void TLinkLabel::enterEvent(QEnterEvent *AEvent)
{
    SetHot(FClickable);
    QLabel::enterEvent(AEvent);
}

void TLinkLabel::leaveEvent(QEvent *AEvent)
{
    SetHot(false);
    QLabel::leaveEvent(AEvent);
}

void TLinkLabel::SetHot(bool AHot)
{
    QFont f = font();
    // Leaving an unchanged font alone spares the label a needless font change and layout.
    if (f.underline() == AHot)
        return;
    f.setUnderline(AHot);
    setFont(f);
}

} // namespace bcv
