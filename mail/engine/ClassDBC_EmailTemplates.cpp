/*
 * Holds the email templates table in memory and gives typed access to its rows. LoadRecords fills
 * the cache, inserts the built-in templates it lacks and links office copies to their default
 * template, the row of the same name without an office. Lookups by name search under the lock of
 * FRecords and can fall back from an office to that default. Creating, updating and deleting pass
 * through static methods of the row class, which notify the controller and then post a user
 * action. Column positions live in the controller; FColumnsLock guards their setup and reset.
 */
#include "mail/engine/ClassDBC_EmailTemplates.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/StdThreadPool.h"
#include "records/offices/ClassDBC_Offices.h"
#include "security/DBC_UserActionRecord.h"

#include <QSet>

namespace bcv {

namespace {

using TCtl = TDBC_EmailTemplates;

// One row column: the name and type to add it with, and a pointer to the controller member holding
// its position. In c.*column.Index that member is looked up in the controller c, which lets one
// loop create, default or reset the whole list.
struct TTemplateColumn {
    const char *Name;
    TFieldType Type;
    int TDBC_EmailTemplates::*Index;
};

// After the identity EMT_ID and the deleted flag EMT_DELETED.
constexpr TTemplateColumn kColumns[] = {
    {"EMT_NAME", ftWideString, &TCtl::IDX_EMT_NAME},
    {"EMT_SUBJECT", ftWideString, &TCtl::IDX_EMT_SUBJECT},
    {"EMT_BODY", ftWideString, &TCtl::IDX_EMT_BODY},
    {"EMT_BODY_RTF", ftBlob, &TCtl::IDX_EMT_BODY_RTF},
    {"EMT_SYSTEM", ftBoolean, &TCtl::IDX_EMT_SYSTEM},
    {"CO_ID", ftLargeint, &TCtl::IDX_CO_ID},
    {"EMT_SEND_EMAIL_ACCOUNT_ID", ftLargeint, &TCtl::IDX_EMT_SEND_EMAIL_ACCOUNT_ID},
};
// Kept apart from kColumns because they exist from kParentTablesVersion on. Code that reads or
// writes them asks HasParentColumn first; version 202 lacks them, version 203 has them.
constexpr TTemplateColumn kParentColumns[] = {
    {"EMT_PARENT_ID", ftLargeint, &TCtl::IDX_EMT_PARENT_ID},
    {"EMT_DBCMT_ID", ftLargeint, &TCtl::IDX_EMT_DBCMT_ID},
    {"EMT_CREATED_TIMESTAMP_UTC", ftDateTime, &TCtl::IDX_EMT_CREATED_TIMESTAMP_UTC},
    {"EMT_UPDATED_TIMESTAMP_UTC", ftDateTime, &TCtl::IDX_EMT_UPDATED_TIMESTAMP_UTC},
};
constexpr int kParentTablesVersion = 203;

// Name is matched letter for letter against the stored rows and also selects the default body.
// Renaming an entry makes the next load insert a further template beside the existing row. Subject
// serves that insert, so changing it leaves stored rows as they are.
struct TSystemTemplate {
    const char *Name;
    const char *Subject;
};

constexpr TSystemTemplate kSystemTemplates[] = {
    {"AccountActivationInstructions", "Your Brindlecove installation and log-in instructions"},
    {"ProblemEmailTemplate", "Additional input required for #CLIENT_FULL_NAME#"},
    {"ReminderEmailTemplate", "Reminder to respond to an inquiry we sent regarding #CLIENT_FULL_NAME#"},
    {"DocumentPublicationEmailTemplate", "A new document has been published for #CLIENT_FULL_NAME#"},
    {"DocumentAttachmentEmailTemplate", "Please review this attachment regarding #CLIENT_FULL_NAME#"},
    {"InvoiceAttachmentEmailTemplate", "Invoice for #CLIENT_FULL_NAME#"},
    {"SystemMessageEmailTemplate", "Brindlecove system notification"},
    {"ClientEmailTemplate", "Re: #CLIENT_FULL_NAME#"},
    {"PasswordReminderEmailTemplate", "Password reminder for your account (#CLIENT_FULL_NAME#)"},
    {"ClientPortalDocumentUploadEmailTemplate", "A new document has been uploaded by #CLIENT_FULL_NAME#"},
    {"ReferralThankYouEmailTemplate", "Thank you for referring a new client"},
    {"ProjectTaskCompletionEmailTemplate", "We completed #TASK_NAME# for #PROJECT_NAME# for #CLIENT_FULL_NAME#"},
    {"ProjectCreationEmailTemplate", "We started working on #PROJECT_NAME# for #CLIENT_FULL_NAME#"},
    {"ProjectCompletionEmailTemplate", "We completed #PROJECT_NAME# for #CLIENT_FULL_NAME#"},
    {"InvoicePublicationEmailTemplate", "Invoice for #CLIENT_FULL_NAME#"},
};

QSet<qint64> IdSet(const TStdUniqueIdList &AIDs)
{
    QSet<qint64> ids;
    AIDs.ForEachKey([&](const qint64 &AID) { ids.insert(AID); });
    return ids;
}

} // namespace

// ---- row

TDBC_EmailTemplates &TDBC_EmailTemplateRecord::Controller() const
{
    return static_cast<TDBC_EmailTemplates &>(*ParentDBC());
}

std::unique_ptr<TSQL_Record> TDBC_EmailTemplateRecord::GetCopy() const
{
    return std::make_unique<TDBC_EmailTemplateRecord>(static_cast<const TDBC_Record &>(*this));
}

void TDBC_EmailTemplateRecord::SetAllValuesToDefault()
{
    TDBC_EmailTemplates &c = Controller();
    SetValueByIndex(c.IDX_EMT_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_EMT_DELETED, Variant(false));
    for (const TTemplateColumn &column : kColumns)
        SetValueByIndex(c.*column.Index, Variant::Null());
    // Has to follow the loop, which sets this boolean column to null along with the others.
    SetValueByIndex(c.IDX_EMT_SYSTEM, Variant(false));
    if (c.HasParentColumn())
        for (const TTemplateColumn &column : kParentColumns)
            SetValueByIndex(c.*column.Index, Variant::Null());
}

// Blank text is stored as null: "  Hello " becomes "Hello", and three spaces become null.
void TDBC_EmailTemplateRecord::SetText(int AIndex, const QString &AValue)
{
    const QString text = AValue.trimmed();
    SetValueByIndex(AIndex, text.isEmpty() ? Variant::Null() : Variant(text));
}

// Zero stands for no link and is stored as null; the getters turn the null back into 0.
void TDBC_EmailTemplateRecord::SetIdOrNull(int AIndex, qint64 AValue)
{
    SetValueByIndex(AIndex, AValue == 0 ? Variant::Null() : Variant(AValue));
}

qint64 TDBC_EmailTemplateRecord::GetTemplateID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_EMT_ID);
}

