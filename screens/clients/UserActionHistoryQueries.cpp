/*
 * Builds the SELECT for the audit rows of one entity and the one for their number, and passes both
 * to the controller to run. The history query starts from the controller's base query and gains
 * conditions in turn: the entity's id column, the kind of action, the date range, input origin and
 * error indicator, and finally the order. TablesVersion decides which of these can be used, since
 * older tables are recognised through ACTION_TYPE and the id columns instead. The count query is
 * built apart and takes an entity kind and id, not the filter views.
 */
#include "screens/clients/UserActionHistoryQueries.h"

#include "datacache/DBC_Factory.h"
#include "gui/grids/WorkTimeQueries.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"
#include "screens/clients/ClassVDC_UserActionHistoryFilters.h"
#include "security/ClassDBC_UserActions.h"
#include "sql/driver/ServerTimeManager.h"

namespace bcv {

namespace {

// From this tables version on, the queries here test ACTION_ENTITY_TYPE, ACTION_INPUT_ORIGIN and
// ACTION_ERROR_INDICATOR. Below it the origin and error filters are left out and the kind is told
// by LegacyCondition.
constexpr int kActionEntityTypeVersion = 196;

// The name goes between the brackets unescaped, so it has to be a column name, not text typed by a
// user.
QString Column(const QString &AName)
{
    return QStringLiteral("[TT_ACTIONS].[") + AName + u']';
}

/// "(COALESCE(column,0)<>0)" or "=0"; empty for a column the database lacks.
QString IdPresence(const TDBC_UserActions &AUserActions, TUserActionEntityType AKind, bool APresent)
{
    const QString name = AUserActions.GetEntityFieldName(AKind, true);
    if (name.isEmpty())
        return QString();
    // COALESCE makes Null and 0 mean the same, an absent id; a bare comparison with 0 would be
    // neither true nor false for Null.
    return QStringLiteral("(COALESCE(") + Column(name)
        + (APresent ? QStringLiteral(",0)<>0)") : QStringLiteral(",0)=0)"));
}

// Drops the empty strings IdPresence returns for columns the database lacks, which would otherwise
// leave an AND without an operand. The list "a", "", "b" gives "a AND b"; a list of empty strings
// gives an empty text.
QString JoinConditions(const QStringList &AConditions)
{
    QStringList present;
    for (const QString &condition : AConditions)
        if (!condition.isEmpty())
            present << condition;
    return present.join(QStringLiteral(" AND "));
}

/// How rows written before ACTION_ENTITY_TYPE existed are recognised as actions on the kind; empty when
/// the kind has no such form.
QString LegacyCondition(const TDBC_UserActions &AUserActions, TUserActionEntityType AKind)
{
    static constexpr TUserActionEntityType kCoded[] = {taeUser, taeCustomer, taeDocument, taePayment, taeDeposit,
        taeInvoice, taeNote, taeTaskTemplate, taeProjectTemplate, taeWorkTime, taeProblem};
    // For these kinds the old ACTION_TYPE alone names the kind, through its legacy code.
    for (TUserActionEntityType kind : kCoded)
        if (kind == AKind)
            return Column(QStringLiteral("ACTION_TYPE")) + u'='
                + QString::number(TUserActionEntityTypeHelper::Info(kind)->LegacyCode);
    const auto absent = [&](TUserActionEntityType AOther) { return IdPresence(AUserActions, AOther, false); };
    // Tasks are told by their ids instead: a row with a task id counts unless it also names a
    // document, payment, deposit, invoice or note. A row with both a task and a payment id is
    // therefore no task action.
    if (AKind == taeTask)
        return JoinConditions({IdPresence(AUserActions, taeTask, true), absent(taeDocument), absent(taePayment),
            absent(taeDeposit), absent(taeInvoice), absent(taeNote)});
    // A project must also have no task id: a row with project 7 and task 3 counts for the task,
    // not for the project.
    if (AKind == taeProject)
        return JoinConditions({IdPresence(AUserActions, taeProject, true), absent(taeTask), absent(taeDocument),
            absent(taePayment), absent(taeDeposit), absent(taeInvoice), absent(taeNote)});
    return QString();
}

QString EntityTypeCondition(TUserActionEntityType AKind)
{
    return Column(QStringLiteral("ACTION_ENTITY_TYPE")) + u'=' + QString::number(int(AKind));
}

} // namespace

TSQL_SelectQueryBuilder UserActionHistoryQuery(
    const TDBC_UserActions &AUserActions, const TUserActionHistoryFilters &AFilters)
{
    TSQL_SelectQueryBuilder builder;
    AUserActions.InitUserActionsQueryBuilder(builder);
    const int version = AUserActions.TablesVersion();
    const TUserActionEntityType kind = TBarMenuFilterView_UserActionEntityType::GetFilterValue(AFilters.EntityType);
    const TUserActionEntityType appliesTo = TBarMenuFilterView_UserActionEntityType::GetFilterValue(AFilters.AppliesTo);
    if (kind != taeUnknown) {
        const QString name = AUserActions.GetEntityFieldName(kind, true);
        // The condition 1=0 keeps the statement valid but without rows; leaving it out would let
        // in the actions of other entities.
        if (name.isEmpty())
            AppendWhereCondition(builder, QStringLiteral("1=0"));
        else if (AFilters.EntityID)
            AFilters.EntityID->AddWhereCondition(builder, Column(name));
    }
    // A second kind that differs from the entity's own asks for actions of that kind which also
    // name the entity, such as the payment actions of one client. ShowSecondaryActions is not
    // consulted in this branch.
    if (kind != taeUnknown && appliesTo != taeUnknown && kind != appliesTo) {
        const QString legacy = LegacyCondition(AUserActions, appliesTo);
        // Rows whose ACTION_ENTITY_TYPE is taeUnknown are still judged by the legacy form. For
        // taeNote the condition reads: the type is taeNote, or the type is taeUnknown and
        // ACTION_TYPE is the note's legacy code.
        if (version >= kActionEntityTypeVersion)
            AppendWhereCondition(builder,
                legacy.isEmpty() ? EntityTypeCondition(appliesTo)
                                 : u'(' + EntityTypeCondition(appliesTo) + QStringLiteral(") OR ((")
                        + EntityTypeCondition(taeUnknown) + QStringLiteral(") AND (") + legacy + QStringLiteral("))"));
        else if (!legacy.isEmpty())
            AppendWhereCondition(builder, legacy);
    } else if (!AFilters.ShowSecondaryActions && version >= kActionEntityTypeVersion && AFilters.EntityType) {
        // Reached when no differing second kind is chosen, and also when the entity kind is
        // taeUnknown. The entity type view then adds its own condition on the kind.
        AFilters.EntityType->AddWhereCondition(builder);
    }
    if (AFilters.DateRange)
        AFilters.DateRange->AddWhereCondition(builder, Column(QStringLiteral("ACTION_TIMESTAMP")),
            AUserActions.DBC_Factory()->ServerTimeManager(), TServerTimeManager::tzcConvertToServerTZ);
    if (version >= kActionEntityTypeVersion) {
        if (AFilters.UserInputOrigin)
            AFilters.UserInputOrigin->AddWhereCondition(builder, Column(QStringLiteral("ACTION_INPUT_ORIGIN")));
        if (AFilters.ErrorIndicator)
            AFilters.ErrorIndicator->AddWhereCondition(builder, Column(QStringLiteral("ACTION_ERROR_INDICATOR")));
    }
    // The id comes last in the order, so it decides only between rows that the base order leaves
    // equal, the higher id first. Without a base order it is the whole order.
    const QString order = Column(QStringLiteral("ACTION_ID")) + QStringLiteral(" DESC");
    builder.OrderBySQL = builder.OrderBySQL.isEmpty() ? order : builder.OrderBySQL + QStringLiteral(", ") + order;
    return builder;
}

void LoadUserActionHistory(
    TDBC_UserActions &AUserActions, const TUserActionHistoryFilters &AFilters, const TDBC_MonitorListener &AListener)
{
    std::unique_ptr<TDBC_Record> row = AUserActions.CreateDatabaseRecord();
    // Ownership of the empty record passes to the controller with the query.
    AUserActions.SendToListener(AListener, UserActionHistoryQuery(AUserActions, AFilters),
        std::unique_ptr<TSQL_Record>(std::move(row)), true, {});
}

TSQL_SelectQueryBuilder UserActionHistoryCountQuery(
    const TDBC_UserActions &AUserActions, TUserActionEntityType AEntityType, qint64 AEntityID)
{
    TSQL_SelectQueryBuilder builder;
    const QString name = AUserActions.GetEntityFieldName(AEntityType, true);
    // The empty SelectSQL is the sign by which CountUserActionHistory knows there is nothing to
    // ask the server.
    if (name.isEmpty())
        return builder;
    builder.SelectSQL = QStringLiteral("SELECT Count(*)");
    builder.FromSQL = QStringLiteral("FROM [TT_ACTIONS]");
    // The column is the audit table's own and the id a 64-bit integer.
    AppendWhereCondition(builder, Column(name) + u'=' + QString::number(AEntityID));
    // For kinds that show secondary actions, and in older tables, each row naming the id counts.
    // Otherwise the row's own kind must match too, and rows marked taeUnknown are not counted.
    if (AUserActions.TablesVersion() >= kActionEntityTypeVersion
        && !TUserActionEntityTypeHelper::ShowsSecondaryActions(AEntityType))
        AppendWhereCondition(builder, EntityTypeCondition(AEntityType));
    return builder;
}

void CountUserActionHistory(TDBC_UserActions &AUserActions, TUserActionEntityType AEntityType, qint64 AEntityID,
    const TDBC_ValueConsumer &AConsumer)
{
    const TSQL_SelectQueryBuilder builder = UserActionHistoryCountQuery(AUserActions, AEntityType, AEntityID);
    // The consumer gets its 0 before this call returns, so it must be ready to run inside the
    // caller.
    if (builder.SelectSQL.isEmpty()) {
        AConsumer(Variant(qint64(0)));
        return;
    }
    AUserActions.SendToConsumer(AConsumer, builder, {});
}

} // namespace bcv
