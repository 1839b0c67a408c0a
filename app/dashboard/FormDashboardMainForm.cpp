/*
 * Shows the dashboard window: a navigation bar at the left, the chosen page beside it, a ribbon
 * place above and a status bar below. A change of group, by click or by SelectPage, reaches
 * NavBarActiveGroupChanged, which asks the active page whether it can close and then has the frame
 * manager show the new one. The group index doubles as the frame id. The window also passes
 * reloads and skin changes on to the pages made so far, and lets each of them hold up its closing.
 * ShowDashboard keeps to one window by way of a global pointer.
 */
#include "app/dashboard/FormDashboardMainForm.h"

#include "app/FormMainWindow.h"
#include "app/dashboard/DashboardFrameManager.h"
#include "app/dashboard/FrameDashboardHosted.h"
#include "app/dashboard/FrameDashboardShortcuts.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/FormDialogsMenuCustomization.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcDpiManager.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Turns null by itself when the window is destroyed, so Instance() does not return a dangling
// pointer.
QPointer<TfrmDashboardMainForm> GDashboard;
constexpr int kNavBarWidth = 230;

} // namespace

// The order of the steps matters: the manager exists before the behaviour run by polishing calls
// into it, the status label exists before a page can set its text, and the first page is shown
// only once its place and the signal are ready.
TfrmDashboardMainForm::TfrmDashboardMainForm(TSQL_FrameWork &AFrameWork, TfrmMainWindow *AMainWindow)
    : FFrameWork(AFrameWork), FMainWindow(AMainWindow)
{
    GDashboard = this;
    setObjectName(QStringLiteral("frmDashboardMainForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dashboard"));
    FSynchronizer = std::make_unique<TStdWinSynchronizer>(QStringLiteral("DashboardMainForm"));
    // The manager keeps the plain pointer to the synchroniser, which therefore has to be made
    // first and freed last.
    FFrameManager = std::make_unique<TDashboardFrameManager>(FSynchronizer.get());
    FFrameManager->RegisterFrame<TfraDashboardCalendar>();
    FFrameManager->RegisterFrame<TfraDashboardShortcuts>();
    FFrameManager->RegisterFrame<TfraDashboardTasks>();
    FFrameManager->RegisterFrame<TfraDashboardProjects>();
    FFrameManager->RegisterFrame<TfraDashboardProblems>();
    FFrameManager->RegisterFrame<TfraDashboardCustomers>();
    FFrameManager->RegisterFrame<TfraDashboardEmails>();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Left empty here; BindRibbon puts the current ribbon into it, so changing the ribbon does not
    // disturb the rest of the window.
    FRibbonPlace = new QVBoxLayout;
    FRibbonPlace->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(FRibbonPlace);

    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    dxNavBar1 = new QToolBox(cxSplitter1);
    dxNavBar1->setObjectName(QStringLiteral("dxNavBar1"));
    dxNavBar1->setMinimumWidth(50);
    // The order of this table is part of the logic: the position of a group is passed to ShowFrame
    // as the frame id, so Tasks at index 2 shows the page whose FrameID is 2. Moving a row without
    // changing the ids would open the wrong page.
    static const char *const groups[][2] = {{"nbgrShortcuts", "Shortcuts"}, {"nbgrContacts", "Clients"},
        {"nbgrTasks", "Tasks"}, {"nbgrProjects", "Projects"}, {"nbgrProblems", "Problems"}, {"nbgrEmails", "Emails"},
        {"nbgrCalendar", "Calendar"}};
    for (const auto &group : groups) {
        auto *control = new QWidget(dxNavBar1);
        control->setObjectName(QString::fromLatin1(group[0]) + QStringLiteral("Control"));
        auto *controlLayout = new QVBoxLayout(control);
        controlLayout->setContentsMargins(2, 2, 2, 2);
        const int index = dxNavBar1->addItem(control, QString::fromLatin1(group[1]));
        // A page whose subsystem has not registered it yet is offered disabled, saying so.
        const bool available = index == dfShortcuts || DashboardInnerFrameFactories().contains(index);
        dxNavBar1->setItemEnabled(index, available);
        dxNavBar1->setItemToolTip(index,
            available ? QString::fromLatin1(group[1])
                      : QStringLiteral("The %1 page is not available in this version of "
                                       "Brindlecove.")
                            .arg(QString::fromLatin1(group[1])));
        // Appended in step with the groups, so GroupControl can use the group index directly.
        FGroupControls.append(control);
    }
    FFramePlace = new QWidget(cxSplitter1);
    FFramePlace->setObjectName(QStringLiteral("pnlFrame"));
    auto *placeLayout = new QVBoxLayout(FFramePlace);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    cxSplitter1->addWidget(dxNavBar1);
    cxSplitter1->addWidget(FFramePlace);
    // With factors 0 and 1, extra width goes to the page when the window grows and the navigation
    // bar keeps its size.
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setSizes({kNavBarWidth, 800});
    layout->addWidget(cxSplitter1, 1);

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("dxRibbonStatusBar1"));
    statusBar->setSizeGripEnabled(false);
    FItemsCountInfo = new QLabel(QStringLiteral("Items:"), statusBar);
    FItemsCountInfo->setObjectName(QStringLiteral("ItemsCountInfo"));
    statusBar->addWidget(FItemsCountInfo);
    statusBar->addWidget(new QLabel(statusBar), 1);
    auto viewButton = [statusBar](const QString &AName, const QString &ACaption) {
        auto *button = new QToolButton(statusBar);
        button->setObjectName(AName);
        button->setText(ACaption);
        button->setCheckable(true);
        button->setAutoRaise(true);
        statusBar->addPermanentWidget(button);
        return button;
    };
    lbViewNormal = viewButton(QStringLiteral("lbViewNormal"), QStringLiteral("Normal"));
    lbViewReading = viewButton(QStringLiteral("lbViewReading"), QStringLiteral("Reading"));
    auto *viewGroup = new QButtonGroup(this);
    viewGroup->addButton(lbViewNormal);
    viewGroup->addButton(lbViewReading);
    // Bound to clicked, which setChecked does not raise, so SetNavigationCollapsed can set both
    // buttons without being called again.
    connect(lbViewNormal, &QToolButton::clicked, this, [this] { SetNavigationCollapsed(false); });
    connect(lbViewReading, &QToolButton::clicked, this, [this] { SetNavigationCollapsed(true); });
    lbViewNormal->setChecked(true);
    layout->addWidget(statusBar);

    // Connected only after the groups are in: a tool box makes its first item current as it is
    // added, and that signal would ask for a page before FFramePlace exists.
    connect(dxNavBar1, &QToolBox::currentChanged, this, &TfrmDashboardMainForm::NavBarActiveGroupChanged);
    BindRibbon(nullptr);

    // The registered behaviour (size 1050 × 750 unless maximised) runs here; the screen bounds it.
    ensurePolished();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        // On a screen of 1024 by 768 a window of 1050 by 750 becomes 1004 by 748.
        resize(qMin(width(), size.width() - 20), qMin(height(), size.height() - 20));
    }

    // The tool box signals only a real change, so when the first group is already current the
    // handler is called directly; otherwise no page would appear at the start.
    if (dxNavBar1->currentIndex() != 0)
        dxNavBar1->setCurrentIndex(0);
    else
        NavBarActiveGroupChanged(0);
    SubscribeDpiChanged(true, TDpiChangedHandler(this, &TfrmDashboardMainForm::DpiChanged));
}

