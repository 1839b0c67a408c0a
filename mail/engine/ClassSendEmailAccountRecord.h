// The ini text of the settings one message is sent with (section "Email"); the record itself is the
// session layer's TSendEmailAccountRecord.
#pragma once

#include "mail/engine/ClassEmailAuthMethod.h"
#include "mail/engine/ClassEmailConnSecurity.h"

namespace bcv {

class TCustomIniFile;

/// Writes "Login", "Password", "Server", "Email", "Port", "ConnSecurity", "AuthMethod". Login and
/// password are written as given (the settings cipher's stored form).
void SaveSendEmailAccountRecordToIniFile(const TSendEmailAccountRecord &ARecord, TCustomIniFile &AIniFile);
/// Reads with the defaults: port 465, csSSL_ITLS, amNormalPassword for missing, unreadable or
/// out-of-range numbers. Never raises for them.
void LoadSendEmailAccountRecordFromIniFile(TSendEmailAccountRecord &ARecord, const TCustomIniFile &AIniFile);
QString SendEmailAccountRecordToIniText(const TSendEmailAccountRecord &ARecord);
TSendEmailAccountRecord SendEmailAccountRecordFromIniText(const QString &AText);

} // namespace bcv
