// Problem templates (TT_EXCEPTION_TYPES): the cached controller, the template row with its texts and
// audited writes, and the template table with the delete of a category's templates.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "security/UserActionType.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_ProblemTemplates;

/// A template row: name, scope (staff or client), category and default solution. Writes run on the
/// calling thread and post their audit record with the frame's broadcaster and worker.
class TDBC_ProblemTemplateRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetProblemTemplateID() const { return GetIdentityValue(); }
    QString GetProblemTemplateName() const;
    void SetProblemTemplateName(const QString &AName);
    qint64 GetProblemCategoryID() const;
    void SetProblemCategoryID(qint64 AProblemCategoryID);
    /// Null reads as False (a client problem).
    bool GetIsInternal() const;
    void SetIsInternal(bool AIsInternal);
    /// True for id 0 and ids not cached.
    static bool GetIsInternal(TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID);
    QString GetProblemSolutionPlainText() const;
    TExtRichText GetProblemSolution() const;
    /// Blank for id 0 and ids not cached.
    static TExtRichText GetProblemSolution(TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID);
    /// The plain text trimmed (Null when empty), the rich part as given.
    void SetProblemSolution(const TExtRichText &AValue);
    void SetSortOrder(qint32 ASortOrder);

    /// "Problem template #12: \"STAFF \\ Tax returns \\ Missing W-2\"" (without category two parts),
    /// "new problem template" for id 0, "*DELETED* " in front when asked.
    QString GetProblemTemplateDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// Empty for id 0 and ids not cached.
    static QString GetProblemTemplateDescription(
        TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID, bool APartOfSentence, bool AShowDeleted);

    /// Inserts the filled row as a live template with sort order 0; audit 101.
    void CreateNewProblemTemplate(const TWF_WriteFrame &AFrame);
    /// Writes the modified fields with sort order 0; audit 102.
    void UpdateProblemTemplate(const TWF_WriteFrame &AFrame);
    /// With the flag, first solves the template's pending problems, then deletes its triggers; then marks
    /// the template deleted; audit 103.
    void DeleteProblemTemplate(bool ASolveProblemsAndDeleteTriggers, const TWF_WriteFrame &AFrame);
    /// Id 0: nothing. Without a worker forks onto the templates pool; reads the row, then as above.
    static void DeleteProblemTemplate(TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID,
        bool ASolveProblemsAndDeleteTriggers, const TWF_WriteFrame &AFrame);

private:
    const TDBC_ProblemTemplates &Columns() const;
    void PostAction(TUserActionType AUserActionType, const TWF_WriteFrame &AFrame) const;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_ProblemTemplates>). Follows the change log from schema
/// 196. Load, Clear: the factory's thread; look-ups any thread (each waits for the load).
class TDBC_ProblemTemplates : public TDBC_CacheBase
{
public:
    using TIterateHandler = std::function<void(TDBC_ProblemTemplateRecord *ARecord, bool &AStop)>;

    static constexpr int kPollingTablesVersion = 196;

    explicit TDBC_ProblemTemplates(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    IDBC_CacheRecord<TDBC_ProblemTemplateRecord> GetRecordIntf(qint64 AProblemTemplateID) const;
    using TDBC_CacheBase::Iterate;
    bool Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler);

    /// "Staff" or "Client".
    static QString GetProblemScopeText(bool AProblemScopeInternal);
    /// "template #12: \"info\"" (the info cut at 40 characters), "template #12" without info.
    static QString GetProblemTemplateShortInstructions(qint64 AProblemTemplateID, const QString &AProblemTemplateInfo);
    /// "a new problem template" for 0, "an unknown problem template" for ids not cached, else the name.
    QString GetProblemTemplateName(qint64 AProblemTemplateID) const;

    int IDX_PROBLEM_TEMPLATE_ID = -1;
    int IDX_PROBLEM_TEMPLATE_IS_DELETED = -1;
    int IDX_PROBLEM_CATEGORY_ID = -1;
    int IDX_PROBLEM_TEMPLATE_NAME = -1;
    int IDX_PROBLEM_TEMPLATE_IS_INTERNAL = -1;
    int IDX_PROBLEM_TEMPLATE_SORT = -1;
    int IDX_PROBLEM_TEMPLATE_SOLUTION = -1;
    int IDX_PROBLEM_TEMPLATE_SOLUTION_RTF = -1;
    int IDX_PROBLEM_TEMPLATE_CREATED_TIMESTAMP_UTC = -1;
    int IDX_PROBLEM_TEMPLATE_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_PROBLEM_TEMPLATE_DBCMT_ID = -1;

private:
    std::mutex FColumnsLock;
};

/// Template rows in memory. One thread at a time.
class TDBC_ProblemTemplateRecordTable : public TDBC_CacheTable
{
public:
    using TIterateHandler = std::function<void(TDBC_ProblemTemplateRecord *ARecord, bool &AStop)>;

    explicit TDBC_ProblemTemplateRecordTable(TDBC_Factory *ADBC_Factory);

    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;
    /// Every row, deleted ones too, in table order, under the table's lock.
    bool Iterate(const TIterateHandler &AIterateHandler);

    /// Deletes every live template of the category (id 0: nothing) as DeleteProblemTemplate does. Without
    /// a worker forks onto the templates pool.
    static void DeleteProblemTemplatesByProblemCategory(TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID,
        bool ASolveProblemsAndDeleteTriggers, const TWF_WriteFrame &AFrame);
};

} // namespace bcv
