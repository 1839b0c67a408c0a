// The uncached controller of TT_TASKS: the table's columns and in-memory fields, its rows, the map of
// which project each task belongs to, and the direct queries about single tasks and task counts.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "platform/richtext/ExtRichText.h"
#include "records/workflow/TaskColumns.h"

#include <QString>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_TaskRecord;

/// One per factory (TDBC_Factory::GetDBC<TDBC_Tasks>); entity type 39. Polls the change log from schema
/// 196. Queries: any thread, on the calling thread; they raise what the database raises; Null reads 0.
/// Not copyable.
class TDBC_Tasks : public TDBC_Base
{
public:
    explicit TDBC_Tasks(TDBC_Factory *ADBC_Factory);
    ~TDBC_Tasks() override;

    void UpdateForeignKeys(TSQL_Record *ARecord) override;
    void Clear() override;
    /// A new TDBC_TaskRecord (owned by the caller).
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    void Load() override;

    /// Task id to project id for the tasks that belong to a project.
    TDBC_ForeignKeys &ProjectForeignKeys() { return *FProjectForeignKeys; }

    /// The row (owned by the caller); "Query returned no rows" for an unknown id.
    std::unique_ptr<TDBC_TaskRecord> GetByTaskID(qint64 ATaskID);
    /// Open tasks of the owner (office); 0 without a query for an id not above 0.
    qint32 GetTaskCountByOwner(qint64 AUserID);
    qint32 GetTaskCountByOffice(qint64 AOfficeID);
    qint64 DB_GetTaskOwner(qint64 ATaskID);
    qint64 DB_GetTaskOwner(TSQL_Query &AQuery, qint64 ATaskID);
    qint64 DB_GetTaskTemplateID(TSQL_Query &AQuery, qint64 ATaskID);
    /// The instructions' plain text; empty also when the query fails.
    QString DB_GetTaskInfo(TSQL_Query &AQuery, qint64 ATaskID) noexcept;
    /// Instructions (plain text trimmed), owner and deadline; 0 and blank without a row.
    void DB_GetTaskInfo(
        TSQL_Query &AQuery, qint64 ATaskID, TExtRichText &ARichText, qint64 &AOwnerID, TDateTime &ADeadline);
    /// Template, owner, project, its template and owner (0 without a project), client.
    void DB_GetTaskInfo(TSQL_Query &AQuery, qint64 ATaskID, qint64 &ATaskTypeID, qint64 &ATaskOwnerID,
        qint64 &AProjectID, qint64 &AProjectTemplateID, qint64 &AProjectOwnerID, qint64 &ACustomerID);
    /// As above with the manager, instructions, both deadlines and the priority.
    void DB_GetTaskInfo(TSQL_Query &AQuery, qint64 ATaskID, TExtRichText &ATaskInfo, qint64 &ATaskTypeID,
        qint64 &ATaskOwnerID, qint64 &ATaskManagerID, TDateTime &ATaskDeadline, qint64 &AProjectID,
        qint64 &AProjectTemplateID, qint64 &AProjectOwnerID, TDateTime &AProjectDeadline, qint64 &ACustomerID,
        qint64 &ATaskPriority);
    /// Template, project, project template and client on a query of its own.
    void DB_GetTaskInfo(
        qint64 ATaskID, qint64 &ATaskTemplateID, qint64 &AProjectID, qint64 &AProjectTemplateID, qint64 &ACustomerID);
    /// 0 without a query for task 0.
    qint64 DB_GetTaskTemplateID(qint64 ATaskID);
    /// Template, project, project template and the instructions' text; all 0 or empty without a row.
    void DB_GetTaskInfo(TSQL_Query &AQuery, qint64 ATaskID, qint64 &ATaskTemplateID, qint64 &AProjectID,
        qint64 &AProjectTemplateID, QString &ATaskInfo);
    qint32 DB_GetOpenTaskCountByTaskTemplate(qint64 ATaskTemplateID);

    static constexpr int kOfficeColumnTablesVersion = 192;
    static constexpr int kPollingTablesVersion = 196;
    QString OfficeColumnName() const;

    int IDX_TASK_ID = -1;
    BCV_TASK_COLUMNS(BCV_COLUMN_INDEX)

private:
    qint32 CountOpenTasks(const QString &AColumn, qint64 AID);
    /// The task joined with its project, read by ATaskRow (nothing without a row).
    void ReadTaskWithProject(TSQL_Query &AQuery, const QString &AColumns, qint64 ATaskID,
        const std::function<void(TSQL_Query &ARow)> &ATaskRow);

    std::unique_ptr<TDBC_ForeignKeys> FProjectForeignKeys;
    std::mutex FColumnsLock;
};

} // namespace bcv
