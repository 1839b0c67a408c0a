// What connection profiles and sessions need of the e-mail engine: the enumerations and the send-account
// record that a profile's mail account is stored with, the form-URL encoder of invitation links, and the
// base of a session's send-e-mail system, which the e-mail engine derives its own from.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace bcv {

class TSQL_FrameWorkSession;

/// How a mail server connection is secured; the ordinals are stored in profiles and ini files.
enum TEmailConnSecurity : quint8 {
    csNone = 0,
    csDefault = 1,
    csSSL_ITLS = 2,
    csSSL_ETLS = 3,
};
/// Any number outside 0..3 gives csSSL_ITLS. Pure; any thread.
TEmailConnSecurity IntToEmailConnSecurity(qint64 AValue);
int EmailConnSecurityToInt(TEmailConnSecurity AValue);
/// The captions account editors show ("None", "Default", "SSL / implicit TLS", "SSL / explicit TLS"),
/// in ordinal order.
QList<QString> EmailConnSecurityCaptions();

/// How the sender authenticates; the ordinals are stored in profiles.
enum TEmailAuthMethod : quint8 {
    amNormalPassword = 0,
    amEncryptedPassword = 1,
    amKerberos = 2,
    amNTLM = 3,
    amTLSCertificate = 4,
};
/// Any number outside 0..4 gives amNormalPassword. Pure; any thread.
TEmailAuthMethod IntToEmailAuthMethod(qint64 AValue);
int EmailAuthMethodToInt(TEmailAuthMethod AValue);
/// The captions account editors show, in ordinal order.
QList<QString> EmailAuthMethodCaptions();

/// A sending account as the e-mail engine sends with it. A value record; the login and password stay in
/// the settings-string cipher's stored form.
struct TSendEmailAccountRecord {
    QString FromAddress;
    QString ServerAddress;
    qint32 PortSMTP = 0;
    TEmailConnSecurity ConnectionSecurity = csSSL_ITLS;
    TEmailAuthMethod AuthenticationMethod = amNormalPassword;
    QString AuthenticationLogin; ///< stored form
    QString AuthenticationPassword; ///< stored form
};

/// The text form-URL-encoded: space as "+"; "0"-"9", "A"-"Z", "a"-"z", "_", "*", "-" and "." unchanged;
/// every other character as "%" and two upper-case hexadecimal digits of its low byte (characters above
/// U+00FF therefore lose their high byte, as the readers of these links expect). Pure; any thread.
QString UrlEncode(const QString &AText);

/// A session's send-e-mail system (its outgoing queue and send accounts). The session owns it and frees
/// it before itself; the e-mail engine derives the working one and hands it to the session through the
/// framework object (ISQL_FrameWork::CreateSendEmailSystem). This base sends nothing. Not copyable.
class TSendEmailSystem
{
public:
    explicit TSendEmailSystem(TSQL_FrameWorkSession &ASession) : FSession(ASession) { }
    virtual ~TSendEmailSystem() = default;
    TSendEmailSystem(const TSendEmailSystem &) = delete;
    TSendEmailSystem &operator=(const TSendEmailSystem &) = delete;

    TSQL_FrameWorkSession &Session() const { return FSession; }

private:
    TSQL_FrameWorkSession &FSession;
};

} // namespace bcv
