// The reusable grid of the clients of TT_CUSTOMERS: catalogue columns with the client custom fields, the
// client-status, prospect-status and master-client filters, create and edit commands that open the client
// editor, and rows that follow every workstation's changes through the change log.
#pragma once

#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"

#include <memory>

namespace bcv {

class TAction;
class TDBC_Factory;
class TGridViewFrameActionManager;
class TGridViewFrameActionView;
class TGridViewFrameCustomFieldDBCMT;
class TGridViewFrameDBCMT;
class TVdcActionView;

/// Main thread. Owned by its Qt parent; the factory outlives it. The host sets the filters it uses,
/// then reloads; afterwards the change log keeps the rows and the "Manager" column current.
/// Construction raises "Column not found: "<name>"" for a column the clients group lacks and
/// "Failed to locate DBC controller: " when the factory lacks the client, user or template caches.
class TfraCustomers : public TfraCheckedGridViewFrame
{
    Q_OBJECT

public:
    /// ACompanion: the companion program's frame, without the create and edit commands.
    explicit TfraCustomers(TDBC_Factory &ADBC_Factory, QWidget *AOwner = nullptr, bool ACompanion = false);
    ~TfraCustomers() override;

    /// The "CUSTOMER_ID" of a grid row; 0 for no row or a Null value.
    qint64 GetCustomerID(const QModelIndex &ARow) const;
    /// The consolidated client name of a record of the data controller, or of a grid row (empty for none).
    QString GetCustomerConsolidatedClientName(int ARecordIndex) const;
    QString GetCustomerConsolidatedClientName(const QModelIndex &ARow) const;