bool TDBC_EmailTemplateRecord::GetIsDeleted() const
{
    return GetBoolOrFalseByIndex(Controller().IDX_EMT_DELETED);
}

QString TDBC_EmailTemplateRecord::GetTemplateName() const
{
    return GetStringByIndex(Controller().IDX_EMT_NAME);
}

void TDBC_EmailTemplateRecord::SetTemplateName(const QString &AValue)
{
    SetText(Controller().IDX_EMT_NAME, AValue);
}

QString TDBC_EmailTemplateRecord::GetEmailSubject() const
{
    return GetStringByIndex(Controller().IDX_EMT_SUBJECT);
}

void TDBC_EmailTemplateRecord::SetEmailSubject(const QString &AValue)
{
    SetText(Controller().IDX_EMT_SUBJECT, AValue);
}

TExtRichText TDBC_EmailTemplateRecord::GetEmailBody() const
{
    TExtRichText body;
    body.PlainText = GetStringByIndex(Controller().IDX_EMT_BODY);
    body.RichTextZip = GetValueByIndex(Controller().IDX_EMT_BODY_RTF);
    return body;
}

void TDBC_EmailTemplateRecord::SetEmailBody(const TExtRichText &AValue)
{
    SetText(Controller().IDX_EMT_BODY, AValue.PlainText);
    SetValueByIndex(Controller().IDX_EMT_BODY_RTF, AValue.RichTextZip);
}

