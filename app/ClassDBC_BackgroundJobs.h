// The controller of background jobs. No table holds them yet: the controller declares
// BACKGROUND_JOBS without columns, is ready at once and loads nothing, so its window stays empty.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"

namespace bcv {

/// One per factory (TDBC_Factory::GetDBC<TDBC_BackgroundJobs>). Never reads the database. Load, Clear
/// and CreateDatabaseRecord: the factory's thread. Not copyable.
class TDBC_BackgroundJobs : public TDBC_CacheBase
{
public:
    explicit TDBC_BackgroundJobs(TDBC_Factory *ADBC_Factory);

    /// Empties the cache and sets every IDX_ field to -1.
    void Clear() override;
    /// A bare row of BACKGROUND_JOBS / BJ_ID without fields (owned by the caller).
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// Nothing to read: no table exists.
    void LoadRecords(TSQL_Query &AQuery) override;
    /// Sends nothing: there are no jobs to deliver.
    void LoadBackgroundJobs(const TDBC_MonitorListener &AListener);

    int IDX_A_ID = -1;
    int IDX_A_CODE = -1;
    int IDX_A_TIME_STAMP = -1;
    int IDX_A_JOB_NAME = -1;
    int IDX_A_DESCRIPTION = -1;

private:
    int FDeletedIndex = -1;
};

} // namespace bcv
