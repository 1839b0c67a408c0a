// The solve-problem sub-menus: the pending problems on open tasks that belong to what a screen has
// focused (an e-mail, a client, a task, a project, a problem trigger or a problem template), each solved
// after a confirmation.
#pragma once

#include "gui/BarMenuManager.h"

#include <functional>

namespace bcv {

class TBarMenuFilterView_ID;
class TDBC_Factory;
struct TSQL_SelectQueryBuilder;

/// To whom the e-mail list of the e-mail variant belongs.
enum class TSolveProblemEmailListOwner { Other, Customer, User };

/// The pending problems on open tasks for one ID, ordered by problem ID; each item's text is the
/// problem's description and its ID the problem's. The ID (and the factory) are set on the main thread
/// before a build; the list loads on the control build thread, and not at all for ID 0. Owned by its view.
class TControlData_SolveProblem : public TBarMenuData
{
public:
    TControlData_SolveProblem();

    void SetSource(TDBC_Factory *AFactory, qint64 AID);
    qint64 ID() const { return FID; }
    QString GetDefaultAllItemsText() const override;
    bool CanLoad() override { return FFactory && FID != 0; }
    bool LaunchBuildThread(TControlView *AControlView) override { return StartBuild(AControlView, false, {}, {}); }
    void AddListItems() override;
    /// The statement the list runs for the current ID.
    void BuildQuery(TSQL_SelectQueryBuilder &ABuilder) const;

protected:
    /// The variant's joins (appended to the FROM part) and conditions.
    virtual void AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const = 0;
    /// Problems of open projects or of tasks without project.
    static void AddOpenOrNoProject(TSQL_SelectQueryBuilder &ABuilder);
    void AddIDCondition(TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName) const;

    TDBC_Factory *FFactory = nullptr;
    qint64 FID = 0;
};

class TControlData_SolveProblemByEmail : public TControlData_SolveProblem
{
public:
    /// The list's owner and its ID, taken with the e-mail ID.
    void SetEmailList(TSolveProblemEmailListOwner AOwner, qint64 AEntityID);

protected:
    void AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const override;

private:
    TSolveProblemEmailListOwner FOwner = TSolveProblemEmailListOwner::Other;
    qint64 FEntityID = 0;
};

class TControlData_SolveProblemByCustomer : public TControlData_SolveProblem
{
protected:
    void AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const override;
};

class TControlData_SolveProblemByTask : public TControlData_SolveProblem
{
protected:
    void AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const override;
};

class TControlData_SolveProblemByProject : public TControlData_SolveProblem
{
protected:
    void AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const override;
};

class TControlData_SolveProblemByProblemTrigger : public TControlData_SolveProblem
{
protected:
    void AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const override;
};

class TControlData_SolveProblemByProblemTemplate : public TControlData_SolveProblem
{
protected:
    void AddVariantConditions(TSQL_SelectQueryBuilder &ABuilder) const override;
};

/// The menu on a root sub-item: rebuilt when it pops up while the focused-record filter holds an ID,
/// emptied otherwise. Choosing an item asks "Are you sure to solve …?" and solves the problem on the
/// problems pool under the workflow lock and the GUI session's guard (ProblemScreensContext), then
/// shows the "Problem Solved" alert. Main thread; owned by its bar-menu manager; the filter is borrowed.
class TBarMenuView_SolveProblem : public TBarMenuView
{
public:
    using TEnabler = std::function<bool()>;

    TBarMenuView_SolveProblem(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        std::unique_ptr<TControlData_SolveProblem> AControlData, TBarMenuFilterView_ID *AFocusedRecordFilter);

