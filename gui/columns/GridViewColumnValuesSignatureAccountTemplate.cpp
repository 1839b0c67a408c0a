// E-signature template, document signature, send and synced e-mail account, calendar account, e-mail
// and invoice template and relationship type columns.
#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "datacache/DBC_Factory.h"
#include "gui/columns/GridViewColumnBillingRecords.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "gui/columns/GridViewColumnValueShapes.h"
#include "mail/engine/ClassDBC_SendEmailAccounts.h"
#include "records/offices/ClassDBC_Offices.h"

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Gates the DOC_DOCUSIGN_ fields of a document. The DST_ template columns are read without a
// version test.
constexpr int kDocuSignVersion = 189;
// The counterpart for the DOC_RIGHTSIGNATURE_ fields, which arrived later: at version 190 the
// DocuSign columns have values while these are still gated off.
constexpr int kRightSignatureVersion = 193;
// Covers the parent id and both stamps of an invoice template, and also the IT_IS_DEFAULT flag
// read by InvoiceTemplateDefaultStatus.
constexpr int kInvoiceTemplateVersion = 200;
// Covers the parent id and both stamps of an e-mail template. The other EMT_ fields are read on
// any schema.
constexpr int kEmailTemplateVersion = 203;

/// The column reading the field of its own name.
template<const char *AField> Variant YesNoOf(const TRow &ARow)
{
    return YesNo(Flag(ARow, QString::fromLatin1(AField)));
}

// Turns a deleted flag into the shared deleted status. The flag's field name is supplied by the
// table entry, so templates and relationship types use one routine.
template<const char *AField> Variant DeletedOf(const TRow &ARow)
{
    return DeletedStatus(ARow, QString::fromLatin1(AField));
}

// For stamps stored in UTC that are read without a version test. A field added by a later schema
// must use GatedUtcDateOf instead.
template<const char *AField> Variant UtcDateOf(const TRow &ARow)
{
    return UtcToLocalDateText(Float(ARow, QString::fromLatin1(AField)));
}

// Resolves a user id field to a name. It carries a longer name than the helper it calls,
// UserNameOf, so the two stay distinct.
template<const char *AField> Variant UserNameOfField(const TRow &ARow)
{
    return UserNameOf(ARow, QString::fromLatin1(AField));
}

// Passes the field's value on without formatting once the schema has it. The signed stamps appear
// twice in the table: through this routine as the stored value, and through GatedUtcDateOf as
// local date text.
template<const char *AField, int AVersion> Variant GatedValueOf(const TRow &ARow)
{
    return GatedValue(ARow, QString::fromLatin1(AField), AVersion);
}

// Combines the version gate with the UTC to local conversion. The version must be the one that
// introduced the field, since it decides whether the row is read.
template<const char *AField, int AVersion> Variant GatedUtcDateOf(const TRow &ARow)
{
    return GatedUtcDateText(ARow, QString::fromLatin1(AField), AVersion);
}

// Used for the parent ids of both template kinds. The unnamed namespace keeps it private to this
// translation unit, so another one may define a template of the same name.
template<const char *AField, int AVersion> Variant GatedIdOf(const TRow &ARow)
{
    return GatedId(ARow, QString::fromLatin1(AField), AVersion);
}

/// Deleted (2) whatever the enabled flag; else enabled (0) or disabled (1).
template<const char *ADeleted, const char *AEnabled> Variant AccountStatus(const TRow &ARow)
{
    // Both template arguments are field names of the same type, deleted first. Reversed arguments
    // would compile and report an active account as deleted.
    const bool deleted = Flag(ARow, QString::fromLatin1(ADeleted));
    const bool enabled = Flag(ARow, QString::fromLatin1(AEnabled));
    // The deleted flag wins: deleted and enabled both set gives 2, enabled alone gives 0, and
    // neither gives 1.
    return qint32(TEnabledOrDeletedStatusHelper::ToInt(TEnabledOrDeletedStatusHelper::FromFlags(deleted, enabled)));
}

