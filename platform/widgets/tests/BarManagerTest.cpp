/*
 * Exercises the bars, menus and buttons of a bar manager without a user: items are linked, then
 * changed, freed, clicked or merged, and the resulting links, captions and signals are compared.
 * Clicks are made with Click() or by triggering the item's display action, a QAction. An item can
 * be linked just within its own manager, while a merge joins bars of two managers. Where a tool
 * bar has to react, the test runs the pending events before it looks.
 */
#include "platform/widgets/BarManager.h"
#include "foundation/core/Exception.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarControls.h"
#include "platform/widgets/Button.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Puts | before the caption of a link that begins a group, so that one list comparison covers
// order and grouping together.
QStringList Captions(const QVector<TBarItemLink> &ALinks)
{
    QStringList captions;
    for (const TBarItemLink &link : ALinks)
        captions.append((link.BeginGroup ? QStringLiteral("|") : QString()) + link.Item->Caption());
    return captions;
}

TBarButton *NewButton(TBarManager &AManager, const QString &ACaption, const QString &AName = QString())
{
    auto *button = new TBarButton(&AManager);
    button->SetCaption(ACaption);
    button->setObjectName(AName);
    return button;
}

} // namespace

TEST(BarManagerTest, FreedItemsLeaveEveryBarAndMenu)
{
    TBarManager manager;
    TBar *bar = manager.AddBar(QStringLiteral("Clients"));
    auto *menu = new TBarSubItem(&manager);
    TBarButton *edit = NewButton(manager, QStringLiteral("Edit"));
    TBarButton *remove = NewButton(manager, QStringLiteral("Delete"));
    bar->ItemLinks().Add(edit);
    bar->ItemLinks().Add(menu);
    menu->ItemLinks().Add(remove);
    menu->ItemLinks().Add(edit);

    // Edit is linked in both the bar and the menu, and deleting it must take both links away. That
    // leaves the menu in the bar, Delete in the menu, and these two as the manager's items.
    delete edit;
    EXPECT_EQ(bar->ItemLinks().Count(), 1);
    EXPECT_EQ(menu->ItemLinks().Count(), 1);
    EXPECT_EQ(manager.Items().size(), 2);

    TBarManager other;
    auto *foreign = NewButton(other, QStringLiteral("Foreign"));
    try {
        bar->ItemLinks().Add(foreign);
        // Reached when Add does not throw. FAIL returns from the test, so a missing exception
        // cannot pass unnoticed.
        FAIL() << "an item of another bar manager was linked";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The bar item \"Foreign\" belongs to another bar manager."));
    }
}

TEST(BarManagerTest, CheckButtonsOfAGroupReleaseEachOther)
{
    TBarManager manager;
    TBarButton *active = NewButton(manager, QStringLiteral("Active"));
    TBarButton *inactive = NewButton(manager, QStringLiteral("Inactive"));
    TBarButton *bold = NewButton(manager, QStringLiteral("Bold"));
    for (TBarButton *button : {active, inactive, bold})
        button->SetButtonStyle(bsChecked);
    // The shared index makes these two release each other. Bold gets no index and stays outside
    // the group.
    active->SetGroupIndex(3);
    inactive->SetGroupIndex(3);
    QStringList clicks;
    // The handler receives the clicked item as a QObject, hence the cast back to TBarItem before
    // its caption can be read.
    inactive->SetOnClick(TNotifyEventHandler::Create(
        &manager, [&clicks](QObject *ASender) { clicks.append(static_cast<TBarItem *>(ASender)->Caption()); }));

    active->SetDown(true);
    // Inactive is pressed through its QAction and Active has to come up in return. The checks
    // cover the items and their display actions, since the two could get out of step.
    inactive->DisplayAction()->trigger();
    EXPECT_FALSE(active->Down());
    EXPECT_TRUE(inactive->Down());
    EXPECT_TRUE(inactive->DisplayAction()->isChecked());
    EXPECT_FALSE(active->DisplayAction()->isChecked());
    EXPECT_EQ(clicks, QStringList {QStringLiteral("Inactive")});

    // A pressed group button stays down when clicked again; a button without group toggles.
    inactive->DisplayAction()->trigger();
    EXPECT_TRUE(inactive->Down());
    bold->Click();
    EXPECT_TRUE(bold->Down());
    bold->Click();
    EXPECT_FALSE(bold->Down());
}

