/*
 * Moves connection profiles, made up of sign-in data, database settings and a mail account,
 * between memory, the registry, ini files and invitation strings. In the registry a profile is a
 * subkey of AppRegKey, its mail accounts lie at EmailSettings\account\EmailAccount below it, and
 * the default account is a value on EmailSettings. The path helpers return an empty string for a
 * blank profile name, and callers test for that before touching the registry. Loading a profile
 * clears the object first, so nothing of the previous profile survives. Registry loads and saves
 * report failure by throwing a message meant for the user, while the default ini file and
 * invitations report it through their return value. The default update server is the one state
 * shared by the whole process and is guarded by a mutex.
 */
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include "foundation/crypto/SettingsCipher.h"
#include "foundation/files/IniStringList.h"
#include "foundation/text/Convert.h"
#include "foundation/text/TextRoutines.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace bcv {

namespace {

// Root of the registry store. Its direct subkeys are the connection profiles, and its
// DefaultConnection value holds the name of the default one.
const QString AppRegKey = QStringLiteral("Software\\Brindlecove");
// Stands in for an empty mail address, both as a key name below EmailSettings and as the
// DefaultEmail value, because a key cannot have an empty name.
const QString BlankEmail = QStringLiteral("@BlankEmail");
const QString EmailSettingsKey = QStringLiteral("EmailSettings");
const QString EmailAccountKey = QStringLiteral("EmailAccount");
const QString DefaultEmailValue = QStringLiteral("DefaultEmail");
const QString DefaultConnectionValue = QStringLiteral("DefaultConnection");
// The two tag lines are optional around an invitation: SaveToInvitationString adds them on
// request, and LoadFromInvitationString removes them in either letter case.
const QString InvitationBegin = QStringLiteral("<-- INVITATION STRING BEGIN -->");
const QString InvitationEnd = QStringLiteral("<-- INVITATION STRING END -->");
const QString ReadRights = QStringLiteral("Please check if you have rights to read information from system registry.");
const QString WriteRights = QStringLiteral("Please check if you have rights to write information to system registry.");

// Host may be read or written only while Lock is held. GetDefaultUpdateServer and
// SetDefaultUpdateServer both follow this.
struct TUpdateServerSetting {
    QMutex Lock;
    QString Host;
};

TUpdateServerSetting &UpdateServerSetting()
{
    // A function-local static is built on first use, and C++ guarantees that this happens once
    // even when several threads arrive together.
    static TUpdateServerSetting setting;
    return setting;
}

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

/// A message carried inside another sentence, without its own final full stop.
QString Inner(const Exception &AError)
{
    // Callers put their own ". " after the text, so "Access denied." must become "Access denied"
    // or the sentence would end in two full stops.
    QString message = AError.Message();
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return message;
}

/// Key names are data of the registry file, but "\" would still split a name into a path: it and the
/// escape character itself are stored escaped.
QString EscapeKeyName(const QString &AName)
{
    QString result = AName;
    // The percent sign has to be replaced first. "A\B" becomes "A%5CB"; with the two steps
    // swapped, the new "%5C" would itself turn into "%255C" and no longer decode to a backslash.
    result.replace(QLatin1Char('%'), QLatin1String("%25"));
    result.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return result;
}

// Reverses EscapeKeyName in a single pass, so decoded text is not decoded again: "%255C" gives
// "%5C", whereas two replacements in a row could go on to make a backslash of it. A percent sign
// that starts neither escape is kept as it is.
QString UnescapeKeyName(const QString &AKeyName)
{
    if (!AKeyName.contains(QLatin1Char('%')))
        return AKeyName;
    QString result;
    result.reserve(AKeyName.size());
    for (qsizetype i = 0; i < AKeyName.size(); ++i) {
        // Near the end of the name the view is shorter than three characters, so it matches
        // neither escape and the characters are copied unchanged.
        const QStringView escape = QStringView(AKeyName).mid(i, 3);
        if (escape.compare(QLatin1String("%25"), Qt::CaseInsensitive) == 0) {
            result.append(QLatin1Char('%'));
            // Together with the ++i of the loop this steps over the three characters of the
            // escape.
            i += 2;
        } else if (escape.compare(QLatin1String("%5C"), Qt::CaseInsensitive) == 0) {
            result.append(QLatin1Char('\\'));
            i += 2;
        } else {
            result.append(AKeyName[i]);
        }
    }
    return result;
}

// Gives the key that holds the accounts and the DefaultEmail value. The empty result of
// ConnectionKeyPath is passed on, as appending to it would yield a path outside the product key.
QString EmailSettingsPath(const QString &AConnectionName)
{
    const QString profile = TSQL_FrameWorkSettings::ConnectionKeyPath(AConnectionName);
    return profile.isEmpty() ? QString() : profile + QLatin1Char('\\') + EmailSettingsKey;
}

// Only the test for blankness trims; an address with other characters comes back exactly as given,
// outer spaces included.
QString EmailOrBlank(const QString &AEmail)
{
    return Trim(AEmail).isEmpty() ? BlankEmail : AEmail;
}

/// The key of one mail account below "EmailSettings"; empty for a blank profile name.
QString EmailKeyPath(const QString &AConnectionName, const QString &AEmail)
{
    const QString settings = EmailSettingsPath(AConnectionName);
    // For profile "Main" and account "Sales" this gives
    // Software\Brindlecove\Main\EmailSettings\Sales; a blank account ends in @BlankEmail instead.
    return settings.isEmpty() ? QString() : settings + QLatin1Char('\\') + EscapeKeyName(EmailOrBlank(AEmail));
}

/// Reads a 32-bit value, giving the default when it is missing or of another type.
qint32 ReadIntegerOr(const TRegistry &ARegistry, const QString &AName, qint32 ADefault)
{
    try {
        return ARegistry.ReadInteger(AName);
    } catch (const ERegistryException &) {
        // Only registry errors are replaced by the default; other exceptions still reach the
        // caller.
        return ADefault;
    }
}

/// The connection security in the "Email" section, as the send-account form names it; older files
/// have it under the other key.
const QString kConnSecurityKey = QStringLiteral("ConnSecurity");
const QString kOldConnSecurityKey = QStringLiteral("AuthMethod");

// Ini saves start from the present content of the file, so sections and keys they do not write are
// carried over. A file that does not exist yet just leaves AIni as it was.
void LoadIniFileIfExists(TIniStringList &AIni, const QString &AFileName)
{
    if (QFile::exists(AFileName))
        AIni.LoadFromFile(AFileName);
}

} // namespace

