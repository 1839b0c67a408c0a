// Connection profiles: which database a desktop program opens and how its user logs in, kept per user in
// the registry under "Software\Brindlecove", exchanged as ini files and packed into invitation strings.
//
// Every secret of a profile (logins and passwords of the user, the database and the mail account, the
// data source and catalogue) stays in the settings-string cipher's stored form: these routines move the
// stored texts verbatim between records, registry, ini files and invitations and never log or show them.
// The ini files written here are readable by their owner only (mode 0600).
//
// Profile names and mail addresses become registry key names through ConnectionKeyPath and
// EmailAccountKeyPath, escaped so that no name can reach outside its own key: "%" is stored as "%25" and
// "\" as "%5C" (names the connection editor accepts contain neither, so their keys read as written).
//
// Threads: any thread, one record per thread at a time; each routine opens the registry afresh, so profiles
// that another program wrote are seen at the next call. Failures raise bcv::Exception with the messages
// below (the registry's own message, ERegistryException, is carried inside them).
#pragma once

#include "sql/driver/SQL_DatabaseConnectionSettings.h"
#include "sql/session/EmailEngineServices.h"

#include <QString>

namespace bcv {

class TCustomIniFile;
class TRegistry;

/// The host of the update server that Clear puts into a profile: the value given to
/// SetDefaultUpdateServer, else empty (no update server until an office sets one). Any thread.
QString GetDefaultUpdateServer();
/// Sets that host from the program settings; an empty text sets none. Any thread.
void SetDefaultUpdateServer(const QString &AHost);

/// A profile's own mail account for sending. A value record; login and password in stored form.
struct TSQL_FrameWorkEmailAccountSettings {
    QString FromAddress;
    QString ServerAddress;
    qint32 PortPOP = 995;
    qint32 PortSMTP = 465;
    TEmailConnSecurity ConnectionSecurity = csSSL_ITLS;
    TEmailAuthMethod AuthenticationMethod = amNormalPassword;
    QString AuthenticationLogin; ///< stored form
    QString AuthenticationPassword; ///< stored form

    /// Empty texts, ports 995 and 465, csSSL_ITLS, amNormalPassword.
    void Clear();

    /// Clear, then the account of the profile stored under the address (a blank address means
    /// "@BlankEmail"), when its key exists; a missing or unreadable integer keeps its default. Never
    /// creates a key. Raises what the registry raises (a value of the wrong type, a damaged file).
    void LoadAllFromRegistry(const QString &AConnectionName, const QString &AEmail);
    /// Writes all eight values under the address, creating the keys. Raises "Cannot save blank emails to
    /// registry" for a blank address, and what the registry raises.
    void SaveAllToRegistry(const QString &AConnectionName, const QString &AEmail) const;
    /// The values of the open "EmailAccount" key.
    void LoadFromRegistry(const TRegistry &ARegistry);
    void SaveToRegistry(TRegistry &ARegistry) const;

    /// Section "Email": Login, Password, Email, Server (empty when missing), Port (25 when missing, 465
    /// when no integer), ConnSecurity (the connection security: 2 when missing, csSSL_ITLS when no integer
    /// or out of range; without it, the older key AuthMethod is read as the security); PortPOP becomes 0
    /// and the authentication method amNormalPassword, as the ini form keeps neither. Never raises.
    void LoadFromIniFile(const TCustomIniFile &AIniFile);
    /// Writes section "Email" (Login, Password, Server, Email, Port, ConnSecurity) and removes the older
    /// security key AuthMethod.
    void SaveToIniFile(TCustomIniFile &AIniFile) const;
    /// The same into the named file, keeping its other sections; the file gets mode 0600. Raises
    /// EOSError or EStreamError when it cannot be read or written.
    void SaveToIniFile(const QString &AFileName) const;

    /// Sender, server, login and password are all given.
    bool IsEmailAccountAvailable() const;
    /// Always false: a profile's account is the user's own.
    bool IsSystemEmailAccount() const { return false; }
    TSendEmailAccountRecord GetSendEmailAccountRecord() const;

