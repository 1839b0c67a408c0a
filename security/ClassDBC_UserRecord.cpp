/*
 * Gives typed access to one users row and turns changes to it into database writes that are
 * followed by an audit record. The accessors pass a pointer to one of the controller's index
 * fields to a small set of helpers, which look up the column position at the moment of the call
 * and then use the base record's by-index methods. E-signature columns go through gated helpers
 * that first check the schema version and the index. Setters change the row alone; a write method
 * must follow, and all of these end in WriteAndAudit. The log-in check stands apart: it is static
 * and reads the table with its own temporary row.
 */
#include "security/ClassDBC_UserRecord.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/text/TextRoutines.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

namespace {

// The e-signature secrets are kept enciphered under the settings key. The marker tells them from
// values written in plain text before, which are still read as they are. UTF-8, unlike the settings
// strings' Windows-1252, so no character of a secret is lost.
const QString kSecretMarker = QStringLiteral("$BCV1$");

// Hex keeps the cipher's bytes storable in a text column, and the marker in front lets
// UnprotectSecret recognise the result. Callers must pass plain text: a value that is already
// enciphered would be enciphered a second time, and reading undoes one layer.
QString ProtectSecret(const QString &AValue)
{
    return kSecretMarker + BytesToHexText(BlowfishEncodeText(SettingsCipherKey(), AValue.toUtf8()));
}

// The reverse of ProtectSecret, and harmless for values that did not come from it: an empty text
// or a plain one has no marker and comes back unchanged.
QString UnprotectSecret(const QString &AStored)
{
    QByteArray bytes;
    // Both tests must pass before anything is deciphered. "abc" fails the first one; a text that
    // has the marker but is followed by something other than hex, such as "$BCV1$xyz", fails the
    // second. Either way the stored text is returned whole, marker included.
    if (!AStored.startsWith(kSecretMarker) || !TryHexTextToBytes(AStored.mid(kSecretMarker.size()), bytes))
        return AStored;
    // Must decode as UTF-8 because ProtectSecret enciphered the UTF-8 bytes; another encoding here
    // would garble characters outside ASCII.
    return QString::fromUtf8(BlowfishDecodeText(SettingsCipherKey(), bytes));
}

// The one answer for a blank name, an unknown name and a wrong password, so the caller cannot tell
// from the text which of them it was.
const QString kInvalidCredentials = QStringLiteral("Invalid user credentials");

} // namespace

std::unique_ptr<TSQL_Record> TDBC_UserRecord::GetCopy() const
{
    // Copies as the derived type, so the result behind the base pointer can still be cast to
    // TDBC_UserRecord and used through its accessors.
    return std::make_unique<TDBC_UserRecord>(*this);
}

// ---- Column access

const TDBC_Users &TDBC_UserRecord::Users() const
{
    // The cast is unchecked, so a record of this class must be created with a TDBC_Users as its
    // parent. With another controller every index lookup below would read the wrong memory.
    return *static_cast<const TDBC_Users *>(FParentDBC);
}

bool TDBC_UserRecord::HasSchema(int AVersion) const
{
    // Without a core the answer is false, so a record that has none treats the gated columns as
    // absent instead of dereferencing a null pointer.
    return FSQL_Core && FSQL_Core->TablesVersionDB() >= AVersion;
}

QString TDBC_UserRecord::Text(int TDBC_Users::*AIndex) const
{
    // AIndex names a field of the controller, not a column number. The number is fetched from the
    // controller on each call, so the record keeps no position of its own that could go stale.
    return GetStringByIndex(Users().*AIndex);
}

void TDBC_UserRecord::SetText(int TDBC_Users::*AIndex, const QString &AValue)
{
    SetStringByIndex(Users().*AIndex, AValue);
}

void TDBC_UserRecord::SetTextAsGiven(int TDBC_Users::*AIndex, const QString &AValue)
{
    // Goes past SetStringByIndex and with it the trimming and the blank-to-Null rule. The first
    // and last name setters rely on this.
    SetValueByIndex(Users().*AIndex, Variant(AValue));
}

