/*
 * Reads, writes and runs problem triggers, the rows of TT_INTERRUPTS that raise a problem on a
 * task made from a given task template. The controller builds empty records and holds the column
 * indexes which the record's field accessors look up through their parent, so a record has to come
 * from CreateDatabaseRecord before its fields can be used. Class-level writes take an id, pass
 * through ForkOrRunWrite or a similar helper, read the row inside the operation and call the
 * instance method, which writes the row and then posts a user action. Runs go from a task or a
 * trigger through the expiration test to RunProblemTriggerOnTask, which applies the remaining
 * tests and creates the problem. Bulk writes pick live triggers by template and hand each one to
 * the same delete or disable methods.
 */
#include "records/problems/ClassDBC_ProblemTriggers.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/problems/ClassDBC_Problems.h"
#include "records/problems/ProblemQueries.h"
#include "security/DBC_UserActionRecord.h"

#include <QDate>

namespace bcv {

namespace {

const QString kTable = QStringLiteral("TT_INTERRUPTS");
// Leads from a trigger to its task template, whose TICKET_TYPE_ID column ties it to a project
// template; the trigger row itself has no such column.
const QString kTaskTemplatesJoin
    = QStringLiteral("INNER JOIN [TT_TASK_TYPES] ON [TT_TASK_TYPES].[TASK_TYPE_ID]=[TT_INTERRUPTS].[TASK_TYPE_ID]");
// Leads from a trigger to its problem template, needed where a count has to test the template's
// own deleted flag or go on to its category.
const QString kProblemTemplatesJoin
    = QStringLiteral("INNER JOIN [TT_EXCEPTION_TYPES] ON [TT_EXCEPTION_TYPES].[ET_ID]=[TT_INTERRUPTS].[ET_ID]");

TDBC_ProblemTriggers &Triggers(TDBC_Factory *ADBC_Factory)
{
    return *ADBC_Factory->GetDBC<TDBC_ProblemTriggers>();
}

// Builds an empty record through the controller, sets the id and selects the row. The downcast
// holds because CreateDatabaseRecord makes a TDBC_ProblemTriggerRecord; release() passes ownership
// straight to the typed pointer, which the caller then owns.
std::unique_ptr<TDBC_ProblemTriggerRecord> ReadTrigger(TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID)
{
    std::unique_ptr<TDBC_ProblemTriggerRecord> trigger(
        static_cast<TDBC_ProblemTriggerRecord *>(Triggers(ADBC_Factory).CreateDatabaseRecord().release()));
    trigger->SetIdentityValue(AProblemTriggerID);
    trigger->ExecSelect();
    return trigger;
}

/// The live triggers the where builder selects (with the joins), ascending.
QList<qint64> LiveTriggerIDs(TDBC_Factory *ADBC_Factory, const QString &AJoins, TSQL_WhereQueryBuilder AWhere)
{
    // AWhere is taken by value, so this extra condition does not reach the caller's builder.
    AddEquals(AWhere, QStringLiteral("[TT_INTERRUPTS].[INT_DELETED]"), Variant(false), ftBoolean);
    // Trimming drops the trailing space that remains when AJoins is empty.
    return SelectIDs(ADBC_Factory, QStringLiteral("[TT_INTERRUPTS].[INT_ID]"),
        (QStringLiteral("FROM [TT_INTERRUPTS] ") + AJoins).trimmed(), AWhere);
}

// Supplies the triggers' thread pool to ForEachID. The ids come as a function and not as a list,
// so the query is not run here but left to ForEachID.
void ForEachTrigger(TDBC_Factory *ADBC_Factory, const QString &AWhat, const TWF_WriteFrame &AFrame,
    std::function<QList<qint64>()> AIDs, std::function<void(qint64 AID, const TWF_WriteFrame &AFrame)> AOperation)
{
    ForEachID(Triggers(ADBC_Factory).ThreadPool(), AWhat, AFrame, std::move(AIDs), std::move(AOperation));
}

} // namespace

// ---- Record: fields

const TDBC_ProblemTriggers &TDBC_ProblemTriggerRecord::Columns() const
{
    // Records are created with the controller as parent, which is what makes this cast valid. Each
    // accessor by index below depends on it.
    return *static_cast<const TDBC_ProblemTriggers *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_ProblemTriggerRecord::GetCopy() const
{
    return std::make_unique<TDBC_ProblemTriggerRecord>(*this);
}

// Folds two flags into one status. Deletion wins: a row that is both deleted and enabled reads
// edDeleted.
TEnabledOrDeletedStatus TDBC_ProblemTriggerRecord::GetProblemTriggerStatus() const
{
    if (GetIsDeleted())
        return edDeleted;
    return GetIsEnabled() ? edEnabled : edDisabled;
}

// Writes both flags on each call, so setting edDeleted also clears the enabled flag, and setting
// edDisabled also takes the deletion back.
void TDBC_ProblemTriggerRecord::SetProblemTriggerStatus(TEnabledOrDeletedStatus AStatus)
{
    SetIsDeleted(AStatus == edDeleted);
    SetIsEnabled(AStatus == edEnabled);
}

QString TDBC_ProblemTriggerRecord::GetProblemTriggerName() const
{
    return GetStringByIndex(Columns().IDX_PROBLEM_TRIGGER_NAME);
}

void TDBC_ProblemTriggerRecord::SetProblemTriggerName(const QString &AName)
{
    SetStringByIndex(Columns().IDX_PROBLEM_TRIGGER_NAME, AName);
}

qint32 TDBC_ProblemTriggerRecord::GetExpirationYear() const
{
    const qint32 year = GetIntegerOrZeroByIndex(Columns().IDX_PROBLEM_TRIGGER_EXPIRATION_YEAR);
    // Rows without a year are reported with the permanent year, so callers see one value for "no
    // expiration" whichever way it is stored.
    return year == 0 ? kNoExpirationYear : year;
}

void TDBC_ProblemTriggerRecord::SetExpirationYear(qint32 AExpirationYear)
{
    SetIntegerByIndex(Columns().IDX_PROBLEM_TRIGGER_EXPIRATION_YEAR, AExpirationYear);
}

// Tests the stored number and not GetExpirationYear; the result is the same, since the static form
// accepts both 0 and 9999.
bool TDBC_ProblemTriggerRecord::IsPermanent() const
{
    return IsPermanent(GetIntegerOrZeroByIndex(Columns().IDX_PROBLEM_TRIGGER_EXPIRATION_YEAR));
}

bool TDBC_ProblemTriggerRecord::IsExpiredForYear(qint32 AYear) const
{
    const qint32 expiration = GetExpirationYear();
    if (IsPermanent(expiration))
        return false;
    // The expiration year itself still counts as valid: with 2023 stored, year 2023 gives 2023 <
    // 2023, not expired, and year 2024 gives expired. A year of 0 is replaced by the current year
    // of the local clock.
    return expiration < (AYear == 0 ? QDate::currentDate().year() : AYear);
}

void TDBC_ProblemTriggerRecord::SetReturnType(const QString &AReturnType)
{
    SetStringByIndex(Columns().IDX_PROBLEM_TRIGGER_CUSTOMER_RETURN_TYPE, AReturnType);
}

qint64 TDBC_ProblemTriggerRecord::GetProblemTemplateID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_PROBLEM_TEMPLATE_ID);
}
void TDBC_ProblemTriggerRecord::SetProblemTemplateID(qint64 AValue)
{
    SetIdOrZeroByIndex(Columns().IDX_PROBLEM_TEMPLATE_ID, AValue);
}
qint64 TDBC_ProblemTriggerRecord::GetTaskTemplateID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_TASK_TEMPLATE_ID);
}
void TDBC_ProblemTriggerRecord::SetTaskTemplateID(qint64 AValue)
{
    SetIdOrZeroByIndex(Columns().IDX_TASK_TEMPLATE_ID, AValue);
}
qint64 TDBC_ProblemTriggerRecord::GetCustomerID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_CUSTOMER_ID);
}
void TDBC_ProblemTriggerRecord::SetCustomerID(qint64 AValue)
{
    SetIdOrZeroByIndex(Columns().IDX_CUSTOMER_ID, AValue);
}
bool TDBC_ProblemTriggerRecord::GetIsEnabled() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_PROBLEM_TRIGGER_IS_ENABLED);
}
void TDBC_ProblemTriggerRecord::SetIsEnabled(bool AEnabled)
{
    SetValueByIndex(Columns().IDX_PROBLEM_TRIGGER_IS_ENABLED, Variant(AEnabled));
}
bool TDBC_ProblemTriggerRecord::GetIsSourceThisOnly() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_PROBLEM_TRIGGER_SOURCE_THIS_ONLY);
}
bool TDBC_ProblemTriggerRecord::GetIsSourceMasterOnly() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_PROBLEM_TRIGGER_SOURCE_MASTER_ONLY);
}
bool TDBC_ProblemTriggerRecord::GetIsSourceSecondaryOnly() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_PROBLEM_TRIGGER_SOURCE_SLAVE_ONLY);
}
void TDBC_ProblemTriggerRecord::SetIsSourceThisOnly(bool AValue)
{
    SetValueByIndex(Columns().IDX_PROBLEM_TRIGGER_SOURCE_THIS_ONLY, Variant(AValue));
}
void TDBC_ProblemTriggerRecord::SetIsSourceMasterOnly(bool AValue)
{
    SetValueByIndex(Columns().IDX_PROBLEM_TRIGGER_SOURCE_MASTER_ONLY, Variant(AValue));
}
void TDBC_ProblemTriggerRecord::SetIsSourceSecondaryOnly(bool AValue)
{
    SetValueByIndex(Columns().IDX_PROBLEM_TRIGGER_SOURCE_SLAVE_ONLY, Variant(AValue));
}
// Replaces all three scope flags together, so a flag passed as false is cleared. With all three
// false ClientCriteriaPass lets every client through, and the customer and return type of the
// trigger are then not looked at.
void TDBC_ProblemTriggerRecord::SetSourceCustomerType(
    bool AnyCustomer, bool AnyMasterCustomer, bool AnySecondaryCustomer)
{
    SetIsSourceThisOnly(AnyCustomer);
    SetIsSourceMasterOnly(AnyMasterCustomer);
    SetIsSourceSecondaryOnly(AnySecondaryCustomer);
}

