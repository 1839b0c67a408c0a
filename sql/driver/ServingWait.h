// Waits of the driver that keep the calling thread's synchronisers served, so that a wait on the main
// thread never holds up workers that hand it calls.
#pragma once

#include "foundation/threads/StdEvent.h"

namespace bcv {

/// Waits up to ATimeOutMsec (INFINITE: no limit) for the event; true when it is set. A thread with
/// synchronisers serves their queues every millisecond meanwhile; others simply wait. Any thread.
bool WaitForEventServing(TStdEvent &AEvent, quint32 ATimeOutMsec);
/// Sleeps the calling thread for AMsecs, serving its synchronisers as above.
void SleepServing(quint32 AMsecs);

} // namespace bcv
