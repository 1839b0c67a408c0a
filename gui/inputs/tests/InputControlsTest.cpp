// Input views over in-memory lists: what is asked during a build is replayed after it, events fire
// only when asked, ids match on all 64 bits, and the manager's modified and ready-to-save rules.
#include "gui/IntegerSpinEditView.h"
#include "gui/inputs/CheckBoxView.h"
#include "gui/inputs/ClassInputControl_CurrencyEdit.h"
#include "gui/inputs/ClassVDC_Period.h"
#include "gui/inputs/ComboBoxView.h"
#include "gui/inputs/ListBoxView.h"
#include "gui/inputs/RichViewFrameView.h"
#include "gui/inputs/TextComboBoxView.h"
#include "gui/inputs/TextEditView.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcActionView.h"
#include "gui/tests/PostHookedView.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/SpinEdit.h"
#include "testsupport/PrintQt.h"

#include "platform/widgets/Button.h"
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// Fixed items; AddMissingListItem adds 77 only.
class TFixedData : public TInputControlData
{
public:
    // The select text is optional: when it is empty, the control target decides whether there is a
    // prompt at all.
    TFixedData(QList<QPair<QString, qint64>> AItems, TControlTarget ATarget, const QString &ASelectText = QString())
        : TInputControlData(ATarget, ASelectText), FItems(std::move(AItems))
    { }
    // Adds the items in the order given. Tests that expect another order, such as 'apple' before
    // 'pear', rely on the list's own sorting.
    void AddListItems() override
    {
        for (const auto &[text, id] : FItems)
            AddListItem(text, id);
    }
    // Asked when a requested id is not in the list. It returns the index of the new item, or -1 if
    // there is none to add, so 77 becomes selectable while 99 ends as no selection.
    int AddMissingListItem(qint64 AID) override { return AID == 77 ? AddListItem(QStringLiteral("added"), 77) : -1; }

private:
    QList<QPair<QString, qint64>> FItems;
};

/// Fixed items built on a worker of the manager's pool.
class TThreadedFixedData : public TFixedData
{
public:
    using TFixedData::TFixedData;
    // A TFixedData list is complete when Build returns. This one is built on a worker, so its
    // result arrives later and the test has to wait for it.
    bool LaunchBuildThread(TControlView *AControlView) override
    {
        return StartBuild(AControlView, false, nullptr, nullptr);
    }
};

QStringList Texts(const QComboBox &ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts << ACombo.itemText(i);
    return texts;
}

// Plays the form that owns the manager: it answers the ready and modified questions from plain
// members and counts the calls, so a test can check which events were fired and how often.
class InputControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callbacks read the members when they are called, so a test can change OwnerReady or
        // ModifiedHandled halfway through.
        Manager.SetOwnerReady([this] { return OwnerReady; });
        Manager.SetOwnerUAC([this] { ++UpdateAll; });
        Manager.SetOwnerModified([this](bool) {
            ++Modified;
            return ModifiedHandled;
        });
    }
    // Returns a view that is not built yet, so a test can first queue requests on it. The manager
    // owns the view and Form owns the combo box.
    TComboBoxView *Combo(QList<QPair<QString, qint64>> AItems, TControlTarget ATarget = ctSelectControl,
        const QString &ASelectText = QStringLiteral("-- SELECT --"))
    {
        auto *combo = new TComboBoxEdit(&Form);
        auto *view = TComboBoxView::Create(
            &Form, &Manager, combo, std::make_unique<TFixedData>(std::move(AItems), ATarget, ASelectText));
        view->SetOnChange([this](qint64 AID) { Changes << AID; });
        return view;
    }
    // Change events of the lists wait in the manager's queue. Tests run it before reading Changes,
    // and also before claiming that nothing was fired, as an event could still be waiting.
    void RunQueue() { Manager.Synchronizer()->ProcessQueue(false); }

    // Declared before Manager, so it is destroyed after it: the views go first, while their
    // widgets still exist.
    QWidget Form;
    TInputControlManager Manager;
    bool OwnerReady = true;
    bool ModifiedHandled = true;
    int UpdateAll = 0;
    int Modified = 0;
    QList<qint64> Changes;
};

} // namespace

TEST_F(InputControls, ControlTargetsAndTheirPrompts)
{
    // Without a text of its own a filter gets the default prompt and an edit target gets none. A
    // text passed in replaces the default.
    TInputControlData filter(ctFilterControl);
    EXPECT_EQ(filter.SelectText(), QStringLiteral("-- All Items --"));
    TInputControlData edit(ctEditControl);
    EXPECT_EQ(edit.SelectText(), QString());
    TInputControlData select(ctSelectControl, QStringLiteral("-- SELECT CLIENT --"));
    EXPECT_EQ(select.SelectText(), QStringLiteral("-- SELECT CLIENT --"));
    try {
        // The cast makes a value that is none of the targets. A try block is used instead of
        // EXPECT_THROW because the message is compared too.
        select.SetControlTarget(TControlTarget(9));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid control target in TInputControlData.SetControlTarget"));
    }
}

