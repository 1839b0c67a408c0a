/*
 * Decides on which thread a record write runs and who hears of its failure. With a worker, the
 * write runs in place and the caller handles the exception. Without one, the write becomes a pool
 * job whose exception is caught inside the job, reported to the thread error hook and then, if
 * wanted, carried as text to the synchroniser thread.
 */
#include "records/clients/RecordWrites.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/StdThreadPool.h"
#include "foundation/threads/ThreadErrorHook.h"

namespace bcv {

void RunOnWorker(TDBC_Base &AController, TStdPooledThread *AThread, const QString &AWhere,
    const std::function<void(TStdPooledThread *AThread)> &AWrite, const TRecordWriteFailed &AOnFailed)
{
    if (AThread) {
        AWrite(AThread);
        return;
    }
    // Fetched before the fork, so the job itself works with the factory and does not go back to
    // AController.
    TDBC_Factory *factory = AController.DBC_Factory();
    // Captures by value, because the caller's strings and functions may be gone by the time the
    // job runs.
    AController.ThreadPool()->Fork([factory, AWhere, AWrite, AOnFailed](TStdPooledThread *AWorker) {
        // EAbort ends the job silently: neither the hook nor AOnFailed hears of it. Its handler
        // has to stand before the catch-all, which would otherwise report it.
        try {
            AWrite(AWorker);
        } catch (const EAbort &) {
        } catch (...) {
            // Must be taken inside the handler, where the exception is still current. The pointer
            // then keeps it alive for both reports.
            const std::exception_ptr error = std::current_exception();
            ReportThreadError(AWhere, error);
            // The message is built on the worker and captured as text, so the exception object
            // does not cross to the other thread. The window gets, for example, "Deleting client
            // #5: updates refused".
            if (AOnFailed)
                factory->Synchronizer()->Sync(
                    [AOnFailed, message = AWhere + QStringLiteral(": ") + ExceptionMessage(error)] {
                        AOnFailed(message);
                    });
        }
    });
}

} // namespace bcv