/// eiError (2) for a set error flag, else eiClear (0).
template<const char *AField> Variant ErrorStatus(const TRow &ARow)
{
    // The result is a byte Variant, unlike the qint32 results of AccountStatus. Anything comparing
    // Variant types must allow for that. The value 1 is not produced here.
    return Variant::FromInteger(varByte, Flag(ARow, QString::fromLatin1(AField)) ? 2 : 0);
}

// Serves the three last-status fields, whose messages are shown in a single grid line.
template<const char *AField> Variant SingleLineOf(const TRow &ARow)
{
    return SingleLineText(ARow, QString::fromLatin1(AField));
}

// For names: the sender name, the calendar owner and the two template names. Addresses and logins
// go through TrimmedLowerOf.
template<const char *AField> Variant TrimmedOf(const TRow &ARow)
{
    return TrimmedText(ARow, QString::fromLatin1(AField));
}

// For the two account address columns and the calendar login, so that spellings differing just in
// case or outer blanks look the same in the grid.
template<const char *AField> Variant TrimmedLowerOf(const TRow &ARow)
{
    return TrimmedLowerText(ARow, QString::fromLatin1(AField));
}

// For longer free text: the subject and body of an e-mail template and the two texts of a
// relationship type.
template<const char *AField> Variant CompactOf(const TRow &ARow)
{
    return CompactText(ARow, QString::fromLatin1(AField));
}

// Shared by e-mail and invoice templates, since both row kinds carry the office in CO_ID. An id of
// 0 is not filtered here; it goes to the lookup, whose answer for an unknown office is the empty
// name.
Variant OfficeNameOf(const TRow &ARow)
{
    const qint64 id = Id(ARow, QStringLiteral("CO_ID"));
    return Factory().GetDBC<TDBC_Offices>()->GetOfficeNameOrEmpty(id);
}

// Follows the account id in the template row to the cached account record and returns that
// account's address in lower case. A template with no account, an id not in the cache and an
// account without an address all give an empty text.
Variant SendingAccountAddress(const TRow &ARow)
{
    const qint64 id = Id(ARow, QStringLiteral("EMT_SEND_EMAIL_ACCOUNT_ID"));
    // 0 means that no sending account was chosen, so the cache is not asked.
    if (id == 0)
        return QString();
    const TDBC_SendEmailAccounts *accounts = Factory().GetDBC<TDBC_SendEmailAccounts>();
    const auto account = accounts->GetRecordIntf(id);
    // The template row can name an account that the cache does not hold, so the record must be
    // tested before it is read.
    if (!account)
        return QString();
    // The column index comes from the same cache object that supplied the record, so the two must
    // stay paired.
    const Variant address = account->GetValueByIndex(accounts->IDX_SEA_ACCOUNT_EMAIL);
    // An empty or Null address is replaced by an empty text before ToString is reached.
    return LowerAscii(address.IsEmptyOrNull() ? QString() : address.ToString());
}

// Answers 1 for a default template and 0 otherwise. A set flag in the row decides at once; in all
// other cases the template's id is compared with the default id found for its office.
Variant InvoiceTemplateDefaultStatus(const TRow &ARow)
{
    // The version test comes first so that IT_IS_DEFAULT is not read before schema 200. A clear
    // flag on a newer schema does not end the matter: control still goes on to the office lookup.
    if (TablesVersionDB() >= kInvoiceTemplateVersion && Flag(ARow, QStringLiteral("IT_IS_DEFAULT")))
        return qint32(1);
    IGridViewBillingRecords &templates = BillingRecords("TDBC_GlInvoiceTemplates");
    // With IT_ID 7 in office 3, a default id of 7 for that office gives 1 and a default id of 8
    // gives 0.
    const qint64 defaultID = templates.GetDefaultInvoiceTemplateID(Id(ARow, QStringLiteral("CO_ID")));
    return qint32(defaultID == Id(ARow, QStringLiteral("IT_ID")) ? 1 : 0);
}

