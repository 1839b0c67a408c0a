// Icons and hints in list views: the hint follows the icon under the mouse, a held button hides it, items
// outside the tips have none, and a list without icons stops showing them.
#include "app/dashboard/ListViewIconHintDisplayer.h"
#include "platform/widgets/ScreenTipRepository.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace bcv;

TEST(ListViewIconHintDisplayerTest, HintsFollowTheIconUnderTheMouse)
{
    TScreenTipRepository tips;
    for (const char *text : {"Sent", "Opened"}) {
        QPixmap glyph(16, 16);
        glyph.fill(Qt::blue);
        tips.Add({{QString::fromLatin1(text), glyph}, {QStringLiteral("  The e-mail was %1.  ").arg(text), {}}});
    }
    QWidget window;
    QTreeWidget list(&window);
    list.setRootIsDecorated(false);
    list.setColumnCount(2);
    list.resize(400, 200);
    const QHash<QString, int> icons = {{"Ann", 0}, {"Bob", 1}, {"Carl", 5}};
    TListViewIconHintDisplayer *owner = nullptr;
    TListViewIconHintDisplayer hints(&window, &tips, [&](QTreeWidget *, QTreeWidgetItem *AItem) {
        owner->SetItemImageIndex(AItem, icons.value(AItem->text(0), -1));
    });
    owner = &hints;
    EXPECT_EQ(hints.ImageList().Count(), 3); // two tips and the blank image
    for (const char *name : {"Ann", "Bob", "Carl"})
        list.addTopLevelItem(new QTreeWidgetItem(QStringList {QString::fromLatin1(name), QStringLiteral("x")}));
    hints.AddListView(&list);
    hints.SetUseListIcons(&list, true);
    hints.RefreshListIcons(&list);
    window.show();
    auto icon = [&](int ARow) {
        const QRect rect = list.visualItemRect(list.topLevelItem(ARow));
        return QPoint(rect.left() + 8, rect.center().y());
    };
    auto text = [&](int ARow) {
        const QRect rect = list.visualItemRect(list.topLevelItem(ARow));
        return QPoint(rect.left() + 150, rect.center().y());
    };

    hints.ListViewMouseEnter(&list);
    hints.ListViewMouseMove(&list, Qt::NoButton, icon(0));
    EXPECT_TRUE(hints.HintDisplayed());
    EXPECT_EQ(hints.HintedListItem(), list.topLevelItem(0));
    EXPECT_EQ(hints.HintText(list.topLevelItem(0)), QStringLiteral("  The e-mail was Sent.  "));
    hints.ListViewMouseMove(&list, Qt::NoButton, icon(1));
    EXPECT_EQ(hints.HintedListItem(), list.topLevelItem(1));
    hints.ListViewMouseMove(&list, Qt::LeftButton, icon(1));
    EXPECT_FALSE(hints.HintDisplayed());
    hints.ListViewMouseMove(&list, Qt::NoButton, icon(1));
    EXPECT_TRUE(hints.HintDisplayed());
    hints.ListViewMouseMove(&list, Qt::NoButton, text(1));
    EXPECT_FALSE(hints.HintDisplayed());
    // An image index outside the tips gives no hint.
    hints.ListViewMouseMove(&list, Qt::NoButton, icon(2));
    EXPECT_FALSE(hints.HintDisplayed());
    hints.ListViewMouseMove(&list, Qt::NoButton, icon(0));
    hints.ListViewMouseLeave(&list);
    EXPECT_FALSE(hints.HintDisplayed());

    // No item with an icon: the list stops using icons.
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        list.topLevelItem(i)->setText(0, QStringLiteral("Dan"));
    hints.RefreshListIcons(&list);
    EXPECT_FALSE(hints.UsesListIcons(&list));
    EXPECT_TRUE(list.topLevelItem(0)->icon(0).isNull());
}