// Returns a copy made while the lock is still held, so a caller never shares the string with a
// concurrent SetDefaultUpdateServer.
QString GetDefaultUpdateServer()
{
    TUpdateServerSetting &setting = UpdateServerSetting();
    QMutexLocker lock(&setting.Lock);
    return setting.Host;
}

// The new host is picked up by later calls of TSQL_FrameWorkSettings::Clear; settings objects
// already filled keep the server they have.
void SetDefaultUpdateServer(const QString &AHost)
{
    TUpdateServerSetting &setting = UpdateServerSetting();
    QMutexLocker lock(&setting.Lock);
    setting.Host = Trim(AHost);
}

// ---- TSQL_FrameWorkEmailAccountSettings ---------------------------------------------------------

void TSQL_FrameWorkEmailAccountSettings::Clear()
{
    *this = TSQL_FrameWorkEmailAccountSettings();
}

// A blank profile name or a key that cannot be opened is not an error here: the record simply
// stays at its cleared defaults, so a caller that must tell the cases apart has to check for the
// key first, as TSQL_FrameWorkSettings::LoadFromRegistry does.
void TSQL_FrameWorkEmailAccountSettings::LoadAllFromRegistry(const QString &AConnectionName, const QString &AEmail)
{
    Clear();
    const QString path = TSQL_FrameWorkSettings::EmailAccountKeyPath(AConnectionName, AEmail);
    if (path.isEmpty())
        return;
    TRegistry reg;
    if (reg.OpenKeyReadOnly(path))
        LoadFromRegistry(reg);
}

// Refuses a blank address instead of mapping it to the marker. A caller that wants to store an
// account without an address passes BlankEmail itself, as TSQL_FrameWorkSettings::SaveToRegistry
// does.
void TSQL_FrameWorkEmailAccountSettings::SaveAllToRegistry(const QString &AConnectionName, const QString &AEmail) const
{
    if (Trim(AEmail).isEmpty())
        throw Exception(QStringLiteral("Cannot save blank emails to registry"));
    const QString path = TSQL_FrameWorkSettings::EmailAccountKeyPath(AConnectionName, AEmail);
    if (path.isEmpty())
        throw Exception(QStringLiteral("Empty connection name is not allowed."));
    TRegistry reg;
    // The second argument lets the key be created, so saving a new account needs no separate step.
    if (!reg.OpenKey(path, true))
        throw Exception(QStringLiteral("Failed to save email ") + Quoted(AEmail) + QStringLiteral(". ") + WriteRights);
    SaveToRegistry(reg);
}

// Expects ARegistry to be open on the EmailAccount key. Ports and the two enumerations fall back
// to defaults when their value is missing or has another type, so an account with a damaged number
// still loads, for example with 995 for PortPOP and 465 for PortSMTP.
void TSQL_FrameWorkEmailAccountSettings::LoadFromRegistry(const TRegistry &ARegistry)
{
    FromAddress = ARegistry.ReadString(QStringLiteral("FromAddress"));
    ServerAddress = ARegistry.ReadString(QStringLiteral("ServerAddress"));
    AuthenticationLogin = ARegistry.ReadString(QStringLiteral("AuthenticationLogin"));
    AuthenticationPassword = ARegistry.ReadString(QStringLiteral("AuthenticationPassword"));
    PortPOP = ReadIntegerOr(ARegistry, QStringLiteral("PortPOP"), 995);
    PortSMTP = ReadIntegerOr(ARegistry, QStringLiteral("PortSMTP"), 465);
    ConnectionSecurity
        = IntToEmailConnSecurity(ReadIntegerOr(ARegistry, QStringLiteral("ConnectionSecurity"), csSSL_ITLS));
    AuthenticationMethod
        = IntToEmailAuthMethod(ReadIntegerOr(ARegistry, QStringLiteral("AuthenticationMethod"), amNormalPassword));
}

