/*
 * Lets a form choose a user from a combo box or through a picker that is installed as one
 * process-wide function. Link must run first, because it obtains the combo view to which most
 * other methods pass their calls. A button click runs SelectUserClick, which calls the installed
 * picker and puts its answer into the combo with events, so that a picked user can reach the
 * group's change handler through the combo.
 */
#include "gui/inputs/ClassVDCG_User.h"

#include "foundation/threads/NotifyEventHandler.h"
#include "platform/widgets/Button.h"

namespace bcv {

namespace {

// Constructed on first use, so a routine can be installed even during static initialisation.
TSelectUserRoutine &SelectUserRoutine()
{
    static TSelectUserRoutine routine;
    return routine;
}

} // namespace

void SetSelectUserRoutine(TSelectUserRoutine ARoutine)
{
    SelectUserRoutine() = std::move(ARoutine);
}

bool HasSelectUserRoutine()
{
    return static_cast<bool>(SelectUserRoutine());
}

bool SelectUser(QWidget *AParent, const QString &ADescription, qint64 &AUserID)
{
    const TSelectUserRoutine &routine = SelectUserRoutine();
    // The routine is tested first because calling an empty std::function throws.
    return routine && routine(AParent, ADescription, AUserID);
}

void TInputControlGroup_User::Link(
    TComboBoxEdit *AComboBox, TButton *AButton, const QString &ASelectCustomerInfoPanelText)
{
    v_cbxUser = TInputControlData_User::Link(FForm, FInputControlManager, AComboBox, ctSelectControl, QString());
    // Looks the handler up when the event comes, so SetOnChange may be called before or after
    // Link.
    v_cbxUser->SetOnChange([this] {
        if (FOnChangeEventHandler)
            FOnChangeEventHandler();
    });
    FSelectUserButton = AButton;
    FDescription = ASelectCustomerInfoPanelText;
    if (AButton) {
        // The button may outlive the group (the form frees its widgets after the manager).
        const std::weak_ptr<bool> alive = FAlive;
        AButton->SetOnClick(TNotifyEventHandler::Create(AButton, [this, alive](QObject *) {
            // FAlive holds the only strong reference, so once the group is destroyed lock() gives
            // null and the captured this pointer is not used.
            if (alive.lock())
                SelectUserClick();
        }));
    }
    UpdateButton();
}

void TInputControlGroup_User::SelectUserClick()
{
    // The picker works on a copy that starts with the current user; after a cancel the combo stays
    // as it is, whatever the copy holds.
    qint64 userID = GetID();
    if (SelectUser(FForm, FDescription, userID))
        v_cbxUser->SetID(userID, true);
}

void TInputControlGroup_User::Build()
{
    v_cbxUser->Build();
}

void TInputControlGroup_User::SetEnabled(bool AEnabled)
{
    FEnabled = AEnabled;
    v_cbxUser->SetEnabled(AEnabled);
    UpdateButton();
}

void TInputControlGroup_User::UpdateButton()
{
    if (!FSelectUserButton)
        return;
    // Read at this moment, so the button shows the state as of the last Link or SetEnabled.
    const bool available = HasSelectUserRoutine();
    FSelectUserButton->setEnabled(FEnabled && available);
    FSelectUserButton->setToolTip(available ? QString() : QStringLiteral("The user list is not available yet."));
}

qint64 TInputControlGroup_User::GetID()
{
    return v_cbxUser->GetID();
}

bool TInputControlGroup_User::HasID()
{
    return v_cbxUser->HasID();
}

void TInputControlGroup_User::SetID(qint64 AValue, bool ATriggerEvents)
{
    v_cbxUser->SetID(AValue, ATriggerEvents);
}

void TInputControlGroup_User::SetToBeSelectedID(qint64 AID)
{
    v_cbxUser->SetToBeSelectedID(AID);
}

bool TInputControlGroup_User::SetFocus()
{
    return v_cbxUser->SetFocus();
}

void TInputControlGroup_User::AddEnableOnSelect(TInputControlView *AView)
{
    v_cbxUser->AddEnableOnSelect(AView);
}

} // namespace bcv
