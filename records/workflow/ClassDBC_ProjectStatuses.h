// The computed status of a project (task counts, last template task, progress, status text, icon mask
// and the template steps back and forward) and the controller that answers it by project id; projects
// that do not exist yet (negative ids) get theirs without a query.
#pragma once

#include "records/workflow/ClassDBC_ComputedBase.h"

#include <mutex>

namespace bcv {

class TDBC_ProjectRecord;
class TDBC_ProjectStatuses;

/// Bits of a project's icon mask: those of a task's and two more.
enum : qint32 {
    kProjectIconNotes = 1,
    kProjectIconDocuments = 2,
    kProjectIconEmails = 4,
    kProjectIconPendingProblems = 8,
    kProjectIconDueToday = 16,
    kProjectIconPastDeadline = 32,
    kProjectIconIdle = 64,
    kProjectIconFuture = 128,
};

/// The SELECT of project statuses, the same in both dialects; the framework adds the id conditions.
/// Pure; any thread.
TSQL_SelectQueryBuilder ProjectStatusSelectQueryBuilder();

/// A row of TDBC_ProjectStatuses. A null value reads as 0, false or empty.
class TDBC_ProjectStatusRecord : public TDBC_ComputedRecord
{
public:
    using TDBC_ComputedRecord::TDBC_ComputedRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    TSQL_SelectQueryBuilder CreateSelectQueryBuilder() const override;
    using TSQL_Record::CreateSelectQueryBuilder;
    /// Progress, the template steps, status text and icon mask; a project id of 0 or below is a project
    /// not started yet. Reads the task templates' cache.
    void Compute() override;

    qint64 GetProjectID() const { return GetIdentityValue(); }
    qint64 GetProjectTemplateID() const;
    bool GetIsClosed() const;
    bool GetIsDeleted() const;
    bool GetIsActive() const;
    TDateTime GetProjectDeadline() const;
    qint32 GetOpenTasks() const;
    qint32 GetClosedTasks() const;
    qint32 GetActiveTasks() const;
    qint64 GetLastTaskID() const;
    qint64 GetLastTaskTemplateID() const;
    bool GetLastTaskClosed() const;
    TDateTime GetLastTaskCreated() const;
    TDateTime GetLastTaskUpdated() const;
    qint64 GetDowngradeTaskTemplateID() const;
    qint64 GetUpgradeTaskTemplateID() const;
    QString GetProgress() const;
    QString GetProjectStatus() const;
    qint32 GetIconMask() const;
    qint32 GetProblemPendingCount() const;
    qint32 GetProblemSolvedCount() const;
    qint32 GetEmailCount() const;
    qint32 GetDocumentCount() const;
    qint32 GetNoteCount() const;

    void SetIsClosed(bool AValue);
    void SetIsDeleted(bool AValue);
    void SetIsActive(bool AValue);
    /// Null for 0.
    void SetProjectDeadline(TDateTime AValue);
    void SetDowngradeTaskTemplateID(qint64 AValue);
    void SetUpgradeTaskTemplateID(qint64 AValue);
    /// Trimmed; null when empty.
    void SetProgress(const QString &AValue);
    void SetProjectStatus(const QString &AValue);
    void SetIconMask(qint32 AValue);
    void SetEmailCount(qint32 AValue);
    void SetDocumentCount(qint32 AValue);
    void SetNoteCount(qint32 AValue);
    /// The deleted and completed flags and the deadline of the project row.
    void SetProjectInfo(const TDBC_ProjectRecord &AProjectRecord);

    /// The status text of the project; empty for id 0 and when there is none.
    static QString GetProjectStatusDescription(TDBC_Factory *AFactory, bool ALoadIfNotInCache, qint64 AProjectID);

private:
    const TDBC_ProjectStatuses &Columns() const;
    void SetTextOrNull(int AIndex, const QString &AValue);
};

/// The computed controller of project statuses (entity type 66, never in the change log). Registered by
/// RegisterWorkflowRecords; caching is switched on by the consumers (see the project status cache of the
/// workflow screens).
class TDBC_ProjectStatuses : public TDBC_ComputedController<TDBC_ProjectStatusRecord>
{
public:
    explicit TDBC_ProjectStatuses(TDBC_Factory *ADBC_Factory);

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    void Clear() override;

    /// A negative id is answered at once on the calling thread; others as for every computed record.
    void SendToListener(const TDBC_MonitorListener &AListener, qint64 AEntityID, const QStringList &ASelectableFields,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading) override;
    /// The real ids are loaded first (framed by their own start and finish), then the negative ones are
    /// delivered in a frame of their own, then the caller's finish handler runs.
    void SendToListener(const TDBC_MonitorListener &AListener, std::unique_ptr<TStdUniqueIdList> AEntityIDs,
        bool AIsLoader, const QStringList &ASelectableFields, const QString &AOrderCondition,
        const TDBC_OnFinishHandler &AOnFinishHandler, bool ASkipStartFinishLoading) override;
    using TDBC_ComputedBase::SendToListener;

    int IDX_ProjectID = -1, IDX_IsDeleted = -1, IDX_ProjectTemplateID = -1, IDX_IsClosed = -1, IDX_ProjectDeadline = -1,
        IDX_IsActive = -1, IDX_Progress = -1, IDX_IconMask = -1, IDX_ProjectStatus = -1, IDX_OpenTasks = -1,
        IDX_ClosedTasks = -1, IDX_ActiveTasks = -1, IDX_DowngradeTaskTemplateID = -1, IDX_UpgradeTaskTemplateID = -1,
        IDX_LastTaskID = -1, IDX_LastTaskTemplateID = -1, IDX_LastTaskClosed = -1, IDX_LastTaskCreated = -1,
        IDX_LastTaskUpdated = -1, IDX_ProjectProblemPendingCount = -1, IDX_ProjectProblemSolvedCount = -1,
        IDX_EmailCount = -1, IDX_DocumentCount = -1, IDX_NoteCount = -1;

protected:
    bool IsComputedWithoutQuery(qint64 AEntityID) const override { return AEntityID < 0; }

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
