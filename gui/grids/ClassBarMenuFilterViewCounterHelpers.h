// The record counters of filter views (Notes (3), Work Time (4) beside an editor's tabs): counted once
// when the view's value is set, by SQL on a pooled thread or over a cached table, then kept current
// from the change log by one per insert or delete. One helper per kind of filter view creates them.
#pragma once

#include "gui/grids/ClassCounterDBCMT.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "security/ClassUserActionEntityType.h"

#include <functional>

namespace bcv {

class TDBC_Base;
class TDBC_Factory;

/// The record kinds a custom field template applies to: bit n of "CFT_ENTITY_TYPE_MASK" is ordinal n.
enum TCustomFieldEntityType {
    enUnknown = 0,
    enClients = 1,
    enTasks = 2,
    enProjects = 3,
    enPersons = 4,
    enCompanies = 5
};

/// A counter that follows the change log of its entity type through the workstation of the value
/// descriptors (ValueDescriptorFactory) from EnableDBCMT(true) on. Main thread; unsubscribes when freed.
class TBarMenuFilterViewCounterBaseDBCMT : public TCounterDBCMT
{
public:
    using TCounterDBCMT::TCounterDBCMT;
    ~TBarMenuFilterViewCounterBaseDBCMT() override;

    /// True subscribes with a mask of FEntityType (raising "Value greater than 127 is not supported in
    /// T128BitMask.Include" above 127); false unsubscribes.
    void EnableDBCMT(bool AValue) override;

protected:
    /// EnableDBCMT(true) when AMinimumTablesVersion is 0 or the open database is at least at it.
    void EnableFromTablesVersion(int AMinimumTablesVersion);

private:
    TDBC_Factory *FSubscribedTo = nullptr;
};

/// The rows whose FFieldName holds the id of an id filter view. Counts again only when the view's
/// value changes; shows 0 while the view holds no record.
class TBarMenuFilterViewCounterDBCMT : public TBarMenuFilterViewCounterBaseDBCMT
{
public:
    /// Updates are ignored; the change log is followed from AMinimumTablesVersion (0: always).
    TBarMenuFilterViewCounterDBCMT(const TBarMenuFilterView_ID *AFilter, int AMinimumTablesVersion,
        const QString &AFieldName, TDBC_EntityType AEntityType);

    const TBarMenuFilterView_ID *Filter() const { return FFilter_ID; }
    /// The row field matched with the counted id; empty when every row of the type counts.
    const QString &FieldName() const { return FFieldName; }
    /// Nothing set: 0. The number already belongs to the value: shown again. Else counts for the value.
    void RunCounter() override;

protected:
    bool IsCounterIdle() const override;

