/*
 * Joins a command's action, controls and callbacks in a view, and lets a manager refresh the views
 * of a form together. On a refresh the manager locks the bar managers if needed, and each updated
 * view works out visibility, enabled state and caption and pushes the changes to its controls. On
 * execution a view posts the pending edit, then validates, checks permissions, asks for
 * confirmation and only then calls the executor. Locks and use counts of bar managers sit in one
 * process-wide table, because several action managers can share a bar manager.
 */
#include "gui/VdcActionView.h"

#include "foundation/core/ClassName.h"
#include "foundation/core/Exception.h"
#include "foundation/text/Format.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcActionLinkedControls.h"
#include "gui/VdcDlgMessageBox.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/EditValuePoster.h"

#include <QAbstractSpinBox>
#include <QHash>
#include <QWidget>
#include <typeinfo>

namespace bcv {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString ContinueQuestion = QStringLiteral("Do you want to continue?");

/// One entry of the process-wide bar-manager table.
struct TBarManagerStatus {
    // True from our BeginUpdate until the matching EndUpdate, whichever action manager makes
    // either call.
    bool BarManagerUpdatePending = false;
    // Counts links, not views: two buttons of one bar manager add 2.
    int BarManagerUsedCount = 0;
    // Kept so that the destroyed handler can be disconnected when the last link goes.
    QMetaObject::Connection Destroyed;
};

QHash<const TBarManager *, TBarManagerStatus> &BarManagerTable()
{
    static QHash<const TBarManager *, TBarManagerStatus> table = [] {
        QHash<const TBarManager *, TBarManagerStatus> t;
        t.reserve(25);
        return t;
    }();
    return table;
}

// Empty callbacks are dropped here, so the loops over these lists can call each entry without
// testing it. The order of adding is kept, and it decides which reason the user sees first.
template<class T> void AddUnique(QVector<T> &AList, const T &ACallback)
{
    if (ACallback && !AList.contains(ACallback))
        AList.append(ACallback);
}

} // namespace

// ---- TVdcActionView -------------------------------------------------------------------------------

TVdcActionView::TVdcActionView(
    TVdcActionManager *AActionManager, const QList<QObject *> &ALinkedControls, TAction *AAction)
    : FAction(AAction ? AAction : new TAction()), FOwnsAction(AAction == nullptr), FActionManager(AActionManager)
{
    // The caption builder borrows the linked controls, so they are created first. BuildCaption
    // reads FActionCaptionBuilder, which is still null while the builder is being constructed;
    // this works because that constructor does not call the updater.
    FActionLinkedControls = std::make_unique<TVdcActionLinkedControls>(FAction);
    FActionCaptionBuilder
        = std::make_unique<TVdcActionCaptionBuilder>(FActionLinkedControls.get(), [this] { BuildCaption(); });
    FAction->SetOnExecute([this] { FireExecuteEvent(); }, this);
    // Comes last, because linking may set the caption through the builder and adds to the linked
    // controls.
    AddLinkedControls(ALinkedControls);
}

TVdcActionView::~TVdcActionView()
{
    // The handler captured this view, and a borrowed action can outlive it, so the handler must be
    // taken off. An owned action is deleted below instead.
    if (!FOwnsAction && FAction)
        FAction->ClearOnExecute(this);
    // One release for each linked bar item, matching the AddBarManager calls in BindControl. Bar
    // managers already destroyed have become null and have left the table by themselves.
    for (const QPointer<TBarManager> &barManager : std::as_const(FRegisteredBarManagers))
        if (barManager)
            FActionManager->DeleteBarManager(barManager);
    // Reverse order of creation: the builder points to the linked controls, and both point to the
    // action.
    FActionCaptionBuilder.reset();
    FActionLinkedControls.reset();
    if (FOwnsAction)
        delete FAction.data();
}

