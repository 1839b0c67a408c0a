// Office address, saved report, user action, referral and note columns.
#include "datacache/ClassReferralStatus.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/columns/GridViewColumnBilling.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnCompanion.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "gui/columns/GridViewColumnValueShapes.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/notes/ClassDBC_NoteRecord.h"
#include "security/ClassUserActionEntityType.h"
#include "security/UserActionType.h"

#include <cmath>

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Schema version from which the referral invoice fields are read. At 178
// ReferralInvoiceDescription answers an empty text without touching them; at 179 it reads them.
// The three referral id columns in the table use the same gate.
constexpr int kReferralInvoiceVersion = 179;
// Gates WT_ID alone. It is lower than kActionEntityVersion, so a database at 190 has the work time
// id of an action but no stored entity type yet.
constexpr int kWorkTimeActionVersion = 188;
// Shared by ActionEntityType, ActionInputOrigin and ActionErrorIndicator. Below this version the
// first derives its answer from older fields and the other two answer 0.
constexpr int kActionEntityVersion = 196;

// Prefers the entity type stored with the action and falls back to one derived from the action
// type and the task and project ids. Both paths return a qint32, so the column keeps one value
// type whichever path supplied it.
Variant ActionEntityType(const TRow &ARow)
{
    // The version is tested first, so ACTION_ENTITY_TYPE is not asked for on a schema older than
    // 196. The 0 used there is the same value that sends a newer row without a stored type to the
    // fallback.
    const qint32 stored
        = TablesVersionDB() >= kActionEntityVersion ? Integer(ARow, QStringLiteral("ACTION_ENTITY_TYPE")) : 0;
    if (stored != 0)
        return stored;
    const TUserActionType actionType = TUserActionTypeHelper::FromInt(Integer(ARow, QStringLiteral("ACTION_TYPE")));
    const qint64 taskID = Id(ARow, QStringLiteral("TASK_ID"));
    // The project id comes from the field named TICKET_ID. It and the task id have the same C++
    // type, so swapping them in the call below would compile and give a wrong entity type.
    const qint64 projectID = Id(ARow, QStringLiteral("TICKET_ID"));
    return qint32(TUserActionEntityTypeHelper::ToInt(
        TUserActionEntityTypeHelper::FromLegacyActionType(actionType, taskID, projectID)));
}

/// The status and the invoice id of an applied referral; nullopt for any other referral.
std::optional<qint64> AppliedReferralInvoice(const TRow &ARow)
{
    // Reads REFERRAL_I_ID with no version test of its own, so a caller must first check
    // kReferralInvoiceVersion, as both callers do.
    const TReferralStatus status = TReferralStatusHelper::FromInt(Integer(ARow, QStringLiteral("REFERRAL_STATUS")));
    const qint64 invoiceID = Id(ARow, QStringLiteral("REFERRAL_I_ID"));
    // Both conditions are needed: an applied referral can carry no invoice id, and an id on a
    // referral in another status is ignored.
    if (status != rsApplied || invoiceID == 0)
        return std::nullopt;
    return invoiceID;
}

// Passes through two filters before building any text: the schema must have the invoice fields,
// and the referral must be applied to an invoice. Failing either gives an empty text, so the
// invoice fields are read for applied referrals alone.
Variant ReferralInvoiceDescription(const TRow &ARow)
{
    // Must stay ahead of AppliedReferralInvoice, which reads a field covered by this gate.
    if (TablesVersionDB() < kReferralInvoiceVersion)
        return QString();
    const std::optional<qint64> invoiceID = AppliedReferralInvoice(ARow);
    if (!invoiceID)
        return QString();
    const qint32 status = Integer(ARow, QStringLiteral("INVOICE_STATUS"));
    const double created = Float(ARow, QStringLiteral("INVOICE_CREATED_TIMESTAMP_UTC"));
    const double issued = Float(ARow, QStringLiteral("INVOICE_ISSUED"));
    // The items are passed on as a raw Variant, with Null as the fallback for a row that has no
    // INVOICE_ITEMS value.
    const Currency total
        = InvoiceItemsTotalAmount(ARow.TryValueByName(QStringLiteral("INVOICE_ITEMS"), Variant::Null()));
    const Currency paid = Money(ARow, QStringLiteral("INVOICE_PAID"));
    const bool deleted = Flag(ARow, QStringLiteral("INVOICE_DELETED"));
    // floor drops the fraction of both stamps, so 45292.75 is passed as 45292. The created stamp
    // precedes the issued one; both are doubles, so the compiler would not notice a swap.
    return GlInvoiceDescription(*invoiceID, TGlInvoiceStatusHelper::FromInt(status), std::floor(created),
        std::floor(issued), total, paid, deleted, false, true);
}

