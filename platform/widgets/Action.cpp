/*
 * Runs commands and keeps controls in step with them. Triggering an action reaches its execute
 * handler through RunCommand, so what the handler throws ends in HandleCommandException and from
 * there in the installed error handler or the thread error hook. In the other direction, a
 * property change makes the action emit its change signal; a TActionLink compares a fresh
 * TActionState with the one it kept and passes on the differences.
 */
#include "platform/widgets/Action.h"

#include "foundation/core/Exception.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "platform/widgets/ImageList.h"

namespace bcv {

TAction::TAction(QObject *AParent) : QAction(AParent)
{
    connect(this, &QAction::triggered, this, [this] {
        // The handler may replace itself while it runs.
        const TExecuteHandler handler = FOnExecute;
        if (handler)
            RunCommand(handler);
    });
}

void TAction::SetOnExecute(TExecuteHandler AHandler, const void *AOwner)
{
    FOnExecute = std::move(AHandler);
    FOnExecuteOwner = AOwner;
}

// An owner whose handler has since been replaced changes nothing here, so a late clean-up cannot
// remove its successor's handler. A null owner matches a handler installed without one.
void TAction::ClearOnExecute(const void *AOwner)
{
    if (FOnExecuteOwner != AOwner)
        return;
    FOnExecute = nullptr;
    FOnExecuteOwner = nullptr;
}

void TAction::SetHint(const QString &AHint)
{
    if (FHint == AHint)
        return;
    // Stored before the tips are set, because setToolTip emits changed and a linked control then
    // reads Hint. The further signal from setStatusTip finds no difference in ActionChanged.
    FHint = AHint;
    setToolTip(AHint);
    setStatusTip(AHint);
}

void TAction::SetImageIndex(int AImageIndex)
{
    if (FImageIndex == AImageIndex)
        return;
    FImageIndex = AImageIndex;
    UpdateIcon();
    emit changed();
}

void TAction::SetImages(TImageList *AImages)
{
    if (FImages == AImages)
        return;
    FImages = AImages;
    UpdateIcon();
    emit changed();
}

bool TAction::Execute()
{
    // Checked here because trigger does nothing on a disabled action, and the result would still
    // be true. True does not mean the handler succeeded: its exceptions do not come back to this
    // caller.
    if (!isEnabled() || !isVisible())
        return false;
    trigger();
    return true;
}

void TAction::UpdateIcon()
{
    setIcon(FImages ? FImages->GetIcon(FImageIndex) : QIcon());
}

TActionState TActionState::Of(const TAction &AAction)
{
    TActionState state;
    state.Caption = AAction.Caption();
    state.Hint = AAction.Hint();
    state.ImageIndex = AAction.ImageIndex();
    state.Enabled = AAction.isEnabled();
    state.Visible = AAction.isVisible();
    state.Checked = AAction.isChecked();
    return state;
}

TActionLink::TActionLink(THandler AHandler) : FHandler(std::move(AHandler)) { }

// The connections capture this without a context object, so Qt would not drop them with the link;
// an action that outlives it would call into a destroyed object.
TActionLink::~TActionLink()
{
    SetAction(nullptr);
}

// Linking the same action again hands over nothing, and linking none leaves the control as it was,
// since the handler is not called.
void TActionLink::SetAction(TAction *AAction)
{
    if (FAction == AAction)
        return;
    QObject::disconnect(FChanged);
    QObject::disconnect(FToggled);
    QObject::disconnect(FDestroyed);
    FAction = AAction;
    if (!AAction)
        return;
    FChanged = QObject::connect(AAction, &QAction::changed, [this] { ActionChanged(); });
    FToggled = QObject::connect(AAction, &QAction::toggled, [this] { ActionChanged(); });
    FDestroyed = QObject::connect(AAction, &QObject::destroyed, [this] { FAction = nullptr; });
    FState = TActionState::Of(*AAction);
    FHandler(apAll, FState);
}

void TActionLink::ActionChanged()
{
    if (!FAction)
        return;
    const TActionState state = TActionState::Of(*FAction);
    unsigned changed = 0;
    if (state.Caption != FState.Caption)
        changed |= apCaption;
    if (state.Hint != FState.Hint)
        changed |= apHint;
    if (state.ImageIndex != FState.ImageIndex)
        changed |= apImageIndex;
    if (state.Enabled != FState.Enabled)
        changed |= apEnabled;
    if (state.Visible != FState.Visible)
        changed |= apVisible;
    if (state.Checked != FState.Checked)
        changed |= apChecked;
    // Stored before the handler runs, so a change the handler causes is compared with the new
    // state. If caption and enabled changed, the handler gets 1 + 8 = 9; with no difference it is
    // not called.
    FState = state;
    if (changed)
        FHandler(changed, state);
}

namespace {

TCommandErrorHandler &CommandErrorHandler()
{
    static TCommandErrorHandler handler;
    return handler;
}

} // namespace

TCommandErrorHandler SetCommandErrorHandler(TCommandErrorHandler AHandler)
{
    TCommandErrorHandler previous = std::move(CommandErrorHandler());
    CommandErrorHandler() = std::move(AHandler);
    return previous;
}

void HandleCommandException(std::exception_ptr AError) noexcept
{
    bool isAbort = false;
    const QString message = ExceptionMessage(AError, &isAbort);
    if (isAbort)
        return;
    // A copy, so the handler may install another one while it runs.
    const TCommandErrorHandler handler = CommandErrorHandler();
    if (!handler) {
        ReportThreadError(QStringLiteral("command"), message);
        return;
    }
    try {
        handler(message);
    } catch (...) {
        ReportThreadError(QStringLiteral("command error handler"), std::current_exception());
    }
}

} // namespace bcv
