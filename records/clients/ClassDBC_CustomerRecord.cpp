/*
 * Reads and writes one client row, and reassigns clients in bulk through an uncached table. Reads
 * take a column index from the parent controller, where a negative index means the database lacks
 * the column. The instance writes reset the modified flags, set fields, write through a NotifyDBC
 * call and post the audit record last, so an exception from the write leaves nothing posted. The
 * static forms pass an id to RunClassForm, which loads a new row on a worker and calls the
 * instance form there. Column indexes belong to the controller and are shared by its rows, so a
 * row depends on its parent.
 */
#include "records/clients/ClassDBC_CustomerRecord.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_ServicesProvided.h"
#include "records/clients/ClientUserActions.h"
#include "security/DBC_UserActionRecord.h"
#include "security/UserActionUsers.h"

namespace bcv {

// The cast is unchecked, so a row must have a TDBC_Customers as its parent, which
// CreateDatabaseRecord ensures by passing itself. With another controller the index reads below
// would be undefined behaviour.
const TDBC_Customers &TDBC_CustomerRecord::Customers() const
{
    return *static_cast<const TDBC_Customers *>(FParentDBC);
}

// Going through the copy constructor keeps the dynamic type, so the dynamic_cast in the Iterate
// methods still succeeds on a copy held by its base pointer.
std::unique_ptr<TSQL_Record> TDBC_CustomerRecord::GetCopy() const
{
    return std::make_unique<TDBC_CustomerRecord>(*this);
}

// An index of -1 gives a null QString, which isEmpty() reports as empty, so callers need no test
// of their own.
QString TDBC_CustomerRecord::StringAt(int AIndex) const
{
    return AIndex < 0 ? QString() : GetStringByIndex(AIndex);
}

// ---- Accessors

const TCustomerColumnIndexes &TDBC_CustomerRecord::ColumnIndexes() const
{
    // The controller itself derives from the index set, so this is a plain upcast and sees index
    // changes made by the controller at once.
    return Customers();
}

using TColumnRecord = TDBC_CustomerRecord;
BCV_CUSTOMER_COLUMNS(BCV_COLUMN_ACCESSOR_DEF)

TReferralStatus TDBC_CustomerRecord::GetReferralStatus() const
{
    const int index = Customers().IDX_REFERRAL_STATUS;
    // The index test must come first, since GetValueByIndex would otherwise get a negative index.
    // A missing column and a NULL give the same answer and never reach FromInt, which raises for
    // unknown values.
    if (index < 0 || GetValueByIndex(index).IsNull())
        return rsNotReferred;
    return TReferralStatusHelper::FromInt(GetIntegerOrZeroByIndex(index));
}

// A missing column and a NULL differ here: without the column every client counts as active, while
// a NULL in an existing column reads as false, so inactive.
bool TDBC_CustomerRecord::GetCustomerActive() const
{
    const int index = Customers().IDX_CUSTOMER_ACTIVE;
    return index < 0 || GetBoolOrFalseByIndex(index);
}

// Both flags go in because they are stored separately: a client can be undeleted and still
// inactive, as UndeleteCustomer allows.
TCustomerStatus TDBC_CustomerRecord::GetCustomerStatus() const
{
    return TCustomerStatusHelper::FromFlags(GetDeletedValue(), GetCustomerActive());
}

bool TDBC_CustomerRecord::HasQuickBooksSyncInfo() const
{
    const TDBC_Customers &c = Customers();
    // One filled column of the four is enough. The tests mirror the values
    // DeleteQuickBooksSyncInfo stores (NULL, false, 0, NULL), so after a clear this returns false
    // and a second clear does nothing. StringAt guards its own index; the other getters need the
    // explicit check.
    return !StringAt(c.IDX_CUSTOMER_QUICKBOOKS_LIST_ID).isEmpty()
        || (c.IDX_CUSTOMER_QUICKBOOKS_SYNC_STATUS >= 0 && GetBoolOrFalseByIndex(c.IDX_CUSTOMER_QUICKBOOKS_SYNC_STATUS))
        || (c.IDX_CUSTOMER_QUICKBOOKS_SYNC_DIRECTION >= 0
            && GetIntegerOrZeroByIndex(c.IDX_CUSTOMER_QUICKBOOKS_SYNC_DIRECTION) != 0)
        || (c.IDX_CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC >= 0
            && GetDateTimeOrZeroByIndex(c.IDX_CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC) != 0);
}

// ---- Writes

void TDBC_CustomerRecord::SetValueAt(int AIndex, const Variant &AValue)
{
    // A column the database lacks is skipped silently, so the same write method runs against older
    // schemas and sets just the fields that exist.
    if (AIndex >= 0)
        SetValueByIndex(AIndex, AValue);
}

// The audit record is built from the row as it stands at the call, so the write methods call this
// after their write and the record describes the new state. DeleteCustomer needs the old state and
// prepares its own.
void TDBC_CustomerRecord::PostAction(TUserActionType AUserActionType, const QString &AExtraAction,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareCustomerUserAction(AUserActionType, *this, ASessionMutex);
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    // Ownership moves to Post; action is empty afterwards and must not be touched.
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

qint32 TDBC_CustomerRecord::ExecDelete(TSQL_Query &AQuery)
{
    // A deleted client is also inactive: both flags go in the one statement.
    ResetModified();
    // Setting the flag alone changes just this object; the UPDATE below carries it to the
    // database, and the row stays in the table.
    SetDeletedValue(true);
    SetValueAt(Customers().IDX_CUSTOMER_ACTIVE, Variant(false));
    // The qualified call runs the base UPDATE directly, bypassing virtual dispatch, in place of a
    // DELETE statement.
    return TDBC_CacheRecord::ExecUpdate(AQuery);
}

// Does not set the flags itself: it hands the row to the delete notification, while ExecDelete
// holds the rule for which flags a delete changes.
void TDBC_CustomerRecord::DeleteCustomer(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    // Described as the client was before the change, but posted only once the write has succeeded, so
    // that a failed write leaves no audit row claiming it.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareCustomerUserAction(uatDelete, *this, ASessionMutex);
    NotifyDBC_Delete(ABroadcaster);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

// Restores a client and decides its active flag in the same write, since a delete cleared that
// flag and its earlier value is not kept. With ASetActive false the client comes back as inactive.
void TDBC_CustomerRecord::UndeleteCustomer(
    bool ASetActive, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetValueAt(Customers().IDX_CUSTOMER_ACTIVE, Variant(ASetActive));
    SetDeletedValue(false);
    NotifyDBC_Update(ABroadcaster);
    std::vector<std::unique_ptr<TDBC_UserActionRecord>> actions;
    // Prepared after the write, so both records describe the restored client. The second code
    // depends on ASetActive: true gives uatClientActivate, false gives uatClientInactivate.
    actions.push_back(PrepareCustomerUserAction(uatUndelete, *this, ASessionMutex));
    actions.push_back(
        PrepareCustomerUserAction(ASetActive ? uatClientActivate : uatClientInactivate, *this, ASessionMutex));
    // Posted as one ordered list, because two separate posts could be handled in either order and
    // the log should show the undelete before the status change.
    PostUserActionsInOrder(std::move(actions), ABroadcaster, AThread);
}

// Writes and audits even if the client is already active; callers that want to avoid an extra
// audit record must check GetCustomerActive first.
void TDBC_CustomerRecord::ActivateCustomer(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetValueAt(Customers().IDX_CUSTOMER_ACTIVE, Variant(true));
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatClientActivate, QString(), ASessionMutex, ABroadcaster, AThread);
}

// Touches the active flag alone. The deleted flag keeps its value, so this is no substitute for
// DeleteCustomer.
void TDBC_CustomerRecord::InactivateCustomer(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetValueAt(Customers().IDX_CUSTOMER_ACTIVE, Variant(false));
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatClientInactivate, QString(), ASessionMutex, ABroadcaster, AThread);
}

// The audit call passes an empty extra text, so the password does not enter the audit wording.
// Keep it that way when changing this method.
void TDBC_CustomerRecord::ChangeClientPortalPassword(const QString &ANewPassword,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetStringByIndex(Customers().IDX_WEB_PASSWORD, ANewPassword);
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatClientChangePortalPassword, QString(), ASessionMutex, ABroadcaster, AThread);
}

