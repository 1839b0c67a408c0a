/*
 * Exercises the cache of file digests that a TDmsLocalFileManager keeps in its root folder. The
 * tests write a cache by hand through HandCache, load it into a manager and compare record
 * statuses, digests or saved bytes with values that EntryOf takes from the disk. HandCache spells
 * out the layout byte by byte without the manager's own writer, so a mistake in the format cannot
 * cancel itself out. Digests are filled in between StartIndexing and the return of
 * WaitForIndexing, which is why Save comes after both.
 */
#include "documents/sync/ClassDmsLocalFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace bcv {
namespace {

// A cache entry written field by field from the file format, independent of the code under test.
struct HandEntry {
    QString RelPath;
    QByteArray Hash; // 64 bytes or empty for all zero
    double Time = 0;
    qint64 Size = 0;
    quint32 Volume = 0, Low = 0, High = 0;
};

// Goes through quint64 and takes the lowest byte first, so the result does not depend on the byte
// order of the host: a quint32 of 24 becomes the bytes 24, 0, 0, 0.
template<typename T> void AppendLE(QByteArray &AOut, T AValue)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        AOut.append(char((quint64(AValue) >> (8 * i)) & 0xFF));
}

// ACount lets a test state a count that differs from the entries written; a negative value, the
// default, means the true number. The entry for \Smith\a.pdf takes 120 bytes: 4 for the path
// length, 24 for its 12 UTF-16 units, 64 for the digest, 8 for the time, 8 for the size and 12 for
// the three identity numbers. With 8 bytes of header the file has 128.
QByteArray HandCache(const QList<HandEntry> &AEntries, qint32 ACount = -1)
{
    QByteArray out;
    out.append("\x02\xCE\xCA\xF1", 4);
    AppendLE<qint32>(out, ACount < 0 ? qint32(AEntries.size()) : ACount);
    for (const HandEntry &e : AEntries) {
        // The length counts bytes, not characters, so it is even in a well-formed cache.
        AppendLE<quint32>(out, quint32(e.RelPath.size() * 2));
        for (QChar c : e.RelPath)
            AppendLE<quint16>(out, c.unicode());
        out.append(e.Hash.isEmpty() ? QByteArray(64, '\0') : e.Hash);
        quint64 bits;
        // Copies the bit pattern of the double; a cast to quint64 would drop the fraction and with
        // it the time of day.
        std::memcpy(&bits, &e.Time, 8);
        AppendLE<quint64>(out, bits);
        AppendLE<qint64>(out, e.Size);
        AppendLE<quint32>(out, e.Volume);
        AppendLE<quint32>(out, e.Low);
        AppendLE<quint32>(out, e.High);
    }
    return out;
}

// The entry that describes the file as it stands on disk.
HandEntry EntryOf(const QString &ARoot, const QString &ARelPath, bool AWithHash)
{
    // QString::replace changes the string in place, so it works on a copy of the const argument.
    const QString path = ARoot + QString(ARelPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    struct stat st {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    HandEntry e;
    e.RelPath = ARelPath;
    timespec t = st.st_mtim;
    // Cut down to whole milliseconds, not rounded: 123456789 ns becomes 123000000. Without this
    // the bytes compared below would differ in the time field.
    t.tv_nsec = t.tv_nsec / 1000000 * 1000000;
    EXPECT_TRUE(FileTimeToDateTime(t, e.Time));
    e.Size = st.st_size;
    TNtfsFileID id;
    id.InitFromDeviceAndInode(st.st_dev, st.st_ino);
    e.Volume = id.VolumeSerialNumber;
    e.Low = id.LowIndex;
    e.High = id.HighIndex;
    // With AWithHash false the digest stays empty, which HandCache writes as 64 zero bytes.
    if (AWithHash) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        e.Hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha512);
    }
    return e;
}

