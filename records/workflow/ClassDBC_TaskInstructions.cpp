/*
 * Keeps the instructions and the owner that a project holds for each task template, one entry per
 * pair of project and template. The record class gives typed access to a row through column
 * indexes that live in the controller, and the table class loads one project's rows and looks them
 * up by template. The list class gathers entries in memory and posts them together through the
 * controller. The controller reads a pair, using the template's defaults when nothing is stored,
 * and writes it by UPDATE or INSERT.
 */
#include "records/workflow/ClassDBC_TaskInstructions.h"

#include "datacache/DBC_Factory.h"
#include "records/workflow/ClassDBC_ProjectRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/WorkflowQueryValues.h"

namespace bcv {

namespace {

// The record and the table class take their names from these constants, but the SQL texts below
// spell the table out, so a rename has to cover both.
const QString kTable = QStringLiteral("TT_TICKET_INSTRUCTIONS");
const QString kIdentity = QStringLiteral("TT_INSTRUCTION_ID");

// Shared by the read, the count and the update, so that all of them address the same rows. It
// starts without a space; the text before it must end in white space.
QString PairCondition(qint64 AProjectID, qint64 ATaskTemplateID)
{
    return QStringLiteral("WHERE ([TT_TICKET_ID]=%1) AND ([TT_TASK_TYPE_ID]=%2)").arg(AProjectID).arg(ATaskTemplateID);
}

} // namespace

// ---- Row

const TDBC_TaskInstructions &TDBC_TaskInstructionsRecord::Controller() const
{
    // The cast is unchecked, so a record of this class must be created with a
    // TDBC_TaskInstructions as its parent, as CreateDatabaseRecord does.
    return *static_cast<const TDBC_TaskInstructions *>(FParentDBC);
}

std::unique_ptr<TSQL_Record> TDBC_TaskInstructionsRecord::GetCopy() const
{
    return std::make_unique<TDBC_TaskInstructionsRecord>(*this);
}

TExtRichText TDBC_TaskInstructionsRecord::GetTaskInstructions() const
{
    return {GetStringByIndex(Controller().IDX_TT_TASK_INSTRUCTIONS),
        GetValueByIndex(Controller().IDX_TT_TASK_INSTRUCTIONS_RTF)};
}

void TDBC_TaskInstructionsRecord::SetTaskInstructions(const TExtRichText &AValue)
{
    // Both forms of the text are set together, as setting one alone would leave the other showing
    // the previous instructions.
    SetStringByIndex(Controller().IDX_TT_TASK_INSTRUCTIONS, AValue.PlainText);
    SetValueByIndex(Controller().IDX_TT_TASK_INSTRUCTIONS_RTF, AValue.RichTextZip);
}

qint64 TDBC_TaskInstructionsRecord::GetTaskOwnerID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_TT_TASK_OWNER);
}

void TDBC_TaskInstructionsRecord::SetTaskOwnerID(qint64 AValue)
{
    // Changes only the id and leaves the stored owner type as it was; SetTaskOwner sets both.
    SetValueByIndex(Controller().IDX_TT_TASK_OWNER, Variant(AValue));
}

TWF_TaskOwner TDBC_TaskInstructionsRecord::GetTaskOwner() const
{
    return {TWF_TaskOwnerTypeHelper::FromInt(GetIntegerOrZeroByIndex(Controller().IDX_TT_TASK_OWNER_TYPE)),
        GetTaskOwnerID()};
}

void TDBC_TaskInstructionsRecord::SetTaskOwner(const TWF_TaskOwner &AValue)
{
    SetIntegerOrZeroByIndex(Controller().IDX_TT_TASK_OWNER_TYPE, TWF_TaskOwnerTypeHelper::ToInt(AValue.OwnerType));
    SetTaskOwnerID(AValue.ValueID);
}

qint64 TDBC_TaskInstructionsRecord::GetProjectID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_TT_TICKET_ID);
}

void TDBC_TaskInstructionsRecord::SetProjectID(qint64 AValue)
{
    SetValueByIndex(Controller().IDX_TT_TICKET_ID, Variant(AValue));
}

qint64 TDBC_TaskInstructionsRecord::GetTaskTemplateID() const
{
    return GetIdOrZeroByIndex(Controller().IDX_TT_TASK_TYPE_ID);
}

