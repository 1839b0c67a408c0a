// Mutexes by 64-bit id held through a counted handle, a wait until none is held, and an idle event that
// other threads can wait on together with their own events.
#pragma once

#include "foundation/threads/StdEvent.h"

#include <QtGlobal>
#include <map>
#include <memory>
#include <mutex>

namespace bcv {

class TStdWinSynchronizer;

/// Holding the handle holds the mutex; the mutex is free again when the last reference goes (on any
/// thread). Handles must not outlive their TAtomicMutexes.
class IAtomicMutex
{
public:
    virtual ~IAtomicMutex() = default;
};

/// Any thread. On the synchroniser's thread the waits serve its queues once 250 ms pass without
/// progress. Not re-entrant: a thread asking twice for an id it holds waits for itself. Not copyable.
class TAtomicMutexes
{
public:
    explicit TAtomicMutexes(TStdWinSynchronizer *ASynchronizer);
    /// Waits until every mutex is free (serving the queue as the other waits do).
    ~TAtomicMutexes();
    TAtomicMutexes(const TAtomicMutexes &) = delete;
    TAtomicMutexes &operator=(const TAtomicMutexes &) = delete;

    /// Waits until the mutex of that id is free, takes it and returns its holder.
    std::shared_ptr<IAtomicMutex> GetAtomicMutex(qint64 AAtomicMutexID);
    /// Returns when no mutex is held.
    void WaitForAtomicMutexes();

    /// Signalled while no mutex is held; wait on it together with other events (never reset it).
    TStdEvent FIdleSignal {true, true};

private:
    class TAtomicMutex;
    void UpdateIdleSignal();
    void ClearMutexEvents();
    bool IsSynchronizerThread() const;

    TStdWinSynchronizer *FSynchronizer;
    std::mutex FLock;
    std::map<qint64, std::unique_ptr<TStdEvent>> FWaitEvents; // signalled = free; entries stay
};

} // namespace bcv
