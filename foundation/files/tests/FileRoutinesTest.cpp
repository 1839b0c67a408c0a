/*
 * Runs the file helpers against real files on a POSIX system: most tests build a small tree in a
 * ScratchFolder, call a routine and compare what it returns, or what is left on disk, with paths
 * made from the same folder. No test depends on another, since every ScratchFolder is a temporary
 * directory of its own that goes away with the test. Failures are checked by exception type or,
 * through MessageOf, by exact message text, so rewording a message breaks tests here. The tests
 * without a folder work on plain strings, fixed values or in-memory buffers.
 */
#include "foundation/files/StdFileRoutines.h"

#include "FilesTestSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <fcntl.h>
#include <unistd.h>

namespace bcv {
namespace {

using test::MessageOf;
using test::ScratchFolder;

// Puts listings in a fixed order before comparing, because a directory may return its entries in
// any order. The sort is case-sensitive by character code: "." comes before "B", and "B" before
// "a".
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST(FileRoutines, NamesAreTrimmedAndNeverPrefixed)
{
    EXPECT_EQ(ToLongPathName(QStringLiteral("  /tmp/a b  ")), QStringLiteral("/tmp/a b"));
    // 2 + 254 = 256 characters with a drive letter: the name must come back neither shortened nor
    // prefixed.
    const QString longName = QStringLiteral("C:") + QString(254, QLatin1Char('x'));
    EXPECT_EQ(ToLongPathName(longName), longName);
}

TEST(FileRoutines, UniqueNamesCountUpBeforeTheExtension)
{
    ScratchFolder folder;
    const QString report = folder.Path(QStringLiteral("report.pdf"));
    // The name is still free, so it is returned as it stands; a number is added only once the file
    // exists.
    EXPECT_EQ(MakeUniqueFileName(report), report);
    folder.Write(QStringLiteral("report.pdf"));
    EXPECT_EQ(MakeUniqueFileName(report), folder.Path(QStringLiteral("report (1).pdf")));
    folder.Write(QStringLiteral("report (1).pdf"));
    EXPECT_EQ(MakeUniqueFileName(report), folder.Path(QStringLiteral("report (2).pdf")));
    // The only dot is in the folder name. The search for an extension must stop at the last slash,
    // or the number would land inside "v1.0".
    folder.Write(QStringLiteral("v1.0/notes"));
    EXPECT_EQ(
        MakeUniqueFileName(folder.Path(QStringLiteral("v1.0/notes"))), folder.Path(QStringLiteral("v1.0/notes (1)")));
}

TEST(FileRoutines, DeleteFileIfExistsNamesWhatCouldNotBeDeleted)
{
    ScratchFolder folder;
    const QString file = folder.Write(QStringLiteral("a.txt"));
    DeleteFileIfExists(file);
    EXPECT_FALSE(QFile::exists(file));
    DeleteFileIfExists(file); // gone already: nothing to do
    // A folder at the path exists but cannot be deleted as a file, which gives a failure that does
    // not depend on access rights.
    const QString dir = folder.MakeFolder(QStringLiteral("sub"));
    EXPECT_EQ(MessageOf([&] { DeleteFileIfExists(dir); }), QStringLiteral("Could not delete file name: ") + dir);
}

TEST(FileRoutines, ListingFormatsMasksAndFilters)
{
    ScratchFolder folder;
    folder.Write(QStringLiteral("a.pdf"));
    folder.Write(QStringLiteral("B.PDF"));
    folder.Write(QStringLiteral("README"));
    folder.Write(QStringLiteral(".hidden.pdf"));
    // A folder whose name fits the mask, so that only its attribute can keep it out of the file
    // lists.
    folder.MakeFolder(QStringLiteral("sub.pdf"));
    const QString mask = folder.Path(QStringLiteral("*.pdf"));

    QStringList list;
    // Format 0 gives full paths. "B.PDF" is found by "*.pdf", so masks ignore case, and the hidden
    // file counts because faFilesAll covers it.
    GetFileListInFolder(mask, 0, faFilesAll, list);
    EXPECT_EQ(Sorted(list),
        (QStringList {folder.Path(QStringLiteral(".hidden.pdf")), folder.Path(QStringLiteral("B.PDF")),
            folder.Path(QStringLiteral("a.pdf"))}));
    list.clear();
    // Format 2 gives the bare name without folder and extension.
    GetFileListInFolder(mask, 2, faReadOnly | faArchive | faNormal, list); // no hidden, no folders
    EXPECT_EQ(Sorted(list), (QStringList {QStringLiteral("B"), QStringLiteral("a")}));
    // "*.*" also counts README, which has no dot: a.pdf, B.PDF, README and .hidden.pdf make 4.
    EXPECT_EQ(CountFilesInFolder(folder.Path(QStringLiteral("*.*")), faFilesAll), 4);
    // Folders are admitted here, yet "sub.pdf" is not counted: "?" stands for one character, which
    // leaves a.pdf and B.PDF.
    EXPECT_EQ(CountFilesInFolder(folder.Path(QStringLiteral("?.pdf")), faFilesAll | faDirectory), 2);
    // Subfolders are listed by name alone, without the path of the mask.
    EXPECT_EQ(*CreateSubfolderNameList(folder.Path(QStringLiteral("*"))), QStringList {QStringLiteral("sub.pdf")});
    EXPECT_EQ(*CreateFileListInFolder(folder.Path(QStringLiteral("READ*")), 1, faFilesAll),
        QStringList {QStringLiteral("README")});
}

TEST(FileRoutines, UnknownListFormatFailsAtTheFirstEntryOnly)
{
    ScratchFolder folder;
    QStringList list;
    // The folder is still empty, so the bad format 3 passes unnoticed: it is looked at only when
    // there is an entry to format.
    GetFileListInFolder(folder.Path(QStringLiteral("*")), 3, faFilesAll, list);
    folder.Write(QStringLiteral("x"));
    EXPECT_EQ(MessageOf([&] { GetFileListInFolder(folder.Path(QStringLiteral("*")), 3, faFilesAll, list); }),
        QStringLiteral("Unknown file list format in GetFileListInFolder"));
}

TEST(FileRoutines, RecursiveSearchListsTheDeepestFilesFirst)
{
    ScratchFolder folder;
    folder.Write(QStringLiteral("top.txt"));
    folder.Write(QStringLiteral("a/mid.txt"));
    folder.Write(QStringLiteral("a/b/deep.txt"));
    folder.Write(QStringLiteral("a/b/deep.doc"));
    // The list is compared unsorted because its order is part of the contract: files of subfolders
    // come before the files beside them. The mask picks files only; "a" and "b" are entered
    // although they do not match "*.txt".
    const QStringList found = *FindFilesRecursiveToList(folder.Path(QStringLiteral("*.txt")), faFilesAll);
    EXPECT_EQ(found,
        (QStringList {folder.Path(QStringLiteral("a/b/deep.txt")), folder.Path(QStringLiteral("a/mid.txt")),
            folder.Path(QStringLiteral("top.txt"))}));
}

TEST(FileRoutines, DeleteFolderTreeNeverFollowsALinkOutOfTheTree)
{
    ScratchFolder folder;
    const QString outsideFile = folder.Write(QStringLiteral("outside/keep.txt"));
    folder.Write(QStringLiteral("tree/.hidden"));
    folder.Write(QStringLiteral("tree/sub/file.txt"));
    // The links are asserted, not just expected: without them the deletion would succeed and prove
    // nothing about following links. This one leads to a folder, the next to a single file.
    ASSERT_EQ(::symlink(QFile::encodeName(folder.Path(QStringLiteral("outside"))).constData(),
                  QFile::encodeName(folder.Path(QStringLiteral("tree/sub/link"))).constData()),
        0);
    ASSERT_EQ(::symlink(QFile::encodeName(outsideFile).constData(),
                  QFile::encodeName(folder.Path(QStringLiteral("tree/filelink"))).constData()),
        0);

    // The trailing slash is deliberate; the routine must accept a folder path with or without one.
    DeleteFolderTree(folder.Path(QStringLiteral("tree/")));
    EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("tree"))));
    // "x" is what Write stores by default. Read returns an empty array for a file it cannot open,
    // so this fails if the file was deleted as well as if it was emptied.
    EXPECT_EQ(ScratchFolder::Read(outsideFile), QByteArray("x"));
}