// ---- Record: texts

QString TDBC_ProblemTriggerRecord::GetProblemTriggerDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetProblemTriggerID();
    // An unsaved trigger has neither number nor stored row to name, so its text leaves out the
    // name and also the deleted marker.
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new problem trigger") : QStringLiteral("New problem trigger");
    QString text = (APartOfSentence ? QStringLiteral("problem trigger #") : QStringLiteral("Problem trigger #"))
        + QString::number(id) + QStringLiteral(": \"") + GetProblemTriggerName() + QLatin1Char('"');
    if (AShowDeleted && GetIsDeleted())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_ProblemTriggerRecord::GetProblemTriggerDescription(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, bool APartOfSentence, bool AShowDeleted)
{
    // Answered before the read, because there is no row with id 0 to select.
    if (AProblemTriggerID == 0)
        return APartOfSentence ? QStringLiteral("new problem trigger") : QStringLiteral("New problem trigger");
    return ReadTrigger(ADBC_Factory, AProblemTriggerID)->GetProblemTriggerDescription(APartOfSentence, AShowDeleted);
}

// ---- Record: writes

void TDBC_ProblemTriggerRecord::PostAction(TUserActionType AUserActionType, const TWF_WriteFrame &AFrame) const
{
    // The action is filed under the trigger's current id, so callers post it after their row
    // write. The description is taken from the record in memory, in its lower-case form and
    // without the deleted marker, as the action type already tells of a deletion.
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeProblemTrigger, GetProblemTriggerID(), AFrame.SessionMutex);
    action->ForObject(GetProblemTriggerDescription(true, false));
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
}

