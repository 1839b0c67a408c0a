// The columns of a TT_TASKS row after its identity, in declaration order, and the in-memory fields
// a task row carries.
#pragma once

#include "datacache/RecordColumns.h"

namespace bcv {

// COLUMN(name, type, flags, from schema version, accessor kind, accessor); see datacache/RecordColumns.h.
#define BCV_TASK_COLUMNS(COLUMN)                                                                                       \
    COLUMN(TASK_INFO, ftWideString, cfNull, 0, None, )                                                                 \
    COLUMN(TASK_TYPE_ID, ftLargeint, cfNull, 0, Id, TaskTemplateID)                                                    \
    COLUMN(TASK_OWNER, ftLargeint, cfNull, 0, Id, TaskOwnerID)                                                         \
    COLUMN(TASK_DUEBY, ftDateTime, cfNull, 0, None, )                                                                  \
    COLUMN(TASK_DUEPERIOD, ftFloat, cfZero, 0, None, )                                                                 \
    COLUMN(CUSTOMER_ID, ftLargeint, cfNull, 0, Id, TaskCustomerID)                                                     \
    COLUMN(TASK_MANAGER, ftLargeint, cfNull, 0, Id, TaskManagerID)                                                     \
    COLUMN(TASK_CREATED, ftDateTime, cfNull, 0, None, )                                                                \
    COLUMN(TASK_UPDATED, ftDateTime, cfNull, 0, None, )                                                                \
    COLUMN(TICKET_ID, ftLargeint, cfNull, 0, Id, ProjectID)                                                            \
    COLUMN(TICKET_TYPE_ID, ftLargeint, cfNull, 0, Id, ProjectTemplateID)                                               \
    COLUMN(TASK_COMPLETED, ftBoolean, cfFalse, 0, Flag, TaskIsCompleted)                                               \
    COLUMN(TASK_ACTIVE, ftBoolean, cfFalse, 0, Flag, TaskIsActive)                                                     \
    COLUMN(TASK_PROGRESS, ftFloat, cfZero, 0, DoubleGet, TaskProgress)                                                 \
    COLUMN(TASK_SEQ, ftLargeint, cfZero, 0, IdGet, TaskPriority)                                                       \
    COLUMN(TASK_INFO_RTF, ftBlob, cfNull, 0, None, )                                                                   \
    COLUMN(TASK_CLOSER, ftLargeint, cfNull, 0, Id, TaskCloserID)                                                       \
    COLUMN(TASK_SERVICED_BY_OFFICE_ID, ftLargeint, cfNull, 0, Id, TaskOfficeID)                                        \
    COLUMN(TASK_COMPLETED_TIMESTAMP_UTC, ftDateTime, cfNull, 0, None, )                                                \
    COLUMN(TASK_CREATOR, ftLargeint, cfNull, TDBC_Tasks::kPollingTablesVersion, None, )                                \
    COLUMN(TASK_DBCMT_ID, ftLargeint, cfNull, TDBC_Tasks::kPollingTablesVersion, None, )                               \
    COLUMN(TASK_CREATED_TIMESTAMP_UTC, ftDateTime, cfNull, TDBC_Tasks::kPollingTablesVersion, None, )                  \
    COLUMN(TASK_UPDATED_TIMESTAMP_UTC, ftDateTime, cfNull, TDBC_Tasks::kPollingTablesVersion, None, )                  \
    COLUMN(TaskInstructionID, ftLargeint, cfZero | cfMemory, 0, IdGet, TaskInstructionID)                              \
    COLUMN(TaskTense, ftInteger, cfZero | cfMemory, 0, None, )                                                         \
    COLUMN(TaskOwnerType, ftInteger, cfZero | cfMemory, 0, None, )                                                     \
    COLUMN(HasProjectUserIDs, ftBoolean, cfFalse | cfMemory, 0, None, )                                                \
    COLUMN(ProjectOwnerID, ftLargeint, cfNull | cfMemory, 0, None, )                                                   \
    COLUMN(ProjectManagerID, ftLargeint, cfNull | cfMemory, 0, None, )                                                 \
    COLUMN(ProjectCreatorID, ftLargeint, cfNull | cfMemory, 0, None, )

} // namespace bcv
