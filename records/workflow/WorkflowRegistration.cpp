#include "records/workflow/WorkflowRegistration.h"

#include "datacache/DBC_Factory.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"

namespace bcv {

void RegisterWorkflowRecords()
{
    TDBC_Factory::RegisterClass<TDBC_ProjectTemplates>();
    TDBC_Factory::RegisterClass<TDBC_TaskTemplates>();
    TDBC_Factory::RegisterDescriptor(etProjectTemplate,
        static_cast<TDBC_Factory::TDBC_Descriptor>(&TDBC_ProjectTemplateRecord::GetProjectTemplateDescription));
    TDBC_Factory::RegisterDescriptor(etTaskTemplate,
        static_cast<TDBC_Factory::TDBC_Descriptor>(&TDBC_TaskTemplateRecord::GetTaskTemplateDescription));
}

} // namespace bcv
