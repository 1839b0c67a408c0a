/*
 * Keeps cached project statuses current from database change messages and builds the screen tips
 * for project icon masks. HandleDBCMT sends each message to a handler by entity type, then to the
 * counters. The handlers either patch the cached status from the changed row or ask for a
 * recomputation, and they ignore projects that are not in the cache. The tips are independent of
 * the cache and share one table of texts between the constructor and TipText.
 */
#include "screens/workflow/ClassDBC_ProjectStatusesGuiHelper.h"

#include "datacache/DBC_Factory.h"
#include "gui/UnitDataModule.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"

namespace bcv {

namespace {

/// The icons of a project mask other than the deadline, in the order their texts are put in front.
const TStatusTipPart kProjectTipParts[] = {
    {kProjectIconFuture, 6, 470, "has not yet occurred"},
    {kProjectIconNotes, 5, 231, "has notes"},
    {kProjectIconDocuments, 4, 226, "has documents"},
    {kProjectIconEmails, 3, 112, "has emails"},
    {kProjectIconPendingProblems, 2, 321, "has pending problems"},
    {kProjectIconIdle, 1, 368, "has no active tasks"},
};

} // namespace

TDBC_ProjectStatusesRecordsManager::TDBC_ProjectStatusesRecordsManager(TDBC_ProjectStatuses *AParentDBC)
    : TDBC_StatusRecordsManager(AParentDBC, QStringLiteral("TICKET_DELETED"), QStringLiteral("TICKET_ID"),
        {QStringLiteral("TICKET_ID"), QStringLiteral("TICKET_ID"), QStringLiteral("EE_TICKET_ID")},
        EntityTypeMask({etSyncedEmail, etNote, etTask, etProject, etProblem, etDocument, etProjectStatus}))
{ }

TDBC_ProjectStatusesRecordsManager::~TDBC_ProjectStatusesRecordsManager()
{
    // Has to run in this destructor: once its body ends, virtual calls such as HandleDBCMT no
    // longer reach this class.
    Shutdown();
}

void TDBC_ProjectStatusesRecordsManager::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    switch (AMt.EntityType) {
    case etTask:
        HandleDBCMT_Task(AMt);
        break;
    case etProject:
        HandleDBCMT_Project(AMt);
        break;
    case etProblem:
        HandleDBCMT_Problem(AMt);
        break;
    case etProjectStatus:
        HandleDBCMT_Status(AMt);
        break;
    default:
        break;
    }
    // Runs after the switch for each message, so notes, documents and e-mails, which have no case
    // above, are still counted.
    HandleDBCMT_Counters(AMt);
}

void TDBC_ProjectStatusesRecordsManager::HandleDBCMT_Project(const TDBC_MonitorTransaction &AMt)
{
    if (!IsWrite(AMt) || !AMt.DatabaseRecord || !ParentDBC()->HasRecord(AMt.EntityID))
        return;
    if (const auto *project = dynamic_cast<const TDBC_ProjectRecord *>(AMt.DatabaseRecord))
        UpdateCachedStatus(AMt.EntityID, [project](TDBC_ComputedRecord &ARecord) {
            static_cast<TDBC_ProjectStatusRecord &>(ARecord).SetProjectInfo(*project);
        });
    else
        Recompute(AMt.EntityID); // a row of another shape: read the status again
}

void TDBC_ProjectStatusesRecordsManager::HandleDBCMT_Task(const TDBC_MonitorTransaction &AMt)
{
    // A load is no change in itself, so it counts only when this manager broadcast it; writes
    // count from any source.
    const bool ownLoad = AMt.TransactionType == ttLoadItem && AMt.Broadcaster == this;
    if ((!IsWrite(AMt) && !ownLoad) || !AMt.DatabaseRecord)
        return;
    // The task row names its project in TICKET_ID; 0 means a task without a project, which has no
    // status to refresh.
    const qint64 project = AMt.DatabaseRecord->GetIdOrZeroByName(QStringLiteral("TICKET_ID"));
    if (project != 0 && ParentDBC()->HasRecord(project))
        Recompute(project);
}

TdmProjectStatus::TdmProjectStatus()
{
    // The seven factors multiply to 3*2*2*2*2*2*2 = 192 combinations, one tip for each.
    BuildStateCombinationScreenTips(RegisterDataModule()->ilToolbarsSmall, kStatusTipBlankImage,
        [](int ACombination, QVector<int> &AImageIndexes, QString &AText, int) {
            BuildStatusMaskTip(ACombination, kProjectTipParts, QStringLiteral("This project "), AImageIndexes, AText);
        },
        6, {3, 2, 2, 2, 2, 2, 2});
}

QString TdmProjectStatus::TipText(int AIconMask)
{
    // Seven slots match the seven factors used in the constructor; the images are filled only
    // because the shared routine needs them, and are then dropped.
    QVector<int> images(7, kStatusTipBlankImage);
    QString text;
    BuildStatusMaskTip(AIconMask, kProjectTipParts, QStringLiteral("This project "), images, text);
    return text;
}

} // namespace bcv
