/*
 * Serves task templates from an in-memory table that the base class fills with records built by
 * CreateDatabaseRecord, which also ties the column indexes to kColumns. Lookups by id go through
 * Read, which holds a row just long enough to copy one value out. Questions about a whole project
 * template go through Iterate, mostly by way of ForEachLive, which leaves out deleted and disabled
 * rows. The renumbering operations take a sorted snapshot from LivePairs, work out the new
 * sequence of ids and hand it to Renumber, where the rows are written. Reading and writing are
 * separate steps, so the caller's workflow lock has to span both.
 */
#include "records/workflow/ClassDBC_TaskTemplates.h"

#include "datacache/DBC_Factory.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/WorkflowColumns.h"
#include "records/workflow/WorkflowNames.h"

#include <algorithm>
#include <limits>

namespace bcv {

namespace {

using TColumn = TWF_CachedColumn<TDBC_TaskTemplates>;

// Stands before kColumns because the initialisers of one source file run from top to bottom, and
// the table below reads this value while it is being built.
const Variant kNull = Variant::Null();

// The declared columns after the identity and the deleted flag, in their fixed order.
const TColumn kColumns[] = {
    {"TASK_TYPE_NAME", ftWideString, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_NAME, 0},
    {"TASK_TYPE_DUETIME", ftDateTime, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_DUETIME, 0},
    {"TICKET_TYPE_ID", ftLargeint, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_PROJECT_TEMPLATE_ID, 0},
    {"TASK_TYPE_ORDER", ftInteger, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_ORDER, 0},
    {"TASK_TYPE_DEFAULT_MANAGER", ftLargeint, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_DEFAULT_MANAGER_ID, 0},
    {"TASK_TYPE_INSTRUCTIONS", ftWideString, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_INSTRUCTIONS, 0},
    {"TASK_TYPE_UPGRADE_TICKET_ON_CLOSE", ftBoolean, true,
        &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_IS_UPGRADE_PROJECT_ON_CLOSE, 0},
    {"TASK_TYPE_ATTACH_FILE_ON_CLOSE", ftBoolean, false, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_IS_ATTACH_FILE_ON_CLOSE,
        0},
    {"TASK_TYPE_CREATE_TICKET_ON_CLOSE", ftLargeint, qint64(0),
        &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE, 0},
    {"TASK_TYPE_ON_FAILURE", ftLargeint, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_TASK_TEMPLATE_ID_ON_FAILURE, 0},
    {"TASK_REQUIRE_MANAGER_TO_CLOSE", ftBoolean, false,
        &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_IS_REQUIRE_MANAGER_TO_CLOSE, 0},
    {"TASK_REVIEW_INVOICE", ftLargeint, qint64(0), &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_REVIEW_INVOICE, 0},
    {"TASK_TYPE_INSTRUCTIONS_RTF", ftBlob, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_INSTRUCTIONS_RTF, 0},
    {"TASK_TYPE_DISABLED", ftBoolean, false, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_IS_DISABLED, 0},
    {"TASK_TYPE_OWNER_TYPE", ftInteger, 0, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_OWNER_TYPE, 0},
    {"TASK_TYPE_ATTACH_NOTE_ON_CLOSE", ftBoolean, false, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_IS_ATTACH_NOTE_ON_CLOSE,
        0},
    {"TASK_TYPE_CREATE_WORKTIME_ON_CLOSE", ftBoolean, false,
        &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_IS_CREATE_WORKTIME_ON_CLOSE, 0},
    {"TASK_TYPE_CREATE_TICKET_ON_FAILURE", ftLargeint, qint64(0),
        &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_FAILURE, 0},
    {"TASK_TYPE_COMPLETE_CURRENT_TICKET_ON_FAILURE", ftBoolean, false,
        &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_IS_COMPLETE_CURRENT_PROJECT_ON_FAILURE, 0},
    {"TASK_TYPE_CREATE_TICKET_ON_CLOSE_CUSTOMER_LIST", ftWideString, kNull,
        &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE, 0},
    {"TASK_TYPE_IS_EMAIL_ON_COMPLETE", ftBoolean, false, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE,
        TDBC_TaskTemplates::kEmailOnCompleteTablesVersion},
    {"TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT", ftWideString, kNull,
        &TDBC_TaskTemplates::IDX_TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT,
        TDBC_TaskTemplates::kEmailOnCompleteTablesVersion},
    {"TASK_TYPE_EMAIL_ON_COMPLETE_BODY", ftWideString, kNull, &TDBC_TaskTemplates::IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY,
        TDBC_TaskTemplates::kEmailOnCompleteTablesVersion},
    {"TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF", ftBlob, kNull,
        &TDBC_TaskTemplates::IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF,
        TDBC_TaskTemplates::kEmailOnCompleteTablesVersion},
    {"TASK_TYPE_DBCMT_ID", ftLargeint, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_DBCMT_ID,
        TDBC_TaskTemplates::kPollingTablesVersion},
    {"TASK_TYPE_CREATED_TIMESTAMP_UTC", ftDateTime, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_CREATED_TIMESTAMP_UTC,
        TDBC_TaskTemplates::kPollingTablesVersion},
    {"TASK_TYPE_UPDATED_TIMESTAMP_UTC", ftDateTime, kNull, &TDBC_TaskTemplates::IDX_TASK_TEMPLATE_UPDATED_TIMESTAMP_UTC,
        TDBC_TaskTemplates::kPollingTablesVersion},
};

// These three names go both to the base class and to each new record, so the cache and its rows
// agree on table, key and deleted flag.
const QString kTableName = QStringLiteral("TT_TASK_TYPES");
const QString kIdentityName = QStringLiteral("TASK_TYPE_ID");
const QString kDeletedName = QStringLiteral("TASK_TYPE_DELETED");

// Works on the record it is given and never goes back to the cache, so it can be called inside a
// walk or a Read getter.
bool IsLive(const TDBC_TaskTemplateRecord &ARecord)
{
    return !ARecord.GetDeletedValue() && !ARecord.GetIsDisabled();
}

} // namespace

TDBC_TaskTemplates::TDBC_TaskTemplates(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etTaskTemplate, kTableName, kIdentityName, kDeletedName)
{
    // Within a constructor the virtual call resolves to this class's own Clear, so the indexes and
    // the base start from the same state as after a later Clear.
    Clear();
}

void TDBC_TaskTemplates::Clear()
{
    TDBC_CacheBase::Clear();
    // These two columns are not in kColumns and have to be reset by hand; the others are reached
    // through the member pointers of the table. A new index member needs a place in one or the
    // other, or it keeps its old position after a Clear.
    IDX_TASK_TEMPLATE_ID = IDX_TASK_TEMPLATE_IS_DELETED = -1;
    ClearColumnIndexes(*this, kColumns);
}

void TDBC_TaskTemplates::Load()
{
    TDBC_CacheBase::Load();
    // The limit is the one at which kColumns gains the DBCMT and timestamp columns: a database at
    // version 195 is loaded without polling, one at 196 is loaded and then polled.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_TaskTemplates::CreateDatabaseRecord()
{
    auto record = std::make_unique<TDBC_TaskTemplateRecord>(this, kTableName, kIdentityName, 0, IDX_TASK_TEMPLATE_ID,
        kDeletedName, false, IDX_TASK_TEMPLATE_IS_DELETED, 30);
    const int version = TablesVersionDB();
    // The last entry of a kColumns row is the tables version that column needs. At version 190,
    // for example, the e-mail columns (183) are declared and the DBCMT and timestamp columns (196)
    // are not.
    DeclareColumns(*record, *this, kColumns, version);
    if (version >= kPollingTablesVersion) {
        // Has to follow DeclareColumns, since the three indexes handed over here belong to columns
        // declared there and stand at -1 after a Clear.
        record->SetTimestampFields(IDX_TASK_TEMPLATE_CREATED_TIMESTAMP_UTC, IDX_TASK_TEMPLATE_UPDATED_TIMESTAMP_UTC,
            TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_TASK_TEMPLATE_DBCMT_ID);
    }
    return record;
}

// The holder is empty for an id that is not cached, so test it before use. A live holder keeps the
// table locked, as Renumber relies on; keep it no longer than the row is needed.
IDBC_CacheRecord<TDBC_TaskTemplateRecord> TDBC_TaskTemplates::GetRecordIntf(qint64 ATaskTemplateID) const
{
    return GetRecordHolder<TDBC_TaskTemplateRecord>(ATaskTemplateID);
}

bool TDBC_TaskTemplates::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Without this wait a walk started during a load could see part of the table and give wrong
    // counts, neighbours or duplicates.
    WaitForLoadedRecords();
    // The base's result is passed on and tells whether the handler stopped the walk.
    // HasDisabledTaskTemplates and CheckForDuplicateTaskTemplateName use it directly as their
    // answer.
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        // A record of another type is passed over without calling the handler, so handlers may
        // rely on a non-null pointer.
        if (auto *taskTemplate = dynamic_cast<TDBC_TaskTemplateRecord *>(ARecord))
            AIterateHandler(taskTemplate, AStop);
    });
}

