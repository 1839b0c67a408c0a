/*
 * Lets one set of grid filters judge a row in memory and also narrow a SQL query. Each Add stores
 * a pair of lambdas: one reads the row's fields and asks the view, the other appends the matching
 * condition, so a change to one side needs the same change on the other. The filters reach the
 * frame's views through the address of its variables, so a view assigned later takes part without
 * another Add. The server time manager and the schema version are instead copied at Add, so
 * SetTablesVersionDB has to run before the task and project filters are added.
 */
#include "gui/grids/ClassBarMenuFilterViewDBCMT.h"

#include "sql/driver/SQL_Parameters.h"

namespace bcv {

// The manager's FieldInteger also ends here, so a Null link kind or billing status is read as 0
// and treated as kind or status 0.
qint64 TBarMenuFilterViewDBCMT::FieldId(const TSQL_Fields &ARecord, const QString &AName)
{
    return ARecord.GetIdOrZeroByName(AName);
}

bool TBarMenuFilterViewDBCMT::FieldBool(const TSQL_Fields &ARecord, const QString &AName)
{
    const Variant value = ARecord.GetValueByName(AName);
    // A Null flag counts as False. A caller that must tell the two apart, as the task and project
    // filters do, has to look at the raw value first.
    return !value.IsNull() && value.ToBool();
}

TDateTime TBarMenuFilterViewDBCMT::FieldDate(const TSQL_Fields &ARecord, const QString &AName)
{
    const Variant value = ARecord.GetValueByName(AName);
    // 0 stands for no date; the project filter tests for it before it converts a UTC time.
    return value.IsNull() ? 0.0 : value.ToDateTime();
}

QString TBarMenuFilterViewDBCMT::FieldString(const TSQL_Fields &ARecord, const QString &AName)
{
    const Variant value = ARecord.GetValueByName(AName);
    return value.IsNull() ? QString() : value.ToString();
}

QString TBarMenuFilterViewDBCMT::ColumnText(const QString &ATableName, const QString &AFieldName)
{
    // Optional fields can thus be passed straight through: TT_TICKETS with TICKET_CLOSED gives
    // [TT_TICKETS].[TICKET_CLOSED], while TT_TICKETS with an empty name gives an empty text and
    // not [TT_TICKETS].[].
    if (AFieldName.isEmpty())
        return QString();
    if (ATableName.isEmpty())
        return QStringLiteral("[%1]").arg(AFieldName);
    return QStringLiteral("[%1].[%2]").arg(ATableName, AFieldName);
}

// AFilter is a reference to the caller's pointer variable, and &AFilter is the address of that
// variable. With a by-value parameter, or a temporary as argument, the stored address would dangle
// as soon as the call ends.
void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_SingleString *const &AFilter, const QString &AFieldName)
{
    using V = TBarMenuFilterView_SingleString;
    AddKind<V>(
        &AFilter,
        [AFieldName](const V &AView, const TSQL_Fields &R) {
            // The server compares "=" without case (its default collation); a row must not pass the
            // load and then drop out on its first change, so the record test compares the same way.
            const QString &value = AView.GetFilterValue();
            return value.isEmpty()
                || TBarMenuFilterViewDBCMT::FieldString(R, AFieldName).compare(value, Qt::CaseInsensitive) == 0;
        },
        [AFieldName](const V &AView, TSQL_SelectQueryBuilder &B, const QString &T) {
            // Both sides treat an empty value as no filter. With a value, a Null field fails on
            // both: in memory it reads as empty text, which differs from the value, and in SQL "="
            // does not match Null.
            if (!AView.GetFilterValue().isEmpty())
                B.AddCondition(ColumnText(T, AFieldName), Variant(AView.GetFilterValue()), ftWideString,
                    QStringLiteral("="), QStringLiteral("AND"));
        });
}

