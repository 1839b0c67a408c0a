// The window bases offscreen: closing refused while busy, nested loads, the modified state, the
// modal save question and its answers, Ctrl+Enter and Escape, and the long-operation window.
#include "gui/FormDialogsMenuCustomization.h"
#include "gui/frmBarManagerModalBase.h"
#include "gui/grids/frmLongOperation.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "gui/session/GuiFoundation.h"

#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Replaces the virtual hooks of the two window bases with recorders, so that a test can see what a
// base calls and choose what the hook answers. A test calls InitializeForm, then Reload, which
// ends in LoadInternal; saving a dialog ends in SaveData. User input is played by triggering an
// action or by sending a key straight to the window, after which the test reads the state flags,
// the modal result and the counters. TAnswer takes the user's place at message dialogs for as long
// as it lives. The message hook and the maximize handler are static, so they are put back or
// cleared after use.
class TTestForm : public TfrmBarManagerBase
{
public:
    std::function<void()> OnLoad;
    int Updates = 0;
    QStringList LayoutCalls;
    void SaveMenuLayout() override { LayoutCalls << QStringLiteral("save"); }
    void ClearMenuLayout() override { LayoutCalls << QStringLiteral("clear"); }
    void LoadInternal() override
    {
        if (OnLoad)
            OnLoad();
    }
    bool UpdateAllControls() override
    {
        const bool done = TfrmBarManagerBase::UpdateAllControls();
        // Counts only the updates the base carried out. A call it refuses, as during nested loads,
        // answers false and leaves the counter alone.
        Updates += done ? 1 : 0;
        return done;
    }
};

class TTestDialog : public TfrmBarManagerModalBase
{
public:
    bool SaveResult = true;
    int Saves = 0;
    void LoadInternal() override { }
    // With this flag Ctrl+Enter saves an unchanged dialog too: the case "unchanged, saved anyway"
    // expects one save and mrOk, where the plain unchanged dialog expects none and mrCancel.
    void SetIgnoreModified() { FIgnoreFormModifiedOnSave = true; }

protected:
    bool SaveData() override
    {
        // Counted before the answer is given, so a failed save counts as an attempt too.
        ++Saves;
        return SaveResult;
    }
};

/// Answers every message dialog by pressing a button (0: none, as a close of the dialog) and keeps
/// the question texts.
class TAnswer
{
public:
    explicit TAnswer(int AButton)
    {
        // SetHook hands back the hook it replaces, which the destructor needs. The lambda holds
        // this object's address, so the object has to stay where it is while the hook is
        // installed.
        FPrevious = TdlgMessageBox::SetHook([this, AButton](TdlgMessageBox &ADialog) {
            Asked.append(ADialog.windowTitle());
            Asked.append(ADialog.QuestionLabel()->text());
            // Buttons are numbered from 1. Each dialog therefore adds five strings: the title, the
            // question and three of the form "text / description".
            for (int n = 1; n <= 3; ++n)
                Asked.append(ADialog.Button(n)->text() + QStringLiteral(" / ") + ADialog.Button(n)->description());
            if (AButton)
                ADialog.PressButton(AButton);
        });
    }
    ~TAnswer() { TdlgMessageBox::SetHook(FPrevious); }
    // A copy would restore the previous hook a second time, and the first of the two to die would
    // remove a hook the other still relies on.
    TAnswer(const TAnswer &) = delete;
    TAnswer &operator=(const TAnswer &) = delete;
    QStringList Asked;

private:
    TdlgMessageBox::THook FPrevious;
};

void Key(QWidget &AWidget, Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    // sendEvent delivers the key before it returns, so the caller can check the outcome on its
    // next line. It goes to the given widget whether or not that has the focus.
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers);
    QApplication::sendEvent(&AWidget, &press);
}

} // namespace

TEST(BarManagerBaseForms, ClosingIsRefusedWhileLoadingAndTheCommandsWait)
{
    TTestForm form;
    form.InitializeForm();
    // These start at the opposite of what is expected, so a load that never reached OnLoad would
    // fail the test too.
    bool closedDuringLoad = true;
    bool closeEnabled = true, reloadEnabled = true;
    form.OnLoad = [&] {
        closedDuringLoad = form.close();
        closeEnabled = form.SystemCloseAction()->isEnabled();
        reloadEnabled = form.SystemReloadAction()->isEnabled();
    };
    form.show();
    form.Reload();
    EXPECT_FALSE(closedDuringLoad);
    EXPECT_FALSE(closeEnabled);
    EXPECT_FALSE(reloadEnabled);
    EXPECT_TRUE(form.IsFormReady());
    EXPECT_TRUE(form.SystemCloseAction()->isEnabled());

    // A save in progress blocks closing just as a load does, and the form can close again once the
    // pair is complete.
    form.BeginSaving();
    EXPECT_FALSE(form.close());
    form.EndSaving();

    // A load that raises still releases its lock.
    form.OnLoad = [] { throw Exception(QStringLiteral("load failed")); };
    // The exception has to come out of Reload, but the loading lock must be gone by then;
    // otherwise the final close would be refused.
    EXPECT_THROW(form.Reload(), Exception);
    EXPECT_FALSE(form.IsLoading());
    EXPECT_TRUE(form.close());
}

