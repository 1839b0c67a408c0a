/*
 * Runs the life cycle of a ribbon window around two counters, one for loads and one for saves. The
 * first lock and the last release of a counter refresh the commands through FireUpdateAllControls,
 * which calls UpdateAllControls; there the state flags decide what is enabled and when the wait
 * text gives way to the content. closeEvent refuses while a load or save runs, so a Begin call
 * needs its End. InitializeForm has to come before Load or Reload, which otherwise return at once.
 * Destruction marks the window and drops its queued calls before it frees the action manager and
 * the synchroniser.
 */
#include "gui/frmBarManagerBase.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/FormDialogsMenuCustomization.h"
#include "gui/GuiLayoutManager.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

namespace bcv {

namespace {

TAction *CreateSystemAction(QObject *AOwner, const QString &ACaption, int AImageIndex, TImageList *AImages)
{
    auto *action = new TAction(AOwner);
    action->SetCaption(ACaption);
    action->SetImages(AImages);
    action->SetImageIndex(AImageIndex);
    return action;
}

} // namespace

TfrmBarManagerBase::TfrmBarManagerBase(QWidget *AParent) : QWidget(AParent)
{
    // Set for the whole construction and cleared as its last step, so that code asking for the
    // loading state sees a half-built window as loading.
    SetComponentLoading(this, true);
    FillProgramImageList(FSystemImages, TProgramImageList::SystemBarButtons);

    bmBase = new TBarManager(this);
    bmBase->setObjectName(QStringLiteral("bmBase"));
    bmBase->SetLargeImages(&FSystemImages);
    barSystem = bmBase->AddBar(QStringLiteral("System"), QStringLiteral("barSystem"));
    barSystem->SetLargeItems(true);
    actSystemClose = CreateSystemAction(this, QStringLiteral("Close"), 0, &FSystemImages);
    actSystemHelp = CreateSystemAction(this, QStringLiteral("Help"), 1, &FSystemImages);
    actSystemReload = CreateSystemAction(this, QStringLiteral("Reload"), 2, &FSystemImages);
    // The index given here repeats the one of the action (0 Close, 1 Help, 2 Reload): the bar
    // manager's large images and the action's images are both FSystemImages, so the two numbers
    // have to change together.
    auto systemButton = [this](TAction *AAction, const QString &AName, int AImageIndex) {
        auto *button = new TBarLargeButton(bmBase);
        button->setObjectName(AName);
        button->SetAction(AAction);
        button->SetLargeImageIndex(AImageIndex);
        barSystem->ItemLinks().Add(button);
        return button;
    };
    barlbSystemClose = systemButton(actSystemClose, QStringLiteral("barlbSystemClose"), 0);
    barlbSystemHelp = systemButton(actSystemHelp, QStringLiteral("barlbSystemHelp"), 1);
    barlbSystemReload = systemButton(actSystemReload, QStringLiteral("barlbSystemReload"), 2);
    actSystemClose->SetOnExecute([this] { close(); }, this);
    actSystemReload->SetOnExecute([this] { Reload(); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ribBase = new TRibbon(bmBase, this);
    ribtBase = ribBase->AddTab(QStringLiteral("Home"));
    ribtBase->AddGroup(barSystem);
    layout->addWidget(ribBase);
    pnlMain = new QStackedWidget(this);
    lblWait = new QLabel(QStringLiteral("Please wait while data is retrieved..."), pnlMain);
    lblWait->setAlignment(Qt::AlignCenter);
    pnlShowing = new QWidget(pnlMain);
    // QStackedWidget shows the first page added to it, so the wait text has to go in before the
    // content panel.
    pnlMain->addWidget(lblWait);
    pnlMain->addWidget(pnlShowing);
    layout->addWidget(pnlMain, 1);

    FSynchronizer = std::make_unique<TStdWinSynchronizer>(QStringLiteral("FormBarManagerBase"));
    FActionManager = std::make_unique<TVdcActionManager>(this);
    FActionManager->AddBarManager(bmBase);
    SetComponentLoading(this, false);
}

// The bar manager is taken out while the action manager still exists. FinalizeForm runs in this
// class's version here, because the descendant's part of the object is already gone.
TfrmBarManagerBase::~TfrmBarManagerBase()
{
    BeginDestruction();
    FinalizeForm();
    FActionManager->DeleteBarManager(bmBase);
    FActionManager.reset();
    FSynchronizer.reset();
}

void TfrmBarManagerBase::BeginDestruction()
{
    // UpdateAllControls, IsFormReady and a load waiting for idle all test this mark, so it is set
    // before the queue is aborted.
    SetComponentDestroying(this);
    if (FSynchronizer)
        FSynchronizer->AbortQueue();
}

bool TfrmBarManagerBase::UpdateAllControls()
{
    // A count of 1 has to pass: BeginLoading and BeginSaving refresh at exactly that count to
    // disable Close and Reload. From 2 on the commands already show the busy state.
    if (FLoadingLockCount > 1 || FSavingLockCount > 1 || IsComponentDestroying(this))
        return false;
    actSystemHelp->setEnabled(FHelpContext != 0);
    const bool idle = !IsLoading() && !IsSaving();
    actSystemReload->setEnabled(idle);
    actSystemClose->setEnabled(idle);
    // Holds once the first load has ended. Later refreshes find the content panel current, so a
    // reload does not move the focus from here.
    if (!IsLoading() && IsFormLoaded() && pnlMain->currentWidget() != pnlShowing) {
        pnlMain->setCurrentWidget(pnlShowing);
        SetActiveControl();
    }
    FActionManager->UpdateAllControls(IsFormReady(), true);
    return true;
}

void TfrmBarManagerBase::ClearMenuLayout()
{
    if (TGuiLayoutManager *manager = GuiLayoutManager())
        manager->ClearMenuLayout(FLayoutBarManagerPath);
}

bool TfrmBarManagerBase::LoadMenuLayout()
{
    TGuiLayoutManager *manager = GuiLayoutManager();
    return manager && manager->LoadMenuLayout(*bmBase, FLayoutBarManagerPath);
}

void TfrmBarManagerBase::SaveMenuLayout()
{
    if (TGuiLayoutManager *manager = GuiLayoutManager())
        manager->SaveMenuLayout(*bmBase, FLayoutBarManagerPath);
}

void TfrmBarManagerBase::InitializeForm()
{
    if (!FMenuLayoutLoaded) {
        // Set before the call, so that a layout load that throws is not tried again by a later
        // InitializeForm.
        FMenuLayoutLoaded = true;
        LoadMenuLayout();
    }
    FInitialized = true;
    FireUpdateAllControls();
}

void TfrmBarManagerBase::Load()
{
    if (!FInitialized)
        return;
    // The lock is taken now rather than in the idle call, so the window already counts as loading,
    // and refuses to close, while the load waits in the queue.
    BeginLoading();
    FSynchronizer->Idle([this] {
        if (IsComponentDestroying(this))
            return;
        try {
            LoadInternal();
        } catch (...) {
            // Released before the exception travels on; a lock left behind would keep the window
            // from closing.
            EndLoadingForm();
            throw;
        }
        EndLoadingForm();
    });
}

void TfrmBarManagerBase::Reload()
{
    if (!FInitialized)
        return;
    BeginLoading();
    try {
        LoadInternal();
    } catch (...) {
        EndLoadingForm();
        throw;
    }
    EndLoadingForm();
}

void TfrmBarManagerBase::BeginLoading()
{
    if (++FLoadingLockCount == 1)
        FireUpdateAllControls();
}

void TfrmBarManagerBase::EndLoadingForm()
{
    // A release without a matching begin is ignored, so the count cannot drop below zero. With two
    // loads running, the first release goes from 2 to 1 and returns; the second reaches 0 and
    // marks the window loaded.
    if (FLoadingLockCount == 0 || --FLoadingLockCount > 0)
        return;
    FIsFormLoaded = true;
    FIsFormModified = false;
    FireUpdateAllControls();
}

void TfrmBarManagerBase::BeginSaving()
{
    if (++FSavingLockCount == 1) {
        // Cleared by the outermost save only, so that a failure of a nested save is remembered
        // until the last EndSaving.
        FSaveFailed = false;
        FireUpdateAllControls();
    }
}

void TfrmBarManagerBase::EndSaving(bool ASaved)
{
    if (FSavingLockCount == 0)
        return;
    // Inside a catch block the write that was bracketed raised.
    if (!ASaved || std::current_exception())
        FSaveFailed = true;
    // If the inner of two nested saves reports false and the outer one true, the count goes from 2
    // to 0 but FSaveFailed stays set, and the edits remain marked.
    if (--FSavingLockCount > 0)
        return;
    if (!FSaveFailed) {
        FIsFormSaved = true;
        FIsFormModified = false;
    }
    FireUpdateAllControls();
}

bool TfrmBarManagerBase::SetFormModified(bool AModified)
{
    // The window is not ready during a load, so editors that signal changes while LoadInternal
    // fills them do not mark it modified.
    if (!IsFormReady() || FIsFormReadOnly || FIsFormModified == AModified)
        return false;
    FIsFormModified = AModified;
    FireUpdateAllControls();
    return true;
}

void TfrmBarManagerBase::BindMenuCustomization(QWidget *AForm)
{
    auto *dialog = qobject_cast<TdlgMenuCustomization *>(AForm);
    if (!dialog || dialog->BarManager() != bmBase)
        return;
    // The dialog may outlive the window.
    const QPointer<TfrmBarManagerBase> self(this);
    dialog->OnLayoutClearEvent = [self] {
        if (self)
            self->ClearMenuLayout();
    };
    dialog->OnLayoutSaveEvent = [self] {
        if (self)
            self->SaveMenuLayout();
    };
}

// Leaves the modified flag, the locks and FInitialized alone, so a load can follow without another
// InitializeForm.
void TfrmBarManagerBase::ResetFormState()
{
    FIsActiveControlSet = false;
    FIsFormLoaded = false;
    FIsFormSaved = false;
}

void TfrmBarManagerBase::SetFormReadOnly(bool AReadOnly)
{
    if (FIsFormReadOnly == AReadOnly)
        return;
    FIsFormReadOnly = AReadOnly;
    FireUpdateAllControls();
}

bool TfrmBarManagerBase::IsFormReady() const
{
    return !IsLoading() && FSavingLockCount < 1 && FInitialized && !IsComponentDestroying(this) && IsFormLoaded();
}

void TfrmBarManagerBase::FireUpdateAllControls()
{
    if (FIsUpdatingAllControls)
        return;
    // UpdateAllControls is virtual and may lead back here, for instance through SetActiveControl.
    // A nested request is dropped, not queued. The flag is also reset on an exception, or every
    // later refresh would be skipped.
    FIsUpdatingAllControls = true;
    try {
        UpdateAllControls();
    } catch (...) {
        FIsUpdatingAllControls = false;
        throw;
    }
    FIsUpdatingAllControls = false;
}

void TfrmBarManagerBase::HideSystemButton(TBarLargeButton *AButton, TAction *AAction)
{
    AAction->setEnabled(false);
    AAction->setVisible(false);
    AButton->SetVisible(ivNever);
    // One link that still reads ivAlways keeps the bar: with Reload hidden and Close shown, the
    // loop returns at Close.
    for (int i = 0; i < barSystem->ItemLinks().Count(); ++i)
        if (barSystem->ItemLinks().Item(i)->Visible() == ivAlways)
            return;
    barSystem->SetVisible(false);
    barSystem->SetAllowCustomizing(false);
}

void TfrmBarManagerBase::SetRibbonVisible(bool AVisible)
{
    ribBase->setVisible(AVisible);
}

void TfrmBarManagerBase::HideReloadButton()
{
    HideSystemButton(barlbSystemReload, actSystemReload);
}

void TfrmBarManagerBase::HideHelpButton()
{
    HideSystemButton(barlbSystemHelp, actSystemHelp);
}

void TfrmBarManagerBase::changeEvent(QEvent *AEvent)
{
    // A title of 100 characters becomes its first 79 and the ellipsis, 80 in all. Setting it
    // raises this event again, but 80 is not above the limit, so it ends there.
    if (AEvent->type() == QEvent::WindowTitleChange && windowTitle().size() > kMaxWindowTitleLength)
        setWindowTitle(windowTitle().left(kMaxWindowTitleLength - 1) + QChar(0x2026));
    QWidget::changeEvent(AEvent);
}

void TfrmBarManagerBase::closeEvent(QCloseEvent *AEvent)
{
    // Refuses before the layout is saved and FClosing is set, so a refused close changes nothing.
    if (IsLoading() || IsSaving()) {
        AEvent->ignore();
        return;
    }
    if (TGuiLayoutManager *manager = GuiLayoutManager(); manager && manager->CanAutoSaveLayout())
        SaveLayout();
    FClosing = true;
    QWidget::closeEvent(AEvent);
    // Close, Cancel and ESC close the window itself: its frame in the main window's area goes with it
    // rather than staying as an empty tab. A close that came from the frame finds it closing already.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
}

void TfrmBarManagerBase::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        AEvent->accept();
        // Goes through close(), so that the checks of closeEvent apply to ESC too.
        close();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

} // namespace bcv
