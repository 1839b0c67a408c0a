// The kinds of calendar service an account connects to, stored as their ordinal.
#pragma once

#include <QString>

namespace bcv {

enum class TCalendarAccountType { catUnknown = 0, catGoogle = 1, catCalDAV = 2, catOffice365 = 3 };

/// Texts and stored numbers of the account kinds; any thread.
struct TCalendarAccountTypeHelper {
    /// Empty, "Google", "CalDAV" or "Office 365".
    static QString AsString(TCalendarAccountType AType);
    static int ToInt(TCalendarAccountType AType) { return static_cast<int>(AType); }
    /// A value outside 0..3 gives catUnknown.
    static TCalendarAccountType FromInt(int AValue);
};

} // namespace bcv
