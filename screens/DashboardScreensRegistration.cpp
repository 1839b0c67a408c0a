/*
 * Fills three dashboard pages by inserting a factory per page into the shared map, and adds one
 * hook to the shortcut map. Registration builds no frame: the stored lambdas look up the database
 * factory when they run, so it need not exist yet at registration. Each lambda returns the new
 * frame with a callback that counts its rows, or an empty TDashboardInnerFrame when no factory is
 * found.
 */
#include "screens/DashboardScreensRegistration.h"

#include "app/dashboard/FrameDashboardHosted.h"
#include "app/dashboard/FrameDashboardShortcuts.h"
#include "gui/ValueDescriptorCaches.h"
#include "screens/clients/FormEditCustomer.h"
#include "screens/clients/FrameCustomers.h"
#include "screens/workflow/FrameProblems.h"
#include "screens/workflow/FrameTasks.h"
#include "screens/workflow/WorkflowScreensContext.h"

namespace bcv {

namespace {

/// The page's item count: "Items: n" of the grid's data rows.
std::function<QString()> GridItemCount(const TfraGridViewFrame *AGrid)
{
    // The count is read at each call, so 12 data rows give "Items: 12" and a later reload gives
    // the new number. The lambda holds a bare pointer and must not be called once the frame is
    // destroyed.
    return [AGrid] { return QStringLiteral("Items: %1").arg(AGrid->GetDataRowCount()); };
}

} // namespace

void RegisterDashboardScreens()
{
    DashboardInnerFrameFactories().insert(dfCustomers, [](TfraDashboardHosted &, QWidget *AParent) {
        TDBC_Factory *factory = ValueDescriptorFactory();
        // Must come before the frame is built, because the constructor call dereferences the
        // pointer.
        if (!factory)
            return TDashboardInnerFrame {};
        auto *frame = new TfraCustomers(*factory, AParent);
        frame->setObjectName(QStringLiteral("fraCustomers"));
        frame->SetGridPath(QStringLiteral("TfraDashboardCustomers.fraCustomers"));
        frame->SetFilterValue_CustomerStatus(csfActive, TBarMenuFilterView::fceNo);
        return TDashboardInnerFrame {frame, {}, GridItemCount(frame)};
    });
    DashboardInnerFrameFactories().insert(dfTasks, [](TfraDashboardHosted &, QWidget *AParent) {
        TWorkflowScreensContext context = MainWindowWorkflowContext();
        // The context's own factory wins and the shared one is only a fallback. The context is a
        // local copy, so filling the gap here leaves its source unchanged.
        if (!context.Factory)
            context.Factory = ValueDescriptorFactory();
        if (!context.Factory)
            return TDashboardInnerFrame {};
        auto *frame = new TfraTasks(context, AParent);
        frame->setObjectName(QStringLiteral("fraTasks_Advanced"));
        frame->SetGridPath(QStringLiteral("TfraDashboardTasks.fraGrid_v1"));
        return TDashboardInnerFrame {frame, {}, GridItemCount(frame)};
    });
    DashboardInnerFrameFactories().insert(dfProblems, [](TfraDashboardHosted &, QWidget *AParent) {
        TWorkflowScreensContext context = MainWindowWorkflowContext();
        if (!context.Factory)
            context.Factory = ValueDescriptorFactory();
        if (!context.Factory)
            return TDashboardInnerFrame {};
        auto *frame = new TfraProblems(context, AParent);
        frame->setObjectName(QStringLiteral("fraProblems_Advanced"));
        frame->SetGridPath(QStringLiteral("TfraDashboardProblems.fraGrid_v1"));
        frame->AdjustColumns(26);
        return TDashboardInnerFrame {frame, {}, GridItemCount(frame)};
    });
    DashboardShortcutHooks().insert(QStringLiteral("actActionsNewReferral"), [] { ShowFormCreateReferral(0); });
}

} // namespace bcv
