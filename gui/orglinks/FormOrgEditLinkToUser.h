// The modal dialog that picks a user and a relationship type for a new or edited organisation link.
#pragma once

#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "foundation/core/DateTime.h"
#include "gui/DialogHook.h"
#include "gui/frmBarManagerModalBase.h"

#include <functional>
#include <memory>

class QFrame;

namespace bcv {

class TBar;
class TBarButton;
class TBarLargeButton;
class TComboBoxEdit;
class TComboBoxView_OrgLinkType;
class TDBC_Factory;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TInfoPanel;
class TInputControlManager;
class TfraOrgLinkUsers;

/// Main thread; exists for one call of EditOrgLinkToUser. The factory is borrowed. The validity dates
/// are carried through unchanged: the dialog does not show them.
class TfrmOrgEditLinkToUser : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    /// Runs in place of the modal loop when set (tests drive the dialog through it); answers the
    /// previous hook.
    using THook = TDialogHook<TfrmOrgEditLinkToUser>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmOrgEditLinkToUser>::Set(std::move(AHook)); }
    static const THook &Hook() { return TDialogHook<TfrmOrgEditLinkToUser>::Get(); }

    TfrmOrgEditLinkToUser(TDBC_Factory &ADBC_Factory, QWidget *AParent = nullptr);
    ~TfrmOrgEditLinkToUser() override;

    /// Before InitializeForm: the link kind whose types are offered and the type to select (0: none).
    void SetLinkKind(TDBC_OrgEntityLinkKind AKind, qint64 ALinkTypeID);
    void SetParameters(const QString &ADescription, qint64 AUserID, qint64 ANotShowUserID, TDateTime AValidityFromDate,
        TDateTime AValidityToDate);

    void InitializeForm() override;
    bool UpdateAllControls() override;
    void SaveLayout() override;

    const QString &Description() const { return FDescription; }
    qint64 UserID() const { return FUserID; }
    /// The chosen relationship type; -1 for none.
    qint64 LinkTypeID() const;
    TDateTime ValidityFromDate() const { return FRelationshipValidityFromDate; }
    TDateTime ValidityToDate() const { return FRelationshipValidityToDate; }
    /// The text the information panel asks with; empty once type and user are chosen.
    QString PromptText() const;

    TComboBoxEdit *RelationshipTypeComboBox() const { return cbxRelationshipType; }
    TComboBoxView_OrgLinkType *RelationshipTypeView() const { return FComboView; }
    TfraOrgLinkUsers *UsersFrame() const { return fraUsers; }
    TGridViewFrameActionView *SelectAction() const { return a_UsersSelect; }
    TInfoPanel *InfoPanel() const { return FInfoPanel.get(); }
    TInputControlManager &InputControlManager() const { return *FInputControlManager; }

protected:
    void LoadInternal() override;

private:
    TDBC_Factory &FDBC_Factory;
    TDBC_OrgEntityLinkKind FOrgEntityLinkKind = elkUnknown;
    QString FDescription;
    qint64 FUserID = 0;
    qint64 FNotShowUserID = 0;
    TDateTime FRelationshipValidityFromDate = 0;
    TDateTime FRelationshipValidityToDate = 0;
    std::unique_ptr<TInputControlManager> FInputControlManager;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    std::unique_ptr<TGridViewFrameActionManager> FUsersActionManager;
    TComboBoxView_OrgLinkType *FComboView = nullptr;
    TGridViewFrameActionView *a_UsersSelect = nullptr;

    QFrame *lgDescription;
    TComboBoxEdit *cbxRelationshipType;
    TfraOrgLinkUsers *fraUsers;
    TBar *barUserActions;
    TBarLargeButton *barlbUsersSelect;
    TBarButton *barbUsersSelect;
};

/// Shows the dialog over the main window. True when it was closed with OK; then the chosen user, the
/// relationship type (-1 for none) and both dates (passed through unchanged) are in the out parameters.
bool EditOrgLinkToUser(TDBC_Factory &ADBC_Factory, const QString &ACaption, const QString &ADescription,
    TDBC_OrgEntityLinkKind AOrgEntityLinkKind, qint64 &AUserID, qint64 &ALinkTypeID, qint64 ANotShowUserID,
    TDateTime &AValidityFromDate, TDateTime &AValidityToDate);

/// Registers the dialog's standard size; part of the GUI's start-up registrations.
void RegisterOrgEditLinkToUserBehavior();

} // namespace bcv
