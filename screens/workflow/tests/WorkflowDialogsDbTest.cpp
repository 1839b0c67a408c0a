// The deadline dialog and the future-task properties dialog, answered through their test hooks: what
// comes back for OK, Cancel, Escape and closing, and when the future-task values are handed back.
#include "gui/FrameRichTextEditor.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/inputs/RichViewFrameView.h"
#include "platform/widgets/InputEditors.h"
#include "screens/workflow/ClassVDC_TaskOwner.h"
#include "screens/workflow/FormEditFutureTaskProperties.h"
#include "screens/workflow/FormSelectDeadline.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace bcv;
using namespace bcv::test;

namespace {

/// Installs a hook for the lifetime of the guard.
template<class TForm> struct HookGuard {
    // SetHook hands back the hook it replaces. Keeping that one lets guards be nested or used one
    // after another, each restoring what it found.
    explicit HookGuard(typename TForm::THook AHook) : Previous(TForm::SetHook(std::move(AHook))) { }
    ~HookGuard() { TForm::SetHook(std::move(Previous)); }
    typename TForm::THook Previous;
};

// A day without a time part, so it can be compared directly with what the dialog returns.
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return QDateToDateTime(QDate(AYear, AMonth, ADay));
}

// One run of the dialog: the deadline passed in, what the user does while it is open, and what
// must come back.
struct DeadlineCase {
    const char *Name;
    TDateTime Given;
    std::function<void(TfrmSelectDeadline &)> User;
    bool Result;
    // The variable's value after the call. Where Result is false it equals Given, since a
    // dismissed dialog must not touch it.
    TDateTime Expected;
    const char *CaptionSeen; ///< the check box caption when the dialog opened
};

TEST(SelectDeadline, AnswersTheChosenDayOrNoneOnOkAndLeavesTheDeadlineOtherwise)
{
    const TDateTime today = QDateToDateTime(QDate::currentDate());
    const TDateTime may10 = Day(2024, 5, 10);
    // A value of 0 stands for no deadline. In a TDateTime the fraction is the time of day, so
    // may10 + 0.65 is 15:36 on that day (0.65 x 24 = 15.6 hours), and the case expects plain may10
    // back.
    const DeadlineCase cases[] = {
        {"none, then checked and OK gives today", 0,
            [](TfrmSelectDeadline &D) {
                // Without a deadline the calendar starts disabled, and checking the box enables
                // it.
                EXPECT_FALSE(D.cxDateNavigator1()->isEnabled());
                D.chkSetDeadline()->click();
                EXPECT_TRUE(D.cxDateNavigator1()->isEnabled());
                D.btnOK()->click();
            },
            true, today, "Set deadline: (no deadline)"},
        {"a time of day comes back as the date alone", may10 + 0.65, [](TfrmSelectDeadline &D) { D.btnOK()->click(); },
            true, may10, "Set deadline: 2024-05-10"},
        {"unchecking and OK gives no deadline", may10,
            [](TfrmSelectDeadline &D) {
                // A dialog opened with a deadline starts with the box checked, so one click clears
                // it.
                D.chkSetDeadline()->click();
                EXPECT_EQ(D.chkSetDeadline()->text(), QStringLiteral("Set deadline: (no deadline)"));
                D.btnOK()->click();
            },
            true, 0, "Set deadline: 2024-05-10"},
        {"a day clicked in the calendar", may10,
            [](TfrmSelectDeadline &D) {
                D.cxDateNavigator1()->setSelectedDate(QDate(2024, 6, 3));
                // Setting the date from code does not raise the calendar's clicked signal, so the
                // handler is called by hand.
                D.cxDateNavigator1Click();
                EXPECT_EQ(D.chkSetDeadline()->text(), QStringLiteral("Set deadline: 2024-06-03"));
                D.btnOK()->click();
            },
            true, Day(2024, 6, 3), "Set deadline: 2024-05-10"},
        {"Cancel", may10, [](TfrmSelectDeadline &D) { D.btnCancel()->click(); }, false, may10,
            "Set deadline: 2024-05-10"},
        {"Escape", may10, [](TfrmSelectDeadline &D) { QTest::keyClick(&D, Qt::Key_Escape); }, false, may10,
            "Set deadline: 2024-05-10"},
        {"closing the window", 0,
            [](TfrmSelectDeadline &D) {
                // The box is checked first so that there is a pending change for the closing to
                // throw away.
                D.chkSetDeadline()->click();
                D.close();
            },
            false, 0, "Set deadline: (no deadline)"},
    };
    for (const DeadlineCase &c : cases) {
        // Adds the case name to any failure, including those raised inside the hook.
        SCOPED_TRACE(c.Name);
        QString caption;
        // The caption is read before the user's actions, which may change it. The hook captures
        // locals by reference and is removed at the end of each round, before they go.
        HookGuard<TfrmSelectDeadline> hook([&](TfrmSelectDeadline &ADialog) {
            caption = ADialog.chkSetDeadline()->text();
            c.User(ADialog);
        });
        // A copy, because SelectDeadline writes its answer into the variable it is given.
        TDateTime deadline = c.Given;
        EXPECT_EQ(SelectDeadline(deadline), c.Result);
        EXPECT_EQ(deadline, c.Expected);
        EXPECT_EQ(caption, QLatin1String(c.CaptionSeen));
    }
}