// ---- Lookups by id

template<class T, class G> T TDBC_TaskTemplates::Read(qint64 ATaskTemplateID, T ADefault, G AGetter) const
{
    // Id 0 stands for no template and is answered without asking the cache, which lets callers
    // feed one lookup's result straight into the next.
    if (ATaskTemplateID == 0)
        return ADefault;
    // The getter runs while the holder is alive and its result is returned by value, so nothing
    // points into the row afterwards. T is deduced from ADefault alone: id lookups must pass
    // qint64(0), because a plain 0 would make T an int and cut large ids.
    if (IDBC_CacheRecord<TDBC_TaskTemplateRecord> taskTemplate = GetRecordIntf(ATaskTemplateID))
        return AGetter(*taskTemplate.GetRecord());
    return ADefault;
}

QString TDBC_TaskTemplates::GetTaskTemplateName(qint64 ATaskTemplateID) const
{
    // Tested before Read, which would otherwise answer id 0 with the text for an unknown template.
    if (ATaskTemplateID == 0)
        return QStringLiteral("a new task template");
    return Read(ATaskTemplateID, QStringLiteral("an unknown task template"),
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetTaskTemplateName(); });
}

bool TDBC_TaskTemplates::GetIsDeleted(qint64 ATaskTemplateID) const
{
    return Read(
        ATaskTemplateID, false, [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetDeletedValue(); });
}