bool TDBC_UserRecord::Bool(int TDBC_Users::*AIndex) const
{
    return GetBoolOrFalseByIndex(Users().*AIndex);
}

void TDBC_UserRecord::SetBool(int TDBC_Users::*AIndex, bool AValue)
{
    SetValueByIndex(Users().*AIndex, Variant(AValue));
}

qint32 TDBC_UserRecord::Int32(int TDBC_Users::*AIndex) const
{
    return GetIntegerOrZeroByIndex(Users().*AIndex);
}

void TDBC_UserRecord::SetInt32(int TDBC_Users::*AIndex, qint32 AValue)
{
    SetIntegerByIndex(Users().*AIndex, AValue);
}

qint64 TDBC_UserRecord::Int64(int TDBC_Users::*AIndex) const
{
    return GetIdOrZeroByIndex(Users().*AIndex);
}

void TDBC_UserRecord::SetInt64(int TDBC_Users::*AIndex, qint64 AValue)
{
    // Stores 0 as the number 0, which suits a mask. An id for which 0 means "none" needs
    // SetIdOrZeroByIndex instead, as in SetOfficeID.
    SetValueByIndex(Users().*AIndex, Variant(AValue));
}

QString TDBC_UserRecord::GatedText(int AVersion, int TDBC_Users::*AIndex) const
{
    // The version alone is not enough: the index is -1 when the controller has no such column, and
    // it must not reach the by-index methods. The && binds tighter than the ?:, so both tests
    // guard the read.
    return HasSchema(AVersion) && Users().*AIndex >= 0 ? Text(AIndex) : QString();
}

void TDBC_UserRecord::SetGatedText(int AVersion, int TDBC_Users::*AIndex, const QString &AValue)
{
    // On an older schema the value is dropped without an error. A caller that needs to know
    // whether it was kept has to read it back.
    if (HasSchema(AVersion) && Users().*AIndex >= 0)
        SetText(AIndex, AValue);
}

QString TDBC_UserRecord::GatedSecret(int AVersion, int TDBC_Users::*AIndex) const
{
    // Below the schema version GatedText gives an empty text, which has no marker and so passes
    // through as empty.
    return UnprotectSecret(GatedText(AVersion, AIndex));
}

void TDBC_UserRecord::SetGatedSecret(int AVersion, int TDBC_Users::*AIndex, const QString &AValue)
{
    // Trimming has to happen before enciphering, since SetText later sees just the marker and hex
    // digits and could no longer remove blanks of the secret itself.
    const QString value = Trim(AValue);
    // A blank value skips the cipher so that SetText still finds it empty and stores Null.
    // Enciphering it would leave a marker in the column and make an unset secret look set.
    SetGatedText(AVersion, AIndex, value.isEmpty() ? value : ProtectSecret(value));
}

bool TDBC_UserRecord::GatedBool(int AVersion, int TDBC_Users::*AIndex) const
{
    // The order matters: Bool is reached only after the version and the index have been accepted,
    // otherwise the result is false.
    return HasSchema(AVersion) && Users().*AIndex >= 0 && Bool(AIndex);
}

void TDBC_UserRecord::SetGatedBool(int AVersion, int TDBC_Users::*AIndex, bool AValue)
{
    if (HasSchema(AVersion) && Users().*AIndex >= 0)
        SetBool(AIndex, AValue);
}

