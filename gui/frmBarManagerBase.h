// The base of windows with a ribbon: one life cycle (initialise, load, reload), loading and saving
// locks that keep the window from closing meanwhile, modified and read-only states, a System bar
// with Close, Help and Reload, and an action manager that updates all commands of the window in one
// pass, and the user's menu layout kept by the layout manager. TfrmBarManagerModalBase adds the modal
// variant.
#pragma once

#include "gui/VdcActionView.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/ImageList.h"

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QStackedWidget;

namespace bcv {

class TAction;
class TBar;
class TBarLargeButton;
class TBarManager;
class TBarMenuManager;
class TRibbon;
class TRibbonTab;
class TStdWinSynchronizer;

/// Main thread. The window owns its bar manager, ribbon, actions, synchroniser and action manager.
/// Callers create it, call InitializeForm, then Load or Reload, then show it. Exceptions of
/// LoadInternal reach the caller of Reload (or the synchroniser's error hook for Load); the loading
/// lock is released in every case. Frames owned by the window report their loads through
/// IBeginEndLoadingForm.
class TfrmBarManagerBase : public QWidget, public IReloadable, public IBeginEndLoadingForm
{
    Q_OBJECT

public:
    /// Longer window titles are cut to this many characters and end in "…", so that one long name
    /// cannot fill the main window's tab bar.
    static constexpr int kMaxWindowTitleLength = 80;

    explicit TfrmBarManagerBase(QWidget *AParent = nullptr);
    ~TfrmBarManagerBase() override;

    TBarManager *BarManager() const { return bmBase; }
    TRibbon *Ribbon() const { return ribBase; }
    TRibbonTab *RibbonTab() const { return ribtBase; }
    TBar *SystemBar() const { return barSystem; }
    TAction *SystemCloseAction() const { return actSystemClose; }
    TAction *SystemHelpAction() const { return actSystemHelp; }
    TAction *SystemReloadAction() const { return actSystemReload; }
    TVdcActionManager &ActionManager() const { return *FActionManager; }
    /// The window's synchroniser (owned by the window).
    TStdWinSynchronizer *Synchronizer() const { return FSynchronizer.get(); }
    /// The panel that holds the window's content; hidden until the first load has finished.
    QWidget *ContentPanel() const { return pnlShowing; }
    const QString &LayoutBarManagerPath() const { return FLayoutBarManagerPath; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int AHelpContext) { FHelpContext = AHelpContext; }

    /// Refreshes the commands; false (doing nothing) while more than one load or save runs or the
    /// window is being destroyed.
    virtual bool UpdateAllControls();
    /// Places the focus; empty in the base.
    virtual void SetActiveControl() { }
    /// Loads the window's data.
    virtual void LoadInternal() = 0;
    void BeginLoadingForm() override { BeginLoading(); }
    /// Ends one load; the last one marks the window loaded and not modified.
    void EndLoadingForm() override;
    virtual bool IsLoading() const { return FLoadingLockCount > 0; }
    virtual void FinalizeForm() { FInitialized = false; }
    /// None in the base.
    virtual TBarMenuManager *GetBarMenuManager() { return nullptr; }
    /// The user's menu layout of this window through the registered layout manager, under
    /// LayoutBarManagerPath (nothing, or false, without a manager).
    virtual void ClearMenuLayout();
    virtual bool LoadMenuLayout();
    virtual void SaveMenuLayout();
    /// Binds the menu-customisation dialog opened for this window's bar manager to its menu layout:
    /// "Save layout" saves it, "Clear layout" clears it. Any other window is left alone.
    void BindMenuCustomization(QWidget *AForm);
    /// Stores the window's layouts for the user: the base its menu layout; windows with grids add theirs.
    virtual void SaveLayout() { SaveMenuLayout(); }
    /// When initialised: LoadInternal between BeginLoading and EndLoadingForm.
    void Reload() override;
    /// Marks the window initialised and updates its commands. The first call also applies the user's
    /// menu layout: only then are a descendant's bars and items all created.
    virtual void InitializeForm();
    /// Changes the state only when the window is ready, not read-only and the value differs; then
    /// updates the commands and answers true.
    virtual bool SetFormModified(bool AModified);
    /// SetFormModified(true): the change handler of editors (the sender is ignored). A descendant that
    /// overrides the Boolean form brings these in with a using-declaration.
    bool SetFormModified() { return SetFormModified(true); }
    bool SetFormModified(QObject *ASender)
    {
        Q_UNUSED(ASender);
        return SetFormModified(true);
    }
    virtual bool IsFormLoaded() const { return FIsFormLoaded; }
    /// Saved at least once since the last load or ResetFormState.
    bool IsFormSaved() const { return FIsFormSaved; }
    /// Forgets that the window was loaded, saved and had its focus placed, so that the next load counts
    /// as a first one.
    void ResetFormState();

