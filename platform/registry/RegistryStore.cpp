#include "platform/registry/RegistryStore.h"

#include "foundation/core/OSError.h"
#include "foundation/files/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <QLoggingCategory>
#include <cerrno>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bcv {

Q_LOGGING_CATEGORY(lcRegistry, "bcv.registry", QtInfoMsg)

namespace {

struct TStoreSettings {
    std::mutex Lock;
    QString Folder;
    // Folders found not private to the user, and the private folder used in their place.
    std::map<QString, QString> Replacements;
    int LockTimeoutMs = 10000;
    std::function<void()> BeforeReplace;
};

TStoreSettings &Settings()
{
    static TStoreSettings settings;
    return settings;
}

[[noreturn]] void ThrowWriteError(const QString &fileName, int error)
{
    throw ERegistryException(QStringLiteral("Cannot write the registry file \"%1\": %2. Check the free disk space "
                                            "and the rights on its folder.")
                                 .arg(fileName, SysErrorMessage(error)),
        error);
}

/// A file descriptor closed on scope exit.
class TFd
{
public:
    explicit TFd(int fd = -1) : FFd(fd) { }
    ~TFd() { Close(); }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }
    void Assign(int fd)
    {
        Close();
        FFd = fd;
    }
    /// Closes now; returns the errno of a failed close, else 0.
    int Close()
    {
        const int result = FFd >= 0 && ::close(FFd) != 0 ? errno : 0;
        FFd = -1;
        return result;
    }

private:
    int FFd;
};

// The folder to use for `wanted`: itself when it is the user's own and private (created 0700 when
// missing), else a new private folder beside it, the same one for the rest of the process. Called
// with Settings().Lock held.
QString ResolveFolder(const QString &wanted)
{
    TStoreSettings &settings = Settings();
    const auto known = settings.Replacements.find(wanted);
    if (known != settings.Replacements.end())
        return known->second;
    bool replaced = false;
    QString folder;
    try {
        folder = EnsurePrivateFolder(wanted, &replaced);
    } catch (const EOSError &e) {
        throw ERegistryException(QStringLiteral("Cannot create the settings folder \"%1\": %2. Check the rights on "
                                                "its parent folder.")
                                     .arg(wanted, SysErrorMessage(e.ErrorCode())),
            e.ErrorCode());
    }
    if (replaced) {
        qCWarning(lcRegistry).noquote() << QStringLiteral(
            "The settings folder \"%1\" belongs to another user or others may write to it; "
            "settings are kept in the new private folder \"%2\" instead. Make the folder yours "
            "with mode 0700 to use it again.")
                                               .arg(wanted, folder);
        settings.Replacements[wanted] = folder;
    }
    return folder;
}

/// Holds the exclusive advisory lock of a root while it lives. flock is per open file description, so
/// two objects of one process exclude each other as two processes do; the kernel drops it on a crash.
class TStoreLock
{
public:
    TStoreLock(const QString &lockName, int timeoutMs)
    {
        FFd.Assign(::open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (FFd.Get() < 0) {
            const int error = errno;
            throw ERegistryException(QStringLiteral("Cannot open the registry lock file \"%1\": %2. Check the rights "
                                                    "on its folder.")
                                         .arg(lockName, SysErrorMessage(error)),
                error);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        auto pause = std::chrono::milliseconds(1);
        while (::flock(FFd.Get(), LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error != EWOULDBLOCK)
                throw ERegistryException(QStringLiteral("Cannot lock the registry lock file \"%1\": %2.")
                                             .arg(lockName, SysErrorMessage(error)),
                    error);
            if (std::chrono::steady_clock::now() >= deadline)
                throw ERegistryException(QStringLiteral("Timed out waiting for the registry lock \"%1\", which "
                                                        "another Brindlecove program holds. Try again; when it "
                                                        "persists, close the other Brindlecove programs.")
                                             .arg(lockName),
                    error);
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }

private:
    TFd FFd;
};

QByteArray ReadWholeFile(const QString &fileName, bool *exists)
{
    TFd fd(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC));
    *exists = fd.Get() >= 0 || errno != ENOENT;
    if (!*exists)
        return {};
    QByteArray data;
    int error = fd.Get() < 0 ? errno : 0;
    char buffer[65536];
    while (error == 0) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n > 0)
            data.append(buffer, n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            error = errno;
    }
    if (error != 0)
        throw ERegistryException(
            QStringLiteral("Cannot read the registry file \"%1\": %2. Check the rights on the file.")
                .arg(fileName, SysErrorMessage(error)),
            error);
    return data;
}

TRegNode LoadFile(TRegRoot root, const QString &fileName)
{
    bool exists = false;
    const QByteArray data = ReadWholeFile(fileName, &exists);
    return exists ? ParseRegTree(root, data, fileName) : TRegNode();
}

// The prefix of the temporary files of `fileName`; the rest of the name is random.
QByteArray TempPrefix(const QString &fileName)
{
    return QFile::encodeName(fileName) + ".tmp-";
}

// Writes `data` to a new temporary file beside `fileName` (created exclusively under a random name,
// so no planted file or link is ever opened), mode 0600, synced. Returns its path.
QByteArray WriteTempFile(const QString &fileName, const QByteArray &data)
{
    QByteArray tempPath = TempPrefix(fileName) + "XXXXXX";
    TFd fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        ThrowWriteError(fileName, errno);
    const auto fail = [&](int error) {
        fd.Close();
        ::unlink(tempPath.constData());
        ThrowWriteError(fileName, error);
    };
    if (::fchmod(fd.Get(), 0600) != 0)
        fail(errno);
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd.Get(), data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno != EINTR)
            fail(errno);
        done += n > 0 ? n : 0;
    }
    if (::fsync(fd.Get()) != 0)
        fail(errno);
    if (const int error = fd.Close())
        fail(error);
    return tempPath;
}