// Returns the password once the write and the audit post have gone through; if either throws, the
// caller gets the exception and no password. The audit code differs from
// ChangeClientPortalPassword, so the log tells generated passwords from chosen ones.
QString TDBC_CustomerRecord::CreateNewClientPortalPassword(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    const QString password = GeneratePassword(kPortalPasswordLength, pcLetters | pcDigits);
    ResetModified();
    SetStringByIndex(Customers().IDX_WEB_PASSWORD, password);
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatClientGeneratePortalPassword, QString(), ASessionMutex, ABroadcaster, AThread);
    return password;
}

void TDBC_CustomerRecord::ReassignClientRepresentative(qint64 ANewUserID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Read before the field is overwritten, because the audit text needs both the old and the new
    // user.
    const qint64 oldUserID = GetCustomerRepresentativeID();
    if (oldUserID == ANewUserID)
        return;
    ResetModified();
    SetIdOrZeroByIndex(Customers().IDX_CUSTOMER_SERVICED_BY_USER_ID, ANewUserID);
    NotifyDBC_Update(ABroadcaster);
    IUserActionUsers &users = GetUserActionUsers(*FParentDBC->DBC_Factory());
    // Id 0 stands for no representative and has no user to look up. Moving a client from user 5 to
    // 0 gives "from", the description of user 5, then "to unassigned".
    const auto describe = [&users](qint64 AUserID) {
        return AUserID == 0 ? QStringLiteral("unassigned") : users.GetUserDescription(AUserID, true, false);
    };
    PostAction(uatClientChangeRepresentative,
        QStringLiteral("from %1 to %2").arg(describe(oldUserID), describe(ANewUserID)), ASessionMutex, ABroadcaster,
        AThread);
}

