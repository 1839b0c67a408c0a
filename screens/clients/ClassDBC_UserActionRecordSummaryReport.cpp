/*
 * Adds an entity's audit history to a summary report as a table. The report is only described at
 * first: the loader runs later on a pool thread, reads the audit records and turns them into rows
 * of plain text, and a second callback hands out the cells. The loader returns null for an old
 * schema, an empty history and a failed load alike, so the report treats them the same.
 */
#include "screens/clients/ClassDBC_UserActionRecordSummaryReport.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/DateTime.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecordTable.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace bcv {

namespace {

// Version 196 itself loads; 195 gives no rows.
constexpr int kActionEntityTypeVersion = 196;

Q_LOGGING_CATEGORY(lcHistory, "bcv.history")

} // namespace

std::unique_ptr<std::vector<TUserActionReportRow>> LoadUserActionReportRows(
    TDBC_Factory *ADBC_Factory, TUserActionEntityType AEntityType, qint64 AEntityID)
{
    if (ADBC_Factory->TablesVersionDB() < kActionEntityTypeVersion)
        return nullptr;
    try {
        TDBC_UserActionRecordTable table(ADBC_Factory);
        table.LoadTable(AEntityType, AEntityID);
        // The rows are local until returned, so an error halfway through drops them all and no
        // partial history is shown.
        auto rows = std::make_unique<std::vector<TUserActionReportRow>>();
        TDBC_Users *users = ADBC_Factory->GetDBC<TDBC_Users>();
        table.Consume([&](TDBC_UserActionRecord *ARecord) {
            rows->push_back(
                {DateTimeToQDateTime(ARecord->GetTimeStampLocal()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    users->GetNameOrEmptyByID(ARecord->GetActionOwnerID()), ARecord->GetUserActionInfo()});
        });
        if (rows->empty())
            return nullptr;
        return rows;
    } catch (const std::exception &AError) {
        // The section then shows "No data to display."; the reason goes to the log.
        qCWarning(lcHistory) << "The history of the summary report could not be loaded:" << AError.what();
        return nullptr;
    }
}

void AddUserActionRecordTableSummaryReport(TSummaryReport &ASummaryReport, TDBC_Factory *ADBC_Factory,
    TUserActionEntityType AEntityType, TSummaryReport::TEntityIdGetter AEntityIdGetter)
{
    // The id getter is called here for visibility and again in the loader, so the rows belong to
    // the id current at loading time.
    ASummaryReport.BeginIf([AEntityIdGetter] { return AEntityIdGetter() != 0; });
    ASummaryReport.AddSubHeader(TUserActionEntityTypeHelper::AsString(AEntityType) + QStringLiteral(" History"));
    ASummaryReport.AddTable<TUserActionReportRow>()
        .AddColumn(QStringLiteral("TimeStamp"), true)
        .AddColumn(QStringLiteral("Author"), true)
        .AddColumn(QStringLiteral("Event"))
        .AddRows(
            [ADBC_Factory, AEntityType, AEntityIdGetter](
                TStdPooledThread *) { return LoadUserActionReportRows(ADBC_Factory, AEntityType, AEntityIdGetter()); },
            [](const TUserActionReportRow &ARow, int AColIndex) {
                // The index follows the order of the AddColumn calls: 0 is the time stamp, 1 the
                // author, anything else the event. Reordering the columns means changing this too.
                return AColIndex == 0 ? ARow.TimeStamp : AColIndex == 1 ? ARow.Author : ARow.Event;
            })
        .CloseTable();
    ASummaryReport.EndIf();
}

} // namespace bcv
