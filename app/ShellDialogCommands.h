// The large ribbon buttons of the shell's dialogs.
#pragma once

#include <QString>

class QWidget;

namespace bcv {

class TAction;
class TBar;
class TBarManager;
class TImageList;

/// A new action (object name AName, owned by AForm) with a large button "lb" + the name without its
/// "act" on the bar; its image is the message-button image of the index, added to the list.
TAction *AddDialogCommand(QWidget *AForm, TBarManager *ABarManager, TBar *ABar, TImageList &AImages,
    const QString &AName, const QString &ACaption, int AImageIndex = 0, const QString &AHint = QString());

} // namespace bcv
