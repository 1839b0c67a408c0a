/*
 * Fills the record that describes one change and turns entity and transaction ordinals into names
 * and groups. A sender calls Init first and SetType afterwards, because Init resets what SetType
 * sets. The name table is indexed by ordinal and has to follow the order of the enumeration.
 */
#include "sql/rows/ClassDBC_MonitorDeclarations.h"

#include "sql/rows/ClassSQL_Record.h"

#include <array>

namespace bcv {

namespace {

// The member names without prefix, by ordinal.
constexpr std::array<const char *, kDbcEntityTypeMax + 1> kEntityTypeNames = {"Unknown", "UserAction",
    "InvoiceDeprecated", "InvoiceItem", "GlAccount", "WorkTime", "SyncedEmailAccount", "SyncedEmail", "CalendarAccount",
    "Calendar", "UserNotification", "CustomFieldTemplate", "CustomFieldInstance", "Payment", "Customer", "OrgPerson",
    "OrgClient", "OrgCompany", "OrgContactUrl", "OrgEmail", "OrgPhone", "OrgAddress", "OrgLinkType", "OrgLinkClients",
    "OrgLinkPersons", "OrgLinkCompanies", "OrgLinkCompanyPerson", "OrgLinkClientPerson", "OrgLinkClientCompany",
    "CustomFieldChecklist", "GeoPersonTrip", "GeoPersonLocation", "Deposit", "Invoice", "Note", "OrgUser",
    "OrgLinkUsers", "TaskPriorityDeprecated", "TaskTemplate", "Task", "ProjectTemplate", "Project", "ProblemCategory",
    "ProblemTemplate", "Problem", "ProblemTrigger", "SyncedCustomerEmailLink", "SyncedUserEmailLink", "GuiReport",
    "SendEmailAccount", "OrgLinkClientUser", "OrgLinkUserCompany", "OrgLinkUserClient", "OrgLinkUserPerson",
    "OutgoingEmail", "UnsentEmail", "Document", "DocumentFolder", "Referral", "Associate", "BillingCategory",
    "InvoiceTemplate", "DocuSignTemplate", "CalendarEvent", "User", "RightSignatureTemplate", "ProjectStatus",
    "TaskInstructions", "TaskStatus", "ReturnType", "ServicesProvided", "EmailTemplate", "Office"};

} // namespace

void TDBC_MonitorTransaction::Init(TDBC_EntityType AEntityType, qint64 AEntityID, void *ABroadcaster, void *AFiringDBC,
    qint64 ADbcmtID, bool AIsPolled)
{
    EntityType = AEntityType;
    EntityID = AEntityID;
    Broadcaster = ABroadcaster;
    FiringDBC = AFiringDBC;
    DbcmtID = ADbcmtID;
    IsPolled = AIsPolled;
    // Clears what an earlier use of the record left behind, so a record that is used again does
    // not carry an old row pointer.
    TransactionType = ttUnknown;
    DatabaseRecord = nullptr;
}

void TDBC_MonitorTransaction::SetType(TDBC_TransactionType ATransactionType, TSQL_Record *ADatabaseRecord)
{
    TransactionType = ATransactionType;
    DatabaseRecord = ADatabaseRecord;
    // Without a row, for instance when only the ID of a deleted one is known, the EntityID given
    // to Init stays.
    if (ADatabaseRecord)
        EntityID = ADatabaseRecord->GetIdentityValue();
}

bool IsLoadTransactionType(TDBC_TransactionType ATransactionType)
{
    // Works as a range test, so the load members must stay next to each other: ttUpdateBatchStart,
    // 9, already falls outside.
    return ATransactionType >= ttLoadStart && ATransactionType <= ttLoadBatchFinish;
}

QString DbcEntityTypeToText(TDBC_EntityType AEntityType)
{
    const qint32 ordinal = AEntityType;
    // A number cast to the enumeration may lie outside its members, so it is checked before it is
    // used as an index.
    if (ordinal < 0 || ordinal > kDbcEntityTypeMax)
        return QString::number(ordinal);
    // Ordinal 3 gives "InvoiceItem". A new member needs its name at the same place in the table,
    // whose size follows kDbcEntityTypeMax; a missing name would be a null pointer.
    return QLatin1String(kEntityTypeNames[size_t(ordinal)]);
}

} // namespace bcv
