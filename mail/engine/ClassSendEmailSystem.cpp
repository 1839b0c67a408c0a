#include "mail/engine/ClassSendEmailSystem.h"

#include "foundation/crypto/SettingsCipher.h"
#include "mail/engine/ClassSendEmailAccountRecord.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"
#include "sql/session/SQL_FrameWorkSession.h"

namespace bcv {

TSmtpSettings TMailSendEmailSystem::SmtpSettingsFor(const QString &AHost, qint32 APort, const QString &ALogin,
    const QString &APassword, TEmailConnSecurity ASecurity)
{
    TSmtpSettings settings;
    settings.Host = AHost.trimmed();
    settings.Port = quint16(APort > 0 && APort <= 65535 ? APort : 0);
    settings.ConnectTimeout = 5000;
    settings.ReadTimeout = 30000;
    if (!ALogin.trimmed().isEmpty() && !APassword.trimmed().isEmpty()) {
        settings.Login = DecryptSettingsString(ALogin).trimmed();
        settings.Password = DecryptSettingsString(APassword).trimmed();
        settings.Authenticate = ASecurity != csNone;
        settings.Tls = ASecurity == csSSL_ITLS ? TMailTls::Implicit
            : ASecurity == csSSL_ETLS          ? TMailTls::StartTls
                                               : TMailTls::None;
    }
    return settings;
}

std::unique_ptr<TSmtpClient> TMailSendEmailSystem::CreateSmtpConnection(const TSendEmailAccountRecord &ASendEmailAccountRecord,
    QString &AConnectError)
{
    AConnectError.clear();
    if (ASendEmailAccountRecord.ServerAddress.trimmed().isEmpty()) {
        AConnectError = QStringLiteral("The outgoing SMTP server address is not set");
        return nullptr;
    }
    try {
        auto smtp = std::make_unique<TSmtpClient>(SmtpSettingsFor(ASendEmailAccountRecord.ServerAddress,
            ASendEmailAccountRecord.PortSMTP, ASendEmailAccountRecord.AuthenticationLogin,
            ASendEmailAccountRecord.AuthenticationPassword, ASendEmailAccountRecord.ConnectionSecurity));
        smtp->Connect();
        if (smtp->Settings().Authenticate)
            smtp->Authenticate();
        return smtp;
    } catch (const EMailNetError &e) {
        AConnectError = e.Message();
    } catch (const std::exception &e) {
        AConnectError = QString::fromUtf8(e.what());
    }
    return nullptr;
}

std::unique_ptr<TSmtpClient> TMailSendEmailSystem::CreateSmtpConnection(const QString &ASendEmailAccountIniText, QString &AConnectError)
{
    try {
        return CreateSmtpConnection(SendEmailAccountRecordFromIniText(ASendEmailAccountIniText), AConnectError);
    } catch (const std::exception &e) {
        AConnectError = QString::fromUtf8(e.what());
    }
    return nullptr;
}

std::unique_ptr<TSmtpClient> TMailSendEmailSystem::CreateSmtpConnection(QString &AConnectError) const
{
    return CreateSmtpConnection(
        Session().SQL_FrameWork().GetSettings().EmailAccountSettings.GetSendEmailAccountRecord(), AConnectError);
}

void TMailSendEmailSystem::DestroySmtpConnection(std::unique_ptr<TSmtpClient> &ASmtp)
{
    std::unique_ptr<TSmtpClient> smtp = std::move(ASmtp);
    if (smtp)
        smtp->Disconnect();
}

bool TMailSendEmailSystem::TestSmtpConnection(const QString &AHost, const QString &ALogin, const QString &APassword,
    TEmailConnSecurity AEmailConnSecurity, qint32 APort, QString &AMessage)
{
    if (AHost.trimmed().isEmpty()) {
        AMessage = QStringLiteral("Server address field is empty.");
        return false;
    }
    if (ALogin.trimmed().isEmpty() || APassword.trimmed().isEmpty()) {
        AMessage = ALogin.trimmed().isEmpty() ? QStringLiteral("Login field is empty.") : QStringLiteral("Password field is empty");
        return false;
    }
    try {
        TSmtpClient smtp(SmtpSettingsFor(AHost, APort, ALogin, APassword, AEmailConnSecurity));
        smtp.Connect();
        try {
            if (smtp.Settings().Authenticate)
                smtp.Authenticate();
        } catch (const ESmtpReplyError &) {
            AMessage = QStringLiteral("Authentication failed.");
            return false;
        }
        AMessage = QStringLiteral("Your outgoing connection settings are correct.");
        return true;
    } catch (const EMailNetError &e) {
        AMessage = e.Message();
    } catch (const std::exception &e) {
        AMessage = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace bcv
