/*
 * Wraps a POSIX descriptor in an object that moves data in pieces of at most 1 MiB and turns a
 * failed or short transfer into an exception. A successful Open comes before the position, size
 * and transfer calls; Close ends the cycle and also runs at the start of Open and in the
 * destructor. A flag and a logical size link the methods: SetFileSize arms them, writes raise the
 * size, GetSize and SeekFromEnd consult it, and Close cuts the file to it. The static helpers and
 * blob loaders run this same cycle to load, copy and compare whole files.
 */
#include "foundation/files/StdLargeFile.h"
#include "foundation/core/AnsiText.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bcv {

namespace {

/// Whole-file loads count in signed 32 bits.
constexpr qint64 MaxLoadableSize = std::numeric_limits<qint32>::max();

// A size of 2147483647 still passes and 2147483648 is the first one refused. Callers run this
// before they allocate, so an oversized file costs no memory.
void CheckLoadableSize(const QString &fileName, qint64 size)
{
    if (size > MaxLoadableSize)
        throw Exception(QStringLiteral("The file %1 is %2 bytes long; files of 2 GiB or more cannot be loaded whole")
                            .arg(fileName)
                            .arg(size));
}

} // namespace

TStdLargeFileIo &StdLargeFileIo()
{
    // Built on first use and handed out by reference. The pieces look the pointers up afresh, so a
    // replaced one takes effect from the next piece, for files already open too.
    static TStdLargeFileIo io {::read, ::write};
    return io;
}

TStdLargeFile::TStdLargeFile(bool ADeleteOnClose) : FDeleteOnClose(ADeleteOnClose) { }

TStdLargeFile::~TStdLargeFile()
{
    // Close raises when the pending cut fails, and an exception leaving a destructor would end the
    // program. Code that must learn of that failure calls Close itself, as CopyFile does.
    try {
        Close();
    } catch (...) { }
}

void TStdLargeFile::ResetTruncation()
{
    // Minus one means that no logical size is kept. Zero could not serve, because it is a valid
    // size: a file allocated ahead and never written is cut to 0 bytes.
    FTruncateOnClose = false;
    FTruncatedFileSize = -1;
}

void TStdLargeFile::Open(
    const QString &AFileName, quint32 ACreateFlags, quint32 AAccessFlags, quint32 AShareFlags, quint32 AAttributes)
{
    // The previous file gets its cut and its deletion here. If that raises, the new file is not
    // opened.
    Close();
    ResetTruncation();
    FFileName = ToLongPathName(AFileName);

    int flags = O_CLOEXEC;
    const bool read = AAccessFlags & StdFileOpen::GenericRead, write = AAccessFlags & StdFileOpen::GenericWrite;
    // Without the write bit the file opens read-only, even when the access word is 0.
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    switch (ACreateFlags) {
    case StdFileOpen::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case StdFileOpen::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case StdFileOpen::OpenAlways:
        flags |= O_CREAT;
        break;
    case StdFileOpen::TruncateExisting:
        flags |= O_TRUNC;
        break;
    // OpenExisting and unknown values add no flag, so the file has to exist already.
    default:
        break;
    }
    // The process umask still takes bits away from 0666.
    const int fd = ::open(QFile::encodeName(FFileName).constData(), flags, 0666);
    if (fd < 0)
        RaiseLastOSError(QStringLiteral("Cannot open file \"%1\".").arg(AFileName));
    struct stat st {
    };
    // Opening a directory read-only succeeds on this platform, so it is refused here. FHandle is
    // not set yet and Close would not know the descriptor, so it has to be closed on the spot.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        RaiseOSError(EISDIR, QStringLiteral("Cannot open file \"%1\".").arg(AFileName));
    }
    // Assigned only after the checks have passed. A failed Open therefore leaves the object
    // closed, and a later Close neither cuts nor deletes anything.
    FHandle = fd;
}

void TStdLargeFile::OpenRead(const QString &AFileName)
{
    Open(AFileName, StdFileOpen::OpenExisting, StdFileOpen::GenericRead, StdFileOpen::ShareRead, 0);
}

void TStdLargeFile::OpenWrite(const QString &AFileName)
{
    Open(AFileName, StdFileOpen::OpenExisting, StdFileOpen::GenericWrite, 0, 0);
}

void TStdLargeFile::OpenBoth(const QString &AFileName)
{
    Open(AFileName, StdFileOpen::OpenExisting, StdFileOpen::GenericRead | StdFileOpen::GenericWrite, 0, 0);
}

