/*
 * Supplies the known job names, the default selection and a factory that turns a name into a job
 * object, and implements the job that creates recurrent projects. That job leaves the due check,
 * the running state and error reporting to RunScheduledWork and passes in only its work.
 */
#include "service/jobs/ServiceConnectionJobs.h"

#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "security/ClassSQL_FrameWork.h"
#include "sql/session/SQL_FrameWorkSession.h"

namespace bcv {

const QStringList &ServiceConnectionJobNames()
{
    static const QStringList names = {
        QStringLiteral("WorkFlow"),
        QStringLiteral("Maintenance"),
        QStringLiteral("EmailSync"),
        QStringLiteral("CalendarSync"),
        QStringLiteral("SendScheduledEmails"),
        QStringLiteral("DocumentSync"),
        QStringLiteral("DocumentPickup"),
        QStringLiteral("FrameWorkSoaUsers"),
        QStringLiteral("FrameWorkSoaClients"),
    };
    return names;
}

const QStringList &DefaultServiceConnectionJobNames()
{
    static const QStringList names = {QStringLiteral("WorkFlow"), QStringLiteral("EmailSync"),
        QStringLiteral("SendScheduledEmails"), QStringLiteral("CalendarSync"), QStringLiteral("Maintenance")};
    return names;
}

// The comparison is case-sensitive, so "workflow" gives null; callers must test the result.
std::unique_ptr<TServiceConnectionJob> CreateServiceConnectionJob(
    const QString &AJobName, IServiceConnectionJobHost &AConnection)
{
    if (AJobName == QStringLiteral("WorkFlow"))
        return std::make_unique<TServiceConnectionJobWorkFlow>(AConnection);
    return nullptr;
}

bool TServiceConnectionJobWorkFlow::Run(bool AScheduleOnly)
{
    return RunScheduledWork(AScheduleOnly, [this] {
        // Held until the lambda returns, so the connection stays locked through all passes of the
        // loop. An error raised here is reported as critical by RunScheduledWork.
        IServiceConnectionFrameWorkPtr frameWork = ServiceConnection().GetLockedFrameWorkForUser(0);
        TSQL_FrameWork &factory = frameWork->FrameWork();
        const auto status = [this](const QString &AText) { ReportInfo(AText); };
        const auto error = [this](const QString &AText) { ReportError(AText); };
        bool created = true;
        // Repeats until a call reports nothing created: after two calls that return true, a third
        // returning false ends the run.
        while (created) {
            TWF_WriteFrame frame;
            frame.SessionMutex = frameWork->FrameWorkSession().GetSessionMutex();
            frame.AtomicMutex = factory.GetWorkFlowAtomicMutex();
            created = TDBC_ProjectRecordTable::CreateRecurrentProjects(&factory, status, error, frame);
        }
    });
}

} // namespace bcv