void TDBC_ProblemTriggerRecord::CreateNewProblemTrigger(const TWF_WriteFrame &AFrame)
{
    // Clears the id, so a record that was loaded or copied from an existing trigger is stored as a
    // new row.
    SetIdentityValue(0);
    NotifyDBC_Insert(AFrame.Broadcaster);
    // Has to follow the insert: while the id is 0, the action would carry no trigger number and
    // its text would read "new problem trigger".
    PostAction(uatCreate, AFrame);
}

void TDBC_ProblemTriggerRecord::UpdateProblemTrigger(const TWF_WriteFrame &AFrame)
{
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(uatUpdate, AFrame);
}

void TDBC_ProblemTriggerRecord::DeleteProblemTrigger(bool ASolveProblems, const TWF_WriteFrame &AFrame)
{
    // Problems are solved while the trigger is still live. The class form does this itself and
    // passes false here, so that the work is not done twice.
    if (ASolveProblems)
        TDBC_ProblemRecordTable::SolveProblemsByProblemTrigger(
            FParentDBC->DBC_Factory(), GetProblemTriggerID(), AFrame);
    // The reset has to come before the setter; the other way round it would act on the very change
    // that is to be written.
    ResetModified();
    SetIsDeleted(true);
    NotifyDBC_Delete(AFrame.Broadcaster);
    PostAction(uatDelete, AFrame);
}

void TDBC_ProblemTriggerRecord::EnableProblemTrigger(const TWF_WriteFrame &AFrame)
{
    ResetModified();
    // Clearing the deletion flag is what lets this also restore a deleted trigger; with the
    // enabled flag alone GetProblemTriggerStatus would still answer edDeleted.
    SetIsDeleted(false);
    SetIsEnabled(true);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(uatEnable, AFrame);
}

void TDBC_ProblemTriggerRecord::DisableProblemTrigger(bool ASolveProblems, const TWF_WriteFrame &AFrame)
{
    if (ASolveProblems)
        TDBC_ProblemRecordTable::SolveProblemsByProblemTrigger(
            FParentDBC->DBC_Factory(), GetProblemTriggerID(), AFrame);
    ResetModified();
    // Disabling a deleted trigger brings it back as a live, disabled one, since both flags are
    // written.
    SetIsDeleted(false);
    SetIsEnabled(false);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(uatDisable, AFrame);
}

void TDBC_ProblemTriggerRecord::DeleteProblemTrigger(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, bool ASolveProblems, const TWF_WriteFrame &AFrame)
{
    if (AProblemTriggerID == 0)
        return;
    // The lambda copies its arguments, because the caller may have returned by the time a worker
    // runs it. Writes inside use AWorkerFrame, the frame handed to the operation, and not the
    // caller's AFrame.
    ForkOrRunWrite(Triggers(ADBC_Factory).ThreadPool(), AFrame, QStringLiteral("Deleting a problem trigger"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            if (ASolveProblems)
                TDBC_ProblemRecordTable::SolveProblemsByProblemTrigger(ADBC_Factory, AProblemTriggerID, AWorkerFrame);
            // The row is read only after the problems are solved, and false keeps the instance
            // method from solving them again.
            ReadTrigger(ADBC_Factory, AProblemTriggerID)->DeleteProblemTrigger(false, AWorkerFrame);
        });
}

void TDBC_ProblemTriggerRecord::EnableProblemTrigger(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, const TWF_WriteFrame &AFrame)
{
    // Enabling has no problems to solve, so the general single-record helper is enough: it
    // supplies the record, and the lambda only casts it to the trigger type and calls the instance
    // method.
    RunRecordWrite(&Triggers(ADBC_Factory), AProblemTriggerID, AFrame, QStringLiteral("Enabling a problem trigger"),
        [](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            static_cast<TDBC_ProblemTriggerRecord &>(ARecord).EnableProblemTrigger(AWorkerFrame);
        });
}

