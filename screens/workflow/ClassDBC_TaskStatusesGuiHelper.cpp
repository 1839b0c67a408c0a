#include "screens/workflow/ClassDBC_TaskStatusesGuiHelper.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/UnitDataModule.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"

#include <algorithm>

namespace bcv {

namespace {

constexpr int kBlankImage = 365;

/// The icons of a task mask other than the deadline, in the order their texts are put in front.
const struct {
    qint32 Bit;
    int StateIndex; // position in the glyph: deadline, problems, e-mails, documents, notes
    int ImageIndex;
    const char *Text;
} kMaskParts[] = {
    {kTaskIconNotes, 4, 231, "has notes"},
    {kTaskIconDocuments, 3, 226, "has documents"},
    {kTaskIconEmails, 2, 112, "has emails"},
    {kTaskIconPendingProblems, 1, 321, "has pending problems"},
};

void BuildTaskTip(int AIconMask, QVector<int> &AImageIndexes, QString &AText)
{
    const QString separator = QStringLiteral(", ");
    for (const auto &part : kMaskParts) {
        const bool set = AIconMask & part.Bit;
        TScreenTipRepositoryDataModule::SetScreenTipStatePart(part.StateIndex, AImageIndexes,
            set ? part.ImageIndex : kBlankImage, AText, set ? QLatin1String(part.Text) : QString(), separator);
    }
    if (AIconMask >= kTaskIconPastDeadline)
        TScreenTipRepositoryDataModule::SetScreenTipStatePart(
            0, AImageIndexes, 367, AText, QStringLiteral("is past deadline"), separator);
    else if (AIconMask >= kTaskIconDueToday)
        TScreenTipRepositoryDataModule::SetScreenTipStatePart(
            0, AImageIndexes, 366, AText, QStringLiteral("is due today"), separator);
    else
        TScreenTipRepositoryDataModule::SetScreenTipStatePart(0, AImageIndexes, kBlankImage, AText, QString(), separator);
    if (!AText.isEmpty())
        AText.prepend(QStringLiteral("This task "));
}

} // namespace

// ---- TDBC_TaskStatusesRecordsManager -------------------------------------------------------------

TDBC_TaskStatusesRecordsManager::TDBC_TaskStatusesRecordsManager(TDBC_TaskStatuses *AParentDBC)
    : TDBC_ComputedRecordsManager(AParentDBC, QString(), QStringLiteral("TASK_ID"))
{
    const struct {
        TIdCounterDBCMT *Counter;
        void (TDBC_TaskStatusRecord::*Set)(qint32);
    } counters[] = {
        {&FNoteCounters, &TDBC_TaskStatusRecord::SetNoteCount},
        {&FDocumentCounters, &TDBC_TaskStatusRecord::SetDocumentCount},
        {&FEmailCounters, &TDBC_TaskStatusRecord::SetEmailCount},
    };
    for (const auto &counter : counters) {
        counter.Counter->EnableDBCMT(true);
        counter.Counter->SetCaptionBuilder([this, set = counter.Set](int ACount, qint64 ATaskID) {
            UpdateCachedStatus(ATaskID, [&](TDBC_TaskStatusRecord &ARecord) { (ARecord.*set)(ACount); });
        });
    }
    T128BitMask mask;
    mask.Init({etSyncedEmail, etNote, etTask, etProblem, etDocument, etTaskStatus});
    AParentDBC->DBC_Factory()->Subscribe(Listener(), mask);
}

TDBC_TaskStatusesRecordsManager::~TDBC_TaskStatusesRecordsManager()
{
    Shutdown();
}

TDBC_TaskStatuses &TDBC_TaskStatusesRecordsManager::Statuses() const
{
    return *static_cast<TDBC_TaskStatuses *>(ParentDBC());
}

void TDBC_TaskStatusesRecordsManager::AddFrame(TfraBase *AFrame)
{
    if (std::find(FFrames.begin(), FFrames.end(), AFrame) == FFrames.end())
        FFrames.push_back(AFrame);
}

void TDBC_TaskStatusesRecordsManager::RemoveFrame(TfraBase *AFrame)
{
    FFrames.erase(std::remove(FFrames.begin(), FFrames.end(), AFrame), FFrames.end());
}

void TDBC_TaskStatusesRecordsManager::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    switch (AMt.EntityType) {
    case etTask:
        HandleDBCMT_Task(AMt);
        break;
    case etProblem:
        HandleDBCMT_Problem(AMt);
        break;
    case etTaskStatus:
        HandleDBCMT_TaskStatus(AMt);
        break;
    default:
        break;
    }
    FNoteCounters.HandleDBCMT(AMt);
    FDocumentCounters.HandleDBCMT(AMt);
    FEmailCounters.HandleDBCMT(AMt);
}

void TDBC_TaskStatusesRecordsManager::HandleDBCMT_TaskStatus(const TDBC_MonitorTransaction &AMt)
{
    if (AMt.Broadcaster != this)
        return;
    switch (AMt.TransactionType) {
    case ttLoadStart:
        // Readers see a batch only once it is complete.
        Records().Lock();
        break;
    case ttLoadItem: {
        auto *loaded = dynamic_cast<TDBC_TaskStatusRecord *>(AMt.DatabaseRecord);
        if (!loaded)
            break;
        TSQL_TableLock lock(Records());
        auto *record = static_cast<TDBC_TaskStatusRecord *>(StoreLoadedRecord(loaded, AMt.EntityID));
        const qint64 task = record->GetTaskID();
        FNoteCounters.SetCounterValue(task, record->GetNoteCount());
        FDocumentCounters.SetCounterValue(task, record->GetDocumentCount());
        FEmailCounters.SetCounterValue(task, record->GetEmailCount());
        NotifyRecordUpdated(record);
        break;
    }
    case ttLoadFinish:
        Records().Unlock();
        break;
    default:
        break;
    }
}