TEST_F(InputControls, AComboReplaysRequestsOfTheBuildAndMatchesWholeIds)
{
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1, the id of 'apple'. A comparison cut to 32
    // bits would mix up the two items.
    TComboBoxView *view = Combo({{QStringLiteral("pear"), 4294967297}, {QStringLiteral("apple"), 1}});
    auto *dependent = new TTextEdit(&Form);
    auto *dependentView = TTextEditView::Link(&Form, &Manager, dependent, true, nullptr, nullptr);
    dependentView->Build();
    // The dependent edit is enabled only while the combo has a real choice: it goes on with 'pear'
    // and off again when the id becomes 0.
    view->AddEnableOnSelect(dependentView);
    EXPECT_FALSE(view->ComboBox()->isEnabled()) << "disabled until built";

    // The list has no items yet, so the id is only remembered. Build applies it once the rows are
    // there.
    view->SetID(4294967297, false);
    EXPECT_TRUE(view->IsInputPending()) << "building";
    view->Build();
    EXPECT_EQ(Texts(*view->ComboBox()),
        (QStringList {QStringLiteral("-- SELECT --"), QStringLiteral("apple"), QStringLiteral("pear")}));
    EXPECT_EQ(view->GetText(), QStringLiteral("pear")) << "the high bits select their own record";
    EXPECT_EQ(view->GetID(), 4294967297);
    EXPECT_TRUE(dependent->isEnabled());
    EXPECT_TRUE(view->ComboBox()->isEnabled());
    RunQueue();
    EXPECT_TRUE(Changes.isEmpty()) << "a request without events stays silent";

    // 99 is not in the list and the data answers -1 for it, so the former choice is dropped
    // instead of being kept.
    view->SetID(99, false);
    EXPECT_EQ(view->GetID(), 0) << "an id the list lacks unselects";
    EXPECT_FALSE(dependent->isEnabled());
    view->SetID(77, false);
    EXPECT_EQ(view->GetText(), QStringLiteral("added")) << "the data adds a missing item";

    // The second argument asks for events: one change with id 1 is recorded and the form is marked
    // modified once. The silent calls before it added nothing to either.
    view->SetID(1, true);
    RunQueue();
    EXPECT_EQ(Changes, QList<qint64>({1}));
    EXPECT_EQ(Modified, 1);

    QTest::keyClick(view->ComboBox(), Qt::Key_Delete);
    RunQueue();
    EXPECT_EQ(view->GetID(), 0);
    EXPECT_EQ(Changes, QList<qint64>({1, 0})) << "Delete clears the choice through the change handler";
    QTest::keyClick(view->ComboBox(), Qt::Key_Escape);
    EXPECT_EQ(Changes.size(), 2);

    // The item 77 stays in the list after the choice has moved on. Sorting puts it in row 1, after
    // the prompt in row 0 and before 'apple' in row 2 and 'pear' in row 3.
    view->SetID(4294967297, false);
    EXPECT_EQ(Texts(*view->ComboBox()),
        (QStringList {
            QStringLiteral("-- SELECT --"), QStringLiteral("added"), QStringLiteral("apple"), QStringLiteral("pear")}));
    // The 1 is an id, not a row: it removes 'apple' in row 2. The choice moves from 'pear' to the
    // row before the removed one, 2 - 1 = 1, which is 'added' with id 77.
    view->DeleteItem(1, false);
    EXPECT_EQ(view->GetText(), QStringLiteral("added")) << "the item before the deleted one";
    EXPECT_EQ(view->GetID(), 77);
}

TEST_F(InputControls, AnIdWishedWithABuildWhileTheFirstBuildEndsIsShownAndRead)
{
    auto *combo = new TComboBoxEdit(&Form);
    // The hooked view type is made by hand and passed to Add, which takes ownership and returns
    // the pointer the test goes on using.
    auto *view = Manager.Add(std::make_unique<test::TPostHookedView<TComboBoxView>>(&Form, &Manager, combo,
        std::make_unique<TThreadedFixedData>(
            QList<QPair<QString, qint64>> {{QStringLiteral("North"), 1}, {QStringLiteral("South"), 2}}, ctSelectControl,
            QString())));
    // A form that reads its linked objects asks for the id and a build just after the first build posted.
    view->AfterPost = [view] {
        // The wish and the second build come in while the end of the first build is still under
        // way. Neither may be lost: a lost id would leave 'South' unselected.
        view->SetToBeSelectedID(2);
        view->Build();
    };
    Manager.BuildControls();
    // The wait has to cover the build asked for in the hook as well, otherwise the view would
    // still be waiting in the next check.
    Manager.WaitForControls();
    EXPECT_FALSE(view->NeedToWaitForControl());
    EXPECT_EQ(combo->currentText(), QStringLiteral("South"));
    EXPECT_EQ(view->GetID(), 2);
}

