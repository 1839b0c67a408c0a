// Captions of the authentication-method enumeration of mail accounts (the enumeration and its ordinal
// conversions are the session layer's, sql/session/EmailEngineServices.h).
#pragma once

#include "datacache/StatusEnumeration.h"
#include "sql/session/EmailEngineServices.h"

#include <QList>

namespace bcv {

/// The captions in ordinal order.
QList<QString> EmailAuthMethodCaptions();
/// Replaces the pick list by every caption with its ordinal as its value, in ordinal order.
void FillEmailAuthMethodList(TStringObjectList &AList);

} // namespace bcv