TfrmDashboardMainForm::~TfrmDashboardMainForm()
{
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TfrmDashboardMainForm::DpiChanged));
    // The flag stops group changes from showing pages while the window is taken down. The manager
    // goes next, while the widgets that hold its pages still exist; left to the base class, those
    // widgets would delete the pages first and the manager would delete them again.
    FDestroying = true;
    FFrameManager.reset();
    // Clears the pointer only if it still names this window, since a later dashboard may have
    // taken it over.
    if (GDashboard == this)
        GDashboard = nullptr;
    FSynchronizer.reset();
}

TfrmDashboardMainForm *TfrmDashboardMainForm::Instance()
{
    return GDashboard.data();
}

TfrmDashboardMainForm *TfrmDashboardMainForm::ShowDashboard(TSQL_FrameWork &AFrameWork, TfrmMainWindow &AMainWindow)
{
    if (TfrmDashboardMainForm *window = Instance()) {
        // Inside the main window the parent is the MDI frame, and it is the frame that has to be
        // restored and activated, not the form in it.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
            frame->showNormal();
            if (frame->mdiArea())
                frame->mdiArea()->setActiveSubWindow(frame);
        }
        TVdcMainForm::BringWindowToForeground(window);
        return window;
    }
    auto *window = new TfrmDashboardMainForm(AFrameWork, &AMainWindow);
    // Read before the window is put into its MDI frame, so that the size settled by the
    // constructor can be given to that frame. A maximised frame is left as it is.
    const QSize size = window->size();
    QMdiSubWindow *frame = AMainWindow.ShowChildWindow(window);
    if (!frame->isMaximized())
        frame->resize(size);
    return window;
}

