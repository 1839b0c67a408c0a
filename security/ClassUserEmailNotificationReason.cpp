/*
 * Collects the mail recipients of an audit action in one visit of the users, testing each user's
 * own data first and asking the getter for a reason last.
 */
#include "security/ClassUserEmailNotificationReason.h"

namespace bcv {

std::unique_ptr<TUserEmailNotificationReasonList> TUserEmailNotificationReasonList::Build(
    const TUserNotificationCandidateVisitor &AUsers, TUserActionType AUserActionType,
    const TUserEmailNotificationReasonGetter &AReasonGetter, qint64 ACurrentUserID, TUserActionEntityType AEntityType)
{
    if (!AReasonGetter || !AUsers)
        return nullptr;
    auto list = std::make_unique<TUserEmailNotificationReasonList>();
    try {
        // The lambda captures the list and the arguments by reference, so the visitor has to make
        // its calls before it returns and must not keep it.
        AUsers([&](const TUserNotificationCandidate &AUser) {
            if (!AUser.Active || !AUser.SubscribesToNotifications || AUser.UserEmail.isEmpty()
                || AUser.UserID == ACurrentUserID)
                return;
            const QString reason = AReasonGetter(AUserActionType, AEntityType, AUser.UserID);
            if (!reason.isEmpty())
                list->append({AUser.UserID, AUser.UserName, AUser.UserEmail, reason});
        });
    } catch (...) {
        // Mails are a courtesy: the audit row is posted without them.
        return nullptr;
    }
    if (list->isEmpty())
        return nullptr;
    return list;
}

} // namespace bcv
