/*
 * Tests the views that tie a radio button or a spin editor to a value of its owner through a
 * getter and a setter. Build reads the linked values and then builds the controls; after that a
 * user's change reaches the setter at once, while the change event waits for RunQueue. Three radio
 * button views share a group, which clears the old choice when another button is clicked. Writes,
 * change events and modified notices are recorded separately, so a test can tell which path a
 * change took.
 */
#include "gui/IntegerSpinEditView.h"
#include "gui/RadioButtonView.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "platform/widgets/RadioButton.h"
#include "platform/widgets/SpinEdit.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// A form with three radio buttons of one choice bound to three flags, and a spin editor bound to a
/// number; the owner counts its modified notices.
class InputControlViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager.SetOwnerReady([] { return true; });
        Manager.SetOwnerModified([this](bool) {
            ++ModifiedCount;
            return true;
        });
        Group = TInputControlGroup_RadioButtons::Create(&Form, &Manager, &Form);
        for (int i = 0; i < 3; ++i) {
            Buttons[i] = new TRadioButton(QStringLiteral("Option %1").arg(i), &Form);
            Views[i] = TRadioButtonView::Link(
                &Form, &Manager, Buttons[i], &Form, [this, i] { return Flags[i]; },
                [this, i](bool AValue) {
                    Flags[i] = AValue;
                    // Button and value in one number: 21 is button 2 set to true, 20 the same
                    // button set to false, and 0 is button 0 set to false.
                    Writes << i * 10 + int(AValue);
                });
            Views[i]->SetOnChange([this, i](bool AValue) { Changes << i * 10 + int(AValue); });
            Group->Link(Views[i]);
        }
        Spin = new TSpinEdit(&Form);
        SpinView = TIntegerSpinEditView::Link(
            &Form, &Manager, Spin, [this] { return Number; }, [this](int AValue) { Number = AValue; });
        SpinView->SetOnChange([this](int AValue) { SpinChanges << AValue; });
    }
    // Reads the owner's values before building, so that the controls come up with them; until this
    // has run they are disabled.
    void Build()
    {
        Manager.ReadFromLinkedObjects(false);
        Manager.BuildControls();
    }
    void RunQueue() { Manager.Synchronizer()->ProcessQueue(false); }

    QWidget Form;
    TInputControlManager Manager;
    TInputControlGroup_RadioButtons *Group = nullptr;
    TRadioButton *Buttons[3] = {};
    TRadioButtonView *Views[3] = {};
    bool Flags[3] = {true, false, false};
    QList<int> Writes;
    QList<int> Changes;
    int ModifiedCount = 0;
    TSpinEdit *Spin = nullptr;
    TIntegerSpinEditView *SpinView = nullptr;
    int Number = 7;
    QList<int> SpinChanges;
};

} // namespace

TEST_F(InputControlViewsTest, ValuesSetDuringTheBuildArePostedByItWithoutEvents)
{
    EXPECT_FALSE(Buttons[0]->isEnabled()) << "disabled until built";
    EXPECT_FALSE(Spin->isEnabled());
    // A write before the build puts false and 0 over the owner's flag and number; that is why both
    // are set again before Build.
    Views[0]->WriteToLinkedObject();
    SpinView->WriteToLinkedObject();
    EXPECT_EQ(Writes, QList<int>({0})) << "false while building";
    EXPECT_EQ(Number, 0) << "0 while building";
    Flags[0] = true;
    Number = 7;
    Writes.clear();
    Build();
    EXPECT_TRUE(Buttons[0]->isChecked());
    EXPECT_FALSE(Buttons[1]->isChecked());
    EXPECT_TRUE(Buttons[0]->isEnabled());
    EXPECT_EQ(Spin->value(), 7);
    EXPECT_TRUE(Spin->isEnabled());
    RunQueue();
    EXPECT_TRUE(Writes.isEmpty());
    EXPECT_TRUE(Changes.isEmpty());
    EXPECT_TRUE(SpinChanges.isEmpty());
    EXPECT_EQ(ModifiedCount, 0);
}

