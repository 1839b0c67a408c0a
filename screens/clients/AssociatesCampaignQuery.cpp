/*
 * Adapts two optional filter views to the condition callbacks that the associates controller's
 * query takes.
 */
#include "screens/clients/AssociatesCampaignQuery.h"

#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "records/clients/ClassDBC_CustomerAssociates.h"

namespace bcv {

void BuildAssociatesEmailCampaignQuery(TDBC_CustomerAssociates *AAssociates,
    const TBarMenuFilterView_CustomerStatus *AFilter_CustomerStatus,
    const TBarMenuFilterView_ProspectStatus *AFilter_ProspectStatus, TSQL_SelectQueryBuilder &ASelectQueryBuilder)
{
    // The callback keeps only the view's pointer and reads its filter when called, so the view
    // must live until then.
    const auto conditionsOf = [](const auto *AView) -> TAddWhereConditions {
        if (!AView)
            return {};
        return [AView](TSQL_SelectQueryBuilder &ABuilder) { AView->AddWhereCondition(ABuilder); };
    };
    // The callback arguments select the other overload, so this is no recursion.
    BuildAssociatesEmailCampaignQuery(
        AAssociates, conditionsOf(AFilter_CustomerStatus), conditionsOf(AFilter_ProspectStatus), ASelectQueryBuilder);
}

} // namespace bcv
