// Writes of billing rows that must stand or fall together: one MariaDB transaction on one query, with the
// rows it changes locked first, and the announcements and audit records only after the commit.
#pragma once

#include "datacache/ClassDBC_Base.h"

#include <functional>
#include <vector>

namespace bcv {

/// A row (TBase: TDBC_Record or TDBC_CacheRecord) that can be written inside a transaction. Any thread,
/// one at a time.
template<class TBase> class TGlTransactionalRecord : public TBase
{
public:
    using TBase::TBase;

    /// Stamps the row and runs its insert (taking the new id) or update on the transaction's query, with
    /// the change ids counted as this process's own. Announces nothing and leaves any cache alone.
    void ExecInTransaction(TSQL_Query &AQuery, TDBC_TransactionType ATransactionType)
    {
        this->UpdateTimestamps(ATransactionType);
        AfterStamped(ATransactionType);
        // Inside the notifying flag the change ids count as this process's own, as in the notifying writes.
        this->FIsNotifying = true;
        try {
            if (ATransactionType == ttInsert)
                this->ExecInsert(AQuery, true);
            else
                this->ExecUpdate(AQuery);
        } catch (...) {
            this->FIsNotifying = false;
            throw;
        }
        this->FIsNotifying = false;
    }

protected:
    /// Runs after the stamps are set and before the row is written, in both write paths.
    virtual void AfterStamped(TDBC_TransactionType ATransactionType) { Q_UNUSED(ATransactionType); }
};

/// One billing row written inside a transaction.
using TDBC_GlRecord = TGlTransactionalRecord<TDBC_Record>;

/// One announcement made after the commit.
struct TGlAnnouncement {
    TDBC_Record *Record;
    TDBC_TransactionType TransactionType;
};

/// Runs AWrites on one query inside one transaction: committed when it returns, rolled back and raised
/// when it throws. After the commit each row of AAnnounce (as it stands then) is announced through its
/// controller's monitor, then AAfterCommit runs (the audit records). Calling thread.
void GlWriteInOneTransaction(TDBC_Factory *ADBC_Factory, void *ABroadcaster,
    const std::function<void(TSQL_Query &AQuery, std::vector<TGlAnnouncement> &AAnnounce)> &AWrites,
    const std::function<void()> &AAfterCommit = {});

/// Locks the rows of the table with the ids (SELECT … FOR UPDATE inside the transaction), in id order
/// so that two workstations never wait on each other crosswise. Names are the program's own.
void GlLockRows(TDBC_Factory *ADBC_Factory, TSQL_Query &AQuery, const QString &ATableName, const QString &AIdentityName,
    QList<qint64> AIDs);

/// Test hook: called with a step name before each write of the compound billing operations; a test throws
/// from it to prove that a failure at that step leaves nothing behind. Empty in the program.
using TGlStepHook = std::function<void(const QString &AStep)>;
void SetGlStepHook(TGlStepHook AHook);
void GlStep(const QString &AStep);

} // namespace bcv
