// The filters of task lists by the kind of task and its templates ("Task template"), and by the
// position of a task's template in its project template's workflow ("After project task", "Before
// project task"). Each answers in SQL (the query joins the projects as [TT_TICKETS]), in memory for
// rows that arrive through the change log, and in the stored-filters stream.
#pragma once

#include "gui/BarMenuFilterManager.h"
#include "gui/BarMenuManager.h"

#include <vector>

namespace bcv {

struct TSQL_SelectQueryBuilder;
class TDBC_Factory;
class TStdUniqueIdList;

/// Stored as one byte.
enum TProjectTaskTemplateFilter : quint8 {
    tpttAll = 0,
    tpttProjectTemplateNonZeroTaskTemplateNonZero = 1, ///< workflow tasks
    tpttProjectTemplateAnyTaskTemplateZero = 2, ///< custom tasks
    tpttProjectTemplateNTaskTemplateNonZero = 3, ///< workflow tasks of projects of project template N
    tpttProjectTemplateNTaskTemplateZero = 4, ///< custom tasks inside projects of project template N
    tpttTaskTemplate = 5, ///< tasks of task template N
};

/// A kind with its N (0 for kinds 0 to 2). A value record.
struct TProjectTaskTemplateFilterValue {
    TProjectTaskTemplateFilter FilterType = tpttAll;
    qint64 FilterValue = 0;

    /// N for kind 5, else 0.
    qint64 GetTaskTemplateID() const { return FilterType == tpttTaskTemplate ? FilterValue : 0; }
    /// The menu caption of kinds 1 to 4; ATaskTemplateName for kind 5; empty for all items.
    QString GetBarMenuCaption(const QString &ATaskTemplateName = QString()) const;
    /// An absent value (none) equals only another absent one.
    static bool IsEqual(const TProjectTaskTemplateFilterValue *A, const TProjectTaskTemplateFilterValue *B);
    friend bool operator==(const TProjectTaskTemplateFilterValue &, const TProjectTaskTemplateFilterValue &) = default;
};

/// The value of an absent view.
inline constexpr TProjectTaskTemplateFilterValue kProjectTaskTemplateFilterAll {};

/// A live task template with its live project template, both names trimmed.
struct TProjectTaskTemplateRecord {
    qint64 ProjectTemplateID = 0;
    QString ProjectTemplateName;
    qint64 TaskTemplateID = 0;
    QString TaskTemplateName;
};

/// The live task templates of the live project templates by project template name, then step order;
/// rows whose two names are both empty are left out. Any thread.
std::vector<TProjectTaskTemplateRecord> LoadProjectTaskTemplateRecords(TDBC_Factory &AFactory);

/// The menu data of the three views: the records, loaded on a build worker from the workstation of the
/// value descriptors. All items "-- All Task Templates --". Owned by its view.
class TBarMenuData_ProjectTaskTemplate : public TBarMenuData
{
public:
    const std::vector<TProjectTaskTemplateRecord> &MenuList() const { return FMenuList; }
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Task Templates --"); }
    void ClearItemList() override;
    void AddListItems() override;
    bool LaunchBuildThread(TControlView *AControlView) override;

private:
    std::vector<TProjectTaskTemplateRecord> FMenuList;
    TDBC_Factory *FFactory = nullptr;
};

/// The common menu of the three views: all items (tag 0), a separator, the view's own top buttons, and
/// one sub-item per project template with the view's buttons for it and one button per task template.
/// Main thread; owned by its manager.
class TBarMenuFilterView_TaskTemplateMenu : public TBarMenuFilterView
{
public:
    TBarMenuFilterView_TaskTemplateMenu(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);

