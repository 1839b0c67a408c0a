/*
 * Provides the frame of a step-by-step dialog: a description panel, a stack of pages and the Prev,
 * Next, Cancel and Help buttons. A click asks for the target page index, switches the stack and
 * refreshes the buttons; Next turns into OK on the last page and accepts the dialog. Refreshes do
 * nothing until SetInitialized is called, so a descendant can build its pages first.
 * TfrmWizardPageManagerBase leaves the description, the page order and the enabling of Next to a
 * page manager, whose current index has to move together with the stack.
 */
#include "gui/FormWizardBase.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/ClassWizardPageManager.h"
#include "gui/InfoPanel.h"
#include "gui/InputControlManager.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/ThemeIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 25;
constexpr int ImageHelp = 8;
constexpr int ImagePrev = 31;
constexpr int ImageNext = 34;

// One session shared by all wizards, created on first use and empty until SetGuiSession fills it,
// so readers must expect null.
std::shared_ptr<IWizardGuiSession> &GuiSession()
{
    static std::shared_ptr<IWizardGuiSession> session;
    return session;
}

QPushButton *CreateButton(QWidget *AParent, const QString &AName, const QString &ACaption, int AImageIndex)
{
    auto *button = new QPushButton(ACaption, AParent);
    button->setObjectName(AName);
    // A negative index means no icon, as for Cancel.
    if (AImageIndex >= 0)
        button->setIcon(ProgramIcon(TProgramImageList::SmallToolbar, AImageIndex));
    button->setFixedSize(ButtonWidth, ButtonHeight);
    // Dialog buttons are auto-default otherwise, and Enter in a page's field could then press one
    // of these.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmWizardBase::TfrmWizardBase(QWidget *AParent) : QDialog(AParent)
{
    // The wizard is deleted once closed, so it has to be created on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    lgBaseDescription = new QFrame(this);
    lgBaseDescription->setObjectName(QStringLiteral("lgBaseDescription"));
    layout->addWidget(lgBaseDescription);
    pcBase = new QStackedWidget(this);
    pcBase->setObjectName(QStringLiteral("pcBase"));
    // Without this the white Window colour set below would not be painted behind the pages.
    pcBase->setAutoFillBackground(true);
    QPalette palette = pcBase->palette();
    palette.setColor(QPalette::Window, Qt::white);
    pcBase->setPalette(palette);
    layout->addWidget(pcBase, 1);
    bvlBase = new QFrame(this);
    bvlBase->setFrameShape(QFrame::HLine);
    bvlBase->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bvlBase);
    auto *buttons = new QHBoxLayout();
    btnBasePrev = CreateButton(this, QStringLiteral("btnBasePrev"), QStringLiteral("Prev"), ImagePrev);
    btnBaseNext = CreateButton(this, QStringLiteral("btnBaseNext"), QStringLiteral("Next"), ImageNext);
    btnBaseNext->setLayoutDirection(Qt::RightToLeft); // the glyph right of the caption
    btnBaseCancel = CreateButton(this, QStringLiteral("btnBaseCancel"), QStringLiteral("Cancel"), -1);
    btnBaseHelp = CreateButton(this, QStringLiteral("btnBaseHelp"), QStringLiteral("Help"), ImageHelp);
    buttons->addWidget(btnBasePrev);
    buttons->addWidget(btnBaseNext);
    buttons->addWidget(btnBaseCancel);
    buttons->addStretch(1);
    buttons->addWidget(btnBaseHelp);
    layout->addLayout(buttons);
    connect(btnBasePrev, &QPushButton::clicked, this, [this] { btnBasePrevClick(); });
    connect(btnBaseNext, &QPushButton::clicked, this, [this] { btnBaseNextClick(); });
    connect(btnBaseCancel, &QPushButton::clicked, this, [this] { btnBaseCancelClick(); });
    connect(btnBaseHelp, &QPushButton::clicked, this, [this] { btnBaseHelpClick(); });

    // Both managers keep working with this raw pointer, so the synchronizer is created before them
    // and freed after them in the destructor.
    FSynchronizer = std::make_unique<TStdWinSynchronizer>(QStringLiteral("FormWizardBase"));
    FInputControlManager = std::make_unique<TInputControlManager>(FSynchronizer.get());
    // The input manager reports back through these three callbacks: it can request a refresh, ask
    // whether the wizard is ready, and pass on a change of the modified state.
    FInputControlManager->SetOwnerUAC(TReferenceToProcedure([this] { FireUpdateWizardControls(); }));
    FInputControlManager->SetOwnerReady([this] { return IsInitialized(); });
    FInputControlManager->SetOwnerModified([this](bool AModified) { return SetWizardModified(AModified); });
    FBarFilterManager = std::make_unique<TBarMenuFilterManager>(FSynchronizer.get());
    FBarFilterManager->SetOwnerUAC(TReferenceToProcedure([this] { FireUpdateWizardControls(); }));
    FBarFilterManager->SetOwnerReady([this] { return IsInitialized(); });
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgBaseDescription);
    pcBase->setCurrentIndex(0);
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TfrmWizardBase::OnDpiChangeEventHandler));
}