// Removes temporary files a crashed writer of `fileName` left; the caller holds the file's lock, so
// no live writer owns one.
void RemoveStaleTempFiles(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QDir folder = info.absoluteDir();
    const QStringList stale
        = folder.entryList({info.fileName() + QStringLiteral(".tmp-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : stale)
        ::unlink(QFile::encodeName(folder.filePath(name)).constData());
}

void SyncFolderOf(const QString &fileName)
{
    const TFd folder(
        ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        ::fsync(folder.Get());
}

} // namespace

// Replaces every file with its data, all or none: every new file is written and synced first; should
// a rename then fail, the files already replaced get their old content back.
void ReplaceRegFilesAtomically(const std::vector<std::pair<QString, QByteArray>> &files)
{
    std::vector<QByteArray> temps;
    try {
        for (const auto &[fileName, data] : files)
            temps.push_back(WriteTempFile(fileName, data));
    } catch (...) {
        for (const QByteArray &temp : temps)
            ::unlink(temp.constData());
        throw;
    }
    std::function<void()> hook;
    {
        std::lock_guard guard(Settings().Lock);
        hook = Settings().BeforeReplace;
    }
    if (hook)
        hook();
    // The old contents, kept until every rename has succeeded.
    std::vector<std::pair<bool, QByteArray>> previous;
    for (size_t i = 0; i < files.size(); ++i) {
        const QString &fileName = files[i].first;
        bool existed = false;
        QByteArray old;
        try {
            old = ReadWholeFile(fileName, &existed);
        } catch (const ERegistryException &) {
            existed = false;
        }
        if (::rename(temps[i].constData(), QFile::encodeName(fileName).constData()) != 0) {
            const int error = errno;
            for (size_t j = i; j < temps.size(); ++j)
                ::unlink(temps[j].constData());
            for (size_t j = 0; j < previous.size(); ++j) {
                const QByteArray name = QFile::encodeName(files[j].first);
                if (!previous[j].first) {
                    ::unlink(name.constData());
                    continue;
                }
                try {
                    const QByteArray restore = WriteTempFile(files[j].first, previous[j].second);
                    if (::rename(restore.constData(), name.constData()) != 0)
                        ::unlink(restore.constData());
                } catch (const ERegistryException &) { }
            }
            ThrowWriteError(fileName, error);
        }
        previous.emplace_back(existed, std::move(old));
    }
    // The renames themselves are durable only once the folders are synced.
    for (const auto &file : files)
        SyncFolderOf(file.first);
}

QString TRegistryStore::Folder()
{
    std::lock_guard guard(Settings().Lock);
    const QString wanted = !Settings().Folder.isEmpty()
        ? Settings().Folder
        : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Brindlecove");
    return ResolveFolder(wanted);
}

void TRegistryStore::SetFolder(const QString &folder)
{
    std::lock_guard guard(Settings().Lock);
    Settings().Folder = folder;
}

QString TRegistryStore::FileName(TRegRoot root)
{
    return Folder() + QStringLiteral("/registry-") + RegRootName(root) + QStringLiteral(".json");
}

TRegNode TRegistryStore::Load(TRegRoot root)
{
    return LoadFile(root, FileName(root));
}

TRegNode TRegistryStore::Update(TRegRoot root, const std::function<bool(TRegNode &)> &change)
{
    return UpdateRoots({root}, [&](TRegRoot, TRegNode &tree) { return change(tree); }).at(root);
}

std::map<TRegRoot, TRegNode> TRegistryStore::UpdateRoots(
    const std::set<TRegRoot> &roots, const std::function<bool(TRegRoot, TRegNode &)> &change)
{
    int timeoutMs;
    {
        std::lock_guard guard(Settings().Lock);
        timeoutMs = Settings().LockTimeoutMs;
    }
    // Locks are taken in the order of the roots, so two writers of several roots cannot deadlock.
    std::vector<std::unique_ptr<TStoreLock>> locks;
    std::map<TRegRoot, TRegNode> trees;
    for (const TRegRoot root : roots) {
        const QString fileName = FileName(root);
        locks.push_back(std::make_unique<TStoreLock>(fileName + QStringLiteral(".lock"), timeoutMs));
        // Re-read under the lock: whatever another program stored since our last read stays.
        trees[root] = LoadFile(root, fileName);
    }
    std::vector<std::pair<QString, QByteArray>> writes;
    for (auto &[root, tree] : trees)
        if (change(root, tree))
            writes.emplace_back(FileName(root), SerializeRegTree(root, tree));
    for (const auto &write : writes)
        RemoveStaleTempFiles(write.first);
    ReplaceRegFilesAtomically(writes);
    return trees;
}

void TRegistryStore::SetLockTimeout(int milliseconds)
{
    std::lock_guard guard(Settings().Lock);
    Settings().LockTimeoutMs = milliseconds;
}

void TRegistryStore::SetBeforeReplaceHook(std::function<void()> hook)
{
    std::lock_guard guard(Settings().Lock);
    Settings().BeforeReplace = std::move(hook);
}

void WriteRegFileAtomically(const QString &fileName, const QByteArray &data)
{
    ReplaceRegFilesAtomically({{fileName, data}});
}

} // namespace bcv
