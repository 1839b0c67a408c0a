/*
 * Defines the in-memory table of project templates and answers questions about a template from
 * cached rows. One array pairs each column with its type, its initial value, the index field that
 * locates it and the schema version it needs; clearing the table and building a row both work from
 * that array, and the row accessors read through the same index fields. Loading fills the cache,
 * and from the change-id schema on also starts polling. Lookups either take a holder on one row or
 * walk the whole table; both depend on the load, and id 0 is answered without touching a row.
 */
#include "records/workflow/ClassDBC_ProjectTemplates.h"

#include "datacache/DBC_Factory.h"
#include "records/workflow/WorkflowColumns.h"
#include "records/workflow/WorkflowNames.h"

namespace bcv {

namespace {

using TColumn = TWF_CachedColumn<TDBC_ProjectTemplates>;

// Must stay above kColumns: objects at namespace scope in one source file are initialised in the
// order they are defined, and the initialisers of that array use this value.
const Variant kNull = Variant::Null();

// The declared columns after the identity and the deleted flag, in their fixed order.
const TColumn kColumns[] = {
    {"TICKET_TYPE_NAME", ftWideString, kNull, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_NAME, 0},
    {"TICKET_TYPE_DEFAULT_MANAGER", ftLargeint, kNull, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_DEFAULT_MANAGER_ID,
        0},
    {"TICKET_TYPE_REQUIRE_CUSTOMER", ftBoolean, true, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_REQUIRE_CUSTOMER,
        0},
    {"TICKET_TYPE_CREATE_FIRST_TASK", ftBoolean, true,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_CREATE_FIRST_TASK, 0},
    {"TICKET_TYPE_CREATE_TICKET_ON_CLOSE", ftLargeint, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE, 0},
    {"TICKET_TYPE_INSTRUCTIONS", ftWideString, kNull, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_INSTRUCTIONS, 0},
    {"TICKET_TYPE_DISABLED", ftBoolean, false, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_DISABLED, 0},
    {"TICKET_REQUIRE_MANAGER_TO_CLOSE", ftBoolean, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_REQUIRE_MANAGER_TO_CLOSE, 0},
    {"TICKET_DEFAULT_INVOICE_ITEM_ACCOUNT", ftLargeint, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_ACCOUNT, 0},
    {"TICKET_TYPE_INSTRUCTIONS_RTF", ftBlob, kNull, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_INSTRUCTIONS_RTF, 0},
    {"TICKET_TYPE_EMAIL_ON_CREATE", ftBoolean, false, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_CREATE,
        0},
    {"TICKET_TYPE_EMAIL_ON_CREATE_BODY", ftWideString, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_EMAIL_BODY_ON_CREATE, 0},
    {"TICKET_TYPE_EMAIL_ON_CREATE_BODY_RTF", ftBlob, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_EMAIL_BODY_RTF_ON_CREATE, 0},
    {"TICKET_TYPE_EMAIL_ON_CREATE_SUBJECT", ftWideString, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_EMAIL_SUBJECT_ON_CREATE, 0},
    {"TICKET_TYPE_OWNER_TYPE", ftInteger, 0, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_OWNER_TYPE, 0},
    {"TICKET_TYPE_ATTACH_NOTE_ON_CLOSE", ftBoolean, false,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_ATTACH_NOTE_ON_CLOSE, 0},
    {"TICKET_TYPE_RECURRENCY_TYPE", ftInteger, 0, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_RECURRENCY_TYPE, 0},
    {"TICKET_TYPE_REVIEW_INVOICE", ftBoolean, false, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_REVIEW_INVOICE, 0},
    {"TICKET_DEFAULT_INVOICE_ITEM_COST", ftCurrency, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_DEFAULT_INVOICE_ITEM_COST, 0},
    {"TICKET_TYPE_CREATE_WORKTIME_ON_CLOSE", ftBoolean, false,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_CREATE_WORKTIME_ON_CLOSE, 0},
    {"TICKET_TYPE_AUTOCREATE_HELPER_TASK", ftBoolean, false,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_AUTOCREATE_HELPER_TASK, 0},
    {"TICKET_TYPE_RECURRENCY_FORCESTART_MONTH", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_MONTH, 0},
    {"TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFMONTH", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFMONTH, 0},
    {"TICKET_TYPE_RECURRENCY_FORCESTART_DAYOFWEEK", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_RECURRENCY_FORCESTART_DAYOFWEEK, 0},
    {"TICKET_TYPE_AUTODEADLINE_TYPE", ftInteger, 0, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_AUTODEADLINE_TYPE, 0},
    {"TICKET_TYPE_AUTODEADLINE_FORCEDATE_MONTH", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTH, 0},
    {"TICKET_TYPE_AUTODEADLINE_FORCEDATE_DAYOFMONTH", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_DAYOFMONTH, 0},
    {"TICKET_TYPE_AUTODEADLINE_TRANSFER_DIRECTION", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_AUTODEADLINE_TRANSFER_DIRECTION, 0},
    {"TICKET_TYPE_CREATE_TICKET_ON_CLOSE_CUSTOMER_LIST", ftWideString, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE, 0},
    {"TICKET_TYPE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER, 0},
    {"TICKET_TYPE_RECURRENCY_INSTRUCTIONS_RULES", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_RECURRENCY_INSTRUCTIONS_RULES, 0},
    {"TICKET_TYPE_ATTACH_NOTE_ON_DELETION", ftBoolean, false,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_ATTACH_NOTE_ON_DELETION, 0},
    {"TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_MONTHS", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_MONTHS, 0},
    {"TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_WEEKS", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_WEEKS, 0},
    {"TICKET_TYPE_AUTODEADLINE_CUSTOMPERIOD_DAYS", ftInteger, 0,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_AUTODEADLINE_CUSTOMPERIOD_DAYS, 0},
    {"TICKET_TYPE_PERIOD_TYPE", ftInteger, 0, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_PERIOD_TYPE, 0},
    {"TICKET_TYPE_PERIOD_INCREMENT", ftInteger, 0, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_PERIOD_INCREMENT, 0},
    {"TICKET_TYPE_IS_EMAIL_ON_COMPLETE", ftBoolean, false,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_IS_EMAIL_ON_COMPLETE,
        TDBC_ProjectTemplates::kEmailOnCompleteTablesVersion},
    {"TICKET_TYPE_EMAIL_ON_COMPLETE_SUBJECT", ftWideString, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_EMAIL_SUBJECT_ON_COMPLETE,
        TDBC_ProjectTemplates::kEmailOnCompleteTablesVersion},
    {"TICKET_TYPE_EMAIL_ON_COMPLETE_BODY", ftWideString, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_EMAIL_BODY_ON_COMPLETE,
        TDBC_ProjectTemplates::kEmailOnCompleteTablesVersion},
    {"TICKET_TYPE_EMAIL_ON_COMPLETE_BODY_RTF", ftBlob, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_EMAIL_BODY_RTF_ON_COMPLETE,
        TDBC_ProjectTemplates::kEmailOnCompleteTablesVersion},
    {"TICKET_TYPE_DBCMT_ID", ftLargeint, kNull, &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_DBCMT_ID,
        TDBC_ProjectTemplates::kPollingTablesVersion},
    {"TICKET_TYPE_CREATED_TIMESTAMP_UTC", ftDateTime, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_CREATED_TIMESTAMP_UTC,
        TDBC_ProjectTemplates::kPollingTablesVersion},
    {"TICKET_TYPE_UPDATED_TIMESTAMP_UTC", ftDateTime, kNull,
        &TDBC_ProjectTemplates::IDX_PROJECT_TEMPLATE_UPDATED_TIMESTAMP_UTC,
        TDBC_ProjectTemplates::kPollingTablesVersion},
};

// These three names go both to the cache's constructor and to each record it creates, so the table
// and its rows cannot disagree about the identity or the deleted column.
const QString kTableName = QStringLiteral("TT_TICKET_TYPES");
const QString kIdentityName = QStringLiteral("TICKET_TYPE_ID");
const QString kDeletedName = QStringLiteral("TICKET_TYPE_DELETED");

} // namespace

TDBC_ProjectTemplates::TDBC_ProjectTemplates(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etProjectTemplate, kTableName, kIdentityName, kDeletedName)
{
    // A virtual call inside a constructor runs this class's own version, so an override in a
    // derived class would not be reached from here.
    Clear();
}

void TDBC_ProjectTemplates::Clear()
{
    // The rows go first, because their accessors find their columns through the index fields that
    // are reset next.
    TDBC_CacheBase::Clear();
    // The identity and the deleted flag have no entry in kColumns, so they are reset by hand. An
    // index field for a new column is covered by the next call as soon as the column is added to
    // the array.
    IDX_PROJECT_TEMPLATE_ID = IDX_PROJECT_TEMPLATE_IS_DELETED = -1;
    ClearColumnIndexes(*this, kColumns);
}

void TDBC_ProjectTemplates::Load()
{
    TDBC_CacheBase::Load();
    // Following the change log needs the change-id column, which exists only from schema 196. An
    // older database is loaded, but its changes are not polled.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// Builds an empty row in the shape of the open database. The schema version is read once, so the
// declared columns and the special fields registered afterwards rest on the same number.
std::unique_ptr<TDBC_Record> TDBC_ProjectTemplates::CreateDatabaseRecord()
{
    auto record = std::make_unique<TDBC_ProjectTemplateRecord>(this, kTableName, kIdentityName, 0,
        IDX_PROJECT_TEMPLATE_ID, kDeletedName, false, IDX_PROJECT_TEMPLATE_IS_DELETED, 46);
    const int version = TablesVersionDB();
    // Entries that need a newer schema are left out. Of the 44 entries, schema 186 gets 37, schema
    // 190 gets 41 with the completion e-mail columns, and schema 196 gets all of them. The array
    // order is the column order, so a new entry must not disturb the ones before it.
    DeclareColumns(*record, *this, kColumns, version);
    if (version >= kPollingTablesVersion) {
        // Has to follow DeclareColumns, which is given the index fields read here; after a Clear
        // they are -1 until the columns are declared. Both timestamps are registered as server
        // UTC.
        record->SetTimestampFields(IDX_PROJECT_TEMPLATE_CREATED_TIMESTAMP_UTC,
            IDX_PROJECT_TEMPLATE_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_PROJECT_TEMPLATE_DBCMT_ID);
    }
    return record;
}

// Test the holder before using it, since it is empty for an id not cached. A filled holder keeps
// the table locked, so the lookups below take what they need and let it go out of scope quickly.
IDBC_CacheRecord<TDBC_ProjectTemplateRecord> TDBC_ProjectTemplates::GetRecordIntf(qint64 AProjectTemplateID) const
{
    return GetRecordHolder<TDBC_ProjectTemplateRecord>(AProjectTemplateID);
}

bool TDBC_ProjectTemplates::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Without this wait a pass started during a load could miss templates, and callers would take
    // the gap for an answer such as "no duplicate" or a count of 0.
    WaitForLoadedRecords();
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        // The base hands out the general record type. A record of another type is skipped without
        // a call to the handler, which therefore never receives a null pointer.
        if (auto *projectTemplate = dynamic_cast<TDBC_ProjectTemplateRecord *>(ARecord))
            AIterateHandler(projectTemplate, AStop);
    });
}

