// Commands of windows and frames: an action view drives one action and the controls linked to it
// through the screen's callbacks (shown, enabled, valid, permitted, confirmed, executed) with
// captions built from the command's description; the action manager owns a window's views,
// re-evaluates them in one pass and batches the repainting of their bar managers.
#pragma once

#include "gui/CountedFunction.h"
#include "gui/VdcActionCaptionBuilder.h"
#include "platform/widgets/Action.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class QWidget;

namespace bcv {

class TBarManager;
class TImageList;
class TStdClock;
class TStdWinSynchronizer;
class TVdcActionLinkedControls;
class TVdcActionManager;

/// One command. Main thread. Created by Link (or a descendant's constructor and
/// TVdcActionManager::Add), configured by the fluent setters, re-evaluated by its manager's
/// UpdateAllControls and owned by the manager. An action passed in is borrowed and must outlive the
/// view's use (a view freed after it leaves it alone); without one the view makes and owns its own. Callbacks are
/// counted function objects: a list refuses the same handle twice. Execution (a click on any linked control runs the
/// action, which runs FireExecuteEvent) goes: enabled, pending edit posted, valid, permitted, confirmed, executor; the
/// first step that fails ends it. Exceptions of callbacks pass to the caller of FireExecuteEvent; a click hands them to
/// HandleCommandException (the error box).
class TVdcActionView
{
public:
    /// What a shown action does while its owner is not visible.
    enum TInvisibleOwnerBehavior { iobShow = 0, iobDisable = 1, iobHide = 2 };

    /// False hides the action.
    using TShower = TCountedFunction<bool()>;
    /// False disables the action.
    using TEnabler = TCountedFunction<bool()>;
    /// A non-empty text is why the action is not valid now.
    using TValidator = TCountedFunction<QString()>;
    /// A non-empty text is why the current user may not perform the action.
    using TPermissioner = TCountedFunction<QString()>;
    /// Fills the Yes description, the No description and the question; an empty question needs no
    /// confirmation.
    using TYesNoConfirmator
        = TCountedFunction<void(QString &AYesDescription, QString &ANoDescription, QString &AQuestion)>;
    using TExecutor = TCountedFunction<void()>;
    using TItemCountGetter = TVdcActionCaptionBuilder::TItemCountGetter;

    /// Links the controls (see AddLinkedControls); does not add the view to the manager.
    TVdcActionView(
        TVdcActionManager *AActionManager, const QList<QObject *> &ALinkedControls, TAction *AAction = nullptr);
    virtual ~TVdcActionView();
    TVdcActionView(const TVdcActionView &) = delete;
    TVdcActionView &operator=(const TVdcActionView &) = delete;

    /// A view over an existing action, added to the manager, captioned with the action's caption.
    static TVdcActionView &Link(
        TVdcActionManager *AActionManager, TAction *AAction, const QList<QObject *> &ALinkedControls);
    /// A view with its own action, added to the manager.
    static TVdcActionView &Link(TVdcActionManager *AActionManager, const QList<QObject *> &ALinkedControls);

