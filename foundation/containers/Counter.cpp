/*
 * Keeps the closures of one count and decides whether a run may start; the base run only launches
 * the computation and leaves FCounterValue and the caption untouched.
 */
#include "foundation/containers/Counter.h"

namespace bcv {

TCounter &TCounter::SetCaptionBuilder(TCaptionBuilder ACaptionBuilder)
{
    FCaptionBuilder = std::move(ACaptionBuilder);
    return *this;
}

TCounter &TCounter::SetCounterLauncher(TThreadProcedure ACounterLauncher)
{
    FCounterLauncher = std::move(ACounterLauncher);
    return *this;
}

TCounter &TCounter::SetCounterEnabler(TCounterEnabler ACounterEnabler)
{
    FCounterEnabler = std::move(ACounterEnabler);
    return *this;
}

void TCounter::RunCounter()
{
    if (!FCounterLauncher || !FCaptionBuilder)
        return;
    // An unset enabler means the run goes ahead.
    if (FCounterEnabler && FCounterEnabler())
        return;
    FCounterLauncher();
}

} // namespace bcv
