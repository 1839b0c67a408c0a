// The amount box of the edit forms, offscreen: formats and rounding per number of decimals, the
// non-zero rule, a value set before the build, one change per edit, and whether the user typed it.
#include "gui/inputs/ClassInputControl_CurrencyEdit.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "testsupport/PrintQt.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Runs a currency box and its view on a real, active form, setting amounts from code or typing
// them, and checks the text, value and notices that result. The manager's hooks and the view's
// callbacks only record into fixture fields. Each test calls NewView first, because it sets the
// Edit pointer that Type uses unchecked. Notices are compared after RunQueue, so queued ones are
// counted too. Raw amounts are ten-thousandths: 125000 is 12.50.
Currency Raw(qint64 ARaw)
{
    return Currency::FromRaw(ARaw);
}

class CurrencyEditView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager.SetOwnerReady([] { return true; });
        Manager.SetOwnerModified([this](bool) {
            ++Modified;
            return true;
        });
        Form.show();
        Form.activateWindow();
        // setFocus and typed keys need an active window; a fatal failure here keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    }
    TCurrencyEditView *NewView(bool AAllowZero)
    {
        Edit = new TCurrencyEdit(&Form);
        Edit->show();
        TCurrencyEditView *view = TCurrencyEditView::Link(
            &Form, &Manager, Edit, AAllowZero, [this](Currency AValue) { Written << AValue.Raw; },
            [this] { return Stored; });
        view->SetOnChange([this](Currency AValue) { Changes << AValue.Raw; });
        return view;
    }
    void RunQueue() { Manager.Synchronizer()->ProcessQueue(false); }
    void Type(const QString &AText)
    {
        // Selecting all makes the first key replace the old text. An empty AText sends no key and
        // leaves the old text in place.
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, AText);
    }

    // Declared before Manager, so it is destroyed after it; the box is a child of the form and is
    // deleted with it.
    QWidget Form;
    TInputControlManager Manager;
    TCurrencyEdit *Edit = nullptr;
    Currency Stored = Raw(125000);
    QList<qint64> Written;
    QList<qint64> Changes;
    int Modified = 0;
};

} // namespace

TEST_F(CurrencyEditView, FormatsAndRoundsToTheDecimalPlaces)
{
    TCurrencyEditView *view = NewView(true);
    view->Build();
    EXPECT_EQ(Edit->text(), QStringLiteral("0.00")) << "a new box";
    EXPECT_EQ(Edit->DecimalPlaces(), 2);
    EXPECT_TRUE(Edit->alignment() & Qt::AlignRight);

    // Read is what GetValue returns after rounding, not the amount that was set. With two places
    // 12350 (1.235) shows 1.24 and reads 12400. The largest 64-bit amount ends in 5807 and reads
    // back ending in 5800, so rounding must not overflow.
    const struct {
        int Places;
        QString Format;
        qint64 Value; // ten-thousandths
        QString Shown;
        qint64 Read;
    } cases[] = {
        {0, "0", 12345, "1", 10000},
        {0, "0", -25000, "-3", -30000}, // half away from zero
        {1, "0.0", 12345, "1.2", 12000},
        {2, "0.00", 12350, "1.24", 12400},
        {2, "0.00", 9223372036854775807LL, "922337203685477.58", 9223372036854775800LL},
        {3, "0.000", 12345, "1.235", 12350},
        {4, "0.0000", 12345, "1.2345", 12345},
        {7, "0.0000", 1, "0.0001", 1}, // any other count is four
        {-1, "0.0000", 12345, "1.2345", 12345},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(view->SetDecimalPlaces(c.Places), view);
        EXPECT_EQ(Edit->DisplayFormat(), c.Format) << c.Places;
        view->SetValue(false, Raw(c.Value));
        EXPECT_EQ(Edit->text(), c.Shown) << c.Places << " places, raw " << c.Value;
        EXPECT_EQ(view->GetValue().Raw, c.Read) << c.Places << " places, raw " << c.Value;
    }
    view->SetDecimalPlaces(2);
    view->SetValue(false, Raw(12345));
    EXPECT_EQ(view->GetTextValue(2, true), QStringLiteral("$1.23"));
    view->SetDecimalPlaces(0);
    EXPECT_EQ(Edit->text(), QStringLiteral("1")) << "the shown amount follows the new format";
    // Run before the check, so that a notice still waiting in the queue would be caught.
    RunQueue();
    EXPECT_TRUE(Changes.isEmpty()) << "amounts set by code without events stay silent";
}

