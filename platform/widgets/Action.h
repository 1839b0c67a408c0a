// Commands as windows offer them: an action with caption, hint, picture, visibility, enabled and
// check state that every linked button and menu entry shows, and the link through which a control
// follows its action.
#pragma once

#include <QAction>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

namespace bcv {

class TImageList;

/// A QAction with the properties commands are described by: a picture addressed by index in an
/// image list, a hint kept apart from the caption, and the auto-check flag (a checkable action that
/// toggles when it executes). Main thread; owned by its Qt parent. The image list is borrowed and must
/// outlive the action. Nothing here throws.
///
/// Note that QAction disables a hidden action and enables it again when shown unless it was disabled
/// explicitly; callers that hide an action disable it first when it must stay disabled.
class TAction : public QAction
{
    Q_OBJECT

public:
    explicit TAction(QObject *AParent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString &ACaption) { setText(ACaption); }
    QString Hint() const { return FHint; }
    void SetHint(const QString &AHint);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AImageIndex);
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *AImages);
    bool AutoCheck() const { return isCheckable(); }
    void SetAutoCheck(bool AAutoCheck) { setCheckable(AAutoCheck); }

    /// What executing the action runs: one handler, as a command has one owner; a later one replaces
    /// an earlier. AOwner identifies who installed it, so that ClearOnExecute removes only its own.
    using TExecuteHandler = std::function<void()>;
    void SetOnExecute(TExecuteHandler AHandler, const void *AOwner = nullptr);
    void ClearOnExecute(const void *AOwner);

    /// Runs the action as a click on a linked control does: an auto-check action toggles, then
    /// `triggered` is emitted and the execute handler runs (its exceptions go to
    /// HandleCommandException). Does nothing while the action is disabled or hidden; returns whether
    /// it ran.
    bool Execute();

private:
    void UpdateIcon();

    QString FHint;
    int FImageIndex = -1;
    TImageList *FImages = nullptr;
    TExecuteHandler FOnExecute;
    const void *FOnExecuteOwner = nullptr;
};

/// The properties a linked control takes over from its action.
struct TActionState {
    QString Caption;
    QString Hint;
    int ImageIndex = -1;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;

    static TActionState Of(const TAction &AAction);
};

/// Which properties of an action changed.
enum TActionProperty : unsigned {
    apCaption = 1,
    apHint = 2,
    apImageIndex = 4,
    apEnabled = 8,
    apVisible = 16,
    apChecked = 32,
    apAll = 63,
};

/// Keeps a control in step with its action: when the action is assigned every property is handed to
/// the control, afterwards only those that changed on the action, so that a property the control set
/// itself (a caption in another case) stays until the action's own value changes. Main thread; owned by
/// the control. The handler must not throw.
class TActionLink
{
public:
    using THandler = std::function<void(unsigned AChanged, const TActionState &AState)>;

    explicit TActionLink(THandler AHandler);
    ~TActionLink();
    TActionLink(const TActionLink &) = delete;
    TActionLink &operator=(const TActionLink &) = delete;

    TAction *Action() const { return FAction; }
    /// Links another action (or none) and hands all its properties to the control.
    void SetAction(TAction *AAction);

private:
    void ActionChanged();

    THandler FHandler;
    QPointer<TAction> FAction;
    TActionState FState;
    QMetaObject::Connection FChanged;
    QMetaObject::Connection FToggled;
    QMetaObject::Connection FDestroyed;
};

/// Where exceptions of command handlers end: views run click and execute handlers from Qt's event
/// dispatch, which must not see exceptions. The handler receives the message of every exception but
/// EAbort. The default reports to the thread error hook; the GUI start-up installs the error box.
/// Main thread.
using TCommandErrorHandler = std::function<void(const QString &AMessage)>;
/// Installs the handler (an empty one restores the default) and returns the previous one.
TCommandErrorHandler SetCommandErrorHandler(TCommandErrorHandler AHandler);
/// Hands an exception to the handler. Never throws.
void HandleCommandException(std::exception_ptr AError) noexcept;
/// Runs a command handler, handing what it throws to HandleCommandException.
template<class F> void RunCommand(F &&AProc) noexcept
{
    try {
        AProc();
    } catch (...) {
        HandleCommandException(std::current_exception());
    }
}

} // namespace bcv