void TfrmDashboardMainForm::ReloadFromDashboard(TfraDashboardBase *ACaller)
{
    // Reaches only pages that were already made. The caller is left out, and with a null caller
    // each of them reloads.
    for (int i = 0; i < FFrameManager->FrameCount(); ++i)
        if (FFrameManager->GetFrame(i) != ACaller)
            FFrameManager->GetFrame(i)->Reload();
}

bool TfrmDashboardMainForm::IsActiveFrame(const TfraDashboardBase *AFrame) const
{
    // The manager pointer is already null while the destructor frees the pages, so a page that
    // asks at that moment gets false.
    return FFrameManager && FFrameManager->ActiveFrame() == AFrame;
}

TfraDashboardBase *TfrmDashboardMainForm::ActiveFrame() const
{
    return FFrameManager ? FFrameManager->ActiveFrame() : nullptr;
}

void TfrmDashboardMainForm::UpdateItemCountInfo(const QString &AMessage)
{
    FItemsCountInfo->setText(AMessage);
}

void TfrmDashboardMainForm::OnGlobalChangeSkinEvent()
{
    for (int i = 0; i < FFrameManager->FrameCount(); ++i)
        FFrameManager->GetFrame(i)->OnGlobalChangeSkinEvent();
}

void TfrmDashboardMainForm::OnGlobalMaximizeWindowsEvent()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        TVdcMainForm::ChangeWindowState(frame);
    else
        TVdcMainForm::ChangeWindowState(this);
}

QWidget *TfrmDashboardMainForm::GroupControl(int AGroupIndex) const
{
    // value() gives null for an index out of range instead of failing.
    return FGroupControls.value(AGroupIndex);
}

void TfrmDashboardMainForm::SelectPage(int AGroupIndex)
{
    // Goes through the tool box, so a busy page can refuse this change just as it refuses a click.
    dxNavBar1->setCurrentIndex(AGroupIndex);
}

TRibbon *TfrmDashboardMainForm::BindRibbon(TBarManager *ABarManager)
{
    if (FRibbon) {
        FRibbonPlace->removeWidget(FRibbon);
        FRibbon->hide();
        // Deleted later because the call may come from one of the old ribbon's own commands. It is
        // hidden and out of the layout at once, so two ribbons are not seen together.
        FRibbon->deleteLater();
        FRibbon = nullptr;
    }
    FRibbonBarManager = ABarManager;
    // A null manager just leaves the window without a ribbon.
    if (!ABarManager)
        return nullptr;
    FRibbon = new TRibbon(ABarManager, this);
    FRibbon->setObjectName(QStringLiteral("dxRibbon1"));
    FRibbon->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FRibbon, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("More Commands..."), this, [this] { CustomizeActivePage(); });
        menu.exec(FRibbon->mapToGlobal(APos));
    });
    FRibbonPlace->addWidget(FRibbon);
    return FRibbon;
}