TEST_F(CurrencyEditView, ZeroIsRefusedWhereNotAllowed)
{
    TCurrencyEditView *view = NewView(false);
    // Four places keep 0.001 (raw 10) from being rounded to zero, which would turn an accepted
    // case into a refused one.
    view->SetDecimalPlaces(4);
    view->Build();
    EXPECT_TRUE(view->IsInputPending()) << "the initial zero is not an amount yet";

    const struct {
        const char *Typed;
        bool Refused;
    } cases[] = {{"0", true}, {"", true}, {"  0.0000 ", true}, {"abc", true}, {"0.001", false}, {"-5", false}};
    for (const auto &c : cases) {
        Type(QLatin1String(c.Typed));
        // Typing an empty string sends no keys, so the text of the previous case has to be removed
        // here.
        if (!*c.Typed)
            Edit->clear();
        EXPECT_EQ(!Edit->PostEditValue(), c.Refused) << c.Typed;
        EXPECT_EQ(Edit->ValidationError(), c.Refused ? QStringLiteral("Please enter a non-zero amount") : QString())
            << c.Typed;
        EXPECT_EQ(view->IsInputPending(), c.Refused) << c.Typed;
    }
    // The last case, -5, was accepted: only zero is refused, not negative amounts.
    EXPECT_EQ(view->GetValue().Raw, -50000);

    view->SetReadOnly(true);
    Type(QStringLiteral("0"));
    EXPECT_TRUE(Edit->PostEditValue()) << "a read-only box is not checked";
}

TEST_F(CurrencyEditView, AValueSetBeforeTheBuildIsAppliedSilently)
{
    TCurrencyEditView *view = NewView(true);
    Manager.ReadFromLinkedObjects(false);
    // The linked 12.50 was read just before; 777.00 after the build shows that the later value
    // wins.
    view->SetValue(false, Raw(7770000));
    EXPECT_EQ(Edit->text(), QStringLiteral("0.00")) << "queued until the build";
    Manager.BuildControls();
    EXPECT_EQ(Edit->text(), QStringLiteral("777.00"));
    RunQueue();
    EXPECT_TRUE(Changes.isEmpty());
    EXPECT_TRUE(Written.isEmpty());
    EXPECT_EQ(Modified, 0);
}

TEST_F(CurrencyEditView, TypingChangesOnceAndStopsTheRecalculation)
{
    TCurrencyEditView *view = NewView(true);
    view->Build();
    view->ReadFromLinkedObject(false);
    EXPECT_EQ(Edit->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(view->CanAutoRecalcValue());

    Type(QStringLiteral("3.456"));
    EXPECT_FALSE(view->CanAutoRecalcValue());
    EXPECT_EQ(Modified, 1) << "the first keystroke";
    auto *other = new TTextEdit(&Form);
    other->show();
    other->setFocus(); // leaving the box posts the amount
    RunQueue();
    // 3.456 is raw 34560 and is rounded to two places before it is reported and written, hence
    // 34600.
    EXPECT_EQ(Changes, QList<qint64>({34600}));
    EXPECT_EQ(Written, QList<qint64>({34600}));
    EXPECT_EQ(Edit->text(), QStringLiteral("3.46"));
    EXPECT_EQ(Modified, 2) << "the first keystroke and the posted amount";

    Edit->setFocus();
    other->setFocus();
    RunQueue();
    EXPECT_EQ(Changes.size(), 1) << "leaving again without typing changes nothing";

    view->SetValue(false, Raw(10000));
    EXPECT_TRUE(view->CanAutoRecalcValue()) << "an amount set by code";
    Type(QStringLiteral("2"));
    view->SetCanAutoRecalcValue(false);
    EXPECT_FALSE(view->CanAutoRecalcValue());
    // The explicit setter overrides the effect of typing: the typed 2 no longer stops the
    // recalculation.
    view->SetCanAutoRecalcValue(true);
    EXPECT_TRUE(view->CanAutoRecalcValue());
}
