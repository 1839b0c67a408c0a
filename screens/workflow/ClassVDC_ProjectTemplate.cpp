/*
 * Feeds two pickers from the cached project templates: a combo box whose list is built here in one
 * pass, and a filter menu whose records are judged and captioned one at a time. The combo's path
 * runs from Link, which creates view and data together, through LaunchBuildThread, which waits for
 * the cache if it must, to AddListItems, which filters, sorts and adds. The combo's options live
 * in its data object and the view only forwards them. The menu's path starts in the filter view's
 * constructor, which decides whether the view gets any record data.
 */
#include "screens/workflow/ClassVDC_ProjectTemplate.h"

#include "gui/BarMenuFilterManager.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"

#include <algorithm>

namespace bcv {

namespace {

using TProjectTemplateOf = TCachedRecordOf<TDBC_ProjectTemplateRecord, TDBC_ProjectTemplates>;

} // namespace

TInputControlData_ProjectTemplate::TInputControlData_ProjectTemplate(TControlTarget AControlTarget)
    : TInputControlData(AControlTarget)
{
    // AddListItems delivers the items already sorted, so the inherited sorting stays off.
    FSortItemList = false;
}

// The manager takes ownership of the view, and the view of its data; the returned pointer is
// borrowed.
TComboBoxView_ProjectTemplate *TInputControlData_ProjectTemplate::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_ProjectTemplate>(
        AForm, AInputControlManager, AComboBox, std::make_unique<TInputControlData_ProjectTemplate>(ctSelectControl)));
}

// Returns false when the cache is already complete, as there is nothing to wait for. Otherwise the
// thread does nothing but wait; it adds no items itself.
bool TInputControlData_ProjectTemplate::LaunchBuildThread(TControlView *AControlView)
{
    TDBC_ProjectTemplates *templates = ValueDescriptorCache<TDBC_ProjectTemplates>();
    if (templates->IsLoadingComplete())
        return false;
    // The lambda holds only the cache pointer, so the waiting thread touches neither this object
    // nor the view.
    return StartBuild(
        AControlView, true, [templates](TControlBuildThread *) { templates->WaitForLoadingToComplete(); }, nullptr);
}

void TInputControlData_ProjectTemplate::AddListItems()
{
    std::vector<std::pair<QString, qint64>> items;
    ValueDescriptorCache<TDBC_ProjectTemplates>()->Iterate(true, [&](TDBC_ProjectTemplateRecord *ARecord, bool &) {
        const qint64 id = ARecord->GetProjectTemplateID();
        // A deleted template is dropped whatever the options say. The initial exclusion of -1
        // leaves out nothing as long as no template has that ID.
        if (id == FExcludeProjectTemplateID || ARecord->GetDeletedValue())
            return;
        // Each option lifts only its own bar: a template both disabled and recurrent needs both,
        // so with FIsShowDisabled true and FIsShowRecurrent false it is still skipped.
        if ((!FIsShowDisabled && ARecord->GetIsDisabled()) || (!FIsShowRecurrent && ARecord->GetIsRecurrent()))
            return;
        items.emplace_back(ARecord->GetProjectTemplateName(), id);
    });
    // A stable sort keeps names that differ only in case, such as "Audit" and "audit", in the
    // order the cache gave them.
    std::stable_sort(items.begin(), items.end(),
        [](const auto &A, const auto &B) { return QString::compare(A.first, B.first, Qt::CaseInsensitive) < 0; });
    for (const auto &[name, id] : items)
        AddListItem(name, id);
}

// Null when the view has no data or data of another class; the setters below then do nothing.
TInputControlData_ProjectTemplate *TComboBoxView_ProjectTemplate::Data() const
{
    return dynamic_cast<TInputControlData_ProjectTemplate *>(ControlData());
}

void TComboBoxView_ProjectTemplate::SetExcludeProjectTemplateID(qint64 AID)
{
    if (TInputControlData_ProjectTemplate *data = Data())
        data->SetExcludeProjectTemplateID(AID);
}

void TComboBoxView_ProjectTemplate::SetIsShowDisabled(bool AValue)
{
    if (TInputControlData_ProjectTemplate *data = Data())
        data->SetIsShowDisabled(AValue);
}

void TComboBoxView_ProjectTemplate::SetIsShowRecurrent(bool AValue)
{
    if (TInputControlData_ProjectTemplate *data = Data())
        data->SetIsShowRecurrent(AValue);
}

// Falls back to the inherited text when the record leads to no cached template.
QString TControlData_ProjectTemplate::GetRecordItemText(const TSQL_Fields *ARecord)
{
    const TProjectTemplateOf projectTemplate(ARecord);
    return projectTemplate ? projectTemplate->GetProjectTemplateName() : TControlData::GetRecordItemText(ARecord);
}

// A record without a cached template is refused. Recurrent templates pass, whereas the combo hides
// them by default.
bool TControlData_ProjectTemplate::AcceptRecord(const TSQL_Fields *ARecord)
{
    if (!TControlData::AcceptRecord(ARecord))
        return false;
    const TProjectTemplateOf projectTemplate(ARecord);
    return projectTemplate && !projectTemplate->GetIsDisabled();
}

TBarMenuFilterView_ProjectTemplate::TBarMenuFilterView_ProjectTemplate(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_ProjectTemplateID(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // A hidden view or one with filter ID 0 lists nothing, so it gets no data. AddHidden passes 0
    // and takes this path.
    if (!IsHidden() && AFilterID != 0)
        SetControlData(std::make_unique<TControlData_ProjectTemplate>());
    FMenuCaption = QStringLiteral("Project template");
}

TBarMenuFilterViewClass TBarMenuFilterView_ProjectTemplate::ViewClass()
{
    // Created on the first call and kept until the program ends, so each caller gets the same
    // pointer and may keep it.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ProjectTemplate>(
        QStringLiteral("TBarMenuFilterView_ProjectTemplate"), TBarMenuFilterView_ProjectTemplateID::ViewClass());
    return info.get();
}

TBarMenuFilterView_ProjectTemplate *TBarMenuFilterView_ProjectTemplate::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn,
    qint64 AValueDefault, qint64 AValue, const QString &AAllItemsText)
{
    return AddEntityFilterView<TBarMenuFilterView_ProjectTemplate>(ABarFilterManager, tbgmfProjectTemplateID,
        ANameFilter, AFilterID, AColumn, true, AValueDefault, AValue, AAllItemsText);
}

// For callers with no default or current value: false and two zeros go where the other overload
// passes true and the caller's values.
TBarMenuFilterView_ProjectTemplate *TBarMenuFilterView_ProjectTemplate::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText)
{
    return AddEntityFilterView<TBarMenuFilterView_ProjectTemplate>(
        ABarFilterManager, tbgmfProjectTemplateID, ANameFilter, AFilterID, AColumn, false, 0, 0, AAllItemsText);
}

TBarMenuFilterView_ProjectTemplate *TBarMenuFilterView_ProjectTemplate::AddHidden(TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_ProjectTemplate>(
        0, tbgmfProjectTemplateID, ABarManager, nullptr, 0, nullptr, nullptr));
}

void RegisterProjectTemplateFilterView()
{
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfProjectTemplateID, TBarMenuFilterView_ProjectTemplate::ViewClass());
}

} // namespace bcv
