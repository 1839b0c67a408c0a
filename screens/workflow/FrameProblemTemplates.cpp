/*
 * Shows the problem templates in a grid with commands to create, edit and delete them. The
 * constructor wires columns, commands, the reload handler and the change bindings; filters and the
 * solve menu are attached afterwards through the setters. A reload builds its SELECT from the
 * filters in force and sends the rows to the listener of FReloadDBCMT, while two further bindings
 * carry later changes of templates and categories into the same columns. Both paths consult
 * f_DeletedStatus and f_InternalOnly, so a filter added to one of them has to reach the other as
 * well.
 */
#include "screens/workflow/FrameProblemTemplates.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/Format.h"
#include "foundation/text/StdStringCutter.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameActionViewValidators.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/Hourglass.h"
#include "records/problems/ClassDBC_ProblemCategories.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/problems/ClassDBC_Problems.h"
#include "screens/workflow/ClassVDC_SolveProblem.h"
#include "screens/workflow/FormEditProblemTemplate.h"
#include "screens/workflow/ProblemScreensContext.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

// Last table version without the two timestamp columns. The test is strictly greater: at 195 they
// are left out of the SELECT, at 196 they are requested.
constexpr int kTimeStampsTablesVersion = 195;

const QString FieldID = QStringLiteral("ET_ID");
const QString FieldName = QStringLiteral("ET_NAME");
const QString FieldDeleted = QStringLiteral("ET_DELETED");
const QString FieldInternal = QStringLiteral("ET_INTERNAL");
// This name and the next must equal the aliases in BuildProblemTemplatesSelectText, because
// ReloadTemplates adds fields of the same names to the row that receives the query's result.
const QString ProblemsCount = QStringLiteral("ProblemsCountByProblemTemplate");
const QString TriggersCount = QStringLiteral("ProblemTriggersCountByProblemTemplate");

TAction *NewAction(QObject *AOwner, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    return action;
}

} // namespace

