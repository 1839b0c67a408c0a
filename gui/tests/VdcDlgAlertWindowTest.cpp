/*
 * Exercises desktop alerts through the one window module that GetAlertWindowModule returns on each
 * call, so the tests share its image list, default image and synchronizer. The first test expects
 * no default image yet and then sets one, so it must run before anything else does. Click actions
 * go through the module's synchronizer and run when its queue is processed.
 */
#include "gui/VdcDlgAlertWindow.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "platform/widgets/AlertWindow.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace bcv;

TEST(AlertWindowTest, TheDefaultImageIsACopyInTheModulesOwnList)
{
    TdmAlertWindow *module = GetAlertWindowModule();
    EXPECT_EQ(GetAlertWindowModule(), module);
    EXPECT_EQ(module->DefaultImageIndex(), -1);

    TImageList source(32, 32);
    QPixmap red(32, 32);
    red.fill(Qt::red);
    // The null pixmap takes index 0, which puts red at index 1; copying the wrong entry would fail
    // the colour check below.
    source.Add(QPixmap());
    source.Add(red);
    SetDefaultAlertImage(source, 5);
    EXPECT_EQ(module->DefaultImageIndex(), -1) << "an index the list lacks changes nothing";
    SetDefaultAlertImage(source, 1);
    ASSERT_TRUE(module->Images().IsValidIndex(module->DefaultImageIndex()));
    // Emptying the source before the pixel is read proves that the module keeps a copy.
    source.Clear();
    EXPECT_EQ(module->Images().GetImage(module->DefaultImageIndex()).toImage().pixelColor(4, 4), QColor(Qt::red));
}

namespace {

/// Counts the calls of a click action.
struct TClickTarget {
    int Count = 0;
    void Clicked() { ++Count; }
};

} // namespace

TEST(AlertWindowTest, ImagesOfAnotherSizeOrIndexShowTheDefaultImage)
{
    TdmAlertWindow *module = GetAlertWindowModule();
    const int defaultIndex = module->DefaultImageIndex();
    TImageList small(16, 16);
    small.Add(QPixmap(16, 16));
    TImageList large(32, 32);
    large.Add(QPixmap(32, 32));
    // Only the last case has both a 32x32 list and an index inside it; each of the others breaks
    // one condition.
    const struct {
        const TImageList *List;
        int Index;
        bool OwnImage;
    } cases[] = {{&small, 0, false}, {&large, 3, false}, {&large, -1, false}, {nullptr, 0, false}, {&large, 0, true}};
    for (const auto &c : cases) {
        // Taken afresh for each alert, because an appended copy lands at the old count: with one
        // image in the list it gets index 1.
        const int count = module->Images().Count();
        TAlertWindow *window = ShowDesktopAlert(QStringLiteral("Copied"), QStringLiteral("3 rows"), c.List, c.Index);
        if (c.OwnImage) {
            EXPECT_EQ(window->ImageIndex(), count) << "a copy appended to the module's list";
        } else {
            EXPECT_EQ(window->ImageIndex(), defaultIndex) << c.Index;
            EXPECT_EQ(module->Images().Count(), count);
        }
        window->close();
    }
}

TEST(AlertWindowTest, ClicksRunTheActionsOnlyOfAlertsThatHaveThem)
{
    TdmAlertWindow *module = GetAlertWindowModule();
    TAlertWindow *plain = ShowDesktopAlert(QStringLiteral("Note"), QStringLiteral("text"), nullptr, -1);
    // Becomes null once the window is destroyed, which the last check relies on.
    QPointer<TAlertWindow> plainGuard(plain);
    plain->Click();
    EXPECT_TRUE(plain->isVisible()) << "an alert without actions stays open";
    EXPECT_EQ(plain->Caption(), QStringLiteral("Note"));
    plain->close();

    TClickTarget target;
    TAlertWindow *closed = ShowDesktopAlertWithClick(QStringLiteral("Open"), QStringLiteral("the document"), nullptr,
        -1, TProcedureOfObject(&target, &TClickTarget::Clicked));
    EXPECT_TRUE(closed->Data() != nullptr);
    closed->CloseButton()->click();
    // Without draining the queue, a zero count would prove nothing, since a queued action would
    // still be waiting.
    module->Synchronizer()->ProcessQueue(false);
    EXPECT_EQ(target.Count, 0) << "closing runs no action";

    TAlertWindow *clicked = ShowDesktopAlertWithClick(QStringLiteral("Open"), QStringLiteral("the document"), nullptr,
        -1, TProcedureOfObject(&target, &TClickTarget::Clicked));
    clicked->Click();
    EXPECT_FALSE(clicked->isVisible()) << "a click with an action closes the alert";
    EXPECT_EQ(target.Count, 0) << "the action runs after the click";
    module->Synchronizer()->ProcessQueue(false);
    EXPECT_EQ(target.Count, 1);
    // Closing only schedules the deletion, and no event loop runs here, so the deferred deletes
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(plainGuard.isNull());
}