TEST_F(InputControls, SingleItemOptionsAndARequiredCombo)
{
    // The list also has a prompt row, which does not count: one real item is enough for the
    // single-item options.
    TComboBoxView *single = Combo({{QStringLiteral("only"), 5}});
    // Both options act at the end of a build, so they are set before it. The only item is then
    // chosen and the combo is disabled, as there is nothing else to choose.
    single->SetSelectSingleItemAfterBuild(true);
    single->SetDisableSingleItemAfterBuild(true);
    single->Build();
    EXPECT_EQ(single->GetID(), 5);
    EXPECT_FALSE(single->ComboBox()->isEnabled());

    TComboBoxView *required = Combo({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    // With no unselected state allowed, a combo showing only its prompt counts as pending input
    // until an item is chosen.
    required->SetAllowUnselectedID(false);
    required->Build();
    EXPECT_FALSE(required->HasID());
    EXPECT_TRUE(required->IsInputPending());
    // The user cannot answer a read-only list, so the missing choice no longer counts as pending
    // although there is still no id.
    required->SetReadOnly(true);
    EXPECT_FALSE(required->IsInputPending()) << "a read-only list is not waiting for input";
    EXPECT_FALSE(required->ComboBox()->isEnabled());
}

TEST_F(InputControls, ACheckBoxEnablesItsDependentsAndWritesFalseWhileBuilding)
{
    bool value = true;
    QList<bool> written;
    auto *box = new TCheckBox(QStringLiteral("Active"), &Form);
    TCheckBoxView *view = TCheckBoxView::Link(
        &Form, &Manager, box, [&] { return value; }, [&](bool AValue) { written << AValue; });
    QList<bool> changes;
    view->SetOnChange([&](bool AValue) { changes << AValue; });
    // The dependent combo is built first, so that from here on its enabled state tells only about
    // the check box.
    TComboBoxView *dependent = Combo({{QStringLiteral("a"), 1}});
    dependent->Build();
    view->AddEnableOnCheck(dependent);

    // The linked value is true, yet false is written: a view that is not built does not pass on a
    // state it has not shown.
    Manager.WriteToLinkedObjects();
    EXPECT_EQ(written, QList<bool>({false})) << "false while building";
    // The value is read now but shown only by Build, which also switches the dependents and fires
    // no change event.
    Manager.ReadFromLinkedObjects(false);
    EXPECT_FALSE(box->isChecked()) << "queued";
    view->Build();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(dependent->ComboBox()->isEnabled());
    RunQueue();
    EXPECT_TRUE(changes.isEmpty());

    // The box stays checked while it is disabled. Dependents need a box that is both enabled and
    // checked, so enabling it again is enough to bring them back.
    view->SetEnabled(false);
    EXPECT_FALSE(dependent->ComboBox()->isEnabled()) << "disabling the box disables what it controls";
    view->SetEnabled(true);
    EXPECT_TRUE(dependent->ComboBox()->isEnabled());

    // Unlike the reading above, this call asks for events: the change handler, the linked setter
    // and the modified counter all see it.
    view->SetChecked(false, true);
    RunQueue();
    EXPECT_EQ(changes, QList<bool>({false}));
    EXPECT_EQ(written.last(), false);
    EXPECT_FALSE(dependent->ComboBox()->isEnabled());
    EXPECT_EQ(Modified, 1);
}

TEST_F(InputControls, ModifiedEventsNestAndRefreshTheSaveActionsOnce)
{
    TVdcActionManager actions(&Form);
    TButton button(QStringLiteral("Save"), &Form);
    TVdcActionView &save = TVdcActionView::Link(&actions, {&button}).SetOnExecute([] {});
    bool formValid = true;
    // The form check is consulted at each refresh along with the state of the controls, so
    // changing formValid shows only after a refresh.
    Manager.SetSaveActions({&save}, [&] { return formValid; });
    auto *box = new TCheckBox(QString(), &Form);
    TCheckBoxView *view = TCheckBoxView::Link(&Form, &Manager, box, nullptr, nullptr);
    Manager.RefreshActions();
    EXPECT_FALSE(save.Action()->isEnabled()) << "a view is still being built";
    view->Build();
    Manager.RefreshActions();
    EXPECT_TRUE(save.Action()->isEnabled());

    // Starts at -1 so that a nested call returning false, stored as 0, can be told from a handler
    // that never ran.
    int inner = -1;
    // Replaces the fixture's handler by one that makes the form invalid and fires the event again
    // from inside itself.
    Manager.SetOwnerModified([&](bool) {
        ++Modified;
        formValid = false;
        inner = int(Manager.FireModifiedEvent());
        return true;
    });
    // The outer call returns true and the nested one false. The test does not refresh here, so
    // Save can go off only because the outer event refreshed after the handler had cleared
    // formValid.
    EXPECT_TRUE(Manager.FireModifiedEvent());
    EXPECT_EQ(Modified, 1) << "the nested event does not call the setter again";
    EXPECT_EQ(inner, 0);
    EXPECT_FALSE(save.Action()->isEnabled()) << "the outer event refreshed the actions";

    // From here the handler only reports whether it dealt with the change. With true no update of
    // all controls follows; with false the manager makes exactly one.
    Manager.SetOwnerModified([&](bool) { return ModifiedHandled; });
    UpdateAll = 0;
    ModifiedHandled = true;
    view->FireModifiedEvent(true);
    EXPECT_EQ(UpdateAll, 0);
    ModifiedHandled = false;
    view->FireModifiedEvent(true);
    EXPECT_EQ(UpdateAll, 1) << "an unhandled modified event updates all controls";

    // An empty list of actions is accepted and ties no action to this view.
    view->DisableOnPendingInput({});
    auto *edit = new TTextEdit(&Form);
    TTextEditView *text = TTextEditView::Link(&Form, &Manager, edit, true, nullptr, nullptr);
    text->Build();
    // The handler above left the form invalid. It has to be valid again, or Save would stay off
    // for a reason that has nothing to do with typing.
    formValid = true;
    Manager.RefreshActions();
    EXPECT_TRUE(save.Action()->isEnabled());
    // Names the action to hold back while this edit has text that is typed but not posted.
    text->DisableOnPendingInput({&save});
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("typed"));
    EXPECT_TRUE(text->IsInputPending());
    Manager.RefreshActions();
    EXPECT_FALSE(save.Action()->isEnabled()) << "typing not yet posted blocks saving";
    // Posts the typed text without moving the focus, which ends the pending state. The actions
    // still need a refresh to show it.
    edit->PostEditValue();
    Manager.RefreshActions();
    EXPECT_TRUE(save.Action()->isEnabled());
}

TEST_F(InputControls, TextEditValuesPendingInputAndPostingOnWrite)
{
    QString value = QStringLiteral("  spaced  ");
    auto *edit = new TTextEdit(&Form);
    TTextEditView *view = TTextEditView::Link(
        &Form, &Manager, edit, false, [&] { return value; }, [&](const QString &AValue) { value = AValue; });
    // The value is read before the build, so it waits in the view and appears in the edit with
    // Build.
    Manager.ReadFromLinkedObjects(false);
    view->Build();
    EXPECT_EQ(edit->EditValue(), QStringLiteral("  spaced  ")) << "kept as given";
    // The text is trimmed when it is read from the view, not when it is shown: the edit keeps the
    // outer spaces of '  spaced  '.
    EXPECT_EQ(view->GetText(), QStringLiteral("spaced"));
    EXPECT_FALSE(view->IsInputPending());

    // Three spaces trim to an empty text, which a required edit refuses: the view reports pending
    // input, and posting fails with a message.
    view->SetText(QStringLiteral("   "), false);
    EXPECT_TRUE(view->IsInputPending()) << "a required text of spaces";
    EXPECT_FALSE(edit->PostEditValue());
    EXPECT_EQ(edit->ValidationError(), QStringLiteral("Please enter a non-empty text value"));

    // A text set by the program leaves automatic recalculation allowed. Typing turns it off, so
    // that a recalculated value does not replace what the user entered, until it is allowed again
    // explicitly.
    EXPECT_TRUE(view->CanAutoRecalcValue());
    edit->setFocus();
    // Everything is selected first, so the typing replaces the three spaces instead of being added
    // to them.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("typed"));
    EXPECT_FALSE(view->CanAutoRecalcValue());
    // Five keystrokes make one event, and the silent SetText before them made none.
    EXPECT_EQ(Modified, 1) << "the first keystroke marks the form modified";
    // Writing posts the open input first, so a save does not depend on the user having left the
    // edit.
    Manager.WriteToLinkedObjects();
    EXPECT_EQ(value, QStringLiteral("typed")) << "typing not yet posted is written";
    view->SetCanAutoRecalcValue(true);
    EXPECT_TRUE(view->CanAutoRecalcValue());
}

// An evaluator either calls its consumer and returns true, or returns false and delivers later or
// not at all. The view chooses by this result between showing the value and entering its loading
// state.
TEST_F(InputControls, AnEvaluatedTextIsShownAtOnceOrAfterLoading)
{
    auto *edit = new TTextEdit(&Form);
    TTextEditView *view = TTextEditView::Link(&Form, &Manager, edit, true, nullptr, nullptr);
    view->Build();

    // Delivered at once: no loading state.
    view->EvalText([](const TDBC_ValueConsumer &AConsumer) {
        AConsumer(Variant(QStringLiteral("at once")));
        return true;
    });
    EXPECT_EQ(edit->EditValue(), QStringLiteral("at once"));
    EXPECT_FALSE(Manager.IsLoadingControls());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(Manager.IsReadyToSave());

    // Delivered later: "Loading..." in a disabled edit, and no saving until the value arrives.
    TDBC_ValueConsumer later;
    view->EvalText([&](const TDBC_ValueConsumer &AConsumer) {
        // The consumer is copied so that it outlives the call. The test then plays the cache and
        // decides when the value arrives.
        later = AConsumer;
        return false;
    });
    EXPECT_EQ(edit->EditValue(), QStringLiteral("Loading..."));
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(Manager.IsLoadingControls());
    EXPECT_TRUE(view->NeedToWaitForControl());
    EXPECT_FALSE(Manager.IsReadyToSave());
    // Earlier steps may already have updated the form, so the later check compares with this count
    // and not with 0.
    const int updates = UpdateAll;
    // The value takes effect within the call, without running the queue. The integer 42 is shown
    // as the text '42', and the edit is enabled again.
    later(Variant(qint64(42)));
    EXPECT_EQ(edit->EditValue(), QStringLiteral("42"));
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(view->NeedToWaitForControl());
    EXPECT_TRUE(Manager.IsReadyToSave());
    EXPECT_GT(UpdateAll, updates) << "the end of loading updates the form";

    // A reader of a value that never comes does not hang: the edit is given back as it was.
    view->SetReadOnly(true);
    // Returns false and drops the consumer, so no value can ever arrive. The edit was made
    // read-only before it, which has to survive the loading state.
    view->EvalText([](const TDBC_ValueConsumer &) { return false; });
    // GetText ends the loading state by itself when there is nothing left to wait for. The
    // placeholder stays as the text, and the edit is enabled but still read-only.
    EXPECT_EQ(view->GetText(), QStringLiteral("Loading..."));
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(Manager.IsLoadingControls());
}

TEST_F(InputControls, ATextEditBuiltOrFreedWhileLoadingStaysDisabledThenIgnoresALateValue)
{
    auto *edit = new TTextEdit(&Form);
    TTextEditView *view = TTextEditView::Link(&Form, &Manager, edit, true, nullptr, nullptr);
    TDBC_ValueConsumer later;
    // The evaluation starts before the view is built, so the end of the build meets a value that
    // is still loading and must not enable the edit.
    view->EvalText([&](const TDBC_ValueConsumer &AConsumer) {
        later = AConsumer;
        return false;
    });
    view->Build();
    EXPECT_FALSE(edit->isEnabled()) << "a build during loading keeps the edit disabled";
    // A value under way counts as pending input, which keeps the form from saving the placeholder.
    EXPECT_TRUE(view->IsUserInputPending());
    EXPECT_FALSE(Manager.IsReadyToSave());
    ASSERT_TRUE(Manager.IsLoadingControls());
    // Deleting the view ends its share in the manager's loading state, otherwise the form could
    // not become ready again.
    Manager.Delete(view);
    EXPECT_FALSE(Manager.IsLoadingControls());
    // The test's copy of the consumer outlives the view. Calling it must do nothing, so the edit
    // keeps the placeholder it had when the view was deleted.
    later(Variant(QStringLiteral("late")));
    EXPECT_EQ(edit->EditValue(), QStringLiteral("Loading..."));
}

TEST_F(InputControls, AnEditThatOutlivesItsViewFiresItsHandlersIntoNothing)
{
    // A form's widgets go after its manager, and closing them still fires their focus and change events.
    auto *edit = new TTextEdit(&Form);
    auto *currency = new TCurrencyEdit(&Form);
    auto *rich = new TRichTextEdit(&Form);
    TTextEditView *view = TTextEditView::Link(&Form, &Manager, edit, true, nullptr, nullptr);
    TCurrencyEditView *currencyView = TCurrencyEditView::Link(&Form, &Manager, currency, true, nullptr, nullptr);
    TRichViewFrameView *richView = TRichViewFrameView::Link(&Form, &Manager, rich, nullptr, nullptr);
    view->Build();
    currencyView->Build();
    richView->Build();
    // Only the views are deleted. The editors belong to Form and still carry the handlers the
    // views installed.
    Manager.Delete(view);
    Manager.Delete(currencyView);
    Manager.Delete(richView);
    const int modified = Modified;
    // The cast gives both editors one type, as the elements of an initializer list must agree.
    for (TTextEdit *box : {edit, static_cast<TTextEdit *>(currency)}) {
        // The first pair of parentheses fetches the handler and the second one calls it, as the
        // widget would do by itself.
        box->OnChange()();
        box->OnEditValueChanged()();
        box->OnFocusChanged()();
        QString error;
        // '12' is a fair value for both the text and the currency edit. With its view gone, the
        // validator leaves the error text empty.
        box->OnValidate()(QStringLiteral("12"), error);
        EXPECT_TRUE(error.isEmpty());
    }
    // Typing reaches the text-change handler, leaving the editor posts the typed text.
    rich->insertPlainText(QStringLiteral("typed"));
    EXPECT_TRUE(rich->HasUnpostedChange());
    rich->PostEditValue();
    // An event that had only been queued would be counted here, so the comparison comes after the
    // queue has run.
    RunQueue();
    EXPECT_EQ(Modified, modified);
}

TEST_F(InputControls, ListChoiceAndSpinControlsThatOutliveTheirViewsFireIntoNothing)
{
    // Each view takes ownership of its data, so the lambda makes a new list for each control that
    // needs one.
    const auto items = [] {
        return std::make_unique<TFixedData>(
            QList<QPair<QString, qint64>> {{QStringLiteral("one"), 1}, {QStringLiteral("two"), 2}}, ctListControl);
    };
    auto *check = new TCheckBox(QString(), &Form);
    auto *combo = new TComboBoxEdit(&Form);
    auto *text = new TComboBoxEdit(&Form);
    // Only an editable combo has a line edit; without this, lineEdit() would return null where the
    // typing is imitated below.
    text->setEditable(true);
    auto *list = new TListBox(&Form);
    auto *checks = new TCheckComboBox(&Form);
    auto *spin = new TSpinEdit(&Form);
    std::vector<TControlView *> views {TCheckBoxView::Link(&Form, &Manager, check, nullptr, nullptr),
        TComboBoxView::Create(&Form, &Manager, combo, items()),
        TTextComboBoxView::Create(&Form, &Manager, text,
            std::make_unique<TFixedData>(QList<QPair<QString, qint64>> {{QStringLiteral("Mr."), 0}}, ctEditControl)),
        TListBoxView::Create(&Form, &Manager, list, items()),
        TCheckComboBoxView::Create(&Form, &Manager, checks, items()),
        TIntegerSpinEditView::Link(&Form, &Manager, spin, nullptr, nullptr)};
    // The views are built before they are deleted, so the handlers are tried in the state of a
    // finished form and not of one still building.
    for (TControlView *view : views)
        view->Build();
    for (TControlView *view : views)
        Manager.Delete(view);
    const int modified = Modified;
    check->OnChange()();
    for (TComboBoxEdit *box : {combo, text}) {
        box->OnChange()();
        // False hands the key back to the widget: without a view there is no choice to clear.
        EXPECT_FALSE(box->OnKeyDown()(Qt::Key_Delete, {})) << "not handled";
    }
    // Qt emits textEdited only for edits by the user, so the signal is emitted by hand to imitate
    // typing.
    emit text->lineEdit()->textEdited(QStringLiteral("Dr."));
    list->OnClick()();
    list->OnDoubleClick()();
    list->OnKeyDown()(Qt::Key_Delete, {});
    checks->OnChange()();
    spin->OnChange()();
    RunQueue();
    EXPECT_EQ(Modified, modified);
}

TEST_F(InputControls, RichTextLoadsSilentlyAndPostsOnce)
{
    TExtRichText stored;
    stored.PlainText = QStringLiteral("stored note");
    QTextDocument document;
    // The bold word gives the stored value real formatting, while its plain text stays 'stored
    // note' for the comparisons.
    document.setHtml(QStringLiteral("<b>stored</b> note"));
    stored.Assign(document);
    QList<TExtRichText> written;
    auto *editor = new TRichTextEdit(&Form);
    TRichViewFrameView *view = TRichViewFrameView::Link(
        &Form, &Manager, editor, [&] { return stored; }, [&](const TExtRichText &AValue) { written << AValue; });
    int changes = 0;
    view->SetOnChange([&](const TExtRichText &) { ++changes; });

    // The view is not built yet, so a blank value is written and not the stored one, which it has
    // not read.
    Manager.WriteToLinkedObjects();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].IsBlank()) << "blank while building";
    Manager.ReadFromLinkedObjects(false);
    view->Build();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("stored note"));
    // The cursor is put back to the start, so a long note opens at its beginning.
    EXPECT_TRUE(editor->textCursor().atStart());
    EXPECT_FALSE(editor->IsModified());
    // Both counters can only grow, so a sum of 0 proves that neither event was fired.
    EXPECT_EQ(changes + Modified, 0) << "reading fires nothing";

    view->SetRichText(written[0], true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Modified, 1);
    EXPECT_TRUE(written.last().IsBlank());

    view->InsertPlainText(QStringLiteral("program text"));
    EXPECT_EQ(changes, 2) << "a change by the program is reported at once";
    // Text inserted by the program is posted at once and leaves nothing pending, unlike typing,
    // which waits until it is posted.
    EXPECT_FALSE(view->IsUserInputPending());
    Manager.WriteToLinkedObjects();
    EXPECT_EQ(written.last().PlainText, QStringLiteral("program text"));
    EXPECT_FALSE(editor->IsModified());

    TExtRichText damaged;
    // These bytes are no packed text, so unpacking fails. That has to happen before the editor is
    // touched, or its present text would be lost.
    damaged.RichTextZip = Variant(QByteArray("not packed"));
    try {
        view->SetRichText(damaged, false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Failed to write rtf text to the editor"));
    }
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("program text")) << "a damaged value changes nothing";
}

