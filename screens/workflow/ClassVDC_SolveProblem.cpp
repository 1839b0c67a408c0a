/*
 * Lists the uncleared problems on uncompleted tasks for a focused record and solves the one
 * picked. Build copies the factory and the focused ID into the data object through PrepareSource;
 * AddListItems then runs a common statement extended by the variant's joins and conditions,
 * reading those copies and not the filters. Each row becomes an item tagged with its problem ID,
 * which ItemClick confirms and hands to SolveChosenProblem. The e-mail variant changes the source,
 * the empty text and the solving; the others differ in their conditions and empty text.
 */
#include "screens/workflow/ClassVDC_SolveProblem.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/Format.h"
#include "foundation/text/TextRoutines.h"
#include "gui/UnitDataModule.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcDlgAlertWindow.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "records/problems/ClassDBC_Problems.h"
#include "screens/workflow/ProblemScreensContext.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

constexpr int kSolvedAlertImage = 102;

// A left join keeps tasks without a project, with nulls in the project columns. AddOpenOrNoProject
// tests for those nulls; an inner join would drop such tasks first.
const QString JoinProjectLeft
    = QStringLiteral("LEFT JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID]");

// The joins passed here refer to [TT_TASKS], so the join of that table must already be in FromSQL.
void AddJoin(TSQL_SelectQueryBuilder &ABuilder, const QString &AJoin)
{
    ABuilder.FromSQL += QStringLiteral("\r\n") + AJoin;
}

// The brackets keep an OR inside its own condition: "(a)" followed by "b OR c" becomes "(a) AND (b
// OR c)". The first condition gets no AND.
void AddLiteralCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &ACondition)
{
    ABuilder.WhereSQL += (ABuilder.WhereSQL.isEmpty() ? QStringLiteral("(") : QStringLiteral(" AND (")) + ACondition
        + QLatin1Char(')');
}

// AKind is empty or ends in a space: "client " gives "pending client problems", an empty one
// "pending problems".
QString EmptyMenuText(const QString &AKind)
{
    return QStringLiteral("<<< There are no pending ") + AKind + QStringLiteral("problems that you can solve >>>");
}

} // namespace

// ---- Lists --------------------------------------------------------------------------------------------

TControlData_SolveProblem::TControlData_SolveProblem()
{
    // Ordered by problem ID, as the statement returns them.
    FSortItemList = false;
}

void TControlData_SolveProblem::SetSource(TDBC_Factory *AFactory, qint64 AID)
{
    FFactory = AFactory;
    FID = AID;
}

QString TControlData_SolveProblem::GetDefaultAllItemsText() const
{
    return QStringLiteral("-- All Problems --");
}

void TControlData_SolveProblem::BuildQuery(TSQL_SelectQueryBuilder &ABuilder) const
{
    // AddListItems reads these columns by position, so their order must change in both places
    // together.
    ABuilder.SelectSQL
        = QStringLiteral("SELECT [TT_EXCEPTIONS].[EX_ID], [TT_EXCEPTIONS].[EX_TYPE], [TT_EXCEPTIONS].[EX_INFO], "
                         "[TT_EXCEPTIONS].[EX_CLEARED] FROM [TT_EXCEPTIONS]");
    ABuilder.FromSQL = QStringLiteral("INNER JOIN [TT_TASKS] ON [TT_TASKS].[TASK_ID] = [TT_EXCEPTIONS].[TASK_ID]");
    // A null flag does not equal 0 in SQL, so rows with a null in either column are not listed.
    ABuilder.WhereSQL = QStringLiteral("([TT_EXCEPTIONS].[EX_CLEARED]=0) AND ([TT_TASKS].[TASK_COMPLETED]=0)");
    // Has to follow the assignments above, which replace the FROM and WHERE parts; anything the
    // variant added earlier would be lost.
    AddVariantConditions(ABuilder);
    ABuilder.OrderBySQL = QStringLiteral("[TT_EXCEPTIONS].[EX_ID]");
}

