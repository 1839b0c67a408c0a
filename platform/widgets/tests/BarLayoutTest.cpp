/*
 * Checks that a bar arrangement saved from one window can be laid over a later state of the same
 * design, and that bytes which cannot be read leave a window as it was. A layout travels as a
 * QByteArray from Save on one manager to Load on another with items of its own, so nothing can be
 * matched by pointer. The comparisons go through Names, which turns links into short strings that
 * also show visibility and grouping.
 */
#include "platform/widgets/BarLayout.h"
#include "foundation/files/StreamIo.h"
#include "platform/widgets/BarManager.h"
#include "testsupport/PrintQt.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// A window's design: a bar with three named buttons and a named menu of two.
struct TDesign {
    TBarManager Manager;
    TBar *Bar;
    TBarSubItem *Menu;

    // Puts New, Edit, Delete and the menu at positions 0 to 3 of the bar; the tests address the
    // links by these positions.
    TDesign()
    {
        Bar = Manager.AddBar(QStringLiteral("Clients"), QStringLiteral("barClients"));
        for (const char *name : {"barbNew", "barbEdit", "barbDelete"})
            Bar->ItemLinks().Add(Button(QString::fromLatin1(name)));
        Menu = new TBarSubItem(&Manager);
        Menu->setObjectName(QStringLiteral("barsiExport"));
        Menu->ItemLinks().Add(Button(QStringLiteral("barbXlsx")));
        Menu->ItemLinks().Add(Button(QStringLiteral("barbPdf")));
        Bar->ItemLinks().Add(Menu);
    }
    TBarButton *Button(const QString &AName)
    {
        auto *button = new TBarButton(&Manager);
        button->setObjectName(AName);
        button->SetCaption(AName);
        return button;
    }
    // Writes ~ for a hidden link, then | for the start of a group, then the object name, or the
    // caption where the name is empty. A hidden link that also starts a group would read
    // ~|barbNew.
    static QStringList Names(const TBarItemLinks &ALinks)
    {
        QStringList names;
        for (const TBarItemLink &link : ALinks.Links())
            names.append((link.Visible ? QString() : QStringLiteral("~"))
                + (link.BeginGroup ? QStringLiteral("|") : QString())
                + (link.Item->objectName().isEmpty() ? link.Item->Caption() : link.Item->objectName()));
        return names;
    }
};

} // namespace

TEST(BarLayoutTest, CustomisationsSurviveAndNothingOfferedIsLost)
{
    TDesign customised;
    TBarItemLinks &links = customised.Bar->ItemLinks();
    // The order is now Delete, New, Edit, menu. The next two calls use these new positions: 2
    // hides Edit and 3 starts a group at the menu. Made before Assign, hiding 2 would have hit
    // Delete.
    links.Assign({links.Link(2), links.Link(0), links.Link(1), links.Link(3)});
    links.SetLinkVisible(2, false);
    links.SetBeginGroup(3, true);
    customised.Menu->ItemLinks().Assign({customised.Menu->ItemLinks().Link(1), customised.Menu->ItemLinks().Link(0)});
    customised.Bar->SetVisible(false);
    const QByteArray layout = TBarLayout::Save(customised.Manager);

    // The next start: the same design plus a command added since and a run-time entry.
    TDesign restarted;
    // Print goes in between New and Edit, yet is expected behind the four saved links: the layout
    // has no place for it, so it is kept and moved to the end.
    restarted.Bar->ItemLinks().Insert(1, restarted.Button(QStringLiteral("barbPrint")));
    auto *runtime = new TBarButton(&restarted.Manager);
    runtime->SetCaption(QStringLiteral("runtime"));
    restarted.Bar->ItemLinks().Add(runtime);
    ASSERT_TRUE(TBarLayout::Load(restarted.Manager, layout));

    EXPECT_EQ(TDesign::Names(restarted.Bar->ItemLinks()),
        (QStringList {QStringLiteral("barbDelete"), QStringLiteral("barbNew"), QStringLiteral("~barbEdit"),
            QStringLiteral("|barsiExport"), QStringLiteral("barbPrint"), QStringLiteral("runtime")}));
    EXPECT_EQ(TDesign::Names(restarted.Menu->ItemLinks()),
        (QStringList {QStringLiteral("barbPdf"), QStringLiteral("barbXlsx")}));
    EXPECT_FALSE(restarted.Bar->Visible());

    // The design as it was before the load is what a reset brings back.
    restarted.Manager.ResetBar(restarted.Bar);
    // Six links are the four designed ones plus Print and the run-time entry, both linked before
    // the load. The menu goes back to its old order too, although the reset names just the bar.
    EXPECT_EQ(restarted.Bar->ItemLinks().Count(), 6);
    EXPECT_EQ(TDesign::Names(restarted.Menu->ItemLinks()),
        (QStringList {QStringLiteral("barbXlsx"), QStringLiteral("barbPdf")}));
}

TEST(BarLayoutTest, UnreadableLayoutsChangeNothing)
{
    TDesign source;
    const QByteArray good = TBarLayout::Save(source.Manager);
    QByteArray otherVersion = good;
    // One byte differs from the good layout, so a refusal comes from that value and not from
    // damage elsewhere. Writing through the index detaches the QByteArray, and good keeps its
    // bytes.
    otherVersion[4] = 2;
    QByteArray trailing = good + QByteArray("x");
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"foreign", QByteArray("not a layout at all")},
        {"other version", otherVersion},
        {"truncated", good.left(good.size() - 3)},
        {"trailing bytes", trailing},
    };
    for (const auto &c : cases) {
        TDesign target;
        // One of the four links is removed first. Had a failed Load applied the saved links after
        // all, the count would be back at 4, which the check for 3 would catch.
        target.Bar->ItemLinks().Delete(0);
        EXPECT_FALSE(TBarLayout::Load(target.Manager, c.Bytes)) << c.Name;
        EXPECT_EQ(target.Bar->ItemLinks().Count(), 3) << c.Name;
        EXPECT_FALSE(target.Manager.HasDefaultLayout()) << c.Name;
    }
}
