/*
 * Builds a grid with its table view, popup menu and report manager, and routes reloads to a
 * handler the owner installs. A changed filter calls Reload, which enters ReloadData, where a flag
 * stops nested runs. The report manager's callbacks capture the frame, so the manager must not
 * outlive it.
 */
#include "gui/FrameGridView.h"

#include "gui/BarMenuReportManager.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridTableView.h"

#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

namespace bcv {

TfraGridViewFrame::TfraGridViewFrame(QWidget *AOwner) : TfraBase(AOwner)
{
    setObjectName(QStringLiteral("fraGridView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grGrid = new QTreeView(this);
    grGrid->setObjectName(QStringLiteral("grGrid"));
    grGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grGrid);
    grtvGridView = new TGridTableView(this);
    grtvGridView->setObjectName(QStringLiteral("grtvGridView"));

    bmGridView = new TBarManager(this);
    barpmGridView = new TBarSubItem(bmGridView);
    barpmGridView->setObjectName(QStringLiteral("barpmGridView"));
    connect(grGrid, &QWidget::customContextMenuRequested, this, &TfraGridViewFrame::GridContextMenu);

    FBarReportManager = std::make_unique<TBarMenuReportManager>();
    FBarReportManager->SetOwnerUAC([this] { FireUpdateAllControls(); });
    FBarReportManager->SetOwnerReady([this] { return IsFrameOwnerReady(); });
    FBarReportManager->SetOnFilterChangeReload(TBarMenuFilterManager::TBarFilterChangedEvent([this] { Reload(); }));
    FBarReportManager->SetGridView(grtvGridView);
}

TfraGridViewFrame::~TfraGridViewFrame()
{
    // The report manager follows the table view and the bar items; it goes while they still exist.
    FBarReportManager.reset();
}

void TfraGridViewFrame::Reload()
{
    ReloadData(nullptr);
}

void TfraGridViewFrame::ReloadData(QObject *ASender)
{
    // A handler that changes a filter could come back here through the manager's callback; the
    // flag ends that second call at once, without queuing it.
    if (FLoading || !FOnReload)
        return;
    FLoading = true;
    try {
        FOnReload(ASender);
    } catch (...) {
        FLoading = false;
        throw;
    }
    FLoading = false;
}

void TfraGridViewFrame::SetActiveControl(QWidget *AForm)
{
    // A failed attempt leaves the flag false, so the next call tries again; after a success, later
    // calls leave the focus alone.
    if (!FIsActiveControlSet)
        FIsActiveControlSet = TVdcMainForm::SetActiveControl(AForm, grGrid);
}

void TfraGridViewFrame::SetParentForm(QWidget *AParentForm)
{
    TfraBase::SetParentForm(AParentForm);
    if (FBarReportManager)
        FBarReportManager->SetParentForm(AParentForm);
}

void TfraGridViewFrame::GridContextMenu(const QPoint &APos)
{
    RunCommand([&] {
        // Popup comes first because it runs the menu's OnPopup, which may still change the items;
        // APos is in viewport coordinates.
        barpmGridView->Popup();
        barpmGridView->Menu()->popup(grGrid->viewport()->mapToGlobal(APos));
    });
}

} // namespace bcv
