/*
 * Checks how a frame counts nested loads and locks, reports them to its owner and derives from
 * them whether controls may be enabled. The owner is reached in two ways: as the parent widget,
 * through its loading interface, and through handlers set on the frame. Begin and End calls have
 * to pair up, with the same batch argument, or the frame stays in its loading state. The last test
 * takes a whole window through initialising, the queued load and a load of a frame placed on it.
 */
#include "gui/VdcFraBase.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcActionView.h"
#include "gui/frmBarManagerBase.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/Hourglass.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// A window that frames tell about their loads.
class TLoadingOwner : public QWidget, public IBeginEndLoadingForm
{
public:
    void BeginLoadingForm() override { Log.append(QStringLiteral("begin")); }
    void EndLoadingForm() override { Log.append(QStringLiteral("end")); }
    QStringList Log;
};

class TFrameWithCommands : public TfraBase
{
public:
    using TfraBase::TfraBase;
    // Hands the base class this frame's own action manager, which is how a change of parent can
    // reach Actions.
    TVdcActionManager *GetActionManager() override { return &Actions; }
    TVdcActionManager Actions;
};

// A list window whose data is one line of text.
class TfrmTestList : public TfrmBarManagerBase
{
public:
    // Links one bar button to an action, so that the tests can read from Delete whether the
    // window's commands are enabled. The execute handler is empty because the action is never run.
    TfrmTestList()
    {
        FLayoutBarManagerPath = QStringLiteral("TfrmTestList.BarManager");
        auto *button = new TBarLargeButton(BarManager());
        button->SetCaption(QStringLiteral("Delete Client"));
        BarManager()->AddBar(QStringLiteral("Clients"))->ItemLinks().Add(button);
        Delete = &TVdcActionView::Link(&ActionManager(), {button}).SetOnExecute([] {});
    }
    // Counts the real loads, which come later than the call of Load that asks for them.
    void LoadInternal() override { ++Loads; }
    TVdcActionView *Delete;
    int Loads = 0;
};

} // namespace

TEST(VdcFraBaseTest, NestedLoadsTellTheOwnerOnceAndMarkTheFrameLoaded)
{
    TLoadingOwner owner;
    TfraBase frame(&owner);
    frame.BeginLoadingFrame();
    // The inner pair only moves the count from 1 to 2 and back, so the owner hears nothing of it
    // and the frame is not yet loaded after the inner end.
    frame.BeginLoadingFrame(true);
    frame.EndLoadingFrame(true);
    EXPECT_FALSE(frame.IsFrameLoaded());
    frame.EndLoadingFrame();
    EXPECT_EQ(owner.Log, (QStringList {QStringLiteral("begin"), QStringLiteral("end")}));
    EXPECT_TRUE(frame.IsFrameLoaded());

    // Locking shares the count but never reaches the owner's loading interface.
    frame.BeginLockingFrame();
    EXPECT_TRUE(frame.IsFrameLoading());
    frame.EndLockingFrame();
    EXPECT_EQ(owner.Log.size(), 2);
}

TEST(VdcFraBaseTest, ControlsMayBeEnabledOutsideLoadsAndInsideOneBatchLoad)
{
    QWidget owner;
    TfraBase frame(&owner);
    QList<bool> told;
    frame.SetFrameOwnerUAC([&told](bool ACanEnable) { told.append(ACanEnable); });
    // Controls may be enabled with nothing running or with exactly one batch load. Anything nested
    // in that batch load, even a second batch load, disables them, and so does a lock.
    const struct {
        const char *Name;
        QList<int> Begins; // 1 batch load, 0 plain load, 2 lock
        bool Expected;
    } cases[] = {
        {"idle", {}, true},
        {"one batch load", {1}, true},
        {"plain load", {0}, false},
        {"plain load inside a batch load", {1, 0}, false},
        {"two batch loads", {1, 1}, false},
        {"lock", {2}, false},
    };
    for (const auto &c : cases) {
        for (int begin : c.Begins)
            begin == 2 ? frame.BeginLockingFrame() : frame.BeginLoadingFrame(begin == 1);
        // Drops whatever was reported during the begin calls, so that only the answer of
        // UpdateAllControls is compared.
        told.clear();
        EXPECT_EQ(frame.UpdateAllControls(), c.Expected) << c.Name;
        EXPECT_EQ(told, QList<bool> {c.Expected}) << c.Name;
        // Undoes the row in reverse order with the same arguments. The frame is shared by the
        // rows, and a load left open would spoil the next one.
        for (auto it = c.Begins.rbegin(); it != c.Begins.rend(); ++it)
            *it == 2 ? frame.EndLockingFrame() : frame.EndLoadingFrame(*it == 1);
    }

    // An owner still building its design is not ready: nothing is called.
    SetComponentLoading(&owner, true);
    told.clear();
    EXPECT_FALSE(frame.UpdateAllControls());
    EXPECT_TRUE(told.isEmpty());
    SetComponentLoading(&owner, false);
    // The ready handler can refuse by itself, although no load is running and the owner has
    // finished its design.
    frame.SetFrameOwnerReady([] { return false; });
    EXPECT_FALSE(frame.CanEnableFrameOwnerControls());
}

