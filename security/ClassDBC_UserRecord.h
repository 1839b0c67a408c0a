// One row of TT_USERS, the person who logs in: typed accessors with their normalisation rules, the
// names and descriptions built from the row, and the writes, each of which posts its audit record.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <memory>

namespace bcv {

class TDBC_Factory;
class TDBC_Users;

/// The typed view of a users row. Every accessor reaches its column through the index fields of the
/// parent controller, which is always the factory's TDBC_Users. Getters read Null as an empty text, 0
/// or false; setters only change the row and mark the column modified. The DocuSign accessors work from
/// schema 189, the RightSignature ones from 193; below that getters give empty or false and setters do
/// nothing. The three e-signature secrets are kept enciphered in the row (a plain value written before
/// that is still read); their getters give the plain value.
///
/// USER_PASSWORD holds only the settings-string cipher's stored form of a password, never the password.
///
/// One thread at a time: a cached row while its holder keeps it, a detached row by its creator. The
/// writes run the statement on the calling thread and raise what it raises (then nothing is audited);
/// the audit record is posted afterwards with the same broadcaster and worker (forked onto the audit
/// controller's pool when AThread is none). Not copyable: GetCopy.
class TDBC_UserRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    /// A detached TDBC_UserRecord with the same content and parent; the caller owns it.
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    // ---- Accessors. Text setters trim (codes up to 32) and store Null when nothing is left, except
    // the first and last name, which are stored as given.

    QString GetFirstName() const;
    void SetFirstName(const QString &AValue);
    QString GetLastName() const;
    void SetLastName(const QString &AValue);
    QString GetSuffix() const;
    void SetSuffix(const QString &AValue);
    QString GetTitle() const;
    void SetTitle(const QString &AValue);
    /// 0 is stored as Null.
    qint64 GetOfficeID() const;
    void SetOfficeID(qint64 AValue);
    bool GetIsInitialized() const;
    void SetIsInitialized(bool AValue);
    QString GetAccount() const;
    void SetAccount(const QString &AValue);
    /// The stored form (EncryptSettingsString of the password).
    QString GetPassword() const;
    void SetPassword(const QString &AValue);
    qint32 GetRoleMask() const;
    void SetRoleMask(qint32 AValue);
    QString GetEmail() const;
    void SetEmail(const QString &AValue);
    qint32 GetEmailMask() const;
    void SetEmailMask(qint32 AValue);
    bool GetIsActive() const;
    void SetIsActive(bool AValue);
    bool GetIsHidden() const;
    void SetIsHidden(bool AValue);
    bool GetIsPublic() const;
    void SetIsPublic(bool AValue);
    bool GetIsDisableProjectsTasksCompletion() const;
    void SetIsDisableProjectsTasksCompletion(bool AValue);
    bool GetIsSubscribeNotifications() const;
    void SetIsSubscribeNotifications(bool AValue);
    QString GetPhoneCell() const;
    void SetPhoneCell(const QString &AValue);
    QString GetPhoneWork() const;
    void SetPhoneWork(const QString &AValue);
    QString GetPhoneHome() const;
    void SetPhoneHome(const QString &AValue);
    QString GetPhoneOther() const;
    void SetPhoneOther(const QString &AValue);
    QString GetPhoneFax() const;
    void SetPhoneFax(const QString &AValue);
    QString GetAddressLine1() const;
    void SetAddressLine1(const QString &AValue);
    QString GetAddressLine2() const;
    void SetAddressLine2(const QString &AValue);
    QString GetAddressLine3() const;
    void SetAddressLine3(const QString &AValue);
    QString GetAddressCity() const;
    void SetAddressCity(const QString &AValue);
    QString GetAddressState() const;
    void SetAddressState(const QString &AValue);
    QString GetAddressZIP() const;
    void SetAddressZIP(const QString &AValue);
    QString GetAddressCountry() const;
    void SetAddressCountry(const QString &AValue);
    qint64 GetFileAssociationsMask() const;
    void SetFileAssociationsMask(qint64 AValue);
    qint32 GetUsabilityMask() const;
    void SetUsabilityMask(qint32 AValue);
    QString GetSkinName() const;
    void SetSkinName(const QString &AValue);

    bool GetIsDocuSignEnabled() const;
    void SetIsDocuSignEnabled(bool AValue);
    QString GetDocuSignPrivateKey() const;
    void SetDocuSignPrivateKey(const QString &AValue);
    QString GetDocuSignIntegratorKey() const;
    void SetDocuSignIntegratorKey(const QString &AValue);
    QString GetDocuSignUserGuid() const;
    void SetDocuSignUserGuid(const QString &AValue);
    bool GetIsRightSignatureEnabled() const;
    void SetIsRightSignatureEnabled(bool AValue);
    QString GetRightSignaturePrivateApiToken() const;
    void SetRightSignaturePrivateApiToken(const QString &AValue);
    QString GetRightSignatureClientID() const;
    void SetRightSignatureClientID(const QString &AValue);
    QString GetRightSignatureClientSecret() const;
    void SetRightSignatureClientSecret(const QString &AValue);