    // ---- Fluent set-up ----------------------------------------------------------------------------
    TVdcActionView &SetActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
        const QString &AObjectNameSingle, const QString &AObjectNamePlural,
        TItemCountGetter AItemCountGetter = nullptr);
    TVdcActionView &SetActionInfo(
        const QString &ACustomCaptionName, const QString &ACaptionNameTemplate, TItemCountGetter AItemCountGetter);
    TVdcActionView &SetActionInfo(const QString &ACustomCaptionName);
    TVdcActionView &SetActionSmallImageIndex(int ASmallImageIndex, TImageList *ASmallImageList = nullptr);
    TVdcActionView &SetActionLargeImageIndex(int ALargeImageIndex, TImageList *ALargeImageList = nullptr);
    TVdcActionView &SetIfOwnerInvisible(TInvisibleOwnerBehavior AInvisibleOwnerBehavior);
    TVdcActionView &ClearEnablers();
    TVdcActionView &AddOnEnable(const TEnabler &AEnabler);
    TVdcActionView &RemoveOnEnable(const TEnabler &AEnabler);
    /// Clears the enablers and adds one that always answers false.
    TVdcActionView &Disable();
    TVdcActionView &ClearValidators();
    TVdcActionView &AddOnValidate(const TValidator &AValidator);
    /// An empty confirmator installs the default one ("Are you sure to …?").
    TVdcActionView &SetOnConfirm(const TYesNoConfirmator &AYesNoConfirmator = nullptr);
    TVdcActionView &AddOnPermit(const TPermissioner &APermissioner);
    TVdcActionView &SetOnShow(const TShower &AShower);
    /// Installs a shower that always answers false.
    TVdcActionView &Hide();
    TVdcActionView &SetOnExecute(const TExecutor &AExecutor);
    /// True (the default): validators run when the command runs and a failure shows its reason;
    /// false: failing validators also disable the action.
    TVdcActionView &SetInteractiveValidationMode(bool AInteractive);
    /// Links more controls: an action without caption first takes the caption of the first large bar
    /// button or push button that has one. Raises "Unrecognized control class in
    /// TActionView.AddLinkedControls: " and the class name for another kind (it is linked already).
    TVdcActionView &AddLinkedControls(const QList<QObject *> &ALinkedControls);

    // ---- State ------------------------------------------------------------------------------------
    TAction *Action() const { return FAction; }
    TVdcActionManager *ActionManager() const { return FActionManager; }
    TVdcActionCaptionBuilder &CaptionBuilder() { return *FActionCaptionBuilder; }
    TVdcActionLinkedControls &LinkedControls() { return *FActionLinkedControls; }
    int SmallImageIndex() const;
    int LargeImageIndex() const { return FLargeImageIndex; }
    const QString &ActionCaption() const { return FActionCaptionBuilder->ActionCaption(); }
    bool ActionChecked() const;
    /// Turns on the action's auto-check when off, sets its check state and that of the bar buttons.
    void SetActionChecked(bool AChecked);
    const QString &ActionNameActive() const { return FActionCaptionBuilder->ActionNameActive(); }
    const QString &ActionNamePassive() const { return FActionCaptionBuilder->ActionNamePassive(); }
    const QString &ObjectNameSingle() const { return FActionCaptionBuilder->ObjectNameSingle(); }
    const QString &ObjectNamePlural() const { return FActionCaptionBuilder->ObjectNamePlural(); }
    const QString &NotPermittedMessageText() const { return FNotPermittedMessageText; }
    bool InteractiveValidationMode() const { return FInteractiveValidationMode; }
    TVdcActionView *Prev() const { return FPrev; }
    TVdcActionView *Next() const { return FNext; }

    // ---- Evaluation, in the order of the original slots ---------------------------------------------
    /// Rebuilds the texts that depend on the description (here the not-permitted message).
    virtual void BuildCaption();
    virtual bool IsShown();
    virtual bool IsEnabled();
    /// Silent: true when no permissioner gives a reason.
    virtual bool IsPermitted();
    /// May show the first validator's reason in the error box.
    virtual bool IsValid();
    /// May ask the user.
    virtual bool ConfirmExecute();
    /// Shows the first refusal in the error box.
    virtual bool CheckPermissions();
    /// Shows, hides, enables and disables the action and its controls; touches the controls only on a
    /// change of the action's state; refreshes caption and pictures while shown.
    virtual void UpdateControl(bool AIsOwnerReady, bool AIsOwnerVisible);
    /// Raises "The base method TActionView.FireExecuteEvent is not overridden in the descendant: " and
    /// the class name in a descendant that does not override it.
    virtual void FireExecuteEvent();
    /// AMessageText and "Do you want to continue?", or the default question; true for Yes.
    virtual bool DisplayYesNoConfirmationDialog(const QString &AMessageText);

