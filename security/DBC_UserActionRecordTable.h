// An in-memory table of audit records: the action history of one entity, or a batch of prepared records
// held back to be written together before a later action.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "security/DBC_UserActionRecord.h"

#include <functional>
#include <memory>

namespace bcv {

/// Rows of the factory's TDBC_UserActions keyed by ACTION_ID, guarded by the table's re-entrant lock
/// (TSQL_Table). A batch table numbers its rows 1, 2, 3 … in push order through ACTION_ID; the numbers
/// never reach the database. A batch belongs to one owner record and is not shared. Not copyable:
/// GetCopy.
class TDBC_UserActionRecordTable : public TDBC_Table
{
public:
    /// AStop starts false; set it to end the walk after this row. The row stays the table's.
    using TIterateHandler = std::function<void(TDBC_UserActionRecord *ARecord, bool &AStop)>;
    /// Receives every row; the row stays the table's.
    using TConsumeHandler = std::function<void(TDBC_UserActionRecord *ARecord)>;

    /// An empty table on the factory's TDBC_UserActions. Raises "Failed to locate DBC controller:
    /// TDBC_UserActions" when the factory has none.
    explicit TDBC_UserActionRecordTable(TDBC_Factory *ADBC_Factory);

    /// A new empty table on the same factory, with copies of the rows when ACopyRecords. Owned by the
    /// caller; a TDBC_UserActionRecordTable.
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;

    using TDBC_Table::LoadTable;
    /// Adds the history of one entity, newest first: the rows whose column for the kind (the actor's for
    /// taeUser) holds the id. A kind without a column on the open database loads nothing. Raises what the
    /// query raises. Calling thread.
    void LoadTable(TUserActionEntityType AUserActionEntityType, qint64 AEntityID);

    /// Hands every row to the handler under the table's lock until one sets the stop flag; returns it.
    bool Iterate(const TIterateHandler &AIterateHandler);
    /// Hands every row to the handler under the table's lock.
    void Consume(const TConsumeHandler &AConsumeHandler);

    /// What the batch's pusher does: takes the record over and gives it the next sequence number (the row
    /// count before the add plus 1) as its ACTION_ID.
    void Push(std::unique_ptr<TDBC_UserActionRecord> ARecord);
    /// Writes every record in ascending sequence, each through TDBC_UserActionRecord::Post with the
    /// broadcaster and thread (which frees it), and empties the table. The lock is held throughout. A
    /// failing record ends the batch: it is freed by its own Post, the records after it stay in the
    /// table unwritten and the error passes on.
    void Post(void *ABroadcaster, TStdPooledThread *AThread);
};

} // namespace bcv