void TStdLargeFile::CreateNew(const QString &AFileName, bool ADeleteIfFileExists)
{
    if (ADeleteIfFileExists) {
        const QString name = ToLongPathName(AFileName);
        struct stat st {
        };
        const QByteArray native = QFile::encodeName(name);
        // lstat looks at the entry itself, so a symbolic link is removed, even a dangling one, and
        // its target stays. Should another file take the name before Open runs, CreateNew makes
        // Open fail instead of reusing it.
        if (::lstat(native.constData(), &st) == 0 && ::unlink(native.constData()) != 0)
            throw Exception(QStringLiteral("Failed to delete file: ") + name);
    }
    Open(AFileName, StdFileOpen::CreateNew, StdFileOpen::GenericRead | StdFileOpen::GenericWrite, 0, 0);
}

void TStdLargeFile::Close()
{
    if (FHandle < 0)
        return;
    int error = 0;
    // The cut needs the open descriptor, so it comes before the close. A file allocated at 100
    // bytes with 60 written is cut to 60 here. An error is only remembered for now.
    if (FTruncatedFileSize != -1) {
        const qint64 at = ::lseek(FHandle, FTruncatedFileSize, SEEK_SET);
        if (at == FTruncatedFileSize && ::ftruncate(FHandle, at) != 0)
            error = errno;
    }
    ::close(FHandle);
    FHandle = -1;
    // Deletion goes by name and so has to happen before FFileName is cleared.
    if (FDeleteOnClose)
        ::unlink(QFile::encodeName(FFileName).constData());
    FFileName.clear();
    ResetTruncation();
    // Raised last, when handle, name and truncation state are already reset, so a second Close
    // does nothing.
    if (error)
        RaiseOSError(error);
}

qint64 TStdLargeFile::CurrentPosition() const
{
    // A seek by 0 from the current position moves nothing and returns where the file stands. With
    // no file open it raises.
    const qint64 at = ::lseek(FHandle, 0, SEEK_CUR);
    if (at < 0)
        RaiseLastOSError();
    return at;
}

qint64 TStdLargeFile::SystemSeek(qint64 offset, int whence)
{
    const qint64 at = ::lseek(FHandle, offset, whence);
    if (at < 0)
        RaiseLastOSError();
    return at;
}

void TStdLargeFile::ReadPiece(char *buffer, quint64 count)
{
    ssize_t got;
    // A signal can interrupt the call before any data has moved; that is no failure, so the call
    // is repeated.
    do
        got = StdLargeFileIo().Read(FHandle, buffer, count);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        RaiseLastOSError();
    // The message names the piece, not the whole request. Asking for 1572864 bytes of a 1100000
    // byte file reads 1048576, then asks for 524288, gets 51424 and reports 524288.
    if (quint64(got) != count)
        throw Exception(QStringLiteral("Failed to read %1 bytes from file %2").arg(count).arg(FFileName));
}

void TStdLargeFile::NoteWritePosition()
{
    // The logical size only grows here. With 50 bytes kept, writing 5 bytes at offset 10 ends at
    // 15 and leaves it at 50.
    if (FTruncateOnClose) {
        const qint64 at = CurrentPosition();
        if (at > FTruncatedFileSize)
            FTruncatedFileSize = at;
    }
}

void TStdLargeFile::WritePiece(const char *buffer, quint64 count)
{
    ssize_t put;
    do
        put = StdLargeFileIo().Write(FHandle, buffer, count);
    while (put < 0 && errno == EINTR);
    // Saved at once, because the seek inside NoteWritePosition can overwrite errno.
    const int error = errno;
    // The logical size follows what reached the file, also when the write failed part way.
    NoteWritePosition();
    if (put < 0)
        RaiseOSError(error);
    if (quint64(put) != count)
        throw Exception(QStringLiteral("Failed to write %1 bytes to file %2").arg(count).arg(FFileName));
}

void TStdLargeFile::ReadBuffer(void *ABuffer, quint64 ANumberOfBytesToRead)
{
    char *at = static_cast<char *>(ABuffer);
    while (ANumberOfBytesToRead > 0) {
        // A request of 2621440 bytes becomes pieces of 1048576, 1048576 and 524288. A count of 0
        // makes no system call.
        const quint64 piece = qMin(ANumberOfBytesToRead, MaxPiece);
        ReadPiece(at, piece);
        at += piece;
        ANumberOfBytesToRead -= piece;
    }
}

void TStdLargeFile::WriteBuffer(const void *ABuffer, quint64 ANumberOfBytesToWrite)
{
    const char *at = static_cast<const char *>(ABuffer);
    while (ANumberOfBytesToWrite > 0) {
        const quint64 piece = qMin(ANumberOfBytesToWrite, MaxPiece);
        // When a piece fails, the earlier ones stay in the file and stay counted in the logical
        // size.
        WritePiece(at, piece);
        at += piece;
        ANumberOfBytesToWrite -= piece;
    }
}

