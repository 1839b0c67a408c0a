// Problems (TT_EXCEPTIONS): the uncached controller with its counts, the problem row with its texts,
// macros and audited writes, and the problem table with the bulk solves and reassignments.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "records/clients/RichTextMacros.h"
#include "security/ClassWF_OwnerAssignmentMode.h"
#include "security/UserActionType.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_Problems;
class TDBC_UserActionRecord;
class TStdUniqueIdList;
class TStdPooledThread;

/// Links a stored e-mail to a problem and the problem's task. The e-mail engine sits above the record
/// layer, so it installs this at start-up; without it linking an e-mail raises an error.
using TProblemEmailLinker = std::function<void(TDBC_Factory &ADBC_Factory, qint64 AEmailID, qint64 AProblemID,
    qint64 ATaskID, void *ABroadcaster, TStdPooledThread *AThread)>;
/// Installs (or, with an empty function, removes) the e-mail linker. Thread-safe.
void InstallProblemEmailLinker(TProblemEmailLinker ALinker);

/// A problem row: pending or solved, owned by a user, raised from a template (maybe by a trigger) on a
/// client and task. Record forms run on the calling thread; class forms with an id fork onto the
/// problems pool without a worker in the frame, read the row ("Query returned no rows") and run the
/// record form there. Every write posts one audit record after the row was written.
class TDBC_ProblemRecord : public TDBC_Record
{
public:
    using TDBC_Record::NotifyDBC_Insert;
    using TDBC_Record::NotifyDBC_Update;
    using TDBC_Record::TDBC_Record;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetProblemID() const { return GetIdentityValue(); }
    qint64 GetProblemOwnerID() const;
    void SetProblemOwnerID(qint64 AOwnerUserID);
    qint64 GetProblemTemplateID() const;
    qint64 GetProblemTriggerID() const;
    qint64 GetCustomerID() const;
    qint64 GetTaskID() const;
    /// 0 for id 0, a missing row or any error.
    static qint64 GetTaskID(TDBC_Factory *ADBC_Factory, qint64 AProblemID);
    bool GetIsSolved() const;
    /// Stamps the server's local time; pending also clears the notification time.
    void SetProblemStatus(bool ASolved);
    TExtRichText GetProblemSolution() const;
    QString GetProblemSolutionPlainText() const;
    /// Stamps the time, stores the trimmed text (Null when empty) and the rich part, clears the
    /// notification time.
    void SetProblemSolution(const TExtRichText &AProblemSolution);
    /// Both the problem time and the notification time take the server time given.
    void SetNotificationTimeStamp(TDateTime ATimeStampServerTZ);
    /// In the workstation's local time; 0 for none.
    TDateTime GetNotificationTimeStampLocal() const;
    TDateTime GetCreationTimeStampLocal() const;

    /// The reason the user is mailed about an action on this problem; empty for none.
    QString GetUserEmailNotificationReason(
        TUserActionType AUserActionType, TUserActionEntityType AEntityType, qint64 AUserID) const;

    /// "Pending problem #57: \"STAFF >> Tax returns >> Missing W-2 >> Ask the client\"".
    QString GetProblemDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// "Unknown problem #N" when the row cannot be read. The descriptor of etProblem.
    static QString GetProblemDescription(
        TDBC_Factory *ADBC_Factory, qint64 AProblemID, bool APartOfSentence, bool AShowDeleted);
    static QString GetProblemDescription(TDBC_Factory *ADBC_Factory, qint64 AProblemID, qint64 AProblemTemplateID,
        const QString &AProblemSolution, bool AIsSolved, bool APartOfSentence, bool AShowDeleted);
    static QString GetProblemDescription(qint64 AProblemID, bool AIsInternal, const QString &AProblemCategoryName,
        const QString &AProblemTemplateName, const QString &AProblemSolution, bool AIsSolved, bool APartOfSentence,
        bool AShowDeleted);

    /// "PROBLEM_OCCURRED" and "PROBLEM_NOTIFIED" as "YYYY-MM-DD HH:NN:SS", "N/A" for 0.
    static void AddProblemMacros(IRichTextMacroManager &ARichTextMacroManager, TDateTime AProblemOccurredLocalTz,
        TDateTime AProblemNotifiedLocalTz);

