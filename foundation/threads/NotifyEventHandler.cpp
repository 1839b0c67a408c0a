#include "foundation/threads/NotifyEventHandler.h"

#include "foundation/core/Exception.h"

namespace bcv {

TNotifyEventHandler::TNotifyEventHandler(QObject *AOwner) : QObject(AOwner) { }

TNotifyEventHandler::~TNotifyEventHandler()
{
    // A call arriving while the bridge is being torn down finds no handlers.
    FHandlers.clear();
}

TNotifyEvent TNotifyEventHandler::Create(QObject *AOwner, THandler AHandler)
{
    auto *bridge = new TNotifyEventHandler(AOwner);
    bridge->FHandlers.push_back(std::move(AHandler));
    return TNotifyEvent(bridge, &TNotifyEventHandler::DoNotify);
}

void TNotifyEventHandler::Add(const TNotifyEvent &ANotifyEvent, THandler AHandler)
{
    if (!ANotifyEvent.IsCode(&TNotifyEventHandler::DoNotify) || !ANotifyEvent.Object())
        throw Exception(QStringLiteral("The notify event was not created by TNotifyEventHandler.Create"));
    auto *bridge = static_cast<TNotifyEventHandler *>(const_cast<void *>(ANotifyEvent.Object()));
    bridge->FHandlers.push_back(std::move(AHandler));
}

void TNotifyEventHandler::DoNotify(QObject *Sender)
{
    // By index: a handler may add further handlers, which then run in this call too.
    for (std::size_t i = 0; i < FHandlers.size(); ++i) {
        const THandler handler = FHandlers[i];
        handler(Sender);
    }
}

} // namespace bcv
