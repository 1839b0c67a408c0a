/*
 * Puts record counts into the captions of menu filter views and lets change-log rows keep them
 * current. An Add helper makes a counter for a view, and Attach gives it a caption builder, an
 * enabler and a launcher before the view takes ownership. A launch finds a controller by class or
 * by name and, in most cases, sends it a count query or a cache filter with the counter as
 * consumer, so that the answer ends in BuildCaption. Rows from the change log take the other path,
 * through IsCountedRecord, which has to agree with the launched count. The counters share the
 * current workstation factory, which must exist before one is constructed.
 */
#include "gui/grids/ClassBarMenuFilterViewCounterHelpers.h"

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/WorkTimeQueries.h"
#include "gui/inputs/ProblemCounts.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/workflow/ClassDBC_Tasks.h"
#include "security/ClassDBC_UserActions.h"
#include "security/PermissionFacts.h"
#include "security/UnitPermissions.h"
#include "sql/driver/SQL_Parameters.h"
#include "sql/rows/ClassSQL_Record.h"

namespace bcv {

namespace {

// Action rows name their kind from schema 196 on.
constexpr int kActionEntityTypeAbove = 195;
// The recurrence-chain counter never follows the change log.
constexpr int kNeverFollow = 2147483647;

// Holds the one replaceable count function for custom field templates. It is empty until
// SetCustomFieldTemplateCounter fills it, and being a local static it is constructed on first use,
// whatever the order in which other statics are initialised.
TCustomFieldTemplateCounter &CustomFieldTemplateCounter()
{
    static TCustomFieldTemplateCounter counter;
    return counter;
}

// Asks for the factory on each call instead of keeping it, because it can change or vanish with a
// log-off while views live on. It throws rather than returning null, so callers dereference the
// result without a test.
TDBC_Factory *Workstation()
{
    TDBC_Factory *factory = ValueDescriptorFactory();
    if (!factory)
        throw Exception(QStringLiteral("The lists cannot be loaded: no database is connected."));
    return factory;
}

// Pairs the counter with its BuildCaption, the common end of the launched counts: whatever number
// a controller delivers becomes the caption.
TDBC_ValueConsumer ConsumerOf(TCounterDBCMT *ACounter)
{
    return TDBC_ValueConsumer(ACounter, &TCounterDBCMT::BuildCaption);
}

/// Configures the counter, gives it the launcher made for it and hands it to the view.
template<class C>
C *Attach(TBarMenuFilterView *AView, std::unique_ptr<C> ACounter, TCaptionBuilder ACaption, TCounterEnabler AEnabler,
    const std::function<TCounter::TThreadProcedure(C *)> &AMakeLauncher)
{
    // The raw pointer is taken before the move, since ACounter is empty once the view owns the
    // counter. It is what the launcher captures and the caller gets, so it is valid only as long
    // as the view keeps the counter.
    C *counter = ACounter.get();
    counter->SetCaptionBuilder(std::move(ACaption));
    counter->SetCounterEnabler(std::move(AEnabler));
    // The launcher needs the address of the finished counter, so it is made here and not passed
    // in. AddCounter comes last so that the view receives a counter that is already complete.
    counter->SetCounterLauncher(AMakeLauncher(counter));
    AView->AddCounter(std::move(ACounter));
    return counter;
}

/// An id counter whose launcher runs one of the SQL counts on the view's column.
TCounterDBCMT *AddSqlCounter(TBarMenuFilterView_ID *AView, TDBC_EntityType AEntityType, const QString &ARowField,
    int AMinimumTablesVersion, TRecordCount ACount, const QString &AColumn, TCaptionBuilder ACaption,
    TCounterEnabler AEnabler, std::unique_ptr<TBarMenuFilterViewCounterDBCMT> ACounter = nullptr)
{
    // A caller may bring a specialised counter. AMinimumTablesVersion, ARowField and AEntityType
    // are then not used, because that counter has already passed its own values to its base.
    if (!ACounter)
        ACounter
            = std::make_unique<TBarMenuFilterViewCounterDBCMT>(AView, AMinimumTablesVersion, ARowField, AEntityType);
    return Attach<TBarMenuFilterViewCounterDBCMT>(AView, std::move(ACounter), std::move(ACaption), std::move(AEnabler),
        [AView, ACount, AColumn](TBarMenuFilterViewCounterDBCMT *ACounter) {
            // The query is built when the launcher runs, not when it is made, so it uses the
            // filter value of that moment. View and counter are captured as plain pointers; both
            // must outlive the launcher.
            return [AView, ACount, AColumn, ACounter] {
                // With no recurrence base chosen there is nothing to compare the column with, so
                // no query is sent and the caption is left as it is.
                if (ACount == TRecordCount::RecurrenceProjects && !AView->IsSet())
                    return;
                FindCountController(Workstation(), RecordCountControllerClass(ACount))
                    ->SendToConsumer(ConsumerOf(ACounter), RecordCountQuery(ACount, AView, AColumn), {});
            };
        });
}

/// E-mail rows without their own id (links being written) make the counter count again.
TCounterDBCMT *AddEmailSqlCounter(TBarMenuFilterView_ID *AView, TDBC_EntityType AEntityType, const QString &ARowField,
    TRecordCount ACount, const QString &AColumn, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // The minimum version 0 makes the counter follow the change log on every schema version.
    TCounterDBCMT *counter
        = AddSqlCounter(AView, AEntityType, ARowField, 0, ACount, AColumn, std::move(ACaption), std::move(AEnabler));
    counter->SetCounterRestarter([](const TSQL_Fields &ARecord) {
        const QString id = QStringLiteral("EE_ID");
        // The column is looked for first, so the id is read only from rows that carry it. A
        // missing column and an id of 0 both lead to a new count, since such a row cannot be added
        // or subtracted by itself.
        return !ARecord.HasField(id) || ARecord.GetIdOrZeroByName(id) == 0;
    });
    return counter;
}

TCounterDBCMT *AddWorkTime(TBarMenuFilterView_ID *AView, const QString &ARowField, TWorkTimeCountKind AKind,
    TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // The counter follows work-time rows by ARowField, while AKind chooses the column in the SQL
    // count. Both must mean the same link, or the caption drifts away from the counted number.
    auto counter = std::make_unique<TBarMenuFilterViewCounterDBCMT>(AView, 0, ARowField, etWorkTime);
    return Attach<TBarMenuFilterViewCounterDBCMT>(AView, std::move(counter), std::move(ACaption), std::move(AEnabler),
        [AView, AKind](TBarMenuFilterViewCounterDBCMT *ACounter) {
            // Privileges and user are read at each launch, so a change in them shows at the next
            // count without making the counter again.
            return [AView, AKind, ACounter] {
                // Without billing privileges a user sees only the entries he owns.
                qint64 owner = 0;
                if (!HasBillingPrivileges())
                    if (const auto facts = GetPermissionFacts())
                        owner = facts->GetCurrentUserID();
                FindCountController(Workstation(), QLatin1String(kWorkTimeControllerClass))
                    ->SendToConsumer(ConsumerOf(ACounter), WorkTimeCountQuery(AKind, AView, owner), {});
            };
        });
}

TCounterDBCMT *AddCustomField(
    TBarMenuFilterView_ID *AView, TCustomFieldEntityType AKind, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    auto counter = std::make_unique<TBarMenuFilterView_CustomFieldCounter>(AView, AKind);
    return Attach<TBarMenuFilterView_CustomFieldCounter>(AView, std::move(counter), std::move(ACaption),
        std::move(AEnabler), [AView, AKind](TBarMenuFilterView_CustomFieldCounter *ACounter) {
            return [AView, AKind, ACounter] {
                // The function is fetched at launch, so one that was set after this counter was
                // made is still used. While none is set the launch does nothing and builds no
                // caption.
                if (const TCustomFieldTemplateCounter &count = CustomFieldTemplateCounter())
                    count(AKind, AView, ConsumerOf(ACounter));
            };
        });
}

/// A status counter over the cache of class ACacheClass.
template<class C, class V, class... A>
TCounterDBCMT *AddStatusCounter(
    V *AView, const char *ACacheClass, TCaptionBuilder ACaption, TCounterEnabler AEnabler, A &&...AArgs)
{
    // The arguments behind the view go to the counter's constructor unchanged: minimum schema
    // version, enabled column and entity type for the enabled-or-deleted kind, minimum version and
    // entity type for the other.
    auto counter = std::make_unique<C>(AView, std::forward<A>(AArgs)...);
    const QString cacheClass = QLatin1String(ACacheClass);
    return Attach<C>(AView, std::move(counter), std::move(ACaption), std::move(AEnabler), [cacheClass](C *ACounter) {
        return [cacheClass, ACounter] {
            // A missing class already throws in FindCountController. A null here means that the
            // controller was found but holds no cache, and without one there are no records to run
            // the filter over.
            auto *cache = dynamic_cast<TDBC_CacheBase *>(FindCountController(Workstation(), cacheClass));
            if (!cache)
                throw Exception(QStringLiteral("Failed to locate DBC controller: ") + cacheClass);
            // The full count uses PassesFilter and not IsCountedRecord, which lets every deleted
            // row through. With 5 live and 2 deleted records and a filter for live ones,
            // PassesFilter gives 5 where IsCountedRecord would give 7.
            cache->SendToConsumer_Counter(
                ConsumerOf(ACounter), [ACounter](TSQL_Record *ARecord) { return ACounter->PassesFilter(*ARecord); });
        };
    });
}

} // namespace

// ---- Counters

TBarMenuFilterViewCounterBaseDBCMT::~TBarMenuFilterViewCounterBaseDBCMT()
{
    // The workstation may have gone first (log-off); it dropped its subscriptions then.
    if (FSubscribedTo && FSubscribedTo == ValueDescriptorFactory())
        FSubscribedTo->Unsubscribe(static_cast<TCounterDBCMT *>(this));
}

// Switches the change-log subscription on or off. FSubscribedTo remembers which factory took the
// subscription, so that switching off and the destructor address that factory and not one created
// later.
void TBarMenuFilterViewCounterBaseDBCMT::EnableDBCMT(bool AValue)
{
    // A repeated call with the same value must end here; otherwise enabling twice would subscribe
    // the counter a second time.
    if (AValue == FEnableDBCMT)
        return;
    TCounterDBCMT::EnableDBCMT(AValue);
    if (!AValue) {
        // The cast yields the same TCounterDBCMT pointer that was given to Subscribe, which is how
        // the factory can recognise the listener.
        if (FSubscribedTo)
            FSubscribedTo->Unsubscribe(static_cast<TCounterDBCMT *>(this));
        FSubscribedTo = nullptr;
        return;
    }
    // The mask holds the counter's own entity type alone, so rows of other types are not asked
    // for.
    T128BitMask mask;
    mask.Include(int(FEntityType));
    FSubscribedTo = Workstation();
    FSubscribedTo->Subscribe(
        TDBC_MonitorListener(static_cast<TCounterDBCMT *>(this), &TCounterDBCMT::HandleDBCMT), mask);
}

// Decides whether the counter follows the change log. A counter below the required version still
// counts when launched, but its number does not move in between.
void TBarMenuFilterViewCounterBaseDBCMT::EnableFromTablesVersion(int AMinimumTablesVersion)
{
    // A minimum of 0 stands for no requirement and skips the version query. With a minimum of 196,
    // schema 195 leaves the subscription off and schema 196 switches it on.
    if (AMinimumTablesVersion == 0 || Workstation()->TablesVersionDB() >= AMinimumTablesVersion)
        EnableDBCMT(true);
}

TBarMenuFilterViewCounterDBCMT::TBarMenuFilterViewCounterDBCMT(const TBarMenuFilterView_ID *AFilter,
    int AMinimumTablesVersion, const QString &AFieldName, TDBC_EntityType AEntityType)
    : TBarMenuFilterViewCounterBaseDBCMT(AEntityType, AFieldName, true), FFilter_ID(AFilter)
{
    // The subscription is made during construction, so constructing a counter without a connected
    // workstation throws, whatever the minimum version is.
    EnableFromTablesVersion(AMinimumTablesVersion);
}

// Avoids a query where the answer is known: an unset view shows 0, and an id that was already
// counted shows the kept value. With id 42 counted as 7, a further run for 42 shows 7 at once,
// while a change to 43 stores 43 and launches a count.
void TBarMenuFilterViewCounterDBCMT::RunCounter()
{
    if (!FFilter_ID || !FFilter_ID->IsSet()) {
        if (FCaptionBuilder)
            FCaptionBuilder(0);
        return;
    }
    // FEntityID is 0 until the first count, so the first run with a set view always goes on to the
    // launcher.
    if (FEntityID != 0 && FFilter_ID->EvaluateFilter(FEntityID)) {
        if (FCaptionBuilder)
            FCaptionBuilder(FCounterValue);
        return;
    }
    // The id is stored before the launch, because the next run compares it with the filter and the
    // project problem counter tests change-log rows against it.
    FEntityID = FFilter_ID->GetFilterValue();
    TCounter::RunCounter();
}

// Has the same condition as the zero branch of RunCounter; the two must change together, or a
// counter would be called idle while it has a count to run.
bool TBarMenuFilterViewCounterDBCMT::IsCounterIdle() const
{
    return !FFilter_ID || !FFilter_ID->IsSet();
}

namespace {

// A free function because the name is needed in the constructor's initialiser list, before the
// base exists. The result can be empty when the kind has no column, and the users of FieldName
// provide for that.
QString UserActionFieldName(TUserActionEntityType AKind)
{
    return Workstation()->GetDBC<TDBC_UserActions>()->GetEntityFieldName(AKind, true);
}

} // namespace

// The column name is resolved once, here, and serves both the SQL count and the row test. An empty
// name does not stop construction: rows are then not counted and the launcher writes 0.
TBarMenuFilterView_UserActionCounter::TBarMenuFilterView_UserActionCounter(
    const TBarMenuFilterView_ID *AFilter, int AMinimumTablesVersion, TUserActionEntityType AUserActionEntityType)
    : TBarMenuFilterViewCounterDBCMT(
        AFilter, AMinimumTablesVersion, UserActionFieldName(AUserActionEntityType), etUserAction),
      FUserActionEntityType(AUserActionEntityType)
{ }

// Tells whether the action's kind must be compared besides the linked id. UserActionCountQuery and
// IsCountedRecord both ask here, so the counted number and the later changes follow one rule.
// Schema 195 gives false; from 196 on it is true, except for kinds that show secondary actions.
bool TBarMenuFilterView_UserActionCounter::MatchesEntityType() const
{
    return Workstation()->TablesVersionDB() > kActionEntityTypeAbove
        && !TUserActionEntityTypeHelper::ShowsSecondaryActions(FUserActionEntityType);
}

bool TBarMenuFilterView_UserActionCounter::IsCountedRecord(const TSQL_Fields &ARecord) const
{
    // Without a column for the kind nothing is counted (the base would count every row).
    if (FFieldName.isEmpty() || !TBarMenuFilterViewCounterDBCMT::IsCountedRecord(ARecord))
        return false;
    // Where the kind is not compared, the match on the linked id that the base has just confirmed
    // is enough.
    if (!MatchesEntityType())
        return true;
    const Variant kind = ARecord.GetValueByName(QStringLiteral("ACTION_ENTITY_TYPE"));
    // A null kind is read as 0, so it matches only an entity type whose numeric value is 0.
    return (kind.IsNull() ? 0 : kind.ToInt32()) == int(FUserActionEntityType);
}

// Problem rows name their task and not their project, so the field handed to the base is TASK_ID
// and the test of a row is replaced below.
TBarMenuFilterView_ProjectProblemCounter::TBarMenuFilterView_ProjectProblemCounter(
    const TBarMenuFilterView_ProjectID *AFilter)
    : TBarMenuFilterViewCounterDBCMT(AFilter, 0, QStringLiteral("TASK_ID"), etProblem)
{ }

bool TBarMenuFilterView_ProjectProblemCounter::IsCountedRecord(const TSQL_Fields &ARecord) const
{
    // Before the first run no project has been chosen, so no row can belong to it.
    if (FEntityID == 0)
        return false;
    const qint64 taskID = ARecord.GetIdOrZeroByName(QStringLiteral("TASK_ID"));
    // The project is reached through the task controller's pairs of task and project. The base
    // test is not used here, because it knows only the row's TASK_ID and the view filters by a
    // project id.
    return Workstation()->GetDBC<TDBC_Tasks>()->ProjectForeignKeys().HasKeyPair(taskID, FEntityID);
}

// There is no row field, because a template does not point at a single client, task or project. It
// belongs to whole entity kinds through its mask.
TBarMenuFilterView_CustomFieldCounter::TBarMenuFilterView_CustomFieldCounter(
    const TBarMenuFilterView_ID *AFilter, TCustomFieldEntityType AKind)
    : TBarMenuFilterViewCounterDBCMT(AFilter, 0, QString(), etCustomFieldTemplate), FCustomFieldEntityType(AKind)
{ }

// Tests one bit of the template's mask and ignores the id in the view. For a kind with value 3 the
// bit is 1 shifted by 3, that is 8: mask 10 contains it and the row counts, mask 5 does not. A
// null mask counts for no kind.
bool TBarMenuFilterView_CustomFieldCounter::IsCountedRecord(const TSQL_Fields &ARecord) const
{
    const Variant mask = ARecord.GetValueByName(QStringLiteral("CFT_ENTITY_TYPE_MASK"));
    const qint64 bits = mask.IsNull() ? 0 : mask.ToInt64();
    // The 1 is widened to 64 bits before the shift, as an int could not hold the bits above 31
    // that the 64-bit mask has room for.
    return (bits & (qint64(1) << int(FCustomFieldEntityType))) != 0;
}

namespace {

// A cached record is deleted by its flag: the change log hands it on as a delete with the flag set, so
// the status test of the row as it arrives would never count it out.
bool IsMarkedDeleted(const TSQL_Fields &ARecord)
{
    return ARecord.GetDeletedValue();
}

} // namespace

TBarMenuFilterViewEnabledOrDeletedStatusCounterDBCMT::TBarMenuFilterViewEnabledOrDeletedStatusCounterDBCMT(
    const TBarMenuFilterView_EnabledOrDeletedStatus *AFilter, int AMinimumTablesVersion,
    const QString &AEnabledFieldName, TDBC_EntityType AEntityType)
    : TBarMenuFilterViewCounterBaseDBCMT(AEntityType),
      FFilter_EnabledOrDeletedStatus(AFilter),
      FEnabledFieldName(AEnabledFieldName)
{
    // The restarter is set before the subscription, so no change-log row can arrive while the
    // counter lacks its rule for deleted records.
    SetCounterRestarter(&IsMarkedDeleted);
    EnableFromTablesVersion(AMinimumTablesVersion);
}

// Lets each row marked deleted through, whatever the filter shows. A record that has just left a
// list of enabled ones fails the filter, yet its departure must be noticed; IsMarkedDeleted then
// asks for a new count.
bool TBarMenuFilterViewEnabledOrDeletedStatusCounterDBCMT::IsCountedRecord(const TSQL_Fields &ARecord) const
{
    return ARecord.GetDeletedValue() || PassesFilter(ARecord);
}

// The plain status test, also used for the count over the cache. A null enabled field is read as
// not enabled, and the filter view decides what the combination of deleted and enabled means.
bool TBarMenuFilterViewEnabledOrDeletedStatusCounterDBCMT::PassesFilter(const TSQL_Fields &ARecord) const
{
    const Variant enabled = ARecord.GetValueByName(FEnabledFieldName);
    return FFilter_EnabledOrDeletedStatus->EvaluateFilter(
        ARecord.GetDeletedValue(), !enabled.IsNull() && enabled.ToBool());
}

TBarMenuFilterViewDeletedNonDeletedStatusCounterDBCMT::TBarMenuFilterViewDeletedNonDeletedStatusCounterDBCMT(
    const TBarMenuFilterView_DeletedNonDeletedStatus *AFilter, int AMinimumTablesVersion, TDBC_EntityType AEntityType)
    : TBarMenuFilterViewCounterBaseDBCMT(AEntityType), FFilter_DeletedNonDeletedStatus(AFilter)
{
    // As with the enabled status, the rule for deleted rows has to be in place before the
    // subscription starts.
    SetCounterRestarter(&IsMarkedDeleted);
    EnableFromTablesVersion(AMinimumTablesVersion);
}

// Deleted rows pass here even if the view shows live records only, so that a deletion leads to a
// new count and does not go unnoticed.
bool TBarMenuFilterViewDeletedNonDeletedStatusCounterDBCMT::IsCountedRecord(const TSQL_Fields &ARecord) const
{
    return ARecord.GetDeletedValue() || PassesFilter(ARecord);
}

// Also the predicate of the count over the cache, where a deleted record must count only if the
// view asks for deleted ones.
bool TBarMenuFilterViewDeletedNonDeletedStatusCounterDBCMT::PassesFilter(const TSQL_Fields &ARecord) const
{
    return FFilter_DeletedNonDeletedStatus->EvaluateFilter(ARecord.GetDeletedValue());
}

// ---- SQL counts

namespace {

// The fixed part of a count: its SELECT and FROM text and the class name of the controller that
// runs it. The texts are null for the problem counts, whose whole query comes from
// ProblemCountQuery.
struct TRecordCountShape {
    TRecordCount Kind;
    const char *Select;
    const char *From;
    const char *Controller;
};

// The open-task entry uses a LEFT JOIN so that tasks without a project stay in the result with
// null project columns; an inner join would drop them from the count.
const TRecordCountShape kRecordCounts[] = {
    {TRecordCount::Payments, "SELECT Count(*)", "FROM [GL_PAYMENTS]", "TDBC_GlPayments"},
    {TRecordCount::Deposits, "SELECT Count(*)", "FROM [GL_DEPOSITS]", "TDBC_GlDeposits"},
    {TRecordCount::OpenProjects, "SELECT COUNT(*)", "FROM [TT_TICKETS]", "TDBC_Projects"},
    {TRecordCount::OpenTaskProblems, nullptr, nullptr, "TDBC_Problems"},
    {TRecordCount::Invoices, "SELECT Count(*)", "FROM [GL_INVOICES2]", "TDBC_GlInvoices"},
    {TRecordCount::Associates, "SELECT Count(*)", "FROM [TT_CUSTOMER_ASSOCIATES]", "TDBC_Customers"},
    {TRecordCount::ProblemTriggers, "SELECT COUNT([TT_INTERRUPTS].[INT_ID])", "FROM [TT_INTERRUPTS]",
        "TDBC_ProblemTriggers"},
    {TRecordCount::Notes, "SELECT Count(*)", "FROM [TT_NOTES]", "TDBC_Notes"},
    {TRecordCount::OpenTasks, "SELECT Count(*)",
        "FROM [TT_TASKS]\r\nLEFT JOIN [TT_TICKETS] ON [TT_TASKS].[TICKET_ID]=[TT_TICKETS].[TICKET_ID]", "TDBC_Tasks"},
    {TRecordCount::CustomerEmails, "SELECT Count(*)", "FROM [EE_CUSTOMER_EMAILS]", "TDBC_SyncedEmails"},
    {TRecordCount::Documents, "SELECT Count(*)", "FROM [TT_DOCS]", "TDBC_Documents"},
    {TRecordCount::Emails, "SELECT Count(*)", "FROM [EE_EMAILS]", "TDBC_SyncedEmails"},
    {TRecordCount::TaskProblems, nullptr, nullptr, "TDBC_Problems"},
    {TRecordCount::ProjectProblems, nullptr, nullptr, "TDBC_Problems"},
    {TRecordCount::ProjectTasks, "SELECT Count(*)", "FROM [TT_TASKS]", "TDBC_Tasks"},
    {TRecordCount::RecurrenceProjects, "SELECT COUNT(*)", "FROM [TT_TICKETS]", "TDBC_Projects"},
};

// The enum value is the index into the table. The rows must therefore stand in the order of the
// enum, and a new kind needs its row at the same position, or counts would run on another table.
const TRecordCountShape &ShapeOf(TRecordCount AKind)
{
    return kRecordCounts[int(AKind)];
}

// Derives the problem count from the exact column text that the Add helper passes, brackets and
// table name included. Any other text falls through to the count by customer, so an altered
// spelling in a helper would silently change what is counted.
TProblemCountKind ProblemKindOfColumn(const QString &AColumn)
{
    if (AColumn == QLatin1String("[TT_EXCEPTIONS].[EX_TYPE]"))
        return TProblemCountKind::ByProblemTemplate;
    if (AColumn == QLatin1String("[TT_EXCEPTIONS].[INT_ID]"))
        return TProblemCountKind::ByProblemTrigger;
    return TProblemCountKind::ByCustomer;
}

// The null test also admits tasks without a project, whose joined columns are null. The text is an
// OR and has to be put in brackets wherever it is joined to other conditions.
const QString kLiveProjects
    = QStringLiteral("([TT_TICKETS].[TICKET_DELETED] IS NULL) OR ([TT_TICKETS].[TICKET_DELETED]=0)");

} // namespace

// Builds the count for a kind. The problem kinds leave in the first switch, which keeps their null
// table texts away from the string conversions below; AColumn matters there only for
// OpenTaskProblems.
TSQL_SelectQueryBuilder RecordCountQuery(TRecordCount AKind, const TBarMenuFilterView_ID *AView, const QString &AColumn)
{
    switch (AKind) {
    case TRecordCount::OpenTaskProblems:
        return ProblemCountQuery(ProblemKindOfColumn(AColumn), AView);
    case TRecordCount::TaskProblems:
        return ProblemCountQuery(TProblemCountKind::ByTask, AView);
    case TRecordCount::ProjectProblems:
        return ProblemCountQuery(TProblemCountKind::ByProject, AView);
    default:
        break;
    }
    const TRecordCountShape &shape = ShapeOf(AKind);
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QLatin1String(shape.Select);
    builder.FromSQL = QLatin1String(shape.From);
    // A null view adds no condition, so the count then covers all records of the kind.
    const auto filter = [&] {
        if (AView)
            AView->AddWhereCondition(builder, AColumn);
    };
    switch (AKind) {
    case TRecordCount::OpenProjects:
        // The id is compared through a condition with a typed 64-bit value and always by equality,
        // unlike the other kinds, which leave the form of the condition to the view.
        if (AView)
            builder.AddCondition(
                AColumn, Variant(AView->GetFilterValue()), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
        builder.AddCondition(QStringLiteral("[TT_TICKETS].[TICKET_CLOSED]"), Variant(false), ftBoolean,
            QStringLiteral("="), QStringLiteral("AND"));
        builder.AddCondition(QStringLiteral("[TT_TICKETS].[TICKET_DELETED]"), Variant(false), ftBoolean,
            QStringLiteral("="), QStringLiteral("AND"));
        break;
    case TRecordCount::Payments:
        filter();
        // In SQL a null is not equal to 0, so a row whose deleted flag is null is left out. The
        // same holds for the other conditions of this form below.
        AppendWhereCondition(builder, QStringLiteral("[GL_PAYMENTS].[P_DELETED]=0"));
        break;
    case TRecordCount::Deposits:
        filter();
        AppendWhereCondition(builder, QStringLiteral("[GL_DEPOSITS].[DEPOSIT_DELETED]=0"));
        break;
    case TRecordCount::Invoices:
        filter();
        AppendWhereCondition(builder, QStringLiteral("[GL_INVOICES2].[INVOICE_DELETED]=0"));
        break;
    case TRecordCount::Associates:
        filter();
        AppendWhereCondition(builder, QStringLiteral("[TT_CUSTOMER_ASSOCIATES].[ASSOC_DELETED]=0"));
        break;
    case TRecordCount::Notes:
        filter();
        AppendWhereCondition(builder, QStringLiteral("[TT_NOTES].[NOTE_DELETED]=0"));
        break;
    case TRecordCount::OpenTasks:
        filter();
        AppendWhereCondition(builder, QStringLiteral("([TT_TASKS].[TASK_COMPLETED]=0)"));
        // Without the outer brackets the AND would bind to the null test alone, and a deleted flag
        // of 0 would admit tasks of other clients and completed ones.
        AppendWhereCondition(builder, QLatin1Char('(') + kLiveProjects + QLatin1Char(')'));
        break;
    case TRecordCount::CustomerEmails:
        AppendWhereCondition(builder, QStringLiteral("[CE_DELETED]=0"));
        filter();
        break;
    case TRecordCount::Documents:
        AppendWhereCondition(builder, QStringLiteral("[TT_DOCS].[DOC_DELETED]=0"));
        filter();
        break;
    case TRecordCount::Emails:
        AppendWhereCondition(builder, QStringLiteral("[EE_DELETED]=0"));
        filter();
        break;
    default: // the trigger, project-task and recurrence counts have the filter alone
        filter();
        break;
    }
    return builder;
}

// Valid for the problem kinds too: they have no SQL text in the table, but they do have a
// controller.
QString RecordCountControllerClass(TRecordCount AKind)
{
    return QLatin1String(ShapeOf(AKind).Controller);
}

// Needs a field name that is not empty; the launcher checks that before it calls. With the field
// TASK_ID and the id 42 the first condition reads [TT_ACTIONS].[TASK_ID]=42.
TSQL_SelectQueryBuilder UserActionCountQuery(const TBarMenuFilterView_UserActionCounter &ACounter, qint64 AEntityID)
{
    TSQL_SelectQueryBuilder builder;
    builder.SelectSQL = QStringLiteral("SELECT Count(*)");
    builder.FromSQL = QStringLiteral("FROM [TT_ACTIONS]");
    // The column is the audit table's own and the id a 64-bit integer.
    AppendWhereCondition(builder,
        QStringLiteral("[TT_ACTIONS].[") + ACounter.FieldName() + QStringLiteral("]=") + QString::number(AEntityID));
    // The kind is added under the same condition that IsCountedRecord uses, so rows arriving later
    // are judged as the query judged the stored ones.
    if (ACounter.MatchesEntityType())
        AppendWhereCondition(builder,
            QStringLiteral("[TT_ACTIONS].[ACTION_ENTITY_TYPE]=")
                + QString::number(int(ACounter.UserActionEntityType())));
    return builder;
}

// Searches by exact class name, which lets the count table name its controllers as text. A
// misspelt name shows only when the count is launched, as an exception and not as a null result.
TDBC_Base *FindCountController(TDBC_Factory *AFactory, const QString &AClassName)
{
    for (TDBC_Base *controller : AFactory->DBCs())
        if (controller->ClassName() == AClassName)
            return controller;
    throw Exception(QStringLiteral("Failed to locate DBC controller: ") + AClassName);
}

// Takes effect for existing counters at their next launch, since they look the function up each
// time. An empty function turns these counts off.
void SetCustomFieldTemplateCounter(TCustomFieldTemplateCounter ACounter)
{
    CustomFieldTemplateCounter() = std::move(ACounter);
}

// ---- Helpers

TBarMenuFilterView_UserActionCounter *AddUserActionCounter(TBarMenuFilterView_ID *AFilter, TUserActionEntityType AKind,
    int AMinimumTablesVersion, TCaptionBuilder ACaptionBuilder, TCounterEnabler AEnabler)
{
    auto counter = std::make_unique<TBarMenuFilterView_UserActionCounter>(AFilter, AMinimumTablesVersion, AKind);
    return Attach<TBarMenuFilterView_UserActionCounter>(AFilter, std::move(counter), std::move(ACaptionBuilder),
        std::move(AEnabler), [AFilter](TBarMenuFilterView_UserActionCounter *ACounter) {
            return [AFilter, ACounter] {
                // Without a column for this kind there is no condition to build, so 0 is shown
                // directly and no query is sent.
                if (ACounter->FieldName().isEmpty()) {
                    ACounter->BuildCaption(Variant(qint32(0)));
                    return;
                }
                Workstation()->GetDBC<TDBC_UserActions>()->SendToConsumer(
                    ConsumerOf(ACounter), UserActionCountQuery(*ACounter, AFilter->GetFilterValue()), {});
            };
        });
}

// Defines a helper method around AddSqlCounter. V is found in the scope of HELPER, so it is that
// helper's own view type. ENTITY and FIELD select the change-log rows, COUNT and COLUMN the SQL
// count, and the two pairs must describe the same link.
#define BCV_SQL_COUNTER(HELPER, METHOD, ENTITY, FIELD, COUNT, COLUMN)                                                  \
    TCounterDBCMT *HELPER::METHOD(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)                      \
    {                                                                                                                  \
        return AddSqlCounter(AFilter, ENTITY, QStringLiteral(FIELD), 0, TRecordCount::COUNT, QStringLiteral(COLUMN),   \
            std::move(ACaption), std::move(AEnabler));                                                                 \
    }

// Client
using C = TBarMenuFilterView_CustomerIDCounterHelper;
// FIELD is the bare name looked up in a row, COLUMN the bracketed SQL name. The table prefix is
// essential for open tasks, because the joined TT_TASKS and TT_TICKETS both have a CUSTOMER_ID,
// and for problems, because the text also picks the kind of count.
BCV_SQL_COUNTER(C, AddPaymentCounter, etPayment, "CUSTOMER_ID", Payments, "[GL_PAYMENTS].[CUSTOMER_ID]")
BCV_SQL_COUNTER(C, AddDepositCounter, etDeposit, "CUSTOMER_ID", Deposits, "[GL_DEPOSITS].[CUSTOMER_ID]")
BCV_SQL_COUNTER(C, AddProjectCounter, etProject, "CUSTOMER_ID", OpenProjects, "[TT_TICKETS].[CUSTOMER_ID]")
BCV_SQL_COUNTER(C, AddProblemCounter, etProblem, "CUSTOMER_ID", OpenTaskProblems, "[TT_EXCEPTIONS].[CUSTOMER_ID]")
BCV_SQL_COUNTER(C, AddInvoiceCounter, etInvoice, "CUSTOMER_ID", Invoices, "[GL_INVOICES2].[CUSTOMER_ID]")
BCV_SQL_COUNTER(
    C, AddAssociateCounter, etAssociate, "CUSTOMER_ID", Associates, "[TT_CUSTOMER_ASSOCIATES].[CUSTOMER_ID]")
BCV_SQL_COUNTER(
    C, AddProblemTriggerCounter, etProblemTrigger, "CUSTOMER_ID", ProblemTriggers, "[TT_INTERRUPTS].[CUSTOMER_ID]")
BCV_SQL_COUNTER(C, AddNoteCounter, etNote, "CUSTOMER_ID", Notes, "[CUSTOMER_ID]")
BCV_SQL_COUNTER(C, AddTaskCounter, etTask, "CUSTOMER_ID", OpenTasks, "[TT_TASKS].[CUSTOMER_ID]")
BCV_SQL_COUNTER(C, AddDocumentCounter, etDocument, "CUSTOMER_ID", Documents, "[TT_DOCS].[CUSTOMER_ID]")

TCounterDBCMT *C::AddWorkTimeCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddWorkTime(AFilter, QStringLiteral("CUSTOMER_ID"), TWorkTimeCountKind::ByCustomer, std::move(ACaption),
        std::move(AEnabler));
}

TCounterDBCMT *C::AddReferralCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // Counts clients that name this client in REFERRAL_BY, so it follows client rows by that field
    // and not by their own id.
    auto counter
        = std::make_unique<TBarMenuFilterViewCounterDBCMT>(AFilter, 0, QStringLiteral("REFERRAL_BY"), etCustomer);
    return Attach<TBarMenuFilterViewCounterDBCMT>(AFilter, std::move(counter), std::move(ACaption), std::move(AEnabler),
        [AFilter](TBarMenuFilterViewCounterDBCMT *ACounter) {
            return [AFilter, ACounter] {
                // The controller returns the number directly, so the caption is built during the
                // launch and no consumer is involved.
                ACounter->BuildCaption(Variant(qint32(
                    Workstation()->GetDBC<TDBC_Customers>()->GetCustomerCountByReferral(AFilter->GetFilterValue()))));
            };
        });
}

