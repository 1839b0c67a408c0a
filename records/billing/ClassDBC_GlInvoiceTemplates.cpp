/*
 * Caches the rows of GL_INVOICE_TEMPLATES and carries out edits to them, writing each change to
 * the database and posting an audit record for user edits. A template with office 0 is general; an
 * office template points to a general parent, which passes its name, deletion and default flag
 * down to it. Record methods find column positions and sibling rows through the controller they
 * belong to, and the controller fills those positions as it builds records. Changes to sibling
 * templates are made on copies, not on the cached rows. Loading seeds an empty table with a system
 * template, then links office templates that lack a parent.
 */
#include "records/billing/ClassDBC_GlInvoiceTemplates.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DBC_Monitor.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/CachedRecordHelpers.h"
#include "records/billing/BillingResources.h"
#include "records/offices/ClassDBC_Offices.h"
#include "security/DBC_UserActionRecord.h"

#include <QtEndian>

namespace bcv {

namespace {

const QString kTable = QStringLiteral("GL_INVOICE_TEMPLATES");
// Lowest schema the controller accepts; below it GetDefaultInvoiceTemplateID answers 0 without
// looking at the cache.
constexpr int kTableVersion = 184;
// From this schema on, rows have the parent, default, timestamp and IT_DBCMT_ID columns. Code
// touching them must check the version first, because CreateDatabaseRecord does not declare them
// on older schemas.
constexpr int kFamilyVersion = 200;

// The cast is unchecked, so a record must have been made with a TDBC_GlInvoiceTemplates as its
// parent. Constness is dropped because const getters such as GetIsDefault need the controller's
// non-const walks.
TDBC_GlInvoiceTemplates &TemplatesOf(const TDBC_Base *AParent)
{
    return *static_cast<TDBC_GlInvoiceTemplates *>(const_cast<TDBC_Base *>(AParent));
}

using TTemplate = TDBC_GlInvoiceTemplateRecord;

/// The ids of the templates the predicate picks, in table order (read-only pass).
QList<qint64> Pick(TDBC_GlInvoiceTemplates &ATemplates, const std::function<bool(const TTemplate &)> &APredicate)
{
    // Ids are handed out instead of record pointers so that callers can write or delete after the
    // walk has ended, and fetch a fresh copy of each row by id.
    QList<qint64> ids;
    ATemplates.Iterate(true, [&](TTemplate *ARecord, bool &) {
        if (APredicate(*ARecord))
            ids << ARecord->GetTemplateID();
    });
    return ids;
}

} // namespace

// ---- Record

int TDBC_GlInvoiceTemplateRecord::Version() const
{
    return FParentDBC->DBC_Factory()->TablesVersionDB();
}

std::unique_ptr<TSQL_Record> TDBC_GlInvoiceTemplateRecord::GetCopy() const
{
    return std::make_unique<TDBC_GlInvoiceTemplateRecord>(*this);
}

// Puts the record in the state of a general, live template without a body. The name becomes an
// empty string here, whereas SetTemplateName stores Null for a blank name. The timestamp and
// IT_DBCMT_ID columns are left as they are.
void TDBC_GlInvoiceTemplateRecord::SetAllValuesToDefault()
{
    const TDBC_GlInvoiceTemplates &c = TemplatesOf(FParentDBC);
    SetValueByIndex(c.IDX_IT_ID, Variant(qint64(0)));
    SetValueByIndex(c.IDX_IT_NAME, Variant(QString()));
    SetValueByIndex(c.IDX_CO_ID, Variant::Null());
    SetValueByIndex(c.IDX_IT_BODY, Variant::Null());
    SetValueByIndex(c.IDX_IT_DELETED, Variant(false));
    if (Version() >= kFamilyVersion) {
        SetValueByIndex(c.IDX_IT_PARENT_ID, Variant::Null());
        SetValueByIndex(c.IDX_IT_IS_DEFAULT, Variant(false));
    }
}

QString TDBC_GlInvoiceTemplateRecord::GetTemplateName() const
{
    return GetStringByIndex(TemplatesOf(FParentDBC).IDX_IT_NAME);
}

// Surrounding blanks are dropped, so "  Standard " is stored as "Standard" and a name of blanks
// alone as Null. Name lookups compare exactly, which makes the trimming matter.
void TDBC_GlInvoiceTemplateRecord::SetTemplateName(const QString &AValue)
{
    const QString name = Trim(AValue);
    SetValueByIndex(TemplatesOf(FParentDBC).IDX_IT_NAME, name.isEmpty() ? Variant::Null() : Variant(name));
}

// Appends the office in parentheses for an office template, giving for example "Standard
// (Boston)". A general template, or an office whose name comes back empty, shows the bare name.
// The deleted marker goes in front of the finished text.
QString TDBC_GlInvoiceTemplateRecord::GetDisplayTemplateName(bool AShowDeleted) const
{
    QString text = GetTemplateName();
    if (const qint64 office = GetOfficeID(); office != 0) {
        QString officeName;
        try {
            officeName = FParentDBC->DBC_Factory()->GetDBC<TDBC_Offices>()->GetOfficeNameOrEmpty(office);
        } catch (const Exception &) {
            // A connection without the offices controller shows the name alone.
        }
        if (!officeName.isEmpty())
            text += QStringLiteral(" (") + officeName + QLatin1Char(')');
    }
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

qint64 TDBC_GlInvoiceTemplateRecord::GetOfficeID() const
{
    return GetIdOrZeroByIndex(TemplatesOf(FParentDBC).IDX_CO_ID);
}

void TDBC_GlInvoiceTemplateRecord::SetOfficeID(qint64 AValue)
{
    SetIdOrZeroByIndex(TemplatesOf(FParentDBC).IDX_CO_ID, AValue);
}

Variant TDBC_GlInvoiceTemplateRecord::GetTemplateBody() const
{
    return GetValueByIndex(TemplatesOf(FParentDBC).IDX_IT_BODY);
}

void TDBC_GlInvoiceTemplateRecord::SetTemplateBody(const Variant &AValue)
{
    SetValueByIndex(TemplatesOf(FParentDBC).IDX_IT_BODY, AValue);
}

// Answers 0 below schema 200, so the searches for children in UpdateInvoiceTemplate and
// DeleteInvoiceTemplate match nothing there for a stored template and the edit stays with the one
// row.
qint64 TDBC_GlInvoiceTemplateRecord::GetParentInvoiceTemplateID() const
{
    return Version() >= kFamilyVersion ? GetIdOrZeroByIndex(TemplatesOf(FParentDBC).IDX_IT_PARENT_ID) : 0;
}

void TDBC_GlInvoiceTemplateRecord::SetParentInvoiceTemplateID(qint64 AValue)
{
    if (Version() >= kFamilyVersion)
        SetIdOrZeroByIndex(TemplatesOf(FParentDBC).IDX_IT_PARENT_ID, AValue);
}

bool TDBC_GlInvoiceTemplateRecord::GetIsDefault() const
{
    if (Version() >= kFamilyVersion)
        return GetBoolOrFalseByIndex(TemplatesOf(FParentDBC).IDX_IT_IS_DEFAULT);
    // Without the column the flag is derived: a template is the default when the controller would
    // choose it for its office. This does not loop, because below schema 200
    // GetDefaultInvoiceTemplateID looks at offices and deletion without calling GetIsDefault.
    return TemplatesOf(FParentDBC).GetDefaultInvoiceTemplateID(GetOfficeID()) == GetTemplateID();
}

// Does nothing below schema 200, where the default follows from the rows and cannot be set.
void TDBC_GlInvoiceTemplateRecord::SetIsDefault(bool AValue)
{
    if (Version() >= kFamilyVersion)
        SetValueByIndex(TemplatesOf(FParentDBC).IDX_IT_IS_DEFAULT, Variant(AValue));
}

QString TDBC_GlInvoiceTemplateRecord::GetInvoiceTemplateDescription(bool APartOfSentence, bool AShowDeleted) const
{
    if (GetTemplateID() == 0)
        return APartOfSentence ? QStringLiteral("new invoice template") : QStringLiteral("New invoice template");
    // The display name is asked for without its deleted marker, since the marker belongs in front
    // of the whole text and would otherwise also appear after the number. Template 7 of an office
    // gives "Invoice template #7: Standard (Boston)".
    QString text = (APartOfSentence ? QStringLiteral("invoice template #") : QStringLiteral("Invoice template #"))
        + QString::number(GetTemplateID()) + QStringLiteral(": ") + GetDisplayTemplateName(false);
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_GlInvoiceTemplateRecord::GetInvoiceTemplateDescription(
    TDBC_Factory *ADBC_Factory, qint64 AInvoiceTemplateID, bool APartOfSentence, bool AShowDeleted)
{
    if (AInvoiceTemplateID == 0)
        return APartOfSentence ? QStringLiteral("new invoice template") : QStringLiteral("New invoice template");
    // Looks in the cache and describes the row found there, deleted or not. An id without a cached
    // row still gives a usable text, such as "Unknown invoice template #12".
    if (IDBC_CacheRecord<TTemplate> found
        = ADBC_Factory->GetDBC<TDBC_GlInvoiceTemplates>()->GetRecordIntf(AInvoiceTemplateID))
        return found->GetInvoiceTemplateDescription(APartOfSentence, AShowDeleted);
    return (APartOfSentence ? QStringLiteral("unknown invoice template #")
                            : QStringLiteral("Unknown invoice template #"))
        + QString::number(AInvoiceTemplateID);
}

// Builds and posts the audit record from the record's present id and description, so it has to be
// called after the write. The codes used here are 101 for creating, 102 for updating and 103 for
// deleting; AExtra tells why a row changed when the user edited another one.
void TDBC_GlInvoiceTemplateRecord::PostAction(int AActionCode, const QString &AExtra,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), TUserActionType(AActionCode), taeInvoiceTemplate, GetTemplateID(), ASessionMutex);
    action->ForObject(GetInvoiceTemplateDescription(true, false));
    if (!AExtra.isEmpty())
        action->ExtraAction(AExtra);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

// Replaces a Null flag before a write. At schema 200 and above GetIsDefault reads the same column
// and takes Null as False, so what gets stored is False; a flag already set is kept.
void TDBC_GlInvoiceTemplateRecord::InitializeIsDefault()
{
    const int index = TemplatesOf(FParentDBC).IDX_IT_IS_DEFAULT;
    if (Version() >= kFamilyVersion && GetValueByIndex(index).IsNull())
        SetValueByIndex(index, Variant(GetIsDefault()));
}

void TDBC_GlInvoiceTemplateRecord::CreateNewInvoiceTemplate(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Deletion mark and id are cleared first, so a record copied from an existing template is
    // inserted as a new live row and does not carry the old id along.
    SetDeletedValue(false);
    SetIdentityValue(0);
    SetValueByIndex(TemplatesOf(FParentDBC).IDX_IT_ID, Variant::Null());
    InitializeIsDefault();
    NotifyDBC_Insert(ABroadcaster);
    // Posted after the insert because the audit takes its id and description from this record,
    // whose id was blanked above.
    PostAction(101, QString(), ASessionMutex, ABroadcaster, AThread);
}

// Writes this template, then gives its name to the children whose name differs. GetRecordIntf by
// name finds an office's variant through the shared name, so a child left with the old name would
// no longer be found under the new one.
void TDBC_GlInvoiceTemplateRecord::UpdateInvoiceTemplate(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    InitializeIsDefault();
    NotifyDBC_Update(ABroadcaster);
    PostAction(102, QString(), ASessionMutex, ABroadcaster, AThread);
    TDBC_GlInvoiceTemplates &templates = TemplatesOf(FParentDBC);
    const qint64 id = GetTemplateID();
    const QString name = GetTemplateName();
    // Deleted children are renamed too, as the predicate does not test the deletion mark. Children
    // that already have the name are passed over, so an edit to the body alone causes no extra
    // writes or audit records.
    for (qint64 childID : Pick(templates, [&](const TTemplate &ARecord) {
             return ARecord.GetParentInvoiceTemplateID() == id && ARecord.GetTemplateName() != name;
         })) {
        std::unique_ptr<TTemplate> child = CopyOfCachedRecord<TTemplate>(templates, childID);
        if (!child)
            continue;
        // Clearing the modified marks before setting the name leaves the name as the one changed
        // column of the copy.
        child->ResetModified();
        child->SetTemplateName(name);
        child->NotifyDBC_Update(ABroadcaster);
        child->PostAction(102, QStringLiteral("by changing the name of the parent invoice template"), ASessionMutex,
            ABroadcaster, AThread);
    }
}

void TDBC_GlInvoiceTemplateRecord::DeleteInvoiceTemplate(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The flag is dropped before the delete so that the deleted row does not remain marked as the
    // default.
    SetIsDefault(false);
    NotifyDBC_Delete(ABroadcaster);
    PostAction(103, QString(), ASessionMutex, ABroadcaster, AThread);
    TDBC_GlInvoiceTemplates &templates = TemplatesOf(FParentDBC);
    const qint64 id = GetTemplateID();
    // Live children are deleted along with their parent, each with its own audit record. Children
    // deleted earlier are left out, which avoids a second deletion audit for them.
    for (qint64 childID : Pick(templates, [&](const TTemplate &ARecord) {
             return ARecord.GetParentInvoiceTemplateID() == id && !ARecord.GetDeletedValue();
         })) {
        std::unique_ptr<TTemplate> child = CopyOfCachedRecord<TTemplate>(templates, childID);
        if (!child)
            continue;
        child->NotifyDBC_Delete(ABroadcaster);
        child->PostAction(
            103, QStringLiteral("by deleting the parent invoice template"), ASessionMutex, ABroadcaster, AThread);
    }
}

void TDBC_GlInvoiceTemplateRecord::DeleteInvoiceTemplate(TDBC_Factory *ADBC_Factory, qint64 AInvoiceTemplateID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (AInvoiceTemplateID == 0)
        return;
    // Works on a copy of the cached row, because deleting changes the flag on the record it is
    // called on. An id that yields no copy is ignored silently, as is id 0.
    if (std::unique_ptr<TTemplate> found
        = CopyOfCachedRecord<TTemplate>(*ADBC_Factory->GetDBC<TDBC_GlInvoiceTemplates>(), AInvoiceTemplateID))
        found->DeleteInvoiceTemplate(ASessionMutex, ABroadcaster, AThread);
}

// Makes this general template the default and moves the flag in the whole family. The template and
// its live children get the flag, and other rows that hold it lose it. Say 5 becomes the default,
// has live child 6, and 3 with child 4 held the flag: 5 and 6 are set, 3 and 4 cleared. Office
// templates, older schemas and a template that is already the default are left alone.
void TDBC_GlInvoiceTemplateRecord::MakeDefault(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    if (GetOfficeID() != 0 || Version() < kFamilyVersion || GetIsDefault())
        return;
    TDBC_GlInvoiceTemplates &templates = TemplatesOf(FParentDBC);
    const qint64 id = GetTemplateID();
    // Every template whose flag changes, as copies written in one transaction.
    std::vector<std::unique_ptr<TTemplate>> changed;
    // Runs parallel to changed: entry i is the audit text for copy i, so both lists must grow
    // together.
    std::vector<QString> extras;
    // The marks are cleared before the flag is set and before the copy is taken, so the copy
    // carries the flag as its one modified column.
    ResetModified();
    SetIsDefault(true);
    auto self = std::unique_ptr<TTemplate>(static_cast<TTemplate *>(GetCopy().release()));
    changed.push_back(std::move(self));
    extras.push_back(QStringLiteral("by making it default"));
    templates.Iterate(true, [&](TTemplate *ARecord, bool &) {
        if (ARecord->GetTemplateID() == id)
            return;
        // This is the flag the row should have afterwards. Comparing it with the present flag
        // leaves rows that are already right out of the transaction.
        const bool liveChild = ARecord->GetParentInvoiceTemplateID() == id && !ARecord->GetDeletedValue();
        if (ARecord->GetIsDefault() == liveChild)
            return;
        auto copy = std::unique_ptr<TTemplate>(static_cast<TTemplate *>(ARecord->GetCopy().release()));
        copy->ResetModified();
        copy->SetIsDefault(liveChild);
        // A deleted row that still holds the flag is cleared as well, but with an empty text,
        // which keeps it out of the audit below.
        extras.push_back(liveChild           ? QStringLiteral("by making it default")
                : ARecord->GetDeletedValue() ? QString()
                                             : QStringLiteral("by making it non-default"));
        changed.push_back(std::move(copy));
    });
    // The first callback writes the rows with one query; the second updates the cache and posts
    // the audits. Keeping cache work out of the writing loop means the cached flags do not change
    // row by row while the transaction is still running.
    GlWriteInOneTransaction(
        FParentDBC->DBC_Factory(), ABroadcaster,
        [&](TSQL_Query &AQuery, std::vector<TGlAnnouncement> &AAnnounce) {
            for (const std::unique_ptr<TTemplate> &copy : changed) {
                GlStep(QStringLiteral("change default flag"));
                copy->ExecInTransaction(AQuery, ttUpdate);
                // The announcement holds a bare pointer to the copy, so changed has to stay alive
                // until the call returns.
                AAnnounce.push_back({copy.get(), ttUpdate});
            }
        },
        [&] {
            std::vector<TTemplate *> written;
            for (const std::unique_ptr<TTemplate> &copy : changed)
                written.push_back(copy.get());
            templates.TakeWrittenCopies(written);
            for (size_t i = 0; i < changed.size(); ++i)
                if (i == 0 || !extras[i].isEmpty())
                    changed[i]->PostAction(102, extras[i], ASessionMutex, ABroadcaster, AThread);
        });
    SetIsDefault(true);
    // The change is already written through the copy. Clearing the marks keeps a later update of
    // this record from sending the flag again.
    ResetModified();
}

// ---- Controller

TDBC_GlInvoiceTemplates::TDBC_GlInvoiceTemplates(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etInvoiceTemplate, kTable, QStringLiteral("IT_ID"), QStringLiteral("IT_DELETED"))
{
    FMinimumTablesVersionDB = kTableVersion;
}

void TDBC_GlInvoiceTemplates::Clear()
{
    TDBC_CacheBase::Clear();
    // The positions are shared by the records of this controller and are filled by
    // CreateDatabaseRecord under the same lock. The value -1 stands for a column that has not been
    // placed yet.
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_IT_ID, &IDX_IT_DELETED, &IDX_IT_NAME, &IDX_CO_ID, &IDX_IT_BODY, &IDX_IT_DBCMT_ID,
             &IDX_IT_CREATED_TIMESTAMP_UTC, &IDX_IT_UPDATED_TIMESTAMP_UTC, &IDX_IT_PARENT_ID, &IDX_IT_IS_DEFAULT})
        *index = -1;
}