// clang-format off
QString TDBC_UserRecord::GetFirstName() const { return Text(&TDBC_Users::IDX_USER_FIRST_NAME); }
// Kept exactly as typed, blanks included, unlike the suffix and title setters below.
// GetNameFromValues does not trim either, so such blanks show up in the displayed name.
void TDBC_UserRecord::SetFirstName(const QString &AValue) { SetTextAsGiven(&TDBC_Users::IDX_USER_FIRST_NAME, AValue); }
QString TDBC_UserRecord::GetLastName() const { return Text(&TDBC_Users::IDX_USER_LAST_NAME); }
void TDBC_UserRecord::SetLastName(const QString &AValue) { SetTextAsGiven(&TDBC_Users::IDX_USER_LAST_NAME, AValue); }
QString TDBC_UserRecord::GetSuffix() const { return Text(&TDBC_Users::IDX_USER_SUFFIX); }
void TDBC_UserRecord::SetSuffix(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_SUFFIX, AValue); }
QString TDBC_UserRecord::GetTitle() const { return Text(&TDBC_Users::IDX_USER_TITLE); }
void TDBC_UserRecord::SetTitle(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_TITLE, AValue); }
qint64 TDBC_UserRecord::GetOfficeID() const { return Int64(&TDBC_Users::IDX_USER_COMPANY_ID); }
// Uses the id form of the setter so that "no office" becomes Null rather than 0; the getter turns
// Null back into 0, so the value survives a round trip. The column behind it is USER_COMPANY_ID.
void TDBC_UserRecord::SetOfficeID(qint64 AValue) { SetIdOrZeroByIndex(Users().IDX_USER_COMPANY_ID, AValue); }
bool TDBC_UserRecord::GetIsInitialized() const { return Bool(&TDBC_Users::IDX_USER_INITIALIZED); }
void TDBC_UserRecord::SetIsInitialized(bool AValue) { SetBool(&TDBC_Users::IDX_USER_INITIALIZED, AValue); }
QString TDBC_UserRecord::GetAccount() const { return Text(&TDBC_Users::IDX_USER_LOGIN); }
void TDBC_UserRecord::SetAccount(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_LOGIN, AValue); }
QString TDBC_UserRecord::GetPassword() const { return Text(&TDBC_Users::IDX_USER_PASSWORD); }
// Does no enciphering: the caller must pass the stored form already. TestUserCredentials compares
// this column with an enciphered password as it stands, so a plain password saved here would not
// match.
void TDBC_UserRecord::SetPassword(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_PASSWORD, AValue); }
qint32 TDBC_UserRecord::GetRoleMask() const { return Int32(&TDBC_Users::IDX_USER_ROLE_MASK); }
void TDBC_UserRecord::SetRoleMask(qint32 AValue) { SetInt32(&TDBC_Users::IDX_USER_ROLE_MASK, AValue); }
QString TDBC_UserRecord::GetEmail() const { return Text(&TDBC_Users::IDX_USER_EMAIL); }
void TDBC_UserRecord::SetEmail(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_EMAIL, AValue); }
qint32 TDBC_UserRecord::GetEmailMask() const { return Int32(&TDBC_Users::IDX_USER_EMAIL_MASK); }
void TDBC_UserRecord::SetEmailMask(qint32 AValue) { SetInt32(&TDBC_Users::IDX_USER_EMAIL_MASK, AValue); }
bool TDBC_UserRecord::GetIsActive() const { return Bool(&TDBC_Users::IDX_USER_ACTIVE); }
void TDBC_UserRecord::SetIsActive(bool AValue) { SetBool(&TDBC_Users::IDX_USER_ACTIVE, AValue); }
bool TDBC_UserRecord::GetIsHidden() const { return Bool(&TDBC_Users::IDX_USER_HIDDEN); }
void TDBC_UserRecord::SetIsHidden(bool AValue) { SetBool(&TDBC_Users::IDX_USER_HIDDEN, AValue); }
bool TDBC_UserRecord::GetIsPublic() const { return Bool(&TDBC_Users::IDX_USER_PUBLIC); }
void TDBC_UserRecord::SetIsPublic(bool AValue) { SetBool(&TDBC_Users::IDX_USER_PUBLIC, AValue); }
// The column speaks of tickets where the accessor speaks of projects; both mean this same switch.
bool TDBC_UserRecord::GetIsDisableProjectsTasksCompletion() const { return Bool(&TDBC_Users::IDX_DISABLE_TICKETS_TASKS_COMPLETION); }
void TDBC_UserRecord::SetIsDisableProjectsTasksCompletion(bool AValue) { SetBool(&TDBC_Users::IDX_DISABLE_TICKETS_TASKS_COMPLETION, AValue); }
bool TDBC_UserRecord::GetIsSubscribeNotifications() const { return Bool(&TDBC_Users::IDX_USER_SUBSCRIBE_NOTIFICATIONS); }
void TDBC_UserRecord::SetIsSubscribeNotifications(bool AValue) { SetBool(&TDBC_Users::IDX_USER_SUBSCRIBE_NOTIFICATIONS, AValue); }
QString TDBC_UserRecord::GetPhoneCell() const { return Text(&TDBC_Users::IDX_USER_CELL_PHONE); }
void TDBC_UserRecord::SetPhoneCell(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_CELL_PHONE, AValue); }
QString TDBC_UserRecord::GetPhoneWork() const { return Text(&TDBC_Users::IDX_USER_WORK_PHONE); }
void TDBC_UserRecord::SetPhoneWork(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_WORK_PHONE, AValue); }
QString TDBC_UserRecord::GetPhoneHome() const { return Text(&TDBC_Users::IDX_USER_HOME_PHONE); }
void TDBC_UserRecord::SetPhoneHome(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_HOME_PHONE, AValue); }
QString TDBC_UserRecord::GetPhoneOther() const { return Text(&TDBC_Users::IDX_USER_OTHER_PHONE); }
void TDBC_UserRecord::SetPhoneOther(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_OTHER_PHONE, AValue); }
QString TDBC_UserRecord::GetPhoneFax() const { return Text(&TDBC_Users::IDX_USER_FAX); }
void TDBC_UserRecord::SetPhoneFax(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_FAX, AValue); }
QString TDBC_UserRecord::GetAddressLine1() const { return Text(&TDBC_Users::IDX_USER_ADDRESS_LINE1); }
void TDBC_UserRecord::SetAddressLine1(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_ADDRESS_LINE1, AValue); }
QString TDBC_UserRecord::GetAddressLine2() const { return Text(&TDBC_Users::IDX_USER_ADDRESS_LINE2); }
void TDBC_UserRecord::SetAddressLine2(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_ADDRESS_LINE2, AValue); }
QString TDBC_UserRecord::GetAddressLine3() const { return Text(&TDBC_Users::IDX_USER_ADDRESS_LINE3); }
void TDBC_UserRecord::SetAddressLine3(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_ADDRESS_LINE3, AValue); }
QString TDBC_UserRecord::GetAddressCity() const { return Text(&TDBC_Users::IDX_USER_ADDRESS_CITY); }
void TDBC_UserRecord::SetAddressCity(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_ADDRESS_CITY, AValue); }
QString TDBC_UserRecord::GetAddressState() const { return Text(&TDBC_Users::IDX_USER_ADDRESS_STATE); }
void TDBC_UserRecord::SetAddressState(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_ADDRESS_STATE, AValue); }
QString TDBC_UserRecord::GetAddressZIP() const { return Text(&TDBC_Users::IDX_USER_ADDRESS_ZIP); }
void TDBC_UserRecord::SetAddressZIP(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_ADDRESS_ZIP, AValue); }
QString TDBC_UserRecord::GetAddressCountry() const { return Text(&TDBC_Users::IDX_USER_ADDRESS_COUNTRY); }
void TDBC_UserRecord::SetAddressCountry(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_ADDRESS_COUNTRY, AValue); }
// This mask is 64 bits wide while the usability, role and email masks are 32, so keep it in a
// qint64 when combining bits.
qint64 TDBC_UserRecord::GetFileAssociationsMask() const { return Int64(&TDBC_Users::IDX_USER_FILE_ASSOCIATIONS); }
void TDBC_UserRecord::SetFileAssociationsMask(qint64 AValue) { SetInt64(&TDBC_Users::IDX_USER_FILE_ASSOCIATIONS, AValue); }
qint32 TDBC_UserRecord::GetUsabilityMask() const { return Int32(&TDBC_Users::IDX_USER_USABILITY); }
void TDBC_UserRecord::SetUsabilityMask(qint32 AValue) { SetInt32(&TDBC_Users::IDX_USER_USABILITY, AValue); }
QString TDBC_UserRecord::GetSkinName() const { return Text(&TDBC_Users::IDX_USER_SKIN); }
void TDBC_UserRecord::SetSkinName(const QString &AValue) { SetText(&TDBC_Users::IDX_USER_SKIN, AValue); }

