#include "records/workflow/ClassDBC_TaskTemplateRecord.h"

#include "datacache/DBC_Factory.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"

namespace bcv {

const TDBC_TaskTemplates &TDBC_TaskTemplateRecord::Templates() const
{
    return *static_cast<const TDBC_TaskTemplates *>(FParentDBC);
}

bool TDBC_TaskTemplateRecord::HasEmailOnComplete() const
{
    return Templates().IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE >= 0;
}

std::unique_ptr<TSQL_Record> TDBC_TaskTemplateRecord::GetCopy() const
{
    return std::make_unique<TDBC_TaskTemplateRecord>(*this);
}

void TDBC_TaskTemplateRecord::SetAllValuesToDefault()
{
    TDBC_CacheRecord::SetAllValuesToDefault();
    SetIdentityValue(0);
    SetDeletedValue(false);
    SetIsDisabled(false);
    SetDefaultTaskOwnerType(totUser);
    SetTaskTemplateOrder(0);
    SetTaskTemplateOnFailure(0);
    SetCompleteCurrentProjectOnFailure(false);
    SetRequireManagerToClose(false);
    SetUpgradeProjectOnClose(true);
    SetIsEmailOnComplete(false);
    SetAttachNoteOnClose(false);
    SetAttachFileOnClose(false);
    SetCreateWorkTimeOnClose(false);
    SetCreateProjectOnClose(0);
    SetCreateProjectOnFailure(0);
    SetReviewInvoice(false);
}

qint64 TDBC_TaskTemplateRecord::GetTaskTemplateID() const
{
    return GetIdentityValue();
}

#define BCV_TASK_TEMPLATE_ID(NAME, INDEX)                                                                              \
    qint64 TDBC_TaskTemplateRecord::Get##NAME() const                                                                  \
    {                                                                                                                  \
        return GetIdOrZeroByIndex(Templates().INDEX);                                                                  \
    }                                                                                                                  \
    void TDBC_TaskTemplateRecord::Set##NAME(qint64 AValue)                                                             \
    {                                                                                                                  \
        SetIdOrZeroByIndex(Templates().INDEX, AValue);                                                                 \
    }
#define BCV_TASK_TEMPLATE_BOOL(NAME, INDEX)                                                                            \
    bool TDBC_TaskTemplateRecord::Get##NAME() const                                                                    \
    {                                                                                                                  \
        return GetBoolOrFalseByIndex(Templates().INDEX);                                                               \
    }                                                                                                                  \
    void TDBC_TaskTemplateRecord::Set##NAME(bool AValue)                                                               \
    {                                                                                                                  \
        SetValueByIndex(Templates().INDEX, AValue);                                                                    \
    }

BCV_TASK_TEMPLATE_ID(ProjectTemplateID, IDX_TASK_TEMPLATE_PROJECT_TEMPLATE_ID)
BCV_TASK_TEMPLATE_ID(DefaultTaskOwnerID, IDX_TASK_TEMPLATE_DEFAULT_MANAGER_ID)
BCV_TASK_TEMPLATE_ID(TaskTemplateOnFailure, IDX_TASK_TEMPLATE_TASK_TEMPLATE_ID_ON_FAILURE)
BCV_TASK_TEMPLATE_ID(CreateProjectOnClose, IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_CLOSE)
BCV_TASK_TEMPLATE_ID(CreateProjectOnFailure, IDX_TASK_TEMPLATE_CREATE_PROJECT_TEMPLATE_ID_ON_FAILURE)
BCV_TASK_TEMPLATE_BOOL(IsDisabled, IDX_TASK_TEMPLATE_IS_DISABLED)
BCV_TASK_TEMPLATE_BOOL(CompleteCurrentProjectOnFailure, IDX_TASK_TEMPLATE_IS_COMPLETE_CURRENT_PROJECT_ON_FAILURE)
BCV_TASK_TEMPLATE_BOOL(RequireManagerToClose, IDX_TASK_TEMPLATE_IS_REQUIRE_MANAGER_TO_CLOSE)
BCV_TASK_TEMPLATE_BOOL(UpgradeProjectOnClose, IDX_TASK_TEMPLATE_IS_UPGRADE_PROJECT_ON_CLOSE)
BCV_TASK_TEMPLATE_BOOL(AttachNoteOnClose, IDX_TASK_TEMPLATE_IS_ATTACH_NOTE_ON_CLOSE)
BCV_TASK_TEMPLATE_BOOL(AttachFileOnClose, IDX_TASK_TEMPLATE_IS_ATTACH_FILE_ON_CLOSE)
BCV_TASK_TEMPLATE_BOOL(CreateWorkTimeOnClose, IDX_TASK_TEMPLATE_IS_CREATE_WORKTIME_ON_CLOSE)
BCV_TASK_TEMPLATE_BOOL(ReviewInvoice, IDX_TASK_TEMPLATE_REVIEW_INVOICE)
#undef BCV_TASK_TEMPLATE_ID
#undef BCV_TASK_TEMPLATE_BOOL

QString TDBC_TaskTemplateRecord::GetTaskTemplateName() const
{
    return GetStringByIndex(Templates().IDX_TASK_TEMPLATE_NAME);
}

void TDBC_TaskTemplateRecord::SetTaskTemplateName(const QString &AValue)
{
    SetStringByIndex(Templates().IDX_TASK_TEMPLATE_NAME, AValue);
}

qint32 TDBC_TaskTemplateRecord::GetTaskTemplateOrder() const
{
    return GetIntegerOrZeroByIndex(Templates().IDX_TASK_TEMPLATE_ORDER);
}

void TDBC_TaskTemplateRecord::SetTaskTemplateOrder(qint32 AValue)
{
    SetIntegerByIndex(Templates().IDX_TASK_TEMPLATE_ORDER, AValue);
}

TWF_TaskOwnerType TDBC_TaskTemplateRecord::GetDefaultTaskOwnerType() const
{
    return TWF_TaskOwnerTypeHelper::FromInt(GetIntegerOrZeroByIndex(Templates().IDX_TASK_TEMPLATE_OWNER_TYPE));
}

void TDBC_TaskTemplateRecord::SetDefaultTaskOwnerType(TWF_TaskOwnerType AValue)
{
    SetIntegerByIndex(Templates().IDX_TASK_TEMPLATE_OWNER_TYPE, TWF_TaskOwnerTypeHelper::ToInt(AValue));
}

TWF_TaskOwner TDBC_TaskTemplateRecord::GetDefaultTaskOwner() const
{
    return {GetDefaultTaskOwnerType(), GetDefaultTaskOwnerID()};
}

TExtRichText TDBC_TaskTemplateRecord::GetDefaultTaskInstructions() const
{
    return {GetStringByIndex(Templates().IDX_TASK_TEMPLATE_INSTRUCTIONS),
        GetValueByIndex(Templates().IDX_TASK_TEMPLATE_INSTRUCTIONS_RTF)};
}

void TDBC_TaskTemplateRecord::SetDefaultTaskInstructions(const TExtRichText &AValue)
{
    SetStringByIndex(Templates().IDX_TASK_TEMPLATE_INSTRUCTIONS, AValue.PlainText);
    SetValueByIndex(Templates().IDX_TASK_TEMPLATE_INSTRUCTIONS_RTF, AValue.RichTextZip);
}

bool TDBC_TaskTemplateRecord::GetIsEmailOnComplete() const
{
    return HasEmailOnComplete() && GetBoolOrFalseByIndex(Templates().IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE);
}

void TDBC_TaskTemplateRecord::SetIsEmailOnComplete(bool AValue)
{
    if (HasEmailOnComplete())
        SetValueByIndex(Templates().IDX_TASK_TEMPLATE_IS_EMAIL_ON_COMPLETE, AValue);
}

QString TDBC_TaskTemplateRecord::GetEmailOnCompleteSubject() const
{
    return HasEmailOnComplete() ? GetStringByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT) : QString();
}

