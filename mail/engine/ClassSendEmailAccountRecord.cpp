#include "mail/engine/ClassSendEmailAccountRecord.h"

#include "foundation/files/IniStringList.h"

namespace bcv {

namespace {

const QString Section = QStringLiteral("Email");

/// The key's value as an integer; the default when it is missing or not an integer.
qint32 ReadIntegerOr(const TCustomIniFile &ini, const QString &key, qint32 fallback)
{
    bool ok = false;
    const qint32 value = ini.ReadString(Section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

void TSendEmailAccountRecord::SaveToIniFile(TCustomIniFile &AIniFile) const
{
    AIniFile.WriteString(Section, QStringLiteral("Login"), AuthenticationLogin);
    AIniFile.WriteString(Section, QStringLiteral("Password"), AuthenticationPassword);
    AIniFile.WriteString(Section, QStringLiteral("Server"), ServerAddress);
    AIniFile.WriteString(Section, QStringLiteral("Email"), FromAddress);
    AIniFile.WriteInteger(Section, QStringLiteral("Port"), PortSMTP);
    AIniFile.WriteInteger(Section, QStringLiteral("ConnSecurity"), EmailConnSecurityToInt(ConnectionSecurity));
    AIniFile.WriteInteger(Section, QStringLiteral("AuthMethod"), EmailAuthMethodToInt(AuthenticationMethod));
}

void TSendEmailAccountRecord::LoadFromIniFile(const TCustomIniFile &AIniFile)
{
    AuthenticationLogin = AIniFile.ReadString(Section, QStringLiteral("Login"), QString());
    AuthenticationPassword = AIniFile.ReadString(Section, QStringLiteral("Password"), QString());
    ServerAddress = AIniFile.ReadString(Section, QStringLiteral("Server"), QString());
    FromAddress = AIniFile.ReadString(Section, QStringLiteral("Email"), QString());
    PortSMTP = ReadIntegerOr(AIniFile, QStringLiteral("Port"), 465);
    ConnectionSecurity = IntToEmailConnSecurity(ReadIntegerOr(AIniFile, QStringLiteral("ConnSecurity"), 2));
    AuthenticationMethod = IntToEmailAuthMethod(ReadIntegerOr(AIniFile, QStringLiteral("AuthMethod"), 0));
}

QString TSendEmailAccountRecord::ToIniText() const
{
    TIniStringList ini;
    SaveToIniFile(ini);
    return ini.GetText();
}

void TSendEmailAccountRecord::FromIniText(const QString &AText)
{
    TIniStringList ini;
    ini.SetText(AText);
    LoadFromIniFile(ini);
}

} // namespace bcv
