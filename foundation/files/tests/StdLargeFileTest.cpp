/*
 * Runs TStdLargeFile and the whole-file loaders against real files in a scratch folder and checks
 * bytes, positions and error texts. The fixture swaps the two functions that the class calls
 * through StdLargeFileIo() for recorders, which note the size of each request and then pass it to
 * the system. A test can so assert how a transfer was cut up, show that nothing was read, or make
 * a chosen write fail. The recorder's state is static and shared by the tests, so it is cleared
 * before each one and the saved functions are put back afterwards.
 */
#include "foundation/files/StdLargeFile.h"

#include "FilesTestSupport.h"

#include <QRandomGenerator>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bcv {
namespace {

using test::MessageOf;
using test::ScratchFolder;

/// Records the size of every system read and write, and can make the n-th write fail.
struct IoRecorder {
    // Static because the hooks are plain function pointers with no object to carry state. An entry
    // is the count asked for, not the count the system returned.
    static inline std::vector<size_t> Reads, Writes;
    static inline int FailWriteNumber = 0; // 1-based; 0 never

    static ssize_t Read(int fd, void *buffer, size_t count)
    {
        Reads.push_back(count);
        return ::read(fd, buffer, count);
    }
    static ssize_t Write(int fd, const void *buffer, size_t count)
    {
        Writes.push_back(count);
        // The current call is already in Writes, so the first write compares as 1 and a
        // FailWriteNumber of 0 can't match. Clearing Writes restarts the count.
        if (int(Writes.size()) == FailWriteNumber) {
            // Imitates a full disk the way write(2) reports it: -1, with the reason in errno.
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, buffer, count);
    }
};

class LargeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be saved before the next line overwrites it; otherwise TearDown would restore the
        // recorders and they would stay installed for later tests in the process.
        FSaved = StdLargeFileIo();
        StdLargeFileIo() = {&IoRecorder::Read, &IoRecorder::Write};
        IoRecorder::Reads.clear();
        IoRecorder::Writes.clear();
        IoRecorder::FailWriteNumber = 0;
    }
    void TearDown() override { StdLargeFileIo() = FSaved; }

    static QByteArray RandomBytes(qsizetype size)
    {
        // The loop fills each byte, so no initial value is needed. Random content makes a swapped
        // or repeated piece visible, which a constant fill would hide.
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

    // GoogleTest builds a new fixture object for each test, so tests can reuse names such as
    // "to.bin" without meeting each other's files.
    ScratchFolder Folder;

private:
    TStdLargeFileIo FSaved {};
};