TfrmWizardBase::~TfrmWizardBase()
{
    // Unsubscribing comes first, so that no DPI change reaches a wizard being taken apart. The
    // handler is built from the same object and method as in the constructor, which is how it is
    // matched.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TfrmWizardBase::OnDpiChangeEventHandler));
    // Has to run while the panel, both managers and the synchronizer still exist, because the
    // lines below free them.
    FInputControlManager->AbortAndWaitForControls();
    FInfoPanel.reset();
    FBarFilterManager.reset();
    FInputControlManager.reset();
    FSynchronizer.reset();
}

void TfrmWizardBase::SetGuiSession(std::shared_ptr<IWizardGuiSession> ASession)
{
    // Passing null removes the session, and closing a wizard then saves no layout.
    GuiSession() = std::move(ASession);
}

void TfrmWizardBase::SetHelpContext(int AHelpContext)
{
    FHelpContext = AHelpContext;
    // The Help button is enabled only for a non-zero context, so it has to be refreshed.
    FireUpdateWizardControls();
}

QSize TfrmWizardBase::GetPageSize()
{
    return {ScaleByDpiUnlessSystemScaled(500), ScaleByDpiUnlessSystemScaled(400)};
}

int TfrmWizardBase::ActivePageIndex() const
{
    return pcBase->currentIndex();
}

int TfrmWizardBase::PageCount() const
{
    return pcBase->count();
}

void TfrmWizardBase::SetActivePageIndex(int AIndex)
{
    pcBase->setCurrentIndex(AIndex);
}

int TfrmWizardBase::GetPrevPageIndex()
{
    return ActivePageIndex() - 1;
}

int TfrmWizardBase::GetNextPageIndex()
{
    return ActivePageIndex() + 1;
}

bool TfrmWizardBase::IsPrevEnabled()
{
    return ActivePageIndex() > 0;
}

bool TfrmWizardBase::IsNextEnabled()
{
    // With 3 pages this holds on pages 0 and 1 but not on 2. The same button serves as OK on the
    // last page, so OK is enabled there only if a descendant answers true.
    return ActivePageIndex() < PageCount() - 1;
}

bool TfrmWizardBase::IsLastPage()
{
    // A stack without pages has index -1 and count 0, so this is true for it as well.
    return ActivePageIndex() + 1 == PageCount();
}

void TfrmWizardBase::UpdateWizardControls()
{
    // Before SetInitialized the descendant's pages may not exist yet, so nothing is asked of it.
    if (!FInitialized)
        return;
    // An empty description leaves the previous text in the panel instead of clearing it.
    const QString description = GetDescription();
    if (!description.isEmpty())
        FInfoPanel->SetTextAndGlyph(description, TInfoPanel::gtInfo);
    btnBasePrev->setEnabled(IsPrevEnabled());
    // Next also waits for controls that are still loading; Prev and Cancel do not, so the user can
    // still go back or leave.
    btnBaseNext->setEnabled(IsNextEnabled() && !FInputControlManager->IsLoadingControls());
    btnBaseCancel->setEnabled(IsCancelEnabled());
    if (IsLastPage()) {
        btnBaseNext->setText(QStringLiteral("OK"));
        btnBaseNext->setIcon(QIcon());
    } else {
        // Needed when the user steps back from the last page, where the button had become OK
        // without an icon.
        btnBaseNext->setText(QStringLiteral("Next"));
        btnBaseNext->setIcon(ProgramIcon(TProgramImageList::SmallToolbar, ImageNext));
    }
    btnBaseHelp->setEnabled(FHelpContext != 0);
}

void TfrmWizardBase::OnDpiChangeEventHandler(int ADpi, double AFactor)
{
    // Handles only notifications with ADpi 0 and a usable factor; a factor of 0 would shrink the
    // buttons to nothing.
    if (AFactor == 0 || ADpi != 0)
        return;
    // Scales from the design constants and not from the current size, so repeated notifications do
    // not multiply up.
    for (QPushButton *button : {btnBasePrev, btnBaseNext, btnBaseCancel, btnBaseHelp})
        button->setFixedSize(ScaleByFactor(false, ButtonWidth, AFactor), ScaleByFactor(false, ButtonHeight, AFactor));
}

void TfrmWizardBase::btnBasePrevClick()
{
    // A true answer from IsManualActionBtnPrev stops the standard step: neither the page nor the
    // buttons are touched here. It is not asked on the first page.
    if (ActivePageIndex() == 0 || IsManualActionBtnPrev())
        return;
    SetActivePageIndex(GetPrevPageIndex());
    UpdateWizardControls();
}

