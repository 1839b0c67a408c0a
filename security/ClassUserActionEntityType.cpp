/*
 * Maps the kinds of user-action entities to what the program shows and to the codes of legacy
 * rows. Info is the gate to the table of kinds: text, link key, secondary-action flag and legacy
 * code are read through it, and it answers null for a value beyond the table. Two small local
 * tables convert legacy codes, one for each direction, and the format functions at the end build
 * an action's sentence and the link inside it.
 */
#include "security/ClassUserActionEntityType.h"

#include <iterator>

namespace bcv {

namespace {

// The order in which pick lists offer the kinds; taeUnknown is never offered.
const TUserActionEntityType PickListOrder[] = {taeUser, taeCustomer, taeTask, taeProject, taeProblem, taePayment,
    taeDeposit, taeInvoice, taeInvoiceItem, taeInvoiceTemplate, taeWorkTime, taeNote, taeDocument, taeDocumentFolder,
    taeTaskTemplate, taeProjectTemplate, taeDocuSignTemplate, taeRightSignatureTemplate, taeProblemCategory,
    taeProblemTemplate, taeProblemTrigger, taeBillingCategory, taeGlAccount, taeGuiReport, taeOffice, taeReturnType,
    taeServicesProvided, taeSendEmailAccount, taeSyncedEmailAccount, taeEmailTemplate, taeOrgEntityLinkType};
// Stops the build when a kind is added to the enumeration without a place in the list above; it
// checks the number of entries, not which they are.
static_assert(std::size(PickListOrder) == UserActionEntityTypeCount - 1);

// The kind of a legacy row by its code; codes not listed go by the row's task and project.
const struct {
    int LegacyCode;
    TUserActionEntityType Kind;
} LegacyCodeKinds[] = {
    {5, taeDocument},
    {6, taeTask},
    {7, taeTask},
    {9, taeCustomer},
    {12, taeProblem},
    {13, taeUser},
    {15, taeNote},
    {18, taePayment},
    {19, taeDeposit},
    {20, taeInvoice},
    {22, taeTaskTemplate},
    {23, taeProjectTemplate},
    {24, taeWorkTime},
};

// Legacy codes of task and project actions that differ from the kind's own (13).
const struct {
    TUserActionEntityType Kind;
    TUserActionType ActionType;
    int LegacyCode;
} LegacyCodesByAction[] = {
    {taeTask, uatCreate, 1},
    {taeTask, uatReopen, 1},
    {taeTask, uatTaskCreate, 1},
    {taeTask, uatUpdate, 21},
    {taeTask, uatClearOffice, 21},
    {taeTask, uatChangeOffice, 21},
    {taeTask, uatChangeInstructions, 21},
    {taeTask, uatDelete, 16},
    {taeTask, uatClearDeadline, 8},
    {taeTask, uatChangeDeadline, 8},
    {taeTask, uatBeginWork, 6},
    {taeTask, uatEndWork, 7},
    {taeProject, uatCreate, 1},
    {taeProject, uatProjectCreate, 1},
    {taeProject, uatUpdate, 21},
    {taeProject, uatDelete, 16},
};

} // namespace

const TUserActionEntityTypeInfo *TUserActionEntityTypeHelper::Info(TUserActionEntityType AValue)
{
    const int index = int(AValue);
    // The value itself is the index, so UserActionEntityTypeInfos must stand in the order of the
    // enumeration.
    return index < UserActionEntityTypeCount ? &UserActionEntityTypeInfos[index] : nullptr;
}

QString TUserActionEntityTypeHelper::AsString(TUserActionEntityType AValue)
{
    const TUserActionEntityTypeInfo *info = Info(AValue);
    return info ? QString::fromLatin1(info->Text) : QString();
}

void TUserActionEntityTypeHelper::FillStrings(TStringObjectList &AStrings, TUserActionEntityType AExcluded)
{
    TStringObjectList items;
    // Passing taeUnknown as AExcluded leaves nothing out, since the list does not contain it.
    for (TUserActionEntityType kind : PickListOrder)
        if (kind != AExcluded)
            items.append({AsString(kind), qint64(kind)});
    // Replaced in one step, as one begin/end update of a string list would.
    AStrings = std::move(items);
}

bool TUserActionEntityTypeHelper::ShowsSecondaryActions(TUserActionEntityType AValue)
{
    const TUserActionEntityTypeInfo *info = Info(AValue);
    return info && info->ShowsSecondaryActions;
}

TUserActionEntityType TUserActionEntityTypeHelper::FromLegacyActionType(
    TUserActionType ALegacyActionType, qint64 ATaskID, qint64 AProjectID)
{
    // The code decides before the IDs: 7 gives taeTask even with no task ID. Code 21 is not in the
    // table, so with task 0 and project 40 the row becomes taeProject.
    for (const auto &entry : LegacyCodeKinds)
        if (entry.LegacyCode == int(ALegacyActionType))
            return entry.Kind;
    // Asked before the project, so a row with both IDs counts as a task action.
    if (ATaskID != 0)
        return taeTask;
    if (AProjectID != 0)
        return taeProject;
    return taeUnknown;
}

TUserActionType TUserActionEntityTypeHelper::ToLegacyActionType(
    TUserActionEntityType AValue, TUserActionType AActionType)
{
    // Codes below the first phrase code need no conversion and pass through unchanged.
    if (int(AActionType) < TUserActionTypeHelper::FirstPhraseCode)
        return AActionType;
    // Both kind and action must match: taeTask with uatEndWork gives 7, whereas taeProject with
    // uatEndWork finds no entry and gets the kind's own code below.
    for (const auto &entry : LegacyCodesByAction)
        if (entry.Kind == AValue && entry.ActionType == AActionType)
            return TUserActionType(entry.LegacyCode);
    const TUserActionEntityTypeInfo *info = Info(AValue);
    // A kind outside the table gets the code of taeUnknown, which therefore has to keep its entry.
    return TUserActionType(info ? info->LegacyCode : Info(taeUnknown)->LegacyCode);
}

QString FormatUserActionText(TUserActionEntityType AUserActionEntityType, const QString &ADescription,
    TUserActionType AUserActionType, const TUserActionTextTransformation &ATextTransformation,
    const QString &ALinkSuffix, qint64 AEntityID)
{
    QString entityPart;
    if (AEntityID != 0)
        entityPart = FormatUserActionEntityLink(
            AUserActionEntityType, ADescription, ALinkSuffix, ATextTransformation, AEntityID);
    else
        entityPart = ATextTransformation ? ATextTransformation(ADescription) : ADescription;
    return TUserActionTypeHelper::FormatSentence(AUserActionType, entityPart);
}

QString FormatUserActionEntityLink(TUserActionEntityType AUserActionEntityType, const QString &ADescription,
    const QString &ALinkSuffix, const TUserActionTextTransformation &ATextTransformation, qint64 AEntityID)
{
    // Transformed before the tag is built, so the transformation sees the description alone and
    // cannot alter the markup.
    const QString description = ATextTransformation ? ATextTransformation(ADescription) : ADescription;
    const TUserActionEntityTypeInfo *info = TUserActionEntityTypeHelper::Info(AUserActionEntityType);
    if (AEntityID == 0 || !info || !info->LinkKey)
        return description;
    // All four values go in with one arg call, so a sequence such as "%2F" in the suffix stays as
    // it is; chained calls could take its "%2" for a place marker.
    return QStringLiteral("<a href=\"%1%2%3\">%4</a>")
        .arg(QString::fromLatin1(info->LinkKey), QString::number(AEntityID), ALinkSuffix, description);
}

} // namespace bcv
