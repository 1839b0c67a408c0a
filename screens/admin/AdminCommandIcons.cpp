/*
 * Gives administration bar items their pictures and their fixed texts. SetAdminCommandIcon gets
 * the icon name from AdminCommandIconName and picks the size from the item's type.
 * KeepAdminCommandCaption is independent of the icons: it sets the text once directly, then again
 * after every change the item's action reports.
 */
#include "screens/admin/AdminCommandIcons.h"

#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ThemeIcons.h"

namespace bcv {

namespace {

// The message button image of the editor forms' save commands.
constexpr int kImageSave = 0;

} // namespace

QString AdminCommandIconName(TAdminCommand ACommand)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // command without a picture. Until it has a case, such a command falls through to the empty
    // name at the end.
    switch (ACommand) {
    case TAdminCommand::Save:
        // Save alone takes its name from the program's image list; the other commands name their
        // theme icon directly.
        return ProgramIconName(TProgramImageList::MessageButtons, kImageSave);
    case TAdminCommand::Create:
        return QStringLiteral("list-add");
    case TAdminCommand::CreateUser:
        return QStringLiteral("list-add-user");
    case TAdminCommand::Edit:
        return QStringLiteral("document-edit");
    case TAdminCommand::EditUser:
        return QStringLiteral("user-properties");
    case TAdminCommand::Delete:
        return QStringLiteral("edit-delete");
    case TAdminCommand::DeleteUser:
        return QStringLiteral("list-remove-user");
    case TAdminCommand::Duplicate:
        return QStringLiteral("edit-copy");
    case TAdminCommand::Select:
        return QStringLiteral("dialog-ok-apply");
    case TAdminCommand::BulkReassign:
        return QStringLiteral("document-swap");
    case TAdminCommand::Impersonate:
        return QStringLiteral("system-switch-user");
    case TAdminCommand::Invite:
        return QStringLiteral("mail-invitation");
    case TAdminCommand::CopyInvitation:
        return QStringLiteral("edit-copy");
    case TAdminCommand::ViewPermissions:
        return QStringLiteral("view-certificate");
    case TAdminCommand::MakeDefault:
        return QStringLiteral("bookmark-new");
    case TAdminCommand::Option:
        return QStringLiteral("checkbox");
    case TAdminCommand::Skip:
        return QStringLiteral("go-next-skip");
    case TAdminCommand::Abort:
        return QStringLiteral("process-stop");
    case TAdminCommand::Replace:
        return QStringLiteral("exchange-positions");
    case TAdminCommand::Export:
        return QStringLiteral("document-export");
    case TAdminCommand::Grouping:
        return QStringLiteral("view-group");
    }
    return QString();
}

void SetAdminCommandIcon(TBarItem *AItem, TAdminCommand ACommand)
{
    // The cast yields null for anything that is not a TBarLargeButton or derived from it, and
    // those items get 16.
    SetThemeGlyph(AItem, AdminCommandIconName(ACommand), qobject_cast<TBarLargeButton *>(AItem) ? 32 : 16);
}

void KeepAdminCommandCaption(TBarItem *AItem, const QString &ACaption)
{
    // Done before the action is looked at, so an item without an action still gets its text.
    AItem->SetCaption(ACaption);
    AItem->SetHint(ACaption);
    TAction *action = AItem->Action();
    if (!action)
        return;
    // Connected after the item's own link, so this runs after the link has copied the action's caption.
    QObject::connect(action, &QAction::changed, AItem, [AItem, action, ACaption] {
        // The connection outlives a change of the item's action, so signals from the earlier
        // action are ignored here. With AItem as the context object, the connection ends when the
        // item is destroyed.
        if (AItem->Action() != action)
            return;
        // For example, with ACaption "Edit", an action that changes its text to "Edit Smith" has
        // that copied to the item first, and this puts "Edit" back.
        AItem->SetCaption(ACaption);
        AItem->SetHint(ACaption);
    });
}

} // namespace bcv
