/*
 * Exercises the painting lock, the panel and tab-width helpers, and the question about a modified
 * file. Each test builds its own widgets, calls a helper and reads the outcome back from Qt or
 * from the dialog. The tests share no state except the message box hook, which the last one puts
 * back, so they can run in any order.
 */
#include "gui/RedrawLock.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/TempFileQuestion.h"
#include "gui/VdcDlgMessageBox.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

TEST(RedrawLockTest, WindowRepaintsOnlyAfterTheLastReferenceIsReleased)
{
    QWidget window;
    auto lock = LockRedraw(&window);
    auto second = lock;
    EXPECT_FALSE(window.updatesEnabled());
    lock.reset();
    EXPECT_FALSE(window.updatesEnabled());
    second.reset();
    EXPECT_TRUE(window.updatesEnabled());

    // A window freed while locked is left alone when the lock goes.
    auto *gone = new QWidget;
    // The lock now outlives its window. Nothing is left to query afterwards, so the check is that
    // the release does not touch the freed widget.
    auto orphan = LockRedraw(gone);
    delete gone;
    orphan.reset();
}

TEST(RedrawLockTest, ShowPanelRepaintsTheFormOnceTheQueuedStepRuns)
{
    TStdWinSynchronizer synchronizer(QStringLiteral("RedrawLockTest"));
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *panel = new QLabel(QStringLiteral("panel"));
    layout->addWidget(panel);
    panel->hide();
    form.show();

    ShowPanel(&form, panel, &synchronizer);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(form.updatesEnabled()) << "painting waits for the queued step";
    // The unlock sits in the synchronizer's queue, so painting comes back only when this thread
    // processes it.
    synchronizer.ProcessQueue(false);
    EXPECT_TRUE(form.updatesEnabled());

    form.setUpdatesEnabled(true);
    ShowPanel(&form, panel, &synchronizer); // visible already: nothing happens
    EXPECT_TRUE(form.updatesEnabled());
}

TEST(RedrawLockTest, PageControlTabWidth)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *pages = new QTabWidget;
    layout->addWidget(pages);
    pages->addTab(new QWidget, QStringLiteral("A"));
    pages->addTab(new QWidget, QStringLiteral("Second page"));
    form.show();

    SetPageControlTabWidth(&form, pages, 140);
    EXPECT_TRUE(form.updatesEnabled());
    EXPECT_EQ(GetPageControlTabWidth(pages), 140);
    EXPECT_EQ(pages->tabBar()->tabRect(0).width(), 140);
    EXPECT_EQ(pages->tabBar()->tabRect(1).width(), 140);
}

TEST(RedrawLockTest, UploadQuestionShowsTheLinesWithYesNoAndCancel)
{
    QString caption, question;
    auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        caption = ADialog.windowTitle();
        question = ADialog.QuestionLabel()->text();
        // Answers the box from inside the hook, so the call below returns without a user; button 3
        // comes back as mrCancel.
        ADialog.PressButton(3);
    });
    // Carriage returns in the argument separate the lines; the label shows them as line feeds.
    EXPECT_EQ(AskUploadOfModifiedFile(QStringLiteral("changed:\r/tmp/a.pdf\rupdate?")), mrCancel);
    TdlgMessageBox::SetHook(previous);
    EXPECT_EQ(caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(question, QStringLiteral("changed:\n/tmp/a.pdf\nupdate?"));
}

} // namespace
