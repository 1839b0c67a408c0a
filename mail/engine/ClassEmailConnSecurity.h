// Captions of the connection-security enumeration of mail accounts (the enumeration and its ordinal
// conversions are the session layer's, sql/session/EmailEngineServices.h).
#pragma once

#include "datacache/StatusEnumeration.h"
#include "sql/session/EmailEngineServices.h"

#include <QList>

namespace bcv {

/// The captions in ordinal order ("None", "Default", "SSL / implicit TLS", "SSL / explicit TLS").
QList<QString> EmailConnSecurityCaptions();
/// Replaces the pick list by every caption with its ordinal as its value, in ordinal order.
void FillEmailConnSecurityList(TStringObjectList &AList);

} // namespace bcv
