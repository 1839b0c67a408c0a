/*
 * Filters tasks by the template they were made from, through a menu of project templates with
 * their task templates. The menu data loads the template rows, PostDataToControl turns them into
 * buttons, and a click or a stored state sets the filter, which is then applied either as a SQL
 * condition or as an in-memory test. The project task template view numbers its buttons by
 * position in FButtonValues, so a menu rebuild can change what a tag means and the filter value is
 * what counts. The ordered views use the task template ID itself as the tag.
 */
#include "screens/workflow/ClassVDC_ProjectTaskTemplate.h"

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/files/StreamIo.h"
#include "foundation/text/TextRoutines.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/WorkTimeQueries.h"
#include "gui/inputs/ClassBarMenuFilterView_Ordinal.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "records/workflow/WorkflowQueryValues.h"
#include "sql/driver/SQL_Parameters.h"

namespace bcv {

namespace {

// Saved state starts with the header, then a 64-bit number. StreamMarker there announces a
// version, a filter type and a value; otherwise the number is the whole state: StoredAllItems,
// StoredCustomTasks or a task template ID.
constexpr qint32 StreamHeader = 1;
constexpr qint64 StreamMarker = -3;
constexpr qint32 StreamVersion = 1;
constexpr qint64 StoredAllItems = -1;
constexpr qint64 StoredCustomTasks = -2;

constexpr const char *ProjectTemplateField = "TT_TICKETS.TICKET_TYPE_ID";
constexpr const char *TaskTemplateField = "TT_TASKS.TASK_TYPE_ID";

// The value travels as a typed Variant beside the field name; AField goes in as text, so pass only
// the column constants above.
void AddIdCondition(TSQL_SelectQueryBuilder &ABuilder, const char *AField, qint64 AValue)
{
    ABuilder.AddCondition(
        QLatin1String(AField), Variant(AValue), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
}

void AddWorkflowTaskCondition(TSQL_SelectQueryBuilder &ABuilder)
{
    // Needs no COALESCE: in SQL a comparison with Null is not true, so custom tasks stored with
    // Null drop out along with those stored as 0.
    AppendWhereCondition(ABuilder, QStringLiteral("[TT_TASKS].[TASK_TYPE_ID]<>0"));
}

// Custom tasks store no task template (Null): they count as template 0, as in the in-memory test.
void AddCustomTaskCondition(TSQL_SelectQueryBuilder &ABuilder)
{
    AppendWhereCondition(ABuilder, QStringLiteral("COALESCE([TT_TASKS].[TASK_TYPE_ID], 0)=0"));
}

} // namespace

// ---- TProjectTaskTemplateFilterValue ----------------------------------------------------------------

QString TProjectTaskTemplateFilterValue::GetBarMenuCaption(const QString &ATaskTemplateName) const
{
    // The project template captions carry no name, since those buttons sit in a submenu titled
    // with it. The all-items type has no caption here; PostDataToControl labels that button
    // itself.
    switch (FilterType) {
    case tpttProjectTemplateNonZeroTaskTemplateNonZero:
        return QStringLiteral("Only workflow tasks");
    case tpttProjectTemplateAnyTaskTemplateZero:
        return QStringLiteral("Only custom tasks");
    case tpttProjectTemplateNTaskTemplateNonZero:
        return QStringLiteral("All project tasks");
    case tpttProjectTemplateNTaskTemplateZero:
        return QStringLiteral("All tasks within this project");
    case tpttTaskTemplate:
        return ATaskTemplateName;
    default:
        return QString();
    }
}

bool TProjectTaskTemplateFilterValue::IsEqual(
    const TProjectTaskTemplateFilterValue *A, const TProjectTaskTemplateFilterValue *B)
{
    // Two null pointers are equal, one null and one value are not; the dereference below needs
    // both.
    if (!A || !B)
        return !A && !B;
    return *A == *B;
}

// ---- Menu data --------------------------------------------------------------------------------------

std::vector<TProjectTaskTemplateRecord> LoadProjectTaskTemplateRecords(TDBC_Factory &AFactory)
{
    std::vector<TProjectTaskTemplateRecord> records;
    TSQL_QueryPtr query = AFactory.CreateQuery();
    // The inner join leaves out project templates without a live task template, so no submenu
    // comes up without one. The order matters too: PostDataToControl opens a submenu whenever the
    // project template name changes.
    AFactory.sqlIterate(*query,
        QStringLiteral(
            "SELECT [TT_TICKET_TYPES].[TICKET_TYPE_ID], [TT_TICKET_TYPES].[TICKET_TYPE_NAME], "
            "[TT_TASK_TYPES].[TASK_TYPE_ID], [TT_TASK_TYPES].[TASK_TYPE_NAME] FROM [TT_TICKET_TYPES] "
            "INNER JOIN [TT_TASK_TYPES] ON [TT_TASK_TYPES].[TICKET_TYPE_ID] = [TT_TICKET_TYPES].[TICKET_TYPE_ID] "
            "WHERE ([TT_TICKET_TYPES].[TICKET_TYPE_DELETED] = 0) AND ([TT_TASK_TYPES].[TASK_TYPE_DELETED] = 0) "
            "ORDER BY [TT_TICKET_TYPES].[TICKET_TYPE_NAME], [TT_TASK_TYPES].[TASK_TYPE_ORDER]"),
        [&](TSQL_Query &ARow) {
            TProjectTaskTemplateRecord record;
            record.ProjectTemplateID = FieldID(ARow, "TICKET_TYPE_ID");
            record.ProjectTemplateName = FieldText(ARow, "TICKET_TYPE_NAME").trimmed();
            record.TaskTemplateID = FieldID(ARow, "TASK_TYPE_ID");
            record.TaskTemplateName = FieldText(ARow, "TASK_TYPE_NAME").trimmed();
            // A row is dropped only when both names are blank after trimming.
            if (!record.ProjectTemplateName.isEmpty() || !record.TaskTemplateName.isEmpty())
                records.push_back(std::move(record));
        });
    return records;
}

void TBarMenuData_ProjectTaskTemplate::ClearItemList()
{
    TBarMenuData::ClearItemList();
    // AddListItems leaves FMenuList alone when there is no factory, so old rows must go here.
    FMenuList.clear();
}

void TBarMenuData_ProjectTaskTemplate::AddListItems()
{
    if (FFactory)
        FMenuList = LoadProjectTaskTemplateRecords(*FFactory);
}

bool TBarMenuData_ProjectTaskTemplate::LaunchBuildThread(TControlView *AControlView)
{
    // Fetched before StartBuild, because AddListItems reads FFactory during the build.
    FFactory = ValueDescriptorFactory();
    if (!FFactory)
        return false;
    return StartBuild(AControlView, false, nullptr, nullptr);
}

// ---- TBarMenuFilterView_TaskTemplateMenu ------------------------------------------------------------

TBarMenuFilterView_TaskTemplateMenu::TBarMenuFilterView_TaskTemplateMenu(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // A hidden view gets no menu data, so MenuData returns null for it and callers must check.
    if (!IsHidden())
        SetControlData(std::make_unique<TBarMenuData_ProjectTaskTemplate>());
    // Tag 0 belongs to the all-items button, so a new view starts unfiltered, and real choices
    // must use other tags.
    FAllItemsBarButtonTag = 0;
    FFilterBarButtonTag = 0;
    FFilterBarButtonTagStored = 0;
}

TBarMenuData_ProjectTaskTemplate *TBarMenuFilterView_TaskTemplateMenu::MenuData() const
{
    return dynamic_cast<TBarMenuData_ProjectTaskTemplate *>(ControlData());
}

TBarButton *TBarMenuFilterView_TaskTemplateMenu::AddButton(TBarSubItem *ASubItem, const QString &ACaption, qint64 ATag)
{
    return TBarMenuManager::CreateBarButton(
        ASubItem, ACaption, QString(), bsChecked, FMenuGroupIndex, false, ATag, FMenuClickEvent, -1, -1);
}

void TBarMenuFilterView_TaskTemplateMenu::PostDataToControl()
{
    if (!FRootBarSubItem)
        return;
    TPostBracket bracket(this);
    ResetMenuItems();
    TBarMenuData_ProjectTaskTemplate *data = MenuData();
    FAllItemsMenuBarButton = AddButton(FMenuBarSubItem,
        data ? data->AllItemsText() : QStringLiteral("-- All Task Templates --"), FAllItemsBarButtonTag);
    // The menu starts on all items; the buttons are new, so any active choice has to be pressed
    // again through UpdateMenuFromFilter.
    FAllItemsMenuBarButton->SetDown(true);
    TBarMenuManager::CreateBarSeparator(FMenuBarSubItem);
    // Must run before the loop: the project task template view clears its button values here and
    // the loop appends to them.
    AddTopButtons();
    if (data && !data->MenuList().empty()) {
        TBarMenuManager::CreateBarSeparator(FMenuBarSubItem);
        TBarSubItem *subItem = nullptr;
        QString projectTemplateName;
        for (const TProjectTaskTemplateRecord &record : data->MenuList()) {
            // The null test covers a first record with an empty name, which would equal the empty
            // starting name and leave no submenu to add to.
            if (!subItem || record.ProjectTemplateName != projectTemplateName) {
                projectTemplateName = record.ProjectTemplateName;
                subItem = TBarMenuManager::CreateBarSubItem(FMenuBarSubItem, projectTemplateName, 0);
                AddProjectTemplateButtons(subItem, record);
            }
            // The tag call can have side effects: the project task template view appends a value
            // on each call, so call it exactly once per button.
            AddButton(subItem, record.TaskTemplateName, TaskTemplateTag(record));
        }
    }
    // Comes last so that the delayed procedures find the finished menu.
    RunDelayedPostToControlProcs();
}

std::vector<TBarButton *> TBarMenuFilterView_TaskTemplateMenu::MenuButtons() const
{
    std::vector<TBarButton *> buttons;
    // A lambda has no name to call itself by; the std::function, captured by reference, makes the
    // recursion possible.
    std::function<void(TBarSubItem *)> visit = [&](TBarSubItem *ASubItem) {
        const TBarItemLinks &links = ASubItem->ItemLinks();
        for (int i = 0; i < links.Count(); ++i) {
            if (auto *button = qobject_cast<TBarButton *>(links.Item(i)))
                buttons.push_back(button);
            else if (auto *subItem = qobject_cast<TBarSubItem *>(links.Item(i)))
                visit(subItem);
        }
    };
    if (FMenuBarSubItem)
        visit(FMenuBarSubItem);
    return buttons;
}

bool TBarMenuFilterView_TaskTemplateMenu::PressButton(qint64 ATag)
{
    TBarButton *found = nullptr;
    const std::vector<TBarButton *> buttons = MenuButtons();
    // The second test ties tag 0 to the all-items button both ways: no other button with tag 0 can
    // match, and the all-items button matches no other tag.
    for (TBarButton *button : buttons)
        if (button->Tag() == ATag && (button == FAllItemsMenuBarButton) == (ATag == FAllItemsBarButtonTag)) {
            found = button;
            break;
        }
    // An unknown tag falls back to all items, so the menu still shows a choice while the result
    // reports false. If the all-items button is null as well, nothing is pressed.
    TBarButton *pressed = found ? found : FAllItemsMenuBarButton.data();
    for (TBarButton *button : buttons)
        if (button != pressed && button->Down())
            button->SetDown(false);
    if (pressed)
        pressed->SetDown(true);
    return found != nullptr;
}

bool TBarMenuFilterView_TaskTemplateMenu::GetFilterDescription(QString &AText)
{
    AText.clear();
    if (!FMenuBarSubItem)
        return false;
    // Searches depth first for the pressed button. With Create account down in the submenu
    // Onboarding, the quoted part of the text reads Onboarding >> Create account. The prefix names
    // just the submenu being searched, which is enough for a menu one level deep.
    std::function<bool(TBarSubItem *, const QString &)> visit = [&](TBarSubItem *ASubItem, const QString &APrefix) {
        const TBarItemLinks &links = ASubItem->ItemLinks();
        for (int i = 0; i < links.Count(); ++i) {
            if (auto *button = qobject_cast<TBarButton *>(links.Item(i))) {
                if (button->Down() && button != FAllItemsMenuBarButton) {
                    AText = Format(QStringLiteral("<%0:s> = \"%1:s\""),
                        {UndoubleChar(FMenuBarSubItem->Caption(), QLatin1Char('&')),
                            APrefix + UndoubleChar(button->Caption(), QLatin1Char('&'))});
                    return true;
                }
            } else if (auto *subItem = qobject_cast<TBarSubItem *>(links.Item(i))) {
                if (visit(subItem, UndoubleChar(subItem->Caption(), QLatin1Char('&')) + QStringLiteral(" >> ")))
                    return true;
            }
        }
        return false;
    };
    return visit(FMenuBarSubItem, QString());
}

// ---- TBarMenuFilterView_ProjectTaskTemplate ---------------------------------------------------------

TBarMenuFilterView_ProjectTaskTemplate::TBarMenuFilterView_ProjectTaskTemplate(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_TaskTemplateMenu(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    FMenuCaption = QStringLiteral("Task template");
}

TBarMenuFilterViewClass TBarMenuFilterView_ProjectTaskTemplate::ViewClass()
{
    // Built once on first use. The parent named is the class of TBarMenuFilterView, not of the
    // intermediate menu class.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ProjectTaskTemplate>(
        QStringLiteral("TBarMenuFilterView_ProjectTaskTemplate"), TBarMenuFilterView::ViewClass());
    return info.get();
}

namespace {

template<class TView> TView *AddTyped(TBarMenuFilterManager *AManager, qint64 AFilterID, TBarMenuFilterViewType AType)
{
    // TView must be the class the manager creates for AType; a mismatch or a null result throws
    // here rather than failing in a caller.
    auto *view = dynamic_cast<TView *>(AManager->AddFilterByType(AFilterID, AType, nullptr, -1));
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return view;
}

} // namespace

TBarMenuFilterView_ProjectTaskTemplate *TBarMenuFilterView_ProjectTaskTemplate::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID)
{
    auto *view
        = AddTyped<TBarMenuFilterView_ProjectTaskTemplate>(ABarFilterManager, AFilterID, tbgmfProjectTaskTemplate);
    view->Build();
    return view;
}

TBarMenuFilterView_ProjectTaskTemplate *TBarMenuFilterView_ProjectTaskTemplate::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
    TProjectTaskTemplateFilter AProjectTaskTemplateFilterTypeDefault,
    TProjectTaskTemplateFilter AProjectTaskTemplateFilterType, qint64 AValue, qint64 AValueDefault)
{
    auto *view
        = AddTyped<TBarMenuFilterView_ProjectTaskTemplate>(ABarFilterManager, AFilterID, tbgmfProjectTaskTemplate);
    // Default and value go in before Build. FButtonValues is still empty, so SetValue can record
    // the choice but not find its button, and fceNo asks for no change event during set-up.
    view->SetDefaultFilterValue(AProjectTaskTemplateFilterTypeDefault, AValueDefault);
    view->SetFilterValue(AProjectTaskTemplateFilterType, fceNo, AValue);
    view->Build();
    return view;
}

