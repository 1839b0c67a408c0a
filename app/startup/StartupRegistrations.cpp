/*
 * Tells the shared factories which controllers, filter views and window behaviours the program
 * has. The controllers are registered in a fixed order, which later decides how they are created
 * and loaded. The filter-view and window registrations each keep a static flag, so that repeated
 * calls do nothing. RegisteredFilterViews reads the filter mapping back from the factory and so
 * depends on what was registered before it.
 */
#include "app/startup/StartupRegistrations.h"

#include "app/ClassDBC_BackgroundJobs.h"
#include "app/FormBackgroundJobManagerGUI.h"
#include "app/FormEditSettings.h"
#include "app/FormEnterNewPassword.h"
#include "app/FormSelectConnection.h"
#include "app/dashboard/FormDashboardMainForm.h"
#include "datacache/DBC_Factory.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/ClassVDC_GuiReportFormName.h"
#include "gui/grids/FilterViewRegistration.h"
#include "gui/orglinks/ClassVDC_OrgEntityLinkKind.h"
#include "mail/engine/MailEngineRegistration.h"
#include "mail/engine/SystemMessageMail.h"
#include "records/billing/BillingRecordsRegistration.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/documents/DocumentRecordsRegistration.h"
#include "records/notes/NotesAndProblemsServices.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "records/organisation/OrganisationRecordsRegistration.h"
#include "records/workflow/WorkflowRegistration.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"

namespace bcv {

// Unlike the two functions below it keeps no flag, so it must run once only. A new controller
// belongs at the place in this order where it should be loaded.
void RegisterDataControllers()
{
    // The order the factories create and load the controllers in: the audit log first, the users last.
    TDBC_Factory::RegisterClass<TDBC_UserActions>();
    RegisterClientRecords();
    RegisterCustomFieldRecords();
    RegisterDocumentRecords();
    RegisterWorkflowRecords();
    RegisterOfficeRecords();
    RegisterOrganisationRecords();
    RegisterNoteAndProblemRecords();
    RegisterBillingRecords();
    RegisterGuiReportRecords();
    RegisterMailEngine();
    RegisterMailSendAccounts();
    RegisterMailTemplates();
    // Stores the address of the sending function in a shared slot, so the code that uses the slot
    // needs no direct call into the mail engine.
    SettingsTestEmailSender() = &SendSettingsTestEmail;
    TDBC_Factory::RegisterClass<TDBC_BackgroundJobs>();
    TDBC_Factory::RegisterClass<TDBC_OrgEntityLinkTypes>();
    TDBC_Factory::RegisterClass<TDBC_Users>();
    TDBC_Factory::RegisterDescriptor(etUser, &TDBC_UserRecord::GetUserDescription);
}

void RegisterFilterViews()
{
    // The class factory refuses a second registration of a class.
    static bool registered = false;
    if (registered)
        return;
    // Set before the registrations run, so a later call does not repeat them even if one of them
    // raised.
    registered = true;
    RegisterInputFilterViews();
    RegisterOrgEntityLinkFilterViews();
}

std::vector<TFilterViewRegistration> RegisteredFilterViews()
{
    std::vector<TFilterViewRegistration> result;
    // Tries each id up to 255 and takes the exception as the answer for an id without a class.
    // Since the ids rise, the result is in id order.
    for (int id = tbgmfUnknown + 1; id <= 255; ++id) {
        try {
            const TBarMenuFilterViewClass viewClass
                = TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(TBarMenuFilterViewType(id));
            result.push_back({id, viewClass->ClassName()});
        } catch (const Exception &) {
            // No class under this id.
        }
    }
    return result;
}

void RegisterShellWindowBehaviors()
{
    // One flag covers the whole function, including the dashboard's behaviours at its end.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The behaviour is stored under the form's type and receives the form later as a plain
    // QWidget; the lambda captures nothing and may outlive this call.
    TVdcMainForm::RegisterStandardFormBehavior<TfrmEnterNewPassword>([](QWidget *AForm) {
        TVdcMainForm::SetStandardFormBehavior(AForm);
        TVdcMainForm::SetFormSize(AForm, 506, 280);
    });
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectConnection>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormBehavior(AForm); });
    // A child window: sized only; the main window places it.
    TVdcMainForm::RegisterStandardFormBehavior<TfrmBackgroundJobManagerGUI>(
        [](QWidget *AForm) { TVdcMainForm::SetFormSize(AForm, 950, 650); });
    RegisterDashboardBehaviors();
}

} // namespace bcv
