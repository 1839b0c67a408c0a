// Tells the user what they may do with an object and why (not): a modal window that lists, for one
// object, every guarded action, whether the current user may perform it and the rule's explanation. The
// rules are evaluated with the object state the caller passes; nothing is read from the database.
#pragma once

#include "gui/DialogHook.h"
#include "gui/frmBarManagerBase.h"

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;

namespace bcv {

class TInfoPanel;

/// One row of the list.
struct TPermissionRow {
    QString Category;
    QString Action;
    bool Allowed = false;
    QString Explanation;
};

/// The state of a task as its list or editor knows it (ids 64-bit, 0 for none).
struct TTaskPermissionState {
    bool TaskActive = false; ///< work on the task is in progress
    bool TaskClosed = false;
    QString ObjectText;
    qint32 PendingProblems = 0;
    bool ProjectDeleted = false;
    bool ProjectClosed = false;
    qint64 ProjectOfficeID = 0;
    qint64 ProjectOwnerID = 0;
    qint64 ProjectTemplateID = 0;
    qint64 ProjectID = 0;
    qint64 TaskManagerID = 0;
    qint64 TaskOwnerID = 0;
    qint64 TaskTemplateID = 0;
    qint64 TaskID = 0;
};

struct TProjectPermissionState {
    bool ProjectClosed = false;
    bool ProjectDeleted = false;
    qint32 RecurrenceType = 0;
    qint64 DowngradeTaskTemplateID = 0;
    qint64 UpgradeTaskTemplateID = 0;
    bool LastTaskClosed = false;
    qint64 LastTaskID = 0;
    QString ObjectText;
    qint64 OwnerID = 0;
    qint64 ProjectTemplateID = 0;
    qint64 PreviousProjectID = 0;
    qint64 ProjectID = 0;
};

/// Main thread. Shown modally by the ShowFormViewPermissionsFor… routines; frees itself when closed.
class TfrmViewPermissions : public TfrmBarManagerBase
{
    Q_OBJECT

public:
    enum TGrouping { grNone = 0, grCategory = 1, grAllowed = 2 };
    using TLoader = std::function<void(TfrmViewPermissions &AForm)>;

    explicit TfrmViewPermissions(QWidget *AOwner = nullptr);
    ~TfrmViewPermissions() override;

    /// Sets the help context, the info text, stores the loader, runs it once and shows the window
    /// modally (through the test hook when one is set).
    void Run(int AHelpContext, const QString &AInfoText, TLoader ALoader);
    using THook = TDialogHook<TfrmViewPermissions>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmViewPermissions>::Set(std::move(AHook)); }

    void LoadInternal() override;
    void AddPermissionRow(const QString &ACategory, const QString &AAction, bool AAllowed, const QString &AExplanation);
    /// A row of a rule whose answer is always yes.
    void AddAlwaysRow(const QString &ACategory, const QString &AAction);
    void ClearRows();
    /// Groups by the tag (0 none, 1 category, 2 allowed); choosing the grouping already in force returns to
    /// the plain list.
    void SetGrouping(int ATag);
    TGrouping Grouping() const { return FGrouping; }
    void ExpandAll();
    void CollapseAll();
    void FixColumnWidths();

    const std::vector<TPermissionRow> &Rows() const { return FRows; }
    int RowCount() const { return int(FRows.size()); }
    QTreeWidget *Grid() const { return tvPermissions; }
    TAction *GroupingAction(int ATag) const { return FGroupingActions[ATag]; }
    QString InfoText() const { return FInfoText; }

    // Loaders (public so that the routines and tests can use them)
    void LoadShortcutsPermissions(int ATabIndex);
    void LoadUsersPermissions(qint64 AUserID);
    void LoadOfficesPermissions();
    void LoadTaskPermissions(const TTaskPermissionState &AState);
    void AddPermissionChangeTaskPriorities(bool AAllOpenTasks, qint64 AUserID);
    void LoadFutureTaskPermissions(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID);
    void LoadProjectPermissions(const TProjectPermissionState &AState);
    void LoadNotesPermissions(qint64 ANoteOwnerID);

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void RebuildGrid();
    void UpdateCaption();

    QTreeWidget *tvPermissions;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    QWidget *FInfoFrame;
    TLoader FLoader;
    std::vector<TPermissionRow> FRows;
    TGrouping FGrouping = grCategory;
    TAction *FGroupingActions[3] = {};
    QString FInfoText;
    bool FLoading = false;
};

void ShowFormViewPermissionsForShortcuts(int ATabIndex);
void ShowFormViewPermissionsForUser(qint64 AUserID);
void ShowFormViewPermissionsForOffice();
/// The list form's variant: adds "Change user task priorities".
void ShowFormViewPermissionsForTask(const TTaskPermissionState &AState, bool AAllOpenTasks, qint64 APriorityUserID);
/// The editor form's variant.
void ShowFormViewPermissionsForTask(const TTaskPermissionState &AState);
void ShowFormViewPermissionsForFutureTask(bool AProjectClosed, bool AProjectDeleted, qint64 AProjectOwnerID);
void ShowFormViewPermissionsForProject(const TProjectPermissionState &AState);
void ShowFormViewPermissionsForNote(const QString &AObjectText, qint64 ANoteOwnerID);

} // namespace bcv
