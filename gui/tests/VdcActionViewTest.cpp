/*
 * Checks command views that tie one action to several controls, and the manager that updates them.
 * Link creates a view in a manager, the chained setters give it names and callbacks, and
 * UpdateAllControls then carries caption, visibility and enabled state to the action and its
 * controls. Executing the action runs through posting the edit, validation, permission and
 * confirmation before the command itself, and a failing step ends the run. The manager also locks
 * bar managers while their owner is not ready and releases them after a delay, so the tests use a
 * manual clock.
 */
#include "gui/VdcActionView.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/StdClock.h"
#include "gui/VdcActionLinkedControls.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/EditValuePoster.h"
#include "testsupport/PrintQt.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// Answers every message box with a button and records what it showed.
class TDialogAnswerer
{
public:
    explicit TDialogAnswerer(int AButton = 1) : FButton(AButton)
    {
        // The hook holds this object's address, so the previous hook is kept here and must be put
        // back in the destructor.
        FPrevious = TdlgMessageBox::SetHook([this](TdlgMessageBox &ADialog) {
            QString shown = ADialog.windowTitle() + QStringLiteral(": ") + ADialog.QuestionLabel()->text();
            // The button texts are recorded for a dialog with a second or third button, so a
            // question reads "title: text [yes / no]" and a plain message has no brackets.
            if (ADialog.IsButtonShown(2) || ADialog.IsButtonShown(3))
                shown += QStringLiteral(" [") + ADialog.Button(1)->description() + QStringLiteral(" / ")
                    + ADialog.Button(3)->description() + QStringLiteral("]");
            Shown.append(shown);
            // Called before the button is pressed, so a test's log has the dialog ahead of
            // whatever the answer sets off.
            if (OnShown)
                OnShown();
            ADialog.PressButton(FButton);
        });
    }
    ~TDialogAnswerer() { TdlgMessageBox::SetHook(FPrevious); }
    QStringList Shown;
    std::function<void()> OnShown;

private:
    int FButton;
    TdlgMessageBox::THook FPrevious;
};

/// An editor whose typed text may be refused when a command commits it.
class TPostingEdit : public QLineEdit, public IEditValuePoster
{
public:
    using QLineEdit::QLineEdit;
    // False stands for a text the editor refuses; the command must then stop before its
    // validators. OnPost runs first, so even a refused attempt appears in the log.
    bool PostEditValue() override
    {
        ++Posts;
        if (OnPost)
            OnPost();
        return Accept;
    }
    bool Accept = true;
    int Posts = 0;
    std::function<void()> OnPost;
};

// Adds nothing, so FireExecuteEvent without an executor falls through to the base method and its
// error names this class.
class TDerivedView : public TVdcActionView
{
public:
    using TVdcActionView::TVdcActionView;
};

// A set of controls on a bar manager and form of its own. The bar manager and the form are
// declared before the controls built on them, as members are initialised in order of declaration.
struct TControls {
    TBarManager BarManager;
    TBarButton *Small = new TBarButton(&BarManager);
    TBarLargeButton *Large = new TBarLargeButton(&BarManager);
    TBarSubItem *SubItem = new TBarSubItem(&BarManager);
    QWidget Form;
    TButton *Push = new TButton(QStringLiteral("Delete"), &Form);

    QList<QObject *> All() { return {Small, Large, Push}; }
};

} // namespace

class VdcActionViewTest : public testing::Test
{
protected:
    // Manager is built from the form and the clock, so both must be declared before it; it is also
    // destroyed before them. The delayed release of a bar manager waits until a test advances the
    // clock.
    TStdManualClock Clock;
    TControls C;
    TVdcActionManager Manager {&C.Form, &Clock};
    int Count = 0;
    int ItemIndex = -1;

    // The getter reads the fields when it is called, so a test sets Count or ItemIndex and then
    // updates the controls. An ItemIndex of -1 stands for no item.
    TVdcActionView::TItemCountGetter CountGetter()
    {
        return [this](int &AItemIndex, int &AItemCount) {
            AItemIndex = ItemIndex;
            AItemCount = Count;
        };
    }
};

