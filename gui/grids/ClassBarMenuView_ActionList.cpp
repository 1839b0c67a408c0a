/*
 * Builds drop-down menus of record commands such as enable, disable and delete, and runs the
 * chosen command on a worker thread. A Link function for one kind of record supplies a table of
 * commands; the general Link turns each into a disabled action and a menu item. SetRecordID then
 * binds the actions to one record, and ShowStatus displays its state. Executing an action forks
 * the write; when it succeeds, a synchronized callback shows the new status and passes it to the
 * status handler. Commands and action views are kept in the same order, because binding pairs them
 * by index.
 */
#include "gui/grids/ClassBarMenuView_ActionList.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/threads/NotifyEventHandler.h"
#include "foundation/threads/StdThreadPool.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "gui/inputs/ProblemTriggerQueries.h"
#include "platform/widgets/Action.h"
#include "records/WorkflowWriteOperation.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/problems/ClassDBC_ProblemTriggers.h"
#include "records/workflow/ClassDBC_ProjectTemplateRecord.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_TaskTemplateRecord.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "security/UnitPermissions.h"

#include <exception>

namespace bcv {

// ---- TControlData_ActionList

void TControlData_ActionList::AddActionItem(TVdcActionView *AActionView, int ASmallImageIndex, int ALargeImageIndex)
{
    // The count is taken before the item is added, so the item's number equals its position: 0 for
    // the first, 1 for the second. The image and action lists grow by one entry in the same call
    // and can be indexed by that number; appending to one of them alone would shift the rest.
    AddListItem(TStdStringCutter::ToSentenceCase(AActionView->ActionCaption(), true), ItemList().Count());
    SmallImageIndexList().append(ASmallImageIndex);
    LargeImageIndexList().append(ALargeImageIndex);
    ActionList().append(AActionView->Action());
}

void TControlData_ActionList::AddStatusActionItem(TVdcActionView *AActionView, int AItemSmallImageIndex,
    int AItemLargeImageIndex, qint32 AStatusCode, int AStatusSmallImageIndex, int AStatusLargeImageIndex)
{
    // Two pairs of images are involved: the item pair is drawn beside the entry in the list, while
    // the status pair is filed under the status code and becomes the icon of the whole menu once
    // that status is shown.
    AddActionItem(AActionView, AItemSmallImageIndex, AItemLargeImageIndex);
    FStatusSmallImageIndexList.insert(AStatusCode, {AStatusSmallImageIndex, AStatusLargeImageIndex});
}

// Returns false for a code that no command leads to and leaves APair untouched, so the caller must
// test the result before using the pair.
bool TControlData_ActionList::StatusImages(qint32 AStatusCode, TImageIndexPair &APair) const
{
    const auto found = FStatusSmallImageIndexList.constFind(AStatusCode);
    if (found == FStatusSmallImageIndexList.constEnd())
        return false;
    APair = *found;
    return true;
}

// ---- TBarMenuView_ActionList

TBarMenuView_ActionList::TBarMenuView_ActionList(
    TBarMenuManager *ABarMenuManager, std::unique_ptr<TControlData_ActionList> AControlData, TBarSubItem *ABarSubItem)
    : TBarMenuView(ABarMenuManager, ABarSubItem, std::move(AControlData), false, TNotifyEvent())
{
    // The images the menu item has at this moment are kept as the default look, so they have to be
    // read before the first SetIcons overwrites them. A view without a menu item is allowed; the
    // methods that touch the item test for it.
    if (ABarSubItem) {
        FMenuSmallImageIndex = ABarSubItem->ImageIndex();
        FMenuLargeImageIndex = ABarSubItem->LargeImageIndex();
        ABarSubItem->SetOnPopup(TNotifyEventHandler::Create(ABarSubItem, [this](QObject *) { MenuPopup(); }));
    }
}

QString TBarMenuView_ActionList::GetEmptyMenuText()
{
    return QStringLiteral("<<< There are no available actions >>>");
}

void TBarMenuView_ActionList::SetIcons(int ASmallImageIndex, int ALargeImageIndex)
{
    if (!FMenuBarSubItem)
        return;
    FMenuBarSubItem->SetImageIndex(ASmallImageIndex);
    FMenuBarSubItem->SetLargeImageIndex(ALargeImageIndex);
}

// Also puts the default icon back, so an editor that wants a status icon calls ShowStatus after
// this or instead of it. The remembered status code stays as it was.
void TBarMenuView_ActionList::Enable()
{
    if (FMenuBarSubItem)
        FMenuBarSubItem->SetEnabled(true);
    ShowDefaultStatus();
}

void TBarMenuView_ActionList::Disable()
{
    if (FMenuBarSubItem)
        FMenuBarSubItem->SetEnabled(false);
    ShowDefaultStatus();
}

void TBarMenuView_ActionList::ShowDefaultStatus()
{
    SetIcons(FMenuSmallImageIndex, FMenuLargeImageIndex);
}

// Enables the menu as well, even after Disable. It does not call the status handler, so an editor
// can show the state of a record it has just loaded without being told of a change. A code without
// images of its own still becomes the current status and gets the default icon.
void TBarMenuView_ActionList::ShowStatus(qint32 AStatusCode)
{
    if (FMenuBarSubItem)
        FMenuBarSubItem->SetEnabled(true);
    FStatusCode = AStatusCode;
    TControlData_ActionList::TImageIndexPair pair;
    if (ActionListData() && ActionListData()->StatusImages(AStatusCode, pair))
        SetIcons(pair.SmallImageIndex, pair.LargeImageIndex);
    else
        ShowDefaultStatus();
}

void TBarMenuView_ActionList::NotifyStatusChange()
{
    // Passes the remembered code, so ShowStatus has to run first for the handler to receive the
    // new status.
    if (FOnStatusChangeHandler)
        FOnStatusChangeHandler(FStatusCode);
}

void TBarMenuView_ActionList::MenuPopup()
{
    if (!FMenuBarSubItem)
        return;
    // Captions are taken from the actions each time the menu opens, so a caption changed since the
    // list was built shows up. Links that are not buttons, and buttons without an action, keep
    // their text.
    for (const TBarItemLink &link : FMenuBarSubItem->ItemLinks().Links())
        if (auto *button = qobject_cast<TBarButton *>(link.Item))
            if (TAction *action = button->Action())
                button->SetCaption(TStdStringCutter::ToSentenceCase(action->Caption(), true));
}

TControlData_ActionList *TBarMenuView_ActionList::ActionListData() const
{
    // Gives null when the control data is of another class, which ShowStatus treats like a status
    // without images.
    return dynamic_cast<TControlData_ActionList *>(ControlData());
}

// ---- TBarMenuView_RecordStatus

namespace {

/// The menu of a record kind's commands, in their order.
class TControlData_RecordStatus : public TControlData_ActionList
{
public:
    // Has to be called before the menu asks for its items, since AddListItems reads nothing but
    // this list. Link therefore fills it before it hands the data to the view.
    void SetCommands(std::vector<std::pair<TVdcActionView *, TStatusCommandInfo>> ACommands)
    {
        FCommands = std::move(ACommands);
    }
    void AddListItems() override
    {
        for (const auto &[view, info] : FCommands)
            AddStatusActionItem(view, info.ItemSmallImageIndex, info.ItemLargeImageIndex, info.StatusCode,
                info.StatusSmallImageIndex, info.StatusLargeImageIndex);
    }

private:
    std::vector<std::pair<TVdcActionView *, TStatusCommandInfo>> FCommands;
};

} // namespace

// Creates one action per command and keeps views, items and commands in step, so that index i
// means the same command in all three. The texts behind the command's verbs and the object names
// are converted to QString here.
TBarMenuView_RecordStatus *TBarMenuView_RecordStatus::Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
    TVdcActionManager *AActionManager, const char *AObjectSingle, const char *AObjectPlural,
    std::vector<TCommand> ACommands)
{
    std::vector<TVdcActionView *> views;
    std::vector<std::pair<TVdcActionView *, TStatusCommandInfo>> items;
    for (const TCommand &command : ACommands) {
        const TStatusCommandInfo &info = command.Info;
        // The action gets the status images, while the menu entry made from the same command gets
        // the item images.
        TVdcActionView &view = TVdcActionView::Link(AActionManager, {});
        view.SetActionInfo(QLatin1String(info.VerbActive), QLatin1String(info.VerbPassive),
                QLatin1String(AObjectSingle), QLatin1String(AObjectPlural))
            .SetActionSmallImageIndex(info.StatusSmallImageIndex)
            .SetActionLargeImageIndex(info.StatusLargeImageIndex)
            // Nothing runs before the editor has bound a record and shown its state.
            .Disable();
        views.push_back(&view);
        items.emplace_back(&view, info);
    }
    auto data = std::make_unique<TControlData_RecordStatus>();
    data->SetCommands(std::move(items));
    // ACommands is moved only here, after the loop has copied each command's info into items;
    // moving it earlier would leave the loop nothing to read.
    auto view = std::make_unique<TBarMenuView_RecordStatus>(
        ABarMenuManager, std::move(data), ABarSubItem, std::move(ACommands), std::move(views));
    // The plain pointer is taken before the move, after which the unique_ptr is empty. The menu
    // manager owns the view from then on, and the caller just borrows it.
    TBarMenuView_RecordStatus *result = view.get();
    ABarMenuManager->Add(std::move(view));
    return result;
}

