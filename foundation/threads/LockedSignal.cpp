/*
 * Joins an event with a re-entrant lock: a handle calls Open when created and Close when
 * destroyed, and holds the lock in between except while BeSet waits. FStack lists the open
 * operations, and the event changes only when the outermost set or reset block closes. Handles
 * belong to the thread that created them, since the lock is tracked by thread.
 */
#include "foundation/threads/LockedSignal.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/ThreadID.h"

#include <algorithm>

namespace bcv {

class TLockedSignal::TILockedSignal : public ILockedSignal
{
public:
    TILockedSignal(TLockedSignal *ASignal, TOperation AOperation) : FLockedSignal(ASignal), FOperation(AOperation)
    {
        FLockedSignal->Open(FOperation);
    }
    ~TILockedSignal() override { FLockedSignal->Close(FOperation); }

private:
    TLockedSignal *FLockedSignal;
    TOperation FOperation;
};

TLockedSignal::TLockedSignal(bool AEnable, const QString &AName) : FEnabled(AEnable), FName(AName)
{
    if (FEnabled)
        FEvent = std::make_unique<TStdEvent>(true, false);
}

TLockedSignal::~TLockedSignal() = default;

bool TLockedSignal::IsSet() const
{
    return FEvent && FEvent->IsSet();
}

std::shared_ptr<ILockedSignal> TLockedSignal::SetOnExit()
{
    // A disabled signal has no event, so it gives out null instead of a handle that would use one.
    return FEnabled ? std::make_shared<TILockedSignal>(this, oSet) : nullptr;
}

std::shared_ptr<ILockedSignal> TLockedSignal::ResetOnExit()
{
    return FEnabled ? std::make_shared<TILockedSignal>(this, oReset) : nullptr;
}

std::shared_ptr<ILockedSignal> TLockedSignal::BeSet()
{
    return FEnabled ? std::make_shared<TILockedSignal>(this, oBeSet) : nullptr;
}

void TLockedSignal::EnterLock()
{
    const quint32 me = GetCurrentThreadID();
    // Readable without the lock: only this thread ever stores its own id here, and it clears it
    // before unlocking.
    if (FOwner.load() == me) {
        ++FLockCount;
        return;
    }
    FLock.lock();
    FOwner = me;
    FLockCount = 1;
}

void TLockedSignal::LeaveLock()
{
    if (--FLockCount == 0) {
        // Cleared while still locked; afterwards it could erase the id of the next owner.
        FOwner = 0;
        FLock.unlock();
    }
}

void TLockedSignal::Open(TOperation AOperation)
{
    EnterLock();
    FStack.push_back(AOperation);
    if (AOperation != oBeSet)
        return;
    // Inside a set or reset block of this same thread the signal is being decided here: no wait.
    const bool insideChange
        = std::any_of(FStack.rbegin() + 1, FStack.rend(), [](TOperation op) { return op == oSet || op == oReset; });
    // Threads that wait leave only oBeSet on the stack, so a set or reset found there is this
    // thread's own, and waiting for it would never end.
    if (!insideChange)
        WaitUntilSet();
}

void TLockedSignal::WaitUntilSet()
{
    // Tested again once the lock is back, since another thread may have reset the event in
    // between.
    while (!FEvent->IsSet()) {
        // Give the lock up entirely so that a loader can open its block; take the nesting back after.
        const int nested = FLockCount;
        FLockCount = 0;
        FOwner = 0;
        FLock.unlock();
        // A thread with synchronisers waits in 1 ms steps so that its queued work keeps running.
        if (TStdWinSynchronizer::ThreadHasSynchronizers()) {
            while (!FEvent->WaitFor(1))
                TStdWinSynchronizer::ProcessThreadQueues();
        } else {
            FEvent->WaitFor(INFINITE);
        }
        FLock.lock();
        FOwner = GetCurrentThreadID();
        FLockCount = nested;
    }
}

void TLockedSignal::Close(TOperation AOperation)
{
    // Takes the latest entry of the same kind; entries of one kind are interchangeable, so it need
    // not be the one this handle pushed.
    auto top = std::find(FStack.rbegin(), FStack.rend(), AOperation);
    auto position = FStack.end();
    if (top != FStack.rend())
        position = FStack.erase(std::next(top).base());
    if (AOperation != oBeSet) {
        // An enclosing set or reset block decides the state when it ends.
        const bool enclosed
            = std::any_of(FStack.begin(), position, [](TOperation op) { return op == oSet || op == oReset; });
        // With a reset block inside a set block, closing the inner one leaves the event alone and
        // closing the outer one sets it.
        if (!enclosed) {
            if (AOperation == oSet)
                FEvent->SetEvent();
            else
                FEvent->ResetEvent();
        }
    }
    LeaveLock();
}

} // namespace bcv
