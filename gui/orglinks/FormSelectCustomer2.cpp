/*
 * Lets the operator pick clients from a grid, with one entry routine for a list and one for a
 * single id. Both check the database model first, build the form, and pass it to RunPicker, which
 * initialises, loads, shows and finalises it. The form's actions merely close it or change the
 * selection in the grid frame; the entry routines read the ids from that frame afterwards. Focus
 * changes in the frame lead back to UpdateAllControls, which also applies the multiple-selection
 * flag.
 */
#include "gui/orglinks/FormSelectCustomer2.h"

#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/VdcActionView.h"
#include "gui/VdcMainForm.h"
#include "gui/orglinks/FrameCustomers2.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Ribbon.h"
#include "records/organisation/ClassDBC_OrgClient.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bcv {

namespace {

/// Creates the picker for the open routines, or raises when the database has no organisation model.
void CheckOrganisationModel(TDBC_Factory &ADBC_Factory)
{
    // Nothing is created here: the client controller is just asked whether it is supported. Both
    // entry routines call this before building the form, so a refusal leaves no window behind.
    if (!ADBC_Factory.GetDBC<TDBC_OrgClient>()->IsSupported())
        throw Exception(QStringLiteral("This form can be call only for new model of data"));
}

/// Shows the prepared picker (or hands it to the hook) and answers whether it closed with OK.
bool RunPicker(TfrmSelectCustomer2 &APicker)
{
    // The flag starts as true and is applied by UpdateAllControls, so it is switched off before
    // the form comes up.
    APicker.DisableSelectMultiple();
    APicker.InitializeForm();
    APicker.Reload();
    bool accepted;
    if (const TfrmSelectCustomer2::THook &hook = TfrmSelectCustomer2::Hook()) {
        hook(APicker);
        accepted = APicker.ModalResult() == mrOk;
    } else {
        accepted = APicker.ShowModal() == mrOk;
    }
    // Both callers read the ids from the customers frame after this call, so finalising must leave
    // the frame's selection readable.
    APicker.FinalizeForm();
    return accepted;
}

} // namespace

TfrmSelectCustomer2::TfrmSelectCustomer2(TDBC_Factory &ADBC_Factory, QWidget *AParent)
    : TfrmBarManagerModalBase(AParent)
{
    // The layout paths here and for the grid read TfrmSelectCustomer, without the 2 of the class
    // name. They identify the layouts, so changing them to match the class would change which
    // layout is used.
    FLayoutBarManagerPath = QStringLiteral("TfrmSelectCustomer.BarManager");
    setWindowTitle(QStringLiteral("Select Client"));

    auto *lgRoot = new QVBoxLayout(ContentPanel());
    lblDescription = new QLabel(ContentPanel());
    lblDescription->setWordWrap(true);
    lgRoot->addWidget(lblDescription);
    fraCustomers = new TfraCustomers2(ContentPanel(), &ADBC_Factory);
    fraCustomers->setObjectName(QStringLiteral("fraCustomers"));
    lgRoot->addWidget(fraCustomers, 1);
    fraCustomers->SetGridPath(QStringLiteral("TfrmSelectCustomer.fraCustomers"));
    fraCustomers->SetFrameOwnerReady([this] { return IsFormReady(); });
    fraCustomers->SetFrameAlwaysVisible();
    fraCustomers->SetFrameOwnerUAC(this, &TfrmSelectCustomer2::UpdateAllControls);
    fraCustomers->SetOnDataRowFocus([this](const QModelIndex &) { FireUpdateAllControls(); });

    barCustomerActions = BarManager()->AddBar(QStringLiteral("Client Actions"), QStringLiteral("barCustomerActions"));
    barCustomerActions->SetLargeItems(true);
    RibbonTab()->InsertGroup(RibbonTab()->IndexOfGroup(RibbonTab()->FindGroup(SystemBar())), barCustomerActions);
    // Makes an action and its ribbon button but does not connect the two; that happens further
    // down, through TVdcActionView::Link or SetAction.
    const auto command = [this](const QString &ACaption, const QString &AName) {
        auto *action = new TAction(this);
        action->SetCaption(ACaption);
        auto *button = new TBarLargeButton(BarManager());
        button->setObjectName(AName);
        barCustomerActions->ItemLinks().Add(button);
        return std::pair(action, button);
    };
    auto [select, selectButton] = command(QStringLiteral("Assign Selected Client"), "barlbCustomersSelect");
    auto [deselect, deselectButton] = command(QStringLiteral("Clear Client Assignment"), "barlbCustomersDeselect");
    auto [create, createButton] = command(QStringLiteral("Create New Client"), "barlbCustomersCreate");
    auto [edit, editButton] = command(QStringLiteral("Edit Selected Client"), "barlbCustomersEdit");
    auto [multiple, multipleButton]
        = command(QStringLiteral("Select Multiple Clients"), "barlbCustomersSelectMultiple");
    actCustomersSelect = select;
    actCustomersDeselect = deselect;
    actCustomersCreate = create;
    actCustomersEdit = edit;
    actCustomersSelectMultiple = multiple;
    barbCustomersSelect = new TBarButton(fraCustomers->BarManager());
    barbCustomersSelect->setObjectName(QStringLiteral("barbCustomersSelect"));

    const auto ready = [this] { return IsFormReady(); };
    // In checked mode no focused row is needed; in plain mode the focused row is the choice, so
    // without one the action stays off.
    TVdcActionView::Link(&ActionManager(), actCustomersSelect, {selectButton, barbCustomersSelect})
        .AddOnEnable(TVdcActionView::TEnabler(
            [this, ready] { return ready() && (fraCustomers->CheckedMode() || fraCustomers->HasFocusedDataRow()); }))
        .SetOnExecute(TVdcActionView::TExecutor([this] { SetModalResult(mrOk); }));
    TVdcActionView::Link(&ActionManager(), actCustomersDeselect, {deselectButton})
        .AddOnEnable(TVdcActionView::TEnabler(ready))
        .SetOnExecute(TVdcActionView::TExecutor([this] {
            // Clearing closes with OK and not as a cancel. SelectCustomers therefore returns true
            // and refills its list from the cleared frame, while SelectCustomer finds no single id
            // and returns false with 0.
            fraCustomers->Unselect();
            fraCustomers->CheckAllInView(false);
            SetModalResult(mrOk);
        }));
    TVdcActionView::Link(&ActionManager(), actCustomersCreate, {createButton}).Disable();
    TVdcActionView::Link(&ActionManager(), actCustomersEdit, {editButton}).Disable();
    // This action has no action view. The frame uses it to switch checked mode, and
    // UpdateAllControls sets its enabled state directly from the flag.
    multipleButton->SetAction(actCustomersSelectMultiple);
    fraCustomers->SetCheckedModeAction(actCustomersSelectMultiple);
    fraCustomers->AddPopupMenuItem(barbCustomersSelect, 0, false, true);
    fraCustomers->SetPopupMenuItemDefault(barbCustomersSelect);
}

