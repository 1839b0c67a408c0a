// System notification mails from the "SystemMessageEmailTemplate" template, and sending one message at
// once over a connection of its own (the settings window's test mail).
#pragma once

#include "sql/session/EmailEngineServices.h"

#include <QString>
#include <memory>

namespace bcv {

class TDBC_Factory;
class TExtEmailMessage;
class TSQL_FrameWork;
struct TSQL_FrameWorkEmailAccountSettings;

/// What fills the system message template's macros.
struct TSystemMessageValues {
    QString SystemMessage; ///< plain text; line breaks kept
    QString MachineName;
    QString EmailServerAddress;
    QString ApplicationName;
    QString ApplicationVersion;
};

/// A new message (owned by the caller) from the default "SystemMessageEmailTemplate" template: its HTML
/// and plain bodies with the macros #SYSTEM_MESSAGE#, #MACHINE_NAME#, #EMAIL_SERVER_ADDRESS#,
/// #APPLICATION_NAME# and #APPLICATION_VERSION# filled (values HTML-escaped in the HTML body) and its
/// subject. Raises "Email template not found: "SystemMessageEmailTemplate"" when there is none. Any
/// thread.
std::unique_ptr<TExtEmailMessage> CreateSystemMessageEmail(
    TDBC_Factory &ADBC_Factory, const TSystemMessageValues &AValues);

/// Sends the message now over a new connection for the account and closes it. Raises bcv::Exception
/// with the connection's or the server's message when it fails. Blocks for up to the time-outs.
void SendEmailMessageNow(TExtEmailMessage &AEmailMessage, const TSendEmailAccountRecord &ASendEmailAccountRecord);

/// The settings window's test mail: the system message template with ABody as its message, the subject,
/// the user's name with AFromAddress as the sender and ARecipient as the only recipient, sent at once
/// through AAccount (the settings being tried). Raises like CreateSystemMessageEmail and SendEmailMessageNow.
/// Main thread.
void SendSettingsTestEmail(TSQL_FrameWork &AFrameWork, qint64 AUserID,
    const TSQL_FrameWorkEmailAccountSettings &AAccount, const QString &AFromAddress, const QString &ARecipient,
    const QString &ASubject, const QString &ABody);

} // namespace bcv
