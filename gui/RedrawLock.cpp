/*
 * Turns a window's painting off around a change and on again through EnableRedraw. A TLockRedraw
 * does so for its own lifetime, ShowPanel until a queued step runs, and SetPageControlTabWidth
 * within one call. The switch is not counted: when two locks on one window overlap, the first
 * release turns painting on.
 */
#include "gui/RedrawLock.h"

#include "foundation/threads/StdWinSynchronizer.h"

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

namespace bcv {

namespace {

const char *const TabWidthProperty = "bcvTabWidth";

void RepaintWithChildren(QWidget *AWindow)
{
    AWindow->update();
    for (QWidget *child : AWindow->findChildren<QWidget *>())
        child->update();
}

void EnableRedraw(QWidget *AWindow)
{
    // Must come first, because update() has no effect while updates are disabled.
    AWindow->setUpdatesEnabled(true);
    RepaintWithChildren(AWindow);
}

class TLockRedraw final : public ILockRedraw
{
public:
    explicit TLockRedraw(QWidget *AHandle) : FHandle(AHandle)
    {
        if (FHandle)
            FHandle->setUpdatesEnabled(false);
    }
    ~TLockRedraw() override
    {
        if (FHandle)
            EnableRedraw(FHandle);
    }

private:
    QPointer<QWidget> FHandle;
};

} // namespace

std::shared_ptr<ILockRedraw> LockRedraw(QWidget *AHandle)
{
    return std::make_shared<TLockRedraw>(AHandle);
}

void ShowPanel(QWidget *AForm, QWidget *APanel, TStdWinSynchronizer *ASynchronizer)
{
    // isHidden() tests the panel's own state, so a panel that is invisible only because its parent
    // is hidden returns here.
    if (!APanel->isHidden())
        return;
    AForm->setUpdatesEnabled(false);
    APanel->show();
    ASynchronizer->Sync([form = QPointer<QWidget>(AForm)] {
        if (form)
            EnableRedraw(form);
    });
}

void SetPageControlTabWidth(QWidget *AForm, QTabWidget *APageControl, int AWidth)
{
    if (GetPageControlTabWidth(APageControl) == AWidth)
        return;
    AForm->setUpdatesEnabled(false);
    try {
        // A width of 0 or less clears the style sheet, which gives the tabs their natural width
        // again.
        APageControl->tabBar()->setStyleSheet(
            AWidth > 0 ? QStringLiteral("QTabBar::tab { width: %1px; }").arg(AWidth) : QString());
        APageControl->setProperty(TabWidthProperty, AWidth);
    } catch (...) {
        EnableRedraw(AForm);
        throw;
    }
    EnableRedraw(AForm);
}

int GetPageControlTabWidth(const QTabWidget *APageControl)
{
    return APageControl->property(TabWidthProperty).toInt();
}

} // namespace bcv