TfraProblemTemplates::TfraProblemTemplates(QWidget *AOwner) : TfraCheckedGridViewFrame(AOwner)
{
    setObjectName(QStringLiteral("fraProblemTemplates"));
    TDBC_Factory &factory = ProblemScreensFactory();

    // 1. The focused template; a change of it does not reload the grid.
    f_FocusedProblemTemplateID = TBarMenuFilterView_ProblemTemplateID::AddHidden(GetBarReportManager());
    f_FocusedProblemTemplateID->SetReloadOnFilterChange(false);
    SetFilter_FocusedRecordID(f_FocusedProblemTemplateID);

    // 2. Columns from the catalogue.
    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), 20);
    CreateColumns(kColumnGroup);
    // The ID column has to exist already, so this follows CreateColumns. RowTemplateID reads the
    // same column, and edit and delete take their target from it.
    SetColumnID(GetColumn(FieldID));

    // 3. Standard behaviour and the pop-up menu.
    SetStandardGridViewBehavior(QStringLiteral("problem templates"));
    SetCheckedMode(false, false);
    SetPopupMenuItemEnabledCheckedMode(false);
    SetPopupMenuItemImageIndexCheckedMode(514);
    SetPopupMenuItemCaptionCheckedMode(QStringLiteral("Select multiple problem templates"));
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Problem Templates"));
    SetPopupMenuItemVisiblePrint(true);

    // 4. Commands.
    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    // Each command is linked to FActionManager, which is therefore created first;
    // UpdateAllControls later refreshes the commands through that manager.
    a_Create = &TVdcActionView::Link(FActionManager.get(), NewAction(this, QStringLiteral("Create")), {});
    a_Create->SetActionInfo(QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("problem templates"),
        QStringLiteral("problem template"));
    a_Create->SetActionSmallImageIndex(508);
    a_Create->SetActionLargeImageIndex(409);
    a_Create->SetOnExecute([] { ShowFormCreateProblemTemplate(); });
    a_Edit = &TGridViewFrameActionView::Link(FActionManager.get(), NewAction(this, QStringLiteral("Edit")), {});
    a_Edit->SetActionInfo(QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("problem templates"),
        QStringLiteral("problem template"));
    a_Edit->SetActionSmallImageIndex(510);
    a_Edit->SetActionLargeImageIndex(411);
    a_Edit->AddOnEnableSingleRecord();
    a_Edit->SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        // A negative index means there is no row to edit, and the command then does nothing.
        if (ARecordIndex >= 0)
            ShowFormEditProblemTemplate(RowTemplateID(ARecordIndex));
        return QString();
    });
    a_Delete = &TGridViewFrameActionView::Link(FActionManager.get(), NewAction(this, QStringLiteral("Delete")), {});
    a_Delete->SetActionInfo(QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("problem templates"),
        QStringLiteral("problem template"));
    a_Delete->SetActionSmallImageIndex(509);
    a_Delete->SetActionLargeImageIndex(410);
    // Rows whose ET_DELETED is true are refused by the command, so a template cannot be deleted a
    // second time from here.
    TGridViewFrameActionViewValidators::InvalidateIfTrue(*a_Delete, GetColumn(FieldDeleted), QStringLiteral("deleted"));
    // Builds the question for one row before anything is deleted. The two counts are asked of the
    // problem and trigger caches at this moment, not taken from the grid's count columns, which
    // may date from an earlier reload. They select the wording in
    // BuildDeleteProblemTemplateQuestion, so the user learns whether pending problems or triggers
    // are affected too.
    a_Delete->SetOnRecordConfirm([this](int ARecordIndex, QString &AYesCaption, QString &ANoCaption) {
        const qint64 id = RowTemplateID(ARecordIndex);
        int problems = 0;
        int triggers = 0;
        {
            ShowHourglassCursor();
            try {
                problems = ProblemScreensFactory().GetDBC<TDBC_Problems>()->GetProblemCountByProblemTemplate(id);
                triggers = ProblemScreensFactory()
                               .GetDBC<TDBC_ProblemTriggers>()
                               ->DB_GetProblemTriggerCountByProblemTemplate(id);
            } catch (...) {
                // The cursor is restored on the failure path as well, then the exception travels
                // on; without this a failed count would leave the hourglass showing.
                HideHourglassCursor();
                throw;
            }
            // Restored before the question is returned, so that the user does not answer it under
            // an hourglass.
            HideHourglassCursor();
        }
        QString question;
        BuildDeleteProblemTemplateQuestion(
            RowTemplateName(ARecordIndex), AYesCaption, question, ANoCaption, problems, triggers);
        return question;
    });
    a_Delete->SetOnExecute([this](int ARecordIndex, TStdPooledThread *AThread) {
        if (ARecordIndex < 0)
            return QString();
        // The write frame is bound to the thread the command was given, so the deletion runs in
        // that thread's context, with this grid passed as the frame's first argument.
        TWF_WriteFrame frame = ProblemWriteFrame(this, true).OnThread(AThread);
        TDBC_ProblemTemplateRecord::DeleteProblemTemplate(
            &ProblemScreensFactory(), RowTemplateID(ARecordIndex), true, frame);
        return QString();
    });

    // 5. The reload.
    SetOnReload([this](QObject *) { ReloadTemplates(); });

    // 6. The change bindings: templates with their category; the loader of the grid's own query.
    FDependencies = GetGridViewColumnBehaviorManager()->CreateColumnDependencyDictionary(&factory);
    // Takes FDependencies as a plain pointer, as does the category binding below, so the
    // dictionary must outlive both. The destructor ensures this by resetting the bindings itself.
    FProblemTemplateDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, factory.GetDBC<TDBC_ProblemTemplates>(),
        f_DeletedStatus,
        QStringList {FieldID, FieldDeleted, QStringLiteral("ET_CATEGORY"), FieldName, QStringLiteral("ProblemScope"),
            QStringLiteral("ProblemTemplateSolution"), QStringLiteral("ProblemTemplateUsedInProblems"),
            QStringLiteral("ProblemTemplateUsedInProblemTriggers"), QStringLiteral("ProblemTemplateDeletedStatus")},
        FDependencies.get());
    // Decides whether a changed template belongs in the grid, in step with the ET_INTERNAL
    // condition of BuildProblemTemplatesQuery. The filter is read through the member on each call,
    // so one set after construction takes effect without rewiring. A null ET_INTERNAL counts as
    // false here: such a template passes under ynfNo and is rejected under ynfYes.
    FProblemTemplateDBCMT->SetOnRecordFilter([this](const TSQL_Record &ARecord) {
        if (!f_InternalOnly)
            return true;
        switch (f_InternalOnly->GetFilterValue()) {
        case ynfYes:
            return ARecord.GetBoolOrFalseByName(FieldInternal);
        case ynfNo:
            return !ARecord.GetBoolOrFalseByName(FieldInternal);
        default:
            return true;
        }
    });
    // No deleted-status filter is given for categories; this binding only supplies EC_NAME.
    FProblemCategoryDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, factory.GetDBC<TDBC_ProblemCategories>(),
        nullptr, QStringList {QStringLiteral("EC_NAME")}, FDependencies.get());
    // Joins the bindings over ET_CATEGORY, so that a change to a category reaches the rows of the
    // templates that refer to it.
    FProblemTemplateDBCMT->Link(
        FProblemCategoryDBCMT.get(), QStringLiteral("ET_CATEGORY"), GetColumn(QStringLiteral("ET_CATEGORY")));
    // Receives the rows of the grid's own query: ReloadTemplates names this object's listener as
    // the target.
    FReloadDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, etProblemTemplate, f_DeletedStatus);
    FProblemTemplateDBCMT->AddDependentSystemColumns();
}

