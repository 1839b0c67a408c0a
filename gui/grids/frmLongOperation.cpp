/*
 * Runs a long operation behind a modal log window and registers how the program treats its window
 * classes. ExecuteLongOperation creates the form on the stack, starts the log frame's iteration
 * and then enters the modal loop; the callback at the end of the run sets the modal result from
 * which the answer is taken. Until the log frame agrees, closeEvent refuses to close.
 */
#include "gui/grids/frmLongOperation.h"

#include "gui/BarMenuManager.h"
#include "gui/VdcMainForm.h"
#include "platform/widgets/BarManager.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace bcv {

TfrmLongOperation::TfrmLongOperation(QWidget *AParent) : TfrmBarManagerModalBase(AParent)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmLongOperation.BarManager");
    setWindowTitle(QStringLiteral("Long operation in process"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    fraLog = new TfraLog(ContentPanel());
    auto *layout = new QVBoxLayout(ContentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraLog);
    SetRibbonVisible(false);
    SetStatusBarVisible(false);
    resize(600, 450);
}

void TfrmLongOperation::closeEvent(QCloseEvent *AEvent)
{
    // The callback of a running iteration refers to the form and its log frame, and both are
    // destroyed when ExecuteLongOperation returns, so the window must outlast the run.
    if (!fraLog->CanCloseForm()) {
        AEvent->ignore();
        return;
    }
    TfrmBarManagerModalBase::closeEvent(AEvent);
}

bool ExecuteLongOperation(const TVdcActionDescription &AActionDescription, int ACount,
    TfraLog::TThreadedIteratorByIndex AIterator, TfraLog::TThreadedStopHandler AStopHandler,
    TfraLog::TThreadedResultGetter AFinishResultGetter, TfraLog::TThreadedResultGetter AStartResultGetter,
    TfraLog::TThreadedObjectNameGetterByIndex AObjectNameGetter)
{
    TfrmLongOperation form(TVdcMainForm::MainForm());
    form.InitializeForm();
    form.Load();
    TfraLog *log = form.LogFrame();
    log->CreateInfoPanel(&form);
    // The run has to be started before ShowModal, which does not return until the window closes.
    log->IterateThreaded(AActionDescription, ACount, std::move(AIterator), std::move(AObjectNameGetter),
        std::move(AStartResultGetter), std::move(AFinishResultGetter), std::move(AStopHandler),
        [&form, log] { form.SetModalResult(log->IsAborted() ? mrAbort : mrOk); });
    // Any result other than mrAbort answers true.
    return form.ShowModal() != mrAbort;
}

void RegisterBarManagerBaseBehaviors()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmLongOperation>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
    // Registered so that modal windows and their descendants get the program's font.
    TVdcMainForm::RegisterStandardFormBehavior<TfrmBarManagerModalBase>([](QWidget *) {});
    TVdcMainForm::RegisterStandardFormBehavior<TfrmBarManagerBase>([](QWidget *AForm) {
        auto *form = qobject_cast<TfrmBarManagerBase *>(AForm);
        // The behaviour receives a plain QWidget; one that is not a bar manager form is left
        // alone.
        if (!form)
            return;
        if (TBarMenuManager *menus = form->GetBarMenuManager())
            menus->UpdateMenuGlyphs();
        // The customisation window is bound once it has opened, through the window's event queue.
        const QPointer<TfrmBarManagerBase> target(form);
        // The handler stays with the bar manager and its work is queued, so it holds guarded
        // pointers: both are tested again when the call runs, as either window may be gone by
        // then.
        form->BarManager()->SetOnShowCustomizingForm([target](TBarManager *, QWidget *ACustomizingForm) {
            const QPointer<QWidget> customizing(ACustomizingForm);
            QMetaObject::invokeMethod(
                target,
                [target, customizing] {
                    if (target && customizing)
                        target->BindMenuCustomization(customizing);
                },
                Qt::QueuedConnection);
        });
        // Modal windows must be told apart here, because the behaviour registered for their own
        // base above does nothing to the form.
        if (qobject_cast<TfrmBarManagerModalBase *>(form))
            TVdcMainForm::SetStandardFormBehavior(form);
        else
            TVdcMainForm::ChangeWindowState(form);
    });
}

} // namespace bcv
