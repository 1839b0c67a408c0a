/*
 * Turns the status tips kept by the data cache into screen-tip repositories. The shared base
 * constructor does all the work: it copies the ShowDescriptions flag and adds one entry for each
 * tip item. Each concrete module only chooses which tip set it hands to that constructor, so a
 * further status kind needs just another one-line constructor.
 */
#include "gui/StatusScreenTips.h"

#include "datacache/ClassCustomerStatus.h"
#include "datacache/ClassDefaultStatus.h"
#include "datacache/ClassDeletedNonDeletedStatus.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "datacache/ClassGlInvoicePublishedStatus.h"
#include "datacache/ClassUserInputOrigin.h"
#include "datacache/ClassUserStatus.h"
#include "datacache/ClassYesNoStatus.h"

namespace bcv {

TStatusScreenTipDataModule::TStatusScreenTipDataModule(const TStatusScreenTips &ATips)
    : FShowDescriptions(ATips.ShowDescriptions)
{
    strRepository.BeginUpdate();
    // Items are added in their given order because a tip is found by status value: the third item
    // answers for value 2. Both pixmaps are null, so an entry carries text alone.
    for (const TStatusScreenTipItem &item : ATips.Items)
        strRepository.Add(
            {{QString::fromUtf8(item.Header), QPixmap()}, {QString::fromUtf8(item.Description), QPixmap()}});
    strRepository.EndUpdate();
}

TdmCustomerStatus::TdmCustomerStatus() : TStatusScreenTipDataModule(CustomerStatusScreenTips) { }
TdmProspectStatus::TdmProspectStatus() : TStatusScreenTipDataModule(ProspectStatusScreenTips) { }
TdmYesNoStatus::TdmYesNoStatus() : TStatusScreenTipDataModule(YesNoStatusScreenTips) { }
TdmDeletedNonDeletedStatus::TdmDeletedNonDeletedStatus() : TStatusScreenTipDataModule(DeletedNonDeletedStatusScreenTips)
{ }
TdmEnabledOrDeletedStatus::TdmEnabledOrDeletedStatus()
    : TStatusScreenTipDataModule(EnabledOrDeletedStatusScreenTips) { }
TdmDefaultStatus::TdmDefaultStatus() : TStatusScreenTipDataModule(DefaultStatusScreenTips) { }
TdmUserStatus::TdmUserStatus() : TStatusScreenTipDataModule(UserStatusScreenTips) { }
TdmUserInputOrigin::TdmUserInputOrigin() : TStatusScreenTipDataModule(UserInputOriginScreenTips) { }
TdmGlInvoicePublishedStatus::TdmGlInvoicePublishedStatus()
    : TStatusScreenTipDataModule(GlInvoicePublishedStatusScreenTips)
{ }

} // namespace bcv