// Value names and types must stay in step with LoadFromRegistry: a number written under another
// type would be read back as the default without any error.
void TSQL_FrameWorkEmailAccountSettings::SaveToRegistry(TRegistry &ARegistry) const
{
    ARegistry.WriteString(QStringLiteral("FromAddress"), FromAddress);
    ARegistry.WriteString(QStringLiteral("ServerAddress"), ServerAddress);
    ARegistry.WriteString(QStringLiteral("AuthenticationLogin"), AuthenticationLogin);
    ARegistry.WriteString(QStringLiteral("AuthenticationPassword"), AuthenticationPassword);
    ARegistry.WriteInteger(QStringLiteral("PortPOP"), PortPOP);
    ARegistry.WriteInteger(QStringLiteral("PortSMTP"), PortSMTP);
    ARegistry.WriteInteger(QStringLiteral("ConnectionSecurity"), EmailConnSecurityToInt(ConnectionSecurity));
    ARegistry.WriteInteger(QStringLiteral("AuthenticationMethod"), EmailAuthMethodToInt(AuthenticationMethod));
}

// Reads the Email section, which describes sending only. PortPOP and AuthenticationMethod are not
// taken from the file but set to fixed values at the end, so a trip through an ini file does not
// preserve them.
void TSQL_FrameWorkEmailAccountSettings::LoadFromIniFile(const TCustomIniFile &AIniFile)
{
    const QString section = QStringLiteral("Email");
    // Tells a missing key from an unreadable one. Without a Port key the text "25" is converted
    // and gives 25, while a Port that is not a number raises EConvertError and gives 465.
    auto readInt = [&](const QString &AKey, const QString &AMissing, qint32 AUnreadable) {
        try {
            return StrToInt(AIniFile.ReadString(section, AKey, AMissing));
        } catch (const EConvertError &) {
            return AUnreadable;
        }
    };
    AuthenticationLogin = AIniFile.ReadString(section, QStringLiteral("Login"), QString());
    AuthenticationPassword = AIniFile.ReadString(section, QStringLiteral("Password"), QString());
    FromAddress = AIniFile.ReadString(section, QStringLiteral("Email"), QString());
    ServerAddress = AIniFile.ReadString(section, QStringLiteral("Server"), QString());
    PortSMTP = readInt(QStringLiteral("Port"), QStringLiteral("25"), 465);
    // Files written before the security had its own key kept it under "AuthMethod".
    const QString securityKey
        = AIniFile.ValueExists(section, kConnSecurityKey) ? kConnSecurityKey : kOldConnSecurityKey;
    ConnectionSecurity = IntToEmailConnSecurity(readInt(securityKey, QStringLiteral("2"), csSSL_ITLS));
    PortPOP = 0;
    AuthenticationMethod = amNormalPassword;
}

// Writes into an ini object owned by the caller and leaves saving to it, so that the whole profile
// can go into one file together with the mail account.
void TSQL_FrameWorkEmailAccountSettings::SaveToIniFile(TCustomIniFile &AIniFile) const
{
    const QString section = QStringLiteral("Email");
    AIniFile.WriteString(section, QStringLiteral("Login"), AuthenticationLogin);
    AIniFile.WriteString(section, QStringLiteral("Password"), AuthenticationPassword);
    AIniFile.WriteString(section, QStringLiteral("Server"), ServerAddress);
    AIniFile.WriteString(section, QStringLiteral("Email"), FromAddress);
    AIniFile.WriteInteger(section, QStringLiteral("Port"), PortSMTP);
    AIniFile.WriteInteger(section, kConnSecurityKey, EmailConnSecurityToInt(ConnectionSecurity));
    // "AuthMethod" names the authentication method in the send-account form of the same section: a
    // security left there would be read as one.
    AIniFile.DeleteKey(section, kOldConnSecurityKey);
}

// Loads the file before writing, so that only the mail account keys change and other sections,
// such as User and Global, stay in place.
void TSQL_FrameWorkEmailAccountSettings::SaveToIniFile(const QString &AFileName) const
{
    TIniStringList ini;
    LoadIniFileIfExists(ini, AFileName);
    SaveToIniFile(ini);
    ini.SaveToPrivateFile(AFileName);
}

// Tells whether the account is complete enough to send mail. Addresses made of spaces count as
// missing, but login and password are not trimmed, since spaces may be part of them. Ports and
// security are not looked at.
bool TSQL_FrameWorkEmailAccountSettings::IsEmailAccountAvailable() const
{
    return !Trim(FromAddress).isEmpty() && !Trim(ServerAddress).isEmpty() && !AuthenticationLogin.isEmpty()
        && !AuthenticationPassword.isEmpty();
}

