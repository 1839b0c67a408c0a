// Problem triggers (TT_INTERRUPTS): the uncached controller with its duplicate test, counts and names,
// the trigger row with its audited writes and the test that raises a problem on a task, and the trigger
// table with the bulk writes of template deletions and the run on a new task.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "records/WorkflowWriteOperation.h"
#include "security/UserActionType.h"

#include <QString>
#include <mutex>

namespace bcv {

class TDBC_ProblemTriggers;

/// A trigger row. Record writes run on the calling thread and post their audit record; class forms fork
/// onto the triggers pool without a worker in the frame and read the row there.
class TDBC_ProblemTriggerRecord : public TDBC_Record
{
public:
    /// The expiration year of a permanent trigger.
    static constexpr qint32 kNoExpirationYear = 9999;

    using TDBC_Record::NotifyDBC_Delete;
    using TDBC_Record::NotifyDBC_Insert;
    using TDBC_Record::NotifyDBC_Update;
    using TDBC_Record::TDBC_Record;

    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetProblemTriggerID() const { return GetIdentityValue(); }
    TEnabledOrDeletedStatus GetProblemTriggerStatus() const;
    void SetProblemTriggerStatus(TEnabledOrDeletedStatus AStatus);
    QString GetProblemTriggerName() const;
    void SetProblemTriggerName(const QString &AName);
    /// 0 and Null read 9999.
    qint32 GetExpirationYear() const;
    void SetExpirationYear(qint32 AExpirationYear);
    void SetNoExpirationYear() { SetExpirationYear(kNoExpirationYear); }
    bool IsPermanent() const;
    static bool IsPermanent(qint32 AExpirationYear)
    {
        return AExpirationYear == kNoExpirationYear || AExpirationYear == 0;
    }
    /// False when permanent; else whether the year is below AYear (0: the current year).
    bool IsExpiredForYear(qint32 AYear) const;
    void SetReturnType(const QString &AReturnType);
    qint64 GetProblemTemplateID() const;
    void SetProblemTemplateID(qint64 AValue);
    qint64 GetTaskTemplateID() const;
    void SetTaskTemplateID(qint64 AValue);
    qint64 GetCustomerID() const;
    void SetCustomerID(qint64 AValue);
    bool GetIsDeleted() const { return GetDeletedValue(); }
    void SetIsDeleted(bool ADeleted) { SetDeletedValue(ADeleted); }
    bool GetIsEnabled() const;
    void SetIsEnabled(bool AEnabled);
    bool GetIsSourceThisOnly() const;
    bool GetIsSourceMasterOnly() const;
    bool GetIsSourceSecondaryOnly() const;
    void SetIsSourceThisOnly(bool AValue);
    void SetIsSourceMasterOnly(bool AValue);
    void SetIsSourceSecondaryOnly(bool AValue);
    void SetSourceCustomerType(bool AnyCustomer, bool AnyMasterCustomer, bool AnySecondaryCustomer);

    /// "Problem trigger #4: \"name\"", "new problem trigger" for id 0, "*DELETED* " in front when asked.
    QString GetProblemTriggerDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// Reads the row (a missing one raises "Query returned no rows"). The descriptor of etProblemTrigger.
    static QString GetProblemTriggerDescription(
        TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, bool APartOfSentence, bool AShowDeleted);

    void CreateNewProblemTrigger(const TWF_WriteFrame &AFrame);
    void UpdateProblemTrigger(const TWF_WriteFrame &AFrame);
    /// Solves the trigger's pending problems first when asked; marks the row deleted; audit 103.
    void DeleteProblemTrigger(bool ASolveProblems, const TWF_WriteFrame &AFrame);
    /// Live and enabled (restores a deleted trigger); audit 104.
    void EnableProblemTrigger(const TWF_WriteFrame &AFrame);
    /// Solves first when asked; live and disabled; audit 105.
    void DisableProblemTrigger(bool ASolveProblems, const TWF_WriteFrame &AFrame);
    static void DeleteProblemTrigger(
        TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, bool ASolveProblems, const TWF_WriteFrame &AFrame);
    static void EnableProblemTrigger(
        TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, const TWF_WriteFrame &AFrame);
    static void DisableProblemTrigger(
        TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, bool ASolveProblems, const TWF_WriteFrame &AFrame);