TEST(BarManagerTest, ControlsFollowTheirActionAndExecuteIt)
{
    TBarManager manager;
    TAction action;
    action.SetCaption(QStringLiteral("Delete Client"));
    int executed = 0;
    action.SetOnExecute([&executed] { ++executed; });
    TBarButton *button = NewButton(manager, QStringLiteral("own"));
    int ownClicks = 0;
    button->SetOnClick(TNotifyEventHandler::Create(&manager, [&ownClicks](QObject *) { ++ownClicks; }));
    QWidget parent;
    auto *push = new TButton(QStringLiteral("push"), &parent);

    // The button already has a caption and a click handler of its own. Linking the action replaces
    // the caption at once and, as the counts further down show, takes over the click.
    button->SetAction(&action);
    push->SetAction(&action);
    EXPECT_EQ(button->Caption(), QStringLiteral("Delete Client"));
    EXPECT_EQ(push->text(), QStringLiteral("Delete Client"));

    // A caption the control set itself stays until the action's caption changes.
    button->SetCaption(QStringLiteral("Delete client"));
    // A change of the enabled state must not push the action's caption again, or the button's own
    // spelling would be lost here.
    action.setEnabled(false);
    EXPECT_EQ(button->Caption(), QStringLiteral("Delete client"));
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(push->isEnabled());
    action.SetCaption(QStringLiteral("Delete 3 Clients"));
    EXPECT_EQ(button->Caption(), QStringLiteral("Delete 3 Clients"));

    button->DisplayAction()->trigger();
    push->click();
    EXPECT_EQ(executed, 0) << "a disabled action does not run";
    action.setEnabled(true);
    button->Click();
    push->click();
    // One run comes from the bar button and one from the push button. The bar button's own handler
    // stays at 0, because the linked action is executed in its place.
    EXPECT_EQ(executed, 2);
    EXPECT_EQ(ownClicks, 0);

    action.setVisible(false);
    // The bar item takes over invisibility as ivNever, the widget by hiding itself. The widget is
    // asked with isHidden because isVisible would be false anyway inside a parent that was not
    // shown.
    EXPECT_EQ(button->Visible(), ivNever);
    EXPECT_TRUE(push->isHidden());
}

TEST(BarManagerTest, ExecuteHandlerBelongsToItsLastOwner)
{
    TAction action;
    int first = 0;
    int second = 0;
    // The second argument is a token for whoever sets the handler; the counter's address serves
    // because it differs between the two. The next call replaces both the handler and the owner.
    action.SetOnExecute([&first] { ++first; }, &first);
    action.SetOnExecute([&second] { ++second; }, &second);
    action.ClearOnExecute(&first); // not the owner any more: nothing changes
    action.Execute();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    action.ClearOnExecute(&second);
    // Without a handler the action can still be executed; nothing happens and the count stays at
    // 1.
    action.Execute();
    EXPECT_EQ(second, 1);
}

TEST(BarManagerTest, UpdateLockSendsOneLayoutChange)
{
    TBarManager manager;
    TBar *bar = manager.AddBar(QStringLiteral("Bar"));
    QSignalSpy spy(&manager, &TBarManager::LayoutChanged);
    // Locks nest: with two BeginUpdate calls, the first EndUpdate leaves the manager locked, and
    // the second sends a single LayoutChanged for both added links.
    manager.BeginUpdate();
    manager.BeginUpdate();
    bar->ItemLinks().Add(NewButton(manager, QStringLiteral("A")));
    bar->ItemLinks().Add(NewButton(manager, QStringLiteral("B")));
    manager.EndUpdate();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(manager.IsUpdateLocked());
    manager.EndUpdate();
    EXPECT_EQ(spy.count(), 1);
    // Were the lock to go negative here, a following BeginUpdate would just bring it back to zero
    // and lock nothing.
    manager.EndUpdate(); // unpaired: ignored
    EXPECT_EQ(spy.count(), 1);
}