// Copies what sending needs; PortPOP is left out because the record is for outgoing mail.
TSendEmailAccountRecord TSQL_FrameWorkEmailAccountSettings::GetSendEmailAccountRecord() const
{
    TSendEmailAccountRecord record;
    record.FromAddress = FromAddress;
    record.ServerAddress = ServerAddress;
    record.PortSMTP = PortSMTP;
    record.ConnectionSecurity = ConnectionSecurity;
    record.AuthenticationMethod = AuthenticationMethod;
    record.AuthenticationLogin = AuthenticationLogin;
    record.AuthenticationPassword = AuthenticationPassword;
    return record;
}

// ---- TSQL_FrameWorkSettings: records ------------------------------------------------------------

void TSQL_FrameWorkSettings::Clear()
{
    UserLogin.clear();
    UserPassword.clear();
    // The one text field that does not become empty: a cleared profile starts with the
    // process-wide default server until a load replaces it.
    UpdateServer = GetDefaultUpdateServer();
    DomainAuthentication = false;
    DatabaseConnectionSettings.Clear();
    EmailAccountSettings.Clear();
}

// Compares what decides how the user gets into the database: the connection, the sign-in and the
// authentication mode. UpdateServer and the mail account are ignored, so profiles that differ only
// there count as the same.
bool TSQL_FrameWorkSettings::HasSameDatabaseConnection(const TSQL_FrameWorkSettings &AOther) const
{
    return DatabaseConnectionSettings.HasSameDatabaseConnection(AOther.DatabaseConnectionSettings)
        && UserLogin == AOther.UserLogin && UserPassword == AOther.UserPassword
        && DomainAuthentication == AOther.DomainAuthentication;
}

// ---- The registry store -------------------------------------------------------------------------

void TSQL_FrameWorkSettings::LoadFromRegistry(const QString &AConnectionName)
{
    // Done before any check, so even a profile that is not found leaves the object cleared. After
    // an error further down, it holds whatever had been read up to that point.
    Clear();
    const QString path = ConnectionKeyPath(AConnectionName);
    const QString name = Quoted(AConnectionName);
    const auto readError = [&](const Exception &AError) {
        return Exception(QStringLiteral("Error while reading settings for connection ") + name + QStringLiteral(": ")
            + Inner(AError) + QStringLiteral(". ") + ReadRights);
    };

    TRegistry reg;
    // Tested apart from opening, so that a profile that does not exist gets a "not found" message
    // and not the advice about registry rights.
    if (path.isEmpty() || !reg.KeyExists(path))
        throw Exception(QStringLiteral("Settings for connection ") + name + QStringLiteral(" are not found."));
    if (!reg.OpenKeyReadOnly(path))
        throw Exception(
            QStringLiteral("Error while reading settings for connection ") + name + QStringLiteral(". ") + ReadRights);
    try {
        UserLogin = reg.ReadString(QStringLiteral("UserLogin"));
        UserPassword = reg.ReadString(QStringLiteral("UserPassword"));
        UpdateServer = reg.ReadString(QStringLiteral("UpdateServer"));
        // Read without a fallback, unlike the mail account numbers. Any number other than 0 means
        // true.
        DomainAuthentication = reg.ReadInteger(QStringLiteral("DomainAuthentication")) != 0;
        DatabaseConnectionSettings.LoadFromRegistry(reg);

        // A profile without this key keeps the cleared mail account. Otherwise the default account
        // is used if its key still exists, and if not, the first one found.
        if (reg.KeyExists(EmailSettingsPath(AConnectionName))) {
            const QString defaultEmail = Trim(GetDefaultEmailFromRegistry(AConnectionName));
            if (!defaultEmail.isEmpty() && reg.KeyExists(EmailKeyPath(AConnectionName, defaultEmail))) {
                EmailAccountSettings.LoadAllFromRegistry(AConnectionName, defaultEmail);
            } else {
                const QString first = GetFirstEmailFromRegistry(AConnectionName);
                if (!first.isEmpty()) {
                    // Loading writes to the registry here: the account picked as a substitute
                    // becomes the stored default, so later loads find it directly.
                    // SetDefaultEmailInRegistry throws when it cannot open the key, and that makes
                    // the load fail too.
                    SetDefaultEmailInRegistry(AConnectionName, first);
                    EmailAccountSettings.LoadAllFromRegistry(AConnectionName, first);
                }
            }
        }
    } catch (const Exception &e) {
        throw readError(e);
    }
}

