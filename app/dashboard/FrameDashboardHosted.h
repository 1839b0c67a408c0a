// The list and calendar pages of the dashboard host inner frames that their own subsystems make: each
// subsystem registers a factory for its page at start-up. A page without a registered factory says that
// it is not available.
#pragma once

#include "app/dashboard/FrameDashboardBase.h"

#include <QHash>
#include <functional>

class QLabel;

namespace bcv {

class TfraDashboardHosted;

/// What a subsystem's factory hands back: the inner frame (a child of the given parent) and, optionally,
/// its bars for the page's ribbon and its caption of the item count.
struct TDashboardInnerFrame {
    TfraBase *Frame = nullptr;
    /// Called with the page's bar manager once, to add the subsystem's own bars (from bar 1 on).
    std::function<void(TBarManager &ABarManager)> AddBars;
    std::function<QString()> ItemCountInfo;
};
using TDashboardInnerFrameFactory = std::function<TDashboardInnerFrame(TfraDashboardHosted &APage, QWidget *AParent)>;

/// The factories by frame id (dfCustomers … dfCalendar). Filled at start-up by the subsystems that own the
/// inner frames; main thread.
QHash<int, TDashboardInnerFrameFactory> &DashboardInnerFrameFactories();

/// A page that hosts one inner frame. Main thread.
class TfraDashboardHosted : public TfraDashboardBase
{
    Q_OBJECT

public:
    TfraDashboardHosted(QWidget *AOwner, int AFrameID, const QString &ACaption, const QString &ALayoutName);
    int GetFrameID() const override { return FFrameID; }
    QString GetFrameCaption() const override { return FCaption; }
    /// The inner frame, none while no subsystem provides one.
    TfraBase *GetBaseFrame() override { return FInner.Frame; }
    bool UpdateAllControls() override;
    QString GetItemCountInfo() const override;
    /// The text shown while no inner frame exists.
    QLabel *UnavailableLabel() const { return FUnavailable; }

private:
    int FFrameID;
    QString FCaption;
    TDashboardInnerFrame FInner;
    QLabel *FUnavailable = nullptr;
};

#define BCV_DASHBOARD_HOSTED_PAGE(AClass, AId, ACaption, ALayout)                                                      \
    class AClass : public TfraDashboardHosted                                                                          \
    {                                                                                                                  \
    public:                                                                                                            \
        static constexpr int FrameID = AId;                                                                            \
        explicit AClass(QWidget *AOwner)                                                                               \
            : TfraDashboardHosted(AOwner, AId, QStringLiteral(ACaption), QStringLiteral(ALayout))                      \
        { }                                                                                                            \
    };

BCV_DASHBOARD_HOSTED_PAGE(TfraDashboardCustomers, dfCustomers, "Clients", "TfraDashboardCustomersFrame")
BCV_DASHBOARD_HOSTED_PAGE(TfraDashboardTasks, dfTasks, "Tasks", "TfraDashboardTasksFrame")
BCV_DASHBOARD_HOSTED_PAGE(TfraDashboardProjects, dfProjects, "Projects", "TfraDashboardProjectsFrame")
BCV_DASHBOARD_HOSTED_PAGE(TfraDashboardProblems, dfProblems, "Problems", "TfraDashboardProblemsFrame")
BCV_DASHBOARD_HOSTED_PAGE(TfraDashboardEmails, dfEmails, "Emails", "TfraDashboardEmailsFrame")
BCV_DASHBOARD_HOSTED_PAGE(TfraDashboardCalendar, dfCalendar, "Calendar", "TfraDashboardCalendarFrame")

#undef BCV_DASHBOARD_HOSTED_PAGE

} // namespace bcv
