// The owner of a task: an owner type and the id its type refers to (the user's id for a named user).
#pragma once

#include <QtGlobal>

namespace bcv {

/// Stored as 0 to 5. ValueID is the user's id for totUser and a relationship type's id for the last two.
enum TWF_TaskOwnerType : quint8 {
    totUser = 0,
    totProjectOwner = 1,
    totPreviousTaskEmployee = 2, ///< who completed or failed the previous task
    totClientRepresentative = 3, ///< or the project owner when the client has none
    totRelationshipSuperior = 4, ///< the client representative's superior for a relationship type
    totRelationshipUser = 5, ///< the user holding a relationship type with the client
};

/// Pure; any thread. Both raise bcv::Exception "Invalid task owner type value: " and the value in
/// decimal for anything outside 0 to 5.
struct TWF_TaskOwnerTypeHelper {
    static int ToInt(TWF_TaskOwnerType AType);
    static TWF_TaskOwnerType FromInt(qint64 AValue);
};

/// A value record.
struct TWF_TaskOwner {
    TWF_TaskOwnerType OwnerType = totUser;
    qint64 ValueID = 0;

    friend bool operator==(const TWF_TaskOwner &AOwner1, const TWF_TaskOwner &AOwner2) = default;
};

} // namespace bcv