void TStdLargeFile::WriteAnsiStringEOL(const QString &AString)
{
    const QByteArray bytes = ToAnsiBytes(AString) + "\r\n";
    WriteBuffer(bytes.constData(), quint64(bytes.size()));
}

qint64 TStdLargeFile::SeekFromStart(qint64 APosition)
{
    return SystemSeek(APosition, SEEK_SET);
}

qint64 TStdLargeFile::SeekFromCurrent(qint64 APosition)
{
    return SystemSeek(APosition, SEEK_CUR);
}

qint64 TStdLargeFile::SeekFromEnd(qint64 APosition)
{
    // The physical end may lie beyond the data in space allocated ahead. With 1000 bytes allocated
    // and 300 written, an offset of -100 gives 200, not 900.
    if (FTruncatedFileSize != -1)
        return SystemSeek(FTruncatedFileSize + APosition, SEEK_SET);
    return SystemSeek(APosition, SEEK_END);
}

bool TStdLargeFile::SetLengthAt(qint64 length)
{
    struct stat st {
    };
    if (::fstat(FHandle, &st) != 0)
        return false;
    // Growing allocates the space at once where the file system can; otherwise the file grows sparse.
    if (length > st.st_size) {
        // Only the missing tail is requested: growing from 100 to 250 asks for 150 bytes at offset
        // 100. The file position does not move.
        if (::fallocate(FHandle, 0, st.st_size, length - st.st_size) == 0)
            return true;
        // Only a lack of support falls through to ftruncate. A full disk is reported now, not
        // later in the middle of the writes.
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
    }
    return ::ftruncate(FHandle, length) == 0;
}

bool TStdLargeFile::SetEndOfFile()
{
    if (!SetLengthAt(CurrentPosition()))
        return false;
    // Unlike a write, this can also lower the logical size.
    if (FTruncateOnClose)
        FTruncatedFileSize = CurrentPosition();
    return true;
}

bool TStdLargeFile::SetFileSize(qint64 AContigFileSize, bool ATruncateOnClose, int ALocation)
{
    // Working out the new end moves the file position, so the old one is kept and put back whether
    // or not the resize succeeds.
    const qint64 before = CurrentPosition();
    // Location 2 counts from the physical end, unlike SeekFromEnd. Values other than 1 and 2 count
    // from the start.
    const int whence = ALocation == 1 ? SEEK_CUR : ALocation == 2 ? SEEK_END : SEEK_SET;
    const qint64 end = ::lseek(FHandle, AContigFileSize, whence);
    if (end < 0)
        return false;
    const bool sized = SetLengthAt(end);
    SystemSeek(before, SEEK_SET);
    if (!sized)
        return false;
    if (ATruncateOnClose) {
        // The first call starts the logical size at the current position, so a new file starts at
        // 0 however much is allocated. Later calls can only lower it: with 300 kept, a new end of
        // 200 makes it 200 and a new end of 900 leaves 300.
        if (!FTruncateOnClose || FTruncatedFileSize == -1)
            FTruncatedFileSize = before;
        else if (end < FTruncatedFileSize)
            FTruncatedFileSize = end;
        FTruncateOnClose = true;
    } else {
        ResetTruncation();
    }
    return true;
}

qint64 TStdLargeFile::GetSize() const
{
    // The flag is set only together with a logical size, so this does not return -1.
    if (FTruncateOnClose)
        return FTruncatedFileSize;
    struct stat st {
    };
    if (::fstat(FHandle, &st) != 0)
        RaiseLastOSError();
    return st.st_size;
}

TDateTime TStdLargeFile::GetModifiedTimeUTC() const
{
    struct stat st {
    };
    TDateTime result = 0;
    if (::fstat(FHandle, &st) != 0 || !FileTimeToDateTime(st.st_mtim, result))
        throw Exception(QStringLiteral("Failed to obtain file modification time"));
    return result;
}

void TStdLargeFile::CopyFromFile(TStdLargeFile &AFile, qint64 ACopyFromPos, qint64 ACopyCount)
{
    const qint64 saved = AFile.CurrentPosition();
    AFile.SystemSeek(ACopyFromPos, SEEK_SET);
    try {
        std::vector<char> buffer(MaxPiece);
        while (ACopyCount > 0) {
            const qint64 piece = qMin<qint64>(ACopyCount, MaxPiece);
            // The source must hold the whole range; if it ends early this raises, and the pieces
            // already written stay in this file.
            AFile.ReadBuffer(buffer.data(), quint64(piece));
            WriteBuffer(buffer.data(), quint64(piece));
            ACopyCount -= piece;
        }
    } catch (...) {
        ::lseek(AFile.FHandle, saved, SEEK_SET);
        // The seek before this ignores its own failure, so the caller gets the error that stopped
        // the copy.
        throw;
    }
    AFile.SystemSeek(saved, SEEK_SET);
}