// Gives each test its own folder with two files of 10 and 6 bytes, one of them in a subfolder. The
// synchronizer goes to the managers by pointer; they are locals of the test bodies and so are
// destroyed before this fixture's members.
class DmsLocalFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FRoot = FDir.path();
        ASSERT_TRUE(QDir().mkpath(FRoot + QStringLiteral("/Smith")));
        WriteFile(QStringLiteral("/Smith/a.pdf"), "first file");
        WriteFile(QStringLiteral("/b.txt"), "second");
    }
    void WriteFile(const QString &ARel, const QByteArray &ABytes)
    {
        // The QFile closes when it goes out of scope, so the bytes can be read as soon as the
        // helper returns. A failed ASSERT_TRUE leaves this helper, not the calling test.
        QFile f(FRoot + ARel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    void WriteCache(const QByteArray &ABytes)
    {
        WriteFile(QLatin1Char('/') + TDmsLocalFileManager::CacheFileName(), ABytes);
    }
    QByteArray ReadCache() const
    {
        QFile f(FRoot + QLatin1Char('/') + TDmsLocalFileManager::CacheFileName());
        // A missing cache and an empty one both give an empty array, so a test that must know the
        // file is gone asks QFile::exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Abs(const QString &ARel) const
    {
        return FRoot + QString(ARel).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }

    QTemporaryDir FDir;
    QString FRoot;
    TStdWinSynchronizer FSynchronizer;
};

TEST_F(DmsLocalFileTest, IndexesFilesAndWritesTheCacheByteForByte)
{
    const HandEntry a = EntryOf(FRoot, QStringLiteral("\\Smith\\a.pdf"), true);
    const HandEntry b = EntryOf(FRoot, QStringLiteral("\\b.txt"), true);
    // The cache holds both files as they are, but without hashes: indexing fills them in and the
    // cache written afterwards is the hand-made one with the digests.
    HandEntry a0 = a, b0 = b;
    a0.Hash.clear();
    b0.Hash.clear();
    WriteCache(HandCache({a0, b0}));
    {
        TDmsLocalFileManager manager(&FSynchronizer);
        manager.Load(FRoot);
        ASSERT_EQ(manager.RecordCount(), 2);
        TDmsLocalFile *record = manager.FindRecord(QStringLiteral("\\Smith\\a.pdf"));
        ASSERT_NE(record, nullptr);
        // Size, time and identity agree with the disk, yet an all-zero digest counts as none and
        // the record has to wait for indexing.
        EXPECT_EQ(record->GetStatus(), TDmsLocalFile::rsPending);
        EXPECT_EQ(record->GetFileSize(), 10);
        EXPECT_EQ(record->GetFileAbsPath(), Abs(QStringLiteral("\\Smith\\a.pdf")));
        // The lookup respects letter case.
        EXPECT_EQ(manager.FindRecord(QStringLiteral("\\smith\\a.pdf")), nullptr);
        manager.StartIndexing();
        manager.WaitForIndexing();
        EXPECT_EQ(record->GetStatus(), TDmsLocalFile::rsReady);
        EXPECT_EQ(record->GetFileHashCodeAsString(), QString::fromLatin1(a.Hash.toHex().toUpper()));
        manager.Save();
    }
    // Comparing whole files also pins the order of the entries and shows that times and identities
    // were written back unchanged.
    EXPECT_EQ(ReadCache(), HandCache({a, b}));

    // Read back and destroyed without changes: the file stays as it is.
    {
        TDmsLocalFileManager manager(&FSynchronizer);
        manager.Load(FRoot);
        manager.StartIndexing();
        manager.WaitForIndexing();
        EXPECT_EQ(manager.FindRecord(QStringLiteral("\\b.txt"))->GetStatus(), TDmsLocalFile::rsReady);
    }
    EXPECT_EQ(ReadCache(), HandCache({a, b}));
}

TEST_F(DmsLocalFileTest, ChangedFilesAreHashedAgainAndGoneFilesLeaveTheCache)
{
    HandEntry a = EntryOf(FRoot, QStringLiteral("\\Smith\\a.pdf"), true);
    HandEntry b = EntryOf(FRoot, QStringLiteral("\\b.txt"), true);
    // A cached digest is trusted only while size, time and identity agree.
    a.Hash = QByteArray(64, 'x');
    // Time is counted in days, so 1/86400 is one second. This difference alone must make the entry
    // stale, as size and identity still fit.
    a.Time += 1.0 / 86400;
    b.Hash = QByteArray(64, 'y');
    // Here size and time stay right and the identity is off, as when another file has taken the
    // path.
    b.High += 1;
    HandEntry gone = a;
    gone.RelPath = QStringLiteral("\\gone.pdf");
    WriteCache(HandCache({a, b, gone, a}));

    TDmsLocalFileManager manager(&FSynchronizer);
    manager.Load(FRoot);
    // Four entries with three distinct paths: the repeated one adds no record.
    EXPECT_EQ(manager.RecordCount(), 3) << "the first entry of a path wins";
    manager.StartIndexing();
    manager.WaitForIndexing();
    EXPECT_NE(manager.FindRecord(QStringLiteral("\\Smith\\a.pdf"))->GetFileHashCode().Bytes(), QByteArray(64, 'x'));
    EXPECT_NE(manager.FindRecord(QStringLiteral("\\b.txt"))->GetFileHashCode().Bytes(), QByteArray(64, 'y'));
    // A record whose file is missing ends in rsError with a text, and Save leaves it out, as the
    // comparison at the end shows.
    const auto goneData = manager.FindRecord(QStringLiteral("\\gone.pdf"))->GetData();
    EXPECT_EQ(goneData.FileStatus, TDmsLocalFile::rsError);
    EXPECT_FALSE(goneData.FileError.isEmpty());
    manager.Save();
    EXPECT_EQ(ReadCache(),
        HandCache(
            {EntryOf(FRoot, QStringLiteral("\\Smith\\a.pdf"), true), EntryOf(FRoot, QStringLiteral("\\b.txt"), true)}));
}

TEST_F(DmsLocalFileTest, AWalkThatFindsTheCachedStatSettlesTheRecordWithoutReadingTheFile)
{
    // The cached digests are made up: one still standing afterwards shows the file was not read.
    HandEntry a = EntryOf(FRoot, QStringLiteral("\\Smith\\a.pdf"), false);
    HandEntry b = EntryOf(FRoot, QStringLiteral("\\b.txt"), false);
    a.Hash = QByteArray(64, 'x');
    b.Hash = QByteArray(64, 'y');
    b.Time -= 1.0 / 86400; // written a second before the file last changed
    WriteCache(HandCache({a, b}));
    auto statOf = [&](const QString &ARel) {
        struct stat st {
        };
        EXPECT_EQ(::stat(QFile::encodeName(Abs(ARel)).constData(), &st), 0);
        TDmsFileStat found;
        EXPECT_TRUE(found.Assign(st));
        return found;
    };
    const TDmsFileStat statA = statOf(QStringLiteral("\\Smith\\a.pdf"));
    const TDmsFileStat statB = statOf(QStringLiteral("\\b.txt"));

    TDmsLocalFileManager manager(&FSynchronizer);
    manager.Load(FRoot);
    TDmsLocalFile *ra
        = manager.AddRecord(Abs(QStringLiteral("\\Smith\\a.pdf")), QStringLiteral("\\Smith\\a.pdf"), &statA);
    TDmsLocalFile *rb = manager.AddRecord(Abs(QStringLiteral("\\b.txt")), QStringLiteral("\\b.txt"), &statB);
    // The stat handed to AddRecord settles the first record at once, before any indexing. The
    // second is one second off, so its made-up digest is not accepted and it stays pending.
    EXPECT_EQ(ra->GetStatus(), TDmsLocalFile::rsReady);
    EXPECT_EQ(ra->GetFileHashCode().Bytes(), QByteArray(64, 'x'));
    EXPECT_EQ(rb->GetStatus(), TDmsLocalFile::rsPending);
    manager.StartIndexing();
    manager.WaitForIndexing();
    // Indexing leaves a ready record alone; reading the file would have replaced the made-up
    // digest with the real one.
    EXPECT_EQ(ra->GetFileHashCode().Bytes(), QByteArray(64, 'x'));
    EXPECT_EQ(rb->GetFileHashCode().Bytes(), EntryOf(FRoot, QStringLiteral("\\b.txt"), true).Hash);
}

TEST_F(DmsLocalFileTest, DamagedOrForgedCachesReadAsNoCache)
{
    const HandEntry a = EntryOf(FRoot, QStringLiteral("\\Smith\\a.pdf"), true);
    HandEntry up = a, absolute = a, slash = a;
    up.RelPath = QStringLiteral("\\..\\..\\etc\\passwd");
    absolute.RelPath = QStringLiteral("/etc/passwd");
    slash.RelPath = QStringLiteral("\\Smith/a.pdf");
    // Byte 8 is the low byte of the first path length. 24 becomes 25, which is no whole number of
    // UTF-16 units.
    QByteArray odd = HandCache({a});
    odd[8] = char(odd[8] + 1);
    QByteArray wrongMagic = HandCache({a});
    wrongMagic[0] = 0;

    // Every row must end without a single record. The truncated row keeps 50 of 128 bytes and so
    // breaks off 14 bytes into the digest. In the parent folder row the first entry is good, which
    // shows that one bad path discards the entries before it as well.
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"wrong magic", wrongMagic},
        {"count beyond the file", HandCache({a}, 2)},
        {"huge count", HandCache({a}, 0x7FFFFFFF)},
        {"truncated", HandCache({a}).left(50)},
        {"odd path length", odd},
        {"trailing bytes", HandCache({a}) + "zz"},
        {"parent folder", HandCache({a, up})},
        {"absolute path", HandCache({absolute})},
        {"slash inside a name", HandCache({slash})},
    };
    // The cache is overwritten and a new manager made on each pass, so no row depends on the one
    // before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteCache(c.Bytes);
        TDmsLocalFileManager manager(&FSynchronizer);
        manager.Load(FRoot);
        EXPECT_EQ(manager.RecordCount(), 0);
    }
}

