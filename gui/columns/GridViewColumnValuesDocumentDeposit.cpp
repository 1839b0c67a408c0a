// Document, billing category, return type, services provided and deposit columns.
#include "datacache/ClassGlBillingStatus.h"
#include "datacache/ClassGlDepositStatus.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/columns/GridViewColumnBilling.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "gui/columns/GridViewColumnValueShapes.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/ClassDBC_Documents.h"

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Schema versions at which the gated columns of this table start. A routine compares them with
// TablesVersionDB() before it reads the field, so an older database gets a blank or zero cell and
// the missing field is not asked for.
constexpr int kOriginalFileStampVersion = 133;
constexpr int kDepositFieldsVersion = 188;
constexpr int kReturnTypeDeletedVersion = 201;

// Below schema 133 this gives an empty string without touching the row. DocumentTimestamp relies
// on that empty result to move on to the other stamp, so a placeholder text here would hide the
// document's own timestamp.
QString OriginalFileStamp(const TRow &ARow)
{
    if (TablesVersionDB() < kOriginalFileStampVersion)
        return QString();
    return StampText(
        Float(ARow, QStringLiteral("DOC_ORI_FILE_TIMESTAMP_UTC")), TStampZone::Utc, TStampForm::Timestamp, false);
}

// Prefers the stamp of the original file and takes DOC_TIMESTAMP when that text is empty. The two
// fields are read in different zones, UTC for the original file and server time for DOC_TIMESTAMP,
// so the zone argument has to stay with its field.
Variant DocumentTimestamp(const TRow &ARow)
{
    const QString original = OriginalFileStamp(ARow);
    if (!original.isEmpty())
        return original;
    return StampText(Float(ARow, QStringLiteral("DOC_TIMESTAMP")), TStampZone::Server, TStampForm::Timestamp, false);
}

Variant DocumentSize(const TRow &ARow)
{
    const qint64 size = Id(ARow, QStringLiteral("DOC_SIZE"));
    // A size of 0 shows as a blank cell, not as a text for zero bytes.
    return size == 0 ? QString() : ByteSizeToText(false, size);
}

Variant DocumentFolder(const TRow &ARow)
{
    // Id 0 stands for no folder and leaves the cell blank without a lookup; other ids become the
    // folder's path with its parts joined by a backslash between spaces.
    const qint64 id = Id(ARow, QStringLiteral("CATEGORY_ID"));
    return id == 0 ? QString()
                   : Factory().GetDBC<TDBC_DocumentFolders>()->GetFolderPath(id, QStringLiteral(" \\ "), -1);
}

// The deposit rows carry the refund, write-off and merge fields, the invoice id, the comments and the
// payments from schema 188 on, the document rows their e-signature flags from 189 on: a row "has" such a
// field exactly from that version.
constexpr int kDocuSignFieldsVersion = 189;

// The single gate for the deposit fields of schema 188. Balance, amounts, ids, merged flag,
// comments and payments count go through it, so they switch over together.
bool HasDepositFields()
{
    return TablesVersionDB() >= kDepositFieldsVersion;
}

Variant DepositBalance(const TRow &ARow)
{
    // Amount less paid, and from schema 188 on also less refund, write-off and merged amounts. A
    // deposit of 100 with 30 paid, 20 refunded and 10 written off leaves 40; on schema 187 the
    // same row gives 70, because the loop is skipped.
    Currency balance = Money(ARow, QStringLiteral("DEPOSIT_AMOUNT")) - Money(ARow, QStringLiteral("DEPOSIT_PAID"));
    if (HasDepositFields())
        for (const char *field : {"DEPOSIT_REFUND_AMOUNT", "DEPOSIT_WRITE_OFF_AMOUNT", "DEPOSIT_MERGED_AMOUNT"})
            balance -= Money(ARow, QString::fromLatin1(field));
    return balance;
}

// The field name is a template argument, so one body serves several table entries as plain
// functions. C++ does not accept a string literal there, which is why the names are constexpr
// arrays at namespace scope. The explicit Variant gives both branches of the conditional one type.
template<const char *AField> Variant MoneyOf(const TRow &ARow)
{
    return HasDepositFields() ? Variant(Money(ARow, QString::fromLatin1(AField))) : ByteZero();
}

// Works as MoneyOf does, but reads the field as a 64-bit id; below schema 188 the cell holds a
// byte zero.
template<const char *AField> Variant DepositIdOf(const TRow &ARow)
{
    return HasDepositFields() ? Variant(Id(ARow, QString::fromLatin1(AField))) : ByteZero();
}

constexpr char kMergedID[] = "DEPOSIT_MERGED_DEPOSIT_ID";
constexpr char kInvoiceID[] = "INVOICE_ID";

Variant DocumentPublishedIconIndex(const TRow &ARow)
{
    const bool published = Flag(ARow, QStringLiteral("DOC_PUBLISHED"));
    // The e-signature flags start one version after the deposit fields, at 189. The && below stops
    // before Flag on older schemas, so both flags count as false there and the icon depends on
    // DOC_PUBLISHED alone.
    const bool signFields = TablesVersionDB() >= kDocuSignFieldsVersion;
    const bool signPublished = signFields && Flag(ARow, QStringLiteral("DOC_DOCUSIGN_PUBLISHED"));
    const bool signed_ = signFields && Flag(ARow, QStringLiteral("DOC_DOCUSIGN_SIGNED"));
    return TDBC_DocumentRecord::GetIconMask(published, signPublished, signed_);
}