TEST(BarManagerTest, MergedBarShowsInTheTargetUntilUnmerged)
{
    TBarManager ribbonManager;
    TBar *target = ribbonManager.AddBar(QStringLiteral("Documents"));
    TBarManager childManager;
    TBar *childBar = childManager.AddBar(QStringLiteral("Documents"));
    childBar->ItemLinks().Add(NewButton(childManager, QStringLiteral("Open")));
    childBar->ItemLinks().Add(NewButton(childManager, QStringLiteral("Scan")));
    auto *hidden = NewButton(childManager, QStringLiteral("Hidden"));
    hidden->SetVisible(ivNever);
    childBar->ItemLinks().Add(hidden);
    target->ItemLinks().Add(NewButton(ribbonManager, QStringLiteral("Upload")));

    QWidget window;
    auto *childToolBar = new TBarToolBar(childBar, &window);
    // In Qt a widget is visible only when its ancestors are shown too, so the window must be shown
    // before the tool bar can be checked.
    window.show();
    EXPECT_TRUE(childToolBar->isVisible());

    QSignalSpy targetSpy(&ribbonManager, &TBarManager::LayoutChanged);
    target->Merge(childBar);
    EXPECT_GE(targetSpy.count(), 1);
    // The child's links follow the target's own. Open begins a group although it was added without
    // one, which marks the seam, and the ivNever button is left out.
    EXPECT_EQ(Captions(target->DisplayLinks()),
        (QStringList {QStringLiteral("Upload"), QStringLiteral("|Open"), QStringLiteral("Scan")}));
    EXPECT_EQ(childBar->MergedInto(), target);
    // The tool bar may react to the merge through posted events, so these are run before its
    // visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(childToolBar->isVisible());

    // A change in the child bar reaches the target's views through the child's manager.
    childBar->ItemLinks().Add(NewButton(childManager, QStringLiteral("Export")));
    // Upload, Open and Scan are joined by Export. The link was added to the child alone, and the
    // merge is not repeated.
    EXPECT_EQ(target->DisplayLinks().size(), 4);

    try {
        target->Merge(target);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("A bar cannot be merged into itself."));
    }
    TBar *other = ribbonManager.AddBar(QStringLiteral("Other"));
    // The child is still merged into Documents, and a bar can be in one target at a time, so this
    // needs an Unmerge first.
    EXPECT_THROW(other->Merge(childBar), Exception);

    target->Unmerge(childBar);
    EXPECT_EQ(Captions(target->DisplayLinks()), QStringList {QStringLiteral("Upload")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(childToolBar->isVisible());

    // Freeing the target gives the merged bar back.
    target->Merge(childBar);
    ribbonManager.DeleteBar(target);
    EXPECT_EQ(childBar->MergedInto(), nullptr);
}

TEST(BarManagerTest, ResetRestoresTheDefaultLinksBetweenTheHandlers)
{
    TBarManager manager;
    TBar *bar = manager.AddBar(QStringLiteral("Filters"));
    auto *filters = new TBarSubItem(&manager);
    filters->SetCaption(QStringLiteral("Filters"));
    bar->ItemLinks().Add(filters);
    bar->ItemLinks().Add(NewButton(manager, QStringLiteral("Print")));
    // Records the links as they stand, two in the bar and none in the menu. The changes below
    // touch both places, so the reset has to restore the menu along with the bar.
    manager.StoreDefaultLayout();

    TBarButton *runtime = NewButton(manager, QStringLiteral("Status"));
    filters->ItemLinks().Add(runtime);
    bar->ItemLinks().Delete(1);

    QStringList log;
    // The handlers log the counts they see. The first runs while Print is still unlinked and finds
    // 1; the second runs after the restore and finds 2 in the bar and none in the menu.
    manager.SetOnBarBeforeReset([&](TBarManager *, TBar *ABar) {
        log.append(QStringLiteral("before %1 links").arg(ABar->ItemLinks().Count()));
    });
    manager.SetOnBarAfterReset([&](TBarManager *, TBar *ABar) {
        log.append(
            QStringLiteral("after %1 links, menu %2").arg(ABar->ItemLinks().Count()).arg(filters->ItemLinks().Count()));
    });
    manager.ResetBar(bar);
    EXPECT_EQ(log, (QStringList {QStringLiteral("before 1 links"), QStringLiteral("after 2 links, menu 0")}));
    EXPECT_EQ(manager.Items().size(), 3) << "a reset unlinks run-time items but does not free them";
}

TEST(BarManagerTest, MenuIsFilledAfterThePopupHandler)
{
    TBarManager manager;
    auto *menu = new TBarSubItem(&manager);
    TBarButton *first = NewButton(manager, QStringLiteral("First"));
    menu->ItemLinks().Add(first);
    auto *separator = new TBarSeparator(&manager);
    separator->SetShowCaption(false);
    // The handler extends the menu while it is being opened. Popup has to call it before building
    // the QMenu from the links, or the items linked here would be missing.
    menu->SetOnPopup(TNotifyEventHandler::Create(&manager, [&](QObject *) {
        menu->ItemLinks().Add(separator);
        menu->ItemLinks().Add(NewButton(manager, QStringLiteral("Added on popup")));
        TBarButton *hidden = NewButton(manager, QStringLiteral("Hidden"));
        hidden->SetVisible(ivNever);
        menu->ItemLinks().Add(hidden);
    }));
    menu->Popup();
    QStringList texts;
    // A separator has no text worth comparing, so it is written as a dash. The hidden button gets
    // no entry, which makes three actions out of four links.
    for (QAction *action : menu->Menu()->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList {QStringLiteral("First"), QStringLiteral("-"), QStringLiteral("Added on popup")}));
}

