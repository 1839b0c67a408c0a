// A user's superiors and subordinates: the user-user links of one user with both users' names, and the
// commands that add, edit and delete them through the link dialog.
#pragma once

#include "gui/orglinks/FrameOrgEntityLinkGridView.h"

#include <memory>

class QFrame;

namespace bcv {

class TAction;
class TDBC_Factory;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TInfoPanel;
class TVdcActionView;

/// Main thread. The factory is borrowed and must outlive the frame. Link writes run their SQL on the
/// main thread with the frame as broadcaster; a refused link shows its message and writes nothing.
class TfraUserLinkUsers : public TfraOrgEntityLinkGridView
{
    Q_OBJECT

public:
    enum TRole { rlSuperior, rlSubordinate };

    TfraUserLinkUsers(QWidget *AOwner, TDBC_Factory *ADBC_Factory);
    ~TfraUserLinkUsers() override;

    /// The user whose links are listed (0: none); the next reload lists them.
    void SetUserID(qint64 AUserID);
    qint64 UserID() const { return DualID(); }
    const QString &UserDescription() const { return FUserDescription; }
    /// A panel of the frame's own in AGroup, saying whose links are shown.
    void CreateInfoPanel(QWidget *AForm, QFrame *AGroup, const QString &AEntityName);
    bool UpdateAllControls() override;

    /// Asks for a user and a type with the link dialog, then validates and stores the link.
    void AddLink(TRole ARole);
    /// The same for the focused link, keeping this user's side.
    void EditFocusedLink();

    /// The refusal text of a link the validation failed with AErrorType (empty when none applies):
    /// AUserDescription is the listed user, AChosenUser the user picked in the dialog.
    static QString ValidationMessage(int AErrorType, const QString &AUserDescription, const QString &ARole,
        const QString &AOther, const QString &AChosenUser);

    TAction *CreateSuperiorAction() const { return actUserLinkUsersCreateSuperior; }
    TAction *CreateSubordinateAction() const { return actUserLinkUsersCreateSubordinate; }
    TGridViewFrameActionView *EditAction() const { return FEditAction; }
    TGridViewFrameActionView *DeleteAction() const { return FDeleteAction; }
    TGridViewFrameActionManager *GridActionManager() const { return FActionManager.get(); }
    TGridColumn *ColumnUserSuperiorName() const { return FColumnUserSuperiorName; }
    TGridColumn *ColumnUserSubordinateName() const { return FColumnUserSubordinateName; }

protected:
    void UpdateLinkCells(int ARecordIndex, const IGridViewColumnRow &ARow) override;

private:
    void LoadLinks();
    /// Validates the link (AOrgLinkID: the edited link, 0 for a new one); shows the refusal and answers
    /// false when it fails.
    bool ValidateLink(qint64 AOrgLinkID, qint64 ALinkTypeID, TDateTime AFromDate, TDateTime AToDate, qint64 AFirst,
        qint64 ASecond, const QString &ARole, const QString &AOther, qint64 AChosenUserID);
    QString DeleteLink(int ARecordIndex);

    TDBC_Factory *FDBC_Factory;
    QString FUserDescription;
    TGridColumn *FColumnUserSuperiorName;
    TGridColumn *FColumnUserSubordinateName;
    TInfoPanel *FInfoPanel = nullptr;
    std::unique_ptr<TInfoPanel> FOwnInfoPanel;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    TAction *actUserLinkUsersCreateSuperior;
    TAction *actUserLinkUsersCreateSubordinate;
    TGridViewFrameActionView *FEditAction = nullptr;
    TGridViewFrameActionView *FDeleteAction = nullptr;
};

} // namespace bcv
