/*
 * Gathers recurrent projects into one entry per base project, opening an entry when a base project
 * is first met and adding later projects to it.
 */
#include "records/workflow/ClassWF_RecurrentProjectsSeqInfo.h"

namespace bcv {

TWF_RecurrentProjectsSeqInfo::TWF_RecurrentProjectsSeqInfo(
    qint64 ABaseProjectID, TWF_ProjectRecurrencyType ARecurrencyType, qint64 ACustomerID, qint64 AProjectTemplateID)
    : FBaseProjectID(ABaseProjectID),
      FRecurrencyType(ARecurrencyType),
      FCustomerID(ACustomerID),
      FProjectTemplateID(AProjectTemplateID),
      FProjectIDs(32, true)
{ }

void TWF_RecurrentProjectsSeqInfoList::AddProjectInfo(
    qint64 AProjectID, qint64 AProjectTemplateID, qint64 ABaseProjectID, qint64 ACustomerID, qint64 ARecurrencyTypeInt)
{
    if (AProjectID <= 0 || ABaseProjectID <= 0 || ARecurrencyTypeInt <= 0)
        return;
    // A match uses only the base project, so the customer, template and recurrency type of later
    // projects are ignored.
    for (const auto &item : FItems)
        if (item->BaseProjectID() == ABaseProjectID) {
            item->AddProjectID(AProjectID);
            return;
        }
    // FromInt may raise, which happens before the push and leaves the list unchanged.
    auto item = std::make_unique<TWF_RecurrentProjectsSeqInfo>(
        ABaseProjectID, TWF_ProjectRecurrencyTypeHelper::FromInt(ARecurrencyTypeInt), ACustomerID, AProjectTemplateID);
    item->AddProjectID(AProjectID);
    FItems.push_back(std::move(item));
}

int TWF_RecurrentProjectsSeqInfoList::GetProjectCount() const
{
    int count = 0;
    // An id added twice to one chain counts once, but under two base projects it counts twice.
    for (const auto &item : FItems)
        count += int(item->ProjectIDs().Count());
    return count;
}

} // namespace bcv
