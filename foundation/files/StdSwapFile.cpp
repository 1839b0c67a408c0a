/*
 * Keeps scratch data in a temporary file that has no directory entry once the constructor is done,
 * so the file lives only as long as its descriptor. Reads and writes may move fewer bytes than
 * asked, and GetMemoryStream and CopyTo loop to make up for it. Both start by moving the one file
 * position to 0; CopyTo puts it back, GetMemoryStream does not. CreateUniqueTempFile stands apart:
 * its file keeps its name, and the caller has to close and delete it.
 */
#include "foundation/files/StdSwapFile.h"

#include "foundation/core/OSError.h"
#include "foundation/files/ClassTempFileManager.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bcv {

namespace {

constexpr qint64 CopyPieceSize = 1048576;

} // namespace

int CreateUniqueTempFile(QString &AFileName)
{
    // mkostemp replaces the six X characters in place, so it needs a writable array of its own.
    QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        RaiseLastOSError(
            QStringLiteral("Cannot create a temporary file in \"") + QDir::tempPath() + QStringLiteral("\"."));
    // Set only on success; after a failure the caller's string is unchanged.
    AFileName = QFile::decodeName(name);
    return fd;
}

TStdSwapFile::TStdSwapFile(quint32 AShareFlags)
{
    Q_UNUSED(AShareFlags);
    // Page data of client documents: kept in the user's private temporary folder, as a file that never
    // has a name where the file system supports it, else named for an instant.
    const QString folder = TTempFileManager::GetUserTempFolder();
    // O_TMPFILE takes the folder, not a file name, and the mode gives access to the owner alone.
    FHandle = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (FHandle >= 0) {
        FFileName = folder;
        return;
    }
    // These codes mean that the kernel or file system cannot make unnamed files, so a named one is
    // tried. Others, such as a missing folder or a full disk, would hit that attempt too and are
    // raised at once.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        RaiseLastOSError(QStringLiteral("Cannot create a temporary file in \"") + folder + QStringLiteral("\"."));
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/tmpXXXXXX"));
    FHandle = ::mkostemp(name.data(), O_CLOEXEC);
    if (FHandle < 0)
        RaiseLastOSError(QStringLiteral("Cannot create a temporary file in \"") + folder + QStringLiteral("\"."));
    FFileName = QFile::decodeName(name);
    ::unlink(name.constData());
}

TStdSwapFile::~TStdSwapFile()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

quint32 TStdSwapFile::ReadBuffer(void *ABuffer, quint32 ACount)
{
    ssize_t done;
    do
        done = ::read(FHandle, ABuffer, ACount);
    while (done < 0 && errno == EINTR);
    if (done < 0)
        RaiseLastOSError();
    // A result of 0 for a nonzero count means the end of the file; CopyTo and GetMemoryStream stop
    // on it.
    return quint32(done);
}

quint32 TStdSwapFile::WriteBuffer(const void *ABuffer, quint32 ACount)
{
    ssize_t done;
    do
        done = ::write(FHandle, ABuffer, ACount);
    while (done < 0 && errno == EINTR);
    if (done < 0)
        RaiseLastOSError();
    return quint32(done);
}

qint64 TStdSwapFile::Seek(qint64 APosition, int ALocation)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Checked before the value is used as an index into the table.
    if (ALocation < 0 || ALocation > 2)
        RaiseOSError(EINVAL);
    const off_t position = ::lseek(FHandle, off_t(APosition), whence[ALocation]);
    if (position < 0)
        RaiseLastOSError();
    return qint64(position);
}

qint64 TStdSwapFile::GetSize() const
{
    struct stat st {
    };
    if (::fstat(FHandle, &st) != 0)
        RaiseLastOSError();
    return qint64(st.st_size);
}

std::unique_ptr<QBuffer> TStdSwapFile::GetMemoryStream()
{
    auto stream = std::make_unique<QBuffer>();
    const qint64 size = GetSize();
    QByteArray &bytes = stream->buffer();
    bytes.resize(size);
    SeekFromStart(0);
    qint64 done = 0;
    while (done < size) {
        // Limiting the piece before the cast keeps it within 32 bits, even when more than 4 GiB
        // remain.
        const quint32 got = ReadBuffer(bytes.data() + done, quint32(qMin<qint64>(size - done, CopyPieceSize)));
        if (got == 0)
            break; // the file shrank meanwhile
        done += got;
    }
    // Drops the tail that was never filled when reading stopped early.
    bytes.resize(done);
    stream->open(QIODevice::ReadWrite);
    return stream;
}

void TStdSwapFile::CopyTo(TStdSwapFile &ASwapFile)
{
    const qint64 position = SeekFromCurrent(0);
    std::vector<char> buffer(CopyPieceSize);
    try {
        SeekFromStart(0);
        // Runs until a read returns 0 and does not rely on a size taken beforehand.
        for (;;) {
            const quint32 got = ReadBuffer(buffer.data(), quint32(buffer.size()));
            if (got == 0)
                break;
            // A short write goes on with the rest; a write that moves nothing would loop forever.
            for (quint32 written = 0; written < got;) {
                // If 1000000 of 1048576 bytes are taken, the next call starts at offset 1000000
                // and asks for 48576.
                const quint32 put = ASwapFile.WriteBuffer(buffer.data() + written, got - written);
                if (put == 0)
                    RaiseOSError(ENOSPC);
                written += put;
            }
        }
    } catch (...) {
        SeekFromStart(position);
        throw;
    }
    SeekFromStart(position);
}

} // namespace bcv