// The pool gets the menu manager's synchronizer, which is how the callback of a finished write
// finds its way back to the screen's thread.
TBarMenuView_RecordStatus::TBarMenuView_RecordStatus(TBarMenuManager *ABarMenuManager,
    std::unique_ptr<TControlData_ActionList> AControlData, TBarSubItem *ABarSubItem, std::vector<TCommand> ACommands,
    std::vector<TVdcActionView *> AActionViews)
    : TBarMenuView_ActionList(ABarMenuManager, std::move(AControlData), ABarSubItem),
      FCommands(std::move(ACommands)),
      FActionViews(std::move(AActionViews)),
      FWritePool(std::make_unique<TStdThreadPool>(ABarMenuManager->Synchronizer()))
{ }

// The flag is cleared before the wait. A callback that runs during the wait or later then sees a
// dead view and returns before it touches a member; in the reverse order, one could still update a
// view that is being torn down.
TBarMenuView_RecordStatus::~TBarMenuView_RecordStatus()
{
    *FAlive = false;
    WaitForWrites();
}

void TBarMenuView_RecordStatus::WaitForWrites()
{
    FWritePool->WaitForThreads();
}

// Binds the commands to a record and can be called again for the next one. It does not set the
// shown status, which the editor does through ShowStatus.
void TBarMenuView_RecordStatus::SetRecordID(qint64 AID)
{
    FRecordID = AID;
    for (size_t i = 0; i < FCommands.size(); ++i) {
        const TCommand &command = FCommands[i];
        TVdcActionView &view = *FActionViews[i];
        const qint32 target = command.Info.StatusCode;
        // Enablers and validators add up, so without clearing them each binding would leave the
        // previous record's checks in force beside the new ones. Permissions are not cleared,
        // which lets the template menus register theirs a single time.
        view.ClearEnablers();
        view.ClearValidators();
        view.AddOnEnable(TVdcActionView::TEnabler([this, target] { return CanChangeTo(target); }));
        // Runs after the clearing, or the validators it adds would be lost. It receives the ID
        // because its lambdas keep it until the next binding.
        if (command.Checks)
            command.Checks(view, AID);
        // The executor replaces the previous one. It holds a reference into FCommands, so that
        // vector must not grow or be reassigned after construction; the ID is copied and stays
        // that of the record bound here.
        view.SetOnExecute(TVdcActionView::TExecutor([this, &command, AID] { Execute(command, AID); }));
    }
}

