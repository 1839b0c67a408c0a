/*
 * Rebuilds an old audit row in two separate steps: the entity kind, found from the legacy code and
 * the task and project columns, selects the id column to read, and the action code comes from a
 * fixed table or, failing that, from a switch that looks at the row's columns. Code 14 is handled
 * last and overrides both.
 */
#include "security/UserActionLegacyRow.h"

namespace bcv {

namespace {

// Legacy codes whose current code does not depend on the row; every code missing here and below
// becomes uatUpdate.
const struct {
    int LegacyCode;
    TUserActionType ActionType;
} FixedTranslations[] = {
    {1, uatCreate},
    {15, uatCreate},
    {2, uatComplete},
    {6, uatBeginWork},
    {7, uatEndWork},
    {10, uatFail},
    {11, uatJumpToAnotherTask},
    {16, uatDelete},
};

constexpr int LegacyStopRecurrence = 3;
constexpr int LegacyDocumentAdded = 5;
constexpr int LegacyDeadline = 8;
constexpr int LegacyServiceEvent = 14;

TUserActionType TranslateCode(int ALegacyCode, const TUserActionEntityFieldReader &AField)
{
    // The table is searched first, so a code listed in it never reaches the switch below.
    for (const auto &entry : FixedTranslations)
        if (entry.LegacyCode == ALegacyCode)
            return entry.ActionType;
    switch (ALegacyCode) {
    case LegacyStopRecurrence:
        return AField(taeProject) != 0 ? uatStopRecurrence : uatUpdate;
    case LegacyDocumentAdded:
        // The user column outranks the customer column: a row with user 7 and customer 9 becomes
        // uatDocumentAddByUser, and only a row with neither falls to the service.
        if (AField(taeUser) != 0)
            return uatDocumentAddByUser;
        return AField(taeCustomer) != 0 ? uatDocumentAddByClient : uatDocumentAddByService;
    case LegacyDeadline:
        return AField(taeTask) != 0 || AField(taeProject) != 0 ? uatChangeDeadline : uatUpdate;
    default:
        return uatUpdate;
    }
}

} // namespace

TUserActionPollingRow ConvertLegacyUserActionRow(
    TUserActionType ALegacyActionType, const TUserActionEntityFieldReader &AEntityFieldValue)
{
    const int legacyCode = int(ALegacyActionType);
    TUserActionPollingRow row;
    row.EntityType = TUserActionEntityTypeHelper::FromLegacyActionType(
        ALegacyActionType, AEntityFieldValue(taeTask), AEntityFieldValue(taeProject));
    switch (row.EntityType) {
    case taeUnknown:
        // Rows of no known kind are told as the owner's own actions.
        row.EntityType = taeUser;
        row.EntityID = AEntityFieldValue(taeUser);
        break;
    // EntityID keeps its default 0, which is stored as null.
    case taeProblem:
        // Legacy problem rows carry no problem id.
        break;
    case taeCustomer:
    case taeDocument:
        row.EntityID = AEntityFieldValue(row.EntityType);
        // A row with a user keeps the default origin uioGUI, in line with the precedence in
        // TranslateCode.
        if (AEntityFieldValue(taeUser) == 0)
            row.InputOrigin = AEntityFieldValue(taeCustomer) != 0 ? uioAPI : uioService;
        break;
    default:
        row.EntityID = AEntityFieldValue(row.EntityType);
        break;
    }

    // Must follow the switch, because it overwrites the kind, id and origin chosen there.
    if (legacyCode == LegacyServiceEvent) {
        row.ActionType = uatUnknown;
        row.EntityType = taeUnknown;
        row.EntityID = 0;
        row.InputOrigin = uioService;
    } else {
        row.ActionType = TranslateCode(legacyCode, AEntityFieldValue);
    }
    return row;
}

} // namespace bcv
