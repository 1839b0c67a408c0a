// The automatic-deadline inputs and dialog and the copy-rule dialog, offscreen: the value the controls
// give back, the lists a recurrence type allows, the validation messages, and what the dialogs hand
// back for Accept and Cancel.
#include "gui/IntegerSpinEditView.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/SpinEdit.h"
#include "records/workflow/ClassWF_ProjectDeadlineType.h"
#include "screens/workflow/ClassVDCG_ProjectAutoDeadline.h"
#include "screens/workflow/ClassVDC_PeriodDayOfMonth.h"
#include "screens/workflow/ClassVDC_ProjectDeadlineType.h"
#include "screens/workflow/ClassVDC_RecurrencyCopyRules.h"
#include "screens/workflow/ClassVDC_WeekendTransferDirection.h"
#include "screens/workflow/FormDialogsProjectAutoDeadline.h"
#include "screens/workflow/FormDialogsProjectRecurrencyCopyRules.h"
#include "screens/workflow/tests/ProjectScreensTestHelpers.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Init runs first, then the type is set on the initialised record, and both calls get the same
// recurrence. The type is a plain qint64, so tests can pass the pdt constants as well as list ids
// such as 4, 12 or 17.
TWF_ProjectDeadline Deadline(TWF_ProjectRecurrencyType ARecurrencyType, qint64 AType)
{
    TWF_ProjectDeadline deadline;
    deadline.Init(ARecurrencyType);
    deadline.SetDeadlineType(AType, ARecurrencyType);
    return deadline;
}

// The offset is written straight into ForceDate after the recurrence type is set. With the default
// 0 there is no shift of the start date; the validation test passes 2 to get the positive offset
// that rules out a deadline at period start.
TWF_ProjectRecurrency Recurrency(TWF_ProjectRecurrencyType AType, int ADaysOffset = 0)
{
    TWF_ProjectRecurrency recurrency;
    recurrency.Init();
    recurrency.SetRecurrencyType(AType);
    recurrency.ForceDate.DaysOffset = TPeriodDaysOffset(ADaysOffset);
    return recurrency;
}

/// The group on a form of its own, its controls built.
class AutoDeadlineGroup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Form is never shown in these tests, so the manager is told outright that its owner is
        // ready.
        Manager.SetOwnerReady([] { return true; });
        auto *layout = new QVBoxLayout(&Form);
        Group = TInputControlGroup_ProjectAutoDeadline::Create(&Form, &Manager, &Form, layout);
        // The counter is attached before the controls are built, so a notification raised while
        // building would be counted too. The tests that expect exact values of Changes therefore
        // also rely on building being silent.
        Group->SetOnChangeEvent([this](TInputControlGroup_ProjectAutoDeadline *) { ++Changes; });
        Manager.BuildControls();
        // Tests read combo boxes and check boxes right after SetUp, so the fixture waits here
        // until the controls exist.
        Manager.WaitForControls();
    }
    // Outstanding control work must end while the form is alive. TearDown runs before the members
    // are destroyed, and those go in reverse order of declaration: Manager first, Form last.
    void TearDown() override { Manager.AbortAndWaitForControls(); }
    /// A click's change event runs from the window's queue.
    void Click(QAbstractButton *AButton)
    {
        AButton->click();
        // Draining the queue before returning lets a test check Changes on the line after Click.
        Manager.Synchronizer()->ProcessQueue(false);
    }

    QWidget Form;
    TInputControlManager Manager;
    TInputControlGroup_ProjectAutoDeadline *Group = nullptr;
    int Changes = 0;
};

