// One task template (a row of TT_TASK_TYPES), one step of a project template's workflow: typed
// accessors over its columns and its description.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassWF_TaskOwner.h"
#include "platform/richtext/ExtRichText.h"

#include <memory>

namespace bcv {

class TDBC_Factory;
class TDBC_TaskTemplates;

/// Every accessor reaches its column through the index fields of the parent controller, always a
/// TDBC_TaskTemplates. Id columns read Null as 0 and store 0 as Null; Booleans read Null as False (any
/// non-zero value as True); texts are stored trimmed, an empty one as Null. The completion e-mail
/// accessors read their defaults and write nothing below schema 183. Every setter marks its column
/// modified.
///
/// One thread at a time: a cached row while its holder keeps it, a detached row by its owner. Not
/// copyable: GetCopy.
class TDBC_TaskTemplateRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    /// A detached TDBC_TaskTemplateRecord with the same content and parent; the caller owns it.
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Every column Null and modified, then the defaults of a new template (enabled, owner type 0, order
    /// 0, upgrade project on close True, the other options False or none).
    void SetAllValuesToDefault() override;

    qint64 GetTaskTemplateID() const;
    QString GetTaskTemplateName() const;
    void SetTaskTemplateName(const QString &AValue);
    qint64 GetProjectTemplateID() const;
    void SetProjectTemplateID(qint64 AValue);
    qint32 GetTaskTemplateOrder() const;
    void SetTaskTemplateOrder(qint32 AValue);
    bool GetIsDisabled() const;
    void SetIsDisabled(bool AValue);
    void SetIsEnabled(bool AValue) { SetIsDisabled(!AValue); }
    /// Raises "Invalid task owner type value: " for a stored value outside 0..5.
    TWF_TaskOwnerType GetDefaultTaskOwnerType() const;
    void SetDefaultTaskOwnerType(TWF_TaskOwnerType AValue);
    qint64 GetDefaultTaskOwnerID() const;
    void SetDefaultTaskOwnerID(qint64 AValue);
    TWF_TaskOwner GetDefaultTaskOwner() const;
    TExtRichText GetDefaultTaskInstructions() const;
    void SetDefaultTaskInstructions(const TExtRichText &AValue);
    qint64 GetTaskTemplateOnFailure() const;
    void SetTaskTemplateOnFailure(qint64 AValue);
    bool GetCompleteCurrentProjectOnFailure() const;
    void SetCompleteCurrentProjectOnFailure(bool AValue);
    bool GetRequireManagerToClose() const;
    void SetRequireManagerToClose(bool AValue);
    bool GetUpgradeProjectOnClose() const;
    void SetUpgradeProjectOnClose(bool AValue);
    bool GetIsEmailOnComplete() const;
    void SetIsEmailOnComplete(bool AValue);
    QString GetEmailOnCompleteSubject() const;
    void SetEmailOnCompleteSubject(const QString &AValue);
    TExtRichText GetEmailOnCompleteBody() const;
    void SetEmailOnCompleteBody(const TExtRichText &AValue);
    bool GetAttachNoteOnClose() const;
    void SetAttachNoteOnClose(bool AValue);
    bool GetAttachFileOnClose() const;
    void SetAttachFileOnClose(bool AValue);
    bool GetCreateWorkTimeOnClose() const;
    void SetCreateWorkTimeOnClose(bool AValue);
    qint64 GetCreateProjectOnClose() const;
    void SetCreateProjectOnClose(qint64 AValue);
    QString GetCreateProjectOnCloseCustomerList() const;
    void SetCreateProjectOnCloseCustomerList(const QString &AValue);
    qint64 GetCreateProjectOnFailure() const;
    void SetCreateProjectOnFailure(qint64 AValue);
    bool GetReviewInvoice() const;
    void SetReviewInvoice(bool AValue);

    /// "task template #7: \"Review\"" (capitalised at the start of a sentence), without the name part
    /// for an empty name; "new task template" for id 0. AShowDeleted has no effect.
    QString GetTaskTemplateDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// The cached template's description; "unknown task template #N" for an id not cached. The
    /// descriptor of entity type 38.
    static QString GetTaskTemplateDescription(
        TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, bool APartOfSentence, bool AShowDeleted);

private:
    const TDBC_TaskTemplates &Templates() const;
    bool HasEmailOnComplete() const;
};

} // namespace bcv
