/*
 * Reads, creates, changes and counts problems, the rows of TT_EXCEPTIONS, and records each change
 * as a user action. A write sets fields on a record, sends the row through NotifyDBC_Update or
 * NotifyDBC_Insert, then builds the action with Prepare and posts it, so the action describes the
 * row as written. Overloads that take a problem id pass the same steps to RunRecordWrite, and the
 * bulk writes load a table or a list of ids on a worker. Records find their columns through index
 * members of the controller, which CreateDatabaseRecord fills and Clear resets.
 */
#include "records/problems/ClassDBC_Problems.h"

#include "datacache/DBC_Factory.h"
#include "datacache/UserRoleMask.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/problems/ProblemQueries.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"
#include "security/DBC_UserActionRecord.h"
#include "sql/driver/ValueTexts.h"

namespace bcv {

namespace {

const QString kTable = QStringLiteral("TT_EXCEPTIONS");
const QString kTasksJoin = QStringLiteral("INNER JOIN [TT_TASKS] ON [TT_TASKS].[TASK_ID] = [TT_EXCEPTIONS].[TASK_ID]");

// Dereferences the controller the factory returns, so the factory must be able to supply one for
// problems.
TDBC_Problems &Problems(TDBC_Factory *ADBC_Factory)
{
    return *ADBC_Factory->GetDBC<TDBC_Problems>();
}

/// The ids of the problems the where builder selects (with the join), ascending.
QList<qint64> SelectProblemIDs(TDBC_Factory *ADBC_Factory, const QString &AJoin, const TSQL_WhereQueryBuilder &AWhere)
{
    // With an empty join the trailing blank after the table name is trimmed away.
    return SelectIDs(ADBC_Factory, QStringLiteral("[TT_EXCEPTIONS].[EX_ID]"),
        (QStringLiteral("FROM [TT_EXCEPTIONS] ") + AJoin).trimmed(), AWhere);
}

// For bulk writes that need only ids. AIDs produces the list and AOperation handles one id, so the
// operation has to load its own row, unlike ForEachLoadedProblem, which passes rows that are
// already loaded.
void ForEachProblem(TDBC_Factory *ADBC_Factory, const QString &AWhat, const TWF_WriteFrame &AFrame,
    std::function<QList<qint64>()> AIDs, std::function<void(qint64 AID, const TWF_WriteFrame &AFrame)> AOperation)
{
    ForEachID(Problems(ADBC_Factory).ThreadPool(), AWhat, AFrame, std::move(AIDs), std::move(AOperation));
}

/// A problem table loaded on a worker by ALoad, every row handed to AOperation under the table's lock.
void ForEachLoadedProblem(TDBC_Factory *ADBC_Factory, const QString &AWhat, const TWF_WriteFrame &AFrame,
    std::function<void(TDBC_ProblemRecordTable &ATable)> ALoad,
    std::function<void(TDBC_ProblemRecord &AProblem, const TWF_WriteFrame &AFrame)> AOperation)
{
    // Captures by copy because the work may run on a worker after the caller has returned. The
    // factory is captured as a bare pointer and must outlive the work.
    ForkOrRunWrite(Problems(ADBC_Factory).ThreadPool(), AFrame, AWhat, [=](const TWF_WriteFrame &AWorkerFrame) {
        // The table and its rows live only as long as this call. Anything an operation posts for
        // later use must not point into a row, which is why Prepare copies the record.
        TDBC_ProblemRecordTable table(ADBC_Factory);
        ALoad(table);
        table.Iterate([&](TDBC_ProblemRecord *ARecord, bool &) { AOperation(*ARecord, AWorkerFrame); });
    });
}

/// Loads the rows of the ids in batches.
void LoadProblemsByIds(TDBC_ProblemRecordTable &ATable, const QList<qint64> &AProblemIDs)
{
    // Zero ids are skipped and TryAdd into the unique list drops repeats, so {5, 0, 5} loads
    // problem 5 once and the operation sees it once.
    TStdUniqueIdList ids(AProblemIDs.size(), true);
    for (qint64 id : AProblemIDs)
        if (id != 0)
            ids.TryAdd(id);
    ATable.LoadTable(ids, QString(), {});
}

/// Solves the pending problems whose id column (index AFieldIndex) holds AID.
void SolvePendingProblems(TDBC_Factory *ADBC_Factory, const QString &AWhat, int TDBC_Problems::*AField, qint64 AID,
    const TWF_WriteFrame &AFrame)
{
    // Zero stands for "no id" throughout this code, so there is nothing to solve.
    if (AID == 0)
        return;
    ForEachLoadedProblem(
        ADBC_Factory, AWhat, AFrame,
        [=](TDBC_ProblemRecordTable &ATable) {
            // The caller passes a pointer to the index member, not the index itself. It is
            // resolved here, when the table is loaded, so the value used is the one the controller
            // holds at that moment and not one read when the job was requested.
            const TDBC_Problems &c = Problems(ADBC_Factory);
            ATable.LoadTable({TIndexedVariant::Create(c.*AField, Variant(AID)),
                                 TIndexedVariant::Create(c.IDX_PROBLEM_IS_CLEARED, Variant(false))},
                QString(), {});
        },
        [](TDBC_ProblemRecord &AProblem, const TWF_WriteFrame &AWorkerFrame) { AProblem.SolveProblem(AWorkerFrame); });
}

} // namespace

// ---- Record: fields

const TDBC_Problems &TDBC_ProblemRecord::Columns() const
{
    // The cast holds because CreateDatabaseRecord passes the problems controller as the parent. A
    // record built with another parent would read its indexes from the wrong object.
    return *static_cast<const TDBC_Problems *>(FParentDBC);
}

// Builds a full TDBC_ProblemRecord, which is what lets Prepare cast the result back to that type.
std::unique_ptr<TSQL_Record> TDBC_ProblemRecord::GetCopy() const
{
    return std::make_unique<TDBC_ProblemRecord>(*this);
}

// Like the other id getters below, returns 0 when the column holds no id, so callers test for 0
// and not for null.
qint64 TDBC_ProblemRecord::GetProblemOwnerID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_PROBLEM_OWNER_ID);
}
void TDBC_ProblemRecord::SetProblemOwnerID(qint64 AOwnerUserID)
{
    SetIdOrZeroByIndex(Columns().IDX_PROBLEM_OWNER_ID, AOwnerUserID);
}
qint64 TDBC_ProblemRecord::GetProblemTemplateID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_PROBLEM_TEMPLATE_ID);
}
qint64 TDBC_ProblemRecord::GetProblemTriggerID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_PROBLEM_TRIGGER_ID);
}
qint64 TDBC_ProblemRecord::GetCustomerID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_CUSTOMER_ID);
}
qint64 TDBC_ProblemRecord::GetTaskID() const
{
    return GetIdOrZeroByIndex(Columns().IDX_TASK_ID);
}