bool TDBC_EmailTemplateRecord::GetIsSystemTemplate() const
{
    return GetBoolOrFalseByIndex(Controller().IDX_EMT_SYSTEM);
}

void TDBC_EmailTemplateRecord::SetIsSystemTemplate(bool AValue)
{
    SetValueByIndex(Controller().IDX_EMT_SYSTEM, Variant(AValue));
}

qint64 TDBC_EmailTemplateRecord::GetOfficeID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_CO_ID);
}

void TDBC_EmailTemplateRecord::SetOfficeID(qint64 AValue)
{
    SetIdOrNull(Controller().IDX_CO_ID, AValue);
}

qint64 TDBC_EmailTemplateRecord::GetSendFromEmailAccountID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_EMT_SEND_EMAIL_ACCOUNT_ID);
}

void TDBC_EmailTemplateRecord::SetSendFromEmailAccountID(qint64 AValue)
{
    SetIdOrNull(Controller().IDX_EMT_SEND_EMAIL_ACCOUNT_ID, AValue);
}

// Below version 203 there is no such column, so the answer is 0, the same as for a row without a
// parent. The setter drops its value there without an error.
qint64 TDBC_EmailTemplateRecord::GetParentEmailTemplateID() const
{
    return Controller().HasParentColumn() ? GetIdOrZeroByIndex(Controller().IDX_EMT_PARENT_ID) : 0;
}

void TDBC_EmailTemplateRecord::SetParentEmailTemplateID(qint64 AValue)
{
    if (Controller().HasParentColumn())
        SetIdOrNull(Controller().IDX_EMT_PARENT_ID, AValue);
}

bool TDBC_EmailTemplateRecord::IsSpecialized() const
{
    return GetOfficeID() != 0 || GetParentEmailTemplateID() != 0;
}

// Builds from the inside out: name, office in brackets, kind, deleted mark. With AShowDeleted, a
// deleted system template ClientEmailTemplate of an office named North gives "*DELETED* [SYSTEM]
// ClientEmailTemplate (North)". An empty office name adds nothing.
QString TDBC_EmailTemplateRecord::GetDisplayTemplateName(bool AShowDeleted) const
{
    QString name = GetTemplateName();
    if (const qint64 office = GetOfficeID(); office != 0) {
        QString officeName;
        try {
            officeName = Controller().DBC_Factory()->GetDBC<TDBC_Offices>()->GetOfficeNameOrEmpty(office);
        } catch (const Exception &) {
            // No offices here: the name stands alone.
        }
        if (!officeName.isEmpty())
            name += QStringLiteral(" (") + officeName + QLatin1Char(')');
    }
    name.prepend(GetIsSystemTemplate() ? QStringLiteral("[SYSTEM] ") : QStringLiteral("[USER] "));
    if (AShowDeleted && GetIsDeleted())
        name.prepend(QStringLiteral("*DELETED* "));
    return name;
}