TEST(VdcFraBaseTest, OwnerReactingToTheFrameDoesNotBounceBack)
{
    QWidget owner;
    TfraBase frame(&owner);
    int calls = 0;
    // The handler asks for the update it is just being told about. Without the running mark the
    // two would call each other without end.
    frame.SetFrameOwnerUAC([&](bool) {
        ++calls;
        frame.FireUpdateAllControls();
    });
    frame.FireUpdateAllControls();
    EXPECT_EQ(calls, 1);

    // The running mark is cleared when the handler fails.
    frame.SetFrameOwnerUAC([](bool) { throw std::runtime_error("owner failed"); });
    // If the mark survived the exception, the next FireUpdateAllControls would be taken for a
    // nested call and calls would stay 0.
    EXPECT_THROW(frame.UpdateAllControls(), std::runtime_error);
    calls = 0;
    frame.SetFrameOwnerUAC([&calls](bool) { ++calls; });
    frame.FireUpdateAllControls();
    EXPECT_EQ(calls, 1);
}

TEST(VdcFraBaseTest, MovingAFrameMovesItsParentFormAndActionManagerForm)
{
    QWidget first;
    QWidget second;
    // The frame is moved into a panel, not straight onto the window, to show that ParentForm is
    // the window above and not the direct parent. The panel then owns the frame and deletes it.
    auto *panel = new QWidget(&second);
    auto *frame = new TFrameWithCommands(&first);
    EXPECT_EQ(frame->ParentForm(), &first);
    frame->setParent(panel);
    EXPECT_EQ(frame->ParentForm(), &second);
    EXPECT_EQ(frame->Actions.Form(), &second);
}

TEST(VdcFraBaseTest, FreeingAFrameRestoresTheCursor)
{
    // The cursor count belongs to the whole application, so it is compared with its value before
    // the test.
    const int before = HourglassCursorCount();
    {
        // The owner is declared first so that the frame is destroyed first and leaves its parent;
        // a parent going first would try to delete a child that lives on the stack. No
        // EndHourglass is called: the frame's destruction alone has to give the cursor back.
        QWidget owner;
        TfraBase frame(&owner);
        frame.BeginHourglass();
        frame.BeginHourglass();
        EXPECT_EQ(HourglassCursorCount(), before + 1);
    }
    EXPECT_EQ(HourglassCursorCount(), before);
}

TEST(VdcFraBaseTest, WindowIsReadyOnlyAfterItsLoadsAndItsFramesLoads)
{
    TfrmTestList form;
    TfraBase frame(&form);
    EXPECT_FALSE(form.IsFormReady());
    form.InitializeForm();
    // Load only marks the window as loading and queues the work, so its commands are already
    // disabled while Loads is still 0.
    form.Load();
    EXPECT_TRUE(form.IsLoading());
    EXPECT_FALSE(form.SystemReloadAction()->isEnabled());
    EXPECT_FALSE(form.Delete->Action()->isEnabled());

    // Load runs when the main thread is idle.
    EXPECT_EQ(form.Loads, 0);
    // The limit of 100 rounds turns a load that never ends into failed expectations instead of a
    // hanging test.
    for (int i = 0; i < 100 && form.IsLoading(); ++i)
        TStdWinSynchronizer::ProcessThreadQueues();
    EXPECT_EQ(form.Loads, 1);
    EXPECT_TRUE(form.IsFormReady());
    EXPECT_TRUE(form.SystemReloadAction()->isEnabled());
    EXPECT_TRUE(form.Delete->Action()->isEnabled());

    // A frame's load keeps the window's commands disabled until it ends.
    frame.BeginLoadingFrame();
    // The window's own load is over; it is the frame placed on it that makes it not ready again.
    EXPECT_FALSE(form.IsFormReady());
    EXPECT_FALSE(form.Delete->Action()->isEnabled());
    EXPECT_FALSE(form.SetFormModified(true)) << "a window that is not ready is not modified";
    frame.EndLoadingFrame();
    EXPECT_TRUE(form.Delete->Action()->isEnabled());
    EXPECT_TRUE(form.SetFormModified(true));
    EXPECT_TRUE(form.IsFormModified());

    form.HideReloadButton();
    form.HideHelpButton();
    // Hiding the two buttons leaves their bar in place.
    EXPECT_TRUE(form.SystemBar()->Visible());
    EXPECT_FALSE(form.SystemReloadAction()->isVisible());
}