void TDBC_TaskInstructionsRecord::SetTaskTemplateID(qint64 AValue)
{
    SetValueByIndex(Controller().IDX_TT_TASK_TYPE_ID, Variant(AValue));
}

// ---- Table

TDBC_TaskInstructionsRecordTable::TDBC_TaskInstructionsRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(
        ADBC_Factory->GetDBC<TDBC_TaskInstructions>(), kTable, kIdentity, QString(), QStringLiteral("TT_TICKET_ID"), 0)
{
    // Not unique, because the same template can have a row under each project.
    FTaskTemplateIndex = TableIndexes().CreateNonUniqueIdTableIndex(QStringLiteral("TT_TASK_TYPE_ID"));
}

// The condition names the project column by its index in the controller, not by its name.
void TDBC_TaskInstructionsRecordTable::LoadForProject(qint64 AProjectID)
{
    const auto &controller = *static_cast<TDBC_TaskInstructions *>(ParentDBC());
    LoadTable({TIndexedVariant::Create(controller.IDX_TT_TICKET_ID, Variant(AProjectID))}, QString(), {});
}

// Returns null when the template has no row, and the last one visited when it has several. The
// project is not compared, so the answer belongs to a certain project only if the table was filled
// by LoadForProject.
TDBC_TaskInstructionsRecord *TDBC_TaskInstructionsRecordTable::FindRecordForTaskTemplateID(qint64 ATaskTemplateID) const
{
    TSQL_Record *found = nullptr;
    FTaskTemplateIndex->Iterate(ATaskTemplateID, [&](TSQL_Record *ARecord) { found = ARecord; });
    return static_cast<TDBC_TaskInstructionsRecord *>(found);
}

void TDBC_TaskInstructionsRecordTable::Iterate(
    const std::function<void(TDBC_TaskInstructionsRecord *ARecord)> &AHandler)
{
    ForEach(fAll, [&](TSQL_Record *ARecord) { AHandler(static_cast<TDBC_TaskInstructionsRecord *>(ARecord)); });
}

// ---- List

void TWF_TaskOwnerAndInstructionsList::Set(const TWF_TaskOwnerAndInstructions &AValue)
{
    // The template id is the key. Setting templates 3, 5 and 3 again leaves two entries, with 3
    // still first but holding the newest value.
    for (TWF_TaskOwnerAndInstructions &item : FItems)
        if (item.TaskTemplateID == AValue.TaskTemplateID) {
            item = AValue;
            return;
        }
    FItems.push_back(AValue);
}

std::unique_ptr<TWF_TaskOwnerAndInstructionsList> TWF_TaskOwnerAndInstructionsList::GetCopy() const
{
    return std::make_unique<TWF_TaskOwnerAndInstructionsList>(*this);
}

void TWF_TaskOwnerAndInstructionsList::PostInstructions(
    TDBC_Factory *ADBC_Factory, qint64 AProjectID, const TWF_WriteFrame &AFrame) const
{
    // Nothing to write also means that the project's timestamp stays untouched.
    if (FItems.empty())
        return;
    auto &controller = *ADBC_Factory->GetDBC<TDBC_TaskInstructions>();
    TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
    // The false argument holds back the timestamp for each entry; it is updated once after the
    // loop, so five entries cause one update instead of five. All entries share one query, one
    // after the other.
    for (const TWF_TaskOwnerAndInstructions &item : FItems)
        controller.DB_SetTaskInstructions(
            *query, AProjectID, item.TaskTemplateID, item.TaskInstructions, item.TaskOwner, false, AFrame);
    if (AProjectID > 0)
        TDBC_ProjectRecord::UpdateProjectTimestamp(ADBC_Factory, AProjectID, AFrame);
}

// ---- Controller

TDBC_TaskInstructions::TDBC_TaskInstructions(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etTaskInstructions)
{ }

void TDBC_TaskInstructions::Clear()
{
    TDBC_Base::Clear();
    std::lock_guard guard(FColumnsLock);
    // A new column has to be added here as well as in CreateDatabaseRecord, or its index would
    // survive a Clear.
    for (int *index : {&IDX_TT_INSTRUCTION_ID, &IDX_TT_TICKET_ID, &IDX_TT_TASK_TYPE_ID, &IDX_TT_TASK_INSTRUCTIONS,
             &IDX_TT_TASK_OWNER, &IDX_TT_TASK_INSTRUCTIONS_RTF, &IDX_TT_TASK_OWNER_TYPE})
        *index = -1;
}