QString TDBC_EmailTemplateRecord::GetEmailTemplateDescription(bool APartOfSentence, bool AShowDeleted) const
{
    if (GetTemplateID() == 0)
        return APartOfSentence ? QStringLiteral("new email template") : QStringLiteral("New email template");
    // The display name is asked for without the deleted mark, which would otherwise appear twice,
    // inside the quotes and in front. A user template 12 named Welcome gives: Email template #12:
    // "[USER] Welcome".
    QString text = (APartOfSentence ? QStringLiteral("email template #") : QStringLiteral("Email template #"))
        + QString::number(GetTemplateID()) + QStringLiteral(": \"") + GetDisplayTemplateName(false) + QLatin1Char('"');
    if (AShowDeleted && GetIsDeleted())
        text.prepend(QStringLiteral("*DELETED* "));
    return text;
}

// Id 0 is answered without a lookup, as for a row not yet stored; an id the cache does not have
// gives an empty string.
QString TDBC_EmailTemplateRecord::GetEmailTemplateDescription(
    TDBC_Factory *ADBC_Factory, qint64 AEmailTemplateID, bool APartOfSentence, bool AShowDeleted)
{
    if (AEmailTemplateID == 0)
        return APartOfSentence ? QStringLiteral("new email template") : QStringLiteral("New email template");
    IDBC_CacheRecord<TDBC_EmailTemplateRecord> record
        = ADBC_Factory->GetDBC<TDBC_EmailTemplates>()->GetRecordIntf(AEmailTemplateID);
    return record ? record->GetEmailTemplateDescription(APartOfSentence, AShowDeleted) : QString();
}

// Takes the id and description from the row as it is at this moment and leaves posting to the
// caller, so calling it before or after the write decides what the action records.
std::unique_ptr<TDBC_UserActionRecord> TDBC_EmailTemplateRecord::PrepareUserAction(TUserActionType AActionCode,
    const TDBC_EmailTemplateRecord &ARecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex)
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        ARecord.ParentDBC()->DBC_Factory(), AActionCode, taeEmailTemplate, ARecord.GetTemplateID(), ASessionMutex);
    action->ForObject(ARecord.GetEmailTemplateDescription(true, false));
    return action;
}

void TDBC_EmailTemplateRecord::CreateNewEmailTemplate(TDBC_EmailTemplateRecord &ARecord,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    TDBC_EmailTemplates &c = ARecord.Controller();
    ARecord.SetValueByIndex(c.IDX_EMT_DELETED, Variant(false));
    ARecord.SetValueByIndex(c.IDX_EMT_ID, Variant::Null());
    ARecord.NotifyDBC_Insert(ABroadcaster);
    // Prepared after the insert: with the null id set above, the description would read "new email
    // template" and the action would name template 0. If the insert throws, nothing is posted.
    TDBC_UserActionRecord::Post(PrepareUserAction(uatCreate, ARecord, ASessionMutex), ABroadcaster, AThread);
}

void TDBC_EmailTemplateRecord::UpdateEmailTemplate(TDBC_EmailTemplateRecord &ARecord,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    ARecord.NotifyDBC_Update(ABroadcaster);
    TDBC_UserActionRecord::Post(PrepareUserAction(uatUpdate, ARecord, ASessionMutex), ABroadcaster, AThread);
}

