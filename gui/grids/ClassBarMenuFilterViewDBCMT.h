// The filter views of a grid applied to rows that arrive through the change log: each change-log filter
// view wraps one of the frame's filter-view variables and names the row fields its view tests, so that
// the same filter answers in memory (EvaluateFilters) and in SQL (AddWhereConditions).
#pragma once

#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "datacache/ClassGlBillingStatus.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "gui/inputs/ClassBarMenuFilterView_SingleString.h"
#include "gui/inputs/ClassVDC_CustomDateRange.h"
#include "gui/inputs/ClassVDC_Deadline.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_ProjectState.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"
#include "sql/driver/ServerTimeManager.h"
#include "sql/rows/ClassSQL_Fields.h"

#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace bcv {

struct TSQL_SelectQueryBuilder;

/// One filter of a change-log filter manager. Main thread.
class TBarMenuFilterViewDBCMT
{
public:
    virtual ~TBarMenuFilterViewDBCMT() = default;
    /// Appends the filter's condition on ATableName's fields (none for an empty name) to the builder.
    virtual void AddWhereCondition(
        TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &ATableName) const = 0;
    /// Whether the row passes the filter now.
    virtual bool EvaluateFilter(const TSQL_Fields &ASQL_Record) const = 0;
    virtual bool IsSet() const = 0;

    // Row readers: Null gives 0, False or the empty text; an absent field raises.
    static qint64 FieldId(const TSQL_Fields &ARecord, const QString &AName);
    static bool FieldBool(const TSQL_Fields &ARecord, const QString &AName);
    static TDateTime FieldDate(const TSQL_Fields &ARecord, const QString &AName);
    static QString FieldString(const TSQL_Fields &ARecord, const QString &AName);
    /// "[table].[field]", "[field]" without a table, empty without a field.
    static QString ColumnText(const QString &ATableName, const QString &AFieldName);
};

/// A filter over the frame's variable of view class TView. The variable is read at every call: while it
/// holds no view the filter adds no SQL, accepts every row and is not set.
template<class TView> class TBarMenuFilterViewDBCMT_Of : public TBarMenuFilterViewDBCMT
{
public:
    using TEvaluate = std::function<bool(const TView &AView, const TSQL_Fields &ARecord)>;
    using TAddWhere = std::function<void(const TView &AView, TSQL_SelectQueryBuilder &ABuilder, const QString &ATable)>;

    TBarMenuFilterViewDBCMT_Of(TView *const *AFilterPtr, TEvaluate AEvaluate, TAddWhere AAddWhere)
        : FFilterPtr(AFilterPtr), FEvaluate(std::move(AEvaluate)), FAddWhere(std::move(AAddWhere))
    { }
    void AddWhereCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &ATableName) const override
    {
        if (const TView *view = *FFilterPtr)
            FAddWhere(*view, ABuilder, ATableName);
    }
    bool EvaluateFilter(const TSQL_Fields &ARecord) const override
    {
        const TView *view = *FFilterPtr;
        return !view || FEvaluate(*view, ARecord);
    }
    bool IsSet() const override
    {
        const TView *view = *FFilterPtr;
        return view && view->IsSet();
    }

private:
    TView *const *FFilterPtr;
    TEvaluate FEvaluate;
    TAddWhere FAddWhere;
};

/// The change-log filters of one grid frame controller, evaluated in the order they were added. Main
/// thread. The frame keeps the variables it passes alive as long as the manager.
class TBarMenuFilterManagerDBCMT
{
public:
    using TTimeZoneConversion = TServerTimeManager::TTimeZoneConversion;

    /// AServerTimeManager (borrowed, may be null) converts the date filters' times.
    explicit TBarMenuFilterManagerDBCMT(const TServerTimeManager *AServerTimeManager = nullptr)
        : FServerTimeManager(AServerTimeManager)
    { }

