// The form-name filter of the reports manager: the forms that have saved reports, one text each.
#pragma once

#include "gui/inputs/ClassBarMenuFilterView_SingleString.h"

namespace bcv {

/// The distinct form names of all saved reports, read on a worker. Owned by its view.
class TControlData_GuiReportFormName : public TControlData
{
public:
    void AddListItems() override;
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Forms --"); }
    bool LaunchBuildThread(TControlView *AControlView) override { return StartBuild(AControlView, false, {}, {}); }
};

/// Reports by form name ("Report form name"). Main thread; owned by its manager.
class TBarMenuFilterView_GuiReportFormName : public TBarMenuFilterView_SingleString
{
public:
    TBarMenuFilterView_GuiReportFormName(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();
    static TBarMenuFilterView_GuiReportFormName *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText,
        const QString &AValue = QString(), const QString &AValueDefault = QString());
    static TBarMenuFilterView_GuiReportFormName *AddHidden(TBarMenuFilterManager *ABarManager);
};

/// Registers the saved-report controller with the controller factory. Once, at start-up, before any
/// factory exists.
void RegisterGuiReportRecords();

} // namespace bcv
