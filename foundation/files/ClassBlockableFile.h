// A probe that writes data (an e-mail attachment) into a temporary file and reports whether the
// machine's on-access virus scanner takes it away, or what a registered virus scanner says of it.
//
// Threads: one thread at a time uses a probe; its watch thread shares the file handle under a lock,
// so a handle it closed is never written through (the number may already belong to another file).
// Ownership: the probe owns its file and watch thread; Close waits for the thread, which ends within
// a few milliseconds. Failures raise bcv::Exception or EOSError with the texts below.
#pragma once

#include "foundation/core/Variant.h"
#include "foundation/threads/StdEvent.h"

#include <QString>
#include <memory>
#include <mutex>

namespace bcv {

/// Verdicts of CheckWithAntivirus. Callers treat a verdict above 0 as infected.
enum : int {
    avrNotScanned = -2, ///< no virus scanner is registered: the content was not checked
    avrFailed = -1, ///< the scanner failed
    avrClean = 0,
    avrInfected = 1, ///< the scanner found a virus, or the on-access scanner took the file away
};

/// A virus scanner of the machine. Scan is called on the probe's thread with the probe file's path
/// while the file exists; it returns 0 for clean, 1 for infected, anything else for a failure, and
/// may throw (taken as a failure). Implementations are thread-safe.
class TAntiVirusScanner
{
public:
    virtual ~TAntiVirusScanner() = default;
    virtual int Scan(const QString &AFilePath) = 0;
};

/// Registers the scanner (null: none) and returns the previous one. Any thread.
std::shared_ptr<TAntiVirusScanner> SetAntiVirusScanner(std::shared_ptr<TAntiVirusScanner> AScanner);

class TBlockableFile
{
public:
    TBlockableFile();
    /// Close.
    ~TBlockableFile();
    TBlockableFile(const TBlockableFile &) = delete;
    TBlockableFile &operator=(const TBlockableFile &) = delete;

    const QString &FileName() const { return FFileName; }

    /// Creates a new temporary file "tmpXXXXXX" in the system temporary folder (EOSError when it
    /// cannot) and starts the watch thread, which closes the file as soon as it is taken away
    /// ("Failed to create a thread" when no thread can be had; the file is removed then).
    void Open();
    /// The file can no longer be opened for reading.
    bool IsBlocked() const;
    /// One system write. EOSError when it fails (also once the watch thread has closed the file);
    /// "Failed to write the given number of bytes in TBlockableFile.WriteBuffer" for a short write.
    void WriteBuffer(const void *ABuffer, quint32 ANumberOfBytesToWrite);
    /// Writes the bytes of a byte array: "Variant is not a byte array in
    /// LoadFromBlobVariantUnzipped" for anything else, "Could not write stream in
    /// LoadFromBlobVariantUnzipped. Error returned: " + the failure's message when writing fails.
    void LoadFromBlobVariantUnzipped(const Variant &AValue);
    /// 1 when the file was taken away (before or after the scan), else the registered scanner's
    /// verdict: 0 clean, 1 infected, -1 failure; -2, logged as a warning, when no scanner is registered.
    int CheckWithAntivirus();
    /// Stops the watch thread, waits for it and removes the file.
    void Close();

private:
    friend class TBlockableFileWatchThread;
    /// Closes and removes the file if it is still open; under FFileLock.
    void CloseFileLocked();

    mutable std::mutex FFileLock; // guards FFileHandle
    int FFileHandle = -1;
    QString FFileName;
    TStdEvent FAbortedEvent {true, false};
    TStdEvent FFinishedEvent {true, true};
    quint32 FThreadID = 0;
};

/// Writes the blob into a probe and returns CheckWithAntivirus. "Feature not implemented" when
/// AZipped is set. The probe is freed on every path.
int ScanBlobVariantForViruses(const Variant &ABlob, bool AZipped);

} // namespace bcv
