// Which mail an e-mail list shows: all, a client's or clients', a user's or users', clutter, a project's,
// task's or problem's, one mail, the outgoing queue or the unsent mail. Pure; any thread.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its ordinal.
enum TEmailEntityFilter : qint8 {
    tlemAll,
    tlemNone,
    tlemCustomers,
    tlemCustomer,
    tlemUsers,
    tlemUser,
    tlemClutter,
    tlemProject,
    tlemTask,
    tlemProblem,
    tlemEmail,
    tlemOutgoingEmails,
    tlemUnsentEmails,
};

/// "Client", "User", "Project", "Task" or "Problem" for the single-entity filters; empty otherwise.
QString EmailEntityFilterToText(TEmailEntityFilter AFilter);
/// Appends the mailbox entries of the filter menu, each with its ordinal, after what the list holds.
void FillEmailEntityFilterStrings(TStringObjectList &AList);
inline int EmailEntityFilterToInt(TEmailEntityFilter AFilter)
{
    return int(AFilter);
}
/// tlemAll for any value outside 0..12.
TEmailEntityFilter IntToEmailEntityFilter(qint64 AValue);
/// The mail table the e-mail frame reads: 2 outgoing, 3 unsent, 1 otherwise.
int EmailEntityFilterToEmailTableCode(TEmailEntityFilter AFilter);

} // namespace bcv
