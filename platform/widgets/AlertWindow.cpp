/*
 * Builds, places and times the alert windows. The manager's Show creates a window from the
 * manager's current settings, stacks it above the open ones, slides it in and starts its hide
 * timer. Pinning and hovering stop that timer; when it runs out, or the close button is clicked,
 * the window closes and tells the manager's close handler. A window can outlive its manager, so it
 * holds the manager through a QPointer and tests it before calling a handler.
 */
#include "platform/widgets/AlertWindow.h"

#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace bcv {

TAlertWindow::TAlertWindow(
    TAlertWindowManager *AManager, const QString &ACaption, const QString &AText, int AImageIndex)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FManager(AManager),
      FCaption(ACaption),
      FText(AText),
      FImageIndex(AImageIndex)
{
    // The window has no parent, so closing it is what frees it. The QPointer entries in the
    // manager's list then become null by themselves.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(AManager->FPalette);
    setAutoFillBackground(true);
    auto *layout = new QGridLayout(this);
    auto *image = new QLabel(this);
    if (AManager->FImages && AManager->FImages->IsValidIndex(AImageIndex))
        image->setPixmap(AManager->FImages->GetImage(AImageIndex));
    image->setFixedSize(32, 32);
    auto *caption = new QLabel(ACaption, this);
    caption->setFont(AManager->FCaptionFont);
    // Without this the label would guess the format, and text that looks like markup would be
    // rendered instead of shown as written.
    caption->setTextFormat(Qt::PlainText);
    auto *text = new QLabel(AText, this);
    text->setFont(AManager->FTextFont);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    FPinButton = new QToolButton(this);
    FPinButton->setCheckable(true);
    FPinButton->setIcon(QIcon::fromTheme(QStringLiteral("window-pin")));
    FPinButton->setToolTip(QStringLiteral("Pin"));
    FCloseButton = new QToolButton(this);
    FCloseButton->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    FCloseButton->setToolTip(QStringLiteral("Close"));
    layout->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(caption, 0, 1);
    layout->addWidget(FPinButton, 0, 2);
    layout->addWidget(FCloseButton, 0, 3);
    layout->addWidget(text, 1, 1, 1, 3);
    layout->setColumnStretch(1, 1);
    setMinimumWidth(AManager->FMinWidth);
    setFixedWidth(AManager->FWidth);
    connect(FPinButton, &QToolButton::toggled, this, [this](bool APinned) { SetPinned(APinned); });
    connect(FCloseButton, &QToolButton::clicked, this, [this] { close(); });
    FHideTimer = new QTimer(this);
    FHideTimer->setSingleShot(true);
    FHideTimer->setInterval(AManager->FDisplayTime);
    connect(FHideTimer, &QTimer::timeout, this, [this] { close(); });
}

void TAlertWindow::SetPinned(bool APinned)
{
    FPinned = APinned;
    // setChecked emits toggled, which calls this method again with the same value; the comparison
    // ends the recursion there.
    if (FPinButton->isChecked() != APinned)
        FPinButton->setChecked(APinned);
    if (FPinned)
        FHideTimer->stop();
    else
        FHideTimer->start();
}

void TAlertWindow::Click()
{
    if (FManager && FManager->FOnClick)
        FManager->FOnClick(this);
}

void TAlertWindow::mouseReleaseEvent(QMouseEvent *AEvent)
{
    // A press that is dragged off the window and released outside does not count as a click.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        Click();
}

void TAlertWindow::closeEvent(QCloseEvent *AEvent)
{
    // Runs while the window is still visible and holds its data, so the handler can call TakeData
    // and still finds the window in Windows.
    if (FManager && FManager->FOnClose)
        FManager->FOnClose(this);
    QWidget::closeEvent(AEvent);
}

void TAlertWindow::enterEvent(QEnterEvent *AEvent)
{
    // The user is reading it.
    FHideTimer->stop();
    QWidget::enterEvent(AEvent);
}

void TAlertWindow::leaveEvent(QEvent *AEvent)
{
    // Starting again gives the full display time, not the rest of it.
    if (!FPinned)
        FHideTimer->start();
    QWidget::leaveEvent(AEvent);
}

TAlertWindowManager::TAlertWindowManager(QObject *AParent) : QObject(AParent)
{
    FCaptionFont.setBold(true);
}

TAlertWindow *TAlertWindowManager::Show(const QString &ACaption, const QString &AText, int AImageIndex)
{
    auto *window = new TAlertWindow(this, ACaption, AText, AImageIndex);
    // The height must be known before the target position is computed from it.
    window->adjustSize();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Stack above the alerts already open.
    int bottom = area.bottom();
    // Alerts already deleted have left null entries, which the loop below would dereference.
    FWindows.removeAll(nullptr);
    // With a bottom edge of 1079 and alerts 100 high, the first gets y = 979; the second starts
    // from 978 and gets y = 878.
    for (const QPointer<TAlertWindow> &open : FWindows)
        bottom = qMin(bottom, open->y() - 1);
    const QPoint target(area.right() - window->width(), bottom - window->height());
    // The window starts at its final height on the screen and slides sideways only, so the y read
    // for stacking is right even during the slide.
    window->move(area.right(), target.y());
    window->show();
    auto *slide = new QPropertyAnimation(window, "pos", window);
    slide->setDuration(FSlideTime);
    slide->setStartValue(QPoint(area.right(), target.y()));
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    // The time counts from the start of the slide: with the defaults, 5000 ms includes 500 ms of
    // sliding.
    window->FHideTimer->start();
    FWindows.append(window);
    return window;
}

QList<TAlertWindow *> TAlertWindowManager::Windows() const
{
    QList<TAlertWindow *> result;
    // A closed window is hidden at once but deleted later, so its pointer can still be set; the
    // visibility test leaves it out.
    for (const QPointer<TAlertWindow> &window : FWindows)
        if (window && window->isVisible())
            result.append(window);
    return result;
}

} // namespace bcv
