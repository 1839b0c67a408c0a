// How users of an office authenticate at log-in: what the log-in remembers of their credentials.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// The value of the database setting "UserAuthenticationMode".
enum TUserAuthenticationMode : quint8 {
    uamSaveLoginAndPassword = 0,
    uamSaveLoginOnly = 1,
    uamPromptForBoth = 2,
};

inline constexpr TEnumerationTexts<3> UserAuthenticationModeTexts {
    0, {"Save login and password", "Save login only", "Always prompt for login / password"}};

/// A stored number outside 0..2 reads as uamSaveLoginAndPassword. Pure; any thread.
inline TUserAuthenticationMode IntToUserAuthenticationMode(qint64 AValue)
{
    return UserAuthenticationModeTexts.Contains(AValue) ? TUserAuthenticationMode(AValue) : uamSaveLoginAndPassword;
}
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