// The shown status, the target and the write are copied before the fork, so the worker does not
// read the view's members while the screen may be changing them. The write gets the status shown
// at the click, which the client commands use to choose between undeleting and a plain change.
void TBarMenuView_RecordStatus::Execute(const TCommand &ACommand, qint64 AID)
{
    const qint32 shown = FStatusCode;
    const qint32 target = ACommand.Info.StatusCode;
    const TWrite write = ACommand.Write;
    const std::weak_ptr<bool> alive = FAlive;
    // The state changes on the screen only once the write succeeded; a failure leaves it and is shown.
    FWritePool->Fork([this, write, AID, shown, target, alive](TStdPooledThread *AThread) {
        // An exception cannot cross from the worker to the screen's thread by itself, so it is
        // stored and handed to the callback. This also covers writes that throw before they reach
        // the database.
        std::exception_ptr failure;
        try {
            write(AID, shown, AThread);
        } catch (...) {
            failure = std::current_exception();
        }
        AThread->Synchronize(TReferenceToProcedure([this, failure, target, alive] {
            // Two cases end here: the flag is already freed because the view is gone, or it is
            // false because the destructor has begun.
            const std::shared_ptr<bool> live = alive.lock();
            if (!live || !*live)
                return;
            if (failure) {
                HandleCommandException(failure);
                return;
            }
            // The order matters: ShowStatus stores the target as the current status, and
            // NotifyStatusChange reports what is stored. The other way round the handler would get
            // the old status.
            ShowStatus(target);
            NotifyStatusChange();
        }));
    });
}

