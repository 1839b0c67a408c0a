// A change watch on one folder (not its subfolders) over the kernel's inotify interface: the stand-in
// for directory change notifications. A waiting thread can be woken from another thread.
//
// Threads: one thread waits and reads (Wait, Read); Wake may be called from any thread while the
// object lives. Not copyable. Open raises EOSError; Wait and Read report failures through their result.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace bcv {

/// What happened to a name in the watched folder, numbered as the change records of the program
/// always were.
enum TFolderChangeAction : quint32 {
    fcaAdded = 1,
    fcaRemoved = 2,
    fcaModified = 3,
    fcaRenamedOldName = 4,
    fcaRenamedNewName = 5,
};

class TInotifyWatch
{
public:
    using TChangeHandler = std::function<void(TFolderChangeAction AAction, const QString &AFileName)>;

    TInotifyWatch();
    ~TInotifyWatch();
    TInotifyWatch(const TInotifyWatch &) = delete;
    TInotifyWatch &operator=(const TInotifyWatch &) = delete;

    /// Starts watching the folder for added, removed, renamed and written names. EOSError when the
    /// folder cannot be watched.
    void Open(const QString &AFolder);
    bool IsOpen() const { return FWatch >= 0; }

    /// Waits up to ATimeOutMsec for changes or a Wake; true when changes can be read. A Wake is
    /// consumed by the wait it ends.
    bool Wait(int ATimeOutMsec);
    /// Ends the current or next Wait. Any thread.
    void Wake();
    /// Reads the pending change records into the buffer and calls the handler for each in order;
    /// the number of records, 0 when none were pending, -1 when reading failed.
    int Read(const TChangeHandler &AHandler);

private:
    int FInotify = -1;
    int FWake = -1; // eventfd
    int FWatch = -1;
    QByteArray FBuffer;
};

} // namespace bcv
