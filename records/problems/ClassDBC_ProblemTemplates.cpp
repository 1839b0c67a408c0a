/*
 * Reads, describes and writes problem templates and deletes all live templates of a category.
 * Look-ups by id go through the cached controller, with a fallback for ids it does not hold. The
 * member writes adjust the fields, send the NotifyDBC_ call and then post the audit record; a
 * delete can first solve the template's problems and remove its triggers. The category delete
 * calls into the table class here, which collects ids from the cache and deletes them one after
 * another on its worker. Rows find their columns by the IDX_ positions in the controller, which
 * CreateDatabaseRecord passes out to be filled.
 */
#include "records/problems/ClassDBC_ProblemTemplates.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/problems/ClassDBC_Problems.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

namespace {

const QString kTable = QStringLiteral("TT_EXCEPTION_TYPES");

// Needs a non-null factory that can supply the template controller; the result is dereferenced
// unchecked.
TDBC_ProblemTemplates &Templates(TDBC_Factory *ADBC_Factory)
{
    return *ADBC_Factory->GetDBC<TDBC_ProblemTemplates>();
}

} // namespace

// ---- Record

const TDBC_ProblemTemplates &TDBC_ProblemTemplateRecord::Columns() const
{
    // Gives the getters and setters the column positions. The unchecked cast relies on
    // CreateDatabaseRecord having made the controller the row's parent.
    return *static_cast<const TDBC_ProblemTemplates *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_ProblemTemplateRecord::GetCopy() const
{
    return std::make_unique<TDBC_ProblemTemplateRecord>(*this);
}

QString TDBC_ProblemTemplateRecord::GetProblemTemplateName() const
{
    return GetStringByIndex(Columns().IDX_PROBLEM_TEMPLATE_NAME);
}

void TDBC_ProblemTemplateRecord::SetProblemTemplateName(const QString &AName)
{
    SetStringByIndex(Columns().IDX_PROBLEM_TEMPLATE_NAME, AName);
}

qint64 TDBC_ProblemTemplateRecord::GetProblemCategoryID() const
{
    // A template without a category reads as 0, the id that the delete by category refuses.
    return GetIdOrZeroByIndex(Columns().IDX_PROBLEM_CATEGORY_ID);
}

void TDBC_ProblemTemplateRecord::SetProblemCategoryID(qint64 AProblemCategoryID)
{
    SetIdOrZeroByIndex(Columns().IDX_PROBLEM_CATEGORY_ID, AProblemCategoryID);
}

bool TDBC_ProblemTemplateRecord::GetIsInternal() const
{
    return GetBoolOrFalseByIndex(Columns().IDX_PROBLEM_TEMPLATE_IS_INTERNAL);
}

void TDBC_ProblemTemplateRecord::SetIsInternal(bool AIsInternal)
{
    SetValueByIndex(Columns().IDX_PROBLEM_TEMPLATE_IS_INTERNAL, Variant(AIsInternal));
}

bool TDBC_ProblemTemplateRecord::GetIsInternal(TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID)
{
    // Id 0 is answered without a look-up, as a template not yet chosen or saved counts as
    // internal.
    if (AProblemTemplateID == 0)
        return true;
    if (IDBC_CacheRecord<TDBC_ProblemTemplateRecord> found = Templates(ADBC_Factory).GetRecordIntf(AProblemTemplateID))
        return found->GetIsInternal();
    // The defaults differ on purpose of use: a template that cannot be found counts as internal,
    // while a cached row whose flag is Null counts as a client one. Code that swaps one form of
    // GetIsInternal for the other changes the result in these cases.
    return true;
}

QString TDBC_ProblemTemplateRecord::GetProblemSolutionPlainText() const
{
    return GetStringByIndex(Columns().IDX_PROBLEM_TEMPLATE_SOLUTION);
}

TExtRichText TDBC_ProblemTemplateRecord::GetProblemSolution() const
{
    TExtRichText solution;
    solution.PlainText = GetProblemSolutionPlainText();
    // The rich part is passed on in its stored form; nothing is unpacked here.
    solution.RichTextZip = GetValueByIndex(Columns().IDX_PROBLEM_TEMPLATE_SOLUTION_RTF);
    return solution;
}

TExtRichText TDBC_ProblemTemplateRecord::GetProblemSolution(TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID)
{
    if (AProblemTemplateID != 0)
        if (IDBC_CacheRecord<TDBC_ProblemTemplateRecord> found
            = Templates(ADBC_Factory).GetRecordIntf(AProblemTemplateID))
            return found->GetProblemSolution();
    // Reached both for id 0 and for a failed look-up, so callers cannot tell these from a template
    // with no solution.
    return TExtRichText();
}

void TDBC_ProblemTemplateRecord::SetProblemSolution(const TExtRichText &AValue)
{
    // Both parts are set together, because GetProblemSolution returns them as a pair; setting one
    // alone would join new plain text to old rich text.
    SetStringByIndex(Columns().IDX_PROBLEM_TEMPLATE_SOLUTION, AValue.PlainText);
    SetValueByIndex(Columns().IDX_PROBLEM_TEMPLATE_SOLUTION_RTF, AValue.RichTextZip);
}

void TDBC_ProblemTemplateRecord::SetSortOrder(qint32 ASortOrder)
{
    SetIntegerByIndex(Columns().IDX_PROBLEM_TEMPLATE_SORT, ASortOrder);
}

QString TDBC_ProblemTemplateRecord::GetProblemTemplateDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetProblemTemplateID();
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new problem template") : QStringLiteral("New problem template");
    // Upper case sets the scope apart from the names after it: an internal template gives "STAFF",
    // another one "CLIENT".
    const QString scope = AsciiUpperCase(TDBC_ProblemTemplates::GetProblemScopeText(GetIsInternal()));
    // Looked up in the category cache through the same factory, so the text shows the category's
    // cached name, not one stored with the template.
    const QString category
        = TDBC_ProblemCategoryRecord::GetProblemCategoryName(FParentDBC->DBC_Factory(), GetProblemCategoryID());
    const QString quoted = category.isEmpty()
        ? Format(QStringLiteral("%0:s \\ %1:s"), {scope, GetProblemTemplateName()})
        : Format(QStringLiteral("%0:s \\ %1:s \\ %2:s"), {scope, category, GetProblemTemplateName()});
    QString text = (APartOfSentence ? QStringLiteral("problem template #") : QStringLiteral("Problem template #"))
        + QString::number(id) + QStringLiteral(": \"") + quoted + QLatin1Char('"');
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

QString TDBC_ProblemTemplateRecord::GetProblemTemplateDescription(
    TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID, bool APartOfSentence, bool AShowDeleted)
{
    // Answers from the cache and gives an empty string on a miss, unlike the category counterpart,
    // which queries the database and names the unknown id. Callers that need a visible text must
    // supply their own.
    if (AProblemTemplateID != 0)
        if (IDBC_CacheRecord<TDBC_ProblemTemplateRecord> found
            = Templates(ADBC_Factory).GetRecordIntf(AProblemTemplateID))
            return found->GetProblemTemplateDescription(APartOfSentence, AShowDeleted);
    return QString();
}

void TDBC_ProblemTemplateRecord::PostAction(TUserActionType AUserActionType, const TWF_WriteFrame &AFrame) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeProblemTemplate, GetProblemTemplateID(), AFrame.SessionMutex);
    // Asks for the text without the deleted marker, because during a delete the flag is already
    // set on this record.
    action->ForObject(GetProblemTemplateDescription(true, false));
    // Ownership of the action passes to Post, so it must not be used after this line.
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
}

