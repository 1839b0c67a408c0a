// The user picker of edit forms: a combo box of users with a button beside it that opens the full
// user picker and puts the chosen user into the combo.
#pragma once

#include "gui/inputs/ClassVDC_User.h"

#include <QPointer>
#include <functional>

namespace bcv {

class TButton;

/// The full user picker: shows ADescription and answers true with the chosen user in AUserID, false
/// when cancelled. Main thread.
using TSelectUserRoutine = std::function<bool(QWidget *AParent, const QString &ADescription, qint64 &AUserID)>;
/// Installed by the subsystem that owns the picker window; until then the groups' buttons stay
/// disabled with a hint.
void SetSelectUserRoutine(TSelectUserRoutine ARoutine);
/// Whether a picker is installed.
bool HasSelectUserRoutine();
/// Opens the installed picker; false without one or when cancelled.
bool SelectUser(QWidget *AParent, const QString &ADescription, qint64 &AUserID);

/// A user combo box (select target) and its picker button as one group. Owned by its manager; the
/// widgets belong to the form. Main thread.
class TInputControlGroup_User : public TInputControlGroup
{
public:
    using TOnChangeEventHandler = std::function<void()>;

    using TInputControlGroup::TInputControlGroup;

    /// Binds the combo (a user combo view of the manager) and the button, whose click opens the picker
    /// with ASelectCustomerInfoPanelText and selects the chosen user with change events.
    void Link(TComboBoxEdit *AComboBox, TButton *AButton, const QString &ASelectCustomerInfoPanelText);
    void Build();
    /// Both the combo and the button.
    void SetEnabled(bool AEnabled) override;
    qint64 GetID();
    bool HasID();
    void SetID(qint64 AValue, bool ATriggerEvents);
    void SetToBeSelectedID(qint64 AID);
    bool SetFocus();
    /// Called once per change of the selected user.
    void SetOnChange(TOnChangeEventHandler AHandler) { FOnChangeEventHandler = std::move(AHandler); }
    /// AView is enabled only while a user is selected.
    void AddEnableOnSelect(TInputControlView *AView);
    TComboBoxView_User *ComboView() const { return v_cbxUser; }
    /// Opens the picker as the button does.
    void SelectUserClick();

private:
    void UpdateButton();

    QPointer<TButton> FSelectUserButton;
    TOnChangeEventHandler FOnChangeEventHandler;
    TComboBoxView_User *v_cbxUser = nullptr;
    QString FDescription;
    bool FEnabled = true;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace bcv
