#include "records/clients/ClientUserActions.h"

#include "records/clients/ClassDBC_CustomerRecord.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

std::unique_ptr<TDBC_UserActionRecord> PrepareCustomerUserAction(TUserActionType AUserActionType,
    const TDBC_CustomerRecord &ACustomerRecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    const qint64 customerID = ACustomerRecord.GetCustomerID();
    const QString description = ACustomerRecord.GetCustomerDescription(true, false);
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        ACustomerRecord.ParentDBC()->DBC_Factory(), AUserActionType, taeCustomer, customerID, ASessionMutex);
    action->ForUserID(ACustomerRecord.GetCustomerRepresentativeID())
        .ForOfficeID(ACustomerRecord.GetCustomerOfficeID())
        .ForObject(description);
    return action;
}

} // namespace bcv
