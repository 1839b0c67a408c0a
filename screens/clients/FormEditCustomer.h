// The client editor: one tabbed window over a row of TT_CUSTOMERS with the taxpayer and spouse, the
// mailing address, corporate and tax data, the memo, the referral, the client-portal password and the
// lists that belong to the client, with its save, referral-credit bookkeeping and audit records.
#pragma once

#include "datacache/ClassReferralStatus.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "screens/clients/ClientEditorServices.h"
#include "screens/clients/CustomerTextBlocks.h"

#include <QHash>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;

namespace bcv {

class TAction;
class TBarMenuView_RecordStatus;
class TBarMenuFilterView_ID;
class TCheckBox;
class TCheckComboBox;
class TComboBoxView;
class TComboBoxEdit;
class TDBC_CustomerRecord;
class TDBC_Record;
class TRichTextEdit;
class TTextEdit;
class TTextEditView;
class TVdcActionView;
class TfraClientEditorAssociates;
class TfraCustomFields;

/// Main thread. Create it with the context, then run one of the Open… routines below (or
/// InitializeForm, then LoadCustomer or DuplicateCustomer). The existing client arrives from its
/// controller after the window shows ("Loading..." meanwhile); outside updates and deletes of the
/// client are applied as the editor-form base does. Writes on the main thread with the window as the
/// broadcaster and posts audit record 101 (created) or 102 (updated). Not copyable.
class TfrmTicketsEditCustomer : public TfrmBarManagerInputBase
{
    Q_OBJECT

public:
    /// The tab an entity opens the editor on (the entity type codes of the change log).
    enum TStartEntity : int {
        seNone = 0,
        seUserAction = 1,
        seWorkTime = 5,
        seSyncedEmail = 7,
        sePayment = 13,
        seDeposit = 32,
        seInvoice = 33,
        seNote = 34,
        seTask = 39,
        seProject = 41,
        seProblem = 44,
        seProblemTrigger = 45,
        seDocument = 56,
        seReferral = 58,
        seAssociate = 59
    };

    explicit TfrmTicketsEditCustomer(const TClientEditorContext &AContext, QWidget *AParent = nullptr);
    ~TfrmTicketsEditCustomer() override;

    /// 0 prepares a new client. Nothing before InitializeForm.
    void LoadCustomer(qint64 ACustomerID);
    /// Loads the source client and turns the window into an unsaved, modified copy of it.
    void DuplicateCustomer(qint64 ASourceCustomerID);
    /// Prepares a new referral: "Referred by:" the client (0: none), "Pending", the "Referrals" tab.
    void PrepareReferral(qint64 AReferringCustomerID);
    void SetStartEntity(int AEntityType) { FEntityType = AEntityType; }
    /// 0 for a client not saved yet (also a copy).
    qint64 GetCustomerID() const;
    /// A copy of another client, not saved yet.
    bool IsCopy() const { return FDuplicateID != 0; }
    /// Writes the client; AClosing: the window closes after a successful save.
    bool SaveCustomer(bool AClosing);

    // ---- Overrides of the editor base --------------------------------------------------------------
    bool Save() override;
    bool CanSave() override;
    void Validate(TFocusHandler &AFocusHandler, QString &AMessage) override;
    TSaveDialogMessage GetSaveDialogMessage() override;
    void ReadFromLinkedObjects(bool ATriggerEvents) override;
    void WriteToLinkedObjects() override;
    void FormLoaded(bool AFirstLoad) override;
    bool UpdateAllControls() override;
    void SetActiveControl() override;

    // ---- Commands ----------------------------------------------------------------------------------
    /// The clipboard texts of the copy commands.
    QString AddressText() const;
    QString TaxpayerText() const;
    QString SpouseText() const;
    QString FolderLabelText() const;
    void CopyToClipboard(const QString &AText);
    /// Opens the address of the box named by its caption ("URL Address", "Facebook" …); the error box
    /// when it is empty.
    void OpenURL(TTextEdit *AEdit, const QString &ACaption);
    void GeneratePassword();
    void RemindPassword();
    void ShowSecondaryAccounts();
    void PrintWindow();
    void EmailCustomer(int ARecipient);
    void UpdateReferralControls();

