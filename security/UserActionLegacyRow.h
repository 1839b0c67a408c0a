// The conversion of an audit row written before schema 196 (a legacy code in ACTION_TYPE, no entity
// kind, id or origin) into the current form, as the maintenance service upgrades old rows.
#pragma once

#include "security/ClassUserActionEntityType.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <functional>

namespace bcv {

/// The value of the id column of a kind in the row being converted (ACTION_OWNER for taeUser); 0 for
/// null. The record's GetEntityFieldValue.
using TUserActionEntityFieldReader = std::function<qint64(TUserActionEntityType AEntityType)>;

/// The current form of a converted row: what the conversion writes into ACTION_TYPE,
/// ACTION_ENTITY_TYPE, ACTION_ENTITY_ID (0 = null) and ACTION_INPUT_ORIGIN. The UTC time stamp is
/// the record's to convert.
struct TUserActionPollingRow {
    TUserActionType ActionType = uatUnknown;
    TUserActionEntityType EntityType = taeUnknown;
    qint64 EntityID = 0;
    TUserInputOrigin InputOrigin = uioGUI;
};

/// Converts one legacy row from its stored code and its id columns. Pure; any thread; throws only
/// what the reader throws.
TUserActionPollingRow ConvertLegacyUserActionRow(
    TUserActionType ALegacyActionType, const TUserActionEntityFieldReader &AEntityFieldValue);

} // namespace bcv
