#include "app/ShellDialogCommands.h"

#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/ThemeIcons.h"

#include <QWidget>

namespace bcv {

TAction *AddDialogCommand(QWidget *AForm, TBarManager *ABarManager, TBar *ABar, TImageList &AImages,
    const QString &AName, const QString &ACaption, int AImageIndex, const QString &AHint)
{
    ABar->SetLargeItems(true);
    auto *action = new TAction(AForm);
    action->setObjectName(AName);
    action->SetCaption(ACaption);
    if (!AHint.isEmpty())
        action->SetHint(AHint);
    action->SetImages(&AImages);
    action->SetImageIndex(AImages.Add(
        ProgramIcon(TProgramImageList::MessageButtons, AImageIndex).pixmap(AImages.Width(), AImages.Height())));
    auto *button = new TBarLargeButton(ABarManager);
    button->setObjectName(QStringLiteral("lb") + AName.mid(3));
    button->SetAction(action);
    button->SetLargeImageIndex(action->ImageIndex());
    ABar->ItemLinks().Add(button);
    return action;
}

} // namespace bcv