// Fetches the single column instead of loading the record. A missing problem, a problem without a
// task and a failed query all give 0, so a caller can't tell them apart and must not read 0 as
// proof that the problem exists.
qint64 TDBC_ProblemRecord::GetTaskID(TDBC_Factory *ADBC_Factory, qint64 AProblemID)
{
    if (AProblemID == 0)
        return 0;
    try {
        const Variant value = ADBC_Factory->sqlGetValue(
            QStringLiteral("SELECT [TASK_ID] AS [RESULT] FROM [TT_EXCEPTIONS] WHERE [EX_ID]=:EX_ID"),
            {{QStringLiteral("EX_ID"), Variant(AProblemID), ftLargeint, {}}});
        return value.IsNull() ? 0 : value.ToInt64();
    } catch (...) {
        return 0;
    }
}

bool TDBC_ProblemRecord::GetIsSolved() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_PROBLEM_IS_CLEARED);
}

// Stamps use the database server's time and not the clock of this machine, so values written from
// different machines can be compared.
TDateTime TDBC_ProblemRecord::ServerNowTz() const
{
    return FParentDBC->DBC_Factory()->ServerTimeManager()->GetDatabaseServerTimeTz();
}

// Moves EX_TIMESTAMP on solving as well as on reopening. A problem that becomes pending also loses
// its notified stamp, so that it counts as not yet mailed; solving leaves that stamp as it was.
// Callers run ResetModified before this and not after, or the changes made here would no longer be
// marked.
void TDBC_ProblemRecord::SetProblemStatus(bool ASolved)
{
    const TDBC_Problems &c = Columns();
    SetValueByIndex(c.IDX_PROBLEM_TIMESTAMP_TZ, Variant::FromDateTime(ServerNowTz()));
    SetValueByIndex(c.IDX_PROBLEM_IS_CLEARED, Variant(ASolved));
    if (!ASolved)
        SetValueByIndex(c.IDX_PROBLEM_NOTIFIED_TIMESTAMP_TZ, Variant::Null());
}

TExtRichText TDBC_ProblemRecord::GetProblemSolution() const
{
    TExtRichText solution;
    solution.PlainText = GetStringByIndex(Columns().IDX_PROBLEM_SOLUTION);
    solution.RichTextZip = GetValueByIndex(Columns().IDX_PROBLEM_SOLUTION_RTF);
    return solution;
}

// Runs of white space are compacted so that a solution of several lines fits into a one-line
// description.
QString TDBC_ProblemRecord::GetProblemSolutionPlainText() const
{
    return CompactWhiteSpace(GetStringByIndex(Columns().IDX_PROBLEM_SOLUTION));
}

// Stores the plain and the rich text together, since GetProblemSolution reads both as one value
// and they must not drift apart. The notified stamp is cleared whatever the status, because the
// mail that was sent carried the earlier text.
void TDBC_ProblemRecord::SetProblemSolution(const TExtRichText &AProblemSolution)
{
    const TDBC_Problems &c = Columns();
    SetValueByIndex(c.IDX_PROBLEM_TIMESTAMP_TZ, Variant::FromDateTime(ServerNowTz()));
    SetStringByIndex(c.IDX_PROBLEM_SOLUTION, AProblemSolution.PlainText);
    SetValueByIndex(c.IDX_PROBLEM_SOLUTION_RTF, AProblemSolution.RichTextZip);
    SetValueByIndex(c.IDX_PROBLEM_NOTIFIED_TIMESTAMP_TZ, Variant::Null());
}

// Writes the same moment to both stamps, so after a notification EX_TIMESTAMP holds the time of
// the mail and no longer that of the last status change.
void TDBC_ProblemRecord::SetNotificationTimeStamp(TDateTime ATimeStampServerTZ)
{
    SetValueByIndex(Columns().IDX_PROBLEM_TIMESTAMP_TZ, Variant::FromDateTime(ATimeStampServerTZ));
    SetValueByIndex(Columns().IDX_PROBLEM_NOTIFIED_TIMESTAMP_TZ, Variant::FromDateTime(ATimeStampServerTZ));
}

TDateTime TDBC_ProblemRecord::GetNotificationTimeStampLocal() const
{
    return FParentDBC->DBC_Factory()->ServerTimeManager()->ServerTimeTzToLocalTime(
        GetDateTimeOrZeroByIndex(Columns().IDX_PROBLEM_NOTIFIED_TIMESTAMP_TZ));
}

// Reads EX_TIMESTAMP, which SetProblemStatus, SetProblemSolution and SetNotificationTimeStamp all
// move. The result is therefore the creation time only until the first such change. The time kept
// in EX_CREATED_TIMESTAMP_UTC is a separate column that this method doesn't use.
TDateTime TDBC_ProblemRecord::GetCreationTimeStampLocal() const
{
    return FParentDBC->DBC_Factory()->ServerTimeManager()->ServerTimeTzToLocalTime(
        GetDateTimeOrZeroByIndex(Columns().IDX_PROBLEM_TIMESTAMP_TZ));
}

// Returns the sentence that tells a user why the mail reached them, or an empty string when there
// is no reason. Ownership is tested before the role, so an administrator who owns the problem is
// told about the ownership.
QString TDBC_ProblemRecord::GetUserEmailNotificationReason(
    TUserActionType AUserActionType, TUserActionEntityType AEntityType, qint64 AUserID) const
{
    // uatProblemUpdate is not in this list, so a changed solution or a new notification stamp
    // gives no reason here. A new action type that should be mailed has to be added.
    const bool mailed = AUserActionType == uatProblemSolve || AUserActionType == uatProblemCreate
        || AUserActionType == uatProblemRecreate || AUserActionType == uatProblemReassign;
    if (AUserID == 0 || AEntityType != taeProblem || !mailed)
        return QString();
    if (AUserID == GetProblemOwnerID())
        return QStringLiteral("You are the owner of this problem");
    // The cached user may be missing, for instance for an unknown id; the test in the condition
    // then falls through to the empty result.
    if (IDBC_CacheRecord<TDBC_UserRecord> user
        = FParentDBC->DBC_Factory()->GetDBC<TDBC_Users>()->GetRecordIntf(AUserID))
        if (RoleMaskHasAdministratorOrManager(user->GetRoleMask()))
            return QStringLiteral("You have administrator and/or manager privileges");
    return QString();
}

// ---- Record: texts

QString TDBC_ProblemRecord::GetProblemDescription(bool APartOfSentence, bool AShowDeleted) const
{
    // A record that was not inserted yet gets the bare words, even when a template has already
    // been chosen.
    if (GetProblemID() == 0)
        return APartOfSentence ? QStringLiteral("new problem") : QStringLiteral("New problem");
    return GetProblemDescription(FParentDBC->DBC_Factory(), GetProblemID(), GetProblemTemplateID(),
        GetProblemSolutionPlainText(), GetIsSolved(), APartOfSentence, AShowDeleted);
}

// Loads the row just to describe it. Any failure, such as a deleted row or a lost connection, is
// turned into a text like "Unknown problem #12", so messages and logs can be built without
// handling errors.
QString TDBC_ProblemRecord::GetProblemDescription(
    TDBC_Factory *ADBC_Factory, qint64 AProblemID, bool APartOfSentence, bool AShowDeleted)
{
    try {
        std::unique_ptr<TDBC_Record> row = Problems(ADBC_Factory).CreateDatabaseRecord();
        row->SetIdentityValue(AProblemID);
        row->ExecSelect();
        return static_cast<TDBC_ProblemRecord &>(*row).GetProblemDescription(APartOfSentence, AShowDeleted);
    } catch (...) {
        return (APartOfSentence ? QStringLiteral("unknown problem #") : QStringLiteral("Unknown problem #"))
            + QString::number(AProblemID);
    }
}