void TDBC_ProblemTriggerRecord::DisableProblemTrigger(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, bool ASolveProblems, const TWF_WriteFrame &AFrame)
{
    if (AProblemTriggerID == 0)
        return;
    // Same course as the class form of the delete: solve by id first, then read the row and
    // disable it with solving switched off.
    ForkOrRunWrite(Triggers(ADBC_Factory).ThreadPool(), AFrame, QStringLiteral("Disabling a problem trigger"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            if (ASolveProblems)
                TDBC_ProblemRecordTable::SolveProblemsByProblemTrigger(ADBC_Factory, AProblemTriggerID, AWorkerFrame);
            ReadTrigger(ADBC_Factory, AProblemTriggerID)->DisableProblemTrigger(false, AWorkerFrame);
        });
}

// ---- Record: running

bool TDBC_ProblemTriggerRecord::ClientCriteriaPass(qint64 ACustomerID) const
{
    const bool thisOnly = GetIsSourceThisOnly();
    const bool masterOnly = GetIsSourceMasterOnly();
    const bool secondaryOnly = GetIsSourceSecondaryOnly();
    // Without a scope flag there is no restriction, and the customer lookups are skipped.
    if (!thisOnly && !masterOnly && !secondaryOnly)
        return true;
    TDBC_Customers &customers = *FParentDBC->DBC_Factory()->GetDBC<TDBC_Customers>();
    const qint64 triggerCustomer = GetCustomerID();
    const QString returnType = Trim(GetStringByIndex(Columns().IDX_PROBLEM_TRIGGER_CUSTOMER_RETURN_TYPE));
    // An unset customer or an empty return type on the trigger acts as a wildcard; whatever is set
    // must match. Return types are compared trimmed but with regard to case.
    const auto matches = [&](qint64 AClient) {
        return (triggerCustomer == 0 || triggerCustomer == AClient)
            && (returnType.isEmpty() || Trim(customers.GetCustomerReturnType(AClient)) == returnType);
    };
    // 0 stands for an account that has no primary account above it; the next tests treat such an
    // account as a master. A task without client also gives 0, hence the separate ACustomerID
    // tests.
    const qint64 primary = ACustomerID == 0 ? 0 : customers.GetPrimaryCustomerID(ACustomerID);
    if (masterOnly && (primary != 0 || ACustomerID == 0))
        return false;
    // Only a client that has a primary account goes on. If client 12 has primary 7, it passes this
    // test, while client 7 itself, with primary 0, is turned away.
    if (secondaryOnly && (primary == 0 || ACustomerID == 0))
        return false;
    if (thisOnly && !matches(ACustomerID))
        return false;
    // Here the primary account is compared, not the client: a trigger set to customer 7 fires for
    // client 12 when 7 is the primary of 12.
    if (secondaryOnly && !matches(primary))
        return false;
    // A master passes when at least one of its secondary accounts matches: for master 7 with
    // secondaries 12 and 15, a trigger set to customer 12 fires. A master without secondary
    // accounts fails even if the trigger names no customer.
    if (masterOnly) {
        bool anyMatched = false;
        // The ids arrive as text. toLongLong gives 0 for text that is no number.
        for (const QString &secondary : customers.GetSecondaryCustomerIDs(ACustomerID))
            anyMatched = matches(secondary.toLongLong()) || anyMatched;
        if (!anyMatched)
            return false;
    }
    return true;
}

bool TDBC_ProblemTriggerRecord::RunProblemTriggerOnTask(
    qint64 ATaskID, qint64 ATaskTemplateID, qint64 ACustomerID, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame)
{
    // A template mismatch is an ordinary outcome, not an error: both callers in this code offer
    // tasks without filtering them by the trigger's task template.
    if (GetProblemTriggerStatus() != edEnabled || GetTaskTemplateID() != ATaskTemplateID)
        return false;
    TDBC_Factory *factory = FParentDBC->DBC_Factory();
    // The duplicate guard and the insert must not interleave with another run of this workstation: both
    // run under the workflow lock (the caller's, else taken here). Another workstation can still race.
    TWF_WriteFrame frame = AFrame;
    // The caller's frame is const, so the mutex goes into a copy. The create call below must be
    // given this copy; with AFrame it would run without the mutex obtained here.
    if (!frame.AtomicMutex)
        frame.AtomicMutex = factory->GetWorkFlowAtomicMutex();
    // The trigger id is part of the key, so a problem raised on the same task by a different
    // trigger does not hold this one back.
    if (factory->GetDBC<TDBC_Problems>()->GetProblemCount(
            nullptr, ACustomerID, ATaskID, GetProblemTemplateID(), GetProblemTriggerID())
        > 0)
        return false;
    if (!ClientCriteriaPass(ACustomerID))
        return false;
    TDBC_ProblemRecord::CreateProblemFromTemplate(factory, GetProblemTemplateID(), ACustomerID, ATaskID, ATaskOwnerID,
        GetProblemTriggerID(), oamFromCurrentTask, frame);
    return true;
}