TEST(FileRoutines, RemoveEmptyFoldersKeepsFoldersWithFilesOrLinks)
{
    ScratchFolder folder;
    // Two nested empty folders: "empty1" becomes empty only after "empty2" is gone, so removal has
    // to work from the bottom up.
    folder.MakeFolder(QStringLiteral("root/empty1/empty2"));
    folder.Write(QStringLiteral("root/full/.hidden"));
    // False means that the given folder itself had to stay, not that nothing was removed: "empty1"
    // is gone after this call.
    EXPECT_FALSE(RemoveEmptyFolders(folder.Path(QStringLiteral("root")))); // root still holds "full"
    EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("root/empty1"))));
    EXPECT_TRUE(QFileInfo::exists(folder.Path(QStringLiteral("root/full/.hidden"))));

    folder.MakeFolder(QStringLiteral("other/a/b"));
    // Nothing but folders inside, so the starting folder goes too and the result is true.
    EXPECT_TRUE(RemoveEmptyFolders(folder.Path(QStringLiteral("other"))));
    EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("other"))));

    // An empty folder behind a link outside the tree is not removed.
    folder.MakeFolder(QStringLiteral("target"));
    folder.MakeFolder(QStringLiteral("linked"));
    ::symlink(QFile::encodeName(folder.Path(QStringLiteral("target"))).constData(),
        QFile::encodeName(folder.Path(QStringLiteral("linked/l"))).constData());
    // True comes back here although the link, and with it the folder holding it, stays. Callers
    // cannot take true as proof that the folder is gone.
    EXPECT_TRUE(RemoveEmptyFolders(folder.Path(QStringLiteral("linked"))));
    // QFileInfo::exists follows links, so this holds only while both the link and its target are
    // there.
    EXPECT_TRUE(QFileInfo::exists(folder.Path(QStringLiteral("linked/l"))));
    EXPECT_TRUE(QFileInfo::exists(folder.Path(QStringLiteral("target"))));
}