    // ---- Access for the shell and tests -----------------------------------------------------------
    TDBC_CustomerRecord *CustomerRecord() const;
    TBarMenuFilterView_ID *CustomerFilter() const { return f_CustomerID; }
    QTabWidget *PageControl() const { return pcCustomer; }
    QLabel *LoadingLabel() const { return lblLoading; }
    /// The editor control of a column ("CUSTOMER_NAME" …); none for columns without a text box.
    TTextEdit *TextBox(const QString &AColumn) const { return FTextBoxes.value(AColumn); }
    /// The combo box of a text column chosen from suggestions (state, country, language).
    TComboBoxEdit *TextCombo(const QString &AColumn) const { return FTextCombos.value(AColumn); }
    QComboBox *ReferralStatusBox() const { return cbxReferralStatus; }
    TTextEdit *ReferredOnBox() const { return dtReferralOn; }
    TTextEdit *AppliedOnBox() const { return dtReferralApplied; }
    TTextEdit *CreditBox() const { return edtReferralCredit; }
    TTextEdit *PasswordBox() const { return edtWebPassword; }
    QComboBox *TPEmailRuleBox() const { return cbxTPEmailList; }
    QComboBox *SPEmailRuleBox() const { return cbxSPEmailList; }
    QComboBox *TPSalutationTypeBox() const { return cbxTPSalutationType; }
    QPushButton *OpenURLButton() const { return btnOpenCustomerURL; }
    QLabel *CustomerIDLabel() const { return lblCustomerID; }
    TAction *IsProspectAction() const { return actCustomerIsProspect; }
    TBarMenuView_RecordStatus *StatusMenu() const { return v_CustomerStatus; }
    TAction *CopyAddressAction() const { return actCopyAddress; }
    TAction *CopyFolderLabelAction() const { return actCopyFolderLabel; }
    TfraCustomFields *CustomFieldsFrame() const { return FCustomFields; }
    TfraClientEditorAssociates *AssociatesFrame() const { return FAssociates; }
    /// The referring and master clients as chosen (0: none).
    qint64 ReferredByID() const { return FReferralByID; }
    void SetReferredByID(qint64 AID);
    qint64 MasterCustomerID() const { return FMasterCustomerID; }
    void SetMasterCustomerID(qint64 AID);
    int TabIndex(const QString &ATabName) const;

private:
    struct TTab {
        QString Name;
        QString Caption;
        QWidget *Page = nullptr;
        bool Built = false;
    };

    void CreateRibbon();
    void CreateDetailTab();
    void CreatePersonGroup(const QString &APrefix, const QString &ATitle);
    /// A label with the chosen client and the button that picks one through the client picker hook.
    QHBoxLayout *CreateClientChoice(QWidget *AParent, const QString &AName, const QString &AHint, QLabel *&ALabel,
        QPushButton *&AButton, std::function<void(qint64)> AChoose);
    void CreateMemoTab();
    void CreateReferralsTab();
    void CreatePortalTab();
    void AddTab(const QString &AName, QWidget *APage);
    void BuildTabContent(int AIndex);
    void UpdateTabVisibility();
    void ShowEntityTab();
    TTextEdit *AddTextBox(QWidget *AParent, const QString &AColumn, const QString &AObjectName);
    void MarkModified();
    void AssignCustomerID(qint64 AID);
    void UpdateWindowTexts();
    void EmailChanged(TTextEdit *AEdit, QComboBox *ARule, bool &AWasBlank);
    void EnableReferralControls(bool AEnabled);
    /// Focus on the tab's control.
    TFocusHandler FocusOn(const QString &ATabName, QWidget *AControl);
    /// The referral credit question and bookkeeping; false when the user stopped the save.
    bool ApplyReferralCredit(TReferralStatus ANewStatus, Currency ACredit);
    /// No box holds any text and the memo is empty.
    bool IsFormEmpty() const;
    /// The status menu for the client shown (disabled without an id).
    void ShowCustomerStatus();
    TPersonNameParts PersonName(const QString &APrefix) const;
    TPostalAddressParts PostalAddress() const;
    QString BoxText(const QString &AColumn) const;
    bool ClientPortalEnabled() const;
    bool HasBillingPrivileges() const;

    TClientEditorContext FContext;
    std::unique_ptr<TDBC_Record> FCustomer;
    TBarMenuFilterManager FFilters;
    TBarMenuFilterView_ID *f_CustomerID = nullptr;