void TDBC_EmailTemplateRecord::DeleteEmailTemplate(TDBC_EmailTemplateRecord &ARecord,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Described as it was, posted only after the write succeeded.
    std::unique_ptr<TDBC_UserActionRecord> action = PrepareUserAction(uatDelete, ARecord, ASessionMutex);
    // Clears the modified marks before the flag is set, so that earlier edits to the row are not
    // marked along with the deletion. The row is flagged here, not removed.
    ARecord.ResetModified();
    ARecord.SetValueByIndex(ARecord.Controller().IDX_EMT_DELETED, Variant(true));
    ARecord.NotifyDBC_Delete(ABroadcaster);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_EmailTemplateRecord::DeleteEmailTemplate(TDBC_Factory &ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    qint64 AEmailTemplateID)
{
    if (AEmailTemplateID == 0)
        return;
    IDBC_CacheRecord<TDBC_EmailTemplateRecord> record
        = ADBC_Factory.GetDBC<TDBC_EmailTemplates>()->GetRecordIntf(AEmailTemplateID);
    if (record)
        DeleteEmailTemplate(*record.GetRecord(), ASessionMutex, ABroadcaster, AThread);
}

void TDBC_EmailTemplateRecordTable::DeleteEmailTemplates(TDBC_Factory &ADBC_Factory,
    const TStdUniqueIdList *AEmailTemplateIDs, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    TStdPooledThread *AThread, void *ABroadcaster)
{
    if (!AEmailTemplateIDs || AEmailTemplateIDs->Count() == 0)
        return;
    TDBC_EmailTemplates *templates = ADBC_Factory.GetDBC<TDBC_EmailTemplates>();
    // The ids are copied into the lambda because a forked run can outlast this call and the
    // caller's list. ABroadcaster is captured as a bare pointer and has to remain valid until that
    // run ends. The walk is a writable one, since deleting sets the flag on the cached row.
    auto deleteAll
        = [templates, ids = IdSet(*AEmailTemplateIDs), ASessionMutex, ABroadcaster](TStdPooledThread *AWorker) {
              templates->Iterate(false, [&](TDBC_EmailTemplateRecord *ARecord, bool &) {
                  if (ids.contains(ARecord->GetTemplateID()))
                      TDBC_EmailTemplateRecord::DeleteEmailTemplate(*ARecord, ASessionMutex, ABroadcaster, AWorker);
              });
          };
    if (AThread)
        deleteAll(AThread);
    else
        templates->ThreadPool()->Fork([deleteAll](TStdPooledThread *AWorker) { deleteAll(AWorker); });
}

// ---- controller

const QStringList &TDBC_EmailTemplates::SystemTemplateNames()
{
    // Built once, on the first call; C++ makes the initialisation of a local static thread-safe,
    // and the reference stays valid until the program ends.
    static const QStringList names = [] {
        QStringList result;
        for (const TSystemTemplate &t : kSystemTemplates)
            result.append(QLatin1String(t.Name));
        return result;
    }();
    return names;
}

TDBC_EmailTemplates::TDBC_EmailTemplates(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etEmailTemplate, QStringLiteral("TT_EMAIL_TEMPLATES"), QStringLiteral("EMT_ID"),
        QStringLiteral("EMT_DELETED"))
{ }

bool TDBC_EmailTemplates::HasParentColumn() const
{
    return TablesVersionDB() >= kParentTablesVersion;
}

void TDBC_EmailTemplates::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    IDX_EMT_ID = IDX_EMT_DELETED = -1;
    // Both lists are reset whatever the schema version, so no position from one database is
    // carried over to the next.
    for (const TTemplateColumn &column : kColumns)
        this->*column.Index = -1;
    for (const TTemplateColumn &column : kParentColumns)
        this->*column.Index = -1;
}

std::unique_ptr<TDBC_Record> TDBC_EmailTemplates::CreateDatabaseRecord()
{
    // The positions go to the row's fields here and are reset in Clear; the lock keeps the two
    // from mixing.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_EmailTemplateRecord>(this, QStringLiteral("TT_EMAIL_TEMPLATES"),
        QStringLiteral("EMT_ID"), 0, IDX_EMT_ID, QStringLiteral("EMT_DELETED"), false, IDX_EMT_DELETED, 13);
    for (const TTemplateColumn &column : kColumns)
        record->AddField(QLatin1String(column.Name), column.Type,
            column.Type == ftBoolean ? Variant(false) : Variant::Null(), this->*column.Index);
    if (HasParentColumn()) {
        for (const TTemplateColumn &column : kParentColumns)
            record->AddField(QLatin1String(column.Name), column.Type, Variant::Null(), this->*column.Index);
        record->SetTimestampFields(
            IDX_EMT_CREATED_TIMESTAMP_UTC, IDX_EMT_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_EMT_DBCMT_ID);
    }
    return record;
}