// Packs the links of a note into one mask. The six ids go in the order customer, ticket, task,
// payment, invoice, deposit, and all have the same type, so a changed order would compile and mark
// the wrong entities.
Variant NoteAssociatedEntities(const TRow &ARow)
{
    return TDBC_NoteRecord::GetIconMask(Id(ARow, QStringLiteral("CUSTOMER_ID")), Id(ARow, QStringLiteral("TICKET_ID")),
        Id(ARow, QStringLiteral("TASK_ID")), Id(ARow, QStringLiteral("PAYMENT_ID")),
        Id(ARow, QStringLiteral("INVOICE_ID")), Id(ARow, QStringLiteral("DEPOSIT_ID")));
}

// Shared by NoteCreated and NoteUpdated, whose fields hold UTC stamps. ActionTimestamp cannot use
// it because its field is read in the server's zone.
Variant UtcTimestamp(const TRow &ARow, const QString &AField)
{
    return StampText(Float(ARow, AField), TStampZone::Utc, TStampForm::Timestamp, false);
}

/// An id column: the field's id as a 64-bit integer.
template<const char *AField> Variant IdOf(const TRow &ARow)
{
    // The field name is a template argument, so each IdOf<...> is an ordinary function that fits
    // the table's routine slot without a lambda.
    return Id(ARow, QString::fromLatin1(AField));
}

/// An id column whose field exists from a schema version on.
template<const char *AField, int AVersion> Variant GatedIdOf(const TRow &ARow)
{
    // The version travels with the field name as a template argument, which keeps the gate visible
    // in the table entry itself.
    return GatedId(ARow, QString::fromLatin1(AField), AVersion);
}

// These names are arrays with static storage because a string literal cannot be a template
// argument directly. A new IdOf or GatedIdOf entry needs its own array here.
constexpr char kPaymentID[] = "PAYMENT_ID";
constexpr char kInvoiceID[] = "INVOICE_ID";
constexpr char kDepositID[] = "DEPOSIT_ID";
constexpr char kNoteID[] = "NOTE_ID";
constexpr char kWorkTimeID[] = "WT_ID";
constexpr char kReferralInvoiceID[] = "REFERRAL_I_ID";
constexpr char kReferralInvoiceItemID[] = "REFERRAL_II_ID";
constexpr char kReferralCreditID[] = "REFERRAL_CREDIT_ID";

