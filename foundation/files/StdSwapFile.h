// An anonymous temporary file for data kept outside memory (page images while they are worked on):
// the system removes it when its handle closes, also when the program ends abnormally.
//
// Threads: one thread at a time per object. Ownership: the object owns its handle; GetMemoryStream
// returns a stream the caller owns. Failures of the system raise EOSError with its code and text.
#pragma once

#include <QBuffer>
#include <QString>
#include <memory>

namespace bcv {

/// Creates a new empty file "tmpXXXXXX" in the system temporary folder, readable and writable by
/// the user only, and returns its open descriptor (close-on-exec); AFileName receives its path.
/// EOSError when it cannot be created. Any thread.
int CreateUniqueTempFile(QString &AFileName);

class TStdSwapFile
{
public:
    /// Creates the file in the user's private temporary folder (TTempFileManager::GetUserTempFolder)
    /// and opens it for reading and writing; it has no name there (or loses it at once), so nothing
    /// is left behind. AShareFlags is kept for callers; there are no share modes here. EOSError when
    /// it cannot be created.
    explicit TStdSwapFile(quint32 AShareFlags = 0);
    /// Closes the handle; the system frees the file.
    ~TStdSwapFile();
    TStdSwapFile(const TStdSwapFile &) = delete;
    TStdSwapFile &operator=(const TStdSwapFile &) = delete;

    /// The folder of a file that never had a name, else the name it was created under (no longer in
    /// the folder).
    const QString &FileName() const { return FFileName; }
    int FileHandle() const { return FHandle; }

    /// One system call each; the number of bytes moved (a short count is not an error).
    quint32 ReadBuffer(void *ABuffer, quint32 ACount);
    quint32 WriteBuffer(const void *ABuffer, quint32 ACount);
    /// ALocation 0 from the start, 1 from the current position, 2 from the end; the new position.
    qint64 Seek(qint64 APosition, int ALocation);
    qint64 SeekFromStart(qint64 APosition) { return Seek(APosition, 0); }
    qint64 SeekFromCurrent(qint64 APosition) { return Seek(APosition, 1); }
    qint64 SeekFromEnd(qint64 APosition) { return Seek(APosition, 2); }
    qint64 GetSize() const;
    /// The whole content in a new memory stream at position 0; this file's position is left at the end.
    std::unique_ptr<QBuffer> GetMemoryStream();
    /// Appends this file's whole content to ASwapFile at that file's position, in pieces of at most
    /// 1 MiB; this file's position is put back afterwards, also on failure.
    void CopyTo(TStdSwapFile &ASwapFile);

private:
    int FHandle = -1;
    QString FFileName;
};

} // namespace bcv
