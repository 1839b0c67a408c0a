/*
 * Takes a dashboard page through its life around one bar manager. The constructor builds that
 * manager with the System bar, AssignRibbonMenu lends its bars to the window's ribbon and loads
 * their stored layout, and the activation steps show or hide the page together with its bars.
 * BeforeDeactivate stores the layout and releases the ribbon while the ribbon still belongs to
 * this page. The dashboard window is looked up anew whenever it is needed, and these methods do
 * without it when there is none. FInitialized holds back control updates and the loaded state
 * until it is set from outside.
 */
#include "app/dashboard/FrameDashboardBase.h"

#include "app/FormMainWindow.h"
#include "app/dashboard/FormDashboardMainForm.h"
#include "foundation/core/Exception.h"
#include "gui/FormDialogsMenuCustomization.h"
#include "gui/GuiLayoutManager.h"
#include "gui/VdcDpiManager.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ThemeIcons.h"

#include <QPointer>

namespace bcv {

TfraDashboardBase::TfraDashboardBase(QWidget *AOwner, const QString &ALayoutBarManagerPath)
    : TfraBase(AOwner), FLayoutBarManagerPath(ALayoutBarManagerPath)
{
    // The System actions below pick their images by position, 0 for Close and 1 for Help, so the
    // order of this list matters.
    FillProgramImageList(FSystemImages, TProgramImageList::SystemBarButtons);
    bmFrame = new TBarManager(this);
    bmFrame->setObjectName(QStringLiteral("bmFrame"));
    bmFrame->SetLargeImages(&FSystemImages);
    // Must stay the first bar added: AddRibbonTab takes bar 0 as the one that closes the tab.
    barSystem = bmFrame->AddBar(QStringLiteral("System"), QStringLiteral("barSystem"));
    barSystem->SetLargeItems(true);
    // Makes an action and its large button as a pair. The button's name swaps the "act" prefix for
    // "barlb": "actSystemClose" gives "barlbSystemClose".
    auto systemAction = [this](const QString &AName, const QString &ACaption, int AImageIndex) {
        auto *action = new TAction(this);
        action->setObjectName(AName);
        action->SetCaption(ACaption);
        action->SetImages(&FSystemImages);
        action->SetImageIndex(AImageIndex);
        auto *button = new TBarLargeButton(bmFrame);
        button->setObjectName(QStringLiteral("barlb") + AName.mid(3));
        button->SetAction(action);
        button->SetLargeImageIndex(AImageIndex);
        barSystem->ItemLinks().Add(button);
        return action;
    };
    actSystemClose = systemAction(QStringLiteral("actSystemClose"), QStringLiteral("Close"), 0);
    actSystemHelp = systemAction(QStringLiteral("actSystemHelp"), QStringLiteral("Help"), 1);
    actSystemClose->SetOnExecute(
        [this] {
            if (TfrmDashboardMainForm *window = GetMainDashboardForm())
                window->CloseWindow();
        },
        this);
    // Help opens the user guide: there are no help topics by context.
    actSystemHelp->SetOnExecute(
        [] {
            // The cast gives null when there is no main form or it is of another type; Help then
            // does nothing.
            if (auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm()))
                if (TAction *guide = main->Action(QStringLiteral("actHelpUserGuide")))
                    guide->Execute();
        },
        this);
    // Closing the widget must not delete it, because its manager owns it and may show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The customisation dialog opened for the page's bars saves and clears the page's layout.
    bmFrame->SetOnShowCustomizingForm([this](TBarManager *, QWidget *AForm) {
        auto *dialog = qobject_cast<TdlgMenuCustomization *>(AForm);
        if (!dialog)
            return;
        // The dialog keeps these callbacks and could outlive the page. The QPointer becomes null
        // when the page is destroyed, where a captured "this" would dangle.
        const QPointer<TfraDashboardBase> self(this);
        dialog->OnLayoutClearEvent = [self] {
            if (self)
                self->ClearMenuLayout();
        };
        dialog->OnLayoutSaveEvent = [self] {
            if (self)
                self->SaveMenuLayout();
        };
    });
    // The destructor builds an equal handler to unsubscribe, so object and method must stay the
    // same in both places.
    SubscribeDpiChanged(false, TDpiChangedHandler(this, &TfraDashboardBase::DpiChanged));
}

TfraDashboardBase::~TfraDashboardBase()
{
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TfraDashboardBase::DpiChanged));
    FInitialized = false;
}

void TfraDashboardBase::DpiChanged(int ANewDpi, double AScaleFactor)
{
    Q_UNUSED(AScaleFactor);
    // The font is adjusted for a DPI of 0; another value, such as 144, changes nothing here.
    if (ANewDpi == 0)
        TVdcMainForm::AdjustFrameFontSize(this);
}

bool TfraDashboardBase::UpdateAllControls()
{
    return FInitialized;
}

bool TfraDashboardBase::IsFrameLoaded() const
{
    if (!FInitialized)
        return false;
    // GetBaseFrame is not const, hence the cast. It is reached after the initialised test, so an
    // uninitialised page never asks for its base frame.
    auto *self = const_cast<TfraDashboardBase *>(this);
    TfraBase *base = self->GetBaseFrame();
    // A page whose base frame is null counts as loaded as soon as it is initialised.
    return !base || base->IsFrameLoaded();
}

