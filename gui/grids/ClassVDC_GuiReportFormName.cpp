/*
 * Provides a filter by report form name and registers the record controller its names come from.
 * The list data asks the cached report controller for the names, and the view adds its caption and
 * creation helpers to the single-text filter it is built on.
 */
#include "gui/grids/ClassVDC_GuiReportFormName.h"

#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/ClassDBC_GuiReports.h"

namespace bcv {

void TControlData_GuiReportFormName::AddListItems()
{
    // Each item gets the ID 0, since the text itself is the value to filter by.
    for (const QString &name :
        TDBC_GuiReportsGuiHelper::PopulateReportFormName(ValueDescriptorCache<TDBC_GuiReports>()))
        AddListItem(name, 0);
}

TBarMenuFilterView_GuiReportFormName::TBarMenuFilterView_GuiReportFormName(qint64 AFilterID,
    TBarMenuFilterViewType AFilterType, TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot,
    int ABarGroupIndex, TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria)
    : TBarMenuFilterView_SingleString(
        AFilterID, AFilterType, ABarFilterManager, ABarSubItemRoot, ABarGroupIndex, AGridColumn, AGridFilterCriteria)
{
    // A hidden view gets no control data, so no list of names is set up for it.
    if (!IsHidden())
        SetControlData(std::make_unique<TControlData_GuiReportFormName>());
    FMenuCaption = QStringLiteral("Report form name");
}

TBarMenuFilterViewClass TBarMenuFilterView_GuiReportFormName::ViewClass()
{
    // Created on the first call and kept until the program ends, so the pointer returned stays
    // valid.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_GuiReportFormName>(
        QStringLiteral("TBarMenuFilterView_GuiReportFormName"), TBarMenuFilterView_SingleString::ViewClass());
    return info.get();
}

TBarMenuFilterView_GuiReportFormName *TBarMenuFilterView_GuiReportFormName::AddVisible(
    TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID, const QString &ANameFilter, TGridColumn *AColumn,
    const QString &AAllItemsText, const QString &AValue, const QString &AValueDefault)
{
    // The base takes the default before the value and the all-items text last, unlike this method.
    // All are strings, so a swap would compile unnoticed.
    auto *view = dynamic_cast<TBarMenuFilterView_GuiReportFormName *>(
        TBarMenuFilterView_SingleString::AddVisible(ABarFilterManager, AFilterID, tbgmfGuiReportFormNameString,
            ANameFilter, AColumn, AValueDefault, AValue, AAllItemsText));
    // The cast also gives null for a view of another class, so callers get a usable view or an
    // exception.
    if (!view)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return view;
}

TBarMenuFilterView_GuiReportFormName *TBarMenuFilterView_GuiReportFormName::AddHidden(
    TBarMenuFilterManager *ABarManager)
{
    return ABarManager->Add(std::make_unique<TBarMenuFilterView_GuiReportFormName>(
        0, tbgmfGuiReportFormNameString, ABarManager, nullptr, 0, nullptr, nullptr));
}

void RegisterGuiReportRecords()
{
    TDBC_Factory::RegisterClass<TDBC_GuiReports>();
}

} // namespace bcv
