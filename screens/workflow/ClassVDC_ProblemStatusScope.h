// The problem-status and problem-scope filters of the problem lists: one text each ("Solved" or
// "Pending"; "Client" or "Staff"), tested against the grid's calculated column and never in SQL.
#pragma once

#include "gui/inputs/ClassBarMenuFilterView_SingleString.h"

namespace bcv {

/// "Solved" and "Pending", in this order.
class TControlData_ProblemStatus : public TControlData
{
public:
    TControlData_ProblemStatus();
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Problem Statuses --"); }
};

/// "Client" and "Staff", in this order (the problem templates' scope texts).
class TControlData_ProblemScope : public TControlData
{
public:
    TControlData_ProblemScope();
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Problem Scopes --"); }
};

/// "Problem status" (filter type 16). Main thread; owned by its manager.
class TBarMenuFilterView_ProblemStatus : public TBarMenuFilterView_SingleString
{
public:
    TBarMenuFilterView_ProblemStatus(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_ProblemStatus *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, const QString &AValue,
        const QString &AValueDefault, qint64 AFilterID);
    static TBarMenuFilterView_ProblemStatus *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, qint64 AFilterID);
    static TBarMenuFilterView_ProblemStatus *AddHidden(TBarMenuFilterManager *ABarManager);
};

/// "Problem scope" (filter type 17). Main thread; owned by its manager.
class TBarMenuFilterView_ProblemScope : public TBarMenuFilterView_SingleString
{
public:
    TBarMenuFilterView_ProblemScope(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_ProblemScope *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, const QString &AValue,
        const QString &AValueDefault, qint64 AFilterID);
    static TBarMenuFilterView_ProblemScope *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText, qint64 AFilterID);
    static TBarMenuFilterView_ProblemScope *AddHidden(TBarMenuFilterManager *ABarManager);
};

/// Registers both classes under their filter types. Once, at start-up.
void RegisterProblemStatusScopeFilterViews();

} // namespace bcv
