/*
 * Keeps one count per id beside closures shared by all ids. SetCounterValue has to store a count
 * for an id before RunCounter will launch anything for it.
 */
#include "foundation/containers/IdCounter.h"

namespace bcv {

TIdCounter::TIdCounter() : FCounterValues(50, false) { }

TIdCounter &TIdCounter::SetCaptionBuilder(TCaptionBuilder ACaptionBuilder)
{
    FCaptionBuilder = std::move(ACaptionBuilder);
    return *this;
}

TIdCounter &TIdCounter::SetCounterLauncher(TCounterLauncher ACounterLauncher)
{
    FCounterLauncher = std::move(ACounterLauncher);
    return *this;
}

TIdCounter &TIdCounter::SetCounterEnabler(TCounterEnabler ACounterEnabler)
{
    FCounterEnabler = std::move(ACounterEnabler);
    return *this;
}

void TIdCounter::RunCounter(qint64 AID)
{
    // Tests whether an entry exists, not its value, so an id whose stored count is 0 still runs.
    if (!FCounterValues.GetValueByKeyOrNIL(AID) || !FCounterLauncher || !FCaptionBuilder)
        return;
    if (FCounterEnabler && FCounterEnabler(AID))
        return;
    FCounterLauncher(AID);
}

void TIdCounter::SetCounterValue(qint64 AID, int AValue)
{
    // Storing 3 and then 5 for one id leaves a single entry holding 5.
    if (int *count = FCounterValues.GetValueByKeyOrNIL(AID))
        *count = AValue;
    else
        *FCounterValues.TryAppend(AID) = AValue;
}

} // namespace bcv