bool TDBC_UserRecord::GetIsDocuSignEnabled() const { return GatedBool(TDBC_Users::kDocuSignTablesVersion, &TDBC_Users::IDX_USER_DOCUSIGN_ENABLED); }
void TDBC_UserRecord::SetIsDocuSignEnabled(bool AValue) { SetGatedBool(TDBC_Users::kDocuSignTablesVersion, &TDBC_Users::IDX_USER_DOCUSIGN_ENABLED, AValue); }
// Of the three DocuSign texts this one is enciphered in the row; the integrator key and the user
// GUID go through the plain gated helpers.
QString TDBC_UserRecord::GetDocuSignPrivateKey() const { return GatedSecret(TDBC_Users::kDocuSignTablesVersion, &TDBC_Users::IDX_USER_DOCUSIGN_PRIVATE_KEY); }
void TDBC_UserRecord::SetDocuSignPrivateKey(const QString &AValue) { SetGatedSecret(TDBC_Users::kDocuSignTablesVersion, &TDBC_Users::IDX_USER_DOCUSIGN_PRIVATE_KEY, AValue); }
QString TDBC_UserRecord::GetDocuSignIntegratorKey() const { return GatedText(TDBC_Users::kDocuSignTablesVersion, &TDBC_Users::IDX_USER_DOCUSIGN_INTEGRATOR_KEY); }
void TDBC_UserRecord::SetDocuSignIntegratorKey(const QString &AValue) { SetGatedText(TDBC_Users::kDocuSignTablesVersion, &TDBC_Users::IDX_USER_DOCUSIGN_INTEGRATOR_KEY, AValue); }
QString TDBC_UserRecord::GetDocuSignUserGuid() const { return GatedText(TDBC_Users::kDocuSignTablesVersion, &TDBC_Users::IDX_USER_DOCUSIGN_USER_GUID); }
void TDBC_UserRecord::SetDocuSignUserGuid(const QString &AValue) { SetGatedText(TDBC_Users::kDocuSignTablesVersion, &TDBC_Users::IDX_USER_DOCUSIGN_USER_GUID, AValue); }
bool TDBC_UserRecord::GetIsRightSignatureEnabled() const { return GatedBool(TDBC_Users::kRightSignatureTablesVersion, &TDBC_Users::IDX_USER_RIGHTSIGNATURE_ENABLED); }
void TDBC_UserRecord::SetIsRightSignatureEnabled(bool AValue) { SetGatedBool(TDBC_Users::kRightSignatureTablesVersion, &TDBC_Users::IDX_USER_RIGHTSIGNATURE_ENABLED, AValue); }
// The API token and the client secret are the enciphered RightSignature values. The client id
// between them is stored as plain text.
QString TDBC_UserRecord::GetRightSignaturePrivateApiToken() const { return GatedSecret(TDBC_Users::kRightSignatureTablesVersion, &TDBC_Users::IDX_USER_RIGHTSIGNATURE_PRIVATE_API_TOKEN); }
void TDBC_UserRecord::SetRightSignaturePrivateApiToken(const QString &AValue) { SetGatedSecret(TDBC_Users::kRightSignatureTablesVersion, &TDBC_Users::IDX_USER_RIGHTSIGNATURE_PRIVATE_API_TOKEN, AValue); }
QString TDBC_UserRecord::GetRightSignatureClientID() const { return GatedText(TDBC_Users::kRightSignatureTablesVersion, &TDBC_Users::IDX_USER_RIGHTSIGNATURE_CLIENT_ID); }
void TDBC_UserRecord::SetRightSignatureClientID(const QString &AValue) { SetGatedText(TDBC_Users::kRightSignatureTablesVersion, &TDBC_Users::IDX_USER_RIGHTSIGNATURE_CLIENT_ID, AValue); }
QString TDBC_UserRecord::GetRightSignatureClientSecret() const { return GatedSecret(TDBC_Users::kRightSignatureTablesVersion, &TDBC_Users::IDX_USER_RIGHTSIGNATURE_CLIENT_SECRET); }
void TDBC_UserRecord::SetRightSignatureClientSecret(const QString &AValue) { SetGatedSecret(TDBC_Users::kRightSignatureTablesVersion, &TDBC_Users::IDX_USER_RIGHTSIGNATURE_CLIENT_SECRET, AValue); }
// clang-format on