using FutureTaskDialog = WorkflowInputsDatabase;

// Three rounds share the same owner and instructions: accept with no change, accept with a new
// owner, and cancel over a change. Each has its own block so that its hook is gone before the next
// begins.
TEST_F(FutureTaskDialog, HandsBackTheOwnerAndInstructionsOnlyWhenAChangeWasAccepted)
{
    TExtRichText instructions;
    instructions.PlainText = QStringLiteral("Ask for the receipts");
    TWF_TaskOwner owner {totUser, 1};
    QString info;
    {
        HookGuard<TfrmEditFutureTaskProperties> hook([&](TfrmEditFutureTaskProperties &AForm) {
            // Stays empty when the information panel exists. The text is checked after the dialog
            // has closed.
            info = AForm.InfoPanel() ? QString() : QStringLiteral("no panel");
            EXPECT_EQ(AForm.OwnerView()->GetTaskOwner(), (TWF_TaskOwner {totUser, 1}));
            // Saving with nothing changed must count as not accepted, so the call returns false
            // and the owner stays as it was.
            AForm.SaveAndClose();
        });
        EXPECT_FALSE(EditFutureTaskProperties(
            true, true, QStringLiteral("You are editing future task properties"), instructions, owner))
            << "accepted without a change";
    }
    EXPECT_EQ(info, QString());
    EXPECT_EQ(owner, (TWF_TaskOwner {totUser, 1}));

    {
        HookGuard<TfrmEditFutureTaskProperties> hook([&](TfrmEditFutureTaskProperties &AForm) {
            auto *data = dynamic_cast<TInputControlData_TaskOwner *>(AForm.OwnerView()->ControlData());
            ASSERT_NE(data, nullptr);
            // SetID takes the id of a list item, not an owner, so the owner is first translated by
            // the control's data. The cast is needed because ItemIDOf is called on the task owner
            // type of that data.
            AForm.OwnerView()->SetID(data->ItemIDOf(TWF_TaskOwner {totProjectOwner, 0}), true);
            AForm.SaveAndClose();
        });
        EXPECT_TRUE(EditFutureTaskProperties(true, true, QStringLiteral("x"), instructions, owner));
    }
    EXPECT_EQ(owner, (TWF_TaskOwner {totProjectOwner, 0}));
    // Only the owner was changed, so the instructions must come through the save unaltered.
    EXPECT_EQ(instructions.PlainText, QStringLiteral("Ask for the receipts"));

    {
        // Cancelling over a change asks; the changes are discarded.
        QStringList questions;
        // Installed before the form opens, because the question comes up while the form's own hook
        // is still running.
        HookGuard<TdlgMessageBox> answer([&](TdlgMessageBox &ADialog) {
            questions << ADialog.QuestionLabel()->text();
            ADialog.PressButton(2);
        });
        HookGuard<TfrmEditFutureTaskProperties> hook([&](TfrmEditFutureTaskProperties &AForm) {
            AForm.OwnerView()->SetID(1, true);
            // The question is asked and answered within this call, so it can be counted on the
            // next line.
            AForm.SetModalResult(mrCancel);
            EXPECT_EQ(questions.size(), 1);
        });
        // A separate copy, so that it can be compared with the untouched owner afterwards.
        TWF_TaskOwner kept = owner;
        EXPECT_FALSE(EditFutureTaskProperties(true, true, QStringLiteral("x"), instructions, kept)) << "cancelled";
        EXPECT_EQ(kept, owner);
    }
}

TEST_F(FutureTaskDialog, OwnerNotEditableIsDisabledAndStillRequired)
{
    TExtRichText instructions;
    TWF_TaskOwner owner = kNoTaskOwner;
    // Shows that the dialog really opened. Without it, a call that returned false at once would
    // pass as well.
    bool ran = false;
    HookGuard<TfrmEditFutureTaskProperties> hook([&](TfrmEditFutureTaskProperties &AForm) {
        ran = true;
        EXPECT_FALSE(AForm.cbxTaskOwner()->isEnabled());
        EXPECT_TRUE(AForm.fraInstructions()->Editor()->isReadOnly());
        // Validate is called directly to read its message and focus handler without trying to
        // save. Being disabled does not exempt the owner from the check.
        TfrmBarManagerInputBase::TFocusHandler focus;
        QString message;
        AForm.Validate(focus, message);
        EXPECT_EQ(message, QStringLiteral("Please select default task owner."));
        EXPECT_TRUE(static_cast<bool>(focus));
        // Nothing was changed, so the form can be cancelled here without a hook to answer a
        // question.
        AForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(EditFutureTaskProperties(false, false, QStringLiteral("x"), instructions, owner));
    EXPECT_TRUE(ran);
}

} // namespace
