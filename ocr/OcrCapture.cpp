/*
 * Diverts descriptors 1 and 2 into a pipe and gathers what arrives there. PrepareCapture,
 * BeginCapture, EndCapture and GetCapturedText run in that order and share one TCaptureState under
 * its lock. The drain thread does not take the lock: Pending is its own from its start until
 * EndCapture has joined it, and only then does the text move to Captured.
 */
#include "ocr/OcrCapture.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace bcv {

namespace {

// More than this is kept from one call is dropped (the pipe is still drained).
constexpr size_t kMaxCapturedBytes = 1 << 20;
constexpr int kPipeSize = 65536;
constexpr int kMaxAttempts = 5;

// A descriptor of -1 means that none is held.
struct TCaptureState {
    std::mutex Lock;
    bool CapturePossible = false;
    bool CaptureActive = false;
    int ReadEnd = -1;
    int WriteEnd = -1;
    int SavedOut = -1;
    int SavedErr = -1;
    std::thread Drain;
    std::string Pending;
    std::string Captured;
};

TCaptureState &State()
{
    static TCaptureState state;
    return state;
}

/// Repeats a descriptor operation while it fails as interrupted or busy, waiting a second between tries.
template<typename TOp> int Retry(TOp AOp)
{
    int result = -1;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        result = AOp();
        // An interrupted call is repeated at once, a busy one after the pause. Other errors go
        // straight back to the caller.
        if (result >= 0 || (errno != EINTR && errno != EBUSY))
            return result;
        if (errno == EBUSY)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return result;
}

void CloseRetrying(int &AFd)
{
    if (AFd < 0)
        return;
    while (close(AFd) != 0 && errno == EINTR) { }
    AFd = -1;
}

void DrainPipe(int AFd, std::string *ATarget)
{
    char buffer[1024];
    for (;;) {
        const ssize_t n = read(AFd, buffer, sizeof(buffer));
        if (n > 0) {
            // The limit is tested before appending, so the text can pass it by at most 1023 bytes.
            if (ATarget->size() < kMaxCapturedBytes)
                ATarget->append(buffer, static_cast<size_t>(n));
            continue;
        }
        // Zero means that no write end is open any more.
        if (n == 0)
            return;
        if (errno == EINTR || errno == EAGAIN) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        return;
    }
}

} // namespace

void PrepareCapture()
{
    TCaptureState &s = State();
    std::lock_guard lock(s.Lock);
    if (s.CaptureActive)
        return;
    // A process may run without usable standard streams; capture is then switched off.
    if (!stdout || !stderr || fileno(stdout) < 0 || fileno(stderr) < 0) {
        s.CapturePossible = false;
        return;
    }
    s.CapturePossible = true;
    // Without buffering, text reaches the descriptors as it is written and the two streams keep
    // their order.
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
}

void BeginCapture()
{
    TCaptureState &s = State();
    std::lock_guard lock(s.Lock);
    if (!s.CapturePossible || s.CaptureActive)
        return;
    int fds[2];
    if (Retry([&] { return pipe2(fds, O_CLOEXEC); }) != 0)
        return;
    fcntl(fds[1], F_SETPIPE_SZ, kPipeSize);
    s.ReadEnd = fds[0];
    s.WriteEnd = fds[1];
    // The 3 keeps the saved copies clear of descriptors 0 to 2.
    s.SavedOut = Retry([] { return fcntl(1, F_DUPFD_CLOEXEC, 3); });
    s.SavedErr = Retry([] { return fcntl(2, F_DUPFD_CLOEXEC, 3); });
    if (s.SavedOut < 0 || s.SavedErr < 0 || Retry([&] { return dup2(s.WriteEnd, 1); }) < 0) {
        CloseRetrying(s.SavedOut);
        CloseRetrying(s.SavedErr);
        CloseRetrying(s.ReadEnd);
        CloseRetrying(s.WriteEnd);
        return;
    }
    if (Retry([&] { return dup2(s.WriteEnd, 2); }) < 0) {
        // Standard output already leads into the pipe here, so it is put back before its saved
        // copy is closed.
        Retry([&] { return dup2(s.SavedOut, 1); });
        CloseRetrying(s.SavedOut);
        CloseRetrying(s.SavedErr);
        CloseRetrying(s.ReadEnd);
        CloseRetrying(s.WriteEnd);
        return;
    }
    s.Pending.clear();
    s.Drain = std::thread(DrainPipe, s.ReadEnd, &s.Pending);
    s.CaptureActive = true;
}

void EndCapture()
{
    TCaptureState &s = State();
    std::lock_guard lock(s.Lock);
    if (!s.CapturePossible || !s.CaptureActive)
        return;
    s.Captured.clear();
    // Flushing must come before the descriptors are restored, or leftover text would miss the
    // pipe.
    fflush(stdout);
    fflush(stderr);
    Retry([&] { return dup2(s.SavedOut, 1); });
    Retry([&] { return dup2(s.SavedErr, 2); });
    // With every write end closed the drain thread meets the end of the pipe and stops.
    CloseRetrying(s.WriteEnd);
    // The join must precede reading Pending and closing the read end, since the thread uses both.
    if (s.Drain.joinable())
        s.Drain.join();
    s.Captured = std::move(s.Pending);
    s.Pending.clear();
    CloseRetrying(s.SavedOut);
    CloseRetrying(s.SavedErr);
    CloseRetrying(s.ReadEnd);
    s.CaptureActive = false;
}

std::string GetCapturedText()
{
    TCaptureState &s = State();
    std::lock_guard lock(s.Lock);
    if (!s.CapturePossible)
        return {};
    return s.Captured;
}

} // namespace bcv