TEST(BarManagerBaseForms, NestedLoadsUpdateOnceAndTheModifiedStateWaitsForAReadyWindow)
{
    TTestForm form;
    form.InitializeForm();
    form.Reload();
    form.BeginLoading();
    form.BeginLoading();
    const int updates = form.Updates;
    EXPECT_FALSE(form.UpdateAllControls()) << "two loads in progress";
    EXPECT_FALSE(form.SetFormModified(true)) << "not while loading";
    form.EndLoadingForm();
    // One load is still open here and the update runs all the same. Only the nested depth refuses
    // it: depth 2 answers false, depth 1 answers true.
    EXPECT_TRUE(form.UpdateAllControls());
    form.EndLoadingForm();
    EXPECT_GT(form.Updates, updates);

    form.SetFormReadOnly(true);
    EXPECT_FALSE(form.SetFormModified(true)) << "not on a read-only window";
    form.SetFormReadOnly(false);
    // The answer tells whether the state changed, not what it is. The second identical call
    // answers false although the form stays modified.
    EXPECT_TRUE(form.SetFormModified(true));
    EXPECT_FALSE(form.SetFormModified(true)) << "no change";
    EXPECT_TRUE(form.IsFormModified());

    // The change-handler forms set it.
    ASSERT_TRUE(form.SetFormModified(false));
    EXPECT_TRUE(form.SetFormModified(&form));
    // The state is cleared between the two calls because the next one can answer true only if it
    // changes something.
    ASSERT_TRUE(form.SetFormModified(false));
    EXPECT_TRUE(form.SetFormModified());

    form.BeginSaving();
    form.EndSaving();
    ASSERT_TRUE(form.IsFormSaved());
    // A reset drops both the saved and the loaded mark, so neither the earlier Reload nor the
    // completed save makes the window ready.
    form.ResetFormState();
    EXPECT_FALSE(form.IsFormSaved());
    EXPECT_FALSE(form.IsFormLoaded());
    EXPECT_FALSE(form.IsFormReady()) << "a reset window waits for its next load";
}

TEST(BarManagerBaseForms, ASaveThatFailsOrRaisesKeepsTheWindowModifiedAndUnsaved)
{
    // Saved decides both checks: a successful save leaves the form saved and unmodified, and a
    // failed one leaves it modified and not saved.
    const struct {
        const char *Name;
        std::function<void(TTestForm &)> Save;
        bool Saved;
    } cases[] = {
        {"succeeds",
            [](TTestForm &f) {
                f.BeginSaving();
                f.EndSaving();
            },
            true},
        {"answers false",
            [](TTestForm &f) {
                f.BeginSaving();
                f.EndSaving(false);
            },
            false},
        {"raises",
            [](TTestForm &f) {
                f.BeginSaving();
                try {
                    throw Exception(QStringLiteral("write failed"));
                } catch (...) {
                    // Called without a failure argument while the exception is being handled, and
                    // the save must still count as failed.
                    f.EndSaving();
                }
            },
            false},
        {"inner save fails",
            [](TTestForm &f) {
                f.BeginSaving();
                f.BeginSaving();
                // One failed level fails the whole save. The depth goes 1, 2, 1, 0, and the plain
                // EndSaving of the outer level must not wipe out the inner false.
                f.EndSaving(false);
                f.EndSaving();
            },
            false},
    };
    for (const auto &c : cases) {
        TTestForm form;
        form.InitializeForm();
        form.Reload();
        ASSERT_TRUE(form.SetFormModified(true));
        c.Save(form);
        EXPECT_FALSE(form.IsSaving()) << c.Name;
        EXPECT_EQ(form.IsFormModified(), !c.Saved) << c.Name;
        EXPECT_EQ(form.IsFormSaved(), c.Saved) << c.Name;
        // The next save starts clean.
        form.BeginSaving();
        form.EndSaving();
        EXPECT_FALSE(form.IsFormModified()) << c.Name;
    }

    // A modal dialog whose data did not save stays modified.
    TTestDialog dialog;
    dialog.SaveResult = false;
    dialog.InitializeForm();
    dialog.Reload();
    ASSERT_TRUE(dialog.SetFormModified(true));
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.IsFormModified());
}

