/*
 * Fills the controller factory's tables at start-up: first the six record controller classes, then
 * the functions that describe four entity types. Task instructions and task statuses get a
 * controller but no descriptor here. The factory holds the result; nothing is kept in this unit.
 */
#include "records/workflow/WorkflowRegistration.h"

#include "datacache/DBC_Factory.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_Projects.h"
#include "records/workflow/ClassDBC_TaskInstructions.h"
#include "records/workflow/ClassDBC_TaskRecord.h"
#include "records/workflow/ClassDBC_TaskStatuses.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/ClassDBC_Tasks.h"

namespace bcv {

void RegisterWorkflowRecords()
{
    TDBC_Factory::RegisterClass<TDBC_ProjectTemplates>();
    TDBC_Factory::RegisterClass<TDBC_TaskTemplates>();
    TDBC_Factory::RegisterClass<TDBC_TaskInstructions>();
    TDBC_Factory::RegisterClass<TDBC_Projects>();
    TDBC_Factory::RegisterClass<TDBC_Tasks>();
    TDBC_Factory::RegisterClass<TDBC_TaskStatuses>();
    // The cast names the wanted signature: it picks the matching overload if there are several,
    // and a function that doesn't fit TDBC_Descriptor stops the build here.
    TDBC_Factory::RegisterDescriptor(etProjectTemplate,
        static_cast<TDBC_Factory::TDBC_Descriptor>(&TDBC_ProjectTemplateRecord::GetProjectTemplateDescription));
    TDBC_Factory::RegisterDescriptor(etTaskTemplate,
        static_cast<TDBC_Factory::TDBC_Descriptor>(&TDBC_TaskTemplateRecord::GetTaskTemplateDescription));
    TDBC_Factory::RegisterDescriptor(
        etProject, static_cast<TDBC_Factory::TDBC_Descriptor>(&TDBC_ProjectRecord::GetProjectDescription));
    TDBC_Factory::RegisterDescriptor(
        etTask, static_cast<TDBC_Factory::TDBC_Descriptor>(&TDBC_TaskRecord::GetTaskDescription));
}

} // namespace bcv