TEST_F(InputControls, PeriodCombosOfferTheirPeriodsInOrder)
{
    auto *week = TInputControlData_PeriodWeek::Link(&Form, &Manager, new TComboBoxEdit(&Form), false);
    // The data is not threaded, so the rows can be read right after Build. The false leaves out
    // the empty row that the quarters below ask for with true.
    week->Build();
    EXPECT_EQ(Texts(*week->ComboBox()),
        (QStringList {QStringLiteral("1st Week"), QStringLiteral("2nd Week"), QStringLiteral("3rd Week"),
            QStringLiteral("4th Week"), QStringLiteral("5th Week")}));
    auto *withEmpty = TInputControlData_PeriodQuarter::Link(&Form, &Manager, new TComboBoxEdit(&Form), true);
    // The ignored name is matched without regard to case: '2ND quarter' removes '2nd Quarter'.
    withEmpty->SetToBeIgnoredName(QStringLiteral("2ND quarter"));
    withEmpty->Build();
    EXPECT_EQ(Texts(*withEmpty->ComboBox()),
        (QStringList {
            QString(), QStringLiteral("1st Quarter"), QStringLiteral("3rd Quarter"), QStringLiteral("4th Quarter")}));
    EXPECT_EQ(withEmpty->GetID(0), 0);
    // The argument is a row. Row 0 is the empty one with id 0, row 1 the first quarter and row 2
    // the third, whose id is still 3: ids follow the period and do not close the gap.
    EXPECT_EQ(withEmpty->GetID(2), 3);
    auto *month = TInputControlData_PeriodMonth::Link(&Form, &Manager, new TComboBoxEdit(&Form), false);
    // An ignored name that matches no item removes nothing, so all 12 months remain.
    month->SetToBeIgnoredName(QStringLiteral("no month"));
    month->Build();
    EXPECT_EQ(month->GetItemCount(), 12);
    EXPECT_EQ(month->ComboBox()->itemText(0), QStringLiteral("01 - Jan"));
}