// Creates the profile key if needed and writes field by field. There is no rollback, so an error
// partway leaves the values already written in the registry.
void TSQL_FrameWorkSettings::SaveToRegistry(const QString &AConnectionName)
{
    const QString path = ConnectionKeyPath(AConnectionName);
    if (path.isEmpty())
        throw Exception(QStringLiteral("Empty connection name is not allowed."));
    const QString name = Quoted(AConnectionName);
    const auto writeError = [&](const Exception &AError) {
        return Exception(QStringLiteral("Error while writing settings for connection ") + name + QStringLiteral(": ")
            + Inner(AError) + QStringLiteral(". ") + WriteRights);
    };

    TRegistry reg;
    // OpenKey can fail by throwing or by returning false. The flag keeps the two apart, because
    // only an exception has a text of its own to add to the message.
    bool opened = false;
    try {
        opened = reg.OpenKey(path, true);
    } catch (const Exception &e) {
        throw writeError(e);
    }
    if (!opened)
        throw Exception(
            QStringLiteral("Error while writing settings for connection ") + name + QStringLiteral(". ") + WriteRights);
    try {
        reg.WriteString(QStringLiteral("UserLogin"), UserLogin);
        reg.WriteString(QStringLiteral("UserPassword"), UserPassword);
        reg.WriteString(QStringLiteral("UpdateServer"), UpdateServer);
        reg.WriteInteger(QStringLiteral("DomainAuthentication"), DomainAuthentication ? 1 : 0);
        DatabaseConnectionSettings.SaveToRegistry(reg);

        const QString email = Trim(EmailAccountSettings.FromAddress);
        if (email.isEmpty()) {
            // The marker is passed explicitly because SaveAllToRegistry rejects a blank address.
            // DefaultEmail is not set for such an account; the next load can still reach it
            // through the first-account fallback.
            EmailAccountSettings.SaveAllToRegistry(AConnectionName, BlankEmail);
        } else {
            // Only a profile without a default gets this address as its default; a choice made
            // earlier is kept.
            if (GetDefaultEmailFromRegistry(AConnectionName).isEmpty())
                SetDefaultEmailInRegistry(AConnectionName, email);
            EmailAccountSettings.SaveAllToRegistry(AConnectionName, email);
        }
    } catch (const Exception &e) {
        throw writeError(e);
    }
}

// Loads the default profile and returns its name. The checks run from the store down to the single
// profile, so each failure gives its own advice: create a connection, check rights, or choose
// another default.
QString TSQL_FrameWorkSettings::LoadDefaultSettingsFromRegistry()
{
    const QString noConnections = QStringLiteral(
        "There are no connections available. Please create a new connection or accept an invitation from your "
        "account administrator.");
    TRegistry reg;
    if (!reg.KeyExists(AppRegKey))
        throw Exception(noConnections);
    if (!reg.OpenKeyReadOnly(AppRegKey))
        throw Exception(QStringLiteral("Error while opening Brindlecove connection storage. ") + ReadRights);
    // A product key without subkeys holds no profiles, so it gets the same message as a missing
    // key.
    if (!reg.HasSubKeys())
        throw Exception(noConnections);
    const QString name = reg.ReadString(DefaultConnectionValue);
    if (name.isEmpty())
        throw Exception(QStringLiteral(
            "Default connection not found. Please select default connection at File \\ Edit connections dialog or "
            "create new connection if necessary."));
    const QString path = ConnectionKeyPath(name);
    if (path.isEmpty() || !reg.KeyExists(path))
        throw Exception(QStringLiteral("Settings for default connection are not found. Please select new default "
                                       "connection at File \\ Edit connections dialog."));
    LoadFromRegistry(name);
    return name;
}

// ---- The ini form -------------------------------------------------------------------------------

QString TSQL_FrameWorkSettings::TryLoadFromDefaultIniFile()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString suffix = program.suffix();
    QString fileName = program.filePath();
    if (!suffix.isEmpty())
        fileName.chop(suffix.size() + 1);
    fileName += QStringLiteral(".ini");
    if (!QFile::exists(fileName))
        return QString();
    try {
        LoadFromIniFile(fileName, false);
        if (DatabaseConnectionSettings.IsConnectionAvailable())
            return QStringLiteral("Default");
    } catch (const Exception &) {
        // An unreadable file counts as no default profile, as an incomplete one does.
    }
    // Reached both after an exception and when the connection is incomplete, so no half-loaded
    // profile is left behind.
    Clear();
    return QString();
}

// A missing file is not an error and leaves the cleared defaults, including the default update
// server. In a file that exists, a missing UpdateServer key gives an empty string instead.
// ADecrypt is handed to the database settings alone.
void TSQL_FrameWorkSettings::LoadFromIniFile(const QString &AFileName, bool ADecrypt)
{
    Clear();
    if (!QFile::exists(AFileName))
        return;
    TIniStringList ini;
    ini.LoadFromFile(AFileName);
    UserLogin = ini.ReadString(QStringLiteral("User"), QStringLiteral("Login"), QString());
    UserPassword = ini.ReadString(QStringLiteral("User"), QStringLiteral("Password"), QString());
    UpdateServer = ini.ReadString(QStringLiteral("Global"), QStringLiteral("UpdateServer"), QString());
    DomainAuthentication = ini.ReadBool(QStringLiteral("Global"), QStringLiteral("DomainAuthentication"), false);
    DatabaseConnectionSettings.LoadFromIniFile(ini, ADecrypt, sdtSqlServer);
    EmailAccountSettings.LoadFromIniFile(ini);
}

void TSQL_FrameWorkSettings::SaveToIniFile(const QString &AFileName, bool AEncrypt) const
{
    TIniStringList ini;
    // Keeps keys that belong to others in an existing file; everything written below replaces the
    // old value of the same key.
    LoadIniFileIfExists(ini, AFileName);
    ini.WriteString(QStringLiteral("User"), QStringLiteral("Login"), UserLogin);
    ini.WriteString(QStringLiteral("User"), QStringLiteral("Password"), UserPassword);
    ini.WriteString(QStringLiteral("Global"), QStringLiteral("UpdateServer"), UpdateServer);
    ini.WriteBool(QStringLiteral("Global"), QStringLiteral("DomainAuthentication"), DomainAuthentication);
    DatabaseConnectionSettings.SaveToIniFile(ini, AEncrypt);
    EmailAccountSettings.SaveToIniFile(ini);
    ini.SaveToPrivateFile(AFileName);
}

