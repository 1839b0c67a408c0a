// The filter bar of a grid frame together with its saved reports: the Reports menu (reset to the view
// the user had before any report, save the view as a new report, open the reports list, one item per
// saved report of the window), applying a stored report and leaving it when the view changes.
#pragma once

#include "foundation/core/Variant.h"
#include "gui/BarMenuFilterManager.h"

#include <QBuffer>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace bcv {

class TBarMenuView_GuiReport;
class TBarSubItem;

/// What the Reports menu needs of the program: the logged-in user and the windows of saved reports.
/// The program fills them after log-in; a menu command whose window is missing stays disabled.
struct TGuiReportHooks {
    /// The logged-in user (0 for none).
    std::function<qint64()> CurrentUserID;
    /// The create dialog: form name, grid layout and filters (byte arrays or Null); on OK answers
    /// true with the new report's name and id.
    std::function<bool(const QString &AReportFormName, const Variant &AGridView, const Variant &AFilters,
        QString &AReportName, qint64 &AReportID)>
        CreateReport;
    /// The reports list of a form for a user.
    std::function<void(const QString &AReportFormName, qint64 AUserID)> ViewReports;
};
/// The one set of hooks. Main thread.
TGuiReportHooks &GuiReportHooks();

/// ShowFormCreateGUIReport through the hook: false (name empty, id 0) without one.
bool ShowFormCreateGUIReport(const QString &AReportFormName, const Variant &AGridView, const Variant &AFilters,
    QString &AReportName, qint64 &AReportID);
/// The schema version of the connected database; 0 without a connection.
int GuiReportsTablesVersion();

/// A filter-bar manager that also keeps the grid's saved reports. A report is applied by id
/// (SetReportID); any later change of a filter or of the grid's sorting, grouping or filter leaves it
/// (the view stays, but no report is current). The view the user had before the first report is kept
/// and restored by "Reset report". Main thread; owned by its grid frame; the bar items are borrowed
/// (their bar manager owns them). Raises "Filters controls not initialized. Set property Grid or
/// Frame." when the save or edit commands run before a grid view was set, and what the record layer
/// raises for a report that cannot be read.
class TBarMenuReportManager : public TBarMenuFilterManager
{
public:
    /// Writes the grid layout into a new stream (the stream is replaced; none on failure).
    using TGridSaver = std::function<void(std::unique_ptr<QBuffer> &AStream, const QString &AReportFormName)>;
    /// Applies a grid layout stream (none: nothing) written with the version.
    using TGridLoader = std::function<void(QIODevice *AStream, int AReportVersion, const QString &AReportFormName)>;
    using TReportChangeEvent = std::function<void(TBarMenuReportManager *ASender)>;

    /// The version of the grid layout of every report this program writes.
    static constexpr int CurrentReportVersion = 2;

    explicit TBarMenuReportManager(TStdWinSynchronizer *ASynchronizer = nullptr);
    ~TBarMenuReportManager() override;

    /// The window or frame name under which the reports of this grid are stored.
    const QString &ReportFormName() const { return FReportFormName; }
    void SetReportFormName(const QString &AReportFormName);
    /// The Reports menu; none until the window gives one.
    TBarSubItem *ReportsBarSubItem() const { return FReportsBarSubItem; }
    /// Fills the menu with "Reset report", "Save this view as a new report...", "Edit reports..." and a
    /// separator after which the saved reports are listed. Hidden on a database of schema 174 or lower.
    void SetReportsBarSubItem(TBarSubItem *AReportsBarSubItem);
    TBarSeparator *ReportsBarSeparator() const { return FReportsBarSeparator; }
    TBarButton *ResetReportBarButton() const { return FBarButtonReportsReset; }
    TBarButton *SaveReportBarButton() const { return FBarButtonReportsSave; }
    TBarButton *EditReportsBarButton() const { return FBarButtonReportsShow; }
    TBarMenuView_GuiReport *GuiReportsMenuView() const { return FGuiReportsMenuView; }

    void SetGridSaver(TGridSaver ASaver) { FGridSaver = std::move(ASaver); }
    void SetGridLoader(TGridLoader ALoader);
    void SetOnReportChange(TReportChangeEvent AHandler) { FOnReportChange = std::move(AHandler); }

    /// The current report: -1 and empty without one.
    qint64 ReportID() const { return FReportID; }
    const QString &ReportName() const { return FReportName; }
    bool IsLoadingReport() const { return FIsLoadingReport; }
    /// Applies the saved report: the grid layout, then every filter value; the base view is kept first
    /// when no report is current. Nothing without grid view, loader or saver. The filter change fires
    /// once, at the end, also when reading fails.
    void SetReportID(qint64 AReportID);
    /// Forgets the current report and updates the owner's controls.
    void ResetReport();
    /// Counted: while locked, sorting, grouping and filter changes of the grid do not leave the report.
    void LockReport();
    void UnlockReport();
    /// "You are viewing report "<name>"." or empty without a report.
    QString GetReportDescription() const;

    /// "Save this view as a new report...": the view goes to the create dialog; a report created there
    /// becomes current.
    void SaveReportClick(QObject *ASender = nullptr);
    /// "Reset report": the base view back, no report current. Nothing without a loader.
    void ResetReportClick(QObject *ASender = nullptr);
    /// "Edit reports...": the reports list of this window for the current user.
    void EditReportsClick(QObject *ASender = nullptr);

    /// The inherited handling, then the report is left unless one is being applied.
    void FilterChanged(TBarMenuFilterView *AView) override;

private:
    void SetCurrentReport(const QString &AReportName, bool AFireUpdate, qint64 AReportID);
    bool HasCurrentReport() const { return FReportID != -1 && !FReportName.isEmpty(); }
    void RaiseIfNoGridView() const;
    /// The grid layout and the filters into the two streams.
    void SaveView(std::unique_ptr<QBuffer> &AGrid, std::unique_ptr<QBuffer> &AFilters);
    void StoreBaseView();
    void HookGridView();
    void UnhookGridView();
    void GridViewReportChanged();
    void ReportsSubItemPopup(QObject *ASender);
    void UpdateCommandStates();

    qint64 FReportID = -1;
    QString FReportName;
    QString FReportFormName;
    std::unique_ptr<QBuffer> FStreamStoredGrid;
    std::unique_ptr<QBuffer> FStreamStoredFilters;
    QPointer<TBarSubItem> FReportsBarSubItem;
    QPointer<TBarButton> FBarButtonReportsReset;
    QPointer<TBarButton> FBarButtonReportsSave;
    QPointer<TBarButton> FBarButtonReportsShow;
    QPointer<TBarSeparator> FReportsBarSeparator;
    TReportChangeEvent FOnReportChange;
    TBarMenuView_GuiReport *FGuiReportsMenuView = nullptr;
    TGridSaver FGridSaver;
    TGridLoader FGridLoader;
    int FReportLockCount = 0;
    bool FIsLoadingReport = false;
    QPointer<TGridTableView> FHookedGridView;
    QList<QMetaObject::Connection> FReportConnections;
};

} // namespace bcv
