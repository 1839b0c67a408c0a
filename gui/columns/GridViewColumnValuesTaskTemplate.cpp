// Task template columns: status, order, owner, completion actions and mails of TT_TASK_TYPES rows.
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "datacache/ClassWF_TaskOwner.h"
#include "datacache/DBC_Factory.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "security/ClassDBC_Users.h"

#include <limits>

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// HasCompletionMail compares with >=, so tables at version 183 already have the mail fields and
// tables at 182 do not.
constexpr int kCompletionMailVersion = 183;
constexpr int kStampVersion = 196;

// The field name is a template argument, so each instantiation is a plain function that fits the
// routine table without captured state. ANegate flips the answer through the != comparison: a set
// flag gives true != true, hence No, and a clear flag gives Yes.
template<const char *AField, bool ANegate = false> Variant YesNoOf(const TRow &ARow)
{
    return YesNo(Flag(ARow, QString::fromLatin1(AField)) != ANegate);
}

// These names need arrays of their own because a string literal cannot be a template argument.
constexpr char kRequireManager[] = "TASK_REQUIRE_MANAGER_TO_CLOSE";
constexpr char kUpgrade[] = "TASK_TYPE_UPGRADE_TICKET_ON_CLOSE";
constexpr char kCompleteOnFailure[] = "TASK_TYPE_COMPLETE_CURRENT_TICKET_ON_FAILURE";
constexpr char kAttachFile[] = "TASK_TYPE_ATTACH_FILE_ON_CLOSE";
constexpr char kReviewInvoice[] = "TASK_REVIEW_INVOICE";
constexpr char kWorkTime[] = "TASK_TYPE_CREATE_WORKTIME_ON_CLOSE";
constexpr char kQuickNote[] = "TASK_TYPE_ATTACH_NOTE_ON_CLOSE";

// The version is asked for at each call and not kept here, so the answer follows whatever
// TablesVersionDB reports at that moment.
bool HasCompletionMail()
{
    return TablesVersionDB() >= kCompletionMailVersion;
}