void TDBC_ProblemTemplateRecord::CreateNewProblemTemplate(const TWF_WriteFrame &AFrame)
{
    // Together with the id reset below, this lets a record copied from an existing or deleted
    // template be inserted as a new live one.
    SetDeletedValue(false);
    SetIdentityValue(0);
    // Overrides any order the caller has set. The modified fields are not reset here, since the
    // caller's filled fields are what gets inserted.
    SetSortOrder(0);
    NotifyDBC_Insert(AFrame.Broadcaster);
    PostAction(uatCreate, AFrame);
}

void TDBC_ProblemTemplateRecord::UpdateProblemTemplate(const TWF_WriteFrame &AFrame)
{
    // There is no ResetModified in this method: the caller sets the fields beforehand, and a reset
    // would lose those changes. The sort order goes back to 0 with each update.
    SetSortOrder(0);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(uatUpdate, AFrame);
}

void TDBC_ProblemTemplateRecord::DeleteProblemTemplate(
    bool ASolveProblemsAndDeleteTriggers, const TWF_WriteFrame &AFrame)
{
    // Without the flag, the template's problems and triggers are left as they are and just the
    // template is marked.
    if (ASolveProblemsAndDeleteTriggers) {
        TDBC_Factory *factory = FParentDBC->DBC_Factory();
        // Both dependent steps come before the template is marked, so an exception from either
        // leaves the template live and the delete can be tried again.
        TDBC_ProblemRecordTable::SolveProblemsByProblemTemplate(factory, GetProblemTemplateID(), AFrame);
        TDBC_ProblemTriggerRecordTable::DeleteProblemTriggersByProblemTemplate(factory, GetProblemTemplateID(), AFrame);
    }
    // Comes before the flag is set, so that the flag is the one change left and pending edits are
    // dropped.
    ResetModified();
    SetDeletedValue(true);
    NotifyDBC_Delete(AFrame.Broadcaster);
    PostAction(uatDelete, AFrame);
}

