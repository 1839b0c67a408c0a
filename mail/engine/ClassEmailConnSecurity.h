// The connection-security enumeration of mail accounts, its ordinal conversions and captions: the session
// layer's (sql/session/EmailEngineServices.h), which the input controls below the engine use as well.
#pragma once

#include "sql/session/EmailEngineServices.h"
