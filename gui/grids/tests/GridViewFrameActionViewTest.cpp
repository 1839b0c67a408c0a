// Grid commands offscreen: the pipeline's order, its questions and messages, struck-out rows, the
// enabled state, misconfiguration and the long-operation threshold.
#include "gui/grids/GridViewFrameActionView.h"

#include "gui/grids/frmLongOperation.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "platform/widgets/Action.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Answers message dialogs with the queued buttons (then with none) and records "caption: text".
class TDialogs
{
public:
    // The queue is used from the front, one button number per dialog, counted from 1. A dialog
    // that comes up after the queue has run out is still recorded in Shown, but no button is
    // pressed on it.
    explicit TDialogs(QList<int> AButtons = {}) : FButtons(std::move(AButtons))
    {
        // SetHook hands back the hook that was in place, which the destructor needs. The lambda
        // keeps a pointer to this object, which is why copying is ruled out below.
        FPrevious = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            Shown.append(ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text());
            if (!FButtons.isEmpty())
                ADialog.PressButton(FButtons.takeFirst());
        });
    }
    // Puts the earlier hook back. Without this, the next dialog in the process would call into an
    // object that is gone.
    ~TDialogs() { TdlgMessageBox::SetHook(FPrevious); }
    TDialogs(const TDialogs &) = delete;
    TDialogs &operator=(const TDialogs &) = delete;
    QStringList Shown;

private:
    QList<int> FButtons;
    TdlgMessageBox::THook FPrevious;
};

/// A checked grid of clients 1 to 3 (all checked) with one command and a log of its callbacks.
struct TCommand {
    // The order of these members matters: the manager is built from the grid's window and frame,
    // and the view from the manager. They are destroyed in the reverse order.
    TGridFixture Grid {true};
    TGridViewFrameActionManager Manager {Grid.Window.get(), Grid.Frame};
    TGridViewFrameActionView &View = TGridViewFrameActionView::Link(&Manager, {});
    QStringList Log;

    // Adds one row per ID and checks them all. An empty list gives a grid with nothing selected.
    TCommand(const QList<qint64> &AIDs = {1, 2, 3})
    {
        for (qint64 id : AIDs)
            Grid.Add(id, QStringLiteral("Client %1").arg(id), QStringLiteral("Oslo"));
        // Checked mode goes on first, because the loop below writes into the checked column.
        Checked().SetCheckedMode(true, false);
        for (int row = 0; row < Grid.Frame->GetDataController()->RecordCount(); ++row)
            Grid.Frame->GetDataController()->SetValue(row, Checked().GetCheckedColumn()->ItemIndex, Variant(true));
        View.SetActionInfo(
            QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("clients"), QStringLiteral("client"));
        // The default executor logs the row's ID, not its index, and adds "on worker" when it is
        // handed a thread: row 1 gives "execute 1" or "execute 1 on worker". The empty string it
        // returns reports no error.
        View.SetOnExecute([this](int ARecordIndex, TStdPooledThread *AThread) {
            Log.append(QStringLiteral("execute %1%2").arg(ID(ARecordIndex)).arg(AThread ? " on worker" : ""));
            return QString();
        });
        Grid.Window->show();
    }
    // The static_cast does no checking at run time. It relies on the fixture having been built
    // with true, for a checked frame.
    TfraCheckedGridViewFrame &Checked() { return *static_cast<TfraCheckedGridViewFrame *>(Grid.Frame); }
    qint64 ID(int ARecordIndex) const
    {
        return Grid.Frame->GetDataController()->GetValue(ARecordIndex, Grid.Column("ID")->ItemIndex).ToInt64();
    }
    void Uncheck(qint64 AID)
    {
        Grid.Frame->GetDataController()->SetValue(
            Grid.Frame->GetRecordIndexByID(AID), Checked().GetCheckedColumn()->ItemIndex, Variant(false));
    }
    // Refreshes the manager before reading the action, so that the answer takes in rows unchecked
    // and callbacks added since the last refresh.
    bool Enabled()
    {
        Manager.UpdateAllControls(true, true);
        return View.Action()->isEnabled();
    }
    // Refreshes first as Enabled() does, then fires the command in the same call, so the log and
    // the dialogs can be examined as soon as it returns.
    void Run()
    {
        Manager.UpdateAllControls(true, true);
        View.FireExecuteEvent();
    }
    QString StrikeOut(qint64 AID) const { return Grid.Frame->StrikeOutText(Grid.Frame->GetRecordIndexByID(AID)); }
};

} // namespace

