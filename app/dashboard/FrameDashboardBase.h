// The base of every page of the dashboard window: its own bar manager whose bars the window's ribbon
// shows while the page is active, the System bar, the per-user bar layout, the page's caption and id,
// and the activation steps the frame manager runs.
#pragma once

#include "gui/VdcFraBase.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/ImageList.h"

namespace bcv {

class TAction;
class TBar;
class TBarManager;
class TRibbon;
class TRibbonTab;
class TStdWinSynchronizer;
class TfrmDashboardMainForm;

/// Frame ids, which are also the navigation groups of the window.
enum TDashboardFrameID : int {
    dfShortcuts = 0,
    dfCustomers = 1,
    dfTasks = 2,
    dfProjects = 3,
    dfProblems = 4,
    dfEmails = 5,
    dfCalendar = 6,
};

/// Main thread. Created by the frame manager with the dashboard window alive; owned by the manager.
class TfraDashboardBase : public TfraBase, public IBeginEndLoadingForm, public IGlobalSkinChangeEvent
{
    Q_OBJECT

public:
    /// ALayoutBarManagerPath: where the page's bar layout is stored per user.
    TfraDashboardBase(QWidget *AOwner, const QString &ALayoutBarManagerPath);
    ~TfraDashboardBase() override;

    /// False until the frame manager marks the frame initialised; descendants go on only when true.
    bool UpdateAllControls() override;
    bool IsFrameLoaded() const override;
    /// Reloads the base frame when there is one.
    void Reload() override;
    void OnGlobalChangeSkinEvent() override { }
    /// One tab on the window's ribbon with the page's bars: bars 2 to last, then bar 1, then bar 0.
    virtual void AddRibbonTab(TRibbon *ARibbon);
    virtual void ClearMenuLayout();
    virtual bool LoadMenuLayout();
    virtual void SaveMenuLayout();
    virtual QString GetFrameCaption() const { return QString(); }
    virtual TRibbonTab *ContextRibbonTab() const { return nullptr; }
    /// The inner frame that does the page's work. Raises "TfraDashboardBase.GetBaseFrame has not been
    /// overriden in descendant <class>" unless overridden.
    virtual TfraBase *GetBaseFrame();
    virtual bool CanClose() { return true; }
    virtual void BeforeActivate();
    virtual void AfterActivate();
    virtual void BeforeDeactivate(bool ADestroying);
    virtual void AfterDeactivate(bool ADestroying) { Q_UNUSED(ADestroying); }
    virtual int GetFrameID() const = 0;
    virtual QString GetItemCountInfo() const { return QString(); }

    /// "Shortcuts", "Customers", "Tasks", "Projects", "Problems", "Emails", "Calendar"; "N/A" otherwise.
    static QString GetFrameName(int AFrameID);
    QString GetFrameName() const { return GetFrameName(GetFrameID()); }
    TfrmDashboardMainForm *GetMainDashboardForm() const;
    TStdWinSynchronizer *GetSynchronizer() const;
    bool IsActive() const;
    /// Binds the window's ribbon to this page's bars, loads their layout and sets the window caption.
    void AssignRibbonMenu();
    void BeginLoadingForm() override { FireUpdateAllControls(); }
    void EndLoadingForm() override { FireUpdateAllControls(); }

    TBarManager *BarManager() const { return bmFrame; }
    TBar *SystemBar() const { return barSystem; }
    bool Initialized() const { return FInitialized; }
    void SetInitialized(bool AInitialized) { FInitialized = AInitialized; }
    int HelpContext() const { return FHelpContext; }
    const QString &LayoutBarManagerPath() const { return FLayoutBarManagerPath; }

protected:
    void DpiChanged(int ANewDpi, double AScaleFactor);

    TImageList FSystemImages {32, 32};
    TBarManager *bmFrame;
    TBar *barSystem;
    TAction *actSystemClose;
    TAction *actSystemHelp;
    int FHelpContext = 0;

private:
    QString FLayoutBarManagerPath;
    bool FInitialized = false;
};

} // namespace bcv