// Looks up the names for a caller that has only ids. An unknown template leaves its name empty,
// and the overload below then stops before it uses the scope, so the default of true for
// "internal" doesn't show in the text.
QString TDBC_ProblemRecord::GetProblemDescription(TDBC_Factory *ADBC_Factory, qint64 AProblemID,
    qint64 AProblemTemplateID, const QString &AProblemSolution, bool AIsSolved, bool APartOfSentence, bool AShowDeleted)
{
    QString templateName;
    QString categoryName;
    bool internal = true;
    if (IDBC_CacheRecord<TDBC_ProblemTemplateRecord> found
        = ADBC_Factory->GetDBC<TDBC_ProblemTemplates>()->GetRecordIntf(AProblemTemplateID)) {
        templateName = found->GetProblemTemplateName();
        internal = found->GetIsInternal();
        const qint64 category = found->GetProblemCategoryID();
        // Releases the cached template before the category is looked up, so that the two cache
        // records are not held at the same time. The values needed from it have to be copied out
        // above this line.
        found = {};
        if (category != 0)
            categoryName = TDBC_ProblemCategoryRecord::GetProblemCategoryName(ADBC_Factory, category);
    }
    return GetProblemDescription(
        AProblemID, internal, categoryName, templateName, AProblemSolution, AIsSolved, APartOfSentence, AShowDeleted);
}

// Builds the text from plain values, without the database. Solved problem 12 with category
// "Billing", template "Missing form" and solution "Call client", asked for as part of a sentence,
// gives: solved problem #12: "SCOPE >> Billing >> Missing form >> Call client", where SCOPE is the
// scope text in capitals.
QString TDBC_ProblemRecord::GetProblemDescription(qint64 AProblemID, bool AIsInternal,
    const QString &AProblemCategoryName, const QString &AProblemTemplateName, const QString &AProblemSolution,
    bool AIsSolved, bool APartOfSentence, bool)
{
    const QString category = Trim(AProblemCategoryName);
    const QString templateName = Trim(AProblemTemplateName);
    QString text;
    if (AProblemID == 0) {
        text = APartOfSentence ? QStringLiteral("new problem") : QStringLiteral("New problem");
    } else {
        // The first letter is left out here because it depends on both the state and the place in
        // the sentence; the next statement puts s, S, p or P in front to give "solved" or
        // "pending".
        const QString state = AIsSolved ? QStringLiteral("olved problem #") : QStringLiteral("ending problem #");
        text = QString(AIsSolved ? (APartOfSentence ? u's' : u'S') : (APartOfSentence ? u'p' : u'P')) + state
            + QString::number(AProblemID);
    }
    // Without a template name the category and solution are dropped too, and no quote is opened,
    // so the text ends after the number.
    if (templateName.isEmpty())
        return text;
    const QString separator = QStringLiteral(" >> ");
    text += QStringLiteral(": \"");
    // The scope appears only together with a category. With neither, the quoted part starts with
    // the template name.
    if (!category.isEmpty())
        text += AsciiUpperCase(TDBC_ProblemTemplates::GetProblemScopeText(AIsInternal)) + separator + category
            + separator;
    text += templateName;
    // White space is compacted before the text is cut, so the limit of 40 is spent on words and
    // not on line breaks or indents. A solution of blanks alone becomes empty and adds no
    // separator.
    const QString solution = TruncateWithEllipsis(CompactWhiteSpace(AProblemSolution), 40);
    if (!solution.isEmpty())
        text += separator + solution;
    return text + QLatin1Char('"');
}

void TDBC_ProblemRecord::AddProblemMacros(
    IRichTextMacroManager &ARichTextMacroManager, TDateTime AProblemOccurredLocalTz, TDateTime AProblemNotifiedLocalTz)
{
    // A date of 0 stands for "not set", which is also what GetProblemMacros returns for a null
    // column, so a problem that was not mailed yet shows N/A.
    const auto text
        = [](TDateTime AValue) { return AValue == 0 ? QStringLiteral("N/A") : DateTimeToYmdHmsText(false, AValue); };
    ARichTextMacroManager.AddMacro(QStringLiteral("PROBLEM_OCCURRED"), text(AProblemOccurredLocalTz), emmDefault);
    ARichTextMacroManager.AddMacro(QStringLiteral("PROBLEM_NOTIFIED"), text(AProblemNotifiedLocalTz), emmDefault);
}

// ---- Record: writes

std::unique_ptr<TDBC_UserActionRecord> TDBC_ProblemRecord::Prepare(
    TUserActionType AUserActionType, const TWF_WriteFrame &AFrame) const
{
    // The getter reads a copy: the audit record may be mailed after this row is gone.
    std::shared_ptr<TDBC_ProblemRecord> copy(static_cast<TDBC_ProblemRecord *>(GetCopy().release()));
    // Must run after the row is written: the action takes the problem id, which is 0 before an
    // insert, and the description, which names the new state. The copy is held by a shared_ptr so
    // that the lambda can itself be copied, which a unique_ptr would prevent.
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(FParentDBC->DBC_Factory(),
        AUserActionType, taeProblem, GetProblemID(), AFrame.SessionMutex,
        TUserEmailNotificationReasonGetter([copy](TUserActionType AType, TUserActionEntityType AEntity, qint64 AUser) {
            return copy->GetUserEmailNotificationReason(AType, AEntity, AUser);
        }));
    action->ForUserID(GetProblemOwnerID());
    action->ForProblemTemplateID(GetProblemTemplateID());
    action->ForProblemTriggerID(GetProblemTriggerID());
    action->ForCustomerID(GetCustomerID());
    action->ForTaskID(GetTaskID());
    action->ForProblemInfo(GetProblemSolution());
    // Asks for the lower-case form, since the text is placed inside the sentence of the action.
    action->ForObject(GetProblemDescription(true, false));
    return action;
}

// The common end of an update: write the row, prepare the action, add the optional parts, post. An
// exception from the write leaves this method before anything is posted, so no action reports a
// change that failed. AOwnerAssignmentMode has an effect only when AWithAssignee is true.
void TDBC_ProblemRecord::WriteAndPost(TUserActionType AUserActionType, const QString &AExtraAction,
    const TWF_WriteFrame &AFrame, bool AWithAssignee, TWF_OwnerAssignmentMode AOwnerAssignmentMode)
{
    NotifyDBC_Update(AFrame.Broadcaster);
    std::unique_ptr<TDBC_UserActionRecord> action = Prepare(AUserActionType, AFrame);
    if (AWithAssignee)
        action->ForAssignee(GetProblemOwnerID(), AOwnerAssignmentMode);
    if (!AExtraAction.isEmpty())
        action->ExtraAction(AExtraAction);
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
}