TEST_F(AutoDeadlineGroup, ReadsBackWhatIsSetAndTypeNoneWhileUnchecked)
{
    Group->SetRecurrencyType(prtMonthly, false);
    TWF_ProjectDeadline custom = Deadline(prtMonthly, pdtCustomPeriodEnd);
    // Three different numbers are used so that a mix-up between the parts of the period cannot go
    // unnoticed; the first of them, 1, has to come back from the months editor.
    custom.CustomDeadlinePeriod = {1, 2, 3};
    custom.MoveToBusinessDate = tddBackward;
    Group->SetDeadline(custom, false);
    EXPECT_TRUE(Group->GetDeadline().IsEqual(custom));
    EXPECT_TRUE(Group->IsCustomPeriodShown());
    EXPECT_EQ(Group->MonthsView()->GetValue(), 1);
    EXPECT_EQ(Changes, 0) << "setting the value is silent";

    Group->SetDeadline(Deadline(prtMonthly, pdtPeriodEnd), false);
    EXPECT_FALSE(Group->IsCustomPeriodShown()) << "other types hide the custom period";
    EXPECT_EQ(Group->GetDeadline().FDeadlineType, pdtPeriodEnd);

    // SetDeadline with a real type has ticked the box, so this click clears it. GetDeadline then
    // answers from the check box alone, while the disabled combo box keeps its period-end
    // selection.
    Click(Group->DeadlineCheckBox());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Group->GetDeadline().FDeadlineType, pdtNoDeadline) << "a type still selected does not count";
    EXPECT_EQ(Group->DeadlineTypeView()->GetProjectDeadlineType(), pdtPeriodEnd);
    EXPECT_FALSE(Group->DeadlineTypeView()->ComboBox()->isEnabled());
    EXPECT_FALSE(Group->TransferDateCheckBox()->isEnabled());
}

TEST_F(AutoDeadlineGroup, ARecurrenceTypeChangeKeepsWhatItAllowsAndFallsBackOtherwise)
{
    Group->SetRecurrencyType(prtQuarterly, false);
    Group->SetDeadline(Deadline(prtQuarterly, 12), false);
    // Passing true lets the group report the change. The recurrence and the selected deadline type
    // both change here, from 12 to 17, yet the owner must hear of it exactly once.
    Group->SetRecurrencyType(prtWeekly, true);
    EXPECT_EQ(Group->DeadlineTypeView()->GetProjectDeadlineType(), 17) << "\"1 year after\" is not allowed weekly";
    EXPECT_EQ(Changes, 1);

    Group->SetRecurrencyType(prtSemiMonthly15thAndLast, false);
    EXPECT_EQ(ComboTexts(*Group->DayOfMonthView()->ComboBox()),
        QStringList({QStringLiteral("15th day of the month"), QStringLiteral("Last day of the month")}));
    EXPECT_EQ(Group->DayOfMonthView()->GetDay().ToInt(), 15) << "the type's default day";
    // The expected number of entries comes from the same fill function for this recurrence, so the
    // test needs no copy of the list and keeps working when types are added.
    TStringObjectList allowed;
    FillProjectDeadlineTypeStrings(allowed, prtSemiMonthly15thAndLast);
    EXPECT_EQ(Group->DeadlineTypeView()->ComboBox()->count(), allowed.size());
}

