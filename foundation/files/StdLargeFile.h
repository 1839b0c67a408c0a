// A thin file object over the system's file calls: 64-bit positions and sizes, reads and writes of
// any length cut into 1 MiB pieces, delete-on-close, and a truncate-on-close mode with which a file
// is allocated at its final size at once and still ends exactly as long as what was written.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/OSError.h"
#include "foundation/core/Variant.h"

#include <QBuffer>
#include <QString>
#include <memory>
#include <sys/types.h>

namespace bcv {

/// Words of TStdLargeFile::Open, with the values callers have always passed. There are no share
/// modes on this platform: the share word is accepted and ignored, as are the attributes.
namespace StdFileOpen {
inline constexpr quint32 CreateNew = 1; ///< fails when the file exists
inline constexpr quint32 CreateAlways = 2; ///< creates or empties
inline constexpr quint32 OpenExisting = 3;
inline constexpr quint32 OpenAlways = 4; ///< opens or creates
inline constexpr quint32 TruncateExisting = 5;
inline constexpr quint32 GenericRead = 0x80000000u;
inline constexpr quint32 GenericWrite = 0x40000000u;
inline constexpr quint32 ShareRead = 1;
inline constexpr quint32 ShareWrite = 2;
inline constexpr quint32 ShareDelete = 4;
} // namespace StdFileOpen

/// The system calls that move file data. Every TStdLargeFile goes through these pointers, so a test
/// can count or fail the calls; production code never changes them.
struct TStdLargeFileIo {
    ssize_t (*Read)(int fd, void *buffer, size_t count);
    ssize_t (*Write)(int fd, const void *buffer, size_t count);
};
TStdLargeFileIo &StdLargeFileIo();

/// One open file. Not thread-safe: one thread at a time. Not copyable; the object owns its handle.
/// Failures of system calls raise EOSError; short reads and writes raise Exception with the texts
/// below. The destructor closes the file and swallows errors.
class TStdLargeFile
{
public:
    /// The largest piece handed to one system read or write.
    static constexpr quint64 MaxPiece = 1048576;

    explicit TStdLargeFile(bool ADeleteOnClose = false);
    ~TStdLargeFile();
    TStdLargeFile(const TStdLargeFile &) = delete;
    TStdLargeFile &operator=(const TStdLargeFile &) = delete;

    /// Closes any open file, then opens AFileName (trimmed) with a disposition and access of
    /// StdFileOpen. EOSError when the system refuses.
    void Open(
        const QString &AFileName, quint32 ACreateFlags, quint32 AAccessFlags, quint32 AShareFlags, quint32 AAttributes);
    void OpenRead(const QString &AFileName);
    void OpenWrite(const QString &AFileName);
    void OpenBoth(const QString &AFileName);
    /// Creates a new file for reading and writing; EOSError when it exists. With
    /// ADeleteIfFileExists an existing file is deleted first ("Failed to delete file: " + name).
    void CreateNew(const QString &AFileName, bool ADeleteIfFileExists);
    /// Applies a pending logical size, closes, deletes the file when asked to at creation. Does
    /// nothing when no file is open. EOSError when the logical size cannot be applied (the file is
    /// closed all the same).
    void Close();

    /// Reads exactly ANumberOfBytesToRead bytes: "Failed to read N bytes from file X" when the file
    /// holds fewer.
    void ReadBuffer(void *ABuffer, quint64 ANumberOfBytesToRead);
    /// Writes exactly that many bytes: "Failed to write N bytes to file X" when the system takes fewer.
    void WriteBuffer(const void *ABuffer, quint64 ANumberOfBytesToWrite);
    /// The text in the system code page, then CR LF.
    void WriteAnsiStringEOL(const QString &AString);

    qint64 SeekFromStart(qint64 APosition);
    qint64 SeekFromCurrent(qint64 APosition);
    /// From the logical end when a logical size is kept, else from the physical end.
    qint64 SeekFromEnd(qint64 APosition);
    /// Ends the file at the current position; false when the system refuses.
    bool SetEndOfFile();
    /// Sets the physical length (allocating the space) at AContigFileSize relative to ALocation
    /// (0 start, 1 current, 2 end) and keeps the position. With ATruncateOnClose the file is cut back
    /// at close to the largest position written. False when the system refuses.
    bool SetFileSize(qint64 AContigFileSize, bool ATruncateOnClose, int ALocation);
    /// The logical size while one is kept, else the size on disk.
    qint64 GetSize() const;
    /// Last-write time as a UTC date-time; "Failed to obtain file modification time".
    TDateTime GetModifiedTimeUTC() const;

    /// Appends ACopyCount bytes of AFile from ACopyFromPos at this file's position; AFile's
    /// position is restored, also when the copy fails.
    void CopyFromFile(TStdLargeFile &AFile, qint64 ACopyFromPos, qint64 ACopyCount);

    /// The whole file in a new open memory stream at position 0, owned by the caller. Files of
    /// 2 GiB or more are refused.
    static std::unique_ptr<QBuffer> LoadFileIntoStream(const QString &AFileName);
    /// Copies a file, allocating the target at once; a failed copy leaves no target behind.
    static void CopyFile(const QString &AFromFile, const QString &AToFile);
    /// Same size and same bytes. "Failed to open <name>: <reason>" when a file cannot be opened.
    static bool CompareFiles(const QString &AFileName1, const QString &AFileName2);

    int Handle() const { return FHandle; }
    const QString &FileName() const { return FFileName; }
    TDateTime ModifiedTimeUTC() const { return GetModifiedTimeUTC(); }

private:
    void ResetTruncation();
    qint64 CurrentPosition() const;
    qint64 SystemSeek(qint64 offset, int whence);
    bool SetLengthAt(qint64 length);
    void ReadPiece(char *buffer, quint64 count);
    void WritePiece(const char *buffer, quint64 count);
    void NoteWritePosition();

    int FHandle = -1;
    QString FFileName;
    bool FDeleteOnClose = false;
    bool FTruncateOnClose = false;
    qint64 FTruncatedFileSize = -1;
};

/// Reads the whole file into a byte array; returns the byte count. "Could not open file: <name>.
/// Error returned: <reason>"; "Could not read file: <name>. Error returned: <reason>", also for
/// files of 2 GiB or more. value is Null after a failure.
int LoadFileToBlobVariant(const QString &AFileName, Variant &AValue);
/// The same, also giving the size and the last-write time (UTC).
int LoadFileToBlobVariantEx(const QString &AFileName, Variant &AValue, qint64 &ASize, TDateTime &AModifiedTimeUTC);

} // namespace bcv