int TDBC_ProblemTriggerRecord::RunProblemTrigger(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, const TWF_WriteFrame &AFrame)
{
    // One record serves the whole run, so a change made to the trigger's row meanwhile is not
    // noticed by the tests below.
    std::unique_ptr<TDBC_ProblemTriggerRecord> trigger = ReadTrigger(ADBC_Factory, AProblemTriggerID);
    if (trigger->GetProblemTriggerStatus() != edEnabled)
        return 0;
    // The members stand in the order of the SELECT columns, because each row is filled by
    // position.
    struct TOpenTask {
        qint32 Year;
        qint64 Task, TaskTemplate, Customer, Owner;
    };
    // The tasks are gathered first and the trigger is run afterwards, which keeps problem writes
    // out of the loop that is still reading the query.
    QList<TOpenTask> tasks;
    TSQL_WhereQueryBuilder where;
    AddEquals(where, QStringLiteral("[TT_TASKS].[TASK_COMPLETED]"), Variant(false), ftBoolean);
    AddEquals(where, QStringLiteral("[TT_TICKETS].[TICKET_CLOSED]"), Variant(false), ftBoolean);
    AddEquals(where, QStringLiteral("[TT_TICKETS].[TICKET_DELETED]"), Variant(false), ftBoolean);
    const TSQL_Parameters statement = SelectStatement(
        QStringLiteral("SELECT [TT_TICKETS].[TICKET_YEAR], [TT_TASKS].[TASK_ID], [TT_TASKS].[TASK_TYPE_ID], "
                       "[TT_TASKS].[CUSTOMER_ID], [TT_TASKS].[TASK_OWNER]"),
        QStringLiteral("FROM [TT_TASKS] INNER JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID]=[TT_TASKS].[TICKET_ID]"),
        where);
    ADBC_Factory->sqlIterate(statement, [&](TSQL_Query &AQuery) {
        // Null columns become 0: a task without customer or owner is kept, and a project without
        // year is later judged by the current year.
        const auto id = [&](int AIndex) {
            const Variant value = AQuery.Field(AIndex).Value();
            return value.IsNull() ? qint64(0) : value.ToInt64();
        };
        tasks.append({qint32(id(0)), id(1), id(2), id(3), id(4)});
    });
    int raised = 0;
    // Expiration is tested per task because it depends on the year of the task's project. A
    // trigger expiring in 2023 can still raise problems on open 2023 projects while those of 2024
    // are skipped.
    for (const TOpenTask &task : tasks)
        if (!trigger->IsExpiredForYear(task.Year)
            && trigger->RunProblemTriggerOnTask(task.Task, task.TaskTemplate, task.Customer, task.Owner, AFrame))
            ++raised;
    return raised;
}

// ---- Record table

TDBC_ProblemTriggerRecordTable::TDBC_ProblemTriggerRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(&Triggers(ADBC_Factory), QStringLiteral("TT_INTERRUPTS"), QStringLiteral("INT_ID"),
        QStringLiteral("INT_DELETED"), QString(), 0),
      FDBC_Factory(ADBC_Factory)
{ }

// The copy starts empty, bound to the same factory, and is filled from this table only on request.
std::unique_ptr<TSQL_Table> TDBC_ProblemTriggerRecordTable::GetCopy(bool ACopyRecords)
{
    auto copy = std::make_unique<TDBC_ProblemTriggerRecordTable>(FDBC_Factory);
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

bool TDBC_ProblemTriggerRecordTable::Iterate(
    const std::function<void(TDBC_ProblemTriggerRecord *ARecord, bool &AStop)> &AIterateHandler)
{
    // Visits rows under the fAll filter and passes AStop through by reference, so the handler ends
    // the loop by setting it. The cast relies on the table's records coming from the triggers
    // controller.
    return TSQL_Table::Iterate(fAll, [&](TSQL_Record *ARecord, bool &AStop) {
        AIterateHandler(static_cast<TDBC_ProblemTriggerRecord *>(ARecord), AStop);
    });
}

// ---- Bulk writes

namespace {

/// Deletes the live triggers whose id column AField holds AID, their pending problems solved.
void DeleteLiveTriggers(
    TDBC_Factory *ADBC_Factory, const QString &AWhat, const QString &AField, qint64 AID, const TWF_WriteFrame &AFrame)
{
    // Without this test an id of 0 would go into the condition as a value to search for.
    if (AID == 0)
        return;
    // Copying the captures matters here: AWhat and AField are references, often to temporaries of
    // the caller, and [=] stores the strings themselves for the worker.
    ForkOrRunWrite(Triggers(ADBC_Factory).ThreadPool(), AFrame, AWhat, [=](const TWF_WriteFrame &AWorkerFrame) {
        TDBC_ProblemTriggerRecordTable table(ADBC_Factory);
        TSQL_WhereQueryBuilder where;
        AddEquals(where, QStringLiteral("[TT_INTERRUPTS].[INT_DELETED]"), Variant(false), ftBoolean);
        // AField goes into the condition as it is, so it must be a qualified column of
        // TT_INTERRUPTS, the table being loaded.
        AddEquals(where, AField, Variant(AID), ftLargeint);
        table.LoadTable(where, QString(), {});
        // Uses the instance form, since the rows are already loaded and the work already runs
        // under the worker's frame. Passing true solves each trigger's problems just before its
        // row is marked.
        table.Iterate(
            [&](TDBC_ProblemTriggerRecord *ARecord, bool &) { ARecord->DeleteProblemTrigger(true, AWorkerFrame); });
    });
}

} // namespace

// Matches on the trigger's own ET_ID column, so the problem template's row is not consulted and
// may itself be marked deleted already.
void TDBC_ProblemTriggerRecordTable::DeleteProblemTriggersByProblemTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID, const TWF_WriteFrame &AFrame)
{
    DeleteLiveTriggers(ADBC_Factory, QStringLiteral("Deleting the problem triggers of a problem template"),
        QStringLiteral("[TT_INTERRUPTS].[ET_ID]"), AProblemTemplateID, AFrame);
}

