/*
 * Checks the plan search on fixed Berlin times, then the events built on it. The plan tests
 * compare the result as text that includes the UTC offset, so the two passes of a repeated hour
 * can be told apart. Most event tests move a manual clock and call Poll themselves, which makes
 * each firing happen on the test's thread at a known moment; the last one uses the real thread and
 * the system clock.
 */
#include "service/jobs/SchedulePlan.h"
#include "service/jobs/ScheduledEvent.h"

#include "foundation/core/Exception.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace bcv;

namespace {

const QTimeZone Berlin("Europe/Berlin");

// Expects ten characters of date, one separator and the time. A time in the repeated autumn hour
// is taken as its first pass, which the clock-change cases rely on.
QDateTime Local(const char *AText)
{
    return QDateTime(QDate::fromString(QString::fromLatin1(AText).left(10), Qt::ISODate),
        QTime::fromString(QString::fromLatin1(AText).mid(11), QStringLiteral("HH:mm:ss")), Berlin);
}

// The offset is cut to whole hours and the plus sign is fixed, which suits Berlin's +1 and +2 but
// not a zone west of Greenwich.
QString Show(const QDateTime &ATime)
{
    if (!ATime.isValid())
        return QStringLiteral("none");
    const QDateTime local = ATime.toTimeZone(Berlin);
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +")
        + QString::number(local.offsetFromUtc() / 3600);
}

struct TNextCase {
    const char *Plan;
    const char *From;
    const char *Expected; // local time and UTC offset in hours, or "none"
};

} // namespace

TEST(SchedulePlan, NextTimeOfPlanForms)
{
    const TNextCase cases[] = {
        {"", "2026-03-10 10:00:00", "2026-03-10 10:00:00 +1"},
        {"0 0 3", "2026-03-10 10:00:00", "2026-03-11 03:00:00 +1"},
        {"30 15 9", "2026-03-10 09:15:30", "2026-03-10 09:15:30 +1"}, // at the start counts
        {"0 0,20,40", "2026-03-10 10:21:00", "2026-03-10 10:40:00 +1"},
        {"0 */15 8-9", "2026-03-10 09:50:00", "2026-03-11 08:00:00 +1"},
        {"0 10-50/20 * * * * *", "2026-03-10 10:31:00", "2026-03-10 10:50:00 +1"},
        {"0 5/20", "2026-03-10 10:46:00", "2026-03-10 11:05:00 +1"},
        {"0 0 12 * * 1", "2026-03-10 13:00:00", "2026-03-16 12:00:00 +1"}, // 1 is Monday
        {"0 0 12 * * 6-7", "2026-03-10 13:00:00", "2026-03-14 12:00:00 +1"},
        {"0 0 0 31", "2026-04-01 00:00:00", "2026-05-31 00:00:00 +2"}, // month ends: April has no 31st
        {"0 0 0 29 2", "2026-01-01 00:00:00", "2028-02-29 00:00:00 +1"},
        {"0 0 0 1 1 * 2030", "2026-01-01 00:00:00", "2030-01-01 00:00:00 +1"},
        {"0 0 0 1 1 * 2020", "2026-01-01 00:00:00", "none"}, {"0 0 0 30 2", "2026-01-01 00:00:00", "none"},
        {"0 0 0 13 * 5", "2026-01-01 00:00:00", "2026-02-13 00:00:00 +1"}, // every field must match
    };
    for (const TNextCase &c : cases) {
        const QDateTime from = Local(c.From);
        // The same instant serves as the search start and the plan's start; no plan in this table
        // contains "?", so the second has no effect.
        EXPECT_EQ(Show(TSchedulePlan::Parse(QString::fromLatin1(c.Plan)).NextTime(from, from, Berlin)),
            QString::fromLatin1(c.Expected))
            << c.Plan << " from " << c.From;
    }
}