void TDBC_ProblemTemplateRecord::DeleteProblemTemplate(TDBC_Factory *ADBC_Factory, qint64 AProblemTemplateID,
    bool ASolveProblemsAndDeleteTriggers, const TWF_WriteFrame &AFrame)
{
    // When the category cascade calls this with its worker's frame, the delete runs inline, which
    // keeps the templates in sequence. The flag is captured by value because a forked write can
    // outlast the caller.
    RunRecordWrite(&Templates(ADBC_Factory), AProblemTemplateID, AFrame, QStringLiteral("Deleting a problem template"),
        [ASolveProblemsAndDeleteTriggers](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            static_cast<TDBC_ProblemTemplateRecord &>(ARecord).DeleteProblemTemplate(
                ASolveProblemsAndDeleteTriggers, AWorkerFrame);
        });
}

// ---- Controller

TDBC_ProblemTemplates::TDBC_ProblemTemplates(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etProblemTemplate, kTable, QStringLiteral("ET_ID"), QStringLiteral("ET_DELETED"))
{ }

void TDBC_ProblemTemplates::Clear()
{
    TDBC_CacheBase::Clear();
    // Taken after the base has been cleared, so the lock covers nothing but the positions that
    // CreateDatabaseRecord also writes.
    std::lock_guard guard(FColumnsLock);
    // Has to name all IDX_ members of the class; one left out would keep its old position after a
    // Clear.
    for (int *index : {&IDX_PROBLEM_TEMPLATE_ID, &IDX_PROBLEM_TEMPLATE_IS_DELETED, &IDX_PROBLEM_CATEGORY_ID,
             &IDX_PROBLEM_TEMPLATE_NAME, &IDX_PROBLEM_TEMPLATE_IS_INTERNAL, &IDX_PROBLEM_TEMPLATE_SORT,
             &IDX_PROBLEM_TEMPLATE_SOLUTION, &IDX_PROBLEM_TEMPLATE_SOLUTION_RTF,
             &IDX_PROBLEM_TEMPLATE_CREATED_TIMESTAMP_UTC, &IDX_PROBLEM_TEMPLATE_UPDATED_TIMESTAMP_UTC,
             &IDX_PROBLEM_TEMPLATE_DBCMT_ID})
        *index = -1;
}

void TDBC_ProblemTemplates::Load()
{
    TDBC_CacheBase::Load();
    // Starts after the base load, and only from the schema version at which CreateDatabaseRecord
    // adds the change and timestamp columns.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_ProblemTemplates::CreateDatabaseRecord()
{
    // Rows can be built on several threads, and each build writes the shared positions. As the
    // mutex is not recursive, nothing below may create another template row or call Clear.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_ProblemTemplateRecord>(this, kTable, QStringLiteral("ET_ID"), 0,
        IDX_PROBLEM_TEMPLATE_ID, QStringLiteral("ET_DELETED"), false, IDX_PROBLEM_TEMPLATE_IS_DELETED, 11);
    // Takes the position by reference so that AddField can fill the controller's own member;
    // passing it by value would leave the getters with -1.
    const auto add = [&](const char *AName, TFieldType AType, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, Variant::Null(), AIndex);
    };
    add("ET_CATEGORY", ftLargeint, IDX_PROBLEM_CATEGORY_ID);
    add("ET_NAME", ftWideString, IDX_PROBLEM_TEMPLATE_NAME);
    add("ET_INTERNAL", ftBoolean, IDX_PROBLEM_TEMPLATE_IS_INTERNAL);
    add("ET_SORT", ftInteger, IDX_PROBLEM_TEMPLATE_SORT);
    add("ET_INFO", ftWideString, IDX_PROBLEM_TEMPLATE_SOLUTION);
    add("ET_INFO_RTF", ftBlob, IDX_PROBLEM_TEMPLATE_SOLUTION_RTF);
    // With a schema below 196 these fields are missing from the row and their positions stay at
    // -1, so code must not read them there.
    if (TablesVersionDB() >= kPollingTablesVersion) {
        add("ET_DBCMT_ID", ftLargeint, IDX_PROBLEM_TEMPLATE_DBCMT_ID);
        add("ET_CREATED_TIMESTAMP_UTC", ftDateTime, IDX_PROBLEM_TEMPLATE_CREATED_TIMESTAMP_UTC);
        add("ET_UPDATED_TIMESTAMP_UTC", ftDateTime, IDX_PROBLEM_TEMPLATE_UPDATED_TIMESTAMP_UTC);
        // Uses the positions filled by the lines above, so it cannot be moved ahead of them.
        record->SetTimestampFields(IDX_PROBLEM_TEMPLATE_CREATED_TIMESTAMP_UTC,
            IDX_PROBLEM_TEMPLATE_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_PROBLEM_TEMPLATE_DBCMT_ID);
    }
    return record;
}