TfraProblemTemplates::~TfraProblemTemplates()
{
    // Running work is ended before the bindings are freed, since a load still under way could
    // otherwise deliver rows to a listener that is gone.
    if (GetBarReportManager())
        GetBarReportManager()->AbortAndWaitForControls();
    // The category binding goes first because the template binding is linked to it, and all three
    // go before the members they borrow are destroyed.
    FProblemCategoryDBCMT.reset();
    FProblemTemplateDBCMT.reset();
    FReloadDBCMT.reset();
}

void TfraProblemTemplates::SetFilter_DeletedStatus(TBarMenuFilterView_DeletedNonDeletedStatus *AFilter)
{
    // The member serves the SQL condition, but both bindings hold the filter themselves and must
    // be told of a new one. Setting the member alone would let reloads and later changes follow
    // different filters.
    f_DeletedStatus = AFilter;
    FReloadDBCMT->SetFilter_DeletedStatus(AFilter);
    FProblemTemplateDBCMT->SetFilter_DeletedStatus(AFilter);
}

void TfraProblemTemplates::SetFilterValue_DeletedStatus(
    TDeletedNonDeletedStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    // Every call adds a new hidden filter and replaces the current one. It is attached before its
    // value is set, so a change event fired by the next line finds the grid already using it.
    SetFilter_DeletedStatus(TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(GetBarReportManager()));
    f_DeletedStatus->SetFilterValue(AValue, AFireChangedEvent);
}

void TfraProblemTemplates::SetFilter_InternalOnly(TBarMenuFilterView_YesNoStatus *AFilter)
{
    // Storing the pointer is enough, unlike for the deleted status: the query and the record
    // filter both read this member when they run. Null means no restriction.
    f_InternalOnly = AFilter;
}

void TfraProblemTemplates::SetFilterValue_InternalOnly(
    TYesNoStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    f_InternalOnly = TBarMenuFilterView_YesNoStatus::AddHidden(GetBarReportManager());
    f_InternalOnly->SetFilterValue(AValue, AFireChangedEvent);
}

void TfraProblemTemplates::SetMenu_SolveProblem(TBarSubItem *ABarSubItem)
{
    // The menu is tied to the focused-template filter, so it acts on whichever row has the focus
    // and needs no index from this frame.
    v_SolveProblemByProblemTemplate = TBarMenuView_SolveProblemByProblemTemplate::Link(
        GetBarReportManager(), ABarSubItem, f_FocusedProblemTemplateID);
}

