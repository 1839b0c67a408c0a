// The common fixture of the record tests: a database with the tracked tables a family of records uses,
// two connected workstations (FA, FB) with the family's controllers and the audit log, and a session
// acting as user 7 ("Jane").
#pragma once

#include "security/tests/UserActionTestSupport.h"

namespace bcv::test {

class RecordsDatabase : public TwoWorkstations
{
protected:
    /// Registers the controllers, creates Tables() at TablesVersion(), runs PrepareTables(), then
    /// connects the workstations and opens the session.
    void SetUp() override;
    /// Waits for the writes, then closes the session and the workstations.
    void TearDown() override;

    /// Registers the controllers of the records under test (the audit log and the users are registered).
    virtual void RegisterRecords() = 0;
    /// The tracked tables the records under test use.
    virtual QStringList Tables() const = 0;
    /// Changes the created tables before the workstations connect and load them.
    virtual void PrepareTables() { }
    /// Waits for the audit pool of workstation A; families that fork writes wait for theirs first.
    virtual void WaitForWrites();

    /// "ACTION_TYPE|ACTION_ENTITY_TYPE|ACTION_ENTITY_ID|ACTION_INFO" of every audit row in id order.
    QStringList Actions() const;
    ISQL_FrameWorkSessionMutexPtr Session() const { return FSession->GetSessionMutex(); }

    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

} // namespace bcv::test
