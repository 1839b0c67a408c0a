// The work-time list's SELECT (the work-time rows with the texts of their invoice, project, task,
// document, client and billing category), its WHERE from the list's filter bar, and the number of
// work-time entries of a client, task or project for the counters beside the editors' tabs.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"

#include <memory>

namespace bcv {

class TStdUniqueIdList;

/// Appends "(ACondition)" to the WHERE text, after " AND " when it holds a condition.
void AppendWhereCondition(TSQL_WhereQueryBuilder &ABuilder, const QString &ACondition);

/// The class name of the work-time controller in the factory.
inline constexpr const char *kWorkTimeControllerClass = "TDBC_GlWorkTime";

/// A filter of the billing screens that adds its own condition (the billing-status and the work-time
/// entity-type views): the condition on AFieldName, or on its own column when AFieldName is empty.
class IWorkTimeFilterView
{
public:
    virtual ~IWorkTimeFilterView() = default;
    virtual void AddWhereCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const = 0;
};

// Every routine reads the schema version of the controller's workstation; the work-time controller
// is any controller of TT_WORK_TIME (the billing subsystem's, looked up by kWorkTimeControllerClass).
// Main thread.

/// "SELECT [TT_WORK_TIME].[WT_ID]" and one CR LF ", [TT_WORK_TIME].[column]" line per further column
/// of the table at the schema version.
void BuildWorkTimeSelectFields(TDBC_Base *AWorkTime, QString &AText);
/// The select list, the joined columns and the FROM with its joins.
void BuildWorkTimeSelectSQL(TDBC_Base *AWorkTime, QString &AText);
/// Resets the builder, sets the whole select as its SelectSQL and adds the views' conditions (any view
/// may be none) and, for a non-empty id list, the WT_ID IN condition.
void BuildWorkTimeSelectQuery(TDBC_Base *AWorkTime, TSQL_SelectQueryBuilder &ABuilder,
    const TBarMenuFilterView_UserID *AOwner, const TStdUniqueIdList *AIDList,
    const TBarMenuFilterView_OfficeID *AOffice, const IWorkTimeFilterView *ABillingStatus,
    const TBarMenuFilterView_TaskID *ATask, const TBarMenuFilterView_ProjectID *AProject,
    const TBarMenuFilterView_CustomerID *ACustomer, const TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatus,
    const IWorkTimeFilterView *AEntityType, const TBarMenuFilterView_RelativeDateRange *ADateRange);
/// The controller's row plus the joined read-only fields; the caller owns it.
std::unique_ptr<TSQL_Record> CreateWorkTimeListFields(TDBC_Base *AWorkTime);

/// The count of the view's record's live work-time entries (only AOwnerID's unless 0): the query, and
/// the forms that hand it to the controller, whose consumer receives the number on the main thread.
enum class TWorkTimeCountKind { ByCustomer, ByTask, ByProject };
TSQL_SelectQueryBuilder WorkTimeCountQuery(
    TWorkTimeCountKind AKind, const TBarMenuFilterView_ID *AView, qint64 AOwnerID);
void SendToConsumer_CounterForCustomer(TDBC_Base *AWorkTime, const TBarMenuFilterView_CustomerID *AView,
    qint64 AOwnerID, const TDBC_ValueConsumer &AConsumer);
void SendToConsumer_CounterForTask(
    TDBC_Base *AWorkTime, const TBarMenuFilterView_TaskID *AView, qint64 AOwnerID, const TDBC_ValueConsumer &AConsumer);
void SendToConsumer_CounterForProject(TDBC_Base *AWorkTime, const TBarMenuFilterView_ProjectID *AView, qint64 AOwnerID,
    const TDBC_ValueConsumer &AConsumer);

} // namespace bcv
