// The period frame driven through its edits and duration box: rounding, the moved side, negative
// lengths, the list's highlighted item and the error states.
#include "gui/grids/FrameSelectDateTimePeriod.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/tests/EditorTestSupport.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

TDateTime At(int AHour, int AMinute, int ASecond = 0, int ADay = 2)
{
    // The date is fixed, with 2 March 2026 as the default day, so the expected texts do not depend
    // on when the test runs.
    return QDateTimeToDateTime(QDateTime(QDate(2026, 3, ADay), QTime(AHour, AMinute, ASecond)));
}

QString Text(TDateTime AValue)
{
    // Comparing text down to the second avoids comparing TDateTime values directly, which are
    // fractions of a day in floating point.
    return DateTimeToQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

struct TPeriodFrame {
    QWidget Window;
    TfraSelectDateTimePeriod *Frame;
    int Changes = 0;
    int Parses = 0;

    TPeriodFrame()
    {
        // The window is the frame's Qt parent and deletes it, so the struct needs no destructor.
        // The handlers are set after construction; Changes therefore counts nothing the
        // constructor does.
        Frame = new TfraSelectDateTimePeriod(&Window);
        Frame->SetOnPeriodChanged([this](TfraSelectDateTimePeriod *) { ++Changes; });
        Frame->SetOnParseDuration([this] { ++Parses; });
        Window.show();
    }
    QString DurationText() const { return Frame->DurationBox()->currentText(); }
    QString Begin() const { return Text(Frame->GetPeriod().FBeginDateTime); }
    QString End() const { return Text(Frame->GetPeriod().FEndDateTime); }
    /// Types the text and commits it with Enter.
    void Commit(const QString &AText)
    {
        QLineEdit *edit = Frame->DurationBox()->lineEdit();
        edit->setFocus();
        // With the old text selected, the first key replaces it; otherwise the new duration would
        // be typed into the old one. Enter is what commits the text.
        edit->selectAll();
        QTest::keyClicks(edit, AText);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

} // namespace

TEST(FrameSelectDateTimePeriodTest, ANewFrameHoldsAZeroPeriodInDateAndTimeMode)
{
    TPeriodFrame f;
    EXPECT_EQ(f.Frame->GetDateTimeMode(), dtmDateAndTime);
    EXPECT_TRUE(f.Frame->BeginDateEdit()->IsNull());
    EXPECT_TRUE(f.Frame->EndTimeEdit()->IsNull());
    EXPECT_TRUE(f.Frame->BeginDateEdit()->text().isEmpty());
    EXPECT_EQ(f.DurationText(), QStringLiteral("0 minutes"));
    EXPECT_EQ(f.Frame->DurationBox()->currentIndex(), 0);
    EXPECT_EQ(f.Frame->HoursAndMinutesLabel()->text(), QStringLiteral("00:00"));
    // The number of items is fixed here, so adding or removing a standard duration has to change
    // this line as well.
    EXPECT_EQ(f.Frame->DurationBox()->count(), 25);
    EXPECT_EQ(f.Changes, 0);
}

TEST(FrameSelectDateTimePeriodTest, SetPeriodRoundsToMinutesAndIgnoresAnEqualPeriod)
{
    TPeriodFrame f;
    // The seconds are rounded to the nearest minute: 29 goes down to 10:00 and 31 goes up to
    // 11:01, which makes the length 61 minutes.
    f.Frame->SetPeriod(At(10, 0, 29), At(11, 0, 31));
    EXPECT_EQ(f.Begin(), QStringLiteral("2026-03-02 10:00:00"));
    EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 11:01:00"));
    EXPECT_EQ(f.Changes, 1);
    EXPECT_EQ(f.DurationText(), QStringLiteral("1 hour 1 minute"));
    EXPECT_EQ(f.Frame->HoursAndMinutesLabel()->text(), QStringLiteral("01:01"));
    EXPECT_EQ(f.Frame->BeginTimeEdit()->text(), QStringLiteral("10:00"));
    EXPECT_EQ(f.Frame->EndDateEdit()->text(), QStringLiteral("2026-03-02"));

    TDateTimePeriod same = f.Frame->GetPeriod();
    // Only the mode differs from the current period. As the two still count as equal, the whole
    // call is dropped and the new mode is not taken over either.
    same.FDateTimeMode = dtmDateOnly;
    f.Frame->SetPeriod(same);
    EXPECT_EQ(f.Changes, 1) << "equal by IsEqual, whatever the mode";
    EXPECT_EQ(f.Frame->GetDateTimeMode(), dtmDateAndTime);

    // In this mode the date moves to the edit beside the duration, and the begin and end edits are
    // emptied and disabled. Going back with events switched on raises Changes from 1 to 2.
    f.Frame->SetDateTimeMode(dtmDateOnly, false);
    EXPECT_EQ(f.Changes, 1) << "no event without AFireEvents";
    EXPECT_EQ(f.Frame->DurationDateEdit()->text(), QStringLiteral("2026-03-02"));
    EXPECT_TRUE(f.Frame->BeginDateEdit()->IsNull());
    EXPECT_FALSE(f.Frame->BeginEndGroup()->isEnabled());
    f.Frame->SetDateTimeMode(dtmDateAndTime, true);
    EXPECT_EQ(f.Changes, 2);
}

TEST(FrameSelectDateTimePeriodTest, ATypedDurationMovesTheSideTheUserChooses)
{
    TMessageBoxRecorder boxes;
    TPeriodFrame f;
    f.Frame->SetPeriod(At(10, 0), At(11, 0));
    // Setting the period has already fired the event, so the count is kept here as the base for
    // the later comparison.
    const int changes = f.Changes;

    f.Commit(QStringLiteral("60 minutes"));
    EXPECT_TRUE(boxes.Boxes.empty()) << "the same length asks nothing";
    // The text stays as typed and is not rewritten to "1 hour", since the length has not changed.
    EXPECT_EQ(f.DurationText(), QStringLiteral("60 minutes"));
    EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 11:00:00"));

    // Answer 1 moves the begin and keeps the end: 11:00 less 2 hours is 09:00.
    boxes.Answer({1});
    f.Commit(QStringLiteral("2 hours"));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Question,
        QStringLiteral("Do you want to update Begin or End date & time with the new duration?"));
    EXPECT_TRUE(boxes.Boxes[0].Button1.startsWith(QStringLiteral("Begin date")));
    EXPECT_EQ(f.Begin(), QStringLiteral("2026-03-02 09:00:00"));
    EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 11:00:00"));

    // Answer 3 keeps the begin and moves the end: 09:00 plus 30 minutes is 09:30. The short form
    // "30 min" is written out in full afterwards.
    boxes.Answer({3});
    f.Commit(QStringLiteral("30 min"));
    EXPECT_EQ(f.Begin(), QStringLiteral("2026-03-02 09:00:00"));
    EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 09:30:00"));
    EXPECT_EQ(f.DurationText(), QStringLiteral("30 minutes"));
    EXPECT_GT(f.Changes, changes) << "typing fires the change event";

    // Date only: the end moves, nothing is asked.
    f.Frame->SetDateTimeMode(dtmDateOnly, true);
    // The recorder still holds the earlier questions, so the number must stay the same and not be
    // zero. The end becomes 09:00 plus 3 hours.
    const size_t asked = boxes.Boxes.size();
    f.Commit(QStringLiteral("3 hours"));
    EXPECT_EQ(boxes.Boxes.size(), asked);
    EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 12:00:00"));

    // CaptureDuration commits without events.
    f.Frame->DurationBox()->setEditText(QStringLiteral("4 hours"));
    // The count is taken after the text is set, so that the comparison covers CaptureDuration
    // alone. The end moves to 09:00 plus 4 hours without a question.
    const int before = f.Changes;
    f.Frame->CaptureDuration();
    EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 13:00:00"));
    EXPECT_EQ(f.Changes, before);
}

TEST(FrameSelectDateTimePeriodTest, EditingBeginOrEndKeepsTheOrderUnlessNegativeIsAllowed)
{
    for (const bool negative : {false, true}) {
        TPeriodFrame f;
        f.Frame->SetAllowNegativeDuration(negative);
        f.Frame->SetPeriod(At(10, 0), At(12, 0));
        // The new end lies one hour before the begin. With negative lengths allowed both sides
        // stay as entered and the duration is -1 hour; otherwise the side being edited wins and
        // the other one follows it.
        f.Frame->EndTimeEdit()->SetValue(TimeOf(At(9, 0)));
        if (negative) {
            EXPECT_EQ(f.Begin(), QStringLiteral("2026-03-02 10:00:00"));
            EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 09:00:00"));
            EXPECT_EQ(f.DurationText(), QStringLiteral("-1 hour"));
        } else {
            EXPECT_EQ(f.Begin(), QStringLiteral("2026-03-02 09:00:00")) << "the begin is pulled to the end";
            EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 09:00:00"));
            f.Frame->BeginTimeEdit()->SetValue(TimeOf(At(11, 0)));
            EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 11:00:00")) << "the end is pushed to the begin";
        }
    }
}

TEST(FrameSelectDateTimePeriodTest, WithoutDatesAnEndTimeNotAfterTheBeginIsOnTheNextDay)
{
    TPeriodFrame f;
    f.Frame->SetPeriod(TDateTimePeriod::Create(At(22, 0), At(23, 0), dlvBegin, false));
    // Each pair is the end hour and the day expected for it, with the begin at 22:00 on day 2.
    // 23:00 is later and stays on that day, while 02:00 falls on day 3. 22:00 equals the begin and
    // also goes to day 3; being last, it leaves the 24 hours that read "1 day" below.
    for (const auto &[hour, day] : {std::pair {23, 2}, std::pair {2, 3}, std::pair {22, 3}}) {
        f.Frame->EndTimeEdit()->SetValue(TimeOf(At(hour, 0)));
        EXPECT_EQ(f.End(), Text(At(hour, 0, 0, day))) << hour;
    }
    EXPECT_EQ(f.DurationText(), QStringLiteral("1 day"));
}

TEST(FrameSelectDateTimePeriodTest, OpeningTheListRewritesTheTextAndHighlightsTheFirstItemAsLong)
{
    TPeriodFrame f;
    // The highlighted item is the first one at least as long as the typed duration: 25 hours is
    // past one day, so it gives "2 days". No item reaches 21 days, so "2 weeks" is taken there.
    // Unreadable text counts as 0 minutes.
    const struct {
        const char *Typed;
        const char *Shown;
        const char *Highlighted;
    } cases[] = {{"2 h", "2 hours", "2 hours"}, {"25 hours", "25 hours", "2 days"}, {"3 weeks", "21 days", "2 weeks"},
        {"nonsense", "0 minutes", "0 minutes"}};
    for (const auto &c : cases) {
        f.Frame->DurationBox()->setEditText(QString::fromLatin1(c.Typed));
        // Opening the list is the step that parses the text; setEditText alone does not commit it.
        f.Frame->DurationBox()->showPopup();
        EXPECT_EQ(f.DurationText(), QString::fromLatin1(c.Shown)) << c.Typed;
        EXPECT_EQ(f.Frame->DurationBox()->view()->currentIndex().data().toString(), QString::fromLatin1(c.Highlighted))
            << c.Typed;
        f.Frame->DurationBox()->hidePopup();
    }
}

TEST(FrameSelectDateTimePeriodTest, BadInputLeavesThePeriodAndSaysWhy)
{
    TMessageBoxRecorder boxes;
    TPeriodFrame f;
    f.Frame->SetPeriod(At(10, 0), At(11, 0));

    // The number is spelled out, which the parser rejects. The error shows in the frame's own
    // state and label, without a message box, and the period stays as it was.
    f.Commit(QStringLiteral("two hours"));
    EXPECT_TRUE(f.Frame->GetParseDurationError());
    EXPECT_TRUE(f.Frame->GetParseDurationErrorText().startsWith(QStringLiteral("Error in duration string: ")));
    EXPECT_EQ(f.Frame->HoursAndMinutesLabel()->text(), QStringLiteral("??:??"));
    EXPECT_GT(f.Parses, 0);
    EXPECT_EQ(f.End(), QStringLiteral("2026-03-02 11:00:00"));
    EXPECT_TRUE(boxes.Boxes.empty());

    // Emptying a date does raise a message box, unlike a bad duration, but the period again keeps
    // its old begin.
    f.Frame->BeginDateEdit()->SetNull();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Question, QStringLiteral("You have entered an invalid date"));
    EXPECT_EQ(f.Begin(), QStringLiteral("2026-03-02 10:00:00"));

    // Both variables start at 1, so the 0 below proves that start was written. The begin is the
    // empty date plus half a day; GetDuration reports it as 0 and drops the time part, while the
    // end passes through unchanged.
    TDateTime start = 1, end = 1;
    f.Frame->SetPeriod(TDateTimePeriod::Create(kNullEditDate + 0.5, At(11, 0), dlvBegin, true));
    f.Frame->GetDuration(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, At(11, 0));
}

TEST(FrameSelectDateTimePeriodTest, DurationItemKeysOrderTheStandardList)
{
    // Starting at -1 lets the first key be 0. Each key must be greater than the one before, so two
    // standard durations of equal length would fail as well as a wrong order.
    qint32 previous = -1;
    for (const QString &text : TfraSelectDateTimePeriod::StandardDurations()) {
        const qint32 key = TfraSelectDateTimePeriod::DurationItemKey(ParseDuration(text));
        EXPECT_GT(key, previous) << text.toStdString();
        previous = key;
    }
}
