/*
 * Lets a process stop cleanly on a signal or on the Escape key, and tells systemd when it is ready
 * or stopping. A signal handler may do very little, so it only writes the signal number into a
 * pipe; a socket notifier reads it in the event loop and calls the stop function there. The
 * console reader collects input bytes and decides after a short silence whether they were Escape
 * alone. Both classes need a running Qt event loop.
 */
#include "platform/daemon/DaemonControl.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <systemd/sd-daemon.h>
#include <termios.h>
#include <unistd.h>

namespace bcv {

namespace {
// Shared by the whole process because a signal handler gets no object, so only one
// TStopSignalNotifier can receive signals at a time.
int StopPipeWriteEnd = -1;

void OnStopSignal(int ASignal)
{
    // The handler can interrupt code that is about to look at errno, and write may change it.
    const int saved = errno;
    const unsigned char code = static_cast<unsigned char>(ASignal);
    if (StopPipeWriteEnd >= 0) [[maybe_unused]]
        ssize_t n = ::write(StopPipeWriteEnd, &code, 1);
    errno = saved;
}

/// Escape alone; a key sequence sends its further bytes at once, so a short quiet time tells them apart.
constexpr int EscapeQuietMsecs = 60;
} // namespace

void DaemonNotifyReady()
{
    // The 0 keeps the notification variable in the environment, which the later stopping message
    // still needs.
    sd_notify(0, "READY=1");
}

void DaemonNotifyStopping()
{
    sd_notify(0, "STOPPING=1");
}

TStopSignalNotifier::TStopSignalNotifier(std::function<void(int)> AOnStop) : FOnStop(std::move(AOnStop))
{
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the read loop ends once
    // the pipe is empty. Without a pipe no handlers are installed.
    if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    StopPipeWriteEnd = FPipe[1];
    struct sigaction action {
    };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

TStopSignalNotifier::~TStopSignalNotifier()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    StopPipeWriteEnd = -1;
    // The notifier watches the read end, so it goes before the descriptor is closed.
    FNotifier.reset();
    for (int fd : FPipe)
        if (fd >= 0)
            ::close(fd);
}

void TStopSignalNotifier::OnReadable()
{
    unsigned char code = 0;
    // One activation may stand for several signals. The pipe is drained even without a callback,
    // or the notifier would keep firing.
    while (::read(FPipe[0], &code, 1) == 1)
        if (FOnStop)
            FOnStop(code);
}

struct TConsoleEscapeReader::TTermState {
    termios Saved;
};

TConsoleEscapeReader::TConsoleEscapeReader(std::function<void()> AOnEscape) : FOnEscape(std::move(AOnEscape))
{
    if (::isatty(STDIN_FILENO)) {
        FSaved = std::make_unique<TTermState>();
        if (::tcgetattr(STDIN_FILENO, &FSaved->Saved) == 0) {
            termios raw = FSaved->Saved;
            // Keys arrive without Enter and are not shown. Signal keys stay enabled, so Ctrl+C
            // still raises SIGINT.
            raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            // Only a terminal that was really changed is restored in the destructor.
            FRestore = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        }
    }
    FQuiet.setSingleShot(true);
    QObject::connect(&FQuiet, &QTimer::timeout, this, [this] { OnQuiet(); });
    FNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

TConsoleEscapeReader::~TConsoleEscapeReader()
{
    FNotifier.reset();
    if (FRestore)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &FSaved->Saved);
}

void TConsoleEscapeReader::OnReadable()
{
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        FNotifier->setEnabled(false); // end of input: only a signal ends the run now
        return;
    }
    FPending.append(buffer, n);
    // Each read restarts the single-shot timer, so the 60 ms count from the latest bytes. An arrow
    // key sends Escape, [ and a letter, and these three bytes are not taken for Escape.
    FQuiet.start(EscapeQuietMsecs);
}

void TConsoleEscapeReader::OnQuiet()
{
    // Every byte that came together with an Escape belongs to one key's sequence.
    const bool escape = FPending == QByteArray(1, '\x1b');
    // Cleared for other keys too, so that old bytes cannot hide a later Escape.
    FPending.clear();
    if (escape && FOnEscape)
        FOnEscape();
}

} // namespace bcv
