// The associates' e-mail campaign query restricted by the client-status and prospect-status filter views
// of the campaign screens.
#pragma once

#include "sql/driver/SQL_Parameters.h"

namespace bcv {

class TBarMenuFilterView_CustomerStatus;
class TBarMenuFilterView_ProspectStatus;
class TDBC_CustomerAssociates;

/// BuildAssociatesEmailCampaignQuery of the associates controller with the conditions of the two views (either
/// may be null: no condition). Main thread, as the views are.
void BuildAssociatesEmailCampaignQuery(TDBC_CustomerAssociates *AAssociates,
    const TBarMenuFilterView_CustomerStatus *AFilter_CustomerStatus,
    const TBarMenuFilterView_ProspectStatus *AFilter_ProspectStatus, TSQL_SelectQueryBuilder &ASelectQueryBuilder);

} // namespace bcv
