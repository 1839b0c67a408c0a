// The audit records of actions on clients: one builder, so that every client write names the same related
// records (representative, office) and the same description.
#pragma once

#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <memory>
#include <vector>

namespace bcv {

class TDBC_CustomerRecord;
class TDBC_UserActionRecord;
class TStdPooledThread;

/// A prepared audit record (owned by the caller, who posts it) of the action on the client: entity kind
/// taeCustomer and the client's id, its representative and office as related records, and its
/// description inside a sentence as the object. Raises what TDBC_UserActionRecord::Prepare raises.
/// The caller's thread.
std::unique_ptr<TDBC_UserActionRecord> PrepareCustomerUserAction(TUserActionType AUserActionType,
    const TDBC_CustomerRecord &ACustomerRecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex);

/// Posts the records in their order: on AThread one after the other, or without one in a single job on
/// the audit controller's pool (separate posts could be written in either order). Takes them over; a
/// failure on the pool goes to the thread error hook.
void PostUserActionsInOrder(
    std::vector<std::unique_ptr<TDBC_UserActionRecord>> AActions, void *ABroadcaster, TStdPooledThread *AThread);

} // namespace bcv