qint32 TDBC_TaskTemplates::GetTaskTemplateOrder(qint64 ATaskTemplateID) const
{
    return Read(
        ATaskTemplateID, 0, [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetTaskTemplateOrder(); });
}

TWF_TaskOwner TDBC_TaskTemplates::GetDefaultTaskOwner(qint64 ATaskTemplateID) const
{
    return Read(ATaskTemplateID, TWF_TaskOwner {totProjectOwner, 0},
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetDefaultTaskOwner(); });
}

TWF_TaskOwnerType TDBC_TaskTemplates::GetDefaultTaskOwnerType(qint64 ATaskTemplateID) const
{
    return Read(ATaskTemplateID, totProjectOwner,
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetDefaultTaskOwnerType(); });
}

TExtRichText TDBC_TaskTemplates::GetDefaultTaskInstructions(qint64 ATaskTemplateID) const
{
    return Read(ATaskTemplateID, TExtRichText(),
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetDefaultTaskInstructions(); });
}

bool TDBC_TaskTemplates::GetRequireManagerToClose(qint64 ATaskTemplateID) const
{
    return Read(ATaskTemplateID, false,
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetRequireManagerToClose(); });
}

qint64 TDBC_TaskTemplates::GetTaskTemplateOnFailure(qint64 ATaskTemplateID) const
{
    // Liveness is checked on the target, not on the template that names it. If template 5 names 9
    // and 9 is disabled, the answer is 0. An unknown template gives target 0, which the second
    // Read also turns into 0.
    const qint64 target = Read(ATaskTemplateID, qint64(0),
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetTaskTemplateOnFailure(); });
    return Read(target, qint64(0),
        [target](const TDBC_TaskTemplateRecord &ARecord) { return IsLive(ARecord) ? target : qint64(0); });
}

bool TDBC_TaskTemplates::GetUpgradeProjectOnClose(qint64 ATaskTemplateID) const
{
    return Read(ATaskTemplateID, false,
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetUpgradeProjectOnClose(); });
}

bool TDBC_TaskTemplates::GetAttachNoteOnClose(qint64 ATaskTemplateID) const
{
    return Read(
        ATaskTemplateID, false, [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetAttachNoteOnClose(); });
}

bool TDBC_TaskTemplates::GetAttachFileOnClose(qint64 ATaskTemplateID) const
{
    return Read(
        ATaskTemplateID, false, [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetAttachFileOnClose(); });
}

bool TDBC_TaskTemplates::GetCreateWorkTimeOnClose(qint64 ATaskTemplateID) const
{
    return Read(ATaskTemplateID, false,
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetCreateWorkTimeOnClose(); });
}

bool TDBC_TaskTemplates::GetIsEmailOnComplete(qint64 ATaskTemplateID) const
{
    return Read(
        ATaskTemplateID, false, [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetIsEmailOnComplete(); });
}

qint64 TDBC_TaskTemplates::GetProjectTemplateID(qint64 ATaskTemplateID) const
{
    return Read(ATaskTemplateID, qint64(0),
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetProjectTemplateID(); });
}

bool TDBC_TaskTemplates::GetCustomerEmailOnCompleteEmailTemplate(
    qint64 ATaskTemplateID, TExtRichText &ABody, QString &ASubject) const
{
    // Both outputs are blanked first, so an id that is not cached leaves them empty instead of
    // keeping what the caller had in them. A False result can therefore mean either an unknown
    // template or one whose option is off; in the latter case the texts are still filled.
    ABody.MakeBlank();
    ASubject.clear();
    return Read(ATaskTemplateID, false, [&](const TDBC_TaskTemplateRecord &ARecord) {
        ABody = ARecord.GetEmailOnCompleteBody();
        ASubject = ARecord.GetEmailOnCompleteSubject();
        return ARecord.GetIsEmailOnComplete();
    });
}

