// The users to be told by e-mail about an audit action, each with the reason they are told.
#pragma once

#include "security/ClassUserActionEntityType.h"
#include "security/UserActionType.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace bcv {

/// One recipient of a notification mail.
struct TUserEmailNotificationReason {
    qint64 UserID = 0;
    QString UserName;
    QString UserEmail;
    QString Reason;
};

/// The reason text for a user about an action, empty when the user is not to be told. Called on the
/// thread that builds the list; it must not throw (a throw ends the build with no list).
using TUserEmailNotificationReasonGetter
    = std::function<QString(TUserActionType AUserActionType, TUserActionEntityType AEntityType, qint64 AUserID)>;

/// What the build reads of one user of the users cache.
struct TUserNotificationCandidate {
    qint64 UserID = 0;
    QString UserName;
    QString UserEmail;
    bool Active = false;
    bool SubscribesToNotifications = false; ///< USER_SUBSCRIBE_NOTIFICATIONS
};

/// Visits every user, in the cache's order, calling the given function for each. May throw.
using TUserNotificationCandidateVisitor
    = std::function<void(const std::function<void(const TUserNotificationCandidate &)> &AVisit)>;

/// The recipients of one action's notification mails, owned by whoever built it. Not thread-safe.
class TUserEmailNotificationReasonList : public QList<TUserEmailNotificationReason>
{
public:
    /// The active users that subscribe to notifications, have an e-mail address and are not the
    /// current user, whose reason from the getter is not empty, in the visit's order. Returns nullptr
    /// when there is no getter, when nobody qualifies and when the visit or the getter throws (the
    /// failure is swallowed: an audit row goes on without its mails). Any thread.
    static std::unique_ptr<TUserEmailNotificationReasonList> Build(const TUserNotificationCandidateVisitor &AUsers,
        TUserActionType AUserActionType, const TUserEmailNotificationReasonGetter &AReasonGetter, qint64 ACurrentUserID,
        TUserActionEntityType AEntityType);
};

} // namespace bcv