bool TfraProblemTemplates::UpdateAllControls()
{
    // When the base declines the update, the commands and the menu are left as they are.
    if (!TfraCheckedGridViewFrame::UpdateAllControls())
        return false;
    FActionManager->UpdateAllControls(true, true);
    // Null until SetMenu_SolveProblem has been called, as the menu is optional.
    if (v_SolveProblemByProblemTemplate)
        v_SolveProblemByProblemTemplate->UpdateControl();
    return true;
}

QString TfraProblemTemplates::BuildProblemTemplatesSelectText(int ATablesVersion)
{
    // The two subqueries count per template: triggers that are not deleted, where a null flag
    // counts as not deleted, and problems whose task is not completed. A template with five
    // problems, three of them on completed tasks, therefore shows 2.
    QString text = QStringLiteral(
        "SELECT [TT_EXCEPTION_TYPES].[ET_ID], [TT_EXCEPTION_TYPES].[ET_CATEGORY], [TT_EXCEPTION_TYPES].[ET_NAME], "
        "[TT_EXCEPTION_TYPES].[ET_INFO], [TT_EXCEPTION_TYPES].[ET_INTERNAL], [TT_EXCEPTION_CATEGORIES].[EC_NAME], "
        "(SELECT Count(*) FROM [TT_INTERRUPTS]      WHERE ([TT_INTERRUPTS].[ET_ID]=[TT_EXCEPTION_TYPES].[ET_ID])       "
        "AND (([TT_INTERRUPTS].[INT_DELETED]=0) OR ([TT_INTERRUPTS].[INT_DELETED] IS NULL))   )  AS "
        "ProblemTriggersCountByProblemTemplate, (SELECT Count(*) FROM [TT_EXCEPTIONS]      INNER JOIN TT_TASKS ON "
        "[TT_EXCEPTIONS].[TASK_ID]=[TT_TASKS].[TASK_ID]      WHERE ([TT_TASKS].[TASK_COMPLETED]=0) AND            "
        "([TT_EXCEPTIONS].[EX_TYPE]=[TT_EXCEPTION_TYPES].[ET_ID])  )  AS ProblemsCountByProblemTemplate, "
        "[TT_EXCEPTION_TYPES].[ET_DELETED]");
    if (ATablesVersion > kTimeStampsTablesVersion)
        text += QStringLiteral(", [TT_EXCEPTION_TYPES].[ET_CREATED_TIMESTAMP_UTC]")
            + QStringLiteral(", [TT_EXCEPTION_TYPES].[ET_UPDATED_TIMESTAMP_UTC]");
    return text;
}

void TfraProblemTemplates::BuildProblemTemplatesQuery(TSQL_SelectQueryBuilder &ABuilder) const
{
    ABuilder.SelectSQL = BuildProblemTemplatesSelectText(ProblemScreensFactory().TablesVersionDB());
    // The LEFT JOIN brings in the category's name for EC_NAME and its deleted flag for the
    // condition below.
    ABuilder.FromSQL = QStringLiteral("FROM [TT_EXCEPTION_TYPES]")
        + QStringLiteral(" LEFT JOIN [TT_EXCEPTION_CATEGORIES] ON [TT_EXCEPTION_CATEGORIES].[EC_ID] = "
                         "[TT_EXCEPTION_TYPES].[ET_CATEGORY]");
    if (f_DeletedStatus)
        f_DeletedStatus->AddWhereCondition(ABuilder, QStringLiteral("[TT_EXCEPTION_TYPES].[ET_DELETED]"));
    // Applied whatever the filters say: a template in a deleted category is left out even if its
    // own status would admit it.
    ABuilder.AddCondition(QStringLiteral("[TT_EXCEPTION_CATEGORIES].[EC_DELETED]"), Variant(false), ftBoolean,
        QStringLiteral("="), QStringLiteral("AND"));
    if (f_InternalOnly)
        f_InternalOnly->AddWhereCondition(ABuilder, QStringLiteral("[TT_EXCEPTION_TYPES].[ET_INTERNAL]"));
}