void TDBC_EmailTemplates::Load()
{
    TDBC_CacheBase::Load();
    if (HasParentColumn())
        StartPolling();
}

// The order matters. The rows must be in the cache before the built-in templates are checked, or
// each would look missing and be inserted again. The links come last because an office copy may
// belong to a default template inserted a moment ago.
void TDBC_EmailTemplates::LoadRecords(TSQL_Query &AQuery)
{
    TDBC_CacheBase::LoadRecords(AQuery);
    CreateMissingSystemTemplates();
    if (HasParentColumn())
        FixParentChildRelationship();
}

void TDBC_EmailTemplates::CreateMissingSystemTemplates()
{
    for (const TSystemTemplate &t : kSystemTemplates) {
        const QString name = QLatin1String(t.Name);
        // Asks for a live row without an office. An office copy of the same name does not count,
        // and neither does a deleted row, so a built-in template that was deleted is inserted
        // again on the next load.
        if (HasRecordIntf(name, false, 0))
            continue;
        std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
        auto &record = static_cast<TDBC_EmailTemplateRecord &>(*row);
        // Comes before the setters, whose values it would wipe out.
        record.SetAllValuesToDefault();
        record.SetTemplateName(name);
        record.SetEmailSubject(QLatin1String(t.Subject));
        record.SetEmailBody(DefaultRichText(name));
        record.SetIsSystemTemplate(true);
        record.NotifyDBC_Insert(this);
    }
}

// Links live office rows without a parent to the live default row of the same name. If row 40 of
// office 3 and default row 8 are both called ClientEmailTemplate, the pair (40, 8) is collected
// and row 40 gets parent 8. A linked row is skipped at the next load; one without a matching
// default stays unlinked.
void TDBC_EmailTemplates::FixParentChildRelationship()
{
    QList<QPair<qint64, qint64>> links; // copy id, default id
    Iterate(true, [&](TDBC_EmailTemplateRecord *ARecord, bool &) {
        if (ARecord->GetIsDeleted() || ARecord->GetOfficeID() == 0 || ARecord->GetParentEmailTemplateID() != 0)
            return;
        if (TDBC_EmailTemplateRecord *parent = FindLive(ARecord->GetTemplateName(), 0))
            links.append({ARecord->GetTemplateID(), parent->GetTemplateID()});
    });
    // Written after the walk, which was opened read-only. Each row is looked up again by id, and
    // one that is gone by now is left out.
    for (const auto &[copyID, parentID] : std::as_const(links)) {
        IDBC_CacheRecord<TDBC_EmailTemplateRecord> copy = GetRecordIntf(copyID);
        if (!copy)
            continue;
        copy->ResetModified();
        copy->SetParentEmailTemplateID(parentID);
        copy->NotifyDBC_Update(this);
    }
}

// Returns the first match in cache order; the name is compared with case. The lock taken here ends
// with the method, so a caller that goes on using the pointer must hold the records itself, as
// GetRecordIntf does.
TDBC_EmailTemplateRecord *TDBC_EmailTemplates::FindLive(const QString &AName, qint64 AOfficeID) const
{
    TSQL_TableLock lock(FRecords);
    for (int index = 0; index < FRecords.GetCount(); ++index) {
        auto *record = dynamic_cast<TDBC_EmailTemplateRecord *>(FRecords.GetItem(index));
        if (record && !record->GetIsDeleted() && record->GetOfficeID() == AOfficeID
            && record->GetTemplateName() == AName)
            return record;
    }
    return nullptr;
}

IDBC_CacheRecord<TDBC_EmailTemplateRecord> TDBC_EmailTemplates::GetRecordIntf(qint64 AEmailTemplateID) const
{
    return GetRecordHolder<TDBC_EmailTemplateRecord>(AEmailTemplateID);
}

