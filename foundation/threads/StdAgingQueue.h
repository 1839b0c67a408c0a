// A pool of idle resources worth reusing for a while: items carry a tag (who may take them) and the time
// they were put back, and items unwanted for longer than the expiry go to an expire handler instead.
#pragma once

#include "foundation/threads/StdClock.h"
#include "foundation/threads/StdWinTimer.h"
#include "foundation/threads/ThreadErrorHook.h"

#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace bcv {

/// One queued item.
template<typename T> struct TStdAgingQueueRecord {
    qint64 Ticks; ///< clock nanoseconds when pushed
    T Item;
    qintptr Tag;
};

/// All operations may be called from any thread. Create and free it on a thread with an event loop: its
/// expiry timer runs there (items also expire whenever Pop or ClearAllTagged meets them). The expire
/// handler runs on the calling thread after the queue's lock is released; when it throws, the remaining
/// expired items are still handed over and the first exception then propagates to the caller.
template<typename T> class TStdAgingQueue
{
public:
    using TOnExpireEvent = std::function<void(const T &AItem)>;

    /// AIsFifo: Push puts new items at the front, so Pop takes the newest matching item; otherwise the
    /// oldest item is at the front. AClock defaults to the system clock and must outlive the queue.
    TStdAgingQueue(int AExpirationMsecs, bool AIsFifo, TOnExpireEvent AOnExpireEvent, TStdClock *AClock = nullptr)
        : FClock(AClock ? AClock : TStdClock::System()),
          FExpirationTicks(qint64(AExpirationMsecs) * 1000000),
          FExpirationMsecs(AExpirationMsecs),
          FOnExpireEvent(std::move(AOnExpireEvent)),
          FExpirationTimer([this] { Expire(); }, FClock),
          FIsFifo(AIsFifo)
    {
        FExpirationTimer.Start(AExpirationMsecs);
    }

    ~TStdAgingQueue()
    {
        FExpirationTimer.Stop();
        try {
            Clear();
        } catch (...) {
            ReportThreadError(QStringLiteral("TStdAgingQueue"), std::current_exception());
        }
    }

    TStdAgingQueue(const TStdAgingQueue &) = delete;
    TStdAgingQueue &operator=(const TStdAgingQueue &) = delete;

    void Push(const T &AItem, qintptr ATag)
    {
        const qint64 ticks = FClock->NowNsecs();
        std::lock_guard guard(FLock);
        if (FIsFifo)
            FItems.push_front({ticks, AItem, ATag});
        else
            FItems.push_back({ticks, AItem, ATag});
        FMaxCount = std::max(FMaxCount, static_cast<int>(FItems.size()));
        ++FTotalCount;
    }

    /// Takes the first unexpired item with tag ATag; expired items met on the way go to the expire handler.
    bool Pop(T &AItem, qintptr ATag)
    {
        std::vector<T> expired;
        bool found = false;
        {
            std::lock_guard guard(FLock);
            if (FItems.empty())
                return false;
            const qint64 now = FClock->NowNsecs();
            for (auto it = FItems.begin(); it != FItems.end();) {
                if (IsExpired(*it, now)) {
                    expired.push_back(std::move(it->Item));
                    it = FItems.erase(it);
                    ++FExpiredCount;
                } else if (it->Tag == ATag) {
                    AItem = std::move(it->Item);
                    FItems.erase(it);
                    ++FReusedCount;
                    found = true;
                    break;
                } else {
                    ++it;
                }
            }
        }
        HandOver(expired);
        return found;
    }

    /// Retires expired items from the front, stopping at the first unexpired one.
    void Expire()
    {
        std::vector<T> expired;
        {
            std::lock_guard guard(FLock);
            if (FItems.empty())
                return;
            const qint64 now = FClock->NowNsecs();
            while (!FItems.empty() && IsExpired(FItems.front(), now)) {
                expired.push_back(std::move(FItems.front().Item));
                FItems.pop_front();
                ++FExpiredCount;
            }
        }
        HandOver(expired);
    }

    /// Retires every item with tag ATag and every expired item.
    void ClearAllTagged(qintptr ATag)
    {
        std::vector<T> expired;
        {
            std::lock_guard guard(FLock);
            const qint64 now = FClock->NowNsecs();
            for (auto it = FItems.begin(); it != FItems.end();) {
                if (it->Tag == ATag || IsExpired(*it, now)) {
                    expired.push_back(std::move(it->Item));
                    it = FItems.erase(it);
                    ++FExpiredCount;
                } else {
                    ++it;
                }
            }
        }
        HandOver(expired);
    }

    /// Hands every item, front to back, to the expire handler and zeroes the statistics.
    void Clear()
    {
        std::vector<T> items;
        {
            std::lock_guard guard(FLock);
            for (auto &record : FItems)
                items.push_back(std::move(record.Item));
            FItems.clear();
            FReusedCount = FExpiredCount = FTotalCount = FMaxCount = 0;
        }
        HandOver(items);
    }

    int GetCount() const
    {
        std::lock_guard guard(FLock);
        return static_cast<int>(FItems.size());
    }

    QString GetUsageStatistics() const
    {
        std::lock_guard guard(FLock);
        return QStringLiteral("Reused = %1, Expired = %2, Total = %3, Max = %4")
            .arg(FReusedCount)
            .arg(FExpiredCount)
            .arg(FTotalCount)
            .arg(FMaxCount);
    }

    int GetExpirationMsecs() const { return FExpirationMsecs; }

private:
    bool IsExpired(const TStdAgingQueueRecord<T> &ARecord, qint64 ANow) const
    {
        // A clock that went backwards makes every item stale.
        return ANow < ARecord.Ticks || ANow - ARecord.Ticks >= FExpirationTicks;
    }

    void HandOver(std::vector<T> &AItems)
    {
        if (!FOnExpireEvent || AItems.empty())
            return;
        std::exception_ptr first;
        for (const T &item : AItems) {
            try {
                FOnExpireEvent(item);
            } catch (...) {
                if (!first)
                    first = std::current_exception();
            }
        }
        if (first)
            std::rethrow_exception(first);
    }

    TStdClock *FClock;
    std::deque<TStdAgingQueueRecord<T>> FItems; // front = index 0
    mutable std::mutex FLock;
    const qint64 FExpirationTicks;
    const int FExpirationMsecs;
    TOnExpireEvent FOnExpireEvent;
    TStdWinTimer FExpirationTimer;
    const bool FIsFifo;
    int FReusedCount = 0;
    int FExpiredCount = 0;
    int FTotalCount = 0;
    int FMaxCount = 0;
};

} // namespace bcv
