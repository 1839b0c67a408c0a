/*
 * Fills the user pick list in two steps on reload: the wanted users are first copied out of the
 * cache into a local list, then written as grid rows, so no grid work happens inside the cache
 * iteration.
 */
#include "gui/orglinks/FrameUsers.h"

#include "datacache/DBC_Factory.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridTableView.h"
#include "security/ClassDBC_UserRecord.h"
#include "security/ClassDBC_Users.h"

namespace bcv {

TfraOrgLinkUsers::TfraOrgLinkUsers(QWidget *AOwner, TDBC_Factory *ADBC_Factory)
    : TfraCheckedGridViewFrame(AOwner), FDBC_Factory(ADBC_Factory)
{
    SetColumnID(AddColumn(TGridValueType::LargeInt, QStringLiteral("ID"), true, false, 75));
    FColumnUserName = AddColumn(TGridValueType::String, QStringLiteral("User Name"), true, true, 200);
    SetStandardGridViewBehavior(QStringLiteral("users"));
    SetOnReload([this](QObject *) { LoadUsers(); });
}

void TfraOrgLinkUsers::LoadUsers()
{
    struct TUserRow {
        qint64 ID;
        QString Name;
    };
    // Stays empty without a factory, and then no rows are appended.
    QList<TUserRow> users;
    if (FDBC_Factory) {
        TDBC_Users &cache = *FDBC_Factory->GetDBC<TDBC_Users>();
        cache.WaitForLoadingToComplete();
        cache.Iterate([&](TDBC_UserRecord *AUser) {
            if (!AUser->GetIsDeleted() && AUser->GetIdentityValue() != FNotShowUserID)
                users.append({AUser->GetIdentityValue(), AUser->GetName()});
        });
    }
    BeginLoadingFrame(false);
    try {
        TGridDataController *data = GetDataController();
        for (const TUserRow &user : users) {
            // The id is both the record's key and the value of the ID column, so it is given
            // twice.
            const int index = AppendRecord(user.ID);
            data->SetValue(index, ColumnID()->ItemIndex, Variant(user.ID));
            data->SetValue(index, FColumnUserName->ItemIndex, Variant(user.Name));
        }
    } catch (...) {
        // Ends the loading state before the exception goes on; otherwise the frame would be left
        // in the middle of a load.
        EndLoadingFrame(false);
        throw;
    }
    EndLoadingFrame(false);
}

} // namespace bcv