namespace {

// Guards GEmailLinker, which may be installed on one thread and read on another.
std::mutex GEmailLinkerLock;
TProblemEmailLinker GEmailLinker;

/// The installed linker; raises when none is, before anything was written.
TProblemEmailLinker EmailLinker()
{
    std::lock_guard guard(GEmailLinkerLock);
    if (!GEmailLinker)
        throw Exception(QStringLiteral("Cannot attach the e-mail to the problem: e-mail storage is not available in "
                                       "this program. Nothing was changed."));
    // Returns a copy, so the lock is free again before the linker runs and a slow link doesn't
    // block other threads.
    return GEmailLinker;
}

} // namespace

// Replaces the linker for the whole process. Installing an empty function takes the feature away
// again: EmailLinker then raises. A write that already holds its copy goes on with the earlier
// linker.
void InstallProblemEmailLinker(TProblemEmailLinker ALinker)
{
    std::lock_guard guard(GEmailLinkerLock);
    GEmailLinker = std::move(ALinker);
}

qint64 TDBC_ProblemRecord::CreateNewProblem(TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    return CreateNewProblemWithEmail(AOwnerAssignmentMode, 0, AFrame);
}

// Inserts this record as a new pending problem, links the e-mail if there is one and posts a
// single action for both. The row has to come first because the link needs the id that exists only
// after the insert. A failing link raises after the insert and before the action is posted.
qint64 TDBC_ProblemRecord::CreateNewProblemWithEmail(
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, qint64 AEmailID, const TWF_WriteFrame &AFrame)
{
    // Fetched before the insert so that a program without e-mail storage fails with nothing
    // written. For an e-mail id of 0 the linker stays empty, and the two tests on it below
    // therefore also mean "an e-mail was given".
    const TProblemEmailLinker linker = AEmailID != 0 ? EmailLinker() : TProblemEmailLinker();
    // Clears any id the record carries, so that a record loaded or copied from an existing problem
    // is stored as a new one.
    SetIdentityValue(0);
    SetProblemStatus(false);
    NotifyDBC_Insert(AFrame.Broadcaster);
    if (linker)
        linker(*FParentDBC->DBC_Factory(), AEmailID, GetProblemID(), GetTaskID(), AFrame.Broadcaster, AFrame.Thread);
    std::unique_ptr<TDBC_UserActionRecord> action = Prepare(uatProblemCreate, AFrame);
    action->ForAssignee(GetProblemOwnerID(), AOwnerAssignmentMode);
    // The parts are joined with a blank. With both a trigger and an e-mail the action reads
    // "using", the trigger name, then "and attached an email as the source of the problem"; with
    // neither, no extra text is set.
    QStringList extra;
    if (GetProblemTriggerID() != 0)
        extra << QStringLiteral("using ")
                + FParentDBC->DBC_Factory()->GetDBC<TDBC_ProblemTriggers>()->BuildProblemTriggerName(
                    GetProblemTriggerID(), true);
    if (linker)
        extra << QStringLiteral("and attached an email as the source of the problem");
    if (!extra.isEmpty())
        action->ExtraAction(extra.join(QLatin1Char(' ')));
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
    return GetProblemID();
}

// Fills an empty record and inserts it in the calling code, not through RunRecordWrite, because
// the caller gets the stored record back with its new id. The caller owns the result.
std::unique_ptr<TDBC_ProblemRecord> TDBC_ProblemRecord::CreateNewProblem(TDBC_Factory *ADBC_Factory,
    qint64 AProblemTemplateID, qint64 ACustomerID, qint64 ATaskID, qint64 AOwnerID, qint64 AProblemTriggerID,
    const TExtRichText &AProblemSolution, TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    std::unique_ptr<TDBC_ProblemRecord> problem(
        static_cast<TDBC_ProblemRecord *>(Problems(ADBC_Factory).CreateDatabaseRecord().release()));
    // The indexes can be used here because CreateDatabaseRecord has just set them while adding the
    // fields.
    const TDBC_Problems &c = problem->Columns();
    problem->SetIdOrZeroByIndex(c.IDX_PROBLEM_OWNER_ID, AOwnerID);
    problem->SetIdOrZeroByIndex(c.IDX_PROBLEM_TEMPLATE_ID, AProblemTemplateID);
    problem->SetIdOrZeroByIndex(c.IDX_PROBLEM_TRIGGER_ID, AProblemTriggerID);
    problem->SetIdOrZeroByIndex(c.IDX_CUSTOMER_ID, ACustomerID);
    problem->SetIdOrZeroByIndex(c.IDX_TASK_ID, ATaskID);
    // Sets the two solution columns directly. SetProblemSolution would also stamp the time and
    // clear the notified stamp, and CreateNewProblem does that anyway through SetProblemStatus.
    problem->SetStringByIndex(c.IDX_PROBLEM_SOLUTION, AProblemSolution.PlainText);
    problem->SetValueByIndex(c.IDX_PROBLEM_SOLUTION_RTF, AProblemSolution.RichTextZip);
    problem->CreateNewProblem(AOwnerAssignmentMode, AFrame);
    return problem;
}

// The new problem starts with the solution text of its template, and the owner of the task becomes
// the owner of the problem.
std::unique_ptr<TDBC_ProblemRecord> TDBC_ProblemRecord::CreateProblemFromTemplate(TDBC_Factory *ADBC_Factory,
    qint64 AProblemTemplateID, qint64 ACustomerID, qint64 ATaskID, qint64 ATaskOwnerID, qint64 AProblemTriggerID,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    return CreateNewProblem(ADBC_Factory, AProblemTemplateID, ACustomerID, ATaskID, ATaskOwnerID, AProblemTriggerID,
        TDBC_ProblemTemplateRecord::GetProblemSolution(ADBC_Factory, AProblemTemplateID), AOwnerAssignmentMode, AFrame);
}

// Makes the problem pending again and leaves the owner as it is. The action still names an
// assignee, with oamPreviousProblemOwner, because the same person gets the work back.
void TDBC_ProblemRecord::RecreateProblem(TDBC_Factory *ADBC_Factory, qint64 AProblemID, const TWF_WriteFrame &AFrame)
{
    RunRecordWrite(&Problems(ADBC_Factory), AProblemID, AFrame, QStringLiteral("Reopening a problem"),
        [](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            auto &problem = static_cast<TDBC_ProblemRecord &>(ARecord);
            problem.ResetModified();
            problem.SetProblemStatus(false);
            problem.WriteAndPost(uatProblemRecreate, QString(), AWorkerFrame, true, oamPreviousProblemOwner);
        });
}

// Status and text go out in one update and one action. ResetModified has to stay in front of both
// setters so that the two changes count as this write.
void TDBC_ProblemRecord::RecreateProblemWithSolution(const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetProblemStatus(false);
    SetProblemSolution(AProblemSolution);
    WriteAndPost(uatProblemRecreate, QStringLiteral("with updated solution"), AFrame, true, oamPreviousProblemOwner);
}

void TDBC_ProblemRecord::RecreateProblemWithSolution(
    TDBC_Factory *ADBC_Factory, qint64 AProblemID, const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame)
{
    RunRecordWrite(&Problems(ADBC_Factory), AProblemID, AFrame, QStringLiteral("Reopening a problem"),
        [AProblemSolution](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            static_cast<TDBC_ProblemRecord &>(ARecord).RecreateProblemWithSolution(AProblemSolution, AWorkerFrame);
        });
}