TVdcActionView &TVdcActionView::Link(
    TVdcActionManager *AActionManager, TAction *AAction, const QList<QObject *> &ALinkedControls)
{
    // AAction must not be null here, as its caption becomes the description. The manager owns the
    // view, so the returned reference is valid only while the manager keeps it.
    TVdcActionView &view
        = AActionManager->Add(std::make_unique<TVdcActionView>(AActionManager, ALinkedControls, AAction));
    view.SetActionInfo(AAction->Caption());
    return view;
}

TVdcActionView &TVdcActionView::Link(TVdcActionManager *AActionManager, const QList<QObject *> &ALinkedControls)
{
    return AActionManager->Add(std::make_unique<TVdcActionView>(AActionManager, ALinkedControls));
}

TVdcActionView &TVdcActionView::SetActionInfo(const QString &AActionNameActive, const QString &AActionNamePassive,
    const QString &AObjectNameSingle, const QString &AObjectNamePlural, TItemCountGetter AItemCountGetter)
{
    FActionCaptionBuilder->SetActionInfo(
        AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural, std::move(AItemCountGetter));
    return *this;
}

TVdcActionView &TVdcActionView::SetActionInfo(
    const QString &ACustomCaptionName, const QString &ACaptionNameTemplate, TItemCountGetter AItemCountGetter)
{
    FActionCaptionBuilder->SetActionInfo(ACustomCaptionName, ACaptionNameTemplate, std::move(AItemCountGetter));
    return *this;
}

TVdcActionView &TVdcActionView::SetActionInfo(const QString &ACustomCaptionName)
{
    FActionCaptionBuilder->SetActionInfo(ACustomCaptionName);
    return *this;
}

TVdcActionView &TVdcActionView::SetActionSmallImageIndex(int ASmallImageIndex, TImageList *ASmallImageList)
{
    FActionLinkedControls->SetSmallImageIndex(ASmallImageIndex, ASmallImageList);
    return *this;
}

TVdcActionView &TVdcActionView::SetActionLargeImageIndex(int ALargeImageIndex, TImageList *ALargeImageList)
{
    // The linked controls pass a large index on without storing it, so it is remembered here for
    // controls linked later to an owned action. The small index needs no field, because the action
    // holds it.
    FLargeImageIndex = ALargeImageIndex;
    FActionLinkedControls->SetLargeImageIndex(ALargeImageIndex, ALargeImageList);
    return *this;
}

// Like the callbacks set below, this takes effect at the next UpdateControl, not at once.
TVdcActionView &TVdcActionView::SetIfOwnerInvisible(TInvisibleOwnerBehavior AInvisibleOwnerBehavior)
{
    FInvisibleOwnerBehavior = AInvisibleOwnerBehavior;
    return *this;
}

TVdcActionView &TVdcActionView::ClearEnablers()
{
    FEnablers.clear();
    return *this;
}

TVdcActionView &TVdcActionView::AddOnEnable(const TEnabler &AEnabler)
{
    AddUnique(FEnablers, AEnabler);
    return *this;
}

TVdcActionView &TVdcActionView::RemoveOnEnable(const TEnabler &AEnabler)
{
    FEnablers.removeAll(AEnabler);
    return *this;
}

// All enablers must agree, so one that returns false is enough, and enablers added later cannot
// switch the command on again. ClearEnablers or removal of the entry is needed for that.
TVdcActionView &TVdcActionView::Disable()
{
    FEnablers.clear();
    FEnablers.append(TEnabler([] { return false; }));
    return *this;
}

TVdcActionView &TVdcActionView::ClearValidators()
{
    FValidators.clear();
    return *this;
}

TVdcActionView &TVdcActionView::AddOnValidate(const TValidator &AValidator)
{
    AddUnique(FValidators, AValidator);
    return *this;
}