TEST_F(InputControls, AToggleSwitchShowsYesAndNoUnlessConfigured)
{
    auto *plain = new TToggleSwitch(QStringLiteral("Billable"), &Form);
    TToggleSwitchView *view = TToggleSwitchView::Link(&Form, &Manager, plain, &Form, nullptr, nullptr);
    auto *configured = new TToggleSwitch(QString(), &Form);
    // State texts set before the view is linked are kept. A switch without them gets 'No' and
    // 'Yes' from the view.
    configured->SetStateIndicator(TToggleSwitch::sikText, QStringLiteral("Off"), QStringLiteral("On"));
    // Set before the build, so the state is queued and appears as 'On' after BuildControls. With
    // an empty caption only the state text is shown.
    TToggleSwitchView::Link(&Form, &Manager, configured, nullptr, nullptr, nullptr)->SetChecked(true, false);
    Manager.BuildControls();
    EXPECT_EQ(plain->text(), QStringLiteral("Billable  No"));
    EXPECT_EQ(configured->text(), QStringLiteral("On"));
    view->SetChecked(true, false);
    // The caption and the state are kept apart and joined for display, so a new caption keeps
    // 'Yes' and GetCaption returns the caption alone.
    view->SetCaption(QStringLiteral("Billed"));
    EXPECT_EQ(view->GetCaption(), QStringLiteral("Billed"));
    EXPECT_EQ(plain->text(), QStringLiteral("Billed  Yes"));
}