// Solves a row that is already loaded. The bulk writes call it for each row of their table; the
// overload below loads the row by id first. It doesn't test whether the problem is solved already,
// so calling it again writes a new time and posts another action.
void TDBC_ProblemRecord::SolveProblem(const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetProblemStatus(true);
    WriteAndPost(uatProblemSolve, QString(), AFrame);
}

void TDBC_ProblemRecord::SolveProblem(TDBC_Factory *ADBC_Factory, qint64 AProblemID, const TWF_WriteFrame &AFrame)
{
    RunRecordWrite(&Problems(ADBC_Factory), AProblemID, AFrame, QStringLiteral("Solving a problem"),
        [](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            static_cast<TDBC_ProblemRecord &>(ARecord).SolveProblem(AWorkerFrame);
        });
}

// Solves a problem and links the e-mail that holds the answer. It doesn't use WriteAndPost,
// because the link has to come between the update and the action: the action claims that an e-mail
// was attached, so it is posted only once the link has succeeded.
void TDBC_ProblemRecord::SolveProblemByEmail(
    TDBC_Factory *ADBC_Factory, qint64 AProblemID, qint64 AEmailID, const TWF_WriteFrame &AFrame)
{
    if (AEmailID == 0) {
        SolveProblem(ADBC_Factory, AProblemID, AFrame);
        return;
    }
    // Taken before the work is handed over, so that missing e-mail storage raises in the caller
    // and not on a worker, and before the row is touched.
    const TProblemEmailLinker linker = EmailLinker();
    RunRecordWrite(&Problems(ADBC_Factory), AProblemID, AFrame, QStringLiteral("Solving a problem"),
        [linker, AEmailID](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            auto &problem = static_cast<TDBC_ProblemRecord &>(ARecord);
            problem.ResetModified();
            problem.SetProblemStatus(true);
            problem.NotifyDBC_Update(AWorkerFrame.Broadcaster);
            linker(*problem.FParentDBC->DBC_Factory(), AEmailID, problem.GetProblemID(), problem.GetTaskID(),
                AWorkerFrame.Broadcaster, AWorkerFrame.Thread);
            std::unique_ptr<TDBC_UserActionRecord> action = problem.Prepare(uatProblemSolve, AWorkerFrame);
            action->ExtraAction(QStringLiteral("and attached an email as a solution"));
            TDBC_UserActionRecord::Post(std::move(action), AWorkerFrame.Broadcaster, AWorkerFrame.Thread);
        });
}

// Differs from a plain solve in more than the text: SetProblemSolution also clears the notified
// stamp, which SolveProblem keeps.
void TDBC_ProblemRecord::SolveProblemWithSolution(const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetProblemStatus(true);
    SetProblemSolution(AProblemSolution);
    WriteAndPost(uatProblemSolve, QStringLiteral("with updated solution"), AFrame);
}

void TDBC_ProblemRecord::SolveProblemWithSolution(
    TDBC_Factory *ADBC_Factory, qint64 AProblemID, const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame)
{
    RunRecordWrite(&Problems(ADBC_Factory), AProblemID, AFrame, QStringLiteral("Solving a problem"),
        [AProblemSolution](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            static_cast<TDBC_ProblemRecord &>(ARecord).SolveProblemWithSolution(AProblemSolution, AWorkerFrame);
        });
}

// Writes the changes the caller has already made to this record. It must not call ResetModified,
// as the other writes do, because that would drop the marks of those very changes.
void TDBC_ProblemRecord::UpdateProblemSolution(const TWF_WriteFrame &AFrame)
{
    WriteAndPost(uatProblemUpdate, QString(), AFrame);
}

// Changes the solution without touching the status. Here the row is freshly loaded and edited
// inside the lambda, so ResetModified comes first.
void TDBC_ProblemRecord::UpdateProblemSolution(
    TDBC_Factory *ADBC_Factory, qint64 AProblemID, const TExtRichText &AProblemSolution, const TWF_WriteFrame &AFrame)
{
    RunRecordWrite(&Problems(ADBC_Factory), AProblemID, AFrame, QStringLiteral("Updating a problem"),
        [AProblemSolution](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            auto &problem = static_cast<TDBC_ProblemRecord &>(ARecord);
            problem.ResetModified();
            problem.SetProblemSolution(AProblemSolution);
            problem.WriteAndPost(uatProblemUpdate, QStringLiteral("with problem solution"), AWorkerFrame);
        });
}

// Changes only the owner; status, stamps and solution stay as they are. The action is prepared
// after the change, so it is addressed to the new owner.
void TDBC_ProblemRecord::ReassignProblem(
    qint64 ANewOwnerID, TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    ResetModified();
    SetProblemOwnerID(ANewOwnerID);
    WriteAndPost(uatProblemReassign, QString(), AFrame, true, AOwnerAssignmentMode);
}

void TDBC_ProblemRecord::ReassignProblem(TDBC_Factory *ADBC_Factory, qint64 AProblemID, qint64 ANewOwnerID,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    RunRecordWrite(&Problems(ADBC_Factory), AProblemID, AFrame, QStringLiteral("Reassigning a problem"),
        [=](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            static_cast<TDBC_ProblemRecord &>(ARecord).ReassignProblem(ANewOwnerID, AOwnerAssignmentMode, AWorkerFrame);
        });
}

// Records that the mail about a problem was sent. It posts a uatProblemUpdate, a type for which
// GetUserEmailNotificationReason returns nothing, so stamping a mail gives no reason for a further
// one.
void TDBC_ProblemRecord::UpdateProblemNotificationTimeStamp(
    TDBC_Factory *ADBC_Factory, qint64 AProblemID, TDateTime ATimeStampServerTZ, const TWF_WriteFrame &AFrame)
{
    RunRecordWrite(&Problems(ADBC_Factory), AProblemID, AFrame, QStringLiteral("Stamping a problem's e-mail time"),
        [ATimeStampServerTZ](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            auto &problem = static_cast<TDBC_ProblemRecord &>(ARecord);
            problem.ResetModified();
            problem.SetNotificationTimeStamp(ATimeStampServerTZ);
            problem.WriteAndPost(uatProblemUpdate, QStringLiteral("with email notification timestamp"), AWorkerFrame);
        });
}

// ---- Controller

TDBC_Problems::TDBC_Problems(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etProblem) { }

// Sets each column index to -1, meaning "not known", under the lock that CreateDatabaseRecord
// takes while filling them. A column added to the controller needs an entry here too, or its old
// index survives a clear. The indexes are valid again after the next CreateDatabaseRecord.
void TDBC_Problems::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    for (int *index : {&IDX_PROBLEM_ID, &IDX_PROBLEM_OWNER_ID, &IDX_PROBLEM_TEMPLATE_ID, &IDX_PROBLEM_TRIGGER_ID,
             &IDX_CUSTOMER_ID, &IDX_TASK_ID, &IDX_PROBLEM_TIMESTAMP_TZ, &IDX_PROBLEM_IS_CLEARED,
             &IDX_PROBLEM_NOTIFIED_TIMESTAMP_TZ, &IDX_PROBLEM_SOLUTION, &IDX_PROBLEM_SOLUTION_RTF,
             &IDX_PROBLEM_CREATED_TIMESTAMP_UTC, &IDX_PROBLEM_UPDATED_TIMESTAMP_UTC, &IDX_PROBLEM_DBCMT_ID})
        *index = -1;
}

