/*
 * Builds the task list window around a tasks grid and opens it as a child of the main form. The
 * constructor sets up the grid, its starting filter and its info text. The opening function then
 * initializes, loads and shows the window, in that order.
 */
#include "screens/workflow/FormViewTasks.h"

#include "app/FormMainWindow.h"
#include "foundation/core/Exception.h"
#include "gui/InfoPanel.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/GridViewFrameActionView.h"

#include <QVBoxLayout>

namespace bcv {

TfrmViewTasks::TfrmViewTasks(const TWorkflowScreensContext &AContext, QWidget *AParent) : TfrmGridViewBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmViewTasks.BarManager");
    FReportFormName = QStringLiteral("View Tasks");
    setWindowTitle(QStringLiteral("View Tasks"));
    resize(1100, 700);

    fraTasks = new TfraTasks(AContext, lgFrame);
    fraTasks->setObjectName(QStringLiteral("fraTasks"));
    liFrame->addWidget(fraTasks);
    fraTasks->SetStandardGridViewBehavior(
        QStringLiteral("View Tasks"), QStringLiteral("task"), QStringLiteral("tasks"));
    SetupSelectMultiple(QStringLiteral("Select Multiple Tasks"), 101, 7);
    fraTasks->SetPopupMenuItemEnabledCheckedMode(true);
    fraTasks->SetGridPath(QStringLiteral("TfrmViewTasks.fraTasks"));
    fraTasks->SetFilterValue_TaskState(ttsOpen, TBarMenuFilterView::fceNo, 0);
    // The text is computed inside the callback, so it follows the grid's current open or closed
    // state instead of the state at construction.
    fraTasks->SetInfoPanel(InfoPanel(), [this](QString &ADescription, QString &AEntityNameTemplate) {
        ADescription = fraTasks->IsShowClosed() ? QStringLiteral("You are viewing the closed tasks")
                                                : QStringLiteral("You are viewing the open tasks");
        AEntityNameTemplate = QStringLiteral("{tasks|task|tasks}");
    });
    ActionsBar()->SetCaption(QStringLiteral("Task Actions"));
}

bool TfrmViewTasks::UpdateAllControls()
{
    // When the base class declines the update, the grid's actions are left untouched and the
    // refusal is passed on.
    if (!TfrmGridViewBase::UpdateAllControls())
        return false;
    if (fraTasks->GridActionManager())
        fraTasks->GridActionManager()->UpdateAllControls(IsFormReady(), isVisible());
    return true;
}

TfrmViewTasks *ShowFormViewTasks(const TWorkflowScreensContext &AContext)
{
    // Checked before the window exists, so a missing factory leaves nothing to clean up.
    if (!AContext.Factory)
        throw Exception(QStringLiteral("The tasks cannot be listed: no database is connected."));
    auto *window = new TfrmViewTasks(AContext, TVdcMainForm::MainForm());
    // Qt deletes the window when it closes, so a caller must not use the returned pointer after
    // that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->InitializeForm();
    window->Load();
    if (auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm()))
        main->ShowChildWindow(window);
    else
        window->show();
    return window;
}

} // namespace bcv