    /// Raises the trigger's problem on the task when the trigger is live and enabled, the task template
    /// matches, no pending problem of this trigger exists for the task, client and template, and the
    /// client criteria pass. The guard and the insert run under the workflow lock (the frame's, else taken
    /// here). Does not test the expiration year. True when a problem was created. Calling thread.
    bool RunProblemTriggerOnTask(
        qint64 ATaskID, qint64 ATaskTemplateID, qint64 ACustomerID, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame);
    /// Runs the trigger on every open task of every open project; the number of problems raised. Calling
    /// thread, never forks.
    static int RunProblemTrigger(TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, const TWF_WriteFrame &AFrame);

private:
    const TDBC_ProblemTriggers &Columns() const;
    void PostAction(TUserActionType AUserActionType, const TWF_WriteFrame &AFrame) const;
    /// Whether the task's client (or its master or secondary accounts) meets the scope criteria.
    bool ClientCriteriaPass(qint64 ACustomerID) const;
};

/// Bulk trigger writes and the run on a new task. Each does nothing for id 0 and forks onto the triggers
/// pool without a worker in the frame.
class TDBC_ProblemTriggerRecordTable : public TDBC_Table
{
public:
    explicit TDBC_ProblemTriggerRecordTable(TDBC_Factory *ADBC_Factory);

    /// A new table of the same factory, with copies of every row when asked. The caller owns it.
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;
    /// Every row in load order; true when the handler stopped.
    bool Iterate(const std::function<void(TDBC_ProblemTriggerRecord *ARecord, bool &AStop)> &AIterateHandler);

    /// Deletes the live triggers of the problem template, their pending problems solved.
    static void DeleteProblemTriggersByProblemTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID, const TWF_WriteFrame &AFrame);
    /// Deletes the live triggers of the task template, their pending problems solved.
    static void DeleteProblemTriggersByTaskTemplate(
        TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame);
    /// Deletes or disables the live triggers of every task template of the project template.
    static void DeleteProblemTriggersByProjectTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, bool ASolveProblems, const TWF_WriteFrame &AFrame);
    static void DisableProblemTriggersByProjectTemplate(
        TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, bool ASolveProblems, const TWF_WriteFrame &AFrame);
    /// Runs every live, enabled, unexpired trigger on a new task of a project made from a task template.
    static void RunProblemTriggersOnTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID, qint64 ATaskTemplateID,
        qint64 AProjectID, qint64 ACustomerID, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame);

private:
    TDBC_Factory *FDBC_Factory;
};

/// One per factory (TDBC_Factory::GetDBC<TDBC_ProblemTriggers>); keeps no rows and does not poll.
class TDBC_ProblemTriggers : public TDBC_Base
{
public:
    explicit TDBC_ProblemTriggers(TDBC_Factory *ADBC_Factory);

    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// Whether another trigger bears the name (stored names trimmed, compared regardless of case); AStatus
    /// the best status among them (enabled, disabled, deleted); edDeleted when none.
    bool HasDuplicateProblemTriggerName(
        qint64 AIgnoreID, const QString &AProblemTriggerName, TEnabledOrDeletedStatus &AStatus);
    /// Live triggers (disabled ones counted); 0 for id 0.
    int DB_GetProblemTriggerCountByTaskTemplate(qint64 ATaskTemplateID);
    int DB_GetProblemTriggerCountByProjectTemplate(qint64 AProjectTemplateID);
    int DB_GetProblemTriggerCountByProblemTemplate(qint64 AProblemTemplateID);
    int DB_GetProblemTriggerCountByProblemCategory(qint64 AProblemCategoryID);
    /// Reads the row ("Query returned no rows" when missing).
    QString GetProblemTriggerName(qint64 AProblemTriggerID);
    /// "problem trigger #4: \"name\"" (the name compacted and cut at 40), "problem trigger #4" without name.
    QString BuildProblemTriggerName(qint64 AProblemTriggerID, bool APartOfSentence);
    static QString BuildProblemTriggerName(
        qint64 AProblemTriggerID, const QString &AProblemTriggerName, bool APartOfSentence);

    int IDX_PROBLEM_TRIGGER_ID = -1;
    int IDX_PROBLEM_TRIGGER_IS_DELETED = -1;
    int IDX_PROBLEM_TRIGGER_IS_ENABLED = -1;
    int IDX_PROBLEM_TRIGGER_NAME = -1;
    int IDX_CUSTOMER_ID = -1;
    int IDX_TASK_TEMPLATE_ID = -1;
    int IDX_PROBLEM_TEMPLATE_ID = -1;
    int IDX_PROBLEM_TRIGGER_SOURCE_THIS_ONLY = -1;
    int IDX_PROBLEM_TRIGGER_SOURCE_MASTER_ONLY = -1;
    int IDX_PROBLEM_TRIGGER_SOURCE_SLAVE_ONLY = -1;
    int IDX_PROBLEM_TRIGGER_EXPIRATION_YEAR = -1;
    int IDX_PROBLEM_TRIGGER_CUSTOMER_RETURN_TYPE = -1;

private:
    int CountLive(const QString &AJoins, const QList<std::pair<QString, Variant>> &AConditions);

    std::mutex FColumnsLock;
};

} // namespace bcv