TVdcActionView &TVdcActionView::SetOnConfirm(const TYesNoConfirmator &AYesNoConfirmator)
{
    if (AYesNoConfirmator) {
        FYesNoConfirmator = AYesNoConfirmator;
    } else {
        // The default texts are built when the question is asked, so they follow the current
        // caption: "Delete 3 Clients" gives "Are you sure to delete 3 clients?" with the answers
        // "Delete 3 clients" and "Cancel".
        FYesNoConfirmator = [this](QString &AYesDescription, QString &ANoDescription, QString &AQuestion) {
            AQuestion = DefaultQuestion();
            AYesDescription = TStdStringCutter::ToSentenceCase(ActionCaption(), true);
            ANoDescription = QStringLiteral("Cancel");
        };
    }
    return *this;
}

TVdcActionView &TVdcActionView::AddOnPermit(const TPermissioner &APermissioner)
{
    AddUnique(FPermissioners, APermissioner);
    return *this;
}

TVdcActionView &TVdcActionView::SetOnShow(const TShower &AShower)
{
    FShower = AShower;
    return *this;
}

// Replaces any shower set before; a later SetOnShow brings the command back.
TVdcActionView &TVdcActionView::Hide()
{
    FShower = [] { return false; };
    return *this;
}

TVdcActionView &TVdcActionView::SetOnExecute(const TExecutor &AExecutor)
{
    FExecutor = AExecutor;
    return *this;
}

TVdcActionView &TVdcActionView::SetInteractiveValidationMode(bool AInteractive)
{
    FInteractiveValidationMode = AInteractive;
    return *this;
}

TVdcActionView &TVdcActionView::AddLinkedControls(const QList<QObject *> &ALinkedControls)
{
    if (ALinkedControls.isEmpty())
        return *this;
    // An owned action starts without a caption and takes the first non-empty one from a large bar
    // button or push button in the list. Small bar buttons are not asked. This runs before
    // binding, so that SetAction already meets an action with a caption.
    if (FOwnsAction && FAction->Caption().isEmpty()) {
        for (QObject *control : ALinkedControls) {
            QString caption;
            if (auto *large = qobject_cast<TBarLargeButton *>(control))
                caption = large->Caption();
            else if (auto *button = qobject_cast<TButton *>(control))
                caption = button->text();
            if (!caption.isEmpty()) {
                FAction->SetCaption(caption);
                SetActionInfo(caption);
                break;
            }
        }
    }
    for (QObject *control : ALinkedControls) {
        if (!control || FActionLinkedControls->Contains(control))
            continue;
        // Listed before binding, so later operations on the linked controls reach it. Controls
        // linked earlier are skipped above, which keeps the bar manager count at one per control.
        FActionLinkedControls->Add(control);
        BindControl(control);
    }
    return *this;
}

void TVdcActionView::BindControl(QObject *AControl)
{
    if (auto *button = qobject_cast<TBarButton *>(AControl)) {
        auto *largeButton = qobject_cast<TBarLargeButton *>(AControl);
        // The control's own pictures are read before SetAction and written back after it, so they
        // survive whatever linking to the action changes.
        const int largeImageIndex = button->LargeImageIndex();
        if (FAction->AutoCheck()) {
            button->SetButtonStyle(bsChecked);
            button->SetDown(FAction->isChecked());
        }
        int imageIndex = button->ImageIndex();
        // The old click handler is removed, so that a click runs the command through the action
        // alone.
        button->SetOnClick(TNotifyEvent());
        button->SetAction(FAction);
        button->SetEnabled(FAction->isEnabled());
        // A button without a picture takes the action's, but only if both draw from the same list:
        // with -1 on the button and 12 on the action, it becomes 12. With different lists 12 would
        // be another picture.
        if (imageIndex == -1 && FAction->ImageIndex() != -1 && button->BarManager()->Images() == FAction->Images())
            imageIndex = FAction->ImageIndex();
        button->SetImageIndex(imageIndex);
        if (largeButton)
            button->SetLargeImageIndex(largeImageIndex);
        // With an owned action, pictures set on the view win over the button's own.
        if (FOwnsAction) {
            if (FAction->ImageIndex() != -1)
                button->SetImageIndex(FAction->ImageIndex());
            if (FLargeImageIndex != -1)
                button->SetLargeImageIndex(FLargeImageIndex);
        }
        // The two calls belong together: each AddBarManager must have one entry in
        // FRegisteredBarManagers, or the destructor would release too few or too many uses.
        FActionManager->AddBarManager(button->BarManager());
        FRegisteredBarManagers.append(button->BarManager());
    } else if (auto *button = qobject_cast<TButton *>(AControl)) {
        const QString text = button->text();
        const int imageIndex = button->ImageIndex();
        button->SetOnClick(TNotifyEvent());
        button->SetAction(FAction);
        button->setText(text);
        button->SetImageIndex(imageIndex);
        // A push button gets the action's picture only when it would otherwise be blank, with
        // neither text nor glyph.
        if (FOwnsAction && FAction->ImageIndex() != -1 && text.isEmpty() && !button->HasGlyph()) {
            button->SetImages(FAction->Images());
            button->SetImageIndex(FAction->ImageIndex());
        }
    } else if (auto *subItem = qobject_cast<TBarSubItem *>(AControl)) {
        FActionManager->AddBarManager(subItem->BarManager());
        FRegisteredBarManagers.append(subItem->BarManager());
    } else {
        throw Exception(UnrecognizedControlMessage(
            QStringLiteral("Unrecognized control class in TActionView.AddLinkedControls: "), AControl));
    }
}

