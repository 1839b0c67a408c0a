/*
 * Keeps one table of user columns, kColumns, and drives record layout, index resets and schema
 * gating from it. CreateDatabaseRecord turns the rows into fields, Clear walks them to reset the
 * matching index members, and Load starts polling at the version that also brings the change-id
 * column. Searches by predicate go through FindFirst and single values by id through ValueOf; both
 * read the user while the table is locked. A method built on FindFirst decides for itself whether
 * to wait for a running load first. The notification visitor works on copies instead, after the
 * lock is gone.
 */
#include "security/ClassDBC_Users.h"

#include "datacache/DBC_Factory.h"
#include "datacache/UserRoleMask.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"

#include <iterator>
#include <vector>

namespace bcv {

namespace {

// Tags instead of values let kColumns stay constexpr; DefaultValue builds the Variant at run time.
// Zero32 and Zero64 are separate so that the zero has the width of its ftInteger or ftLargeint
// column.
enum class TDefault { Null, EmptyText, False, Zero32, Zero64, Usability, Skin };

// One row per column. A new column needs an IDX_ member in the class, a row here and a higher
// count in the static_assert below.
struct TUserColumn {
    const char *Name;
    TFieldType Type;
    TDefault Default;
    int Gate; ///< the schema version from which the column is declared; 0 for always
    // A pointer to member, resolved with this->*, so the constant table holds no controller's
    // state and each instance reaches its own index.
    int TDBC_Users::*Index;
};

using U = TDBC_Users;
// In the order the columns are declared; the identity (USER_ID) comes first, from the row's constructor.
constexpr TUserColumn kColumns[] = {
    {"USER_FIRST_NAME", ftWideString, TDefault::EmptyText, 0, &U::IDX_USER_FIRST_NAME},
    {"USER_LAST_NAME", ftWideString, TDefault::EmptyText, 0, &U::IDX_USER_LAST_NAME},
    {"USER_EMAIL", ftWideString, TDefault::EmptyText, 0, &U::IDX_USER_EMAIL},
    {"USER_ROLE_MASK", ftInteger, TDefault::Null, 0, &U::IDX_USER_ROLE_MASK},
    {"USER_ACTIVE", ftBoolean, TDefault::False, 0, &U::IDX_USER_ACTIVE},
    {"USER_HIDDEN", ftBoolean, TDefault::False, 0, &U::IDX_USER_HIDDEN},
    {"USER_PUBLIC", ftBoolean, TDefault::False, 0, &U::IDX_USER_PUBLIC},
    {"USER_LOGIN", ftWideString, TDefault::EmptyText, 0, &U::IDX_USER_LOGIN},
    {"USER_PASSWORD", ftWideString, TDefault::Null, 0, &U::IDX_USER_PASSWORD},
    {"DISABLE_TICKETS_TASKS_COMPLETION", ftBoolean, TDefault::False, 0, &U::IDX_DISABLE_TICKETS_TASKS_COMPLETION},
    {"USER_EMAIL_MASK", ftInteger, TDefault::Zero32, 0, &U::IDX_USER_EMAIL_MASK},
    {"USER_SUBSCRIBE_NOTIFICATIONS", ftBoolean, TDefault::False, 0, &U::IDX_USER_SUBSCRIBE_NOTIFICATIONS},
    {"USER_USABILITY", ftInteger, TDefault::Usability, 0, &U::IDX_USER_USABILITY},
    {"USER_SKIN", ftWideString, TDefault::Skin, 0, &U::IDX_USER_SKIN},
    {"USER_TITLE", ftWideString, TDefault::Null, 0, &U::IDX_USER_TITLE},
    {"USER_WORK_PHONE", ftWideString, TDefault::Null, 0, &U::IDX_USER_WORK_PHONE},
    {"USER_CELL_PHONE", ftWideString, TDefault::Null, 0, &U::IDX_USER_CELL_PHONE},
    {"USER_HOME_PHONE", ftWideString, TDefault::Null, 0, &U::IDX_USER_HOME_PHONE},
    {"USER_OTHER_PHONE", ftWideString, TDefault::Null, 0, &U::IDX_USER_OTHER_PHONE},
    {"USER_FAX", ftWideString, TDefault::Null, 0, &U::IDX_USER_FAX},
    {"USER_ADDRESS_LINE1", ftWideString, TDefault::Null, 0, &U::IDX_USER_ADDRESS_LINE1},
    {"USER_ADDRESS_LINE2", ftWideString, TDefault::Null, 0, &U::IDX_USER_ADDRESS_LINE2},
    {"USER_ADDRESS_LINE3", ftWideString, TDefault::Null, 0, &U::IDX_USER_ADDRESS_LINE3},
    {"USER_ADDRESS_CITY", ftWideString, TDefault::Null, 0, &U::IDX_USER_ADDRESS_CITY},
    {"USER_ADDRESS_STATE", ftWideString, TDefault::Null, 0, &U::IDX_USER_ADDRESS_STATE},
    {"USER_ADDRESS_ZIP", ftWideString, TDefault::Null, 0, &U::IDX_USER_ADDRESS_ZIP},
    {"USER_ADDRESS_COUNTRY", ftWideString, TDefault::Null, 0, &U::IDX_USER_ADDRESS_COUNTRY},
    {"USER_IPHONE_UUID", ftWideString, TDefault::Null, 0, &U::IDX_USER_IPHONE_UUID},
    {"USER_PRIMARY_ACCOUNT_HOLDER", ftBoolean, TDefault::False, 0, &U::IDX_USER_PRIMARY_ACCOUNT_HOLDER},
    {"USER_COMPANY_ID", ftLargeint, TDefault::Null, 0, &U::IDX_USER_COMPANY_ID},
    {"USER_INITIALIZED", ftBoolean, TDefault::False, 0, &U::IDX_USER_INITIALIZED},
    {"USER_SUFFIX", ftWideString, TDefault::Null, 0, &U::IDX_USER_SUFFIX},
    {"USER_FILE_ASSOCIATIONS", ftLargeint, TDefault::Zero64, 0, &U::IDX_USER_FILE_ASSOCIATIONS},
    {"USER_DOCUSIGN_ENABLED", ftBoolean, TDefault::False, U::kDocuSignTablesVersion, &U::IDX_USER_DOCUSIGN_ENABLED},
    {"USER_DOCUSIGN_INTEGRATOR_KEY", ftWideString, TDefault::Null, U::kDocuSignTablesVersion,
        &U::IDX_USER_DOCUSIGN_INTEGRATOR_KEY},
    {"USER_DOCUSIGN_PRIVATE_KEY", ftWideString, TDefault::Null, U::kDocuSignTablesVersion,
        &U::IDX_USER_DOCUSIGN_PRIVATE_KEY},
    {"USER_DOCUSIGN_USER_GUID", ftWideString, TDefault::Null, U::kDocuSignTablesVersion,
        &U::IDX_USER_DOCUSIGN_USER_GUID},
    {"USER_DBCMT_ID", ftLargeint, TDefault::Null, U::kPollingTablesVersion, &U::IDX_USER_DBCMT_ID},
    {"USER_RIGHTSIGNATURE_ENABLED", ftBoolean, TDefault::False, U::kRightSignatureTablesVersion,
        &U::IDX_USER_RIGHTSIGNATURE_ENABLED},
    {"USER_RIGHTSIGNATURE_CLIENT_ID", ftWideString, TDefault::Null, U::kRightSignatureTablesVersion,
        &U::IDX_USER_RIGHTSIGNATURE_CLIENT_ID},
    {"USER_RIGHTSIGNATURE_CLIENT_SECRET", ftWideString, TDefault::Null, U::kRightSignatureTablesVersion,
        &U::IDX_USER_RIGHTSIGNATURE_CLIENT_SECRET},
    {"USER_RIGHTSIGNATURE_PRIVATE_API_TOKEN", ftWideString, TDefault::Null, U::kRightSignatureTablesVersion,
        &U::IDX_USER_RIGHTSIGNATURE_PRIVATE_API_TOKEN},
};
// The 42 rows are 33 ungated ones, 4 from schema 189, 1 from 191 and 4 from 193. The check catches
// a row added or dropped, but not a wrong type, gate or index member.
static_assert(std::size(kColumns) == 42, "TT_USERS has 43 columns, the identity included");

// The switch has no default label, which lets a compiler warn about a new TDefault without a case;
// Null leaves the switch and shares the final return.
Variant DefaultValue(TDefault ADefault)
{
    switch (ADefault) {
    case TDefault::EmptyText:
        return Variant(QString(QLatin1String("")));
    case TDefault::False:
        return Variant(false);
    case TDefault::Zero32:
        return Variant(qint32(0));
    case TDefault::Zero64:
        return Variant(qint64(0));
    case TDefault::Usability:
        return Variant(qint32(57));
    case TDefault::Skin:
        return Variant(TDBC_Users::kDefaultSkinName);
    case TDefault::Null:
        break;
    }
    return Variant::Null();
}

} // namespace

TDBC_Users::TDBC_Users(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etUser, QStringLiteral("TT_USERS"), QStringLiteral("USER_ID"), QString())
{ }

// Resetting the whole list matters when the next database is older. After schema 193, one at 189
// declares no USER_RIGHTSIGNATURE_ columns, and their indexes must not keep positions from the
// earlier layout.
void TDBC_Users::Clear()
{
    TDBC_CacheBase::Clear();
    IDX_USER_ID = -1;
    FDeletedIndex = -1;
    for (const TUserColumn &column : kColumns)
        this->*column.Index = -1;
}

// The identity goes in through the constructor, hence the + 1 on the column count. That count is
// 43 whatever the schema, even when gates leave some columns out.
std::unique_ptr<TDBC_Record> TDBC_Users::CreateDatabaseRecord()
{
    auto record = std::make_unique<TDBC_UserRecord>(this, QStringLiteral("TT_USERS"), QStringLiteral("USER_ID"), 0,
        IDX_USER_ID, QString(), false, FDeletedIndex, int(std::size(kColumns)) + 1);
    // At schema 190, for example, the 33 ungated and 4 DocuSign columns pass the gate, while
    // USER_DBCMT_ID (191) and the RightSignature columns (193) are skipped.
    const int version = TablesVersionDB();
    for (const TUserColumn &column : kColumns)
        if (version >= column.Gate)
            record->AddField(
                QLatin1String(column.Name), column.Type, DefaultValue(column.Default), this->*column.Index);
    // Has to come after the loop, which handles USER_DBCMT_ID. Below schema 191 the loop skips
    // that column and the index is still -1, meaning no change-id column.
    record->SetDbcmtGuidField(IDX_USER_DBCMT_ID);
    return record;
}

void TDBC_Users::Load()
{
    TDBC_CacheBase::Load();
    // The same constant gates USER_DBCMT_ID in kColumns, so polling starts only where the records
    // have a change-id column. Change both together.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// ---- Lookups

IDBC_CacheRecord<TDBC_UserRecord> TDBC_Users::GetRecordIntf(qint64 AUserID) const
{
    return GetRecordHolder<TDBC_UserRecord>(AUserID);
}

// The lock ends with the call, so the user may come or go before the caller acts on the answer.
// Use GetRecordIntf when the record itself is needed.
bool TDBC_Users::HasUserID(qint64 AUserID) const
{
    TSQL_TableLock lock(FRecords);
    return FRecords.HasRecordByEntityID(AUserID);
}

// A linear scan with AMatch called under the table lock, so predicates should be short. Without a
// match the guard unlocks on return and the holder is empty.
IDBC_CacheRecord<TDBC_UserRecord> TDBC_Users::FindFirst(const std::function<bool(TDBC_UserRecord &)> &AMatch) const
{
    TSQL_TableLock lock(FRecords);
    for (int i = 0, count = FRecords.GetCount(); i < count; ++i) {
        auto *user = dynamic_cast<TDBC_UserRecord *>(FRecords.GetItem(i));
        if (user && AMatch(*user)) {
            // Hands the lock over from the guard to the holder adopted on the next line, so the
            // record stays protected after this method returns.
            lock.Release();
            return IDBC_CacheRecord<TDBC_UserRecord>::Adopt(user, &FRecords);
        }
    }
    return {};
}

// The wait comes before the blank test, so a failed load raises even for a blank account. Trim
// serves that test only; the comparison gets AAccount untrimmed.
IDBC_CacheRecord<TDBC_UserRecord> TDBC_Users::GetRecordIntfByAccount(const QString &AAccount, qint64 AExcludeID) const
{
    WaitForLoadedRecords();
    if (Trim(AAccount).isEmpty())
        return {};
    return FindFirst([&](TDBC_UserRecord &AUser) {
        // An excluded user is passed over and the scan goes on. With AExcludeID 7, user 7's own
        // log-in name is no hit, but the same name on user 9 is.
        return (AExcludeID == 0 || AUser.GetIdentityValue() != AExcludeID)
            && TDBC_UserRecord::IsSameAccount(AUser.GetAccount(), AAccount);
    });
}

// Only the first user with the account is examined; if it is inactive or its password differs, no
// later one is tried. Every failure gives the same empty holder, so callers can't tell the reasons
// apart.
IDBC_CacheRecord<TDBC_UserRecord> TDBC_Users::GetRecordIntfByAccountAndPassword(
    const QString &AAccount, const QString &APassword) const
{
    IDBC_CacheRecord<TDBC_UserRecord> user = GetRecordIntfByAccount(AAccount, 0);
    if (user && user->GetIsActive() && user->GetPassword() == APassword)
        return user;
    return {};
}

qint64 TDBC_Users::GetUserIDByName(const QString &AName) const
{
    // The holder lives until the end of the if statement, so the id is read while the table is
    // still locked.
    if (IDBC_CacheRecord<TDBC_UserRecord> user
        = FindFirst([&](TDBC_UserRecord &AUser) { return AUser.GetName() == AName; }))
        return user->GetIdentityValue();
    throw Exception(QStringLiteral("User not found for UserName=\"") + AName + QStringLiteral("\"."));
}

// The holder outlives the evaluation of the return expression, so R is built before the lock goes.
// AValue should return a value, not a pointer or reference into the record. The template is
// defined here and so can be used in this source file only.
template<class R, class F> R TDBC_Users::ValueOf(qint64 AUserID, R ADefault, F AValue) const
{
    if (AUserID == 0)
        return ADefault;
    const IDBC_CacheRecord<TDBC_UserRecord> user = GetRecordIntf(AUserID);
    return user ? AValue(*user.GetRecord()) : ADefault;
}

QString TDBC_Users::GetUserNameByID(qint64 AUserID) const
{
    // Handled before ValueOf, which has a single default for both id 0 and an id not cached,
    // whereas the two need different texts here.
    if (AUserID == 0)
        return QStringLiteral("System User");
    return ValueOf(
        AUserID, QStringLiteral("Unknown User"), [](const TDBC_UserRecord &AUser) { return AUser.GetName(); });
}

QString TDBC_Users::GetNameOrEmptyByID(qint64 AUserID) const
{
    // Only id 0 becomes empty; an id that is not cached still gives "Unknown User".
    return AUserID == 0 ? QString() : GetUserNameByID(AUserID);
}

qint64 TDBC_Users::GetOfficeIDByID(qint64 AUserID)
{
    // A result of 0 does not tell a missing user from one whose office id is 0.
    return ValueOf(AUserID, qint64(0), [](const TDBC_UserRecord &AUser) { return AUser.GetOfficeID(); });
}

QString TDBC_Users::GetEmailByID(qint64 AUserID) const
{
    return ValueOf(AUserID, QString(), [](const TDBC_UserRecord &AUser) { return AUser.GetEmail(); });
}

bool TDBC_Users::GetFileAssociationsValueByID(qint64 AMask, qint64 AUserID) const
{
    // With a stored mask of 6, AMask 2 gives 2 and so true, while AMask 8 gives 0 and so false. An
    // AMask with several bits needs just one of them set.
    return ValueOf(AUserID, false,
        [AMask](const TDBC_UserRecord &AUser) { return (AUser.GetFileAssociationsMask() & AMask) > 0; });
}

bool TDBC_Users::GetUsabilityValueByID(qint32 AMask, qint64 AUserID) const
{
    // For the new-user default 57 (32 + 16 + 8 + 1), AMask 8 gives true and AMask 2 gives false.
    return ValueOf(
        AUserID, false, [AMask](const TDBC_UserRecord &AUser) { return (AUser.GetUsabilityMask() & AMask) > 0; });
}

QString TDBC_Users::GetSkinNameByID(qint64 AUserID) const
{
    return ValueOf(AUserID, kDefaultSkinName, [](const TDBC_UserRecord &AUser) { return AUser.GetSkinName(); });
}

bool TDBC_Users::Iterate(const TIterateHandler1 &AIterateHandler)
{
    // A record that is not a TDBC_UserRecord is skipped without touching AStop, so the iteration
    // continues past it.
    return FRecords.Iterate(TSQL_Table::fAll, [&](TSQL_Record *ARecord, bool &AStop) {
        if (auto *user = dynamic_cast<TDBC_UserRecord *>(ARecord))
            AIterateHandler(user, AStop);
    });
}

void TDBC_Users::Iterate(const TIterateHandler2 &AIterateHandler)
{
    FRecords.ForEach(TSQL_Table::fAll, [&](TSQL_Record *ARecord) {
        if (auto *user = dynamic_cast<TDBC_UserRecord *>(ARecord))
            AIterateHandler(user);
    });
}

// Tells whether an administrator remains without the given user: with administrators 5 and 9,
// excluding 5 gives true through 9; with 5 alone it gives false. The temporary holder is destroyed
// within the return statement, so no lock is left behind.
bool TDBC_Users::AdminExists(qint64 AExcludeID) const
{
    return static_cast<bool>(FindFirst([AExcludeID](TDBC_UserRecord &AUser) {
        return AUser.GetIdentityValue() != AExcludeID && RoleMaskHasAdministrator(AUser.GetRoleMask());
    }));
}

bool TDBC_Users::InitializedAdminExists() const
{
    // Both conditions must hold for the same user; the active flag is not considered.
    return static_cast<bool>(FindFirst([](TDBC_UserRecord &AUser) {
        return RoleMaskHasAdministrator(AUser.GetRoleMask()) && AUser.GetIsInitialized();
    }));
}

// ---- Owner texts

QString TDBC_Users::GetProjectOwnerName(const TWF_ProjectOwner &AProjectOwner) const
{
    // Raises "Invalid project owner type value: N" for anything but the two types.
    TWF_ProjectOwnerTypeHelper::ToInt(AProjectOwner.OwnerType);
    if (AProjectOwner.OwnerType == potUser)
        return GetNameOrEmptyByID(AProjectOwner.UserID);
    // Only the client-representative type gets here, as the check above has already raised for
    // values outside the two types.
    return QStringLiteral("Client representative or current user if not available");
}

QString TDBC_Users::GetTaskOwnerName(const TWF_TaskOwner &ATaskOwner) const
{
    // Called only by the two relationship cases, so the other owner types give their text even
    // when the factory has no relationship-types controller.
    const auto linkTypeText = [this](qint64 AOrgEntityLinkTypeID) {
        return DBC_Factory()
            ->GetDBCInterface<IOrgEntityLinkTypeTexts>(QStringLiteral("TDBC_OrgEntityLinkTypes"))
            .GetLinkTypeText(AOrgEntityLinkTypeID);
    };
    // ValueID changes meaning with the type: a user id for totUser, a relationship type id for the
    // two relationship cases, and unused in the rest. A type without a case falls through to the
    // final return.
    switch (ATaskOwner.OwnerType) {
    case totUser:
        return GetNameOrEmptyByID(ATaskOwner.ValueID);
    case totProjectOwner:
        return QStringLiteral("Project owner");
    case totPreviousTaskEmployee:
        return QStringLiteral("Employee who completed the task before");
    case totClientRepresentative:
        return QStringLiteral("Client representative");
    case totRelationshipSuperior: {
        const QString text = linkTypeText(ATaskOwner.ValueID);
        // An empty text stands for an unknown relationship type, and the message then names the
        // fallback owner. A found text such as Manager is put in quotes: "Manager" superior of the
        // client representative.
        if (text.isEmpty())
            return QStringLiteral("Relationship not found - the client representative or project owner will be the "
                                  "task owner");
        return QLatin1Char('"') + text + QStringLiteral("\" superior of the client representative");
    }
    case totRelationshipUser: {
        const QString text = linkTypeText(ATaskOwner.ValueID);
        if (text.isEmpty())
            return QStringLiteral("Relationship not found - the project owner will be the task owner");
        return QStringLiteral("The user with \"") + text + QStringLiteral("\" client relationship");
    }
    }
    return QStringLiteral("Unknown user");
}

// ---- IUserActionUsers

QString TDBC_Users::GetUserDescription(qint64 AUserID, bool APartOfSentence, bool)
{
    // APartOfSentence picks the lower-case form for use inside a sentence, here and for unknown
    // users below. The third parameter is unnamed and has no effect on the result.
    if (AUserID == 0)
        return APartOfSentence ? QStringLiteral("system user") : QStringLiteral("System user");
    return ValueOf(AUserID, APartOfSentence ? QStringLiteral("unknown user") : QStringLiteral("Unknown user"),
        [APartOfSentence](const TDBC_UserRecord &AUser) { return AUser.GetUserDescription(APartOfSentence); });
}

void TDBC_Users::VisitNotificationCandidates(const std::function<void(const TUserNotificationCandidate &)> &AVisit)
{
    // A snapshot, so that the visitor (and the reason getter it calls) runs without the table lock.
    WaitForLoadedRecords();
    // Holds copies of the five values, not record pointers, so the visits don't depend on records
    // staying in the cache. Changes made during the visits are not seen.
    std::vector<TUserNotificationCandidate> candidates;
    {
        // The inner block ends the lock before the first visit. Count, reserve and copying share
        // one lock, so the count fits the rows read.
        TSQL_TableLock lock(FRecords);
        candidates.reserve(FRecords.GetCount());
        for (int i = 0, count = FRecords.GetCount(); i < count; ++i)
            if (auto *user = dynamic_cast<TDBC_UserRecord *>(FRecords.GetItem(i)))
                candidates.push_back({user->GetIdentityValue(), user->GetName(), user->GetEmail(), user->GetIsActive(),
                    user->GetIsSubscribeNotifications()});
    }
    for (const TUserNotificationCandidate &candidate : candidates)
        AVisit(candidate);
}

} // namespace bcv
