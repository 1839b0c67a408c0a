// The settings one message is sent with, kept as ini text in the section "Email".
#pragma once

#include "mail/engine/ClassEmailAuthMethod.h"
#include "mail/engine/ClassEmailConnSecurity.h"

#include <QString>

namespace bcv {

class TCustomIniFile;

/// Login and password stay in the settings cipher's stored form: this record never deciphers them.
struct TSendEmailAccountRecord {
    QString FromAddress;
    QString ServerAddress;
    qint32 PortSMTP = 465;
    TEmailConnSecurity ConnectionSecurity = TEmailConnSecurity::csSSL_ITLS;
    TEmailAuthMethod AuthenticationMethod = TEmailAuthMethod::amNormalPassword;
    QString AuthenticationLogin;
    QString AuthenticationPassword;

    /// Writes "Login", "Password", "Server", "Email", "Port", "ConnSecurity", "AuthMethod".
    void SaveToIniFile(TCustomIniFile &AIniFile) const;
    /// Reads with the defaults: port 465, csSSL_ITLS, amNormalPassword for missing, unreadable or
    /// out-of-range numbers. Never raises for them.
    void LoadFromIniFile(const TCustomIniFile &AIniFile);
    QString ToIniText() const;
    void FromIniText(const QString &AText);
};

} // namespace bcv