// ---- Derived

bool TDBC_UserRecord::GetIsDeleted() const
{
    // Both flags are needed. An inactive user who is still visible is merely disabled, and a
    // hidden but active one still counts as present. HideAndInactivate sets this pair.
    return !GetIsActive() && GetIsHidden();
}

void TDBC_UserRecord::SetFileAssociationsValue(qint64 AMask, bool AIsIncrease)
{
    const qint64 mask = GetFileAssociationsMask();
    // Other bits stay as they are. With a mask of 5 and AMask 4, setting gives 5 again and
    // clearing gives 1; setting 2 gives 7. The result is in the row until
    // UpdateFileAssociationSettings or another write saves it.
    SetFileAssociationsMask(AIsIncrease ? mask | AMask : mask & ~AMask);
}

void TDBC_UserRecord::SetUsabilityValue(qint32 AMask, bool AIsIncrease)
{
    const qint32 mask = GetUsabilityMask();
    // The same bit rule as for the file associations, on the 32-bit mask.
    SetUsabilityMask(AIsIncrease ? mask | AMask : mask & ~AMask);
}

bool TDBC_UserRecord::CanPublishToDocuSign() const
{
    // The switch is tested first, so with it off, or on a schema without the columns, the private
    // key is not deciphered at all. The trimming also catches blank values that did not pass
    // through the setters.
    return GetIsDocuSignEnabled() && !Trim(GetDocuSignPrivateKey()).isEmpty()
        && !Trim(GetDocuSignIntegratorKey()).isEmpty() && !Trim(GetDocuSignUserGuid()).isEmpty();
}

