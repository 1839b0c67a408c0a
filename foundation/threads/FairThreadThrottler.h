// Limits how many named threads do their heavy work at once, preferring, when a slot frees up, the
// threads that were let through least often.
#pragma once

#include "foundation/threads/StdEvent.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

/// Any thread. A thread calls ReleaseThrottle once for each AcquireThrottle that returned true. Not
/// copyable.
class TStdFairThreadThrottler
{
public:
    /// One name's turns. WakeEvent is unsignalled exactly while that name's thread waits for a slot.
    struct TThreadRecord {
        std::shared_ptr<TStdEvent> WakeEvent;
        int WakeCount = 0; ///< turns granted
        bool IsActive = false; ///< holds a slot
        /// "active", "waiting" or "released".
        QString GetStatusText() const;
    };
    /// Receives a copy of each record, called outside the throttler's lock.
    using TIterateHandler = std::function<void(const QString &AThreadName, const TThreadRecord &ARecord)>;

    explicit TStdFairThreadThrottler(int ALimit);
    ~TStdFairThreadThrottler();
    TStdFairThreadThrottler(const TStdFairThreadThrottler &) = delete;
    TStdFairThreadThrottler &operator=(const TStdFairThreadThrottler &) = delete;

    /// A new limit applies to the next grant; raising it wakes nobody.
    void SetLimit(int ALimit);
    int GetLimit() const;
    int GetActiveCount() const;
    int GetWaitingCount() const;

    /// Takes a slot for the named thread, waiting at most once, up to ATimeOutMsec. False: try again later.
    bool AcquireThrottle(const QString &AThreadName, int ATimeOutMsec);
    /// Gives the name's slot back and wakes the waiting threads, fewest turns first. A name that holds no
    /// slot changes no count.
    void ReleaseThrottle(const QString &AThreadName);
    /// Wakes every waiting thread; unless a slot is free, each gives up with false.
    void WakeUpAllThreads();
    /// Each name and its record, in the order the names were first met.
    void Iterate(const TIterateHandler &AIterateHandler) const;

private:
    TThreadRecord *FindRecord(const QString &AThreadName); // under FLock
    int GetMaxWaitingWakeCount(); // under FLock
    void WakeUpNextThread(); // under FLock

    mutable std::mutex FLock;
    int FLimit;
    int FActiveCount = 0;
    int FWaitingCount = 0;
    std::vector<std::pair<QString, TThreadRecord>> FThreadRecords; // index order = first met
    QHash<QString, int> FRecordIndex;
};

} // namespace bcv