TEST_F(VdcActionViewTest, CaptionsFollowTheCountAndTheKindOfControl)
{
    TVdcActionView &view = TVdcActionView::Link(&Manager, C.All())
                               .SetActionInfo(QStringLiteral("Delete"), QStringLiteral("deleted"),
                                   QStringLiteral("client"), QStringLiteral("clients"), CountGetter())
                               .SetOnExecute([] {});
    const struct {
        int Count;
        const char *Caption;
        const char *SmallCaption;
    } cases[] = {{0, "Delete Client", "Delete client"}, {1, "Delete Client", "Delete client"},
        {3, "Delete 3 Clients", "Delete 3 clients"}};
    for (const auto &c : cases) {
        Count = c.Count;
        Manager.UpdateAllControls(true, true);
        EXPECT_EQ(view.Action()->Caption(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(C.Large->Caption(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(C.Push->text(), QString::fromUtf8(c.Caption));
        // A small bar button gets sentence case, where the other controls capitalise each word.
        EXPECT_EQ(C.Small->Caption(), QString::fromUtf8(c.SmallCaption));
    }
    EXPECT_EQ(view.ActionCaption(), QStringLiteral("Delete Client"));
    EXPECT_EQ(view.NotPermittedMessageText(), QStringLiteral("You are not permitted to delete clients"));

    // With a caption builder the count appears only when the builder puts it there.
    view.CaptionBuilder().SetEditCaptionBuilder([](int AItemIndex, QString &ACaption) {
        ACaption = AItemIndex >= 0 ? QStringLiteral("Delete Client #%1").arg(AItemIndex) : QStringLiteral("Delete");
    });
    // ItemIndex is still -1, so the builder's other branch answers; the count of 3 is not added to
    // its text.
    Count = 3;
    Manager.UpdateAllControls(true, true);
    EXPECT_EQ(C.Large->Caption(), QStringLiteral("Delete"));
    Count = 1;
    ItemIndex = 7;
    Manager.UpdateAllControls(true, true);
    EXPECT_EQ(C.Large->Caption(), QStringLiteral("Delete Client #7"));

    // A custom caption without count template keeps its caption whatever the count.
    TControls exported;
    TVdcActionView &exporter = TVdcActionView::Link(&Manager, {exported.Large})
                                   .SetActionInfo(QStringLiteral("Export"), QString(), CountGetter())
                                   .SetOnExecute([] {});
    Manager.UpdateAllControls(true, true);
    EXPECT_EQ(exporter.Action()->Caption(), QStringLiteral("Export"));

    // A custom caption keeps its text and case, except on small bar buttons.
    TControls other;
    TVdcActionView &custom
        = TVdcActionView::Link(&Manager, {other.Small, other.Large}).SetActionInfo(QStringLiteral("Save And Close"));
    EXPECT_EQ(custom.Action()->Caption(), QStringLiteral("Save And Close"));
    EXPECT_EQ(other.Large->Caption(), QStringLiteral("Save And Close"));
    EXPECT_EQ(other.Small->Caption(), QStringLiteral("Save and close"));
    EXPECT_EQ(custom.NotPermittedMessageText(),
        QStringLiteral("You are not permitted to peform this action: \"save and close\""));
}

TEST_F(VdcActionViewTest, CustomEntriesAreChosenByTheItemsAtHand)
{
    // One flag per selected message; the vector's size serves as the item count, so the positions
    // passed to the callbacks stay in range.
    QVector<bool> unread;
    TVdcActionView &view = TVdcActionView::Link(&Manager, {C.Large})
                               .SetActionInfo(QStringLiteral("mark"), QStringLiteral("marked"),
                                   QStringLiteral("message"), QStringLiteral("messages"), CountGetter())
                               .SetOnExecute([] {});
    // An entry is used when its callback answers true for all items. With {true, false} the first
    // entry fails at position 1 and the second at position 0, so the default names remain. The
    // pairs 4, 40 and 5, 50 are the small and large image indexes.
    view.CaptionBuilder().AddCustomActionInfo(QStringLiteral("mark as read"), QStringLiteral("marked as read"),
        QStringLiteral("message"), QStringLiteral("messages"), 4, 40,
        [&unread](int APosition) { return unread[APosition]; });
    view.CaptionBuilder().AddCustomActionInfo(QStringLiteral("mark as unread"), QStringLiteral("marked as unread"),
        QStringLiteral("message"), QStringLiteral("messages"), 5, 50,
        [&unread](int APosition) { return !unread[APosition]; });
    const struct {
        QVector<bool> Unread;
        const char *Caption;
        int SmallImage;
        int LargeImage;
    } cases[] = {
        {{true, true}, "Mark As Read 2 Messages", 4, 40},
        {{false}, "Mark As Unread Message", 5, 50},
        {{true, false}, "Mark 2 Messages", 4, 40}, // mixed: the default entry, with the first entry's pictures
        {{}, "Mark Message", 4, 40},
    };
    for (const auto &c : cases) {
        unread = c.Unread;
        Count = int(unread.size());
        Manager.UpdateAllControls(true, true);
        EXPECT_EQ(C.Large->Caption(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(C.Large->ImageIndex(), c.SmallImage);
        EXPECT_EQ(C.Large->LargeImageIndex(), c.LargeImage);
    }
}

TEST_F(VdcActionViewTest, ExecutionRunsThroughItsStepsInOrder)
{
    // One row is one run: the switches that make a step fail, the button that answers, and the
    // logged steps and dialog texts in the order they must appear.
    struct TCase {
        const char *Name;
        bool Enabled;
        bool EditAccepted;
        QString Invalid;
        QString Refused;
        QString Question; // "default" for the default confirmator
        int Answer;
        const char *Log;
        QStringList Shown;
    };
    const QString refusal = QStringLiteral("You are not an administrator.");
    // The first failing step ends the run: a refused edit leaves just "post", and an invalid
    // client is reported without asking for permission. An empty question runs the command without
    // a dialog, so its answer 3 plays no part. A question without a question mark gets a full stop
    // and "Do you want to continue?" added; one that ends in a question mark is shown as it is.
    const TCase cases[] = {
        {"runs", true, true, {}, {}, QStringLiteral("default"), 1, "post validate permit dialog execute",
            {QStringLiteral("Confirmation: Are you sure to delete client? [Delete client / Cancel]")}},
        {"disabled", false, true, {}, {}, QStringLiteral("default"), 1, "", {}},
        {"edit refused", true, false, {}, {}, QStringLiteral("default"), 1, "post", {}},
        {"invalid", true, true, QStringLiteral("The client is locked."), {}, QStringLiteral("default"), 1,
            "post validate dialog", {QStringLiteral("Error: The client is locked.")}},
        {"not permitted", true, true, {}, refusal, QStringLiteral("default"), 1, "post validate permit dialog",
            {QStringLiteral("Error: You are not permitted to delete clients.\r\nYou are not an administrator.")}},
        {"declined", true, true, {}, {}, QStringLiteral("default"), 3, "post validate permit dialog",
            {QStringLiteral("Confirmation: Are you sure to delete client? [Delete client / Cancel]")}},
        {"no question", true, true, {}, {}, QString(), 3, "post validate permit confirm execute", {}},
        {"own question", true, true, {}, {}, QStringLiteral("The client has open tasks"), 1,
            "post validate permit confirm dialog execute",
            {QStringLiteral("Confirmation: The client has open tasks.\r\nDo you want to continue? [Remove / Keep]")}},
        {"own question ending in ?", true, true, {}, {}, QStringLiteral("Remove the open tasks too?"), 1,
            "post validate permit confirm dialog execute",
            {QStringLiteral("Confirmation: Remove the open tasks too? [Remove / Keep]")}},
    };
    // The form is shown and activated so that the editor can hold the focus, which makes it the
    // one asked to post when the command starts.
    C.Form.show();
    QApplication::setActiveWindow(&C.Form);
    auto *edit = new TPostingEdit(&C.Form);
    edit->show();
    edit->setFocus();
    for (const TCase &c : cases) {
        // New controls and a new manager keep the callbacks of one case from reaching the next;
        // form and editor are reused.
        TControls controls;
        TVdcActionManager manager(&C.Form, &Clock);
        QStringList log;
        TDialogAnswerer answerer(c.Answer);
        answerer.OnShown = [&log] { log.append(QStringLiteral("dialog")); };
        edit->Accept = c.EditAccepted;
        edit->Posts = 0;
        edit->OnPost = [&log] { log.append(QStringLiteral("post")); };
        TVdcActionView &view = TVdcActionView::Link(&manager, {controls.Large})
                                   .SetActionInfo(QStringLiteral("delete"), QStringLiteral("deleted"),
                                       QStringLiteral("client"), QStringLiteral("clients"))
                                   .AddOnValidate([&] {
                                       log.append(QStringLiteral("validate"));
                                       return c.Invalid;
                                   })
                                   .AddOnPermit([&] {
                                       log.append(QStringLiteral("permit"));
                                       return c.Refused;
                                   })
                                   .SetOnExecute([&] { log.append(QStringLiteral("execute")); });
        // Without arguments SetOnConfirm asks the default question. The word "default" is a marker
        // of this table and appears in no dialog.
        if (c.Question == QLatin1String("default"))
            view.SetOnConfirm();
        else
            view.SetOnConfirm([&](QString &AYes, QString &ANo, QString &AQuestion) {
                log.append(QStringLiteral("confirm"));
                AYes = QStringLiteral("Remove");
                ANo = QStringLiteral("Keep");
                AQuestion = c.Question;
            });
        if (!c.Enabled)
            view.Disable();
        // Carries the state to the action before the click; a disabled action ignores trigger, so
        // the log of that case stays empty.
        manager.UpdateAllControls(true, true);
        // The click on the button goes through the action, like a user's.
        controls.Large->DisplayAction()->trigger();
        EXPECT_EQ(log.join(QLatin1Char(' ')), QString::fromUtf8(c.Log)) << c.Name;
        EXPECT_EQ(answerer.Shown.join(QLatin1Char('\n')).toStdString(), c.Shown.join(QLatin1Char('\n')).toStdString())
            << c.Name;
    }
}

TEST_F(VdcActionViewTest, ShownAndEnabledFollowTheCallbacksAndTheOwner)
{
    TVdcActionView &plain = TVdcActionView::Link(&Manager, {C.Small});
    Manager.UpdateAllControls(true, true);
    EXPECT_FALSE(plain.Action()->isVisible());
    EXPECT_FALSE(plain.Action()->isEnabled());
    EXPECT_EQ(C.Small->Visible(), ivNever);

    bool enabled = true;
    TVdcActionView &view
        = TVdcActionView::Link(&Manager, {C.Large, C.SubItem}).SetOnExecute([] {}).AddOnEnable([&enabled] {
              return enabled;
          });
    // Ready and Visible describe the owner. An owner that is not ready disables the command but
    // keeps it shown; an invisible owner changes nothing, disables or hides, depending on
    // Behavior. Enabler is the answer of the AddOnEnable callback.
    const struct {
        bool Ready;
        bool Visible;
        TVdcActionView::TInvisibleOwnerBehavior Behavior;
        bool Enabler;
        bool Shown;
        bool Enabled;
    } cases[] = {
        {true, true, TVdcActionView::iobShow, true, true, true},
        {false, true, TVdcActionView::iobShow, true, true, false},
        {true, true, TVdcActionView::iobShow, false, true, false},
        {true, false, TVdcActionView::iobShow, true, true, true},
        {true, false, TVdcActionView::iobDisable, true, true, false},
        {true, false, TVdcActionView::iobHide, true, false, false},
        {true, true, TVdcActionView::iobHide, true, true, true},
    };
    for (const auto &c : cases) {
        view.SetIfOwnerInvisible(c.Behavior);
        enabled = c.Enabler;
        Manager.UpdateAllControls(c.Ready, c.Visible);
        EXPECT_EQ(view.Action()->isVisible(), c.Shown);
        EXPECT_EQ(view.Action()->isEnabled(), c.Enabled);
        EXPECT_EQ(C.Large->Visible() == ivAlways, c.Shown);
        EXPECT_EQ(C.Large->Enabled(), c.Enabled);
        EXPECT_EQ(C.SubItem->Enabled(), c.Enabled);
    }

    view.Hide();
    Manager.UpdateAllControls(true, true);
    EXPECT_FALSE(view.Action()->isVisible());
    view.SetOnShow([] { return true; });
    view.Disable();
    Manager.UpdateAllControls(true, true);
    EXPECT_TRUE(view.Action()->isVisible());
    EXPECT_FALSE(view.Action()->isEnabled());
    // Disable counts as an enabler that answers no, so clearing the enablers lifts it.
    view.ClearEnablers();
    Manager.UpdateAllControls(true, true);
    EXPECT_TRUE(view.Action()->isEnabled());
}

TEST_F(VdcActionViewTest, ValidationModeDecidesWhenValidatorsAreAsked)
{
    TDialogAnswerer answerer;
    QString reason = QStringLiteral("Nothing to export.");
    int asked = 0;
    int executed = 0;
    TVdcActionView &view = TVdcActionView::Link(&Manager, {C.Large})
                               .SetActionInfo(QStringLiteral("Export"))
                               .AddOnValidate([&] {
                                   ++asked;
                                   return reason;
                               })
                               .SetOnExecute([&executed] { ++executed; });
    // By default an update does not ask the validators: the command stays enabled and the reason
    // is shown when it is executed.
    Manager.UpdateAllControls(true, true);
    EXPECT_TRUE(view.Action()->isEnabled());
    EXPECT_EQ(asked, 0);
    view.Action()->Execute();
    EXPECT_EQ(executed, 0);
    EXPECT_EQ(answerer.Shown.join(QLatin1Char('\n')), QStringLiteral("Error: Nothing to export."));

    // Now an update asks the validators and a reason disables the command. Executing it does not
    // ask again, so the answer of the last update stands; asked is set to 0 after that update to
    // show it.
    view.SetInteractiveValidationMode(false);
    Manager.UpdateAllControls(true, true);
    EXPECT_FALSE(view.Action()->isEnabled());
    reason.clear();
    Manager.UpdateAllControls(true, true);
    asked = 0;
    view.Action()->Execute();
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(asked, 0);
}

TEST_F(VdcActionViewTest, OfViewsSharingAnActionOnlyTheLastDrivesIt)
{
    TAction action;
    action.SetCaption(QStringLiteral("Print"));
    int first = 0;
    int second = 0;
    // The older view is hidden and has its own executor, so the test would notice if either still
    // reached the action.
    TVdcActionView &older
        = TVdcActionView::Link(&Manager, &action, {C.Large}).Hide().SetOnExecute([&first] { ++first; });
    TVdcActionView &newer = TVdcActionView::Link(&Manager, &action, {C.Small}).SetOnExecute([&second] { ++second; });
    // Views of one action form a chain, and the one linked last is at its end.
    EXPECT_EQ(older.Next(), &newer);
    EXPECT_EQ(newer.Prev(), &older);
    Manager.UpdateAllControls(true, true);
    EXPECT_TRUE(action.isVisible());
    action.Execute();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(VdcActionViewTest, BarManagersStayLockedUntilTheOwnerIsReady)
{
    TVdcActionView::Link(&Manager, {C.Large}).SetOnExecute([] {});
    QSignalSpy repaints(&C.BarManager, &TBarManager::LayoutChanged);
    // Two updates while the owner is not ready, then two when it is: the lock must not pile up
    // with repeated calls, or one release would not lift it.
    Manager.UpdateAllControls(false, true);
    Manager.UpdateAllControls(false, true);
    EXPECT_TRUE(C.BarManager.IsUpdateLocked());
    EXPECT_TRUE(TVdcActionManager::IsBarManagerUpdatePending(&C.BarManager));
    Manager.UpdateAllControls(true, true);
    Manager.UpdateAllControls(true, true);
    EXPECT_TRUE(C.BarManager.IsUpdateLocked()) << "released only after the delay";
    // Drops the signals so far, so that the count shows the release alone: one layout change for
    // all that was held back.
    repaints.clear();
    Clock.Advance(1);
    EXPECT_FALSE(C.BarManager.IsUpdateLocked());
    EXPECT_EQ(repaints.count(), 1);

    // A ready owner does not lock at all; a full update locks regardless.
    Manager.UpdateAllControls(true, true);
    EXPECT_FALSE(C.BarManager.IsUpdateLocked());
    Manager.BarManagerBeginFullUpdate();
    EXPECT_TRUE(C.BarManager.IsUpdateLocked());
    Manager.BarManagerEndFullUpdate();
    Clock.Advance(1);
    EXPECT_FALSE(C.BarManager.IsUpdateLocked());
}

TEST_F(VdcActionViewTest, SharedBarManagerIsCountedAcrossManagers)
{
    {
        auto first = std::make_unique<TVdcActionManager>(nullptr, &Clock);
        auto second = std::make_unique<TVdcActionManager>(nullptr, &Clock);
        // Three managers link one control each, all of the same bar manager, which therefore
        // counts three users. After both local managers are gone, the fixture's is the one left.
        TVdcActionView::Link(&Manager, {C.Large});
        TVdcActionView::Link(first.get(), {C.Small});
        TVdcActionView::Link(second.get(), {C.SubItem});
        EXPECT_EQ(TVdcActionManager::BarManagerUsedCount(&C.BarManager), 3);
        second->BarManagerBeginFullUpdate();
        EXPECT_TRUE(C.BarManager.IsUpdateLocked());
        // A manager freed while it holds the ribbon locked releases it.
        second.reset();
        EXPECT_FALSE(C.BarManager.IsUpdateLocked());
        first.reset();
        EXPECT_EQ(TVdcActionManager::BarManagerUsedCount(&C.BarManager), 1);
    }
    auto barManager = std::make_unique<TBarManager>();
    TVdcActionView::Link(&Manager, {new TBarButton(barManager.get())});
    // The pointer is null after the reset, so the address is noted before to ask the table about
    // it.
    const TBarManager *address = barManager.get();
    barManager.reset();
    EXPECT_EQ(TVdcActionManager::BarManagerUsedCount(address), 0) << "a freed bar manager leaves the table";
}

TEST_F(VdcActionViewTest, LinkingAdoptsCaptionsAndRefusesUnknownControls)
{
    C.Large->SetCaption(QStringLiteral("New Client"));
    C.Large->SetLargeImageIndex(12);
    // The view takes the caption from Large, although Small comes first, because no caption was
    // set on Small.
    TVdcActionView &view = TVdcActionView::Link(&Manager, {C.Small, C.Large});
    EXPECT_EQ(view.Action()->Caption(), QStringLiteral("New Client"));
    EXPECT_EQ(C.Large->LargeImageIndex(), 12) << "a large button keeps its own large picture";
    view.AddLinkedControls({C.Large});
    EXPECT_EQ(view.LinkedControls().LinkedControls().size(), 2);

    QLabel label;
    try {
        view.AddLinkedControls({&label});
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unrecognized control class in TActionView.AddLinkedControls: QLabel"));
    }
    try {
        // The label is still in the list although linking it threw, so giving the controls a
        // caption meets it again and throws too.
        view.SetActionInfo(QStringLiteral("Other"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("Unrecognized control class in TActionLinkedControls.SetCaption: QLabel"));
    }

    TDerivedView &derived = Manager.Add(std::make_unique<TDerivedView>(&Manager, QList<QObject *> {}));
    try {
        derived.FireExecuteEvent();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("The base method TActionView.FireExecuteEvent is not overridden in the descendant: ")
                + QStringLiteral("(anonymous namespace)::TDerivedView"));
    }
}

TEST_F(VdcActionViewTest, CheckedStateReachesTheBarButtons)
{
    TVdcActionView &view = TVdcActionView::Link(&Manager, {C.Small, C.Large, C.Push});
    EXPECT_FALSE(view.ActionChecked());
    // Setting the state once makes the action a toggle: it turns on AutoCheck and gives the small
    // bar button the checked style.
    view.SetActionChecked(true);
    EXPECT_TRUE(view.Action()->AutoCheck());
    EXPECT_TRUE(view.ActionChecked());
    EXPECT_EQ(C.Small->ButtonStyle(), bsChecked);
    EXPECT_TRUE(C.Small->Down());
    EXPECT_TRUE(C.Large->Down());
    Manager.UpdateAllControls(true, true);
    EXPECT_TRUE(view.Action()->isVisible()) << "a pure toggle is shown without executor";
    // Clicking one button flips the shared action, so the other button and the view follow.
    C.Small->DisplayAction()->trigger();
    EXPECT_FALSE(view.ActionChecked());
    EXPECT_FALSE(C.Large->Down());
}
