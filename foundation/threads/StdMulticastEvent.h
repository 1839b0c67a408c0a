// A thread-safe list of method handlers that are all called when the event fires, with zero, one or two
// arguments (TStdMulticastEvent<>, <T>, <T1, T2>).
#pragma once

#include "foundation/threads/StdMethodTypes.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace bcv {

/// Any thread may add, remove and fire. Handlers run on the firing thread, outside the lock, so they may
/// add and remove handlers; a handler removed while the event fires may still be called in that firing.
/// An exception from a handler stops the firing and propagates to the caller of FireEvents. Handlers'
/// objects are borrowed: a subscriber removes its handlers before it goes.
template<typename... Args> class TStdMulticastEvent
{
public:
    using THandler = TMethod<Args...>;

    TStdMulticastEvent() = default;
    TStdMulticastEvent(const TStdMulticastEvent &) = delete;
    TStdMulticastEvent &operator=(const TStdMulticastEvent &) = delete;

    /// Appends the handler unless an equal one is listed.
    void Add(const THandler &AEventHandler) { Append(AEventHandler); }
    void Append(const THandler &AEventHandler)
    {
        std::lock_guard guard(FLock);
        if (!Contains(AEventHandler))
            FEventHandlers.push_back(AEventHandler);
    }
    /// As Add, but at the front.
    void Insert(const THandler &AEventHandler)
    {
        std::lock_guard guard(FLock);
        if (!Contains(AEventHandler))
            FEventHandlers.insert(FEventHandlers.begin(), AEventHandler);
    }
    /// Removes every equal handler; nothing when none is listed.
    void Remove(const THandler &AEventHandler)
    {
        std::lock_guard guard(FLock);
        std::erase(FEventHandlers, AEventHandler);
    }
    int GetCount() const
    {
        std::lock_guard guard(FLock);
        return static_cast<int>(FEventHandlers.size());
    }
    /// Calls a copy of the handler list, taken under the lock, in order.
    void FireEvents(Args... AValues) const
    {
        std::vector<THandler> handlers;
        {
            std::lock_guard guard(FLock);
            handlers.reserve(FEventHandlers.size());
            for (const THandler &handler : FEventHandlers)
                if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
                    handlers.push_back(handler);
        }
        for (const THandler &handler : handlers)
            handler(AValues...);
    }

private:
    bool Contains(const THandler &AEventHandler) const
    {
        return std::find(FEventHandlers.begin(), FEventHandlers.end(), AEventHandler) != FEventHandlers.end();
    }

    std::vector<THandler> FEventHandlers;
    mutable std::mutex FLock;
};

} // namespace bcv
