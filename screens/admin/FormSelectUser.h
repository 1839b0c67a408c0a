// The modal user picker: the users grid under a ribbon with select, new and edit commands, the active,
// hidden and public filters, alphabetical groupings, saved reports and export.
#pragma once

#include "gui/frmBarManagerModalBase.h"
#include "screens/admin/FrameUsers.h"

#include <memory>

class QFrame;

namespace bcv {

class TInfoPanel;

/// Main thread. Created and freed by SelectUser (owned by the main window while shown).
class TfrmSelectUser : public TfrmBarManagerModalBase
{
    Q_OBJECT

public:
    explicit TfrmSelectUser(QWidget *AParent = nullptr);
    ~TfrmSelectUser() override;

    TfraUsers *fraUsers() const { return FFrame; }
    TInfoPanel *InfoPanel() const { return FInfoPanel.get(); }
    void SetDescription(const QString &ADescription) { FDescription = ADescription.trimmed(); }
    qint64 SelectedUserID() const { return FSelectedUserID; }

    void LoadInternal() override;
    bool IsLoading() const override;
    bool IsFormLoaded() const override;
    bool UpdateAllControls() override;
    void SaveLayout() override;

    TBarLargeButton *barlbUsersSelect = nullptr;
    TBarLargeButton *barlbUsersCreate = nullptr;
    TBarLargeButton *barlbUsersEdit = nullptr;
    TBarSubItem *barsiViewOptionsFilters = nullptr;
    TBarSubItem *barsiViewOptionsGrouping = nullptr;
    TBarSubItem *barsiViewOptionsReports = nullptr;
    TBarSubItem *barsiExport = nullptr;
    TBarLargeButton *barlbViewOptionsGroupingByNone = nullptr;
    TBarLargeButton *barlbViewOptionsGroupingAlphabeticalByUserID = nullptr;
    TBarLargeButton *barlbViewOptionsGroupingAlphabeticalByFirstName = nullptr;
    TBarLargeButton *barlbViewOptionsGroupingAlphabeticalByLastName = nullptr;
    TAction *actUsersSelect = nullptr;
    TBarMenuFilterView_YesNoStatus *f_UserIsActive = nullptr;
    TBarMenuFilterView_YesNoStatus *f_UserIsHidden = nullptr;
    TBarMenuFilterView_YesNoStatus *f_UserIsPublic = nullptr;

private:
    qint64 FSelectedUserID = 0;
    QString FDescription;
    TfraUsers *FFrame;
    QFrame *lgDescription;
    std::unique_ptr<TInfoPanel> FInfoPanel;
};

/// Shows the picker with the description before "You are viewing all users"; ANotShowCurrentUser and
/// ANotShowUserID (0: none) leave those users out. True when closed with "Select User": AUserID is then
/// the focused user (0 when no row was focused). Any other close answers false and leaves AUserID alone.
bool SelectUser(qint64 &AUserID, const QString &ADescription, bool ANotShowCurrentUser, qint64 ANotShowUserID);

} // namespace bcv
