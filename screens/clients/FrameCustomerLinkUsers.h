// The relationships between one client and the office's users, listed in the client editor, with the
// commands that create, edit and delete them.
#pragma once

#include "gui/orglinks/FrameOrgEntityLinkGridView.h"

#include <QSet>
#include <memory>
#include <optional>

class QFrame;

namespace bcv {

class TAction;
class TDBC_Factory;
class TGridViewFrameActionManager;
class TInfoPanel;

/// Main thread. SetMasterID with the client's id before the first reload. Writes on the calling thread
/// (create, edit) or forked onto the link controller's pool (delete), always with the frame as
/// broadcaster.
class TfraCustomerLinkUsers : public TfraOrgEntityLinkGridView
{
    Q_OBJECT
public:
    TfraCustomerLinkUsers(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    ~TfraCustomerLinkUsers() override;

    /// The base's filter (the client as first entity), a live link, and its user exists and is not
    /// deleted.
    bool PassesFilter(const IGridViewColumnRow &ARow) const override;
    /// The link id of a record index; 0 for none.
    qint64 LinkIDOf(int ARecordIndex) const { return ARecordIndex < 0 ? 0 : RecordID(ARecordIndex); }
    /// Replaces a panel made earlier by one in AGroup of the window.
    void CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup);

    /// The commands; each asks the link editor and validates as the window's buttons do.
    void CreateLink();
    void EditLink(qint64 ALinkID);
    /// Deletes the link (the batch confirmation is the command's).
    void DeleteLink(qint64 ALinkID);

    TAction *CreateAction() const { return FActCreate; }
    TAction *EditAction() const { return FActEdit; }
    TAction *DeleteAction() const { return FActDelete; }
    TGridColumn *ColumnUserName() const { return FColumnUserName; }
    TDBC_Factory *Factory() const { return FDBC_Factory; }

protected:
    /// The user's name (empty for an unknown user).
    void UpdateLinkCells(int ARecordIndex, const IGridViewColumnRow &ARow) override;

private:
    void DoReload();
    bool IsLiveUser(qint64 AUserID) const;
    /// Shows the conflict of a refused link; true when the link may be written.
    bool ValidateLink(qint64 ALinkID, qint64 ALinkTypeID, TDateTime AFrom, TDateTime ATo, qint64 AUserID);

    TDBC_Factory *FDBC_Factory;
    /// The live users while a reload runs: the load's rows are filtered under the links' lock, which
    /// must not take the users' lock.
    std::optional<QSet<qint64>> FLiveUsers;
    TGridColumn *FColumnUserName;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    TAction *FActCreate = nullptr;
    TAction *FActEdit = nullptr;
    TAction *FActDelete = nullptr;
};

} // namespace bcv
