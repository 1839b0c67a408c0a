// Problem columns: problems, categories, templates and triggers, and the two usage counts of a
// template that a refreshed row reads back through SQL.
#include "datacache/ClassDeletedNonDeletedStatus.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "datacache/ClassProblemStatus.h"
#include "datacache/DBC_Factory.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/ValueTexts.h"

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// Maps problem, category, template and trigger column names to small functions that compute a
// display value from one grid row. Each table entry holds a column name, a value function and a
// function that builds SQL; an entry here fills just one of the two function slots. The value
// functions read fields through the row interface and shape them with the shared column helpers,
// the status helpers or the cached user records. The two template counts work differently: they
// supply a query whose result alias is the column name, and the two "used in" columns then test
// those same fields. The table is constant and leaves the file only as a span.
constexpr int kStampVersion = 196;

/// A server-zone stamp as a local date; the empty text for 0.
Variant LocalDate(const TRow &ARow, const QString &AField)
{
    // The closing false refuses future stamps; the zone says how the stored number is to be read
    // before it becomes a local date.
    return StampText(Float(ARow, AField), TStampZone::Server, TStampForm::Date, false);
}

// Taking the field name as a template argument turns each instance into a plain function of the
// row, so it fits the table's value slot without a lambda. Databases older than kStampVersion are
// handled by the gate inside the call.
template<const char *AField> Variant UtcDate(const TRow &ARow)
{
    return GatedUtcDateText(ARow, QString::fromLatin1(AField), kStampVersion);
}

// These names are arrays with static storage because a string literal cannot be a template
// argument; writing the literal directly in UtcDate<...> would not compile.
constexpr char kExCreated[] = "EX_CREATED_TIMESTAMP_UTC";
constexpr char kExUpdated[] = "EX_UPDATED_TIMESTAMP_UTC";
constexpr char kEcCreated[] = "EC_CREATED_TIMESTAMP_UTC";
constexpr char kEcUpdated[] = "EC_UPDATED_TIMESTAMP_UTC";
constexpr char kEtCreated[] = "ET_CREATED_TIMESTAMP_UTC";
constexpr char kEtUpdated[] = "ET_UPDATED_TIMESTAMP_UTC";

// Answers from a count already present in the row and runs no query itself. A count of 0 gives the
// "no" text, while 1 or 25 gives the "yes" text.
template<const char *AField> Variant CountAboveZero(const TRow &ARow)
{
    return YesNo(Integer(ARow, QString::fromLatin1(AField)) > 0);
}

// Both names must stay identical to the table's column names and to the AS aliases in the SQL
// below. If one of them changes alone, CountAboveZero reads a field that the count query does not
// fill.
constexpr char kProblemsCount[] = "ProblemsCountByProblemTemplate";
constexpr char kTriggersCount[] = "ProblemTriggersCountByProblemTemplate";

// The flag passes through the status enum so that the number returned is the enum's own integer
// code, not a bare 0 or 1 assumed to match it.
Variant DeletedStatus(const TRow &ARow, const QString &AField)
{
    return qint32(
        TDeletedNonDeletedStatusHelper::ToInt(TDeletedNonDeletedStatusHelper::FromBoolean(Flag(ARow, AField))));
}

