// The dashboard: one child window of the main window with seven pages (shortcuts, clients, tasks,
// projects, problems, e-mails, calendar) chosen in a navigation bar; the chosen page fills the window and
// lends the window's ribbon its own bars.
#pragma once

#include "gui/VdcMainForm.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QSplitter;
class QToolBox;
class QToolButton;
class QVBoxLayout;

namespace bcv {

class TBarManager;
class TDashboardFrameManager;
class TRibbon;
class TSQL_FrameWork;
class TStdWinSynchronizer;
class TfraDashboardBase;
class TfrmMainWindow;
class TdlgMenuCustomization;

/// Main thread. At most one exists (Instance); it frees itself when closed. The framework object and the
/// main window are borrowed and outlive it.
class TfrmDashboardMainForm : public QWidget,
                              public IReloadable,
                              public IGlobalSkinChangeEvent,
                              public IGlobalMaximizeWindowsEvent
{
    Q_OBJECT

public:
    TfrmDashboardMainForm(TSQL_FrameWork &AFrameWork, TfrmMainWindow *AMainWindow);
    ~TfrmDashboardMainForm() override;

    /// The one dashboard window, or none.
    static TfrmDashboardMainForm *Instance();
    /// Brings the existing window to the front, or creates it as a child of the main window.
    static TfrmDashboardMainForm *ShowDashboard(TSQL_FrameWork &AFrameWork, TfrmMainWindow &AMainWindow);

    void Reload() override { ReloadFromDashboard(nullptr); }
    /// Reload of every created page except the caller.
    void ReloadFromDashboard(TfraDashboardBase *ACaller);
    bool IsActiveFrame(const TfraDashboardBase *AFrame) const;
    TfraDashboardBase *ActiveFrame() const;
    void UpdateItemCountInfo(const QString &AMessage);
    void OnGlobalChangeSkinEvent() override;
    void OnGlobalMaximizeWindowsEvent() override;

    TSQL_FrameWork &FrameWork() const { return FFrameWork; }
    TfrmMainWindow *MainWindow() const { return FMainWindow; }
    TStdWinSynchronizer *Synchronizer() const { return FSynchronizer.get(); }
    TDashboardFrameManager &FrameManager() const { return *FFrameManager; }
    /// The control of a navigation group into which pages dock their side panels.
    QWidget *GroupControl(int AGroupIndex) const;
    QToolBox *NavBar() const { return dxNavBar1; }
    /// Shows the page of the navigation group (as choosing the group does).
    void SelectPage(int AGroupIndex);
    /// A new ribbon showing the bars of the manager (none: an empty ribbon area); answers it.
    TRibbon *BindRibbon(TBarManager *ABarManager);
    TBarManager *RibbonBarManager() const { return FRibbonBarManager; }
    TRibbon *Ribbon() const { return FRibbon; }
    QLabel *ItemsCountInfo() const { return FItemsCountInfo; }
    /// Opens the bar customisation of the active page (the ribbon's "More Commands..."); its "Save layout"
    /// and "Clear layout" act on that page's stored layout. None without an active page.
    TdlgMenuCustomization *CustomizeActivePage();
    /// Closes the window's sub-window (or the window itself when it has none).
    void CloseWindow();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void NavBarActiveGroupChanged(int AIndex);
    void SetNavigationCollapsed(bool ACollapsed);
    void DpiChanged(int ANewDpi, double AScaleFactor);

    TSQL_FrameWork &FFrameWork;
    TfrmMainWindow *FMainWindow;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    std::unique_ptr<TDashboardFrameManager> FFrameManager;
    bool FDestroying = false;
    int FActiveGroup = -1;
    bool FRevertingGroup = false;
    QVBoxLayout *FRibbonPlace;
    TRibbon *FRibbon = nullptr;
    TBarManager *FRibbonBarManager = nullptr;
    QSplitter *cxSplitter1;
    QToolBox *dxNavBar1;
    QList<QWidget *> FGroupControls;
    QWidget *FFramePlace;
    QLabel *FItemsCountInfo;
    QToolButton *lbViewNormal;
    QToolButton *lbViewReading;
};

/// Registers the dashboard window's standard behaviour (once; later calls do nothing).
void RegisterDashboardBehaviors();

} // namespace bcv
