// The computed status of a task (counts of its e-mails, documents, notes and problems, its status text,
// deadline warnings and icon mask) and the controller that answers it by task id.
#pragma once

#include "records/workflow/ClassDBC_ComputedBase.h"
#include "records/workflow/ClassWF_ProjectTaskStatus.h"
#include "records/workflow/ClassWF_TaskTense.h"
#include "sql/driver/SQL_DatabaseConnectionSettings.h"

#include <mutex>

namespace bcv {

class TDBC_TaskRecord;
class TDBC_TaskStatuses;

/// Bits of a task's icon mask.
enum : qint32 {
    kTaskIconNotes = 1,
    kTaskIconDocuments = 2,
    kTaskIconEmails = 4,
    kTaskIconPendingProblems = 8,
    kTaskIconDueToday = 16,
    kTaskIconPastDeadline = 32,
};

/// The SELECT of task statuses in the dialect (MySQL: correlated counts; SQL Server: common table
/// expressions, conditions naming "tasks"); the framework adds the id conditions. Raises "Invalid SQL
/// driver code" for another kind. Pure; any thread.
TSQL_SelectQueryBuilder TaskStatusSelectQueryBuilder(TSqlDriverType ADriverType);

/// A row of TDBC_TaskStatuses. A null value reads as 0, false or empty.
class TDBC_TaskStatusRecord : public TDBC_ComputedRecord
{
public:
    using TDBC_ComputedRecord::TDBC_ComputedRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    TSQL_SelectQueryBuilder CreateSelectQueryBuilder() const override;
    using TSQL_Record::CreateSelectQueryBuilder;
    /// Status and text, icon mask and warning text from the loaded fields, by the local date of now.
    void Compute() override;

    qint64 GetTaskID() const { return GetIdentityValue(); }
    qint32 GetIconMask() const;
    qint32 GetProblemPendingCount() const;
    qint32 GetProblemSolvedCount() const;
    QString GetPendingProblemSolutions() const;
    QString GetTaskProblems() const;
    qint32 GetEmailCount() const;
    qint32 GetDocumentCount() const;
    qint32 GetNoteCount() const;
    bool GetTaskIsCompleted() const;
    bool GetTaskIsActive() const;
    TWF_ProjectTaskStatus GetProjectTaskStatus() const;
    QString GetProjectTaskStatusDescription() const;
    /// Whole days; 0 for none.
    TDateTime GetTaskDeadline() const;
    TDateTime GetProjectDeadline() const;
    /// Local times; 0 for none.
    TDateTime GetTaskCreatedTimeStampLocal() const;
    TDateTime GetTaskUpdatedTimeStampLocal() const;
    TDateTime GetTaskCompletedTimeStampLocal() const;

    void SetEmailCount(qint32 AValue);
    void SetDocumentCount(qint32 AValue);
    void SetNoteCount(qint32 AValue);
    /// Completed, active, the three time stamps and the deadline of the task row.
    void SetTaskInfo(const TDBC_TaskRecord &ATaskRecord);

    // The class-level getters of the grid columns (ALoadIfNotInCache false) and editors (true).
    // Future and skipped rows answer from the tense alone; an id without a status answers the default.
    static QString GetTaskProblems(
        TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID);
    static QString GetProjectTaskStatusDescription(
        TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID);
    static qint32 GetIconMask(TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID);
    static TWF_ProjectTaskStatus GetProjectTaskStatus(
        TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID);
    static qint32 GetProblemPendingCount(
        TDBC_Factory *AFactory, TWF_TaskTense ATense, bool ALoadIfNotInCache, qint64 ATaskID);

private:
    const TDBC_TaskStatuses &Columns() const;
    TDateTime ServerTzToLocal(int AIndex) const;
};

/// The computed controller of task statuses (entity type 68, never in the change log). Registered by
/// RegisterWorkflowRecords; caching is switched on by the consumers (see the task status cache of the
/// workflow screens).
class TDBC_TaskStatuses : public TDBC_ComputedController<TDBC_TaskStatusRecord>
{
public:
    explicit TDBC_TaskStatuses(TDBC_Factory *ADBC_Factory);

    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    void Clear() override;

    int IDX_TaskID = -1, IDX_IconMask = -1, IDX_TaskProblemPendingCount = -1, IDX_TaskProblemSolvedCount = -1,
        IDX_PendingProblemSolutions = -1, IDX_TaskProblems = -1, IDX_EmailCount = -1, IDX_DocumentCount = -1,
        IDX_NoteCount = -1, IDX_TASK_COMPLETED = -1, IDX_TASK_ACTIVE = -1, IDX_TASK_CREATED = -1, IDX_TASK_UPDATED = -1,
        IDX_TASK_COMPLETED_TIMESTAMP_UTC = -1, IDX_TASK_DUEBY = -1, IDX_TICKET_DUEBY = -1, IDX_ProjectTaskStatus = -1,
        IDX_ProjectTaskStatusDescription = -1;

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
