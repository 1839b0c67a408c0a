/*
 * Builds a message from the system message template and sends a single message over a connection
 * opened just for it. CreateSystemMessageEmail reads the template through the cache, derives an
 * HTML and a plain body, and fills the macros in both and in the subject. SendEmailMessageNow
 * opens the connection, sends and closes it, turning mail network errors into Exception.
 * SendSettingsTestEmail joins the two, adding subject, sender and recipient in between.
 */
#include "mail/engine/SystemMessageMail.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/CommonRoutines.h"
#include "mail/engine/ClassDBC_EmailTemplates.h"
#include "mail/engine/ClassSendEmailSystem.h"
#include "mail/engine/ExtEmailMessage.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"

#include <QCoreApplication>
#include <QTextDocument>

namespace bcv {

namespace {

const QString kSystemMessageTemplate = QStringLiteral("SystemMessageEmailTemplate");

// Escaping has to come first, or the inserted "<br>" would itself be escaped and show as text. CR
// LF is replaced before the single LF, as otherwise a CR would stay in front of each "<br>". For
// example, "a<b", CR LF, "c" becomes "a&lt;b<br>c".
QString HtmlValue(const QString &AText)
{
    QString html = AText.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

} // namespace

std::unique_ptr<TExtEmailMessage> CreateSystemMessageEmail(
    TDBC_Factory &ADBC_Factory, const TSystemMessageValues &AValues)
{
    QString subject;
    TExtRichText body;
    {
        // The block limits how long the record reference is held: subject and body are taken out,
        // and the reference is gone before the conversion below starts.
        IDBC_CacheRecord<TDBC_EmailTemplateRecord> record
            = ADBC_Factory.GetDBC<TDBC_EmailTemplates>()->GetRecordIntf(kSystemMessageTemplate, true, 0);
        if (!record)
            throw Exception(QStringLiteral("Email template not found: \"%1\"").arg(kSystemMessageTemplate));
        subject = record->GetEmailSubject();
        body = record->GetEmailBody();
    }
    QString html;
    // The template's own plain text wins; the text of the rich document is used only when there is
    // none.
    QString plain = body.PlainText;
    if (body.HasRichText()) {
        const std::unique_ptr<TRVCanvasReportHelper> helper = body.CreateReportHelper();
        html = helper->Document().toHtml();
        if (plain.isEmpty())
            plain = helper->Document().toPlainText();
    } else {
        // Without rich text the HTML is made from the plain text while the macros are still
        // unfilled. Escaping leaves "#" and the names alone, so the loop below still finds them.
        html = HtmlValue(plain);
    }
    const QPair<const char *, QString> macros[] = {
        {"SYSTEM_MESSAGE", AValues.SystemMessage},
        {"MACHINE_NAME", AValues.MachineName},
        {"EMAIL_SERVER_ADDRESS", AValues.EmailServerAddress},
        {"APPLICATION_NAME", AValues.ApplicationName},
        {"APPLICATION_VERSION", AValues.ApplicationVersion},
    };
    // Names match case-sensitively and with both "#" signs. Only the HTML body takes the escaped
    // value; in the plain body and the subject, "&lt;" would be seen literally.
    for (const auto &[name, value] : macros) {
        const QString macro = QLatin1Char('#') + QLatin1String(name) + QLatin1Char('#');
        html.replace(macro, HtmlValue(value));
        plain.replace(macro, value);
        subject.replace(macro, value);
    }
    auto message = std::make_unique<TExtEmailMessage>();
    message->SetHtmlBody(html);
    message->SetTextBody(plain);
    message->SetSubject(subject);
    return message;
}

void SendEmailMessageNow(TExtEmailMessage &AEmailMessage, const TSendEmailAccountRecord &ASendEmailAccountRecord)
{
    QString error;
    std::unique_ptr<TSmtpClient> smtp = TMailSendEmailSystem::CreateSmtpConnection(ASendEmailAccountRecord, error);
    // No connection means failure. The reason is in error, and the fixed text stands in when it is
    // empty, so the exception always has a message.
    if (!smtp)
        throw Exception(error.isEmpty() ? QStringLiteral("Failed to create an SMTP connection") : error);
    try {
        AEmailMessage.Send(*smtp);
    } catch (const EMailNetError &e) {
        // The connection is closed before the new exception leaves, since the call after the try
        // block is then not reached.
        TMailSendEmailSystem::DestroySmtpConnection(smtp);
        throw Exception(e.Message());
    }
    TMailSendEmailSystem::DestroySmtpConnection(smtp);
}

void SendSettingsTestEmail(TSQL_FrameWork &AFrameWork, qint64 AUserID,
    const TSQL_FrameWorkEmailAccountSettings &AAccount, const QString &AFromAddress, const QString &ARecipient,
    const QString &ASubject, const QString &ABody)
{
    TSystemMessageValues values;
    values.SystemMessage = ABody;
    values.MachineName = GetLocalComputerName();
    values.EmailServerAddress = AFrameWork.FrameWorkSettings.EmailAccountSettings.ServerAddress;
    values.ApplicationName = QStringLiteral("Brindlecove Application");
    values.ApplicationVersion = QCoreApplication::applicationVersion();
    std::unique_ptr<TExtEmailMessage> message = CreateSystemMessageEmail(AFrameWork, values);
    // Replaces the subject that CreateSystemMessageEmail took from the template, so the template's
    // subject does not appear in the test mail.
    message->SetSubject(ASubject);
    QString name;
    // User id 0 stands for no user: the lookup is skipped and the sender has an address but an
    // empty name.
    if (AUserID != 0)
        name = AFrameWork.GetDBC<TDBC_Users>()->GetUserNameByID(AUserID);
    message->SetSender(AUserID, name, AFromAddress);
    message->AddToRecipient(QString(), ARecipient);
    SendEmailMessageNow(*message, AAccount.GetSendEmailAccountRecord());
}

} // namespace bcv
