// Kept apart from the record fixtures: the mail engine's message type clashes with the system-mail one.
#include "mail/engine/tests/SyncedEmailWaits.h"

#include "datacache/DBC_Factory.h"
#include "mail/engine/ClassDBC_SyncedEmails.h"

namespace bcv::test {

void WaitForSyncedEmailWrites(TDBC_Factory &ADBC_Factory)
{
    ADBC_Factory.GetDBC<TDBC_SyncedEmails>()->ThreadPool()->WaitForThreads();
}

} // namespace bcv::test
