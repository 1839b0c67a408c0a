// Capture of what the engines inside the library write to standard output and standard error during an
// exported call. Process-wide and guarded by one lock; a second thread drains the pipe while the call
// runs, so a call that writes more than a pipe holds cannot block on it.
#pragma once

#include <string>

namespace bcv {

/// Notes whether both standard streams have descriptors and makes them unbuffered.
void PrepareCapture();
/// Sends descriptors 1 and 2 into a new pipe; ignored while a capture is active or not possible.
void BeginCapture();
/// Restores the descriptors and keeps everything the pipe received as the captured text.
void EndCapture();
/// A copy of the captured text of the last finished capture; empty when capture is not possible.
std::string GetCapturedText();

/// Runs AWork inside a capture (prepare, begin, work, end, prepare) and returns the captured text.
template<typename TWork> std::string RunCaptured(TWork &&AWork)
{
    PrepareCapture();
    BeginCapture();
    try {
        AWork();
    } catch (...) {
        EndCapture();
        PrepareCapture();
        throw;
    }
    EndCapture();
    std::string text = GetCapturedText();
    PrepareCapture();
    return text;
}

} // namespace bcv