void TDBC_TaskStatusesRecordsManager::HandleDBCMT_Task(const TDBC_MonitorTransaction &AMt)
{
    switch (AMt.TransactionType) {
    case ttInsert:
    case ttUpdate:
    case ttDelete: {
        if (!AMt.DatabaseRecord || !Statuses().HasRecord(AMt.EntityID))
            return;
        if (const auto *task = dynamic_cast<const TDBC_TaskRecord *>(AMt.DatabaseRecord))
            UpdateCachedStatus(AMt.EntityID, [task](TDBC_TaskStatusRecord &ARecord) { ARecord.SetTaskInfo(*task); });
        else
            Recompute(AMt.EntityID); // a row of another shape: read the status again
        return;
    }
    case ttLoadItem:
        if (AMt.Broadcaster == this)
            Recompute(AMt.EntityID);
        return;
    default:
        return;
    }
}

void TDBC_TaskStatusesRecordsManager::HandleDBCMT_Problem(const TDBC_MonitorTransaction &AMt)
{
    if ((AMt.TransactionType != ttInsert && AMt.TransactionType != ttUpdate && AMt.TransactionType != ttDelete)
        || !AMt.DatabaseRecord)
        return;
    const qint64 task = AMt.DatabaseRecord->GetIdOrZeroByName(QStringLiteral("TASK_ID"));
    if (task == 0)
        return;
    ParentDBC()->DBC_Factory()->GetDBC<TDBC_Tasks>()->SendToListener(
        Listener(), task, QStringList {QStringLiteral("TICKET_ID")}, {}, false);
}

void TDBC_TaskStatusesRecordsManager::UpdateCachedStatus(
    qint64 ATaskID, const std::function<void(TDBC_TaskStatusRecord &ARecord)> &AChange)
{
    if (!Statuses().HasRecord(ATaskID))
        return;
    Statuses().WithRecord(ATaskID, false, [&](TDBC_TaskStatusRecord *ARecord) {
        if (!ARecord)
            return;
        AChange(*ARecord);
        ARecord->Compute();
        NotifyRecordUpdated(ARecord);
    });
}

// ---- Switching the cache -------------------------------------------------------------------------

namespace {

TDBC_ComputedBase::TRecordsManagerCreator CreatorOf(TDBC_TaskStatuses &AStatuses)
{
    return [&AStatuses] { return std::make_unique<TDBC_TaskStatusesRecordsManager>(&AStatuses); };
}

TDBC_ComputedBase::TRecordsManagerHandler FrameHandler(TfraBase *AFrame, bool AAdd)
{
    return [AFrame, AAdd](TDBC_ComputedRecordsManager &AManager) {
        auto &manager = static_cast<TDBC_TaskStatusesRecordsManager &>(AManager);
        if (AAdd)
            manager.AddFrame(AFrame);
        else
            manager.RemoveFrame(AFrame);
    };
}

} // namespace

void TDBC_TaskStatusesGuiHelper::AttachFrame(TDBC_TaskStatuses &AStatuses, TfraBase *AFrame)
{
    AStatuses.BeginCaching(CreatorOf(AStatuses), FrameHandler(AFrame, true));
}

void TDBC_TaskStatusesGuiHelper::DetachFrame(TDBC_TaskStatuses &AStatuses, TfraBase *AFrame)
{
    AStatuses.EndCaching(FrameHandler(AFrame, false));
}

void TDBC_TaskStatusesGuiHelper::StartCaching(TDBC_TaskStatuses &AStatuses)
{
    AStatuses.BeginCaching(CreatorOf(AStatuses));
}

void TDBC_TaskStatusesGuiHelper::StopCaching(TDBC_TaskStatuses &AStatuses)
{
    AStatuses.EndCaching();
}

// ---- TDBC_TaskStatusUpdater ----------------------------------------------------------------------

TDBC_TaskStatusUpdater::TDBC_TaskStatusUpdater(
    TDBC_Factory *AFactory, std::function<qint64()> AIdGetter, const std::function<void()> &AUpdateProcedure)
    : FFactory(AFactory),
      FIdGetter(std::move(AIdGetter)),
      FDelayedEvent(std::make_unique<TDelayedEvent>(AUpdateProcedure, kDelayMsecs))
{
    T128BitMask mask;
    mask.Init({etTaskStatus});
    FFactory->Subscribe(TDBC_MonitorListener(this, &TDBC_TaskStatusUpdater::HandleDBCMT), mask);
}

TDBC_TaskStatusUpdater::~TDBC_TaskStatusUpdater()
{
    FFactory->Unsubscribe(this);
}

void TDBC_TaskStatusUpdater::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    if (AMt.EntityType == etTaskStatus && FIdGetter && FIdGetter() == AMt.EntityID)
        FDelayedEvent->FireEvent();
}

// ---- Screen tips ---------------------------------------------------------------------------------

TdmTaskStatus::TdmTaskStatus()
{
    BuildStateCombinationScreenTips(
        RegisterDataModule()->ilToolbarsSmall, kBlankImage,
        [](int ACombination, QVector<int> &AImageIndexes, QString &AText, int) {
            BuildTaskTip(ACombination, AImageIndexes, AText);
        },
        4, {3, 2, 2, 2, 2});
}

QString TdmTaskStatus::TipText(int AIconMask)
{
    QVector<int> images(5, kBlankImage);
    QString text;
    BuildTaskTip(AIconMask, images, text);
    return text;
}

TdmProjectTaskStatus::TdmProjectTaskStatus() : TStatusScreenTipDataModule(ProjectTaskStatusScreenTips) { }

} // namespace bcv
