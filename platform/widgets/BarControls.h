// The widgets that show bars outside a ribbon: a toolbar that follows its bar, and the tool button
// that shows one bar item in a toolbar or a ribbon group.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QToolBar>
#include <functional>

class QToolButton;

namespace bcv {

class TBar;
class TBarItem;
class TBarManager;

/// A tool button bound to the item's display action, large (32-pixel icon above the caption) or
/// small (16-pixel icon beside it); a sub-item's button opens its menu. Owned by AParent. Main thread.
QToolButton *CreateBarItemButton(TBarItem *AItem, bool ALarge, QWidget *AParent);

/// Rebuilds a view once, after the current event, whenever any of the bar managers it watches
/// changes its layout; the set of watched managers is replaced at each rebuild (a bar merged from a
/// child window brings its own manager). Main thread; owned by the view.
class TBarLayoutWatcher
{
public:
    explicit TBarLayoutWatcher(QObject *AView, std::function<void()> ARebuild);
    ~TBarLayoutWatcher();
    TBarLayoutWatcher(const TBarLayoutWatcher &) = delete;
    TBarLayoutWatcher &operator=(const TBarLayoutWatcher &) = delete;

    /// Watches the managers of the bar and of the bars merged into it.
    void Watch(const TBar *ABar);
    void Schedule();

private:
    QObject *FView;
    std::function<void()> FRebuild;
    QList<QMetaObject::Connection> FConnections;
    bool FPending = false;
};

/// A toolbar widget that shows a bar's display links (its own and those of bars merged into it). It
/// is hidden while the bar is hidden or merged into another bar, and rebuilds after layout changes.
/// Main thread; owned by its Qt parent; the bar is borrowed.
class TBarToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit TBarToolBar(TBar *ABar, QWidget *AParent = nullptr);
    ~TBarToolBar() override;

    TBar *Bar() const { return FBar; }
    /// Rebuilds now (normally it happens after the event that changed the layout).
    void Rebuild();

private:
    void SetShown(bool AShown);

    QPointer<TBar> FBar;
    TBarLayoutWatcher FWatcher;
    QList<QAction *> FSeparators;
    bool FHiddenByBar = false;
};

} // namespace bcv
