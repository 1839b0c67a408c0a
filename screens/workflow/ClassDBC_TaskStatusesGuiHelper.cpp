/*
 * Keeps cached statuses current from database change notifications and builds the screen tips that
 * explain their icon masks. Every notification enters through HandleDBCMT, which routes it by
 * entity type to a handler and then offers it to the note, document and e-mail counters. The
 * handlers either patch the cached record in place through UpdateCachedStatus or ask for a
 * recomputation, whose result returns as a load batch in HandleDBCMT_Status. That batch stores the
 * new record and reseeds the counters. The updater is separate: it watches one entity for an
 * editor and delays its reaction.
 */
#include "screens/workflow/ClassDBC_TaskStatusesGuiHelper.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/UnitDataModule.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_Tasks.h"

#include <algorithm>

namespace bcv {

T128BitMask EntityTypeMask(std::initializer_list<int> AEntityTypes)
{
    T128BitMask mask;
    mask.Init(AEntityTypes);
    return mask;
}

namespace {

/// The icons of a task mask other than the deadline, in the order their texts are put in front.
const TStatusTipPart kTaskTipParts[] = {
    {kTaskIconNotes, 4, 231, "has notes"},
    {kTaskIconDocuments, 3, 226, "has documents"},
    {kTaskIconEmails, 2, 112, "has emails"},
    {kTaskIconPendingProblems, 1, 321, "has pending problems"},
};

} // namespace

// Each part writes its own image slot and puts its text in front of what is there, so the last
// part handled is read first. A mask with the past-deadline, pending-problems and notes bits gives
// "This task is past deadline, has pending problems, has notes".
void BuildStatusMaskTip(int AIconMask, std::span<const TStatusTipPart> AParts, const QString &APrefix,
    QVector<int> &AImageIndexes, QString &AText)
{
    const QString separator = QStringLiteral(", ");
    for (const TStatusTipPart &part : AParts) {
        // Parts whose bit is clear are still written, with the blank image and no text, so their
        // slot does not keep an earlier icon.
        const bool set = AIconMask & part.Bit;
        TScreenTipRepositoryDataModule::SetScreenTipStatePart(part.StateIndex, AImageIndexes,
            set ? part.ImageIndex : kStatusTipBlankImage, AText, set ? QLatin1String(part.Text) : QString(), separator);
    }
    // Bits 32 and 16 of both masks; the deadline stands first in the glyph.
    if (AIconMask & 32)
        TScreenTipRepositoryDataModule::SetScreenTipStatePart(
            0, AImageIndexes, 367, AText, QStringLiteral("is past deadline"), separator);
    else if (AIconMask & 16)
        TScreenTipRepositoryDataModule::SetScreenTipStatePart(
            0, AImageIndexes, 366, AText, QStringLiteral("is due today"), separator);
    else
        TScreenTipRepositoryDataModule::SetScreenTipStatePart(
            0, AImageIndexes, kStatusTipBlankImage, AText, QString(), separator);
    // Mask 0 adds no text, so the tip stays empty instead of showing the bare prefix.
    if (!AText.isEmpty())
        AText.prepend(APrefix);
}

// ---- TDBC_StatusRecordsManager -------------------------------------------------------------------

TDBC_StatusRecordsManager::TDBC_StatusRecordsManager(TDBC_ComputedBase *AParentDBC, const QString &ADeletedFieldName,
    const QString &AIdentityFieldName, const TCountedColumns &ACountedColumns, const T128BitMask &ASubscription)
    : TDBC_ComputedRecordsManager(AParentDBC, ADeletedFieldName, AIdentityFieldName)
{
    // This record is needed only to turn field names into indexes; the indexes are kept and the
    // record is freed when the constructor ends.
    const std::unique_ptr<TDBC_Record> prototype = AParentDBC->CreateDatabaseRecord();
    const struct {
        TDBC_EntityType EntityType;
        const QString &Column;
        const char *Field;
    } counted[] = {
        {etNote, ACountedColumns.Note, "NoteCount"},
        {etDocument, ACountedColumns.Document, "DocumentCount"},
        {etSyncedEmail, ACountedColumns.Email, "EmailCount"},
    };
    for (const auto &c : counted) {
        TCounter counter {std::make_unique<TIdCounterDBCMT>(c.EntityType, c.Column), c.EntityType, c.Column,
            prototype->GetIndexByName(QLatin1String(c.Field))};
        counter.Counter->EnableDBCMT(true);
        // The index is copied into the callback because the local counter is moved into FCounters
        // right after. A new count thus reaches the cached record without a query.
        counter.Counter->SetCaptionBuilder([this, index = counter.FieldIndex](int AValue, qint64 AEntityID) {
            UpdateCachedStatus(
                AEntityID, [&](TDBC_ComputedRecord &ARecord) { ARecord.SetIntegerByIndex(index, AValue); });
        });
        FCounters.push_back(std::move(counter));
    }
    // Subscribing comes last, so the first notification already finds all counters in place.
    AParentDBC->DBC_Factory()->Subscribe(Listener(), ASubscription);
}

void TDBC_StatusRecordsManager::AddFrame(TfraBase *AFrame)
{
    // A frame is listed once however often it is added, so a single RemoveFrame is enough to drop
    // it.
    if (std::find(FFrames.begin(), FFrames.end(), AFrame) == FFrames.end())
        FFrames.push_back(AFrame);
}

void TDBC_StatusRecordsManager::RemoveFrame(TfraBase *AFrame)
{
    FFrames.erase(std::remove(FFrames.begin(), FFrames.end(), AFrame), FFrames.end());
}

bool TDBC_StatusRecordsManager::IsWrite(const TDBC_MonitorTransaction &AMt)
{
    return AMt.TransactionType == ttInsert || AMt.TransactionType == ttUpdate || AMt.TransactionType == ttDelete;
}

// Handles only the batches this manager broadcast itself; status loads of other broadcasters are
// ignored.
void TDBC_StatusRecordsManager::HandleDBCMT_Status(const TDBC_MonitorTransaction &AMt)
{
    if (AMt.Broadcaster != this)
        return;
    switch (AMt.TransactionType) {
    // This lock is held across several notifications until ttLoadFinish releases it, so every
    // start must be followed by its finish.
    case ttLoadStart:
        // Readers see a batch only once it is complete.
        Records().Lock();
        break;
    case ttLoadItem: {
        auto *loaded = dynamic_cast<TDBC_ComputedRecord *>(AMt.DatabaseRecord);
        if (!loaded)
            break;
        TSQL_TableLock lock(Records());
        TDBC_ComputedRecord *record = StoreLoadedRecord(loaded, AMt.EntityID);
        if (!record)
            break;
        const qint64 id = record->GetIdentityValue();
        // Seeds the counters with the loaded counts, so that later inserts and deletes continue
        // from the stored values.
        for (const TCounter &counter : FCounters)
            counter.Counter->SetCounterValue(id, record->GetIntegerOrZeroByIndex(counter.FieldIndex));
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

// A problem changes the status of its task, not a record of its own. Problems without a task are
// skipped.
void TDBC_StatusRecordsManager::HandleDBCMT_Problem(const TDBC_MonitorTransaction &AMt)
{
    if (!IsWrite(AMt) || !AMt.DatabaseRecord)
        return;
    const qint64 task = AMt.DatabaseRecord->GetIdOrZeroByName(QStringLiteral("TASK_ID"));
    if (task == 0)
        return;
    // The task is sent to this listener alone and arrives as an etTask load item, where
    // HandleDBCMT_Task starts the recomputation.
    ParentDBC()->DBC_Factory()->GetDBC<TDBC_Tasks>()->SendToListener(
        Listener(), task, QStringList {QStringLiteral("TICKET_ID")}, {}, false);
}

void TDBC_StatusRecordsManager::HandleDBCMT_Counters(const TDBC_MonitorTransaction &AMt)
{
    const bool counted = AMt.TransactionType == ttInsert || AMt.TransactionType == ttDelete;
    for (const TCounter &counter : FCounters) {
        // A polled insert or delete is not counted step by step: the whole status is recomputed if
        // it is cached, and the counter is skipped so the same row is not applied twice. Other
        // notifications go to the counter.
        if (AMt.IsPolled && counted && AMt.EntityType == counter.EntityType && AMt.DatabaseRecord) {
            const qint64 id = AMt.DatabaseRecord->GetIdOrZeroByName(counter.Column);
            if (id != 0 && ParentDBC()->HasRecord(id))
                Recompute(id);
            continue;
        }
        counter.Counter->HandleDBCMT(AMt);
    }
}

void TDBC_StatusRecordsManager::UpdateCachedStatus(
    qint64 AEntityID, const std::function<void(TDBC_ComputedRecord &ARecord)> &AChange)
{
    // An entity that is not cached is left alone; a change never brings a status into the cache.
    if (!ParentDBC()->HasRecord(AEntityID))
        return;
    TDBC_ComputedRecordHandle handle = ParentDBC()->GetRecord(false, AEntityID);
    if (!handle)
        return;
    // The order matters: the derived values are computed from the changed fields before listeners
    // are told to read the record.
    AChange(*handle.Record());
    handle.Record()->Compute();
    NoteCachedRecordChanged(AEntityID);
    NotifyRecordUpdated(handle.Record());
}

// ---- TDBC_TaskStatusesRecordsManager -------------------------------------------------------------

TDBC_TaskStatusesRecordsManager::TDBC_TaskStatusesRecordsManager(TDBC_TaskStatuses *AParentDBC)
    : TDBC_StatusRecordsManager(AParentDBC, QString(), QStringLiteral("TASK_ID"),
        {QStringLiteral("TASK_ID"), QStringLiteral("TASK_ID"), QStringLiteral("EE_TASK_ID")},
        EntityTypeMask({etSyncedEmail, etNote, etTask, etProblem, etDocument, etTaskStatus}))
{ }

TDBC_TaskStatusesRecordsManager::~TDBC_TaskStatusesRecordsManager()
{
    // Shutdown is called here, while this class's HandleDBCMT override is still in force; in a
    // base destructor virtual calls would no longer reach it.
    Shutdown();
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
        HandleDBCMT_Status(AMt);
        break;
    default:
        break;
    }
    // Runs for all entity types, since notes, documents and e-mails have no case above and are
    // handled only here.
    HandleDBCMT_Counters(AMt);
}

void TDBC_TaskStatusesRecordsManager::HandleDBCMT_Task(const TDBC_MonitorTransaction &AMt)
{
    // Load items count only when this manager asked for them, as after a problem change; other
    // task loads say nothing new about the status.
    if (AMt.TransactionType == ttLoadItem) {
        if (AMt.Broadcaster == this)
            Recompute(AMt.EntityID);
        return;
    }
    if (!IsWrite(AMt) || !AMt.DatabaseRecord || !ParentDBC()->HasRecord(AMt.EntityID))
        return;
    if (const auto *task = dynamic_cast<const TDBC_TaskRecord *>(AMt.DatabaseRecord))
        UpdateCachedStatus(AMt.EntityID,
            [task](TDBC_ComputedRecord &ARecord) { static_cast<TDBC_TaskStatusRecord &>(ARecord).SetTaskInfo(*task); });
    else
        Recompute(AMt.EntityID); // a row of another shape: read the status again
}

// ---- Switching the cache and the updater ---------------------------------------------------------

TDBC_ComputedBase::TRecordsManagerHandler StatusFrameHandler(TfraBase *AFrame, bool AAdd)
{
    // Nothing happens until the returned function is called with a manager. The cast is unchecked,
    // so it may be used only with a cache whose manager derives from TDBC_StatusRecordsManager.
    return [AFrame, AAdd](TDBC_ComputedRecordsManager &AManager) {
        auto &manager = static_cast<TDBC_StatusRecordsManager &>(AManager);
        if (AAdd)
            manager.AddFrame(AFrame);
        else
            manager.RemoveFrame(AFrame);
    };
}

TDBC_StatusUpdater::TDBC_StatusUpdater(TDBC_Factory *AFactory, TDBC_EntityType AEntityType,
    std::function<qint64()> AIdGetter, const std::function<void()> &AUpdateProcedure)
    : FFactory(AFactory),
      FEntityType(AEntityType),
      FIdGetter(std::move(AIdGetter)),
      FDelayedEvent(std::make_unique<TDelayedEvent>(AUpdateProcedure, kDelayMsecs))
{
    FFactory->Subscribe(TDBC_MonitorListener(this, &TDBC_StatusUpdater::HandleDBCMT), EntityTypeMask({AEntityType}));
}

TDBC_StatusUpdater::~TDBC_StatusUpdater()
{
    // Ends the notifications before the members are destroyed, as a late one would use the freed
    // getter and delayed event.
    FFactory->Unsubscribe(this);
}

void TDBC_StatusUpdater::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    // The getter is asked at each notification, so an editor may switch to another entity without
    // a new updater.
    if (AMt.EntityType == FEntityType && FIdGetter && FIdGetter() == AMt.EntityID)
        FDelayedEvent->FireEvent();
}

// ---- Screen tips ---------------------------------------------------------------------------------

TdmTaskStatus::TdmTaskStatus()
{
    // The combination number serves directly as the mask: three deadline states times four on/off
    // icons give 3 * 16 = 48 tips. Combination 37 is 2 * 16 + 5, which is bit 32 (past deadline)
    // plus bits 4 and 1.
    BuildStateCombinationScreenTips(RegisterDataModule()->ilToolbarsSmall, kStatusTipBlankImage,
        [](int ACombination, QVector<int> &AImageIndexes, QString &AText, int) {
            BuildStatusMaskTip(ACombination, kTaskTipParts, QStringLiteral("This task "), AImageIndexes, AText);
        },
        4, {3, 2, 2, 2, 2});
}

QString TdmTaskStatus::TipText(int AIconMask)
{
    // The images are thrown away, but the builder writes slots 0 to 4, so all five must exist.
    QVector<int> images(5, kStatusTipBlankImage);
    QString text;
    BuildStatusMaskTip(AIconMask, kTaskTipParts, QStringLiteral("This task "), images, text);
    return text;
}

TdmProjectTaskStatus::TdmProjectTaskStatus() : TStatusScreenTipDataModule(ProjectTaskStatusScreenTips) { }

} // namespace bcv
