/*
 * Turns bars and their items into Qt widgets that follow the bar model. A toolbar fills itself
 * from its bar's display links, while its watcher listens to the managers behind those links. A
 * LayoutChanged signal queues one rebuild, which fills the toolbar again and renews the set of
 * watched managers. Buttons are bound to the items' own display actions, so a new caption, icon or
 * enabled state reaches them without a rebuild.
 */
#include "platform/widgets/BarControls.h"

#include "platform/widgets/BarManager.h"

#include <QAction>
#include <QToolButton>

namespace bcv {

QToolButton *CreateBarItemButton(TBarItem *AItem, bool ALarge, QWidget *AParent)
{
    auto *button = new QToolButton(AParent);
    button->setDefaultAction(AItem->DisplayAction());
    button->setAutoRaise(true);
    button->setObjectName(AItem->objectName());
    if (ALarge) {
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    if (qobject_cast<TBarSubItem *>(AItem))
        button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

TBarLayoutWatcher::TBarLayoutWatcher(QObject *AView, std::function<void()> ARebuild)
    : FView(AView), FRebuild(std::move(ARebuild))
{ }

TBarLayoutWatcher::~TBarLayoutWatcher()
{
    for (const QMetaObject::Connection &connection : std::as_const(FConnections))
        QObject::disconnect(connection);
}

void TBarLayoutWatcher::Watch(const TBar *ABar)
{
    for (const QMetaObject::Connection &connection : std::as_const(FConnections))
        QObject::disconnect(connection);
    FConnections.clear();
    if (!ABar)
        return;
    QList<TBarManager *> managers {ABar->BarManager()};
    for (TBar *merged : ABar->MergedBars())
        if (!managers.contains(merged->BarManager()))
            managers.append(merged->BarManager());
    for (TBarManager *manager : managers)
        FConnections.append(QObject::connect(manager, &TBarManager::LayoutChanged, FView, [this] { Schedule(); }));
}

void TBarLayoutWatcher::Schedule()
{
    if (FPending)
        return;
    FPending = true;
    // Queued, so several changes made in one event end in a single rebuild, and Qt drops the call
    // if FView is destroyed first.
    QMetaObject::invokeMethod(
        FView,
        [this] {
            // Cleared before the rebuild, so that a layout change raised while rebuilding can
            // schedule another pass.
            FPending = false;
            FRebuild();
        },
        Qt::QueuedConnection);
}

TBarToolBar::TBarToolBar(TBar *ABar, QWidget *AParent)
    : QToolBar(AParent), FBar(ABar), FWatcher(this, [this] { Rebuild(); })
{
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Rebuild();
}

TBarToolBar::~TBarToolBar() = default;

void TBarToolBar::Rebuild()
{
    clear();
    // QToolBar::clear() only removes actions. The separators are owned by the toolbar and would
    // pile up with each rebuild, whereas the display actions belong to their items and must
    // survive.
    qDeleteAll(FSeparators);
    FSeparators.clear();
    FWatcher.Watch(FBar);
    if (!FBar) {
        SetShown(false);
        return;
    }
    setWindowTitle(FBar->Caption());
    for (const TBarItemLink &link : FBar->DisplayLinks()) {
        const bool isSeparator = qobject_cast<TBarSeparator *>(link.Item) != nullptr;
        // No separator goes in front of the first button: a leading separator item followed by A,
        // then B with BeginGroup, shows as A, separator, B.
        if ((link.BeginGroup || isSeparator) && !actions().isEmpty())
            FSeparators.append(addSeparator());
        if (isSeparator)
            continue;
        addAction(link.Item->DisplayAction());
        if (auto *button = qobject_cast<QToolButton *>(widgetForAction(link.Item->DisplayAction())))
            if (qobject_cast<TBarSubItem *>(link.Item))
                button->setPopupMode(QToolButton::InstantPopup);
    }
    // While merged, the bar's links are shown by the target bar's view, so this toolbar stays
    // hidden.
    SetShown(FBar->Visible() && !FBar->MergedInto());
}

void TBarToolBar::SetShown(bool AShown)
{
    // Only undo what the bar hid: showing a toolbar that has no parent yet would open a window.
    if (!AShown) {
        if (!isHidden()) {
            hide();
            FHiddenByBar = true;
        }
    } else if (FHiddenByBar) {
        FHiddenByBar = false;
        show();
    }
}

} // namespace bcv