bool TDBC_UserRecord::CanPublishToRightSignature() const
{
    // Two of these three reads decipher a secret on each call, which is worth remembering before
    // calling this in a loop.
    return GetIsRightSignatureEnabled() && !Trim(GetRightSignaturePrivateApiToken()).isEmpty()
        && !Trim(GetRightSignatureClientID()).isEmpty() && !Trim(GetRightSignatureClientSecret()).isEmpty();
}

QString TDBC_UserRecord::GetName() const
{
    // The placeholder is chosen here and not in GetNameFromValues, so callers of the static method
    // still get an empty text for an empty name.
    const QString name = GetNameFromValues(GetFirstName(), GetLastName(), GetSuffix());
    return name.isEmpty() ? QStringLiteral("(unnamed)") : name;
}

QString TDBC_UserRecord::GetUserDescription(bool APartOfSentence) const
{
    // The number is the row's identity, so for a new user this is meaningful only after the insert
    // has assigned one.
    return (APartOfSentence ? QStringLiteral("user #") : QStringLiteral("User #")) + QString::number(GetIdentityValue())
        + QStringLiteral(": \"") + GetName() + QLatin1Char('"');
}

// ---- Class operations

QString TDBC_UserRecord::GetNameFromValues(const QString &AFirstName, const QString &ALastName, const QString &ASuffix)
{
    // "Ann", "Lee" and "Jr." give "Ann Lee, Jr."; without a first name the result is "Lee, Jr.",
    // and a suffix alone gives "Jr." with no leading comma.
    return JoinWithSeparator(
        JoinWithSeparator(AFirstName, ALastName, QStringLiteral(" ")), ASuffix, QStringLiteral(", "));
}

QString TDBC_UserRecord::GetName(TDBC_Factory *ADBC_Factory, qint64 AUserID, bool AEmptyIfZero)
{
    TDBC_Users *users = ADBC_Factory->GetDBC<TDBC_Users>();
    // Reads the controller's cache and not the table. The two lookups differ in what they give for
    // id 0.
    return AEmptyIfZero ? users->GetNameOrEmptyByID(AUserID) : users->GetUserNameByID(AUserID);
}

