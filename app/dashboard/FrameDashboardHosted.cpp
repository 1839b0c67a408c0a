/*
 * Fills a dashboard page with the inner frame that the factory registered for its id makes, or
 * with a label when there is none. The lookup happens once, in the constructor, so a factory
 * registered later does not reach an existing page.
 */
#include "app/dashboard/FrameDashboardHosted.h"

#include "app/dashboard/FormDashboardMainForm.h"
#include "foundation/text/Format.h"
#include "platform/widgets/BarManager.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bcv {

QHash<int, TDashboardInnerFrameFactory> &DashboardInnerFrameFactories()
{
    // Created on first call, so registration works whatever the order of static initialisation.
    static QHash<int, TDashboardInnerFrameFactory> factories;
    return factories;
}

TfraDashboardHosted::TfraDashboardHosted(
    QWidget *AOwner, int AFrameID, const QString &ACaption, const QString &ALayoutName)
    : TfraDashboardBase(AOwner, ALayoutName + QStringLiteral(".BarManager")), FFrameID(AFrameID), FCaption(ACaption)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An unknown id gives an empty function, which leaves FInner.Frame null.
    const TDashboardInnerFrameFactory factory = DashboardInnerFrameFactories().value(AFrameID);
    if (factory)
        FInner = factory(*this, this);
    if (FInner.Frame) {
        layout->addWidget(FInner.Frame);
        // These callbacks read the page's state when called, not now: the page is not yet
        // initialised here.
        FInner.Frame->SetFrameActuallyVisible([this] { return IsActive(); });
        FInner.Frame->SetFrameOwnerReady([this] { return Initialized(); });
        FInner.Frame->SetFrameOwnerUAC([this](bool) { FireUpdateAllControls(); });
        if (FInner.AddBars)
            FInner.AddBars(*bmFrame);
    } else {
        FUnavailable = new QLabel(
            Format(QStringLiteral("The %0:s page is not available in this version of Brindlecove."), {ACaption}), this);
        FUnavailable->setObjectName(QStringLiteral("lblUnavailable"));
        FUnavailable->setAlignment(Qt::AlignCenter);
        FUnavailable->setWordWrap(true);
        layout->addWidget(FUnavailable);
    }
}

bool TfraDashboardHosted::UpdateAllControls()
{
    if (!TfraDashboardBase::UpdateAllControls())
        return false;
    // An inactive page must not overwrite the active page's count.
    if (IsActive())
        if (TfrmDashboardMainForm *window = GetMainDashboardForm())
            window->UpdateItemCountInfo(GetItemCountInfo());
    return true;
}

QString TfraDashboardHosted::GetItemCountInfo() const
{
    return FInner.ItemCountInfo ? FInner.ItemCountInfo() : QStringLiteral("Items:");
}

} // namespace bcv
