// The associate editor: one associate of a client (names, position, phones, e-mail address and its
// sending rule, salutation, postal address, web address and memo) created or edited in a child window of
// the main window, with its deleted mark taking effect when saved.
#pragma once

#include "gui/grids/FormBarManagerInputBase.h"
#include "records/clients/ClassDBC_CustomerAssociates.h"

#include <memory>

class QGroupBox;
class QToolButton;

namespace bcv {

class TBarMenuFilterManager;
class TBarMenuFilterView_ID;
class TBarSubItem;
class TComboBoxEdit;
class TComboBoxView_AddressCountry;
class TComboBoxView_AddressState;
class TComboBoxView_EmailAddressSendPermissions;
class TComboBoxView_PersonLanguage;
class TCheckBox;
class TDBC_Factory;
class TInputControlGroup_Person;
class TTextEdit;
class TTextEditView;
class TfraRichTextEditor;

/// Main thread. Created on a workstation, then LoadAssociate, InitializeForm and Load (the show routines
/// do all of it). Writes on the calling thread with the form as broadcaster; no audit record. A database
/// failure of the save passes to the command that ran it.
class TfrmEditCustomerAssociate : public TfrmBarManagerInputBase
{
    Q_OBJECT
public:
    explicit TfrmEditCustomerAssociate(TDBC_Factory *AFactory, QWidget *AParent = nullptr);
    ~TfrmEditCustomerAssociate() override;

    /// The associate (0: a new one) and the client it belongs to. Before Load.
    void LoadAssociate(qint64 AAssociateID, qint64 ACustomerID);
    /// Validates, then inserts a new associate (whose id the window keeps) or updates the edited one.
    bool SaveAssociate() { return Save(); }

    bool Save() override;
    /// "Please enter custom salutation text." or "Please enter the birth date." with the field to focus.
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    void FormLoaded(bool AFirstLoad) override;
    TSaveDialogMessage GetSaveDialogMessage() override;
    bool UpdateAllControls() override;

    qint64 AssociateID() const { return FAssociate->GetAssociateID(); }
    qint64 CustomerID() const { return FCustomerID; }
    bool IsDeletedMarked() const { return FIsDeleted; }
    /// "Edit client associate #N…for client #M…" or "Create new associate for client #M…".
    QString BuildCaption() const;
    /// Opens the web address of the URL field; an empty one shows "URL address URL is not defined.".
    void OpenCustomerURL();

    // The controls, for the window's users and tests.
    TTextEdit *EditEntityName() const { return FEditEntityName; }
    TTextEdit *EditPosition() const { return FEditPosition; }
    TTextEdit *EditFirstName() const { return FEditFirstName; }
    TTextEdit *EditLastName() const { return FEditLastName; }
    TTextEdit *EditSalutation() const { return FEditSalutation; }
    TComboBoxEdit *SalutationTypeCombo() const { return FComboSalutationType; }
    TTextEdit *EditEmailAddress() const { return FEditEmailAddress; }
    TTextEdit *EditBirthDate() const { return FDateBirthDate; }
    TTextEdit *EditAddressURL() const { return FEditAddressURL; }
    TTextEdit *EditAddressLine1() const { return FEditAddressLine1; }
    TCheckBox *CheckMailLists() const { return FCheckMailLists; }
    QToolButton *OpenURLButton() const { return FBtnOpenCustomerURL; }
    TComboBoxView_EmailAddressSendPermissions *EmailListsView() const { return v_cbxEmailLists; }
    TfraRichTextEditor *MemoEditor() const { return FEditorFrame1; }
    TAction *StatusDeleteAction() const { return FActStatusDelete; }
    TAction *StatusUndeleteAction() const { return FActStatusUndelete; }
    TBarSubItem *StatusSubItem() const { return FBarsiStatus; }
    QToolButton *MemoButton() const { return FBtnMemo; }

private:
    void BuildLayout();
    void LinkControls();
    void SetDeletedMark(bool ADeleted);
    void EmailAddressChanged(const QString &AText);
    void URLChanged(const QString &AText);
    void ToggleMemo();

    TDBC_Factory *FFactory;
    std::unique_ptr<TDBC_CustomerAssociateRecord> FAssociate;
    std::unique_ptr<TBarMenuFilterManager> FFilters;
    TBarMenuFilterView_ID *f_AssociateID = nullptr;
    qint64 FCustomerID = 0;
    bool FIsDeleted = false;
    bool FEmailWasBlank = true;
    bool FMemoMaximized = false;

    TTextEdit *FEditEntityName = nullptr;
    TTextEdit *FEditPosition = nullptr;
    TComboBoxEdit *FComboEntityType = nullptr;
    TComboBoxEdit *FCbxLanguage = nullptr;
    TComboBoxEdit *FComboPrefix = nullptr;
    TTextEdit *FEditFirstName = nullptr;
    TTextEdit *FEditMiddleName = nullptr;
    TTextEdit *FEditLastName = nullptr;
    TComboBoxEdit *FComboSuffix = nullptr;
    TTextEdit *FEditSSN = nullptr;
    TTextEdit *FDateBirthDate = nullptr;
    TTextEdit *FEditPhoneCell = nullptr;
    TTextEdit *FEditPhoneWork = nullptr;
    TTextEdit *FEditPhoneHome = nullptr;
    TTextEdit *FEditPhoneOther = nullptr;
    TTextEdit *FEditPhoneFax = nullptr;
    TTextEdit *FEditEmailAddress = nullptr;
    TComboBoxEdit *FCbxEmailLists = nullptr;
    TTextEdit *FEditSalutation = nullptr;
    TComboBoxEdit *FComboSalutationType = nullptr;
    TTextEdit *FEditAddressLine1 = nullptr;
    TTextEdit *FEditAddressLine2 = nullptr;
    TTextEdit *FEditAddressLine3 = nullptr;
    TTextEdit *FEditCity = nullptr;
    TComboBoxEdit *FComboState = nullptr;
    TTextEdit *FEditZip = nullptr;
    TComboBoxEdit *FComboCountry = nullptr;
    TCheckBox *FCheckMailLists = nullptr;
    TTextEdit *FEditAddressURL = nullptr;
    QToolButton *FBtnOpenCustomerURL = nullptr;
    QToolButton *FBtnMemo = nullptr;
    TfraRichTextEditor *FEditorFrame1 = nullptr;
    QGroupBox *FGroupCorporate = nullptr;
    QGroupBox *FGroupAssociate = nullptr;
    QGroupBox *FGroupAddress = nullptr;

    TInputControlGroup_Person *vg_Person = nullptr;
    TComboBoxView_EmailAddressSendPermissions *v_cbxEmailLists = nullptr;
    TComboBoxView_PersonLanguage *v_cbxLanguage = nullptr;
    TComboBoxView_AddressCountry *v_ComboCountry = nullptr;
    TComboBoxView_AddressState *v_ComboState = nullptr;
    TTextEditView *v_EditEmailAddress = nullptr;
    TTextEditView *v_EditAddressURL = nullptr;
    TTextEditView *v_DateBirthDate = nullptr;

    TAction *FActStatusDelete = nullptr;
    TAction *FActStatusUndelete = nullptr;
    TBarSubItem *FBarsiStatus = nullptr;
};

/// A new associate of the client in a child window of the main window (a window of its own without one).
/// Raises when no database is connected.
void ShowFormCreateCustomerAssociate(qint64 ACustomerID);
/// The associate in a child window of the main window.
void ShowFormEditCustomerAssociate(qint64 AAssociateID, qint64 ACustomerID);

} // namespace bcv