    /// When initialised: begins a load now and runs LoadInternal at the synchroniser's next idle moment.
    void Load();
    void BeginLoading();
    void BeginSaving();
    /// Ends one save. The last one marks the window saved and not modified only when ASaved holds and
    /// no exception is being handled (a call from a catch block counts as a failed save), so that a
    /// save that failed keeps the user's edits marked.
    void EndSaving(bool ASaved = true);
    bool IsSaving() const { return FSavingLockCount > 0; }
    bool IsFormModified() const { return FIsFormModified; }
    bool IsFormReadOnly() const { return FIsFormReadOnly; }
    void SetFormReadOnly(bool AReadOnly);
    /// Not loading or saving, initialised, not being destroyed, and loaded.
    bool IsFormReady() const;
    /// UpdateAllControls, guarded against re-entry.
    void FireUpdateAllControls();
    /// Hide a System bar button and its action; a System bar left without visible buttons is hidden
    /// and can no longer be customised.
    void HideReloadButton();
    void SetRibbonVisible(bool AVisible);
    void HideHelpButton();

protected:
    void changeEvent(QEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

    /// The first step of a form's destructor, before the form's own members go: the form counts as
    /// destroying and its queued calls (a load asked for and not run yet) are dropped, so that a wait in
    /// a destructor that serves the thread's synchronisers cannot run them on a half-destroyed form.
    /// Idempotent.
    void BeginDestruction();
    bool IsInitialized() const { return FInitialized; }
    bool IsClosing() const { return FClosing; }
    void SetClosing(bool AClosing) { FClosing = AClosing; }
    int LoadingLockCount() const { return FLoadingLockCount; }

    /// Each concrete window sets it to its class name and ".BarManager" in its constructor.
    QString FLayoutBarManagerPath;
    /// For descendants that place the focus once.
    bool FIsActiveControlSet = false;

private:
    void HideSystemButton(TBarLargeButton *AButton, TAction *AAction);

    TImageList FSystemImages {32, 32};
    TBarManager *bmBase;
    TRibbon *ribBase;
    TRibbonTab *ribtBase;
    TBar *barSystem;
    TBarLargeButton *barlbSystemClose;
    TBarLargeButton *barlbSystemHelp;
    TBarLargeButton *barlbSystemReload;
    TAction *actSystemClose;
    TAction *actSystemHelp;
    TAction *actSystemReload;
    QStackedWidget *pnlMain;
    QLabel *lblWait;
    QWidget *pnlShowing;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    std::unique_ptr<TVdcActionManager> FActionManager;
    bool FIsFormLoaded = false;
    bool FIsFormSaved = false;
    bool FIsFormModified = false;
    bool FInitialized = false;
    bool FIsFormReadOnly = false;
    qint32 FLoadingLockCount = 0;
    qint32 FSavingLockCount = 0;
    bool FClosing = false;
    bool FSaveFailed = false;
    bool FMenuLayoutLoaded = false;
    bool FIsUpdatingAllControls = false;
    int FHelpContext = 0;
};

} // namespace bcv