TEST_F(DmsLocalFileTest, AnIndexWithoutReadyRecordsRemovesTheCache)
{
    // The entry is well formed and has a digest; its path leads to no file, so the record cannot
    // become ready.
    HandEntry gone = EntryOf(FRoot, QStringLiteral("\\b.txt"), true);
    gone.RelPath = QStringLiteral("\\gone.pdf");
    WriteCache(HandCache({gone}));
    // A link in the cache's place is replaced, never written through.
    const QString target = FDir.path() + QStringLiteral("/elsewhere");
    {
        TDmsLocalFileManager manager(&FSynchronizer);
        manager.Load(FRoot);
        manager.StartIndexing();
        manager.WaitForIndexing();
        manager.Save();
    }
    EXPECT_FALSE(QFile::exists(FRoot + QLatin1Char('/') + TDmsLocalFileManager::CacheFileName()));

    // The link points to a file that does not exist. Writing through it would create that file,
    // which the check of target below would notice.
    ASSERT_TRUE(QFile::link(target, FRoot + QLatin1Char('/') + TDmsLocalFileManager::CacheFileName()));
    {
        TDmsLocalFileManager manager(&FSynchronizer);
        manager.Load(FRoot);
        // No stat is passed, so indexing has to settle this record.
        manager.AddRecord(Abs(QStringLiteral("\\b.txt")), QStringLiteral("\\b.txt"));
        manager.StartIndexing();
        manager.WaitForIndexing();
        manager.Save();
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(ReadCache(), HandCache({EntryOf(FRoot, QStringLiteral("\\b.txt"), true)}));
}

} // namespace
} // namespace bcv