TEST(BarManagerTest, AnItemMayFreeItselfFromItsOwnClick)
{
    TBarManager manager;
    auto *menu = new TBarSubItem(&manager);
    TBarButton *button = NewButton(manager, QStringLiteral("Rebuild"));
    menu->ItemLinks().Add(button);
    menu->Popup();
    // The button is deleted inside its own click, so once the handler returns, the code that
    // called it must not touch the item again.
    button->SetOnClick(TNotifyEventHandler::Create(&manager, [button](QObject *) { delete button; }));
    // A QPointer turns null when its object is destroyed, so the action can still be looked at
    // after its item has gone.
    QPointer<QAction> display = button->DisplayAction();
    display->trigger();
    EXPECT_EQ(menu->ItemLinks().Count(), 0);
    // Deletions requested with deleteLater wait in the event queue. This call carries them out for
    // whatever receiver they were posted to, before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(display.isNull());
}

TEST(BarManagerTest, ClickErrorsGoToTheCommandErrorHandler)
{
    QStringList messages;
    // The handler is set by a free function and not on a manager, and it refers to a local list.
    // The previous one is therefore kept and put back before that list goes out of scope.
    TCommandErrorHandler previous
        = SetCommandErrorHandler([&messages](const QString &AMessage) { messages.append(AMessage); });
    TBarManager manager;
    TBarButton *button = NewButton(manager, QStringLiteral("Fail"));
    button->SetOnClick(
        TNotifyEventHandler::Create(&manager, [](QObject *) { throw Exception(QStringLiteral("Cannot do it.")); }));
    TBarButton *quiet = NewButton(manager, QStringLiteral("Abort"));
    quiet->SetOnClick(TNotifyEventHandler::Create(&manager, [](QObject *) { throw EAbort(); }));
    // Both exceptions have to be caught on the way: one that came out of trigger would end the
    // test here. A plain Exception is reported with its message, while EAbort ends the click
    // silently, so the list holds one entry.
    button->DisplayAction()->trigger();
    quiet->DisplayAction()->trigger();
    SetCommandErrorHandler(previous);
    EXPECT_EQ(messages, QStringList {QStringLiteral("Cannot do it.")});
}
