// Counts kept per 64-bit id (one per client, say), with the owner's closures that compute and show
// them.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"

#include <functional>

namespace bcv {

/// Created, configured and run on the main thread. Owns its closures and its counts; a closure that
/// throws passes its exception to the caller of RunCounter.
class TIdCounter
{
public:
    using TCaptionBuilder = std::function<void(int ACount, qint64 AID)>;
    using TCounterLauncher = std::function<void(qint64 AID)>;
    /// True suppresses a run for that id.
    using TCounterEnabler = std::function<bool(qint64 AID)>;

    TIdCounter();
    virtual ~TIdCounter() = default;
    TIdCounter(const TIdCounter &) = delete;
    TIdCounter &operator=(const TIdCounter &) = delete;

    TIdCounter &SetCaptionBuilder(TCaptionBuilder ACaptionBuilder);
    TIdCounter &SetCounterLauncher(TCounterLauncher ACounterLauncher);
    TIdCounter &SetCounterEnabler(TCounterEnabler ACounterEnabler);

    /// Calls the launcher with AID, but only for an id that has a count (SetCounterValue), with the
    /// launcher and caption builder set, and unless the enabler answers true for it.
    void RunCounter(qint64 AID);
    /// Sets the id's count, adding the id when new.
    void SetCounterValue(qint64 AID, int AValue);

protected:
    TCaptionBuilder FCaptionBuilder;
    TCounterLauncher FCounterLauncher;
    TCounterEnabler FCounterEnabler;
    TStdUniqueIdKeyRefDictionary<int> FCounterValues;
};

} // namespace bcv
