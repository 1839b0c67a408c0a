// The first page of the dashboard: two diagrams ("WorkFlow", "Administration") of the most used
// commands, each box clickable when the user's rights allow it, a side panel with an explanation and the
// user's shortcut permissions, and the page's own actions on the ribbon.
#pragma once

#include "app/dashboard/FrameDashboardBase.h"

#include <QHash>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;

namespace bcv {

class TDelayedEvent;
class TFlowChart;
class TShortcutsController;
struct TDBC_MonitorTransaction;

/// The windows of other subsystems that the page's own actions open, by action name
/// ("actActionsNewReferral", "actActionsNewDocument", "actActionsNewPdfDocument", "actActionsNewEmail",
/// "actExportDocuments", "actAddUser", "actInviteUser", "actCreateInvoice", "actCreatePayment",
/// "actCreateDeposit", "actCreateWorkTime"). Filled at start-up by those subsystems; an action without its
/// hook stays disabled with a hint saying so. Main thread.
using TDashboardShortcutHooks = QHash<QString, std::function<void()>>;
TDashboardShortcutHooks &DashboardShortcutHooks();

/// Main thread; created by the frame manager while the dashboard window exists.
class TfraDashboardShortcuts : public TfraDashboardBase
{
    Q_OBJECT

public:
    static constexpr int FrameID = dfShortcuts;

    explicit TfraDashboardShortcuts(QWidget *AOwner);
    ~TfraDashboardShortcuts() override;

    int GetFrameID() const override { return FrameID; }
    QString GetFrameCaption() const override { return QStringLiteral("Shortcuts"); }
    TfraBase *GetBaseFrame() override { return nullptr; }
    void Reload() override { }
    bool UpdateAllControls() override;
    void BeforeActivate() override;
    void AfterActivate() override;
    void AfterDeactivate(bool ADestroying) override;
    void OnGlobalChangeSkinEvent() override;

    /// The page's action of the name ("actActionsNewCustomer", "actViewPermissions", ...); null for none.
    TAction *Action(const QString &AName) const { return FActions.value(AName); }
    TShortcutsController &Controller() const { return *FShortcutsController; }
    TFlowChart *WorkflowChart() const { return dxFlowChartWorkflow; }
    TFlowChart *AdministrationChart() const { return dxFlowChartAdministration; }
    QTabWidget *DiagramTabs() const { return lgRoot; }
    QWidget *SidePanel() const { return lcCurrentView; }

private:
    TAction *AddAction(const QString &AName, const QString &ACaption, std::function<void()> AExecute);
    void BuildDiagrams();
    void BindShortcuts();
    void DockSidePanel();
    void HandleUserNotification(const TDBC_MonitorTransaction &ATransaction);
    void ExportCurrentConnection();

    QTabWidget *lgRoot;
    TFlowChart *dxFlowChartWorkflow;
    TFlowChart *dxFlowChartAdministration;
    QWidget *lcCurrentView;
    QLabel *lblDescription;
    QPushButton *btnPermissions;
    TBar *barActions;
    QHash<QString, TAction *> FActions;
    std::unique_ptr<TDelayedEvent> FDelayedEvent;
    std::unique_ptr<TShortcutsController> FShortcutsController;
};

} // namespace bcv