void TDBC_ProblemTriggerRecordTable::DeleteProblemTriggersByTaskTemplate(
    TDBC_Factory *ADBC_Factory, qint64 ATaskTemplateID, const TWF_WriteFrame &AFrame)
{
    DeleteLiveTriggers(ADBC_Factory, QStringLiteral("Deleting the problem triggers of a task template"),
        QStringLiteral("[TT_INTERRUPTS].[TASK_TYPE_ID]"), ATaskTemplateID, AFrame);
}

namespace {

// Selects through the task template join without testing whether the task template is deleted. The
// count by project template does test it, so this list can hold triggers which that count leaves
// out.
QList<qint64> ProjectTemplateTriggerIDs(TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID)
{
    TSQL_WhereQueryBuilder where;
    AddEquals(where, QStringLiteral("[TT_TASK_TYPES].[TICKET_TYPE_ID]"), Variant(AProjectTemplateID), ftLargeint);
    return LiveTriggerIDs(ADBC_Factory, kTaskTemplatesJoin, where);
}

} // namespace

void TDBC_ProblemTriggerRecordTable::DeleteProblemTriggersByProjectTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, bool ASolveProblems, const TWF_WriteFrame &AFrame)
{
    if (AProjectTemplateID == 0)
        return;
    // The ids are selected inside the operation, and each trigger is then read and written on its
    // own by the class form. That form receives the worker's frame, as the solve and delete steps
    // need it.
    ForEachTrigger(
        ADBC_Factory, QStringLiteral("Deleting the problem triggers of a project template"), AFrame,
        [=] { return ProjectTemplateTriggerIDs(ADBC_Factory, AProjectTemplateID); },
        [=](qint64 AID, const TWF_WriteFrame &AWorkerFrame) {
            TDBC_ProblemTriggerRecord::DeleteProblemTrigger(ADBC_Factory, AID, ASolveProblems, AWorkerFrame);
        });
}

void TDBC_ProblemTriggerRecordTable::DisableProblemTriggersByProjectTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProjectTemplateID, bool ASolveProblems, const TWF_WriteFrame &AFrame)
{
    if (AProjectTemplateID == 0)
        return;
    // The selection also returns triggers that are disabled already; they are written and get a
    // user action again.
    ForEachTrigger(
        ADBC_Factory, QStringLiteral("Disabling the problem triggers of a project template"), AFrame,
        [=] { return ProjectTemplateTriggerIDs(ADBC_Factory, AProjectTemplateID); },
        [=](qint64 AID, const TWF_WriteFrame &AWorkerFrame) {
            TDBC_ProblemTriggerRecord::DisableProblemTrigger(ADBC_Factory, AID, ASolveProblems, AWorkerFrame);
        });
}

void TDBC_ProblemTriggerRecordTable::RunProblemTriggersOnTask(TDBC_Factory *ADBC_Factory, qint64 ATaskID,
    qint64 ATaskTemplateID, qint64 AProjectID, qint64 ACustomerID, qint64 ATaskOwnerID, const TWF_WriteFrame &AFrame)
{
    // The project id is needed to find the year and the template id to match triggers, so without
    // either there is nothing to test. A customer or owner of 0 is let through.
    if (ATaskID == 0 || AProjectID == 0 || ATaskTemplateID == 0)
        return;
    ForkOrRunWrite(Triggers(ADBC_Factory).ThreadPool(), AFrame,
        QStringLiteral("Running the problem triggers of a task"), [=](const TWF_WriteFrame &AWorkerFrame) {
            // Read once, as all triggers are tested against the year of the same project.
            const Variant year = ADBC_Factory->sqlGetValue(
                QStringLiteral("SELECT [TICKET_YEAR] AS [RESULT] FROM [TT_TICKETS] WHERE [TICKET_ID]=:TICKET_ID"),
                {{QStringLiteral("TICKET_ID"), Variant(AProjectID), ftLargeint, {}}});
            TSQL_WhereQueryBuilder where;
            where.AddCondition(QStringLiteral("[TT_INTERRUPTS].[INT_ENABLED]"), Variant(false), ftBoolean,
                QStringLiteral("<>"), QStringLiteral("AND"));
            // The query narrows by live and enabled only; the task template is compared later in
            // RunProblemTriggerOnTask. The status is tested there once more on the freshly read
            // row, so a trigger disabled since the query is skipped.
            for (qint64 id : LiveTriggerIDs(ADBC_Factory, QString(), where)) {
                std::unique_ptr<TDBC_ProblemTriggerRecord> trigger = ReadTrigger(ADBC_Factory, id);
                // A missing project or a Null year becomes 0, which makes the test fall back on
                // the current year.
                if (!trigger->IsExpiredForYear(year.IsNull() ? 0 : qint32(year.ToInt64())))
                    trigger->RunProblemTriggerOnTask(ATaskID, ATaskTemplateID, ACustomerID, ATaskOwnerID, AWorkerFrame);
            }
        });
}

