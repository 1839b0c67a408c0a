// The shell's own windows behind the main window's commands and the connection list's Add and Edit.
#pragma once

namespace bcv {

class TSQL_FrameWork;
class TfrmMainWindow;

/// Fills the open hooks of "Connection settings...", "Accept invitation...", "Update application..." and
/// "Install OCR languages...", the connection list's settings hooks and the main window's invitation
/// request. Main thread; both objects outlive the hooks' use.
void InstallShellWindowHooks(TSQL_FrameWork &AFrameWork, TfrmMainWindow &AMainWindow);
/// Empties those hooks before the main window goes.
void RemoveShellWindowHooks();

} // namespace bcv