void TfrmWizardBase::btnBaseNextClick()
{
    // The manual hook is asked before the last-page test, so it can also hold back OK.
    if (ActivePageIndex() >= PageCount() || IsManualActionBtnNext())
        return;
    if (IsLastPage()) {
        accept();
        return;
    }
    SetActivePageIndex(GetNextPageIndex());
    UpdateWizardControls();
}

void TfrmWizardBase::btnBaseCancelClick()
{
    reject();
}

void TfrmWizardBase::btnBaseHelpClick()
{
    if (FHelpContext != 0)
        emit HelpRequested(FHelpContext);
}

void TfrmWizardBase::FireUpdateWizardControls()
{
    // Updating the controls can set off callbacks that ask for another refresh; the flag drops
    // those nested requests instead of recursing.
    if (FIsUpdatingAllControls)
        return;
    FIsUpdatingAllControls = true;
    try {
        UpdateWizardControls();
    } catch (...) {
        // Without this reset, one failed update would block every later refresh.
        FIsUpdatingAllControls = false;
        throw;
    }
    FIsUpdatingAllControls = false;
}

bool TfrmWizardBase::SetWizardModified(bool AValue)
{
    // The answer tells whether the state changed, so setting the same value twice refreshes only
    // once.
    if (FIsFormModified == AValue)
        return false;
    FIsFormModified = AValue;
    FireUpdateWizardControls();
    return true;
}

void TfrmWizardBase::SetInitialized()
{
    // Set before the refresh, which would otherwise return without doing anything.
    FInitialized = true;
    FireUpdateWizardControls();
}

void TfrmWizardBase::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    FireUpdateWizardControls();
}

void TfrmWizardBase::setVisible(bool AVisible)
{
    // The toolkit decides whether to fit a window to its contents before it polishes it, which would
    // undo the size the behaviours set while polishing.
    if (AVisible)
        ensurePolished();
    QDialog::setVisible(AVisible);
}

void TfrmWizardBase::done(int AResult)
{
    // OK and Cancel both end here, so the layout is saved either way, and before QDialog::done
    // hides the window.
    if (const auto &session = GuiSession(); session && session->AllowAutoSaveLayout())
        SaveLayout();
    QDialog::done(AResult);
}

// ---- TfrmWizardPageManagerBase --------------------------------------------------------------------

TfrmWizardPageManagerBase::TfrmWizardPageManagerBase(QWidget *AParent)
    : TfrmWizardBase(AParent), FPageManager(std::make_unique<TWizardPageManager>(PageControl()))
{ }

// Defined here because the unique_ptr needs the complete TWizardPageManager to delete it. The
// manager goes before the base class part, so the page stack it was given still exists at that
// point.
TfrmWizardPageManagerBase::~TfrmWizardPageManagerBase() = default;

QString TfrmWizardPageManagerBase::GetDescription()
{
    return FPageManager->GetDescription();
}

// Not a plain query: it also moves the manager's current page, so it must be called once per step
// and its result given to the stack. Going back runs no page actions.
int TfrmWizardPageManagerBase::GetPrevPageIndex()
{
    const int index = FPageManager->GetPrevPageIndex();
    FPageManager->SetCurrentPageIndex(index);
    return index;
}

int TfrmWizardPageManagerBase::GetNextPageIndex()
{
    // The action of the page being left runs before the next index is read, so it can influence
    // which page follows. If it throws, the manager and the stack both stay on the old page.
    FPageManager->ExecuteActionAfter();
    const int index = FPageManager->GetNextPageIndex();
    FPageManager->SetCurrentPageIndex(index);
    // Runs with the new page already current in the manager but not yet shown, because the caller
    // switches the stack after this returns.
    FPageManager->ExecuteActionBefore();
    return index;
}

bool TfrmWizardPageManagerBase::IsNextEnabled()
{
    return FPageManager->GetNextEnabled();
}

void TfrmWizardPageManagerBase::StartPages(int AFirstPageIndex)
{
    // The manager and the stack get the same index before SetInitialized triggers the first
    // refresh, which reads the description from the manager and the position from the stack. No
    // page action runs for this first page.
    FPageManager->SetCurrentPageIndex(AFirstPageIndex);
    SetActivePageIndex(AFirstPageIndex);
    SetInitialized();
}

// ---- Registration ---------------------------------------------------------------------------------

void RegisterWizardBaseBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmWizardBase>([](QWidget *AForm) {
        // Applied during polishing, which setVisible forces early so that this size is kept.
        TVdcMainForm::SetFormSize(AForm, 800, 600);
        TVdcMainForm::SetStandardFormBehavior(AForm);
    });
}

} // namespace bcv
