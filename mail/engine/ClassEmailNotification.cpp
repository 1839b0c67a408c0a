/*
 * Prepares a templated mail to a client and hands one personalised copy per receiving person to
 * the send system. Preparation looks up the client, then loads the template's body, subject and
 * sender into a notification; callers may replace the texts and add macros before sending.
 * Problems on the way collect in FErrorMessage, which Send checks before it does anything else.
 * Bodies, attachments and subject go into one shared message first, and macros are applied only to
 * the copies made from it, so each person's values stay apart.
 */
#include "mail/engine/ClassEmailNotification.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "mail/engine/ClassDBC_EmailTemplates.h"
#include "mail/engine/ClassDBC_OutgoingEmails.h"
#include "mail/engine/ExtEmailMessage.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <QTextDocument>
#include <exception>

namespace bcv {

namespace {

QString MessageOf(const std::exception &AError)
{
    return QString::fromUtf8(AError.what());
}

// Gives the framework session behind the mutex pointer. A null pointer, a missing session and a
// session of another type all end in the same exception, so callers can use the reference
// unchecked.
TSQL_FrameWorkSession &SessionOf(const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    auto *session = ASessionMutex ? dynamic_cast<TSQL_FrameWorkSession *>(ASessionMutex->GetSessionBase()) : nullptr;
    if (!session)
        throw Exception(QStringLiteral("The notification has no session to send from"));
    return *session;
}

} // namespace

// A missing session or factory does not escape the constructor: its text is kept in FErrorMessage
// and the macro manager is built with a null factory. With no session at all the user id passed on
// is 0.
TEmailNotification::TEmailNotification(ISQL_FrameWorkSessionMutexPtr ASessionMutex, TStdPooledThread *AThread)
    : FSessionMutex(std::move(ASessionMutex)), FThread(AThread)
{
    TDBC_Factory *factory = nullptr;
    try {
        factory = &Factory();
    } catch (const std::exception &e) {
        FErrorMessage = MessageOf(e);
    }
    // Built even after a failed factory lookup, because AddMacros and MacroManager dereference the
    // pointer without a check.
    FEmailMacroManager
        = std::make_unique<TEmailMacroManager>(factory, FSessionMutex ? FSessionMutex->GetCurrentUserID() : 0);
}

TEmailNotification::~TEmailNotification() = default;

TDBC_Factory &TEmailNotification::Factory() const
{
    auto *factory = dynamic_cast<TDBC_Factory *>(&SessionOf(FSessionMutex).SQL_FrameWork());
    if (!factory)
        throw Exception(QStringLiteral("The notification has no session to send from"));
    return *factory;
}

std::unique_ptr<TEmailNotification> TEmailNotification::PrepareForCustomer(const QString &AEmailTemplateName,
    qint64 ACustomerID, const TDBC_DocumentRecordList *AAttachments, ISQL_FrameWorkSessionMutexPtr ASessionMutex,
    TStdPooledThread *AThread)
{
    auto result = std::make_unique<TEmailNotification>(std::move(ASessionMutex), AThread);
    TEmailNotification &n = *result;
    // The constructor has already recorded why there is no factory, so the client lookup below
    // would only fail again.
    if (!n.FErrorMessage.isEmpty())
        return result;
    if (ACustomerID == 0) {
        n.FErrorMessage = QStringLiteral("There is no CustomerID");
        return result;
    }
    try {
        IDBC_CacheRecord<TDBC_CustomerRecord> customer
            = n.Factory().GetDBC<TDBC_Customers>()->GetRecordIntf(ACustomerID);
        if (!customer) {
            n.FErrorMessage = QStringLiteral("The CustomerID=%1 is invalid").arg(ACustomerID);
            return result;
        }
        TEmailRecipients recipients = rcpNone;
        QString addresses;
        customer->GetCustomerEmailRecipients(recipients, addresses, false);
        const QString name = customer->GetConsolidatedName();
        if (recipients == rcpNone) {
            n.FErrorMessage = QStringLiteral("Client %1 does not have any email addresses").arg(name);
            return result;
        }
        // Reports its problems through FErrorMessage instead of raising, so the lines below still
        // run after a missing template; Send then stops on that message.
        n.LoadEmailTemplate(AEmailTemplateName, customer->GetCustomerOfficeID());
        n.FSendRecipient = tsCustomer;
        // The notification keeps its own copy, since the record interface held here ends with this
        // block while Send runs later.
        n.FCustomerRecord = customer->GetCopy();
        n.FCustomerEmailRecipients = recipients;
        customer->AddCustomerMacros(*n.FEmailMacroManager);
        n.FCustomerDescription = name;
        // Sets all the client's addresses on the shared message; CreateCustomerEmailMessages
        // clears them again on each copy.
        if (n.FEmailMessage)
            n.FEmailMessage->SetToRecipients(addresses);
        n.FAttachments = AAttachments;
    } catch (const std::exception &e) {
        n.FErrorMessage = MessageOf(e);
    }
    return result;
}

// Creates the message before anything can fail, so FEmailMessage is set even when the template is
// not found. The template supplies body, subject and sending account; the outgoing queue then
// fills in the sender for that account and the current user.
void TEmailNotification::LoadEmailTemplate(const QString &AEmailTemplateName, qint64 AOfficeID)
{
    FEmailMessage = std::make_unique<TExtEmailMessage>();
    try {
        TDBC_Factory &factory = Factory();
        // Declared outside the inner block because the account id is needed after the template
        // record has been released.
        qint64 accountID = 0;
        {
            IDBC_CacheRecord<TDBC_EmailTemplateRecord> emailTemplate
                = factory.GetDBC<TDBC_EmailTemplates>()->GetRecordIntf(AEmailTemplateName, true, AOfficeID);
            if (!emailTemplate) {
                FErrorMessage = QStringLiteral("Email template not found: \"%1\"").arg(AEmailTemplateName);
                return;
            }
            FEmailMessage->EmailTemplateID = emailTemplate->GetTemplateID();
            accountID = emailTemplate->GetSendFromEmailAccountID();
            FTemplateBody = emailTemplate->GetEmailBody();
            FTemplateSubject = emailTemplate->GetEmailSubject();
        }
        TDBC_OutgoingEmails *queue = TMailSendEmailSystem::FindOutgoingEmails(factory);
        if (!queue)
            throw Exception(QStringLiteral("The program has no outgoing e-mail queue"));
        queue->SetSender(accountID, FSessionMutex->GetCurrentUserID(), *FEmailMessage);
    } catch (const std::exception &e) {
        FErrorMessage = MessageOf(e);
    }
}

TEmailNotification &TEmailNotification::SetCustomEmailTemplate(
    const TCustomEmailTemplateGetter &ACustomEmailTemplateGetter)
{
    try {
        TExtRichText body;
        QString subject;
        // The getter writes into locals, so one that fails halfway leaves the template's texts
        // untouched. Body and subject are replaced independently: a blank body with the subject
        // "Reminder" changes the subject only.
        if (ACustomEmailTemplateGetter && ACustomEmailTemplateGetter(body, subject)) {
            if (!body.IsBlank())
                FTemplateBody = body;
            if (!subject.isEmpty())
                FTemplateSubject = subject;
        }
    } catch (const std::exception &) {
        // The template's body and subject stay.
    }
    return *this;
}

TEmailNotification &TEmailNotification::AddMacros(const TCustomMacroAdder &ACustomMacroAdder)
{
    try {
        if (ACustomMacroAdder)
            ACustomMacroAdder(*FEmailMacroManager);
    } catch (const std::exception &e) {
        FErrorMessage = MessageOf(e);
    }
    return *this;
}

// Works in a fixed order: complete the shared message, split it into personal copies, then
// schedule them. Attachments and subject must be in place before the split, because the copies are
// taken from that message.
void TEmailNotification::Send(QString &AResult)
{
    AResult = FErrorMessage;
    if (!AResult.isEmpty())
        return;
    try {
        if (!FEmailMessage)
            throw Exception(QStringLiteral("Unknown send recipient type"));
        LoadEmailBodiesFromRichText(*FEmailMessage, FTemplateBody, FThread);
        if (FAttachments)
            if (const TDBC_DocumentRecordList::TAttachmentsProc attach = FAttachments->GetAttachmentsProcOrNil())
                attach(FEmailMessage->GetIdMessage());
        FEmailMessage->SetSubject(FTemplateSubject);
        if (FSendRecipient != tsCustomer || !FCustomerRecord) {
            AResult = QStringLiteral("Unknown send recipient type");
            return;
        }
        TExtEmailMessageList list = CreateCustomerEmailMessages(
            *FCustomerRecord, *FEmailMessage, FCustomerEmailRecipients, FEmailMacroManager.get(), FThread);
        // Reached when the chosen recipients have only blank addresses, since those are skipped
        // while copying.
        if (list.empty()) {
            AResult = QStringLiteral("Client %1 does not have any email addresses").arg(FCustomerDescription);
            return;
        }
        auto *sender = dynamic_cast<TMailSendEmailSystem *>(&SessionOf(FSessionMutex).SendEmailSystem());
        if (!sender)
            throw Exception(QStringLiteral("This program cannot send e-mail"));
        sender->ScheduleEmailList(std::move(list), false, FThread);
    } catch (const std::exception &e) {
        AResult = MessageOf(e);
        // An empty AResult means success to the caller, so an exception without text still needs a
        // message.
        if (AResult.isEmpty())
            AResult = QStringLiteral("The notification could not be sent");
    }
}

void LoadEmailBodiesFromRichText(TExtEmailMessage &AEmailMessage, const TExtRichText &ABody, TStdPooledThread *AThread)
{
    // The HTML body is set only for rich text. The stored plain text is preferred for the text
    // body; when it is empty, the text is taken from the rendered document, so HTML mail also gets
    // a text version.
    if (ABody.HasRichText()) {
        const std::unique_ptr<TRVCanvasReportHelper> helper = ABody.CreateReportHelper(AThread);
        AEmailMessage.SetHtmlBody(helper->Document().toHtml());
        AEmailMessage.SetTextBody(ABody.PlainText.isEmpty() ? helper->Document().toPlainText() : ABody.PlainText);
    } else {
        AEmailMessage.SetTextBody(ABody.PlainText);
    }
}

// Depends on the record being a TDBC_CustomerRecord and raises otherwise. With rcpBoth and a blank
// spouse address the list holds one copy, for the taxpayer; with rcpNone it is empty.
TExtEmailMessageList CreateCustomerEmailMessages(const TSQL_Record &ACustomerRecord, TExtEmailMessage &AEmailMessage,
    TEmailRecipients ARecipients, TEmailMacroManager *AMacroManager, TStdPooledThread *AThread)
{
    const auto *customer = dynamic_cast<const TDBC_CustomerRecord *>(&ACustomerRecord);
    if (!customer)
        throw Exception(QStringLiteral("The client record cannot be read"));
    TExtEmailMessageList list;
    auto addCopy = [&](const QString &AFullName, const QString &AEmailAddress, TCustomerMacroModifier AModifier) {
        if (AEmailAddress.trimmed().isEmpty())
            return;
        std::unique_ptr<TExtEmailMessage> copy = AEmailMessage.GetCopy();
        // Id 0 with etcNew marks the copy as a message not yet stored, whatever id the source
        // message carried.
        copy->SetEmailMessageID(0, TEmailTableCode::etcNew);
        // Without this the copy would keep the source's recipients, and each person's version
        // would also be addressed to the others.
        copy->ClearToRecipients();
        copy->AddToRecipient(AFullName, AEmailAddress);
        // Applied to the copy, never to the source, so the macros are still unresolved when the
        // next person's copy is made.
        if (AMacroManager)
            AMacroManager->ApplyToEmailTemplate(*copy, AThread, AModifier);
        list.push_back(std::move(copy));
    };
    if (ARecipients == rcpTaxpayer || ARecipients == rcpBoth)
        addCopy(customer->GetShortTPName(), customer->TryStringByName(QStringLiteral("CUSTOMER_TP_EMAIL"), QString()),
            emmTaxpayer);
    if (ARecipients == rcpSpouse || ARecipients == rcpBoth)
        addCopy(customer->GetShortSPName(), customer->TryStringByName(QStringLiteral("CUSTOMER_SP_EMAIL"), QString()),
            emmSpouse);
    return list;
}

} // namespace bcv