qint64 TDBC_TaskTemplates::GetCreateProjectOnCompletion(qint64 ATaskTemplateID, qint64 ACustomerID) const
{
    QString customers;
    // The client list is copied out along with the id so that it can be examined after Read has
    // let go of the row.
    const qint64 projectTemplate = Read(ATaskTemplateID, qint64(0), [&](const TDBC_TaskTemplateRecord &ARecord) {
        customers = ARecord.GetCreateProjectOnCloseCustomerList();
        return IsLive(ARecord) ? ARecord.GetCreateProjectOnClose() : qint64(0);
    });
    // The order of the tests matters: the list is looked at only when there is a project template
    // to create, so a malformed list on a disabled template, or on one that creates nothing,
    // raises no error.
    return projectTemplate != 0 && IsCustomerInTagSet(customers, ACustomerID) ? projectTemplate : 0;
}

bool TDBC_TaskTemplates::GetCompleteCurrentProjectOnFailure(qint64 ATaskTemplateID) const
{
    return Read(ATaskTemplateID, false,
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetCompleteCurrentProjectOnFailure(); });
}

qint64 TDBC_TaskTemplates::GetCreateProjectOnFailure(qint64 ATaskTemplateID) const
{
    // Gives the stored id as it is. Unlike GetCreateProjectOnCompletion, neither the liveness of
    // the template nor a client list plays a part.
    return Read(ATaskTemplateID, qint64(0),
        [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetCreateProjectOnFailure(); });
}

bool TDBC_TaskTemplates::GetReviewInvoice(qint64 ATaskTemplateID) const
{
    return Read(
        ATaskTemplateID, false, [](const TDBC_TaskTemplateRecord &ARecord) { return ARecord.GetReviewInvoice(); });
}

int TDBC_TaskTemplates::GetTaskTemplateCountByDefaultTaskOwner(qint64 AUserID)
{
    if (AUserID == 0)
        return 0;
    int count = 0;
    Iterate(true, [&](TDBC_TaskTemplateRecord *ARecord, bool &) {
        // The owner id is compared only together with the type totUser, because an equal number
        // under another owner type does not mean this user.
        if (!ARecord->GetDeletedValue() && ARecord->GetDefaultTaskOwnerType() == totUser
            && ARecord->GetDefaultTaskOwnerID() == AUserID)
            ++count;
    });
    return count;
}

int TDBC_TaskTemplates::GetTaskTemplateCountForProjectTemplateID(qint64 AProjectTemplateID)
{
    if (AProjectTemplateID == 0)
        return 0;
    int count = 0;
    // The handler leaves the stop flag alone, so the walk covers the whole table.
    ForEachLive(AProjectTemplateID, [&](TDBC_TaskTemplateRecord &, bool &) { ++count; });
    return count;
}

bool TDBC_TaskTemplates::FindReference(int AFieldIndex, qint64 AValue, QString &AAssignedTaskTemplateName)
{
    AAssignedTaskTemplateName.clear();
    // An id column without a reference reads as 0, so a search for 0 would match templates that
    // point nowhere.
    if (AValue == 0)
        return false;
    qint64 found = 0;
    Iterate(true, [&](TDBC_TaskTemplateRecord *ARecord, bool &AStop) {
        // Disabled templates count as references too; only deleted ones are passed over. The first
        // match ends the walk, so the name reported is one of possibly several.
        if (!ARecord->GetDeletedValue() && ARecord->GetIdOrZeroByIndex(AFieldIndex) == AValue) {
            found = ARecord->GetTaskTemplateID();
            AStop = true;
        }
    });
    if (found == 0)
        return false;
    // The combined name reads both caches, so it is built after the walk has released the table.
    AAssignedTaskTemplateName = TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskTemplateName(DBC_Factory(), found);
    return true;
}

bool TDBC_TaskTemplates::GetIsAssignedToOnTaskFailure(qint64 ATaskTemplateID, QString &AAssignedTaskTemplateName)
{
    return FindReference(IDX_TASK_TEMPLATE_TASK_TEMPLATE_ID_ON_FAILURE, ATaskTemplateID, AAssignedTaskTemplateName);
}

bool TDBC_TaskTemplates::GetIsAssignedToOnTaskClose(qint64 AProjectTemplateID, QString &AAssignedTaskTemplateName)
{
    // The value searched for is a project template id here, while the name returned is that of the
    // task template referring to it.
    return FindReference(
        IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE, AProjectTemplateID, AAssignedTaskTemplateName);
}

