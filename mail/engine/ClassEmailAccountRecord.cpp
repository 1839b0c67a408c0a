/*
 * Keeps the settings of a mail account in two forms side by side: typed fields that the program
 * reads, and an ini text that is stored. A setter changes both at once, while SetText changes only
 * the text and needs CopyRecordBodyToProperties after it; CopyPropertiesToRecordBody goes the
 * other way. Integers from outside pass through the IntTo... conversions, so that an enumeration
 * field holds a declared value. Login and password travel through fields, text and copies in their
 * stored form and are deciphered only on request. Nothing here locks, so an object shared between
 * threads needs a lock held by its user.
 */
#include "mail/engine/ClassEmailAccountRecord.h"

#include "foundation/crypto/SettingsCipher.h"

namespace bcv {

namespace {

// Readers and writers share this section name; if they differed, saved settings would come back as
// defaults.
const QString Section = QStringLiteral("Email");

// Ports are kept unchecked in the fields, so the range is tested only here, for display: 993 gives
// "993", 0 gives "0", and 70000 or -1 gives an empty text.
QString PortText(qint32 port)
{
    return port < 0 || port > 65535 ? QString() : QString::number(port);
}

// Trimming comes first so that a text of blanks only counts as empty and does not reach the
// cipher.
QString Decrypted(const QString &stored)
{
    const QString text = stored.trimmed();
    return text.isEmpty() ? QString() : DecryptSettingsString(text);
}

} // namespace

qint32 EmailAccountUsageToInt(TEmailAccountUsage AValue)
{
    return qint32(AValue);
}

// A number outside the range turns the account off rather than guessing a direction: 3 gives
// auBoth, while 4 and -1 give auDisabled. A new enumeration value also needs a higher bound here
// and a further text in EmailAccountUsageToText.
TEmailAccountUsage IntToEmailAccountUsage(qint32 AValue)
{
    return AValue >= 0 && AValue <= 3 ? TEmailAccountUsage(AValue) : TEmailAccountUsage::auDisabled;
}

QString EmailAccountUsageToText(TEmailAccountUsage AValue)
{
    static const char *const texts[] = {"Disabled", "Send emails", "Receive emails", "Send and receive emails"};
    // The round trip through IntToEmailAccountUsage keeps the index within the four texts, even
    // for a value cast from a bad number. The order of the texts must follow the numbers of the
    // enumeration.
    return QString::fromLatin1(texts[EmailAccountUsageToInt(IntToEmailAccountUsage(qint32(AValue)))]);
}

qint32 EmailSendServerPortTypeToInt(TEmailSendServerPortType AValue)
{
    return qint32(AValue);
}

TEmailSendServerPortType IntToEmailSendServerPortType(qint32 AValue)
{
    // Zero is a valid stored value and stays sptNone; only numbers such as 2 or -1 fall back to
    // SMTP.
    return AValue >= 0 && AValue <= 1 ? TEmailSendServerPortType(AValue) : TEmailSendServerPortType::sptSMTP;
}

QString EmailSendServerPortTypeToText(TEmailSendServerPortType AValue)
{
    return AValue == TEmailSendServerPortType::sptSMTP ? QStringLiteral("SMTP") : QString();
}

qint32 EmailReceiveServerPortTypeToInt(TEmailReceiveServerPortType AValue)
{
    return qint32(AValue);
}

TEmailReceiveServerPortType IntToEmailReceiveServerPortType(qint32 AValue)
{
    // An unknown number such as 7 becomes IMAP4, but a stored 0 stays rptNone, which is neither of
    // the two protocols.
    return AValue >= 0 && AValue <= 2 ? TEmailReceiveServerPortType(AValue) : TEmailReceiveServerPortType::rptIMAP4;
}

QString EmailReceiveServerPortTypeToText(TEmailReceiveServerPortType AValue)
{
    switch (AValue) {
    case TEmailReceiveServerPortType::rptPOP3:
        return QStringLiteral("POP3");
    case TEmailReceiveServerPortType::rptIMAP4:
        return QStringLiteral("IMAP4");
    default:
        return {};
    }
}

// The usage, ports and port types set here repeat the member initializers and the fallbacks in
// CopyRecordBodyToProperties; change them together. Afterwards the text is empty although the
// fields are filled, so call CopyPropertiesToRecordBody before storing the text.
void TEmailAccountRecord::SetAllValuesToDefault()
{
    FRecordBody.Clear();
    FAccountUsage = TEmailAccountUsage::auDisabled;
    FEmailAddress.clear();
    FSendServerAddress.clear();
    FSendServerPort = 465;
    FSendServerPortType = TEmailSendServerPortType::sptSMTP;
    FReceiveServerAddress.clear();
    FReceiveServerPort = 993;
    FReceiveServerPortType = TEmailReceiveServerPortType::rptIMAP4;
    FConnSecurity = TEmailConnSecurity::csSSL_ITLS;
    FAuthMethod = TEmailAuthMethod::amNormalPassword;
    FAuthLogin.clear();
    FAuthPassword.clear();
}

void TEmailAccountRecord::CopyFrom(const TEmailAccountRecord &A)
{
    FAccountUsage = A.FAccountUsage;
    FEmailAddress = A.FEmailAddress;
    FSendServerAddress = A.FSendServerAddress;
    FSendServerPort = A.FSendServerPort;
    FSendServerPortType = A.FSendServerPortType;
    FReceiveServerAddress = A.FReceiveServerAddress;
    FReceiveServerPort = A.FReceiveServerPort;
    FReceiveServerPortType = A.FReceiveServerPortType;
    FConnSecurity = A.FConnSecurity;
    FAuthMethod = A.FAuthMethod;
    FAuthLogin = A.FAuthLogin;
    FAuthPassword = A.FAuthPassword;
    // The text is copied as it stands, not rebuilt from the fields, so a text that was set but not
    // yet read stays that way in the copy.
    FRecordBody.SetText(A.FRecordBody.GetText());
}

std::unique_ptr<TEmailAccountRecord> TEmailAccountRecord::GetCopy() const
{
    auto copy = std::make_unique<TEmailAccountRecord>();
    copy->CopyFrom(*this);
    return copy;
}

void TEmailAccountRecord::WriteInteger(const QString &AKey, qint32 AValue)
{
    FRecordBody.WriteString(Section, AKey, QString::number(AValue));
}

void TEmailAccountRecord::WriteString(const QString &AKey, const QString &AValue)
{
    FRecordBody.WriteString(Section, AKey, AValue);
}

// The text is not emptied first; the twelve keys are written into whatever is there. The key names
// must match those in the single setters and in CopyRecordBodyToProperties.
void TEmailAccountRecord::CopyPropertiesToRecordBody()
{
    WriteInteger(QStringLiteral("AccountUsage"), EmailAccountUsageToInt(FAccountUsage));
    WriteString(QStringLiteral("EmailAddress"), FEmailAddress);
    WriteString(QStringLiteral("SendServerAddress"), FSendServerAddress);
    WriteInteger(QStringLiteral("SendServerPort"), FSendServerPort);
    WriteInteger(QStringLiteral("SendServerPortType"), EmailSendServerPortTypeToInt(FSendServerPortType));
    WriteString(QStringLiteral("ReceiveServerAddress"), FReceiveServerAddress);
    WriteInteger(QStringLiteral("ReceiveServerPort"), FReceiveServerPort);
    WriteInteger(QStringLiteral("ReceiveServerPortType"), EmailReceiveServerPortTypeToInt(FReceiveServerPortType));
    WriteInteger(QStringLiteral("ConnSecurity"), EmailConnSecurityToInt(FConnSecurity));
    WriteInteger(QStringLiteral("AuthMethod"), EmailAuthMethodToInt(FAuthMethod));
    WriteString(QStringLiteral("AuthLogin"), FAuthLogin);
    WriteString(QStringLiteral("AuthPassword"), FAuthPassword);
}

// A missing key resets its field to the default instead of leaving the old value. A text holding
// only SendServerPort=587 gives send port 587, receive port 993 and a disabled account. The text
// itself is not changed, so it does not gain the missing keys.
void TEmailAccountRecord::CopyRecordBodyToProperties()
{
    const TIniStringList &ini = FRecordBody;
    FAccountUsage = IntToEmailAccountUsage(ini.ReadInteger(Section, QStringLiteral("AccountUsage"), 0));
    FEmailAddress = ini.ReadString(Section, QStringLiteral("EmailAddress"), QString());
    FSendServerAddress = ini.ReadString(Section, QStringLiteral("SendServerAddress"), QString());
    FSendServerPort = ini.ReadInteger(Section, QStringLiteral("SendServerPort"), 465);
    // The fallback 1 is sptSMTP and applies when the key is missing; the conversion around it
    // handles a stored number that is out of range.
    FSendServerPortType
        = IntToEmailSendServerPortType(ini.ReadInteger(Section, QStringLiteral("SendServerPortType"), 1));
    FReceiveServerAddress = ini.ReadString(Section, QStringLiteral("ReceiveServerAddress"), QString());
    FReceiveServerPort = ini.ReadInteger(Section, QStringLiteral("ReceiveServerPort"), 993);
    FReceiveServerPortType
        = IntToEmailReceiveServerPortType(ini.ReadInteger(Section, QStringLiteral("ReceiveServerPortType"), 2));
    FConnSecurity = IntToEmailConnSecurity(ini.ReadInteger(Section, QStringLiteral("ConnSecurity"), 2));
    FAuthMethod = IntToEmailAuthMethod(ini.ReadInteger(Section, QStringLiteral("AuthMethod"), 0));
    FAuthLogin = ini.ReadString(Section, QStringLiteral("AuthLogin"), QString());
    FAuthPassword = ini.ReadString(Section, QStringLiteral("AuthPassword"), QString());
}

// The ini texts are left out, so two objects with different texts but equal fields are the same.
// Login and password are compared in their stored form, without deciphering.
bool TEmailAccountRecord::IsSame(const TEmailAccountRecord &A) const
{
    return FAccountUsage == A.FAccountUsage && FEmailAddress == A.FEmailAddress
        && FSendServerAddress == A.FSendServerAddress && FSendServerPort == A.FSendServerPort
        && FSendServerPortType == A.FSendServerPortType && FReceiveServerAddress == A.FReceiveServerAddress
        && FReceiveServerPort == A.FReceiveServerPort && FReceiveServerPortType == A.FReceiveServerPortType
        && FConnSecurity == A.FConnSecurity && FAuthMethod == A.FAuthMethod && FAuthLogin == A.FAuthLogin
        && FAuthPassword == A.FAuthPassword;
}

// The number written is the converted one, so field and text agree: 9 is stored as 0 in both.
void TEmailAccountRecord::SetAccountUsage(qint32 AValue)
{
    FAccountUsage = IntToEmailAccountUsage(AValue);
    WriteInteger(QStringLiteral("AccountUsage"), EmailAccountUsageToInt(FAccountUsage));
}

void TEmailAccountRecord::SetEmailAddress(const QString &AValue)
{
    FEmailAddress = AValue;
    WriteString(QStringLiteral("EmailAddress"), AValue);
}

void TEmailAccountRecord::SetSendServerPortType(qint32 AValue)
{
    FSendServerPortType = IntToEmailSendServerPortType(AValue);
    WriteInteger(QStringLiteral("SendServerPortType"), EmailSendServerPortTypeToInt(FSendServerPortType));
}

// Unlike the enumeration setters, this takes the number as it is; PortText leaves an impossible
// one blank when it is shown.
void TEmailAccountRecord::SetSendServerPort(qint32 AValue)
{
    FSendServerPort = AValue;
    WriteInteger(QStringLiteral("SendServerPort"), AValue);
}

void TEmailAccountRecord::SetSendServerAddress(const QString &AValue)
{
    FSendServerAddress = AValue;
    WriteString(QStringLiteral("SendServerAddress"), AValue);
}

void TEmailAccountRecord::SetReceiveServerPortType(qint32 AValue)
{
    FReceiveServerPortType = IntToEmailReceiveServerPortType(AValue);
    WriteInteger(QStringLiteral("ReceiveServerPortType"), EmailReceiveServerPortTypeToInt(FReceiveServerPortType));
}

void TEmailAccountRecord::SetReceiveServerPort(qint32 AValue)
{
    FReceiveServerPort = AValue;
    WriteInteger(QStringLiteral("ReceiveServerPort"), AValue);
}

void TEmailAccountRecord::SetReceiveServerAddress(const QString &AValue)
{
    FReceiveServerAddress = AValue;
    WriteString(QStringLiteral("ReceiveServerAddress"), AValue);
}

void TEmailAccountRecord::SetAuthMethod(qint32 AValue)
{
    FAuthMethod = IntToEmailAuthMethod(AValue);
    WriteInteger(QStringLiteral("AuthMethod"), EmailAuthMethodToInt(FAuthMethod));
}

void TEmailAccountRecord::SetConnSecurity(qint32 AValue)
{
    FConnSecurity = IntToEmailConnSecurity(AValue);
    WriteInteger(QStringLiteral("ConnSecurity"), EmailConnSecurityToInt(FConnSecurity));
}

// The caller enciphers the value beforehand; here it goes into field and text unchanged, and
// GetAuthLoginDecrypted expects to be able to decipher it.
void TEmailAccountRecord::SetAuthLogin(const QString &AValue)
{
    FAuthLogin = AValue;
    WriteString(QStringLiteral("AuthLogin"), AValue);
}

void TEmailAccountRecord::SetAuthPassword(const QString &AValue)
{
    FAuthPassword = AValue;
    WriteString(QStringLiteral("AuthPassword"), AValue);
}

QString TEmailAccountRecord::GetSendServerPortAsString() const
{
    return PortText(FSendServerPort);
}

QString TEmailAccountRecord::GetReceiveServerPortAsString() const
{
    return PortText(FReceiveServerPort);
}

QString TEmailAccountRecord::GetReceiveServerPortTypeAsString() const
{
    return EmailReceiveServerPortTypeToText(FReceiveServerPortType);
}

QString TEmailAccountRecord::GetAuthLoginDecrypted() const
{
    return Decrypted(FAuthLogin);
}

QString TEmailAccountRecord::GetAuthPasswordDecrypted() const
{
    return Decrypted(FAuthPassword);
}

bool TEmailAccountRecord::CanUseForSending() const
{
    return FAccountUsage == TEmailAccountUsage::auSend || FAccountUsage == TEmailAccountUsage::auBoth;
}

bool TEmailAccountRecord::CanUseForReceiving() const
{
    return FAccountUsage == TEmailAccountUsage::auReceive || FAccountUsage == TEmailAccountUsage::auBoth;
}

// Fills seven fields and leaves anything else in ARecord alone. The send port type is not handed
// over, and the port goes across without a range check.
void TEmailAccountRecord::GetSendEmailAccountRecord(TSendEmailAccountRecord &ARecord) const
{
    ARecord.FromAddress = FEmailAddress;
    ARecord.ServerAddress = FSendServerAddress;
    ARecord.PortSMTP = FSendServerPort;
    ARecord.ConnectionSecurity = FConnSecurity;
    ARecord.AuthenticationMethod = FAuthMethod;
    ARecord.AuthenticationLogin = FAuthLogin;
    ARecord.AuthenticationPassword = FAuthPassword;
}

} // namespace bcv