QString TDBC_ProjectTemplates::GetProjectTemplateName(qint64 AProjectTemplateID) const
{
    if (AProjectTemplateID == 0)
        return QStringLiteral("a new project template");
    // The holder lives only as long as this if statement, so the table lock ends with the return;
    // the name is returned by value and outlives it.
    if (IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate = GetRecordIntf(AProjectTemplateID))
        return projectTemplate->GetProjectTemplateName();
    return QStringLiteral("an unknown project template");
}

void TDBC_ProjectTemplates::Populate(
    TStringObjectList &AStrings, bool AShowDisabled, bool AShowRecurrent, qint64 AExcludeID)
{
    // The list is collected apart and moved to the caller at the end. If a row raises, for example
    // on a stored recurrency type out of range, AStrings keeps its former content.
    TStringObjectList items;
    Iterate(true, [&](TDBC_ProjectTemplateRecord *ARecord, bool &) {
        const qint64 id = ARecord->GetProjectTemplateID();
        // The two switches work independently: a template that is both disabled and recurrent
        // appears only when both are True. A deleted template and AExcludeID stay out whatever the
        // switches say.
        if (id == AExcludeID || ARecord->GetDeletedValue() || (ARecord->GetIsDisabled() && !AShowDisabled)
            || (ARecord->GetIsRecurrent() && !AShowRecurrent))
            return;
        items.append({ARecord->GetProjectTemplateDescription(false, false), id});
    });
    // Sorting waits until the pass is over, because the handler runs under the table lock.
    SortPickList(items);
    AStrings = std::move(items);
}