TEST_F(InputControls, ACheckComboAddsCheckedIdsToItsTagSet)
{
    auto *box = new TCheckComboBox(&Form);
    TCheckComboBoxView *view = TCheckComboBoxView::Create(&Form, &Manager, box,
        std::make_unique<TFixedData>(QList<QPair<QString, qint64>> {{QStringLiteral("c"), 3}, {QStringLiteral("e"), 5},
                                         {QStringLiteral("g"), 7}},
            ctListControl));
    // Starts with a text the view would not write, so the empty value below proves that the setter
    // was called.
    QString written = QStringLiteral("unset");
    view->Link(nullptr, [&](const QString &AValue) { written = AValue; });
    // Queued until the build. The order of the tags does not matter: '<7><3>' is read back as
    // '<3><7>', in item order.
    view->SetValue(QStringLiteral("<7><3>"), false);
    view->WriteToLinkedObject();
    EXPECT_EQ(written, QString()) << "empty while building";
    view->Build();

    // The steps build on each other, as SetValue only adds checks: an empty set clears nothing, 5
    // joins 3 and 7, and 9 is unknown to list and data and changes nothing. 77 is added as
    // 'added', which sorts before 'c' and so comes first.
    const struct {
        const char *TagSet;
        const char *Value;
    } steps[] = {
        {"", "<3><7>"}, {"<5>", "<3><5><7>"}, {"<9>", "<3><5><7>"},
        {"<77>", "<77><3><5><7>"}, // item order: the items are sorted by text
    };
    EXPECT_EQ(view->GetValue(), QStringLiteral("<3><7>"));
    EXPECT_EQ(view->GetText(), QStringLiteral("c, g"));
    for (const auto &step : steps) {
        view->SetValue(QString::fromLatin1(step.TagSet), false);
        EXPECT_EQ(view->GetValue(), QString::fromLatin1(step.Value)) << step.TagSet;
    }
    EXPECT_TRUE(view->GetCheckedByID(77)) << "the data added the missing item";
    // A tag set with anything after its last tag is refused as a whole; the value written below
    // shows that the checks stayed as they were.
    EXPECT_THROW(view->SetValue(QStringLiteral("<3>x"), false), Exception);
    EXPECT_TRUE(Changes.isEmpty());

    // Row 0 is 'added' since the sorting, so unchecking it takes 77 out and leaves 3, 5 and 7.
    box->SetItemChecked(0, false);
    RunQueue();
    EXPECT_EQ(written, QStringLiteral("<3><5><7>")) << "a user change writes the value";
    EXPECT_EQ(Modified, 1);
}