TEST(GridViewFrameActionView, StepsRunInOrderAndRejectedRowsAreStruckOutAfterTheQuestion)
{
    TCommand c;
    // A text returned here rejects the row, an empty string accepts it. Only row 2 is rejected, so
    // the later steps must see rows 1 and 3 alone.
    c.View.AddOnValidate([&](int ARow) {
        c.Log.append(QStringLiteral("validate %1").arg(c.ID(ARow)));
        return c.ID(ARow) == 2 ? QStringLiteral("Client 2 has open invoices") : QString();
    });
    c.View.AddOnPermit([&](int ARow) {
        c.Log.append(QStringLiteral("permit %1").arg(c.ID(ARow)));
        return QString();
    });
    // An empty return asks nothing about the row. The confirmator is therefore logged for rows 1
    // and 3 without adding a dialog to the list.
    c.View.SetOnRecordConfirm([&](int ARow, QString &, QString &) {
        c.Log.append(QStringLiteral("confirm %1").arg(c.ID(ARow)));
        return QString();
    });
    c.View.SetOnBatchConfirm(false);
    c.View.SetOnExecuteStart([&] {
        c.Log.append("start");
        return QString();
    });
    c.View.SetOnExecuteFinish([&] { return QStringLiteral("Deleted 2 clients."); });
    EXPECT_TRUE(c.Enabled());
    // Drops whatever the callbacks logged while the enabled state was worked out, so the
    // comparison below covers the run alone.
    c.Log.clear();

    TDialogs dialogs({1, 1}); // go on with the valid rows; delete them
    c.View.FireExecuteEvent();
    // Each step goes through all its rows before the next step begins: three validations, then two
    // permissions, two confirmations, the start callback and two executions.
    EXPECT_EQ(c.Log,
        QStringList({"validate 1", "validate 2", "validate 3", "permit 1", "permit 3", "confirm 1", "confirm 3",
            "start", "execute 1", "execute 3"}));
    // Validation question, batch confirmation and finish message. The two queued buttons answer
    // the first two; the third is only recorded. The assertion stops the test here if one is
    // absent, since the list is indexed below.
    ASSERT_EQ(dialogs.Shown.size(), 3);
    EXPECT_EQ(dialogs.Shown[0],
        "Validation: There is one client that cannot be deleted.\r\nWould you like to delete the remaining 2 clients?");
    // Cuts off everything up to the first ": ", so the caption of this dialog is left open.
    EXPECT_EQ(dialogs.Shown[1].section(QStringLiteral(": "), 1), "Are you sure to delete 2 selected clients?");
    EXPECT_TRUE(dialogs.Shown[2].endsWith("Deleted 2 clients."));
    // The record-confirmation step replaced the validation marks with the rows it skipped: none.
    EXPECT_FALSE(c.Grid.Frame->HasStruckOutRecords());
    EXPECT_FALSE(c.View.CheckedIndexes()) << "the selection lives for one run";
}

