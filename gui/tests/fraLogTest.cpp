/*
 * Checks the log frame that runs an action over a number of items on its thread pool and writes
 * the start, the items, their messages and the summary as coloured lines. A test starts a run with
 * IterateThreaded, waits until the pool is empty and then reads the lines back from the editor's
 * document. The callbacks write into local variables of the test, so waiting is needed both before
 * these are read and before they go out of scope.
 */
#include "gui/fraLog.h"

#include "gui/InfoPanel.h"
#include "testsupport/PrintQt.h"

#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

struct TLine {
    QString Text;
    QColor Color;
};

// Takes one entry per text block, with the colour of its first piece of text; a line in several
// colours would show only the first. An empty document still has one block, so it gives one empty
// line and not none.
QVector<TLine> Lines(const TfraLog &AFrame)
{
    QVector<TLine> lines;
    for (QTextBlock b = AFrame.LogEditor()->document()->begin(); b.isValid(); b = b.next()) {
        const QTextCharFormat f = b.begin().fragment().charFormat();
        lines.append({b.text(), f.foreground().color()});
    }
    return lines;
}

QStringList Texts(const TfraLog &AFrame)
{
    QStringList texts;
    for (const TLine &line : Lines(AFrame))
        texts.append(line.Text);
    return texts;
}

const QColor Red(0xFF, 0, 0);
const QColor Green(0, 0x80, 0);
const QColor Black(Qt::black);

class TfraLogTest : public ::testing::Test
{
protected:
    TfraLogTest()
    {
        // The panel is placed on the window and not on the frame, which keeps using it to show the
        // state of a run.
        frame.CreateInfoPanel(&window);
        // The log texts are built from these words: "Started to delete 2 clients...", "Deleted 2
        // clients."
        clients = TVdcActionDescription::Create("Delete", "deleted", "client", "clients");
    }

    // The finish step is forced, so once the pool is empty the run is over.
    void WaitForRun() { frame.ThreadPool().WaitForThreadsAndQueue(); }

    // Declared before the frame, which takes it as parent: the frame is then destroyed first and
    // is not deleted a second time by the window.
    QWidget window;
    TfraLog frame {&window};
    TVdcActionDescription clients;
};

} // namespace

TEST_F(TfraLogTest, ARunLogsEachItemItsMessageAndTheSummaryAndEndsWithClose)
{
    QVector<int> processed;
    int stopCalls = 0;
    bool closed = false;
    frame.IterateThreaded(
        clients, 2,
        [&](TStdPooledThread *, int AIndex, QString &AMsg) {
            // Runs for the pool, so the list is read only after WaitForRun.
            processed.append(AIndex);
            // Only item 1 has a message. An empty one adds no line, which is why "Client Smith
            // 0..." is followed directly by the next item.
            AMsg = AIndex == 1 ? QStringLiteral("removed from 3 projects") : QString();
        },
        [](int AIndex) { return QStringLiteral("client Smith %1").arg(AIndex); }, [] { return QString("Checking"); },
        [] { return QString("Done checking"); }, [&](bool AAborted) { stopCalls += AAborted ? 100 : 1; },
        [&] { closed = true; });
    // Checked before waiting: the progress bar, the Abort button and the hourglass belong to the
    // running state and are replaced at the end.
    EXPECT_TRUE(frame.IsProgressShown());
    EXPECT_EQ(frame.Button()->text(), "Abort");
    EXPECT_EQ(frame.InfoPanel()->GetGlyphType(), TInfoPanel::gtHourglass);
    WaitForRun();

    EXPECT_EQ(processed, QVector<int>({0, 1}));
    // The callbacks return bare texts and the frame finishes them: "client Smith 0" gets a capital
    // and three dots, and messages get a full stop.
    EXPECT_EQ(Texts(frame),
        QStringList({"Started to delete 2 clients...", "Checking.", "Client Smith 0...", "Client Smith 1...",
            "removed from 3 projects.", "Done checking.", "Deleted 2 clients."}));
    EXPECT_EQ(Lines(frame).first().Color, Green);
    EXPECT_EQ(Lines(frame).at(2).Color, Black);
    EXPECT_EQ(Lines(frame).last().Color, Green);
    EXPECT_EQ(frame.ProgressBar()->value(), 2);
    EXPECT_EQ(frame.ProgressBar()->format(), "2/2");
    // An aborted stop would add 100, so 1 means exactly one call, and that without an abort.
    EXPECT_EQ(stopCalls, 1);
    EXPECT_FALSE(frame.IsAborted());
    EXPECT_TRUE(frame.CanCloseForm());
    EXPECT_EQ(frame.InfoPanel()->GetGlyphType(), TInfoPanel::gtDone);
    EXPECT_FALSE(frame.IsProgressShown());
    EXPECT_TRUE(frame.IsButtonShown());
    EXPECT_EQ(frame.Button()->text(), "Close");
    EXPECT_EQ(frame.ButtonImageIndex(), TfraLog::CloseImageIndex);
    // The close handler waits for this click; the end of the run does not call it.
    frame.Button()->click();
    EXPECT_TRUE(closed);
}

TEST_F(TfraLogTest, ZeroItemsLogStartAndSummaryWithoutCallingTheIterator)
{
    bool called = false;
    frame.IterateThreaded(clients, 0, [&](TStdPooledThread *, int, QString &) { called = true; });
    WaitForRun();
    EXPECT_FALSE(called);
    EXPECT_EQ(Texts(frame), QStringList({"Started to delete 0 clients...", "Deleted 0 clients."}));
    EXPECT_EQ(frame.InfoPanel()->GetGlyphType(), TInfoPanel::gtDone);
    EXPECT_FALSE(frame.IsButtonShown()); // no close handler given
}

