/*
 * Tells the filter-view factory which view class serves which filter type. One fixed table holds
 * the pairs, and a loop registers them from top to bottom. The order of the table is part of its
 * meaning, because two filter types occur in it twice.
 */
#include "gui/grids/FilterViewRegistration.h"

#include "gui/grids/ClassVDC_GuiReportFormName.h"
#include "gui/inputs/ClassVDC_CustomDateRange.h"
#include "gui/inputs/ClassVDC_Deadline.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/ClassVDC_EntityType.h"
#include "gui/inputs/ClassVDC_NoteEntityType.h"
#include "gui/inputs/ClassVDC_Office.h"
#include "gui/inputs/ClassVDC_ProjectState.h"
#include "gui/inputs/ClassVDC_ReferralStatus.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"
#include "gui/inputs/ClassVDC_User.h"

namespace bcv {

// A new filter view of this kind needs its header included above and a pair in the table; without
// the pair, this function leaves its type unregistered.
void RegisterInputFilterViews()
{
    // tbgmfUserID and tbgmfOfficeID each have two entries: the plain ID view near the top and the
    // User or Office view further down. The later entry is the one meant to stay in force, so
    // sorting the table or moving these lines would change which view those filters get. Each
    // ViewClass() is called while the array is being filled, before the first registration.
    const std::pair<TBarMenuFilterViewType, TBarMenuFilterViewClass> classes[] = {
        {tbgmfUserID, TBarMenuFilterView_UserID::ViewClass()},
        {tbgmfOfficeID, TBarMenuFilterView_OfficeID::ViewClass()},
        {tbgmfProjectTemplateID, TBarMenuFilterView_ProjectTemplateID::ViewClass()},
        {tbgmfCustomerID, TBarMenuFilterView_CustomerID::ViewClass()},
        {tbgmfTaskTemplateID, TBarMenuFilterView_TaskTemplateID::ViewClass()},
        {tbgmfProblemTemplateID, TBarMenuFilterView_ProblemTemplateID::ViewClass()},
        {tbgmfTaskID, TBarMenuFilterView_TaskID::ViewClass()},
        {tbgmfProjectID, TBarMenuFilterView_ProjectID::ViewClass()},
        {tbgmfPaymentID, TBarMenuFilterView_GlPaymentID::ViewClass()},
        {tbgmfInvoiceID, TBarMenuFilterView_GlInvoiceID::ViewClass()},
        {tbgmfDepositID, TBarMenuFilterView_GlDepositID::ViewClass()},
        {tbgmfDocumentID, TBarMenuFilterView_DocumentID::ViewClass()},
        {tbgmfProjectBaseID, TBarMenuFilterView_ProjectBaseID::ViewClass()},
        {tbgmfProblemTriggerID, TBarMenuFilterView_ProblemTriggerID::ViewClass()},
        {tbgmfGuiReportID, TBarMenuFilterView_GuiReportID::ViewClass()},
        {tbgmfUserID, TBarMenuFilterView_User::ViewClass()},
        {tbgmfOfficeID, TBarMenuFilterView_Office::ViewClass()},
        {tbgmfEntityTypeString, TBarMenuFilterView_EntityType::ViewClass()},
        {tbgmfReturnTypeString, TBarMenuFilterView_ReturnType::ViewClass()},
        {tbgmfServicesProvidedMultiSelect, TBarMenuFilterView_ServicesProvided::ViewClass()},
        {tbgmfDeletedNonDeletedStatus, TBarMenuFilterView_DeletedNonDeletedStatus::ViewClass()},
        {tbgmfEnabledOrDeletedStatus, TBarMenuFilterView_EnabledOrDeletedStatus::ViewClass()},
        {tbgmfCustomerStatus, TBarMenuFilterView_CustomerStatus::ViewClass()},
        {tbgmfProspectStatus, TBarMenuFilterView_ProspectStatus::ViewClass()},
        {tbgmfYesNoStatus, TBarMenuFilterView_YesNoStatus::ViewClass()},
        {tbgmfRelativeDateRange, TBarMenuFilterView_RelativeDateRange::ViewClass()},
        {tbgmfCustomDateRange, TBarMenuFilterView_CustomDateRange::ViewClass()},
        {tbgmfDeadline, TBarMenuFilterView_Deadline::ViewClass()},
        {tbgmfProjectState, TBarMenuFilterView_ProjectState::ViewClass()},
        {tbgmfTaskState, TBarMenuFilterView_TaskState::ViewClass()},
        {tbgmfGuiReportFormNameString, TBarMenuFilterView_GuiReportFormName::ViewClass()},
        {tbgmfNoteEntityType, TBarMenuFilterView_NoteEntityType::ViewClass()},
        {tbgmfNoteID, TBarMenuFilterView_NoteID::ViewClass()},
        {tbgmfReferralStatus, TBarMenuFilterView_ReferralStatus::ViewClass()},
    };
    // An array is walked from front to back, so the table order is the registration order:
    // tbgmfUserID is registered with TBarMenuFilterView_UserID first and with
    // TBarMenuFilterView_User 15 entries later.
    for (const auto &[type, viewClass] : classes)
        TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(type, viewClass);
}

} // namespace bcv