    // ---- Writes
    /// Inserts the filled row as pending; audit 207 (naming the trigger when there is one). The new id.
    qint64 CreateNewProblem(TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame);
    /// As CreateNewProblem, then links the stored e-mail to the new problem and its task. E-mail id 0:
    /// exactly CreateNewProblem.
    qint64 CreateNewProblemWithEmail(
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, qint64 AEmailID, const TWF_WriteFrame &AFrame);
    /// Builds and inserts a problem on the calling thread (never forks); the caller owns the result.
    static std::unique_ptr<TDBC_ProblemRecord> CreateNewProblem(TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID,
        qint64 ACustomerID, qint64 ATaskID, qint64 AOwnerID, qint64 AProblemTriggerID,
        const TExtRichText &AProblemSolution, TWF_OwnerAssignmentMode AOwnerAssignmentMode,
        const TWF_WriteFrame &AFrame);
    /// As CreateNewProblem with the template's default solution.
    static std::unique_ptr<TDBC_ProblemRecord> CreateProblemFromTemplate(TDBC_Factory *ADBC_Factory,
        qint64 AProblemTemplateID, qint64 ACustomerID, qint64 ATaskID, qint64 ATaskOwnerID, qint64 AProblemTriggerID,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame);
    /// Pending again; audit 208.
    static void RecreateProblem(TDBC_Factory *ADBC_Factory, qint64 AProblemID, const TWF_WriteFrame &AFrame);
    void RecreateProblemWithSolution(const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame);
    static void RecreateProblemWithSolution(TDBC_Factory *ADBC_Factory, qint64 AProblemID,
        const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame);
    /// Solved (the notification time stays); audit 206.
    void SolveProblem(const TWF_WriteFrame &AFrame);
    static void SolveProblem(TDBC_Factory *ADBC_Factory, qint64 AProblemID, const TWF_WriteFrame &AFrame);
    /// Solves and links the stored e-mail as the solution; e-mail id 0: exactly the class SolveProblem.
    static void SolveProblemByEmail(
        TDBC_Factory *ADBC_Factory, qint64 AProblemID, qint64 AEmailID, const TWF_WriteFrame &AFrame);
    void SolveProblemWithSolution(const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame);
    static void SolveProblemWithSolution(TDBC_Factory *ADBC_Factory, qint64 AProblemID,
        const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame);
    /// Writes what the caller changed; audit 209.
    void UpdateProblemSolution(const TWF_WriteFrame &AFrame);
    static void UpdateProblemSolution(TDBC_Factory *ADBC_Factory, qint64 AProblemID,
        const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame);
    /// New owner (0 stores Null), also when unchanged; audit 210.
    void ReassignProblem(
        qint64 ANewOwnerID, TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame);
    static void ReassignProblem(TDBC_Factory *ADBC_Factory, qint64 AProblemID, qint64 ANewOwnerID,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame);
    /// Stamps the time the problem was mailed; audit 209.
    static void UpdateProblemNotificationTimeStamp(
        TDBC_Factory *ADBC_Factory, qint64 AProblemID, TDateTime ATimeStampServerTZ, const TWF_WriteFrame &AFrame);

private:
    const TDBC_Problems &Columns() const;
    TDateTime ServerNowTz() const;
    /// The audit record of a problem write, with the problem's links, solution and description.
    std::unique_ptr<TDBC_UserActionRecord> Prepare(TUserActionType AUserActionType, const TWF_WriteFrame &AFrame) const;
    /// Writes the modified fields and posts the audit record with the extra text (none when empty).
    void WriteAndPost(TUserActionType AUserActionType, const QString &AExtraAction, const TWF_WriteFrame &AFrame,
        bool AWithAssignee = false, TWF_OwnerAssignmentMode AOwnerAssignmentMode = oamManual);
};

/// The values of a problem's macros: its template and solution (long form only), its task's and
/// project's schedule, and its times in the workstation's local time (0 for none).
struct TProblemMacroValues {
    QString ProblemTemplateName;
    TExtRichText ProblemSolution;
    qint64 ProjectTemplateID = 0, ProjectYear = 0, ProjectQuarter = 0, ProjectMonth = 0, ProjectWeek = 0;
    qint64 TaskTemplateID = 0;
    TDateTime ProjectDueBy = 0, TaskDueBy = 0, ProblemOccurredLocalTz = 0, ProblemNotifiedLocalTz = 0;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_Problems>); keeps no rows. Follows the change log from
/// schema 196. Counts any thread; each runs one statement.
class TDBC_Problems : public TDBC_Base
{
public:
    static constexpr int kPollingTablesVersion = 196;

