// The owner of a project: an owner type and, for a named user, the user's id.
#pragma once

#include <QtGlobal>

namespace bcv {

/// Stored as 0 or 1; 0 names a user by TWF_ProjectOwner::UserID.
enum TWF_ProjectOwnerType : quint8 {
    potUser = 0,
    potClientRepresentative = 1,
};

/// Pure; any thread. Both raise bcv::Exception "Invalid project owner type value: " and the value in
/// decimal for anything but 0 and 1.
struct TWF_ProjectOwnerTypeHelper {
    static int ToInt(TWF_ProjectOwnerType AType);
    static TWF_ProjectOwnerType FromInt(qint64 AValue);
};

/// A value record.
struct TWF_ProjectOwner {
    TWF_ProjectOwnerType OwnerType = potUser;
    qint64 UserID = 0;

    friend bool operator==(const TWF_ProjectOwner &AOwner1, const TWF_ProjectOwner &AOwner2) = default;
};

} // namespace bcv
