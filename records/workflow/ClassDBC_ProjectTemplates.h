// The cached controller of TT_TICKET_TYPES: every project template in memory (deleted and disabled ones
// too), kept current from the change log, with the lookups the workflow asks of a template by its id.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/StatusEnumeration.h"
#include "platform/richtext/ExtRichText.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"

#include <QString>
#include <functional>

namespace bcv {

/// One per factory (TDBC_Factory::GetDBC<TDBC_ProjectTemplates>); entity type 40. Cached from schema
/// 176; follows the change log from schema 196, where the table has its change-id column.
///
/// Load, Clear and CreateDatabaseRecord: the factory's thread. Lookups: any thread; each waits for a
/// running load and raises what the cache's wait raises (failed load, time-out), and none queries the
/// database. A holder keeps the table locked while it lives: release it promptly, on the thread that
/// obtained it. Iteration handlers run under the table lock. Not copyable.
class TDBC_ProjectTemplates : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_ProjectTemplateRecord *ARecord, bool &AStop)>;

    explicit TDBC_ProjectTemplates(TDBC_Factory *ADBC_Factory);

    /// Empties the cache, then every IDX_ field -1.
    void Clear() override;
    /// Starts the cache's load; from schema 196 on also polling the change log.
    void Load() override;
    /// A new TDBC_ProjectTemplateRecord (owned by the caller) with the columns the open database has,
    /// at their declared initial values.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The cached template, or an empty holder.
    IDBC_CacheRecord<TDBC_ProjectTemplateRecord> GetRecordIntf(qint64 AProjectTemplateID) const;
    using TDBC_CacheBase::Iterate;
    /// Hands each cached template to the handler in table order until it sets AStop; the result is AStop.
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    /// "a new project template" for 0, "an unknown project template" for an id not cached, else the
    /// name (deleted and disabled templates too).
    QString GetProjectTemplateName(qint64 AProjectTemplateID) const;
    /// Replaces the list by the templates that are not deleted, not AExcludeID, enabled unless
    /// AShowDisabled and not recurrent unless AShowRecurrent: the description at the start of a sentence
    /// with the id, sorted case-insensitively.
    void Populate(TStringObjectList &AStrings, bool AShowDisabled, bool AShowRecurrent, qint64 AExcludeID);

    /// The template's option; id 0 gives the option's default (only GetAutoCreateFirstTask is True), an
    /// id not cached False.
    bool GetRequireManagerToClose(qint64 AProjectTemplateID) const;
    bool GetAutoCreateFirstTask(qint64 AProjectTemplateID) const;
    bool GetAutoCreateHelperTask(qint64 AProjectTemplateID) const;
    bool GetReviewInvoice(qint64 AProjectTemplateID) const;
    bool GetAttachNoteOnClose(qint64 AProjectTemplateID) const;
    bool GetAttachNoteOnDeletion(qint64 AProjectTemplateID) const;
    bool GetCreateWorkTimeOnClose(qint64 AProjectTemplateID) const;
    bool GetIsEmailOnCreate(qint64 AProjectTemplateID) const;
    bool GetIsEmailOnComplete(qint64 AProjectTemplateID) const;

    /// The creation e-mail's body and subject of a cached template (True whether or not the option is on);
    /// False with a blank body and empty subject for id 0 or an id not cached.
    bool GetCustomerEmailOnCreateEmailTemplate(qint64 AProjectTemplateID, TExtRichText &ABody, QString &ASubject) const;
    /// The same for the completion e-mail; the result is the template's completion e-mail option.
    bool GetCustomerEmailOnCompleteEmailTemplate(
        qint64 AProjectTemplateID, TExtRichText &ABody, QString &ASubject) const;

    /// The follow-up template whose project is created when a project of this template for the client is
    /// completed; 0 for none, for a deleted or disabled template and for a client outside its client
    /// list. A malformed client list raises the tag-set parser's error.
    qint64 GetCreateProjectOnCompletion(qint64 AProjectTemplateID, qint64 ACustomerID) const;
    /// True when a template that is not deleted names this one as its follow-up; its name in
    /// AAssignedProjectTemplateName (empty otherwise; left alone for id 0).
    bool GetIsAssignedToOnProjectClose(qint64 AProjectTemplateID, QString &AAssignedProjectTemplateName);
    /// The templates not deleted whose default owner is the named user AUserID (0 for user 0).
    int GetProjectTemplateCountByDefaultProjectOwner(qint64 AUserID);
    /// Whether another template bears the name (ASCII letters without regard to case, trimmed): an enabled
    /// one (both flags False), else a disabled one (AIsDisabled), else a deleted one that is not disabled
    /// (AIsDeleted). The flags mean something only when the result is True.
    bool CheckForDuplicateProjectTemplateName(
        const QString &AProjectTemplateName, qint64 AIgnoreProjectTemplateID, bool &AIsDisabled, bool &AIsDeleted);

    /// The schema versions from which the completion e-mail and the change-id columns exist.
    static constexpr int kEmailOnCompleteTablesVersion = 187;
    static constexpr int kPollingTablesVersion = 196;

    int IDX_PROJECT_TEMPLATE_ID = -1;
    int IDX_PROJECT_TEMPLATE_IS_DELETED = -1;
    int IDX_PROJECT_TEMPLATE_NAME = -1;
    int IDX_PROJECT_TEMPLATE_DEFAULT_MANAGER_ID = -1;
    int IDX_PROJECT_TEMPLATE_IS_REQUIRE_CUSTOMER = -1;
    int IDX_PROJECT_TEMPLATE_IS_CREATE_FIRST_TASK = -1;
    int IDX_PROJECT_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE = -1;
    int IDX_PROJECT_TEMPLATE_INSTRUCTIONS = -1;
    int IDX_PROJECT_TEMPLATE_IS_DISABLED = -1;
    int IDX_PROJECT_TEMPLATE_IS_REQUIRE_MANAGER_TO_CLOSE = -1;
    int IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_ACCOUNT = -1;
    int IDX_PROJECT_TEMPLATE_INSTRUCTIONS_RTF = -1;
    int IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_CREATE = -1;
    int IDX_PROJECT_TEMPLATE_EMAIL_BODY_ON_CREATE = -1;
    int IDX_PROJECT_TEMPLATE_EMAIL_BODY_RTF_ON_CREATE = -1;
    int IDX_PROJECT_TEMPLATE_EMAIL_SUBJECT_ON_CREATE = -1;
    int IDX_PROJECT_TEMPLATE_OWNER_TYPE = -1;
    int IDX_PROJECT_TEMPLATE_IS_ATTACH_NOTE_ON_CLOSE = -1;
    int IDX_PROJECT_TEMPLATE_RECURRENCY_TYPE = -1;
    int IDX_PROJECT_TEMPLATE_IS_REVIEW_INVOICE = -1;
    int IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_COST = -1;
    int IDX_PROJECT_TEMPLATE_IS_CREATE_WORKTIME_ON_CLOSE = -1;
    int IDX_PROJECT_TEMPLATE_IS_AUTOCREATE_HELPER_TASK = -1;
    int IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_MONTH = -1;
    int IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFMONTH = -1;
    int IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFWEEK = -1;
    int IDX_PROJECT_TEMPLATE_AUTODEADLINE_TYPE = -1;
    int IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTH = -1;
    int IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_DAYOFMONTH = -1;
    int IDX_PROJECT_TEMPLATE_AUTODEADLINE_TRANSFER_DIRECTION = -1;
    int IDX_PROJECT_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE = -1;
    int IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER = -1;
    int IDX_PROJECT_TEMPLATE_RECURRENCY_INSTRUCTIONS_RULES = -1;
    int IDX_PROJECT_TEMPLATE_IS_ATTACH_NOTE_ON_DELETION = -1;
    int IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_MONTHS = -1;
    int IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_WEEKS = -1;
    int IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_DAYS = -1;
    int IDX_PROJECT_TEMPLATE_PERIOD_TYPE = -1;
    int IDX_PROJECT_TEMPLATE_PERIOD_INCREMENT = -1;
    int IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_COMPLETE = -1;
    int IDX_PROJECT_TEMPLATE_EMAIL_SUBJECT_ON_COMPLETE = -1;
    int IDX_PROJECT_TEMPLATE_EMAIL_BODY_ON_COMPLETE = -1;
    int IDX_PROJECT_TEMPLATE_EMAIL_BODY_RTF_ON_COMPLETE = -1;
    int IDX_PROJECT_TEMPLATE_DBCMT_ID = -1;
    int IDX_PROJECT_TEMPLATE_CREATED_TIMESTAMP_UTC = -1;
    int IDX_PROJECT_TEMPLATE_UPDATED_TIMESTAMP_UTC = -1;

private:
    bool GetCustomerEmailTemplate(
        qint64 AProjectTemplateID, bool AOnComplete, TExtRichText &ABody, QString &ASubject) const;
    /// The option read by AGetter from a cached template; ADefault for id 0, False when not cached.
    bool GetOption(qint64 AProjectTemplateID, bool ADefault, bool (TDBC_ProjectTemplateRecord::*AGetter)() const) const;
};

} // namespace bcv