// Each entry ties a column name to the function that computes its value from one row. The name is
// the lookup key, so it must match the column's registered name exactly, case included.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"TaskTemplateStatus",
        [](const TRow &r) -> Variant {
            // FromFlags is given the deleted state and then the enabled state, which is why the
            // stored disabled flag is negated.
            return qint32(TEnabledOrDeletedStatusHelper::FromFlags(
                Flag(r, QStringLiteral("TASK_TYPE_DELETED")), !Flag(r, QStringLiteral("TASK_TYPE_DISABLED"))));
        },
        {}},
    {"TaskTemplateOrderAsInt32",
        [](const TRow &r) -> Variant {
            // A disabled template gets 2147483647, so an ascending sort puts it behind every
            // smaller order number. The deleted flag has no say here: a deleted template that is
            // not disabled keeps its own number.
            if (Flag(r, QStringLiteral("TASK_TYPE_DISABLED")))
                return std::numeric_limits<qint32>::max();
            return Id(r, QStringLiteral("TASK_TYPE_ORDER"));
        },
        {}},
    {"TaskTemplateOrderAsString",
        [](const TRow &r) -> Variant {
            const qint64 order = Id(r, QStringLiteral("TASK_TYPE_ORDER"));
            // Either flag is enough to replace the number. Order 3 shows as "3" while both are
            // clear and as "X" once one is set.
            if (Flag(r, QStringLiteral("TASK_TYPE_DELETED")) || Flag(r, QStringLiteral("TASK_TYPE_DISABLED")))
                return QStringLiteral("X");
            return QString::number(order);
        },
        {}},
    {"TaskTemplateOwner",
        [](const TRow &r) -> Variant {
            TWF_TaskOwner owner;
            // Despite its field name, the id is read together with the owner type, so both must be
            // filled in before the name is looked up.
            owner.ValueID = Id(r, QStringLiteral("TASK_TYPE_DEFAULT_MANAGER"));
            owner.OwnerType = TWF_TaskOwnerTypeHelper::FromInt(Integer(r, QStringLiteral("TASK_TYPE_OWNER_TYPE")));
            return Factory().GetDBC<TDBC_Users>()->GetTaskOwnerName(owner);
        },
        {}},
    {"TaskTemplateInstructions",
        [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("TASK_TYPE_INSTRUCTIONS")); }, {}},
    {"TaskTemplateUsedInProblemTriggers",
        [](const TRow &r) -> Variant {
            const qint64 id = Id(r, QStringLiteral("TASK_TYPE_ID"));
            // A row without a positive id answers No here and spares the count, which is otherwise
            // asked for once per converted row.
            if (id <= 0)
                return YesNo(false);
            return YesNo(Factory().GetDBC<TDBC_ProblemTriggers>()->DB_GetProblemTriggerCountByTaskTemplate(id) > 0);
        },
        {}},
    {"TaskTemplateRequireManagerToCompleteOrFail", YesNoOf<kRequireManager>, {}},
    {"TaskTemplateUpgradeProjectOnClose", YesNoOf<kUpgrade, true>, {}},
    {"TaskTemplateFollowingTaskOnFailure",
        [](const TRow &r) -> Variant { return TaskTemplateNameOf(r, QStringLiteral("TASK_TYPE_ON_FAILURE")); }, {}},
    {"TaskTemplateCompleteProjectOnFailure", YesNoOf<kCompleteOnFailure>, {}},
    {"TaskTemplateAttachFileOnClose", YesNoOf<kAttachFile>, {}},
    {"TaskTemplateReviewInvoiceOnClose", YesNoOf<kReviewInvoice>, {}},
    {"TaskTemplateCreateWorkTimeOnClose", YesNoOf<kWorkTime>, {}},
    {"TaskTemplateAttachQuickNoteOnClose", YesNoOf<kQuickNote>, {}},
    {"TaskTemplateCreateProjectOnComplete",
        [](const TRow &r) -> Variant {
            return ProjectTemplateNameOf(r, QStringLiteral("TASK_TYPE_CREATE_TICKET_ON_CLOSE"));
        },
        {}},
    {"TaskTemplateCreateProjectOnFailure",
        [](const TRow &r) -> Variant {
            return ProjectTemplateNameOf(r, QStringLiteral("TASK_TYPE_CREATE_TICKET_ON_FAILURE"));
        },
        {}},
    {"TaskTemplateIsEmailOnTaskCompletion",
        [](const TRow &r) -> Variant {
            // The version test comes first, so on older tables the field is not read and the
            // column shows No.
            return YesNo(HasCompletionMail() && Flag(r, QStringLiteral("TASK_TYPE_IS_EMAIL_ON_COMPLETE")));
        },
        {}},
    {"TaskTemplateEmailOnTaskCompletionSubject",
        [](const TRow &r) -> Variant {
            // Older tables give an empty string, not null, as do the body columns below.
            return HasCompletionMail() ? Text(r, QStringLiteral("TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT")) : QString();
        },
        {}},
    {"TaskTemplateEmailOnTaskCompletionBody",
        [](const TRow &r) -> Variant {
            // Same stored body as the Plain column below, but passed through CompactText first.
            return HasCompletionMail() ? CompactText(r, QStringLiteral("TASK_TYPE_EMAIL_ON_COMPLETE_BODY")) : QString();
        },
        {}},
    {"TaskTemplateEmailOnTaskCompletionBodyPlain",
        [](const TRow &r) -> Variant {
            return HasCompletionMail() ? Text(r, QStringLiteral("TASK_TYPE_EMAIL_ON_COMPLETE_BODY")) : QString();
        },
        {}},
    {"TaskTemplateEmailOnTaskCompletionBodyRTF",
        [](const TRow &r) -> Variant {
            if (!HasCompletionMail())
                return QString();
            // The stored value is handed on as it is, without a conversion to text, and a missing
            // one becomes null. That differs from the empty string returned for older tables.
            return r.TryValueByName(QStringLiteral("TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF"), Variant::Null());
        },
        {}},
    {"TASK_TYPE_CREATED_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            // The version gate is left to GatedUtcDateText, so this column has no check of its
            // own.
            return GatedUtcDateText(r, QStringLiteral("TASK_TYPE_CREATED_TIMESTAMP_UTC"), kStampVersion);
        },
        {}},
    {"TASK_TYPE_UPDATED_TIMESTAMP_UTC",
        [](const TRow &r) -> Variant {
            return GatedUtcDateText(r, QStringLiteral("TASK_TYPE_UPDATED_TIMESTAMP_UTC"), kStampVersion);
        },
        {}},
};

} // namespace

std::span<const TGridViewColumnValueRoutine> TaskTemplateColumnValueRoutines()
{
    // The span refers to the static table and copies nothing, so callers may keep it for as long
    // as the program runs.
    return kRoutines;
}

} // namespace bcv