TBarMenuFilterView_ProjectTaskTemplate *TBarMenuFilterView_ProjectTaskTemplate::AddHidden(
    TBarMenuFilterManager *ABarManager)
{
    // Filter ID 0 and null menu, column and criteria: the view just holds a value for
    // AddWhereCondition and EvaluateFilter.
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_ProjectTaskTemplate>(
        0, tbgmfProjectTaskTemplate, ABarManager, nullptr, 0, nullptr, nullptr));
}

void TBarMenuFilterView_ProjectTaskTemplate::SetFilterValue(
    TProjectTaskTemplateFilter AProjectTaskTemplateFilterType, TFireChangedEvent AFireChangedEvent, qint64 AFilterValue)
{
    SetValue({AProjectTaskTemplateFilterType, AFilterValue}, AFireChangedEvent);
}

void TBarMenuFilterView_ProjectTaskTemplate::SetValue(
    const TProjectTaskTemplateFilterValue &AValue, TFireChangedEvent AFireChangedEvent)
{
    // Copied before the first lambda overwrites it, for the second to compare. Both lambdas
    // capture by reference, so they must run before this method returns.
    const TProjectTaskTemplateFilterValue previous = FFilterValue;
    ApplyFilterViewValue(
        *this, AFireChangedEvent,
        [&] {
            FFilterValue = AValue;
            // Types past the last known one become all items, and the tag below is then computed
            // from the corrected value.
            if (FFilterValue.FilterType > tpttTaskTemplate)
                FFilterValue = kProjectTaskTemplateFilterAll;
            FFilterBarButtonTag = TagOf(FFilterValue);
        },
        [&] { return !(FFilterValue == previous); });
}

