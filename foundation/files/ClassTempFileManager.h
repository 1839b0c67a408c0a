// The session's own temporary folder, unique temporary file names, and the tracking of documents the
// user opened from the database in an outside program, so that changes made there are offered for
// upload.
//
// Layout: a per-user root "Brindlecove/" (mode 0700) in $XDG_RUNTIME_DIR, else in the user's cache
// folder (either only when the user's own and writable by nobody else); below it one folder per session ("0001",
// "0002", …) holding files "tmp00001.pdf", …. Each session holds a lock on its folders (".lock", flock) for as long as
// it lives, and the clean-up at Done removes only folders whose lock it can take, never those of a running instance.
//
// Threads: names, folders and tracking may be asked for from any thread. Create, Done and destroy the
// manager on the main thread (its pool's synchroniser thread); the upload question and the update
// routine run there too, with no lock of the manager held. Failures raise bcv::Exception or EOSError
// with the texts below; failures of the watcher are logged.
#pragma once

#include "foundation/threads/StdThreadPool.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bcv {

class TInotifyWatch;
class TStdClock;

class TTempFileManager
{
public:
    /// Uploads the changed file (its full path) to the entity it was opened from. Main thread.
    using TUpdateTempFileBodyProc = std::function<void(const QString &AFilePath, qint64 AEntityID)>;
    /// Asks the user whether to upload; 6 Yes, 2 Cancel, any other value No. Main thread.
    using TAskUploadProc = std::function<int(const QString &AQuestion)>;

    /// AClock (borrowed; null: the system clock) times the grace second after opening a file.
    explicit TTempFileManager(TStdClock *AClock = nullptr);
    /// Done, then stops and frees the threads.
    ~TTempFileManager();
    TTempFileManager(const TTempFileManager &) = delete;
    TTempFileManager &operator=(const TTempFileManager &) = delete;

    /// Creates the session folder and starts watching it; does nothing when initialised. A folder that
    /// cannot be made leaves the manager working in the user temporary folder itself; a folder that
    /// cannot be watched turns tracking off (logged).
    void Init();
    /// Stops the threads, deletes the registered files and the session folder when empty, and removes
    /// the folders of earlier sessions that no running instance holds. Main thread. Ignores failures.
    void Done();

    /// A new, existing folder below the root (no trailing separator), locked for this session.
    /// "Could not create temp directory: " + path when it cannot be made.
    QString GetTempSubFolder();
    /// A new empty file in the session folder, created here so that no other caller gets the same
    /// name: write over it. ATargetExtension (with its dot) is appended unchanged; one holding a "/"
    /// raises "Invalid temporary file extension: " + it. EOSError when the file cannot be created.
    QString GetTempFileName(const QString &ATargetExtension);
    /// Adds the name to the files deleted at Done, or removes its first occurrence (letter case
    /// ignored).
    void RegisterTempFile(const QString &AFileName);
    void UnregisterTempFile(const QString &AFileName);

    /// Opens the file in its desktop program (ShellOpenFile). A file of the session folder (or a bare
    /// name, taken as one) opened for a non-zero entity with an update routine is tracked: changes made
    /// more than a second after opening are offered for upload.
    void OpenFileWithTracking(const QString &AFilePath, qint64 AEntityID, TUpdateTempFileBodyProc AUpdateProc);
    /// Tracked files that are not set aside and are either changed or still held by a program.
    int TrackedFileCount();
    /// Whether a tracked file is changed and not yet dealt with. AInteractive (main thread): offers each
    /// such file that can be read, newest first: Yes uploads it, No forgets the change, Cancel sets it
    /// aside for the rest of the session. A change made while the question is shown is offered again.
    /// An update routine that throws leaves the file to be offered again, and the exception passes on.
    bool CheckModifiedFiles(bool AInteractive);
    /// Marks a tracked file (name without folder) changed; called by the watcher thread.
    void MarkFileModified(const QString &AFileName);

    /// The question routine (null: none, and nothing is asked). Set before Init.
    void SetAskUploadProc(TAskUploadProc AProc);
    bool HasAskUploadProc() const;

    /// With a trailing separator.
    QString CurrentTempFolder() const;
    QString CurrentTempRoot() const;
    /// Whether changes of the session folder are being watched.
    bool IsTracking() const;

    /// $XDG_RUNTIME_DIR when it is a folder of the user's own that neither group nor others may write
    /// to, else the user's cache folder (created) when that is such a folder, else a new private folder
    /// under the system temporary folder (logged). Raises EOSError when that cannot be made.
    static QString GetUserTempFolder();

private:
    friend class TWatcherThread;
    friend class TNotifierThread;

    struct TTrackedFile {
        QString Name;
        TUpdateTempFileBodyProc UpdateProc;
        qint64 EntityID = 0;
        bool Modified = false;
        bool Busy = false;
        bool ChangedWhileBusy = false;
        qint64 OpeningTimeMsecs = 0; // on FClock
        quint64 Generation = 0; // changes whenever the file is opened again
    };
    struct TFolderLock {
        QString Folder; // with a trailing separator
        int Handle;
    };

    QString GetTempSubFolderLocked();
    void ReleaseFolderLock(const QString &AFolder);
    void CleanLeftoverFolders();
    TTrackedFile *FindTrackedFile(const QString &AName);
    void FinishQuestion(const QString &AName, quint64 AGeneration, bool AKeepMarked);

    TStdClock *FClock;
    QString FTempRoot;
    QString FTempFolder;
    QString FTempSystem;
    QStringList FTempFiles;
    int FTempFileID = 1;
    int FTempSubFolderID = 1;
    mutable std::recursive_mutex FLock; // initialisation, names, folders, FTempFiles
    bool FInitialized = false;
    std::vector<TFolderLock> FFolderLocks; // guarded by FLock
    std::unique_ptr<TInotifyWatch> FDirHandle;
    TAskUploadProc FAskUploadProc;
    std::unique_ptr<TStdThreadPool> FWatcherThreadPool;
    std::vector<TTrackedFile> FWatcherFileList; // guarded by FWatcherFileListLock
    mutable std::mutex FWatcherFileListLock;
    quint64 FNextGeneration = 1; // guarded by FWatcherFileListLock
};

/// Reads the change records of the session folder and marks tracked files changed.
class TWatcherThread final : public TStdPooledThread
{
public:
    TWatcherThread(TStdThreadPool *APool, TTempFileManager *ATempFileManager, TInotifyWatch *AWatch);
    void AbortThread() override;

protected:
    void Execute() override;

private:
    TTempFileManager *FTempFileManager;
    TInotifyWatch *FWatch;
};

/// Once a second, hands the upload question to the main thread when a tracked file changed.
class TNotifierThread final : public TStdPooledThread
{
public:
    TNotifierThread(TStdThreadPool *APool, TTempFileManager *ATempFileManager);

protected:
    void Execute() override;

private:
    void CheckModifiedFilesSafe();
    TTempFileManager *FTempFileManager;
};

} // namespace bcv
