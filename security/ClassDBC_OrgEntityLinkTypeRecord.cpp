/*
 * Maps one relationship-type row to typed values and pairs each write with an audit record. Column
 * positions come from the parent controller, so a row is only usable together with it. The public
 * create, update and delete methods first prepare the identity or the modified marks, then go
 * through WriteAndAudit, which runs the statement and, once that has succeeded, posts the audit.
 * The static overloads find the row in the factory's cache and forward to the instance methods
 * while the row's holder is alive.
 */
#include "security/ClassDBC_OrgEntityLinkTypeRecord.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

const TDBC_OrgEntityLinkTypes &TDBC_OrgEntityLinkTypeRecord::Types() const
{
    // The cast is unchecked, so the record must be constructed with a TDBC_OrgEntityLinkTypes as
    // parent; with another controller the positions read through it would be meaningless.
    return *static_cast<const TDBC_OrgEntityLinkTypes *>(FParentDBC);
}

void TDBC_OrgEntityLinkTypeRecord::SetAllValuesToDefault()
{
    TDBC_CacheRecord::SetAllValuesToDefault();
    SetDeletedValue(false);
}

std::unique_ptr<TSQL_Record> TDBC_OrgEntityLinkTypeRecord::GetCopy() const
{
    return std::make_unique<TDBC_OrgEntityLinkTypeRecord>(*this);
}

// ---- Accessors

TDBC_OrgEntityLinkKind TDBC_OrgEntityLinkTypeRecord::GetEntityLinkKind() const
{
    return TDBC_OrgEntityLinkKindHelper::FromInt(GetEntityLinkKindID());
}

void TDBC_OrgEntityLinkTypeRecord::SetEntityLinkKind(TDBC_OrgEntityLinkKind AValue)
{
    SetEntityLinkKindID(TDBC_OrgEntityLinkKindHelper::ToInt(AValue));
}

qint64 TDBC_OrgEntityLinkTypeRecord::GetEntityLinkKindID() const
{
    return GetIdOrZeroByIndex(Types().IDX_LINK_KIND);
}

void TDBC_OrgEntityLinkTypeRecord::SetEntityLinkKindID(qint64 AValue)
{
    SetIdOrZeroByIndex(Types().IDX_LINK_KIND, AValue);
}

qint64 TDBC_OrgEntityLinkTypeRecord::GetEntityLinkTypeID() const
{
    return GetIdOrZeroByIndex(Types().IDX_ID);
}

QString TDBC_OrgEntityLinkTypeRecord::GetEntityLinkTypeName() const
{
    return GetStringByIndex(Types().IDX_LINK_TYPE_TEXT);
}

void TDBC_OrgEntityLinkTypeRecord::SetEntityLinkTypeName(const QString &AValue)
{
    SetStringByIndex(Types().IDX_LINK_TYPE_TEXT, AValue);
}

TExtRichText TDBC_OrgEntityLinkTypeRecord::GetEntityLinkTypeComments() const
{
    TExtRichText comments;
    comments.PlainText = GetStringByIndex(Types().IDX_LINK_TYPE_DESCRIPTION);
    // The position is -1 while the column is not part of the row, and a negative position must not
    // reach GetValueByIndex. RichTextZip then keeps its initial value.
    if (Types().IDX_LINK_TYPE_DESCRIPTION_RTF >= 0)
        comments.RichTextZip = GetValueByIndex(Types().IDX_LINK_TYPE_DESCRIPTION_RTF);
    return comments;
}

void TDBC_OrgEntityLinkTypeRecord::SetEntityLinkTypeComments(const TExtRichText &AValue)
{
    SetStringByIndex(Types().IDX_LINK_TYPE_DESCRIPTION, AValue.PlainText);
    // Without the column only the plain text is kept, so the write does not depend on the schema
    // version.
    if (Types().IDX_LINK_TYPE_DESCRIPTION_RTF >= 0)
        SetValueByIndex(Types().IDX_LINK_TYPE_DESCRIPTION_RTF, AValue.RichTextZip);
}

// ---- Description

