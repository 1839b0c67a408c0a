#include "mail/engine/MailEngineRegistration.h"

#include "datacache/DBC_Factory.h"
#include "mail/engine/ClassDBC_SyncedEmailAccounts.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"
#include "mail/engine/ClassDBC_UnsentEmails.h"

namespace bcv {

void RegisterMailEngine()
{
    TDBC_Factory::RegisterClass<TDBC_SyncedEmails>();
    TDBC_Factory::RegisterClass<TDBC_UnsentEmails>();
    TDBC_Factory::RegisterClass<TDBC_SyncedEmailAccounts>();
}

} // namespace bcv