void TDBC_Problems::Load()
{
    TDBC_Base::Load();
    // Polling starts only when the database has reached the version from which
    // CreateDatabaseRecord also adds the change-tracking columns.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// Defines the layout of a problem row. AddField receives each index member by reference, so
// building a record also refreshes the indexes that the getters and setters use. The lock keeps
// two threads, or a running Clear, from changing them at the same time. The order of the calls
// decides the positions.
std::unique_ptr<TDBC_Record> TDBC_Problems::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    int noDeleted = -1;
    auto record = std::make_unique<TDBC_ProblemRecord>(
        this, kTable, QStringLiteral("EX_ID"), 0, IDX_PROBLEM_ID, QString(), false, noDeleted, 14);
    const auto add = [&](const char *AName, TFieldType AType, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, Variant::Null(), AIndex);
    };
    add("EX_INFO", ftWideString, IDX_PROBLEM_SOLUTION);
    add("EX_TYPE", ftLargeint, IDX_PROBLEM_TEMPLATE_ID);
    add("EX_TIMESTAMP", ftDateTime, IDX_PROBLEM_TIMESTAMP_TZ);
    add("CUSTOMER_ID", ftLargeint, IDX_CUSTOMER_ID);
    add("TASK_ID", ftLargeint, IDX_TASK_ID);
    add("OWNER_ID", ftLargeint, IDX_PROBLEM_OWNER_ID);
    add("EX_CLEARED", ftBoolean, IDX_PROBLEM_IS_CLEARED);
    add("EX_NOTIFIED", ftDateTime, IDX_PROBLEM_NOTIFIED_TIMESTAMP_TZ);
    add("INT_ID", ftLargeint, IDX_PROBLEM_TRIGGER_ID);
    add("EX_INFO_RTF", ftBlob, IDX_PROBLEM_SOLUTION_RTF);
    // Older databases don't have these three columns. Their fields are not added there, so the
    // matching indexes are not set by this method and must not be used below that version.
    if (TablesVersionDB() >= kPollingTablesVersion) {
        add("EX_DBCMT_ID", ftLargeint, IDX_PROBLEM_DBCMT_ID);
        add("EX_CREATED_TIMESTAMP_UTC", ftDateTime, IDX_PROBLEM_CREATED_TIMESTAMP_UTC);
        add("EX_UPDATED_TIMESTAMP_UTC", ftDateTime, IDX_PROBLEM_UPDATED_TIMESTAMP_UTC);
        // These two are kept in UTC, while EX_TIMESTAMP and EX_NOTIFIED hold server time with its
        // zone. Don't mix them in one comparison without converting.
        record->SetTimestampFields(
            IDX_PROBLEM_CREATED_TIMESTAMP_UTC, IDX_PROBLEM_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_PROBLEM_DBCMT_ID);
    }
    return record;
}

// Counts pending problems for all the public counters. AJoin must bring in each table that the
// conditions name. The field names and the literal condition become part of the SQL, so they have
// to be fixed texts from the code; values go in through AConditions.
int TDBC_Problems::Count(TSQL_Query *AQuery, const QString &AJoin,
    const QList<std::pair<QString, Variant>> &AConditions, const QString &ALiteralCondition)
{
    TSQL_WhereQueryBuilder where;
    // Being added for each count, this condition also guarantees that the WHERE text is not empty,
    // which the " AND " put before the literal condition below relies on.
    AddEquals(where, QStringLiteral("[TT_EXCEPTIONS].[EX_CLEARED]"), Variant(false), ftBoolean);
    for (const auto &[field, value] : AConditions)
        AddEquals(where, field, value, ftLargeint);
    if (!ALiteralCondition.isEmpty())
        where.WhereSQL += QStringLiteral(" AND ") + ALiteralCondition;
    const TSQL_Parameters statement
        = SelectStatement(QStringLiteral("SELECT COUNT([TT_EXCEPTIONS].[EX_ID]) AS [RESULT]"),
            (QStringLiteral("FROM [TT_EXCEPTIONS] ") + AJoin).trimmed(), where);
    // Keeps the query alive until the value has been read when the caller passed none. A query
    // from the caller is used as it is and stays the caller's.
    TSQL_QueryPtr own;
    if (!AQuery) {
        own = DBC_Factory()->CreateQuery();
        AQuery = own.get();
    }
    const Variant value = DBC_Factory()->sqlGetValue(*AQuery, statement);
    return value.IsNull() ? 0 : int(value.ToInt64());
}

// An id of 0 means "don't filter by this column", and the others are combined with AND. Customer 7
// with task 0 counts all pending problems of customer 7; four zeros count each pending problem in
// the table.
int TDBC_Problems::GetProblemCount(
    TSQL_Query *AQuery, qint64 ACustomerID, qint64 ATaskID, qint64 AProblemTemplateID, qint64 AProblemTriggerID)
{
    QList<std::pair<QString, Variant>> conditions;
    const std::pair<const char *, qint64> ids[]
        = {{"[TT_EXCEPTIONS].[CUSTOMER_ID]", ACustomerID}, {"[TT_EXCEPTIONS].[TASK_ID]", ATaskID},
            {"[TT_EXCEPTIONS].[EX_TYPE]", AProblemTemplateID}, {"[TT_EXCEPTIONS].[INT_ID]", AProblemTriggerID}};
    for (const auto &[field, id] : ids)
        if (id != 0)
            conditions.append({QString::fromLatin1(field), Variant(id)});
    return Count(AQuery, QString(), conditions);
}

int TDBC_Problems::GetProblemCountByTask(TSQL_Query *AQuery, qint64 ATaskID)
{
    // The test is needed because GetProblemCount reads 0 as "no filter": without it, asking for
    // task 0 would return the count of all pending problems instead of 0. The template and trigger
    // counters below have it for the same reason.
    return ATaskID > 0 ? GetProblemCount(AQuery, 0, ATaskID, 0, 0) : 0;
}

int TDBC_Problems::GetProblemCountByProblemTemplate(qint64 AProblemTemplateID)
{
    return AProblemTemplateID > 0 ? GetProblemCount(nullptr, 0, 0, AProblemTemplateID, 0) : 0;
}

int TDBC_Problems::GetProblemCountByProblemTrigger(qint64 AProblemTriggerID)
{
    return AProblemTriggerID > 0 ? GetProblemCount(nullptr, 0, 0, 0, AProblemTriggerID) : 0;
}

// Reaches the project through the task, so problems without a task don't count. Neither do those
// whose task is completed or has no task type, be it 0 or null.
int TDBC_Problems::GetProblemCountByProject(qint64 AProjectID)
{
    if (AProjectID <= 0)
        return 0;
    return Count(nullptr, kTasksJoin,
        {{QStringLiteral("[TT_TASKS].[TICKET_ID]"), Variant(AProjectID)},
            {QStringLiteral("[TT_TASKS].[TASK_COMPLETED]"), Variant(qint64(0))}},
        QStringLiteral("([TT_TASKS].[TASK_TYPE_ID] <> 0) AND (NOT ([TT_TASKS].[TASK_TYPE_ID] IS NULL))"));
}

