#include "foundation/core/Exception.h"

namespace bcv {

Exception::Exception(const QString &message) : FMessage(message), FUtf8(message.toUtf8()) { }

Exception::~Exception() = default;

EAbort::EAbort(const QString &message) : Exception(message) { }

} // namespace bcv
