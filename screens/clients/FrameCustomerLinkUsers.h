// The relationships between one client and the office's users, listed in the client editor, with the
// commands that create, edit and delete them.
#pragma once

#include "screens/clients/FrameOrgEntityLinkGridView.h"

#include <memory>

class QFrame;

namespace bcv {

class TAction;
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

    /// The link columns, then the user's name (empty for an unknown user).
    void UpdateRecord(int ARecordIndex, const IGridViewColumnRow &ASQL_Fields, const QStringList &AColumnNames,
        bool AUseBeginEndUpdate) override;
    /// The base's rule, and the user exists in the user cache and is not deleted.
    bool ShowsLink(const TSQL_Record &ALink) const override;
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

private:
    void DoReload();
    /// Shows the conflict of a refused link; true when the link may be written.
    bool ValidateLink(qint64 ALinkID, qint64 ALinkTypeID, TDateTime AFrom, TDateTime ATo, qint64 AUserID);

    TGridColumn *FColumnUserName;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    TAction *FActCreate = nullptr;
    TAction *FActEdit = nullptr;
    TAction *FActDelete = nullptr;
};

} // namespace bcv