    TBarMenuData_ProjectTaskTemplate *MenuData() const;
    void PostDataToControl() override;
    /// `<Caption> = "Button"`, with "Sub-item >> Button" for a button inside a project template.
    bool GetFilterDescription(QString &AText) override;
    /// The buttons of the menu, depth first (none without a menu).
    std::vector<TBarButton *> MenuButtons() const;

protected:
    /// Presses the button of the tag (releasing the others); false when no button carries it.
    bool PressButton(qint64 ATag);
    virtual void AddTopButtons() { }
    virtual void AddProjectTemplateButtons(TBarSubItem *ASubItem, const TProjectTaskTemplateRecord &ARecord) { }
    virtual qint64 TaskTemplateTag(const TProjectTaskTemplateRecord &ARecord) = 0;
    TBarButton *AddButton(TBarSubItem *ASubItem, const QString &ACaption, qint64 ATag);
};

/// "Task template": the kind of task and its templates. Every button's tag stands for its value.
class TBarMenuFilterView_ProjectTaskTemplate : public TBarMenuFilterView_TaskTemplateMenu
{
public:
    TBarMenuFilterView_ProjectTaskTemplate(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    /// A view of type 10 under the manager's filters menu, built.
    static TBarMenuFilterView_ProjectTaskTemplate *AddVisible(
        TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID);
    /// The same with the default and then the value set (silently) before the build.
    static TBarMenuFilterView_ProjectTaskTemplate *AddVisible(TBarMenuFilterManager *ABarFilterManager,
        qint64 AFilterID, TProjectTaskTemplateFilter AProjectTaskTemplateFilterTypeDefault,
        TProjectTaskTemplateFilter AProjectTaskTemplateFilterType, qint64 AValue, qint64 AValueDefault);
    /// A view without menu.
    static TBarMenuFilterView_ProjectTaskTemplate *AddHidden(TBarMenuFilterManager *ABarManager);

    void SetFilterValue(TProjectTaskTemplateFilter AProjectTaskTemplateFilterType, TFireChangedEvent AFireChangedEvent,
        qint64 AFilterValue);
    void SetDefaultFilterValue(
        TProjectTaskTemplateFilter AProjectTaskTemplateFilterTypeDefault, qint64 AFilterValueDefault);
    /// The value of a view, or all items for none.
    static TProjectTaskTemplateFilterValue GetFilterValue(const TBarMenuFilterView_ProjectTaskTemplate *AView);
    static TProjectTaskTemplateFilterValue GetFilterValueDefault(const TBarMenuFilterView_ProjectTaskTemplate *AView);
    const TProjectTaskTemplateFilterValue &FilterValue() const { return FFilterValue; }
    const TProjectTaskTemplateFilterValue &FilterValueDefault() const { return FFilterValueDefault; }

    /// The conditions of the value, each in parentheses and joined with AND; none for all items.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const;
    /// The in-memory test with the row's project template id and task template id (0 when absent).
    bool EvaluateFilter(qint64 AProjectTemplateID, qint64 ATaskTemplateID) const;

    bool IsSet() const override { return FFilterValue.FilterType != tpttAll; }
    bool IsDefault() const override { return FFilterValue == FFilterValueDefault; }
    void Reset() override;
    void ResetToDefaults() override;
    void Store() override;
    void Restore() override;
    void FilterButtonClick(TBarButton *AButton) override;
    /// Presses the value's button; a value no button carries becomes all items.
    bool UpdateMenuFromFilter() override;
    /// Int32 1, Int64 -3, Int32 1, the kind byte and the Int64 value. Older states hold one Int64: -1
    /// all items, -2 custom tasks, another number a task template.
    void LoadFromStream(QIODevice &AStream) override;
    void SaveToStream(QIODevice &AStream) override;

protected:
    void AddTopButtons() override;
    void AddProjectTemplateButtons(TBarSubItem *ASubItem, const TProjectTaskTemplateRecord &ARecord) override;
    qint64 TaskTemplateTag(const TProjectTaskTemplateRecord &ARecord) override;

private:
    qint64 TagOf(const TProjectTaskTemplateFilterValue &AValue);
    void SetValue(const TProjectTaskTemplateFilterValue &AValue, TFireChangedEvent AFireChangedEvent);

    TProjectTaskTemplateFilterValue FFilterValue;
    TProjectTaskTemplateFilterValue FFilterValueDefault;
    TProjectTaskTemplateFilterValue FFilterValueStored;
    /// The value of each menu button: tag n stands for entry n - 1.
    std::vector<TProjectTaskTemplateFilterValue> FButtonValues;
};

/// The ordered views: the value is the chosen task template id (0 all items).
class TBarMenuFilterView_ProjectTaskTemplateOrder : public TBarMenuFilterView_TaskTemplateMenu
{
public:
    TBarMenuFilterView_ProjectTaskTemplateOrder(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);

    void SetFilterValue(TFireChangedEvent AFireChangedEvent, qint64 AFilterValue);
    qint64 GetFilterValue() const { return FFilterBarButtonTag; }
    /// The task templates the chosen one selects, from the task templates cache at every call; none
    /// when the chosen one is unknown.
    virtual std::unique_ptr<TStdUniqueIdList> OrderedTaskTemplates(qint64 ATaskTemplateID) const = 0;
    /// Nothing for 0; else the task template IN the list, "(0=1)" for an empty or missing list.
    void AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const;
    /// True for all items, else whether the row's task template is in the list.
    bool EvaluateFilter(qint64 ATaskTemplateID) const;

    bool IsSet() const override { return FFilterBarButtonTag > 0; }
    bool IsDefault() const override { return FFilterBarButtonTag <= 0; }
    void Reset() override { SetFilterValue(fceAuto, 0); }
    void ResetToDefaults() override { SetFilterValue(fceAuto, 0); }
    void FilterButtonClick(TBarButton *AButton) override;
    bool UpdateMenuFromFilter() override;
    /// Int32 1 and the Int64 task template id; -1 reads as all items.
    void LoadFromStream(QIODevice &AStream) override;
    void SaveToStream(QIODevice &AStream) override;

protected:
    qint64 TaskTemplateTag(const TProjectTaskTemplateRecord &ARecord) override { return ARecord.TaskTemplateID; }
};

/// "After project task" (type 60).
class TBarMenuFilterView_ProjectTaskTemplateOrderedAfter : public TBarMenuFilterView_ProjectTaskTemplateOrder
{
public:
    TBarMenuFilterView_ProjectTaskTemplateOrderedAfter(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_ProjectTaskTemplateOrderedAfter *AddVisible(
        TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID);
    static TBarMenuFilterView_ProjectTaskTemplateOrderedAfter *AddHidden(TBarMenuFilterManager *ABarManager);
    std::unique_ptr<TStdUniqueIdList> OrderedTaskTemplates(qint64 ATaskTemplateID) const override;
};

/// "Before project task" (type 61).
class TBarMenuFilterView_ProjectTaskTemplateOrderedBefore : public TBarMenuFilterView_ProjectTaskTemplateOrder
{
public:
    TBarMenuFilterView_ProjectTaskTemplateOrderedBefore(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_ProjectTaskTemplateOrderedBefore *AddVisible(
        TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID);
    static TBarMenuFilterView_ProjectTaskTemplateOrderedBefore *AddHidden(TBarMenuFilterManager *ABarManager);
    std::unique_ptr<TStdUniqueIdList> OrderedTaskTemplates(qint64 ATaskTemplateID) const override;
};

/// Registers the three classes under their filter types. Once at start-up.
void RegisterProjectTaskTemplateFilterViews();

} // namespace bcv
