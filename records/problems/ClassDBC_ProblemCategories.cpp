/*
 * Builds, describes and writes the category rows of one cached table. The static writes find the
 * controller through the factory and hand a lambda to the write helpers; the lambda calls the
 * member form, which sets fields, sends the NotifyDBC_ call and then posts the audit record. The
 * record reads its columns by the IDX_ positions kept in the controller, and CreateDatabaseRecord
 * passes those positions out to be filled. A row must therefore belong to this controller, and its
 * getters depend on positions that Clear sets back to -1.
 */
#include "records/problems/ClassDBC_ProblemCategories.h"

#include "datacache/DBC_Factory.h"
#include "datacache/DescriptionTexts.h"
#include "records/CachedRecordHelpers.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "security/DBC_UserActionRecord.h"

namespace bcv {

namespace {

const QString kTable = QStringLiteral("TT_EXCEPTION_CATEGORIES");

// Dereferences the controller at once, so the factory pointer must not be null and must be able to
// supply this controller.
TDBC_ProblemCategories &Categories(TDBC_Factory *ADBC_Factory)
{
    return *ADBC_Factory->GetDBC<TDBC_ProblemCategories>();
}

} // namespace

// ---- Record

std::unique_ptr<TSQL_Record> TDBC_ProblemCategoryRecord::GetCopy() const
{
    // Copying through the concrete type keeps the copy a category row, although the caller sees
    // just a TSQL_Record.
    return std::make_unique<TDBC_ProblemCategoryRecord>(*this);
}

QString TDBC_ProblemCategoryRecord::GetProblemCategoryName() const
{
    // The cast is unchecked: it holds because CreateDatabaseRecord constructs the row with the
    // category controller as its parent.
    return GetStringByIndex(static_cast<const TDBC_ProblemCategories *>(FParentDBC)->IDX_PROBLEM_CATEGORY_NAME);
}

void TDBC_ProblemCategoryRecord::SetProblemCategoryName(const QString &AProblemCategoryName)
{
    SetStringByIndex(
        static_cast<const TDBC_ProblemCategories *>(FParentDBC)->IDX_PROBLEM_CATEGORY_NAME, AProblemCategoryName);
}

QString TDBC_ProblemCategoryRecord::GetProblemCategoryName(TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID)
{
    if (IDBC_CacheRecord<TDBC_ProblemCategoryRecord> category
        = Categories(ADBC_Factory).GetRecordIntf(AProblemCategoryID))
        return category->GetProblemCategoryName();
    // The empty result matters to the template descriptions, which test for it and then leave the
    // category part out.
    return QString();
}

QString TDBC_ProblemCategoryRecord::GetProblemCategoryDescription(bool APartOfSentence, bool AShowDeleted) const
{
    const qint64 id = GetProblemCategoryID();
    // Tested before any text is built, so an unsaved row is not shown as number 0 with a blank
    // name.
    if (id == 0)
        return APartOfSentence ? QStringLiteral("new problem category") : QStringLiteral("New problem category");
    QString text = (APartOfSentence ? QStringLiteral("problem category #") : QStringLiteral("Problem category #"))
        + QString::number(id) + QStringLiteral(": \"") + GetProblemCategoryName() + QLatin1Char('"');
    // The marker goes in front of the finished text, so it does not depend on the capitalisation
    // chosen by APartOfSentence.
    if (AShowDeleted && GetDeletedValue())
        text.prepend(DeletedMarkerPrefix);
    return text;
}

// Selects the row from the database instead of asking the cache, unlike the static
// GetProblemCategoryName, so it costs a query per call.
QString TDBC_ProblemCategoryRecord::GetProblemCategoryDescription(
    TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID, bool APartOfSentence, bool AShowDeleted)
{
    // Any exception, whether from finding the controller, the select or the formatting, turns into
    // the fallback text, so callers get a usable description with the id in it.
    try {
        std::unique_ptr<TDBC_Record> row = Categories(ADBC_Factory).CreateDatabaseRecord();
        row->SetIdentityValue(AProblemCategoryID);
        row->ExecSelect();
        return static_cast<TDBC_ProblemCategoryRecord &>(*row).GetProblemCategoryDescription(
            APartOfSentence, AShowDeleted);
    } catch (...) {
        return (APartOfSentence ? QStringLiteral("unknown problem category #")
                                : QStringLiteral("Unknown problem category #"))
            + QString::number(AProblemCategoryID);
    }
}

// Runs after the NotifyDBC_ call in the three writes, so an exception thrown there leaves no audit
// record behind.
void TDBC_ProblemCategoryRecord::PostAction(TUserActionType AUserActionType, const TWF_WriteFrame &AFrame) const
{
    std::unique_ptr<TDBC_UserActionRecord> action = TDBC_UserActionRecord::Prepare(
        FParentDBC->DBC_Factory(), AUserActionType, taeProblemCategory, GetProblemCategoryID(), AFrame.SessionMutex);
    // The deleted marker is left out because DeleteProblemCategory has already set the flag by
    // now; with it, the entry for a deletion would name the category as one deleted before.
    action->ForObject(GetProblemCategoryDescription(true, false));
    TDBC_UserActionRecord::Post(std::move(action), AFrame.Broadcaster, AFrame.Thread);
}

void TDBC_ProblemCategoryRecord::CreateNewProblemCategory(
    const QString &AProblemCategoryName, const TWF_WriteFrame &AFrame)
{
    // Drops any id the record still carries, so that a record filled from an existing row is
    // inserted as a new one.
    SetIdentityValue(0);
    SetProblemCategoryName(AProblemCategoryName);
    NotifyDBC_Insert(AFrame.Broadcaster);
    PostAction(uatCreate, AFrame);
}

void TDBC_ProblemCategoryRecord::UpdateProblemCategory(
    const QString &AProblemCategoryName, const TWF_WriteFrame &AFrame)
{
    // Forgets earlier changes to the record before the name is set, which keeps the update to that
    // one field. After SetProblemCategoryName it would discard the new name as well.
    ResetModified();
    SetProblemCategoryName(AProblemCategoryName);
    NotifyDBC_Update(AFrame.Broadcaster);
    PostAction(uatUpdate, AFrame);
}

void TDBC_ProblemCategoryRecord::DeleteProblemCategory(
    bool ASolveProblemsAndDeleteTemplatesAndTriggers, const TWF_WriteFrame &AFrame)
{
    // The templates go first, so an exception from the cascade leaves the category live. That
    // order needs a frame with a worker, as the static form passes: the cascade then runs inline,
    // whereas without a worker it is forked and may still be running when the category is marked.
    if (ASolveProblemsAndDeleteTemplatesAndTriggers)
        TDBC_ProblemTemplateRecordTable::DeleteProblemTemplatesByProblemCategory(
            FParentDBC->DBC_Factory(), GetProblemCategoryID(), true, AFrame);
    // Leaves the deleted flag as the one pending change, so unsaved edits on the record are not
    // written along with the delete.
    ResetModified();
    SetDeletedValue(true);
    NotifyDBC_Delete(AFrame.Broadcaster);
    PostAction(uatDelete, AFrame);
}

void TDBC_ProblemCategoryRecord::CreateNewProblemCategory(
    TDBC_Factory *ADBC_Factory, const QString &AProblemCategoryName, const TWF_WriteFrame &AFrame)
{
    TDBC_ProblemCategories &categories = Categories(ADBC_Factory);
    // The name is captured by value because a forked write outlives this call and the caller's
    // string. The controller is captured by reference and must stay alive until the write has run.
    ForkOrRunWrite(categories.ThreadPool(), AFrame, QStringLiteral("Creating a problem category"),
        [&categories, AProblemCategoryName](const TWF_WriteFrame &AWorkerFrame) {
            // The row is created inside the lambda, so the thread that runs the write owns it and
            // no other thread touches it.
            std::unique_ptr<TDBC_Record> row = categories.CreateDatabaseRecord();
            static_cast<TDBC_ProblemCategoryRecord &>(*row).CreateNewProblemCategory(
                AProblemCategoryName, AWorkerFrame);
        });
}

void TDBC_ProblemCategoryRecord::UpdateProblemCategory(TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID,
    const QString &AProblemCategoryName, const TWF_WriteFrame &AFrame)
{
    // RunRecordWrite gets the category controller, which is what makes the cast to a category row
    // in the lambda valid.
    RunRecordWrite(&Categories(ADBC_Factory), AProblemCategoryID, AFrame, QStringLiteral("Updating a problem category"),
        [AProblemCategoryName](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            static_cast<TDBC_ProblemCategoryRecord &>(ARecord).UpdateProblemCategory(
                AProblemCategoryName, AWorkerFrame);
        });
}

void TDBC_ProblemCategoryRecord::DeleteProblemCategory(TDBC_Factory *ADBC_Factory, qint64 AProblemCategoryID,
    bool ASolveProblemsAndDeleteTemplatesAndTriggers, const TWF_WriteFrame &AFrame)
{
    // Passing AWorkerFrame on, not the caller's frame, keeps the template cascade on the same
    // worker and ahead of the category's own delete.
    RunRecordWrite(&Categories(ADBC_Factory), AProblemCategoryID, AFrame, QStringLiteral("Deleting a problem category"),
        [ASolveProblemsAndDeleteTemplatesAndTriggers](TDBC_Record &ARecord, const TWF_WriteFrame &AWorkerFrame) {
            static_cast<TDBC_ProblemCategoryRecord &>(ARecord).DeleteProblemCategory(
                ASolveProblemsAndDeleteTemplatesAndTriggers, AWorkerFrame);
        });
}

// ---- Controller

TDBC_ProblemCategories::TDBC_ProblemCategories(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etProblemCategory, kTable, QStringLiteral("EC_ID"), QStringLiteral("EC_DELETED"))
{ }

void TDBC_ProblemCategories::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    // Each new IDX_ member belongs in this list too, or it would keep a stale position after the
    // cache is cleared.
    for (int *index : {&IDX_PROBLEM_CATEGORY_ID, &IDX_PROBLEM_CATEGORY_IS_DELETED, &IDX_PROBLEM_CATEGORY_NAME,
             &IDX_PROBLEM_CATEGORY_CREATED_TIMESTAMP_UTC, &IDX_PROBLEM_CATEGORY_UPDATED_TIMESTAMP_UTC,
             &IDX_PROBLEM_CATEGORY_DBCMT_ID})
        *index = -1;
}