// ---- Invitations --------------------------------------------------------------------------------

QString TSQL_FrameWorkSettings::SaveToInvitationString(
    const QString &AConnectionName, bool ABreakString, bool AUseTags) const
{
    const TSQL_DatabaseConnectionSettings &db = DatabaseConnectionSettings;
    const QStringList fields {EncryptSettingsString(AConnectionName), UserLogin, UserPassword,
        DomainAuthentication ? QStringLiteral("-1") : QStringLiteral("0"), db.DBLogin, db.DBPassword, db.DBDataSource,
        db.DBCatalogue, QString::number(TSqlDriverTypeHelper::ToCode(db.DBDriver))};
    QString body = EncodeInvitationText(fields.join(QLatin1Char('|')));
    // Lines are broken before the tags are added, so the tags stay whole and can be found again on
    // loading.
    if (ABreakString)
        body = BreakIntoEvenLines(body);
    if (AUseTags)
        body = InvitationBegin + QStringLiteral("\r\n") + body + QStringLiteral("\r\n") + InvitationEnd;
    return body;
}

// Accepts an invitation with or without tags and returns false for anything it cannot read. In
// that case the settings are back at their cleared defaults and AConnectionName is empty. On
// success UpdateServer and the mail account also stay at those defaults.
bool TSQL_FrameWorkSettings::LoadFromInvitationString(const QString &AInvitationString, QString &AConnectionName)
{
    Clear();
    AConnectionName.clear();
    try {
        QString body = AInvitationString;
        body.remove(InvitationBegin, Qt::CaseInsensitive);
        body.remove(InvitationEnd, Qt::CaseInsensitive);
        QString rest;
        if (!DecodeInvitationText(body, rest))
            return false;

        QStringList fields;
        // Cuts off the eight fields that end in a separator; what is left is the ninth, the driver
        // code. A text with only seven "|" characters fails on the last round and is refused.
        for (int i = 0; i < 8; ++i) {
            const qsizetype separator = rest.indexOf(QLatin1Char('|'));
            if (separator < 0)
                return false;
            fields.append(rest.left(separator));
            rest = rest.mid(separator + 1);
        }
        fields.append(rest);

        // The steps that can fail on bad content come before the first assignment. The writer
        // stores "-1" for true, but any number other than 0 is accepted.
        const bool domainAuthentication = StrToInt(fields[3]) != 0;
        const TSqlDriverType driver = TSqlDriverTypeHelper::FromCode(StrToInt(fields[8]));
        const QString connectionName = DecryptSettingsString(fields[0]);

        UserLogin = fields[1];
        UserPassword = fields[2];
        DomainAuthentication = domainAuthentication;
        DatabaseConnectionSettings.DBLogin = fields[4];
        DatabaseConnectionSettings.DBPassword = fields[5];
        DatabaseConnectionSettings.DBDataSource = fields[6];
        DatabaseConnectionSettings.DBCatalogue = fields[7];
        DatabaseConnectionSettings.DBDriver = driver;
        AConnectionName = connectionName;
        return true;
    } catch (const Exception &) {
        Clear();
        AConnectionName.clear();
        return false;
    }
}

// The invitation goes through UrlEncode because it may contain spaces, angle brackets and line
// breaks when it was made with tags.
QString TSQL_FrameWorkSettings::CreateInvitationLink(const QString &AInvitationString)
{
    return QStringLiteral("bcx:Invite=") + UrlEncode(AInvitationString);
}

// ---- Profiles in the registry -------------------------------------------------------------------

QString TSQL_FrameWorkSettings::ValidateConnectionName(const QString &ANewName, const QString &APreviousName)
{
    const QString name = Trim(ANewName);
    if (name.isEmpty())
        return QStringLiteral("Empty connection name is not allowed.");
    // The limit applies to the full key text, not the name alone. The fixed parts take 42
    // characters, so a name of 212 gives 254 and passes, while 213 gives 255 and is refused.
    const QString keyText
        = QStringLiteral("[HKEY_LOCAL_MACHINE\\") + AppRegKey + QLatin1Char('\\') + name + QLatin1Char(']');
    if (keyText.size() >= 255)
        return QStringLiteral("Connection name is too long.");
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Neither "%" nor "\" is allowed, so a name that passes is stored as its key name without
        // any escaping.
        const bool allowed = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')
            || QStringView(u" &(),-._").contains(c);
        if (!allowed)
            return QStringLiteral(
                "Connection name must consist of letters, numbers, spaces or the following symbols: .,()_-&");
    }
    // Must come before the search for duplicates, or a profile that keeps its name would be
    // reported as clashing with itself.
    if (!APreviousName.isEmpty() && APreviousName == name)
        return QString();
    if (ConnectionExistsInRegistry(name))
        return QStringLiteral("Another connection with the same name already exists.");
    return QString();
}

