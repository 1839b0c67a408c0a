/*
 * Converts the outgoing account settings between a TSendEmailAccountRecord and the "Email" section
 * of an ini file. The two text functions wrap the file functions around an in-memory ini list, so
 * both forms share the same keys and defaults. A key added to the writer needs its counterpart in
 * the loader, or its value is lost on the way back.
 */
#include "mail/engine/ClassSendEmailAccountRecord.h"

#include "foundation/files/IniStringList.h"

namespace bcv {

namespace {

const QString Section = QStringLiteral("Email");

/// The key's value as an integer; the default when it is missing or not an integer.

} // namespace

void SaveSendEmailAccountRecordToIniFile(const TSendEmailAccountRecord &ARecord, TCustomIniFile &AIniFile)
{
    AIniFile.WriteString(Section, QStringLiteral("Login"), ARecord.AuthenticationLogin);
    AIniFile.WriteString(Section, QStringLiteral("Password"), ARecord.AuthenticationPassword);
    AIniFile.WriteString(Section, QStringLiteral("Server"), ARecord.ServerAddress);
    AIniFile.WriteString(Section, QStringLiteral("Email"), ARecord.FromAddress);
    AIniFile.WriteInteger(Section, QStringLiteral("Port"), ARecord.PortSMTP);
    // Both enumerations are stored as numbers through their conversion functions, so changing
    // those numbers would alter the meaning of settings already saved.
    AIniFile.WriteInteger(Section, QStringLiteral("ConnSecurity"), EmailConnSecurityToInt(ARecord.ConnectionSecurity));
    AIniFile.WriteInteger(Section, QStringLiteral("AuthMethod"), EmailAuthMethodToInt(ARecord.AuthenticationMethod));
}

void LoadSendEmailAccountRecordFromIniFile(TSendEmailAccountRecord &ARecord, const TCustomIniFile &AIniFile)
{
    ARecord.AuthenticationLogin = AIniFile.ReadString(Section, QStringLiteral("Login"), QString());
    ARecord.AuthenticationPassword = AIniFile.ReadString(Section, QStringLiteral("Password"), QString());
    ARecord.ServerAddress = AIniFile.ReadString(Section, QStringLiteral("Server"), QString());
    ARecord.FromAddress = AIniFile.ReadString(Section, QStringLiteral("Email"), QString());
    ARecord.PortSMTP = AIniFile.ReadInteger(Section, QStringLiteral("Port"), 465);
    // The fallback number passes through the same conversion as a stored one, so 2 has to go on
    // meaning csSSL_ITLS, just as 0 below has to go on meaning amNormalPassword.
    ARecord.ConnectionSecurity
        = IntToEmailConnSecurity(AIniFile.ReadInteger(Section, QStringLiteral("ConnSecurity"), 2));
    ARecord.AuthenticationMethod = IntToEmailAuthMethod(AIniFile.ReadInteger(Section, QStringLiteral("AuthMethod"), 0));
}

QString SendEmailAccountRecordToIniText(const TSendEmailAccountRecord &ARecord)
{
    TIniStringList ini;
    SaveSendEmailAccountRecordToIniFile(ARecord, ini);
    return ini.GetText();
}

TSendEmailAccountRecord SendEmailAccountRecordFromIniText(const QString &AText)
{
    TIniStringList ini;
    // A text without the section still gives a usable record: empty strings, port 465 and the
    // default security and method.
    ini.SetText(AText);
    TSendEmailAccountRecord record;
    LoadSendEmailAccountRecordFromIniFile(record, ini);
    return record;
}

} // namespace bcv
