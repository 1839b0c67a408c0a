// The problems fixture of the record tests: categories, templates, a project with tasks and a trigger, and
// the writes run as a screen runs them. Tests of higher folders derive from it too.
#pragma once

#include "records/notes/NotesAndProblemsServices.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/tests/RecordsDbTestSupport.h"

#include <functional>
#include <memory>

namespace bcv::test {

/// Category 1 "Tax returns" (live), 2 "Payroll" (deleted); templates 10 (staff, category 1, "Missing W-2"),
/// 11 (client, no category, "Unsigned form"); project 30 of year 2024 with open task 40 (task template 5)
/// and completed task 41; trigger 60 "W-2 check" on task template 5 raising template 10.
class ProblemsDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterNoteAndProblemRecords(); }
    QStringList Tables() const override
    {
        return {QStringLiteral("TT_EXCEPTION_CATEGORIES"), QStringLiteral("TT_EXCEPTION_TYPES"),
            QStringLiteral("TT_EXCEPTIONS"), QStringLiteral("TT_INTERRUPTS"), QStringLiteral("TT_TASKS"),
            QStringLiteral("TT_TICKETS"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_ACTIONS")};
    }
    void PrepareTables() override
    {
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTION_CATEGORIES (EC_ID, EC_NAME, EC_DELETED) VALUES "
                            "(1, 'Tax returns', 0), (2, 'Payroll', 1)"));
        Exec(QStringLiteral("INSERT INTO TT_EXCEPTION_TYPES (ET_ID, ET_CATEGORY, ET_NAME, ET_INTERNAL, ET_SORT, "
                            "ET_INFO, ET_DELETED) VALUES (10, 1, 'Missing W-2', 1, 3, 'Ask the client', 0), "
                            "(11, NULL, 'Unsigned form', 0, 0, NULL, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TICKETS (TICKET_ID, TICKET_YEAR, TICKET_CLOSED, TICKET_DELETED) VALUES "
                            "(30, 2024, 0, 0)"));
        Exec(QStringLiteral("INSERT INTO TT_TASKS (TASK_ID, TICKET_ID, TASK_TYPE_ID, CUSTOMER_ID, TASK_OWNER, "
                            "TASK_COMPLETED) VALUES (40, 30, 5, 8, 7, 0), (41, 30, 5, 8, 7, 1)"));
        Exec(QStringLiteral("INSERT INTO TT_INTERRUPTS (INT_ID, INT_NAME, INT_ENABLED, TASK_TYPE_ID, ET_ID, "
                            "EXPIRATION_YEAR, INT_DELETED) VALUES (60, 'W-2 check', 1, 5, 10, 9999, 0)"));
    }
    void TearDown() override
    {
        RecordsDatabase::TearDown();
        TWF_Services::InstallNotesAndProblems(nullptr);
    }
    void WaitForWrites() override
    {
        FA->WaitForAtomicMutexes();
        for (TDBC_Base *controller :
            std::initializer_list<TDBC_Base *> {FA->GetDBC<TDBC_ProblemTriggers>(),
                FA->GetDBC<TDBC_ProblemCategories>(), FA->GetDBC<TDBC_ProblemTemplates>(), FA->GetDBC<TDBC_Problems>()})
            controller->ThreadPool()->WaitForThreads();
        RecordsDatabase::WaitForWrites();
    }
    /// Runs a write as a screen does, without a worker, and waits for it and its audit records.
    void Run(const std::function<void(const TWF_WriteFrame &AFrame)> &AOperation)
    {
        TWF_WriteFrame frame {Session(), this, nullptr, nullptr};
        AOperation(frame);
        WaitForWrites();
    }
    TWF_WriteFrame Frame() { return {Session(), this, nullptr, nullptr}; }
    /// "id:template:trigger:task:owner:cleared" of every problem by id.
    QStringList StoredProblems() const
    {
        return QueryColumn(QStringLiteral(
            "SELECT CONCAT_WS(':', EX_ID, COALESCE(EX_TYPE, 'null'), COALESCE(INT_ID, 'null'), "
            "COALESCE(TASK_ID, 'null'), COALESCE(OWNER_ID, 'null'), EX_CLEARED) FROM TT_EXCEPTIONS ORDER BY EX_ID"));
    }
    /// "type:entity id" of the audit records, in order.
    QStringList ActionTypes() const
    {
        return QueryColumn(
            QStringLiteral("SELECT CONCAT(ACTION_TYPE, ':', ACTION_ENTITY_ID) FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }
    qint64 NewProblem(qint64 ATemplateID, qint64 ATaskID, qint64 ATriggerID = 0)
    {
        TWF_WriteFrame frame = Frame();
        std::unique_ptr<TDBC_ProblemRecord> problem = TDBC_ProblemRecord::CreateProblemFromTemplate(
            FA, ATemplateID, 8, ATaskID, 7, ATriggerID, oamManual, frame);
        WaitForWrites(); // its audit record is forked: keep the records in creation order
        return problem->GetProblemID();
    }
};

} // namespace bcv::test
