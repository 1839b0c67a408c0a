// The audit records of actions on clients: one builder, so that every client write names the same related
// records (representative, office) and the same description.
#pragma once

#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <memory>

namespace bcv {

class TDBC_CustomerRecord;
class TDBC_UserActionRecord;

/// A prepared audit record (owned by the caller, who posts it) of the action on the client: entity kind
/// taeCustomer and the client's id, its representative and office as related records, and its
/// description inside a sentence as the object. Raises what TDBC_UserActionRecord::Prepare raises.
/// The caller's thread.
std::unique_ptr<TDBC_UserActionRecord> PrepareCustomerUserAction(TUserActionType AUserActionType,
    const TDBC_CustomerRecord &ACustomerRecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex);

} // namespace bcv