TCounterDBCMT *C::AddUserActionCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // The bcv:: prefix is needed: inside the helper the plain name would find this member and hide
    // the free function. The other helpers with this method do the same.
    return bcv::AddUserActionCounter(AFilter, taeCustomer, 0, std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *C::AddEmailCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // A client's e-mails are counted in the link table, so the counter follows the links and not
    // the e-mails themselves.
    return AddEmailSqlCounter(AFilter, etSyncedCustomerEmailLink, QStringLiteral("CUSTOMER_ID"),
        TRecordCount::CustomerEmails, QStringLiteral("[CUSTOMER_ID]"), std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *C::AddUserRelationshipCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // The client is the first entity of the link. The row field ORG_ENTITY1_ID and the
    // controller's count by first entity id therefore refer to the same side.
    auto counter = std::make_unique<TBarMenuFilterViewCounterDBCMT>(
        AFilter, 0, QStringLiteral("ORG_ENTITY1_ID"), etOrgLinkClientUser);
    return Attach<TBarMenuFilterViewCounterDBCMT>(AFilter, std::move(counter), std::move(ACaption), std::move(AEnabler),
        [AFilter](TBarMenuFilterViewCounterDBCMT *ACounter) {
            return [AFilter, ACounter] {
                Workstation()->GetDBC<TDBC_OrgLinkClientUser>()->SendToConsumer_CounterByFirstEntityID(
                    ConsumerOf(ACounter), AFilter->GetFilterValue());
            };
        });
}

TCounterDBCMT *C::AddCustomFieldCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddCustomField(AFilter, enClients, std::move(ACaption), std::move(AEnabler));
}

