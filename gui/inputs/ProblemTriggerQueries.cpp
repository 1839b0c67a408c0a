/*
 * Builds the SQL for problem triggers, the rows of [TT_INTERRUPTS], and the wording shown around
 * them. The list query joins the tables that describe a trigger and lets up to four filter views
 * add conditions; the counters query [TT_INTERRUPTS] without joins and pass a consumer for the
 * result. The delete and disable questions share BuildQuestion, which first asks a counter for the
 * pending problems and picks its texts by the answer. Nothing is kept between calls.
 */
#include "gui/inputs/ProblemTriggerQueries.h"

#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "gui/inputs/ProblemCounts.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

QString ProblemTriggerSelectText(int ATablesVersion)
{
    QString text = QStringLiteral(
        "SELECT [TT_INTERRUPTS].[INT_ID], [TT_INTERRUPTS].[INT_NAME], [TT_INTERRUPTS].[INT_ENABLED], "
        "[TT_INTERRUPTS].[INT_SOURCE_THIS_ONLY], [TT_INTERRUPTS].[INT_SOURCE_MASTER_ONLY], "
        "[TT_INTERRUPTS].[INT_SOURCE_SLAVE_ONLY], [TT_INTERRUPTS].[CUSTOMER_RETURN_TYPE], "
        "[TT_EXCEPTION_TYPES].[ET_ID], "
        "[TT_EXCEPTION_TYPES].[ET_NAME], [TT_EXCEPTION_TYPES].[ET_CATEGORY], [TT_EXCEPTION_TYPES].[ET_INTERNAL], "
        "[TT_EXCEPTION_CATEGORIES].[EC_ID], [TT_EXCEPTION_CATEGORIES].[EC_NAME], [TT_TASK_TYPES].[TASK_TYPE_ID], "
        "[TT_TASK_TYPES].[TASK_TYPE_NAME], [TT_TASK_TYPES].[TASK_TYPE_ORDER], [TT_TICKET_TYPES].[TICKET_TYPE_ID], "
        "[TT_TICKET_TYPES].[TICKET_TYPE_NAME], [TT_CUSTOMERS].[CUSTOMER_ID], [TT_CUSTOMERS].[CUSTOMER_NAME], "
        "[TT_CUSTOMERS].[CUSTOMER_POSITION], [TT_CUSTOMERS].[CUSTOMER_TP_FIRST_NAME], "
        "[TT_CUSTOMERS].[CUSTOMER_TP_LAST_NAME], [TT_CUSTOMERS].[CUSTOMER_SP_FIRST_NAME], "
        "[TT_CUSTOMERS].[CUSTOMER_SP_LAST_NAME]");
    // The columns that depend on the version go at the end, so the 25 before them keep their
    // positions. Version 6 gets neither, versions 7 to 15 get EXPIRATION_YEAR as the 26th, and
    // from 16 on INT_DELETED follows as the 27th.
    if (ATablesVersion > 6)
        text += QStringLiteral(", [TT_INTERRUPTS].[EXPIRATION_YEAR]");
    if (ATablesVersion > 15)
        text += QStringLiteral(", [TT_INTERRUPTS].[INT_DELETED]");
    // The inner joins drop a trigger that lacks its exception type, category, task type or ticket
    // type row. The outer join keeps a trigger without a customer, with NULL in the customer
    // columns. [TT_TICKET_TYPES] is reached through [TT_TASK_TYPES], so that join has to come
    // first.
    text += QStringLiteral(
        " FROM [TT_INTERRUPTS]"
        " INNER JOIN [TT_EXCEPTION_TYPES] ON [TT_EXCEPTION_TYPES].[ET_ID] = [TT_INTERRUPTS].[ET_ID]"
        " INNER JOIN [TT_EXCEPTION_CATEGORIES] ON [TT_EXCEPTION_CATEGORIES].[EC_ID] = "
        "[TT_EXCEPTION_TYPES].[ET_CATEGORY]"
        " INNER JOIN [TT_TASK_TYPES] ON [TT_TASK_TYPES].[TASK_TYPE_ID] = [TT_INTERRUPTS].[TASK_TYPE_ID]"
        " INNER JOIN [TT_TICKET_TYPES] ON [TT_TICKET_TYPES].[TICKET_TYPE_ID] = [TT_TASK_TYPES].[TICKET_TYPE_ID]"
        " LEFT OUTER JOIN [TT_CUSTOMERS] ON [TT_CUSTOMERS].[CUSTOMER_ID] = [TT_INTERRUPTS].[CUSTOMER_ID]");
    return text;
}

void BuildProblemTriggerListQuery(TSQL_SelectQueryBuilder &ABuilder, int ATablesVersion,
    const TBarMenuFilterView_CustomerID *ACustomer, const TBarMenuFilterView_EnabledOrDeletedStatus *AStatus,
    const TBarMenuFilterView_ID *AExceptionType, const TBarMenuFilterView_ID *ATaskType)
{
    // A builder used before would otherwise keep its old conditions. FromSQL is not set here,
    // because the SELECT text already holds the FROM part and the joins.
    ABuilder = TSQL_SelectQueryBuilder();
    ABuilder.SelectSQL = ProblemTriggerSelectText(ATablesVersion);
    // A null view adds no condition. The columns carry their table name because CUSTOMER_ID,
    // TASK_TYPE_ID and ET_ID each occur in more than one joined table and would be ambiguous
    // alone.
    if (ACustomer)
        ACustomer->AddWhereCondition(ABuilder, QStringLiteral("[TT_INTERRUPTS].[CUSTOMER_ID]"));
    if (ATaskType)
        ATaskType->AddWhereCondition(ABuilder, QStringLiteral("[TT_INTERRUPTS].[TASK_TYPE_ID]"));
    if (AExceptionType)
        AExceptionType->AddWhereCondition(ABuilder, QStringLiteral("[TT_INTERRUPTS].[ET_ID]"));
    if (AStatus)
        AStatus->AddWhereCondition(ABuilder, QStringLiteral("[TT_INTERRUPTS].[INT_DELETED]"),
            QStringLiteral("[TT_INTERRUPTS].[INT_ENABLED]"), QString());
}

