// The cached controller of TT_TASK_TYPES: every task template in memory, kept current from the change
// log, with the lookups of the workflow, the order of the steps of each project template and its
// renumbering.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/StatusEnumeration.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/AtomicMutexes.h"
#include "records/workflow/ClassDBC_TaskTemplateRecord.h"

#include <QString>
#include <functional>
#include <memory>

namespace bcv {

/// One per factory (TDBC_Factory::GetDBC<TDBC_TaskTemplates>); entity type 38. Cached from schema 176;
/// follows the change log from schema 196.
///
/// A template is deleted when its deleted flag is neither Null nor False, live when neither deleted
/// nor disabled. Only live templates take part in a workflow, at their order among the templates of
/// their project template; of several candidates with the same order the first in the cache's order
/// is kept. Lookups never fail for id 0 or an id not cached: they answer the defaults stated.
///
/// Load, Clear and CreateDatabaseRecord: the factory's thread. Lookups: any thread; each waits for a
/// running load, raises what the cache's wait raises and queries nothing. The renumbering operations
/// run on the caller's thread, which holds the workflow lock, and raise what a row write raises (the
/// rows written before stay written). Not copyable.
class TDBC_TaskTemplates : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_TaskTemplateRecord *ARecord, bool &AStop)>;

    explicit TDBC_TaskTemplates(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    /// Starts the cache's load; from schema 196 on also polling the change log.
    void Load() override;
    /// A new TDBC_TaskTemplateRecord (owned by the caller) with the columns the open database has.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_TaskTemplateRecord> GetRecordIntf(qint64 ATaskTemplateID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    // ---- Lookups by id (0 and ids not cached: "a new task template", "an unknown task template", False,
    // 0, owner type 1 with id 0, a blank text)

    QString GetTaskTemplateName(qint64 ATaskTemplateID) const;
    bool GetIsDeleted(qint64 ATaskTemplateID) const;
    qint32 GetTaskTemplateOrder(qint64 ATaskTemplateID) const;
    TWF_TaskOwner GetDefaultTaskOwner(qint64 ATaskTemplateID) const;
    TWF_TaskOwnerType GetDefaultTaskOwnerType(qint64 ATaskTemplateID) const;
    TExtRichText GetDefaultTaskInstructions(qint64 ATaskTemplateID) const;
    bool GetRequireManagerToClose(qint64 ATaskTemplateID) const;
    /// The on-failure template when it is live, else 0.
    qint64 GetTaskTemplateOnFailure(qint64 ATaskTemplateID) const;
    bool GetUpgradeProjectOnClose(qint64 ATaskTemplateID) const;
    bool GetAttachNoteOnClose(qint64 ATaskTemplateID) const;
    bool GetAttachFileOnClose(qint64 ATaskTemplateID) const;
    bool GetCreateWorkTimeOnClose(qint64 ATaskTemplateID) const;
    bool GetIsEmailOnComplete(qint64 ATaskTemplateID) const;
    qint64 GetProjectTemplateID(qint64 ATaskTemplateID) const;
    /// Body and subject of the completion e-mail (filled even when the option is off); the option.
    bool GetCustomerEmailOnCompleteEmailTemplate(qint64 ATaskTemplateID, TExtRichText &ABody, QString &ASubject) const;
    /// The project template to create on completion for the client; 0 for a template that is not
    /// live and for a client outside its client list. A malformed list raises the parser's error.
    qint64 GetCreateProjectOnCompletion(qint64 ATaskTemplateID, qint64 ACustomerID) const;
    bool GetCompleteCurrentProjectOnFailure(qint64 ATaskTemplateID) const;
    qint64 GetCreateProjectOnFailure(qint64 ATaskTemplateID) const;
    bool GetReviewInvoice(qint64 ATaskTemplateID) const;
    /// Templates not deleted (disabled ones too) whose default owner is the named user.
    int GetTaskTemplateCountByDefaultTaskOwner(qint64 AUserID);
    /// Live templates of the project template.
    int GetTaskTemplateCountForProjectTemplateID(qint64 AProjectTemplateID);
    /// Whether a template not deleted continues with this one on failure; its combined name.
    bool GetIsAssignedToOnTaskFailure(qint64 ATaskTemplateID, QString &AAssignedTaskTemplateName);
    /// Whether a template not deleted creates projects of the project template on completion.
    bool GetIsAssignedToOnTaskClose(qint64 AProjectTemplateID, QString &AAssignedTaskTemplateName);
    /// Whether a template of the project template is disabled and not deleted.
    bool HasDisabledTaskTemplates(qint64 AProjectTemplateID);
    /// Replaces the list by the live templates of the project template (nothing when that is not cached,
    /// disabled or deleted) but AExcludeID: "Template >> 03 >> Task" ("03 >> Task" with short names)
    /// and the id, sorted by text without regard to case.
    void Populate(TStringObjectList &AStrings, qint64 AProjectTemplateID, bool AShortNames, qint64 AExcludeID);
    /// The same for every live project template, in the project template cache's order.
    void Populate(TStringObjectList &AStrings, bool AShortNames, qint64 AExcludeID);

    // ---- The order of the steps

    qint64 GetFirstTaskTemplateID(qint64 AProjectTemplateID);
    qint64 GetLastTaskTemplateID(qint64 AProjectTemplateID);
    qint32 GetFirstTaskOrder(qint64 AProjectTemplateID);
    qint32 GetLastTaskOrder(qint64 AProjectTemplateID);
    /// The nearest order below (above) the template's own among the live templates of its project
    /// template; its own order when there is none; 0 for id 0 or a template not cached.
    qint32 GetPreviousTaskOrder(qint64 ATaskTemplateID);
    qint32 GetNextTaskOrder(qint64 ATaskTemplateID);
    /// The live template with the nearest order above (below) the template's own; 0 when none.
    qint64 GetUpgradedTaskTemplateID(qint64 ATaskTemplateID);
    qint64 GetDowngradedTaskTemplateID(qint64 ATaskTemplateID);
    /// How far along its workflow the step is, in percent: each step weighs three units, the current one
    /// one third when new, two when under way, all three when closed.
    double GetProgress(qint64 AProjectTemplateID, qint64 ATaskTemplateID, bool ANew, bool AClosed);
    /// False only for the first step when it neither names an on-failure template nor completes the
    /// project on failure (or is not cached).
    bool CanContinueWorkflowOnFailure(qint64 ATaskTemplateID);
    /// One more than the highest order of the live templates (1 for none; 0 for id 0).
    qint32 GetHighestTaskTemplateOrder(qint64 AProjectTemplateID);
    /// The live templates of the template's project template ordered at or after (before) it; the caller
    /// owns the list; null for id 0 or a template not cached.
    std::unique_ptr<TStdUniqueIdList> GetTaskTemplatesOrderedAfter(qint64 ATaskTemplateID);
    std::unique_ptr<TStdUniqueIdList> GetTaskTemplatesOrderedBefore(qint64 ATaskTemplateID);
    /// Moves the live template to position ANewOrder (1-based; 0, below or beyond the last: the end) among
    /// the live templates of its project template and renumbers them 1..n, writing only the rows whose
    /// order changes, each announced with ABroadcaster and no audit record. A template that is not live
    /// writes nothing. AAtomicMutex is the workflow lock the caller holds for the call.
    void ChangeTaskTemplateOrder(qint64 ATaskTemplateID, qint32 ANewOrder, void *ABroadcaster,
        const std::shared_ptr<IAtomicMutex> &AAtomicMutex);
    /// Renumbers the live templates of the project template 1..n by (order, id), as above.
    void NormalizeTaskTemplateOrders(
        qint64 AProjectTemplateID, void *ABroadcaster, const std::shared_ptr<IAtomicMutex> &AAtomicMutex);
    /// Whether another template of the project template bears the name (letters a to z without regard
    /// to case, trimmed): a live one (both flags False), else a disabled one (AIsDisabled), else a deleted
    /// one that is not disabled (AIsDeleted).
    bool CheckForDuplicateTaskTemplateName(const QString &ATaskTemplateName, qint64 AIgnoreTaskTemplateID,
        qint64 AProjectTemplateID, bool &AIsDisabled, bool &AIsDeleted);

    static constexpr int kEmailOnCompleteTablesVersion = 183;
    static constexpr int kPollingTablesVersion = 196;

    int IDX_TASK_TEMPLATE_ID = -1;
    int IDX_TASK_TEMPLATE_IS_DELETED = -1;
    int IDX_TASK_TEMPLATE_NAME = -1;
    int IDX_TASK_TEMPLATE_DUETIME = -1;
    int IDX_TASK_TEMPLATE_PROJECT_TEMPLATE_ID = -1;
    int IDX_TASK_TEMPLATE_ORDER = -1;
    int IDX_TASK_TEMPLATE_DEFAULT_MANAGER_ID = -1;
    int IDX_TASK_TEMPLATE_INSTRUCTIONS = -1;
    int IDX_TASK_TEMPLATE_IS_UPGRADE_PROJECT_ON_CLOSE = -1;
    int IDX_TASK_TEMPLATE_IS_ATTACH_FILE_ON_CLOSE = -1;
    int IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE = -1;
    int IDX_TASK_TEMPLATE_TASK_TEMPLATE_ID_ON_FAILURE = -1;
    int IDX_TASK_TEMPLATE_IS_REQUIRE_MANAGER_TO_CLOSE = -1;
    int IDX_TASK_TEMPLATE_REVIEW_INVOICE = -1;
    int IDX_TASK_TEMPLATE_INSTRUCTIONS_RTF = -1;
    int IDX_TASK_TEMPLATE_IS_DISABLED = -1;
    int IDX_TASK_TEMPLATE_OWNER_TYPE = -1;
    int IDX_TASK_TEMPLATE_IS_ATTACH_NOTE_ON_CLOSE = -1;
    int IDX_TASK_TEMPLATE_IS_CREATE_WORKTIME_ON_CLOSE = -1;
    int IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_FAILURE = -1;
    int IDX_TASK_TEMPLATE_IS_COMPLETE_CURRENT_PROJECT_ON_FAILURE = -1;
    int IDX_TASK_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE = -1;
    int IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE = -1;
    int IDX_TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT = -1;
    int IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY = -1;
    int IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF = -1;
    int IDX_TASK_TEMPLATE_DBCMT_ID = -1;
    int IDX_TASK_TEMPLATE_CREATED_TIMESTAMP_UTC = -1;
    int IDX_TASK_TEMPLATE_UPDATED_TIMESTAMP_UTC = -1;

private:
    struct TPair {
        qint64 ID;
        qint32 Order;
    };
    /// The value the getter reads from the cached template; ADefault for id 0 or a template not cached.
    template<class T, class G> T Read(qint64 ATaskTemplateID, T ADefault, G AGetter) const;
    /// The live templates of the project template, sorted by order, then id.
    std::vector<TPair> LivePairs(qint64 AProjectTemplateID);
    /// Calls the handler with each live template of the project template, read-only, until it stops.
    void ForEachLive(qint64 AProjectTemplateID, const std::function<void(TDBC_TaskTemplateRecord &, bool &)> &AHandler);
    /// The first (ASign -1) or last (1) live template of the project template.
    qint64 EndTaskTemplateID(qint64 AProjectTemplateID, int ASign);
    /// The live template of the same project template with the nearest order below (ASign -1) or above
    /// (1), 0 when none; AOrder its order, the template's own when none, 0 for id 0 or not cached.
    qint64 NeighbourTaskTemplateID(qint64 ATaskTemplateID, int ASign, qint32 &AOrder);
    /// The live templates ordered at or before (-1) or after (1) the template; null for 0 or not cached.
    std::unique_ptr<TStdUniqueIdList> TaskTemplatesOrdered(qint64 ATaskTemplateID, int ASign);
    /// Writes order i + 1 to the i-th template where it differs; stops at a template no longer cached.
    void Renumber(const std::vector<qint64> &AIDs, void *ABroadcaster);
    /// The scan of the combined-name references: the first template not deleted whose id column equals
    /// AValue.
    bool FindReference(int AFieldIndex, qint64 AValue, QString &AAssignedTaskTemplateName);
};

} // namespace bcv