void TControlData_SolveProblem::AddListItems()
{
    // Without a factory or an ID there is nothing to query, and the list stays empty.
    if (!CanLoad())
        return;
    TSQL_SelectQueryBuilder builder;
    BuildQuery(builder);
    TSQL_Parameters statement;
    builder.GetParameters(statement);
    TDBC_Factory *factory = FFactory;
    factory->sqlIterate(statement, [this, factory](TSQL_Query &AQuery) {
        const qint64 problemID = AQuery.Field(0).Value().ToInt64();
        const Variant templateID = AQuery.Field(1).Value();
        const Variant solution = AQuery.Field(2).Value();
        const Variant cleared = AQuery.Field(3).Value();
        const bool solved = !cleared.IsEmptyOrNull() && cleared.ToBool();
        // A null type is passed as 0 and a null info as an empty text, so an incomplete row still
        // gets an item.
        AddListItem(
            TDBC_ProblemRecord::GetProblemDescription(factory, problemID,
                templateID.IsEmptyOrNull() ? 0 : templateID.ToInt64(),
                CompactWhiteSpace(solution.IsEmptyOrNull() ? QString() : solution.ToString()), solved, false, false),
            problemID);
    });
}

// Adds the join its condition depends on, so callers must not join [TT_TICKETS] again. A task
// without a project passes the null test; one whose project is closed or deleted fails both halves
// and is dropped.
void TControlData_SolveProblem::AddOpenOrNoProject(TSQL_SelectQueryBuilder &ABuilder)
{
    AddJoin(ABuilder, JoinProjectLeft);
    AddLiteralCondition(ABuilder,
        QStringLiteral("([TT_TICKETS].[TICKET_ID] IS NULL) OR (([TT_TICKETS].[TICKET_CLOSED]=0) AND "
                       "([TT_TICKETS].[TICKET_DELETED] = 0))"));
}