// Types 0 to 3 pass through unchanged and anything else becomes 0, so 3 stays 3 while 4 and -1
// both give 0. A new account type needs this upper bound raised, or it is shown as type 0.
Variant CalendarAccountType(const TRow &ARow)
{
    const qint32 type = Integer(ARow, QStringLiteral("CA_TYPE"));
    return qint32(type >= 0 && type <= 3 ? type : 0);
}

// Converts the stored number to the enumeration and then to its text, so the wording stays with
// the helper.
Variant LinkKindName(const TRow &ARow)
{
    const qint64 kind = Integer(ARow, QStringLiteral("LINK_KIND"));
    return TDBC_OrgEntityLinkKindHelper::AsString(TDBC_OrgEntityLinkKindHelper::FromInt(kind));
}

// Field names used as template arguments below. They must be arrays with static storage, because a
// string literal cannot be a template argument.
constexpr char kDstCreated[] = "DST_TEMPLATE_CREATED_TIMESTAMP_UTC";
constexpr char kDstUpdated[] = "DST_TEMPLATE_UPDATED_TIMESTAMP_UTC";
constexpr char kDstEnabled[] = "DST_TEMPLATE_ENABLED";
constexpr char kDstDeleted[] = "DST_TEMPLATE_DELETED";
constexpr char kDstDefault[] = "DST_TEMPLATE_IS_DEFAULT";
constexpr char kDstUser[] = "DST_USER_ID";
constexpr char kRstCreated[] = "RST_TEMPLATE_CREATED_TIMESTAMP_UTC";
constexpr char kRstUpdated[] = "RST_TEMPLATE_UPDATED_TIMESTAMP_UTC";
constexpr char kRstEnabled[] = "RST_TEMPLATE_ENABLED";
constexpr char kRstDeleted[] = "RST_TEMPLATE_DELETED";
constexpr char kRstDefault[] = "RST_TEMPLATE_IS_DEFAULT";
constexpr char kRstUser[] = "RST_USER_ID";
constexpr char kDocDsPublished[] = "DOC_DOCUSIGN_PUBLISHED";
constexpr char kDocDsSigned[] = "DOC_DOCUSIGN_SIGNED";
constexpr char kDocDsSignedStamp[] = "DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC";
constexpr char kDocRsPublished[] = "DOC_RIGHTSIGNATURE_PUBLISHED";
constexpr char kDocRsSigned[] = "DOC_RIGHTSIGNATURE_SIGNED";
constexpr char kDocRsSignedStamp[] = "DOC_RIGHTSIGNATURE_SIGNED_TIMESTAMP_UTC";
constexpr char kSeaDeleted[] = "SEA_DELETED";
constexpr char kSeaEnabled[] = "SEA_ENABLED";
constexpr char kSeaError[] = "SEA_LAST_SEND_ERROR";
constexpr char kSeaFromName[] = "SEA_FROM_NAME";
constexpr char kSeaEmail[] = "SEA_ACCOUNT_EMAIL";
constexpr char kSeaLast[] = "SEA_LAST_SEND_UTC";
// Holds the message text of the last send, shown through SingleLineOf. It is not an input of
// AccountStatus, which takes the deleted and enabled flags.
constexpr char kSeaStatus[] = "SEA_LAST_SEND_STATUS";
constexpr char kEaDeleted[] = "EA_DELETED";
constexpr char kEaEnabled[] = "EA_ENABLED";
constexpr char kEaError[] = "EA_LAST_SYNCED_ERROR";
constexpr char kEaEmail[] = "EA_ACCOUNT_EMAIL";
constexpr char kEaLast[] = "EA_LAST_SYNCED_UTC";
constexpr char kEaStatus[] = "EA_LAST_SYNCED_STATUS";
constexpr char kCaDeleted[] = "CA_DELETED";
constexpr char kCaEnabled[] = "CA_ENABLED";
constexpr char kCaError[] = "CA_LAST_SYNCED_ERROR";
constexpr char kCaOwner[] = "CA_OWNER";
constexpr char kCaLogin[] = "CA_LOGIN";
constexpr char kCaLast[] = "CA_LAST_SYNCED_UTC";
constexpr char kCaStatus[] = "CA_LAST_SYNCED_STATUS";
constexpr char kEmtDeleted[] = "EMT_DELETED";
constexpr char kEmtName[] = "EMT_NAME";
constexpr char kEmtSubject[] = "EMT_SUBJECT";
constexpr char kEmtBody[] = "EMT_BODY";
constexpr char kEmtParent[] = "EMT_PARENT_ID";
constexpr char kEmtCreated[] = "EMT_CREATED_TIMESTAMP_UTC";
constexpr char kEmtUpdated[] = "EMT_UPDATED_TIMESTAMP_UTC";
constexpr char kItDeleted[] = "IT_DELETED";
constexpr char kItName[] = "IT_NAME";
constexpr char kItParent[] = "IT_PARENT_ID";
constexpr char kItCreated[] = "IT_CREATED_TIMESTAMP_UTC";
constexpr char kItUpdated[] = "IT_UPDATED_TIMESTAMP_UTC";
constexpr char kLinkText[] = "LINK_TYPE_TEXT";
constexpr char kLinkDescription[] = "LINK_TYPE_DESCRIPTION";
// The relationship type's deleted flag has no table prefix, unlike the other deleted fields listed
// here.
constexpr char kLinkDeleted[] = "IS_DELETED";