namespace {

void CountTriggers(TDBC_Base *ATriggers, const TBarMenuFilterView_ID *AView, const QString &AColumn,
    const TDBC_ValueConsumer &AConsumer)
{
    TSQL_SelectQueryBuilder builder;
    // Without the list's joins, a trigger counts even when the list drops it for a missing type
    // row.
    builder.SelectSQL = QStringLiteral("SELECT COUNT([TT_INTERRUPTS].[INT_ID]) FROM [TT_INTERRUPTS]");
    if (AView)
        AView->AddWhereCondition(builder, AColumn);
    ATriggers->SendToConsumer(AConsumer, builder, {});
}

TProblemTriggerQuestion BuildQuestion(const TTriggerProblemCounter &ACounter, qint64 AProblemTriggerID,
    const QString &AProblemTriggerName, const QString &ANoCaption, const QString &AQuestion, const QString &AYesCaption,
    const QString &AYesSolveCaption)
{
    TProblemTriggerQuestion result;
    result.NoCaption = ANoCaption;
    const QString description = AProblemTriggerName.isEmpty()
        ? QStringLiteral("this problem trigger")
        : QStringLiteral("problem trigger \"") + AProblemTriggerName + QLatin1Char('"');
    const qint64 count = CountWithHourglass([&] { return ACounter(AProblemTriggerID); });
    if (count == 0) {
        // The description replaces %0:s. For a delete, a trigger named Late gives: Are you sure to
        // delete problem trigger "Late"? One without a name gives: Are you sure to delete this
        // problem trigger?
        result.Question = Format(AQuestion, {description});
        result.YesCaption = AYesCaption;
    } else {
        // AQuestion is not used here, so delete and disable ask the same question and differ in
        // their captions. The count picks the wording: 1 gives "is one pending problem" and "it",
        // 3 gives "are 3 pending problems" and "them".
        result.Question = FormatPlural(QStringLiteral("There {|is one pending problem|are %d pending problems} "
                                                      "created by ")
                + description + QStringLiteral(". ") + QStringLiteral("Do you want to solve {|it|them}?"),
            count);
        result.YesCaption = AYesSolveCaption;
    }
    return result;
}

} // namespace

void CountProblemTriggersByCustomer(
    TDBC_Base *ATriggers, const TBarMenuFilterView_CustomerID *AView, const TDBC_ValueConsumer &AConsumer)
{
    CountTriggers(ATriggers, AView, QStringLiteral("[TT_INTERRUPTS].[CUSTOMER_ID]"), AConsumer);
}

void CountProblemTriggersByTaskTemplate(
    TDBC_Base *ATriggers, const TBarMenuFilterView_TaskTemplateID *AView, const TDBC_ValueConsumer &AConsumer)
{
    CountTriggers(ATriggers, AView, QStringLiteral("[TT_INTERRUPTS].[TASK_TYPE_ID]"), AConsumer);
}

QString GetProblemTriggerNameConflict(TProblemTriggerNameOwner AOwner)
{
    switch (AOwner) {
    case TProblemTriggerNameOwner::Enabled:
        return QStringLiteral("Problem trigger with such name already exists.");
    case TProblemTriggerNameOwner::Disabled:
        return QStringLiteral("Problem trigger with such name already exists, however it was marked as ")
            + QStringLiteral("Disabled").toLower() + QStringLiteral(".");
    default:
        return QString();
    }
}

TProblemTriggerQuestion BuildDeleteProblemTriggerQuestion(
    const TTriggerProblemCounter &ACounter, qint64 AProblemTriggerID, const QString &AProblemTriggerName)
{
    // The question has to keep %0:s, where BuildQuestion puts the trigger's description.
    return BuildQuestion(ACounter, AProblemTriggerID, AProblemTriggerName,
        QStringLiteral("Do not delete this problem trigger."), QStringLiteral("Are you sure to delete %0:s?"),
        QStringLiteral("Delete this problem trigger."),
        QStringLiteral("Delete this problem trigger and solve all problems created by it."));
}

TProblemTriggerQuestion BuildDisableProblemTriggerQuestion(
    const TTriggerProblemCounter &ACounter, qint64 AProblemTriggerID, const QString &AProblemTriggerName)
{
    // Takes the same path as the delete question; both return texts only and leave asking and
    // acting to the caller.
    return BuildQuestion(ACounter, AProblemTriggerID, AProblemTriggerName,
        QStringLiteral("Keep this problem trigger enabled."), QStringLiteral("Are you sure to disable %0:s?"),
        QStringLiteral("Disable this problem trigger"),
        QStringLiteral("Disable this problem trigger and solve all problems created by it"));
}

} // namespace bcv
