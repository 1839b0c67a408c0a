// The document screens' start-up registration and the context their windows work in.
#pragma once

#include "sql/session/SessionServices.h"

#include <functional>

namespace bcv {

class TDBC_Factory;

/// The workstation and the session guard of the document windows.
struct TDocumentScreensContext {
    TDBC_Factory *Factory = nullptr;
    std::function<ISQL_FrameWorkSessionMutexPtr()> SessionMutex;
};

/// Once at start-up, after the shell exists and before any window opens.
void RegisterDocumentScreens();
/// Tests install their own context; an empty one (Factory null) gives back the main window's.
void InstallDocumentScreensContext(const TDocumentScreensContext &AContext);
/// The installed context, else the one of the main window's session; Factory null when not connected.
TDocumentScreensContext DocumentScreensContext();

} // namespace bcv
