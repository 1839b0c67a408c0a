// Turns one or more closures into a single notify event (a method taking the sender) that a control's
// signal can call; the GUI attaches closures to buttons and menu items with it.
#pragma once

#include "foundation/threads/StdMethodTypes.h"

#include <QObject>
#include <functional>
#include <vector>

namespace bcv {

/// A method taking the sender.
using TNotifyEvent = TMethod<QObject *>;

/// Main thread. The bridge is a child of its owner, which frees it; the returned notify event borrows it
/// and must not be called after the owner is gone.
class TNotifyEventHandler : public QObject
{
public:
    using THandler = std::function<void(QObject *Sender)>;

    /// Creates a bridge owned by AOwner with AHandler as its only handler and returns its DoNotify.
    static TNotifyEvent Create(QObject *AOwner, THandler AHandler);
    /// Appends AHandler to the bridge behind ANotifyEvent. Throws Exception when ANotifyEvent was not
    /// made by Create.
    static void Add(const TNotifyEvent &ANotifyEvent, THandler AHandler);

    /// Calls every handler with Sender, in the order added.
    void DoNotify(QObject *Sender);
    ~TNotifyEventHandler() override;

private:
    explicit TNotifyEventHandler(QObject *AOwner);

    std::vector<THandler> FHandlers;
};

} // namespace bcv
