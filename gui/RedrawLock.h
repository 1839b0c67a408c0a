// Redraw locking: freezes a window's painting while its layout changes, so that it repaints once
// when the change is done.
//
// Main thread only. A lock keeps a guarded pointer, so a window freed before the lock is released is
// left alone. Nothing here throws except what the caller's own code throws inside.
#pragma once

#include <QWidget>
#include <memory>

class QTabWidget;

namespace bcv {

class TStdWinSynchronizer;

/// Held while the window must not repaint.
class ILockRedraw
{
public:
    virtual ~ILockRedraw() = default;
};

/// Turns the window's painting off until the last reference to the returned lock is released, then on
/// again, and repaints the window and all its children.
std::shared_ptr<ILockRedraw> LockRedraw(QWidget *AHandle);

/// Shows a hidden panel without flicker: the form stops painting, the panel is shown, and a step
/// queued on the synchroniser turns painting on and repaints the form once the layout has settled.
/// Does nothing when the panel is visible.
void ShowPanel(QWidget *AForm, QWidget *APanel, TStdWinSynchronizer *ASynchronizer);

/// Gives every tab of the page control the width (pixels) without flicker; does nothing when the
/// width is unchanged. Painting is turned on again also when setting the width fails.
void SetPageControlTabWidth(QWidget *AForm, QTabWidget *APageControl, int AWidth);

/// The width SetPageControlTabWidth last gave the page control; 0 when none.
int GetPageControlTabWidth(const QTabWidget *APageControl);

} // namespace bcv