namespace {
// The status views that test one boolean field.
template<class V>
void AddBoolKind(std::function<void(V *const *, typename TBarMenuFilterViewDBCMT_Of<V>::TEvaluate,
                     typename TBarMenuFilterViewDBCMT_Of<V>::TAddWhere)>
                     AAdd,
    V *const &AFilter, const QString &AFieldName)
{
    // AAdd stands in for AddKind, which is private to the manager and out of reach of this free
    // function.
    AAdd(
        &AFilter,
        [AFieldName](const V &AView, const TSQL_Fields &R) {
            return AView.EvaluateFilter(TBarMenuFilterViewDBCMT::FieldBool(R, AFieldName));
        },
        [AFieldName](const V &AView, TSQL_SelectQueryBuilder &B, const QString &T) {
            AView.AddWhereCondition(B, TBarMenuFilterViewDBCMT::ColumnText(T, AFieldName));
        });
}
} // namespace

void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_YesNoStatus *const &AFilter, const QString &AFieldName)
{
    using V = TBarMenuFilterView_YesNoStatus;
    // Written inside the member function, the lambda may call the private AddKind. AFilter passes
    // through by reference, so P is still the address of the frame's variable.
    AddBoolKind<V>([this](auto P, auto E, auto W) { AddKind<V>(P, std::move(E), std::move(W)); }, AFilter, AFieldName);
}

void TBarMenuFilterManagerDBCMT::Add(
    TBarMenuFilterView_DeletedNonDeletedStatus *const &AFilter, const QString &AFieldName)
{
    using V = TBarMenuFilterView_DeletedNonDeletedStatus;
    AddBoolKind<V>([this](auto P, auto E, auto W) { AddKind<V>(P, std::move(E), std::move(W)); }, AFilter, AFieldName);
}

void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_EnabledOrDeletedStatus *const &AFilter,
    const QString &ADeletedFieldName, const QString &AEnabledFieldName, const QString &ADisabledFieldName)
{
    using V = TBarMenuFilterView_EnabledOrDeletedStatus;
    AddKind<V>(
        &AFilter,
        [=](const V &AView, const TSQL_Fields &R) {
            const bool deleted = TBarMenuFilterViewDBCMT::FieldBool(R, ADeletedFieldName);
            // When a disabled field is named, the enabled one is not read from the row and its
            // name may be empty. With the enabled field in use, a Null gives not enabled, the
            // opposite of what a Null disabled flag gives.
            const bool enabled = !ADisabledFieldName.isEmpty()
                ? !TBarMenuFilterViewDBCMT::FieldBool(R, ADisabledFieldName)
                : TBarMenuFilterViewDBCMT::FieldBool(R, AEnabledFieldName);
            return AView.EvaluateFilter(deleted, enabled);
        },
        [=](const V &AView, TSQL_SelectQueryBuilder &B, const QString &T) {
            AView.AddWhereCondition(B, ColumnText(T, ADeletedFieldName), ColumnText(T, AEnabledFieldName),
                ColumnText(T, ADisabledFieldName));
        });
}

void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_CustomerStatus *const &AFilter)
{
    using V = TBarMenuFilterView_CustomerStatus;
    AddKind<V>(
        &AFilter,
        [](const V &AView, const TSQL_Fields &R) {
            // The field names are fixed, so the SQL side ignores the table name and leaves the
            // columns to the view.
            return AView.EvaluateFilter(TBarMenuFilterViewDBCMT::FieldBool(R, QStringLiteral("CUSTOMER_DELETED")),
                TBarMenuFilterViewDBCMT::FieldBool(R, QStringLiteral("CUSTOMER_ACTIVE")));
        },
        [](const V &AView, TSQL_SelectQueryBuilder &B, const QString &) { AView.AddWhereCondition(B); });
}

void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_ProspectStatus *const &AFilter)
{
    using V = TBarMenuFilterView_ProspectStatus;
    AddKind<V>(
        &AFilter,
        [](const V &AView, const TSQL_Fields &R) {
            return AView.EvaluateFilter(TBarMenuFilterViewDBCMT::FieldBool(R, QStringLiteral("CUSTOMER_PROSPECT")));
        },
        [](const V &AView, TSQL_SelectQueryBuilder &B, const QString &) { AView.AddWhereCondition(B); });
}