int TVdcActionView::SmallImageIndex() const
{
    return FAction->ImageIndex();
}

bool TVdcActionView::ActionChecked() const
{
    return FAction && FAction->isChecked();
}

void TVdcActionView::SetActionChecked(bool AChecked)
{
    if (!FAction)
        return;
    // Turning AutoCheck on has a lasting effect beyond the check state: FinalShowRule then lets
    // the command be shown even without an executor.
    if (!FAction->AutoCheck())
        FAction->SetAutoCheck(true);
    if (FAction->isChecked() != AChecked)
        FAction->setChecked(AChecked);
    FActionLinkedControls->SetChecked(AChecked);
}

// Compares the exact runtime type, so any subclass counts, however little it overrides.
bool TVdcActionView::IsDescendant() const
{
    return typeid(*this) != typeid(TVdcActionView);
}

// A plain view with no executor and no check state would do nothing when clicked, so it is neither
// shown nor enabled. Subclasses are trusted to bring their own action.
bool TVdcActionView::FinalShowRule() const
{
    return IsDescendant() || FExecutor || FAction->AutoCheck();
}

// Runs after each change of the description and prepares the first sentence of the refusal. A
// described command names verb and plural, as in "You are not permitted to delete clients"; a
// custom one can only quote its caption.
void TVdcActionView::BuildCaption()
{
    if (FActionCaptionBuilder->IsCustomActionDescription())
        FNotPermittedMessageText = QStringLiteral("You are not permitted to peform this action: \"")
            + AsciiLowerCase(ActionCaption()) + QLatin1Char('"');
    else
        FNotPermittedMessageText
            = Format(QStringLiteral("You are not permitted to %s %s"), {ActionNameActive(), ObjectNamePlural()});
}

bool TVdcActionView::IsShown()
{
    if (FShower && !FShower())
        return false;
    return FinalShowRule();
}

bool TVdcActionView::IsEnabled()
{
    // The loop runs over a copy, so a callback may add or remove enablers without disturbing it.
    // The validator and permission loops do the same.
    for (const TEnabler &enabler : QVector<TEnabler>(FEnablers))
        if (!enabler())
            return false;
    // Without interactive validation a failing validator disables the command silently. In
    // interactive mode the command stays enabled, and IsValid shows the reason when the user tries
    // it.
    if (!FInteractiveValidationMode)
        for (const TValidator &validator : QVector<TValidator>(FValidators))
            if (!validator().isEmpty())
                return false;
    return FinalShowRule();
}

