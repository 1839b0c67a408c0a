// The e-mail engine's send-e-mail system: SMTP connections made from send-account settings, and the
// connection test of the account editors.
#pragma once

#include "platform/mailnet/SmtpClient.h"
#include "sql/session/EmailEngineServices.h"

#include <memory>

namespace bcv {

class TMailSendEmailSystem : public TSendEmailSystem
{
public:
    using TSendEmailSystem::TSendEmailSystem;

    /// The client settings for a send account: server, port, and, only when both login and password are
    /// set, their deciphered values with authentication and TLS by ConnectionSecurity (csNone: plain,
    /// no authentication; csDefault: plain with authentication; csSSL_ITLS: implicit TLS; csSSL_ETLS:
    /// STARTTLS, required). Connect time-out 5 s, read time-out 30 s.
    static TSmtpSettings SmtpSettingsFor(const QString &AHost, qint32 APort, const QString &ALogin,
        const QString &APassword, TEmailConnSecurity ASecurity);

    /// A connected client owned by the caller, or null with the reason in AConnectError. Never throws.
    static std::unique_ptr<TSmtpClient> CreateSmtpConnection(const TSendEmailAccountRecord &ASendEmailAccountRecord,
        QString &AConnectError);
    /// The same for a send-account ini text.
    static std::unique_ptr<TSmtpClient> CreateSmtpConnection(const QString &ASendEmailAccountIniText, QString &AConnectError);
    /// The same for the default outgoing settings of the session's connection.
    std::unique_ptr<TSmtpClient> CreateSmtpConnection(QString &AConnectError) const;
    /// QUIT and free; the pointer is null afterwards.
    static void DestroySmtpConnection(std::unique_ptr<TSmtpClient> &ASmtp);

    /// Connects and authenticates with the settings as an account editor holds them (login and
    /// password in stored form). True only when authentication succeeded; AMessage says the outcome.
    /// Blocks for up to the connect and read time-outs.
    static bool TestSmtpConnection(const QString &AHost, const QString &ALogin, const QString &APassword,
        TEmailConnSecurity AEmailConnSecurity, qint32 APort, QString &AMessage);
};

} // namespace bcv
