// One project template (a row of TT_TICKET_TYPES): typed accessors over its columns, its three schedule
// values, the texts that name it, and the audit record of a template operation.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassWF_ProjectOwner.h"
#include "foundation/core/Currency.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "records/workflow/ClassWF_ProjectRecurrency.h"
#include "sql/session/SessionServices.h"

#include <memory>

namespace bcv {

class TDBC_Factory;
class TDBC_ProjectTemplates;
class TDBC_UserActionRecord;

/// Every accessor reaches its column through the index fields of the parent controller, always a
/// TDBC_ProjectTemplates. Id columns read Null as 0 and store 0 as Null; Booleans read Null as False;
/// texts are stored trimmed, an empty one as Null; a rich text is a plain-text column and a packed
/// column written as given. The completion e-mail accessors read their defaults and write nothing below
/// schema 187. Every setter marks its column modified.
///
/// One thread at a time: a cached row while its holder keeps it, a detached row (GetCopy, a new row of
/// the controller) by its owner. The schedule getters raise the conversion errors of their enumerations
/// for stored values out of range. Not copyable: GetCopy.
class TDBC_ProjectTemplateRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    /// A detached TDBC_ProjectTemplateRecord with the same content and parent; the caller owns it.
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Every column Null and modified, then the defaults of a new template (enabled, owner type 0, first
    /// task True, copy rules 1, schedule columns 0 …).
    void SetAllValuesToDefault() override;

    qint64 GetProjectTemplateID() const;
    QString GetProjectTemplateName() const;
    void SetProjectTemplateName(const QString &AName);
    qint64 GetDefaultProjectOwnerID() const;
    void SetDefaultProjectOwnerID(qint64 AValue);
    /// Raises "Invalid project owner type value: " for a stored value other than 0 and 1.
    TWF_ProjectOwnerType GetDefaultProjectOwnerType() const;
    void SetDefaultProjectOwnerType(TWF_ProjectOwnerType AValue);
    TWF_ProjectOwner GetDefaultProjectOwner() const;
    /// The owner type with 0 stored as Null, the user id with 0 as Null.
    void SetDefaultProjectOwner(const TWF_ProjectOwner &AValue);
    TExtRichText GetDefaultProjectInstructions() const;
    void SetDefaultProjectInstructions(const TExtRichText &AInstructions);
    bool GetIsEnabled() const { return !GetIsDisabled(); }
    void SetIsEnabled(bool AValue);
    bool GetIsDisabled() const;

    bool GetIsRecurrent() const { return GetRecurrency().IsRecurrent(); }
    TWF_ProjectRecurrencyType GetRecurrencyType() const;
    /// The recurrency type and the forced start fields its kind uses; column 24 holds the weekday or,
    /// for the semi-monthly types, the signed days offset.
    TWF_ProjectRecurrency GetRecurrency() const;
    void SetRecurrency(const TWF_ProjectRecurrency &ARecurrency);
    /// The deadline with the custom date fields its kind uses and, for type 28 only, the custom period.
    TWF_ProjectDeadline GetAutoDeadline() const;
    /// The custom period columns are written only for type 28 and keep their values otherwise.
    void SetAutoDeadline(const TWF_ProjectDeadline &AAutoDeadline);
    /// Initialised for the recurrency type, then the stored type and increment.
    TWF_ProjectPeriod GetProjectPeriod() const;
    void SetProjectPeriod(const TWF_ProjectPeriod &AProjectPeriod);
    TWF_RecurrencyCopyRules GetRecurrencyCopyRules() const;
    void SetRecurrencyCopyRules(TWF_RecurrencyCopyRules AValue);

    qint64 GetInvoiceItemAccountID() const;
    void SetInvoiceItemAccountID(qint64 AValue);
    /// Null reads 0; a non-zero value of another type than floating point or currency raises "Variant
    /// is not of type currency in GetVarNullOrZeroCurrency: VarType=" and its type code.
    Currency GetInvoiceItemCost() const;
    void SetInvoiceItemCost(Currency AValue);
    bool GetReviewInvoice() const;
    void SetReviewInvoice(bool AValue);
    bool GetRequireCustomer() const;
    void SetRequireCustomer(bool AValue);
    bool GetRequireManagerToClose() const;
    void SetRequireManagerToClose(bool AValue);
    bool GetAutoCreateFirstTask() const;
    void SetAutoCreateFirstTask(bool AValue);
    bool GetAutoCreateHelperTask() const;
    void SetAutoCreateHelperTask(bool AValue);
    qint64 GetCreateProjectOnClose() const;
    void SetCreateProjectOnClose(qint64 AValue);
    bool GetAttachNoteOnClose() const;
    void SetAttachNoteOnClose(bool AValue);
    bool GetAttachNoteOnDeletion() const;
    void SetAttachNoteOnDeletion(bool AValue);
    bool GetCreateWorkTimeOnClose() const;
    void SetCreateWorkTimeOnClose(bool AValue);
    bool GetIsEmailOnCreate() const;
    void SetIsEmailOnCreate(bool AValue);
    QString GetEmailOnCreateSubject() const;
    void SetEmailOnCreateSubject(const QString &AValue);
    TExtRichText GetEmailOnCreateBody() const;
    void SetEmailOnCreateBody(const TExtRichText &AValue);
    bool GetIsEmailOnComplete() const;
    void SetIsEmailOnComplete(bool AValue);
    QString GetEmailOnCompleteSubject() const;
    void SetEmailOnCompleteSubject(const QString &AValue);
    TExtRichText GetEmailOnCompleteBody() const;
    void SetEmailOnCompleteBody(const TExtRichText &AValue);
    /// The tag set of the clients the follow-up project is created for ("<5><9>"), trimmed.
    QString GetCreateProjectOnCloseCustomerList() const;
    void SetCreateProjectOnCloseCustomerList(const QString &AListAsString);

    /// "project template #12: \"Annual review\"" (capitalised at the start of a sentence), without the
    /// name part for an empty name; "new project template" for id 0. AShowDeleted has no effect.
    QString GetProjectTemplateDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// The cached template's description; "unknown project template #N" for an id not cached.
    static QString GetProjectTemplateDescription(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, bool APartOfSentence, bool AShowDeleted);
    /// "Template >> Task", either part alone when the other is empty.
    static QString BuildProjectTemplateTaskTemplateName(
        const QString &AProjectTemplateName, const QString &ATaskTemplateName);
    /// "Template >> 03 >> Task": the order with a leading zero below 10; empty parts drop their separator.
    static QString BuildProjectTemplateTaskOrderTaskTemplateName(
        const QString &AProjectTemplateName, const QString &ATaskTemplateName, qint32 ATaskOrder);
    /// The two forms for a cached task template: its project template's name, or "Custom task" when it
    /// has none or that template is not cached; for an id the task template cache does not hold, the
    /// task template's description ("Unknown task template #N") alone.
    static QString BuildProjectTemplateTaskTemplateName(TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID);
    static QString BuildProjectTemplateTaskOrderTaskTemplateName(TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID);

    /// A new audit record of the action on this template (entity kind project template, the default
    /// owner, the description inside a sentence), prepared from the row as it is now; the caller posts it.
    std::unique_ptr<TDBC_UserActionRecord> PrepareUserAction(
        quint16 AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;

    // ---- Operations. They write on the calling thread (only their audit records and nested writes fork
    // without a worker) and raise what their steps raise. The class-level forms do nothing for id 0 or a
    // template the cache does not hold; otherwise they run on the cached row while holding it.

    /// Why the template may not be deleted or disabled (AActionName "delete" or "disable"); empty when it may.
    static QString ValidateProjectTemplateDeleteOrDisable(TDBC_Factory *ADBC_Factory, const QString &AActionName,
        qint64 AProjectTemplateID, const QString &AProjectTemplateName);
    /// Inserts this new row (101).
    void CreateNewProjectTemplate(const TWF_WriteFrame &AFrame);
    /// Writes the columns the caller set (102, naming the changed schedule parts).
    void UpdateProjectTemplate(
        bool ARecurrencyTypeChanged, bool ADeadlineChanged, bool AForceStartDateChanged, const TWF_WriteFrame &AFrame);
    /// A new template named ANewProjectTemplateName with the source's values and steps (disabled steps when
    /// asked); failure follow-ups point to the copies, or to none when theirs was not copied.
    static void DuplicateProjectTemplate(TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID,
        const QString &ANewProjectTemplateName, bool ACopyDisabledTaskTemplates, const TWF_WriteFrame &AFrame);
    static void EnableProjectTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame);
    void EnableProjectTemplate(const TWF_WriteFrame &AFrame);
    /// Completes the template's open projects, stops its recurrences, disables its problem triggers, then
    /// disables the row (105).
    static void DisableProjectTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame);
    void DisableProjectTemplate(const TWF_WriteFrame &AFrame);
    /// As disabling with the problem triggers deleted, then 103 and the row marked deleted and disabled.
    static void DeleteProjectTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, const TWF_WriteFrame &AFrame);
    void DeleteProjectTemplate(const TWF_WriteFrame &AFrame);
    /// Every undeleted template named for the old user goes to the new one. Raises "Cannot set the new
    /// default project owner to nobody." for user 0.
    static void ChangeDefaultProjectOwner(TDBC_Factory *ADBC_Factory, qint64 AOldDefaultProjectOwnerID,
        qint64 ANewDefaultProjectOwnerID, const TWF_WriteFrame &AFrame);
    void ChangeDefaultProjectOwner(
        qint64 AOldDefaultProjectOwnerID, qint64 ANewDefaultProjectOwnerID, const TWF_WriteFrame &AFrame);

private:
    const TDBC_ProjectTemplates &Templates() const;
    void PostAction(quint16 AUserActionType, const QString &AExtraAction, const TWF_WriteFrame &AFrame) const;
    /// The projects of the template completed and their recurrence stopped, with the explanation.
    void CloseProjectsOfTemplate(const QString &AExplanation, const TWF_WriteFrame &AFrame);
    bool HasEmailOnComplete() const;
};

} // namespace bcv