void TfrmSelectCustomer2::SetDescription(const QString &AText)
{
    lblDescription->setText(AText);
}

void TfrmSelectCustomer2::LoadInternal()
{
    if (IsInitialized())
        fraCustomers->Reload();
}

bool TfrmSelectCustomer2::UpdateAllControls()
{
    const bool result = TfrmBarManagerModalBase::UpdateAllControls();
    // Set after the base call so that the flag has the last word on this action.
    actCustomersSelectMultiple->setEnabled(FSelectMultipleEnabled);
    fraCustomers->SetPopupMenuItemEnabledCheckedMode(FSelectMultipleEnabled);
    return result;
}

void TfrmSelectCustomer2::SaveLayout()
{
    TfrmBarManagerModalBase::SaveLayout();
    fraCustomers->SaveGridLayout(false);
}

bool SelectCustomers(TDBC_Factory &ADBC_Factory, const QString &ADescription, TStdUniqueIdList &AIDs)
{
    CheckOrganisationModel(ADBC_Factory);
    TfrmSelectCustomer2 picker(ADBC_Factory, TVdcMainForm::GetDialogOwner());
    picker.SetDescription(ADescription);
    // The frame gets the address of the caller's list, which outlives the picker. The list is
    // refilled below after OK; a cancel returns before that.
    picker.CustomersFrame()->SetToBeCheckedIDs(&AIDs);
    if (!RunPicker(picker))
        return false;
    picker.CustomersFrame()->GetCheckedIDs(AIDs);
    return true;
}

bool SelectCustomer(TDBC_Factory &ADBC_Factory, const QString &ADescription, qint64 &ACustomerID)
{
    // Cleared before the model check, so the id is 0 even when that check raises.
    ACustomerID = 0;
    CheckOrganisationModel(ADBC_Factory);
    TfrmSelectCustomer2 picker(ADBC_Factory, TVdcMainForm::GetDialogOwner());
    picker.SetDescription(ADescription);
    if (!RunPicker(picker))
        return false;
    QList<qint64> ids;
    picker.CustomersFrame()->GetCheckedIDs(ids);
    // An OK alone is not enough: {42} yields 42, whereas an empty list, {0} or {3, 5} returns
    // false and leaves the id at 0.
    if (ids.size() != 1 || ids.first() == 0)
        return false;
    ACustomerID = ids.first();
    return true;
}

void RegisterSelectCustomer2Behavior()
{
    TVdcMainForm::RegisterStandardFormBehavior<TfrmSelectCustomer2>(
        [](QWidget *AForm) { TVdcMainForm::SetStandardFormSize(AForm); });
}

} // namespace bcv