IDBC_CacheRecord<TDBC_EmailTemplateRecord> TDBC_EmailTemplates::GetRecordIntf(
    const QString &AName, bool AUseParentOfficeIfNotFound, qint64 AOfficeID) const
{
    WaitForLoadedRecords();
    // Locked by hand rather than by a TSQL_TableLock: on a match the lock stays held and goes with
    // the record into the holder, on a miss it is released here.
    FRecords.Lock();
    TDBC_EmailTemplateRecord *record = FindLive(AName, AOfficeID);
    // Office 0 has been searched already, so the fallback is for other offices: office 3 without
    // its own copy gets the default row.
    if (!record && AUseParentOfficeIfNotFound && AOfficeID != 0)
        record = FindLive(AName, 0);
    if (!record) {
        FRecords.Unlock();
        return {};
    }
    return IDBC_CacheRecord<TDBC_EmailTemplateRecord>::Adopt(record, &FRecords);
}

bool TDBC_EmailTemplates::HasRecordIntf(const QString &AName, bool AUseParentOfficeIfNotFound, qint64 AOfficeID) const
{
    return bool(GetRecordIntf(AName, AUseParentOfficeIfNotFound, AOfficeID));
}

// Rows of another class are skipped. The callers below take a true result to mean that the handler
// set AStop.
bool TDBC_EmailTemplates::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&](TSQL_Record *ARecord, bool &AStop) {
        if (auto *record = dynamic_cast<TDBC_EmailTemplateRecord *>(ARecord))
            AIterateHandler(record, AStop);
    });
}

// Checks the templates without an office and ignores case: Welcome and WELCOME clash. Live rows
// are searched before deleted ones, so a live match wins. AIsDeleted has a meaning with a true
// result; without a match it is left true. AIgnoreID 0 excludes no row.
bool TDBC_EmailTemplates::HasDuplicateEmailTemplateName(
    const QString &AEmailTemplateName, bool &AIsDeleted, qint64 AIgnoreID)
{
    const auto find = [&](bool ADeleted) {
        return Iterate(true, [&](TDBC_EmailTemplateRecord *ARecord, bool &AStop) {
            AStop = (AIgnoreID == 0 || ARecord->GetTemplateID() != AIgnoreID) && ARecord->GetOfficeID() == 0
                && ARecord->GetIsDeleted() == ADeleted
                && QString::localeAwareCompare(ARecord->GetTemplateName().toLower(), AEmailTemplateName.toLower()) == 0;
        });
    };
    AIsDeleted = false;
    if (find(false))
        return true;
    AIsDeleted = true;
    return find(true);
}

// On a database without the parent column the rows report parent 0, so a match then needs
// AParentEmailTemplateID 0.
bool TDBC_EmailTemplates::HasSpecializedOfficeTemplate(
    qint64 AIgnoreID, qint64 AOfficeID, qint64 AParentEmailTemplateID)
{
    return Iterate(true, [&](TDBC_EmailTemplateRecord *ARecord, bool &AStop) {
        AStop = !ARecord->GetIsDeleted() && (AIgnoreID == 0 || ARecord->GetTemplateID() != AIgnoreID)
            && ARecord->GetOfficeID() == AOfficeID && ARecord->GetParentEmailTemplateID() == AParentEmailTemplateID;
    });
}

bool TDBC_EmailTemplates::IsSystemEmailTemplate(const QString &AEmailTemplateName) const
{
    // Office 0 means the default row itself, so an office copy marked as system is not considered.
    IDBC_CacheRecord<TDBC_EmailTemplateRecord> record = GetRecordIntf(AEmailTemplateName, true, 0);
    return record && record->GetIsSystemTemplate();
}

// Uses the same call that fills the body of a new built-in row; the cached template is not looked
// up here.
TExtRichText TDBC_EmailTemplates::GetCustomerEmailTemplateBody()
{
    return DefaultRichText(QStringLiteral("ClientEmailTemplate"));
}

} // namespace bcv