// The silent counterpart of CheckPermissions. IsEnabled does not ask the permissioners, so a
// forbidden command can stay enabled and explain itself on execution.
bool TVdcActionView::IsPermitted()
{
    for (const TPermissioner &permissioner : QVector<TPermissioner>(FPermissioners))
        if (!permissioner().isEmpty())
            return false;
    return true;
}

bool TVdcActionView::IsValid()
{
    // In this mode the validators have already shaped the enabled state at the last update, so
    // they are not asked again.
    if (!FInteractiveValidationMode)
        return true;
    for (const TValidator &validator : QVector<TValidator>(FValidators)) {
        const QString reason = validator();
        if (!reason.isEmpty()) {
            ShowErrorMessage(reason);
            return false;
        }
    }
    return true;
}

bool TVdcActionView::CheckPermissions()
{
    for (const TPermissioner &permissioner : QVector<TPermissioner>(FPermissioners)) {
        const QString reason = permissioner();
        if (!reason.isEmpty()) {
            ShowErrorMessage(JoinSentences(FNotPermittedMessageText, reason, CrLf));
            return false;
        }
    }
    return true;
}

QString TVdcActionView::DefaultQuestion() const
{
    return Format(QStringLiteral("Are you sure to %s?"), {AsciiLowerCase(ActionCaption())});
}

bool TVdcActionView::ConfirmExecute()
{
    if (!FYesNoConfirmator)
        return true;
    QString yesDescription;
    QString noDescription;
    QString question;
    FYesNoConfirmator(yesDescription, noDescription, question);
    // A confirmator can waive the dialog for this run by leaving the question empty.
    if (question.isEmpty())
        return true;
    // A text that is only a statement gets "Do you want to continue?" added, so the dialog always
    // ends in a question.
    if (question != DefaultQuestion() && !question.endsWith(QLatin1Char('?')))
        question = JoinSentences(question, ContinueQuestion, CrLf);
    return AskConfirmation(question, yesDescription, noDescription) == mrYes;
}

// Unlike ConfirmExecute, this adds the closing question to every non-empty message, so
// AMessageText should be a statement.
bool TVdcActionView::DisplayYesNoConfirmationDialog(const QString &AMessageText)
{
    const QString question
        = AMessageText.isEmpty() ? DefaultQuestion() : JoinSentences(AMessageText, ContinueQuestion, CrLf);
    return AskConfirmation(question, TStdStringCutter::ToSentenceCase(ActionCaption(), true), QStringLiteral("Cancel"))
        == mrYes;
}

void TVdcActionView::UpdateControl(bool AIsOwnerReady, bool AIsOwnerVisible)
{
    // The command is disabled as well as hidden, so an execution that still arrives stops at the
    // enabled test in FireExecuteEvent. Returning here also spares hidden commands the caption
    // update and its item count.
    if (!IsShown() || (!AIsOwnerVisible && FInvisibleOwnerBehavior == iobHide)) {
        if (FAction->isVisible()) {
            if (FAction->isEnabled())
                FActionLinkedControls->Enable(false);
            FActionLinkedControls->Show(false);
        }
        return;
    }
    if (!FAction->isVisible())
        FActionLinkedControls->Show(true);
    // The order matters: while the owner is not ready, the enablers and validators are not called
    // at all, so they need not cope with a half-loaded form.
    const bool enable = AIsOwnerReady && IsEnabled() && (AIsOwnerVisible || FInvisibleOwnerBehavior != iobDisable);
    if (FAction->isEnabled() != enable)
        FActionLinkedControls->Enable(enable);
    FActionCaptionBuilder->UpdateActionCaption();
}

void TVdcActionView::FireExecuteEvent()
{
    // A subclass must supply its own FireExecuteEvent; reaching the base version from one is a
    // programming error and is reported with the class name.
    if (IsDescendant())
        throw Exception(QStringLiteral("The base method TActionView.FireExecuteEvent is not overridden in the "
                                       "descendant: ")
            + ClassNameOf(typeid(*this)));
    if (!FAction->isEnabled())
        return;
    // The pending edit is posted first, so that the validators see what the user has just typed.
    // Confirmation comes last, so nobody is asked about a command that would then be refused. The
    // first step that fails ends the run.
    if (!FActionManager->PostEditValue() || !IsValid() || !CheckPermissions() || !ConfirmExecute())
        return;
    if (FExecutor)
        FExecutor();
}