bool TDBC_TaskTemplates::HasDisabledTaskTemplates(qint64 AProjectTemplateID)
{
    return Iterate(true, [&](TDBC_TaskTemplateRecord *ARecord, bool &AStop) {
        // The stop flag doubles as the match: the first row meeting all three conditions ends the
        // walk, and Iterate then returns True.
        AStop = !ARecord->GetDeletedValue() && ARecord->GetProjectTemplateID() == AProjectTemplateID
            && ARecord->GetIsDisabled();
    });
}

void TDBC_TaskTemplates::Populate(
    TStringObjectList &AStrings, qint64 AProjectTemplateID, bool AShortNames, qint64 AExcludeID)
{
    TStringObjectList items;
    QString projectTemplateName;
    bool listed = false;
    // The flag and the name are copied out so that this holder is gone at the end of the if,
    // before the walk over the task templates begins.
    if (IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate
        = DBC_Factory()->GetDBC<TDBC_ProjectTemplates>()->GetRecordIntf(AProjectTemplateID)) {
        listed = !projectTemplate->GetDeletedValue() && !projectTemplate->GetIsDisabled();
        projectTemplateName = AShortNames ? QString() : projectTemplate->GetProjectTemplateName();
    }
    // A project template that is missing, deleted or disabled skips the walk, but the caller's
    // list is still replaced, by an empty one.
    if (listed)
        ForEachLive(AProjectTemplateID, [&](TDBC_TaskTemplateRecord &ARecord, bool &) {
            if (ARecord.GetTaskTemplateID() != AExcludeID)
                items.append({TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskOrderTaskTemplateName(
                                  projectTemplateName, ARecord.GetTaskTemplateName(), ARecord.GetTaskTemplateOrder()),
                    ARecord.GetTaskTemplateID()});
        });
    SortPickList(items);
    // The list is built aside and moved in at the end, so an error raised on the way leaves the
    // caller's list untouched.
    AStrings = std::move(items);
}

void TDBC_TaskTemplates::Populate(TStringObjectList &AStrings, bool AShortNames, qint64 AExcludeID)
{
    // The ids are gathered first so that the walk over the project templates has ended before
    // Populate opens their records one by one.
    std::vector<qint64> projectTemplates;
    DBC_Factory()->GetDBC<TDBC_ProjectTemplates>()->Iterate(true, [&](TDBC_ProjectTemplateRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue() && !ARecord->GetIsDisabled())
            projectTemplates.push_back(ARecord->GetProjectTemplateID());
    });
    TStringObjectList items;
    for (qint64 projectTemplate : projectTemplates) {
        TStringObjectList one;
        Populate(one, projectTemplate, AShortNames, AExcludeID);
        // Sorting happens inside each project template's block, not across the joined list. A
        // project template without live task templates adds nothing.
        items += one;
    }
    AStrings = std::move(items);
}

// ---- The order of the steps

void TDBC_TaskTemplates::ForEachLive(
    qint64 AProjectTemplateID, const std::function<void(TDBC_TaskTemplateRecord &, bool &)> &AHandler)
{
    // The handler runs during the walk, so it should copy out the ids and orders it needs and not
    // keep the reference to the record.
    Iterate(true, [&](TDBC_TaskTemplateRecord *ARecord, bool &AStop) {
        if (ARecord->GetProjectTemplateID() == AProjectTemplateID && IsLive(*ARecord))
            AHandler(*ARecord, AStop);
    });
}

qint64 TDBC_TaskTemplates::EndTaskTemplateID(qint64 AProjectTemplateID, int ASign)
{
    // The first candidate, then only one strictly lower (first) or higher (last) replaces it.
    qint64 found = 0;
    qint32 foundOrder = 0;
    ForEachLive(AProjectTemplateID, [&](TDBC_TaskTemplateRecord &ARecord, bool &) {
        const qint32 order = ARecord.GetTaskTemplateOrder();
        // The test for 0 admits the first live row whatever its order, so the starting foundOrder
        // is never compared. With orders 2, 1, 1 and ASign -1, the 2 is taken first, the first 1
        // replaces it and the second 1 does not.
        if (found == 0 || (ASign < 0 ? order < foundOrder : order > foundOrder)) {
            found = ARecord.GetTaskTemplateID();
            foundOrder = order;
        }
    });
    return found;
}

qint64 TDBC_TaskTemplates::GetFirstTaskTemplateID(qint64 AProjectTemplateID)
{
    return EndTaskTemplateID(AProjectTemplateID, -1);
}

qint64 TDBC_TaskTemplates::GetLastTaskTemplateID(qint64 AProjectTemplateID)
{
    return EndTaskTemplateID(AProjectTemplateID, 1);
}