    bool operator==(const TSQL_FrameWorkEmailAccountSettings &) const = default;
};

/// A connection profile. A value record: copy it whole.
struct TSQL_FrameWorkSettings {
    QString UserLogin; ///< stored form
    QString UserPassword; ///< stored form, as the users table keeps it
    QString UpdateServer;
    bool DomainAuthentication = false;
    TSQL_FrameWorkEmailAccountSettings EmailAccountSettings;
    TSQL_DatabaseConnectionSettings DatabaseConnectionSettings;

    TSQL_FrameWorkSettings() { Clear(); }

    /// Empty login and password, the default update server, no domain log-in, the database record
    /// cleared and the mail account reset.
    void Clear();

    // ---- The registry store.

    /// Clear, then the profile of that name. Raises "Settings for connection "NAME" are not found." for a
    /// blank or missing name; "Error while reading settings for connection "NAME". Please check if you
    /// have rights to read information from system registry." when the key does not open; and, for any
    /// failure while reading (a missing "DomainAuthentication" among them), "Error while reading settings
    /// for connection "NAME": MESSAGE. Please check if you have rights to read information from system
    /// registry." When the profile's "DefaultEmail" names no stored account, the first account becomes
    /// its default (written back) and is loaded.
    void LoadFromRegistry(const QString &AConnectionName);
    /// Writes the profile under that name, creating its key; a blank sender address stores the mail
    /// account under "@BlankEmail", another becomes the profile's "DefaultEmail" when it has none yet.
    /// Raises "Empty connection name is not allowed." for a blank name, else the "Error while writing
    /// settings for connection "NAME"…" messages.
    void SaveToRegistry(const QString &AConnectionName);
    /// Loads the default profile and returns its name. Raises, checked in this order: "There are no
    /// connections available. …", "Error while opening Brindlecove connection storage. …", "Default
    /// connection not found. …", "Settings for default connection are not found. …", then what
    /// LoadFromRegistry raises.
    QString LoadDefaultSettingsFromRegistry();

    // ---- The ini form.

    /// "Default" when the ini file beside the program (its path with the extension ".ini") holds a
    /// complete database record; then the record is loaded as stored. An incomplete record or a failure
    /// clears the record and gives empty; without the file the record is untouched and the result empty.
    QString TryLoadFromDefaultIniFile();
    /// Clear, then the sections "User", "Global", "Database" (deciphered once when ADecrypt; an unreadable
    /// driver gives SQL Server) and "Email" of the file; a missing file leaves the cleared record. Raises
    /// EOSError or EStreamError when an existing file cannot be read; bad values take their defaults.
    void LoadFromIniFile(const QString &AFileName, bool ADecrypt);
    /// Writes those sections into the file (the database texts enciphered once more when AEncrypt),
    /// keeping its other sections; mode 0600. Raises EOSError or EStreamError when it cannot be written.
    void SaveToIniFile(const QString &AFileName, bool AEncrypt) const;

    // ---- Invitations.

    /// Clear, then the profile packed in an invitation string (with or without its marker lines, in any
    /// letter case, broken into lines or not). True with the proposed profile name in AConnectionName;
    /// false, with the record cleared and the name empty, for anything that does not read. Never raises.
    /// Only the user's and the database's values come from the invitation; the rest keeps Clear's values.
    bool LoadFromInvitationString(const QString &AInvitationString, QString &AConnectionName);
    /// The invitation string of this profile under the name: the nine fields, compressed and encoded,
    /// broken into even lines when asked, wrapped in the marker lines when asked. The result carries the
    /// profile's secrets: hand it only to the invited user. Raises "Invalid SQL driver code: …" for a
    /// driver kind without a code.
    QString SaveToInvitationString(const QString &AConnectionName, bool ABreakString, bool AUseTags) const;
    /// "bcx:Invite=" followed by the invitation string form-URL-encoded.
    static QString CreateInvitationLink(const QString &AInvitationString);