// ---- Controller

TDBC_ProblemTriggers::TDBC_ProblemTriggers(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etProblemTrigger) { }

void TDBC_ProblemTriggers::Clear()
{
    // The base call stays outside the guard: std::mutex is not recursive, so any path from it back
    // into a method that takes FColumnsLock would deadlock.
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    // -1 marks an index as not known. A column added to CreateDatabaseRecord needs its index in
    // this list too, or it would keep its old value after a clear.
    for (int *index : {&IDX_PROBLEM_TRIGGER_ID, &IDX_PROBLEM_TRIGGER_IS_DELETED, &IDX_PROBLEM_TRIGGER_IS_ENABLED,
             &IDX_PROBLEM_TRIGGER_NAME, &IDX_CUSTOMER_ID, &IDX_TASK_TEMPLATE_ID, &IDX_PROBLEM_TEMPLATE_ID,
             &IDX_PROBLEM_TRIGGER_SOURCE_THIS_ONLY, &IDX_PROBLEM_TRIGGER_SOURCE_MASTER_ONLY,
             &IDX_PROBLEM_TRIGGER_SOURCE_SLAVE_ONLY, &IDX_PROBLEM_TRIGGER_EXPIRATION_YEAR,
             &IDX_PROBLEM_TRIGGER_CUSTOMER_RETURN_TYPE})
        *index = -1;
}

// Builds a record with the id and deletion columns from the constructor and the rest added one by
// one, each with its index member passed by reference. The guard keeps two threads from working on
// these shared members together.
std::unique_ptr<TDBC_Record> TDBC_ProblemTriggers::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_ProblemTriggerRecord>(this, kTable, QStringLiteral("INT_ID"), 0,
        IDX_PROBLEM_TRIGGER_ID, QStringLiteral("INT_DELETED"), false, IDX_PROBLEM_TRIGGER_IS_DELETED, 12);
    const auto add = [&](const char *AName, TFieldType AType, int &AIndex) {
        // Fields start as Null, which is why the getters use the variants that read Null as zero
        // or false.
        record->AddField(QString::fromLatin1(AName), AType, Variant::Null(), AIndex);
    };
    add("INT_NAME", ftWideString, IDX_PROBLEM_TRIGGER_NAME);
    add("INT_ENABLED", ftBoolean, IDX_PROBLEM_TRIGGER_IS_ENABLED);
    add("CUSTOMER_ID", ftLargeint, IDX_CUSTOMER_ID);
    add("TASK_TYPE_ID", ftLargeint, IDX_TASK_TEMPLATE_ID);
    add("ET_ID", ftLargeint, IDX_PROBLEM_TEMPLATE_ID);
    add("INT_SOURCE_THIS_ONLY", ftBoolean, IDX_PROBLEM_TRIGGER_SOURCE_THIS_ONLY);
    add("INT_SOURCE_MASTER_ONLY", ftBoolean, IDX_PROBLEM_TRIGGER_SOURCE_MASTER_ONLY);
    add("INT_SOURCE_SLAVE_ONLY", ftBoolean, IDX_PROBLEM_TRIGGER_SOURCE_SLAVE_ONLY);
    add("CUSTOMER_RETURN_TYPE", ftWideString, IDX_PROBLEM_TRIGGER_CUSTOMER_RETURN_TYPE);
    add("EXPIRATION_YEAR", ftInteger, IDX_PROBLEM_TRIGGER_EXPIRATION_YEAR);
    return record;
}

// Reads all triggers and compares names in code, so trimming and the loose comparison need no
// support from the database. AProblemTriggerName itself is not trimmed here: a caller passing
// outer spaces will not match a trimmed stored name.
bool TDBC_ProblemTriggers::HasDuplicateProblemTriggerName(
    qint64 AIgnoreID, const QString &AProblemTriggerName, TEnabledOrDeletedStatus &AStatus)
{
    AStatus = edDeleted;
    bool found = false;
    DBC_Factory()->sqlIterate(
        QStringLiteral("SELECT [INT_ID], [INT_NAME], [INT_ENABLED], [INT_DELETED] FROM [TT_INTERRUPTS]"),
        [&](TSQL_Query &AQuery) {
            const Variant id = AQuery.Field(0).Value();
            // Leaves out the trigger being edited, which would otherwise collide with its own
            // name. With AIgnoreID 0, for a new trigger, no row is left out.
            if (AIgnoreID != 0 && !id.IsNull() && id.ToInt64() == AIgnoreID)
                return;
            const Variant name = AQuery.Field(1).Value();
            if (!SameTextFast(Trim(name.IsNull() ? QString() : name.ToString()), AProblemTriggerName))
                return;
            const auto flag = [&](int AIndex) {
                const Variant value = AQuery.Field(AIndex).Value();
                return !value.IsNull() && value.ToInt64() != 0;
            };
            const TEnabledOrDeletedStatus status = flag(3) ? edDeleted : (flag(2) ? edEnabled : edDisabled);
            // Keeps the lowest status value, relying on the enum running enabled, disabled,
            // deleted. If one deleted and one disabled trigger share the name, the answer is
            // disabled.
            if (!found || status < AStatus)
                AStatus = status;
            found = true;
        });
    return found;
}