QString TDBC_UserRecord::GetUserDescription(
    TDBC_Factory *ADBC_Factory, qint64 AUserID, bool APartOfSentence, bool AShowDeleted)
{
    return ADBC_Factory->GetDBC<TDBC_Users>()->GetUserDescription(AUserID, APartOfSentence, AShowDeleted);
}

bool TDBC_UserRecord::GetUsabilityDefault(qint32 AConstValue)
{
    constexpr qint32 kDefaultUsability = 57;
    // 57 is 1 + 8 + 16 + 32, so those four switches start on, while 2 and 4 start off. With
    // several bits in AConstValue one match is enough: 9 gives true, 6 gives false.
    return (AConstValue & kDefaultUsability) != 0;
}

bool TDBC_UserRecord::IsSameAccount(const QString &AAccount1, const QString &AAccount2)
{
    // Compares without trimming, and two empty names count as equal. TestUserCredentials therefore
    // has to turn away a blank log-in name before it gets here.
    return QString::compare(AAccount1, AAccount2, Qt::CaseInsensitive) == 0;
}

// Deciphers the name but not the password, which is compared in its stored form. An empty result
// means success, so callers must treat any text as a refusal.
QString TDBC_UserRecord::TestUserCredentials(
    TSQL_Core &ASQL_Core, const QString &AEncryptedLogin, const QString &AEncryptedPassword)
{
    // The block spans deciphering, building the statement and reading, so an Exception from any of
    // these steps comes back as its message.
    try {
        const QString login = DecryptSettingsString(AEncryptedLogin);
        // A blank name names nobody, as in the cache's search by log-in name.
        if (login.isEmpty())
            return kInvalidCredentials;

        // A throwaway row with no controller behind it: it describes the few columns needed,
        // supplies the SELECT and then receives each result. Its index variables are local because
        // there is no TDBC_Users to hold them.
        int identityIndex = -1, deletedIndex = -1;
        TSQL_Record row(&ASQL_Core, QStringLiteral("TT_USERS"), QStringLiteral("USER_ID"), 0, identityIndex, QString(),
            false, deletedIndex, 4);
        // Filled in by the AddField calls and read again in the lambda below, so the columns must
        // be added before the query is built and run.
        int loginIndex = -1, passwordIndex = -1, activeIndex = -1;
        row.AddField(QStringLiteral("USER_LOGIN"), ftWideString, Variant::Null(), loginIndex);
        row.AddField(QStringLiteral("USER_PASSWORD"), ftWideString, Variant::Null(), passwordIndex);
        row.AddField(QStringLiteral("USER_ACTIVE"), ftBoolean, Variant::Null(), activeIndex);

        // Only the candidates of the name are read, never the whole table's names and passwords. The
        // database's comparison may be looser than ours (collation, trailing blanks), so the exact
        // comparison below decides, on the first candidate in id order that passes it.
        TSQL_SelectQueryBuilder builder = row.CreateSelectQueryBuilder();
        // UPPER on both sides makes the search ignore case even where the database's collation
        // does not, in keeping with IsSameAccount.
        builder.WhereSQL = QStringLiteral("UPPER([USER_LOGIN]) = UPPER(:ACCOUNT)");
        // The name travels as a bound parameter, so quotes or other special characters in it
        // cannot change the SQL text. The parameter's name must match :ACCOUNT in the condition.
        TSQL_Parameter account;
        account.Name = QStringLiteral("ACCOUNT");
        account.Value = Variant(login);
        account.DataType = ftWideString;
        builder.Parameters << account;
        // Fixes which row decides when several log-in names differ only in case: the one with the
        // lowest id, whatever order the database would return.
        builder.OrderBySQL = QStringLiteral("[USER_ID]");
        TSQL_Parameters statement;
        // Turns the finished builder into the statement, so the condition, parameter and order
        // have to be set before this call.
        builder.GetParameters(statement);

        bool matched = false;
        QString result = kInvalidCredentials;
        // The lambda has no way to stop the iteration; once a row has decided the result, the
        // remaining rows are merely skipped. With no matching row the result stays at the refusal
        // it starts with.
        ASQL_Core.sqlIterate(statement, [&](TSQL_Query &AQuery) {
            if (matched)
                return;
            // Reuses the one row object, so each candidate overwrites the values of the one
            // before.
            row.ReadFields(AQuery);
            if (!IsSameAccount(row.GetStringByIndex(loginIndex), login))
                return;
            // Set before the password is looked at, so a wrong password ends the search. Otherwise
            // a later row with the same name in another case could still let the log-in through.
            matched = true;
            // An exact, case-sensitive comparison of stored forms. It comes before the active flag
            // so that the "disabled" message is given only to someone who has the right password.
            // A Null active flag reads as false and counts as disabled.
            if (row.GetStringByIndex(passwordIndex) != AEncryptedPassword)
                result = kInvalidCredentials;
            else if (!row.GetBoolOrFalseByIndex(activeIndex))
                result = QStringLiteral("User is disabled by administrator.");
            else
                result.clear();
        });
        return result;
    } catch (const Exception &e) {
        // Handing the message back keeps a failed read apart from a refusal, since the caller sees
        // the database's own text.
        return e.Message();
    }
}

