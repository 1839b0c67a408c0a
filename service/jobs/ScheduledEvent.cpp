/*
 * Turns plans into callbacks at the right wall-clock moment. An event parses its plan and stores
 * it, with the next time, in an entry it shares with the scheduler; the scheduler's lock guards
 * that entry. The thread sleeps until the earliest next time and calls Poll, which collects due
 * entries under the lock and then calls their handlers with the lock released, so a handler may
 * use its own event. An event needs SetSchedule before Run, and the scheduler must outlive its
 * events, because their destructors unregister from it.
 */
#include "service/jobs/ScheduledEvent.h"

#include <algorithm>
#include <chrono>

namespace bcv {

namespace {

class TSystemScheduleClock : public TScheduleClock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTimeUtc(); }
    QTimeZone Zone() const override { return QTimeZone::systemTimeZone(); }
};

} // namespace

TScheduleClock::~TScheduleClock() = default;

TScheduleClock *TScheduleClock::System()
{
    static TSystemScheduleClock clock;
    return &clock;
}

TManualScheduleClock::TManualScheduleClock(const QDateTime &ANow, const QTimeZone &AZone)
    : FNow(ANow.toUTC()), FZone(AZone)
{ }

QDateTime TManualScheduleClock::Now() const
{
    std::lock_guard guard(FLock);
    return FNow;
}

void TManualScheduleClock::Set(const QDateTime &ANow)
{
    std::lock_guard guard(FLock);
    FNow = ANow.toUTC();
}

// Moving the clock wakes nobody: a scheduler with a thread sees the new time when its wait of at
// most a second ends, one without a thread at the next Poll.
void TManualScheduleClock::AdvanceSecs(qint64 ASecs)
{
    std::lock_guard guard(FLock);
    FNow = FNow.addSecs(ASecs);
}

/// The shared state of one event; guarded by the scheduler's lock.
struct TScheduler::TEntry {
    TSchedulePlan Plan;
    // Kept apart from Plan and Next because neither can tell: a default plan matches every second,
    // and a plan that was set may still have no next time.
    bool HasPlan = false;
    QDateTime Start;
    QDateTime Next;
    bool Running = false;
    // Calls collected by Poll and not yet returned. A count, since Poll may run on several threads
    // at once.
    int Firing = 0;
    std::function<void()> Handler;
};

TScheduler::TScheduler(TScheduleClock *AClock) : FClock(AClock) { }

