/*
 * Runs workflow writes inline on the caller's worker or forked onto a pool, and reports the forked
 * ones that fail. RunRecordWrite loads a row and passes it to the operation by way of
 * ForkOrRunWrite. A forked operation gets a frame with its worker set, so writes it nests with
 * that frame run inline. Failures of a forked run end in Report, which looks up a log handler by
 * broadcaster in a registry guarded by a mutex.
 */
#include "records/WorkflowWriteOperation.h"

#include "datacache/ClassDBC_Base.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/ThreadErrorHook.h"

#include <QHash>
#include <mutex>

namespace bcv {

namespace {

// Lock guards both Handlers and Default. The key is the broadcaster's address, which is compared
// and never dereferenced.
struct TFailureLogRegistry {
    std::mutex Lock;
    QHash<const void *, TWF_WriteFailureLogs::THandler> Handlers;
    TWF_WriteFailureLogs::THandler Default;
};

TFailureLogRegistry &Registry()
{
    static TFailureLogRegistry registry;
    return registry;
}

// Rethrowing is the way to reach the exception's type. AError must not be null, as rethrowing a
// null pointer is undefined.
QString MessageOf(std::exception_ptr AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

void TWF_WriteFailureLogs::Register(const void *ABroadcaster, THandler AHandler)
{
    std::lock_guard guard(Registry().Lock);
    Registry().Handlers.insert(ABroadcaster, std::move(AHandler));
}

void TWF_WriteFailureLogs::Unregister(const void *ABroadcaster)
{
    std::lock_guard guard(Registry().Lock);
    Registry().Handlers.remove(ABroadcaster);
}

void TWF_WriteFailureLogs::SetDefault(THandler AHandler)
{
    std::lock_guard guard(Registry().Lock);
    Registry().Default = std::move(AHandler);
}

void TWF_WriteFailureLogs::Report(const void *ABroadcaster, const QString &AWhat, std::exception_ptr AError) noexcept
{
    try {
        std::rethrow_exception(AError);
    } catch (const EAbort &) {
        return;
    } catch (...) { }
    ReportThreadError(AWhat, AError);
    RunReportingErrors(AWhat, [&] {
        THandler handler;
        {
            std::lock_guard guard(Registry().Lock);
            // The handler is copied under the lock and called after its release, so it may itself
            // call Register or Unregister without deadlock. A registered empty handler still
            // counts as found, which silences the default log for that broadcaster.
            handler = Registry().Handlers.value(ABroadcaster, Registry().Default);
        }
        if (handler)
            handler(AWhat, MessageOf(AError));
    });
}

void ForkOrRunWrite(TStdThreadPool *APool, const TWF_WriteFrame &AFrame, const QString &AWhat,
    std::function<void(const TWF_WriteFrame &AFrame)> AOperation)
{
    if (AFrame.Thread) {
        AOperation(AFrame);
        return;
    }
    struct TClosure {
        TWF_WriteFrame Frame;
        QString What;
        std::function<void(const TWF_WriteFrame &AFrame)> Operation;
    };
    // Everything the run needs is copied or moved into the closure, because the caller may have
    // returned before the worker starts.
    auto closure = std::make_shared<TClosure>(TClosure {AFrame, AWhat, std::move(AOperation)});
    APool->Fork([closure](TStdPooledThread *AThread) mutable {
        // Taken out of the job, so that the session guard and the workflow lock go when this run ends,
        // whatever the pool does with the job afterwards.
        const std::shared_ptr<TClosure> run = std::move(closure);
        // A repeated run of the same job finds the pointer already moved out and does nothing.
        if (!run)
            return;
        try {
            run->Operation(run->Frame.OnThread(AThread));
        } catch (...) {
            // The closure is still alive here, so the session guard and the workflow lock are held
            // until the failure has been reported.
            TWF_WriteFailureLogs::Report(run->Frame.Broadcaster, run->What, std::current_exception());
        }
    });
}

void RunRecordWrite(TDBC_Base *AController, qint64 AID, const TWF_WriteFrame &AFrame, const QString &AWhat,
    std::function<void(TDBC_Record &ARecord, const TWF_WriteFrame &AFrame)> AOperation)
{
    if (AID == 0)
        return;
    // The controller is captured as a plain pointer, so it has to outlive the forked run.
    ForkOrRunWrite(AController->ThreadPool(), AFrame, AWhat,
        [AController, AID, operation = std::move(AOperation)](const TWF_WriteFrame &AFrameOnThread) {
            std::unique_ptr<TDBC_Record> record = AController->CreateDatabaseRecord();
            // The identity has to be set before ExecSelect, since it tells which row to read.
            record->SetIdentityValue(AID);
            record->ExecSelect();
            operation(*record, AFrameOnThread);
        });
}

QString BuildExtraActionText(const QString &APhrase, const QString &AExplanation, const QString &ASeparator)
{
    // The explanation late becomes explained as: "late", while an empty one gives an empty part
    // that the join leaves out.
    const QString explanation
        = AExplanation.isEmpty() ? QString() : QStringLiteral("explained as: \"") + AExplanation + QLatin1Char('"');
    return JoinWithSeparator(APhrase, explanation, ASeparator);
}

} // namespace bcv
