// The create-project windows' database: the session fixture with the workflow, client, office and note records and
// the project templates the windows offer.
#pragma once

#include "records/clients/ClientRecordsRegistration.h"
#include "records/notes/ClassDBC_Notes.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/WorkflowRegistration.h"
#include "screens/workflow/FormCreateProject.h"
#include "screens/workflow/tests/WorkflowTestSupport.h"

namespace bcv::test {

/// The session fixture (users 1 Ann, 2 Zed, 3 Hal hidden, 4 bob; client 5 Smith) with the workflow
/// records, client 6 Jones, office 1 "North", a session of user 1 (Ann) and the project templates: 1 "Monthly review"
/// (monthly, due at the period's end, a client required, owner Zed, steps 7 Collect, 4 Prepare, 9 Nine, 10 Ten and the
/// disabled 11), 2 "Tax & books" (once, no steps), 3 "Semi" (on the 15th and the last day), 4 "Old" (disabled) and 5
/// "Gone" (deleted).
class CreateProjectDatabase : public WorkflowSessionDatabase
{
protected:
    void RegisterMore() override
    {
        RegisterNoteRecords();
        RegisterWorkflowRecords();
        RegisterClientRecords();
        RegisterOfficeRecords();
    }
    QStringList MoreTables() const override
    {
        return {QStringLiteral("TT_TICKET_TYPES"), QStringLiteral("TT_TASK_TYPES"), QStringLiteral("TT_TICKETS"),
            QStringLiteral("TT_TICKET_INSTRUCTIONS"), QStringLiteral("TT_ACTIONS"), QStringLiteral("TT_COMPANIES"),
            QStringLiteral("TT_SERVICES_PROVIDED"), QStringLiteral("TT_CATEGORIES"), QStringLiteral("TT_DOCS"),
            QStringLiteral("TT_RETURN_TYPES"), QStringLiteral("TT_COMPANY_SETTINGS"),
            QStringLiteral("ORG_LINK_USER_USER"), QStringLiteral("ORG_LINK_CLIENT_USER")};
    }
    void PrepareMore() override
    {
        Exec(QStringLiteral("INSERT INTO TT_COMPANIES (CO_ID, CO_NAME, CO_DELETED) VALUES (1, 'North', 0)"));
        Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_ID, CUSTOMER_TP_LAST_NAME, CUSTOMER_DELETED) VALUES "
                            "(6, 'Jones', 0)"));
        Exec(QStringLiteral(
            "INSERT INTO TT_TICKET_TYPES (TICKET_TYPE_ID, TICKET_TYPE_NAME, TICKET_TYPE_DISABLED, TICKET_TYPE_DELETED, "
            "TICKET_TYPE_RECURRENCY_TYPE, TICKET_TYPE_AUTODEADLINE_TYPE, TICKET_TYPE_REQUIRE_CUSTOMER, "
            "TICKET_TYPE_OWNER_TYPE, TICKET_TYPE_DEFAULT_MANAGER, TICKET_TYPE_CREATE_FIRST_TASK, "
            "TICKET_TYPE_INSTRUCTIONS) VALUES "
            "(1, 'Monthly review', 0, 0, 4, 1, 1, 0, 2, 1, 'Review the books'), "
            "(2, 'Tax & books', 0, 0, 0, 0, 0, 1, NULL, 1, NULL), (3, 'Semi', 0, 0, 3, 0, 0, 0, 1, 1, NULL), "
            "(4, 'Old', 1, 0, 0, 0, 0, 0, 1, 1, NULL), (5, 'Gone', 0, 1, 0, 0, 0, 0, 1, 1, NULL)"));
        Exec(QStringLiteral(
            "INSERT INTO TT_TASK_TYPES (TASK_TYPE_ID, TICKET_TYPE_ID, TASK_TYPE_NAME, TASK_TYPE_ORDER, "
            "TASK_TYPE_DISABLED, TASK_TYPE_DELETED, TASK_TYPE_OWNER_TYPE, TASK_TYPE_DEFAULT_MANAGER, "
            "TASK_TYPE_INSTRUCTIONS) VALUES (7, 1, 'Collect', 1, 0, 0, 0, 1, '  Get the\n statements '), "
            "(4, 1, 'Prepare', 2, 0, 0, 1, NULL, NULL), (10, 1, 'Ten', 10, 0, 0, 0, 4, NULL), "
            "(9, 1, 'Nine', 9, 0, 0, 0, 1, NULL), (11, 1, 'Off', 3, 1, 0, 0, 1, NULL)"));
    }
    void WaitForWrites() override
    {
        FA->WaitForAtomicMutexes();
        FA->GetDBC<TDBC_Projects>()->ThreadPool()->WaitForThreads();
        WorkflowSessionDatabase::WaitForWrites();
        FA->GetDBC<TDBC_Notes>()->ThreadPool()->WaitForThreads();
    }
    /// A loaded window with its lists built.
    std::unique_ptr<TfrmCreateProject> Open(const QList<qint64> &AClients, qint64 AEmailID = 0)
    {
        auto form = std::make_unique<TfrmCreateProject>(Context());
        form->SetEmailID(AEmailID);
        form->SetCustomerIDs(AClients);
        return Loaded(std::move(form));
    }
    qint64 Value(const QString &ASql) const
    {
        const QStringList values = QueryColumn(ASql);
        return values.isEmpty() ? -1 : values.first().toLongLong();
    }
    QStringList Actions() const
    {
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, "
                                          "ACTION_INFO) FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }
};

} // namespace bcv::test
