// The progress-bar and thread-pool wait dialogs and the memo box, driven offscreen as a user would:
// jobs run to their end, stop at a failing step, and stop on ESC.
#include "gui/grids/VdcDlgMemoBox.h"
#include "gui/grids/VdcDlgProgressBarWaitDialog.h"
#include "gui/grids/VdcDlgThreadPoolWaitDialog.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdEvent.h"
#include "foundation/threads/StdThreadPool.h"
#include "gui/VdcDlgMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// Runs AAction on the application's modal dialog once one is shown; polls while it lives.
class TWhenModal
{
public:
    // The call under test blocks inside the dialog's own event loop, so the action has to come
    // from a timer that this loop delivers. The watcher must therefore be created before the call
    // and outlive it. Destroying it destroys FTimer and with it the connection that captured this.
    explicit TWhenModal(std::function<void(QWidget *)> AAction) : FAction(std::move(AAction))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible() && !FDone) {
                // Set before the action runs: an action that processes events could let the timer
                // fire again and would otherwise be entered twice.
                FDone = true;
                FAction(modal);
            }
        });
        FTimer.start(5);
    }
    bool Done() const { return FDone; }

private:
    std::function<void(QWidget *)> FAction;
    QTimer FTimer;
    bool FDone = false;
};

/// Answers every message box with its first button and keeps the texts.
struct TErrorBoxes {
    QStringList Texts;
    TdlgMessageBox::THook Previous;
    // The hook captures this, so the object has to stay in place until its destructor puts the
    // previous hook back.
    TErrorBoxes()
    {
        Previous = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            Texts << ADialog.QuestionLabel()->text();
            ADialog.PressButton(1);
        });
    }
    ~TErrorBoxes() { TdlgMessageBox::SetHook(Previous); }
};

} // namespace

// Zero steps count as success: the call returns true, the old error text is cleared and the step
// function is never called.
TEST(ProgressBarWaitDialogTest, ANothingToDoJobShowsNoDialog)
{
    TWhenModal watcher([](QWidget *) {});
    QString error = QStringLiteral("old");
    int calls = 0;
    EXPECT_TRUE(ExecuteProgressBarWaitDialog(nullptr, QString(), 0, true, error, [&](int, bool &) { ++calls; }));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(watcher.Done());
}

// 200 steps of at least 200 microseconds take 40 ms or more, which leaves the 5 ms timer room to
// see the dialog. In the asynchronous run the worker fills steps, and the test reads it only after
// the call has returned.
TEST(ProgressBarWaitDialogTest, EveryStepRunsOnceInOrderOnTheRightThread)
{
    for (const bool async : {true, false}) {
        std::vector<int> steps;
        std::atomic<bool> onMain {true};
        const Qt::HANDLE mainThread = QThread::currentThreadId();
        QString caption;
        // The caption stays empty if no dialog is ever seen, so the comparison at the end also
        // proves that one was shown.
        TWhenModal watcher([&](QWidget *AModal) {
            caption = static_cast<TdlgProgressBarWaitDialog *>(AModal)->MessageLabel()->text();
        });
        EXPECT_TRUE(ExecuteProgressBarWaitDialog(nullptr,
            QStringLiteral("Please wait while PDF pages are being loaded..."), 200, async, [&](int AIndex, bool &) {
                steps.push_back(AIndex);
                // True on the wrong thread in either mode: when async, being on the main thread
                // gives true != false; when synchronous, being elsewhere gives false != true.
                // Despite its name, onMain thus means "every step ran where it should".
                if ((QThread::currentThreadId() == mainThread) != !async)
                    onMain = false;
                QThread::usleep(200);
            }));
        ASSERT_EQ(steps.size(), 200u) << async;
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(steps[size_t(i)], i);
        EXPECT_TRUE(onMain) << "asynchronous steps run on the worker, synchronous ones on the main thread";
        EXPECT_EQ(caption, QStringLiteral("Please wait while PDF pages are being loaded..."));
    }
}

// Covers both ways to stop early. An exception is a failure with a text, which goes to the error
// argument or, in the overload without one, to a message box; setting the flag ends the job
// without any text.
TEST(ProgressBarWaitDialogTest, AFailingStepOrABrokenFlagStopsTheJob)
{
    for (const bool async : {true, false}) {
        int calls = 0;
        const auto failOnThree = [&](int AIndex, bool &) {
            ++calls;
            if (AIndex == 3)
                throw Exception(QStringLiteral("Page 4 is damaged."));
        };
        QString error;
        EXPECT_FALSE(ExecuteProgressBarWaitDialog(nullptr, QString(), 10, async, error, failOnThree));
        EXPECT_EQ(error, QStringLiteral("Page 4 is damaged."));
        // Indexes start at 0, so steps 0, 1, 2 and the throwing 3 make four calls.
        EXPECT_EQ(calls, 4) << async;

        TErrorBoxes boxes;
        calls = 0;
        EXPECT_FALSE(ExecuteProgressBarWaitDialog(nullptr, QString(), 10, async, failOnThree));
        EXPECT_EQ(boxes.Texts, QStringList {QStringLiteral("Page 4 is damaged.")}) << "shown after the dialog closed";

        calls = 0;
        // The flag is set during step 5, which still counts: steps 0 to 5 make six calls. The box
        // count stays at the one left by the failing job above.
        EXPECT_FALSE(ExecuteProgressBarWaitDialog(nullptr, QString(), 10, async, [&](int AIndex, bool &ABroken) {
            ++calls;
            ABroken = AIndex == 5;
        }));
        EXPECT_EQ(calls, 6);
        EXPECT_EQ(boxes.Texts.size(), 1) << "a broken job says nothing";
    }
}