// ---- TVdcActionManager ----------------------------------------------------------------------------

TVdcActionManager::TVdcActionManager(QWidget *AForm, TStdClock *AClock)
    : FForm(AForm), FSynchronizer(std::make_unique<TStdWinSynchronizer>(QStringLiteral("ActionManager"), AClock))
{ }

TVdcActionManager::~TVdcActionManager()
{
    // A release still waiting on the synchroniser would be dropped with it and leave a ribbon locked.
    ReleaseBarManagers();
    // Cleared by hand while the manager is still whole, because each view's destructor calls back
    // into DeleteBarManager.
    FActions.clear();
}

// Views that share an action form a chain in order of adding: A, then B, then C gives A-B-C. The
// search stops at the view with no successor, which is the current end. Owned actions are unique
// to their view and never chain.
void TVdcActionManager::AddView(std::unique_ptr<TVdcActionView> AActionView)
{
    for (const auto &view : FActions) {
        if (view->FAction == AActionView->FAction && !view->FNext) {
            view->FNext = AActionView.get();
            AActionView->FPrev = view.get();
            break;
        }
    }
    FActions.push_back(std::move(AActionView));
}

// FBarManagers holds each bar manager once for this form, while the table counts every link from
// all forms. Call it once for each linked control and pair it with DeleteBarManager.
void TVdcActionManager::AddBarManager(TBarManager *ABarManager)
{
    if (!ABarManager)
        return;
    if (!FBarManagers.contains(ABarManager))
        FBarManagers.append(ABarManager);
    auto &table = BarManagerTable();
    auto entry = table.find(ABarManager);
    if (entry != table.end()) {
        ++entry->BarManagerUsedCount;
        return;
    }
    // A bar manager freed before the views that linked it must not leave its address in the table.
    table.insert(
        ABarManager, TBarManagerStatus {false, 1, QObject::connect(ABarManager, &QObject::destroyed, [ABarManager] {
                                            BarManagerTable().remove(ABarManager);
                                        })});
}

void TVdcActionManager::DeleteBarManager(TBarManager *ABarManager)
{
    auto &table = BarManagerTable();
    auto entry = table.find(ABarManager);
    if (entry == table.end())
        return;
    if (--entry->BarManagerUsedCount > 0)
        return;
    // Read before the erase, which invalidates the entry. FBarManagers may still list the bar
    // manager afterwards; locking and releasing pass it over because they look it up in the table.
    const bool pending = entry->BarManagerUpdatePending;
    QObject::disconnect(entry->Destroyed);
    table.erase(entry);
    // Nobody could release a locked bar manager once its entry is gone.
    if (pending)
        ABarManager->EndUpdate();
}

void TVdcActionManager::LockBarManagers()
{
    auto &table = BarManagerTable();
    for (const QPointer<TBarManager> &barManager : std::as_const(FBarManagers)) {
        if (!barManager)
            continue;
        auto entry = table.find(barManager.data());
        // The flag is shared by all action managers, so a bar manager used by two forms gets a
        // single BeginUpdate and later a single EndUpdate.
        if (entry != table.end() && !entry->BarManagerUpdatePending) {
            barManager->BeginUpdate();
            entry->BarManagerUpdatePending = true;
        }
    }
}

// The count always rises, but the lock is taken only by the outermost call while the owner is not
// ready. For example, an update with false locks and its end leaves the lock standing; the next
// update with true takes no new lock, and its end schedules the release. Loading thus repaints the
// bars once.
void TVdcActionManager::BarManagerBeginUpdate(bool AIsOwnerReady)
{
    if (++FBarManagerUpdateLockCount == 1 && !AIsOwnerReady)
        LockBarManagers();
}