    /// Views the host owns (typically on its filter bar).
    void SetFilter_CustomerStatus(TBarMenuFilterView_CustomerStatus *AValue) { f_CustomerStatus = AValue; }
    void SetFilter_ProspectStatus(TBarMenuFilterView_ProspectStatus *AValue) { f_ProspectStatus = AValue; }
    /// Hidden views of the frame's own report manager, set to the value.
    void SetFilterValue_CustomerStatus(TCustomerStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    void SetFilterValue_ProspectStatus(TProspectStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire);
    void SetFilterValue_MasterCustomerID(qint64 AMasterCustomerID, TBarMenuFilterView::TFireChangedEvent AFire);
    qint64 GetFilterValue_MasterCustomerID() const;
    TBarMenuFilterView_CustomerStatus *Filter_CustomerStatus() const { return f_CustomerStatus; }
    TBarMenuFilterView_ProspectStatus *Filter_ProspectStatus() const { return f_ProspectStatus; }

    /// The frame's commands; none in the companion frame. Their views live in GridActionManager().
    TAction *CreateAction() const { return a_GridViewCreate; }
    TAction *EditAction() const { return a_GridViewEdit; }
    TGridViewFrameActionManager &GridActionManager() const { return *FActionManager; }
    /// Runs the create and edit commands' work directly (what their actions execute).
    void CreateCustomer();
    void EditFocusedCustomer();

    using PGVCColumn = TGridViewColumnManager::PGVCColumn;
    PGVCColumn FPGVCColumnID = nullptr;
    PGVCColumn FPGVCColumnIsDeleted = nullptr;
    PGVCColumn FPGVCColumnStatus = nullptr;
    PGVCColumn FPGVCColumnConsolidatedClientName = nullptr;
    PGVCColumn FPGVCColumnCustomerCode = nullptr;
    PGVCColumn FPGVCColumnEntityType = nullptr;
    PGVCColumn FPGVCColumnReturnType = nullptr;
    PGVCColumn FPGVCColumnFilingStatus = nullptr;
    PGVCColumn FPGVCColumnTaxYearEnd = nullptr;
    PGVCColumn FPGVCColumnNeighborhood = nullptr;
    PGVCColumn FPGVCColumnLanguage = nullptr;
    PGVCColumn FPGVCColumnCompanyName = nullptr;
    PGVCColumn FPGVCColumnCompanyNameFirstSymbol = nullptr;
    PGVCColumn FPGVCColumnPosition = nullptr;
    PGVCColumn FPGVCColumnTPPrefix = nullptr;
    PGVCColumn FPGVCColumnTPFirstName = nullptr;
    PGVCColumn FPGVCColumnTPMiddleName = nullptr;
    PGVCColumn FPGVCColumnTPLastName = nullptr;
    PGVCColumn FPGVCColumnTPSuffix = nullptr;
    PGVCColumn FPGVCColumnTPSalutation = nullptr;
    PGVCColumn FPGVCColumnTPEmail = nullptr;
    PGVCColumn FPGVCColumnTPEmailList = nullptr;
    PGVCColumn FPGVCColumnTPLastNameFirstSymbol = nullptr;
    PGVCColumn FPGVCColumnSPPrefix = nullptr;
    PGVCColumn FPGVCColumnSPFirstName = nullptr;
    PGVCColumn FPGVCColumnSPMiddleName = nullptr;
    PGVCColumn FPGVCColumnSPLastName = nullptr;
    PGVCColumn FPGVCColumnSPSuffix = nullptr;
    PGVCColumn FPGVCColumnSPSalutation = nullptr;
    PGVCColumn FPGVCColumnSPEmail = nullptr;
    PGVCColumn FPGVCColumnSPEmailList = nullptr;
    PGVCColumn FPGVCColumnSPLastNameFirstSymbol = nullptr;
    PGVCColumn FPGVCColumnAddress = nullptr;
    PGVCColumn FPGVCColumnAddressCity = nullptr;
    PGVCColumn FPGVCColumnAddressState = nullptr;
    PGVCColumn FPGVCColumnAddressZIP = nullptr;
    PGVCColumn FPGVCColumnAddressCountry = nullptr;
    PGVCColumn FPGVCColumnClientRepresentativeID = nullptr;
    PGVCColumn FPGVCColumnServicedByOfficeID = nullptr;
    PGVCColumn FPGVCColumnServicesProvidedIDs = nullptr;
    PGVCColumn FPGVCColumnEmailRecipients = nullptr;
    PGVCColumn FPGVCColumnSyncFolderName = nullptr;

private:
    void DoReload();

    TDBC_Factory &FDBC_Factory;
    bool FInitialized = false;
    TBarMenuFilterView_CustomerStatus *f_CustomerStatus = nullptr;
    TBarMenuFilterView_ProspectStatus *f_ProspectStatus = nullptr;
    TBarMenuFilterView_CustomerID *f_MasterCustomerID = nullptr;
    std::unique_ptr<TGridViewFrameActionManager> FActionManager;
    TAction *a_GridViewCreate = nullptr;
    TAction *a_GridViewEdit = nullptr;
    std::unique_ptr<TGridViewFrameCustomFieldDBCMT> FReloadDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FCustomerDBCMT;
    std::unique_ptr<TGridViewFrameDBCMT> FUserDBCMT;
};

/// The client columns the change log keeps current, in their order (69 names).
const QStringList &CustomersFrameLiveColumns();

/// The visible filters of the client list windows.
struct TCustomersFilterViews {
    TBarMenuFilterView_CustomerStatus *CustomerStatus = nullptr;
    class TBarMenuFilterView_User *ClientRepresentativeID = nullptr;
    class TBarMenuFilterView_Office *ServicedByOfficeID = nullptr;
    class TBarMenuFilterView_EntityType *EntityType = nullptr;
    class TBarMenuFilterView_ReturnType *ReturnType = nullptr;
    class TBarMenuFilterView_ServicesProvided *ServicesProvided = nullptr;
    TBarMenuFilterView_ProspectStatus *ProspectStatus = nullptr;
};
/// Adds the seven filters of the client lists (ids 2 to 8, the client status on active clients) to the
/// frame's report manager and hands the two status filters to the frame. Main thread.
TCustomersFilterViews AddCustomersFilterViews(TfraCustomers &AFrame);

/// The grouping buttons of the client lists: "List", "By Return Type" and, in the "Alphabetical"
/// sub-menu, by the first letter of the company name, taxpayer and spouse last names; one exclusive
/// group that may be all up. ATitleCase chooses "By Company Name" over "By company name".
struct TCustomersGroupingButtons {
    TBarLargeButton *List = nullptr;
    TBarLargeButton *ByReturnType = nullptr;
    TBarSubItem *Alphabetical = nullptr;
    TBarLargeButton *ByCompanyName = nullptr;
    TBarLargeButton *ByTaxpayerLastName = nullptr;
    TBarLargeButton *BySpouseLastName = nullptr;
};
TCustomersGroupingButtons AddCustomersGroupingButtons(
    TfraCustomers &AFrame, TBarManager *ABarManager, TBarSubItem *AGrouping, bool ATitleCase);

} // namespace bcv