    const TBarMenuFilterView_ID *FFilter_ID;
};

/// Audit rows of one kind of entity; the row field is the kind's column in TT_ACTIONS.
class TBarMenuFilterView_UserActionCounter : public TBarMenuFilterViewCounterDBCMT
{
public:
    TBarMenuFilterView_UserActionCounter(
        const TBarMenuFilterView_ID *AFilter, int AMinimumTablesVersion, TUserActionEntityType AUserActionEntityType);
    TUserActionEntityType UserActionEntityType() const { return FUserActionEntityType; }
    /// Whether rows of other kinds are excluded by "ACTION_ENTITY_TYPE" (schema above 195, kinds whose
    /// lists show no secondary actions).
    bool MatchesEntityType() const;

protected:
    bool IsCountedRecord(const TSQL_Fields &ARecord) const override;

private:
    TUserActionEntityType FUserActionEntityType;
};

/// The problems of the tasks of one project: a changed problem counts when the tasks controller links
/// its task to the project.
class TBarMenuFilterView_ProjectProblemCounter : public TBarMenuFilterViewCounterDBCMT
{
public:
    explicit TBarMenuFilterView_ProjectProblemCounter(const TBarMenuFilterView_ProjectID *AFilter);

protected:
    bool IsCountedRecord(const TSQL_Fields &ARecord) const override;
};

/// The custom field templates that apply to one kind of record.
class TBarMenuFilterView_CustomFieldCounter : public TBarMenuFilterViewCounterDBCMT
{
public:
    TBarMenuFilterView_CustomFieldCounter(const TBarMenuFilterView_ID *AFilter, TCustomFieldEntityType AKind);

protected:
    bool IsCountedRecord(const TSQL_Fields &ARecord) const override;

private:
    TCustomFieldEntityType FCustomFieldEntityType;
};

/// Cached rows whose deleted and enabled flags pass a status filter. A row that arrives marked deleted
/// (how cached records are deleted) is judged by a recount of the cache: its flags no longer say
/// whether it was counted.
class TBarMenuFilterViewEnabledOrDeletedStatusCounterDBCMT : public TBarMenuFilterViewCounterBaseDBCMT
{
public:
    TBarMenuFilterViewEnabledOrDeletedStatusCounterDBCMT(const TBarMenuFilterView_EnabledOrDeletedStatus *AFilter,
        int AMinimumTablesVersion, const QString &AEnabledFieldName, TDBC_EntityType AEntityType);
    /// Whether the row passes the filter now; a null enabled flag counts as disabled.
    bool PassesFilter(const TSQL_Fields &ARecord) const;

protected:
    bool IsCountedRecord(const TSQL_Fields &ARecord) const override;

private:
    const TBarMenuFilterView_EnabledOrDeletedStatus *FFilter_EnabledOrDeletedStatus;
    QString FEnabledFieldName;
};

/// Cached rows whose deleted flag passes a status filter; a row that arrives marked deleted is judged by a
/// recount of the cache.
class TBarMenuFilterViewDeletedNonDeletedStatusCounterDBCMT : public TBarMenuFilterViewCounterBaseDBCMT
{
public:
    TBarMenuFilterViewDeletedNonDeletedStatusCounterDBCMT(const TBarMenuFilterView_DeletedNonDeletedStatus *AFilter,
        int AMinimumTablesVersion, TDBC_EntityType AEntityType);
    bool PassesFilter(const TSQL_Fields &ARecord) const;

protected:
    bool IsCountedRecord(const TSQL_Fields &ARecord) const override;

private:
    const TBarMenuFilterView_DeletedNonDeletedStatus *FFilter_DeletedNonDeletedStatus;
};

// ---- The SQL counts

/// The SQL counts of the counters, each over one table with its fixed conditions and the id view's
/// condition on the counter's column.
enum class TRecordCount {
    Payments, ///< GL_PAYMENTS, live
    Deposits, ///< GL_DEPOSITS, live
    OpenProjects, ///< TT_TICKETS open and live, parameters
    OpenTaskProblems, ///< TT_EXCEPTIONS of open tasks outside deleted projects
    Invoices, ///< GL_INVOICES2, live
    Associates, ///< TT_CUSTOMER_ASSOCIATES, live
    ProblemTriggers, ///< TT_INTERRUPTS
    Notes, ///< TT_NOTES, live
    OpenTasks, ///< TT_TASKS open, outside deleted projects
    CustomerEmails, ///< EE_CUSTOMER_EMAILS, live
    Documents, ///< TT_DOCS, live
    Emails, ///< EE_EMAILS, live
    TaskProblems, ///< TT_EXCEPTIONS of one task
    ProjectProblems, ///< TT_EXCEPTIONS of open tasks of one project
    ProjectTasks, ///< TT_TASKS of one project
    RecurrenceProjects, ///< TT_TICKETS of one recurrence chain
};

/// The count's query with the view's condition on AColumn (none while the view holds no record).
TSQL_SelectQueryBuilder RecordCountQuery(
    TRecordCount AKind, const TBarMenuFilterView_ID *AView, const QString &AColumn);
/// The class of the controller that runs the count ("TDBC_Notes" …).
QString RecordCountControllerClass(TRecordCount AKind);
/// The user-action count: "SELECT Count(*) FROM [TT_ACTIONS]" with the kind's column = AEntityID and,
/// where the counter matches kinds, "[TT_ACTIONS].[ACTION_ENTITY_TYPE]=" the kind.
TSQL_SelectQueryBuilder UserActionCountQuery(const TBarMenuFilterView_UserActionCounter &ACounter, qint64 AEntityID);

/// The controller of the workstation whose class is named AClassName; raises "Failed to locate DBC
/// controller: " and the name when the workstation has none (the subsystem is not installed).
TDBC_Base *FindCountController(TDBC_Factory *AFactory, const QString &AClassName);

/// Counts the custom field templates of a kind for the view's record; installed by the custom-field
/// subsystem. Without one the custom-field counters start no count.
using TCustomFieldTemplateCounter = std::function<void(
    TCustomFieldEntityType AKind, const TBarMenuFilterView_ID *AView, const TDBC_ValueConsumer &AConsumer)>;
void SetCustomFieldTemplateCounter(TCustomFieldTemplateCounter ACounter);

// ---- The helpers. Each Add… creates a counter bound to the view, sets the caption builder and the
// enabler (both may be empty and set later), gives it its launcher and appends it to the view's
// counters, which own it. Main thread; the counts run on the workstation of the value descriptors.

using TCaptionBuilder = TCounter::TCaptionBuilder;
using TCounterEnabler = TCounter::TCounterEnabler;

/// The user-action counter of any id view, for kinds whose view class is not listed below.
TBarMenuFilterView_UserActionCounter *AddUserActionCounter(TBarMenuFilterView_ID *AFilter, TUserActionEntityType AKind,
    int AMinimumTablesVersion, TCaptionBuilder ACaptionBuilder = {}, TCounterEnabler AEnabler = {});

struct TBarMenuFilterView_CustomerIDCounterHelper {
    using V = TBarMenuFilterView_CustomerID;
    static TCounterDBCMT *AddPaymentCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddDepositCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddWorkTimeCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddProjectCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddProblemCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddInvoiceCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddReferralCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    /// Follows the associates' own changes (etAssociate), which carry the client in "CUSTOMER_ID".
    static TCounterDBCMT *AddAssociateCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddProblemTriggerCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddUserActionCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddNoteCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddTaskCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddEmailCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddDocumentCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddUserRelationshipCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddCustomFieldCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

struct TBarMenuFilterView_TaskIDCounterHelper {
    using V = TBarMenuFilterView_TaskID;
    static TCounterDBCMT *AddUserActionCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddNoteCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddEmailCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddDocumentCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddProblemCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddCustomFieldCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddWorkTimeCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

struct TBarMenuFilterView_ProjectIDCounterHelper {
    using V = TBarMenuFilterView_ProjectID;
    static TCounterDBCMT *AddUserActionCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddNoteCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddEmailCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddDocumentCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddProblemCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddCustomFieldCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddWorkTimeCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddTaskCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

struct TBarMenuFilterView_ProjectBaseIDCounterHelper {
    /// Never follows the change log; no query while the view holds no record.
    static TCounterDBCMT *AddProjectCounter(
        TBarMenuFilterView_ProjectBaseID *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

struct TBarMenuFilterView_ProblemTemplateIDCounterHelper {
    static TCounterDBCMT *AddProblemCounter(TBarMenuFilterView_ProblemTemplateID *AFilter);
    static TCounterDBCMT *AddUserActionCounter(
        TBarMenuFilterView_ProblemTemplateID *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

struct TBarMenuFilterView_ProblemTriggerIDCounterHelper {
    static TCounterDBCMT *AddProblemCounter(TBarMenuFilterView_ProblemTriggerID *AFilter);
    static TCounterDBCMT *AddUserActionCounter(
        TBarMenuFilterView_ProblemTriggerID *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

struct TBarMenuFilterView_TaskTemplateIDCounterHelper {
    static TCounterDBCMT *AddProblemTriggerCounter(
        TBarMenuFilterView_TaskTemplateID *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddUserActionCounter(
        TBarMenuFilterView_TaskTemplateID *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

/// The invoice, payment and deposit views share their notes and documents counters on their own column.
template<class TView> struct TBarMenuFilterView_GlRecordIDCounterHelper {
    static TCounterDBCMT *AddNoteCounter(TView *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddDocumentCounter(
        TView *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddUserActionCounter(
        TView *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};
using TBarMenuFilterView_GlInvoiceIDCounterHelper
    = TBarMenuFilterView_GlRecordIDCounterHelper<TBarMenuFilterView_GlInvoiceID>;
using TBarMenuFilterView_GlPaymentIDCounterHelper
    = TBarMenuFilterView_GlRecordIDCounterHelper<TBarMenuFilterView_GlPaymentID>;
using TBarMenuFilterView_GlDepositIDCounterHelper
    = TBarMenuFilterView_GlRecordIDCounterHelper<TBarMenuFilterView_GlDepositID>;

/// A problem's e-mails; the problem id view of the problem screens.
struct TBarMenuFilterView_ProblemIDCounterHelper {
    static TCounterDBCMT *AddEmailCounter(
        TBarMenuFilterView_ID *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

struct TBarMenuFilterView_EnabledOrDeletedStatusCounterHelper {
    using V = TBarMenuFilterView_EnabledOrDeletedStatus;
    static TCounterDBCMT *AddSendEmailAccountCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddSyncedEmailAccountCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddSyncedCalendarAccountCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

struct TBarMenuFilterView_DeletedNonDeletedStatusCounterHelper {
    using V = TBarMenuFilterView_DeletedNonDeletedStatus;
    static TCounterDBCMT *AddInvoiceTemplateCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddEmailTemplateCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddServicesProvidedCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddReturnTypeCounter(
        V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
    static TCounterDBCMT *AddOfficeCounter(V *AFilter, TCaptionBuilder ACaption = {}, TCounterEnabler AEnabler = {});
};

/// Sends the offices cache's rows whose deleted flag passes the view (a missing or null flag is not
/// deleted) to the listener, as the office list loads.
void SendOfficesToListener(TDBC_Base *AOffices, const TBarMenuFilterView_DeletedNonDeletedStatus *AFilter,
    const TDBC_MonitorListener &AListener);

} // namespace bcv
