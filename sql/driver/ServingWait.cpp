/*
 * Waits in slices of one millisecond and runs the thread's queued calls between them; sleeping is
 * the same wait on an event that nothing sets.
 */
#include "sql/driver/ServingWait.h"

#include "foundation/threads/StdWinSynchronizer.h"

#include <chrono>

namespace bcv {

bool WaitForEventServing(TStdEvent &AEvent, quint32 ATimeOutMsec)
{
    if (!TStdWinSynchronizer::ThreadHasSynchronizers())
        return AEvent.WaitFor(ATimeOutMsec);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ATimeOutMsec);
    while (!AEvent.WaitFor(1)) {
        TStdWinSynchronizer::ProcessThreadQueues();
        // An event set while the queues were being served still counts as success.
        if (ATimeOutMsec != INFINITE && Clock::now() >= deadline)
            return AEvent.IsSet();
    }
    return true;
}

void SleepServing(quint32 AMsecs)
{
    TStdEvent never;
    WaitForEventServing(never, AMsecs);
}

} // namespace bcv