template<class V>
void TBarMenuFilterManagerDBCMT::AddDateKind(
    V *const &AFilter, const QString &AFieldName, TTimeZoneConversion ATimeZoneConversion)
{
    // The local copy makes the lambdas capture the pointer and not the manager. The same
    // conversion goes to the row test and to the SQL, so both compare the date in the same way.
    const TServerTimeManager *stm = FServerTimeManager;
    AddKind<V>(
        &AFilter,
        [=](const V &AView, const TSQL_Fields &R) {
            return AView.EvaluateFilter(TBarMenuFilterViewDBCMT::FieldDate(R, AFieldName), stm, ATimeZoneConversion);
        },
        [=](const V &AView, TSQL_SelectQueryBuilder &B, const QString &T) {
            AView.AddWhereCondition(B, ColumnText(T, AFieldName), stm, ATimeZoneConversion);
        });
}

void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_RelativeDateRange *const &AFilter, const QString &AFieldName,
    TTimeZoneConversion ATimeZoneConversion)
{
    AddDateKind(AFilter, AFieldName, ATimeZoneConversion);
}

void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_CustomDateRange *const &AFilter, const QString &AFieldName,
    TTimeZoneConversion ATimeZoneConversion)
{
    AddDateKind(AFilter, AFieldName, ATimeZoneConversion);
}

void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_Deadline *const &AFilter, const QString &ACompletedFieldName,
    const QString &ADeletedFieldName, const QString &ADueByFieldName, TTimeZoneConversion ATimeZoneConversion)
{
    using V = TBarMenuFilterView_Deadline;
    const TServerTimeManager *stm = FServerTimeManager;
    AddKind<V>(
        &AFilter,
        [=](const V &AView, const TSQL_Fields &R) {
            // The name is tested first because reading an absent field raises. The SQL side needs
            // no test, since ColumnText turns an empty name into an empty column.
            const bool deleted
                = !ADeletedFieldName.isEmpty() && TBarMenuFilterViewDBCMT::FieldBool(R, ADeletedFieldName);
            return AView.EvaluateFilter(TBarMenuFilterViewDBCMT::FieldBool(R, ACompletedFieldName), deleted,
                TBarMenuFilterViewDBCMT::FieldDate(R, ADueByFieldName), stm, ATimeZoneConversion);
        },
        [=](const V &AView, TSQL_SelectQueryBuilder &B, const QString &T) {
            AView.AddWhereCondition(B, ColumnText(T, ACompletedFieldName), ColumnText(T, ADeletedFieldName),
                ColumnText(T, ADueByFieldName), stm, ATimeZoneConversion);
        });
}

void TBarMenuFilterManagerDBCMT::Add(TBarMenuFilterView_TaskState *const &AFilter)
{
    using V = TBarMenuFilterView_TaskState;
    const TServerTimeManager *stm = FServerTimeManager;
    // Fixed when the filter is added. Without SetTablesVersionDB it is the largest int, which
    // selects the newest fields.
    const int version = FTablesVersionDB;
    AddKind<V>(
        &AFilter,
        [stm, version](const V &AView, const TSQL_Fields &R) {
            // The view's SQL compares the flag with 0, which no Null passes: a task without a flag is in
            // no state but all, here as on the server.
            if (AView.GetFilterValue() != ttsAll && R.GetValueByName(QStringLiteral("TASK_COMPLETED")).IsEmptyOrNull())
                return false;
            // Field and conversion have to switch together: version 173 reads TASK_UPDATED with
            // tzcConvertToServerTZ, version 174 reads TASK_COMPLETED_TIMESTAMP_UTC with
            // tzcConvertToServerUTC. The field not chosen is not read, so a row may lack it.
            const bool utc = version >= 174;
            return AView.EvaluateFilter(TBarMenuFilterViewDBCMT::FieldBool(R, QStringLiteral("TASK_COMPLETED")),
                TBarMenuFilterViewDBCMT::FieldDate(
                    R, utc ? QStringLiteral("TASK_COMPLETED_TIMESTAMP_UTC") : QStringLiteral("TASK_UPDATED")),
                stm, utc ? TServerTimeManager::tzcConvertToServerUTC : TServerTimeManager::tzcConvertToServerTZ);
        },
        [stm, version](
            const V &AView, TSQL_SelectQueryBuilder &B, const QString &) { AView.AddWhereCondition(B, stm, version); });
}