TEST(GridViewFrameActionView, RejectionsStopTheRunWithTheirMessages)
{
    // Each case rejects the listed IDs in one step and expects one dialog ending in Shown. In "one
    // refused, go on" row 3 is refused, button 1 accepts the remaining two, and rows 1 and 2 run.
    // In "two invalid, declined" one row would remain, so the question names "the remaining
    // client" without a number, and button 2 leaves the log empty.
    const struct {
        const char *Name;
        bool Validate; // else permit
        QList<qint64> Rejected;
        QList<int> Buttons;
        QString Shown;
        QStringList Executed;
    } cases[] = {
        {"all invalid", true, {1, 2, 3}, {}, "There are no clients that can be deleted.", {}},
        {"two invalid, declined", true, {1, 3}, {2},
            "Validation: There are 2 clients that cannot be deleted.\r\nWould you like to delete the remaining "
            "client?",
            {}},
        {"none permitted", false, {1, 2, 3}, {}, "There are no clients that you are permitted to delete.", {}},
        {"one refused, go on", false, {3}, {1},
            "Permission: There is one client that you are not permitted to delete.\r\nWould you like to delete the "
            "remaining 2 clients?",
            {"execute 1", "execute 2"}},
    };
    for (const auto &tc : cases) {
        TCommand c;
        // The reason carries the row's ID, so the loop at the end can tell that each row was
        // struck out with its own text.
        auto reject = [&](int ARow) {
            return tc.Rejected.contains(c.ID(ARow)) ? QStringLiteral("no %1").arg(c.ID(ARow)) : QString();
        };
        // Interactive: invalid rows do not disable the command, they are found when it runs.
        if (tc.Validate)
            c.View.AddOnValidate(reject).SetInteractiveValidationMode(true);
        else
            c.View.AddOnPermit(reject);
        TDialogs dialogs(tc.Buttons);
        c.Run();
        // One dialog even when two rows go on to run, because this command has neither a batch
        // confirmator nor a finish message.
        ASSERT_EQ(dialogs.Shown.size(), 1) << tc.Name;
        EXPECT_TRUE(dialogs.Shown[0].endsWith(tc.Shown)) << tc.Name << ": " << dialogs.Shown[0].toStdString();
        EXPECT_EQ(c.Log, tc.Executed) << tc.Name;
        // Rejected rows are struck out whether the run went on, was declined or had no rows left.
        for (qint64 id : tc.Rejected)
            EXPECT_EQ(c.StrikeOut(id), QStringLiteral("no %1").arg(id)) << tc.Name;
    }
}

TEST(GridViewFrameActionView, TheEnabledStateFollowsSelectionEnablersAndValidators)
{
    {
        // The empty list is spelled out because leaving the argument out would check the default
        // three rows.
        TCommand c(QList<qint64> {});
        EXPECT_FALSE(c.Enabled()) << "no row selected";
        // Firing the event directly must not get round the disabled state.
        c.View.FireExecuteEvent();
        EXPECT_TRUE(c.Log.isEmpty());
    }
    {
        TCommand c;
        // The batch validator would accept any selection, yet the command stays disabled while no
        // validator looks at single rows.
        c.View.ClearValidators().AddOnBatchValidate([](const QList<int> &) { return QString(); });
        EXPECT_FALSE(c.Enabled()) << "only batch validators";
    }
    {
        TCommand c;
        // One selected row that fails the enabler disables the command for the whole selection.
        // Unchecking row 2 is enough to enable it again.
        c.View.AddOnEnable([&](int ARow) { return c.ID(ARow) != 2; });
        EXPECT_FALSE(c.Enabled());
        c.Uncheck(2);
        EXPECT_TRUE(c.Enabled());
        EXPECT_FALSE(c.View.IsPermitted()) << "without record permissioners";
    }
    {
        // ID 0 marks a row that is not stored yet. No validator is added here, so the rejection
        // comes from the view itself; button 1 then goes on with row 5.
        TCommand c({0, 5});
        TDialogs dialogs({1});
        c.Run();
        EXPECT_EQ(c.StrikeOut(0), "This client cannot be deleted because it has not been created yet");
        EXPECT_EQ(c.Log, QStringList({"execute 5"}));
    }
}