QString TSQL_FrameWorkSettings::GetAppRegKey()
{
    return AppRegKey;
}

// Only the blank test trims. A name with outer spaces addresses a different key than the trimmed
// one, so callers must be consistent about trimming.
QString TSQL_FrameWorkSettings::ConnectionKeyPath(const QString &AConnectionName)
{
    // An empty name would address the product key itself (trailing backslashes are ignored).
    if (Trim(AConnectionName).isEmpty())
        return QString();
    return AppRegKey + QLatin1Char('\\') + EscapeKeyName(AConnectionName);
}

// Goes one level below EmailKeyPath, to the key that holds the account values. A blank address
// leads to the marker's key, while a blank profile name gives an empty path.
QString TSQL_FrameWorkSettings::EmailAccountKeyPath(const QString &AConnectionName, const QString &AEmail)
{
    const QString account = EmailKeyPath(AConnectionName, AEmail);
    return account.isEmpty() ? QString() : account + QLatin1Char('\\') + EmailAccountKey;
}

// Trims the name before building the path, matching the form that ValidateConnectionName checks.
bool TSQL_FrameWorkSettings::ConnectionExistsInRegistry(const QString &AConnectionName)
{
    const QString path = ConnectionKeyPath(Trim(AConnectionName));
    return !path.isEmpty() && TRegistry().KeyExists(path);
}

// Counts any subkey of the product key as a profile, without looking at what it holds. A store
// that is missing or cannot be opened gives false.
bool TSQL_FrameWorkSettings::AnyConnectionExistsInRegistry()
{
    TRegistry reg;
    return reg.KeyExists(AppRegKey) && reg.OpenKeyReadOnly(AppRegKey) && reg.HasSubKeys();
}

// Goes through the profiles and returns the name of the first whose DBGUID value equals the
// argument, or an empty string if none does. The comparison is exact, including letter case.
QString TSQL_FrameWorkSettings::GetConnectionByDBGUID(const QString &ADBGUID)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(AppRegKey))
        return QString();
    const QStringList keys = reg.GetKeyNames();
    for (const QString &key : keys) {
        // The names come from the registry already escaped, so they are appended as they are;
        // ConnectionKeyPath would escape them again and turn "A%25B" into "A%2525B". The list was
        // fetched before the loop, so reg can be reopened on each profile.
        if (reg.OpenKeyReadOnly(AppRegKey + QLatin1Char('\\') + key)
            && reg.ReadString(QStringLiteral("DBGUID")) == ADBGUID)
            return UnescapeKeyName(key);
    }
    return QString();
}

// With ADeleteOld this is a rename, without it a copy. A blank name on either side does nothing
// and raises no error. The DefaultConnection value is not adjusted, so renaming the default
// profile calls for SetDefaultConnectionInRegistry as well.
void TSQL_FrameWorkSettings::CopyConnectionInRegistry(const QString &AOldName, const QString &ANewName, bool ADeleteOld)
{
    const QString oldPath = ConnectionKeyPath(AOldName);
    const QString newPath = ConnectionKeyPath(ANewName);
    if (oldPath.isEmpty() || newPath.isEmpty())
        return;
    try {
        TRegistry().CopyKey(oldPath, newPath, ADeleteOld);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Error while trying to rename connection ") + Quoted(AOldName) + QLatin1Char(':')
            + e.Message());
    }
}

// Deleting a profile that does not exist, or a blank name, is silently accepted. The blank test
// matters because the path must never fall back to the product key, which holds every profile.
void TSQL_FrameWorkSettings::DeleteConnectionInRegistry(const QString &AConnectionName)
{
    const QString path = ConnectionKeyPath(AConnectionName);
    if (path.isEmpty())
        return;
    try {
        TRegistry reg;
        if (reg.KeyExists(path))
            reg.DeleteKey(path);
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Removing connection ") + Quoted(AConnectionName) + QStringLiteral(" failed."));
    }
}

// Returns an empty string when the store cannot be opened, where LoadDefaultSettingsFromRegistry
// would throw. The named profile is not checked for existence.
QString TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry()
{
    TRegistry reg;
    return reg.OpenKeyReadOnly(AppRegKey) ? reg.ReadString(DefaultConnectionValue) : QString();
}

// Stores the plain name, not the escaped key name, because readers pass it through
// ConnectionKeyPath. It neither creates the store nor checks that the profile exists.
void TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(const QString &AConnectionName)
{
    TRegistry reg;
    if (!reg.KeyExists(AppRegKey))
        throw Exception(QStringLiteral(
            "Brindlecove connection storage is not available. Please try to create a new connection and then set it "
            "as default at File \\ Edit Connections dialog."));
    if (!reg.OpenKey(AppRegKey, false))
        throw Exception(QStringLiteral("Failed to open Brindlecove connection storage. ") + ReadRights);
    try {
        reg.WriteString(DefaultConnectionValue, AConnectionName);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Error while writing information about default connection: ") + Inner(e)
            + QStringLiteral(". ") + WriteRights);
    }
}