// A problem stores only its template, so the category is read from the template's row through the
// join.
int TDBC_Problems::GetProblemCountByProblemCategory(qint64 AProblemCategoryID)
{
    if (AProblemCategoryID <= 0)
        return 0;
    return Count(nullptr,
        QStringLiteral("INNER JOIN [TT_EXCEPTION_TYPES] ON [TT_EXCEPTION_TYPES].[ET_ID]=[TT_EXCEPTIONS].[EX_TYPE]"),
        {{QStringLiteral("[TT_EXCEPTION_TYPES].[ET_CATEGORY]"), Variant(AProblemCategoryID)}});
}

int TDBC_Problems::GetProblemCountByOffice(qint64 AOfficeID)
{
    if (AOfficeID <= 0)
        return 0;
    // The column that links a task to its office depends on the database version; naming the wrong
    // one would make the query fail.
    const QString office = TablesVersionDB() < 192 ? QStringLiteral("[TT_TASKS].[CO_ID]")
                                                   : QStringLiteral("[TT_TASKS].[TASK_SERVICED_BY_OFFICE_ID]");
    // Counts only problems of open tasks, as the project counter does, but without its condition
    // on the task type.
    return Count(nullptr, kTasksJoin,
        {{QStringLiteral("[TT_TASKS].[TASK_COMPLETED]"), Variant(qint64(0))}, {office, Variant(AOfficeID)}});
}

// Reads the values for the text macros of one problem in a single query. ALong adds the template
// name and the solution, which otherwise stay empty. The task is inner joined, so a problem
// without a task yields no row and raises; the project is left joined, so a task without one gives
// zeros for the project values.
TProblemMacroValues TDBC_Problems::GetProblemMacros(qint64 AProblemID, bool ALong)
{
    const QString head = ALong ? QStringLiteral("SELECT [TT_EXCEPTIONS].[EX_INFO],[TT_EXCEPTIONS].[EX_INFO_RTF],")
                               : QStringLiteral("SELECT ");
    const QString sql = head + QStringLiteral("[TT_EXCEPTIONS].[EX_TIMESTAMP],[TT_EXCEPTIONS].[EX_NOTIFIED],")
        + (ALong ? QStringLiteral("[TT_EXCEPTION_TYPES].[ET_NAME],") : QString())
        + QStringLiteral("[TT_TASKS].[TASK_TYPE_ID],[TT_TASKS].[TASK_DUEBY],[TT_TICKETS].[TICKET_TYPE_ID],"
                         "[TT_TICKETS].[TICKET_DUEBY],[TT_TICKETS].[TICKET_YEAR],[TT_TICKETS].[TICKET_QUARTER],"
                         "[TT_TICKETS].[TICKET_MONTH],[TT_TICKETS].[TICKET_WEEK]FROM [TT_EXCEPTIONS] ")
        + (ALong ? QStringLiteral(
               "INNER JOIN [TT_EXCEPTION_TYPES] ON [TT_EXCEPTION_TYPES].[ET_ID]=[TT_EXCEPTIONS].[EX_TYPE] ")
                 : QString())
        + QStringLiteral("INNER JOIN [TT_TASKS] ON [TT_TASKS].[TASK_ID]=[TT_EXCEPTIONS].[TASK_ID] LEFT JOIN "
                         "[TT_TICKETS] ON [TT_TASKS].[TICKET_ID]=[TT_TICKETS].[TICKET_ID] WHERE "
                         "[TT_EXCEPTIONS].[EX_ID]=:EX_ID");
    TSQL_Parameters statement;
    statement.SetSqlAndParameters(sql, {{QStringLiteral("EX_ID"), Variant(AProblemID), ftLargeint, {}}});
    TProblemMacroValues values;
    int rows = 0;
    const TServerTimeManager *clock = DBC_Factory()->ServerTimeManager();
    DBC_Factory()->sqlIterate(statement, [&](TSQL_Query &AQuery) {
        // Further rows are counted but not read, so that the check after the loop can tell a
        // duplicate from a normal result.
        if (++rows > 1)
            return;
        const auto value = [&](const char *AName) { return AQuery.FieldByName(QString::fromLatin1(AName)).Value(); };
        // Null becomes 0 here and in the date helper below. This covers the project columns, which
        // are null when the left join finds no project.
        const auto number = [&](const char *AName) {
            const Variant v = value(AName);
            return v.IsNull() ? qint64(0) : v.ToInt64();
        };
        const auto date = [&](const char *AName) {
            const Variant v = value(AName);
            return v.IsNull() ? TDateTime(0) : v.ToDateTime();
        };
        // These columns are in the SELECT only for the long form, so this test must match the one
        // used to build the SQL. Asking for them in the short form would name fields the result
        // doesn't have.
        if (ALong) {
            values.ProblemTemplateName = value("ET_NAME").IsNull() ? QString() : value("ET_NAME").ToString();
            values.ProblemSolution.PlainText = value("EX_INFO").IsNull() ? QString() : value("EX_INFO").ToString();
            values.ProblemSolution.RichTextZip = value("EX_INFO_RTF");
        }
        values.ProjectTemplateID = number("TICKET_TYPE_ID");
        values.ProjectDueBy = date("TICKET_DUEBY");
        values.ProjectYear = number("TICKET_YEAR");
        values.ProjectQuarter = number("TICKET_QUARTER");
        values.ProjectMonth = number("TICKET_MONTH");
        values.ProjectWeek = number("TICKET_WEEK");
        values.TaskTemplateID = number("TASK_TYPE_ID");
        values.TaskDueBy = date("TASK_DUEBY");
        // The two problem stamps are converted from server time to local time. The due dates above
        // are passed on as stored.
        values.ProblemOccurredLocalTz = clock->ServerTimeTzToLocalTime(date("EX_TIMESTAMP"));
        values.ProblemNotifiedLocalTz = clock->ServerTimeTzToLocalTime(date("EX_NOTIFIED"));
    });
    // Checked after the loop because the handler is not called at all when there is no row. On
    // either error the values read so far are discarded.
    if (rows == 0)
        throw Exception(QStringLiteral("Problem not found for ProblemID=") + QString::number(AProblemID));
    if (rows > 1)
        throw Exception(QStringLiteral("Multiple problems found for ProblemID=") + QString::number(AProblemID));
    return values;
}

// ---- Record table

TDBC_ProblemRecordTable::TDBC_ProblemRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(&Problems(ADBC_Factory), kTable, QStringLiteral("EX_ID"), QString(), QString(), 0),
      FDBC_Factory(ADBC_Factory)
{ }

std::unique_ptr<TDBC_ProblemRecordTable> TDBC_ProblemRecordTable::Create(TDBC_Factory *ADBC_Factory)
{
    return std::make_unique<TDBC_ProblemRecordTable>(ADBC_Factory);
}

