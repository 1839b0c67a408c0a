// One task template (a row of TT_TASK_TYPES), one step of a project template's workflow: typed
// accessors over its columns and its description.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/ClassWF_TaskOwner.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "security/UserActionType.h"

#include <memory>

namespace bcv {

class TDBC_Factory;
class TDBC_TaskTemplates;
class TDBC_UserActionRecord;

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

    // ---- Operations. They write on the calling thread (only their audit records and nested writes fork
    // without a worker) and raise what their steps raise. The class-level forms do nothing for id 0 or a
    // template the cache does not hold; otherwise they run on the cached row while holding it.

    /// Why the template may not be deleted or disabled (AActionName "delete" or "disable"); empty when it may.
    static QString ValidateTaskTemplateDeleteOrDisable(
        TDBC_Factory *ADBC_Factory, const QString &AActionName, qint64 ATaskTemplateID);
    /// Inserts this new row (101).
    void CreateNewTaskTemplate(const TWF_WriteFrame &AFrame);
    /// Writes the columns the caller set (102).
    void UpdateTaskTemplate(const TWF_WriteFrame &AFrame);
    static void EnableTaskTemplate(TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame);
    void EnableTaskTemplate(const TWF_WriteFrame &AFrame);
    static void DisableTaskTemplate(TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame);
    void DisableTaskTemplate(const TWF_WriteFrame &AFrame);
    /// Deletes the template's problem triggers, posts 103, marks the row deleted and disabled, renumbers.
    static void DeleteTaskTemplate(TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame);
    void DeleteTaskTemplate(const TWF_WriteFrame &AFrame);
    /// Every undeleted template named for the old user goes to the new one. Raises "Cannot set the new
    /// default Task owner to nobody." for user 0.
    static void ChangeDefaultTaskOwner(TDBC_Factory *ADBC_Factory, qint64 AOldDefaultTaskOwnerID,
        qint64 ANewDefaultTaskOwnerID, const TWF_WriteFrame &AFrame);
    void ChangeDefaultTaskOwner(
        qint64 AOldDefaultTaskOwnerID, qint64 ANewDefaultTaskOwnerID, const TWF_WriteFrame &AFrame);
    /// A new audit record of the action on this template; the caller posts it.
    std::unique_ptr<TDBC_UserActionRecord> PrepareUserAction(
        TUserActionType AUserActionType, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;

private:
    const TDBC_TaskTemplates &Templates() const;
    void PostAction(TUserActionType AUserActionType, const QString &AExtraAction, const TWF_WriteFrame &AFrame) const;
    /// Enables or disables (and undeletes) the row, posts 104 or 105, renumbers the steps.
    void SetEnabled(bool AEnabled, const TWF_WriteFrame &AFrame);
    bool HasEmailOnComplete() const;
};

} // namespace bcv
