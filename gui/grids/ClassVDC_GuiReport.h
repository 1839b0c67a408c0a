// The saved reports of one window in its Reports menu: the current user's live reports of the
// window's form, read on a worker, the current one shown pressed.
#pragma once

#include "gui/BarMenuManager.h"

namespace bcv {

class TBarMenuReportManager;
class TDBC_GuiReports;

/// The reports of a user and form, ordered by name; each item's id is the report id. The form, the
/// user and the controller are taken on the main thread before a build; without a controller or a
/// user the list is empty. Owned by its view.
class TControlData_GuiReport : public TBarMenuData
{
public:
    void SetSource(TDBC_GuiReports *AReports, qint64 AUserID, const QString &AReportFormName);
    void AddListItems() override;
    bool LaunchBuildThread(TControlView *AControlView) override { return StartBuild(AControlView, false, {}, {}); }

private:
    TDBC_GuiReports *FReports = nullptr;
    qint64 FUserID = 0;
    QString FReportFormName;
};

/// The list after the Reports menu's separator. "<<< There are no saved reports >>>" when empty; a
/// click applies the report (TBarMenuReportManager::SetReportID). Main thread; owned by the manager.
class TBarMenuView_GuiReport : public TBarMenuView
{
public:
    TBarMenuView_GuiReport(
        TBarMenuReportManager *AReportManager, TBarSubItem *AReportsBarSubItem, TBarSeparator *AReportsBarSeparator);
    /// Creates the view under the manager's Reports menu and adds it to the manager.
    static TBarMenuView_GuiReport *Link(TBarMenuReportManager *AReportManager);

    void SetReportFormName(const QString &AReportFormName) { FReportFormName = AReportFormName; }
    const QString &ReportFormName() const { return FReportFormName; }

    /// The current report's item: its id equals the manager's, or, with no id, its name.
    bool IsMenuItemDown(const QString &ACaption, qint64 ATag) override;
    QString GetEmptyMenuText() override;
    /// Takes the controller, the current user and the form, then builds.
    void Build() override;

private:
    void ItemClick(QObject *ASender);

    TBarMenuReportManager *FReportManager;
    QString FReportFormName;
};

} // namespace bcv
