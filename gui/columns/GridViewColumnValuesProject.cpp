// Project columns: computed statuses, names, dates, periods and schedules of TT_TICKETS rows.
#include "datacache/ClassPeriodMonth.h"
#include "datacache/ClassPeriodQuarter.h"
#include "datacache/ClassPeriodWeek.h"
#include "datacache/ClassPeriodYear.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/StdStringCutter.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassWF_ProjectRecurrencyType.h"
#include "records/workflow/ClassWF_RecurrencyCopyRules.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/ValueTexts.h"

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Computes display values for project rows: names, dates, periods, recurrency texts and live
// status figures. A constant table pairs column names with functions that take one row; they read
// its fields, then go to cached records for names or to the workflow status source of the grid
// context for alerts, progress and problem counts. The database version decides where the manager
// and closer come from, because older tables offer only the owner. This same version number also
// gates the two UTC date columns at the end of the table. Nothing is stored between calls, so each
// column works out its value afresh.
constexpr int kCloserVersion = 196;

// The fallback for numeric columns that have no value. It is a byte-typed zero, so its variant
// type differs from that of a real ID or count, and code that inspects the type can see the
// difference.
Variant ByteZero()
{
    return Variant::FromInteger(varByte, 0);
}

// Shared by the alert, the two problem counts, the progress and the status text. Each of these
// columns does its own lookup, so a row showing all five performs five. An empty result means that
// no status is available, and the callers choose a blank that suits their type.
std::optional<TGridViewProjectStatus> ProjectStatus(const TRow &ARow)
{
    const qint64 projectID = Id(ARow, QStringLiteral("TICKET_ID"));
    // Fetched from the context on each call and not kept, so a source that is set or removed later
    // is noticed at the next row.
    IGridViewWorkflowStatuses *statuses = GridViewColumnValueContext().WorkflowStatuses;
    // The context may have no status source; without this test the lookup below would go through a
    // null pointer.
    if (!statuses)
        return std::nullopt;
    return statuses->FindProjectStatus(projectID);
}

// Gives an empty text for an ID without a name, so callers need no check of their own.
QString UserName(qint64 AUserID)
{
    return Factory().GetDBC<TDBC_Users>()->GetNameOrEmptyByID(AUserID);
}

// One test for both closer and manager fields keeps CloserID and ManagerID switching at the same
// version: 195 takes the owner path, 196 the new fields.
bool HasCloserFields()
{
    return TablesVersionDB() >= kCloserVersion;
}

/// The closer; older databases know only the owner, who closed the project when it is closed.
std::optional<qint64> CloserID(const TRow &ARow)
{
    // With the newer fields the stored ID is returned as it is, even when it is 0 for a project
    // nobody closed. An empty optional arises only on the older path.
    if (HasCloserFields())
        return Id(ARow, QStringLiteral("TICKET_CLOSER"));
    // At version 195 a closed project with owner 42 yields 42, while an open one yields no closer
    // at all.
    if (Flag(ARow, QStringLiteral("TICKET_CLOSED")))
        return Id(ARow, QStringLiteral("TICKET_OWNER"));
    return std::nullopt;
}

// Unlike CloserID, this gives an ID in both versions and does not look at whether the project is
// closed.
qint64 ManagerID(const TRow &ARow)
{
    return Id(ARow, HasCloserFields() ? QStringLiteral("TICKET_MANAGER") : QStringLiteral("TICKET_OWNER"));
}

// Field, zone, form and the future rule are fixed at compile time, so every combination becomes a
// separate plain function that can sit directly in the table. Zone must match how the field is
// stored: the table uses Server for the created and updated stamps and Utc for the completed one.
template<const char *AField, TStampZone AZone, TStampForm AForm, bool AFutureAllowed> Variant Stamp(const TRow &ARow)
{
    return StampText(Float(ARow, QString::fromLatin1(AField)), AZone, AForm, AFutureAllowed);
}

// Named arrays, since the Stamp template cannot take a string literal as an argument.
constexpr char kCreated[] = "TICKET_CREATED";
constexpr char kUpdated[] = "TICKET_UPDATED";
constexpr char kCompleted[] = "TICKET_COMPLETED_TIMESTAMP_UTC";

