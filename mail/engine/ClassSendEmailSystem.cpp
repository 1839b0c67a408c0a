/*
 * Opens SMTP connections from account settings and puts outgoing messages into the database for
 * sending. Connections are made from a record, an ini text or the session's own settings, all
 * ending in the same routine, which reports failure as a text and a null pointer. Messages go
 * either to the outgoing queue at once or into an unsent row dated the next working morning.
 * System messages are first turned into ordinary ones, with their macros replaced, and then take
 * the same list path. The queue and the database connection are looked up through the session on
 * each use, and either may be absent.
 */
#include "mail/engine/ClassSendEmailSystem.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/crypto/SettingsCipher.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "mail/engine/ClassDBC_OutgoingEmails.h"
#include "mail/engine/ClassDBC_UnsentEmails.h"
#include "mail/engine/ClassRichTextMacroManager.h"
#include "mail/engine/ClassSendEmailAccountRecord.h"
#include "mail/engine/ExtEmailMessage.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"
#include "sql/session/SQL_FrameWorkSession.h"

namespace bcv {

TSmtpSettings TMailSendEmailSystem::SmtpSettingsFor(
    const QString &AHost, qint32 APort, const QString &ALogin, const QString &APassword, TEmailConnSecurity ASecurity)
{
    TSmtpSettings settings;
    settings.Host = AHost.trimmed();
    // The range check comes before the narrowing cast: 70000 would otherwise wrap round to port
    // 4464, while here it becomes 0.
    settings.Port = quint16(APort > 0 && APort <= 65535 ? APort : 0);
    settings.ConnectTimeout = 5000;
    settings.ReadTimeout = 30000;
    if (!ALogin.trimmed().isEmpty() && !APassword.trimmed().isEmpty()) {
        settings.Login = DecryptSettingsString(ALogin).trimmed();
        settings.Password = DecryptSettingsString(APassword).trimmed();
        // With csNone the login and password are filled in but this flag is false, and the callers
        // test it before logging in.
        settings.Authenticate = ASecurity != csNone;
        settings.Tls = ASecurity == csSSL_ITLS ? TMailTls::Implicit
            : ASecurity == csSSL_ETLS          ? TMailTls::StartTls
                                               : TMailTls::None;
    }
    return settings;
}

// A returned client is connected and, where its settings ask for it, logged in. A null result
// comes with the reason in AConnectError, which is cleared on entry so that no text of an earlier
// attempt remains.
std::unique_ptr<TSmtpClient> TMailSendEmailSystem::CreateSmtpConnection(
    const TSendEmailAccountRecord &ASendEmailAccountRecord, QString &AConnectError)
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

std::unique_ptr<TSmtpClient> TMailSendEmailSystem::CreateSmtpConnection(
    const QString &ASendEmailAccountIniText, QString &AConnectError)
{
    // The record overload handles the errors of connecting itself; this block also covers parsing
    // the ini text, so that a failure there reaches the caller as a message too.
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
    // Ownership is taken over first, so the caller's pointer is already null and the client is
    // freed even when Disconnect raises.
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
    // Stricter than CreateSmtpConnection, which also connects without a login: a test with either
    // field blank ends here, before any connection is made.
    if (ALogin.trimmed().isEmpty() || APassword.trimmed().isEmpty()) {
        AMessage = ALogin.trimmed().isEmpty() ? QStringLiteral("Login field is empty.")
                                              : QStringLiteral("Password field is empty");
        return false;
    }
    try {
        TSmtpClient smtp(SmtpSettingsFor(AHost, APort, ALogin, APassword, AEmailConnSecurity));
        smtp.Connect();
        // The inner block covers the login alone. A refusal by the server at this point becomes
        // the short message, while errors from Connect, and other kinds of error during the login,
        // reach the outer handlers and keep their own text.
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

// ---- scheduling

TDBC_OutgoingEmails *TMailSendEmailSystem::FindOutgoingEmails(TDBC_Factory &ADBC_Factory)
{
    for (TDBC_Base *controller : ADBC_Factory.DBCs())
        if (auto *queue = dynamic_cast<TDBC_OutgoingEmails *>(controller))
            return queue;
    return nullptr;
}

TDBC_Factory *TMailSendEmailSystem::Factory() const
{
    // Gives null when the framework's core is not a TDBC_Factory, so callers have to check the
    // result.
    return dynamic_cast<TDBC_Factory *>(&Session().SQL_FrameWork().GetCore());
}

TDBC_OutgoingEmails *TMailSendEmailSystem::OutgoingEmails() const
{
    TDBC_Factory *factory = Factory();
    return factory ? FindOutgoingEmails(*factory) : nullptr;
}

bool TMailSendEmailSystem::IsConnected() const
{
    TDBC_Factory *factory = Factory();
    return factory && factory->IsConnectionEstablished();
}

qint64 TMailSendEmailSystem::ScheduleEmail(std::unique_ptr<TExtEmailMessage> AEmailMessage, TStdPooledThread *AThread)
{
    Q_UNUSED(AThread);
    // A null message or a lost connection gives 0 without an error, so callers must look at the
    // returned id. A missing queue on a live connection raises instead.
    if (!AEmailMessage || !IsConnected())
        return 0;
    TDBC_OutgoingEmails *queue = OutgoingEmails();
    if (!queue)
        throw Exception(QStringLiteral("Cannot send e-mail: this program has no outgoing mail queue."));
    AEmailMessage->SetMessageDateTime(0);
    return queue->ScheduleEmail(Session().GetCurrentUserID(), std::move(AEmailMessage));
}

qint64 TMailSendEmailSystem::ScheduleEmail(TExtEmailMessage &AEmailMessage, TStdPooledThread *AThread)
{
    if (!IsConnected())
        return 0;
    // The queue takes ownership of what it is given, so it gets a copy and the caller keeps its
    // own message.
    return ScheduleEmail(AEmailMessage.GetCopy(), AThread);
}

void TMailSendEmailSystem::ScheduleEmailList(
    TExtEmailMessageList AEmailList, bool AScheduleNextDay, TStdPooledThread *AThread)
{
    if (AEmailList.empty())
        throw Exception(QStringLiteral("There are no emails to send in TSendEmailSystem.SendEmailList"));
    // Messages are taken from the back, so a list A, B, C is scheduled as C, B, A. A failure is
    // reported for its message and the loop goes on with the rest.
    while (!AEmailList.empty()) {
        std::unique_ptr<TExtEmailMessage> message = std::move(AEmailList.back());
        AEmailList.pop_back();
        if (!message)
            continue;
        TExtEmailMessage *kept = message.get();
        try {
            if (AScheduleNextDay)
                ScheduleNextDay(*message, AThread);
            else
                ScheduleEmail(std::move(message), AThread);
        } catch (...) {
            const QString error = ExceptionMessage(std::current_exception());
            // Once the message has been moved into ScheduleEmail the raw pointer may dangle, so it
            // is used only while this unique_ptr still owns the object, as it does on the next-day
            // path.
            if (message)
                kept->SetErrorMessage(error, 0);
            ReportThreadError(QStringLiteral("Scheduling an e-mail"), error);
        }
    }
}

void TMailSendEmailSystem::ScheduleSystemEmailList(
    TSystemEmailMessageList AEmailList, bool AScheduleNextDay, TStdPooledThread *AThread)
{
    // A null queue is no error yet: the next-day path works without one, and otherwise
    // ScheduleEmail raises for each message and the list loop reports it.
    TDBC_OutgoingEmails *queue = OutgoingEmails();
    TExtEmailMessageList messages;
    messages.reserve(AEmailList.size());
    for (const std::unique_ptr<TSystemEmailMessage> &system : AEmailList) {
        if (!system)
            continue;
        auto message = std::make_unique<TExtEmailMessage>();
        message->SetHtmlBody(system->HtmlBody);
        // Recipients have to be in place before the macros are applied, because RECIPIENTS takes
        // its value from the message.
        message->SetToRecipients(system->Recipients);
        if (!system->Macros.empty()) {
            // Each message gets its own manager; in a shared one the macros of earlier messages
            // would stay in the list and be replaced here as well.
            TEmailMacroManager macros(Factory(), Session().GetCurrentUserID());
            macros.AddSystemMacros(system->Macros);
            macros.ApplyToEmailTemplate(*message, AThread, emmDefault, TEmailMacroExpansion::Nested);
        }
        // Final text: set after the macros so that it never expands one.
        message->SetSubject(system->Subject);
        // From the default outgoing settings, on behalf of the session's user.
        if (queue)
            queue->SetSender(0, Session().GetCurrentUserID(), *message);
        messages.push_back(std::move(message));
    }
    // Raises when no message was collected, that is for a list that is empty or holds only null
    // entries.
    ScheduleEmailList(std::move(messages), AScheduleNextDay, AThread);
}

// Writes the unsent row itself instead of going through the queue. Without a connection it returns
// silently, and the message stays with the caller in either case.
void TMailSendEmailSystem::ScheduleNextDay(TExtEmailMessage &AEmailMessage, TStdPooledThread *AThread)
{
    TDBC_Factory *factory = Factory();
    if (!factory || !factory->IsConnectionEstablished())
        return;
    const TServerTimeManager &clock = *factory->ServerTimeManager();
    const TDateTime scheduled = GetNextBusinessDayLocalDateTime();
    // The planned local time is passed in two forms, with time zone and in UTC, each followed by
    // the server's present time in the same form.
    std::unique_ptr<TDBC_UnsentEmailRecord> row = TDBC_UnsentEmailRecord::CreateFromEmailMessage(*factory,
        AEmailMessage, clock.LocalTimeToServerTimeTz(scheduled), clock.GetDatabaseServerTimeTz(),
        clock.LocalTimeToServerTimeUtc(scheduled), clock.GetServerTimeNowUTC());
    // With a thread the row stays owned here and is freed on return; without one its ownership
    // passes to the static overload.
    if (AThread)
        row->NotifyDBC_Insert(nullptr);
    else
        TDBC_Record::NotifyDBC_Insert(std::move(row), nullptr);
}

TDateTime TMailSendEmailSystem::GetNextBusinessDayLocalDateTime(TDateTime ANowLocal)
{
    QDate day = DateTimeToQDateTime(ANowLocal).date().addDays(1);
    // The order of the two checks matters, since a Saturday moves to Sunday and then on to Monday.
    // From Friday 17:30 the day goes to Saturday, Sunday and Monday, giving Monday 09:00; from
    // Monday 08:00 it gives Tuesday 09:00. Only weekends are skipped, not public holidays.
    if (day.dayOfWeek() == Qt::Saturday)
        day = day.addDays(1);
    if (day.dayOfWeek() == Qt::Sunday)
        day = day.addDays(1);
    return QDateTimeToDateTime(QDateTime(day, QTime(9, 0)));
}

TDateTime TMailSendEmailSystem::GetNextBusinessDayLocalDateTime()
{
    return GetNextBusinessDayLocalDateTime(QDateTimeToDateTime(QDateTime::currentDateTime()));
}

} // namespace bcv
