// The jobs a connection's settings file may list, and the job that creates due recurrent projects.
#pragma once

#include "service/jobs/ServiceConnectionJob.h"

#include <QStringList>
#include <memory>

namespace bcv {

/// The job names in the order a "Jobs" line is matched against them.
const QStringList &ServiceConnectionJobNames();
/// The jobs of a settings file without a "Jobs" section, in order.
const QStringList &DefaultServiceConnectionJobNames();
/// The job of that exact name (as ServiceConnectionJobNames gives it), or null when this build has none.
std::unique_ptr<TServiceConnectionJob> CreateServiceConnectionJob(
    const QString &AJobName, IServiceConnectionJobHost &AConnection);

/// Creates the due instances of recurrent projects, catching up several missed periods in one run.
class TServiceConnectionJobWorkFlow : public TServiceConnectionJob
{
public:
    using TServiceConnectionJob::TServiceConnectionJob;
    QString JobName() const override { return QStringLiteral("WorkFlow"); }
    bool Run(bool AScheduleOnly) override;
};

} // namespace bcv