TEST_F(InputControlViewsTest, ClickingRoutesTheChoiceThroughTheGroup)
{
    Build();
    QTest::mouseClick(Buttons[0], Qt::LeftButton);
    RunQueue();
    EXPECT_TRUE(Buttons[0]->isChecked()) << "clicking the checked button changes nothing";
    EXPECT_TRUE(Writes.isEmpty());
    EXPECT_EQ(ModifiedCount, 0);

    QTest::mouseClick(Buttons[2], Qt::LeftButton);
    EXPECT_FALSE(Buttons[0]->isChecked());
    EXPECT_TRUE(Buttons[2]->isChecked());
    // The old choice is cleared before the new one is set, and the two writes count as one
    // modification.
    EXPECT_EQ(Writes, QList<int>({0, 21}));
    EXPECT_TRUE(Changes.isEmpty()) << "change events go through the queue";
    EXPECT_EQ(ModifiedCount, 1);
    RunQueue();
    EXPECT_EQ(Changes, QList<int>({0, 21}));
    EXPECT_EQ(Group->GetCheckedRadioButton(), Buttons[2]);

    Writes.clear();
    Views[1]->SetChecked(true, false);
    EXPECT_TRUE(Buttons[2]->isChecked()) << "without events the group does not route";
    EXPECT_TRUE(Writes.isEmpty());
    // Buttons 1 and 2 are both checked at this point, so choosing button 0 writes false for each
    // of them, 10 and 20.
    Views[0]->SetChecked(true, true);
    EXPECT_EQ(Writes, QList<int>({10, 20})) << "with events the button's click handler routes the change";
    EXPECT_FALSE(Buttons[1]->isChecked());
}

TEST_F(InputControlViewsTest, ReadOnlyRadioButtonsAreDisabledAndAlignWidthSkipsPlainOnes)
{
    Build();
    Views[1]->SetReadOnly(true);
    EXPECT_FALSE(Views[1]->GetEnabled());
    Views[1]->SetReadOnly(false);
    EXPECT_TRUE(Views[1]->GetEnabled());

    bool targetEnabled = false;
    Buttons[1]->setText(QStringLiteral("A much longer caption than the others"));
    Views[0]->AddEnableOnCheck([&](bool AEnabled) { targetEnabled = AEnabled; });
    // An empty action is enough to make this a button that enables something, so that AlignWidth
    // includes it; button 1 has none and keeps its width.
    Views[2]->AddEnableOnCheck([](bool) {});
    Views[0]->SetChecked(true, false);
    EXPECT_TRUE(targetEnabled);
    Views[0]->SetEnabled(false);
    EXPECT_FALSE(targetEnabled) << "a disabled button disables what it enables";
    const int plainWidth = Buttons[1]->width();
    Group->AlignWidth();
    EXPECT_EQ(Buttons[0]->width(), Buttons[2]->width());
    EXPECT_EQ(Buttons[1]->width(), plainWidth);
    // Button 1 has the longest caption; a common width below what it asks for shows that it was
    // not measured.
    EXPECT_LT(Buttons[0]->width(), Views[1]->GetWidth(0, 1.0));
}

TEST_F(InputControlViewsTest, SpinEditorReportsTypingThroughTheQueueAndCodeSilently)
{
    Build();
    SpinView->SetValue(12, false);
    EXPECT_EQ(SpinView->GetValue(), 12);
    RunQueue();
    EXPECT_EQ(Number, 7) << "no write without events";
    EXPECT_TRUE(SpinChanges.isEmpty());

    Spin->setFocus();
    // Selecting all makes the typed digits replace 12 instead of joining it. The digits arrive one
    // at a time, so there may be several events on the way to 345, and the check looks only at the
    // last one.
    Spin->selectAll();
    QTest::keyClicks(Spin, QStringLiteral("345"));
    EXPECT_EQ(Number, 345) << "written at once";
    EXPECT_TRUE(SpinChanges.isEmpty());
    RunQueue();
    ASSERT_FALSE(SpinChanges.isEmpty());
    EXPECT_EQ(SpinChanges.last(), 345);
    EXPECT_GE(ModifiedCount, 1);

    SpinView->SetReadOnly(true);
    EXPECT_TRUE(Spin->isReadOnly());
    SpinView->SetEnabled(false);
    EXPECT_FALSE(SpinView->GetEnabled());
}