void TBarMenuFilterView_ProjectTaskTemplate::SetDefaultFilterValue(
    TProjectTaskTemplateFilter AProjectTaskTemplateFilterTypeDefault, qint64 AFilterValueDefault)
{
    FFilterValueDefault = {AProjectTaskTemplateFilterTypeDefault, AFilterValueDefault};
}

TProjectTaskTemplateFilterValue TBarMenuFilterView_ProjectTaskTemplate::GetFilterValue(
    const TBarMenuFilterView_ProjectTaskTemplate *AView)
{
    return AView ? AView->FFilterValue : kProjectTaskTemplateFilterAll;
}

TProjectTaskTemplateFilterValue TBarMenuFilterView_ProjectTaskTemplate::GetFilterValueDefault(
    const TBarMenuFilterView_ProjectTaskTemplate *AView)
{
    return AView ? AView->FFilterValueDefault : kProjectTaskTemplateFilterAll;
}

qint64 TBarMenuFilterView_ProjectTaskTemplate::TagOf(const TProjectTaskTemplateFilterValue &AValue)
{
    if (AValue.FilterType == tpttAll)
        return FAllItemsBarButtonTag;
    // The tag is the position plus one, because 0 is taken by all items. With the two top buttons
    // at 1 and 2, the first project template gets 3 and 4 and its first task template 5.
    for (size_t i = 0; i < FButtonValues.size(); ++i)
        if (FButtonValues[i] == AValue)
            return qint64(i) + 1;
    // A value the menu does not offer (yet): any tag but the all-items one marks the filter as set.
    return -1;
}