std::unique_ptr<TDBC_Record> TDBC_TaskInstructions::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    // The table has no deleted flag, so the field name is empty and a local -1 takes the place of
    // an index member.
    int noDeleted = -1;
    auto record = std::make_unique<TDBC_TaskInstructionsRecord>(
        this, kTable, kIdentity, 0, IDX_TT_INSTRUCTION_ID, QString(), false, noDeleted, 7);
    const Variant null = Variant::Null();
    // New rows start with 0 for ids and owner type, and with Null for both forms of the
    // instructions.
    record->AddField(QStringLiteral("TT_TICKET_ID"), ftLargeint, Variant(qint64(0)), IDX_TT_TICKET_ID);
    record->AddField(QStringLiteral("TT_TASK_TYPE_ID"), ftLargeint, Variant(qint64(0)), IDX_TT_TASK_TYPE_ID);
    record->AddField(QStringLiteral("TT_TASK_INSTRUCTIONS"), ftWideString, null, IDX_TT_TASK_INSTRUCTIONS);
    record->AddField(QStringLiteral("TT_TASK_OWNER"), ftLargeint, Variant(qint64(0)), IDX_TT_TASK_OWNER);
    record->AddField(QStringLiteral("TT_TASK_INSTRUCTIONS_RTF"), ftBlob, null, IDX_TT_TASK_INSTRUCTIONS_RTF);
    record->AddField(QStringLiteral("TT_TASK_OWNER_TYPE"), ftInteger, Variant(qint32(0)), IDX_TT_TASK_OWNER_TYPE);
    return record;
}

// Looks for a stored row first and otherwise asks the task template. AOwnerAssignmentMode tells
// the caller which of the two supplied the values.
void TDBC_TaskInstructions::DB_GetTaskInstructions(TSQL_Query &AQuery, qint64 AProjectID, qint64 ATaskTemplateID,
    TExtRichText &ANewInstructions, TWF_TaskOwner &ANewOwner, TWF_OwnerAssignmentMode &AOwnerAssignmentMode)
{
    bool found = false;
    DBC_Factory()->sqlIterate(AQuery,
        QStringLiteral("SELECT [TT_TASK_OWNER], [TT_TASK_INSTRUCTIONS], [TT_TASK_INSTRUCTIONS_RTF], "
                       "[TT_TASK_OWNER_TYPE] FROM [TT_TICKET_INSTRUCTIONS] ")
            + PairCondition(AProjectID, ATaskTemplateID),
        [&](TSQL_Query &ARow) {
            // If the pair has several rows, the first one returned is used and the rest are
            // ignored.
            if (found)
                return;
            found = true;
            ANewOwner.ValueID = FieldID(ARow, "TT_TASK_OWNER");
            ANewOwner.OwnerType = TWF_TaskOwnerTypeHelper::FromInt(FieldID(ARow, "TT_TASK_OWNER_TYPE"));
            ANewInstructions.PlainText = FieldText(ARow, "TT_TASK_INSTRUCTIONS");
            ANewInstructions.RichTextZip = ARow.FieldByName(QStringLiteral("TT_TASK_INSTRUCTIONS_RTF")).Value();
        });
    // A stored row is taken as a whole: if its owner is 0 or its text is empty, the template's
    // defaults do not fill the gap.
    if (found) {
        AOwnerAssignmentMode = oamFromPreviousProject;
        return;
    }
    auto &templates = *DBC_Factory()->GetDBC<TDBC_TaskTemplates>();
    ANewOwner = templates.GetDefaultTaskOwner(ATaskTemplateID);
    ANewInstructions = templates.GetDefaultTaskInstructions(ATaskTemplateID);
    AOwnerAssignmentMode = oamFromProjectTemplate;
}