TEST(GridViewFrameActionView, ConfirmationsAndExecutorChoice)
{
    {
        // One row and a batch confirmator without the prompt for one row: no question.
        TCommand c({4});
        bool asked = false;
        // The callback decides in place of a dialog. It returns whether the IDs match, so a wrong
        // list would also stop the run and leave the log empty.
        c.View.SetOnBatchConfirm(true, [&](const QList<qint64> &AIDs) {
            asked = true;
            return AIDs == QList<qint64>({4});
        });
        c.Run();
        EXPECT_TRUE(asked) << "the two-argument form asks for one row too, with the ids";
        EXPECT_EQ(c.Log, QStringList({"execute 4"}));
    }
    {
        TCommand c({4});
        c.View.SetOnBatchConfirm(false);
        TDialogs dialogs;
        c.Run();
        EXPECT_TRUE(dialogs.Shown.isEmpty());
        EXPECT_EQ(c.Log, QStringList({"execute 4"}));
    }
    {
        // The record confirmator's options choose the executor per row, the third one too.
        TCommand c({1, 2});
        // Makes an executor that logs its own name with the row's ID. The name is captured by
        // value, because the executor is called long after this helper has returned.
        auto option = [&](const char *AName) {
            return [&c, AName](int ARow, TStdPooledThread *) {
                c.Log.append(QStringLiteral("%1 %2").arg(QLatin1String(AName)).arg(c.ID(ARow)));
                return QString();
            };
        };
        // Every row gets its own dialog, and button n runs the option with index n - 1. Buttons 3
        // and 1 therefore give "third 1" and "first 2", and the default executor is not called.
        c.View.SetOnRecordConfirm(QStringLiteral("Choose how."), [](int) { return QStringLiteral("Client is open."); })
            .AddOnRecordConfirmExecute(0, "First", option("first"), "")
            .AddOnRecordConfirmExecute(1, "Second", option("second"), "")
            .AddOnRecordConfirmExecute(2, "Third", option("third"), "");
        TDialogs dialogs({3, 1});
        c.Run();
        EXPECT_EQ(c.Log, QStringList({"third 1", "first 2"}));
        EXPECT_EQ(dialogs.Shown.first(), "Confirm: Client is open. Choose how.");
    }
    {
        // A row whose question is answered No is skipped and struck out; the others run.
        TCommand c({1, 2});
        // Only row 2 returns a question, so a single queued answer is enough: button 2, which is
        // No.
        c.View.SetOnRecordConfirm([&](int ARow, QString &, QString &) {
            return c.ID(ARow) == 2 ? QStringLiteral("Client 2 has a return in progress.") : QString();
        });
        TDialogs dialogs({2});
        c.Run();
        EXPECT_EQ(dialogs.Shown,
            QStringList({"Confirmation: Client 2 has a return in progress.\r\nDo you want to continue?"}));
        EXPECT_EQ(c.StrikeOut(2), "Client 2 has a return in progress. You selected to skip it.");
        EXPECT_EQ(c.Log, QStringList({"execute 1"}));
    }
}

TEST(GridViewFrameActionView, MisconfigurationRaises)
{
    // TCommand has already set a record executor in its constructor, so adding a batch executor
    // must raise.
    TCommand c;
    EXPECT_EQ(ErrorMessage([&] { c.View.SetOnBatchExecute([](const QList<qint64> &) {}); }),
        "Batch executor and record executor are mutually exclusive");
    TCommand batch;
    // A second view on the same manager, which starts without a record executor and can therefore
    // take the batch one.
    TGridViewFrameActionView &view = TGridViewFrameActionView::Link(&batch.Manager, {});
    view.SetOnBatchExecute([](const QList<qint64> &) {});
    EXPECT_EQ(
        ErrorMessage([&] { view.SetOnExecute({}); }), "Record executor and batch executor are mutually exclusive");
    EXPECT_EQ(ErrorMessage([&] { view.SetOnLongOperation(5); }), "Long operation is not supported for batch executor");
    EXPECT_EQ(ErrorMessage([&] { view.SetOnRecordConfirm(QString(), [](int) { return QString(); }); }),
        "Record confirmation with alternative executors cannot be used in conjunction with the batch executor");
}