    QString GetEmptyMenuText() override;
    void Build() override;
    /// An extra condition for enabling the menu.
    void SetOnEnable(TEnabler AEnabler) { FEnabler = std::move(AEnabler); }
    /// The root sub-item enabled when the enabler (if any) agrees, CanDropDown holds and the owner is ready.
    void UpdateControl();
    /// The focused-record filter holds an ID other than 0.
    virtual bool CanDropDown();
    /// Solves the problem and shows the alert; ADescription is the item's text as the question shows it.
    virtual void SolveChosenProblem(const QString &ADescription, qint64 AProblemID);
    /// The question's text of an item caption: trimmed, its first letter lower-cased.
    static QString ConfirmationSubject(const QString &ACaption);

protected:
    TControlData_SolveProblem *SolveData() const;
    qint64 FocusedID() const;
    /// Sets the data's source before a build (the e-mail variant adds its list).
    virtual void PrepareSource();

    TBarMenuFilterView_ID *f_FocusedRecordID;
    TEnabler FEnabler;

private:
    void ItemClick(QObject *ASender);
};

/// The variants: Link creates the data and the view on the sub-item, adds the view to the manager
/// (which owns it) and returns it. The filters are borrowed.
class TBarMenuView_SolveProblemByEmail : public TBarMenuView_SolveProblem
{
public:
    using TListOwnerGetter = std::function<TSolveProblemEmailListOwner()>;

    /// AListOwner tells whom the e-mail list belongs to; AEntityIDFilter holds that client's or user's ID.
    static TBarMenuView_SolveProblemByEmail *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TBarMenuFilterView_ID *AEmailIDFilter, TBarMenuFilterView_ID *AEntityIDFilter, TListOwnerGetter AListOwner);

    TBarMenuView_SolveProblemByEmail(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TBarMenuFilterView_ID *AEmailIDFilter, TBarMenuFilterView_ID *AEntityIDFilter, TListOwnerGetter AListOwner);
    QString GetEmptyMenuText() override;
    /// Solves the problem with the focused e-mail attached to it.
    void SolveChosenProblem(const QString &ADescription, qint64 AProblemID) override;

protected:
    void PrepareSource() override;

private:
    TSolveProblemEmailListOwner ListOwner() const;

    TBarMenuFilterView_ID *f_EmailEntityID;
    TListOwnerGetter FListOwner;
};

/// The other variants: one sub-item and the filter of the focused record.
template<class TData> class TBarMenuView_SolveProblemOf : public TBarMenuView_SolveProblem
{
public:
    TBarMenuView_SolveProblemOf(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TBarMenuFilterView_ID *AFilter, QString AEmptyMenuText)
        : TBarMenuView_SolveProblem(ABarMenuManager, ABarSubItem, std::make_unique<TData>(), AFilter),
          FEmptyMenuText(std::move(AEmptyMenuText))
    { }
    QString GetEmptyMenuText() override { return FEmptyMenuText; }

private:
    QString FEmptyMenuText;
};

#define BCV_SOLVE_PROBLEM_VIEW(NAME, DATA)                                                                             \
    class NAME : public TBarMenuView_SolveProblemOf<DATA>                                                              \
    {                                                                                                                  \
    public:                                                                                                            \
        using TBarMenuView_SolveProblemOf<DATA>::TBarMenuView_SolveProblemOf;                                          \
        static NAME *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem, TBarMenuFilterView_ID *AFilter); \
    };

BCV_SOLVE_PROBLEM_VIEW(TBarMenuView_SolveProblemByCustomer, TControlData_SolveProblemByCustomer)
BCV_SOLVE_PROBLEM_VIEW(TBarMenuView_SolveProblemByTask, TControlData_SolveProblemByTask)
BCV_SOLVE_PROBLEM_VIEW(TBarMenuView_SolveProblemByProject, TControlData_SolveProblemByProject)
BCV_SOLVE_PROBLEM_VIEW(TBarMenuView_SolveProblemByProblemTrigger, TControlData_SolveProblemByProblemTrigger)
BCV_SOLVE_PROBLEM_VIEW(TBarMenuView_SolveProblemByProblemTemplate, TControlData_SolveProblemByProblemTemplate)

#undef BCV_SOLVE_PROBLEM_VIEW

} // namespace bcv