    explicit TDBC_Problems(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The pending problems matching every id that is not 0; on AQuery, or a query of its own when null.
    int GetProblemCount(
        TSQL_Query *AQuery, qint64 ACustomerID, qint64 ATaskID, qint64 AProblemTemplateID, qint64 AProblemTriggerID);
    int GetProblemCountByTask(TSQL_Query *AQuery, qint64 ATaskID);
    int GetProblemCountByProblemTemplate(qint64 AProblemTemplateID);
    int GetProblemCountByProblemTrigger(qint64 AProblemTriggerID);
    /// Pending problems of the project's open tasks made from a task template.
    int GetProblemCountByProject(qint64 AProjectID);
    int GetProblemCountByProblemCategory(qint64 AProblemCategoryID);
    /// Pending problems of the open tasks serviced by the office.
    int GetProblemCountByOffice(qint64 AOfficeID);

    /// The macro values of the problem (with template name and solution when ALong). Raises "Problem not
    /// found for ProblemID=N" without a row (also for a problem without task, or without template when
    /// ALong) and "Multiple problems found for ProblemID=N" for several.
    TProblemMacroValues GetProblemMacros(qint64 AProblemID, bool ALong);

    int IDX_PROBLEM_ID = -1;
    int IDX_PROBLEM_OWNER_ID = -1;
    int IDX_PROBLEM_TEMPLATE_ID = -1;
    int IDX_PROBLEM_TRIGGER_ID = -1;
    int IDX_CUSTOMER_ID = -1;
    int IDX_TASK_ID = -1;
    int IDX_PROBLEM_TIMESTAMP_TZ = -1;
    int IDX_PROBLEM_IS_CLEARED = -1;
    int IDX_PROBLEM_NOTIFIED_TIMESTAMP_TZ = -1;
    int IDX_PROBLEM_SOLUTION = -1;
    int IDX_PROBLEM_SOLUTION_RTF = -1;
    int IDX_PROBLEM_CREATED_TIMESTAMP_UTC = -1;
    int IDX_PROBLEM_UPDATED_TIMESTAMP_UTC = -1;
    int IDX_PROBLEM_DBCMT_ID = -1;

private:
    /// COUNT of the pending problems over the join with the conditions (field, value) joined by AND.
    int Count(TSQL_Query *AQuery, const QString &AJoin, const QList<std::pair<QString, Variant>> &AConditions,
        const QString &ALiteralCondition = QString());

    std::mutex FColumnsLock;
};

/// An in-memory result set of problem rows (TT_EXCEPTIONS, keyed by EX_ID), loaded with the LoadTable
/// forms of TDBC_Table, and the bulk problem writes. Each bulk write forks onto the problems pool without
/// a worker in the frame and otherwise works through the rows on the frame's worker under the table's
/// lock, stopping at the first failure.
class TDBC_ProblemRecordTable : public TDBC_Table
{
public:
    explicit TDBC_ProblemRecordTable(TDBC_Factory *ADBC_Factory);
    static std::unique_ptr<TDBC_ProblemRecordTable> Create(TDBC_Factory *ADBC_Factory);

    /// A new table of the same factory, with copies of every row when asked. The caller owns it.
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;
    /// Every row in table order, under the table's lock; false when the handler stopped.
    bool Iterate(const std::function<void(TDBC_ProblemRecord *ARecord, bool &AStop)> &AIterateHandler);

    static void SolveProblemsByProblemTrigger(
        TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, const TWF_WriteFrame &AFrame);
    static void SolveProblemsByProblemTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID, const TWF_WriteFrame &AFrame);
    /// The pending problems of the task unless the task is completed.
    static void SolveProblemsByTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame);
    /// Every listed problem, solved ones again; the list is copied.
    static void SolveProblems(
        TDBC_Factory *ADBC_Factory, const QList<qint64> &AProblemIDs, const TWF_WriteFrame &AFrame);
    /// The pending problems of the old owner (0: any) and task (0: any) not already the new owner's.
    static void ReassignProblemOwner(TDBC_Factory *ADBC_Factory, qint64 AOldOwnerID, qint64 ANewOwnerID, qint64 ATaskID,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame);
    /// Every listed problem with another owner, solved ones too.
    static void ReassignProblemOwner(TDBC_Factory *ADBC_Factory, const QList<qint64> &AProblemIDs, qint64 ANewOwnerID,
        TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame);
    /// One server time for every listed problem.
    static void UpdateProblemNotificationTimeStamp(
        TDBC_Factory *ADBC_Factory, const QList<qint64> &AProblemIDs, const TWF_WriteFrame &AFrame);

private:
    TDBC_Factory *FDBC_Factory;
};

} // namespace bcv
