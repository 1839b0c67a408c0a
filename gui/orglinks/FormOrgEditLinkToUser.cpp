/*
 * Builds and runs the modal dialog that picks a user and a relationship type for an organisation
 * link. EditOrgLinkToUser drives it: kind and parameters go in first, then the form is initialised
 * and loaded, shown or handed to the hook, and read back before it is finalised. A change in the
 * relation combo box or of the focused grid row leads to UpdateAllControls, which refreshes the
 * select action and the prompt in the information panel. Executing the select action stores the
 * focused user and closes with OK.
 */
#include "gui/orglinks/FormOrgEditLinkToUser.h"

#include "gui/InfoPanel.h"
#include "gui/InputControlManager.h"
#include "gui/VdcMainForm.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/orglinks/ClassVDC_OrgLinkType.h"
#include "gui/orglinks/FrameUsers.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/Ribbon.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QVBoxLayout>

namespace bcv {

TfrmOrgEditLinkToUser::TfrmOrgEditLinkToUser(TDBC_Factory &ADBC_Factory, QWidget *AParent)
    : TfrmBarManagerModalBase(AParent), FDBC_Factory(ADBC_Factory)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmOrgEditLinkToUser.BarManager");

    auto *lgRoot = new QVBoxLayout(ContentPanel());
    lgDescription = new QFrame(ContentPanel());
    lgRoot->addWidget(lgDescription);
    auto *lgRelationship = new QGroupBox(QStringLiteral("Relationship"), ContentPanel());
    auto *form = new QFormLayout(lgRelationship);
    cbxRelationshipType = new TComboBoxEdit(lgRelationship);
    cbxRelationshipType->setObjectName(QStringLiteral("cbxRelationshipType"));
    form->addRow(QStringLiteral("Relation to this user:"), cbxRelationshipType);
    lgRoot->addWidget(lgRelationship);
    fraUsers = new TfraOrgLinkUsers(ContentPanel(), &FDBC_Factory);
    fraUsers->setObjectName(QStringLiteral("fraUsers"));
    fraUsers->setMinimumHeight(250);
    fraUsers->setMaximumHeight(650);
    lgRoot->addWidget(fraUsers, 1);

    FInputControlManager = std::make_unique<TInputControlManager>(Synchronizer());
    FInputControlManager->SetOwnerUAC(this, &TfrmOrgEditLinkToUser::UpdateAllControls);
    FInputControlManager->SetOwnerReady(TControlManager::TReferenceToBooleanFunction([this] { return IsFormReady(); }));
    // A changed input marks the form as modified and then refreshes the controls, since a newly
    // chosen relation can enable the select action and alter the prompt.
    FInputControlManager->SetOwnerModified([this](bool AModified) {
        SetFormModified(AModified);
        FireUpdateAllControls();
        return true;
    });
    FInfoPanel = std::make_unique<TInfoPanel>(this, lgDescription);

    barUserActions = BarManager()->AddBar(QStringLiteral("User Actions"), QStringLiteral("barUserActions"));
    barUserActions->SetLargeItems(true);
    barlbUsersSelect = new TBarLargeButton(BarManager());
    barlbUsersSelect->setObjectName(QStringLiteral("barlbUsersSelect"));
    barUserActions->ItemLinks().Add(barlbUsersSelect);
    RibbonTab()->InsertGroup(RibbonTab()->IndexOfGroup(RibbonTab()->FindGroup(SystemBar())), barUserActions);
    // This second button of the select action belongs to the frame's bar manager because it goes
    // into the frame's popup menu; the ribbon button above belongs to the form's own.
    barbUsersSelect = new TBarButton(fraUsers->BarManager());
    barbUsersSelect->setObjectName(QStringLiteral("barbUsersSelect"));

    fraUsers->SetFrameOwnerReady([this] { return IsFormReady(); });
    fraUsers->SetFrameAlwaysVisible();
    fraUsers->SetGridPath(QStringLiteral("TfrmOrgEditLinkToUser.fraUsers"));
    FUsersActionManager = std::make_unique<TGridViewFrameActionManager>(this, fraUsers);
    a_UsersSelect
        = &TGridViewFrameActionView::Link(FUsersActionManager.get(), nullptr, {barlbUsersSelect, barbUsersSelect});
    a_UsersSelect->SetActionInfo(
        QStringLiteral("select"), QStringLiteral("selected"), QStringLiteral("users"), QStringLiteral("user"));
    a_UsersSelect->SetActionSmallImageIndex(11);
    a_UsersSelect->SetActionLargeImageIndex(19);
    a_UsersSelect->AddOnEnableSingleRecord();
    // The qualified name reaches the base class's AddOnEnable, which takes a plain enabler. Beside
    // the single-record condition, this one holds the action back until a relation with a positive
    // id is chosen.
    a_UsersSelect->TVdcActionView::AddOnEnable(TVdcActionView::TEnabler([this] { return LinkTypeID() > 0; }));
    a_UsersSelect->SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        if (ARecordIndex < 0)
            return QString();
        // EditOrgLinkToUser reads this value through UserID() after the close, so it is stored
        // before the modal result is set.
        FUserID = fraUsers->GetFocusedDataRowID();
        SetFormModified(false);
        SetModalResult(mrOk);
        return QString();
    });
    fraUsers->AddPopupMenuItem(barbUsersSelect, 0, false, true);
    fraUsers->SetPopupMenuItemDefault(barbUsersSelect);
    fraUsers->SetOnDataRowFocus([this](const QModelIndex &) { FireUpdateAllControls(); });

    FComboView = TInputControlData_OrgLinkType::Link(this, FInputControlManager.get(), cbxRelationshipType);
}

