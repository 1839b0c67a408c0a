// Notification mails to a client from an e-mail template: the client's macros, the template's body and
// subject (or the caller's own), attached documents, one copy per receiving person, queued for sending.
#pragma once

#include "mail/engine/ClassRichTextMacroManager.h"
#include "mail/engine/ClassSendEmailSystem.h"
#include "records/clients/ClassEmailRecipients.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <functional>
#include <memory>

namespace bcv {

class TDBC_DocumentRecordList;
class TDBC_Factory;
class TExtEmailMessage;
class TSQL_Record;
class TStdPooledThread;

/// Built as a chain: PrepareForCustomer(...)->SetCustomEmailTemplate(...).AddMacros(...).Send(result).
/// Preparing never raises: the first problem is kept and Send answers it without sending. One thread at a
/// time; a worker thread (AThread) does its rich-text work through the main thread.
class TEmailNotification
{
public:
    enum TSendRecipient { tsUnknown = 0, tsCustomer = 1 };
    /// Answers true with a body and subject of its own; an empty body or subject keeps the template's.
    using TCustomEmailTemplateGetter = std::function<bool(TExtRichText &ABody, QString &ASubject)>;
    using TCustomMacroAdder = std::function<void(TEmailMacroManager &AMacroManager)>;

    TEmailNotification(ISQL_FrameWorkSessionMutexPtr ASessionMutex, TStdPooledThread *AThread);
    ~TEmailNotification();
    TEmailNotification(const TEmailNotification &) = delete;
    TEmailNotification &operator=(const TEmailNotification &) = delete;

    /// A notification to the client from the template of that name for the client's office; AAttachments
    /// (not owned, may be null) must live until Send. Problems: "There is no CustomerID", "The CustomerID=N
    /// is invalid", "Client NAME does not have any email addresses", "Email template not found: "NAME"".
    static std::unique_ptr<TEmailNotification> PrepareForCustomer(const QString &AEmailTemplateName, qint64 ACustomerID,
        const TDBC_DocumentRecordList *AAttachments, ISQL_FrameWorkSessionMutexPtr ASessionMutex,
        TStdPooledThread *AThread);

    /// Asks the getter for a body and subject of the caller's own; its failures are swallowed.
    TEmailNotification &SetCustomEmailTemplate(const TCustomEmailTemplateGetter &ACustomEmailTemplateGetter);
    /// Lets the caller add macros; a failure becomes the notification's error.
    TEmailNotification &AddMacros(const TCustomMacroAdder &ACustomMacroAdder);
    /// Builds the message with its attachments and queues one copy per receiving person, each with the
    /// macros of that person. AResult is empty on success, else the reason nothing was sent.
    void Send(QString &AResult);

    const QString &ErrorMessage() const { return FErrorMessage; }
    TEmailMacroManager &MacroManager() { return *FEmailMacroManager; }

private:
    void LoadEmailTemplate(const QString &AEmailTemplateName, qint64 AOfficeID);
    TDBC_Factory &Factory() const;

    ISQL_FrameWorkSessionMutexPtr FSessionMutex;
    TStdPooledThread *FThread;
    const TDBC_DocumentRecordList *FAttachments = nullptr;
    TExtRichText FTemplateBody;
    QString FTemplateSubject;
    TSendRecipient FSendRecipient = tsUnknown;
    QString FErrorMessage;
    std::unique_ptr<TExtEmailMessage> FEmailMessage;
    std::unique_ptr<TEmailMacroManager> FEmailMacroManager;
    std::unique_ptr<TSQL_Record> FCustomerRecord;
    TEmailRecipients FCustomerEmailRecipients = rcpNone;
    QString FCustomerDescription;
};

/// Fills the message's bodies from a rich text: with a rich document, the HTML body from it and the text
/// body from its plain text; with plain text only, the text body. AThread as for CreateReportHelper.
void LoadEmailBodiesFromRichText(TExtEmailMessage &AEmailMessage, const TExtRichText &ABody, TStdPooledThread *AThread);

/// One copy of the message per receiving person of the client (taxpayer with emmTaxpayer, then spouse with
/// emmSpouse, as ARecipients allows; a person without an address gets none), addressed to that person and
/// with the manager's macros (when given) applied for that person. The message is not changed.
TExtEmailMessageList CreateCustomerEmailMessages(const TSQL_Record &ACustomerRecord, TExtEmailMessage &AEmailMessage,
    TEmailRecipients ARecipients, TEmailMacroManager *AMacroManager, TStdPooledThread *AThread);

} // namespace bcv