// ---- Members

namespace {

// Called inside the write lambdas, hence on the worker and anew for each write, so the session
// mutex is the one current at that time. Without a getter it is null. The workflow mutex is set
// just when the caller asks for it.
TWF_WriteFrame WriteFrame(const TRecordStatusContext &AContext, TStdPooledThread *AThread, bool AWorkflowLock)
{
    TWF_WriteFrame frame;
    frame.SessionMutex = AContext.SessionMutex ? AContext.SessionMutex() : nullptr;
    frame.Broadcaster = AContext.Broadcaster;
    frame.Thread = AThread;
    if (AWorkflowLock)
        frame.AtomicMutex = AContext.Factory->GetWorkFlowAtomicMutex();
    return frame;
}

void SetHandler(
    TBarMenuView_ActionList *AView, bool AHasHandler, TBarMenuView_ActionList::TOnStatusChangeHandler AWrapped)
{
    // The wrapper lambda is non-empty even around an empty handler, so the caller passes
    // separately whether there is one. Otherwise NotifyStatusChange would find a handler set, and
    // the wrapper would call an empty std::function, which throws.
    AView->SetOnStatusChange(AHasHandler ? std::move(AWrapped) : nullptr);
}

} // namespace

void TBarMenuView_EnabledOrDeletedStatus::SetOnStatusChange(
    TBarMenuView_ActionList *AView, std::function<void(TEnabledOrDeletedStatus AStatus)> AHandler)
{
    SetHandler(AView, bool(AHandler), [AHandler](qint32 ACode) {
        // The cast would accept any integer, so the range is checked first. This relies on the
        // codes between edEnabled and edDeleted having no gaps.
        if (ACode < edEnabled || ACode > edDeleted)
            throw Exception(QStringLiteral("Invalid TEnabledOrDeletedStatus code: ") + QString::number(ACode));
        AHandler(TEnabledOrDeletedStatus(ACode));
    });
}

TBarMenuView_RecordStatus *TBarMenuView_GuiReportStatus::Link(TBarMenuManager *ABarMenuManager,
    TBarSubItem *ABarSubItem, TVdcActionManager *AActionManager, const TRecordStatusContext &AContext)
{
    // A function that returns the write: the outer call fixes the direction, the inner one runs
    // later on the worker. The context is copied into it, so the factory and broadcaster it points
    // to have to outlive the view.
    const auto write = [AContext](bool ADelete) {
        return [AContext, ADelete](qint64 AID, qint32, TStdPooledThread *AThread) {
            const ISQL_FrameWorkSessionMutexPtr session = AContext.SessionMutex ? AContext.SessionMutex() : nullptr;
            if (ADelete)
                TDBC_GuiReportRecord::DeleteGuiReport(AContext.Factory, AID, session, AContext.Broadcaster, AThread);
            else
                TDBC_GuiReportRecord::UndeleteGuiReport(AContext.Factory, AID, session, AContext.Broadcaster, AThread);
        };
    };
    // Reports have two states, 0 for present and 1 for deleted, and SetOnStatusChange below
    // depends on these codes. The empty last element of each command means no checks, so
    // SetRecordID adds none.
    return TBarMenuView_RecordStatus::Link(ABarMenuManager, ABarSubItem, AActionManager, "report", "reports",
        {{{"undelete", "undeleted", 60, 416, 0, 574, 443}, write(false), {}},
            {{"delete", "deleted", 58, 418, 1, 573, 442}, write(true), {}}});
}

void TBarMenuView_GuiReportStatus::SetOnStatusChange(
    TBarMenuView_ActionList *AView, std::function<void(bool ADeleted)> AHandler)
{
    // 0 is reported as not deleted, and 1 or any other code as deleted.
    SetHandler(AView, bool(AHandler), [AHandler](qint32 ACode) { AHandler(ACode != 0); });
}

