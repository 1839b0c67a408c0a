// The uncached controller of TT_TICKETS (projects): the table's columns, its rows and the direct queries
// about projects and their tasks that the workflow asks.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "platform/richtext/ExtRichText.h"
#include "records/workflow/ClassWF_ProjectRecurrency.h"
#include "records/workflow/ProjectColumns.h"

#include <QString>
#include <mutex>

namespace bcv {

/// One per factory (TDBC_Factory::GetDBC<TDBC_Projects>); entity type 41. Polls the change log from
/// schema 196. Queries run on the calling thread (own query unless one is passed, which must not be
/// shared meanwhile), any thread; they raise what the database raises. Null ids and counts read 0.
/// Not copyable.
class TDBC_Projects : public TDBC_Base
{
public:
    explicit TDBC_Projects(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    /// A new TDBC_ProjectRecord (owned by the caller) with the columns the open database has.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    void Load() override;

    /// Sets the instructions (plain text Null when empty) and the update time (the server's clock).
    void DB_UpdateProjectInfo(TSQL_Query &AQuery, qint64 AProjectID, const TExtRichText &AProjectInfo);
    /// The project's template, owner and client; 0 without a row.
    void DB_GetProjectInfo(TSQL_Query &AQuery, qint64 AProjectID, qint64 &AProjectTemplateID, qint64 &AProjectOwnerID,
        qint64 &ACustomerID);
    /// The project's row as the task editors show it; everything cleared first (blank instructions).
    void DB_GetProjectInfo(TSQL_Query &AQuery, qint64 AProjectID, TExtRichText &ARichText, qint64 &AProjectCreatorID,
        qint64 &AProjectOwnerID, qint64 &AProjectYear, qint64 &AProjectQuarter, qint64 &AProjectMonth,
        qint64 &AProjectWeek, qint64 &ACustomerID, qint64 &AProjectTemplateID, qint64 &AProjectOfficeID,
        TDateTime &AProjectDueBy, bool &AProjectClosed, bool &AProjectDeleted);
    void DB_GetProjectInfo(
        qint64 AProjectID, qint64 &AProjectYear, qint64 &AProjectQuarter, qint64 &AProjectMonth, qint64 &AProjectWeek);
    void DB_GetProjectInfo(qint64 AProjectID, qint64 &AProjectTemplateID, qint64 &ACustomerID);
    void DB_GetProjectInfo(TSQL_Query &AQuery, qint64 AProjectID, TExtRichText &ARichText);
    void DB_GetProjectInfo(TSQL_Query &AQuery, qint64 AProjectID, TExtRichText &ARichText, qint64 &AProjectCreatorID,
        qint64 &AProjectOwnerID);
    void DB_UpdateProjectYear(TSQL_Query &AQuery, qint64 AProjectID, qint32 ANewValue);
    void DB_UpdateProjectQuarter(TSQL_Query &AQuery, qint64 AProjectID, qint32 ANewValue);
    void DB_UpdateProjectMonth(TSQL_Query &AQuery, qint64 AProjectID, qint32 ANewValue);
    void DB_UpdateProjectWeek(TSQL_Query &AQuery, qint64 AProjectID, qint32 ANewValue);
    void DB_GetProjectYearQuarterMonthWeek(
        TSQL_Query &AQuery, qint64 AProjectID, qint64 &AYear, qint64 &AQuarter, qint64 &AMonth, qint64 &AWeek);
    qint64 DB_GetProjectOfficeID(TSQL_Query &AQuery, qint64 AProjectID);
    /// Chain bases of the template with exactly that recurrency type.
    qint64 DB_GetActiveRecurrentProjectsCount(TWF_ProjectRecurrencyType ARecurrencyType, qint64 AProjectTemplateID);
    /// Those of them whose start matches the recurrency's forced start date.
    qint64 DB_GetActiveRecurrentProjectsCount(const TWF_ProjectRecurrency &ARecurrency, qint64 AProjectTemplateID);
    /// Running chains of the template whose copy rules differ from the given ones.
    qint64 DB_GetProjectSequenceCountForOtherRecurrencyCopyRules(
        TWF_RecurrencyCopyRules ARecurrencyCopyRules, qint64 AProjectTemplateID);

    /// Open, undeleted projects of the owner (office); 0 without a query for an id not above 0.
    qint64 GetProjectCountByOwner(qint64 AUserID);
    qint64 GetProjectCountByOffice(qint64 AOfficeID);
    /// 0 without a query for project 0.
    qint64 DB_GetProjectTemplateID(TSQL_Query &AQuery, qint64 AProjectID);
    qint64 DB_GetProjectTemplateID(qint64 AProjectID);
    qint64 DB_GetProjectOwner(TSQL_Query &AQuery, qint64 AProjectID);
    /// The stored deadline; 0 for Null or no row.
    TDateTime DB_GetProjectDeadline(qint64 AProjectID);
    qint64 DB_GetOpenProjectsOfTypeCount(qint64 AProjectTemplateID);
    /// Chain bases of the template whose recurrence runs (deleted ones too).
    qint64 DB_GetActiveRecurrentProjectsCount(qint64 AProjectTemplateID);
    /// The chain member without a successor; for a broken chain the one with the highest sequence number,
    /// the highest id breaking a tie. Raises "Failed to retrieve last recurrent project for base
    /// ProjectID=" and the id when the chain has no member. AQuery may be null.
    qint64 DB_GetLastOccurredProjectForBaseProject(TSQL_Query *AQuery, qint64 ABaseProjectID);
    /// The newest open (completed) task of the project and its template; custom tasks only when asked;
    /// AExcludeTaskIDs may be null. Both 0 when none.
    void DB_GetLastOpenedTaskForProjectID(TSQL_Query &AQuery, qint64 AProjectID, bool AIncludeCustomTasks,
        qint64 &ALastTaskID, qint64 &ALastTaskTemplateID, const TStdUniqueIdList *AExcludeTaskIDs);
    void DB_GetLastClosedTaskForProjectID(TSQL_Query &AQuery, qint64 AProjectID, bool AIncludeCustomTasks,
        qint64 &ALastTaskID, qint64 &ALastTaskTemplateID, const TStdUniqueIdList *AExcludeTaskIDs);
    qint64 DB_GetOpenTaskCountForProjectID(
        TSQL_Query &AQuery, qint64 AProjectID, bool AIncludeCustomTasks, const TStdUniqueIdList *AExcludeTaskIDs);
    bool DB_IsTaskTemplateOpenForProjectID(
        qint64 AProjectID, qint64 ATaskTemplateID, const TStdUniqueIdList *AExcludeTaskIDs);
    /// Why moving the deadline to the new date leaves open tasks to look at; empty when none.
    QString DB_NeedToSynchronizeTaskDeadlines(qint64 AForProjectID, TDateTime AForNewProjectDeadline);

    static constexpr int kOfficeColumnTablesVersion = 192;
    static constexpr int kPollingTablesVersion = 196;
    /// The office column's name in the open database.
    QString OfficeColumnName() const;

    int IDX_TICKET_ID = -1;
    int IDX_TICKET_DELETED = -1;
    BCV_PROJECT_COLUMNS(BCV_COLUMN_INDEX)

private:
    void GetLastTaskForProjectID(TSQL_Query &AQuery, bool ACompleted, qint64 AProjectID, bool AIncludeCustomTasks,
        qint64 &ALastTaskID, qint64 &ALastTaskTemplateID, const TStdUniqueIdList *AExcludeTaskIDs);
    qint64 CountOpenProjects(const QString &AColumn, qint64 AID);
    /// Runs the single-row statement and hands its row (when there is one) to AReader; True when it did.
    bool ReadRow(TSQL_Query &AQuery, const QString &ASql, const std::function<void(TSQL_Query &ARow)> &AReader);
    void UpdatePeriodPart(TSQL_Query &AQuery, const char *AColumn, qint64 AProjectID, qint32 ANewValue);
    /// One id column (the program's own name) of the project; 0 without a query for project 0.
    qint64 ProjectIdColumn(TSQL_Query &AQuery, const char *AColumn, qint64 AProjectID);

    std::mutex FColumnsLock;
};

} // namespace bcv
