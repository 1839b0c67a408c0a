/*
 * Builds ribbons over bar managers and checks the tool buttons a group makes from the links of its
 * bar. The tests change bars, items and merges, let the event loop run, and then read the buttons
 * back, because a group catches up with its bar while events are processed. Reading the group
 * straight after a change, without that step, could show the old buttons.
 */
#include "platform/widgets/Ribbon.h"
#include "foundation/core/Exception.h"
#include "platform/widgets/BarManager.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// The search covers children at any depth. The tests index the list, so they rely on its order
// being that of the bar's links.
QList<QToolButton *> Buttons(const TRibbonGroup *AGroup)
{
    return AGroup->findChildren<QToolButton *>();
}

QStringList Texts(const TRibbonGroup *AGroup)
{
    QStringList texts;
    for (QToolButton *button : Buttons(AGroup))
        texts.append(button->text());
    return texts;
}

// T needs a constructor taking a manager pointer and a SetCaption method. The tests never delete
// the returned item themselves.
template<class T> T *Item(TBarManager &AManager, const QString &ACaption)
{
    auto *item = new T(&AManager);
    item->SetCaption(ACaption);
    return item;
}

} // namespace

TEST(RibbonTest, GroupsShowLargeButtonsInColumnsAndSmallOnesStacked)
{
    TBarManager manager;
    TRibbon ribbon(&manager);
    TRibbonTab *home = ribbon.AddTab(QStringLiteral("Home"));
    TRibbonTab *view = ribbon.AddTab(QStringLiteral("View"));
    EXPECT_EQ(ribbon.TabCount(), 2);

    TBar *clients = manager.AddBar(QStringLiteral("Clients"));
    clients->ItemLinks().Add(Item<TBarLargeButton>(manager, QStringLiteral("New")));
    for (const char *caption : {"Edit", "Delete", "Print", "Export"})
        clients->ItemLinks().Add(Item<TBarButton>(manager, QString::fromLatin1(caption)));
    auto *status = Item<TBarSubItem>(manager, QStringLiteral("Status"));
    clients->ItemLinks().Add(status, true);
    TRibbonGroup *group = home->AddGroup(clients);
    view->AddGroup(manager.AddBar(QStringLiteral("Layout")));

    ribbon.resize(800, 140);
    ribbon.show();
    // The positions compared below are set by the layout, which works through events, so they mean
    // nothing until the loop has run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(group->Caption(), QStringLiteral("Clients"));
    const QList<QToolButton *> buttons = Buttons(group);
    // One large button, four small ones and the sub item make six: index 0 is New, 1 to 4 are
    // Edit, Delete, Print and Export, and 5 is Status.
    ASSERT_EQ(buttons.size(), 6);
    EXPECT_EQ(buttons[0]->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(buttons[1]->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(buttons[5]->popupMode(), QToolButton::InstantPopup);
    // Edit, Delete and Print share a column; Export starts the next one.
    EXPECT_EQ(buttons[1]->x(), buttons[3]->x());
    EXPECT_LT(buttons[1]->y(), buttons[2]->y());
    EXPECT_GT(buttons[4]->x(), buttons[1]->x());

    // Changes reach the group after the event that made them.
    status->SetVisible(ivNever);
    // Link 1 is Edit. With Status hidden as well, four of the six captions are left.
    clients->ItemLinks().Delete(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(group),
        (QStringList {
            QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Print"), QStringLiteral("Export")}));
    clients->SetVisible(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(group->isVisible());
}

TEST(RibbonTest, MergedChildBarAppearsInItsGroupAndLeavesAgain)
{
    TBarManager ribbonManager;
    TRibbon ribbon(&ribbonManager);
    TRibbonTab *home = ribbon.AddTab(QStringLiteral("Home"));
    home->AddGroup(ribbonManager.AddBar(QStringLiteral("System")));
    TBar *documents = ribbonManager.AddBar(QStringLiteral("Documents"));
    // The tab holds one group at this point, so index 1 puts the new group at the end.
    TRibbonGroup *group = home->InsertGroup(1, documents);
    EXPECT_EQ(home->IndexOfGroup(group), 1);

    TBarManager childManager;
    TBar *childBar = childManager.AddBar(QStringLiteral("Documents"));
    childBar->ItemLinks().Add(Item<TBarLargeButton>(childManager, QStringLiteral("Scan")));
    // The ribbon's own bar has no links, so every text read from the group while merged comes from
    // the child bar.
    documents->Merge(childBar);
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(group), QStringList {QStringLiteral("Scan")});

    // Adding a link after the merge shows that the group follows the child bar and does not just
    // copy it once.
    childBar->ItemLinks().Add(Item<TBarButton>(childManager, QStringLiteral("Upload")));
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(group), (QStringList {QStringLiteral("Scan"), QStringLiteral("Upload")}));

    documents->Unmerge(childBar);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Texts(group).isEmpty());

    home->RemoveGroup(group);
    EXPECT_EQ(home->GroupCount(), 1);
    // With one group left, 1 is the highest index an insert accepts, so 2 has to raise.
    try {
        home->InsertGroup(2, documents);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Group index 2 is invalid."));
    }
}
