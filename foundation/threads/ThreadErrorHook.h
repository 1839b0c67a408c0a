// The one place where failures of background work end: exceptions of forked jobs, thread objects,
// synchronised calls run from the event loop, and timers.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

namespace bcv {

/// Receives a background failure: where it happened and the exception's message. Called on the thread
/// that failed; must be thread-safe and must not throw.
using TThreadErrorHandler = std::function<void(const QString &AWhere, const QString &AMessage)>;

/// Installs the process-wide handler and returns the previous one. An empty handler restores the
/// default, which logs with qCritical. Tests install one that fails the test. Any thread.
TThreadErrorHandler SetThreadErrorHandler(TThreadErrorHandler AHandler);

/// Hands an exception to the handler. EAbort, the silent exception, is not reported. Never throws.
void ReportThreadError(const QString &AWhere, std::exception_ptr AError) noexcept;
/// Reports a failure that is not an exception (a thread left running at shutdown).
void ReportThreadError(const QString &AWhere, const QString &AMessage) noexcept;

/// Runs AProc and reports what it throws instead of letting it escape (event-loop callbacks,
/// destructors, thread ends). AWhere is the text or a callable making it, called only on failure.
/// Returns false when AProc threw.
template<class W, class F> bool RunReportingErrors(W &&AWhere, F &&AProc) noexcept
{
    try {
        AProc();
        return true;
    } catch (...) {
        if constexpr (std::is_invocable_v<W>)
            ReportThreadError(AWhere(), std::current_exception());
        else
            ReportThreadError(AWhere, std::current_exception());
        return false;
    }
}

} // namespace bcv
