// What the audit log needs of the users cache: a user's description for sentences, a user's office, and
// the users who may be mailed about an action. The users controller of the factory implements it.
#pragma once

#include "security/ClassUserEmailNotificationReason.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace bcv {

class TDBC_Factory;

/// Implemented by the factory's users controller (TDBC_Users). Any thread; the implementation guards its
/// cache. Raises only what a failing cache raises.
class IUserActionUsers
{
public:
    virtual ~IUserActionUsers() = default;

    /// Id 0: "System user" ("system user" inside a sentence); an id the cache does not hold: "Unknown
    /// user" ("unknown user"); otherwise the user's own description.
    virtual QString GetUserDescription(qint64 AUserID, bool APartOfSentence, bool AShowDeleted) = 0;
    /// The user's office; 0 for id 0 or a user not held.
    virtual qint64 GetOfficeIDByID(qint64 AUserID) = 0;
    /// Calls AVisit for every cached user, in the cache's order.
    virtual void VisitNotificationCandidates(const std::function<void(const TUserNotificationCandidate &)> &AVisit) = 0;
};

/// The factory's controller that implements IUserActionUsers (borrowed; it lives as long as the
/// factory). Raises "Failed to locate DBC controller: TDBC_Users" when there is none. Any thread.
IUserActionUsers &GetUserActionUsers(TDBC_Factory &ADBC_Factory);

} // namespace bcv