// All entries fill the value slot and leave the SQL slot empty, so these columns are computed from
// the row and cached data alone.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"ProjectAlert",
        [](const TRow &r) -> Variant {
            const auto status = ProjectStatus(r);
            return status ? Variant(status->IconMask) : ByteZero();
        },
        {}},
    {"ProjectTemplateName",
        [](const TRow &r) -> Variant {
            // A row without a project ID, Null or empty, shows no template name even if it carries
            // a type ID. The raw value is tested here, before any conversion to a number.
            if (r.TryValueByName(QStringLiteral("TICKET_ID"), Variant::Null()).IsEmptyOrNull())
                return QString();
            const qint64 id = Id(r, QStringLiteral("TICKET_TYPE_ID"));
            // Type 0 means no template, so the cache is not asked for it.
            return id == 0 ? QString() : Factory().GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateName(id);
        },
        {}},
    {"TICKET_CLOSER",
        [](const TRow &r) -> Variant {
            const std::optional<qint64> closer = CloserID(r);
            // Shows which blank applies: a stored closer of 0 comes out as an ID, a missing closer
            // as the byte zero.
            return closer ? Variant(*closer) : ByteZero();
        },
        {}},
    {"TICKET_MANAGER", [](const TRow &r) -> Variant { return ManagerID(r); }, {}},
    {"ProjectOwnerName", [](const TRow &r) -> Variant { return UserName(Id(r, QStringLiteral("TICKET_OWNER"))); }, {}},
    {"ProjectCreatorName", [](const TRow &r) -> Variant { return UserName(Id(r, QStringLiteral("TICKET_CREATOR"))); },
        {}},
    {"ProjectManagerName", [](const TRow &r) -> Variant { return UserName(ManagerID(r)); }, {}},
    {"ProjectCloserName",
        [](const TRow &r) -> Variant {
            const std::optional<qint64> closer = CloserID(r);
            // The optional is tested first, so an open project in an older database gets an empty
            // name and no user lookup.
            return closer ? UserName(*closer) : QString();
        },
        {}},
    {"ProjectOfficeName",
        [](const TRow &r) -> Variant {
            return Factory().GetDBC<TDBC_Offices>()->GetOfficeNameOrEmpty(
                Id(r, QStringLiteral("TICKET_SERVICED_BY_OFFICE_ID")));
        },
        {}},
    {"ProjectIsDeleted", [](const TRow &r) -> Variant { return Flag(r, QStringLiteral("TICKET_DELETED")); }, {}},
    {"ProjectIsClosed", [](const TRow &r) -> Variant { return Flag(r, QStringLiteral("TICKET_CLOSED")); }, {}},
    {"ProjectDeadline",
        [](const TRow &r) -> Variant { return DateToYmdText(true, Float(r, QStringLiteral("TICKET_DUEBY"))); }, {}},
    {"ProjectInfo", [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("TICKET_INFO")); }, {}},
    {"ProjectCreatedDate",
        [](const TRow &r) -> Variant {
            const double created = Float(r, QStringLiteral("TICKET_CREATED"));
            // Zero means no stamp. The test must come before the recurrency branch, which would
            // otherwise format 0 as a date.
            if (created == 0)
                return QString();
            // A recurrent project's creation stamp is its period's date: shown as stored.
            if (Float(r, QStringLiteral("TICKET_RECURRENCY_TYPE")) != 0)
                return DateToYmdText(false, created);
            // Ordinary projects go through the server zone conversion, which can move a stamp near
            // midnight to the neighbouring day; the branch above avoids that shift.
            return StampText(created, TStampZone::Server, TStampForm::Date, false);
        },
        {}},
    {"ProjectCreatedDaysAgo", Stamp<kCreated, TStampZone::Server, TStampForm::DaysAgo, true>, {}},
    {"ProjectCreatedTimestamp", Stamp<kCreated, TStampZone::Server, TStampForm::Timestamp, false>, {}},
    {"ProjectUpdatedDaysAgo", Stamp<kUpdated, TStampZone::Server, TStampForm::DaysAgo, true>, {}},
    {"ProjectUpdatedDate", Stamp<kUpdated, TStampZone::Server, TStampForm::Date, false>, {}},
    {"ProjectUpdatedTimestamp", Stamp<kUpdated, TStampZone::Server, TStampForm::Timestamp, false>, {}},
    {"ProjectCompletedDaysAgo", Stamp<kCompleted, TStampZone::Utc, TStampForm::DaysAgo, false>, {}},
    {"ProjectCompletedDate", Stamp<kCompleted, TStampZone::Utc, TStampForm::Date, false>, {}},
    {"ProjectCompletedTimestamp", Stamp<kCompleted, TStampZone::Utc, TStampForm::Timestamp, false>, {}},
    {"ProjectCompletedDateTime",
        [](const TRow &r) -> Variant {
            const std::optional<TDateTime> local
                = ServerUtcToLocal(Float(r, QStringLiteral("TICKET_COMPLETED_TIMESTAMP_UTC")));
            // A missing completion becomes a date-time of 0, not a text, so the column keeps one
            // variant type and can be handled as dates throughout.
            return Variant::FromDateTime(local.value_or(0));
        },
        {}},
    {"ProjectYear",
        [](const TRow &r) -> Variant {
            // Year, quarter, month and week follow one pattern: the stored number becomes a period
            // value, and the period's helper supplies the text.
            return TPeriodYearHelper::AsString(TPeriodYearHelper::FromInt(Integer(r, QStringLiteral("TICKET_YEAR"))));
        },
        {}},
    {"ProjectQuarter",
        [](const TRow &r) -> Variant {
            return TPeriodQuarterHelper::AsString(
                TPeriodQuarterHelper::FromInt(Id(r, QStringLiteral("TICKET_QUARTER"))));
        },
        {}},
    {"ProjectMonth",
        [](const TRow &r) -> Variant {
            return TPeriodMonthHelper::AsString(
                TPeriodMonthHelper::FromInt(Integer(r, QStringLiteral("TICKET_MONTH"))));
        },
        {}},
    {"ProjectWeek",
        [](const TRow &r) -> Variant {
            return TPeriodWeekHelper::AsString(TPeriodWeekHelper::FromInt(Id(r, QStringLiteral("TICKET_WEEK"))));
        },
        {}},
    {"ProjectRecurrencyTypeName",
        [](const TRow &r) -> Variant {
            return TWF_ProjectRecurrencyTypeHelper::AsString(
                TWF_ProjectRecurrencyTypeHelper::FromInt(Integer(r, QStringLiteral("TICKET_RECURRENCY_TYPE"))), false);
        },
        {}},
    {"ProjectRecurrencyCopyRules",
        [](const TRow &r) -> Variant {
            // Types below 1 are treated as not recurrent and show no rules, whatever the rules
            // field holds: type 0 gives an empty text, type 1 goes on to the conversion.
            if (Integer(r, QStringLiteral("TICKET_RECURRENCY_TYPE")) < 1)
                return QString();
            return TStdStringCutter::ToSentenceCase(
                RecurrencyCopyRulesIntToStr(Id(r, QStringLiteral("TICKET_RECURRENCY_INSTRUCTIONS_RULES"))), true);
        },
        {}},
    {"ProjectProblemSolvedCount",
        [](const TRow &r) -> Variant {
            const auto status = ProjectStatus(r);
            // A project that has a status with no solved problems gives a real count of 0, while a
            // project without a status gives the byte zero.
            return status ? Variant(status->ProjectProblemSolvedCount) : ByteZero();
        },
        {}},
    {"ProjectProblemPendingCount",
        [](const TRow &r) -> Variant {
            const auto status = ProjectStatus(r);
            return status ? Variant(status->ProjectProblemPendingCount) : ByteZero();
        },
        {}},
    {"ProjectProgress",
        [](const TRow &r) -> Variant {
            const auto status = ProjectStatus(r);
            // Progress and status are texts, so their blank is an empty string and not the byte
            // zero used for the counts.
            return status ? status->Progress : QString();
        },
        {}},
    {"ProjectStatus",
        [](const TRow &r) -> Variant {
            const auto status = ProjectStatus(r);
            return status ? status->ProjectStatus : QString();
        },
        {}},
    {"TICKET_CREATED_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            // Uses the same version limit as the closer fields, so raising kCloserVersion would
            // also move these two UTC columns.
            return GatedUtcDateText(r, QStringLiteral("TICKET_CREATED_TIMESTAMP_UTC"), kCloserVersion);
        },
        {}},
    {"TICKET_UPDATED_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            return GatedUtcDateText(r, QStringLiteral("TICKET_UPDATED_TIMESTAMP_UTC"), kCloserVersion);
        },
        {}},
};

} // namespace

std::span<const TGridViewColumnValueRoutine> ProjectColumnValueRoutines()
{
    // Points at the static table, so callers may keep the span but get read-only access.
    return kRoutines;
}

} // namespace bcv