// The shared path of the option lookups below: each passes its row accessor as a member pointer,
// together with the answer for a template that has no id yet.
bool TDBC_ProjectTemplates::GetOption(
    qint64 AProjectTemplateID, bool ADefault, bool (TDBC_ProjectTemplateRecord::*AGetter)() const) const
{
    if (AProjectTemplateID == 0)
        return ADefault;
    if (IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate = GetRecordIntf(AProjectTemplateID))
        return (projectTemplate.GetRecord()->*AGetter)();
    // An unknown id does not fall back to ADefault. GetAutoCreateFirstTask therefore answers True
    // for id 0 but False for an id the cache does not hold.
    return false;
}

// The column starts as Null, unlike those of the other options looked up here. The accessor reads
// Null as False, so a fresh row and id 0 give the same answer.
bool TDBC_ProjectTemplates::GetRequireManagerToClose(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, false, &TDBC_ProjectTemplateRecord::GetRequireManagerToClose);
}

// The one lookup with a True default, matching the initial value of its column in kColumns.
bool TDBC_ProjectTemplates::GetAutoCreateFirstTask(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, true, &TDBC_ProjectTemplateRecord::GetAutoCreateFirstTask);
}

bool TDBC_ProjectTemplates::GetAutoCreateHelperTask(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, false, &TDBC_ProjectTemplateRecord::GetAutoCreateHelperTask);
}

