// The task status cache of the workflow screens: its records manager, kept current from the changes of
// tasks, problems, notes, documents and e-mails; the routines with which frames and editors switch it
// on and off; the updater that tells an editor its task's status changed; and the screen tips of the
// task icon masks and project-task statuses.
#pragma once

#include "gui/StatusScreenTips.h"
#include "gui/grids/ClassCounterDBCMT.h"
#include "gui/grids/ClassDelayedEvent.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"

#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TfraBase;

/// The cache of task statuses while a task list, problem list or task editor is open. Every handler
/// runs on the main thread. Counts of notes, documents and e-mails follow their inserts and deletes
/// without a query; a task change recomputes the cached status from the task row; a problem change
/// reloads the task's status through one task load and one recomputation.
class TDBC_TaskStatusesRecordsManager : public TDBC_ComputedRecordsManager
{
public:
    /// Subscribes to e-mails, notes, tasks, problems, documents and task statuses.
    explicit TDBC_TaskStatusesRecordsManager(TDBC_TaskStatuses *AParentDBC);
    ~TDBC_TaskStatusesRecordsManager() override;

    void AddFrame(TfraBase *AFrame);
    void RemoveFrame(TfraBase *AFrame);
    const std::vector<TfraBase *> &Frames() const { return FFrames; }

    void HandleDBCMT(const TDBC_MonitorTransaction &AMt) override;

private:
    void HandleDBCMT_Task(const TDBC_MonitorTransaction &AMt);
    void HandleDBCMT_Problem(const TDBC_MonitorTransaction &AMt);
    void HandleDBCMT_TaskStatus(const TDBC_MonitorTransaction &AMt);
    /// Runs AChange on the cached status of the task, computes it and announces it; nothing when the
    /// status is not cached.
    void UpdateCachedStatus(qint64 ATaskID, const std::function<void(TDBC_TaskStatusRecord &ARecord)> &AChange);
    TDBC_TaskStatuses &Statuses() const;

    std::vector<TfraBase *> FFrames;
    TIdCounterDBCMT FNoteCounters {etNote, QStringLiteral("TASK_ID")};
    TIdCounterDBCMT FDocumentCounters {etDocument, QStringLiteral("TASK_ID")};
    TIdCounterDBCMT FEmailCounters {etSyncedEmail, QStringLiteral("EE_TASK_ID")};
};

/// Switches the task status cache on and off: frames when they are created and destroyed, editors when
/// they open and close. The first consumer creates the cache, the last one frees it. Main thread.
struct TDBC_TaskStatusesGuiHelper {
    static void AttachFrame(TDBC_TaskStatuses &AStatuses, TfraBase *AFrame);
    static void DetachFrame(TDBC_TaskStatuses &AStatuses, TfraBase *AFrame);
    static void StartCaching(TDBC_TaskStatuses &AStatuses);
    static void StopCaching(TDBC_TaskStatuses &AStatuses);
};

/// Tells an editor that the status of its task changed: the update procedure runs on the main thread
/// 250 ms after the first change of a burst, once for the burst. Create and free on the main thread.
class TDBC_TaskStatusUpdater
{
public:
    static constexpr int kDelayMsecs = 250;

    /// AIdGetter answers the task being watched.
    TDBC_TaskStatusUpdater(
        TDBC_Factory *AFactory, std::function<qint64()> AIdGetter, const std::function<void()> &AUpdateProcedure);
    ~TDBC_TaskStatusUpdater();
    TDBC_TaskStatusUpdater(const TDBC_TaskStatusUpdater &) = delete;
    TDBC_TaskStatusUpdater &operator=(const TDBC_TaskStatusUpdater &) = delete;

    void HandleDBCMT(const TDBC_MonitorTransaction &AMt);

private:
    TDBC_Factory *FFactory;
    std::function<qint64()> FIdGetter;
    std::unique_ptr<TDelayedEvent> FDelayedEvent;
};

/// The 48 screen tips of the task icon masks: tip M explains mask M ("This task is past deadline, has
/// pending problems, has notes"), its glyph shows the mask's icons.
class TdmTaskStatus : public TScreenTipRepositoryDataModule
{
    Q_OBJECT

public:
    TdmTaskStatus();
    bool ShowDescriptions() const override { return false; }
    /// The tip text of a mask; empty for 0.
    static QString TipText(int AIconMask);
};

/// The screen tips of the project-task statuses, one per value.
class TdmProjectTaskStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT

public:
    TdmProjectTaskStatus();
};

} // namespace bcv