void TfraDashboardBase::Reload()
{
    if (TfraBase *base = GetBaseFrame())
        base->Reload();
    else
        TfraBase::Reload();
}

void TfraDashboardBase::AddRibbonTab(TRibbon *ARibbon)
{
    TRibbonTab *tab = ARibbon->AddTab(GetFrameCaption());
    // With four bars the groups come out as 2, 3, 1, 0. With the System bar alone, the loop and
    // the test after it add nothing and bar 0 is added once.
    for (int i = 2; i < bmFrame->BarCount(); ++i)
        tab->AddGroup(bmFrame->Bar(i));
    if (bmFrame->BarCount() > 1)
        tab->AddGroup(bmFrame->Bar(1));
    tab->AddGroup(bmFrame->Bar(0));
}

void TfraDashboardBase::ClearMenuLayout()
{
    if (TGuiLayoutManager *manager = GuiLayoutManager())
        manager->ClearMenuLayout(FLayoutBarManagerPath);
}

bool TfraDashboardBase::LoadMenuLayout()
{
    TGuiLayoutManager *manager = GuiLayoutManager();
    return manager && manager->LoadMenuLayout(*bmFrame, FLayoutBarManagerPath);
}

void TfraDashboardBase::SaveMenuLayout()
{
    if (TGuiLayoutManager *manager = GuiLayoutManager())
        manager->SaveMenuLayout(*bmFrame, FLayoutBarManagerPath);
}

TfraBase *TfraDashboardBase::GetBaseFrame()
{
    // The class name comes with its namespace, and section() keeps the part after the last "::". A
    // descendant without Q_OBJECT is reported under its nearest base that has it.
    throw Exception(QStringLiteral("TfraDashboardBase.GetBaseFrame has not been overriden in descendant ")
        + QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1));
}

void TfraDashboardBase::BeforeActivate()
{
    // The page stays hidden while its bars are switched on again; AfterActivate shows it.
    hide();
    for (int i = 0; i < bmFrame->BarCount(); ++i)
        bmFrame->Bar(i)->SetVisible(true);
}

void TfraDashboardBase::AfterActivate()
{
    show();
    if (TfrmDashboardMainForm *window = GetMainDashboardForm()) {
        const QString info = GetItemCountInfo();
        window->UpdateItemCountInfo(info.isEmpty() ? QStringLiteral("Items:") : info);
    }
    FireUpdateAllControls();
}

void TfraDashboardBase::BeforeDeactivate(bool ADestroying)
{
    Q_UNUSED(ADestroying);
    TfrmDashboardMainForm *window = GetMainDashboardForm();
    // Saves before the loop below hides the bars, so the layout manager still sees them as the
    // user left them.
    if (window && window->RibbonBarManager() == bmFrame) {
        TGuiLayoutManager *manager = GuiLayoutManager();
        if (manager && manager->CanAutoSaveLayout())
            SaveMenuLayout();
    }
    bmFrame->BeginUpdate();
    for (int i = 0; i < bmFrame->BarCount(); ++i)
        bmFrame->Bar(i)->SetVisible(false);
    bmFrame->EndUpdate();
    // If the ribbon is already bound to another page's bars, that binding is left alone.
    if (window && window->RibbonBarManager() == bmFrame)
        window->BindRibbon(nullptr);
    hide();
}

QString TfraDashboardBase::GetFrameName(int AFrameID)
{
    // Indexed by TDashboardFrameID, so the order must follow the enum: 3 gives "Projects", while
    // -1 and 7 give "N/A".
    static const char *const names[]
        = {"Shortcuts", "Customers", "Tasks", "Projects", "Problems", "Emails", "Calendar"};
    if (AFrameID < 0 || AFrameID >= int(std::size(names)))
        return QStringLiteral("N/A");
    return QString::fromLatin1(names[AFrameID]);
}

TfrmDashboardMainForm *TfraDashboardBase::GetMainDashboardForm() const
{
    return TfrmDashboardMainForm::Instance();
}

TStdWinSynchronizer *TfraDashboardBase::GetSynchronizer() const
{
    TfrmDashboardMainForm *window = GetMainDashboardForm();
    return window ? window->Synchronizer() : nullptr;
}

bool TfraDashboardBase::IsActive() const
{
    TfrmDashboardMainForm *window = GetMainDashboardForm();
    return window && window->IsActiveFrame(this);
}

void TfraDashboardBase::AssignRibbonMenu()
{
    TfrmDashboardMainForm *window = GetMainDashboardForm();
    if (!window)
        return;
    // The ribbon that BindRibbon returns is needed for the tab, and the stored layout is loaded
    // once the bars have their groups.
    TRibbon *ribbon = window->BindRibbon(bmFrame);
    AddRibbonTab(ribbon);
    LoadMenuLayout();
    window->setWindowTitle(QStringLiteral("Dashboard -- ") + GetFrameCaption());
}

} // namespace bcv