void TBarMenuFilterManagerDBCMT::Add(
    TBarMenuFilterView_ProjectState *const &AFilter, const TBarMenuFilterView_Deadline *AFilterDeadline)
{
    using V = TBarMenuFilterView_ProjectState;
    const TServerTimeManager *stm = FServerTimeManager;
    const int version = FTablesVersionDB;
    AddKind<V>(
        &AFilter,
        [stm, version](const V &AView, const TSQL_Fields &R) {
            // As for tasks: the kinds whose SQL compares the closed flag take no project without one.
            const TProjectStateFilter kind = AView.GetFilterValue();
            // The four kinds named here go on to EvaluateFilter, where a Null closed flag reads as
            // False. A new kind has to be put in the group that fits its SQL.
            if (kind != tpsAll && kind != tpsDeleted && kind != tpsNextOccurrence && kind != tpsLastOccurrence
                && R.GetValueByName(QStringLiteral("TICKET_CLOSED")).IsEmptyOrNull())
                return false;
            TDateTime completed = 0;
            // This view's EvaluateFilter takes no conversion argument, unlike the task view's, so
            // the time is converted before the call.
            if (version < 174) {
                completed = TBarMenuFilterViewDBCMT::FieldDate(R, QStringLiteral("TICKET_UPDATED"));
                if (stm)
                    completed = stm->ServerTimeTzToLocalTime(completed);
            } else {
                completed = TBarMenuFilterViewDBCMT::FieldDate(R, QStringLiteral("TICKET_COMPLETED_TIMESTAMP_UTC"));
                // 0 has to stay 0, because a zone shift could turn it into what looks like a real
                // completion time. Without a server time manager the result is plain local time.
                if (completed != 0)
                    completed = TServerTimeManager::GetLocalTimeFromUTC(completed)
                        + (stm ? stm->GetServerTimeUtcDelta() : 0.0);
            }
            return AView.EvaluateFilter(FieldId(R, QStringLiteral("TICKET_RECURRENT_NEXT")),
                int(FieldId(R, QStringLiteral("TICKET_RECURRENCY_TYPE"))), completed,
                TBarMenuFilterViewDBCMT::FieldBool(R, QStringLiteral("TICKET_CLOSED")),
                TBarMenuFilterViewDBCMT::FieldBool(R, QStringLiteral("TICKET_DELETED")), stm);
        },
        [stm, AFilterDeadline](const V &AView, TSQL_SelectQueryBuilder &B, const QString &) {
            // The deadline view is held as the pointer passed to Add, not through a variable's
            // address, so it has to outlive this filter.
            AView.AddWhereCondition(B, AFilterDeadline, stm);
        });
}

bool TBarMenuFilterManagerDBCMT::EvaluateFilters(const TSQL_Fields &ASQL_Record) const
{
    // The first failure ends the loop, so later filters do not read their fields for this row. A
    // filter whose variable holds no view passes.
    for (const auto &filter : FFilters)
        if (!filter->EvaluateFilter(ASQL_Record))
            return false;
    return true;
}

bool TBarMenuFilterManagerDBCMT::HasSetFilters() const
{
    for (const auto &filter : FFilters)
        if (filter->IsSet())
            return true;
    return false;
}

void TBarMenuFilterManagerDBCMT::AddWhereConditions(
    TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &ATableName) const
{
    // Filters are called whether set or not, and it is up to the view what it appends. Kinds with
    // fixed field names, such as customers, tasks and projects, ignore the table name.
    for (const auto &filter : FFilters)
        filter->AddWhereCondition(ASQL_SelectQueryBuilder, ATableName);
}

} // namespace bcv
