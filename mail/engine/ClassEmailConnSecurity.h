// The connection-security enumeration of mail accounts, its ordinal conversions and captions: the session
// layer's (sql/session/EmailEngineServices.h), which the input controls below the engine use as well.
#pragma once

#include "datacache/StatusEnumeration.h"
#include "sql/session/EmailEngineServices.h"

namespace bcv {

/// Replaces the pick list by every caption with its ordinal as its value, in ordinal order.
void FillEmailConnSecurityList(TStringObjectList &AList);

} // namespace bcv
