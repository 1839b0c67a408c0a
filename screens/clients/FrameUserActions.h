// The history grid of one entity (a client, a note, a user …): the audit rows of TT_ACTIONS through the
// history filters, following new actions of every workstation, each row opening the record it is about.
#pragma once

#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassRelativeDateRangeFilter.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "screens/clients/ClassVDC_UserActionHistoryFilters.h"

#include <functional>
#include <memory>

class QFrame;

namespace bcv {

class TBarMenuFilterView_RelativeDateRange;
class TDBC_Factory;
class TDBC_UserActionRecord;
class TDBC_UserActions;
class TGridViewFrameActionManager;
class TGridViewFrameDBCMT;
class TInfoPanel;

/// The editors the history opens that are built apart; each is filled at start-up by its owner. An
/// empty routine opens nothing.
struct TUserActionOpenHooks {
    std::function<void(qint64 ADocumentID)> OpenDocument;
    std::function<void(qint64 ATaskID)> EditTask;
    std::function<void(qint64 AProjectID)> EditProject;
    std::function<void(qint64 APaymentID)> EditPayment;
    std::function<void(qint64 ADepositID)> EditDeposit;
    std::function<void(qint64 AInvoiceID)> EditInvoice;
    std::function<void(qint64 ANoteID)> EditNote;
    std::function<void(qint64 AWorkTimeID)> EditWorkTime;
    /// Whether the current user may open billing records; the permission rule when empty.
    std::function<bool()> HasBillingPrivileges;
};
/// The program's one table. Main thread.
TUserActionOpenHooks &UserActionOpenHooks();

/// Main thread. Owned by its Qt parent; the factory and the host's filter views outlive it. The host
/// names the entity (SetFilter…/SetFilterValue…), then reloads. A reload before the entity type is
/// set raises "Frame not initialized. Call procedure SetActionEntityType.".
class TfraUserActions : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    explicit TfraUserActions(TDBC_Factory &ADBC_Factory, QWidget *AOwner = nullptr);
    ~TfraUserActions() override;

    void SetFilterValue_PrimaryEntityType(TUserActionEntityType AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    void SetFilter_PrimaryEntityType(TBarMenuFilterView_UserActionEntityType *AValue);
    void SetFilter_PrimaryEntityID(TBarMenuFilterView_ID *AValue) { f_PrimaryEntityID = AValue; }
    void SetFilterValue_PrimaryEntityID(qint64 AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    /// The client's history: the view as the entity id, the kind taeCustomer.
    void SetFilter_CustomerID(TBarMenuFilterView_CustomerID *AValue);
    /// The user's actions: a hidden id view and the kind taeUser.
    void SetFilterValue_UserID(qint64 AUserID, TBarMenuFilterView::TFireChangedEvent AFire);
    /// "Applies to"; both show secondary actions.
    void SetFilter_SecondaryEntityType(TBarMenuFilterView_UserActionEntityType *AValue);
    void SetFilterValue_SecondaryEntityType(TUserActionEntityType AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    void SetFilter_RelativeDateRange(TBarMenuFilterView_RelativeDateRange *AValue) { f_RelativeDateRange = AValue; }
    void SetFilterValue_RelativeDateRange(TRelativeDateRangeFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    void SetFilter_UserInputOrigin(TBarMenuFilterView_UserInputOrigin *AValue) { f_UserInputOrigin = AValue; }
    void SetFilter_ErrorIndicator(TBarMenuFilterView_ErrorIndicator *AValue) { f_ErrorIndicator = AValue; }
    void SetShowSecondaryActions(bool AShow) { FShowSecondaryActions = AShow; }
    bool ShowSecondaryActions() const { return FShowSecondaryActions; }
    /// Accept change-log rows while the entity id is 0 (the user-activity window).
    void AllowZeroPrimaryEntityID() { FAllowZeroPrimaryEntityID = true; }
    /// An information panel of the frame's own in the group.
    void CreateInfoPanel(QWidget *AForm, QFrame *AInfoPanelLayoutGroup);

    /// The open command ("Open event...", "Edit client..." …) and its work for a row.
    TAction *OpenAction() const { return a_GridViewEdit; }
    TGridViewFrameActionManager &GridActionManager() const { return *FActionManager; }
    /// The row as an audit record of the controller (owned by the caller).
    std::unique_ptr<TDBC_UserActionRecord> UserActionOfRow(int ARecordIndex) const;
    static QString GetUserActionOpenCaption(const TDBC_UserActionRecord &ARecord);
    void OpenUserActionEntity(const TDBC_UserActionRecord &ARecord);
    /// Whether a new or changed action row belongs in this grid.
    bool AcceptsAction(const TDBC_UserActionRecord &ARecord) const;

private:
    void DoReload();
    void UpdateShowSecondaryActions();
    TUserActionEntityType PrimaryEntityType() const;
    qint64 PrimaryEntityID() const;

    TDBC_Factory &FDBC_Factory;
    TDBC_UserActions *FUserActions;
    TGridColumn *FColumnActionID, *FColumnEntityType, *FColumnActionTimestamp, *FColumnActionInfo, *FColumnActionType,
        *FColumnCustomerID, *FColumnTaskID, *FColumnProjectID, *FColumnDocID, *FColumnPaymentID, *FColumnInvoiceID,
        *FColumnDepositID, *FColumnNoteID, *FColumnWorkTimeID;
    TBarMenuFilterView_UserActionEntityType *f_PrimaryEntityType = nullptr;
    TBarMenuFilterView_ID *f_PrimaryEntityID = nullptr;
    TBarMenuFilterView_UserActionEntityType *f_SecondaryEntityType = nullptr;
    TBarMenuFilterView_RelativeDateRange *f_RelativeDateRange = nullptr;
    TBarMenuFilterView_UserInputOrigin *f_UserInputOrigin = nullptr;
    TBarMenuFilterView_ErrorIndicator *f_ErrorIndicator = nullptr;
    bool FShowSecondaryActions = true;
    bool FAllowZeroPrimaryEntityID = false;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    TAction *a_GridViewEdit = nullptr;
    std::unique_ptr<TInfoPanel> FOwnInfoPanel;
    std::unique_ptr<TGridViewFrameDBCMT> FReloadDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FActionDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FUserDBCMT;
};

} // namespace bcv
