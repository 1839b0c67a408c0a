// A count shown beside a filter or command: the owner supplies how to start computing it, how to
// show it, and optionally when not to run.
#pragma once

#include <functional>

namespace bcv {

/// Created, configured and run on the main thread. The closures are owned by the counter; one that
/// throws passes its exception to the caller of RunCounter. Subclasses keep the count current.
class TCounter
{
public:
    /// Shows a count.
    using TCaptionBuilder = std::function<void(int ACount)>;
    /// Starts computing the count; the result reaches the caption builder later.
    using TThreadProcedure = std::function<void()>;
    /// True suppresses a run.
    using TCounterEnabler = std::function<bool()>;

    TCounter() = default;
    virtual ~TCounter() = default;
    TCounter(const TCounter &) = delete;
    TCounter &operator=(const TCounter &) = delete;

    /// Each replaces its closure (an empty one clears it) and returns the counter for chaining.
    TCounter &SetCaptionBuilder(TCaptionBuilder ACaptionBuilder);
    TCounter &SetCounterLauncher(TThreadProcedure ACounterLauncher);
    TCounter &SetCounterEnabler(TCounterEnabler ACounterEnabler);
    const TThreadProcedure &CounterLauncher() const { return FCounterLauncher; }

    /// Calls the launcher, unless the launcher or the caption builder is missing or the enabler
    /// answers true.
    virtual void RunCounter();

protected:
    TCaptionBuilder FCaptionBuilder;
    TThreadProcedure FCounterLauncher;
    TCounterEnabler FCounterEnabler;
    int FCounterValue = 0;
};

} // namespace bcv
