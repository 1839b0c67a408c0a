// Problem categories (TT_EXCEPTION_CATEGORIES): the cached controller, the category row with its
// descriptions and its audited writes, and the delete that cascades into the category's templates.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "records/WorkflowWriteOperation.h"
#include "security/UserActionType.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

/// A category row. The name is stored trimmed, an empty one as Null. The writes run on the calling
/// thread and post their audit record with the frame's broadcaster and worker. One thread at a time.
class TDBC_ProblemCategoryRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetProblemCategoryID() const { return GetIdentityValue(); }
    QString GetProblemCategoryName() const;
    void SetProblemCategoryName(const QString &AProblemCategoryName);
    /// Empty for ids not cached.
    static QString GetProblemCategoryName(TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID);
    /// "Problem category #3: \"Tax\"", "new problem category" for id 0, "*DELETED* " in front when asked.
    QString GetProblemCategoryDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// Reads the row; "Unknown problem category #N" when it cannot. The descriptor of etProblemCategory.
    static QString GetProblemCategoryDescription(
        TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID, bool APartOfSentence, bool AShowDeleted);

    void CreateNewProblemCategory(const QString &AProblemCategoryName, const TWF_WriteFrame &AFrame);
    /// Writes only the name; audit 102.
    void UpdateProblemCategory(const QString &AProblemCategoryName, const TWF_WriteFrame &AFrame);
    /// With the cascade, first deletes the category's live templates (solving their pending problems and
    /// deleting their triggers); then marks the category deleted; audit 103.
    void DeleteProblemCategory(bool ASolveProblemsAndDeleteTemplatesAndTriggers, const TWF_WriteFrame &AFrame);

    // Class forms: without a worker in the frame they fork onto the categories pool and return at once;
    // update and delete read the row first ("Query returned no rows" when missing; id 0: nothing).
    static void CreateNewProblemCategory(
        TDBC_Factory *ADBC_Factory, const QString &AProblemCategoryName, const TWF_WriteFrame &AFrame);
    static void UpdateProblemCategory(TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID,
        const QString &AProblemCategoryName, const TWF_WriteFrame &AFrame);
    static void DeleteProblemCategory(TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID,
        bool ASolveProblemsAndDeleteTemplatesAndTriggers, const TWF_WriteFrame &AFrame);

private:
    void PostAction(TUserActionType AUserActionType, const TWF_WriteFrame &AFrame) const;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_ProblemCategories>). Follows the change log from schema
/// 196. Load, Clear: the factory's thread; look-ups any thread (each waits for the load).
class TDBC_ProblemCategories : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_ProblemCategoryRecord *ARecord, bool &AStop)>;

    static constexpr int kPollingTablesVersion = 196;

    explicit TDBC_ProblemCategories(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_ProblemCategoryRecord> GetRecordIntf(qint64 AProblemCategoryID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);
    /// True when another live category bears the name regardless of case (AIsDeleted False), else when a
    /// deleted one does (AIsDeleted True, also when none does).
    bool HasDuplicateProblemCategoryName(qint64 AIgnoreID, const QString &AProblemCategoryName, bool &AIsDeleted);

    int IDX_PROBLEM_CATEGORY_ID = -1;
    int IDX_PROBLEM_CATEGORY_IS_DELETED = -1;
    int IDX_PROBLEM_CATEGORY_NAME = -1;
    int IDX_PROBLEM_CATEGORY_CREATED_TIMESTAMP_UTC = -1;
    int IDX_PROBLEM_CATEGORY_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_PROBLEM_CATEGORY_DBCMT_ID = -1;

private:
    std::mutex FColumnsLock;
};

} // namespace bcv
