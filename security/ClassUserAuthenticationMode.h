// How users of an office authenticate at log-in: the display texts of the stored modes. The enumeration
// and its reader belong to the database settings that store it (sql/driver/SQL_DatabaseSettings.h).
#pragma once

#include "datacache/StatusEnumeration.h"
#include "sql/driver/SQL_DatabaseSettings.h"

namespace bcv {

inline constexpr TEnumerationTexts<3> UserAuthenticationModeTexts {
    0, {"Save login and password", "Save login only", "Always prompt for login / password"}};

inline int UserAuthenticationModeToInt(TUserAuthenticationMode AMode)
{
    return int(AMode);
}
/// Replaces the list by the three display texts, each with its mode's ordinal.
inline void FillUserAuthenticationModes(TStringObjectList &AStrings)
{
    AStrings.clear();
    UserAuthenticationModeTexts.AppendRange(AStrings, 0, 2);
}

} // namespace bcv
