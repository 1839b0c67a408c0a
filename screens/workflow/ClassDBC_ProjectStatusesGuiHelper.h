// The project status cache of the workflow screens: its records manager, kept current from the changes
// of projects, their tasks and problems, notes, documents and e-mails; the routines that switch it on
// and off; the updater of a project editor; and the screen tips of the project icon masks.
#pragma once

#include "records/workflow/ClassDBC_ProjectStatuses.h"
#include "screens/workflow/ClassDBC_TaskStatusesGuiHelper.h"

namespace bcv {

/// The cache of project statuses while a project list or project editor is open. Counts follow notes,
/// documents and e-mails of the project without a query; a project change recomputes the cached status
/// from the project row; a change of any task of a cached project, and of a problem of such a task,
/// queues the project for recomputation.
class TDBC_ProjectStatusesRecordsManager : public TDBC_StatusRecordsManager
{
public:
    /// Subscribes to e-mails, notes, tasks, projects, problems, documents and project statuses.
    explicit TDBC_ProjectStatusesRecordsManager(TDBC_ProjectStatuses *AParentDBC);
    ~TDBC_ProjectStatusesRecordsManager() override;

    void HandleDBCMT(const TDBC_MonitorTransaction &AMt) override;

private:
    void HandleDBCMT_Project(const TDBC_MonitorTransaction &AMt);
    void HandleDBCMT_Task(const TDBC_MonitorTransaction &AMt);
};

using TDBC_ProjectStatusesGuiHelper = TDBC_StatusesGuiHelper<TDBC_ProjectStatuses, TDBC_ProjectStatusesRecordsManager>;

/// The updater of a project editor (project statuses).
class TDBC_ProjectStatusUpdater : public TDBC_StatusUpdater
{
public:
    TDBC_ProjectStatusUpdater(
        TDBC_Factory *AFactory, std::function<qint64()> AIdGetter, const std::function<void()> &AUpdateProcedure)
        : TDBC_StatusUpdater(AFactory, etProjectStatus, std::move(AIdGetter), AUpdateProcedure)
    { }
};

/// The 192 screen tips of the project icon masks: tip M explains mask M ("This project is due today, has
/// no active tasks"), its glyph shows the mask's icons.
class TdmProjectStatus : public TScreenTipRepositoryDataModule
{
    Q_OBJECT

public:
    TdmProjectStatus();
    bool ShowDescriptions() const override { return false; }
    /// The tip text of a mask; empty for 0.
    static QString TipText(int AIconMask);
};

} // namespace bcv