qint32 TDBC_TaskTemplates::GetFirstTaskOrder(qint64 AProjectTemplateID)
{
    // Without a live template the id is 0, which GetTaskTemplateOrder answers with order 0.
    return GetTaskTemplateOrder(GetFirstTaskTemplateID(AProjectTemplateID));
}

qint32 TDBC_TaskTemplates::GetLastTaskOrder(qint64 AProjectTemplateID)
{
    return GetTaskTemplateOrder(GetLastTaskTemplateID(AProjectTemplateID));
}

qint64 TDBC_TaskTemplates::NeighbourTaskTemplateID(qint64 ATaskTemplateID, int ASign, qint32 &AOrder)
{
    AOrder = 0;
    // Only being cached is required: a disabled or deleted template still has neighbours, measured
    // from its stored order.
    if (ATaskTemplateID == 0 || !GetRecordIntf(ATaskTemplateID))
        return 0;
    const qint32 own = GetTaskTemplateOrder(ATaskTemplateID);
    // Set before the walk so that the template's own order remains when no neighbour turns up.
    AOrder = own;
    qint64 found = 0;
    qint64 gap = std::numeric_limits<qint32>::max();
    ForEachLive(GetProjectTemplateID(ATaskTemplateID), [&](TDBC_TaskTemplateRecord &ARecord, bool &) {
        // Widened to 64 bits before subtracting, since the difference of two 32-bit orders may not
        // fit in 32 bits. ASign turns the wanted direction positive: with own order 3, orders 1,
        // 2, 5 and ASign -1 the distances are 2, 1, -2, and order 2 wins; with ASign 1 they are
        // -2, -1, 2, and order 5 wins.
        const qint64 distance = (qint64(ARecord.GetTaskTemplateOrder()) - own) * ASign;
        // A distance of 0 is excluded, so the template itself and others sharing its order are
        // never neighbours. The test for 0 in found admits the first candidate even if its
        // distance exceeds the starting gap.
        if (distance > 0 && (found == 0 || distance < gap)) {
            gap = distance;
            found = ARecord.GetTaskTemplateID();
            AOrder = ARecord.GetTaskTemplateOrder();
        }
    });
    return found;
}

qint32 TDBC_TaskTemplates::GetPreviousTaskOrder(qint64 ATaskTemplateID)
{
    qint32 order = 0;
    // The returned id is ignored because the order says enough: a result equal to the template's
    // own order means that nothing comes before it.
    NeighbourTaskTemplateID(ATaskTemplateID, -1, order);
    return order;
}

qint32 TDBC_TaskTemplates::GetNextTaskOrder(qint64 ATaskTemplateID)
{
    qint32 order = 0;
    NeighbourTaskTemplateID(ATaskTemplateID, 1, order);
    return order;
}

qint64 TDBC_TaskTemplates::GetUpgradedTaskTemplateID(qint64 ATaskTemplateID)
{
    qint32 order = 0;
    // The order is a required output of the search but is not needed here; the id alone tells
    // whether there is a next step.
    return NeighbourTaskTemplateID(ATaskTemplateID, 1, order);
}

qint64 TDBC_TaskTemplates::GetDowngradedTaskTemplateID(qint64 ATaskTemplateID)
{
    qint32 order = 0;
    return NeighbourTaskTemplateID(ATaskTemplateID, -1, order);
}

double TDBC_TaskTemplates::GetProgress(qint64 AProjectTemplateID, qint64 ATaskTemplateID, bool ANew, bool AClosed)
{
    // An id that is not cached reads as order 0, so live templates with positive orders then all
    // count as still to come.
    const qint32 own = GetTaskTemplateOrder(ATaskTemplateID);
    int lower = 0, higher = 0;
    ForEachLive(AProjectTemplateID, [&](TDBC_TaskTemplateRecord &ARecord, bool &) {
        const qint32 order = ARecord.GetTaskTemplateOrder();
        // A comparison adds 1 when it holds and 0 otherwise. Templates sharing the current order,
        // the current one included, raise neither count and together form the single step added in
        // the divisor.
        lower += order < own;
        higher += order > own;
    });
    // Closed takes precedence when both flags are set.
    const int step = AClosed ? 3 : ANew ? 1 : 2;
    // With orders 1, 2, 3 and the step at 2, lower and higher are both 1 and the divisor is 9: new
    // gives 4/9 (44.4), under way 5/9 (55.6), closed 6/9 (66.7). The divisor is at least 3, so an
    // empty project template causes no division by zero.
    return double(3 * lower + step) * 100.0 / double((lower + higher + 1) * 3);
}

