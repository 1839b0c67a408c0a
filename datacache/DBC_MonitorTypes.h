// The callable types through which the data cache talks to its listeners,
// consumers and filters.
#pragma once

#include "foundation/core/Variant.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/threads/StdMethodTypes.h"
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

#include <QLoggingCategory>
#include <QtGlobal>
#include <functional>

namespace bcv {

class TSQL_Record;

/// The log of the data cache: failures of polling, of listeners and of loads (category bcv.datacache).
Q_DECLARE_LOGGING_CATEGORY(lcDataCache)

/// Receives changes and loads. The object of the method is the listener's identity: subscriptions, waits
/// and aborts are keyed by the method and its object, unsubscribing by the object alone. The transaction
/// and the record it points to belong to the sender and are valid only during the call.
using TDBC_MonitorListener = TMethod<const TDBC_MonitorTransaction &>;
/// Receives one value.
using TDBC_ValueConsumer = TMethod<const Variant &>;
/// Turns a loaded value into the value to deliver instead.
using TDBC_ValueProcessor = std::function<Variant(const Variant &AValue)>;
/// Starts delivering a value to the consumer; the result is the evaluator's own.
using TDBC_Evaluator = std::function<bool(const TDBC_ValueConsumer &AConsumer)>;
/// Runs after a load has ended.
using TDBC_OnFinishHandler = std::function<void()>;

/// Runs a call into a listener, consumer or finish handler: what it throws is logged and swallowed, so
/// that the delivery goes on. Any thread.
void RunListenerCall(const std::function<void()> &ACall) noexcept;

} // namespace bcv