void TDBC_TaskInstructions::DB_SetTaskInstructions(TSQL_Query &AQuery, qint64 AProjectID, qint64 ATaskTemplateID,
    const TExtRichText &ATaskInstructions, const TWF_TaskOwner &ATaskOwner, bool AUpdateProjectTimestamp,
    const TWF_WriteFrame &AFrame)
{
    // The count decides between changing and inserting, so repeated calls for a pair do not add
    // rows.
    const Variant count = DBC_Factory()->sqlGetValue(AQuery,
        QStringLiteral("SELECT Count([TT_INSTRUCTION_ID]) AS [Result] FROM [TT_TICKET_INSTRUCTIONS]\r\n")
            + PairCondition(AProjectID, ATaskTemplateID));
    // The update has no row limit, so if the pair has two rows both receive the same values and a
    // later read gives the same result from either.
    if (!count.IsNull() && count.ToInt64() != 0) {
        const TSQL_ParamArray params {
            {QStringLiteral("p1"),
                ATaskInstructions.PlainText.isEmpty() ? Variant::Null() : Variant(ATaskInstructions.PlainText),
                ftWideString, {}},
            {QStringLiteral("p2"), ATaskInstructions.RichTextZip, ftBlob, {}},
            {QStringLiteral("p3"), Variant(qint32(TWF_TaskOwnerTypeHelper::ToInt(ATaskOwner.OwnerType))), ftInteger,
                {}},
        };
        DBC_Factory()->sqlExec(AQuery,
            QStringLiteral("UPDATE [TT_TICKET_INSTRUCTIONS] SET \r\n  [TT_TASK_OWNER]=%1\r\n"
                           ", [TT_TASK_INSTRUCTIONS]=:p1 \r\n, [TT_TASK_INSTRUCTIONS_RTF]=:p2 \r\n"
                           ", [TT_TASK_OWNER_TYPE]=:p3 \r\n ")
                    .arg(ATaskOwner.ValueID)
                + PairCondition(AProjectID, ATaskTemplateID),
            params);
    } else {
        // CreateDatabaseRecord locks FColumnsLock itself, so this method must not hold that lock
        // here.
        std::unique_ptr<TDBC_Record> row = CreateDatabaseRecord();
        auto &record = static_cast<TDBC_TaskInstructionsRecord &>(*row);
        record.SetProjectID(AProjectID);
        record.SetTaskTemplateID(ATaskTemplateID);
        record.SetTaskInstructions(ATaskInstructions);
        record.SetTaskOwnerID(ATaskOwner.ValueID);
        record.SetIntegerByIndex(IDX_TT_TASK_OWNER_TYPE, TWF_TaskOwnerTypeHelper::ToInt(ATaskOwner.OwnerType));
        record.ExecInsert(AQuery, true);
    }
    // Both conditions are needed: the flag lets PostInstructions update the timestamp once for
    // many entries, and an id of 0 or below still stores its row but has no timestamp updated.
    if (AProjectID > 0 && AUpdateProjectTimestamp)
        TDBC_ProjectRecord::UpdateProjectTimestamp(DBC_Factory(), AProjectID, AFrame);
}

void TDBC_TaskInstructions::DB_SetTaskInstructions(qint64 AProjectID, qint64 ATaskTemplateID,
    const TExtRichText &ATaskInstructions, const TWF_TaskOwner &ATaskOwner, bool AUpdateProjectTimestamp,
    const TWF_WriteFrame &AFrame)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DB_SetTaskInstructions(
        *query, AProjectID, ATaskTemplateID, ATaskInstructions, ATaskOwner, AUpdateProjectTimestamp, AFrame);
}

// Removes the rows for all templates of the project and does not touch the project's timestamp.
void TDBC_TaskInstructions::DeleteTaskInstructionsForProject(qint64 AProjectID)
{
    DBC_Factory()->sqlExec(
        QStringLiteral("DELETE FROM [TT_TICKET_INSTRUCTIONS] WHERE [TT_TICKET_ID]=%1").arg(AProjectID));
}

// Moves the rows of all projects from one owner id to the other in a single statement;
// instructions and project timestamps stay as they are.
void TDBC_TaskInstructions::DB_ChangeInstructionsTaskOwnerID(qint64 AOldUserID, qint64 ANewUserID)
{
    DBC_Factory()->sqlExec(
        QStringLiteral("UPDATE [TT_TICKET_INSTRUCTIONS] SET [TT_TICKET_INSTRUCTIONS].[TT_TASK_OWNER]=%1 "
                       "WHERE [TT_TICKET_INSTRUCTIONS].[TT_TASK_OWNER]=%2")
            .arg(ANewUserID)
            .arg(AOldUserID));
}

} // namespace bcv