TEST_F(LargeFileTest, ReadsAndWritesAreCutIntoOneMebibytePieces)
{
    // The edges of the cutting rule: zero bytes cause no system call, exactly 1048576 stays one
    // piece with no empty one behind it, and one byte more adds a piece of 1. The last count,
    // 3145733, gives three full pieces and 5.
    const struct {
        quint64 Count;
        std::vector<size_t> Pieces;
    } cases[] = {
        {0, {}},
        {1048576, {1048576}},
        {1048577, {1048576, 1}},
        {3 * 1048576 + 5, {1048576, 1048576, 1048576, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Count);
        const QByteArray data = RandomBytes(qsizetype(c.Count));
        const QString name = Folder.Path(QStringLiteral("pieces.bin"));
        IoRecorder::Writes.clear();
        IoRecorder::Reads.clear();
        {
            // The inner scope ends the writer's life, and so closes the file, before it is opened
            // for reading.
            TStdLargeFile file;
            // From the second case on, pieces.bin is left over from the round before; true lets
            // CreateNew replace it.
            file.CreateNew(name, true);
            file.WriteBuffer(data.constData(), c.Count);
        }
        EXPECT_EQ(IoRecorder::Writes, c.Pieces);
        TStdLargeFile file;
        file.OpenRead(name);
        QByteArray back(qsizetype(c.Count), Qt::Uninitialized);
        file.ReadBuffer(back.data(), c.Count);
        EXPECT_EQ(IoRecorder::Reads, c.Pieces);
        EXPECT_EQ(back, data);
    }
}

TEST_F(LargeFileTest, ShortReadsNameTheCountAndTheFile)
{
    const QString name = Folder.Write(QStringLiteral("short.bin"), "12345");
    TStdLargeFile file;
    file.OpenRead(name);
    char buffer[10];
    // Five bytes exist and ten are asked for. ReadBuffer treats the shortfall as an error, and the
    // message gives the 10 requested, not the 5 available.
    EXPECT_EQ(
        MessageOf([&] { file.ReadBuffer(buffer, 10); }), QStringLiteral("Failed to read 10 bytes from file ") + name);
}

TEST_F(LargeFileTest, CreateNewRefusesAnExistingFileUnlessAskedToDeleteIt)
{
    const QString name = Folder.Write(QStringLiteral("exists.bin"), "old");
    TStdLargeFile file;
    try {
        file.CreateNew(name, false);
        FAIL() << "created over an existing file";
    } catch (const EOSError &e) {
        EXPECT_EQ(e.ErrorCode(), EEXIST);
        EXPECT_TRUE(e.Message().contains(name));
    }
    // A failed CreateNew leaves the object closed, so the same object can be used for the second
    // attempt below.
    EXPECT_EQ(file.Handle(), -1);
    file.CreateNew(name, true);
    // Zero, not three: the "old" content is gone and not merely due to be overwritten.
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_THROW(file.OpenRead(Folder.Path(QStringLiteral("missing"))), EOSError);
}

TEST_F(LargeFileTest, TruncateOnCloseEndsTheFileAtWhatWasWritten)
{
    const QString name = Folder.Path(QStringLiteral("contig.bin"));
    TStdLargeFile file;
    file.CreateNew(name, false);
    // Sets 10 MiB aside before any data is written. From here the length on disk (10485760) and
    // the length the object reports differ.
    ASSERT_TRUE(file.SetFileSize(10 * 1048576, true, 0));
    struct stat st {
    };
    ::stat(QFile::encodeName(name).constData(), &st);
    EXPECT_EQ(st.st_size, 10 * 1048576); // allocated at once
    file.WriteBuffer("abc", 3);
    EXPECT_EQ(file.GetSize(), 3);
    // Counted from the end of the written data, 3 - 1 = 2, not from the end of the reserved space.
    EXPECT_EQ(file.SeekFromEnd(-1), 2);
    // The position is now 2, yet three bytes must survive: the cut falls at the end of the written
    // data, not at the current position.
    file.Close();
    EXPECT_EQ(ScratchFolder::Read(name), QByteArray("abc"));
}

TEST_F(LargeFileTest, DeleteOnCloseLeavesNothingBehind)
{
    const QString name = Folder.Path(QStringLiteral("scratch.tmp"));
    {
        TStdLargeFile file(true);
        file.CreateNew(name, false);
        file.WriteAnsiStringEOL(QStringLiteral("line"));
        // Four characters and a two-byte line end.
        EXPECT_EQ(file.GetSize(), 6);
        file.Close();
        EXPECT_FALSE(QFile::exists(name));
        file.Close(); // closing a closed file does nothing
    }
    {
        // The name is free again after the first block, so CreateNew succeeds without permission
        // to delete.
        TStdLargeFile file(true);
        file.CreateNew(name, false);
    } // the destructor closes
    EXPECT_FALSE(QFile::exists(name));
}

TEST_F(LargeFileTest, CopyFileCopiesAndCompareFilesSpotsOneByte)
{
    // Two full pieces and a tail of 123 bytes, so the copy has to loop and finish with a partial
    // piece.
    const QByteArray data = RandomBytes(2 * 1048576 + 123);
    const QString from = Folder.Write(QStringLiteral("from.bin"), data);
    const QString to = Folder.Write(QStringLiteral("to.bin"), "an old target");
    TStdLargeFile::CopyFile(from, to);
    EXPECT_EQ(ScratchFolder::Read(to), data);
    EXPECT_TRUE(TStdLargeFile::CompareFiles(from, to));

    QByteArray changed = data;
    // Flips the lowest bit of the last byte. The sizes stay equal, so the difference shows only if
    // the comparison reads through to the end.
    changed[changed.size() - 1] = char(changed[changed.size() - 1] ^ 1);
    Folder.Write(QStringLiteral("to.bin"), changed);
    EXPECT_FALSE(TStdLargeFile::CompareFiles(from, to));

    // The comparisons above did read, so the record must be emptied before the final check means
    // anything. Below, 2097275 bytes meet 1, and then 0 meet 0.
    IoRecorder::Reads.clear();
    EXPECT_FALSE(TStdLargeFile::CompareFiles(from, Folder.Write(QStringLiteral("small.bin"), "x")));
    EXPECT_TRUE(
        TStdLargeFile::CompareFiles(Folder.Write(QStringLiteral("e1"), ""), Folder.Write(QStringLiteral("e2"), "")));
    EXPECT_TRUE(IoRecorder::Reads.empty()); // sizes decide without reading
}

TEST_F(LargeFileTest, CompareFilesNamesTheFileItCannotOpenOnOneLine)
{
    const QString present = Folder.Write(QStringLiteral("p"), "x");
    const QString missing = Folder.Path(QStringLiteral("missing"));
    const QString message = MessageOf([&] { TStdLargeFile::CompareFiles(present, missing); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to open ") + missing + QStringLiteral(": ")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1Char('\n')));
}

TEST_F(LargeFileTest, AFailedCopyLeavesNoTarget)
{
    const QString from = Folder.Write(QStringLiteral("from.bin"), RandomBytes(3 * 1048576));
    const QString to = Folder.Path(QStringLiteral("to.bin"));
    // The first write succeeds, so part of the data has been written when the second fails with
    // ENOSPC. CopyFile must delete that partial target before the error reaches the caller.
    IoRecorder::FailWriteNumber = 2;
    EXPECT_THROW(TStdLargeFile::CopyFile(from, to), EOSError);
    EXPECT_FALSE(QFile::exists(to));
}

TEST_F(LargeFileTest, CopyFromFileRestoresTheSourcePosition)
{
    const QString from = Folder.Write(QStringLiteral("from.bin"), "0123456789");
    TStdLargeFile source, target;
    source.OpenRead(from);
    source.SeekFromStart(7);
    target.CreateNew(Folder.Path(QStringLiteral("to.bin")), false);
    // Takes an offset and a count: five bytes from offset 2 are bytes 2 to 6, "23456".
    target.CopyFromFile(source, 2, 5);
    EXPECT_EQ(source.SeekFromCurrent(0), 7);
    target.Close();
    EXPECT_EQ(ScratchFolder::Read(Folder.Path(QStringLiteral("to.bin"))), QByteArray("23456"));
}

TEST_F(LargeFileTest, WholeFileLoads)
{
    const QByteArray data = RandomBytes(1048576 + 7);
    const QString name = Folder.Write(QStringLiteral("whole.bin"), data);
    const auto stream = TStdLargeFile::LoadFileIntoStream(name);
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->data(), data);

    Variant value;
    qint64 size = 0;
    TDateTime modified = 0;
    EXPECT_EQ(LoadFileToBlobVariantEx(name, value, size, modified), data.size());
    EXPECT_EQ(value.ToByteArray(), data);
    EXPECT_EQ(size, data.size());
    // A TDateTime counts days, so 60.0 / 86400 allows one minute. The file time is compared in
    // UTC.
    EXPECT_NEAR(modified, QDateTimeToDateTime(QDateTime::currentDateTimeUtc()), 60.0 / 86400);

    const QString missing = Folder.Path(QStringLiteral("missing.bin"));
    EXPECT_EQ(MessageOf([&] { LoadFileToBlobVariant(missing, value); }),
        QStringLiteral("Could not open file: ") + missing
            + QStringLiteral(". Error returned: No such file or directory"));
    // The variant still held the blob from the load above; a failed load must leave null, not
    // stale data.
    EXPECT_TRUE(value.IsNull());
}

TEST_F(LargeFileTest, WholeFileLoadsRefuseTwoGibibytesBeforeAllocating)
{
    const QString name = Folder.Path(QStringLiteral("huge.bin"));
    {
        TStdLargeFile file;
        file.CreateNew(name, false);
        // 2147483648 bytes is the smallest size refused. The shift is done in qint64 because 1 <<
        // 31 doesn't fit a 32-bit int.
        ASSERT_EQ(::ftruncate(file.Handle(), qint64(1) << 31), 0); // sparse: no disk space used
    }
    Variant value;
    const QString message = MessageOf([&] { LoadFileToBlobVariant(name, value); });
    EXPECT_EQ(message,
        QStringLiteral("Could not read file: %1. Error returned: The file %1 is 2147483648 bytes long; "
                       "files of 2 GiB or more cannot be loaded whole")
            .arg(name));
    EXPECT_TRUE(IoRecorder::Reads.empty());
    EXPECT_THROW(TStdLargeFile::LoadFileIntoStream(name), Exception);
}

} // namespace
} // namespace bcv
