/*
 * Holds the process-wide error handler behind one mutex and delivers failure reports to it. The
 * exception overload extracts the message, drops silent aborts and passes the rest to the text
 * overload, which calls the handler or logs when none is set.
 */
#include "foundation/threads/ThreadErrorHook.h"

#include "foundation/core/Exception.h"

#include <QtDebug>
#include <mutex>

namespace bcv {

namespace {

// Never freed: threads may report while static objects are being destroyed at exit.
std::mutex &HandlerLock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

TThreadErrorHandler &Handler()
{
    static auto *handler = new TThreadErrorHandler;
    return *handler;
}

} // namespace

TThreadErrorHandler SetThreadErrorHandler(TThreadErrorHandler AHandler)
{
    std::lock_guard guard(HandlerLock());
    TThreadErrorHandler previous = std::move(Handler());
    Handler() = std::move(AHandler);
    return previous;
}

void ReportThreadError(const QString &AWhere, std::exception_ptr AError) noexcept
{
    // A null pointer carries no exception, so there is nothing to report.
    if (!AError)
        return;
    try {
        bool isAbort = false;
        const QString message = ExceptionMessage(AError, &isAbort);
        if (!isAbort)
            ReportThreadError(AWhere, message);
    } catch (...) { }
}

void ReportThreadError(const QString &AWhere, const QString &AMessage) noexcept
{
    try {
        const QString &message = AMessage;
        TThreadErrorHandler handler;
        {
            // The handler is copied under the lock but called after it is released, so a handler
            // may itself call SetThreadErrorHandler without deadlocking on this non-recursive
            // mutex.
            std::lock_guard guard(HandlerLock());
            handler = Handler();
        }
        if (handler)
            handler(AWhere, message);
        else
            qCritical().noquote() << AWhere + QStringLiteral(": ") + message;
    } catch (...) {
        // A failing reporter must not take the reporting thread down.
    }
}

} // namespace bcv