TEST(SchedulePlan, QuestionMarkStepsFromTheStart)
{
    const QDateTime start = Local("2026-03-10 10:07:00");
    const TSchedulePlan every15 = TSchedulePlan::Parse(QStringLiteral("0 ?/15"));
    // One second is added because the start matches its own plan and would be returned itself.
    // Start minute 7 allows 7, 22, 37 and 52, so the search gives 10:22 here, and from 10:53 it
    // runs over into 11:07.
    EXPECT_EQ(Show(every15.NextTime(start.addSecs(1), start, Berlin)), QStringLiteral("2026-03-10 10:22:00 +1"));
    EXPECT_EQ(
        Show(every15.NextTime(Local("2026-03-10 10:53:00"), start, Berlin)), QStringLiteral("2026-03-10 11:07:00 +1"));
    // Second 0, minute 7 and hour 10 are all taken from the start, which leaves one match a day.
    const TSchedulePlan sameTime = TSchedulePlan::Parse(QStringLiteral("? ? ?"));
    EXPECT_EQ(Show(sameTime.NextTime(start.addSecs(1), start, Berlin)), QStringLiteral("2026-03-11 10:07:00 +1"));
}

TEST(SchedulePlan, ClockChanges)
{
    // 2026-03-29 02:00 CET jumps to 03:00 CEST; 2026-10-25 03:00 CEST goes back to 02:00 CET.
    const TNextCase cases[] = {
        {"0 30 2", "2026-03-29 01:00:00", "2026-03-29 03:00:00 +2"}, // skipped time: first valid instant
        {"0 30 2", "2026-03-29 03:00:01", "2026-03-30 02:30:00 +2"},
        {"0 0 *", "2026-03-29 01:30:00", "2026-03-29 03:00:00 +2"},
        {"0 30 2", "2026-10-25 01:00:00", "2026-10-25 02:30:00 +2"}, // repeated hour: first pass
        {"0 30 2", "2026-10-25 02:30:01", "2026-10-26 02:30:00 +1"}, // from the first pass on
    };
    for (const TNextCase &c : cases) {
        const QDateTime from = Local(c.From);
        EXPECT_EQ(Show(TSchedulePlan::Parse(QString::fromLatin1(c.Plan)).NextTime(from, from, Berlin)),
            QString::fromLatin1(c.Expected))
            << c.Plan << " from " << c.From;
    }
    // The second pass of the repeated hour does not fire again.
    const QDateTime secondPass = Local("2026-10-25 02:10:00").toUTC().addSecs(3600);
    // Guards the test's own input: 02:10 at +2 is 00:10 UTC, and an hour later is 01:10 UTC, which
    // is 02:10 again but at +1.
    ASSERT_EQ(secondPass.toTimeZone(Berlin).offsetFromUtc(), 3600);
    // 02:30 is still twenty minutes ahead on the clock face, yet it belongs to the second pass, so
    // the match moves to the next day.
    EXPECT_EQ(Show(TSchedulePlan::Parse(QStringLiteral("0 30 2")).NextTime(secondPass, secondPass, Berlin)),
        QStringLiteral("2026-10-26 02:30:00 +1"));
}

TEST(SchedulePlan, InvalidPlans)
{
    // Covers values just outside each field's range, an eighth field, an empty field from a double
    // blank, a reversed range, a zero step, signs and incomplete lists or ranges.
    for (const char *plan :
        {"60", "0 60", "0 0 24", "0 0 0 0", "0 0 0 32", "0 0 0 1 13", "0 0 0 * * 0", "0 0 0 * * 8", "0 0 0 1 1 * 1899",
            "0 0 0 1 1 * 3001", "* * * * * * * *", "0  0", "5-1", "*/0", "a", "1,,2", "?5", "+5", "-1", "1-", "*/x"}) {
        try {
            TSchedulePlan::Parse(QString::fromLatin1(plan));
            // Reached only when Parse did not throw. The failure is not fatal, so the remaining
            // plans are still tried.
            ADD_FAILURE() << "accepted: " << plan;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Schedule is not in valid CRON format")) << plan;
        }
    }
}

