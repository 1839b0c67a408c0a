// The vocabulary of change notification that the data cache hands to every listener: the entity
// types stored in the change log, the transaction types and the record describing one change.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

class TSQL_Record;

/// The kinds of entity; the change-log column DBCMT_ENTITY_TYPE, subscriptions and audit records hold
/// the ordinal, so members are never reordered. The two deprecated members keep their ordinals.
enum TDBC_EntityType : qint32 {
    etUnknown,
    etUserAction,
    __InvoiceDeprecated,
    etInvoiceItem,
    etGlAccount,
    etWorkTime,
    etSyncedEmailAccount,
    etSyncedEmail,
    etCalendarAccount,
    etCalendar,
    etUserNotification,
    etCustomFieldTemplate,
    etCustomFieldInstance,
    etPayment,
    etCustomer,
    etOrgPerson,
    etOrgClient,
    etOrgCompany,
    etOrgContactUrl,
    etOrgEmail,
    etOrgPhone,
    etOrgAddress,
    etOrgLinkType,
    etOrgLinkClients,
    etOrgLinkPersons,
    etOrgLinkCompanies,
    etOrgLinkCompanyPerson,
    etOrgLinkClientPerson,
    etOrgLinkClientCompany,
    etCustomFieldChecklist,
    etGeoPersonTrip,
    etGeoPersonLocation,
    etDeposit,
    etInvoice,
    etNote,
    etOrgUser,
    etOrgLinkUsers,
    __TaskPriorityDeprecated,
    etTaskTemplate,
    etTask,
    etProjectTemplate,
    etProject,
    etProblemCategory,
    etProblemTemplate,
    etProblem,
    etProblemTrigger,
    etSyncedCustomerEmailLink,
    etSyncedUserEmailLink,
    etGuiReport,
    etSendEmailAccount,
    etOrgLinkClientUser,
    etOrgLinkUserCompany,
    etOrgLinkUserClient,
    etOrgLinkUserPerson,
    etOutgoingEmail,
    etUnsentEmail,
    etDocument,
    etDocumentFolder,
    etReferral,
    etAssociate,
    etBillingCategory,
    etInvoiceTemplate,
    etDocuSignTemplate,
    etCalendarEvent,
    etUser,
    etRightSignatureTemplate,
    etProjectStatus,
    etTaskInstructions,
    etTaskStatus,
    etReturnType,
    etServicesProvided,
    etEmailTemplate,
    etOffice,
};

/// The last ordinal of TDBC_EntityType.
inline constexpr qint32 kDbcEntityTypeMax = etOffice;

/// What happened. Only ttInsert, ttUpdate and ttDelete are stored in the change log; the others
/// describe loading and batch updates inside a process.
enum TDBC_TransactionType : qint32 {
    ttUnknown = 0,
    ttInsert = 1,
    ttUpdate = 2,
    ttDelete = 3,
    ttLoadStart = 4,
    ttLoadItem = 5,
    ttLoadFinish = 6,
    ttLoadBatchStart = 7,
    ttLoadBatchFinish = 8,
    ttUpdateBatchStart = 9,
    ttUpdateBatchFinish = 10,
};

/// One change as listeners receive it. A value record; the objects it points to are borrowed from the
/// sender for the length of the notification.
struct TDBC_MonitorTransaction {
    qint64 EntityID = 0; ///< the identity of the changed row
    qint64 DbcmtID = 0; ///< the change-log row that announced it
    void *Broadcaster = nullptr; ///< who sends the notification (compared by address)
    TSQL_Record *DatabaseRecord = nullptr; ///< the changed row when it is at hand
    void *FiringDBC = nullptr; ///< the controller that fired the change
    TDBC_TransactionType TransactionType = ttUnknown;
    TDBC_EntityType EntityType = etUnknown;
    bool IsPolled = false; ///< learned by polling the change log
    /// On the ttLoadFinish of a load that failed (the connection lost, a statement refused): what went
    /// wrong; the rows delivered before are not the whole result. Empty for a load that ended well.
    QString LoadError;

    /// Sets the six given fields, TransactionType to ttUnknown and DatabaseRecord to nullptr.
    void Init(TDBC_EntityType AEntityType, qint64 AEntityID, void *ABroadcaster, void *AFiringDBC, qint64 ADbcmtID,
        bool AIsPolled);
    /// Sets the transaction type and the row; with a row, EntityID becomes its identity (Null gives 0).
    void SetType(TDBC_TransactionType ATransactionType, TSQL_Record *ADatabaseRecord);
};

/// True for ttLoadStart to ttLoadBatchFinish (ordinals 4 to 8). Pure; any thread.
bool IsLoadTransactionType(TDBC_TransactionType ATransactionType);

/// The member name for messages: without its "et" prefix, the deprecated ones without their leading
/// underscores ("InvoiceDeprecated"); an ordinal outside the enumeration gives its number. Pure; any
/// thread.
QString DbcEntityTypeToText(TDBC_EntityType AEntityType);

} // namespace bcv
