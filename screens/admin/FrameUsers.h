// The reusable grid of the users of TT_USERS: catalogue columns, the active, hidden and public filters,
// the user commands (create, edit or view, hide and disable, bulk reassign, impersonate, invite, copy
// the invitation, view permissions), and rows that follow every workstation's changes through the change log.
#pragma once

#include "datacache/ClassYesNoStatus.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

#include <functional>
#include <memory>

namespace bcv {

class TAction;
class TDBC_Factory;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TGridViewFrameDBCMT;
class TGridViewColumnDependencyDictionary;

/// What the users frame opens in other windows; an empty member leaves its command disabled.
struct TUserScreenHooks {
    /// The invitation e-mail to one user.
    std::function<void(qint64 AUserID)> InviteUser;
};
TUserScreenHooks &UserScreenHooks();

/// Main thread. Owned by its Qt parent; reads and writes through the administration context's
/// workstation (AdminScreensFactory), which must outlive it. The filter views it is given are borrowed
/// and may be set before the first reload only.
class TfraUsers : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    /// The column group of the full users grid, and of the compact one of embedding windows.
    static constexpr int kColumnGroup = 33;
    static constexpr int kCompactColumnGroup = 35;

    /// AFactory: the workstation to list; the administration context's when none.
    explicit TfraUsers(QWidget *AOwner = nullptr, TDBC_Factory *AFactory = nullptr);
    ~TfraUsers() override;

    /// The row's "UserConsolidatedName"; empty for no row.
    QString GetConsolidatedName(int ARecordIndex) const;
    /// The row's user id; 0 for no row.
    qint64 RowUserID(int ARecordIndex) const;

    void SetFilter_UserIsActive(TBarMenuFilterView_YesNoStatus *AValue) { f_UserIsActive = AValue; }
    void SetFilter_UserIsHidden(TBarMenuFilterView_YesNoStatus *AValue) { f_UserIsHidden = AValue; }
    void SetFilter_UserIsPublic(TBarMenuFilterView_YesNoStatus *AValue) { f_UserIsPublic = AValue; }
    /// A hidden filter of the frame's own report manager, made the frame's filter and set to the value.
    void SetFilterValue_UserIsActive(TYesNoStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    void SetFilterValue_UserIsHidden(TYesNoStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    void SetFilterValue_UserIsPublic(TYesNoStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    /// Leave the session's user, or one user, out of the list; both act on the next load.
    void SetNotShowCurrentUser(bool AValue) { FNotShowCurrentUser = AValue; }
    void SetNotShowUserID(qint64 AValue) { FNotShowUserID = AValue; }
    /// The columns of another group, then the system columns the filters depend on.
    void AdjustUserColumns(int AGroupCode);

    bool UpdateAllControls() override;

    TGridViewFrameActionManager &GridActionManager() const { return *FActionManager; }
    TAction *a_GridViewCreate = nullptr;
    TAction *a_GridViewEdit = nullptr;
    TAction *a_GridViewDelete = nullptr;
    TAction *a_UsersBulkReassign = nullptr;
    TAction *a_UsersImpersonate = nullptr;
    TAction *a_UsersInvite = nullptr;
    TAction *a_UsersCopyInvitation = nullptr;
    TAction *a_UsersViewPermissions = nullptr;
    TGridViewFrameActionView *DeleteActionView() const { return FDeleteView; }

    using PGVCColumn = TGridViewColumnManager::PGVCColumn;
    PGVCColumn FPGVCColumnID = nullptr;
    PGVCColumn FPGVCColumnConsolidatedName = nullptr;
    PGVCColumn FPGVCColumnIsActive = nullptr;
    PGVCColumn FPGVCColumnIsHidden = nullptr;
    PGVCColumn FPGVCColumnFirstNameFirstSymbol = nullptr;
    PGVCColumn FPGVCColumnLastNameFirstSymbol = nullptr;

private:
    void LoadUsers();
    bool AcceptUser(const TSQL_Record &ARecord) const;
    QString HideAndDisable(int ARecordIndex);

    TDBC_Factory &FDBC_Factory;
    bool FNotShowCurrentUser = false;
    qint64 FNotShowUserID = 0;
    TBarMenuFilterView_YesNoStatus *f_UserIsActive = nullptr;
    TBarMenuFilterView_YesNoStatus *f_UserIsHidden = nullptr;
    TBarMenuFilterView_YesNoStatus *f_UserIsPublic = nullptr;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    TGridViewFrameActionView *FDeleteView = nullptr;
    std::unique_ptr<TGridViewColumnDependencyDictionary> FDependencies;
    std::unique_ptr<TGridViewFrameDBCMT> FReloadDBCMT;
};

/// The columns the change log keeps current in the users grid, in their order.
const QStringList &UsersFrameColumns();

} // namespace bcv