// ---- Writes

void TDBC_UserRecord::WriteAndAudit(bool AInsert, quint16 AUserActionType,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // On the calling thread, so that a failure reaches the caller and nothing is audited for it.
    if (AInsert)
        NotifyDBC_Insert(ABroadcaster);
    else
        NotifyDBC_Update(ABroadcaster);
    // Has to follow the write: CreateNewUser sets the identity to 0 and the insert assigns the
    // real one, so preparing earlier would record user 0. The action type arrives as a plain
    // number and is cast back to the enumeration here.
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), TUserActionType(AUserActionType), taeUser, GetIdentityValue(), ASessionMutex);
    // Asks for the form used inside a sentence, such as: user #12: "Ann Lee". The text is taken
    // from the row as it stands after the write.
    action->ForObject(GetUserDescription(true));
    // Ownership of the audit record passes to Post, so action is empty from here on and must not
    // be used again.
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_UserRecord::CreateNewUser(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Lets a record copied from an existing user be inserted as a new one, since the old id is
    // gone before the insert runs.
    SetIdentityValue(0);
    WriteAndAudit(true, uatCreate, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_UserRecord::UpdateUser(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Does not reset the modified marks, so everything set since they were last cleared is written
    // together.
    WriteAndAudit(false, uatUpdate, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_UserRecord::HideAndInactivate(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Must come before the two setters, which mark their columns as modified; after them it would
    // leave nothing to write. Earlier unsaved values remain visible in the row but have lost their
    // marks, so a later UpdateUser will not write them unless they are set again.
    ResetModified();
    SetIsActive(false);
    SetIsHidden(true);
    WriteAndAudit(false, uatUserDisableAndHide, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_UserRecord::HideAndInactivate(TDBC_Factory *ADBC_Factory, qint64 AUserID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // An id that is not in the cache does nothing: no write, no audit record and no error. The
    // holder lives until the end of the if statement, so the cached row stays held during the
    // write and the audit.
    if (IDBC_CacheRecord<TDBC_UserRecord> user = ADBC_Factory->GetDBC<TDBC_Users>()->GetRecordIntf(AUserID))
        user->HideAndInactivate(ASessionMutex, ABroadcaster, AThread);
}

void TDBC_UserRecord::UpdateFileAssociationSettings(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Differs from UpdateUser in the audit type alone. Other modified columns are written too and
    // would be audited under this action, so call it with just the file associations changed.
    WriteAndAudit(false, uatUserUpdateFileAssociations, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_UserRecord::UpdateUsabilitySettings(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // As above: it neither checks that the usability mask was changed nor limits the write to it.
    WriteAndAudit(false, uatUserUpdateUsability, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_UserRecord::CompleteStartupWizard(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The same order as in HideAndInactivate: clear the marks first, then set the one column, so
    // that other edits pending in the row do not slip into this write.
    ResetModified();
    SetIsInitialized(true);
    WriteAndAudit(false, uatUserCompleteStartupWizard, ASessionMutex, ABroadcaster, AThread);
}

} // namespace bcv
