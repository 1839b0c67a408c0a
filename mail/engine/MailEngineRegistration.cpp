/*
 * Plugs the mail classes into the controller factory, the problem and document records and the
 * framework object's e-mail engine. RegisterMailEngine and RegisterMailSendAccounts fill different
 * members of the one shared GEngine through AmendFrameWorkEmailEngine, so neither wipes out the
 * other's and either may run first. RegisterMailTemplates deals with the factory alone. Apart from
 * the class registrations, what is handed over is callbacks that run later, when mail is linked,
 * sent or finished.
 */
#include "mail/engine/MailEngineRegistration.h"

#include "datacache/DBC_Factory.h"
#include "mail/engine/ClassDBC_EmailTemplates.h"
#include "mail/engine/ClassDBC_OutgoingEmails.h"
#include "mail/engine/ClassDBC_SendEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ClassDBC_UnsentEmails.h"
#include "mail/engine/ClassEmailNotification.h"
#include "mail/engine/ClassSQL_EmailMappingRoutines.h"
#include "mail/engine/ClassSendEmailSystem.h"
#include "mail/engine/ExtIndyRoutines.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "records/problems/ClassDBC_Problems.h"
#include "security/ClassSQL_FrameWork.h"

#include <mutex>

namespace bcv {

namespace {

std::mutex GEngineLock;
TSQL_FrameWorkEmailEngine GEngine; // guarded by GEngineLock; what this module registered so far

} // namespace

void AmendFrameWorkEmailEngine(const std::function<void(TSQL_FrameWorkEmailEngine &AEmailEngine)> &AChange)
{
    // Held over both the change and the hand-over, so no other caller can alter GEngine while it
    // is being registered. The mutex is not recursive: AChange runs under it and must not call
    // AmendFrameWorkEmailEngine itself.
    std::lock_guard guard(GEngineLock);
    AChange(GEngine);
    // The whole collected engine is registered again, not just the change, so members set by
    // earlier calls are passed along each time.
    TSQL_FrameWork::RegisterEmailEngine(GEngine);
}

void RegisterMailEngine()
{
    TDBC_Factory::RegisterClass<TDBC_SyncedEmails>();
    TDBC_Factory::RegisterClass<TDBC_UnsentEmails>();
    TDBC_Factory::RegisterClass<TDBC_SyncedEmailAccounts>();
    InstallProblemEmailLinker([](TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProblemID, qint64 ATaskID,
                                  void *ABroadcaster, TStdPooledThread *AThread) {
        TDBC_SyncedEmailRecord::SetEmailProblemID(ADBC_Factory, AEmailID, AProblemID, ATaskID, ABroadcaster, AThread);
    });
    InstallMailAttachmentRules({&IdMessageHasAttachmentContentType, &IsCountableAttachment});
    InstallCustomerNotificationMail(
        {[](const QString &ATemplateName, qint64 ACustomerID, const TDBC_DocumentRecordList *AAttachments,
             const TCustomerNotificationMail::TCustomTemplate &ACustomTemplate,
             const TCustomerNotificationMail::TAddMacros &AAddMacros,
             const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread) {
            QString result;
            // Prepared, given its template and macros, and sent in one chained statement. The
            // caller gets whatever Send writes into result, which is an empty text if it writes
            // nothing.
            TEmailNotification::PrepareForCustomer(ATemplateName, ACustomerID, AAttachments, ASessionMutex, AThread)
                ->SetCustomEmailTemplate(ACustomTemplate)
                .AddMacros(AAddMacros)
                .Send(result);
            return result;
        }});
    AmendFrameWorkEmailEngine([](TSQL_FrameWorkEmailEngine &AEngine) {
        // Only this member is assigned; replacing the whole structure here would drop the send
        // side's members when those were registered first.
        AEngine.CreateEmailMappingRoutines = [](TSQL_FrameWork *AOwner) -> std::unique_ptr<TSQL_EmailMappingRoutines> {
            return std::make_unique<TEmailMappingRoutines>(AOwner, AOwner);
        };
    });
}

void RegisterMailSendAccounts()
{
    TDBC_Factory::RegisterClass<TDBC_SendEmailAccounts>();
    TDBC_Factory::RegisterClass<TDBC_OutgoingEmails>();
    AmendFrameWorkEmailEngine([](TSQL_FrameWorkEmailEngine &AEngine) {
        AEngine.CreateSendEmailSystem = [](TSQL_FrameWorkSession &ASession) -> std::unique_ptr<TSendEmailSystem> {
            return std::make_unique<TMailSendEmailSystem>(ASession);
        };
        AEngine.FinishOutgoingEmails = [](TSQL_FrameWork &AFrameWork, bool ASaveUnsentEmails) {
            // A framework object for which no queue is found has nothing to finish, so the call
            // then does nothing. ASaveUnsentEmails goes to the queue unchanged.
            if (TDBC_OutgoingEmails *queue = TMailSendEmailSystem::FindOutgoingEmails(AFrameWork))
                queue->Finish(ASaveUnsentEmails);
        };
    });
}

} // namespace bcv

namespace bcv {

void RegisterMailTemplates()
{
    TDBC_Factory::RegisterClass<TDBC_EmailTemplates>();
    TDBC_Factory::RegisterDescriptor(etEmailTemplate, &TDBC_EmailTemplateRecord::GetEmailTemplateDescription);
}

} // namespace bcv