// The early return avoids an empty write and an audit record for a clear that changed nothing,
// which matters when a whole office is cleared client by client.
void TDBC_CustomerRecord::DeleteQuickBooksSyncInfo(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (!HasQuickBooksSyncInfo())
        return;
    const TDBC_Customers &c = Customers();
    ResetModified();
    SetValueAt(c.IDX_CUSTOMER_QUICKBOOKS_LIST_ID, Variant::Null());
    SetValueAt(c.IDX_CUSTOMER_QUICKBOOKS_SYNC_STATUS, Variant(false));
    SetValueAt(c.IDX_CUSTOMER_QUICKBOOKS_SYNC_DIRECTION, Variant(qint32(0)));
    SetValueAt(c.IDX_CUSTOMER_QUICKBOOKS_SYNC_TIMESTAMP_UTC, Variant::Null());
    NotifyDBC_Update(this);
    PostAction(uatUpdate, QStringLiteral("by clearing the QuickBooks sync"), ASessionMutex, ABroadcaster, AThread);
}

// Has no early return: a client without an office is written and audited too. The office-wide
// version filters by office before calling it.
void TDBC_CustomerRecord::DeleteServicedByOffice(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetCustomerOfficeID(0);
    NotifyDBC_Update(this);
    PostAction(uatUpdate, QStringLiteral("by clearing the serviced by office"), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_CustomerRecord::DeleteServicesProvided(qint64 AServicesProvidedID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The angle brackets make the search exact: "<1>" is not found in "<12><7>", whereas a bare 1
    // would be.
    const QString tag = QLatin1Char('<') + QString::number(AServicesProvidedID) + QLatin1Char('>');
    QString services = GetCustomerServicesProvided();
    const qsizetype at = services.indexOf(tag);
    if (at < 0)
        return;
    // Cuts the tag with its brackets, so "<12><7>" without service 7 becomes "<12>" and the other
    // tags stay intact.
    services.remove(at, tag.size());
    ResetModified();
    SetCustomerServicesProvided(services);
    NotifyDBC_Update(ABroadcaster);
    // The service is named from its own record through the factory, so the log shows a description
    // instead of the id.
    PostAction(uatUpdate,
        QStringLiteral("by deleting ")
            + TDBC_ServicesProvidedRecord::GetServicesProvidedDescription(
                FParentDBC->DBC_Factory(), AServicesProvidedID, true, false),
        ASessionMutex, ABroadcaster, AThread);
}

// Stores the code without comparing it with the old one or looking for duplicates; a caller that
// needs a unique code must check beforehand.
void TDBC_CustomerRecord::ChangeCustomerCode(const QString &ANewCustomerCode,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ResetModified();
    SetStringByIndex(Customers().IDX_CUSTOMER_CODE, ANewCustomerCode);
    NotifyDBC_Update(ABroadcaster);
    PostAction(uatUpdate, QStringLiteral("by setting a new customer code"), ASessionMutex, ABroadcaster, AThread);
}

// ---- Class forms

void TDBC_CustomerRecord::RunClassForm(TDBC_Factory *ADBC_Factory, qint64 ACustomerID, TStdPooledThread *AThread,
    const QString &AWhere, const TRecordWriteFailed &AOnFailed,
    const std::function<void(TDBC_CustomerRecord &ARecord, TStdPooledThread *AThread)> &AInstanceWrite)
{
    // Checked before the factory is used, so id 0 starts no worker and does not call AOnFailed.
    if (ACustomerID == 0)
        return;
    TDBC_Customers &customers = *ADBC_Factory->GetDBC<TDBC_Customers>();
    // The lambda may run after this method has returned. It copies the id and the write function
    // but holds the controller by reference, so the factory's controller must outlive the worker.
    RunOnWorker(
        customers, AThread, AWhere,
        [&customers, ACustomerID, AInstanceWrite](TStdPooledThread *AWorker) {
            // A new row is read instead of taking one from the cache, so the worker owns its
            // object and shares no field state with other threads. The identity must be set before
            // ExecSelect, which selects by it.
            std::unique_ptr<TDBC_Record> row = customers.CreateDatabaseRecord();
            row->SetIdentityValue(ACustomerID);
            row->ExecSelect();
            // The cast holds because this controller's CreateDatabaseRecord builds a
            // TDBC_CustomerRecord. The row dies when the lambda ends, so AInstanceWrite must not
            // keep the reference.
            AInstanceWrite(static_cast<TDBC_CustomerRecord &>(*row), AWorker);
        },
        AOnFailed);
}

// Like the other static forms, it captures its arguments by value, since the lambda can outlive
// this call, and uses AWorker rather than AThread, which may be null. ABroadcaster is copied as a
// bare pointer.
void TDBC_CustomerRecord::DeleteCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ACustomerID, AThread, QStringLiteral("Deleting client #%1").arg(ACustomerID), AOnFailed,
        [ASessionMutex, ABroadcaster](TDBC_CustomerRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.DeleteCustomer(ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_CustomerRecord::UndeleteCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID, bool ASetActive,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ACustomerID, AThread, QStringLiteral("Undeleting client #%1").arg(ACustomerID),
        AOnFailed, [ASetActive, ASessionMutex, ABroadcaster](TDBC_CustomerRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.UndeleteCustomer(ASetActive, ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_CustomerRecord::ActivateCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ACustomerID, AThread, QStringLiteral("Activating client #%1").arg(ACustomerID),
        AOnFailed, [ASessionMutex, ABroadcaster](TDBC_CustomerRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.ActivateCustomer(ASessionMutex, ABroadcaster, AWorker);
        });
}

void TDBC_CustomerRecord::InactivateCustomer(TDBC_Factory *ADBC_Factory, qint64 ACustomerID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ACustomerID, AThread, QStringLiteral("Inactivating client #%1").arg(ACustomerID),
        AOnFailed, [ASessionMutex, ABroadcaster](TDBC_CustomerRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.InactivateCustomer(ASessionMutex, ABroadcaster, AWorker);
        });
}

// The lambda holds its own copy of the password until the worker has finished. The description
// passed along contains just the client id, because it can end up in error reports.
void TDBC_CustomerRecord::ChangeClientPortalPassword(TDBC_Factory *ADBC_Factory, qint64 ACustomerID,
    const QString &ANewPassword, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed)
{
    RunClassForm(ADBC_Factory, ACustomerID, AThread,
        QStringLiteral("Changing the client portal password of client #%1").arg(ACustomerID), AOnFailed,
        [ANewPassword, ASessionMutex, ABroadcaster](TDBC_CustomerRecord &ARecord, TStdPooledThread *AWorker) {
            ARecord.ChangeClientPortalPassword(ANewPassword, ASessionMutex, ABroadcaster, AWorker);
        });
}

// ---- The record table

TDBC_CustomerRecordTable::TDBC_CustomerRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(ADBC_Factory->GetDBC<TDBC_Customers>(), QStringLiteral("TT_CUSTOMERS"), QStringLiteral("CUSTOMER_ID"),
        QStringLiteral("CUSTOMER_DELETED"), QString(), 0)
{ }

// Rows of another type are skipped without reaching the handler. AStop is passed by reference, so
// setting it in the handler ends the base iteration.
bool TDBC_CustomerRecordTable::Iterate(const TIterateHandler &AIterateHandler)
{
    return TSQL_Table::Iterate(fAll, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *customer = dynamic_cast<TDBC_CustomerRecord *>(ARecord))
            AIterateHandler(customer, AStop);
    });
}

void TDBC_CustomerRecordTable::ChangeClientRepresentativeByUser(TDBC_Factory *ADBC_Factory, qint64 AOldUserID,
    qint64 ANewUserID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread, const TRecordWriteFailed &AOnFailed)
{
    // Without this test the table would be loaded just for each row to return early in
    // ReassignClientRepresentative.
    if (AOldUserID == ANewUserID)
        return;
    RunOnWorker(
        *ADBC_Factory->GetDBC<TDBC_Customers>(), AThread,
        QStringLiteral("Reassigning the clients of user #%1").arg(AOldUserID),
        [ADBC_Factory, AOldUserID, ANewUserID, ASessionMutex, ABroadcaster](TStdPooledThread *AWorker) {
            // Built inside the lambda so that the load and the row writes all happen on the
            // worker's thread.
            TDBC_CustomerRecordTable table(ADBC_Factory);
            TSQL_WhereQueryBuilder where;
            where.AddCondition(QStringLiteral("[TT_CUSTOMERS].[CUSTOMER_SERVICED_BY_USER_ID]"), Variant(AOldUserID),
                ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
            table.LoadTable(where, QString(), {});
            // Rows are written one at a time and no transaction is opened here, so clients
            // reassigned before a failure keep their new representative. The unnamed stop flag is
            // never set, so the loop covers the whole result.
            table.Iterate([&](TDBC_CustomerRecord *ARecord, bool &) {
                ARecord->ReassignClientRepresentative(ANewUserID, ASessionMutex, ABroadcaster, AWorker);
            });
        },
        AOnFailed);
}

} // namespace bcv