// Copies the rows only on request; otherwise the result is an empty table bound to the same
// factory.
std::unique_ptr<TSQL_Table> TDBC_ProblemRecordTable::GetCopy(bool ACopyRecords)
{
    auto copy = std::make_unique<TDBC_ProblemRecordTable>(FDBC_Factory);
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

// Wraps the base iteration to hand out typed records. The cast relies on the table holding rows of
// the problems controller. Setting AStop in the handler is passed through to the base iteration.
bool TDBC_ProblemRecordTable::Iterate(
    const std::function<void(TDBC_ProblemRecord *ARecord, bool &AStop)> &AIterateHandler)
{
    return TSQL_Table::Iterate(fAll,
        [&](TSQL_Record *ARecord, bool &AStop) { AIterateHandler(static_cast<TDBC_ProblemRecord *>(ARecord), AStop); });
}

// ---- Bulk writes

void TDBC_ProblemRecordTable::SolveProblemsByProblemTrigger(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTriggerID, const TWF_WriteFrame &AFrame)
{
    SolvePendingProblems(ADBC_Factory, QStringLiteral("Solving the problems of a problem trigger"),
        &TDBC_Problems::IDX_PROBLEM_TRIGGER_ID, AProblemTriggerID, AFrame);
}

void TDBC_ProblemRecordTable::SolveProblemsByProblemTemplate(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID, const TWF_WriteFrame &AFrame)
{
    SolvePendingProblems(ADBC_Factory, QStringLiteral("Solving the problems of a problem template"),
        &TDBC_Problems::IDX_PROBLEM_TEMPLATE_ID, AProblemTemplateID, AFrame);
}

// Solves by id and not from a loaded table, because the choice depends on a column of TT_TASKS:
// only problems of a task that is not completed are taken. The ids are selected first, then each
// problem is loaded and solved by SolveProblem.
void TDBC_ProblemRecordTable::SolveProblemsByTask(
    TDBC_Factory *ADBC_Factory, qint64 ATaskID, const TWF_WriteFrame &AFrame)
{
    if (ATaskID == 0)
        return;
    ForEachProblem(
        ADBC_Factory, QStringLiteral("Solving the problems of a task"), AFrame,
        [=] {
            TSQL_WhereQueryBuilder where;
            AddEquals(where, QStringLiteral("[TT_EXCEPTIONS].[EX_CLEARED]"), Variant(false), ftBoolean);
            AddEquals(where, QStringLiteral("[TT_EXCEPTIONS].[TASK_ID]"), Variant(ATaskID), ftLargeint);
            AddEquals(where, QStringLiteral("[TT_TASKS].[TASK_COMPLETED]"), Variant(qint64(0)), ftLargeint);
            return SelectProblemIDs(ADBC_Factory, kTasksJoin, where);
        },
        [ADBC_Factory](qint64 AID, const TWF_WriteFrame &AWorkerFrame) {
            TDBC_ProblemRecord::SolveProblem(ADBC_Factory, AID, AWorkerFrame);
        });
}

// Solves exactly the listed problems in one job. Unlike the writes by trigger, template or task,
// it doesn't filter on EX_CLEARED, so the list should hold pending problems; one that is already
// solved gets a new time and another action.
void TDBC_ProblemRecordTable::SolveProblems(
    TDBC_Factory *ADBC_Factory, const QList<qint64> &AProblemIDs, const TWF_WriteFrame &AFrame)
{
    if (AProblemIDs.isEmpty())
        return;
    ForEachLoadedProblem(
        ADBC_Factory, QStringLiteral("Solving problems"), AFrame,
        [AProblemIDs](TDBC_ProblemRecordTable &ATable) { LoadProblemsByIds(ATable, AProblemIDs); },
        [](TDBC_ProblemRecord &AProblem, const TWF_WriteFrame &AWorkerFrame) { AProblem.SolveProblem(AWorkerFrame); });
}

namespace {

void ReassignRows(TDBC_Factory *ADBC_Factory, const TWF_WriteFrame &AFrame,
    std::function<void(TDBC_ProblemRecordTable &ATable)> ALoad, qint64 ANewOwnerID,
    TWF_OwnerAssignmentMode AOwnerAssignmentMode)
{
    ForEachLoadedProblem(ADBC_Factory, QStringLiteral("Reassigning problems"), AFrame, std::move(ALoad),
        [=](TDBC_ProblemRecord &AProblem, const TWF_WriteFrame &AWorkerFrame) {
            // Rows that already belong to the new owner are skipped, so they cause no update and
            // no action, and repeating a reassignment changes nothing.
            if (AProblem.GetProblemOwnerID() != ANewOwnerID)
                AProblem.ReassignProblem(ANewOwnerID, AOwnerAssignmentMode, AWorkerFrame);
        });
}

} // namespace

// Moves pending problems from one owner to another, optionally within one task. A 0 drops the
// matching condition: old owner 0 with task 9 takes all pending problems of task 9, whoever owns
// them, and with both 0 all pending problems go to the new owner.
void TDBC_ProblemRecordTable::ReassignProblemOwner(TDBC_Factory *ADBC_Factory, qint64 AOldOwnerID, qint64 ANewOwnerID,
    qint64 ATaskID, TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    ReassignRows(
        ADBC_Factory, AFrame,
        [=](TDBC_ProblemRecordTable &ATable) {
            TSQL_WhereQueryBuilder where;
            AddEquals(where, QStringLiteral("[TT_EXCEPTIONS].[EX_CLEARED]"), Variant(false), ftBoolean);
            if (AOldOwnerID != 0)
                AddEquals(where, QStringLiteral("[TT_EXCEPTIONS].[OWNER_ID]"), Variant(AOldOwnerID), ftLargeint);
            if (ATaskID != 0)
                AddEquals(where, QStringLiteral("[TT_EXCEPTIONS].[TASK_ID]"), Variant(ATaskID), ftLargeint);
            ATable.LoadTable(where, QString(), {});
        },
        ANewOwnerID, AOwnerAssignmentMode);
}

// Takes the problems by id, whatever their status, whereas the overload above is limited to
// pending ones.
void TDBC_ProblemRecordTable::ReassignProblemOwner(TDBC_Factory *ADBC_Factory, const QList<qint64> &AProblemIDs,
    qint64 ANewOwnerID, TWF_OwnerAssignmentMode AOwnerAssignmentMode, const TWF_WriteFrame &AFrame)
{
    if (AProblemIDs.isEmpty())
        return;
    ReassignRows(
        ADBC_Factory, AFrame,
        [AProblemIDs](TDBC_ProblemRecordTable &ATable) { LoadProblemsByIds(ATable, AProblemIDs); }, ANewOwnerID,
        AOwnerAssignmentMode);
}

void TDBC_ProblemRecordTable::UpdateProblemNotificationTimeStamp(
    TDBC_Factory *ADBC_Factory, const QList<qint64> &AProblemIDs, const TWF_WriteFrame &AFrame)
{
    if (AProblemIDs.isEmpty())
        return;
    ForkOrRunWrite(Problems(ADBC_Factory).ThreadPool(), AFrame, QStringLiteral("Stamping the problems' e-mail time"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            // Read once before the loop, so all problems covered by one mail run carry the same
            // time. The loop then writes each problem separately with its own action, and an id of
            // 0 is passed over.
            const TDateTime now = ADBC_Factory->ServerTimeManager()->GetDatabaseServerTimeTz();
            for (qint64 id : AProblemIDs)
                if (id != 0)
                    TDBC_ProblemRecord::UpdateProblemNotificationTimeStamp(ADBC_Factory, id, now, AWorkerFrame);
        });
}

} // namespace bcv