void TDBC_ProblemCategories::Load()
{
    TDBC_CacheBase::Load();
    // The same schema version decides here and in CreateDatabaseRecord, so polling starts only
    // where the rows have the change and timestamp columns. Keep both tests alike.
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

std::unique_ptr<TDBC_Record> TDBC_ProblemCategories::CreateDatabaseRecord()
{
    // Building a row writes the shared IDX_ members, and forked writes build rows on pool threads,
    // hence the lock. The mutex is not recursive: nothing called below may come back to this
    // method or to Clear.
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_ProblemCategoryRecord>(this, kTable, QStringLiteral("EC_ID"), 0,
        IDX_PROBLEM_CATEGORY_ID, QStringLiteral("EC_DELETED"), false, IDX_PROBLEM_CATEGORY_IS_DELETED, 7);
    record->AddField(QStringLiteral("EC_NAME"), ftWideString, Variant::Null(), IDX_PROBLEM_CATEGORY_NAME);
    // On an older schema, say 195, the three columns are not added and their IDX_ members stay at
    // -1.
    if (TablesVersionDB() >= kPollingTablesVersion) {
        record->AddField(QStringLiteral("EC_DBCMT_ID"), ftLargeint, Variant::Null(), IDX_PROBLEM_CATEGORY_DBCMT_ID);
        record->AddField(QStringLiteral("EC_CREATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(),
            IDX_PROBLEM_CATEGORY_CREATED_TIMESTAMP_UTC);
        record->AddField(QStringLiteral("EC_UPDATED_TIMESTAMP_UTC"), ftDateTime, Variant::Null(),
            IDX_PROBLEM_CATEGORY_UPDATED_TIMESTAMP_UTC);
        // Must follow the AddField calls, since it passes on the positions those calls fill in.
        record->SetTimestampFields(IDX_PROBLEM_CATEGORY_CREATED_TIMESTAMP_UTC,
            IDX_PROBLEM_CATEGORY_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
        record->SetDbcmtGuidField(IDX_PROBLEM_CATEGORY_DBCMT_ID);
    }
    return record;
}

IDBC_CacheRecord<TDBC_ProblemCategoryRecord> TDBC_ProblemCategories::GetRecordIntf(qint64 AProblemCategoryID) const
{
    // The holder tests false when there is no such row, so callers check it before they use it.
    return GetRecordHolder<TDBC_ProblemCategoryRecord>(AProblemCategoryID);
}

bool TDBC_ProblemCategories::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    // Without the wait, a call made during loading could go through a partly filled cache.
    WaitForLoadedRecords();
    // Narrows the row type for the handler and skips rows that are not categories. AStop is passed
    // through by reference, so the handler can end the run.
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *category = dynamic_cast<TDBC_ProblemCategoryRecord *>(ARecord))
            AIterateHandler(category, AStop);
    });
}

bool TDBC_ProblemCategories::HasDuplicateProblemCategoryName(
    qint64 AIgnoreID, const QString &AProblemCategoryName, bool &AIsDeleted)
{
    WaitForLoadedRecords();
    // AIgnoreID keeps a category from clashing with itself: renaming id 3 from "Tax" to "TAX"
    // finds nothing, but a live id 5 named "tax" gives True with AIsDeleted False.
    return HasDuplicateCachedName<TDBC_ProblemCategoryRecord>(*this, AIgnoreID, AProblemCategoryName, AIsDeleted,
        [](const TDBC_ProblemCategoryRecord &ARecord) { return ARecord.GetProblemCategoryName(); });
}

} // namespace bcv
