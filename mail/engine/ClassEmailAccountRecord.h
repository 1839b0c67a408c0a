// The settings of one mail account (receive or send), kept as ini text in the section "Email", and
// the small enumerations of an account.
#pragma once

#include "foundation/files/IniStringList.h"
#include "mail/engine/ClassEmailAuthMethod.h"
#include "mail/engine/ClassEmailConnSecurity.h"
#include "mail/engine/ClassSendEmailAccountRecord.h"

#include <memory>

namespace bcv {

enum class TEmailAccountUsage : quint8 { auDisabled = 0, auSend = 1, auReceive = 2, auBoth = 3 };
enum class TEmailSendServerPortType : quint8 { sptNone = 0, sptSMTP = 1 };
enum class TEmailReceiveServerPortType : quint8 { rptNone = 0, rptPOP3 = 1, rptIMAP4 = 2 };

qint32 EmailAccountUsageToInt(TEmailAccountUsage AValue);
/// 0..3 as they are, anything else auDisabled.
TEmailAccountUsage IntToEmailAccountUsage(qint32 AValue);
/// "Disabled", "Send emails", "Receive emails", "Send and receive emails".
QString EmailAccountUsageToText(TEmailAccountUsage AValue);
qint32 EmailSendServerPortTypeToInt(TEmailSendServerPortType AValue);
/// 0..1 as they are, anything else sptSMTP.
TEmailSendServerPortType IntToEmailSendServerPortType(qint32 AValue);
/// Empty for sptNone, "SMTP".
QString EmailSendServerPortTypeToText(TEmailSendServerPortType AValue);
qint32 EmailReceiveServerPortTypeToInt(TEmailReceiveServerPortType AValue);
/// 0..2 as they are, anything else rptIMAP4.
TEmailReceiveServerPortType IntToEmailReceiveServerPortType(qint32 AValue);
/// Empty for rptNone, "POP3", "IMAP4".
QString EmailReceiveServerPortTypeToText(TEmailReceiveServerPortType AValue);

/// Every setter stores its value and writes its key into the settings text at once. The login and the
/// password are held in the settings cipher's stored form; only the *Decrypted getters decipher them.
/// One thread at a time.
class TEmailAccountRecord
{
public:
    /// An empty settings text; the fields hold the defaults.
    TEmailAccountRecord() = default;
    TEmailAccountRecord(const TEmailAccountRecord &) = delete;
    TEmailAccountRecord &operator=(const TEmailAccountRecord &) = delete;
    /// A new object made with CopyFrom; the caller owns it.
    std::unique_ptr<TEmailAccountRecord> GetCopy() const;

    /// Empties the text and sets the defaults (nothing is written into the text).
    void SetAllValuesToDefault();
    void CopyFrom(const TEmailAccountRecord &AEmailAccountRecord);
    /// Writes all twelve keys from the fields.
    void CopyPropertiesToRecordBody();
    /// Reads all twelve keys with their defaults and range conversions; a damaged or partial text
    /// always gives valid settings.
    void CopyRecordBodyToProperties();
    QString GetText() const { return FRecordBody.GetText(); }
    /// Replaces the text without reading it (follow with CopyRecordBodyToProperties).
    void SetText(const QString &AText) { FRecordBody.SetText(AText); }
    /// The twelve settings equal, texts compared exactly.
    bool IsSame(const TEmailAccountRecord &AEmailAccountRecord) const;

    void SetAccountUsage(qint32 AValue);
    void SetEmailAddress(const QString &AValue);
    void SetSendServerPortType(qint32 AValue);
    void SetSendServerPort(qint32 AValue);
    void SetSendServerAddress(const QString &AValue);
    void SetReceiveServerPortType(qint32 AValue);
    void SetReceiveServerPort(qint32 AValue);
    void SetReceiveServerAddress(const QString &AValue);
    void SetAuthMethod(qint32 AValue);
    void SetConnSecurity(qint32 AValue);
    /// The login and password in their enciphered stored form.
    void SetAuthLogin(const QString &AValue);
    void SetAuthPassword(const QString &AValue);

    TEmailAccountUsage AccountUsage() const { return FAccountUsage; }
    QString EmailAddress() const { return FEmailAddress; }
    QString SendServerAddress() const { return FSendServerAddress; }
    qint32 SendServerPort() const { return FSendServerPort; }
    TEmailSendServerPortType SendServerPortType() const { return FSendServerPortType; }
    QString ReceiveServerAddress() const { return FReceiveServerAddress; }
    qint32 ReceiveServerPort() const { return FReceiveServerPort; }
    TEmailReceiveServerPortType ReceiveServerPortType() const { return FReceiveServerPortType; }
    TEmailConnSecurity ConnSecurity() const { return FConnSecurity; }
    TEmailAuthMethod AuthMethod() const { return FAuthMethod; }
    QString AuthLogin() const { return FAuthLogin; }
    QString AuthPassword() const { return FAuthPassword; }

    /// The port in decimal; empty below 0 or above 65535.
    QString GetSendServerPortAsString() const;
    QString GetReceiveServerPortAsString() const;
    QString GetReceiveServerPortTypeAsString() const;
    /// The stored text trimmed and, when not empty, deciphered. Only the code opening a connection calls these.
    QString GetAuthLoginDecrypted() const;
    QString GetAuthPasswordDecrypted() const;
    bool CanUseForSending() const;
    bool CanUseForReceiving() const;
    /// The send settings a message carries; login and password stay enciphered.
    void GetSendEmailAccountRecord(TSendEmailAccountRecord &ARecord) const;

private:
    void WriteInteger(const QString &AKey, qint32 AValue);
    void WriteString(const QString &AKey, const QString &AValue);

    TEmailAccountUsage FAccountUsage = TEmailAccountUsage::auDisabled;
    QString FEmailAddress;
    QString FSendServerAddress;
    qint32 FSendServerPort = 465;
    TEmailSendServerPortType FSendServerPortType = TEmailSendServerPortType::sptSMTP;
    QString FReceiveServerAddress;
    qint32 FReceiveServerPort = 993;
    TEmailReceiveServerPortType FReceiveServerPortType = TEmailReceiveServerPortType::rptIMAP4;
    TEmailConnSecurity FConnSecurity = TEmailConnSecurity::csSSL_ITLS;
    TEmailAuthMethod FAuthMethod = TEmailAuthMethod::amNormalPassword;
    QString FAuthLogin;
    QString FAuthPassword;
    TIniStringList FRecordBody;
};

} // namespace bcv