bool TDBC_TaskTemplates::CanContinueWorkflowOnFailure(qint64 ATaskTemplateID)
{
    // A live step with a lower order is enough to go back to, so the failure settings matter only
    // where there is none.
    if (ATaskTemplateID == 0 || GetDowngradedTaskTemplateID(ATaskTemplateID) != 0)
        return true;
    return Read(ATaskTemplateID, false, [](const TDBC_TaskTemplateRecord &ARecord) {
        // Looks at the stored on-failure id without checking that its target is live, which
        // GetTaskTemplateOnFailure does.
        return ARecord.GetTaskTemplateOnFailure() != 0 || ARecord.GetCompleteCurrentProjectOnFailure();
    });
}

qint32 TDBC_TaskTemplates::GetHighestTaskTemplateOrder(qint64 AProjectTemplateID)
{
    if (AProjectTemplateID == 0)
        return 0;
    // Starting from 0 makes the result at least 1 even when all the orders are negative. Orders 1,
    // 2, 5 give 6: the value returned is one that no live template uses yet.
    qint32 highest = 0;
    ForEachLive(AProjectTemplateID,
        [&](TDBC_TaskTemplateRecord &ARecord, bool &) { highest = std::max(highest, ARecord.GetTaskTemplateOrder()); });
    return highest + 1;
}

std::unique_ptr<TStdUniqueIdList> TDBC_TaskTemplates::TaskTemplatesOrdered(qint64 ATaskTemplateID, int ASign)
{
    // Null means an unknown template. A list that exists but is empty is also possible, for a
    // known template that is not live and has no live ones on the side asked for.
    if (ATaskTemplateID == 0 || !GetRecordIntf(ATaskTemplateID))
        return nullptr;
    const qint32 own = GetTaskTemplateOrder(ATaskTemplateID);
    auto ids = std::make_unique<TStdUniqueIdList>(16, true);
    ForEachLive(GetProjectTemplateID(ATaskTemplateID), [&](TDBC_TaskTemplateRecord &ARecord, bool &) {
        // Equality is included, so the template itself, when live, and others with its order
        // appear in both directions. With own order 3 among 1, 3, 3, 5, ASign 1 gives 3, 3, 5 and
        // ASign -1 gives 1, 3, 3.
        if ((qint64(ARecord.GetTaskTemplateOrder()) - own) * ASign >= 0)
            ids->TryAdd(ARecord.GetTaskTemplateID());
    });
    return ids;
}

std::unique_ptr<TStdUniqueIdList> TDBC_TaskTemplates::GetTaskTemplatesOrderedAfter(qint64 ATaskTemplateID)
{
    return TaskTemplatesOrdered(ATaskTemplateID, 1);
}

std::unique_ptr<TStdUniqueIdList> TDBC_TaskTemplates::GetTaskTemplatesOrderedBefore(qint64 ATaskTemplateID)
{
    return TaskTemplatesOrdered(ATaskTemplateID, -1);
}

std::vector<TDBC_TaskTemplates::TPair> TDBC_TaskTemplates::LivePairs(qint64 AProjectTemplateID)
{
    std::vector<TPair> pairs;
    ForEachLive(AProjectTemplateID, [&](TDBC_TaskTemplateRecord &ARecord, bool &) {
        pairs.push_back({ARecord.GetTaskTemplateID(), ARecord.GetTaskTemplateOrder()});
    });
    // The id breaks ties so that equal orders sort the same way every time; std::sort alone
    // promises nothing about the sequence of equal elements.
    std::sort(pairs.begin(), pairs.end(),
        [](const TPair &A, const TPair &B) { return A.Order != B.Order ? A.Order < B.Order : A.ID < B.ID; });
    return pairs;
}

void TDBC_TaskTemplates::Renumber(const std::vector<qint64> &AIDs, void *ABroadcaster)
{
    // The holders keep the table locked from the first write to the last, as the renumbering changes the
    // shared cached rows in place.
    std::vector<IDBC_CacheRecord<TDBC_TaskTemplateRecord>> held;
    held.reserve(AIDs.size());
    for (std::size_t i = 0; i < AIDs.size(); ++i) {
        IDBC_CacheRecord<TDBC_TaskTemplateRecord> taskTemplate = GetRecordIntf(AIDs[i]);
        // Returning here keeps the orders already written to earlier rows; nothing is rolled back.
        if (!taskTemplate)
            return;
        const qint32 order = qint32(i) + 1;
        // Rows already in place are neither written nor announced. For ids 7, 4, 9 with orders 1,
        // 3, 3 only template 4 changes, from 3 to 2.
        if (taskTemplate->GetTaskTemplateOrder() != order) {
            // Has to come before the new order is set; afterwards it would discard the mark of the
            // very change that is to be written.
            taskTemplate->ResetModified();
            taskTemplate->SetTaskTemplateOrder(order);
            taskTemplate->NotifyDBC_Update(ABroadcaster);
        }
        // Unchanged rows are held as well, and the holder must not be used after this move.
        held.push_back(std::move(taskTemplate));
    }
}