// Maps column names to routines, mostly template instances whose arguments state the field and,
// where needed, its version. The send, synced and calendar accounts repeat one pattern: status,
// error status, error time and error message. The error time and message are read from their own
// fields without looking at the error flag.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"DocuSignTemplateCreatedLocal", UtcDateOf<kDstCreated>, {}},
    {"DocuSignTemplateUpdatedLocal", UtcDateOf<kDstUpdated>, {}},
    {"DST_TEMPLATE_ENABLED", YesNoOf<kDstEnabled>, {}},
    {"DST_TEMPLATE_DELETED", DeletedOf<kDstDeleted>, {}},
    {"DST_TEMPLATE_IS_DEFAULT", YesNoOf<kDstDefault>, {}},
    {"DocuSignTemplateUserName", UserNameOfField<kDstUser>, {}},
    {"DOC_DOCUSIGN_PUBLISHED", GatedValueOf<kDocDsPublished, kDocuSignVersion>, {}},
    {"DOC_DOCUSIGN_SIGNED", GatedValueOf<kDocDsSigned, kDocuSignVersion>, {}},
    {"DOC_DOCUSIGN_SIGNED_TIMESTAMP_UTC", GatedValueOf<kDocDsSignedStamp, kDocuSignVersion>, {}},
    {"DocumentDocuSignSignedLocal", GatedUtcDateOf<kDocDsSignedStamp, kDocuSignVersion>, {}},
    {"RightSignatureTemplateCreatedLocal", UtcDateOf<kRstCreated>, {}},
    {"RightSignatureTemplateUpdatedLocal", UtcDateOf<kRstUpdated>, {}},
    {"RST_TEMPLATE_ENABLED", YesNoOf<kRstEnabled>, {}},
    {"RST_TEMPLATE_DELETED", DeletedOf<kRstDeleted>, {}},
    {"RST_TEMPLATE_IS_DEFAULT", YesNoOf<kRstDefault>, {}},
    {"RightSignatureTemplateUserName", UserNameOfField<kRstUser>, {}},
    {"DOC_RIGHTSIGNATURE_PUBLISHED", GatedValueOf<kDocRsPublished, kRightSignatureVersion>, {}},
    {"DOC_RIGHTSIGNATURE_SIGNED", GatedValueOf<kDocRsSigned, kRightSignatureVersion>, {}},
    {"DOC_RIGHTSIGNATURE_SIGNED_TIMESTAMP_UTC", GatedValueOf<kDocRsSignedStamp, kRightSignatureVersion>, {}},
    {"DocumentRightSignatureSignedLocal", GatedUtcDateOf<kDocRsSignedStamp, kRightSignatureVersion>, {}},
    {"SendEmailAccountStatus", AccountStatus<kSeaDeleted, kSeaEnabled>, {}},
    {"SendEmailAccountErrorStatus", ErrorStatus<kSeaError>, {}},
    {"SendEmailAccountFromName", TrimmedOf<kSeaFromName>, {}},
    {"SendEmailAccountEmailAddress", TrimmedLowerOf<kSeaEmail>, {}},
    {"SendEmailAccountErrorTimestampLocal", UtcDateOf<kSeaLast>, {}},
    {"SendEmailAccountErrorMessage", SingleLineOf<kSeaStatus>, {}},
    {"SyncedEmailAccountStatus", AccountStatus<kEaDeleted, kEaEnabled>, {}},
    {"SyncedEmailAccountErrorStatus", ErrorStatus<kEaError>, {}},
    {"SyncedEmailAccountEmailAddress", TrimmedLowerOf<kEaEmail>, {}},
    {"SyncedEmailAccountErrorTimestampLocal", UtcDateOf<kEaLast>, {}},
    {"SyncedEmailAccountErrorMessage", SingleLineOf<kEaStatus>, {}},
    {"CalendarAccountStatus", AccountStatus<kCaDeleted, kCaEnabled>, {}},
    {"CalendarAccountType", CalendarAccountType, {}},
    {"CalendarAccountErrorStatus", ErrorStatus<kCaError>, {}},
    {"CalendarAccountOwner", TrimmedOf<kCaOwner>, {}},
    {"CalendarAccountLogin", TrimmedLowerOf<kCaLogin>, {}},
    {"CalendarAccountErrorTimestampLocal", UtcDateOf<kCaLast>, {}},
    {"CalendarAccountErrorMessage", SingleLineOf<kCaStatus>, {}},
    {"EmailTemplateDeletedStatus", DeletedOf<kEmtDeleted>, {}},
    {"EmailTemplateIsSystem",
        [](const TRow &r) -> Variant { return qint32(Flag(r, QStringLiteral("EMT_SYSTEM")) ? 1 : 0); }, {}},
    {"EmailTemplateName", TrimmedOf<kEmtName>, {}},
    {"EmailTemplateEmailSubject", CompactOf<kEmtSubject>, {}},
    {"EmailTemplateEmailBody", CompactOf<kEmtBody>, {}},
    {"EmailTemplateOfficeName", OfficeNameOf, {}},
    {"EmailTemplateSendFromEmailAccount", SendingAccountAddress, {}},
    {"EMT_PARENT_ID", GatedIdOf<kEmtParent, kEmailTemplateVersion>, {}},
    {"EMT_CREATED_TIMESTAMP_UTC", GatedUtcDateOf<kEmtCreated, kEmailTemplateVersion>, {}},
    {"EMT_UPDATED_TIMESTAMP_UTC", GatedUtcDateOf<kEmtUpdated, kEmailTemplateVersion>, {}},
    {"InvoiceTemplateDeletedStatus", DeletedOf<kItDeleted>, {}},
    {"InvoiceTemplateName", TrimmedOf<kItName>, {}},
    {"InvoiceTemplateOfficeName", OfficeNameOf, {}},
    {"InvoiceTemplateDefaultStatus", InvoiceTemplateDefaultStatus, {}},
    {"IT_PARENT_ID", GatedIdOf<kItParent, kInvoiceTemplateVersion>, {}},
    {"IT_CREATED_TIMESTAMP_UTC", GatedUtcDateOf<kItCreated, kInvoiceTemplateVersion>, {}},
    {"IT_UPDATED_TIMESTAMP_UTC", GatedUtcDateOf<kItUpdated, kInvoiceTemplateVersion>, {}},
    {"OrgEntityLinkKindName", LinkKindName, {}},
    {"OrgEntityLinkTypeText", CompactOf<kLinkText>, {}},
    {"OrgEntityLinkTypeDescription", CompactOf<kLinkDescription>, {}},
    {"OrgEntityLinkTypeDeletedStatus", DeletedOf<kLinkDeleted>, {}},
};

} // namespace

// Returns a view of the static table, so the caller owns nothing and the entries outlive the call.
std::span<const TGridViewColumnValueRoutine> SignatureAccountTemplateColumnValueRoutines()
{
    return kRoutines;
}

} // namespace bcv
