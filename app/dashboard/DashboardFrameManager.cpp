/*
 * Keeps the dashboard's page classes and the pages made from them, and switches which one is
 * active. ShowFrame looks for a page already made, else makes one from its class, and passes it to
 * ActivateFrame, which takes the old page out and puts the new one in. A new page's first Reload
 * waits in the synchroniser's idle queue. A DPI change frees the idle pages, so a pointer to a
 * page that is not active may go stale.
 */
#include "app/dashboard/DashboardFrameManager.h"

#include "app/dashboard/FrameDashboardBase.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDpiManager.h"
#include "gui/VdcMainForm.h"

#include <QLayout>

namespace bcv {

TDashboardFrameManager::TDashboardFrameManager(TStdWinSynchronizer *ASynchronizer) : FSynchronizer(ASynchronizer)
{
    SubscribeDpiChanged(false, TDpiChangedHandler(this, &TDashboardFrameManager::DpiChanged));
}

TDashboardFrameManager::~TDashboardFrameManager()
{
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TDashboardFrameManager::DpiChanged));
    if (TfraDashboardBase *active = FActiveFrame) {
        active->BeforeDeactivate(true);
        // Cleared between the two calls, so ActiveFrame() is already null when the page hears that
        // it was deactivated.
        FActiveFrame = nullptr;
        active->AfterDeactivate(true);
    }
    // The list is emptied first, so code run while the pages are deleted finds FrameCount() at 0
    // instead of half-freed entries.
    const QList<TfraDashboardBase *> frames = std::exchange(FFrames, {});
    for (TfraDashboardBase *frame : frames) {
        frame->SetInitialized(false);
        delete frame;
    }
}

void TDashboardFrameManager::RegisterFrame(TDashboardFrameClass AFrameClass)
{
    FFrameClasses.push_back(std::move(AFrameClass));
}

void TDashboardFrameManager::UnregisterFrame(int AFrameID)
{
    for (auto it = FFrameClasses.begin(); it != FFrameClasses.end(); ++it)
        if (it->FrameID == AFrameID) {
            FFrameClasses.erase(it);
            return;
        }
}

void TDashboardFrameManager::ShowFrame(int AFrameID, QWidget *APlace)
{
    const std::shared_ptr<IAutoHourglass> hourglass = TVdcMainForm::AutoHourglass();
    QWidget *form = APlace ? APlace->window() : nullptr;
    const bool visible = form && form->isVisible();
    TfraDashboardBase *frame = nullptr;
    // Made pages are searched before classes, so a page whose class was unregistered can still be
    // shown.
    for (TfraDashboardBase *created : FFrames)
        if (created->GetFrameID() == AFrameID) {
            frame = created;
            break;
        }
    bool isNew = false;
    if (!frame) {
        for (const TDashboardFrameClass &frameClass : FFrameClasses)
            if (frameClass.FrameID == AFrameID) {
                frame = frameClass.Create(APlace);
                frame->hide();
                frame->SetInitialized(true);
                FFrames.append(frame);
                isNew = true;
                break;
            }
    }
    if (frame) {
        if (frame != FActiveFrame) {
            if (visible)
                form->setUpdatesEnabled(false);
            // Painting is off during the switch to hide the half-built state; it must come back on
            // after an exception too, or the window would stay frozen.
            try {
                ActivateFrame(frame, APlace);
            } catch (...) {
                if (visible)
                    form->setUpdatesEnabled(true);
                throw;
            }
            if (visible) {
                form->setUpdatesEnabled(true);
                form->update();
            }
        }
    } else {
        ActivateFrame(nullptr, APlace);
    }
    if (isNew) {
        // The page may be freed before the idle moment comes, for example by DpiChanged; the guard
        // then turns null and the reload is dropped.
        QPointer<TfraDashboardBase> guard(frame);
        FSynchronizer->Idle([guard] {
            if (guard && guard->Initialized())
                guard->Reload();
        });
    }
}

void TDashboardFrameManager::ActivateFrame(TfraDashboardBase *AFrame, QWidget *APlace)
{
    TfraDashboardBase *previous = FActiveFrame;
    if (previous)
        previous->BeforeDeactivate(false);
    // No page counts as active during the switch; if a step below throws, it stays that way.
    FActiveFrame = nullptr;
    if (AFrame) {
        AFrame->AssignRibbonMenu();
        AFrame->BeforeActivate();
        // A page created with the place as its parent is not yet in the layout, so the parent
        // alone does not settle it.
        if (AFrame->parentWidget() != APlace || (APlace && APlace->layout() && APlace->layout()->indexOf(AFrame) < 0)) {
            AFrame->setParent(APlace);
            if (APlace && APlace->layout())
                APlace->layout()->addWidget(AFrame);
        }
        if (APlace)
            AFrame->SetParentForm(APlace->window());
    }
    if (previous)
        previous->AfterDeactivate(false);
    FActiveFrame = AFrame;
    if (AFrame)
        AFrame->AfterActivate();
}

void TDashboardFrameManager::DpiChanged(int ANewDpi, double AScaleFactor)
{
    Q_UNUSED(ANewDpi);
    Q_UNUSED(AScaleFactor);
    // Runs backwards because takeAt moves the later entries down.
    for (int i = int(FFrames.size()) - 1; i >= 0; --i)
        if (FFrames.at(i) != FActiveFrame) {
            TfraDashboardBase *frame = FFrames.takeAt(i);
            frame->SetInitialized(false);
            delete frame;
        }
}

} // namespace bcv
