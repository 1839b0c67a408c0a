// Value descriptors of users: the user combo box and list box of edit forms, the user filter menu,
// all listing the workstation's user cache.
#pragma once

#include "gui/ValueDescriptorCaches.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "gui/inputs/ComboBoxView.h"
#include "gui/inputs/ListBoxView.h"
#include "security/ClassDBC_Users.h"

namespace bcv {

class TComboBoxView_User;
class TListBoxView_User;

/// The users of a combo or list box by name: the user to be selected always, any other user when not
/// hidden and, with a role mask, when sharing a role bit with it. Owned by its view.
class TInputControlData_User : public TCacheBoundData<TInputControlData, TDBC_Users>
{
public:
    TInputControlData_User(TControlTarget AControlTarget, const QString &ASelectText);

    /// A combo box of users (added to and owned by the manager).
    static TComboBoxView_User *Link(QWidget *AForm, TInputControlManager *AInputControlManager,
        TComboBoxEdit *AComboBox, TControlTarget AControlTarget, const QString &ASelectText);
    /// A list box of users (list target, no select text).
    static TListBoxView_User *Link(QWidget *AForm, TInputControlManager *AInputControlManager, TListBox *AListBox);

    qint32 UserRoleMask() const { return FUserRoleMask; }
    /// 0 lists every role.
    void SetUserRoleMask(qint32 AUserRoleMask) { FUserRoleMask = AUserRoleMask; }

    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Users --"); }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override;
    bool AcceptRecord(const TSQL_Fields *ARecord) override;
    /// A user missing from the list (hidden or of another role): "*NOT ACTIVE* " and "*HIDDEN* " before
    /// the name as they apply; -1 for a user the cache does not have.
    int AddMissingListItem(qint64 AID) override;

private:
    qint32 FUserRoleMask = 0;
};

/// The users of the user filter menu: not hidden (and not deleted).
class TControlData_User : public TCacheBoundData<TControlData, TDBC_Users>
{
public:
    QString GetDefaultAllItemsText() const override { return QStringLiteral("-- All Users --"); }
    QString GetRecordItemText(const TSQL_Fields *ARecord) override;
    bool AcceptRecord(const TSQL_Fields *ARecord) override;
};

class TComboBoxView_User : public TComboBoxView
{
public:
    using TComboBoxView::TComboBoxView;
    /// Passed to the control data; takes effect at the next build.
    void SetUserRoleMask(qint32 AUserRoleMask);
};

class TListBoxView_User : public TListBoxView
{
public:
    using TListBoxView::TListBoxView;
};

/// The user filter: the user ID view with a menu of users, captioned "User".
class TBarMenuFilterView_User : public TBarMenuFilterView_UserID
{
public:
    TBarMenuFilterView_User(qint64 AFilterID, TBarMenuFilterViewType AFilterType,
        TBarMenuFilterManager *ABarFilterManager, TBarSubItem *ABarSubItemRoot, int ABarGroupIndex,
        TGridColumn *AGridColumn, TGridFilterCriteria *AGridFilterCriteria);
    static TBarMenuFilterViewClass ViewClass();

    static TBarMenuFilterView_User *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, qint64 AValueDefault, qint64 AValue,
        const QString &AAllItemsText);
    static TBarMenuFilterView_User *AddVisible(TBarMenuFilterManager *ABarFilterManager, qint64 AFilterID,
        const QString &ANameFilter, TGridColumn *AColumn, const QString &AAllItemsText);
    static TBarMenuFilterView_User *AddHidden(TBarMenuFilterManager *ABarManager);
};

} // namespace bcv