TScheduler::~TScheduler()
{
    {
        // Set under the lock, so the thread either sees the flag before it waits or is already
        // waiting and gets the notification.
        std::lock_guard guard(FLock);
        FTerminated = true;
    }
    FChanged.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TScheduler::Start()
{
    std::lock_guard guard(FLock);
    if (!FThread.joinable())
        FThread = std::thread([this] { ThreadMain(); });
}

TScheduler &TScheduler::Default()
{
    // Never deleted, so events with static lifetime can still unregister while the process ends.
    static TScheduler *scheduler = [] {
        auto *s = new TScheduler(TScheduleClock::System());
        s->Start();
        return s;
    }();
    return *scheduler;
}

void TScheduler::Register(const std::shared_ptr<TEntry> &AEntry)
{
    std::lock_guard guard(FLock);
    FEntries.push_back(AEntry);
}

void TScheduler::Unregister(const std::shared_ptr<TEntry> &AEntry)
{
    std::unique_lock guard(FLock);
    // Cleared before the wait so that no Poll collects the entry again. The wait releases the
    // lock, which lets the Poll in progress count Firing down to 0; called from the event's own
    // handler it would never end.
    AEntry->Running = false;
    FChanged.wait(guard, [&] { return AEntry->Firing == 0; });
    FEntries.erase(std::remove(FEntries.begin(), FEntries.end(), AEntry), FEntries.end());
}

void TScheduler::Wake()
{
    FChanged.notify_all();
}

void TScheduler::Poll()
{
    std::vector<std::shared_ptr<TEntry>> due;
    {
        std::lock_guard guard(FLock);
        // The clock is read with the scheduler's lock held, so a clock must not call back into the
        // scheduler.
        const QDateTime now = FClock->Now();
        const QTimeZone zone = FClock->Zone();
        for (const auto &entry : FEntries) {
            if (!entry->Running || !entry->Next.isValid() || entry->Next > now)
                continue;
            // Searching from one second after now keeps a time equal to now from matching again,
            // and skips missed ones: a minutely plan polled at 10:06:30 goes on to 10:07:00.
            entry->Next = entry->Plan.NextTime(now.addSecs(1), entry->Start, zone);
            ++entry->Firing;
            due.push_back(entry);
        }
    }
    for (const auto &entry : due) {
        std::function<void()> handler;
        {
            // The copy keeps the function alive during the call even if SetOnScheduledEvent
            // replaces it meanwhile.
            std::lock_guard guard(FLock);
            handler = entry->Handler;
        }
        if (handler)
            handler();
        {
            std::lock_guard guard(FLock);
            --entry->Firing;
        }
        // All waiters are woken because the scheduler thread and Unregister wait on the same
        // condition variable.
        FChanged.notify_all();
    }
}

void TScheduler::ThreadMain()
{
    for (;;) {
        {
            std::unique_lock guard(FLock);
            if (FTerminated)
                return;
            QDateTime earliest;
            for (const auto &entry : FEntries)
                if (entry->Running && entry->Next.isValid() && (!earliest.isValid() || entry->Next < earliest))
                    earliest = entry->Next;
            // At most a second at a time, so that a wall clock set forward or back is noticed.
            qint64 waitMs = 1000;
            // An overdue time gives 0 and skips the wait, one 400 ms ahead waits 400 ms, one an
            // hour ahead waits 1000 ms. Waking early does no harm, as Poll compares the times
            // again.
            if (earliest.isValid())
                waitMs = std::clamp<qint64>(FClock->Now().msecsTo(earliest), 0, 1000);
            if (waitMs > 0)
                FChanged.wait_for(guard, std::chrono::milliseconds(waitMs));
            if (FTerminated)
                return;
        }
        Poll();
    }
}

TScheduledEvent::TScheduledEvent(TScheduler &AScheduler)
    : FScheduler(AScheduler), FEntry(std::make_shared<TScheduler::TEntry>())
{
    FScheduler.Register(FEntry);
}

TScheduledEvent::~TScheduledEvent()
{
    FScheduler.Unregister(FEntry);
}

void TScheduledEvent::SetOnScheduledEvent(std::function<void()> AHandler)
{
    std::lock_guard guard(FScheduler.FLock);
    FEntry->Handler = std::move(AHandler);
}

void TScheduledEvent::SetStartTime(const QDateTime &AStart)
{
    FStartTime = AStart;
}

void TScheduledEvent::SetSchedule(const QString &APlan)
{
    // Parsing comes first and outside the lock: if it throws, the entry still has its old plan and
    // next time.
    TSchedulePlan plan = TSchedulePlan::Parse(APlan);
    const QDateTime start = FStartTime.isValid() ? FStartTime : FScheduler.FClock->Now();
    // The start itself may match, so a start in the past can give a next time in the past, which
    // fires at the first Poll once the event runs.
    const QDateTime next = plan.NextTime(start, start, FScheduler.FClock->Zone());
    {
        std::lock_guard guard(FScheduler.FLock);
        FEntry->Plan = std::move(plan);
        FEntry->HasPlan = true;
        FEntry->Start = start;
        FEntry->Next = next;
    }
    FScheduler.Wake();
}

void TScheduledEvent::Run()
{
    {
        std::lock_guard guard(FScheduler.FLock);
        if (!FEntry->HasPlan)
            return;
        FEntry->Running = true;
    }
    FScheduler.Wake();
}

// Does not wait for a callback, and a firing already collected still takes place. Next stays as it
// is, so a later Run fires at once if that time has passed meanwhile.
void TScheduledEvent::Stop()
{
    std::lock_guard guard(FScheduler.FLock);
    FEntry->Running = false;
}

bool TScheduledEvent::IsRunning() const
{
    std::lock_guard guard(FScheduler.FLock);
    return FEntry->Running;
}

QDateTime TScheduledEvent::NextEventTime() const
{
    std::lock_guard guard(FScheduler.FLock);
    return FEntry->Next.isValid() ? FEntry->Next.toTimeZone(FScheduler.FClock->Zone()) : QDateTime();
}

} // namespace bcv