TEST(GridViewFrameActionView, RowsFromTheStartCountOnRunInTheProgressWindow)
{
    // With the threshold at 3, two rows stay below it and run without a thread, while three rows
    // reach it and each gets the worker.
    for (const int rows : {2, 3}) {
        QList<qint64> ids;
        for (int i = 1; i <= rows; ++i)
            ids.append(i);
        TCommand c(ids);
        c.View.SetOnLongOperation(3, [&](int ARow) { return QStringLiteral("client %1").arg(c.ID(ARow)); });
        // Has to be in place before Run, since the progress window comes up during that call.
        const auto closer = CloseLongOperationsWhenDone();
        c.Run();
        QStringList expected;
        for (qint64 id : ids)
            expected.append(QStringLiteral("execute %1%2").arg(id).arg(rows == 3 ? " on worker" : ""));
        EXPECT_EQ(c.Log, expected) << rows;
    }
}

TEST(GridViewFrameActionView, CaptionsAndTheTemplateQuestionFollowTheSelection)
{
    const auto caption = [](TCommand &c) {
        c.Manager.UpdateAllControls(true, true);
        return c.View.Action()->text();
    };
    {
        // The custom caption when every selected row has ID 2, the described one otherwise.
        TCommand c;
        c.View.AddCustomActionInfo(QStringLiteral("archive"), QStringLiteral("archived"), c.Grid.Column("ID"), 2, -1,
            -1, QStringLiteral("old clients"), QStringLiteral("old client"));
        const QString all = caption(c);
        c.Uncheck(1);
        c.Uncheck(3);
        const QString two = caption(c);
        EXPECT_NE(all, two);
        EXPECT_TRUE(two.contains(QStringLiteral("old client"), Qt::CaseInsensitive)) << two.toStdString();
        // "old client" is also the beginning of "old clients", so this search rules out the
        // singular and the plural form at once.
        EXPECT_FALSE(all.contains(QStringLiteral("old client"), Qt::CaseInsensitive)) << all.toStdString();
    }
    {
        TCommand c;
        // The bars separate the forms by count: three rows take the last one with the number
        // filled in, one row takes the one before it.
        c.View.SetActionInfo(QStringLiteral("Send"), QStringLiteral("Send {|one letter|%0:d letters}"));
        EXPECT_EQ(caption(c), QStringLiteral("Send 3 letters"));
        c.Uncheck(1);
        c.Uncheck(3);
        EXPECT_EQ(caption(c), QStringLiteral("Send one letter"));
    }
    {
        TCommand c;
        // The callback writes the caption through its reference. With more than one row selected
        // the command is disabled; once rows 1 and 2 are unchecked, row 3 gives "Open 3".
        c.View.SetSingleRecordMode(
            [&c](int ARow, QString &ACaption) { ACaption = QStringLiteral("Open %1").arg(c.ID(ARow)); });
        EXPECT_FALSE(c.Enabled()) << "three rows selected";
        c.Uncheck(1);
        c.Uncheck(2);
        EXPECT_TRUE(c.Enabled());
        EXPECT_EQ(caption(c), QStringLiteral("Open 3"));
    }
    {
        TCommand c;
        c.View.SetOnBatchConfirm(true, QStringLiteral("Archive {|this client|these %0:d clients}?"),
            QStringLiteral("Keep"), QStringLiteral("Archive {|it|all %0:d}"));
        QStringList buttons;
        // A hook of its own instead of TDialogs, because the button texts and descriptions are
        // needed as well. It refers to the local list, so the previous hook goes back right after
        // the run.
        const auto previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
            buttons << ADialog.QuestionLabel()->text();
            for (int number = 1; number <= 3; ++number)
                if (ADialog.IsButtonShown(number))
                    buttons << ADialog.Button(number)->text() + QStringLiteral(": ")
                            + ADialog.Button(number)->description();
            ADialog.PressButton(2);
        });
        c.Run();
        TdlgMessageBox::SetHook(previous);
        // The count form works in the question and in the Yes description alike. The third button
        // is not shown and so adds no entry.
        EXPECT_EQ(buttons, (QStringList {"Archive these 3 clients?", "Yes: Archive all 3", "No: Keep"}));
        EXPECT_TRUE(c.Log.isEmpty()) << "not confirmed";
    }
}