TEST_F(InputControls, ATextComboTrimsAndReplaysItsText)
{
    auto *combo = new TComboBoxEdit(&Form);
    // Both suggestions have the id 0, because this combo finds its items by text and not by id.
    TTextComboBoxView *view = TTextComboBoxView::Create(&Form, &Manager, combo,
        std::make_unique<TFixedData>(
            QList<QPair<QString, qint64>> {{QStringLiteral("Mr."), 0}, {QStringLiteral("Ms."), 0}}, ctEditControl));
    QString value = QStringLiteral("  Dr.  ");
    view->Link([&] { return value; }, [&](const QString &AValue) { value = AValue; });
    // The text is read before the build and waits in the view. It matches no suggestion and is
    // shown all the same, as the list only offers texts.
    Manager.ReadFromLinkedObjects(false);
    view->Build();
    EXPECT_EQ(view->GetItemCount(), 2) << "no prompt for an edit target";
    EXPECT_EQ(view->GetText(), QStringLiteral("Dr.")) << "a text that is no suggestion, trimmed";
    // The match ignores case and the spelling of the list wins: 'ms.' becomes 'Ms.'.
    view->SetText(QStringLiteral("ms."), false);
    EXPECT_EQ(view->GetText(), QStringLiteral("Ms."));
    // The key writes the empty text straight to the linked value, without a call of
    // WriteToLinkedObjects.
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(value, QString()) << "Delete clears the text and writes it";
}