// Task
using T = TBarMenuFilterView_TaskIDCounterHelper;
// Notes use a column without a table name, which is unambiguous since their FROM has a single
// table.
BCV_SQL_COUNTER(T, AddNoteCounter, etNote, "TASK_ID", Notes, "[TASK_ID]")
BCV_SQL_COUNTER(T, AddDocumentCounter, etDocument, "TASK_ID", Documents, "[TT_DOCS].[TASK_ID]")
BCV_SQL_COUNTER(T, AddProblemCounter, etProblem, "TASK_ID", TaskProblems, "[TT_EXCEPTIONS].[TASK_ID]")

TCounterDBCMT *T::AddUserActionCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return bcv::AddUserActionCounter(AFilter, taeTask, 0, std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *T::AddEmailCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddEmailSqlCounter(AFilter, etSyncedEmail, QStringLiteral("EE_TASK_ID"), TRecordCount::Emails,
        QStringLiteral("[EE_TASK_ID]"), std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *T::AddCustomFieldCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddCustomField(AFilter, enTasks, std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *T::AddWorkTimeCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddWorkTime(
        AFilter, QStringLiteral("TASK_ID"), TWorkTimeCountKind::ByTask, std::move(ACaption), std::move(AEnabler));
}

// Project
using P = TBarMenuFilterView_ProjectIDCounterHelper;
// A project is keyed by TICKET_ID in these tables. Its task counter uses ProjectTasks, which
// counts completed tasks as well, whereas the client's task counter takes open ones only.
BCV_SQL_COUNTER(P, AddNoteCounter, etNote, "TICKET_ID", Notes, "[TICKET_ID]")
BCV_SQL_COUNTER(P, AddDocumentCounter, etDocument, "TICKET_ID", Documents, "[TT_DOCS].[TICKET_ID]")
BCV_SQL_COUNTER(P, AddTaskCounter, etTask, "TICKET_ID", ProjectTasks, "[TT_TASKS].[TICKET_ID]")

TCounterDBCMT *P::AddUserActionCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return bcv::AddUserActionCounter(AFilter, taeProject, 0, std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *P::AddEmailCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddEmailSqlCounter(AFilter, etSyncedEmail, QStringLiteral("EE_TICKET_ID"), TRecordCount::Emails,
        QStringLiteral("[EE_TICKET_ID]"), std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *P::AddProblemCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // The specialised counter is supplied here, so the entity type, field and version in this call
    // have no effect. The column has none either, as RecordCountQuery ignores it for
    // ProjectProblems.
    return AddSqlCounter(AFilter, etProblem, QStringLiteral("TASK_ID"), 0, TRecordCount::ProjectProblems,
        QStringLiteral("[TT_TICKETS].[TICKET_ID]"), std::move(ACaption), std::move(AEnabler),
        std::make_unique<TBarMenuFilterView_ProjectProblemCounter>(AFilter));
}

TCounterDBCMT *P::AddCustomFieldCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddCustomField(AFilter, enProjects, std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *P::AddWorkTimeCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddWorkTime(
        AFilter, QStringLiteral("TICKET_ID"), TWorkTimeCountKind::ByProject, std::move(ACaption), std::move(AEnabler));
}

#undef BCV_SQL_COUNTER

// Other id views

TCounterDBCMT *TBarMenuFilterView_ProjectBaseIDCounterHelper::AddProjectCounter(
    TBarMenuFilterView_ProjectBaseID *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // The version kNeverFollow keeps the subscription off, so the empty row field is never used to
    // match a row.
    return AddSqlCounter(AFilter, etProject, QString(), kNeverFollow, TRecordCount::RecurrenceProjects,
        QStringLiteral("[TICKET_RECURRENT_BASE]"), std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *TBarMenuFilterView_ProblemTemplateIDCounterHelper::AddProblemCounter(
    TBarMenuFilterView_ProblemTemplateID *AFilter)
{
    // The column text makes this a count by problem template. No caption builder is given, which
    // RunCounter allows for by testing it before each call.
    return AddSqlCounter(AFilter, etProblem, QStringLiteral("EX_TYPE"), 0, TRecordCount::OpenTaskProblems,
        QStringLiteral("[TT_EXCEPTIONS].[EX_TYPE]"), {}, {});
}

TCounterDBCMT *TBarMenuFilterView_ProblemTemplateIDCounterHelper::AddUserActionCounter(
    TBarMenuFilterView_ProblemTemplateID *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // Follows the change log from schema 196 on, the first version in which MatchesEntityType can
    // compare the action's kind.
    return bcv::AddUserActionCounter(AFilter, taeProblemTemplate, 196, std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *TBarMenuFilterView_ProblemTriggerIDCounterHelper::AddProblemCounter(
    TBarMenuFilterView_ProblemTriggerID *AFilter)
{
    // Shares its count kind with the client and template counters; the INT_ID column alone turns
    // it into a count by trigger.
    return AddSqlCounter(AFilter, etProblem, QStringLiteral("INT_ID"), 0, TRecordCount::OpenTaskProblems,
        QStringLiteral("[TT_EXCEPTIONS].[INT_ID]"), {}, {});
}

TCounterDBCMT *TBarMenuFilterView_ProblemTriggerIDCounterHelper::AddUserActionCounter(
    TBarMenuFilterView_ProblemTriggerID *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return bcv::AddUserActionCounter(AFilter, taeProblemTrigger, 196, std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *TBarMenuFilterView_TaskTemplateIDCounterHelper::AddProblemTriggerCounter(
    TBarMenuFilterView_TaskTemplateID *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // The same count as for a client's triggers, only filtered by another column of TT_INTERRUPTS.
    return AddSqlCounter(AFilter, etProblemTrigger, QStringLiteral("TASK_TYPE_ID"), 0, TRecordCount::ProblemTriggers,
        QStringLiteral("[TT_INTERRUPTS].[TASK_TYPE_ID]"), std::move(ACaption), std::move(AEnabler));
}

TCounterDBCMT *TBarMenuFilterView_TaskTemplateIDCounterHelper::AddUserActionCounter(
    TBarMenuFilterView_TaskTemplateID *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return bcv::AddUserActionCounter(AFilter, taeTaskTemplate, 196, std::move(ACaption), std::move(AEnabler));
}

namespace {

// What differs between the invoice, payment and deposit views: the name of the linking column,
// used for rows and SQL alike, and the kind of their actions.
struct TGlRecordColumns {
    const char *Field;
    TUserActionEntityType Kind;
};

// Declared without a general body, so a view that lacks a specialisation below fails when the
// program is built and not at run time.
template<class TView> TGlRecordColumns GlColumnsOf();
template<> TGlRecordColumns GlColumnsOf<TBarMenuFilterView_GlInvoiceID>()
{
    return {"INVOICE_ID", taeInvoice};
}
template<> TGlRecordColumns GlColumnsOf<TBarMenuFilterView_GlPaymentID>()
{
    return {"PAYMENT_ID", taePayment};
}
template<> TGlRecordColumns GlColumnsOf<TBarMenuFilterView_GlDepositID>()
{
    return {"DEPOSIT_ID", taeDeposit};
}

} // namespace

template<class TView>
TCounterDBCMT *TBarMenuFilterView_GlRecordIDCounterHelper<TView>::AddNoteCounter(
    TView *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    const QString field = QLatin1String(GlColumnsOf<TView>().Field);
    // One name serves both sides: for invoices the row field is INVOICE_ID and the SQL column
    // becomes [INVOICE_ID].
    return AddSqlCounter(AFilter, etNote, field, 0, TRecordCount::Notes, QLatin1Char('[') + field + QLatin1Char(']'),
        std::move(ACaption), std::move(AEnabler));
}

template<class TView>
TCounterDBCMT *TBarMenuFilterView_GlRecordIDCounterHelper<TView>::AddDocumentCounter(
    TView *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    const QString field = QLatin1String(GlColumnsOf<TView>().Field);
    return AddSqlCounter(AFilter, etDocument, field, 0, TRecordCount::Documents,
        QStringLiteral("[TT_DOCS].[") + field + QLatin1Char(']'), std::move(ACaption), std::move(AEnabler));
}

template<class TView>
TCounterDBCMT *TBarMenuFilterView_GlRecordIDCounterHelper<TView>::AddUserActionCounter(
    TView *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return bcv::AddUserActionCounter(AFilter, GlColumnsOf<TView>().Kind, 0, std::move(ACaption), std::move(AEnabler));
}

// The member bodies live in this source file, so other units can link only to the views
// instantiated here. A further view needs its column specialisation above and a line here.
template struct TBarMenuFilterView_GlRecordIDCounterHelper<TBarMenuFilterView_GlInvoiceID>;
template struct TBarMenuFilterView_GlRecordIDCounterHelper<TBarMenuFilterView_GlPaymentID>;
template struct TBarMenuFilterView_GlRecordIDCounterHelper<TBarMenuFilterView_GlDepositID>;

TCounterDBCMT *TBarMenuFilterView_ProblemIDCounterHelper::AddEmailCounter(
    TBarMenuFilterView_ID *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddEmailSqlCounter(AFilter, etSyncedEmail, QStringLiteral("EE_EXCEPTION_ID"), TRecordCount::Emails,
        QStringLiteral("[EE_EXCEPTION_ID]"), std::move(ACaption), std::move(AEnabler));
}

// Status views

using E = TBarMenuFilterView_EnabledOrDeletedStatusCounterHelper;
using EC = TBarMenuFilterViewEnabledOrDeletedStatusCounterDBCMT;

TCounterDBCMT *E::AddSendEmailAccountCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // Below schema 199 the count still runs over the cache at launch, but the counter does not
    // follow later changes. The other status counters apply their own version numbers in the same
    // way.
    return AddStatusCounter<EC>(AFilter, "TDBC_SendEmailAccounts", std::move(ACaption), std::move(AEnabler), 199,
        QStringLiteral("SEA_ENABLED"), etSendEmailAccount);
}

TCounterDBCMT *E::AddSyncedEmailAccountCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddStatusCounter<EC>(AFilter, "TDBC_SyncedEmailAccounts", std::move(ACaption), std::move(AEnabler), 198,
        QStringLiteral("EA_ENABLED"), etSyncedEmailAccount);
}

TCounterDBCMT *E::AddSyncedCalendarAccountCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddStatusCounter<EC>(AFilter, "TDBC_CalendarAccounts", std::move(ACaption), std::move(AEnabler), 0,
        QStringLiteral("CA_ENABLED"), etCalendarAccount);
}

using D = TBarMenuFilterView_DeletedNonDeletedStatusCounterHelper;
using DC = TBarMenuFilterViewDeletedNonDeletedStatusCounterDBCMT;

TCounterDBCMT *D::AddInvoiceTemplateCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // This kind of counter looks at the deleted flag alone, so no enabled column is passed between
    // the version and the entity type.
    return AddStatusCounter<DC>(
        AFilter, "TDBC_GlInvoiceTemplates", std::move(ACaption), std::move(AEnabler), 200, etInvoiceTemplate);
}

TCounterDBCMT *D::AddEmailTemplateCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddStatusCounter<DC>(
        AFilter, "TDBC_EmailTemplates", std::move(ACaption), std::move(AEnabler), 203, etEmailTemplate);
}

TCounterDBCMT *D::AddServicesProvidedCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddStatusCounter<DC>(
        AFilter, "TDBC_ServicesProvided", std::move(ACaption), std::move(AEnabler), 201, etServicesProvided);
}

TCounterDBCMT *D::AddReturnTypeCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    return AddStatusCounter<DC>(
        AFilter, "TDBC_ReturnTypes", std::move(ACaption), std::move(AEnabler), 201, etReturnType);
}

TCounterDBCMT *D::AddOfficeCounter(V *AFilter, TCaptionBuilder ACaption, TCounterEnabler AEnabler)
{
    // With the minimum 0, offices are followed on every schema version.
    return AddStatusCounter<DC>(AFilter, "TDBC_Offices", std::move(ACaption), std::move(AEnabler), 0, etOffice);
}

// Delivers the office records themselves with the same status test as the office counter, so list
// and number agree. The predicate holds the filter by pointer, so the filter must live until the
// records have been tested.
void SendOfficesToListener(TDBC_Base *AOffices, const TBarMenuFilterView_DeletedNonDeletedStatus *AFilter,
    const TDBC_MonitorListener &AListener)
{
    AOffices->SendToListener(
        AListener, [AFilter](TSQL_Record *ARecord) { return AFilter->EvaluateFilter(ARecord->GetDeletedValue()); }, {});
}

} // namespace bcv
