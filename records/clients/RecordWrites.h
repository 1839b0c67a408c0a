// How the class-form writes of client, folder and service records run: on the worker they are given, or
// forked onto their controller's pool, with a forked failure reported where a person sees it.
#pragma once

#include <QString>
#include <functional>

namespace bcv {

class TDBC_Base;
class TStdPooledThread;

/// Receives the message of a forked write that failed, on the factory's synchroniser thread (the main
/// thread): the window that asked for the write shows it.
using TRecordWriteFailed = std::function<void(const QString &AMessage)>;

/// With AThread, runs AWrite(AThread) at once and lets its exception pass. Without, forks AWrite onto
/// the controller's pool and returns at once; a failure there goes to the thread error hook under AWhere
/// and, when AOnFailed is given, to AOnFailed on the factory's synchroniser thread. Any thread.
void RunOnWorker(TDBC_Base &AController, TStdPooledThread *AThread, const QString &AWhere,
    const std::function<void(TStdPooledThread *AThread)> &AWrite, const TRecordWriteFailed &AOnFailed);

} // namespace bcv