TEST(FileRoutines, FindEmptyFoldersAddsOnlyLeavesWithoutFiles)
{
    ScratchFolder folder;
    // A hidden file is enough to make "leaf" non-empty, and "one" is no candidate because it has a
    // subfolder.
    folder.Write(QStringLiteral("one/leaf/.hidden"));
    QStringList list;
    FindEmptyFolders(folder.Path(QStringLiteral("one")), list);
    EXPECT_TRUE(list.isEmpty());

    folder.MakeFolder(QStringLiteral("two/a"));
    folder.MakeFolder(QStringLiteral("two/b/c"));
    // "two/b" is not reported because it contains "c"; only the folders at the ends of the
    // branches are. The trailing slash must not show up as a double slash in the results.
    FindEmptyFolders(folder.Path(QStringLiteral("two/")), list);
    EXPECT_EQ(
        Sorted(list), (QStringList {folder.Path(QStringLiteral("two/a")), folder.Path(QStringLiteral("two/b/c"))}));
}

TEST(FileRoutines, FileTimesSizesAndAccess)
{
    ScratchFolder folder;
    const QString file = folder.Write(QStringLiteral("f.bin"), QByteArray(1234, 'z'));
    qint64 size = 0;
    TDateTime written = 0;
    // The last argument decides what a missing file does: true throws EOSError, false just returns
    // false. Both are checked below.
    ASSERT_TRUE(GetFileTimeAndSize(file, size, written, true));
    EXPECT_EQ(size, 1234);
    // GetFileTimeAndSize reports UTC while GetFileDateTimeOrNow reports local time, so each is
    // compared with its own clock. Mixing them up would go unnoticed on a machine running in UTC.
    const TDateTime nowUtc = QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
    // A TDateTime counts days, so 60.0 / 86400 is a tolerance of one minute.
    EXPECT_NEAR(written, nowUtc, 60.0 / 86400);
    EXPECT_EQ(GetFileSizeByName(file), 1234);
    EXPECT_NEAR(GetFileDateTimeOrNow(file), QDateTimeToDateTime(QDateTime::currentDateTime()), 60.0 / 86400);

    const QString missing = folder.Path(QStringLiteral("missing"));
    EXPECT_FALSE(GetFileTimeAndSize(missing, size, written, false));
    EXPECT_THROW(GetFileTimeAndSize(missing, size, written, true), EOSError);
    try {
        GetFileSizeByName(missing);
        // Reached only when the call did not throw. The try block is used in place of EXPECT_THROW
        // because the error code has to be read from the exception.
        FAIL();
    } catch (const EOSError &e) {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
    }
    EXPECT_TRUE(CanOpenFileForReading(file));
    EXPECT_FALSE(CanOpenFileForReading(missing));

    timespec epoch {0, 0};
    // Starts at a value the conversion cannot give for this input, so an output left untouched
    // would show.
    TDateTime converted = -1;
    EXPECT_TRUE(FileTimeToDateTime(epoch, converted));
    // Day 0 of a TDateTime is 30 December 1899, and 1 January 1970 lies 25569 days after it.
    EXPECT_EQ(converted, 25569.0);
}