void TDBC_GlInvoiceTemplates::Load()
{
    TDBC_CacheBase::Load();
    if (TablesVersionDB() >= kFamilyVersion)
        StartPolling();
}

void TDBC_GlInvoiceTemplates::LoadRecords(TSQL_Query &AQuery)
{
    // The rows must be in the cache before the two steps below, since one tests whether the cache
    // is empty and the other searches it for parents.
    TDBC_CacheBase::LoadRecords(AQuery);
    CreateSystemInvoiceTemplateIfEmpty();
    FixParentChildRelationship();
}

// Declares the columns and, with each one, records its position in the matching IDX_ member, which
// the record getters and setters use later. A new column therefore needs its own IDX_ member here
// and in Clear.
std::unique_ptr<TDBC_Record> TDBC_GlInvoiceTemplates::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_GlInvoiceTemplateRecord>(
        this, kTable, QStringLiteral("IT_ID"), 0, IDX_IT_ID, QStringLiteral("IT_DELETED"), false, IDX_IT_DELETED, 10);
    record->AddField(QStringLiteral("IT_NAME"), ftWideString, Variant::Null(), IDX_IT_NAME);
    record->AddField(QStringLiteral("CO_ID"), ftLargeint, Variant::Null(), IDX_CO_ID);
    record->AddField(QStringLiteral("IT_BODY"), ftBlob, Variant::Null(), IDX_IT_BODY);
    // On older schemas these columns are not declared and their positions stay unset, so the
    // accessors for the parent and the default flag test the version before using them.
    if (TablesVersionDB() >= kFamilyVersion) {
        record->AddField(QStringLiteral("IT_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_IT_DBCMT_ID);
        record->AddField(
            QStringLiteral("IT_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_IT_CREATED_TIMESTAMP_UTC);
        record->AddField(
            QStringLiteral("IT_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(), IDX_IT_UPDATED_TIMESTAMP_UTC);
        record->AddField(QStringLiteral("IT_PARENT_ID"), ftLargeint, Variant::Null(), IDX_IT_PARENT_ID);
        record->AddField(QStringLiteral("IT_IS_DEFAULT"), ftBoolean, Variant(false), IDX_IT_IS_DEFAULT);
        record->SetTimestampFields(
            IDX_IT_CREATED_TIMESTAMP_UTC, IDX_IT_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_IT_DBCMT_ID);
    }
    return record;
}

IDBC_CacheRecord<TDBC_GlInvoiceTemplateRecord> TDBC_GlInvoiceTemplates::GetRecordIntf(qint64 AInvoiceTemplateID) const
{
    return GetRecordHolder<TDBC_GlInvoiceTemplateRecord>(AInvoiceTemplateID);
}

IDBC_CacheRecord<TDBC_GlInvoiceTemplateRecord> TDBC_GlInvoiceTemplates::GetRecordIntf(
    const QString &AName, qint64 AOfficeID, bool AUseParentOfficeIfNotFound)
{
    // Finds the first live template, in table order, with exactly this name and office; case
    // counts. Zero stands for no match.
    const auto first = [&](qint64 AOffice) {
        const QList<qint64> ids = Pick(*this, [&](const TTemplate &ARecord) {
            return !ARecord.GetDeletedValue() && ARecord.GetOfficeID() == AOffice && ARecord.GetTemplateName() == AName;
        });
        return ids.isEmpty() ? qint64(0) : ids.first();
    };
    qint64 id = first(AOfficeID);
    // Falls back to the general templates. For office 3 and "Standard", the office's own template
    // wins, and the general "Standard" is taken if there is none. With office 0 the second search
    // would repeat the first, so it is skipped.
    if (id == 0 && AUseParentOfficeIfNotFound && AOfficeID != 0)
        id = first(0);
    return id == 0 ? IDBC_CacheRecord<TDBC_GlInvoiceTemplateRecord>() : GetRecordIntf(id);
}

bool TDBC_GlInvoiceTemplates::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Waits for the load to finish, as a walk over a half-filled cache could miss a duplicate name
    // or the default template.
    WaitForLoadedRecords();
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *record = dynamic_cast<TDBC_GlInvoiceTemplateRecord *>(ARecord))
            AIterateHandler(record, AStop);
    });
}

// Searches live templates first and deleted ones second, so a live match is the one reported when
// both exist. Case is ignored. AIsDeleted has a meaning only when the result is true: after two
// searches without a match it is left true. Pass the id of the template being edited as AIgnoreID
// so it does not clash with itself, or 0 to compare with all.
bool TDBC_GlInvoiceTemplates::HasDuplicateInvoiceTemplateName(
    qint64 AIgnoreID, const QString &AInvoiceTemplateName, bool &AIsDeleted)
{
    // Office templates carry their parent's name, so only general templates count.
    AIsDeleted = false;
    const auto found = [&](bool ADeleted) {
        return !Pick(*this, [&](const TTemplate &ARecord) {
            return ARecord.GetDeletedValue() == ADeleted && ARecord.GetOfficeID() == 0
                && (AIgnoreID == 0 || ARecord.GetTemplateID() != AIgnoreID)
                && QString::localeAwareCompare(ARecord.GetTemplateName().toLower(), AInvoiceTemplateName.toLower())
                == 0;
        }).isEmpty();
    };
    if (found(false))
        return true;
    AIsDeleted = true;
    return found(true);
}

// Tells whether the office already has a live template derived from this parent. AIgnoreID leaves
// out the template being edited; 0 leaves out none.
bool TDBC_GlInvoiceTemplates::HasSpecializedOfficeTemplate(
    qint64 AParentInvoiceTemplateID, qint64 AOfficeID, qint64 AIgnoreID)
{
    return !Pick(*this, [&](const TTemplate &ARecord) {
        return (AIgnoreID == 0 || ARecord.GetTemplateID() != AIgnoreID) && !ARecord.GetDeletedValue()
            && ARecord.GetOfficeID() == AOfficeID && ARecord.GetParentInvoiceTemplateID() == AParentInvoiceTemplateID;
    }).isEmpty();
}

// Unpacks the built-in template. The resource starts with the unpacked size as eight little-endian
// bytes, followed by the zlib stream. A size of 0x00012345 is stored as 45 23 01 00 00 00 00 00
// and has to reach qUncompress as 00 01 23 45.
Variant TDBC_GlInvoiceTemplates::GetSystemInvoiceTemplateBody()
{
    const QByteArray resource = DefaultInvoiceTemplateResource();
    if (resource.size() < 8)
        throw Exception(QStringLiteral("The system invoice template resource is damaged"));
    const quint64 size = qFromLittleEndian<quint64>(resource.constData());
    // Keeps the size within a positive 32-bit integer, so the narrowing to quint32 below loses
    // nothing.
    if (size > 0x7fffffffULL)
        throw Exception(QStringLiteral("The system invoice template resource is damaged"));
    // qUncompress reads a big-endian 32-bit length in front of the zlib stream.
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(quint32(size), framed.data());
    framed += resource.mid(8);
    const QByteArray workbook = qUncompress(framed);
    // qUncompress answers an empty array for bad data, and the length in front of the stream is
    // merely its size hint, so the result is compared with the stored size to catch a short or
    // overlong stream.
    if (workbook.isEmpty() || quint64(workbook.size()) != size)
        throw Exception(QStringLiteral("The system invoice template resource is damaged"));
    return Variant(workbook);
}

// Chooses the template for an office in steps: a flagged one of the office, a flagged general one,
// the office's single live template, and last the same search for office 0. Several live templates
// without a flag are ambiguous and give 0. The search calls itself with office 0 at most once,
// since that call cannot pass the last test again.
qint64 TDBC_GlInvoiceTemplates::GetDefaultInvoiceTemplateID(qint64 AOfficeID)
{
    if (TablesVersionDB() < kTableVersion)
        return 0;
    if (TablesVersionDB() >= kFamilyVersion) {
        QList<qint64> defaults;
        // Flags of the live templates by id, gathered beforehand so the next search can look up a
        // parent without a walk inside a walk. A deleted parent is absent and counts as not
        // default.
        QHash<qint64, bool> isDefault;
        Iterate(true, [&](TTemplate *ARecord, bool &) {
            if (!ARecord->GetDeletedValue())
                isDefault.insert(ARecord->GetTemplateID(), ARecord->GetIsDefault());
        });
        const QList<qint64> office = Pick(*this, [&](const TTemplate &ARecord) {
            // An office template also qualifies through its parent. If general template 5 is
            // flagged and template 9 of office 3 has parent 5, office 3 gets 9 even when the flag
            // of 9 itself is False.
            return !ARecord.GetDeletedValue() && ARecord.GetOfficeID() == AOfficeID
                && (ARecord.GetIsDefault() || isDefault.value(ARecord.GetParentInvoiceTemplateID(), false));
        });
        if (!office.isEmpty())
            return office.first();
        const QList<qint64> general = Pick(*this, [&](const TTemplate &ARecord) {
            return !ARecord.GetDeletedValue() && ARecord.GetOfficeID() == 0 && ARecord.GetIsDefault();
        });
        if (!general.isEmpty())
            return general.first();
    }
    const QList<qint64> office = Pick(*this,
        [&](const TTemplate &ARecord) { return !ARecord.GetDeletedValue() && ARecord.GetOfficeID() == AOfficeID; });
    // The system template is inserted without the flag and is still found here, as long as it is
    // the one live general template.
    if (office.size() == 1)
        return office.first();
    if (office.isEmpty() && AOfficeID != 0)
        return GetDefaultInvoiceTemplateID(0);
    return 0;
}

// Takes the copies in under one table lock, so that code holding that lock does not see the old
// default cleared and the new one not yet set. The copies still belong to the caller, and
// MakeDefault posts audits from them afterwards.
void TDBC_GlInvoiceTemplates::TakeWrittenCopies(const std::vector<TDBC_GlInvoiceTemplateRecord *> &ACopies)
{
    TSQL_TableLock lock(FRecords);
    for (TDBC_GlInvoiceTemplateRecord *copy : ACopies)
        AddToCache(copy, false);
}

void TDBC_GlInvoiceTemplates::CreateSystemInvoiceTemplateIfEmpty()
{
    {
        // The lock covers just the count and is released before the record is built and its body
        // unpacked.
        TSQL_TableLock lock(FRecords);
        if (FRecords.GetCount() > 0)
            return;
    }
    std::unique_ptr<TDBC_Record> record = CreateDatabaseRecord();
    auto *system = static_cast<TDBC_GlInvoiceTemplateRecord *>(record.get());
    system->SetTemplateName(QStringLiteral("Default Invoice Template"));
    system->SetTemplateBody(GetSystemInvoiceTemplateBody());
    // Forked: the load must not wait for the write. A failure goes to the thread error hook.
    ThreadPool()->Fork([row = std::shared_ptr<TDBC_Record>(record.release()), this](TStdPooledThread *) {
        try {
            // The job shares ownership of the row, which keeps it alive after the method that
            // forked it has returned.
            row->NotifyDBC_Insert(this);
        } catch (...) {
            ReportThreadError(QStringLiteral("Creating the system invoice template"), std::current_exception());
        }
    });
}

// Links live office templates without a parent to the live general template of the same name and
// takes over its default flag. An office's "Standard" gets parent 5 and a True flag if general
// "Standard" is template 5 and the default. One without a namesake stays unlinked and is looked at
// again on the next load. No audit record is posted.
void TDBC_GlInvoiceTemplates::FixParentChildRelationship()
{
    if (TablesVersionDB() < kFamilyVersion)
        return;
    const QList<qint64> orphans = Pick(*this, [](const TTemplate &ARecord) {
        return !ARecord.GetDeletedValue() && ARecord.GetOfficeID() != 0 && ARecord.GetParentInvoiceTemplateID() == 0;
    });
    for (qint64 id : orphans) {
        std::unique_ptr<TTemplate> orphan = CopyOfCachedRecord<TTemplate>(*this, id);
        if (!orphan)
            continue;
        IDBC_CacheRecord<TTemplate> parent = GetRecordIntf(orphan->GetTemplateName(), 0, false);
        if (!parent)
            continue;
        const qint64 parentID = parent->GetTemplateID();
        const bool parentDefault = parent->GetIsDefault();
        // The id and flag are read out first because the hold on the cached parent is given up
        // here, before the child is written.
        parent = IDBC_CacheRecord<TTemplate>();
        orphan->ResetModified();
        orphan->SetParentInvoiceTemplateID(parentID);
        orphan->SetIsDefault(parentDefault);
        RunReportingErrors(QStringLiteral("Linking an office invoice template to its general template"),
            [&] { orphan->NotifyDBC_Update(this); });
    }
}

} // namespace bcv
