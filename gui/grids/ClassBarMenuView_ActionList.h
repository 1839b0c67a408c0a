// The state sub-item of an editor's ribbon (enabled, disabled, deleted; active, inactive, deleted): its
// icon shows the record's state and its drop-down lists the commands that change it. A command writes
// the new state through the record's own write on a worker; the icon and the editor follow only once
// the write succeeded, and a failed write leaves the state shown and reports the error.
#pragma once

#include "datacache/ClassCustomerStatus.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "gui/BarMenuManager.h"
#include "gui/VdcActionView.h"
#include "sql/session/SessionServices.h"

#include <QHash>
#include <functional>
#include <memory>

namespace bcv {

class TDBC_Factory;
class TStdPooledThread;
class TStdThreadPool;

/// The commands of the menu and, per state code, the icon pair the sub-item shows. Main thread; owned
/// by its view.
class TControlData_ActionList : public TBarMenuData
{
public:
    struct TImageIndexPair {
        int SmallImageIndex = -1;
        int LargeImageIndex = -1;
    };

    /// An item captioned with the action's caption in sentence case, with the images and the action.
    void AddActionItem(TVdcActionView *AActionView, int ASmallImageIndex, int ALargeImageIndex);
    /// AddActionItem, then the state's icon pair.
    void AddStatusActionItem(TVdcActionView *AActionView, int AItemSmallImageIndex, int AItemLargeImageIndex,
        qint32 AStatusCode, int AStatusSmallImageIndex, int AStatusLargeImageIndex);
    /// False when the state has no icon pair.
    bool StatusImages(qint32 AStatusCode, TImageIndexPair &APair) const;

private:
    QHash<qint32, TImageIndexPair> FStatusSmallImageIndexList;
};

/// The view of such a menu on one bar sub-item. No command is enabled until ShowStatus gave a state.
/// Main thread; owned by its bar-menu manager.
class TBarMenuView_ActionList : public TBarMenuView
{
public:
    using TOnStatusChangeHandler = std::function<void(qint32 AStatusCode)>;
    static constexpr qint32 kInvalidStatusCode = -1;

    TBarMenuView_ActionList(TBarMenuManager *ABarMenuManager, std::unique_ptr<TControlData_ActionList> AControlData,
        TBarSubItem *ABarSubItem);

    /// "<<< There are no available actions >>>".
    QString GetEmptyMenuText() override;
    /// The sub-item enabled or disabled, with the default icons.
    void Enable();
    void Disable();
    void ShowDefaultStatus();
    /// Enables the sub-item, stores the state and shows its icons (the default ones for a state without).
    void ShowStatus(qint32 AStatusCode);
    qint32 StatusCode() const { return FStatusCode; }
    void SetOnStatusChange(TOnStatusChangeHandler AHandler) { FOnStatusChangeHandler = std::move(AHandler); }
    /// Calls the handler, when set, with the state shown.
    void NotifyStatusChange();
    /// Before the drop-down opens: the buttons linked to actions take the action's caption in sentence case.
    void MenuPopup();
    /// Whether a command that sets ATargetStatus may run: a state is shown and it is another one.
    bool CanChangeTo(qint32 ATargetStatus) const
    {
        return FStatusCode != kInvalidStatusCode && FStatusCode != ATargetStatus;
    }

protected:
    TControlData_ActionList *ActionListData() const;

    qint32 FStatusCode = kInvalidStatusCode;
    TOnStatusChangeHandler FOnStatusChangeHandler;

private:
    void SetIcons(int ASmallImageIndex, int ALargeImageIndex);
};

/// One command of a state menu: its verbs, item images, the state it sets and that state's icons.
struct TStatusCommandInfo {
    const char *VerbActive;
    const char *VerbPassive;
    int ItemSmallImageIndex;
    int ItemLargeImageIndex;
    qint32 StatusCode;
    int StatusSmallImageIndex;
    int StatusLargeImageIndex;
};

/// A state menu bound to one record kind: its commands in menu order, each writing through the record's
/// write for the bound id. The write runs on the view's worker; the state is shown and the editor told
/// after it returned, and what it raises goes to the error box with the state left as it was.
class TBarMenuView_RecordStatus : public TBarMenuView_ActionList
{
public:
    /// Writes the state for the id on the worker (the shown state before the command is given); raises
    /// on failure.
    using TWrite = std::function<void(qint64 AID, qint32 AShownStatus, TStdPooledThread *AThread)>;
    /// Registers the command's checks for the id (validators, permissions, question); may be empty.
    using TChecks = std::function<void(TVdcActionView &ACommand, qint64 AID)>;
    struct TCommand {
        TStatusCommandInfo Info;
        TWrite Write;
        TChecks Checks;
    };

