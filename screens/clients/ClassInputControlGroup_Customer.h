// The controls with which an edit form chooses one client or several: a lookup combo of clients, a
// button that opens the client picker and an optional enabling check box, bound to the edited object
// by id or as a tag set ("<12><7>").
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "gui/InputControlManager.h"

#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;

namespace bcv {

class TCheckBox;
class TCheckBoxView;
class TComboBoxEdit;
class TExtLookupComboBoxView_Customer;
class TStdPooledThread;

/// Main thread; owned by its input-control manager; the form and controls outlive it. Build it after
/// its links are made.
class TInputControlGroup_Customer : public TInputControlGroup
{
public:
    /// The number of chosen clients and the chosen id (-1 for several, 0 for none).
    using TOnChange = std::function<void(int ACount, qint64 ACustomerID)>;
    using TTextGetter = std::function<QString()>;
    using TTextSetter = std::function<void(const QString &AText)>;
    using TIdGetter = std::function<qint64()>;
    using TIdSetter = std::function<void(qint64)>;
    /// Runs once per chosen client (0 when none); for several on the long operation's worker.
    using TExecuteHandler = std::function<void(qint64 ACustomerID)>;

    TInputControlGroup_Customer(QWidget *AForm, TInputControlManager *AInputControlManager);
    ~TInputControlGroup_Customer() override;

    /// The combo as an edit control and the button, a selection required, with the picker's description.
    TInputControlGroup_Customer &Link(
        TComboBoxEdit *cbxCustomer, QAbstractButton *btnSelectCustomer, const QString &ASelectCustomerInfoPanelText);
    TInputControlGroup_Customer &Link(
        TComboBoxEdit *cbxCustomer, QAbstractButton *btnSelectCustomer, TTextGetter AInfoPanelTextGetter);
    /// The combo with its control target and select text.
    TInputControlGroup_Customer &Link(
        TComboBoxEdit *cbxCustomer, TControlTarget AControlTarget, const QString &ASelectText);
    /// The select button; its click runs PromptToSelectCustomer.
    TInputControlGroup_Customer &Link(
        QAbstractButton *btnSelectCustomer, bool ARequireSelection, const QString &ASelectCustomerInfoPanelText);
    TInputControlGroup_Customer &Link(
        QAbstractButton *btnSelectCustomer, bool ARequireSelection, TTextGetter AInfoPanelTextGetter);
    /// The enabling check box: checked enables the combo and the button.
    TInputControlGroup_Customer &Link(TCheckBox *chkEnable);
    /// One client bound by id (the one-client picker).
    TInputControlGroup_Customer &LinkCustomerID(TIdGetter ALinkedObjectGetter, TIdSetter ALinkedObjectSetter);
    /// Several clients bound as a tag set (the several-clients picker).
    TInputControlGroup_Customer &LinkCustomerIDs(TTextGetter ALinkedObjectGetter, TTextSetter ALinkedObjectSetter);

    bool HasObjectGettersOrSetters() const;
    void SetOnChange(TOnChange AOnChange) { FOnChangeEventHandler = std::move(AOnChange); }

    /// Opens the picker; true when the choice changed.
    bool PromptToSelectCustomer();
    void SyncCustomerIDsWithCustomerComboBox(bool ATriggerEvents);
    void SetEnabled(bool AEnabled) override;
    void Build();
    void Execute(const QString &AActionNameActive, const QString &AActionNamePassive,
        const TExecuteHandler &AExecuteHandler, const QString &AObjectNamePlural, const QString &AObjectNameSingle);

    bool HasCustomerIDs() const { return FCustomerIDs->Count() > 0; }
    bool HasMultipleCustomerIDs() const { return FCustomerIDs->Count() > 1; }
    /// 0 with an enabling check box that is not to be checked.
    int GetCustomerCount() const;
    void SetCustomerID(qint64 ACustomerID, bool ATriggerEvents);
    /// Raises the tag-set errors ("Tag #<n> …") for a malformed text, choosing nothing then.
    void SetCustomerIDs(const QString &ACustomerIDs, bool ATriggerEvents);
    qint64 GetCustomerID() const;
    QString GetCustomerIDs() const;
    void SetText(const QString &AText);
    QString GetText() const;
    void UnselectComboBox(bool ATriggerEvents);
    void EnableMultiCheckedMode(bool AEnable) { FMultiCheckedModeEnabled = AEnable; }
    void SetFocus();
    void SetToBeSelectedID(qint64 AID);
    qint64 GetToBeSelectedID() const;

    void ReadFromLinkedObjects(bool ATriggerEvents) override;
    void WriteToLinkedObjects() override;

    TExtLookupComboBoxView_Customer *ComboView() const { return v_cbxCustomer; }
    TCheckBoxView *CheckView() const { return v_chkEnable; }

private:
    void ApplyEnabled(bool AEnabled);
    QString InfoPanelText() const;

    std::unique_ptr<TStdUniqueIdList> FCustomerIDs;
    bool FMultiCheckedModeEnabled = true;
    bool FRequireSelection = true;
    TExtLookupComboBoxView_Customer *v_cbxCustomer = nullptr;
    QPointer<QAbstractButton> FSelectCustomerButton;
    TCheckBoxView *v_chkEnable = nullptr;
    TTextGetter FInfoPanelTextGetter;
    TOnChange FOnChangeEventHandler;
    TTextGetter FLinkedObjectGetter;
    TTextSetter FLinkedObjectSetter;
};

} // namespace bcv