QString TDBC_OrgEntityLinkTypeRecord::GetEntityLinkTypeDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetEntityLinkTypeID();
    // The identity decides, not the content: a row whose name is already filled in still counts as
    // new until its insert has assigned an id.
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new relationship type") : QStringLiteral("New relationship type");
    const TDBC_OrgEntityLinkKind kind = GetEntityLinkKind();
    QString prefix;
    // A known kind opens the text with its own name, so APartOfSentence changes only the kindless
    // form: id 7 named Broker gives relationship type #7: "Broker" within a sentence and
    // Relationship type #7: "Broker" on its own.
    if (kind != elkUnknown)
        prefix = TDBC_OrgEntityLinkKindHelper::AsString(kind) + QStringLiteral(" relationship type");
    else
        prefix = APartOfSentence ? QStringLiteral("relationship type") : QStringLiteral("Relationship type");
    QString text = prefix + QStringLiteral(" #") + QString::number(id) + QStringLiteral(": \"")
        + GetEntityLinkTypeName() + QLatin1Char('"');
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_OrgEntityLinkTypeRecord::GetEntityLinkTypeDescription(
    TDBC_Factory *ADBC_Factory, bool APartOfSentence, bool AShowDeleted, qint64 AEntityLinkTypeID)
{
    // The holder is declared in the condition and so lives until the return expression is
    // evaluated; the row stays locked while its text is built.
    if (IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> type
        = ADBC_Factory->GetDBC<TDBC_OrgEntityLinkTypes>()->GetRecordIntf(AEntityLinkTypeID))
        return type->GetEntityLinkTypeDescription(APartOfSentence, AShowDeleted);
    return APartOfSentence ? QStringLiteral("new relationship type") : QStringLiteral("New relationship type");
}

// ---- Writes

void TDBC_OrgEntityLinkTypeRecord::WriteAndAudit(TDBC_TransactionType ATransactionType, quint16 AUserActionType,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // On the calling thread, so that a failure reaches the caller and nothing is audited for it; the
    // record is prepared afterwards so that an insert's audit row carries the new id.
    switch (ATransactionType) {
    // Only ttInsert and ttUpdate are named; whatever else is passed runs as a delete, so a further
    // transaction type would need its own case.
    case ttInsert:
        NotifyDBC_Insert(ABroadcaster);
        break;
    case ttUpdate:
        NotifyDBC_Update(ABroadcaster);
        break;
    default:
        NotifyDBC_Delete(ABroadcaster);
        break;
    }
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(FParentDBC->DBC_Factory(),
        TUserActionType(AUserActionType), taeOrgEntityLinkType, GetEntityLinkTypeID(), ASessionMutex);
    // Built after the write, so a created type is described with its assigned number instead of as
    // a new one. The deleted marker is turned off because a delete has already set the flag by now
    // and would otherwise put the marker into its own audit text.
    action->ForObject(GetEntityLinkTypeDescription(true, false));
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
}

void TDBC_OrgEntityLinkTypeRecord::CreateNewEntityLinkType(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // A row obtained from GetCopy still carries the id of its source; clearing it lets such a copy
    // be inserted as a type of its own.
    SetIdentityValue(0); // Null
    WriteAndAudit(ttInsert, uatCreate, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_OrgEntityLinkTypeRecord::UpdateEntityLinkType(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    WriteAndAudit(ttUpdate, uatUpdate, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_OrgEntityLinkTypeRecord::DeleteEntityLinkType(
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // The order matters: the marks of other edits are dropped first, then setting the flag marks
    // that one column. The other way round the flag's own mark would be lost as well and the
    // delete would have nothing to write.
    ResetModified();
    SetDeletedValue(true);
    WriteAndAudit(ttDelete, uatDelete, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_OrgEntityLinkTypeRecord::DeleteEntityLinkType(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    qint64 AEntityLinkTypeID)
{
    if (IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> type
        = ADBC_Factory->GetDBC<TDBC_OrgEntityLinkTypes>()->GetRecordIntf(AEntityLinkTypeID))
        type->DeleteEntityLinkType(ASessionMutex, ABroadcaster, AThread);
}

} // namespace bcv