// Combines the caller's conditions with the live test. The joins must bring in every table that
// the conditions name.
int TDBC_ProblemTriggers::CountLive(const QString &AJoins, const QList<std::pair<QString, Variant>> &AConditions)
{
    TSQL_WhereQueryBuilder where;
    // The parameter type follows from the value: booleans are bound as such and anything else as a
    // large integer, so a text condition does not fit this method.
    for (const auto &[field, value] : AConditions)
        AddEquals(where, field, value, value.VarType() == varBoolean ? ftBoolean : ftLargeint);
    AddEquals(where, QStringLiteral("[TT_INTERRUPTS].[INT_DELETED]"), Variant(false), ftBoolean);
    const Variant value = DBC_Factory()->sqlGetValue(
        SelectStatement(QStringLiteral("SELECT COUNT([TT_INTERRUPTS].[INT_ID]) AS [RESULT]"),
            (QStringLiteral("FROM [TT_INTERRUPTS] ") + AJoins).trimmed(), where));
    return value.IsNull() ? 0 : int(value.ToInt64());
}

int TDBC_ProblemTriggers::DB_GetProblemTriggerCountByTaskTemplate(qint64 ATaskTemplateID)
{
    return ATaskTemplateID == 0
        ? 0
        : CountLive(QString(), {{QStringLiteral("[TT_INTERRUPTS].[TASK_TYPE_ID]"), Variant(ATaskTemplateID)}});
}

// Counts only triggers whose task template is live as well, so a live trigger left on a deleted
// task template does not show up.
int TDBC_ProblemTriggers::DB_GetProblemTriggerCountByProjectTemplate(qint64 AProjectTemplateID)
{
    return AProjectTemplateID == 0
        ? 0
        : CountLive(kTaskTemplatesJoin,
            {{QStringLiteral("[TT_TASK_TYPES].[TICKET_TYPE_ID]"), Variant(AProjectTemplateID)},
                {QStringLiteral("[TT_TASK_TYPES].[TASK_TYPE_DELETED]"), Variant(false)}});
}

// The join is there for the ET_DELETED test; the id alone could be compared on the trigger row.
int TDBC_ProblemTriggers::DB_GetProblemTriggerCountByProblemTemplate(qint64 AProblemTemplateID)
{
    return AProblemTemplateID == 0 ? 0
                                   : CountLive(kProblemTemplatesJoin,
                                       {{QStringLiteral("[TT_EXCEPTION_TYPES].[ET_ID]"), Variant(AProblemTemplateID)},
                                           {QStringLiteral("[TT_EXCEPTION_TYPES].[ET_DELETED]"), Variant(false)}});
}

// Goes two joins deep, from trigger to problem template to category, and drops a trigger as soon
// as any of the three rows is marked deleted.
int TDBC_ProblemTriggers::DB_GetProblemTriggerCountByProblemCategory(qint64 AProblemCategoryID)
{
    return AProblemCategoryID == 0
        ? 0
        : CountLive(kProblemTemplatesJoin
                + QStringLiteral(" INNER JOIN [TT_EXCEPTION_CATEGORIES] ON "
                                 "[TT_EXCEPTION_CATEGORIES].[EC_ID]=[TT_EXCEPTION_TYPES].[ET_CATEGORY]"),
            {{QStringLiteral("[TT_EXCEPTION_CATEGORIES].[EC_ID]"), Variant(AProblemCategoryID)},
                {QStringLiteral("[TT_EXCEPTION_TYPES].[ET_DELETED]"), Variant(false)},
                {QStringLiteral("[TT_EXCEPTION_CATEGORIES].[EC_DELETED]"), Variant(false)}});
}

QString TDBC_ProblemTriggers::GetProblemTriggerName(qint64 AProblemTriggerID)
{
    return ReadTrigger(DBC_Factory(), AProblemTriggerID)->GetProblemTriggerName();
}

// Reads the row to get the name, so it costs a query on each call; a caller that already has the
// name can use the static form.
QString TDBC_ProblemTriggers::BuildProblemTriggerName(qint64 AProblemTriggerID, bool APartOfSentence)
{
    return BuildProblemTriggerName(AProblemTriggerID, GetProblemTriggerName(AProblemTriggerID), APartOfSentence);
}

QString TDBC_ProblemTriggers::BuildProblemTriggerName(
    qint64 AProblemTriggerID, const QString &AProblemTriggerName, bool APartOfSentence)
{
    return FormatNumberedCaption(
        APartOfSentence ? QStringLiteral("problem trigger") : QStringLiteral("Problem trigger"), AProblemTriggerName,
        40, AProblemTriggerID);
}

} // namespace bcv