    // ---- Derived

    /// Inactive and hidden: users are never deleted, this is what counts as deleted.
    bool GetIsDeleted() const;
    /// Sets (AIsIncrease) or clears the bits of AMask.
    void SetFileAssociationsValue(qint64 AMask, bool AIsIncrease);
    void SetUsabilityValue(qint32 AMask, bool AIsIncrease);
    /// The switch is on and the three values of the service are each non-blank.
    bool CanPublishToDocuSign() const;
    bool CanPublishToRightSignature() const;
    /// First name, last name and suffix (GetNameFromValues); "(unnamed)" when that is empty.
    QString GetName() const;
    /// "user #12: \"Name\"" inside a sentence, "User #12: \"Name\"" otherwise.
    QString GetUserDescription(bool APartOfSentence) const;

    // ---- Class operations. The factory ones read the factory's TDBC_Users (waiting for its load) and
    // raise "Failed to locate DBC controller: TDBC_Users" without one.

    /// First and last name joined with a blank, that joined with the suffix by ", "; a separator is
    /// left out when either side is empty. No trimming.
    static QString GetNameFromValues(const QString &AFirstName, const QString &ALastName, const QString &ASuffix);
    /// Id 0: empty (AEmptyIfZero) or "System User"; an id not cached: "Unknown User"; else GetName.
    static QString GetName(TDBC_Factory *ADBC_Factory, qint64 AUserID, bool AEmptyIfZero);
    /// Id 0: "system user" / "System user"; not cached: "unknown user" / "Unknown user"; else the
    /// instance form. AShowDeleted has no effect.
    static QString GetUserDescription(
        TDBC_Factory *ADBC_Factory, qint64 AUserID, bool APartOfSentence, bool AShowDeleted);
    /// Whether the switch is on in the default usability mask (57) of a new user.
    static bool GetUsabilityDefault(qint32 AConstValue);
    /// Log-in names are equal regardless of case.
    static bool IsSameAccount(const QString &AAccount1, const QString &AAccount2);
    /// Checks a saved log-in name and password, both in the settings cipher's stored form, against the
    /// users table on ASQL_Core (a connected core of the caller's, not the cache). Empty when they are
    /// good; "Invalid user credentials" for an unknown name or a wrong password; "User is disabled by
    /// administrator." for the right password of an inactive user; the error's message when the
    /// database cannot be read. Never raises. Runs on the caller's thread.
    static QString TestUserCredentials(
        TSQL_Core &ASQL_Core, const QString &AEncryptedLogin, const QString &AEncryptedPassword);

    // ---- Writes (see the class comment)

    /// Inserts the row as a new user (its identity is cleared first; the database assigns it); audit 101.
    /// Raises "Cannot set identity value because identity field name is not defined" for a row without
    /// an identity, before anything is written.
    void CreateNewUser(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the modified columns; audit 102.
    void UpdateUser(const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes only USER_ACTIVE false and USER_HIDDEN true (other unsaved changes stay unwritten); 214.
    void HideAndInactivate(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The cached user of the id, when there is one, as above while its holder keeps it.
    static void HideAndInactivate(TDBC_Factory *ADBC_Factory, qint64 AUserID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the modified columns; audit 215 and 216.
    void UpdateFileAssociationSettings(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void UpdateUsabilitySettings(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes only USER_INITIALIZED true; audit 217.
    void CompleteStartupWizard(
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

private:
    const TDBC_Users &Users() const;
    bool HasSchema(int AVersion) const;

    QString Text(int TDBC_Users::*AIndex) const;
    /// Trimmed, Null when blank.
    void SetText(int TDBC_Users::*AIndex, const QString &AValue);
    void SetTextAsGiven(int TDBC_Users::*AIndex, const QString &AValue);
    bool Bool(int TDBC_Users::*AIndex) const;
    void SetBool(int TDBC_Users::*AIndex, bool AValue);
    qint32 Int32(int TDBC_Users::*AIndex) const;
    void SetInt32(int TDBC_Users::*AIndex, qint32 AValue);
    qint64 Int64(int TDBC_Users::*AIndex) const;
    void SetInt64(int TDBC_Users::*AIndex, qint64 AValue);
    /// Gated columns: nothing (empty, false) below the schema version.
    QString GatedText(int AVersion, int TDBC_Users::*AIndex) const;
    void SetGatedText(int AVersion, int TDBC_Users::*AIndex, const QString &AValue);
    QString GatedSecret(int AVersion, int TDBC_Users::*AIndex) const;
    void SetGatedSecret(int AVersion, int TDBC_Users::*AIndex, const QString &AValue);
    bool GatedBool(int AVersion, int TDBC_Users::*AIndex) const;
    void SetGatedBool(int AVersion, int TDBC_Users::*AIndex, bool AValue);

    /// Runs the insert or update on the calling thread, then prepares and posts the audit record.
    void WriteAndAudit(bool AInsert, quint16 AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
};

} // namespace bcv
