/*
 * Turns a client's row into an audit record and gets a batch of such records written in sequence.
 * PrepareCustomerUserAction fills a record from the client's own fields and returns it unposted,
 * so a writer can hold it back until its write has succeeded. PostUserActionsInOrder then takes
 * the batch over. Given a worker, it posts on that thread. Without one, it moves the whole batch
 * into a single pool job, which keeps the sequence even when the pool runs several jobs at once.
 */
#include "records/clients/ClientUserActions.h"

#include "foundation/threads/StdThreadPool.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

// Reads the client before anything is written to the audit side. A caller whose write changes the
// representative, the office or the name therefore gets the values ACustomerRecord holds at the
// time of this call.
std::unique_ptr<TDBC_UserActionRecord> PrepareCustomerUserAction(TUserActionType AUserActionType,
    const TDBC_CustomerRecord &ACustomerRecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    const qint64 customerID = ACustomerRecord.GetCustomerID();
    const QString description = ACustomerRecord.GetCustomerDescription(true, false);
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        ACustomerRecord.ParentDBC()->DBC_Factory(), AUserActionType, taeCustomer, customerID, ASessionMutex);
    // The setters chain on the record itself, and its ownership stays in the local pointer until
    // the return.
    action->ForUserID(ACustomerRecord.GetCustomerRepresentativeID())
        .ForOfficeID(ACustomerRecord.GetCustomerOfficeID())
        .ForObject(description);
    return action;
}

void PostUserActionsInOrder(
    std::vector<std::unique_ptr<TDBC_UserActionRecord>> AActions, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (AActions.empty())
        return;
    // On a given worker an exception from a post passes to the caller, and the records after the
    // failing one are destroyed unposted with AActions.
    if (AThread) {
        for (std::unique_ptr<TDBC_UserActionRecord> &action : AActions)
            TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
        return;
    }
    // The controller has to be fetched before the next line, because the move leaves AActions
    // without a front element to ask.
    TDBC_Base *audit = AActions.front()->ParentDBC();
    // A closure that owned the vector of unique_ptr directly could be moved but not copied. The
    // shared pointer makes it copyable and keeps the records alive until the job is done.
    auto held = std::make_shared<std::vector<std::unique_ptr<TDBC_UserActionRecord>>>(std::move(AActions));
    audit->ThreadPool()->Fork([held, ABroadcaster](TStdPooledThread *AWorker) {
        // The loop sits inside one reporting call, so a failing post also ends the batch: with
        // three records and a failure at the second, the third is not posted.
        RunReportingErrors(QStringLiteral("Writing audit records"), [&] {
            for (std::unique_ptr<TDBC_UserActionRecord> &action : *held)
                TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AWorker);
        });
    });
}

} // namespace bcv