    qint64 FDuplicateID = 0;
    bool FCustomerReferral = false;
    int FEntityType = seNone;
    bool FIsProspect = false;
    bool TPEmailWasBlank = true;
    bool SPEmailWasBlank = true;
    TReferralStatus FReferralOriginalStatus = rsNotReferred;
    qint64 FReferral_I_ID = 0;
    qint64 FReferral_II_ID = 0;
    qint64 FReferralByID = 0;
    qint64 FMasterCustomerID = 0;
    qint64 FOfficeID = 0;
    bool FReading = false;

    QHash<QString, TTextEdit *> FTextBoxes;
    /// The text columns whose length is checked, with the box's name for messages.
    QList<std::pair<QString, QString>> FBoxCaptions;
    QHash<QString, TComboBoxEdit *> FTextCombos;
    QList<TTab> FTabs;
    QFrame *FInfoFrame = nullptr;
    QLabel *lblLoading = nullptr;
    QTabWidget *pcCustomer = nullptr;
    QLabel *lblCustomerID = nullptr;
    QComboBox *cbxTPSalutationType = nullptr;
    QComboBox *cbxSPSalutationType = nullptr;
    QComboBox *cbxTPEmailList = nullptr;
    QComboBox *cbxSPEmailList = nullptr;
    QComboBox *cbxTaxYearEnd = nullptr;
    TComboBoxEdit *cbxOffice = nullptr;
    TComboBoxEdit *cbxRepresentative = nullptr;
    TCheckComboBox *cbxServices = nullptr;
    TComboBoxView *v_Office = nullptr;
    QCheckBox *chkMailList = nullptr;
    QPushButton *btnOpenCustomerURL = nullptr;
    QLabel *lblMasterCustomer = nullptr;
    QPushButton *btnSelectMasterCustomer = nullptr;
    QPushButton *btnShowSlaveAccounts = nullptr;
    TRichTextEdit *memNotes = nullptr;
    QComboBox *cbxReferralStatus = nullptr;
    QLabel *lblReferralBy = nullptr;
    QPushButton *btnSelectReferralBy = nullptr;
    TTextEdit *dtReferralOn = nullptr;
    TTextEdit *dtReferralApplied = nullptr;
    TTextEdit *edtReferralCredit = nullptr;
    TTextEdit *edtReferralComments = nullptr;
    TTextEdit *edtWebPassword = nullptr;
    QPushButton *btnRemindPassword = nullptr;
    QPushButton *btnGeneratePassword = nullptr;
    TfraCustomFields *FCustomFields = nullptr;
    TfraClientEditorAssociates *FAssociates = nullptr;

    TBarMenuView_RecordStatus *v_CustomerStatus = nullptr;
    TAction *actCustomerIsProspect = nullptr;
    TAction *actCopyAddress = nullptr;
    TAction *actCopyTaxpayer = nullptr;
    TAction *actCopySpouse = nullptr;
    TAction *actCopyFolderLabel = nullptr;
    TAction *actPrint = nullptr;
    TAction *actEmailCustomer = nullptr;
    TAction *actNewReferral = nullptr;
};

// ---- Open routines (each window is owned by the main window's MDI area unless said otherwise) ---------

/// The context of the running program (the workstation and session of the main window); empty before
/// log-in. Set by the registration.
TClientEditorContext &ClientEditorContext();

/// The open editor of the client, brought to the front; none when it has none. The routines that open
/// an existing client answer it rather than open a second editor.
TfrmTicketsEditCustomer *OpenEditorOf(qint64 ACustomerID);
TfrmTicketsEditCustomer *ShowFormTicketsCreateCustomer();
TfrmTicketsEditCustomer *ShowFormCreateReferral(qint64 AReferringCustomerID);
TfrmTicketsEditCustomer *ShowFormTicketsEditCustomer(qint64 ACustomerID);
TfrmTicketsEditCustomer *ShowFormTicketsEditCustomerForEntity(int AEntityType, qint64 ACustomerID);
TfrmTicketsEditCustomer *ShowFormTicketsDuplicateCustomer(qint64 ACustomerID);
/// Modal; true with the new client's id when one was saved.
bool ShowFormTicketsCreateCustomerModal(qint64 &ACustomerID);
void ShowFormTicketsEditCustomerModal(qint64 ACustomerID);

} // namespace bcv
