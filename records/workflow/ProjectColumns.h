// The columns of a TT_TICKETS (project) row after its identity and deleted flag, in declaration order.
#pragma once

#include "datacache/RecordColumns.h"

namespace bcv {

// COLUMN(name, type, flags, from schema version, accessor kind, accessor); see datacache/RecordColumns.h.
#define BCV_PROJECT_COLUMNS(COLUMN)                                                                                    \
    COLUMN(TICKET_INFO, ftWideString, cfNull, 0, None, )                                                               \
    COLUMN(TICKET_TYPE_ID, ftLargeint, cfNull, 0, Id, ProjectTemplateID)                                               \
    COLUMN(TICKET_CLOSED, ftBoolean, cfFalse, 0, Flag, ProjectIsCompleted)                                             \
    COLUMN(TICKET_CREATOR, ftLargeint, cfNull, 0, Id, ProjectCreatorID)                                                \
    COLUMN(TICKET_OWNER, ftLargeint, cfNull, 0, Id, ProjectOwnerID)                                                    \
    COLUMN(CUSTOMER_ID, ftLargeint, cfNull, 0, Id, ProjectCustomerID)                                                  \
    COLUMN(TICKET_CREATED, ftDateTime, cfNull, 0, Date, CreatedTimeStampServerTz)                                      \
    COLUMN(TICKET_UPDATED, ftDateTime, cfNull, 0, None, )                                                              \
    COLUMN(TICKET_DUEBY, ftDateTime, cfNull, 0, None, )                                                                \
    COLUMN(TICKET_YEAR, ftInteger, cfNull, 0, Int, ProjectYear)                                                        \
    COLUMN(TICKET_INFO_RTF, ftBlob, cfNull, 0, None, )                                                                 \
    COLUMN(TICKET_QUARTER, ftInteger, cfZero, 0, Int, ProjectQuarter)                                                  \
    COLUMN(TICKET_MONTH, ftInteger, cfZero, 0, Int, ProjectMonth)                                                      \
    COLUMN(TICKET_SERVICED_BY_OFFICE_ID, ftLargeint, cfNull, 0, Id, ProjectOfficeID)                                   \
    COLUMN(TICKET_RECURRENCY_TYPE, ftInteger, cfZero, 0, None, )                                                       \
    COLUMN(TICKET_RECURRENT_PREV, ftLargeint, cfNull, 0, IdGet, ProjectPrevID)                                         \
    COLUMN(TICKET_RECURRENT_NEXT, ftLargeint, cfNull, 0, IdGet, ProjectNextID)                                         \
    COLUMN(TICKET_RECURRENT_BASE, ftLargeint, cfNull, 0, Id, ProjectBaseID)                                            \
    COLUMN(TICKET_RECURRENT_SEQN, ftLargeint, cfZero, 0, IdGet, ProjectSequenceNumber)                                 \
    COLUMN(TICKET_WEEK, ftInteger, cfZero, 0, Int, ProjectWeek)                                                        \
    COLUMN(TICKET_PARENT_ID, ftLargeint, cfNull, 0, None, )                                                            \
    COLUMN(TICKET_AUTODEADLINE_TYPE, ftInteger, cfZero, 0, None, )                                                     \
    COLUMN(TICKET_AUTODEADLINE_FORCEDATE_MONTH, ftInteger, cfZero, 0, None, )                                          \
    COLUMN(TICKET_AUTODEADLINE_FORCEDATE_MONTHOFQUARTER, ftInteger, cfZero, 0, None, )                                 \
    COLUMN(TICKET_AUTODEADLINE_FORCEDATE_DAYOFMONTH, ftInteger, cfZero, 0, None, )                                     \
    COLUMN(TICKET_AUTODEADLINE_TRANSFER_DIRECTION, ftInteger, cfZero, 0, None, )                                       \
    COLUMN(TICKET_RECURRENCY_INSTRUCTIONS_RULES, ftInteger, cfZero, 0, None, )                                         \
    COLUMN(TICKET_AUTODEADLINE_CUSTOMPERIOD_MONTHS, ftInteger, cfZero, 0, None, )                                      \
    COLUMN(TICKET_AUTODEADLINE_CUSTOMPERIOD_WEEKS, ftInteger, cfZero, 0, None, )                                       \
    COLUMN(TICKET_AUTODEADLINE_CUSTOMPERIOD_DAYS, ftInteger, cfZero, 0, None, )                                        \
    COLUMN(TICKET_PERIOD_TYPE, ftInteger, cfZero, 0, None, )                                                           \
    COLUMN(TICKET_PERIOD_INCREMENT, ftInteger, cfZero, 0, None, )                                                      \
    COLUMN(TICKET_COMPLETED_TIMESTAMP_UTC, ftDateTime, cfNull, 0, None, )                                              \
    COLUMN(TICKET_DBCMT_ID, ftLargeint, cfNull, TDBC_Projects::kPollingTablesVersion, None, )                          \
    COLUMN(TICKET_CREATED_TIMESTAMP_UTC, ftDateTime, cfNull, TDBC_Projects::kPollingTablesVersion, None, )             \
    COLUMN(TICKET_UPDATED_TIMESTAMP_UTC, ftDateTime, cfNull, TDBC_Projects::kPollingTablesVersion, None, )             \
    COLUMN(TICKET_CLOSER, ftLargeint, cfNull, TDBC_Projects::kPollingTablesVersion, None, )                            \
    COLUMN(TICKET_MANAGER, ftLargeint, cfNull, TDBC_Projects::kPollingTablesVersion, None, )

} // namespace bcv