// Passes the ID to the builder as a typed 64-bit value; only the field name is plain text.
void TControlData_SolveProblem::AddIDCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const
{
    ABuilder.AddCondition(AFieldName, Variant(FID), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
}

// Kept apart from the inherited FID, which holds the e-mail's ID in this variant.
void TControlData_SolveProblemByEmail::SetEmailList(TSolveProblemEmailListOwner AOwner, qint64 AEntityID)
{
    FOwner = AOwner;
    FEntityID = AEntityID;
}

// The e-mail's ID is not part of the statement: it only decides whether the list loads. The rows
// are chosen by the client or user the e-mail list belongs to.
void TControlData_SolveProblemByEmail::AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const
{
    AddOpenOrNoProject(ABuilder);
    const auto addEntity = [&](const QString &AFieldName) {
        ABuilder.AddCondition(AFieldName, Variant(FEntityID), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
    };
    // For Other no condition is added, so the pending problems are not narrowed to one client or
    // user.
    if (FOwner == TSolveProblemEmailListOwner::Customer)
        addEntity(QStringLiteral("[TT_EXCEPTIONS].[CUSTOMER_ID]"));
    else if (FOwner == TSolveProblemEmailListOwner::User)
        addEntity(QStringLiteral("[TT_EXCEPTIONS].[OWNER_ID]"));
}

// Matches the client stored on the problem row itself, not one reached through its task or
// project.
void TControlData_SolveProblemByCustomer::AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const
{
    AddOpenOrNoProject(ABuilder);
    AddIDCondition(ABuilder, QStringLiteral("[TT_EXCEPTIONS].[CUSTOMER_ID]"));
}

// Joins no project, so the project's state plays no part: an open task's problems are listed
// whether or not its project is closed.
void TControlData_SolveProblemByTask::AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const
{
    AddIDCondition(ABuilder, QStringLiteral("[TT_EXCEPTIONS].[TASK_ID]"));
}

void TControlData_SolveProblemByProject::AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const
{
    // An inner join is enough here, because a task without a project cannot match the project ID
    // asked for.
    AddJoin(ABuilder, QStringLiteral("INNER JOIN [TT_TICKETS] ON [TT_TICKETS].[TICKET_ID] = [TT_TASKS].[TICKET_ID]"));
    AddLiteralCondition(
        ABuilder, QStringLiteral("([TT_TICKETS].[TICKET_CLOSED]=0) AND ([TT_TICKETS].[TICKET_DELETED]=0)"));
    AddIDCondition(ABuilder, QStringLiteral("[TT_TASKS].[TICKET_ID]"));
}

void TControlData_SolveProblemByProblemTrigger::AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const
{
    AddOpenOrNoProject(ABuilder);
    AddIDCondition(ABuilder, QStringLiteral("[TT_EXCEPTIONS].[INT_ID]"));
}

void TControlData_SolveProblemByProblemTemplate::AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const
{
    AddOpenOrNoProject(ABuilder);
    // The same column that AddListItems passes on as the problem's template ID.
    AddIDCondition(ABuilder, QStringLiteral("[TT_EXCEPTIONS].[EX_TYPE]"));
}

// ---- Menus --------------------------------------------------------------------------------------------

TBarMenuView_SolveProblem::TBarMenuView_SolveProblem(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
    std::unique_ptr<TControlData_SolveProblem> AControlData, TBarMenuFilterView_ID *AFocusedRecordFilter)
    : TBarMenuView(ABarMenuManager, ABarSubItem, std::move(AControlData), true,
        TNotifyEvent(this, &TBarMenuView_SolveProblem::ItemClick)),
      f_FocusedRecordID(AFocusedRecordFilter)
{
    SetAllItemsText(QStringLiteral("-- All Problems --"));
}

// The cast needs no check, since the constructor accepts only this kind of data.
TControlData_SolveProblem *TBarMenuView_SolveProblem::SolveData() const
{
    return static_cast<TControlData_SolveProblem *>(ControlData());
}

// A missing filter counts as nothing focused. The value 0 then blocks both loading and dropping
// down.
qint64 TBarMenuView_SolveProblem::FocusedID() const
{
    return f_FocusedRecordID ? f_FocusedRecordID->GetFilterValue() : 0;
}

QString TBarMenuView_SolveProblem::GetEmptyMenuText()
{
    return EmptyMenuText(QString());
}

void TBarMenuView_SolveProblem::PrepareSource()
{
    SolveData()->SetSource(ValueDescriptorFactory(), FocusedID());
}

void TBarMenuView_SolveProblem::Build()
{
    // Comes before the CanLoad test, which looks at the values stored here.
    PrepareSource();
    if (SolveData()->CanLoad()) {
        TBarMenuView::Build();
        return;
    }
    // Nothing focused: the menu is emptied rather than loaded.
    if (FMenuBarSubItem) {
        // Without the clearing, items of the record focused before would stay in the menu and
        // could still be chosen.
        TPostBracket bracket(this);
        TBarMenuManager::ClearAllSubItems(FMenuBarSubItem);
    }
}

bool TBarMenuView_SolveProblem::CanDropDown()
{
    return FocusedID() != 0;
}

void TBarMenuView_SolveProblem::UpdateControl()
{
    if (!FRootBarSubItem)
        return;
    // An unset enabler counts as agreement. The tests run left to right, so a refusing enabler
    // ends the check at once.
    const bool enabled = (!FEnabler || FEnabler()) && CanDropDown() && BarMenuManager()->IsOwnerReady();
    FRootBarSubItem->SetEnabled(enabled);
}

// Only the first character changes, so names further on keep their capitals: " Missing file for
// Anna " becomes "missing file for Anna". The empty test protects the access to character 0.
QString TBarMenuView_SolveProblem::ConfirmationSubject(const QString &ACaption)
{
    QString text = ACaption.trimmed();
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

void TBarMenuView_SolveProblem::ItemClick(QObject *ASender)
{
    const auto *button = qobject_cast<TBarItem *>(ASender);
    // Senders that are not bar items, and items with tag 0, carry no problem ID and are ignored.
    if (!button || button->Tag() == 0)
        return;
    QString caption = button->Caption();
    // The caption shows "&" doubled.
    caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
    const QString subject = ConfirmationSubject(caption);
    // Any answer other than mrYes, including closing the box, leaves the problem untouched.
    if (AskConfirmation(Format(QStringLiteral("Are you sure to solve %0:s?"), {subject}),
            QStringLiteral("Solve problem"), QStringLiteral("Cancel"))
        != mrYes)
        return;
    SolveChosenProblem(subject, button->Tag());
}

// The alert follows the solving, so an exception from SolveProblem skips it. The item is not
// removed here; the next Build runs the query again.
void TBarMenuView_SolveProblem::SolveChosenProblem(const QString &ADescription, qint64 AProblemID)
{
    TDBC_ProblemRecord::SolveProblem(ProblemScreensContext().Factory, AProblemID, ProblemWriteFrame(nullptr, true));
    // Without a data module the alert is still requested, but with no image list.
    ShowDesktopAlert(QStringLiteral("Problem Solved"), QStringLiteral("Solved ") + ADescription,
        DM() ? &DM()->ilToolbarsLarge : nullptr, kSolvedAlertImage);
}

// ---- E-mail variant -----------------------------------------------------------------------------------

TBarMenuView_SolveProblemByEmail::TBarMenuView_SolveProblemByEmail(TBarMenuManager *ABarMenuManager,
    TBarSubItem *ABarSubItem, TBarMenuFilterView_ID *AEmailIDFilter, TBarMenuFilterView_ID *AEntityIDFilter,
    TListOwnerGetter AListOwner)
    : TBarMenuView_SolveProblem(
        ABarMenuManager, ABarSubItem, std::make_unique<TControlData_SolveProblemByEmail>(), AEmailIDFilter),
      f_EmailEntityID(AEntityIDFilter),
      FListOwner(std::move(AListOwner))
{ }

TBarMenuView_SolveProblemByEmail *TBarMenuView_SolveProblemByEmail::Link(TBarMenuManager *ABarMenuManager,
    TBarSubItem *ABarSubItem, TBarMenuFilterView_ID *AEmailIDFilter, TBarMenuFilterView_ID *AEntityIDFilter,
    TListOwnerGetter AListOwner)
{
    return ABarMenuManager->Add(std::make_unique<TBarMenuView_SolveProblemByEmail>(
        ABarMenuManager, ABarSubItem, AEmailIDFilter, AEntityIDFilter, std::move(AListOwner)));
}

// The getter is asked on each call, so one menu can serve e-mail lists of different owners.
// Without a getter the owner is Other.
TSolveProblemEmailListOwner TBarMenuView_SolveProblemByEmail::ListOwner() const
{
    return FListOwner ? FListOwner() : TSolveProblemEmailListOwner::Other;
}

// Names the same owner that PrepareSource gives to the query, so the text fits the list that
// turned out empty.
QString TBarMenuView_SolveProblemByEmail::GetEmptyMenuText()
{
    switch (ListOwner()) {
    case TSolveProblemEmailListOwner::Customer:
        return EmptyMenuText(QStringLiteral("client "));
    case TSolveProblemEmailListOwner::User:
        return EmptyMenuText(QStringLiteral("user "));
    case TSolveProblemEmailListOwner::Other:
        break;
    }
    return EmptyMenuText(QString());
}

void TBarMenuView_SolveProblemByEmail::PrepareSource()
{
    // The inherited step stores the factory and the e-mail's ID; the owner and its ID are then
    // added. The cast holds because this class's constructor creates the e-mail data itself.
    TBarMenuView_SolveProblem::PrepareSource();
    static_cast<TControlData_SolveProblemByEmail *>(SolveData())
        ->SetEmailList(ListOwner(), f_EmailEntityID ? f_EmailEntityID->GetFilterValue() : 0);
}

// Takes the e-mail from the filter at the moment of solving, after the confirmation, not from the
// copy stored when the menu was built.
void TBarMenuView_SolveProblemByEmail::SolveChosenProblem(const QString &ADescription, qint64 AProblemID)
{
    TDBC_ProblemRecord::SolveProblemByEmail(
        ProblemScreensContext().Factory, AProblemID, FocusedID(), ProblemWriteFrame(nullptr, true));
    ShowDesktopAlert(QStringLiteral("Problem Solved"), QStringLiteral("Solved ") + ADescription,
        DM() ? &DM()->ilToolbarsLarge : nullptr, kSolvedAlertImage);
}

// ---- The other variants -------------------------------------------------------------------------------

#define BCV_SOLVE_PROBLEM_LINK(NAME, KIND)                                                                             \
    NAME *NAME::Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem, TBarMenuFilterView_ID *AFilter)       \
    {                                                                                                                  \
        return ABarMenuManager->Add(                                                                                   \
            std::make_unique<NAME>(ABarMenuManager, ABarSubItem, AFilter, EmptyMenuText(KIND)));                       \
    }

// Each line defines the Link of one view class. The kind ends in a space, as EmptyMenuText needs,
// and the finished text is fixed at creation, unlike the e-mail variant's, which is worked out on
// each request.
BCV_SOLVE_PROBLEM_LINK(TBarMenuView_SolveProblemByCustomer, QStringLiteral("client "))
BCV_SOLVE_PROBLEM_LINK(TBarMenuView_SolveProblemByTask, QStringLiteral("task "))
BCV_SOLVE_PROBLEM_LINK(TBarMenuView_SolveProblemByProject, QStringLiteral("project "))
BCV_SOLVE_PROBLEM_LINK(TBarMenuView_SolveProblemByProblemTrigger, QStringLiteral("problem trigger "))
BCV_SOLVE_PROBLEM_LINK(TBarMenuView_SolveProblemByProblemTemplate, QStringLiteral("problem template "))

#undef BCV_SOLVE_PROBLEM_LINK

} // namespace bcv
