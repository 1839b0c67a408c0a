// What a daemon needs of its host: readiness and stop notices to the service manager, SIGTERM and
// SIGINT delivered on the main thread, and the keyboard of a console run.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace bcv {

/// Tells the service manager (systemd, through $NOTIFY_SOCKET) that the daemon is ready or stopping.
/// Nothing happens when the daemon was not started by it. Any thread.
void DaemonNotifyReady();
void DaemonNotifyStopping();

/// Calls AOnStop on the thread that created it (which runs a Qt event loop) when SIGTERM or SIGINT
/// arrives; the signal handler only writes to a pipe. One at a time per process.
class TStopSignalNotifier : public QObject
{
public:
    explicit TStopSignalNotifier(std::function<void(int ASignal)> AOnStop);
    ~TStopSignalNotifier() override;

private:
    void OnReadable();
    std::function<void(int)> FOnStop;
    int FPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> FNotifier;
};

/// Reads the keys of a terminal on standard input and calls AOnEscape for a lone Escape key. Keys
/// that send sequences beginning with Escape (function and cursor keys) are ignored. The terminal is
/// put into non-canonical mode without echo and restored at destruction. Main thread.
class TConsoleEscapeReader : public QObject
{
public:
    explicit TConsoleEscapeReader(std::function<void()> AOnEscape);
    ~TConsoleEscapeReader() override;

private:
    void OnReadable();
    void OnQuiet();
    std::function<void()> FOnEscape;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer FQuiet;
    QByteArray FPending;
    bool FRestore = false;
    struct TTermState;
    std::unique_ptr<TTermState> FSaved;
};

} // namespace bcv