    /// Makes one plain command of the action manager per entry (verbs, object names, images), a menu of
    /// them on the sub-item, and adds the view to the bar-menu manager, which owns it.
    static TBarMenuView_RecordStatus *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TVdcActionManager *AActionManager, const char *AObjectSingle, const char *AObjectPlural,
        std::vector<TCommand> ACommands);

    TBarMenuView_RecordStatus(TBarMenuManager *ABarMenuManager, std::unique_ptr<TControlData_ActionList> AControlData,
        TBarSubItem *ABarSubItem, std::vector<TCommand> ACommands, std::vector<TVdcActionView *> AActionViews);
    ~TBarMenuView_RecordStatus() override;

    /// Binds every command to the record: its enablers and validators are replaced by those for the id.
    void SetRecordID(qint64 AID);
    qint64 RecordID() const { return FRecordID; }
    TVdcActionView *Command(int AIndex) const { return FActionViews.at(size_t(AIndex)); }
    /// Waits for a write still running (tests; the form's closing).
    void WaitForWrites();

private:
    void Execute(const TCommand &ACommand, qint64 AID);

    std::vector<TCommand> FCommands;
    std::vector<TVdcActionView *> FActionViews;
    std::unique_ptr<TStdThreadPool> FWritePool;
    qint64 FRecordID = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/// Where the state writes run and whom they name.
struct TRecordStatusContext {
    TDBC_Factory *Factory = nullptr;
    std::function<ISQL_FrameWorkSessionMutexPtr()> SessionMutex;
    void *Broadcaster = nullptr;
};

/// The members: one state menu per record kind. Link creates the commands in the action manager and
/// the view in the bar-menu manager; SetOnStatusChange converts the state code to the kind's
/// enumeration first (an empty handler clears it).
struct TBarMenuView_GuiReportStatus {
    static TBarMenuView_RecordStatus *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TVdcActionManager *AActionManager, const TRecordStatusContext &AContext);
    static void SetOnStatusChange(TBarMenuView_ActionList *AView, std::function<void(bool ADeleted)> AHandler);
};

/// The members whose states are enabled, disabled and deleted.
struct TBarMenuView_EnabledOrDeletedStatus {
    /// Raises "Invalid TEnabledOrDeletedStatus code: " and the code for a code outside 0..2.
    static void SetOnStatusChange(
        TBarMenuView_ActionList *AView, std::function<void(TEnabledOrDeletedStatus AStatus)> AHandler);
};

struct TBarMenuView_ProblemTriggerStatus : TBarMenuView_EnabledOrDeletedStatus {
    /// The number of pending problems a trigger raised, for the disable and delete questions.
    using TProblemCounter = std::function<qint64(qint64 AProblemTriggerID)>;
    static TBarMenuView_RecordStatus *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TVdcActionManager *AActionManager, const TRecordStatusContext &AContext, TProblemCounter AProblemCounter,
        std::function<QString()> ATriggerName);
};

/// The warning asked before a template in use is disabled or deleted (AVerb "disable" or "delete"), from
/// the templates' GUI helpers; empty gives the default question.
using TTemplateInUseWarning = std::function<QString(qint64 ATemplateID, const QString &AVerb, const QString &AName)>;

/// Every command requires administrator privileges; disabling and deleting are validated by the
/// record layer and asked first.
struct TBarMenuView_TaskTemplateStatus : TBarMenuView_EnabledOrDeletedStatus {
    static TBarMenuView_RecordStatus *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TVdcActionManager *AActionManager, const TRecordStatusContext &AContext, TTemplateInUseWarning AWarning);
};

struct TBarMenuView_ProjectTemplateStatus : TBarMenuView_EnabledOrDeletedStatus {
    static TBarMenuView_RecordStatus *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TVdcActionManager *AActionManager, const TRecordStatusContext &AContext, TTemplateInUseWarning AWarning);
};

/// The writes of the calendar-account controller, which its subsystem provides; each raises on failure.
struct TCalendarAccountWrites {
    std::function<void(qint64 AID, void *ABroadcaster, TStdPooledThread *AThread)> Enable, Disable, Delete;
};

struct TBarMenuView_CalendarAccountStatus : TBarMenuView_EnabledOrDeletedStatus {
    static TBarMenuView_RecordStatus *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TVdcActionManager *AActionManager, const TRecordStatusContext &AContext, TCalendarAccountWrites AWrites);
};

struct TBarMenuView_CustomerStatus {
    static TBarMenuView_RecordStatus *Link(TBarMenuManager *ABarMenuManager, TBarSubItem *ABarSubItem,
        TVdcActionManager *AActionManager, const TRecordStatusContext &AContext);
    /// A code outside 0..2 reads as csActive.
    static void SetOnStatusChange(
        TBarMenuView_ActionList *AView, std::function<void(TCustomerStatus AStatus)> AHandler);
};

} // namespace bcv