// The mutex parameter is left unnamed because the body does not touch it. The caller's hold on it
// keeps other renumberings out between the snapshot taken by LivePairs and the writes in Renumber.
void TDBC_TaskTemplates::ChangeTaskTemplateOrder(
    qint64 ATaskTemplateID, qint32 ANewOrder, void *ABroadcaster, const std::shared_ptr<IAtomicMutex> &)
{
    if (ATaskTemplateID == 0)
        return;
    // Also gives 0 for a template that is not cached, so the next test covers that case too.
    const qint64 projectTemplate = GetProjectTemplateID(ATaskTemplateID);
    if (projectTemplate == 0)
        return;
    const std::vector<TPair> pairs = LivePairs(projectTemplate);
    if (pairs.empty())
        return;
    const int n = int(pairs.size());
    // Turns the 1-based position into an index; 0 becomes -1 and, like a position beyond the end,
    // is then sent to the last place.
    int target = ANewOrder - 1;
    if (target < 0 || target >= n)
        target = n - 1;
    // The moved template lands before the one now at the target when it moves toward the front, after it
    // when it moves toward the end.
    std::vector<qint64> sequence;
    // Tells whether the loop has already gone by the moved template's old place, and so in which
    // direction it moves.
    bool passed = false;
    for (int i = 0; i < n; ++i) {
        const qint64 id = pairs[std::size_t(i)].ID;
        if (i != target) {
            if (id == ATaskTemplateID)
                passed = true;
            else
                sequence.push_back(id);
            continue;
        }
        // For ids 1, 2, 3, 4, moving 4 to position 2 meets the target before the template and
        // gives 1, 4, 2, 3; moving 1 to position 3 meets the template first and gives 2, 3, 1, 4.
        // A template already at its target is added here once and by neither of the next two
        // tests.
        if (!passed)
            sequence.push_back(ATaskTemplateID);
        if (id != ATaskTemplateID)
            sequence.push_back(id);
        if (passed)
            sequence.push_back(ATaskTemplateID);
    }
    // A template missing from the snapshot is inserted at the target without an old place being
    // left out, which makes n + 1 entries.
    if (int(sequence.size()) != n)
        return; // the template is not live: nothing is written
    Renumber(sequence, ABroadcaster);
}

void TDBC_TaskTemplates::NormalizeTaskTemplateOrders(
    qint64 AProjectTemplateID, void *ABroadcaster, const std::shared_ptr<IAtomicMutex> &)
{
    if (AProjectTemplateID == 0)
        return;
    std::vector<qint64> sequence;
    // Ids 5, 3, 8 with orders 2, 2, 7 sort to 3, 5, 8 and get 1, 2, 3; template 5 already has
    // order 2, so two rows are written.
    for (const TPair &pair : LivePairs(AProjectTemplateID))
        sequence.push_back(pair.ID);
    Renumber(sequence, ABroadcaster);
}

bool TDBC_TaskTemplates::CheckForDuplicateTaskTemplateName(const QString &ATaskTemplateName,
    qint64 AIgnoreTaskTemplateID, qint64 AProjectTemplateID, bool &AIsDisabled, bool &AIsDeleted)
{
    const QString key = TemplateNameKey(ATaskTemplateName);
    // Live, then disabled, then deleted-but-not-disabled templates of the project template.
    const auto pass = [&](bool ADisabled, bool ADeleted) {
        // The flags are set before the walk, so they describe the pass that found a match. Read
        // them only when the result is True: after a search without a match they hold the values
        // of the last pass, False and True.
        AIsDisabled = ADisabled;
        AIsDeleted = ADeleted;
        return Iterate(true, [&](TDBC_TaskTemplateRecord *ARecord, bool &AStop) {
            // The ignored id keeps a template from clashing with its own name when it is checked
            // again.
            AStop = ARecord->GetTaskTemplateID() != AIgnoreTaskTemplateID
                && ARecord->GetProjectTemplateID() == AProjectTemplateID && ARecord->GetDeletedValue() == ADeleted
                && ARecord->GetIsDisabled() == ADisabled && TemplateNameKey(ARecord->GetTaskTemplateName()) == key;
        });
    };
    // The passes run from left to right and stop at the first hit, so a live namesake is reported
    // ahead of a disabled or deleted one. A template that is both disabled and deleted matches
    // none of them and does not block the name.
    return pass(false, false) || pass(true, false) || pass(false, true);
}

} // namespace bcv
