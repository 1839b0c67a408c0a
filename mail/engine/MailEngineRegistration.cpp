#include "mail/engine/MailEngineRegistration.h"

#include "datacache/DBC_Factory.h"
#include "mail/engine/ClassDBC_SendEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ClassDBC_UnsentEmails.h"
#include "records/problems/ClassDBC_Problems.h"

namespace bcv {

void RegisterMailEngine()
{
    TDBC_Factory::RegisterClass<TDBC_SyncedEmails>();
    TDBC_Factory::RegisterClass<TDBC_UnsentEmails>();
    TDBC_Factory::RegisterClass<TDBC_SyncedEmailAccounts>();
    InstallProblemEmailLinker([](TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProblemID, qint64 ATaskID,
                                  void *ABroadcaster, TStdPooledThread *AThread) {
        TDBC_SyncedEmailRecord::SetEmailProblemID(ADBC_Factory, AEmailID, AProblemID, ATaskID, ABroadcaster, AThread);
    });
}

void RegisterMailSendAccounts()
{
    TDBC_Factory::RegisterClass<TDBC_SendEmailAccounts>();
}

} // namespace bcv