void TfraProblemTemplates::BuildDeleteProblemTemplateQuestion(const QString &AProblemTemplateName, QString &AYesText,
    QString &AQuestion, QString &ANoText, int AProblemCount, int AProblemTriggerCount)
{
    // Answers through the reference parameters only and reads no state, so the wording depends on
    // the arguments alone. With the name "Late", 2 problems and 0 triggers, the question is: The
    // problem template "Late" is used in pending problems.
    ANoText = QStringLiteral("Do not delete this problem template.");
    const QString object = AProblemTemplateName.isEmpty()
        ? QStringLiteral("this problem template")
        : QStringLiteral("the problem template \"") + AProblemTemplateName + QLatin1Char('"');
    QString capitalised = object;
    // Indexing the first character is valid because both forms of the object text are non-empty,
    // even when the name is missing.
    capitalised[0] = capitalised.at(0).toUpper();
    // The combined case must be tested first; either single case would otherwise catch it and
    // leave half of the consequences out of the confirmation.
    if (AProblemCount >= 1 && AProblemTriggerCount >= 1) {
        AQuestion = capitalised + QStringLiteral(" is used in pending problems and problem triggers.");
        AYesText = QStringLiteral(
            "Delete this problem template, the problem triggers based on it, and solve all pending problems.");
    } else if (AProblemCount >= 1) {
        AQuestion = capitalised + QStringLiteral(" is used in pending problems.");
        AYesText = QStringLiteral("Delete this problem template and solve all pending problems.");
    } else if (AProblemTriggerCount >= 1) {
        AQuestion = capitalised + QStringLiteral(" is used to create problem triggers.");
        AYesText = QStringLiteral("Delete this problem template along with the problem triggers based on it.");
    } else {
        // Uses the uncapitalised text, since here the object stands in the middle of the sentence.
        AQuestion = Format(QStringLiteral("Are you sure to delete %0:s?"), {object});
        AYesText = QStringLiteral("Delete this problem template.");
    }
}

void TfraProblemTemplates::ReloadTemplates()
{
    TDBC_Factory &factory = ProblemScreensFactory();
    TSQL_SelectQueryBuilder builder;
    BuildProblemTemplatesQuery(builder);
    // The cache's own record has only the template's fields, so the joined category name and the
    // two computed counts are appended before it can hold a result row. A column added to the
    // SELECT from another table or a subquery needs its counterpart here.
    std::unique_ptr<TDBC_Record> row = factory.GetDBC<TDBC_ProblemTemplates>()->CreateDatabaseRecord();
    TSQL_Fields extra(3);
    extra.AddNonUpdateableField(QStringLiteral("EC_NAME"), ftWideString, Variant::Null());
    // The counts are declared non-persistent, as they are computed by the query and have no table
    // column to be written to. They start at 0.
    extra.AddNonPersistentField(ProblemsCount, ftInteger, Variant(qint32(0)));
    extra.AddNonPersistentField(TriggersCount, ftInteger, Variant(qint32(0)));
    row->JoinFields(extra);
    factory.GetDBC<TDBC_ProblemTemplates>()->SendToListener(
        FReloadDBCMT->Listener(), builder, std::move(row), true, {});
}

qint64 TfraProblemTemplates::RowTemplateID(int ARecordIndex) const
{
    const Variant value = GetDataController()->GetValue(ARecordIndex, GetColumn(FieldID)->ItemIndex);
    // Answers 0 when the cell holds no ID.
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

QString TfraProblemTemplates::RowTemplateName(int ARecordIndex) const
{
    const Variant value = GetDataController()->GetValue(ARecordIndex, GetColumn(FieldName)->ItemIndex);
    // A null or blank name comes back empty, which makes the delete question say "this problem
    // template" instead of showing empty quotes.
    return value.IsEmptyOrNull() ? QString() : value.ToString().trimmed();
}

} // namespace bcv