// Slots are column name, value function, SQL function. An empty {} marks the unused one, so a
// reader of the table has to check a slot before calling it.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"EX_ID", [](const TRow &r) -> Variant { return r.TryValueByName(QStringLiteral("EX_ID"), Variant::Null()); }, {}},
    {"ProblemOccurred", [](const TRow &r) -> Variant { return LocalDate(r, QStringLiteral("EX_TIMESTAMP")); }, {}},
    {"ProblemNotified", [](const TRow &r) -> Variant { return LocalDate(r, QStringLiteral("EX_NOTIFIED")); }, {}},
    {"ProblemStatus",
        [](const TRow &r) -> Variant {
            // The flag is inverted on its way to the enum: a set EX_CLEARED gives status 0, an
            // unset one gives status 1.
            return TProblemStatusHelper::AsString(TProblemStatus(Flag(r, QStringLiteral("EX_CLEARED")) ? 0 : 1));
        },
        {}},
    {"ProblemSolution", [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("EX_INFO")); }, {}},
    {"ProblemOwnerName",
        [](const TRow &r) -> Variant {
            return Factory().GetDBC<TDBC_Users>()->GetNameOrEmptyByID(Id(r, QStringLiteral("OWNER_ID")));
        },
        {}},
    {"EX_CREATED_TIMESTAMP_UTC", UtcDate<kExCreated>, {}},
    {"EX_UPDATED_TIMESTAMP_UTC", UtcDate<kExUpdated>, {}},
    {"ProblemCategoryDeletedStatus",
        [](const TRow &r) -> Variant { return DeletedStatus(r, QStringLiteral("EC_DELETED")); }, {}},
    {"EC_CREATED_TIMESTAMP_UTC", UtcDate<kEcCreated>, {}},
    {"EC_UPDATED_TIMESTAMP_UTC", UtcDate<kEcUpdated>, {}},
    {"ProblemTemplateDeletedStatus",
        [](const TRow &r) -> Variant { return DeletedStatus(r, QStringLiteral("ET_DELETED")); }, {}},
    {"ProblemScope",
        [](const TRow &r) -> Variant {
            return TDBC_ProblemTemplates::GetProblemScopeText(Flag(r, QStringLiteral("ET_INTERNAL")));
        },
        {}},
    {"ProblemTemplateName",
        [](const TRow &r) -> Variant {
            const QString scope
                = Flag(r, QStringLiteral("ET_INTERNAL")) ? QStringLiteral("STAFF") : QStringLiteral("CLIENT");
            return QStringLiteral("%1 \\ %2 \\ %3")
                .arg(scope, Text(r, QStringLiteral("EC_NAME")), Text(r, QStringLiteral("ET_NAME")));
        },
        {}},
    {"ProblemTemplateSolution", [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("ET_INFO")); }, {}},
    {"ProblemsCountByProblemTemplate", {},
        [](const TRow &r) {
            // EX_TYPE holds the template's ID. The inner join limits the count to problems whose
            // task exists and is not completed, so a template with three problems, one of them on
            // a completed task, counts 2.
            return QStringLiteral("SELECT Count(*) AS ProblemsCountByProblemTemplate FROM [TT_EXCEPTIONS] INNER JOIN "
                                  "TT_TASKS ON [TT_EXCEPTIONS].[TASK_ID]=[TT_TASKS].[TASK_ID] WHERE "
                                  "([TT_TASKS].[TASK_COMPLETED]=0) AND ([TT_EXCEPTIONS].[EX_TYPE]=%1)")
                .arg(Id(r, QStringLiteral("ET_ID")));
        }},
    {"ProblemTriggersCountByProblemTemplate", {},
        [](const TRow &r) {
            // The IS NULL branch is needed because comparing NULL with 0 is not true in SQL, so
            // triggers without a deletion mark would drop out. INT_ENABLED is not tested, so
            // disabled triggers count too.
            return QStringLiteral("SELECT Count(*) AS ProblemTriggersCountByProblemTemplate FROM [TT_INTERRUPTS] WHERE "
                                  "([TT_INTERRUPTS].[ET_ID]=%1) AND (([TT_INTERRUPTS].[INT_DELETED]=0) OR "
                                  "([TT_INTERRUPTS].[INT_DELETED] IS NULL))")
                .arg(Id(r, QStringLiteral("ET_ID")));
        }},
    {"ProblemTemplateUsedInProblems", CountAboveZero<kProblemsCount>, {}},
    {"ProblemTemplateUsedInProblemTriggers", CountAboveZero<kTriggersCount>, {}},
    {"ET_CREATED_TIMESTAMP_UTC", UtcDate<kEtCreated>, {}},
    {"ET_UPDATED_TIMESTAMP_UTC", UtcDate<kEtUpdated>, {}},
    {"ProblemTriggerStatus",
        [](const TRow &r) -> Variant {
            const bool enabled = Flag(r, QStringLiteral("INT_ENABLED"));
            // Deletion is the first argument and enabling the second; both are booleans, so
            // swapping them would compile without complaint.
            return qint32(TEnabledOrDeletedStatusHelper::FromFlags(Flag(r, QStringLiteral("INT_DELETED")), enabled));
        },
        {}},
    {"ProblemTriggerMeetsForTask",
        [](const TRow &r) -> Variant {
            return TDBC_ProjectTemplateRecord::BuildProjectTemplateTaskOrderTaskTemplateName(
                Text(r, QStringLiteral("TICKET_TYPE_NAME")), Text(r, QStringLiteral("TASK_TYPE_NAME")),
                Integer(r, QStringLiteral("TASK_TYPE_ORDER")));
        },
        {}},
    {"ProblemTriggerTimeToLive",
        [](const TRow &r) -> Variant {
            // Read once, so the permanence test and the text use the same year.
            const qint32 year = Integer(r, QStringLiteral("EXPIRATION_YEAR"));
            return TDBC_ProblemTriggerRecord::IsPermanent(year) ? QStringLiteral("Permanent")
                                                                : QStringLiteral("Expires after %1").arg(year);
        },
        {}},
    {"ProblemTriggerCustomerType",
        [](const TRow &r) -> Variant {
            // The flags are tested in a fixed order and the first one set decides. A row with both
            // INT_SOURCE_MASTER_ONLY and INT_SOURCE_SLAVE_ONLY therefore shows "Master account".
            if (Flag(r, QStringLiteral("INT_SOURCE_THIS_ONLY")))
                return QStringLiteral("Any account");
            if (Flag(r, QStringLiteral("INT_SOURCE_MASTER_ONLY")))
                return QStringLiteral("Master account");
            if (Flag(r, QStringLiteral("INT_SOURCE_SLAVE_ONLY")))
                return QStringLiteral("Secondary account");
            // With none of the three flags set, the cell is an empty text, not Null.
            return QString();
        },
        {}},
};

} // namespace

std::span<const TGridViewColumnValueRoutine> ProblemColumnValueRoutines()
{
    // The span refers to the static table and copies nothing, so it stays valid after the return.
    return kRoutines;
}

} // namespace bcv
