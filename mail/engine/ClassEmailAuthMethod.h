// Captions of the authentication-method enumeration of mail accounts (the enumeration and its ordinal
// conversions are the session layer's, sql/session/EmailEngineServices.h).
#pragma once

#include "sql/session/EmailEngineServices.h"

#include <QList>

namespace bcv {

/// The captions in ordinal order.
QList<QString> EmailAuthMethodCaptions();

} // namespace bcv