void TDBC_TaskTemplateRecord::SetEmailOnCompleteSubject(const QString &AValue)
{
    if (HasEmailOnComplete())
        SetStringByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_SUBJECT, AValue);
}

TExtRichText TDBC_TaskTemplateRecord::GetEmailOnCompleteBody() const
{
    if (!HasEmailOnComplete())
        return TExtRichText();
    return {GetStringByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY),
        GetValueByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF)};
}

void TDBC_TaskTemplateRecord::SetEmailOnCompleteBody(const TExtRichText &AValue)
{
    if (!HasEmailOnComplete())
        return;
    SetStringByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY, AValue.PlainText);
    SetValueByIndex(Templates().IDX_TASK_TYPE_EMAIL_ON_COMPLETE_BODY_RTF, AValue.RichTextZip);
}

QString TDBC_TaskTemplateRecord::GetCreateProjectOnCloseCustomerList() const
{
    return Trim(GetStringByIndex(Templates().IDX_TASK_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE));
}

void TDBC_TaskTemplateRecord::SetCreateProjectOnCloseCustomerList(const QString &AValue)
{
    SetStringByIndex(Templates().IDX_TASK_TEMPLATE_CREATE_PROJECT_CUSTOMER_LIST_ON_CLOSE, AValue);
}

QString TDBC_TaskTemplateRecord::GetTaskTemplateDescription(bool APartOfSentence, bool) const
{
    const qint64 id = GetTaskTemplateID();
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new task template") : QStringLiteral("New task template");
    QString text = (APartOfSentence ? QStringLiteral("task template #") : QStringLiteral("Task template #"))
        + QString::number(id);
    const QString name = Trim(GetTaskTemplateName());
    if (!name.isEmpty())
        text += QStringLiteral(": \"") + name + QLatin1Char('"');
    return text;
}

QString TDBC_TaskTemplateRecord::GetTaskTemplateDescription(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, bool APartOfSentence, bool AShowDeleted)
{
    if (ATaskTemplateID == 0)
        return APartOfSentence ? QStringLiteral("new task template") : QStringLiteral("New task template");
    if (IDBC_CacheRecord<TDBC_TaskTemplateRecord> taskTemplate
        = ADBC_Factory->GetDBC<TDBC_TaskTemplates>()->GetRecordIntf(ATaskTemplateID))
        return taskTemplate->GetTaskTemplateDescription(APartOfSentence, AShowDeleted);
    return (APartOfSentence ? QStringLiteral("unknown task template #") : QStringLiteral("Unknown task template #"))
        + QString::number(ATaskTemplateID);
}

} // namespace bcv
