// The counted hourglass cursor shown while the program is busy on the main thread.
#pragma once

namespace bcv {

/// Nestable: the first show sets the hourglass over the application's cursor, each hide undoes one
/// show and the last hide restores the cursor as it was. Main thread; a hide without a show does
/// nothing. Never throws.
void ShowHourglassCursor();
void HideHourglassCursor();
/// How many shows are outstanding.
int HourglassCursorCount();

} // namespace bcv
