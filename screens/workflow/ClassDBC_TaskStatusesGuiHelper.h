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
#include <span>
#include <vector>

namespace bcv {

class TfraBase;

/// A mask of the entity types.
T128BitMask EntityTypeMask(std::initializer_list<int> AEntityTypes);

/// One icon of a status mask's screen tip: its bit, its position in the glyph, its image and text.
struct TStatusTipPart {
    qint32 Bit;
    int StateIndex;
    int ImageIndex;
    const char *Text;
};
constexpr int kStatusTipBlankImage = 365;

/// The text and images of the tip of a status mask: each part's text put in front of the text so far,
/// then the deadline (bit 32 "is past deadline", else bit 16 "is due today") at position 0, and the
/// prefix before a text that is not empty.
void BuildStatusMaskTip(int AIconMask, std::span<const TStatusTipPart> AParts, const QString &APrefix,
    QVector<int> &AImageIndexes, QString &AText);

/// What the task and project status caches share (concrete managers call Shutdown in their destructor,
/// while their HandleDBCMT still exists; their records have the fields "NoteCount", "DocumentCount"
/// and "EmailCount"): the consumers' frames, the counts of notes,
/// documents and e-mails per cached entity, the handling of the manager's own loads and the reload of a
/// changed problem's task. Every handler runs on the main thread.
class TDBC_StatusRecordsManager : public TDBC_ComputedRecordsManager
{
public:
    /// The columns of the counted notes, documents and e-mails that name the cached entity.
    struct TCountedColumns {
        QString Note, Document, Email;
    };

    /// Subscribes at the factory to the entity types of the mask.
    TDBC_StatusRecordsManager(TDBC_ComputedBase *AParentDBC, const QString &ADeletedFieldName,
        const QString &AIdentityFieldName, const TCountedColumns &ACountedColumns, const T128BitMask &ASubscription);

    void AddFrame(TfraBase *AFrame);
    void RemoveFrame(TfraBase *AFrame);
    const std::vector<TfraBase *> &Frames() const { return FFrames; }

protected:
    /// The manager's own loads of its entity type: the cache is locked from start to finish; each record
    /// is stored, its counts taken over and announced.
    void HandleDBCMT_Status(const TDBC_MonitorTransaction &AMt);
    /// Loads the task of a changed problem (only its project column), answered as a ttLoadItem of etTask.
    void HandleDBCMT_Problem(const TDBC_MonitorTransaction &AMt);
    /// Passes the transaction to the three counters. A counted row inserted or deleted by another
    /// workstation reloads the status instead: its change may be read back late, after a reload that
    /// already counted it.
    void HandleDBCMT_Counters(const TDBC_MonitorTransaction &AMt);
    /// Runs AChange on the cached status of the id, computes it and announces it; nothing when the status
    /// is not cached.
    void UpdateCachedStatus(qint64 AEntityID, const std::function<void(TDBC_ComputedRecord &ARecord)> &AChange);
    static bool IsWrite(const TDBC_MonitorTransaction &AMt);

private:
    struct TCounter {
        std::unique_ptr<TIdCounterDBCMT> Counter;
        TDBC_EntityType EntityType;
        QString Column; // of the counted rows, naming the entity
        int FieldIndex; // of the count in the records
    };

    std::vector<TfraBase *> FFrames;
    std::vector<TCounter> FCounters; // notes, documents, e-mails
};

/// The cache of task statuses while a task list, problem list or task editor is open. Counts of notes,
/// documents and e-mails follow their inserts and deletes without a query; a task change recomputes the
/// cached status from the task row; a problem change reloads the task's status through one task load
/// and one recomputation.
class TDBC_TaskStatusesRecordsManager : public TDBC_StatusRecordsManager
{
public:
    /// Subscribes to e-mails, notes, tasks, problems, documents and task statuses.
    explicit TDBC_TaskStatusesRecordsManager(TDBC_TaskStatuses *AParentDBC);
    ~TDBC_TaskStatusesRecordsManager() override;

    void HandleDBCMT(const TDBC_MonitorTransaction &AMt) override;

private:
    void HandleDBCMT_Task(const TDBC_MonitorTransaction &AMt);
};

/// Hands a status manager the frame to add (or remove). Used by the switching routines below.
TDBC_ComputedBase::TRecordsManagerHandler StatusFrameHandler(TfraBase *AFrame, bool AAdd);

/// Switches a status cache on and off: frames when they are created and destroyed, editors when they
/// open and close. The first consumer creates the cache, the last one frees it. Main thread.
template<class TStatuses, class TManager> struct TDBC_StatusesGuiHelper {
    static void AttachFrame(TStatuses &AStatuses, TfraBase *AFrame)
    {
        AStatuses.BeginCaching(Creator(AStatuses), StatusFrameHandler(AFrame, true));
    }
    static void DetachFrame(TStatuses &AStatuses, TfraBase *AFrame)
    {
        AStatuses.EndCaching(StatusFrameHandler(AFrame, false));
    }
    static void StartCaching(TStatuses &AStatuses) { AStatuses.BeginCaching(Creator(AStatuses)); }
    static void StopCaching(TStatuses &AStatuses) { AStatuses.EndCaching(); }

private:
    static TDBC_ComputedBase::TRecordsManagerCreator Creator(TStatuses &AStatuses)
    {
        return [&AStatuses] { return std::make_unique<TManager>(&AStatuses); };
    }
};

using TDBC_TaskStatusesGuiHelper = TDBC_StatusesGuiHelper<TDBC_TaskStatuses, TDBC_TaskStatusesRecordsManager>;

/// Tells an editor that the status of its entity changed: the update procedure runs on the main thread
/// 250 ms after the first change of a burst, once for the burst. Create and free on the main thread.
class TDBC_StatusUpdater
{
public:
    static constexpr int kDelayMsecs = 250;

    /// Watches the statuses of AEntityType; AIdGetter answers the entity being watched.
    TDBC_StatusUpdater(TDBC_Factory *AFactory, TDBC_EntityType AEntityType, std::function<qint64()> AIdGetter,
        const std::function<void()> &AUpdateProcedure);
    ~TDBC_StatusUpdater();
    TDBC_StatusUpdater(const TDBC_StatusUpdater &) = delete;
    TDBC_StatusUpdater &operator=(const TDBC_StatusUpdater &) = delete;

    void HandleDBCMT(const TDBC_MonitorTransaction &AMt);

private:
    TDBC_Factory *FFactory;
    TDBC_EntityType FEntityType;
    std::function<qint64()> FIdGetter;
    std::unique_ptr<TDelayedEvent> FDelayedEvent;
};

/// The updater of a task editor (task statuses).
class TDBC_TaskStatusUpdater : public TDBC_StatusUpdater
{
public:
    TDBC_TaskStatusUpdater(
        TDBC_Factory *AFactory, std::function<qint64()> AIdGetter, const std::function<void()> &AUpdateProcedure)
        : TDBC_StatusUpdater(AFactory, etTaskStatus, std::move(AIdGetter), AUpdateProcedure)
    { }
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