TEST(FileRoutines, AFileLockedByAnotherHolderIsInUse)
{
    ScratchFolder folder;
    const QString file = folder.Write(QStringLiteral("doc.odt"));
    EXPECT_FALSE(IsFileInUse(file));
    // A missing file counts as not in use; the question does not throw.
    EXPECT_FALSE(IsFileInUse(folder.Path(QStringLiteral("missing"))));
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
    // The empty braces zero all fields. A start and length of 0 lock the whole file, and the F_OFD
    // commands demand that l_pid is 0.
    struct flock lock {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An F_OFD lock belongs to the open file description, not to the process. A plain F_SETLK lock
    // would not conflict with a check made from this same process, and the test could not play the
    // other holder.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    EXPECT_TRUE(IsFileInUse(file));
    ::close(fd);
    // Closing the only descriptor of that open file released the lock.
    EXPECT_FALSE(IsFileInUse(file));
}

TEST(FileRoutines, MoveIntoTargetFolderKeepsTheRelativePlace)
{
    ScratchFolder folder;
    const QString file = folder.Write(QStringLiteral("src/a/b.txt"), "data");
    QString moved;
    // The part below the source folder, "a/b.txt", is appended to the target. Neither "dst" nor
    // "dst/a" exists yet, so the call has to create them.
    ASSERT_TRUE(
        MoveFileIntoTargetFolder(file, folder.Path(QStringLiteral("src")), folder.Path(QStringLiteral("dst")), moved));
    EXPECT_EQ(moved, folder.Path(QStringLiteral("dst/a/b.txt")));
    EXPECT_EQ(ScratchFolder::Read(moved), QByteArray("data"));
    EXPECT_FALSE(QFile::exists(file));

    // The source folder is compared without regard to case.
    const QString second = folder.Write(QStringLiteral("src/c.txt"));
    EXPECT_TRUE(MoveFileIntoTargetFolder(
        second, folder.Path(QStringLiteral("SRC")), folder.Path(QStringLiteral("dst")), moved));
    EXPECT_EQ(moved, folder.Path(QStringLiteral("dst/c.txt")));

    // A custom routine does the move.
    const QString third = folder.Write(QStringLiteral("src/d.txt"));
    QString seenFrom, seenTo;
    // The routine gets the full source and the finished target path, and its false becomes the
    // result of the call.
    EXPECT_FALSE(MoveFileIntoTargetFolder(third, folder.Path(QStringLiteral("src")), folder.Path(QStringLiteral("dst")),
        moved, [&](const QString &from, const QString &to) {
            seenFrom = from;
            seenTo = to;
            return false;
        }));
    EXPECT_EQ(seenFrom, third);
    EXPECT_EQ(seenTo, folder.Path(QStringLiteral("dst/d.txt")));
}

TEST(FileRoutines, MoveIntoTargetFolderNeverLeavesItOrOverwrites)
{
    ScratchFolder folder;
    // The two files differ in content so that an overwrite in either direction would be seen.
    const QString file = folder.Write(QStringLiteral("src/x.txt"), "new");
    const QString existing = folder.Write(QStringLiteral("dst/x.txt"), "old");
    QString moved;
    // A name already taken in the target gives false, without an exception and without choosing
    // another name.
    EXPECT_FALSE(
        MoveFileIntoTargetFolder(file, folder.Path(QStringLiteral("src")), folder.Path(QStringLiteral("dst")), moved));
    EXPECT_EQ(ScratchFolder::Read(existing), QByteArray("old"));
    EXPECT_EQ(ScratchFolder::Read(file), QByteArray("new"));

    // An empty target folder is a caller's mistake and throws, unlike the taken name above.
    EXPECT_EQ(MessageOf([&] { MoveFileIntoTargetFolder(file, folder.Path(QStringLiteral("src")), QString(), moved); }),
        QStringLiteral("Target folder is not defined"));
    const QString mismatch = QStringLiteral("File path does not match with source folder path");
    EXPECT_EQ(MessageOf([&] {
        MoveFileIntoTargetFolder(file, folder.Path(QStringLiteral("other")), folder.Path(QStringLiteral("dst")), moved);
    }),
        mismatch);
    // "src/../../escape" begins with the source folder but lies outside it.
    const QString escaping = folder.Path(QStringLiteral("src/../../escape.txt"));
    // A bare prefix comparison would accept this path and build "dst/../../escape.txt". The dots
    // must be resolved before comparing. The file was never created, so the message also shows
    // that the path is judged before the file is touched.
    EXPECT_EQ(MessageOf([&] {
        MoveFileIntoTargetFolder(
            escaping, folder.Path(QStringLiteral("src")), folder.Path(QStringLiteral("dst")), moved);
    }),
        mismatch);
}

TEST(FileRoutines, PathTextHelpers)
{
    // Blanks are trimmed first, then the leading separator goes. Here that is a forward slash,
    // whatever the name says.
    EXPECT_EQ(RemoveLeadingBackslash(QStringLiteral("  /a/b ")), QStringLiteral("a/b"));
    EXPECT_EQ(RemoveLeadingBackslash(QStringLiteral("a")), QStringLiteral("a"));
    // The text follows a fixed order of its own; the order in which flags are combined is lost in
    // the number anyway.
    EXPECT_EQ(FileAttributesToText(faHidden | faReadOnly | faVirtual | faArchive, QStringLiteral(", ")),
        QStringLiteral("Read-Only, Archive, Hidden, Virtual"));
    EXPECT_EQ(FileAttributesToText(0, QStringLiteral(", ")), QString());

    QString rest, first;
    // Outer blanks are trimmed and the cut is made after the first slash. The slash stays with the
    // first part, and so does the blank before it.
    EXPECT_TRUE(SplitFirstPathPart(QStringLiteral(" a /b/c "), rest, first));
    EXPECT_EQ(first, QStringLiteral("a /"));
    EXPECT_EQ(rest, QStringLiteral("b/c"));
    // Without a slash the whole text goes to the rest and the first part is emptied, so nothing of
    // the previous call remains.
    EXPECT_FALSE(SplitFirstPathPart(QStringLiteral("abc"), rest, first));
    EXPECT_EQ(rest, QStringLiteral("abc"));
    EXPECT_EQ(first, QString());
}

TEST(FileRoutines, SameTextFastIgnoresCaseThroughAsciiOrTheFullComparison)
{
    // The rows cover pure ASCII and text beyond it. A common beginning is not enough ("abc",
    // "abcd"), "ä" equals "Ä" but not "a", and "ß" is not expanded to "SS".
    const struct {
        const char *A, *B;
        bool Same;
    } cases[] = {
        {"Report.PDF", "report.pdf", true},
        {"a", "b", false},
        {"ä", "Ä", true},
        {"abc", "abcd", false},
        {"a1", "a2", false},
        {"", "", true},
        {"Straße", "STRASSE", false},
        {"xä", "Xa", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SameTextFast(QString::fromUtf8(c.A), QString::fromUtf8(c.B)), c.Same) << c.A << " / " << c.B;
}

TEST(FileRoutines, FindPathInListBySuffixNeedsOneClearMatch)
{
    // Leading folders shared by the path and all entries are cut from the list first: in row one
    // "root" goes, then "docs" and "x" differ and the cutting stops. After that one side must end
    // with the other, in either direction. "b/a.pdf" fits both "z/b/a.pdf" and "a.pdf", so the
    // answer is -1 for ambiguous, the same as for no match.
    const struct {
        const char *Path;
        QStringList List;
        int Expected;
        QStringList After;
    } cases[] = {
        {"root/docs/a.pdf", {"root/x/a.pdf", "root/docs/b.pdf"}, -1, {"x/a.pdf", "docs/b.pdf"}},
        {"root/docs/a.pdf", {"root/docs/a.pdf", "root/docs/b.pdf"}, 0, {"a.pdf", "b.pdf"}},
        {"docs/a.pdf", {"old/docs/a.pdf", "old/docs/b.pdf"}, 0, {"old/docs/a.pdf", "old/docs/b.pdf"}},
        {"b/a.pdf", {"z/b/a.pdf", "a.pdf"}, -1, {"z/b/a.pdf", "a.pdf"}},
        {"a.pdf", {"x/a.pdf", "y/a.pdf"}, -1, {"x/a.pdf", "y/a.pdf"}},
        {"deep/x/a.pdf", {"x/a.pdf", "other"}, 0, {"x/a.pdf", "other"}},
        {"q.pdf", {"x/a.pdf"}, -1, {"x/a.pdf"}},
    };
    for (const auto &c : cases) {
        // The routine edits the list it is given, so it gets a copy; that edit is checked against
        // After, even where nothing was found.
        QStringList list = c.List;
        EXPECT_EQ(FindPathInListBySuffix(QString::fromUtf8(c.Path), list), c.Expected) << c.Path;
        EXPECT_EQ(list, c.After) << c.Path;
    }
}

TEST(FileRoutines, ProgramTempFilesByFolderAndPrefix)
{
    const QString temp = QDir::tempPath();
    // Only the path text is judged here; none of these files is created.
    EXPECT_TRUE(IsProgramTempFile(temp + QStringLiteral("/TMP1234.pdf")));
    // Outer blanks are ignored and subfolders of the temporary folder count as well.
    EXPECT_TRUE(IsProgramTempFile(QStringLiteral(" ") + temp + QStringLiteral("/sub/bcv-scan.tif ")));
    EXPECT_TRUE(IsProgramTempFile(temp + QStringLiteral("/temp.doc")));
    // Both conditions are needed: this file has the right folder but not the prefix, the next one
    // the prefix but not the folder.
    EXPECT_FALSE(IsProgramTempFile(temp + QStringLiteral("/report.pdf")));
    EXPECT_FALSE(IsProgramTempFile(QStringLiteral("/elsewhere/TMP1.pdf")));
}

TEST(NtfsFileID, StreamsTwelveBytesAndComparesWithoutTheFiller)
{
    TNtfsFileID id;
    id.Init(0x11223344, 0x55667788, 0x99AABBCC);
    // Differs from the 9 set in the reading object below, so the comparison shows that Equals
    // ignores this field.
    id.Filler = 7;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    id.SaveToStream(out);
    // Each of the three numbers is written with its lowest byte first: 0x11223344 becomes 44 33 22
    // 11. The filler is not written, and fromHex skips the blank in the text.
    EXPECT_EQ(bytes, QByteArray::fromHex("44332211887766 55ccbbaa99"));

    TNtfsFileID read;
    read.Filler = 9;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    read.LoadFromStream(in);
    EXPECT_TRUE(read.Equals(id));
    // Loading fills the twelve stored bytes only and leaves the filler as it was.
    EXPECT_EQ(read.Filler, 9u);
    // The text form does include the filler, as its last eight digits, so it is set to a known
    // value first.
    id.Filler = 0;
    EXPECT_EQ(id.AsString(), QStringLiteral("{11223344-7788-5566-CCBB-AA9900000000}"));

    // One byte short of a full record: loading must throw and must not leave the object half
    // filled.
    QByteArray shortBytes = bytes.left(11);
    QBuffer shortIn(&shortBytes);
    shortIn.open(QIODevice::ReadOnly);
    EXPECT_THROW(read.LoadFromStream(shortIn), EStreamError);
    EXPECT_TRUE(read.Equals(id)); // unchanged

    read.Clear();
    EXPECT_FALSE(read.Equals(id));
}

TEST(NtfsFileID, FollowsTheFileNotItsName)
{
    ScratchFolder folder;
    const QString a = folder.Write(QStringLiteral("a"));
    const QString b = folder.Write(QStringLiteral("b"));
    ASSERT_EQ(
        ::link(QFile::encodeName(a).constData(), QFile::encodeName(folder.Path(QStringLiteral("hard"))).constData()),
        0);
    // A hard link is a second name for the same file, so both names give one ID. "b" has the same
    // content but is another file.
    const TNtfsFileID idA = GetFileNtfsID(a);
    EXPECT_TRUE(idA.Equals(GetFileNtfsID(folder.Path(QStringLiteral("hard")))));
    EXPECT_FALSE(idA.Equals(GetFileNtfsID(b)));
    QFile::rename(a, folder.Path(QStringLiteral("renamed")));
    EXPECT_TRUE(idA.Equals(GetFileNtfsID(folder.Path(QStringLiteral("renamed")))));
    // The ID moved on with the renamed file; the old name leads nowhere and throws.
    EXPECT_THROW(GetFileNtfsID(a), EOSError);
}

} // namespace
} // namespace bcv