TEST_F(AutoDeadlineGroup, ValidationNamesTheFirstProblem)
{
    struct Case {
        const char *Name;
        // This is what Validate is asked about, separately from the type the group was built for.
        // The two differ in one case: a quarterly group can hold type 4, which is then checked
        // against a weekly recurrence.
        TWF_ProjectRecurrency Recurrency;
        TWF_ProjectRecurrencyType GroupType; ///< the type the group was built for
        std::function<void(TInputControlGroup_ProjectAutoDeadline &)> Input;
        QString Message;
    };
    const Case cases[] = {
        {"unchecked is always valid", Recurrency(prtMonthly), prtMonthly, [](auto &) {}, QString()},
        {"period start with a positive offset", Recurrency(prtSemiMonthly1stAnd15th, 2), prtSemiMonthly1stAnd15th,
            [](auto &G) { G.SetDeadline(Deadline(prtSemiMonthly1stAnd15th, pdtPeriodStart), false); },
            QStringLiteral("You can not select the deadline type \"Project period start\" when there is a positive "
                           "offset to the start date, because then the deadline will be before the project start "
                           "date.")},
        {"no type", Recurrency(prtMonthly), prtMonthly,
            [](auto &G) {
                // The reset in the loop leaves the box unticked, so the click turns the deadline
                // on. Clearing the combo box afterwards gives the state under test: a deadline is
                // wanted but no type is chosen.
                G.DeadlineCheckBox()->click();
                G.DeadlineTypeView()->UnselectComboBox(false);
            },
            QStringLiteral("Please select period for automatically created deadline.")},
        {"a type the recurrence does not allow", Recurrency(prtWeekly), prtQuarterly,
            [](auto &G) { G.SetDeadline(Deadline(prtQuarterly, 4), false); },
            QStringLiteral("Setting automatically created deadline to 1 month before project period end is not "
                           "allowed for weekly project. Please select another schedule for project creation, or "
                           "select another period for automatic deadline.")},
        {"weekend move without a day", Recurrency(prtMonthly), prtMonthly,
            [](auto &G) {
                // A valid type has to be in place first, otherwise the message about the type
                // would be expected instead of the one about the day.
                G.SetDeadline(Deadline(prtMonthly, pdtPeriodEnd), false);
                G.TransferDateCheckBox()->click();
                // Whatever day is selected once the box is ticked is removed again, leaving the
                // move requested without a target.
                G.TransferDateView()->UnselectComboBox(false);
            },
            QStringLiteral("Please select the day you want to move deadline to.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // All cases share the fixture's one group, so ticks and selections of the previous case
        // are cleared first. The recurrence type follows, because it decides which deadline types
        // the input step can select.
        Group->ResetAllControls();
        Group->SetRecurrencyType(c.GroupType, false);
        c.Input(*Group);
        TInputControlGroup_ProjectAutoDeadline::TFocusHandler focus;
        // An empty message means the input is valid; a null QString compares equal to an empty
        // one, so the first case can expect QString().
        EXPECT_EQ(Group->Validate(c.Recurrency, &focus), c.Message);
    }
}

TEST(ProjectAutoDeadlineDialog, HandsTheValueBackOnlyWhenAChangeWasAccepted)
{
    const TWF_ProjectDeadline given = Deadline(prtMonthly, pdtPeriodEnd);
    struct Case {
        const char *Name;
        // Plays the user: it runs inside the dialog's hook and must end by closing the dialog,
        // through SaveAndClose or a modal result.
        std::function<void(TfrmDialogProjectAutoDeadline &)> User;
        bool Result;
        qint64 Type;
    };
    const Case cases[] = {
        {"unchanged: Accept is disabled",
            [](auto &D) {
                EXPECT_FALSE(D.AcceptAction()->isEnabled());
                // Saving without a change must still count as no edit: the function returns false
                // and the caller's deadline stays at period end.
                D.SaveAndClose();
            },
            false, pdtPeriodEnd},
        {"a new type accepted",
            [](auto &D) {
                // The true argument makes the selection notify like a user's choice, which is what
                // enables Accept.
                D.DeadlineGroup()->DeadlineTypeView()->SetProjectDeadlineType(pdtPeriodStart, true);
                EXPECT_TRUE(D.AcceptAction()->isEnabled());
                D.SaveAndClose();
            },
            true, pdtPeriodStart},
        {"no deadline accepted",
            [](auto &D) {
                D.DeadlineGroup()->DeadlineCheckBox()->click();
                EXPECT_TRUE(D.InfoText().endsWith(QStringLiteral(" The project will have no automatic deadline.")));
                D.SaveAndClose();
            },
            true, pdtNoDeadline},
        {"a change cancelled",
            [](auto &D) {
                D.DeadlineGroup()->DeadlineCheckBox()->click();
                D.SetModalResult(mrCancel);
            },
            false, pdtPeriodEnd},
    };
    // Any message box raised during a case is answered by pressing button 2, so the test never
    // waits for input. The guard is declared outside the loop and covers every case.
    DialogHookGuard<TdlgMessageBox> discard([](TdlgMessageBox &ABox) { ABox.PressButton(2); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QString info;
        DialogHookGuard<TfrmDialogProjectAutoDeadline> hook([&](TfrmDialogProjectAutoDeadline &D) {
            // The text is copied before the user's part runs, because unticking the deadline
            // appends a sentence to it and the comparison below is with the whole opening text.
            info = D.InfoText();
            c.User(D);
        });
        // Each case edits a fresh copy, since an accepted change is written into the variable.
        TWF_ProjectDeadline deadline = given;
        EXPECT_EQ(EditProjectAutoDeadline(QStringLiteral("the new project"), prtMonthly, deadline), c.Result);
        EXPECT_EQ(deadline.FDeadlineType, c.Type);
        EXPECT_EQ(info, QStringLiteral("You are editing automatic deadline for the new project."));
    }
}

TEST(ProjectRecurrencyCopyRulesDialog, ShowsTheRuleAndHandsBackAnAcceptedChange)
{
    struct Case {
        const char *Name;
        std::function<void(TfrmDialogProjectRecurrencyCopyRules &)> User;
        bool Result;
        // The value expected in the caller's variable afterwards. It matches the button index: 0
        // is the previous project, 1 the project template.
        quint8 Rules;
    };
    const Case cases[] = {
        {"unchanged",
            [](auto &D) {
                EXPECT_FALSE(D.AcceptAction()->isEnabled());
                D.SetModalResult(mrCancel);
            },
            false, 1},
        {"the previous project chosen",
            [](auto &D) {
                D.RulesGroup()->Button(0)->click();
                EXPECT_TRUE(D.AcceptAction()->isEnabled());
                EXPECT_EQ(D.RulesGroup()->GetRecurrencyCopyRules(), 0);
                D.SaveAndClose();
            },
            true, 0},
        {"a choice cancelled",
            [](auto &D) {
                D.RulesGroup()->Button(0)->click();
                D.SetModalResult(mrCancel);
            },
            false, 1},
    };
    DialogHookGuard<TdlgMessageBox> discard([](TdlgMessageBox &ABox) { ABox.PressButton(2); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QString description;
        bool templateChecked = false;
        DialogHookGuard<TfrmDialogProjectRecurrencyCopyRules> hook([&](TfrmDialogProjectRecurrencyCopyRules &D) {
            description = D.liDescription()->text();
            // Read before the user's part, as choosing button 0 takes the check away from button
            // 1.
            templateChecked = D.RulesGroup()->Button(1)->isChecked();
            EXPECT_EQ(D.RulesGroup()->Button(1)->text(), QStringLiteral("The project template"));
            c.User(D);
        });
        quint8 rules = 1;
        EXPECT_EQ(EditProjectRecurrencyCopyRules(QStringLiteral("the new project"), rules), c.Result);
        EXPECT_EQ(rules, c.Rules);
        // The flag starts as false and is set only in the hook, so this also fails when the dialog
        // never opened.
        EXPECT_TRUE(templateChecked);
        EXPECT_EQ(
            description, QStringLiteral("You are editing owners and instructions copy rules for the new project"));
    }

    // A group without a checked button reports none.
    QWidget form;
    TInputControlManager manager;
    auto *layout = new QVBoxLayout(&form);
    auto *group = TInputControlGroup_RecurrencyCopyRules::Create(&form, &manager, &form, layout, 1);
    group->Build();
    manager.BuildControls();
    // No rule was handed to this group and nothing was clicked. The answer must be the constant
    // for no choice, because 0 already means that the first button is chosen.
    EXPECT_EQ(group->GetRecurrencyCopyRules(), kNoRecurrencyCopyRules);
    // Called while form is still alive; manager is destroyed before it, being declared later.
    manager.AbortAndWaitForControls();
}

} // namespace