TEST(ScheduledEvent, FiresOnceWhenDueAndSkipsMissedTimes)
{
    TManualScheduleClock clock(Local("2026-03-10 10:00:30"), Berlin);
    // Start is not called, so nothing fires between the explicit Poll calls and the counts are
    // exact.
    TScheduler scheduler(&clock);
    TScheduledEvent event(scheduler);
    std::atomic<int> fired {0};
    event.SetOnScheduledEvent([&] { ++fired; });
    event.SetSchedule(QStringLiteral("0 * * * * *"));
    EXPECT_EQ(Show(event.NextEventTime()), QStringLiteral("2026-03-10 10:01:00 +1"));
    scheduler.Poll();
    EXPECT_EQ(fired, 0); // not running yet
    event.Run();
    scheduler.Poll();
    EXPECT_EQ(fired, 0);
    // Exactly the due time: the first Poll fires and moves the next time to 10:02:00, so the
    // second finds nothing due.
    clock.Set(Local("2026-03-10 10:01:00"));
    scheduler.Poll();
    scheduler.Poll();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Show(event.NextEventTime()), QStringLiteral("2026-03-10 10:02:00 +1"));
    // Five minutes pass without a check: one firing, then the next time after now.
    clock.Set(Local("2026-03-10 10:06:30"));
    scheduler.Poll();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(Show(event.NextEventTime()), QStringLiteral("2026-03-10 10:07:00 +1"));
    event.Stop();
    // The pending 10:07:00 is now overdue, so only the stopped state keeps the handler from being
    // called.
    clock.Set(Local("2026-03-10 10:10:00"));
    scheduler.Poll();
    EXPECT_EQ(fired, 2);
}

TEST(ScheduledEvent, StartTimeKeepsAPendingTimeAndBadPlanChangesNothing)
{
    TManualScheduleClock clock(Local("2026-03-10 10:00:00"), Berlin);
    TScheduler scheduler(&clock);
    TScheduledEvent event(scheduler);
    event.SetStartTime(Local("2026-03-10 09:58:00"));
    // Start minute 58 with step 5 allows 3, 8, 13 and so on up to 58. The start itself matches, so
    // the next time lies two minutes before the clock.
    event.SetSchedule(QStringLiteral("0 ?/5"));
    EXPECT_EQ(Show(event.NextEventTime()), QStringLiteral("2026-03-10 09:58:00 +1"));
    // Hour 25 is out of range, and the time checked next shows that the failed call left the
    // earlier plan in place.
    EXPECT_THROW(event.SetSchedule(QStringLiteral("0 0 25")), Exception);
    EXPECT_EQ(Show(event.NextEventTime()), QStringLiteral("2026-03-10 09:58:00 +1"));
    std::atomic<int> fired {0};
    event.SetOnScheduledEvent([&] { ++fired; });
    event.Run();
    scheduler.Poll(); // a start time in the past fires at the first check
    EXPECT_EQ(fired, 1);
    // The search resumes from 10:00:01, and the first allowed minute after that is 3; the steps
    // still count from the start time, not from the firing.
    EXPECT_EQ(Show(event.NextEventTime()), QStringLiteral("2026-03-10 10:03:00 +1"));
}

TEST(ScheduledEvent, SchedulerThreadFiresOnTheSystemClock)
{
    TScheduler scheduler(TScheduleClock::System());
    scheduler.Start();
    // Declared outside the block so that it outlives the event, whose destructor waits for a
    // callback still using it.
    std::atomic<int> fired {0};
    {
        TScheduledEvent event(scheduler);
        event.SetOnScheduledEvent([&] { ++fired; });
        // The empty plan matches every second, so a firing is due almost at once.
        event.SetSchedule(QString());
        event.Run();
        // Gives the thread up to about three seconds and stops at the first firing.
        for (int i = 0; i < 300 && fired == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Not an exact count, because another second may pass and fire again before the event is
    // destroyed.
    EXPECT_GT(fired, 0);
}