TBarMenuView_RecordStatus *TBarMenuView_ProblemTriggerStatus::Link(TBarMenuManager *ABarMenuManager,
    TBarSubItem *ABarSubItem, TVdcActionManager *AActionManager, const TRecordStatusContext &AContext,
    TProblemCounter AProblemCounter, std::function<QString()> ATriggerName)
{
    // Builds the check step for disabling and deleting. The question is put together when the user
    // is asked, not when the record is bound, so the problem count and the trigger's name are read
    // at that moment; without a name source the name is empty.
    const auto ask = [AProblemCounter, ATriggerName](bool ADelete) {
        return [AProblemCounter, ATriggerName, ADelete](TVdcActionView &ACommand, qint64 AID) {
            ACommand.SetOnConfirm(TVdcActionView::TYesNoConfirmator(
                [AProblemCounter, ATriggerName, ADelete, AID](QString &AYes, QString &ANo, QString &AQuestion) {
                    const QString name = ATriggerName ? ATriggerName() : QString();
                    const TProblemTriggerQuestion question = ADelete
                        ? BuildDeleteProblemTriggerQuestion(AProblemCounter, AID, name)
                        : BuildDisableProblemTriggerQuestion(AProblemCounter, AID, name);
                    AYes = question.YesCaption;
                    ANo = question.NoCaption;
                    AQuestion = question.Question;
                }));
        };
    };
    // Trigger writes ask for the workflow mutex in their frame, as template writes do.
    const auto frame = [AContext](TStdPooledThread *AThread) { return WriteFrame(AContext, AThread, true); };
    return TBarMenuView_RecordStatus::Link(ABarMenuManager, ABarSubItem, AActionManager, "problem trigger",
        "problem triggers",
        {{{"enable", "enabled", 60, 416, edEnabled, 487, 388},
             [AContext, frame](qint64 AID, qint32, TStdPooledThread *AThread) {
                 TDBC_ProblemTriggerRecord::EnableProblemTrigger(AContext.Factory, AID, frame(AThread));
             },
             {}},
            {{"disable", "disabled", 59, 417, edDisabled, 486, 387},
                [AContext, frame](qint64 AID, qint32, TStdPooledThread *AThread) {
                    TDBC_ProblemTriggerRecord::DisableProblemTrigger(AContext.Factory, AID, true, frame(AThread));
                },
                ask(false)},
            {{"delete", "deleted", 58, 418, edDeleted, 485, 386},
                [AContext, frame](qint64 AID, qint32, TStdPooledThread *AThread) {
                    TDBC_ProblemTriggerRecord::DeleteProblemTrigger(AContext.Factory, AID, true, frame(AThread));
                },
                ask(true)}});
}

namespace {

/// The enabling, disabling and deleting of a template kind: its record writes, the record layer's
/// check before disabling or deleting, and the template's name for the question.
struct TTemplateKind {
    const char *Single;
    const char *Plural;
    std::function<void(TDBC_Factory *, qint64, const TWF_WriteFrame &)> Enable, Disable, Delete;
    // Gets the verb, "disable" or "delete", so that one function can serve both commands.
    std::function<QString(TDBC_Factory *, const QString &AVerb, qint64 AID)> Validate;
    // Called when the in-use question is put together, so the name is not looked up when a record
    // is merely bound.
    std::function<QString(TDBC_Factory *, qint64 AID)> Name;
    TStatusCommandInfo EnableInfo, DisableInfo, DeleteInfo;
};

TBarMenuView_RecordStatus *LinkTemplateStatus(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
    TVdcActionManager *AActionManager, const TRecordStatusContext &AContext, const TTemplateInUseWarning &AWarning,
    const TTemplateKind &AKind)
{
    // Adapts a template write to the form a command needs: it drops the shown status and builds
    // the frame on the worker.
    const auto write = [AContext](std::function<void(TDBC_Factory *, qint64, const TWF_WriteFrame &)> AWrite) {
        return [AContext, AWrite](qint64 AID, qint32, TStdPooledThread *AThread) {
            AWrite(AContext.Factory, AID, WriteFrame(AContext, AThread, true));
        };
    };
    // Adds the record layer's check as a validator and, if a warning source is given, a question
    // naming the template. The validator is cleared and added again at each binding, while
    // SetOnConfirm replaces the earlier question. The yes and no captions are left as they come
    // in.
    const auto checked = [AContext, AWarning, AKind](const char *AVerb) {
        const QString verb = QLatin1String(AVerb);
        return [AContext, AWarning, AKind, verb](TVdcActionView &ACommand, qint64 AID) {
            ACommand.AddOnValidate(TVdcActionView::TValidator(
                [AContext, AKind, verb, AID] { return AKind.Validate(AContext.Factory, verb, AID); }));
            if (!AWarning)
                return;
            ACommand.SetOnConfirm(TVdcActionView::TYesNoConfirmator(
                [AContext, AWarning, AKind, verb, AID](QString &, QString &, QString &AQuestion) {
                    AQuestion = AWarning(AID, verb, AKind.Name(AContext.Factory, AID));
                }));
        };
    };
    // The order in this list fixes the indexes used below: 0 enable, 1 disable, 2 delete. A fourth
    // command would also need the loop's bound raised to get the administrator permission.
    // Enabling has no check and no question.
    TBarMenuView_RecordStatus *view
        = TBarMenuView_RecordStatus::Link(ABarMenuManager, ABarSubItem, AActionManager, AKind.Single, AKind.Plural,
            {{AKind.EnableInfo, write(AKind.Enable), {}}, {AKind.DisableInfo, write(AKind.Disable), checked("disable")},
                {AKind.DeleteInfo, write(AKind.Delete), checked("delete")}});
    // The same for every record, so registered once.
    for (int i = 0; i < 3; ++i)
        view->Command(i)->AddOnPermit(TVdcActionView::TPermissioner(
            [] { return HasAdministratorPrivileges() ? QString() : HasAdministratorPrivilegesReason(); }));
    return view;
}

} // namespace