    /// Both open the same database (TSQL_DatabaseConnectionSettings::HasSameDatabaseConnection) as the same
    /// user with the same domain choice; update server and mail account aside.
    bool HasSameDatabaseConnection(const TSQL_FrameWorkSettings &AOther) const;

    // ---- Profiles in the registry (class-level).

    /// The error text for a profile name, empty when the name may be used: checks the trimmed name for
    /// being empty, too long (more than 212 characters), holding characters other than letters, digits,
    /// blanks and ".,()_-&", and being taken by another profile (names compare without regard to case),
    /// unless it equals APreviousName exactly.
    static QString ValidateConnectionName(const QString &ANewName, const QString &APreviousName);
    /// "Software\Brindlecove".
    static QString GetAppRegKey();
    /// The registry key of a profile: GetAppRegKey, "\" and the escaped name. Empty for a blank name.
    static QString ConnectionKeyPath(const QString &AConnectionName);
    /// The key of a profile's mail account (below "EmailSettings"); a blank address means "@BlankEmail".
    /// Empty for a blank profile name.
    static QString EmailAccountKeyPath(const QString &AConnectionName, const QString &AEmail);
    /// Whether the profile of the trimmed name exists; false for a blank name.
    static bool ConnectionExistsInRegistry(const QString &AConnectionName);
    /// Whether the store holds any profile.
    static bool AnyConnectionExistsInRegistry();
    /// The first profile (in enumeration order) whose "DBGUID" equals the text exactly, else empty.
    static QString GetConnectionByDBGUID(const QString &ADBGUID);
    /// Copies the profile with all its values and sub-keys to the new name and, when asked, deletes the
    /// old one, in one step. Nothing happens when the old profile does not exist or the new one does.
    /// Raises "Error while trying to rename connection "OLD":MESSAGE".
    static void CopyConnectionInRegistry(const QString &AOldName, const QString &ANewName, bool ADeleteOld);
    /// Deletes the profile with everything below it; nothing when it does not exist. Raises "Removing
    /// connection "NAME" failed."
    static void DeleteConnectionInRegistry(const QString &AConnectionName);
    /// The "DefaultConnection" value, empty when missing.
    static QString GetDefaultConnectionFromRegistry();
    /// Writes "DefaultConnection" as given. Raises "Brindlecove connection storage is not available. …"
    /// without the product key, and the opening and writing failures of the store.
    static void SetDefaultConnectionInRegistry(const QString &AConnectionName);
    /// The profile's DPI choice (0 when absent) and icon-scaling flag (false when absent). The setters
    /// write only into an existing profile, never creating one.
    static qint32 GetAppearanceDPIFromRegistry(const QString &AConnectionName);
    static void SetAppearanceDPIInRegistry(const QString &AConnectionName, qint32 AValue);
    static bool GetAppearanceScaleIconsFromRegistry(const QString &AConnectionName);
    static void SetAppearanceScaleIconsInRegistry(const QString &AConnectionName, bool AValue);
    /// The profile's "DefaultEmail", empty when missing.
    static QString GetDefaultEmailFromRegistry(const QString &AConnectionName);
    /// Writes "DefaultEmail" (a blank address means "@BlankEmail"). Raises "Failed to set default email.
    /// Please check if you have rights to write information to system registry." when the key cannot be
    /// opened or created.
    static void SetDefaultEmailInRegistry(const QString &AConnectionName, const QString &AEmail);
    /// The address of the profile's first mail account in enumeration order, else empty.
    static QString GetFirstEmailFromRegistry(const QString &AConnectionName);
    /// Moves (or, without ADeleteOld, copies) a mail account to another address as
    /// CopyConnectionInRegistry does; blank addresses mean "@BlankEmail". Raises "Error while trying to
    /// rename email "OLD": MESSAGE".
    static void RenameEmailSettingsInRegistry(
        const QString &AConnectionName, const QString &AOldEmail, const QString &ANewEmail, bool ADeleteOld);
};

} // namespace bcv
