/*
 * Keeps the choice of one or several clients in step between a combo box, a select button, an
 * optional check box and the linked object. FCustomerIDs holds the choice; changes from the
 * picker, the setters or the linked text go into that list first and are then shown by
 * SyncCustomerIDsWithCustomerComboBox, while a pick in the combo box goes straight into the list.
 * LinkCustomerID or LinkCustomerIDs decides whether the button picks one client or several.
 * Controls are linked before LinkCustomerID and Build, which skip those not present.
 */
#include "screens/clients/ClassInputControlGroup_Customer.h"

#include "foundation/containers/StdTagSetRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcActionDescription.h"
#include "gui/grids/frmLongOperation.h"
#include "gui/inputs/CheckBoxView.h"
#include "gui/inputs/ClassVDC_Customer.h"
#include "records/clients/ClassDBC_Customers.h"
#include "screens/clients/FormSelectCustomers.h"

#include <QAbstractButton>

namespace bcv {

TInputControlGroup_Customer::TInputControlGroup_Customer(QWidget *AForm, TInputControlManager *AInputControlManager)
    : TInputControlGroup(AForm, AInputControlManager), FCustomerIDs(std::make_unique<TStdUniqueIdList>(4, true))
{ }

TInputControlGroup_Customer::~TInputControlGroup_Customer() = default;

TInputControlGroup_Customer &TInputControlGroup_Customer::Link(
    TComboBoxEdit *cbxCustomer, QAbstractButton *btnSelectCustomer, const QString &ASelectCustomerInfoPanelText)
{
    return Link(
        cbxCustomer, btnSelectCustomer, [ASelectCustomerInfoPanelText] { return ASelectCustomerInfoPanelText; });
}

// Links the combo box as an edit control and the button with a required selection, by way of the
// two overloads for single controls.
TInputControlGroup_Customer &TInputControlGroup_Customer::Link(
    TComboBoxEdit *cbxCustomer, QAbstractButton *btnSelectCustomer, TTextGetter AInfoPanelTextGetter)
{
    Link(cbxCustomer, ctEditControl, QString());
    return Link(btnSelectCustomer, true, std::move(AInfoPanelTextGetter));
}

TInputControlGroup_Customer &TInputControlGroup_Customer::Link(
    TComboBoxEdit *cbxCustomer, TControlTarget AControlTarget, const QString &ASelectText)
{
    v_cbxCustomer
        = TExtLookupComboBoxData_Customer::Link(FForm, FInputControlManager, cbxCustomer, AControlTarget, ASelectText);
    // A pick in the combo box replaces the whole list, so it never holds more than this one
    // client. ID 0 means nothing chosen and leaves the list empty; the handler then gets count 0
    // and ID 0.
    v_cbxCustomer->SetOnChange([this](qint64 AID) {
        FCustomerIDs->Clear();
        if (AID != 0)
            FCustomerIDs->TryAdd(AID);
        if (FOnChangeEventHandler)
            FOnChangeEventHandler(AID != 0 ? 1 : 0, AID);
    });
    return *this;
}

TInputControlGroup_Customer &TInputControlGroup_Customer::Link(
    QAbstractButton *btnSelectCustomer, bool ARequireSelection, const QString &ASelectCustomerInfoPanelText)
{
    return Link(
        btnSelectCustomer, ARequireSelection, [ASelectCustomerInfoPanelText] { return ASelectCustomerInfoPanelText; });
}

TInputControlGroup_Customer &TInputControlGroup_Customer::Link(
    QAbstractButton *btnSelectCustomer, bool ARequireSelection, TTextGetter AInfoPanelTextGetter)
{
    FSelectCustomerButton = btnSelectCustomer;
    FRequireSelection = ARequireSelection;
    // The text is kept as a getter and asked for at each prompt, so it may change after linking.
    FInfoPanelTextGetter = std::move(AInfoPanelTextGetter);
    QObject::connect(
        btnSelectCustomer, &QAbstractButton::clicked, btnSelectCustomer, [this] { PromptToSelectCustomer(); });
    return *this;
}

TInputControlGroup_Customer &TInputControlGroup_Customer::Link(TCheckBox *chkEnable)
{
    v_chkEnable = TCheckBoxView::Link(FForm, FInputControlManager, chkEnable, nullptr, nullptr);
    v_chkEnable->SetOnChange([this](bool AChecked) {
        ApplyEnabled(AChecked);
        FInputControlManager->FireModifiedEvent();
    });
    return *this;
}

// Single-client mode: the combo box itself reads and writes the linked object. It must be linked
// before this call, otherwise the getter and setter are dropped.
TInputControlGroup_Customer &TInputControlGroup_Customer::LinkCustomerID(
    TIdGetter ALinkedObjectGetter, TIdSetter ALinkedObjectSetter)
{
    FMultiCheckedModeEnabled = false;
    if (v_cbxCustomer)
        v_cbxCustomer->Link(std::move(ALinkedObjectGetter), std::move(ALinkedObjectSetter));
    return *this;
}

// Multi-client mode: the group keeps the getter and setter itself, since the combo box can hold
// only one ID. They exchange the IDs as one tag-set text in ReadFromLinkedObjects and
// WriteToLinkedObjects.
TInputControlGroup_Customer &TInputControlGroup_Customer::LinkCustomerIDs(
    TTextGetter ALinkedObjectGetter, TTextSetter ALinkedObjectSetter)
{
    FMultiCheckedModeEnabled = true;
    FLinkedObjectGetter = std::move(ALinkedObjectGetter);
    FLinkedObjectSetter = std::move(ALinkedObjectSetter);
    return *this;
}

bool TInputControlGroup_Customer::HasObjectGettersOrSetters() const
{
    return (v_cbxCustomer && v_cbxCustomer->HasObjectGettersOrSetters()) || FLinkedObjectGetter || FLinkedObjectSetter;
}

QString TInputControlGroup_Customer::InfoPanelText() const
{
    return FInfoPanelTextGetter ? FInfoPanelTextGetter() : QString();
}

// Returns true only when a choice was taken over. In multi-client mode the picker works on the
// list itself, and a confirmed picker raises the events even if the same clients were chosen; in
// single mode, choosing the current client again counts as no change.
bool TInputControlGroup_Customer::PromptToSelectCustomer()
{
    if (FMultiCheckedModeEnabled) {
        if (!SelectLegacyCustomers(InfoPanelText(), *FCustomerIDs))
            return false;
        SyncCustomerIDsWithCustomerComboBox(true);
        return true;
    }
    const qint64 current = GetCustomerID();
    qint64 chosen = current;
    if (!SelectLegacyCustomer(InfoPanelText(), chosen, FRequireSelection) || chosen == current)
        return false;
    FCustomerIDs->Clear();
    if (chosen != 0)
        FCustomerIDs->TryAdd(chosen);
    SyncCustomerIDsWithCustomerComboBox(true);
    return true;
}

// With two or more clients the combo box stays disabled, as it only shows a count then; the button
// stays usable to change the choice.
void TInputControlGroup_Customer::ApplyEnabled(bool AEnabled)
{
    if (v_cbxCustomer)
        v_cbxCustomer->SetEnabled(AEnabled && FCustomerIDs->Count() < 2);
    if (FSelectCustomerButton)
        FSelectCustomerButton->setEnabled(AEnabled);
}

// Shows the list in the combo box and, if asked, reports the change. Callers must update
// FCustomerIDs first, because both the enabled state and the text follow from its count.
void TInputControlGroup_Customer::SyncCustomerIDsWithCustomerComboBox(bool ATriggerEvents)
{
    ApplyEnabled(v_chkEnable ? v_chkEnable->GetChecked() : true);
    const int count = FCustomerIDs->Count();
    qint64 id = 0;
    if (v_cbxCustomer) {
        if (count == 0) {
            // Custom text left from an earlier multiple choice is removed before the box is
            // emptied or set to one client.
            v_cbxCustomer->RemoveCustomText(false);
            v_cbxCustomer->UnselectComboBox(false);
        } else if (count == 1) {
            v_cbxCustomer->RemoveCustomText(false);
            v_cbxCustomer->SetID(FCustomerIDs->GetKeyByIndex(0), false);
        } else {
            v_cbxCustomer->SetCustomText(CountToTextEx(QString(), QString(), count, QStringLiteral("client selected"),
                                             QStringLiteral("clients selected")),
                false);
        }
    }
    // The handler gets the count and one ID: 0 and 0 for none, 1 and the client's ID for one, and
    // for three clients 3 and -1, as no single ID fits.
    if (count == 1)
        id = FCustomerIDs->GetKeyByIndex(0);
    else if (count > 1)
        id = -1;
    if (!ATriggerEvents)
        return;
    if (FOnChangeEventHandler)
        FOnChangeEventHandler(count, id);
    FInputControlManager->FireModifiedEvent();
}

// Disabling the group also unticks the check box, without events, and enabling it again does not
// restore the tick. With a check box present, the other controls are enabled only if it is to be
// checked.
void TInputControlGroup_Customer::SetEnabled(bool AEnabled)
{
    bool enabled = AEnabled;
    if (v_chkEnable) {
        v_chkEnable->SetEnabled(AEnabled);
        if (!AEnabled)
            v_chkEnable->SetChecked(false, false);
        enabled = AEnabled && v_chkEnable->ToBeChecked();
    }
    ApplyEnabled(enabled);
}

void TInputControlGroup_Customer::Build()
{
    if (v_cbxCustomer) {
        // A client set before Build is handed to the combo box for selection, unless a positive ID
        // is already waiting there.
        if (FCustomerIDs->Count() == 1 && v_cbxCustomer->ToBeSelectedID() <= 0)
            v_cbxCustomer->SetToBeSelectedID(FCustomerIDs->GetKeyByIndex(0));
        v_cbxCustomer->Build();
    }
    if (v_chkEnable)
        v_chkEnable->Build();
}

// Runs the handler once for each chosen client. With none or one it is called directly, with 0
// standing for none, and its errors reach the caller; from two on it runs as a long operation with
// a description for each client.
void TInputControlGroup_Customer::Execute(const QString &AActionNameActive, const QString &AActionNamePassive,
    const TExecuteHandler &AExecuteHandler, const QString &AObjectNamePlural, const QString &AObjectNameSingle)
{
    const int count = FCustomerIDs->Count();
    if (count <= 1) {
        AExecuteHandler(count == 0 ? 0 : FCustomerIDs->GetKeyByIndex(0));
        return;
    }
    // The IDs are copied so that the operation keeps its own set, whatever happens to the choice
    // meanwhile.
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids << FCustomerIDs->GetKeyByIndex(i);
    TDBC_Factory *factory = ValueDescriptorFactory();
    ExecuteLongOperation(
        TVdcActionDescription::Create(AActionNameActive, AActionNamePassive, AObjectNameSingle, AObjectNamePlural),
        count,
        [ids, AExecuteHandler](TStdPooledThread *, int AIndex, QString &) {
            if (AIndex >= 0 && AIndex < ids.size())
                AExecuteHandler(ids[AIndex]);
        },
        {}, {}, {},
        [ids, factory](int AIndex) {
            // Without a factory, or with an index outside the list, the description is empty.
            return AIndex >= 0 && AIndex < ids.size() && factory
                ? TDBC_Customers::GetCustomerDescription(factory, ids[AIndex], false, false)
                : QString();
        });
}

// An unticked check box counts as no clients, though the list keeps its IDs.
int TInputControlGroup_Customer::GetCustomerCount() const
{
    if (v_chkEnable && !v_chkEnable->ToBeChecked())
        return 0;
    return FCustomerIDs->Count();
}

// An ID of 0 clears the choice.
void TInputControlGroup_Customer::SetCustomerID(qint64 ACustomerID, bool ATriggerEvents)
{
    FCustomerIDs->Clear();
    if (ACustomerID != 0)
        FCustomerIDs->TryAdd(ACustomerID);
    SyncCustomerIDsWithCustomerComboBox(ATriggerEvents);
}

void TInputControlGroup_Customer::SetCustomerIDs(const QString &ACustomerIDs, bool ATriggerEvents)
{
    // Parse into a list of its own first, so that a malformed text leaves the choice as it was.
    TStdUniqueIdList parsed(4, true);
    ParseTagSetToIdList(ACustomerIDs, parsed);
    FCustomerIDs->Clear();
    // TryAdd goes through the parsed list one by one; an empty list clears the choice.
    for (int i = 0; i < parsed.Count(); ++i)
        FCustomerIDs->TryAdd(parsed.GetKeyByIndex(i));
    SyncCustomerIDsWithCustomerComboBox(ATriggerEvents);
}

// With a combo box its own ID is the answer. Without one the list answers, and gives 0 both for
// none and for several clients, so GetCustomerCount is needed to tell them apart.
qint64 TInputControlGroup_Customer::GetCustomerID() const
{
    if (v_cbxCustomer)
        return v_cbxCustomer->GetID();
    return FCustomerIDs->Count() == 1 ? FCustomerIDs->GetKeyByIndex(0) : 0;
}

QString TInputControlGroup_Customer::GetCustomerIDs() const
{
    return ResolveIdListIntoTagSet(*FCustomerIDs);
}

// Changes only the text shown, without events; the chosen IDs stay as they are.
void TInputControlGroup_Customer::SetText(const QString &AText)
{
    if (v_cbxCustomer)
        v_cbxCustomer->SetCustomText(AText, false);
}

QString TInputControlGroup_Customer::GetText() const
{
    return v_cbxCustomer ? v_cbxCustomer->GetText() : QString();
}

void TInputControlGroup_Customer::UnselectComboBox(bool ATriggerEvents)
{
    FCustomerIDs->Clear();
    if (v_cbxCustomer)
        v_cbxCustomer->UnselectComboBox(ATriggerEvents);
}

void TInputControlGroup_Customer::SetFocus()
{
    if (v_cbxCustomer && v_cbxCustomer->ComboBox())
        v_cbxCustomer->ComboBox()->setFocus();
}

void TInputControlGroup_Customer::SetToBeSelectedID(qint64 AID)
{
    if (v_cbxCustomer)
        v_cbxCustomer->SetToBeSelectedID(AID);
}

// Gives 0 when no combo box is linked.
qint64 TInputControlGroup_Customer::GetToBeSelectedID() const
{
    return v_cbxCustomer ? v_cbxCustomer->ToBeSelectedID() : 0;
}

// Works for LinkCustomerIDs only; without its getter nothing is read.
void TInputControlGroup_Customer::ReadFromLinkedObjects(bool ATriggerEvents)
{
    if (!FLinkedObjectGetter)
        return;
    const QString text = FLinkedObjectGetter();
    // The tick follows from whether any text is stored, and is set first because the sync inside
    // SetCustomerIDs enables the controls by it.
    if (v_chkEnable)
        v_chkEnable->SetChecked(!text.isEmpty(), false);
    SetCustomerIDs(text, ATriggerEvents);
}

void TInputControlGroup_Customer::WriteToLinkedObjects()
{
    if (!FLinkedObjectSetter)
        return;
    // An unticked check box writes an empty text, which the next read turns back into an unticked
    // box and no clients.
    FLinkedObjectSetter(v_chkEnable && !v_chkEnable->GetChecked() ? QString() : GetCustomerIDs());
}

} // namespace bcv