TEST_F(TfraLogTest, AFailingItemIsLoggedInRedNotCountedAndTheRunGoesOn)
{
    // Item 1 sets its message before it throws, and that message is dropped in favour of the error
    // text. No naming callback is given, so items are numbered from 1: index 1 appears as "Client
    // #2 of 3...".
    frame.IterateThreaded(clients, 3, [&](TStdPooledThread *, int AIndex, QString &AMsg) {
        AMsg = QStringLiteral("message of %1").arg(AIndex);
        if (AIndex == 1)
            throw Exception(QStringLiteral("The client is locked."));
    });
    WaitForRun();
    const QVector<TLine> lines = Lines(frame);
    EXPECT_EQ(Texts(frame),
        QStringList({"Started to delete 3 clients...", "Client #1 of 3...", "message of 0.", "Client #2 of 3...",
            "The client is locked.", "Client #3 of 3...", "message of 2.", "Deleted 2 of 3 clients."}));
    EXPECT_EQ(lines.at(4).Color, Red);
    EXPECT_FALSE(frame.IsAborted());
}

TEST_F(TfraLogTest, AbortEndsTheRunWithTheSummaryOnlyWhenItemsWereProcessed)
{
    // The item during which the abort comes is still finished and counted: aborting at index 1
    // means that items 0 and 1 are done, hence "2 of 5".
    const struct {
        int AbortAt; // the item during which the user aborts
        QStringList Tail;
    } cases[] = {
        {1, {"Deleted 2 of 5 clients.", "The operation was aborted by user."}},
        {3, {"Deleted 4 of 5 clients.", "The operation was aborted by user."}},
    };
    for (const auto &tc : cases) {
        // The frame is used for both rows, so the lines of the first run are removed.
        frame.LogClear();
        bool stoppedAborted = false;
        frame.IterateThreaded(
            clients, 5,
            [&](TStdPooledThread *, int AIndex, QString &) {
                if (AIndex == tc.AbortAt)
                    frame.ThreadPool().AbortThreads(false, false); // as a click between items does
            },
            {}, {}, {}, [&](bool AAborted) { stoppedAborted = AAborted; });
        WaitForRun();
        const QStringList texts = Texts(frame);
        // Only the last two lines are compared, because the number of item lines before them
        // differs between the rows.
        EXPECT_EQ(texts.mid(texts.size() - 2), tc.Tail) << tc.AbortAt;
        EXPECT_EQ(Lines(frame).last().Color, Red);
        EXPECT_TRUE(frame.IsAborted());
        EXPECT_TRUE(stoppedAborted);
        EXPECT_EQ(frame.InfoPanel()->GetGlyphType(), TInfoPanel::gtError);
    }
}

TEST_F(TfraLogTest, AbortBeforeAnyItemLogsOnlyTheAbortLine)
{
    // The abort comes from the naming callback, which runs before its item is processed. The item
    // is then neither named nor processed: if it were, the exception would add an error line. With
    // nothing processed there is no summary either.
    frame.IterateThreaded(
        clients, 3, [&](TStdPooledThread *, int, QString &) { throw Exception("never processed"); },
        [&](int) {
            frame.ThreadPool().AbortThreads(false, false);
            return QString("first");
        });
    WaitForRun();
    EXPECT_EQ(Texts(frame), QStringList({"Started to delete 3 clients...", "The operation was aborted by user."}));
    EXPECT_TRUE(frame.IsAborted());
}

TEST_F(TfraLogTest, IdsAboveTwoToTheThirtyOneReachTheCallbacksUnchanged)
{
    // Cut to 32 bits, the first ID would arrive as 705032705. The small second one shows that the
    // order is kept as well.
    const QVector<qint64> ids = {5000000001LL, 3};
    QVector<qint64> seen;
    QVector<qint64> named;
    TVdcActionDescription custom;
    // An action set up this way gets general texts in the log, "Item" and "Processed", and not the
    // words given here.
    custom.Init("Send reminders", "send", "sent", "reminder", "reminders");
    frame.IterateThreaded(
        custom, ids, [&](TStdPooledThread *, qint64 AID, QString &) { seen.append(AID); },
        [&](qint64 AID) {
            named.append(AID);
            // An empty name falls back to the numbered form, "Item #1 of 2...".
            return QString();
        });
    WaitForRun();
    EXPECT_EQ(seen, ids);
    EXPECT_EQ(named, ids);
    EXPECT_TRUE(Texts(frame).contains("Item #1 of 2..."));
    EXPECT_EQ(Texts(frame).last(), "Processed 2 items.");
}

TEST_F(TfraLogTest, LogTypesChooseTheirColoursAndTheLoggerWritesIntoTheFrame)
{
    frame.Log(TfraLog::ltError, "e");
    frame.Log(TfraLog::ltSuccess, "s");
    // Logger returns a function that writes into this same frame, so its line follows the two
    // logged directly.
    frame.Logger()(TfraLog::ltStatus, "t");
    const QVector<TLine> lines = Lines(frame);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).Color, Red);
    EXPECT_EQ(lines.at(1).Color, Green);
    EXPECT_EQ(lines.at(2).Color, Black);
    // Font and size are read from the text itself and not from the editor, so they must be set on
    // each logged piece.
    const QTextCharFormat f = frame.LogEditor()->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList {"Tahoma"});
    EXPECT_EQ(f.fontPointSize(), 8.0);
}
