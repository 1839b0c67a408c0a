// E-mail templates: the cached controller of TT_EMAIL_TEMPLATES, its row, the look-up by name with
// office copies, and the system templates created at load.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "platform/richtext/ExtRichText.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_EmailTemplates;
class TDBC_UserActionRecord;
class TStdPooledThread;
class TStdUniqueIdList;

/// One template: a system template (EMT_SYSTEM, no office), a user template (no office) or an office's
/// copy of one of those (CO_ID and EMT_PARENT_ID set, same name). One thread at a time.
class TDBC_EmailTemplateRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Id 0, not deleted, not a system template, every other column Null; all marked modified.
    void SetAllValuesToDefault();

    qint64 GetTemplateID() const;
    bool GetIsDeleted() const;
    QString GetTemplateName() const;
    /// Trimmed; Null when empty.
    void SetTemplateName(const QString &AValue);
    QString GetEmailSubject() const;
    void SetEmailSubject(const QString &AValue);
    /// The plain text from EMT_BODY and the packed RTF from EMT_BODY_RTF.
    TExtRichText GetEmailBody() const;
    void SetEmailBody(const TExtRichText &AValue);
    bool GetIsSystemTemplate() const;
    void SetIsSystemTemplate(bool AValue);
    qint64 GetOfficeID() const;
    /// 0 is stored as Null.
    void SetOfficeID(qint64 AValue);
    qint64 GetSendFromEmailAccountID() const;
    void SetSendFromEmailAccountID(qint64 AValue);
    /// 0 and not written at schema 202 and below.
    qint64 GetParentEmailTemplateID() const;
    void SetParentEmailTemplateID(qint64 AValue);
    /// An office copy.
    bool IsSpecialized() const;

    /// "[SYSTEM] " or "[USER] ", the name, " (office)" for an office copy; "*DELETED* " in front of a
    /// deleted row when AShowDeleted.
    QString GetDisplayTemplateName(bool AShowDeleted) const;
    /// "Email template #7: \"[USER] Name\"" (lower-case start in a sentence); "New email template" for id 0.
    QString GetEmailTemplateDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// The same for the cached row of the id; empty for an unknown id. The descriptor of etEmailTemplate.
    static QString GetEmailTemplateDescription(
        TDBC_Factory *ADBC_Factory, qint64 AEmailTemplateID, bool APartOfSentence, bool AShowDeleted);

    using TDBC_Record::NotifyDBC_Delete;
    using TDBC_Record::NotifyDBC_Insert;
    using TDBC_Record::NotifyDBC_Update;
    /// Inserts the row (not deleted, new identity) on the calling thread, then posts audit record 101.
    static void CreateNewEmailTemplate(TDBC_EmailTemplateRecord &ARecord,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Writes the modified fields, then posts audit record 102.
    static void UpdateEmailTemplate(TDBC_EmailTemplateRecord &ARecord,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Flags the row deleted, then posts audit record 103.
    static void DeleteEmailTemplate(TDBC_EmailTemplateRecord &ARecord,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// The same for the cached row of the id; nothing for 0 or an unknown id.
    static void DeleteEmailTemplate(TDBC_Factory &ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, qint64 AEmailTemplateID);

private:
    TDBC_EmailTemplates &Controller() const;
    void SetText(int AIndex, const QString &AValue);
    void SetIdOrNull(int AIndex, qint64 AValue);
    static std::unique_ptr<TDBC_UserActionRecord> PrepareUserAction(TUserActionType AActionCode,
        const TDBC_EmailTemplateRecord &ARecord, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex);
};

/// Deleting several templates.
struct TDBC_EmailTemplateRecordTable {
    /// DeleteEmailTemplate for every cached row of the list: on AThread when given, else forked onto the
    /// controller's pool with a copy of the list. Nothing for no list or an empty one.
    static void DeleteEmailTemplates(TDBC_Factory &ADBC_Factory, const TStdUniqueIdList *AEmailTemplateIDs,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, TStdPooledThread *AThread, void *ABroadcaster);
};

/// The whole table in memory (entity type etEmailTemplate). The load creates the missing system
/// templates and, above schema 202, links office copies to their default; it polls the change log above
/// schema 202. Readers on any thread wait for the load.
class TDBC_EmailTemplates : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_EmailTemplateRecord *ARecord, bool &AStop)>;

    /// The system templates' names, in the order they are created.
    static const QStringList &SystemTemplateNames();

    explicit TDBC_EmailTemplates(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    void Load() override;
    /// The rows, then the missing system templates and the parent links (on the loading thread).
    void LoadRecords(TSQL_Query &AQuery) override;

    /// The row of the id, deleted rows included.
    IDBC_CacheRecord<TDBC_EmailTemplateRecord> GetRecordIntf(qint64 AEmailTemplateID) const;
    /// The live template of the name (case-sensitive) for the office, else, with AUseParentOfficeIfNotFound
    /// and an office, the live default of the name; empty when none.
    IDBC_CacheRecord<TDBC_EmailTemplateRecord> GetRecordIntf(
        const QString &AName, bool AUseParentOfficeIfNotFound, qint64 AOfficeID) const;
    bool HasRecordIntf(const QString &AName, bool AUseParentOfficeIfNotFound, qint64 AOfficeID) const;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);
    /// A default row (no office) other than AIgnoreID carries the name, ignoring case: a live one first
    /// (AIsDeleted false), else a deleted one (AIsDeleted true).
    bool HasDuplicateEmailTemplateName(const QString &AEmailTemplateName, bool &AIsDeleted, qint64 AIgnoreID);
    /// A live row other than AIgnoreID is the office's copy of the parent.
    bool HasSpecializedOfficeTemplate(qint64 AIgnoreID, qint64 AOfficeID, qint64 AParentEmailTemplateID);
    bool IsSystemEmailTemplate(const QString &AEmailTemplateName) const;
    /// The built-in body of "ClientEmailTemplate".
    static TExtRichText GetCustomerEmailTemplateBody();

    int IDX_EMT_ID = -1, IDX_EMT_DELETED = -1, IDX_EMT_NAME = -1, IDX_EMT_SUBJECT = -1, IDX_EMT_BODY = -1,
        IDX_EMT_BODY_RTF = -1, IDX_EMT_SYSTEM = -1, IDX_CO_ID = -1, IDX_EMT_SEND_EMAIL_ACCOUNT_ID = -1,
        IDX_EMT_DBCMT_ID = -1, IDX_EMT_CREATED_TIMESTAMP_UTC = -1, IDX_EMT_UPDATED_TIMESTAMP_UTC = -1,
        IDX_EMT_PARENT_ID = -1;

private:
    friend class TDBC_EmailTemplateRecord;
    bool HasParentColumn() const;
    void CreateMissingSystemTemplates();
    void FixParentChildRelationship();
    /// The first live row of the office and name, in cache order; null when none. Table lock held.
    TDBC_EmailTemplateRecord *FindLive(const QString &AName, qint64 AOfficeID) const;

    std::mutex FColumnsLock;
};

} // namespace bcv