bool TDBC_ProjectTemplates::GetReviewInvoice(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, false, &TDBC_ProjectTemplateRecord::GetReviewInvoice);
}

bool TDBC_ProjectTemplates::GetAttachNoteOnClose(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, false, &TDBC_ProjectTemplateRecord::GetAttachNoteOnClose);
}

bool TDBC_ProjectTemplates::GetAttachNoteOnDeletion(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, false, &TDBC_ProjectTemplateRecord::GetAttachNoteOnDeletion);
}

bool TDBC_ProjectTemplates::GetCreateWorkTimeOnClose(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, false, &TDBC_ProjectTemplateRecord::GetCreateWorkTimeOnClose);
}

bool TDBC_ProjectTemplates::GetIsEmailOnCreate(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, false, &TDBC_ProjectTemplateRecord::GetIsEmailOnCreate);
}

// Below schema 187 the column is not declared and the accessor reads its default, so callers need
// no version check of their own.
bool TDBC_ProjectTemplates::GetIsEmailOnComplete(qint64 AProjectTemplateID) const
{
    return GetOption(AProjectTemplateID, false, &TDBC_ProjectTemplateRecord::GetIsEmailOnComplete);
}

bool TDBC_ProjectTemplates::GetCustomerEmailTemplate(
    qint64 AProjectTemplateID, bool AOnComplete, TExtRichText &ABody, QString &ASubject) const
{
    // Both outputs are emptied before the first return, so a caller that reuses its variables
    // never keeps the text of an earlier template.
    ABody.MakeBlank();
    ASubject.clear();
    if (AProjectTemplateID == 0)
        return false;
    // One holder covers body, subject and option, so all three come from the same state of the
    // row.
    IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate = GetRecordIntf(AProjectTemplateID);
    if (!projectTemplate)
        return false;
    ABody = AOnComplete ? projectTemplate->GetEmailOnCompleteBody() : projectTemplate->GetEmailOnCreateBody();
    ASubject = AOnComplete ? projectTemplate->GetEmailOnCompleteSubject() : projectTemplate->GetEmailOnCreateSubject();
    // The creation form answers True whether or not its option is on; the completion form answers its option.
    return !AOnComplete || projectTemplate->GetIsEmailOnComplete();
}

// True means only that the template is cached. A caller that must respect the option has to ask
// GetIsEmailOnCreate as well.
bool TDBC_ProjectTemplates::GetCustomerEmailOnCreateEmailTemplate(
    qint64 AProjectTemplateID, TExtRichText &ABody, QString &ASubject) const
{
    return GetCustomerEmailTemplate(AProjectTemplateID, false, ABody, ASubject);
}

// When the option is off the result is False, yet body and subject are still filled from the
// cached row; decide by the result, not by whether there is text.
bool TDBC_ProjectTemplates::GetCustomerEmailOnCompleteEmailTemplate(
    qint64 AProjectTemplateID, TExtRichText &ABody, QString &ASubject) const
{
    return GetCustomerEmailTemplate(AProjectTemplateID, true, ABody, ASubject);
}