void TBarMenuFilterView_ProjectTaskTemplate::AddWhereCondition(TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const
{
    const qint64 n = FFilterValue.FilterValue;
    // Has to select the same tasks as EvaluateFilter, so change both together. For
    // tpttProjectTemplateNTaskTemplateNonZero and value 7 it asks for ticket type 7 and a non-zero
    // task type. The query must include TT_TASKS, and TT_TICKETS for the types that test the
    // project template. All items adds nothing.
    switch (FFilterValue.FilterType) {
    case tpttProjectTemplateNonZeroTaskTemplateNonZero:
        AppendWhereCondition(ASQL_SelectQueryBuilder, QStringLiteral("[TT_TICKETS].[TICKET_TYPE_ID]<>0"));
        AddWorkflowTaskCondition(ASQL_SelectQueryBuilder);
        break;
    case tpttProjectTemplateAnyTaskTemplateZero:
        AddCustomTaskCondition(ASQL_SelectQueryBuilder);
        break;
    case tpttProjectTemplateNTaskTemplateNonZero:
        AddIdCondition(ASQL_SelectQueryBuilder, ProjectTemplateField, n);
        AddWorkflowTaskCondition(ASQL_SelectQueryBuilder);
        break;
    case tpttProjectTemplateNTaskTemplateZero:
        AddIdCondition(ASQL_SelectQueryBuilder, ProjectTemplateField, n);
        AddCustomTaskCondition(ASQL_SelectQueryBuilder);
        break;
    case tpttTaskTemplate:
        AddIdCondition(ASQL_SelectQueryBuilder, TaskTemplateField, n);
        break;
    default:
        break;
    }
}

bool TBarMenuFilterView_ProjectTaskTemplate::EvaluateFilter(qint64 AProjectTemplateID, qint64 ATaskTemplateID) const
{
    const qint64 n = FFilterValue.FilterValue;
    // Null templates must arrive as 0. With tpttProjectTemplateNTaskTemplateZero and value 7,
    // project 7 with task 0 passes, while 7 with 12 and 8 with 0 fail.
    switch (FFilterValue.FilterType) {
    case tpttProjectTemplateNonZeroTaskTemplateNonZero:
        return AProjectTemplateID != 0 && ATaskTemplateID != 0;
    case tpttProjectTemplateAnyTaskTemplateZero:
        return ATaskTemplateID == 0;
    case tpttProjectTemplateNTaskTemplateNonZero:
        return AProjectTemplateID == n && ATaskTemplateID != 0;
    case tpttProjectTemplateNTaskTemplateZero:
        return AProjectTemplateID == n && ATaskTemplateID == 0;
    case tpttTaskTemplate:
        return ATaskTemplateID == n;
    default:
        return true;
    }
}

void TBarMenuFilterView_ProjectTaskTemplate::Reset()
{
    SetValue(kProjectTaskTemplateFilterAll, fceAuto);
}

void TBarMenuFilterView_ProjectTaskTemplate::ResetToDefaults()
{
    SetValue(FFilterValueDefault, fceAuto);
}

void TBarMenuFilterView_ProjectTaskTemplate::Store()
{
    TBarMenuFilterView::Store();
    // The value is kept, not just a tag, because tags are renumbered when the menu is rebuilt.
    FFilterValueStored = FFilterValue;
}

void TBarMenuFilterView_ProjectTaskTemplate::Restore()
{
    TBarMenuFilterView::Restore();
    // Runs after the base so that the tag computed from the stored value is the one that stays.
    SetValue(FFilterValueStored, fceAuto);
}

void TBarMenuFilterView_ProjectTaskTemplate::AddTopButtons()
{
    // Starts the numbering afresh; PostDataToControl has just reset the menu whose buttons used
    // these values.
    FButtonValues.clear();
    for (TProjectTaskTemplateFilter kind :
        {tpttProjectTemplateNonZeroTaskTemplateNonZero, tpttProjectTemplateAnyTaskTemplateZero}) {
        FButtonValues.push_back({kind, 0});
        AddButton(FMenuBarSubItem, FButtonValues.back().GetBarMenuCaption(), qint64(FButtonValues.size()));
    }
}

void TBarMenuFilterView_ProjectTaskTemplate::AddProjectTemplateButtons(
    TBarSubItem *ASubItem, const TProjectTaskTemplateRecord &ARecord)
{
    // Both values carry the project template ID, so with ID 7 the pair covers the workflow tasks
    // of 7 and the custom tasks of 7.
    for (TProjectTaskTemplateFilter kind :
        {tpttProjectTemplateNTaskTemplateNonZero, tpttProjectTemplateNTaskTemplateZero}) {
        FButtonValues.push_back({kind, ARecord.ProjectTemplateID});
        AddButton(ASubItem, FButtonValues.back().GetBarMenuCaption(), qint64(FButtonValues.size()));
    }
    TBarMenuManager::CreateBarSeparator(ASubItem);
}

qint64 TBarMenuFilterView_ProjectTaskTemplate::TaskTemplateTag(const TProjectTaskTemplateRecord &ARecord)
{
    // Not a plain getter: it appends a value, and the returned number is meant for the button made
    // right after.
    FButtonValues.push_back({tpttTaskTemplate, ARecord.TaskTemplateID});
    return qint64(FButtonValues.size());
}

void TBarMenuFilterView_ProjectTaskTemplate::FilterButtonClick(TBarButton *AButton)
{
    const qint64 tag = AButton->Tag();
    // Tags out of range, the 0 of the all-items button among them, mean no filter.
    if (tag >= 1 && tag <= qint64(FButtonValues.size())) {
        FFilterValue = FButtonValues[size_t(tag - 1)];
        FFilterBarButtonTag = tag;
    } else {
        FFilterValue = kProjectTaskTemplateFilterAll;
        FFilterBarButtonTag = FAllItemsBarButtonTag;
    }
    UpdateFilterMenuGlyph();
    NotifyFilterChanged();
}

bool TBarMenuFilterView_ProjectTaskTemplate::UpdateMenuFromFilter()
{
    // Without a menu the value stands as it is, which lets hidden views filter by a value without
    // checking it against the templates.
    if (!FMenuBarSubItem)
        return true;
    // Positions may have moved since the value was set, so the tag is looked up again. For a value
    // the menu lacks, such as a deleted task template, it is -1, no button matches and the filter
    // falls back to all items.
    FFilterBarButtonTag = TagOf(FFilterValue);
    const bool found = PressButton(FFilterBarButtonTag);
    if (!found) {
        FFilterValue = kProjectTaskTemplateFilterAll;
        FFilterBarButtonTag = FAllItemsBarButtonTag;
    }
    UpdateFilterMenuGlyph();
    return found;
}

void TBarMenuFilterView_ProjectTaskTemplate::LoadFromStream(QIODevice &AStream)
{
    TProjectTaskTemplateFilterValue value;
    try {
        if (StreamReadLE<qint32>(AStream) == StreamHeader) {
            // This number tells the two layouts apart. A marker leads to the full value; a header
            // of 1 followed by 42, say, is the short form and selects task template 42.
            const qint64 first = StreamReadLE<qint64>(AStream);
            if (first == StreamMarker) {
                if (StreamReadLE<qint32>(AStream) == StreamVersion) {
                    const quint8 kind = StreamReadLE<quint8>(AStream);
                    const qint64 n = StreamReadLE<qint64>(AStream);
                    // Checked before the cast, so a type byte out of range never becomes a filter
                    // type.
                    if (kind <= tpttTaskTemplate)
                        value = {TProjectTaskTemplateFilter(kind), n};
                }
            } else if (first == StoredCustomTasks) {
                value = {tpttProjectTemplateAnyTaskTemplateZero, 0};
            } else if (first != StoredAllItems) {
                value = {tpttTaskTemplate, first};
            }
        }
    } catch (const EStreamError &) {
        // A state cut short reads as all items rather than failing the window.
        value = kProjectTaskTemplateFilterAll;
    }
    // Set directly, with no change event. While the menu is still unfilled, any value but all
    // items finds no position, so its tag is -1 until UpdateMenuFromFilter looks it up again.
    FFilterValue = value;
    FFilterBarButtonTag = TagOf(FFilterValue);
}

void TBarMenuFilterView_ProjectTaskTemplate::SaveToStream(QIODevice &AStream)
{
    // The base writes its part first. What follows takes 25 bytes (4, 8, 4, 1 and 8), and
    // LoadFromStream must read it with the same widths in the same order.
    TBarMenuFilterView::SaveToStream(AStream);
    StreamWriteLE<qint32>(AStream, StreamHeader);
    StreamWriteLE<qint64>(AStream, StreamMarker);
    StreamWriteLE<qint32>(AStream, StreamVersion);
    StreamWriteLE<quint8>(AStream, quint8(FFilterValue.FilterType));
    StreamWriteLE<qint64>(AStream, FFilterValue.FilterValue);
}

// ---- Ordered views ----------------------------------------------------------------------------------

TBarMenuFilterView_ProjectTaskTemplateOrder::TBarMenuFilterView_ProjectTaskTemplateOrder(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_TaskTemplateMenu(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{ }

void TBarMenuFilterView_ProjectTaskTemplateOrder::SetFilterValue(
    TFireChangedEvent AFireChangedEvent, qint64 AFilterValue)
{
    const qint64 previous = FFilterBarButtonTag;
    // Here the tag is the task template ID itself, so no separate value is kept. Zero and negative
    // IDs all mean no filter.
    ApplyFilterViewValue(
        *this, AFireChangedEvent, [&] { FFilterBarButtonTag = AFilterValue > 0 ? AFilterValue : 0; },
        [&] { return FFilterBarButtonTag != previous; });
}

void TBarMenuFilterView_ProjectTaskTemplateOrder::AddWhereCondition(
    TSQL_SelectQueryBuilder &ASQL_SelectQueryBuilder) const
{
    if (FFilterBarButtonTag <= 0)
        return;
    std::unique_ptr<TStdUniqueIdList> ids = OrderedTaskTemplates(FFilterBarButtonTag);
    // No ordered task templates means no task can match. The false condition says so; returning
    // without one would leave the tasks unfiltered instead.
    if (!ids || ids->Count() == 0) {
        AppendWhereCondition(ASQL_SelectQueryBuilder, QStringLiteral("0=1"));
        return;
    }
    ASQL_SelectQueryBuilder.AddIdListCondition(QStringLiteral("[TT_TASKS].[TASK_TYPE_ID]"), *ids);
}

bool TBarMenuFilterView_ProjectTaskTemplateOrder::EvaluateFilter(qint64 ATaskTemplateID) const
{
    if (FFilterBarButtonTag <= 0)
        return true;
    // Asks for the list anew on each call. A missing or empty list gives false, matching the 0=1
    // condition of AddWhereCondition.
    std::unique_ptr<TStdUniqueIdList> ids = OrderedTaskTemplates(FFilterBarButtonTag);
    return ids && ids->GetIndexByKey(ATaskTemplateID, false) >= 0;
}

void TBarMenuFilterView_ProjectTaskTemplateOrder::FilterButtonClick(TBarButton *AButton)
{
    FFilterBarButtonTag = AButton->Tag() > 0 ? AButton->Tag() : 0;
    UpdateFilterMenuGlyph();
    NotifyFilterChanged();
}

bool TBarMenuFilterView_ProjectTaskTemplateOrder::UpdateMenuFromFilter()
{
    if (!FMenuBarSubItem)
        return true;
    const bool found = PressButton(FFilterBarButtonTag);
    // PressButton has fallen back to the all-items button by now, so the filter follows it.
    if (!found)
        FFilterBarButtonTag = 0;
    UpdateFilterMenuGlyph();
    return found;
}

void TBarMenuFilterView_ProjectTaskTemplateOrder::LoadFromStream(QIODevice &AStream)
{
    qint64 value = 0;
    try {
        if (StreamReadLE<qint32>(AStream) == StreamHeader)
            value = StreamReadLE<qint64>(AStream);
    } catch (const EStreamError &) {
        value = 0;
    }
    // The saved -1 for no filter, like any other negative number, turns back into 0.
    FFilterBarButtonTag = value > 0 ? value : 0;
}

void TBarMenuFilterView_ProjectTaskTemplateOrder::SaveToStream(QIODevice &AStream)
{
    TBarMenuFilterView::SaveToStream(AStream);
    StreamWriteLE<qint32>(AStream, StreamHeader);
    // No filter is saved as -1, not 0. The layout is the short one, 12 bytes after the base's
    // part.
    StreamWriteLE<qint64>(AStream, FFilterBarButtonTag > 0 ? FFilterBarButtonTag : StoredAllItems);
}

// Defines the constructor, class descriptor, factories and lookup of one ordered view. The views
// differ in class, filter type, caption and the cache method that returns the ordered IDs; the #
// operator turns the class name into the registered string. The code uses AddTyped, so it must be
// expanded after that template.
#define BCV_ORDERED_VIEW(CLASS, TYPE, CAPTION, METHOD)                                                                 \
    CLASS::CLASS(qint64 AFilterID, TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager,       \
        TBarSubItem *ABarSubItemRoot, int ABarGroupIndex, TGridColumn *AGridColumn,                                    \
        TGridFilterCriteria *AGridFilterCriteria)                                                                      \
        : TBarMenuFilterView_ProjectTaskTemplateOrder(AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot,      \
            ABarGroupIndex, AGridColumn, AGridFilterCriteria)                                                          \
    {                                                                                                                  \
        FMenuCaption = QStringLiteral(CAPTION);                                                                        \
    }                                                                                                                  \
    TBarMenuFilterViewClass CLASS::ViewClass()                                                                         \
    {                                                                                                                  \
        static const auto info                                                                                         \
            = MakeBarMenuFilterViewClass<CLASS>(QStringLiteral(#CLASS), TBarMenuFilterView::ViewClass());              \
        return info.get();                                                                                             \
    }                                                                                                                  \
    CLASS *CLASS::AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID)                               \
    {                                                                                                                  \
        auto *view = AddTyped<CLASS>(ABarFilterManager, AFilterID, TYPE);                                              \
        view->Build();                                                                                                 \
        return view;                                                                                                   \
    }                                                                                                                  \
    CLASS *CLASS::AddHidden(TBarMenuFilterManager *ABarManager)                                                        \
    {                                                                                                                  \
        return ABarManager->Add(std::make_unique<CLASS>(0, TYPE, ABarManager, nullptr, 0, nullptr, nullptr));          \
    }                                                                                                                  \
    std::unique_ptr<TStdUniqueIdList> CLASS::OrderedTaskTemplates(qint64 ATaskTemplateID) const                        \
    {                                                                                                                  \
        return ValueDescriptorCache<TDBC_TaskTemplates>()->METHOD(ATaskTemplateID);                                    \
    }

BCV_ORDERED_VIEW(TBarMenuFilterView_ProjectTaskTemplateOrderedAfter, tbgmfProjectTaskTemplateOrderedAfter,
    "After project task", GetTaskTemplatesOrderedAfter)
BCV_ORDERED_VIEW(TBarMenuFilterView_ProjectTaskTemplateOrderedBefore, tbgmfProjectTaskTemplateOrderedBefore,
    "Before project task", GetTaskTemplatesOrderedBefore)

#undef BCV_ORDERED_VIEW

void RegisterProjectTaskTemplateFilterViews()
{
    // Each type must be paired with the class its AddVisible expects, or AddTyped throws.
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfProjectTaskTemplate, TBarMenuFilterView_ProjectTaskTemplate::ViewClass());
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfProjectTaskTemplateOrderedAfter, TBarMenuFilterView_ProjectTaskTemplateOrderedAfter::ViewClass());
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfProjectTaskTemplateOrderedBefore, TBarMenuFilterView_ProjectTaskTemplateOrderedBefore::ViewClass());
}

} // namespace bcv