std::unique_ptr<QBuffer> TStdLargeFile::LoadFileIntoStream(const QString &AFileName)
{
    TStdLargeFile file;
    file.OpenRead(AFileName);
    const qint64 size = file.GetSize();
    CheckLoadableSize(AFileName, size);
    auto stream = std::make_unique<QBuffer>();
    // Zero filling would be wasted: ReadBuffer either overwrites every byte or raises.
    QByteArray bytes(size, Qt::Uninitialized);
    if (size > 0)
        file.ReadBuffer(bytes.data(), quint64(size));
    // QBuffer ignores setData while it is open, so the data goes in first.
    stream->setData(bytes);
    stream->open(QIODevice::ReadWrite);
    return stream;
}

void TStdLargeFile::CopyFile(const QString &AFromFile, const QString &AToFile)
{
    TStdLargeFile source;
    // The source is opened before CreateNew deletes the old target, so a missing source costs the
    // caller nothing.
    source.OpenRead(AFromFile);
    TStdLargeFile target;
    try {
        target.CreateNew(AToFile, true);
        const qint64 size = source.GetSize();
        target.SetFileSize(size, true, 0);
        target.CopyFromFile(source, 0, size);
        // Closed explicitly so that a failed cut reaches the handler below; the destructor would
        // swallow it.
        target.Close();
    } catch (...) {
        // A second failure while closing must not replace the error being rethrown.
        try {
            target.Close();
        } catch (...) { }
        ::unlink(QFile::encodeName(ToLongPathName(AToFile)).constData());
        throw;
    }
}

bool TStdLargeFile::CompareFiles(const QString &AFileName1, const QString &AFileName2)
{
    auto openOrFail = [](TStdLargeFile &file, const QString &name) {
        try {
            file.OpenRead(name);
        } catch (const Exception &e) {
            throw Exception(
                QStringLiteral("Failed to open ") + name + QStringLiteral(": ") + TextToSingleLine(e.Message()));
        }
        // Outside the try block, so a failure to get the size is not reported as a failure to
        // open.
        return file.GetSize();
    };
    TStdLargeFile file1, file2;
    const qint64 size1 = openOrFail(file1, AFileName1);
    const qint64 size2 = openOrFail(file2, AFileName2);
    // Different sizes settle the answer before any data is read.
    if (size1 != size2)
        return false;
    if (size1 == 0)
        return true;
    const qint64 bufferSize = qMin<qint64>(size1, MaxPiece);
    std::vector<char> buffer1(bufferSize), buffer2(bufferSize);
    for (qint64 remaining = size1; remaining > 0;) {
        const qint64 piece = qMin(remaining, bufferSize);
        file1.ReadBuffer(buffer1.data(), quint64(piece));
        file2.ReadBuffer(buffer2.data(), quint64(piece));
        if (std::memcmp(buffer1.data(), buffer2.data(), size_t(piece)) != 0)
            return false;
        remaining -= piece;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

int LoadFileToBlobVariantEx(const QString &AFileName, Variant &AValue, qint64 &ASize, TDateTime &AModifiedTimeUTC)
{
    // Set first and replaced only after the read has succeeded, so every failure leaves Null
    // behind.
    AValue = Variant::Null();
    TStdLargeFile file;
    try {
        file.OpenRead(AFileName);
    } catch (const EOSError &e) {
        throw Exception(QStringLiteral("Could not open file: ") + AFileName + QStringLiteral(". Error returned: ")
            + SysErrorMessage(e.ErrorCode()));
    }
    try {
        // Size and time are stored before the limit is checked, so the caller has both even when
        // the file is refused as too large.
        ASize = file.GetSize();
        AModifiedTimeUTC = file.GetModifiedTimeUTC();
        CheckLoadableSize(AFileName, ASize);
        Variant bytes;
        CreateBlobOleVariant(bytes, ASize);
        QByteArray data = bytes.ToByteArray();
        // If the variant shares the array's storage, letting go of it first spares data() a
        // detaching copy of the whole block.
        bytes = Variant();
        file.ReadBuffer(data.data(), quint64(data.size()));
        AValue = Variant(data);
        return int(data.size());
    } catch (const Exception &e) {
        throw Exception(
            QStringLiteral("Could not read file: ") + AFileName + QStringLiteral(". Error returned: ") + e.Message());
    }
}

int LoadFileToBlobVariant(const QString &AFileName, Variant &AValue)
{
    qint64 size = 0;
    TDateTime modified = 0;
    return LoadFileToBlobVariantEx(AFileName, AValue, size, modified);
}

} // namespace bcv