TfrmOrgEditLinkToUser::~TfrmOrgEditLinkToUser()
{
    // The input controls are stopped before the objects they report to go away. Each reset empties
    // its pointer before deleting, so an UpdateAllControls that runs meanwhile finds null for the
    // action manager or the panel and skips it.
    FInputControlManager->AbortAndWaitForControls();
    FUsersActionManager.reset();
    FInfoPanel.reset();
    FInputControlManager.reset();
}

void TfrmOrgEditLinkToUser::SetLinkKind(TDBC_OrgEntityLinkKind AKind, qint64 ALinkTypeID)
{
    FOrgEntityLinkKind = AKind;
    FComboView->SetOrgEntityLinkKind(AKind);
    // Ids of 0 or less request no preselection. The kind is set first because it decides which
    // types are offered.
    if (ALinkTypeID > 0)
        FComboView->ControlData()->SetToBeSelectedID(ALinkTypeID);
}

// Stores the values without touching a control. LoadInternal reads the user ids and
// UpdateAllControls the description, so the call has to come before Reload.
void TfrmOrgEditLinkToUser::SetParameters(const QString &ADescription, qint64 AUserID, qint64 ANotShowUserID,
    TDateTime AValidityFromDate, TDateTime AValidityToDate)
{
    FDescription = ADescription;
    FUserID = AUserID;
    FNotShowUserID = ANotShowUserID;
    FRelationshipValidityFromDate = AValidityFromDate;
    FRelationshipValidityToDate = AValidityToDate;
}

void TfrmOrgEditLinkToUser::InitializeForm()
{
    FInputControlManager->BuildControls();
    TfrmBarManagerModalBase::InitializeForm();
}

void TfrmOrgEditLinkToUser::LoadInternal()
{
    if (!IsInitialized())
        return;
    // The excluded user and the check mark are handed over before Reload so that the load can use
    // them; the focus follows it because it needs a row to go to. An FUserID of 0 means no user
    // and sets neither check nor focus.
    fraUsers->SetNotShowUserID(FNotShowUserID);
    if (FUserID != 0)
        fraUsers->SetToBeCheckedID(FUserID);
    fraUsers->Reload();
    if (FUserID != 0)
        fraUsers->SetFocusedRecordID(FUserID);
}

qint64 TfrmOrgEditLinkToUser::LinkTypeID() const
{
    return FComboView ? FComboView->SelectedLinkTypeID() : -1;
}

QString TfrmOrgEditLinkToUser::PromptText() const
{
    // The relation is tested first, so with both choices open the panel asks for the relation and
    // turns to the user afterwards.
    if (LinkTypeID() <= 0)
        return QStringLiteral("Please select the relation to this user.");
    if (!fraUsers->HasFocusedDataRow())
        return QStringLiteral("Please select the user.");
    return QString();
}

bool TfrmOrgEditLinkToUser::UpdateAllControls()
{
    const bool result = TfrmBarManagerModalBase::UpdateAllControls();
    if (FUsersActionManager)
        FUsersActionManager->UpdateAllControls(IsFormReady(), true);
    if (FInfoPanel) {
        const QString prompt = PromptText();
        QString text = FDescription;
        // The prompt is appended to the description: "Edit link." without a relation gives "Edit
        // link. Please select the relation to this user." and the error glyph. An empty
        // description adds no leading blank.
        if (!prompt.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + prompt;
        FInfoPanel->SetTextAndGlyph(text, prompt.isEmpty() ? TInfoPanel::gtInfo : TInfoPanel::gtError);
    }
    return result;
}

void TfrmOrgEditLinkToUser::SaveLayout()
{
    TfrmBarManagerModalBase::SaveLayout();
    fraUsers->SaveGridLayout(false);
}

bool EditOrgLinkToUser(TDBC_Factory &ADBC_Factory, const QString &ACaption, const QString &ADescription,
    TDBC_OrgEntityLinkKind AOrgEntityLinkKind, qint64 &AUserID, qint64 &ALinkTypeID, qint64 ANotShowUserID,
    TDateTime &AValidityFromDate, TDateTime &AValidityToDate)
{
    TfrmOrgEditLinkToUser form(ADBC_Factory, TVdcMainForm::GetDialogOwner());
    form.SetLinkKind(AOrgEntityLinkKind, ALinkTypeID);
    form.setWindowTitle(ACaption);
    form.SetParameters(ADescription, AUserID, ANotShowUserID, AValidityFromDate, AValidityToDate);
    form.InitializeForm();
    form.Reload();
    bool accepted;
    // An unset hook tests false and the modal loop runs. A hook accepts by leaving mrOk as the
    // modal result; another result counts as cancelled.
    if (const TfrmOrgEditLinkToUser::THook &hook = TfrmOrgEditLinkToUser::Hook()) {
        hook(form);
        accepted = form.ModalResult() == mrOk;
    } else {
        accepted = form.ShowModal() == mrOk;
    }
    // After a cancel the caller's four variables keep the values they came in with.
    if (accepted) {
        AUserID = form.UserID();
        ALinkTypeID = form.LinkTypeID();
        AValidityFromDate = form.ValidityFromDate();
        AValidityToDate = form.ValidityToDate();
    }
    form.FinalizeForm();
    return accepted;
}

void RegisterOrgEditLinkToUserBehavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmOrgEditLinkToUser>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
}

} // namespace bcv
