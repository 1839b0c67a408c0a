// The e-mail engine's send-e-mail system: SMTP connections made from send-account settings, and the
// connection test of the account editors.
#pragma once

#include "foundation/core/DateTime.h"
#include "platform/mailnet/SmtpClient.h"
#include "security/SystemEmailMessages.h"
#include "sql/session/EmailEngineServices.h"

#include <memory>
#include <vector>

namespace bcv {

class TDBC_Factory;
class TDBC_OutgoingEmails;
class TExtEmailMessage;
class TStdPooledThread;

/// Messages owned by the list.
using TExtEmailMessageList = std::vector<std::unique_ptr<TExtEmailMessage>>;

class TMailSendEmailSystem : public TSendEmailSystem, public ISendEmailScheduler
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
    static std::unique_ptr<TSmtpClient> CreateSmtpConnection(
        const TSendEmailAccountRecord &ASendEmailAccountRecord, QString &AConnectError);
    /// The same for a send-account ini text.
    static std::unique_ptr<TSmtpClient> CreateSmtpConnection(
        const QString &ASendEmailAccountIniText, QString &AConnectError);
    /// The same for the default outgoing settings of the session's connection.
    std::unique_ptr<TSmtpClient> CreateSmtpConnection(QString &AConnectError) const;
    /// QUIT and free; the pointer is null afterwards.
    static void DestroySmtpConnection(std::unique_ptr<TSmtpClient> &ASmtp);

    /// Connects and authenticates with the settings as an account editor holds them (login and
    /// password in stored form). True only when authentication succeeded; AMessage says the outcome.
    /// Blocks for up to the connect and read time-outs.
    static bool TestSmtpConnection(const QString &AHost, const QString &ALogin, const QString &APassword,
        TEmailConnSecurity AEmailConnSecurity, qint32 APort, QString &AMessage);

    // ---- Scheduling: the entry points through which the program sends mail. Any thread.

    /// Queues the message (taken over) for the session's current user with its date cleared; the queue
    /// id, or 0 when it went to the unsent-mail table or the framework is not connected (then it is
    /// dropped).
    qint64 ScheduleEmail(std::unique_ptr<TExtEmailMessage> AEmailMessage, TStdPooledThread *AThread);
    /// The same for a copy of the message; the caller keeps it.
    qint64 ScheduleEmail(TExtEmailMessage &AEmailMessage, TStdPooledThread *AThread);
    /// Queues the messages from the last to the first, or writes them for the next business day. Raises
    /// "There are no emails to send in TSendEmailSystem.SendEmailList" for an empty list; a failure for one
    /// message is stored as its error (and reported) and the rest go on.
    void ScheduleEmailList(TExtEmailMessageList AEmailList, bool AScheduleNextDay, TStdPooledThread *AThread);
    /// The system messages (audit notifications) as messages of their own, with the HTML body, the subject,
    /// the recipients and the sender of the default outgoing settings for the session's user, scheduled
    /// like ScheduleEmailList.
    void ScheduleSystemEmailList(
        TSystemEmailMessageList AEmailList, bool AScheduleNextDay, TStdPooledThread *AThread) override;
    /// Writes the message (with body) to the unsent-mail table for the next business day at 09:00; inserted
    /// at once with AThread, else forked. Nothing when not connected.
    void ScheduleNextDay(TExtEmailMessage &AEmailMessage, TStdPooledThread *AThread);
    /// 09:00 of the day after ANowLocal, moved past Saturday and Sunday to Monday; holidays not counted.
    static TDateTime GetNextBusinessDayLocalDateTime(TDateTime ANowLocal);
    static TDateTime GetNextBusinessDayLocalDateTime();

    /// The queue of the session's connection, or null when the program has none registered.
    TDBC_OutgoingEmails *OutgoingEmails() const;
    /// The queue of the factory, or null.
    static TDBC_OutgoingEmails *FindOutgoingEmails(TDBC_Factory &ADBC_Factory);

private:
    TDBC_Factory *Factory() const;
    bool IsConnected() const;
};

} // namespace bcv
