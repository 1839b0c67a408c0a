/*
 * Has data judged by an on-access scanner and a registered scanner by putting it into a temporary
 * file. Open creates the file and a watch thread that tries again and again to open it; data is
 * then written through the shared handle, and CheckWithAntivirus combines both sources into one
 * verdict. FFileLock covers the handle, while two events carry the abort to the thread and its end
 * back to Close. ScanBlobVariantForViruses runs the whole sequence, and the destructor cleans up
 * when a step throws.
 */
#include "foundation/files/ClassBlockableFile.h"

#include "foundation/core/OSError.h"
#include "foundation/files/StdSwapFile.h"
#include "foundation/threads/StdThread.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace bcv {

Q_LOGGING_CATEGORY(lcAntiVirus, "bcv.antivirus")

namespace {

std::mutex GScannerLock;
std::shared_ptr<TAntiVirusScanner> GScanner; // guarded by GScannerLock

std::shared_ptr<TAntiVirusScanner> CurrentScanner()
{
    // The caller gets its own reference, so a scan runs without the lock and its scanner stays
    // alive even when another one is registered meanwhile.
    std::lock_guard guard(GScannerLock);
    return GScanner;
}

} // namespace

std::shared_ptr<TAntiVirusScanner> SetAntiVirusScanner(std::shared_ptr<TAntiVirusScanner> AScanner)
{
    std::lock_guard guard(GScannerLock);
    return std::exchange(GScanner, std::move(AScanner));
}

/// Polls every millisecond until the file is taken away or the probe closes, then closes the file
/// so that the scanner can finish with it.
class TBlockableFileWatchThread final : public TStdThread
{
public:
    explicit TBlockableFileWatchThread(TBlockableFile *AFile) : FFile(AFile) { }

protected:
    void Execute() override
    {
        while (!FFile->IsBlocked() && !FFile->FAbortedEvent.WaitFor(1)) { }
        {
            std::lock_guard guard(FFile->FFileLock);
            FFile->CloseFileLocked();
        }
        // The probe may be freed as soon as this is set: nothing of it is touched afterwards.
        FFile->FFinishedEvent.SetEvent();
    }

private:
    TBlockableFile *FFile;
};

TBlockableFile::TBlockableFile() = default;

TBlockableFile::~TBlockableFile()
{
    Close();
}

void TBlockableFile::Open()
{
    const int handle = CreateUniqueTempFile(FFileName);
    {
        std::lock_guard guard(FFileLock);
        FFileHandle = handle;
    }
    FAbortedEvent.ResetEvent();
    TBlockableFileWatchThread *thread = nullptr;
    try {
        thread = new TBlockableFileWatchThread(this);
    } catch (...) {
        std::lock_guard guard(FFileLock);
        CloseFileLocked();
        throw Exception(QStringLiteral("Failed to create a thread"));
    }
    // Read before Resume, since the thread may already have ended right after it.
    FThreadID = thread->GetThreadID();
    // Reset only when a thread exists that will set it again; done before the creation, a failure
    // there would leave Close waiting forever.
    FFinishedEvent.ResetEvent();
    thread->Resume();
}

bool TBlockableFile::IsBlocked() const
{
    // Any failure to open counts as blocked, a missing file as well as a refused one.
    const int fd = ::open(QFile::encodeName(FFileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

void TBlockableFile::WriteBuffer(const void *ABuffer, quint32 ANumberOfBytesToWrite)
{
    ssize_t written;
    {
        std::lock_guard guard(FFileLock);
        if (FFileHandle < 0)
            RaiseOSError(EBADF);
        do
            written = ::write(FFileHandle, ABuffer, ANumberOfBytesToWrite);
        while (written < 0 && errno == EINTR);
    }
    if (written < 0)
        RaiseLastOSError();
    if (quint32(written) != ANumberOfBytesToWrite)
        throw Exception(QStringLiteral("Failed to write the given number of bytes in TBlockableFile.WriteBuffer"));
}

void TBlockableFile::LoadFromBlobVariantUnzipped(const Variant &AValue)
{
    if (!AValue.IsByteArray())
        throw Exception(QStringLiteral("Variant is not a byte array in LoadFromBlobVariantUnzipped"));
    const QByteArray bytes = AValue.ToByteArray();
    try {
        // Pieces keep each count within the 32-bit write; attachments are far smaller.
        constexpr qsizetype Piece = 1 << 30;
        // Linux moves at most 2,147,479,552 bytes in one write, so a piece of 1,073,741,824 can go
        // out whole; 2.5 GiB take writes of 1, 1 and 0.5 GiB. An empty array writes nothing.
        for (qsizetype offset = 0; offset < bytes.size(); offset += Piece)
            WriteBuffer(bytes.constData() + offset, quint32(qMin(Piece, bytes.size() - offset)));
    } catch (const Exception &e) {
        throw Exception(
            QStringLiteral("Could not write stream in LoadFromBlobVariantUnzipped. Error returned: ") + e.Message());
    }
}

int TBlockableFile::CheckWithAntivirus()
{
    if (IsBlocked())
        return avrInfected;
    const std::shared_ptr<TAntiVirusScanner> scanner = CurrentScanner();
    if (!scanner) {
        qCWarning(lcAntiVirus) << "No virus scanner is registered: the file was not scanned.";
        return avrNotScanned;
    }
    int verdict;
    try {
        verdict = scanner->Scan(FFileName);
    } catch (const std::exception &e) {
        qCWarning(lcAntiVirus) << "The virus scanner failed:" << e.what();
        return avrFailed;
    }
    // The scan itself may have made the on-access scanner act, and a file taken away outweighs a
    // clean verdict.
    if (IsBlocked())
        return avrInfected;
    // Numbers outside the contract, such as 2, become avrFailed, so callers cannot take them for
    // an infection.
    return verdict == avrClean || verdict == avrInfected ? verdict : avrFailed;
}

void TBlockableFile::Close()
{
    FAbortedEvent.SetEvent();
    // The watch thread sees the abort within a millisecond; it never waits on anything else.
    FFinishedEvent.WaitFor(INFINITE);
    std::lock_guard guard(FFileLock);
    CloseFileLocked();
}

void TBlockableFile::CloseFileLocked()
{
    if (FFileHandle < 0)
        return;
    ::close(FFileHandle);
    FFileHandle = -1;
    ::unlink(QFile::encodeName(FFileName).constData());
}

int ScanBlobVariantForViruses(const Variant &ABlob, bool AZipped)
{
    TBlockableFile probe;
    probe.Open();
    if (AZipped)
        throw Exception(QStringLiteral("Feature not implemented"));
    probe.LoadFromBlobVariantUnzipped(ABlob);
    return probe.CheckWithAntivirus();
}

} // namespace bcv