qint64 TDBC_ProjectTemplates::GetCreateProjectOnCompletion(qint64 AProjectTemplateID, qint64 ACustomerID) const
{
    if (AProjectTemplateID == 0)
        return 0;
    qint64 followUp = 0;
    QString customers;
    {
        // The inner block limits the holder: the id and the client list are copied out, and the
        // table is released before the list is parsed.
        IDBC_CacheRecord<TDBC_ProjectTemplateRecord> projectTemplate = GetRecordIntf(AProjectTemplateID);
        if (!projectTemplate)
            return 0;
        followUp = projectTemplate->GetCreateProjectOnClose();
        // The flags tested belong to the template of the completed project. The follow-up template
        // is not looked up here; only its id is passed on.
        if (followUp == 0 || projectTemplate->GetDeletedValue() || projectTemplate->GetIsDisabled())
            return 0;
        customers = projectTemplate->GetCreateProjectOnCloseCustomerList();
    }
    // With the list "<5><9>" and follow-up 12, client 9 gets 12 and client 7 gets 0.
    return IsCustomerInTagSet(customers, ACustomerID) ? followUp : 0;
}

bool TDBC_ProjectTemplates::GetIsAssignedToOnProjectClose(
    qint64 AProjectTemplateID, QString &AAssignedProjectTemplateName)
{
    if (AProjectTemplateID == 0)
        return false;
    QString name;
    // Stops at the first match in table order, so with several matches only that one is named.
    // Disabled templates count, and so does a template that names itself as its follow-up.
    const bool found = Iterate(true, [&](TDBC_ProjectTemplateRecord *ARecord, bool &AStop) {
        if (!ARecord->GetDeletedValue() && ARecord->GetCreateProjectOnClose() == AProjectTemplateID) {
            name = ARecord->GetProjectTemplateName();
            AStop = true;
        }
    });
    // Assigned after the pass whether or not something was found, which clears an old name when
    // there is no match.
    AAssignedProjectTemplateName = name;
    return found;
}

int TDBC_ProjectTemplates::GetProjectTemplateCountByDefaultProjectOwner(qint64 AUserID)
{
    if (AUserID == 0)
        return 0;
    int count = 0;
    Iterate(true, [&](TDBC_ProjectTemplateRecord *ARecord, bool &) {
        // The owner type is tested before the id, because the id counts as a named user only for
        // type potUser. Deleted rows drop out first, so their owner type is never converted and
        // cannot raise. Disabled templates are counted.
        if (!ARecord->GetDeletedValue() && ARecord->GetDefaultProjectOwnerType() == potUser
            && ARecord->GetDefaultProjectOwnerID() == AUserID)
            ++count;
    });
    return count;
}

bool TDBC_ProjectTemplates::CheckForDuplicateProjectTemplateName(
    const QString &AProjectTemplateName, qint64 AIgnoreProjectTemplateID, bool &AIsDisabled, bool &AIsDeleted)
{
    // Both sides of the comparison go through the same key function, so " Audit" and "audit" count
    // as one name. The key for the wanted name is built once, outside the passes.
    const QString key = TemplateNameKey(AProjectTemplateName);
    // Enabled, then disabled, then deleted-but-not-disabled templates; deleted and disabled never count.
    const auto pass = [&](bool ADisabled, bool ADeleted) {
        // Set before the walk, so the pass that succeeds leaves its own flags with the caller.
        // When no pass succeeds, the values of the last one remain.
        AIsDisabled = ADisabled;
        AIsDeleted = ADeleted;
        return Iterate(true, [&](TDBC_ProjectTemplateRecord *ARecord, bool &AStop) {
            // The ignored id lets a template being edited keep its own name without being reported
            // as its own duplicate.
            AStop = ARecord->GetProjectTemplateID() != AIgnoreProjectTemplateID
                && ARecord->GetDeletedValue() == ADeleted && ARecord->GetIsDisabled() == ADisabled
                && TemplateNameKey(ARecord->GetProjectTemplateName()) == key;
        });
    };
    // Each pass walks the table again, and the first success ends the chain. This ranks by state
    // instead of table order: if a disabled "Audit" stands before an enabled "audit", the enabled
    // one is reported and both flags are False.
    return pass(false, false) || pass(true, false) || pass(false, true);
}

} // namespace bcv