TEST(BarManagerBaseForms, CloseAndEscapeCloseTheFrameOfAChildWindowLeavingNoEmptyTab)
{
    QMdiArea area;
    area.setViewMode(QMdiArea::TabbedView);
    area.show();
    for (const bool escape : {false, true}) {
        // Has no parent at first. The frame made by addSubWindow takes it over and deletes it on
        // closing, so this pointer must not be used after the key or the action.
        auto *form = new TTestForm;
        form->InitializeForm();
        form->Reload();
        // A QPointer turns null when its object is destroyed, which is how the test sees that the
        // frame is gone and not merely hidden.
        QPointer<QMdiSubWindow> frame = area.addSubWindow(form);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->show();
        if (escape)
            Key(*form, Qt::Key_Escape);
        else
            form->SystemCloseAction()->trigger();
        // WA_DeleteOnClose only posts the deletion. No event loop runs here, so without this call
        // the frame would still exist at the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frame.isNull()) << escape;
        EXPECT_TRUE(area.subWindowList().isEmpty()) << escape;
    }
}

TEST(BarManagerBaseForms, ALongWindowTitleIsCutWithAnEllipsis)
{
    TTestForm form;
    // The title has 5 + 10000 = 10005 characters. The ellipsis counts towards the limit, so the
    // cut title is exactly kMaxWindowTitleLength long.
    form.setWindowTitle(QStringLiteral("Edit ") + QString(10000, QLatin1Char('x')));
    EXPECT_EQ(form.windowTitle().size(), TfrmBarManagerBase::kMaxWindowTitleLength);
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Edit xxx")));
    EXPECT_TRUE(form.windowTitle().endsWith(QChar(0x2026)));
    form.setWindowTitle(QStringLiteral("Edit Client #1"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Client #1"));
}

TEST(BarManagerBaseForms, ClosingAModifiedDialogAsksAndFollowsTheAnswer)
{
    // SaveResult matters only where button 1 is pressed. A dialog that stays open keeps mrNone,
    // while discarding closes it with mrCancel and without calling SaveData.
    const struct {
        const char *Name;
        int Button; // 1 save, 2 discard, 3 cancel, 0 dialog closed
        bool SaveResult;
        bool Closed;
        TModalResult Result;
        int Saves;
    } cases[] = {
        {"save", 1, true, true, mrOk, 1},
        {"save fails", 1, false, false, mrNone, 1},
        {"discard", 2, true, true, mrCancel, 0},
        {"cancel", 3, true, false, mrNone, 0},
        {"dialog closed", 0, true, false, mrNone, 0},
    };
    for (const auto &c : cases) {
        TTestDialog dialog;
        dialog.SaveResult = c.SaveResult;
        dialog.InitializeForm();
        dialog.Reload();
        dialog.show();
        ASSERT_TRUE(dialog.SetFormModified(true));
        // The hook has to be in place before Escape raises the question. A new object for each
        // case keeps the texts of earlier cases out of Asked.
        TAnswer answer(c.Button);
        Key(dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.isVisible(), !c.Closed) << c.Name;
        EXPECT_EQ(dialog.ModalResult(), c.Result) << c.Name;
        EXPECT_EQ(dialog.Saves, c.Saves) << c.Name;
        // Comparing the whole list also proves that exactly one question was shown, even when the
        // save chosen in it fails.
        EXPECT_EQ(answer.Asked,
            QStringList({"Unsaved changes", "You have made changes on this window. What do you want to do?",
                "Save the changes / Save changes and close this window.",
                "Discard the changes / Discard changes and close this window.", "Cancel / Go back to editing"}))
            << c.Name;
    }
}

TEST(BarManagerBaseForms, SaveAndCloseAnswersOkOnlyForASavedChange)
{
    // Presses nothing and only records. It lives through all cases, so a question raised by any of
    // them would show up in the check after the loop.
    TAnswer never(0);
    const struct {
        const char *Name;
        bool Modified, IgnoreModified, SaveResult;
        TModalResult Result;
        int Saves;
    } cases[] = {
        {"unchanged", false, false, true, mrCancel, 0},
        {"changed", true, false, true, mrOk, 1},
        {"unchanged, saved anyway", false, true, true, mrOk, 1},
        {"save fails", true, false, false, mrNone, 1},
    };
    for (const auto &c : cases) {
        TTestDialog dialog;
        dialog.SaveResult = c.SaveResult;
        if (c.IgnoreModified)
            dialog.SetIgnoreModified();
        dialog.InitializeForm();
        dialog.Reload();
        dialog.show();
        // The answer is ignored, since setting false on an unmodified dialog changes nothing and
        // so answers false.
        dialog.SetFormModified(c.Modified);
        Key(dialog, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(dialog.ModalResult(), c.Result) << c.Name;
        EXPECT_EQ(dialog.Saves, c.Saves) << c.Name;
        EXPECT_EQ(dialog.isVisible(), c.Result == mrNone) << c.Name;
    }
    EXPECT_TRUE(never.Asked.isEmpty()) << "a failed save keeps the window without asking";
}

TEST(BarManagerBaseForms, TheKeysNeedTheStatusBarAndItsTextCanChange)
{
    TTestDialog dialog;
    dialog.InitializeForm();
    dialog.Reload();
    dialog.show();
    EXPECT_EQ(dialog.StatusBarText(), "Press CTRL-ENTER to save and close; ESC to cancel and close");
    dialog.SetStatusBarText(QStringLiteral("Saving..."));
    EXPECT_EQ(dialog.StatusBarText(), "Saving...");
    dialog.ResetStatusBarText();
    EXPECT_EQ(dialog.StatusBarText(), "Press CTRL-ENTER to save and close; ESC to cancel and close");

    // The change is made before the bar is hidden, so only the hidden bar can explain why the
    // first Ctrl+Enter saves nothing. The same key saves once the bar is back.
    dialog.SetFormModified(true);
    dialog.SetStatusBarVisible(false);
    Key(dialog, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialog.Saves, 0);
    EXPECT_TRUE(dialog.isVisible());
    dialog.SetStatusBarVisible(true);
    Key(dialog, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialog.Saves, 1);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

TEST(BarManagerBaseForms, LongOperationAnswersWhetherTheRunWasStopped)
{
    const auto description = TVdcActionDescription::Create("Check", "checked", "client", "clients");
    for (const bool stop : {false, true}) {
        // Held in a named local so that it lives through the call below; a discarded result would
        // be destroyed before the operation starts.
        const auto closer = CloseLongOperationsWhenDone();
        QVector<int> items;
        const bool result = ExecuteLongOperation(description, 3, [&](TStdPooledThread *, int AIndex, QString &) {
            // Recorded before the stop, so item 1 is still in the list: a stopped run gives 0 and
            // 1, a full run 0, 1 and 2.
            items.append(AIndex);
            if (stop && AIndex == 1)
                for (QWidget *widget : QApplication::topLevelWidgets())
                    if (auto *form = qobject_cast<TfrmLongOperation *>(widget))
                        form->LogFrame()->ThreadPool().AbortThreads(false, false); // as the Stop button does
        });
        EXPECT_EQ(result, !stop) << stop;
        EXPECT_EQ(items, stop ? QVector<int>({0, 1}) : QVector<int>({0, 1, 2})) << stop;
    }
}

TEST(BarManagerBaseForms, StandardBehavioursPlaceChildAndModalWindows)
{
    RegisterGuiFoundation();
    // The handler is static and would stay in force for later tests, hence the nullptr call
    // further down.
    TVdcMainForm::SetCanChildWindowMaximizeHandler([] { return true; });
    {
        TTestForm form;
        EXPECT_TRUE(TVdcMainForm::ApplyStandardBehaviors(&form));
        EXPECT_TRUE(form.windowState() & Qt::WindowMaximized) << "a child window takes the child-window state";

        // The customisation window of the window's menus saves and clears the window's menu layout.
        std::unique_ptr<TdlgMenuCustomization> customize(TdlgMenuCustomization::CreateEx(form.BarManager()));
        EXPECT_FALSE(customize->OnLayoutSaveEvent) << "bound through the event queue";
        // The handlers are bound by a queued event. Without this step SaveLayout would find no
        // save handler and LayoutCalls would lack "save".
        QCoreApplication::processEvents();
        customize->SaveLayout();
        ASSERT_TRUE(customize->OnLayoutClearEvent);
        customize->OnLayoutClearEvent();
        EXPECT_EQ(form.LayoutCalls, (QStringList {"save", "clear"}));
        TBarManager other;
        std::unique_ptr<TdlgMenuCustomization> foreign(TdlgMenuCustomization::CreateEx(&other));
        QCoreApplication::processEvents();
        EXPECT_FALSE(foreign->OnLayoutSaveEvent) << "another bar manager's window is left alone";
    }
    {
        TTestDialog dialog;
        // Starts maximized on purpose, so that the check shows the behaviour took the state away.
        dialog.setWindowState(Qt::WindowMaximized);
        TVdcMainForm::ApplyStandardBehaviors(&dialog);
        EXPECT_FALSE(dialog.windowState() & Qt::WindowMaximized) << "a modal window starts in the normal state";
    }
    TVdcMainForm::SetCanChildWindowMaximizeHandler(nullptr);
    TfrmLongOperation progress;
    TVdcMainForm::ApplyStandardBehaviors(&progress);
    EXPECT_EQ(progress.size(), QSize(1050, 750));
}
