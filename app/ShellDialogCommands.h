// What the shell's dialogs share: their large ribbon buttons, their description and progress items, and
// the test hook that answers a dialog instead of a user (gui/DialogHook.h).
#pragma once

#include "gui/DialogHook.h"
#include "platform/widgets/ModalResult.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QLabel;
class QProgressBar;
class QVBoxLayout;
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

/// The form's vertical layout, topped by a ribbon with a tab "Home" holding the bars in order.
QVBoxLayout *AddDialogRibbon(QWidget *AForm, TBarManager *ABarManager, std::initializer_list<TBar *> ABars);
/// A word-wrapped description label "lgDescription" added to the layout.
QLabel *AddDialogDescription(QWidget *AForm, QVBoxLayout *ALayout, const QString &AText);
/// The hidden label "lblProgressBytes" ("Quantity of downloaded bytes: 0.") and bar "cxProgressBar" (0 to 100).
void AddDownloadProgress(QWidget *AForm, QVBoxLayout *ALayout, QLabel *&ALabel, QProgressBar *&ABar);

} // namespace bcv
