/*
 * Hands out temporary files in a folder of its own for each session and offers documents changed
 * in other programs for upload. Init picks a private base folder, locks a numbered session folder
 * and starts two threads: the watcher turns inotify events into marks on the tracked files, the
 * notifier looks for marks and has the question asked through Synchronize. FLock guards the
 * folders and file names, FWatcherFileListLock the tracked files and the ask procedure; where both
 * are held, FLock is taken first. Done stops the threads before it deletes files, then clears away
 * folders whose lock is free.
 */
#include "foundation/files/ClassTempFileManager.h"

#include "foundation/core/OSError.h"
#include "foundation/files/InotifyWatch.h"
#include "foundation/files/PrivateFolder.h"
#include "foundation/files/ShellRoutines.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/Format.h"
#include "foundation/threads/StdClock.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "foundation/threads/ThreadErrorHook.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bcv {

// Change records are debug output, off unless QT_LOGGING_RULES turns "bcv.tempfiles.debug" on.
Q_LOGGING_CATEGORY(lcTempFiles, "bcv.tempfiles", QtInfoMsg)

namespace {

// Answers expected from the ask procedure: 6 uploads, 2 leaves the file busy, and other values
// drop the mark.
constexpr int mrYes = 6;
constexpr int mrCancel = 2;
constexpr qint64 GraceMsecs = 1000;
constexpr int RootLockTimeOutMsecs = 10000;

const QString LockFileName = QStringLiteral(".lock");

QByteArray Native(const QString &APath)
{
    return QFile::encodeName(APath);
}

QString FolderOf(const QString &APath)
{
    return APath.left(APath.lastIndexOf(u'/') + 1);
}

/// Opens (creating) the lock file and takes its lock without waiting; the handle, or -1.
int TryLockFile(const QString &ALockFile)
{
    // The lock belongs to the open handle, and the system drops it when the process ends, however
    // it ends. A lock that can be taken thus means that no session uses the folder any more.
    const int fd = ::open(Native(ALockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, and TRootLock reads it to tell a lock held by others from a real
        // error.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

/// The root's lock, held while session folders are created or cleaned, so that a clean-up never sees
/// a new folder before its own lock is in place.
class TRootLock
{
public:
    explicit TRootLock(const QString &ARoot)
    {
        // Another instance holds it only while it creates a folder or picks leftovers.
        QDeadlineTimer deadline(RootLockTimeOutMsecs);
        // Only EWOULDBLOCK is worth another try; other errors leave the loop at once with -1. The
        // thread queues are served while waiting, with a pause of 1 ms only when that call returns
        // false.
        while ((FHandle = TryLockFile(ARoot + LockFileName)) < 0 && errno == EWOULDBLOCK && !deadline.hasExpired())
            if (!TStdWinSynchronizer::ProcessThreadQueues())
                SleepMsecs(1);
    }
    ~TRootLock()
    {
        if (FHandle >= 0)
            ::close(FHandle);
    }
    bool Locked() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};

/// Creates the folder with mode 0700, or checks that an existing one is the user's own and private.
void EnsureOwnFolder(const QString &AFolder)
{
    const QByteArray name = Native(AFolder);
    if (::mkdir(name.constData(), 0700) == 0)
        return;
    if (errno != EEXIST)
        RaiseLastOSError(QStringLiteral("Could not create temp directory: ") + AFolder);
    struct stat st {
    };
    // lstat does not follow a symbolic link, so a link under this name fails the directory test
    // below.
    if (::lstat(name.constData(), &st) != 0)
        RaiseLastOSError(QStringLiteral("Could not create temp directory: ") + AFolder);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw Exception(QStringLiteral("Could not create temp directory: ") + AFolder);
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        RaiseLastOSError(QStringLiteral("Could not create temp directory: ") + AFolder);
}

} // namespace

// ---- Manager -----------------------------------------------------------------------------------

TTempFileManager::TTempFileManager(TStdClock *AClock)
    : FClock(AClock ? AClock : TStdClock::System()),
      FWatcherThreadPool(std::make_unique<TStdThreadPool>(QStringLiteral("TempFileManager")))
{ }

TTempFileManager::~TTempFileManager()
{
    RunReportingErrors(QStringLiteral("TTempFileManager.Destroy"), [this] { Done(); });
    FWatcherThreadPool.reset();
}

QString TTempFileManager::GetUserTempFolder()
{
    // Documents from the database go here: a folder others may write to (or a link to one) could
    // have files or links planted in it, so only the user's own private folders qualify.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    if (!runtime.isEmpty())
        qCWarning(lcTempFiles).noquote() << "XDG_RUNTIME_DIR" << runtime
                                         << "is not a folder of this user that only this user may write to;"
                                            " temporary files go to the cache folder.";
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    if (IsPrivateFolder(cache))
        return QDir::cleanPath(cache);
    const QString made = MakePrivateFolder(QDir::tempPath() + QStringLiteral("/Brindlecove-"));
    qCWarning(lcTempFiles).noquote() << "The cache folder" << cache
                                     << "is not a folder of this user that only this user may write to;"
                                        " temporary files go to the new private folder"
                                     << made;
    return made;
}

void TTempFileManager::Init()
{
    std::lock_guard guard(FLock);
    if (FInitialized)
        return;
    // May throw; FInitialized is still false then, so the next call tries again.
    FTempSystem = GetUserTempFolder() + u'/';
    FInitialized = true;
    FTempRoot = FTempSystem + QStringLiteral("Brindlecove/");
    try {
        FTempFolder = GetTempSubFolderLocked() + u'/';
    } catch (const Exception &e) {
        qCWarning(lcTempFiles).noquote() << e.Message() << "- temporary files go to" << FTempSystem;
        // Without a session folder the three folder members become equal. Done recognises this by
        // comparing them, and then neither removes the base folder nor cleans up in it.
        FTempFolder = FTempSystem;
        FTempRoot = FTempSystem;
    }
    try {
        auto watch = std::make_unique<TInotifyWatch>();
        watch->Open(FTempFolder);
        FDirHandle = std::move(watch);
    } catch (const Exception &e) {
        qCWarning(lcTempFiles).noquote() << e.Message()
                                         << "- documents changed in other programs are not offered for upload.";
        return;
    }
    (new TWatcherThread(FWatcherThreadPool.get(), this, FDirHandle.get()))->Resume();
    (new TNotifierThread(FWatcherThreadPool.get(), this))->Resume();
}

void TTempFileManager::Done()
{
    {
        std::lock_guard guard(FLock);
        if (!FInitialized)
            return;
    }
    // The threads are stopped outside the lock: the notifier may be waiting for this thread.
    FWatcherThreadPool->AbortThreads(true, true);
    // The abort is set before the wake-up, so the watcher, once awake, sees it and leaves its loop
    // instead of waiting for up to another second.
    if (FDirHandle)
        FDirHandle->Wake();
    FWatcherThreadPool->WaitForThreads();
    FWatcherThreadPool->ClearAbort();

    std::lock_guard guard(FLock);
    // Only now, because the watcher worked on the bare pointer until WaitForThreads returned.
    FDirHandle.reset();
    for (const QString &file : std::as_const(FTempFiles)) {
        const QByteArray name = Native(ToLongPathName(file));
        struct stat st {
        };
        if (::lstat(name.constData(), &st) != 0)
            continue;
        ::unlink(name.constData());
        const QString folder = FolderOf(file);
        // A registered file may lie in another folder of the session; that folder goes with its
        // last file, as rmdir refuses one that still holds something. Its lock file has to go
        // first for the same reason.
        if (folder != FTempFolder) {
            ReleaseFolderLock(folder);
            ::rmdir(Native(folder).constData());
        }
    }
    // Further folders of this session: their locks go, and they go when empty.
    while (!FFolderLocks.empty()) {
        // Copied, because ReleaseFolderLock erases the entry the name comes from. Each pass
        // removes one entry, which is what ends the loop.
        const QString folder = FFolderLocks.back().Folder;
        ReleaseFolderLock(folder);
        if (folder != FTempFolder)
            ::rmdir(Native(folder).constData());
    }
    if (FTempFolder != FTempSystem)
        ::rmdir(Native(FTempFolder).constData());
    if (FTempRoot != FTempSystem)
        CleanLeftoverFolders();
    FTempFiles.clear();
    {
        std::lock_guard listGuard(FWatcherFileListLock);
        FWatcherFileList.clear();
    }
    FInitialized = false;
}

QString TTempFileManager::GetTempSubFolder()
{
    std::lock_guard guard(FLock);
    // Init takes FLock again on the same thread, so FLock has to be recursive.
    Init();
    return GetTempSubFolderLocked();
}

QString TTempFileManager::GetTempSubFolderLocked()
{
    // The slash is cut off because lstat would follow a symbolic link named with one at its end.
    if (FTempRoot != FTempSystem)
        EnsureOwnFolder(FTempRoot.chopped(1));
    TRootLock rootLock(FTempRoot);
    if (!rootLock.Locked())
        throw Exception(QStringLiteral("Could not lock temp directory: ") + FTempRoot);
    int attempts = 0;
    for (;;) {
        // At least four hex digits: ID 16 gives "0010". The number is not raised on success, so
        // the next call first meets EEXIST and moves on.
        const QString candidate = FTempRoot + Format(QStringLiteral("%.4x"), {FTempSubFolderID});
        const QByteArray name = Native(candidate);
        if (::mkdir(name.constData(), 0700) == 0) {
            const int lock = TryLockFile(candidate + u'/' + LockFileName);
            if (lock < 0) {
                const int error = errno;
                ::rmdir(name.constData());
                RaiseOSError(error, QStringLiteral("Could not create temp directory: ") + candidate);
            }
            FFolderLocks.push_back({candidate + u'/', lock});
            return candidate;
        }
        if (errno == EEXIST) {
            // Taken by this or another instance: go on with the next number.
            ++FTempSubFolderID;
            attempts = 0;
            continue;
        }
        // Taken numbers do not count here. Other errors are retried after 1 ms, six times at most,
        // and the seventh in a row throws.
        if (++attempts >= 7)
            throw Exception(QStringLiteral("Could not create temp directory: ") + candidate);
        SleepMsecs(1);
    }
}

void TTempFileManager::ReleaseFolderLock(const QString &AFolder)
{
    for (auto it = FFolderLocks.begin(); it != FFolderLocks.end(); ++it)
        if (it->Folder == AFolder) {
            // Removed while still held, so that no clean-up can take it for a leftover in between.
            ::unlink(Native(AFolder + LockFileName).constData());
            ::close(it->Handle);
            FFolderLocks.erase(it);
            return;
        }
}

void TTempFileManager::CleanLeftoverFolders()
{
    std::vector<std::pair<QString, int>> claimed;
    {
        TRootLock rootLock(FTempRoot);
        if (!rootLock.Locked()) {
            qCWarning(lcTempFiles).noquote() << "Could not lock temp directory:" << FTempRoot;
            return;
        }
        const QStringList folders = QDir(FTempRoot).entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        for (const QString &name : folders) {
            const QString folder = FTempRoot + name + u'/';
            if (folder == FTempFolder)
                continue; // this session's own leftovers wait for the next session
            // Creates the lock file where none is left, so a folder that lost it is claimed too.
            // When the lock cannot be had, usually because a session still holds it, the folder is
            // left alone.
            const int lock = TryLockFile(folder + LockFileName);
            if (lock >= 0)
                claimed.emplace_back(folder, lock);
        }
    }
    // Deleted after the root is free again; the folder locks keep other clean-ups away meanwhile.
    for (const auto &[folder, lock] : claimed) {
        DeleteFolderTree(folder);
        ::close(lock);
    }
}

QString TTempFileManager::GetTempFileName(const QString &ATargetExtension)
{
    // A slash would lead out of the folder, and a zero character would cut the name short in the
    // system call. The extension must bring its own dot.
    if (ATargetExtension.contains(u'/') || ATargetExtension.contains(QChar(0)))
        throw Exception(QStringLiteral("Invalid temporary file extension: ") + ATargetExtension);
    std::lock_guard guard(FLock);
    Init();
    if (!QFileInfo(ToLongPathName(FTempFolder)).isDir())
        QDir().mkpath(ToLongPathName(FTempFolder));
    for (;;) {
        const QString candidate
            = FTempFolder + QStringLiteral("tmp") + Format(QStringLiteral("%.5x"), {FTempFileID}) + ATargetExtension;
        // O_EXCL makes the check and the creation one step, so two instances never get the same
        // file. The empty file stays and reserves the name: ID 16 with ".txt" gives
        // "tmp00010.txt".
        const int fd = ::open(
            Native(ToLongPathName(candidate)).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) {
            ++FTempFileID;
            continue;
        }
        if (fd < 0)
            RaiseLastOSError(QStringLiteral("Could not create temp file: ") + candidate + u'.');
        ::close(fd);
        ++FTempFileID;
        FTempFiles << candidate;
        return candidate;
    }
}

void TTempFileManager::RegisterTempFile(const QString &AFileName)
{
    std::lock_guard guard(FLock);
    // A name registered twice does no harm: Done finds the file gone the second time and goes on.
    FTempFiles << AFileName;
}

void TTempFileManager::UnregisterTempFile(const QString &AFileName)
{
    std::lock_guard guard(FLock);
    // Removes one entry, the first that matches without regard to case, and leaves the file on
    // disk.
    for (qsizetype i = 0; i < FTempFiles.size(); ++i)
        if (FTempFiles.at(i).compare(AFileName, Qt::CaseInsensitive) == 0) {
            FTempFiles.removeAt(i);
            return;
        }
}

QString TTempFileManager::CurrentTempFolder() const
{
    std::lock_guard guard(FLock);
    return FTempFolder;
}

QString TTempFileManager::CurrentTempRoot() const
{
    std::lock_guard guard(FLock);
    return FTempRoot;
}

bool TTempFileManager::IsTracking() const
{
    std::lock_guard guard(FLock);
    return FDirHandle != nullptr;
}

void TTempFileManager::SetAskUploadProc(TAskUploadProc AProc)
{
    std::lock_guard guard(FWatcherFileListLock);
    FAskUploadProc = std::move(AProc);
}

bool TTempFileManager::HasAskUploadProc() const
{
    std::lock_guard guard(FWatcherFileListLock);
    return bool(FAskUploadProc);
}

// ---- Tracking ----------------------------------------------------------------------------------

TTempFileManager::TTrackedFile *TTempFileManager::FindTrackedFile(const QString &AName)
{
    // Callers hold FWatcherFileListLock for as long as they use the returned pointer, since Done
    // may clear the list.
    for (TTrackedFile &file : FWatcherFileList)
        if (file.Name == AName)
            return &file;
    return nullptr;
}

void TTempFileManager::OpenFileWithTracking(
    const QString &AFilePath, qint64 AEntityID, TUpdateTempFileBodyProc AUpdateProc)
{
    Init();
    const QString tempFolder = CurrentTempFolder();
    const QString folder = FolderOf(AFilePath);
    const QString name = AFilePath.mid(folder.size());
    const QString path = folder.isEmpty() ? tempFolder + name : AFilePath;
    // Files elsewhere are opened without tracking, because the watch covers the session folder
    // only.
    if ((folder.isEmpty() || folder == tempFolder) && AEntityID != 0 && AUpdateProc) {
        std::lock_guard guard(FWatcherFileListLock);
        TTrackedFile *file = FindTrackedFile(name);
        if (!file) {
            FWatcherFileList.push_back({});
            file = &FWatcherFileList.back();
            file->Name = name;
        }
        // Opening again reuses the entry but starts afresh, which also frees a file left busy by a
        // cancelled question. The new generation keeps FinishQuestion of an older question from
        // touching this state.
        file->UpdateProc = std::move(AUpdateProc);
        file->EntityID = AEntityID;
        file->Modified = false;
        file->Busy = false;
        file->ChangedWhileBusy = false;
        file->OpeningTimeMsecs = FClock->NowMsecs();
        file->Generation = FNextGeneration++;
    }
    ShellOpenFile(path);
}

// Called by the watcher thread. A file opened at 5000 ms ignores changes up to 5999 and takes them
// from 6000 on. The first change sets Modified; one that arrives while the question is open only
// sets ChangedWhileBusy, which FinishQuestion turns into a new mark.
void TTempFileManager::MarkFileModified(const QString &AFileName)
{
    std::lock_guard guard(FWatcherFileListLock);
    TTrackedFile *file = FindTrackedFile(AFileName);
    // Changes within the first second come from the opening program itself.
    if (!file || FClock->NowMsecs() < file->OpeningTimeMsecs + GraceMsecs)
        return;
    if (!file->Modified)
        file->Modified = true;
    else if (file->Busy)
        file->ChangedWhileBusy = true;
}

int TTempFileManager::TrackedFileCount()
{
    Init();
    // Fetched before the list lock is taken: CurrentTempFolder locks FLock, and Done takes the two
    // in the order FLock, then list.
    const QString tempFolder = CurrentTempFolder();
    std::lock_guard guard(FWatcherFileListLock);
    int count = 0;
    for (const TTrackedFile &file : FWatcherFileList)
        if (!file.Busy && (file.Modified || IsFileInUse(tempFolder + file.Name)))
            ++count;
    return count;
}

void TTempFileManager::FinishQuestion(const QString &AName, quint64 AGeneration, bool AKeepMarked)
{
    std::lock_guard guard(FWatcherFileListLock);
    TTrackedFile *file = FindTrackedFile(AName);
    if (!file || file->Generation != AGeneration)
        return; // opened again meanwhile: that opening's state stands
    file->Busy = false;
    // A failed upload keeps the mark; otherwise only a change made during the question sets it
    // again, so that version is offered next time.
    file->Modified = AKeepMarked || file->ChangedWhileBusy;
    file->ChangedWhileBusy = false;
}

// With false, as the notifier calls it first, the search ends at the first marked file and asks
// nothing; with true each marked file that can be read is put to the user. The result tells
// whether marked files were found, not whether something was uploaded.
bool TTempFileManager::CheckModifiedFiles(bool AInteractive)
{
    Init();
    const QString tempFolder = CurrentTempFolder();
    struct TCandidate {
        QString Name;
        quint64 Generation;
    };
    std::vector<TCandidate> candidates;
    TAskUploadProc ask;
    bool result = false;
    {
        std::lock_guard guard(FWatcherFileListLock);
        for (auto it = FWatcherFileList.rbegin(); it != FWatcherFileList.rend(); ++it) {
            if (it->Busy || !it->Modified)
                continue;
            result = true;
            if (!AInteractive)
                break;
            candidates.push_back({it->Name, it->Generation});
        }
        ask = FAskUploadProc;
    }
    if (!ask)
        return result;
    for (const TCandidate &candidate : candidates) {
        const QString path = tempFolder + candidate.Name;
        if (!CanOpenFileForReading(path))
            continue; // the outside program still holds it: next time
        TUpdateTempFileBodyProc update;
        qint64 entityID;
        {
            std::lock_guard guard(FWatcherFileListLock);
            // The lock was free since the candidates were copied, and an earlier question may have
            // taken long: the file may be reopened, busy or gone from the list by now.
            TTrackedFile *file = FindTrackedFile(candidate.Name);
            if (!file || file->Generation != candidate.Generation || file->Busy || !file->Modified)
                continue;
            file->Busy = true;
            file->ChangedWhileBusy = false;
            update = file->UpdateProc;
            entityID = file->EntityID;
        }
        // Asked and uploaded without the list lock, so the watcher goes on recording changes.
        int answer;
        try {
            answer = ask(QStringLiteral("The following file has been modified outside of Brindlecove:\r") + path
                + QStringLiteral("\rWould you like to update it in the Brindlecove?"));
            if (answer == mrYes)
                update(path, entityID);
        } catch (...) {
            FinishQuestion(candidate.Name, candidate.Generation, true);
            throw;
        }
        // After a cancel the file stays busy, so it is neither asked about nor counted until
        // OpenFileWithTracking resets it.
        if (answer != mrCancel)
            FinishQuestion(candidate.Name, candidate.Generation, false);
    }
    return result;
}

// ---- Threads -----------------------------------------------------------------------------------

TWatcherThread::TWatcherThread(TStdThreadPool *APool, TTempFileManager *ATempFileManager, TInotifyWatch *AWatch)
    : TStdPooledThread(APool), FTempFileManager(ATempFileManager), FWatch(AWatch)
{ }

void TWatcherThread::AbortThread()
{
    TStdPooledThread::AbortThread();
    FWatch->Wake();
}

void TWatcherThread::Execute()
{
    while (!IsAborted()) {
        // The time-out only bounds how late an abort of the whole pool is seen; Done also wakes it.
        if (!FWatch->Wait(1000))
            continue;
        const int read = FWatch->Read([this](TFolderChangeAction AAction, const QString &AFileName) {
            qCDebug(lcTempFiles).noquote()
                << Format(QStringLiteral("Action: %.8xh, File: \"%s\""), {qint64(AAction), AFileName});
            // Many programs save by writing a new file and renaming it over the old one, so the
            // new name counts as a change.
            if (AAction == fcaAdded || AAction == fcaModified || AAction == fcaRenamedNewName)
                FTempFileManager->MarkFileModified(AFileName);
        });
        // A failing read is likely to fail again at once, so the loop pauses instead of spinning.
        if (read < 0)
            IsAborted(100);
    }
}

TNotifierThread::TNotifierThread(TStdThreadPool *APool, TTempFileManager *ATempFileManager)
    : TStdPooledThread(APool), FTempFileManager(ATempFileManager)
{ }

void TNotifierThread::Execute()
{
    while (!IsAborted(1000)) {
        // Looks for marks on this thread first, so the synchronized call is made only when there
        // is something to ask and a procedure to ask it.
        if (FTempFileManager->HasAskUploadProc() && FTempFileManager->CheckModifiedFiles(false))
            Synchronize([this] { CheckModifiedFilesSafe(); }, QStringLiteral("TNotifierThread.CheckModifiedFilesSafe"));
    }
}

void TNotifierThread::CheckModifiedFilesSafe()
{
    // The pool may have been aborted while the call was waiting for its turn.
    if (IsAborted())
        return;
    RunReportingErrors(QStringLiteral("TNotifierThread.CheckModifiedFilesSafe"),
        [this] { FTempFileManager->CheckModifiedFiles(true); });
}

} // namespace bcv