// At 1 ms or more a step, 100000 steps need at least 100 seconds, so the job cannot end by itself
// before the key arrives. The dialog reacts to the release of ESC, not to the press.
TEST(ProgressBarWaitDialogTest, EscapeStopsTheJobWithoutAMessage)
{
    for (const bool async : {true, false}) {
        TErrorBoxes boxes;
        std::atomic<int> calls {0};
        TWhenModal watcher([&](QWidget *AModal) {
            QTest::keyPress(AModal, Qt::Key_Escape);
            EXPECT_TRUE(AModal->isVisible()) << "the press alone does nothing";
            QTest::keyRelease(AModal, Qt::Key_Escape);
        });
        QString error;
        EXPECT_FALSE(ExecuteProgressBarWaitDialog(nullptr, QString(), 100000, async, error, [&](int, bool &) {
            ++calls;
            QThread::msleep(1);
        }));
        // Copied before the wait below: a worker still running would add steps during those 50 ms
        // and make the two numbers differ.
        const int afterClose = calls;
        EXPECT_TRUE(watcher.Done());
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(boxes.Texts.isEmpty());
        EXPECT_LT(afterClose, 100000);
        QTest::qWait(50);
        EXPECT_EQ(calls, afterClose) << "no step runs after the dialog has closed";
    }
}

// Tried with a pool that has no threads and with a counting function that reports 0 remaining of
// 0; both return true at once.
TEST(ThreadPoolWaitDialogTest, NothingToWaitForShowsNoDialog)
{
    TStdThreadPool pool(QStringLiteral("Idle"));
    TWhenModal watcher([](QWidget *) {});
    EXPECT_TRUE(WaitForThreadPoolWithDialog(&pool, QString()));
    EXPECT_TRUE(WaitForThreadPoolWithDialog(
        &pool, QString(), [](int &ARemaining, int &AInitial) { ARemaining = AInitial = 0; }));
    EXPECT_FALSE(watcher.Done());
}

TEST(ThreadPoolWaitDialogTest, WaitsUntilThePoolIsDoneOrTheUserCancels)
{
    TStdThreadPool pool(QStringLiteral("Workers"));
    TStdEvent release(true, false);
    // The three workers stay blocked until release is set, for 30 seconds at most, so the pool is
    // surely busy during the first wait.
    for (int i = 0; i < 3; ++i)
        pool.Fork([&release](TStdPooledThread *AThread) { AThread->WaitForAbortOrEvent(30000, &release); });

    // ESC: false, and the workers keep running.
    TWhenModal cancel([](QWidget *AModal) { QTest::keyRelease(AModal, Qt::Key_Escape); });
    EXPECT_FALSE(WaitForThreadPoolWithDialog(&pool, QStringLiteral("Please wait while the document closes...")));
    EXPECT_EQ(pool.GetChildThreadCount(), 3);

    // The cancel watcher is still alive here, but it has already fired once and so does not press
    // ESC again. Setting the event lets the workers end, which closes the second dialog with true.
    TWhenModal finish([&](QWidget *) { release.SetEvent(); });
    EXPECT_TRUE(WaitForThreadPoolWithDialog(&pool, QString()));
    EXPECT_TRUE(finish.Done());
    // The workers hold a reference to release, which is declared after the pool and so destroyed
    // before it. They must be finished before the scope ends.
    pool.WaitForThreads();
}

// The percentage is the finished share of the highest count seen. With 4 at the start, 2 left
// gives 50; a rise to 8 makes 8 the new base and returns the bar to 0; then 2 left means 6 of 8
// done, 75.
TEST(ThreadPoolWaitDialogTest, AGrowingRemainingCountRaisesTheZeroMark)
{
    TdlgThreadPoolWaitDialog dialog;
    const struct {
        int Remaining;
        int Percent;
        int InitialCount;
    } steps[] = {{4, 0, 4}, {2, 50, 4}, {8, 0, 8}, {2, 75, 8}, {0, 100, 8}};
    dialog.ShowProgress(4);
    for (const auto &step : steps) {
        dialog.ShowProgress(step.Remaining);
        EXPECT_EQ(dialog.ProgressBar()->value(), step.Percent) << step.Remaining;
        EXPECT_EQ(dialog.InitialCount(), step.InitialCount);
    }
}

TEST(MemoBoxTest, OkReturnsTheEditedTextAndCancelAnEmptyOne)
{
    QString text = QStringLiteral("first line");
    // Typing starts after the cursor is moved to the end, so the old text stays in front. A plain
    // Return adds a line, while Ctrl+Return accepts the box.
    TWhenModal edit([](QWidget *AModal) {
        auto *box = static_cast<TdlgMemoBox *>(AModal);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Text"));
        EXPECT_EQ(box->PromptLabel()->text(), QStringLiteral("Please enter text:"));
        box->ValueEdit()->moveCursor(QTextCursor::End);
        QTest::keyClick(box->ValueEdit(), Qt::Key_Return);
        QTest::keyClicks(box->ValueEdit(), QStringLiteral("second line"));
        QTest::keyClick(box->ValueEdit(), Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_TRUE(QueryMemoText(QStringLiteral("Text"), QStringLiteral("Please enter text:"), text));
    EXPECT_EQ(text, QStringLiteral("first line\nsecond line"));

    // The text still holds the two lines from the first box, so finding it empty afterwards shows
    // that cancelling cleared it.
    TWhenModal cancel(
        [](QWidget *AModal) { QTest::keyClick(static_cast<TdlgMemoBox *>(AModal)->ValueEdit(), Qt::Key_Escape); });
    EXPECT_EQ(ShowMemoBox(QStringLiteral("Text"), QStringLiteral("Please enter text:"), text), mrCancel);
    EXPECT_TRUE(text.isEmpty()) << "cancelled: the text passed in is cleared";
}
