// The readiness signal of a cache: loaders mark it not ready or ready for the span of a block, readers
// wait until it is ready, and while one thread has a block open no other thread opens one.
#pragma once

#include "foundation/threads/StdEvent.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

/// An open operation: it ends when the last reference goes. Release it on the thread that opened it.
class ILockedSignal
{
public:
    virtual ~ILockedSignal() = default;
};

/// Any thread. A disabled signal has no state: its operations return null and never wait. Waits on a
/// thread that has synchronisers keep serving them. Not copyable.
class TLockedSignal
{
public:
    enum TOperation { oUndefined = 0, oBeSet = 1, oSet = 2, oReset = 3 };

    TLockedSignal(bool AEnable, const QString &AName);
    ~TLockedSignal();
    TLockedSignal(const TLockedSignal &) = delete;
    TLockedSignal &operator=(const TLockedSignal &) = delete;

    /// Holds the signal until the operation ends, then sets it, unless an enclosing set or reset
    /// operation of the same thread decides.
    std::shared_ptr<ILockedSignal> SetOnExit();
    /// The same, resetting the signal at the end.
    std::shared_ptr<ILockedSignal> ResetOnExit();
    /// Waits until the signal is set (at once inside a set or reset operation of the same thread), then
    /// holds it until the operation ends.
    std::shared_ptr<ILockedSignal> BeSet();

    bool IsEnabled() const { return FEnabled; }
    /// The state without waiting (false when disabled).
    bool IsSet() const;
    const QString &GetName() const { return FName; }

private:
    class TILockedSignal;
    void EnterLock();
    void LeaveLock();
    void Open(TOperation AOperation);
    void Close(TOperation AOperation);
    void WaitUntilSet();

    std::unique_ptr<TStdEvent> FEvent;
    std::mutex FLock; // held once by the thread that has operations open
    std::atomic<quint32> FOwner {0};
    int FLockCount = 0;
    bool FEnabled;
    std::vector<TOperation> FStack;
    QString FName;
};

} // namespace bcv