TEST_F(InputControls, AListBoxRunsItsCommandsAndReadsZeroWithoutSelection)
{
    auto *list = new TListBox(&Form);
    TListBoxView *view = TListBoxView::Create(&Form, &Manager, list,
        std::make_unique<TFixedData>(
            QList<QPair<QString, qint64>> {{QStringLiteral("one"), 1}, {QStringLiteral("two"), 2}}, ctListControl));
    QStringList calls;
    // The comma expression records the call and then returns true to report the command as
    // handled.
    view->SetOnEditItem([&] { return calls << QStringLiteral("edit"), true; });
    view->SetOnCreateItem([&] { return calls << QStringLiteral("create"), true; });
    view->SetOnDeleteItem([&] { return calls << QStringLiteral("delete"), true; });
    // Chosen before the build and applied by it, as in the combos.
    view->SetID(2, false);
    view->Build();
    EXPECT_EQ(view->GetText(), QStringLiteral("two"));
    // No item has the id -1, so the selection is cleared and the id reads 0.
    view->SetID(-1, false);
    EXPECT_EQ(view->GetID(), 0) << "no selection reads 0";
    // The commands run although nothing is selected. Return edits, Delete deletes and plain Insert
    // creates, while Insert with Ctrl is ignored, so four keys make three calls.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_EQ(calls, (QStringList {QStringLiteral("edit"), QStringLiteral("delete"), QStringLiteral("create")}));
}

TEST_F(InputControls, AFocusRequestOfTheBuildIsAppliedWhenTheWindowHasNoFocusedControl)
{
    TComboBoxView *first = Combo({{QStringLiteral("a"), 1}});
    TComboBoxView *second = Combo({{QStringLiteral("b"), 2}});
    Form.show();
    Form.activateWindow();
    QApplication::setActiveWindow(&Form);
    // Keyboard focus exists only in an active window, so without this ASSERT the focus checks
    // below would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    // Made without a parent, so Form does not delete it and the test has to do so at the end.
    auto *orphanBox = new TCheckBox(QString());
    TCheckBoxView *orphan = TCheckBoxView::Link(nullptr, &Manager, orphanBox, nullptr, nullptr);
    EXPECT_FALSE(orphan->SetFocus()) << "no form";
    // True means that the request was accepted. A combo is disabled until it is built and cannot
    // take the focus yet, so both requests wait.
    EXPECT_TRUE(first->SetFocus()) << "queued during the build";
    EXPECT_TRUE(second->SetFocus());
    // No control of the window has the focus at this point, so the waiting request of the first
    // combo is carried out.
    first->Build();
    EXPECT_EQ(QApplication::focusWidget(), first->ComboBox());
    second->Build();
    EXPECT_EQ(QApplication::focusWidget(), first->ComboBox()) << "the form already had a focused control";
    // The second request is dropped and not kept for later, so the focus does not jump away from a
    // control the user may already be using.
    EXPECT_FALSE(second->ToBeFocused());
    delete orphanBox;
}