TBarMenuView_RecordStatus *TBarMenuView_TaskTemplateStatus::Link(TBarMenuManager *ABarMenuManager,
    TBarSubItem *ABarSubItem, TVdcActionManager *AActionManager, const TRecordStatusContext &AContext,
    TTemplateInUseWarning AWarning)
{
    using R = TDBC_TaskTemplateRecord;
    // Each cast spells out the exact signature, because a std::function cannot be made from the
    // bare name of an overloaded function.
    const TTemplateKind kind {"task template", "task templates",
        static_cast<void (*)(TDBC_Factory *, qint64, const TWF_WriteFrame &)>(&R::EnableTaskTemplate),
        static_cast<void (*)(TDBC_Factory *, qint64, const TWF_WriteFrame &)>(&R::DisableTaskTemplate),
        static_cast<void (*)(TDBC_Factory *, qint64, const TWF_WriteFrame &)>(&R::DeleteTaskTemplate),
        [](TDBC_Factory *AFactory, const QString &AVerb, qint64 AID) {
            return R::ValidateTaskTemplateDeleteOrDisable(AFactory, AVerb, AID);
        },
        [](TDBC_Factory *AFactory, qint64 AID) {
            return AFactory->GetDBC<TDBC_TaskTemplates>()->GetTaskTemplateName(AID);
        },
        {"enable", "enabled", 60, 416, edEnabled, 500, 401}, {"disable", "disabled", 59, 417, edDisabled, 499, 400},
        {"delete", "deleted", 58, 418, edDeleted, 498, 399}};
    return LinkTemplateStatus(ABarMenuManager, ABarSubItem, AActionManager, AContext, AWarning, kind);
}

TBarMenuView_RecordStatus *TBarMenuView_ProjectTemplateStatus::Link(TBarMenuManager *ABarMenuManager,
    TBarSubItem *ABarSubItem, TVdcActionManager *AActionManager, const TRecordStatusContext &AContext,
    TTemplateInUseWarning AWarning)
{
    using R = TDBC_ProjectTemplateRecord;
    // Shared by the question and the validation, since the project check wants the template's name
    // as well, unlike the task check. The name is therefore looked up at each validation.
    const auto name = [](TDBC_Factory *AFactory, qint64 AID) {
        return AFactory->GetDBC<TDBC_ProjectTemplates>()->GetProjectTemplateName(AID);
    };
    const TTemplateKind kind {"project template", "project templates",
        static_cast<void (*)(TDBC_Factory *, qint64, const TWF_WriteFrame &)>(&R::EnableProjectTemplate),
        static_cast<void (*)(TDBC_Factory *, qint64, const TWF_WriteFrame &)>(&R::DisableProjectTemplate),
        static_cast<void (*)(TDBC_Factory *, qint64, const TWF_WriteFrame &)>(&R::DeleteProjectTemplate),
        [name](TDBC_Factory *AFactory, const QString &AVerb, qint64 AID) {
            return R::ValidateProjectTemplateDeleteOrDisable(AFactory, AVerb, AID, name(AFactory, AID));
        },
        name, {"enable", "enabled", 60, 416, edEnabled, 493, 394},
        {"disable", "disabled", 59, 417, edDisabled, 492, 393}, {"delete", "deleted", 58, 418, edDeleted, 491, 392}};
    return LinkTemplateStatus(ABarMenuManager, ABarSubItem, AActionManager, AContext, AWarning, kind);
}