TdlgMenuCustomization *TfrmDashboardMainForm::CustomizeActivePage()
{
    TfraDashboardBase *active = ActiveFrame();
    if (!active)
        return nullptr;
    TdlgMenuCustomization *dialog = TdlgMenuCustomization::CreateEx(active->BarManager(), this);
    // The dialog is shown without waiting and frees itself when closed, so the returned pointer is
    // good only until then. The result is null when no page is active.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void TfrmDashboardMainForm::CloseWindow()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void TfrmDashboardMainForm::closeEvent(QCloseEvent *AEvent)
{
    if (FDestroying) {
        AEvent->ignore();
        ShowInformationMessage(QStringLiteral("This window is closing, please wait..."));
        return;
    }
    // Asks each page made so far, not just the active one, because a page out of sight may still
    // be working. The first that cannot close is named in the message and keeps the window open.
    for (int i = 0; i < FFrameManager->FrameCount(); ++i) {
        TfraDashboardBase *frame = FFrameManager->GetFrame(i);
        if (!frame->CanClose()) {
            AEvent->ignore();
            ShowInformationMessage(QStringLiteral("The ") + frame->GetFrameName()
                + QStringLiteral(" frame of the dashboard is busy. ")
                + QStringLiteral(
                    "It is scheduled to close as soon as the current operation is aborted. Please wait..."));
            return;
        }
    }
    AEvent->accept();
}

void TfrmDashboardMainForm::NavBarActiveGroupChanged(int AIndex)
{
    // Setting the index back below raises the same signal again, and the flag makes that nested
    // call return. If group 2 is busy and the user picks 4, the bar goes to 4, is put back to 2
    // here, and the page stays.
    if (FRevertingGroup || FDestroying)
        return;
    TfraDashboardBase *active = ActiveFrame();
    if (active && AIndex != FActiveGroup && !active->CanClose()) {
        FRevertingGroup = true;
        dxNavBar1->setCurrentIndex(FActiveGroup);
        FRevertingGroup = false;
        return;
    }
    // Remembered only after the busy check, so it names the group to go back to at the next
    // refusal.
    FActiveGroup = AIndex;
    FFrameManager->ShowFrame(AIndex, FFramePlace);
}

void TfrmDashboardMainForm::SetNavigationCollapsed(bool ACollapsed)
{
    // Sets the bar and both buttons together, so they agree whichever button was clicked.
    dxNavBar1->setVisible(!ACollapsed);
    lbViewReading->setChecked(ACollapsed);
    lbViewNormal->setChecked(!ACollapsed);
}

void TfrmDashboardMainForm::DpiChanged(int ANewDpi, double AScaleFactor)
{
    // A factor of 0 gives no usable width, so the splitter is left alone.
    if (AScaleFactor == 0)
        return;
    const int width = ScaleByFactor(ANewDpi != 0, kNavBarWidth, AScaleFactor);
    QList<int> sizes = cxSplitter1->sizes();
    if (sizes.size() == 2) {
        // With a width of 300 and a total of 1800 the page gets 1500, the larger of 1500 and 1200.
        // With a total of 0 it gets 1200, where the plain difference would be negative.
        const int total = sizes.at(0) + sizes.at(1);
        // Before the first layout the total is 0: the page keeps the rest, growing with the window.
        cxSplitter1->setSizes({width, qMax(total - width, 4 * width)});
    }
}

void RegisterDashboardBehaviors()
{
    static bool registered = false;
    // The behaviour is registered once per process; further calls do nothing.
    if (registered)
        return;
    registered = true;
    // A child window: sized only; the main window places it.
    TVdcMainForm::RegisterStandardFormBehavior<TfrmDashboardMainForm>([](QWidget *AForm) {
        auto *form = static_cast<TfrmDashboardMainForm *>(AForm);
        // When the constructor polishes the window no page exists yet, so this loop has nothing to
        // do, but it does need the frame manager.
        form->OnGlobalChangeSkinEvent();
        if (!form->isMaximized())
            form->resize(1050, 750);
    });
}

} // namespace bcv
