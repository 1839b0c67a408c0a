// The frame every workflow write runs in: the frame arguments, the class-level entry that loads the row
// by id on a pooled worker (forking when the caller gives none), the extra action text of the audit
// record, and where a forked write that fails is reported.
//
// A caller takes the workflow lock (TDBC_Factory::GetWorkFlowAtomicMutex), calls an entry without a
// thread and returns at once. The entry's closure holds the session guard and the workflow lock until
// the forked run, and everything it runs inline on the same worker, has ended, so a second
// GetWorkFlowAtomicMutex waits for the whole cascade. Nested operations pass the worker they run on and
// run inline, in order. Nothing here waits.
#pragma once

#include "foundation/threads/AtomicMutexes.h"
#include "foundation/threads/StdThreadPool.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace bcv {

class TDBC_Base;
class TDBC_Record;

/// The frame arguments of a workflow write, passed on unchanged to every nested operation. The session
/// guard and the workflow lock are counted references: a frame that lives keeps both. The broadcaster
/// is the object that started the change (not owned), handed to every change notification and audit post.
struct TWF_WriteFrame {
    ISQL_FrameWorkSessionMutexPtr SessionMutex; ///< null for operations that post no audit record
    void *Broadcaster = nullptr;
    TStdPooledThread *Thread = nullptr; ///< the worker the operation runs on, or none
    std::shared_ptr<IAtomicMutex> AtomicMutex; ///< the workflow lock the caller holds, or none

    /// The same frame running on the worker.
    TWF_WriteFrame OnThread(TStdPooledThread *AThread) const
    {
        TWF_WriteFrame frame = *this;
        frame.Thread = AThread;
        return frame;
    }
};

/// Where failed forked workflow writes are told besides the thread error hook: the log a window
/// registered under its broadcaster, else the default log (the service's, or the main window's). Any
/// thread; the handlers are called on the failing worker, outside the registry's lock, and must not throw.
class TWF_WriteFailureLogs
{
public:
    using THandler = std::function<void(const QString &AWhat, const QString &AMessage)>;

    /// Registers the log of the object that starts writes (its broadcaster), replacing an earlier one.
    static void Register(const void *ABroadcaster, THandler AHandler);
    /// Removes it; call before the object goes.
    static void Unregister(const void *ABroadcaster);
    /// The log of writes whose broadcaster registered none; an empty handler removes it.
    static void SetDefault(THandler AHandler);
    /// Reports the failure to the thread error hook and to the broadcaster's (else the default) log. An
    /// EAbort is not reported. Never throws.
    static void Report(const void *ABroadcaster, const QString &AWhat, std::exception_ptr AError) noexcept;
};

/// Runs AOperation with the frame: at once when the frame has a worker (the frame's thread), otherwise
/// forked onto APool, where it runs with the worker in the frame. The forked closure holds the frame (and
/// so the session guard and the workflow lock) until the run has ended, also when it failed; a failure
/// there is reported through TWF_WriteFailureLogs as AWhat. With a worker, exceptions pass to the caller.
void ForkOrRunWrite(TStdThreadPool *APool, const TWF_WriteFrame &AFrame, const QString &AWhat,
    std::function<void(const TWF_WriteFrame &AFrame)> AOperation);

/// The class-level entry of a record operation: nothing for id 0; without a worker forks (as
/// ForkOrRunWrite, onto the controller's pool) and returns; with one makes a blank row of the
/// controller, sets its identity to the id, reads the row ("Query returned no rows" when it is missing,
/// "Query returned more than one row" when the id is not unique), runs AOperation on it and frees it,
/// also when the operation raised. The caller's thread does no database work when it forks.
void RunRecordWrite(TDBC_Base *AController, qint64 AID, const TWF_WriteFrame &AFrame, const QString &AWhat,
    std::function<void(TDBC_Record &ARecord, const TWF_WriteFrame &AFrame)> AOperation);

/// The extra action text of an audit record: the operation's phrase, then "explained as: \"…\"" when an
/// explanation is given, joined by ASeparator; an empty part and its separator are left out.
QString BuildExtraActionText(const QString &APhrase, const QString &AExplanation, const QString &ASeparator);

} // namespace bcv