TBarMenuView_RecordStatus *TBarMenuView_CalendarAccountStatus::Link(TBarMenuManager *ABarMenuManager,
    TBarSubItem *ABarSubItem, TVdcActionManager *AActionManager, const TRecordStatusContext &AContext,
    TCalendarAccountWrites AWrites)
{
    // With no write installed, the command is still offered but throws when it runs. Execute
    // catches that on the worker and shows the message, and the displayed status stays as it was.
    const auto write = [AContext](std::function<void(qint64, void *, TStdPooledThread *)> AWrite) {
        return [AContext, AWrite](qint64 AID, qint32, TStdPooledThread *AThread) {
            if (!AWrite)
                throw Exception(
                    QStringLiteral("Calendar accounts cannot be changed: the calendars are not installed."));
            AWrite(AID, AContext.Broadcaster, AThread);
        };
    };
    return TBarMenuView_RecordStatus::Link(ABarMenuManager, ABarSubItem, AActionManager, "calendar account",
        "calendar accounts",
        {{{"enable", "enabled", 60, 416, edEnabled, 570, 439}, write(AWrites.Enable), {}},
            {{"disable", "disabled", 59, 417, edDisabled, 572, 441}, write(AWrites.Disable), {}},
            {{"delete", "deleted", 58, 418, edDeleted, 571, 440}, write(AWrites.Delete), {}}});
}

TBarMenuView_RecordStatus *TBarMenuView_CustomerStatus::Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
    TVdcActionManager *AActionManager, const TRecordStatusContext &AContext)
{
    // Activating or inactivating a deleted client undeletes it with that state.
    const auto setActive = [AContext](bool AActive) {
        // AShown decides the route. If the client is shown as deleted and the user picks
        // inactivate, UndeleteCustomer is called with AActive false, so a single write brings the
        // client back as inactive; from any other status InactivateCustomer is called.
        return [AContext, AActive](qint64 AID, qint32 AShown, TStdPooledThread *AThread) {
            const ISQL_FrameWorkSessionMutexPtr session = AContext.SessionMutex ? AContext.SessionMutex() : nullptr;
            if (AShown == csDeleted)
                TDBC_CustomerRecord::UndeleteCustomer(
                    AContext.Factory, AID, AActive, session, AContext.Broadcaster, AThread);
            else if (AActive)
                TDBC_CustomerRecord::ActivateCustomer(AContext.Factory, AID, session, AContext.Broadcaster, AThread);
            else
                TDBC_CustomerRecord::InactivateCustomer(AContext.Factory, AID, session, AContext.Broadcaster, AThread);
        };
    };
    return TBarMenuView_RecordStatus::Link(ABarMenuManager, ABarSubItem, AActionManager, "client", "clients",
        {{{"activate", "activated", 60, 416, csActive, 209, 5}, setActive(true), {}},
            {{"inactivate", "inactivated", 59, 417, csInactive, 210, 6}, setActive(false), {}},
            {{"delete", "deleted", 58, 418, csDeleted, 90, 72},
                [AContext](qint64 AID, qint32, TStdPooledThread *AThread) {
                    TDBC_CustomerRecord::DeleteCustomer(AContext.Factory, AID,
                        AContext.SessionMutex ? AContext.SessionMutex() : nullptr, AContext.Broadcaster, AThread);
                },
                {}}});
}

void TBarMenuView_CustomerStatus::SetOnStatusChange(
    TBarMenuView_ActionList *AView, std::function<void(TCustomerStatus AStatus)> AHandler)
{
    // A code outside csActive to csDeleted is reported as csActive, where the handler for enabled
    // and deleted statuses throws.
    SetHandler(AView, bool(AHandler), [AHandler](qint32 ACode) {
        AHandler(ACode >= csActive && ACode <= csDeleted ? TCustomerStatus(ACode) : csActive);
    });
}

} // namespace bcv
