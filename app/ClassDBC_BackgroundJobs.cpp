/*
 * Sets up a cache controller whose two load methods have empty bodies, so neither of them adds a
 * record.
 */
#include "app/ClassDBC_BackgroundJobs.h"

namespace bcv {

TDBC_BackgroundJobs::TDBC_BackgroundJobs(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etUnknown, QStringLiteral("BACKGROUND_JOBS"), QStringLiteral("BJ_ID"), QString())
{ }

void TDBC_BackgroundJobs::Clear()
{
    TDBC_CacheBase::Clear();
    // Resets the column positions to -1, the value they also start with.
    for (int *index : {&IDX_A_ID, &IDX_A_CODE, &IDX_A_TIME_STAMP, &IDX_A_JOB_NAME, &IDX_A_DESCRIPTION})
        *index = -1;
}

std::unique_ptr<TDBC_Record> TDBC_BackgroundJobs::CreateDatabaseRecord()
{
    // IDX_A_ID is passed as it stands, which is -1 after Clear.
    return std::make_unique<TDBC_Record>(this, QStringLiteral("BACKGROUND_JOBS"), QStringLiteral("BJ_ID"), 0, IDX_A_ID,
        QString(), false, FDeletedIndex, 0);
}

void TDBC_BackgroundJobs::LoadRecords(TSQL_Query &) { }

void TDBC_BackgroundJobs::LoadBackgroundJobs(const TDBC_MonitorListener &) { }

} // namespace bcv
