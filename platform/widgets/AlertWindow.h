// Desktop alerts: small frameless windows that slide in at the bottom right of the screen, stay for a
// display time unless pinned, and close by themselves; with pin and close buttons and click and close
// events for their owner.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QToolButton;

namespace bcv {

class TAlertWindowManager;
class TImageList;

/// One alert. Owned by Qt (it deletes itself when closed); main thread.
class TAlertWindow : public QWidget
{
    Q_OBJECT

public:
    const QString &Caption() const { return FCaption; }
    const QString &Text() const { return FText; }
    int ImageIndex() const { return FImageIndex; }
    bool IsPinned() const { return FPinned; }
    void SetPinned(bool APinned);
    /// What the owner attached (owned by the window, freed with it).
    const std::shared_ptr<void> &Data() const { return FData; }
    void SetData(std::shared_ptr<void> AData) { FData = std::move(AData); }
    /// Hands the attachment over and leaves none.
    std::shared_ptr<void> TakeData() { return std::move(FData); }
    /// Runs the manager's click event as a click on the window's body does.
    void Click();
    QToolButton *CloseButton() const { return FCloseButton; }
    QToolButton *PinButton() const { return FPinButton; }

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

private:
    friend class TAlertWindowManager;
    TAlertWindow(TAlertWindowManager *AManager, const QString &ACaption, const QString &AText, int AImageIndex);

    QPointer<TAlertWindowManager> FManager;
    QString FCaption;
    QString FText;
    int FImageIndex;
    bool FPinned = false;
    std::shared_ptr<void> FData;
    QTimer *FHideTimer;
    QToolButton *FPinButton;
    QToolButton *FCloseButton;
};

/// Shows alerts and reports clicks and closes. Main thread; owned by its Qt parent; the image list is
/// borrowed. Handlers' exceptions pass to the caller of the event.
class TAlertWindowManager : public QObject
{
    Q_OBJECT

public:
    using TAlertEvent = std::function<void(TAlertWindow *AWindow)>;

    explicit TAlertWindowManager(QObject *AParent = nullptr);

    /// A new alert, shown at once (sliding in over the slide time); owned by Qt, it closes itself
    /// after the display time unless pinned or hovered.
    TAlertWindow *Show(const QString &ACaption, const QString &AText, int AImageIndex);

    int DisplayTime() const { return FDisplayTime; }
    void SetDisplayTime(int AMsec) { FDisplayTime = AMsec; }
    int SlideTime() const { return FSlideTime; }
    void SetImages(const TImageList *AImages) { FImages = AImages; }
    const TImageList *Images() const { return FImages; }
    QFont &CaptionFont() { return FCaptionFont; }
    QFont &TextFont() { return FTextFont; }
    QFont &NavigationPanelFont() { return FNavigationPanelFont; }
    void SetLookAndFeel(const QPalette &APalette) { FPalette = APalette; }
    void SetOnClick(TAlertEvent AHandler) { FOnClick = std::move(AHandler); }
    void SetOnClose(TAlertEvent AHandler) { FOnClose = std::move(AHandler); }
    /// The alerts open now, oldest first.
    QList<TAlertWindow *> Windows() const;

private:
    friend class TAlertWindow;

    int FDisplayTime = 5000;
    int FSlideTime = 500;
    int FMinWidth = 350;
    int FWidth = 450;
    const TImageList *FImages = nullptr;
    QFont FCaptionFont;
    QFont FTextFont;
    QFont FNavigationPanelFont;
    QPalette FPalette;
    TAlertEvent FOnClick;
    TAlertEvent FOnClose;
    QList<QPointer<TAlertWindow>> FWindows;
};

} // namespace bcv