// Pairs a column name with the routine that computes its value from a row; the third member is
// left empty throughout. Names such as REFERRAL_ON equal the field they read, while others, such
// as ActionInfo, name a computed column.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"OfficeAddress",
        [](const TRow &r) -> Variant {
            return JoinWithSeparator3(Text(r, QStringLiteral("CO_ADDRESS_LINE1")),
                Text(r, QStringLiteral("CO_ADDRESS_LINE2")), Text(r, QStringLiteral("CO_ADDRESS_LINE3")),
                QStringLiteral(","));
        },
        {}},
    {"ReportDeletedStatus", [](const TRow &r) { return DeletedStatus(r, QStringLiteral("REPORT_DELETED")); }, {}},
    {"ReportOwner", [](const TRow &r) -> Variant { return UserNameOf(r, QStringLiteral("USER_ID")); }, {}},
    {"ActionPaymentID", IdOf<kPaymentID>, {}},
    {"ActionInvoiceID", IdOf<kInvoiceID>, {}},
    {"ActionDepositID", IdOf<kDepositID>, {}},
    {"ActionNoteID", IdOf<kNoteID>, {}},
    {"ActionWorkTimeID", GatedIdOf<kWorkTimeID, kWorkTimeActionVersion>, {}},
    {"ActionTimestamp",
        [](const TRow &r) -> Variant {
            // Unlike the note stamps, this one is interpreted in the server's zone, so the zone
            // argument must match how the field was written.
            return StampText(
                Float(r, QStringLiteral("ACTION_TIMESTAMP")), TStampZone::Server, TStampForm::Timestamp, false);
        },
        {}},
    {"ActionInfo", [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("ACTION_INFO")); }, {}},
    {"ActionEntityType", ActionEntityType, {}},
    {"ActionInputOrigin",
        [](const TRow &r) -> Variant {
            // An older schema answers 0 without asking the row for the field.
            return TablesVersionDB() < kActionEntityVersion ? 0 : Integer(r, QStringLiteral("ACTION_INPUT_ORIGIN"));
        },
        {}},
    {"ActionErrorIndicator",
        [](const TRow &r) -> Variant {
            return TablesVersionDB() < kActionEntityVersion ? 0 : Integer(r, QStringLiteral("ACTION_ERROR_INDICATOR"));
        },
        {}},
    {"ActionOwnerName", [](const TRow &r) -> Variant { return UserNameOrEmptyOf(r, QStringLiteral("ACTION_OWNER")); },
        {}},
    {"ReferralSourceName",
        [](const TRow &r) -> Variant {
            // A referral without a referring customer has id 0 and gives an empty text, so the
            // customer cache is not consulted for it.
            const qint64 id = Id(r, QStringLiteral("REFERRAL_BY"));
            return id == 0 ? QString() : Factory().GetDBC<TDBC_Customers>()->GetConsolidatedName(id);
        },
        {}},
    {"REFERRAL_ON", [](const TRow &r) -> Variant { return StoredDateText(r, QStringLiteral("REFERRAL_ON")); }, {}},
    {"REFERRAL_APPLIED", [](const TRow &r) -> Variant { return StoredDateText(r, QStringLiteral("REFERRAL_APPLIED")); },
        {}},
    {"ReferralStatusName",
        [](const TRow &r) -> Variant {
            return TReferralStatusHelper::AsString(
                TReferralStatusHelper::FromInt(Integer(r, QStringLiteral("REFERRAL_STATUS"))));
        },
        {}},
    {"REFERRAL_I_ID", GatedIdOf<kReferralInvoiceID, kReferralInvoiceVersion>, {}},
    {"REFERRAL_II_ID", GatedIdOf<kReferralInvoiceItemID, kReferralInvoiceVersion>, {}},
    {"ReferralInvoiceDescription", ReferralInvoiceDescription, {}},
    {"REFERRAL_CREDIT_ID", GatedIdOf<kReferralCreditID, kReferralInvoiceVersion>, {}},
    {"NoteOwnerName", [](const TRow &r) -> Variant { return UserNameOrEmptyOf(r, QStringLiteral("OWNER_ID")); }, {}},
    {"NoteAssociatedEntities", NoteAssociatedEntities, {}},
    {"NoteCreated", [](const TRow &r) { return UtcTimestamp(r, QStringLiteral("NOTE_CREATED_TIMESTAMP_UTC")); }, {}},
    {"NoteUpdated", [](const TRow &r) { return UtcTimestamp(r, QStringLiteral("NOTE_UPDATED_TIMESTAMP_UTC")); }, {}},
    {"NoteTextPlain", [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("NOTE_TEXT")); }, {}},
    {"NoteTextRTF", [](const TRow &r) { return r.TryValueByName(QStringLiteral("NOTE_TEXT_RTF"), Variant::Null()); },
        {}},
};

} // namespace

// The span points into the static table and copies nothing, so it stays valid while the program
// runs. Its length follows the array, and a new entry needs no change here.
std::span<const TGridViewColumnValueRoutine> ReportActionNoteColumnValueRoutines()
{
    return kRoutines;
}

/// The companion program's form of ReferralInvoiceDescription: the invoice named by its id alone.
Variant CompanionReferralInvoiceDescription(const IGridViewColumnRow &ARow)
{
    // The same gate as in ReferralInvoiceDescription, needed for the same reason: the helper below
    // reads REFERRAL_I_ID.
    if (TablesVersionDB() < kReferralInvoiceVersion)
        return QString();
    const std::optional<qint64> invoiceID = AppliedReferralInvoice(ARow);
    // An applied referral with invoice id 4821 gives "Invoice #4821"; any other referral gives an
    // empty text. Status, dates and amounts are not read, so the row need not carry them.
    return invoiceID ? QStringLiteral("Invoice #%1").arg(*invoiceID) : QString();
}

} // namespace bcv
