// The "History" section that summary reports of projects and other records append: the entity's audit
// rows as a table of time stamp, author and event.
#pragma once

#include "gui/SummaryReport.h"
#include "security/ClassUserActionEntityType.h"

namespace bcv {

class TDBC_Factory;

/// One row of the section, made on the loading thread.
struct TUserActionReportRow {
    QString TimeStamp; ///< local time, "YYYY-MM-DD HH:NN:SS"
    QString Author; ///< the owner's name
    QString Event;
};

/// Appends, shown only while the getter gives an id other than 0, the sub-header "<kind> History" and
/// the table ("TimeStamp" and "Author" fixed width, "Event"). Rows load on the report's pool: none
/// below schema 196, on an empty history or a failed load ("No data to display."). Main thread; the
/// factory outlives the report.
void AddUserActionRecordTableSummaryReport(TSummaryReport &ASummaryReport, TDBC_Factory *ADBC_Factory,
    TUserActionEntityType AEntityType, TSummaryReport::TEntityIdGetter AEntityIdGetter);

/// The rows of the entity's history as the section shows them; null below schema 196 or when the load
/// fails. Calling thread.
std::unique_ptr<std::vector<TUserActionReportRow>> LoadUserActionReportRows(
    TDBC_Factory *ADBC_Factory, TUserActionEntityType AEntityType, qint64 AEntityID);

} // namespace bcv
