// Identifier, office and user columns: the ids many grids share unchanged, and the user list's texts
// and statuses.
#include "datacache/ClassUserStatus.h"
#include "datacache/DBC_Factory.h"
#include "datacache/UserRoleMask.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "records/offices/ClassDBC_Offices.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/PermissionFacts.h"

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

/// The field unchanged: a null id stays null where a plain id column would show 0.
template<const char *AField> Variant FieldValue(const TRow &ARow)
{
    return ARow.TryValueByName(QString::fromLatin1(AField), Variant::Null());
}

// Reads through Text where FieldValue passes the raw variant on, so use it for columns shown as
// text and FieldValue for ids that must stay null.
template<const char *AField> Variant FieldText(const TRow &ARow)
{
    return Text(ARow, QString::fromLatin1(AField));
}

// The task template columns have a helper of the same name, as well as their own kRoutines. Both
// sets sit in unnamed namespaces, which keeps them apart as long as the two sources are compiled
// separately.
template<const char *AField> Variant YesNoOf(const TRow &ARow)
{
    return YesNo(Flag(ARow, QString::fromLatin1(AField)));
}

// Serves two columns that differ just in the id field: OfficeName starts from CO_ID,
// UserOfficeName from USER_COMPANY_ID.
template<const char *AField> Variant OfficeNameOf(const TRow &ARow)
{
    return Factory().GetDBC<TDBC_Offices>()->GetOfficeNameOrEmpty(Id(ARow, QString::fromLatin1(AField)));
}

// Gives 0 when there are no permission facts, which matches no row with a nonzero USER_ID, so such
// rows are then judged by their active flag alone.
qint64 CurrentUserID()
{
    // Fetched once into a local, so the pointer tested is also the one used.
    const auto facts = GetPermissionFacts();
    return facts ? facts->GetCurrentUserID() : 0;
}

// Field names used as template arguments need named arrays, since a string literal is not allowed
// there. Columns with a lambda of their own spell the field name in place instead.
constexpr char kCoId[] = "CO_ID", kTaskId[] = "TASK_ID", kTicketId[] = "TICKET_ID", kDocId[] = "DOC_ID",
               kUserCompanyId[] = "USER_COMPANY_ID", kSuffix[] = "USER_SUFFIX", kTitle[] = "USER_TITLE",
               kActive[] = "USER_ACTIVE", kHidden[] = "USER_HIDDEN", kPublic[] = "USER_PUBLIC",
               kDisableCompletion[] = "DISABLE_TICKETS_TASKS_COMPLETION", kSubscribe[] = "USER_SUBSCRIBE_NOTIFICATIONS",
               kCell[] = "USER_CELL_PHONE", kWork[] = "USER_WORK_PHONE", kHome[] = "USER_HOME_PHONE",
               kOther[] = "USER_OTHER_PHONE", kFax[] = "USER_FAX", kCity[] = "USER_ADDRESS_CITY",
               kState[] = "USER_ADDRESS_STATE", kZip[] = "USER_ADDRESS_ZIP", kCountry[] = "USER_ADDRESS_COUNTRY",
               kUuid[] = "USER_IPHONE_UUID";

// Each entry ties a column name to the function computing its value. Where the column is named
// after its field, as with TASK_ID, the name appears both here and in the array above, and the two
// must agree.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"OfficeName", OfficeNameOf<kCoId>, {}},
    {"TASK_ID", FieldValue<kTaskId>, {}},
    {"TICKET_ID", FieldValue<kTicketId>, {}},
    {"DOC_ID", FieldValue<kDocId>, {}},
    {"UserStatus",
        [](const TRow &r) -> Variant {
            // The result depends on who is logged in as well as on the row, so the same stored
            // user can show a different status in another session.
            const bool current = Id(r, QStringLiteral("USER_ID")) == CurrentUserID();
            // The two fields read here, USER_ID and USER_ACTIVE, are the ones the catalogue
            // declares as dependencies of UserStatus. Reading a further field means declaring it
            // there too, or a grid may not have fetched it.
            return TUserStatusHelper::ToInt(
                TUserStatusHelper::FromFlags(current, Flag(r, QStringLiteral("USER_ACTIVE"))));
        },
        {}},
    {"USER_PASSWORD", [](const TRow &r) -> Variant { return SetOrEmpty(r, QStringLiteral("USER_PASSWORD")); }, {}},
    {"UserConsolidatedName",
        [](const TRow &r) -> Variant {
            // The name is put together by the user record's own static function, so the grid
            // follows the same rules for order and suffix as other callers of it.
            return TDBC_UserRecord::GetNameFromValues(Text(r, QStringLiteral("USER_FIRST_NAME")),
                Text(r, QStringLiteral("USER_LAST_NAME")), Text(r, QStringLiteral("USER_SUFFIX")));
        },
        {}},
    {"UserFirstNameFirstSymbol",
        [](const TRow &r) -> Variant { return FirstLetter(r, QStringLiteral("USER_FIRST_NAME")); }, {}},
    {"UserLastNameFirstSymbol",
        [](const TRow &r) -> Variant { return FirstLetter(r, QStringLiteral("USER_LAST_NAME")); }, {}},
    {"USER_SUFFIX", FieldText<kSuffix>, {}},
    {"USER_TITLE", FieldText<kTitle>, {}},
    {"UserOfficeName", OfficeNameOf<kUserCompanyId>, {}},
    {"UserRoleMask",
        [](const TRow &r) -> Variant { return UserRoleMaskToString(Integer(r, QStringLiteral("USER_ROLE_MASK"))); },
        {}},
    {"UserActiveStatus", YesNoOf<kActive>, {}},
    {"UserHiddenStatus", YesNoOf<kHidden>, {}},
    {"UserPublicStatus", YesNoOf<kPublic>, {}},
    {"UserProjectTaskCompletionDisabledStatus", YesNoOf<kDisableCompletion>, {}},
    {"UserEmailNotificationsSubscriptionStatus", YesNoOf<kSubscribe>, {}},
    {"USER_CELL_PHONE", FieldText<kCell>, {}},
    {"USER_WORK_PHONE", FieldText<kWork>, {}},
    {"USER_HOME_PHONE", FieldText<kHome>, {}},
    {"USER_OTHER_PHONE", FieldText<kOther>, {}},
    {"USER_FAX", FieldText<kFax>, {}},
    {"UserAddressLines",
        [](const TRow &r) -> Variant {
            return JoinWithSeparator3(Text(r, QStringLiteral("USER_ADDRESS_LINE1")),
                Text(r, QStringLiteral("USER_ADDRESS_LINE2")), Text(r, QStringLiteral("USER_ADDRESS_LINE3")),
                QStringLiteral(","));
        },
        {}},
    {"USER_ADDRESS_CITY", FieldText<kCity>, {}},
    {"USER_ADDRESS_STATE", FieldText<kState>, {}},
    {"USER_ADDRESS_ZIP", FieldText<kZip>, {}},
    {"USER_ADDRESS_COUNTRY", FieldText<kCountry>, {}},
    {"USER_IPHONE_UUID", FieldText<kUuid>, {}},
};

} // namespace

std::span<const TGridViewColumnValueRoutine> UserColumnValueRoutines()
{
    // Returns a view of the static table, not a copy, so it stays valid for the whole run.
    return kRoutines;
}

} // namespace bcv