// Locks at the outermost level whatever the owner's state, and BarManagerEndFullUpdate likewise
// always schedules the release. Do not mix the two kinds of begin and end in one pair.
void TVdcActionManager::BarManagerBeginFullUpdate()
{
    if (++FBarManagerUpdateLockCount == 1)
        LockBarManagers();
}

void TVdcActionManager::BarManagerEndUpdate(bool AIsOwnerReady)
{
    if (--FBarManagerUpdateLockCount == 0 && AIsOwnerReady)
        ScheduleRelease();
}

void TVdcActionManager::BarManagerEndFullUpdate()
{
    if (--FBarManagerUpdateLockCount == 0)
        ScheduleRelease();
}

void TVdcActionManager::ScheduleRelease()
{
    // Deferred, so that updates following closely can share one release. The captured this stays
    // valid, since a waiting call is dropped with the synchroniser that the manager owns.
    FSynchronizer->Delay(1, [this] { ReleaseBarManagers(); });
}

void TVdcActionManager::ReleaseBarManagers()
{
    auto &table = BarManagerTable();
    for (const QPointer<TBarManager> &barManager : std::as_const(FBarManagers)) {
        if (!barManager)
            continue;
        auto entry = table.find(barManager.data());
        if (entry != table.end() && entry->BarManagerUpdatePending) {
            // Cleared before EndUpdate, so that a nested call cannot end the same update twice and
            // the entry is not used after code that might change the table.
            entry->BarManagerUpdatePending = false;
            barManager->EndUpdate();
        }
    }
}

void TVdcActionManager::UpdateAllControls(bool AIsOwnerReady, bool AIsOwnerVisible)
{
    BarManagerBeginUpdate(AIsOwnerReady);
    try {
        // Indexed, with the size read each time, because a callback may add views and make the
        // vector move its storage. Only the last view of each chain is updated; otherwise views
        // sharing an action would overwrite each other's state.
        for (size_t i = 0; i < FActions.size(); ++i)
            if (!FActions[i]->FNext)
                FActions[i]->UpdateControl(AIsOwnerReady, AIsOwnerVisible);
    } catch (...) {
        // Without this the lock count would never return to 0, and no later update would lock or
        // release.
        BarManagerEndUpdate(AIsOwnerReady);
        throw;
    }
    BarManagerEndUpdate(AIsOwnerReady);
}

// Returns false only when an editor refuses its value, which stops the command. With no form, no
// focus or no editor there is nothing to post, and the command goes on.
bool TVdcActionManager::PostEditValue()
{
    if (!FForm)
        return true;
    QWidget *focused = FForm->focusWidget();
    // The focused widget may be the inner edit of an editor: the editor is the nearest ancestor that
    // posts edit values.
    for (QWidget *widget = focused; widget; widget = widget->parentWidget()) {
        if (auto *poster = dynamic_cast<IEditValuePoster *>(widget))
            return poster->PostEditValue();
        if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(widget)) {
            // Typed text in a Qt spin box may not yet be its value; this commits it and has no way
            // to refuse.
            spinBox->interpretText();
            return true;
        }
        // The form itself has been tested by now, and the search must not go on to windows that
        // contain it.
        if (widget == FForm)
            break;
    }
    return true;
}

// The pointer serves only as a key and is not dereferenced, so asking about a destroyed bar
// manager is allowed and gives 0. IsBarManagerUpdatePending gives false in that case.
int TVdcActionManager::BarManagerUsedCount(const TBarManager *ABarManager)
{
    const auto &table = BarManagerTable();
    const auto entry = table.constFind(ABarManager);
    return entry == table.constEnd() ? 0 : entry->BarManagerUsedCount;
}

bool TVdcActionManager::IsBarManagerUpdatePending(const TBarManager *ABarManager)
{
    const auto &table = BarManagerTable();
    const auto entry = table.constFind(ABarManager);
    return entry != table.constEnd() && entry->BarManagerUpdatePending;
}

} // namespace bcv
