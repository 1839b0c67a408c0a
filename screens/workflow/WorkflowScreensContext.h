// What the workflow windows need of the program: the workstation, the session guard of the writes and
// the logged-in user.
#pragma once

#include "sql/session/SQL_FrameWorkSession.h"

#include <functional>

namespace bcv {

class TDBC_Factory;
class TfrmBarManagerInputBase;

struct TWorkflowScreensContext {
    TDBC_Factory *Factory = nullptr;
    std::function<ISQL_FrameWorkSessionMutexPtr()> SessionMutex;
    qint64 CurrentUserID = 0;
};

/// The context of the main window's session; no factory while no main window is connected. Main thread.
TWorkflowScreensContext MainWindowWorkflowContext();

/// Builds the window's controls, initialises and loads it, and shows it as a child of the main window
/// (or on its own, deleted on close, without one). Main thread.
void ShowWorkflowWindow(TfrmBarManagerInputBase *AForm);

} // namespace bcv
