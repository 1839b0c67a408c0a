// Moving a child window's toolbar into the first tab of the ribbon of the window that shows it, as one
// ribbon group or as one group per command, and back out when the child window goes.
#pragma once

#include <QString>

namespace bcv {

class TBar;
class TBarButton;
class TBarManager;

/// Main thread. The ribbon is the first TRibbon among the children of the bar's window (the top-level
/// window that holds the widget owning the bar's manager). Nothing happens for a null bar or a bar
/// without links. Whole (ASplit false): a new bar of the ribbon's manager, showing its items large,
/// takes the source bar by merge and gets a group at AGroupIndex. Split: every command of the bar
/// (separators left out) gets its own bar and group, in the bar's order from AGroupIndex on; a
/// drop-down with tag 0 is exploded into a group of large buttons, any other command keeps its look;
/// the source bar is hidden. Bars created here take the command's caption without "&", or that
/// caption with "_1", "_2" … when a bar of the ribbon's manager already has it. Throws Exception
/// "Form Ribbon for "…" not found.", "Tab index 0 for "…" is invalid." or "Group index %d for "…" is
/// invalid." (with the bar's object name, else its caption); nothing is left behind then.
void MergeBarIntoRibbon(TBar *ABar, int AGroupIndex, bool ASplit);

/// Undoes MergeBarIntoRibbon: removes the groups and bars it created that still have the captions it
/// looks for, then shows the source bar again. Nothing for a null bar or a window without a ribbon.
/// Bars whose caption had to be made unique are not found and stay.
void UnmergeBarFromRibbon(TBar *ABar);

/// The caption without accelerator markers: "&Save" gives "Save", "&&" gives "&".
QString StripAccelerator(const QString &ACaption);

/// A new button of the bar manager with its object name, caption, hint and image index (-1: none).
TBarButton *NewBarButton(
    TBarManager *ABarManager, const char *AName, const QString &ACaption, const QString &AHint, int AImageIndex);

} // namespace bcv