    /// "Are you sure to delete client?"
    QString DefaultQuestion() const;

protected:
    /// Whether this object is of a class derived from TVdcActionView.
    bool IsDescendant() const;
    bool HasExecutor() const { return static_cast<bool>(FExecutor); }
    const TExecutor &Executor() const { return FExecutor; }

private:
    friend class TVdcActionManager;
    void BindControl(QObject *AControl);
    bool FinalShowRule() const;

    QPointer<TAction> FAction;
    bool FOwnsAction;
    TVdcActionManager *FActionManager;
    std::unique_ptr<TVdcActionLinkedControls> FActionLinkedControls;
    std::unique_ptr<TVdcActionCaptionBuilder> FActionCaptionBuilder;
    TVdcActionView *FPrev = nullptr;
    TVdcActionView *FNext = nullptr;
    TShower FShower;
    int FLargeImageIndex = -1;
    bool FInteractiveValidationMode = true;
    QVector<TValidator> FValidators;
    TYesNoConfirmator FYesNoConfirmator;
    QString FNotPermittedMessageText;
    QVector<TPermissioner> FPermissioners;
    TExecutor FExecutor;
    QVector<TEnabler> FEnablers;
    TInvisibleOwnerBehavior FInvisibleOwnerBehavior = iobShow;
    QList<QPointer<TBarManager>> FRegisteredBarManagers;
};

/// Owns the views of one window or frame. Main thread. The form is borrowed (its focused editor is
/// committed before a command runs). Bar managers that hold linked items are counted in one
/// process-wide table across all managers, so a ribbon shared by a window and its frames is locked
/// and released as one: it stays locked from the first update in which its owner was not ready until
/// 1 ms after the first later update in which it is, and a burst of updates ends in one repaint.
class TVdcActionManager
{
public:
    /// AClock (default the system clock) times the delayed release; it must outlive the manager.
    explicit TVdcActionManager(QWidget *AForm = nullptr, TStdClock *AClock = nullptr);
    /// Releases the bar managers it keeps locked, then frees the views.
    virtual ~TVdcActionManager();
    TVdcActionManager(const TVdcActionManager &) = delete;
    TVdcActionManager &operator=(const TVdcActionManager &) = delete;

    QWidget *Form() const { return FForm; }
    void SetForm(QWidget *AForm) { FForm = AForm; }

    /// Takes the view; a view sharing its action with an earlier one without successor becomes that
    /// one's successor, so only the last of them is updated.
    template<class TView> TView &Add(std::unique_ptr<TView> AActionView)
    {
        TView &view = *AActionView;
        AddView(std::unique_ptr<TVdcActionView>(std::move(AActionView)));
        return view;
    }
    int Count() const { return int(FActions.size()); }
    TVdcActionView &View(int AIndex) const { return *FActions.at(size_t(AIndex)); }

    void AddBarManager(TBarManager *ABarManager);
    void DeleteBarManager(TBarManager *ABarManager);
    void BarManagerBeginUpdate(bool AIsOwnerReady);
    void BarManagerEndUpdate(bool AIsOwnerReady);
    void BarManagerBeginFullUpdate();
    void BarManagerEndFullUpdate();
    /// Updates every view without successor in order of addition, inside one bar-manager update.
    virtual void UpdateAllControls(bool AIsOwnerReady, bool AIsOwnerVisible);
    /// Commits the focused editor's pending input; false keeps the command from running.
    bool PostEditValue();

    /// The registrations of a bar manager in the process-wide table (0 when it has no entry) and
    /// whether the table holds it locked.
    static int BarManagerUsedCount(const TBarManager *ABarManager);
    static bool IsBarManagerUpdatePending(const TBarManager *ABarManager);

private:
    void AddView(std::unique_ptr<TVdcActionView> AActionView);
    void LockBarManagers();
    void ScheduleRelease();
    void ReleaseBarManagers();

    QPointer<QWidget> FForm;
    std::vector<std::unique_ptr<TVdcActionView>> FActions;
    QList<QPointer<TBarManager>> FBarManagers;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    int FBarManagerUpdateLockCount = 0;
};

} // namespace bcv