    /// Any ID view (the per-entity ID views included): the id in AFieldName.
    template<class TView>
    requires std::is_base_of_v<TBarMenuFilterView_ID, TView>
    void Add(TView *const &AFilter, const QString &AFieldName)
    {
        AddKind<TView>(
            &AFilter,
            [AFieldName](const TView &V, const TSQL_Fields &R) { return V.EvaluateFilter(FieldId(R, AFieldName)); },
            [AFieldName](const TView &V, TSQL_SelectQueryBuilder &B, const QString &T) {
                V.AddWhereCondition(B, ColumnText(T, AFieldName));
            });
    }
    /// The text in AFieldName equals the view's value, without case as the server compares; no
    /// condition while it is empty.
    void Add(TBarMenuFilterView_SingleString *const &AFilter, const QString &AFieldName);
    void Add(TBarMenuFilterView_YesNoStatus *const &AFilter, const QString &AFieldName);
    void Add(TBarMenuFilterView_DeletedNonDeletedStatus *const &AFilter, const QString &AFieldName);
    /// With a disabled field, enabled is its negation (Null counts as enabled); else the enabled field.
    void Add(TBarMenuFilterView_EnabledOrDeletedStatus *const &AFilter, const QString &ADeletedFieldName,
        const QString &AEnabledFieldName, const QString &ADisabledFieldName);
    /// "CUSTOMER_DELETED" and "CUSTOMER_ACTIVE".
    void Add(TBarMenuFilterView_CustomerStatus *const &AFilter);
    /// "CUSTOMER_PROSPECT".
    void Add(TBarMenuFilterView_ProspectStatus *const &AFilter);
    void Add(TBarMenuFilterView_RelativeDateRange *const &AFilter, const QString &AFieldName,
        TTimeZoneConversion ATimeZoneConversion);
    void Add(TBarMenuFilterView_CustomDateRange *const &AFilter, const QString &AFieldName,
        TTimeZoneConversion ATimeZoneConversion);
    /// An empty ADeletedFieldName reads as not deleted and adds no deleted condition.
    void Add(TBarMenuFilterView_Deadline *const &AFilter, const QString &ACompletedFieldName,
        const QString &ADeletedFieldName, const QString &ADueByFieldName, TTimeZoneConversion ATimeZoneConversion);

    /// Task completion: "TASK_COMPLETED" with, from schema 174, "TASK_COMPLETED_TIMESTAMP_UTC" (server UTC),
    /// before it "TASK_UPDATED" (server zone).
    void Add(TBarMenuFilterView_TaskState *const &AFilter);
    /// Project state over the TT_TICKETS fields, with the deadline view's condition in SQL.
    void Add(TBarMenuFilterView_ProjectState *const &AFilter, const TBarMenuFilterView_Deadline *AFilterDeadline);

