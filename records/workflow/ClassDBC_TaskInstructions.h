// The owner and instructions a project gives each step of its workflow (TT_TICKET_INSTRUCTIONS): the
// uncached controller with its reads and writes, the row and its table, and the list the create-project
// dialog gathers until the project exists.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/ClassWF_TaskOwner.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "security/ClassWF_OwnerAssignmentMode.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace bcv {

class TDBC_TaskInstructions;

/// One row. Accessors go through the controller's indexes; every setter marks its column modified.
/// One thread at a time.
class TDBC_TaskInstructionsRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    /// Plain text (Null reads empty) and the packed rich text as stored.
    TExtRichText GetTaskInstructions() const;
    /// The plain text trimmed, Null when empty; the rich text as given.
    void SetTaskInstructions(const TExtRichText &AValue);
    qint64 GetTaskOwnerID() const;
    void SetTaskOwnerID(qint64 AValue);
    /// Raises "Invalid task owner type value: " for a stored code outside 0..5.
    TWF_TaskOwner GetTaskOwner() const;
    /// The type's code (Null for 0) and the id.
    void SetTaskOwner(const TWF_TaskOwner &AValue);
    qint64 GetProjectID() const;
    void SetProjectID(qint64 AValue);
    qint64 GetTaskTemplateID() const;
    void SetTaskTemplateID(qint64 AValue);

private:
    const TDBC_TaskInstructions &Controller() const;
};

/// The rows of one project, indexed by task template. Loads on the calling thread.
class TDBC_TaskInstructionsRecordTable : public TDBC_Table
{
public:
    explicit TDBC_TaskInstructionsRecordTable(TDBC_Factory *ADBC_Factory);
    /// Loads the rows of the project.
    void LoadForProject(qint64 AProjectID);
    /// The row of the template the index visits last, or nullptr; the row stays the table's.
    TDBC_TaskInstructionsRecord *FindRecordForTaskTemplateID(qint64 ATaskTemplateID) const;
    /// Every row under the table's lock.
    void Iterate(const std::function<void(TDBC_TaskInstructionsRecord *ARecord)> &AHandler);

private:
    TSQL_NonUniqueIdTableIndex *FTaskTemplateIndex = nullptr;
};

/// One step's chosen owner and instructions. A value record.
struct TWF_TaskOwnerAndInstructions {
    TExtRichText TaskInstructions;
    qint64 TaskTemplateID = 0;
    TWF_TaskOwner TaskOwner;
};

/// The choices of the create-project dialog by task template id, in the order they were added. A value
/// type; one thread at a time.
class TWF_TaskOwnerAndInstructionsList
{
public:
    /// Adds or replaces the entry of AValue.TaskTemplateID.
    void Set(const TWF_TaskOwnerAndInstructions &AValue);
    bool IsEmpty() const { return FItems.empty(); }
    int Count() const { return int(FItems.size()); }
    const std::vector<TWF_TaskOwnerAndInstructions> &Items() const { return FItems; }
    std::unique_ptr<TWF_TaskOwnerAndInstructionsList> GetCopy() const;

    /// Stores every entry for the project (DB_SetTaskInstructions on one query, without refreshing the
    /// project each time), then refreshes the project's update time once when the project is above 0.
    /// Nothing for an empty list. Runs on the calling thread; raises what the statements raise.
    void PostInstructions(TDBC_Factory *ADBC_Factory, qint64 AProjectID, const TWF_WriteFrame &AFrame) const;

private:
    std::vector<TWF_TaskOwnerAndInstructions> FItems;
};

/// The uncached controller of TT_TICKET_INSTRUCTIONS, entity type 67. Its writes announce nothing and
/// post no audit record. Queries: any thread, on the calling thread; they raise what the database
/// raises. Not copyable.
class TDBC_TaskInstructions : public TDBC_Base
{
public:
    explicit TDBC_TaskInstructions(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    /// A new TDBC_TaskInstructionsRecord, owned by the caller.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The project's row for the template (oamFromPreviousProject), else the template's defaults
    /// (oamFromProjectTemplate).
    void DB_GetTaskInstructions(TSQL_Query &AQuery, qint64 AProjectID, qint64 ATaskTemplateID,
        TExtRichText &ANewInstructions, TWF_TaskOwner &ANewOwner, TWF_OwnerAssignmentMode &AOwnerAssignmentMode);
    /// Updates the pair's rows, or inserts one when there is none; then, when asked and the project is
    /// above 0, refreshes the project's update time.
    void DB_SetTaskInstructions(TSQL_Query &AQuery, qint64 AProjectID, qint64 ATaskTemplateID,
        const TExtRichText &ATaskInstructions, const TWF_TaskOwner &ATaskOwner, bool AUpdateProjectTimestamp,
        const TWF_WriteFrame &AFrame);
    void DB_SetTaskInstructions(qint64 AProjectID, qint64 ATaskTemplateID, const TExtRichText &ATaskInstructions,
        const TWF_TaskOwner &ATaskOwner, bool AUpdateProjectTimestamp, const TWF_WriteFrame &AFrame);
    void DeleteTaskInstructionsForProject(qint64 AProjectID);
    /// Hands every row owned by the old user id to the new one, whatever its owner type.
    void DB_ChangeInstructionsTaskOwnerID(qint64 AOldUserID, qint64 ANewUserID);

    int IDX_TT_INSTRUCTION_ID = -1;
    int IDX_TT_TICKET_ID = -1;
    int IDX_TT_TASK_TYPE_ID = -1;
    int IDX_TT_TASK_INSTRUCTIONS = -1;
    int IDX_TT_TASK_OWNER = -1;
    int IDX_TT_TASK_INSTRUCTIONS_RTF = -1;
    int IDX_TT_TASK_OWNER_TYPE = -1;

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
