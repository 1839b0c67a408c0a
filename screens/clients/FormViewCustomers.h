// The "View Clients" list window: the clients grid under a ribbon with the client commands, the seven
// client filters, groupings, saved reports and export; also the list of one client's secondary accounts.
#pragma once

#include "gui/grids/FormGridViewBase.h"
#include "screens/clients/FrameCustomers.h"

namespace bcv {

/// Main thread. A non-modal child window of the main window, freed when closed.
class TfrmViewCustomers : public TfrmGridViewBase
{
    Q_OBJECT

public:
    TfrmViewCustomers(TDBC_Factory &ADBC_Factory, QWidget *AParent = nullptr);
    ~TfrmViewCustomers() override;

    TfraCheckedGridViewFrame *GetFrameGridView() override { return fraCustomers; }
    TfraCustomers *Customers() const { return fraCustomers; }
    bool UpdateAllControls() override;

    TBarLargeButton *barlbCustomersCreate = nullptr;
    TBarLargeButton *barlbCustomersEdit = nullptr;
    TBarSubItem *barsiViewOptionsGrouping = nullptr;
    TCustomersFilterViews FFilters;
    TCustomersGroupingButtons FGrouping;

private:
    TDBC_Factory &FDBC_Factory;
    TfraCustomers *fraCustomers;
};

/// Opens "View Clients" of the session's workstation as a child of the main window; answers it.
TfrmViewCustomers *ShowFormViewCustomers();
/// The same, listing the secondary accounts of the master client (and the master itself).
TfrmViewCustomers *ShowFormViewSecondaryCustomers(qint64 AMasterCustomerID);

} // namespace bcv
