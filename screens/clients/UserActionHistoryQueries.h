// The queries behind action-history grids: the history of one entity through the history filters, and
// the number of its history rows for the record counters.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "security/ClassUserActionEntityType.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

class TDBC_UserActions;
class TBarMenuFilterView_ID;
class TBarMenuFilterView_RelativeDateRange;
class TBarMenuFilterView_UserActionEntityType;
class TBarMenuFilterView_UserInputOrigin;
class TBarMenuFilterView_ErrorIndicator;

/// The filters a history names its entity and narrows its rows with; each may be null.
struct TUserActionHistoryFilters {
    const TBarMenuFilterView_UserActionEntityType *EntityType = nullptr;
    const TBarMenuFilterView_ID *EntityID = nullptr;
    bool ShowSecondaryActions = true;
    const TBarMenuFilterView_ErrorIndicator *ErrorIndicator = nullptr;
    const TBarMenuFilterView_UserInputOrigin *UserInputOrigin = nullptr;
    const TBarMenuFilterView_RelativeDateRange *DateRange = nullptr;
    const TBarMenuFilterView_UserActionEntityType *AppliesTo = nullptr;
};

/// The history SELECT of the entity, newest first. A kind whose id column the open database lacks
/// selects nothing. Any thread after the controller's Load.
TSQL_SelectQueryBuilder UserActionHistoryQuery(
    const TDBC_UserActions &AUserActions, const TUserActionHistoryFilters &AFilters);
/// Sends the history rows to the listener on the controller's loading thread (as a loader).
void LoadUserActionHistory(
    TDBC_UserActions &AUserActions, const TUserActionHistoryFilters &AFilters, const TDBC_MonitorListener &AListener);

/// The count SELECT of the entity's history; an empty builder for a kind without an id column.
TSQL_SelectQueryBuilder UserActionHistoryCountQuery(
    const TDBC_UserActions &AUserActions, TUserActionEntityType AEntityType, qint64 AEntityID);
/// Sends the number of history rows to the consumer; 0 at once (calling thread) for a kind without an
/// id column.
void CountUserActionHistory(TDBC_UserActions &AUserActions, TUserActionEntityType AEntityType, qint64 AEntityID,
    const TDBC_ValueConsumer &AConsumer);

} // namespace bcv
