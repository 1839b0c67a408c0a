#include "platform/registry/RegistryStore.h"

#include "foundation/core/OSError.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bcv {

namespace {

struct TStoreSettings {
    std::mutex Lock;
    QString Folder;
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

void EnsureFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    QDir().mkpath(QFileInfo(folder).absolutePath());
    // The folder holds settings with enciphered secrets: only its owner may list it.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        throw ERegistryException(QStringLiteral("Cannot create the settings folder \"%1\": %2. Check the rights on "
                                                "its parent folder.")
                                     .arg(folder, SysErrorMessage(error)),
            error);
    }
}

/// Holds the exclusive advisory lock of a root while it lives. flock is per open file description, so
/// two objects of one process exclude each other as two processes do; the kernel drops it on a crash.
class TStoreLock
{
public:
    TStoreLock(const QString &lockName, int timeoutMs)
    {
        FFd.Assign(::open(QFile::encodeName(lockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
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

} // namespace

QString TRegistryStore::Folder()
{
    {
        std::lock_guard guard(Settings().Lock);
        if (!Settings().Folder.isEmpty())
            return Settings().Folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Brindlecove");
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
    const QString fileName = FileName(root);
    int timeoutMs;
    {
        std::lock_guard guard(Settings().Lock);
        timeoutMs = Settings().LockTimeoutMs;
    }
    EnsureFolder(QFileInfo(fileName).absolutePath());
    const TStoreLock lock(fileName + QStringLiteral(".lock"), timeoutMs);
    // Re-read under the lock: whatever another program stored since our last read stays.
    TRegNode tree = LoadFile(root, fileName);
    if (change(tree))
        WriteRegFileAtomically(fileName, SerializeRegTree(root, tree), fileName + QStringLiteral(".tmp"));
    return tree;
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

void WriteRegFileAtomically(const QString &fileName, const QByteArray &data, const QString &tempName)
{
    QByteArray tempPath;
    TFd fd;
    if (!tempName.isEmpty()) {
        tempPath = QFile::encodeName(tempName);
        fd.Assign(::open(tempPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    } else {
        tempPath = QFile::encodeName(fileName) + ".XXXXXX";
        fd.Assign(::mkostemp(tempPath.data(), O_CLOEXEC));
    }
    if (fd.Get() < 0)
        ThrowWriteError(fileName, errno);
    const auto fail = [&](int error) {
        fd.Close();
        ::unlink(tempPath.constData());
        ThrowWriteError(fileName, error);
    };
    // A left-over temporary file of a crashed writer may carry other rights.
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
    std::function<void()> hook;
    {
        std::lock_guard guard(Settings().Lock);
        hook = Settings().BeforeReplace;
    }
    if (hook)
        hook();
    if (::rename(tempPath.constData(), QFile::encodeName(fileName).constData()) != 0)
        fail(errno);
    // The rename itself is durable only once the folder is synced.
    const TFd folder(
        ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        ::fsync(folder.Get());
}

} // namespace bcv
