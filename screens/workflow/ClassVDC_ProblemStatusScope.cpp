/*
 * Offers two single-text filters, problem status and problem scope, each choosing between two
 * fixed texts. A visible view gets its list data in its constructor, and the AddVisible overloads
 * go through AddView, which has the base class create the view and then checks its type. Hidden
 * views take filter ID 0, no menu and no list data, and go straight to the manager. The
 * registration function ties each filter type to its view class; the types there must match the
 * ones AddVisible passes.
 */
#include "screens/workflow/ClassVDC_ProblemStatusScope.h"

#include "foundation/core/Exception.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "records/problems/ClassDBC_ProblemTemplates.h"

namespace bcv {

namespace {

// Shared body of both AddVisible methods. TView and AType must belong together: a view of another
// class, or a null one, makes the cast fail and throws.
template<class TView>
TView *AddView(TBarMenuFilterManager *AManager, TBarMenuFilterViewType AType, const QString &ANameFilter,
    TGridColumn *AColumn, const QString &AAllItemsText, const QString &AValue, const QString &AValueDefault,
    qint64 AFilterID)
{
    // The base takes the default before the value, the reverse of this function's own order. Both
    // are strings, so a swap would still compile.
    auto *view = dynamic_cast<TView *>(TBarMenuFilterView_SingleString::AddVisible(
        AManager, AFilterID, AType, ANameFilter, AColumn, AValueDefault, AValue, AAllItemsText));
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return view;
}

} // namespace

TControlData_ProblemStatus::TControlData_ProblemStatus()
{
    // Keeps the items in the order AddListItems adds them; sorted by text, Pending would come
    // before Solved.
    ItemList().SetSorted(false);
}

void TControlData_ProblemStatus::AddListItems()
{
    AddListItem(QStringLiteral("Solved"), 0);
    AddListItem(QStringLiteral("Pending"), 1);
}

TControlData_ProblemScope::TControlData_ProblemScope()
{
    // Unsorted as well, so the false scope stays ahead of the true one.
    ItemList().SetSorted(false);
}

void TControlData_ProblemScope::AddListItems()
{
    // The scope flag doubles as the item ID: false gives 0 and true gives 1. The texts come from
    // the problem templates class, so their wording is kept in one place.
    AddListItem(TDBC_ProblemTemplates::GetProblemScopeText(false), 0);
    AddListItem(TDBC_ProblemTemplates::GetProblemScopeText(true), 1);
}

TBarMenuFilterView_ProblemStatus::TBarMenuFilterView_ProblemStatus(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_SingleString(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // ID 0 marks a hidden view, which has no menu to fill and so needs no list.
    if (AFilterID != 0)
        SetControlData(std::make_unique<TControlData_ProblemStatus>());
    FMenuCaption = QStringLiteral("Problem status");
}

TBarMenuFilterViewClass TBarMenuFilterView_ProblemStatus::ViewClass()
{
    // Built on the first call and kept until the program ends, so the raw pointer handed out stays
    // valid.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ProblemStatus>(
        QStringLiteral("TBarMenuFilterView_ProblemStatus"), TBarMenuFilterView_SingleString::ViewClass());
    return info.get();
}

TBarMenuFilterView_ProblemStatus *TBarMenuFilterView_ProblemStatus::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, const QString &AValue,
    const QString &AValueDefault, qint64 AFilterID)
{
    return AddView<TBarMenuFilterView_ProblemStatus>(ABarFilterManager, tbgmfProblemStatusString, ANameFilter, AColumn,
        AAllItemsText, AValue, AValueDefault, AFilterID);
}

TBarMenuFilterView_ProblemStatus *TBarMenuFilterView_ProblemStatus::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, qint64 AFilterID)
{
    // Forwards with a null string for both the value and its default.
    return AddVisible(ABarFilterManager, ANameFilter, AColumn, AAllItemsText, QString(), QString(), AFilterID);
}

TBarMenuFilterView_ProblemStatus *TBarMenuFilterView_ProblemStatus::AddHidden(TBarMenuFilterManager *ABarManager)
{
    // The 0 makes the constructor skip the list data; menu root, column and criteria are null.
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_ProblemStatus>(
        0, tbgmfProblemStatusString, ABarManager, nullptr, 0, nullptr, nullptr));
}

TBarMenuFilterView_ProblemScope::TBarMenuFilterView_ProblemScope(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
    TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
    TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_SingleString(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // Same rule as the status view: list data only with a non-zero ID.
    if (AFilterID != 0)
        SetControlData(std::make_unique<TControlData_ProblemScope>());
    FMenuCaption = QStringLiteral("Problem scope");
}

TBarMenuFilterViewClass TBarMenuFilterView_ProblemScope::ViewClass()
{
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ProblemScope>(
        QStringLiteral("TBarMenuFilterView_ProblemScope"), TBarMenuFilterView_SingleString::ViewClass());
    return info.get();
}

TBarMenuFilterView_ProblemScope *TBarMenuFilterView_ProblemScope::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, const QString &AValue,
    const QString &AValueDefault, qint64 AFilterID)
{
    return AddView<TBarMenuFilterView_ProblemScope>(ABarFilterManager, tbgmfProblemScopeString, ANameFilter, AColumn,
        AAllItemsText, AValue, AValueDefault, AFilterID);
}

TBarMenuFilterView_ProblemScope *TBarMenuFilterView_ProblemScope::AddVisible(TBarMenuFilterManager *ABarFilterManager,
    const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, qint64 AFilterID)
{
    return AddVisible(ABarFilterManager, ANameFilter, AColumn, AAllItemsText, QString(), QString(), AFilterID);
}

TBarMenuFilterView_ProblemScope *TBarMenuFilterView_ProblemScope::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_ProblemScope>(
        0, tbgmfProblemScopeString, ABarManager, nullptr, 0, nullptr, nullptr));
}

void RegisterProblemStatusScopeFilterViews()
{
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfProblemStatusString, TBarMenuFilterView_ProblemStatus::ViewClass());
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfProblemScopeString, TBarMenuFilterView_ProblemScope::ViewClass());
}

} // namespace bcv