    // Kinds whose views come with later subsystems: any view with these members will do.
    /// Project and task templates: EvaluateFilter(project template id, task template id) over
    /// "TICKET_TYPE_ID" and "TASK_TYPE_ID", AddWhereCondition(builder).
    template<class TView>
    requires requires(const TView &V, TSQL_SelectQueryBuilder &B)
    {
        V.EvaluateFilter(qint64(), qint64());
        V.AddWhereCondition(B);
    }
    void AddProjectTaskTemplate(TView *const &AFilter)
    {
        AddKind<TView>(
            &AFilter,
            [](const TView &V, const TSQL_Fields &R) {
                return V.EvaluateFilter(
                    FieldId(R, QStringLiteral("TICKET_TYPE_ID")), FieldId(R, QStringLiteral("TASK_TYPE_ID")));
            },
            [](const TView &V, TSQL_SelectQueryBuilder &B, const QString &) { V.AddWhereCondition(B); });
    }
    /// Task templates ordered after or before one: EvaluateFilter(task template id) over "TASK_TYPE_ID",
    /// AddWhereCondition(builder).
    template<class TView>
    requires requires(const TView &V, TSQL_SelectQueryBuilder &B)
    {
        V.EvaluateFilter(qint64());
        V.AddWhereCondition(B);
    }
    void AddProjectTaskTemplateOrdered(TView *const &AFilter)
    {
        AddKind<TView>(
            &AFilter,
            [](const TView &V, const TSQL_Fields &R) {
                return V.EvaluateFilter(FieldId(R, QStringLiteral("TASK_TYPE_ID")));
            },
            [](const TView &V, TSQL_SelectQueryBuilder &B, const QString &) { V.AddWhereCondition(B); });
    }
    /// The link kind in "LINK_KIND" (0 to 10, anything else elkUnknown): EvaluateFilter(kind),
    /// AddWhereCondition(builder, "LINK_KIND").
    template<class TView>
    requires requires(const TView &V, TSQL_SelectQueryBuilder &B)
    {
        V.EvaluateFilter(elkUnknown);
        V.AddWhereCondition(B, QString());
    }
    void AddOrgEntityLinkKind(TView *const &AFilter)
    {
        AddKind<TView>(
            &AFilter,
            [](const TView &V, const TSQL_Fields &R) {
                return V.EvaluateFilter(
                    TDBC_OrgEntityLinkKindHelper::FromInt(FieldInteger(R, QStringLiteral("LINK_KIND"))));
            },
            [](const TView &V, TSQL_SelectQueryBuilder &B, const QString &) {
                V.AddWhereCondition(B, QStringLiteral("LINK_KIND"));
            });
    }
    /// The work-time billing status in AFieldName (raises "Invalid work time billing status value: " and
    /// the value outside 0 to 2): EvaluateFilter(status), AddWhereCondition(builder, column).
    template<class TView>
    requires requires(const TView &V, TSQL_SelectQueryBuilder &B)
    {
        V.EvaluateFilter(bsBillable);
        V.AddWhereCondition(B, QString());
    }
    void AddBillingStatus(TView *const &AFilter, const QString &AFieldName)
    {
        AddKind<TView>(
            &AFilter,
            [AFieldName](const TView &V, const TSQL_Fields &R) {
                return V.EvaluateFilter(TGlBillingStatusHelper::FromInt(FieldInteger(R, AFieldName)));
            },
            [AFieldName](const TView &V, TSQL_SelectQueryBuilder &B, const QString &T) {
                V.AddWhereCondition(B, ColumnText(T, AFieldName));
            });
    }

    /// The schema version of the open database (the current one unless told).
    void SetTablesVersionDB(int AValue) { FTablesVersionDB = AValue; }

    /// True when every filter passes (and when there are none); stops at the first that fails.
    bool EvaluateFilters(const TSQL_Fields &ASQL_Record) const;
    bool HasSetFilters() const;
    void AddWhereConditions(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder, const QString &ATableName) const;
    int Count() const { return static_cast<int>(FFilters.size()); }

private:
    template<class TView>
    void AddKind(TView *const *AFilterPtr, typename TBarMenuFilterViewDBCMT_Of<TView>::TEvaluate AEvaluate,
        typename TBarMenuFilterViewDBCMT_Of<TView>::TAddWhere AAddWhere)
    {
        FFilters.push_back(std::make_unique<TBarMenuFilterViewDBCMT_Of<TView>>(
            AFilterPtr, std::move(AEvaluate), std::move(AAddWhere)));
    }
    /// A date filter of one field: the relative and custom date ranges.
    template<class V> void AddDateKind(V *const &AFilter, const QString &AFieldName, TTimeZoneConversion AConversion);
    static qint64 FieldId(const TSQL_Fields &R, const QString &N) { return TBarMenuFilterViewDBCMT::FieldId(R, N); }
    static QString ColumnText(const QString &T, const QString &F) { return TBarMenuFilterViewDBCMT::ColumnText(T, F); }
    static qint64 FieldInteger(const TSQL_Fields &R, const QString &N)
    {
        return TBarMenuFilterViewDBCMT::FieldId(R, N);
    }

    const TServerTimeManager *FServerTimeManager;
    int FTablesVersionDB = std::numeric_limits<int>::max();
    std::vector<std::unique_ptr<TBarMenuFilterViewDBCMT>> FFilters;
};

} // namespace bcv
