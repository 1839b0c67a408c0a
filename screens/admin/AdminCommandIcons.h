// Pictures and fixed captions of the administration windows' ribbon and popup commands.
#pragma once

#include <QString>

namespace bcv {

class TBarItem;

/// What an administration command does; each kind has one picture.
enum class TAdminCommand {
    Save,
    Create,
    CreateUser,
    Edit,
    EditUser,
    Delete,
    DeleteUser,
    Duplicate,
    Select,
    BulkReassign,
    Impersonate,
    Invite,
    CopyInvitation,
    ViewPermissions,
    MakeDefault,
    Option,
    Skip,
    Abort,
    Replace,
    Export,
    Grouping,
};

/// The theme icon name of a command.
QString AdminCommandIconName(TAdminCommand ACommand);

/// Gives the item the picture of its command, 32 pixels on a large button and 16 on the others.
void SetAdminCommandIcon(TBarItem *AItem, TAdminCommand ACommand);

/// Keeps the item's caption and hint at ACaption while it follows its action's state otherwise: the
/// ribbon shows the window's caption for a command whose action builds its own from its verbs. Call
/// after the item's action is set.
void KeepAdminCommandCaption(TBarItem *AItem, const QString &ACaption);

} // namespace bcv
