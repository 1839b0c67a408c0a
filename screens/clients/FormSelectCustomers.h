// The modal client picker: the clients grid under a ribbon with assign, clear, create, edit and
// select-multiple commands, the client filters, groupings, saved reports and export; and the routines
// that pick one client, one client for a folder mapping, or several clients.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "gui/frmBarManagerModalBase.h"
#include "screens/clients/FrameCustomers.h"

#include <functional>
#include <memory>

class QFrame;

namespace bcv {

class TInfoPanel;

/// Main thread. Created and freed by the routines below (owned by the main window while shown).
class TfrmSelectCustomers : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    TfrmSelectCustomers(TDBC_Factory &ADBC_Factory, QWidget *AParent = nullptr);
    ~TfrmSelectCustomers() override;

    TfraCustomers *fraCustomers() const { return FFrame; }
    TInfoPanel *InfoPanel() const { return FInfoPanel.get(); }
    void SetDescription(const QString &ADescription) { FDescription = ADescription; }
    /// Hides "Clear Client Assignment".
    void HideDeselect();

    void InitializeForm() override;
    void LoadInternal() override;
    bool IsLoading() const override;
    bool IsFormLoaded() const override;
    bool UpdateAllControls() override;
    void SaveLayout() override;

    TAction *actCustomersSelect = nullptr;
    TAction *actCustomersDeselect = nullptr;
    TBarLargeButton *barlbCustomersSelect = nullptr;
    TBarLargeButton *barlbCustomersDeselect = nullptr;
    TBarLargeButton *barlbCustomersCreate = nullptr;
    TBarLargeButton *barlbCustomersEdit = nullptr;
    TBarLargeButton *barlbCustomersSelectMultiple = nullptr;
    TBarSubItem *barsiViewOptionsFilters = nullptr;
    TBarSubItem *barsiViewOptionsGrouping = nullptr;
    TBarSubItem *barsiViewOptionsReports = nullptr;
    TBarSubItem *barsiExport = nullptr;
    TCustomersFilterViews FFilters;
    TCustomersGroupingButtons FGrouping;

    /// What the create command does (the new client's id is focused and checked).
    void CreateCustomer();
    /// What the edit command does for the focused client.
    void EditCustomer();

private:
    void actCustomersDeselectExecute();

    TDBC_Factory &FDBC_Factory;
    QString FDescription;
    TfraCustomers *FFrame;
    QFrame *lgDescription;
    std::unique_ptr<TInfoPanel> FInfoPanel;
    TVdcActionView *FDeselectView = nullptr;
};

/// One client. A non-zero ACustomerID is pre-checked; ARequireSelection hides "Clear Client
/// Assignment" and makes an empty choice answer false. On OK ACustomerID becomes the focused client
/// (0 for none or after Clear). Cancel answers false and leaves ACustomerID alone.
bool SelectLegacyCustomer(const QString &ADescription, qint64 &ACustomerID, bool ARequireSelection);
/// One client for a folder mapping: the pre-selected client is checked, the search text preset, Clear
/// hidden; AShowIdColumns shows the id and sync-folder columns first (schema 133 on).
bool SelectLegacyCustomerForFolder(const QString &ADescription, const QString &ASearchText, qint64 &ACustomerID,
    qint64 APreSelectedID, bool AShowIdColumns);
/// Several clients: the listed ids are pre-checked; on OK the list becomes the checked ids.
bool SelectLegacyCustomers(const QString &ADescription, TStdUniqueIdList &AIDs);

} // namespace bcv
