// How a user row stands for the person looking at it: the current user, another active user or an
// inactive one.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

enum TUserStatus : quint8 {
    usCurrent = 0,
    usActive = 1,
    usInactive = 2,
};

/// Pure; any thread.
struct TUserStatusHelper {
    /// The current user wins over the active flag.
    static TUserStatus FromFlags(bool AIsCurrentUser, bool AIsActive)
    {
        if (AIsCurrentUser)
            return usCurrent;
        return AIsActive ? usActive : usInactive;
    }
    static qint64 ToInt(TUserStatus AStatus) { return qint64(AStatus); }
};

inline constexpr TStatusScreenTipItem UserStatusScreenTipItems[] = {
    {"stUserStatusCurrent", "Current user", "This is the currently connected user (you)"},
    {"stUserStatusActive", "Active user", "This is another user (not you)"},
    {"stUserStatusInactive", "Inactive user", "This user is inactive"},
};
inline constexpr TStatusScreenTips UserStatusScreenTips {UserStatusScreenTipItems, true};

} // namespace bcv