IDBC_CacheRecord<TDBC_ProblemTemplateRecord> TDBC_ProblemTemplates::GetRecordIntf(qint64 AProblemTemplateID) const
{
    return GetRecordHolder<TDBC_ProblemTemplateRecord>(AProblemTemplateID);
}

bool TDBC_ProblemTemplates::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Makes sure a call during loading sees the full set; the delete by category relies on this to
    // find all its templates.
    WaitForLoadedRecords();
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        // Rows of another type are skipped, and the handler's AStop goes straight back to the base
        // loop.
        if (auto *problemTemplate = dynamic_cast<TDBC_ProblemTemplateRecord *>(ARecord))
            AIterateHandler(problemTemplate, AStop);
    });
}

QString TDBC_ProblemTemplates::GetProblemScopeText(bool AProblemScopeInternal)
{
    return AProblemScopeInternal ? QStringLiteral("Staff") : QStringLiteral("Client");
}

QString TDBC_ProblemTemplates::GetProblemTemplateShortInstructions(
    qint64 AProblemTemplateID, const QString &AProblemTemplateInfo)
{
    // Trimming comes before the cut, so leading blanks do not use up the 40 characters. For id 12,
    // "  Send form " gives: template #12: "Send form"; blanks alone count as no info and give:
    // template #12.
    return FormatNumberedCaption(QStringLiteral("template"), Trim(AProblemTemplateInfo), 40, AProblemTemplateID);
}

QString TDBC_ProblemTemplates::GetProblemTemplateName(qint64 AProblemTemplateID) const
{
    // The fallback texts begin with an article so that they fit into a sentence where a template's
    // name would stand.
    if (AProblemTemplateID == 0)
        return QStringLiteral("a new problem template");
    if (IDBC_CacheRecord<TDBC_ProblemTemplateRecord> found = GetRecordIntf(AProblemTemplateID))
        return found->GetProblemTemplateName();
    return QStringLiteral("an unknown problem template");
}

// ---- Table

TDBC_ProblemTemplateRecordTable::TDBC_ProblemTemplateRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheTable(
        &Templates(ADBC_Factory), kTable, QStringLiteral("ET_ID"), QStringLiteral("ET_DELETED"), QString(), 0)
{ }

std::unique_ptr<TSQL_Table> TDBC_ProblemTemplateRecordTable::GetCopy(bool ACopyRecords)
{
    // The new table is tied to the same controller through the factory. It starts empty, and rows
    // are added only when ACopyRecords is set.
    auto copy = std::make_unique<TDBC_ProblemTemplateRecordTable>(FParentDBC->DBC_Factory());
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

bool TDBC_ProblemTemplateRecordTable::Iterate(const TIterateHandler &AIterateHandler)
{
    // fAll is what brings deleted rows in; handlers that want live ones must test GetDeletedValue
    // themselves.
    return TSQL_Table::Iterate(fAll, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *problemTemplate = dynamic_cast<TDBC_ProblemTemplateRecord *>(ARecord))
            AIterateHandler(problemTemplate, AStop);
    });
}

void TDBC_ProblemTemplateRecordTable::DeleteProblemTemplatesByProblemCategory(TDBC_Factory *ADBC_Factory,
    qint64 AProblemCategoryID, bool ASolveProblemsAndDeleteTriggers, const TWF_WriteFrame &AFrame)
{
    // This guard is essential: templates without a category read as category 0, so an id of 0
    // would otherwise match and delete all of them.
    if (AProblemCategoryID == 0)
        return;
    // Captures by value, as a forked run starts after the caller may have returned. The factory is
    // copied as a pointer only and must outlive the run.
    ForkOrRunWrite(Templates(ADBC_Factory).ThreadPool(), AFrame, QStringLiteral("Deleting problem templates"),
        [=](const TWF_WriteFrame &AWorkerFrame) {
            // The ids first: each delete reads its row and changes the cache, which must not be locked then.
            QList<qint64> ids;
            Templates(ADBC_Factory).Iterate(true, [&](TDBC_ProblemTemplateRecord *ARecord, bool &) {
                // Skipping deleted templates avoids a second delete, with a second audit record,
                // for the same row.
                if (!ARecord->GetDeletedValue() && ARecord->GetProblemCategoryID() == AProblemCategoryID)
                    ids.append(ARecord->GetProblemTemplateID());
            });
            // Passing the worker's frame makes the deletes run in turn. They are separate writes:
            // with ids 4, 9 and 12, an exception out of the call for 9 ends the loop with 4
            // deleted and 12 untouched.
            for (qint64 id : ids)
                TDBC_ProblemTemplateRecord::DeleteProblemTemplate(
                    ADBC_Factory, id, ASolveProblemsAndDeleteTriggers, AWorkerFrame);
        });
}

} // namespace bcv