// Gives 0 when the name is blank, the profile cannot be opened or no number is stored, so callers
// cannot tell these cases from a stored 0.
qint32 TSQL_FrameWorkSettings::GetAppearanceDPIFromRegistry(const QString &AConnectionName)
{
    const QString path = ConnectionKeyPath(AConnectionName);
    TRegistry reg;
    if (path.isEmpty() || !reg.OpenKeyReadOnly(path))
        return 0;
    return ReadIntegerOr(reg, QStringLiteral("AppearanceDPI"), 0);
}

void TSQL_FrameWorkSettings::SetAppearanceDPIInRegistry(const QString &AConnectionName, qint32 AValue)
{
    const QString path = ConnectionKeyPath(AConnectionName);
    TRegistry reg;
    // Opened without permission to create: a value for an unknown profile is dropped, because a
    // new key would show up as a profile in AnyConnectionExistsInRegistry.
    if (!path.isEmpty() && reg.OpenKey(path, false))
        reg.WriteInteger(QStringLiteral("AppearanceDPI"), AValue);
}

bool TSQL_FrameWorkSettings::GetAppearanceScaleIconsFromRegistry(const QString &AConnectionName)
{
    const QString path = ConnectionKeyPath(AConnectionName);
    TRegistry reg;
    if (path.isEmpty() || !reg.OpenKeyReadOnly(path))
        return false;
    // A missing value counts as 0 and so as false; any other number is true.
    return ReadIntegerOr(reg, QStringLiteral("AppearanceScaleIcons"), 0) != 0;
}

void TSQL_FrameWorkSettings::SetAppearanceScaleIconsInRegistry(const QString &AConnectionName, bool AValue)
{
    const QString path = ConnectionKeyPath(AConnectionName);
    TRegistry reg;
    if (!path.isEmpty() && reg.OpenKey(path, false))
        reg.WriteInteger(QStringLiteral("AppearanceScaleIcons"), AValue ? 1 : 0);
}

// The result may be the @BlankEmail marker and may name an account that no longer exists, so
// LoadFromRegistry checks for its key before using it.
QString TSQL_FrameWorkSettings::GetDefaultEmailFromRegistry(const QString &AConnectionName)
{
    const QString path = EmailSettingsPath(AConnectionName);
    TRegistry reg;
    if (path.isEmpty() || !reg.OpenKeyReadOnly(path))
        return QString();
    return reg.ReadString(DefaultEmailValue);
}

// Creates the EmailSettings key if needed and stores the marker for a blank address. A blank
// profile name, an exception and a refused open all end in the same message; an error from the
// write itself is passed on unchanged.
void TSQL_FrameWorkSettings::SetDefaultEmailInRegistry(const QString &AConnectionName, const QString &AEmail)
{
    const QString path = EmailSettingsPath(AConnectionName);
    const QString failed
        = QStringLiteral("Failed to set default email. Please check if you have rights to write information to "
                         "system registry.");
    TRegistry reg;
    bool opened = false;
    try {
        opened = !path.isEmpty() && reg.OpenKey(path, true);
    } catch (const Exception &) {
        opened = false;
    }
    if (!opened)
        throw Exception(failed);
    reg.WriteString(DefaultEmailValue, EmailOrBlank(AEmail));
}

// Takes whichever account key the registry lists first, which may be the marker's. The name is
// decoded because callers feed it back into EmailKeyPath, which escapes it again.
QString TSQL_FrameWorkSettings::GetFirstEmailFromRegistry(const QString &AConnectionName)
{
    const QString path = EmailSettingsPath(AConnectionName);
    TRegistry reg;
    if (path.isEmpty() || !reg.OpenKeyReadOnly(path))
        return QString();
    const QStringList keys = reg.GetKeyNames();
    return keys.isEmpty() ? QString() : UnescapeKeyName(keys.first());
}

// Copies an account to another address, deleting the old key if ADeleteOld is set. DefaultEmail is
// not changed: if it names an account that is now gone, the next LoadFromRegistry falls back to
// the first account and stores that as the default.
void TSQL_FrameWorkSettings::RenameEmailSettingsInRegistry(
    const QString &AConnectionName, const QString &AOldEmail, const QString &ANewEmail, bool ADeleteOld)
{
    // Resolved here and not left to EmailKeyPath, so that the error message can also name the
    // marker instead of an empty address.
    const QString oldEmail = EmailOrBlank(AOldEmail);
    const QString oldPath = EmailKeyPath(AConnectionName, oldEmail);
    const QString newPath = EmailKeyPath(AConnectionName, ANewEmail);
    try {
        // Testing one path is enough: both are empty only when the profile name is blank, since a
        // blank address is replaced by the marker. The exception is caught below and gets the
        // rename message in front.
        if (oldPath.isEmpty())
            throw Exception(QStringLiteral("Empty connection name is not allowed."));
        TRegistry().CopyKey(oldPath, newPath, ADeleteOld);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Error while trying to rename email ") + Quoted(oldEmail) + QStringLiteral(": ")
            + e.Message());
    }
}

} // namespace bcv