constexpr char kRefund[] = "DEPOSIT_REFUND_AMOUNT";
constexpr char kWriteOff[] = "DEPOSIT_WRITE_OFF_AMOUNT";
constexpr char kMerged[] = "DEPOSIT_MERGED_AMOUNT";

Variant UtcDateOf(const TRow &ARow, const QString &AField)
{
    return UtcToLocalDateText(Float(ARow, AField));
}

// Ties column names to the routines that compute their cells. The names are the lookup keys, so
// they must match the grid's column names exactly, even where a key such as DepositFromPaymentID
// differs from the field it reads, PAYMENT_ID.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"DOC_ORI_FILE_TIMESTAMP_UTC", [](const TRow &r) -> Variant { return OriginalFileStamp(r); }, {}},
    {"DocumentTimestamp", DocumentTimestamp, {}},
    {"DocumentAuthor", [](const TRow &r) -> Variant { return UserNameOf(r, QStringLiteral("OWNER_ID")); }, {}},
    {"DocumentPublishedIconIndex", DocumentPublishedIconIndex, {}},
    {"DocumentSize", DocumentSize, {}},
    {"DocumentFolder", DocumentFolder, {}},
    {"BillingCategoryBillingStatuses",
        [](const TRow &r) -> Variant {
            return TGlBillingStatusHelper::MaskToString(Integer(r, QStringLiteral("BC_BILLING_STATUS_MASK")));
        },
        {}},
    {"BillingCategoryDeletedStatus", [](const TRow &r) { return DeletedStatus(r, QStringLiteral("BC_DELETED")); }, {}},
    {"ReturnTypeDeletedStatus",
        [](const TRow &r) -> Variant {
            // Before schema 201 the status is a plain 0 and RT_DELETED is not read. The billing
            // category and service columns beside it have no such gate.
            return TablesVersionDB() < kReturnTypeDeletedVersion ? Variant(qint32(0))
                                                                 : DeletedStatus(r, QStringLiteral("RT_DELETED"));
        },
        {}},
    {"ServicesProvidedDeletedStatus", [](const TRow &r) { return DeletedStatus(r, QStringLiteral("SP_DELETED")); }, {}},
    {"DEPOSIT_REFUND_AMOUNT", MoneyOf<kRefund>, {}},
    {"DEPOSIT_WRITE_OFF_AMOUNT", MoneyOf<kWriteOff>, {}},
    {"DEPOSIT_MERGED_AMOUNT", MoneyOf<kMerged>, {}},
    {"DEPOSIT_MERGED_DEPOSIT_ID", DepositIdOf<kMergedID>, {}},
    {"DepositMerged",
        [](const TRow &r) -> Variant {
            // The version test must come first: it keeps the merged id from being read below
            // schema 188, where the result is false. From 188 on a nonzero id means merged.
            return HasDepositFields() && Id(r, QStringLiteral("DEPOSIT_MERGED_DEPOSIT_ID")) != 0;
        },
        {}},
    {"DepositFromPaymentID", [](const TRow &r) -> Variant { return Id(r, QStringLiteral("PAYMENT_ID")); }, {}},
    {"DepositFromInvoiceID", DepositIdOf<kInvoiceID>, {}},
    {"DepositBalance", DepositBalance, {}},
    {"DepositStatusName",
        [](const TRow &r) -> Variant {
            // The stored integer is turned into the status enum first and then into its text, so
            // the handling of codes lies in the helper and not here.
            return TGlDepositStatusHelper::AsString(
                TGlDepositStatusHelper::FromInt(Integer(r, QStringLiteral("DEPOSIT_STATUS"))));
        },
        {}},
    {"DepositCurrency",
        [](const TRow &r) -> Variant {
            return GlCurrencyTypeToStr(IntToGlCurrencyType(Integer(r, QStringLiteral("DEPOSIT_CURRENCY_ID"))));
        },
        {}},
    {"DepositDateString", [](const TRow &r) -> Variant { return StoredDateText(r, QStringLiteral("DEPOSIT_DATE")); },
        {}},
    {"DepositComments",
        [](const TRow &r) -> Variant {
            return HasDepositFields() ? CompactText(r, QStringLiteral("DEPOSIT_COMMENTS")) : QString();
        },
        {}},
    {"DEPOSIT_PAYMENTS",
        [](const TRow &r) { return GatedValue(r, QStringLiteral("DEPOSIT_PAYMENTS"), kDepositFieldsVersion); }, {}},
    {"DepositPaymentsCount",
        [](const TRow &r) -> Variant {
            // Checked before the payments table is fetched, so older schemas answer with a byte
            // zero. Otherwise the stored table is read from the row, null if the row lacks it, and
            // its non-deleted entries are counted.
            if (!HasDepositFields())
                return ByteZero();
            return GlStoredTableNonDeletedCount(
                r.TryValueByName(QStringLiteral("DEPOSIT_PAYMENTS"), Variant::Null()), kGlDepositPaymentTableLabel);
        },
        {}},
    {"DepositCreatedTimestampUtcDateString",
        [](const TRow &r) { return UtcDateOf(r, QStringLiteral("DEPOSIT_CREATED_TIMESTAMP_UTC")); }, {}},
    {"DepositUpdatedTimestampUtcDateString",
        [](const TRow &r) { return UtcDateOf(r, QStringLiteral("DEPOSIT_UPDATED_TIMESTAMP_UTC")); }, {}},
};

} // namespace

// Returns a view of the static array, not a copy. The array lives as long as the program, so the
// caller may keep the span.
std::span<const TGridViewColumnValueRoutine> DocumentDepositColumnValueRoutines()
{
    return kRoutines;
}

} // namespace bcv
