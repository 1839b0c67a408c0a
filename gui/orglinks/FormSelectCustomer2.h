// "Select Client": the modal picker of one or several clients of the organisation model.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "gui/DialogHook.h"
#include "gui/frmBarManagerModalBase.h"

#include <functional>

class QLabel;

namespace bcv {

class TAction;
class TBar;
class TBarButton;
class TBarLargeButton;
class TDBC_Factory;
class TfraCustomers2;

/// Main thread; exists for one call of SelectCustomer or SelectCustomers. The factory is borrowed.
class TfrmSelectCustomer2 : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    /// Runs in place of the modal loop when set (tests drive the picker through it); answers the previous
    /// hook.
    using THook = TDialogHook<TfrmSelectCustomer2>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TfrmSelectCustomer2>::Set(std::move(AHook)); }
    static const THook &Hook() { return TDialogHook<TfrmSelectCustomer2>::Get(); }

    TfrmSelectCustomer2(TDBC_Factory &ADBC_Factory, QWidget *AParent = nullptr);

    void SetDescription(const QString &AText);
    bool UpdateAllControls() override;
    void SaveLayout() override;

    TfraCustomers2 *CustomersFrame() const { return fraCustomers; }
    TAction *SelectAction() const { return actCustomersSelect; }
    TAction *DeselectAction() const { return actCustomersDeselect; }
    TAction *CreateAction() const { return actCustomersCreate; }
    TAction *EditAction() const { return actCustomersEdit; }
    TAction *SelectMultipleAction() const { return actCustomersSelectMultiple; }
    /// Both open routines keep "Select Multiple Clients" disabled.
    void DisableSelectMultiple() { FSelectMultipleEnabled = false; }

protected:
    void LoadInternal() override;

private:
    QLabel *lblDescription;
    TfraCustomers2 *fraCustomers;
    TBar *barCustomerActions;
    TAction *actCustomersSelect;
    TAction *actCustomersDeselect;
    TAction *actCustomersCreate;
    TAction *actCustomersEdit;
    TAction *actCustomersSelectMultiple;
    TBarButton *barbCustomersSelect;
    bool FSelectMultipleEnabled = true;
};

/// The picker over the checked clients. Raises "This form can be call only for new model of data" when
/// the database has no organisation model. True when closed with OK; AIDs then holds the checked ids
/// (in plain mode the focused row's).
bool SelectCustomers(TDBC_Factory &ADBC_Factory, const QString &ADescription, TStdUniqueIdList &AIDs);
/// The picker for one client; raises as SelectCustomers. True only when closed with OK and exactly one
/// client with a non-zero id was chosen; ACustomerID is that id, else 0.
bool SelectCustomer(TDBC_Factory &ADBC_Factory, const QString &ADescription, qint64 &ACustomerID);

/// Registers the picker's standard size; part of the GUI's start-up registrations.
void RegisterSelectCustomer2Behavior();

} // namespace bcv
