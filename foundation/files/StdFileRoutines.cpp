/*
 * Wraps POSIX calls and Qt path helpers for listing, measuring, moving and deleting files, and for
 * comparing paths and file identities. The listing, counting and search routines split a mask into
 * folder and name pattern, read the folder into a vector of entries, then test the entries one by
 * one. The tree routines recurse over the same entries and tell real folders from links, except
 * deletion, which works on open folder handles instead. Nothing is kept between calls. Times come
 * back in two forms, local from GetFileDateTimeOrNow and UTC from GetFileTimeAndSize, so the two
 * must not be compared directly.
 */
#include "foundation/files/StdFileRoutines.h"

#include "foundation/text/TextRoutines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bcv {

namespace {

constexpr QChar PathDelim = QLatin1Char('/');

// Trims and encodes the path for a system call. The bytes belong to the returned array, so
// constData() may be used inside the same expression; a caller that needs the name twice must keep
// the array in a variable.
QByteArray Native(const QString &path)
{
    return QFile::encodeName(ToLongPathName(path));
}

QString IncludeTrailingDelimiter(const QString &folder)
{
    return folder.endsWith(PathDelim) ? folder : folder + PathDelim;
}

QString ExcludeTrailingDelimiter(QString folder)
{
    // Stopping at one character keeps the root folder: "/a//" becomes "/a", but "/" stays "/"
    // instead of turning into an empty path.
    while (folder.size() > 1 && folder.endsWith(PathDelim))
        folder.chop(1);
    return folder;
}

/// Folder part of a mask path including its separator ("" when there is none), and the name mask.
void SplitMaskPath(const QString &maskPath, QString &folderPart, QString &mask)
{
    // Without a separator the position is -1, so the folder part is empty and the whole text is
    // the mask. "/a/b*.txt" gives "/a/" and "b*.txt"; "/a/" gives an empty mask, which MatchesMask
    // takes as matching everything.
    const qsizetype at = maskPath.lastIndexOf(PathDelim);
    folderPart = maskPath.left(at + 1);
    mask = maskPath.mid(at + 1);
}

QChar FoldCase(QChar c)
{
    return c.toCaseFolded();
}

/// "*" any run, "?" one character, letters without regard to case; "*.*" also matches names
/// without a dot, as the file search always did.
bool MatchesMask(const QString &name, const QString &mask)
{
    if (mask.isEmpty() || mask == QLatin1String("*") || mask == QLatin1String("*.*"))
        return true;
    // Greedy matching with one point of return: starM is the last "*" seen and starN the place in
    // the name where the text after it is being tried. An earlier "*" never needs another try, so
    // two numbers replace recursion.
    qsizetype n = 0, m = 0, starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == QLatin1Char('?') || FoldCase(mask[m]) == FoldCase(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            // The star first stands for no characters at all; the branch below lengthens it by one
            // each time the rest fails to fit.
            starM = m++;
            starN = n;
        } else if (starM >= 0) {
            // Goes back to just behind the star and lets it swallow one more character. For "aab"
            // against "*ab", the "b" of the mask fails at the second "a", so the star takes the
            // first "a" and "ab" then fits.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the mask may be nothing but stars, each standing for
    // an empty run: "ab" fits "ab*" but not "ab?".
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

// One listed entry with its type already looked up. A link to a folder has both flags set, which
// is why listing tests IsDir while recursion tests IsRealDir.
struct TDirEntry {
    QString Name;
    bool IsDir = false; ///< a folder, or a link to one
    bool IsLink = false;
    bool IsRealDir() const { return IsDir && !IsLink; }
    bool IsHidden() const { return Name.startsWith(QLatin1Char('.')); }
};

/// The entries of the folder in the order the file system lists them, "." and ".." left out. An
/// unreadable folder has none.
std::vector<TDirEntry> ReadFolder(const QString &folder)
{
    // The entries are collected and the handle is closed before returning, so callers that recurse
    // hold no folder open for the levels above.
    std::vector<TDirEntry> entries;
    // A mask without a folder part means the current folder, which opendir needs spelled out as
    // ".".
    const QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
    DIR *dir = ::opendir(Native(path).constData());
    if (!dir)
        return entries;
    const int dirFd = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        TDirEntry entry;
        entry.Name = QFile::decodeName(e->d_name);
        struct stat st {
        };
        // Looks at the entry itself first, since a call that follows links could not tell a link
        // from its target. The name is resolved against the open folder, so the folder's path need
        // not be joined to it.
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        entry.IsLink = S_ISLNK(st.st_mode);
        if (entry.IsLink) {
            struct stat target {
            };
            // Follows the link this time. When the target is gone the call fails, and the link is
            // listed as something other than a folder.
            entry.IsDir = ::fstatat(dirFd, e->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        } else {
            entry.IsDir = S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

/// The file search's rule: hidden entries and folders are found only when the filter holds
/// their attribute; every other entry is always found.
bool PassesFilter(const TDirEntry &entry, quint32 filter)
{
    if (entry.IsHidden() && !(filter & faHidden))
        return false;
    if (entry.IsDir && !(filter & faDirectory))
        return false;
    return true;
}

/// Whether the folder holds a file the filter finds. A link counts as a file whatever it points
/// to, as the tree routines never enter it.
bool HoldsFiles(const std::vector<TDirEntry> &entries, quint32 filter)
{
    // Real folders are passed over and left to the callers' recursion. Of the filter, just the
    // faHidden bit matters here.
    for (const TDirEntry &entry : entries)
        if (!entry.IsRealDir() && (!entry.IsHidden() || (filter & faHidden)))
            return true;
    return false;
}

/// Deletes the folder `name` below the open folder parentFd. Every step works on folder handles
/// opened without following links, so a link swapped in for a folder is removed as a link and the
/// tree behind it is never entered.
void DeleteTreeAt(int parentFd, const QByteArray &name)
{
    // If the name is a file or a link, or the folder cannot be read, the open fails and nothing is
    // deleted.
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    // On success the stream owns fd and closedir closes it too; a separate close is right only
    // when fdopendir fails.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    // The names are gathered before anything is deleted, so the folder does not change while it is
    // being read. They are copied because readdir may reuse its buffer, and kept as raw bytes so
    // that a name that does not decode can still be deleted.
    std::vector<QByteArray> folders, files;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st {
        };
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        (S_ISDIR(st.st_mode) ? folders : files).emplace_back(e->d_name);
    }
    // The handle must stay open through both loops, because the children are named relative to it.
    // The folder itself goes last, as the system removes a folder only once it is empty.
    for (const QByteArray &folder : folders)
        DeleteTreeAt(fd, folder);
    for (const QByteArray &file : files)
        ::unlinkat(fd, file.constData(), 0);
    ::closedir(dir);
    ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR);
}

// Asks about the name itself without following a link, so a link whose target is gone still exists
// here: DeleteFileIfExists removes it and MakeUniqueFileName does not hand out its name.
bool PathExists(const QString &path)
{
    struct stat st {
    };
    return ::lstat(Native(path).constData(), &st) == 0;
}

TDateTime UnixTimeToDateTime(qint64 seconds, qint64 nanoseconds)
{
    // Counts in days, with second 0 of Unix time at 25569.0; 43200 seconds, half a day, gives
    // 25569.5.
    return 25569.0 + (static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9) / 86400.0;
}

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool LocaleSameText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

/// Copies a file to a new name on another file system and deletes the original; the copy is
/// removed again when anything fails, so the file is never left in both places or in neither.
bool CopyAndDelete(const QString &from, const QString &to)
{
    // QFile::copy refuses an existing target. Returning here without removing anything matters,
    // since a file already at the new name is not ours to delete.
    if (!QFile::copy(from, to))
        return false;
    if (QFile::remove(from))
        return true;
    QFile::remove(to);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString ToLongPathName(const QString &path)
{
    return Trim(path);
}

qint64 GetFileSizeByName(const QString &path)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        RaiseLastOSError();
    struct stat st {
    };
    const int rc = ::fstat(fd, &st);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        RaiseOSError(error);
    return st.st_size;
}

void DeleteFileIfExists(const QString &path)
{
    if (!PathExists(path))
        return;
    if (::unlink(Native(path).constData()) != 0)
        throw Exception(QStringLiteral("Could not delete file name: ") + path);
}

QString MakeUniqueFileName(const QString &path)
{
    if (!PathExists(path))
        return path;
    // The extension is what follows the last "." of the name part, as ExtractFileExt has it.
    const qsizetype slash = path.lastIndexOf(PathDelim);
    // A dot counts only when it lies behind the last separator. "/x/f.tar.gz" becomes "/x/f.tar
    // (1).gz", while "/a.b/file" has no extension and becomes "/a.b/file (1)".
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype extAt = dot > slash ? dot : path.size();
    const QString base = path.left(extAt), ext = path.mid(extAt);
    for (qint64 n = 1;; ++n) {
        const QString candidate = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
        if (!PathExists(candidate))
            return candidate;
    }
}

TDateTime GetFileDateTimeOrNow(const QString &path)
{
    struct stat st {
    };
    // Follows links, so a link reports the time of its target. The nanoseconds are cut down to
    // whole milliseconds.
    if (::stat(Native(path).constData(), &st) == 0) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::LocalTime);
        return QDateTimeToDateTime(local);
    }
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

void GetFileListInFolder(const QString &maskPath, int format, quint32 attributeFilter, QStringList &list)
{
    QString folderPart, mask;
    SplitMaskPath(maskPath, folderPart, mask);
    for (const TDirEntry &entry : ReadFolder(folderPart)) {
        if (!PassesFilter(entry, attributeFilter) || !MatchesMask(entry.Name, mask))
            continue;
        // The format is looked at per matching entry, so an unknown one goes unnoticed when
        // nothing matches.
        switch (format) {
        case 0:
            list.append(folderPart + entry.Name);
            break;
        case 1:
            list.append(entry.Name);
            break;
        case 2: {
            // Only the last dot counts: "a.tar.gz" is listed as "a.tar".
            const qsizetype dot = entry.Name.lastIndexOf(QLatin1Char('.'));
            list.append(dot < 0 ? entry.Name : entry.Name.left(dot));
            break;
        }
        default:
            throw Exception(QStringLiteral("Unknown file list format in GetFileListInFolder"));
        }
    }
}

std::unique_ptr<QStringList> CreateFileListInFolder(const QString &maskPath, int format, quint32 attributeFilter)
{
    auto list = std::make_unique<QStringList>();
    GetFileListInFolder(maskPath, format, attributeFilter, *list);
    return list;
}

int CountFilesInFolder(const QString &maskPath, quint32 attributeFilter)
{
    QString folderPart, mask;
    SplitMaskPath(maskPath, folderPart, mask);
    int count = 0;
    // Uses the same two tests as GetFileListInFolder, so the count agrees with the length of that
    // list; a change to one belongs in the other.
    for (const TDirEntry &entry : ReadFolder(folderPart))
        if (PassesFilter(entry, attributeFilter) && MatchesMask(entry.Name, mask))
            ++count;
    return count;
}

void GetSubfolderNames(const QString &maskPath, QStringList &list)
{
    QString folderPart, mask;
    SplitMaskPath(maskPath, folderPart, mask);
    for (const TDirEntry &entry : ReadFolder(folderPart))
        if (entry.IsDir && MatchesMask(entry.Name, mask))
            list.append(entry.Name);
}

std::unique_ptr<QStringList> CreateSubfolderNameList(const QString &maskPath)
{
    auto list = std::make_unique<QStringList>();
    GetSubfolderNames(maskPath, *list);
    return list;
}

void FindFilesRecursive(const QString &maskPath, quint32 attributeFilter, QStringList &list)
{
    QString folderPart, mask;
    SplitMaskPath(maskPath, folderPart, mask);
    // Descends before listing this folder, which puts the deepest files first. The filter does not
    // limit the descent: hidden folders are searched even without faHidden, and it decides just
    // which entries are added.
    for (const TDirEntry &entry : ReadFolder(folderPart))
        if (entry.IsRealDir())
            FindFilesRecursive(folderPart + entry.Name + PathDelim + mask, attributeFilter, list);
    GetFileListInFolder(maskPath, 0, attributeFilter, list);
}

std::unique_ptr<QStringList> FindFilesRecursiveToList(const QString &maskPath, quint32 attributeFilter)
{
    auto list = std::make_unique<QStringList>();
    FindFilesRecursive(maskPath, attributeFilter, *list);
    return list;
}

void DeleteFolderTree(const QString &folder)
{
    // The trailing separator has to go: with "link/" the system would follow the link in spite of
    // O_NOFOLLOW and the target's contents would be deleted.
    const QString path = ExcludeTrailingDelimiter(ToLongPathName(folder));
    if (path.isEmpty())
        return;
    DeleteTreeAt(AT_FDCWD, QFile::encodeName(path));
}

bool RemoveEmptyFolders(const QString &folder)
{
    const QString path = ExcludeTrailingDelimiter(ToLongPathName(folder));
    bool result = true;
    const std::vector<TDirEntry> entries = ReadFolder(path);
    // Children go first, so that a parent holding nothing but empty folders is itself empty by the
    // time it is tried. One failure does not stop the loop.
    for (const TDirEntry &entry : entries)
        if (entry.IsRealDir() && !RemoveEmptyFolders(path + PathDelim + entry.Name))
            result = false;
    // The entries were read before the children were removed, which does no harm because
    // HoldsFiles ignores real folders. faFilesAll includes faHidden, so a hidden file keeps its
    // folder. A subfolder that was kept makes rmdir fail, and the result is then false.
    if (!HoldsFiles(entries, faFilesAll) && ::rmdir(QFile::encodeName(path).constData()) != 0)
        result = false;
    return result;
}

void FindEmptyFolders(const QString &folder, QStringList &list)
{
    const QString path = ExcludeTrailingDelimiter(ToLongPathName(folder));
    const std::vector<TDirEntry> entries = ReadFolder(path);
    bool hasSubfolders = false;
    for (const TDirEntry &entry : entries)
        hasSubfolders = hasSubfolders || entry.IsRealDir();
    // Tests the folder before its children, so the list runs from the top down.
    if (!hasSubfolders && !HoldsFiles(entries, faFilesAllCompressed))
        list.append(path);
    for (const TDirEntry &entry : entries)
        if (entry.IsRealDir())
            FindEmptyFolders(path + PathDelim + entry.Name, list);
}

bool FileTimeToDateTime(const timespec &fileTime, TDateTime &dateTime)
{
    // The range of TDateTime: 0001-01-01 to 9999-12-31.
    constexpr qint64 MinSeconds = -62135596800LL, MaxSeconds = 253402300799LL;
    // Leaves dateTime untouched when the time is out of range.
    if (fileTime.tv_sec < MinSeconds || fileTime.tv_sec > MaxSeconds)
        return false;
    dateTime = UnixTimeToDateTime(fileTime.tv_sec, fileTime.tv_nsec);
    return true;
}

bool GetFileTimeAndSize(const QString &path, qint64 &size, TDateTime &lastWriteTimeUtc, bool raiseError)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (raiseError)
            RaiseLastOSError();
        return false;
    }
    struct stat st {
    };
    const int rc = ::fstat(fd, &st);
    const int error = errno;
    ::close(fd);
    if (rc != 0) {
        if (raiseError)
            RaiseOSError(error);
        return false;
    }
    // The size is set after the time has passed its range check, so on false both outputs keep
    // their old values. A time out of range gives false even with raiseError, as no system call
    // failed.
    if (!FileTimeToDateTime(st.st_mtim, lastWriteTimeUtc))
        return false;
    size = st.st_size;
    return true;
}

bool CanOpenFileForReading(const QString &path)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool IsFileInUse(const QString &path)
{
    const QByteArray name = Native(path);
    struct stat st {
    };
    // Separates a missing file, which is not in use, from one that exists but fails to open below.
    if (::stat(name.constData(), &st) != 0)
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    // There are no share modes here; a lock that another program holds on the file stands for one.
    struct flock probe {
    };
    // Probes for a write lock because it conflicts with read and write locks alike. The zeroed
    // start and length cover the whole file, and the process id must be zero for this kind of
    // query. The lock is not taken: the system sets the type to F_UNLCK when it could have been
    // granted.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

bool MoveFileIntoTargetFolder(const QString &filePath, const QString &sourceFolder, const QString &targetFolder,
    QString &newPath, const TCustomRenameFileClosure &renameRoutine)
{
    if (targetFolder.isEmpty())
        throw Exception(QStringLiteral("Target folder is not defined"));
    // ".." is resolved before the comparison, so the rest never climbs out of the source folder and
    // the new path can only lie below the target folder.
    const QString file = QDir::cleanPath(Trim(filePath));
    // The separator at the end keeps a sibling out: "/a/in2/f" does not start with "/a/in/".
    const QString source = IncludeTrailingDelimiter(QDir::cleanPath(Trim(sourceFolder)));
    // An empty source has to be caught separately, because adding the separator turns it into "/",
    // which every absolute path starts with. Equal lengths mean the file path is the source folder
    // itself and no name is left.
    if (Trim(sourceFolder).isEmpty() || !file.startsWith(source, Qt::CaseInsensitive) || file.size() == source.size())
        throw Exception(QStringLiteral("File path does not match with source folder path"));
    // With source "/a/in/", file "/a/in/x/f.txt" and target "/b", the rest is "x/f.txt" and the
    // new path "/b/x/f.txt". newPath is set from here on, even if the move then fails.
    newPath = Trim(IncludeTrailingDelimiter(targetFolder) + file.mid(source.size()));
    QDir().mkpath(QFileInfo(newPath).absolutePath());
    // A custom routine replaces the move completely, including the rule against overwriting. The
    // folder for the new path has been requested by then, and the routine's result is passed on.
    if (renameRoutine)
        return renameRoutine(filePath, newPath);

    const QByteArray from = Native(filePath), to = Native(newPath);
    // A move never replaces a file that is already there.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A rename cannot cross file systems. The copy refuses an existing target, so the no-replace
    // rule holds on this way too.
    if (errno == EXDEV)
        return CopyAndDelete(ToLongPathName(filePath), ToLongPathName(newPath));
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace flag.
        if (PathExists(newPath))
            return false;
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        return errno == EXDEV && CopyAndDelete(ToLongPathName(filePath), ToLongPathName(newPath));
    }
    return false;
}

QString RemoveLeadingBackslash(const QString &path)
{
    const QString trimmed = Trim(path);
    return trimmed.startsWith(PathDelim) ? trimmed.mid(1) : trimmed;
}

QString FileAttributesToText(quint32 attributes, const QString &separator)
{
    // The order of this table, not of the bits, sets the order of the text: 0x23 with ", " gives
    // "Read-Only, Archive, Hidden". Flags without a row, such as faDirectory, add nothing.
    static const struct {
        quint32 Flag;
        const char *Name;
    } Names[] = {{faReadOnly, "Read-Only"}, {faArchive, "Archive"}, {faCompressed, "Compressed"}, {faSysFile, "System"},
        {faHidden, "Hidden"}, {faTemporary, "Temporary"}, {faEncrypted, "Encrypted"}, {faVirtual, "Virtual"}};
    QString text;
    for (const auto &n : Names)
        if (attributes & n.Flag)
            text = JoinWithSeparator(text, QLatin1String(n.Name), separator);
    return text;
}

bool SameTextFast(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    // Runs from the end, so paths that share a long folder and differ in the name are told apart
    // early.
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        const QChar c1 = a[i], c2 = b[i];
        if (c1 == c2)
            continue;
        // The letter test must come before the 0x20 test below: "@" and "`" also differ by just
        // that bit but are not the same character. Plain digits and signs that differ settle the
        // answer at once.
        if (!IsAsciiLetter(c1))
            return c1.unicode() > 127 && LocaleSameText(a, b);
        // ASCII upper and lower case differ in this one bit: "a" is 0x61 and "A" is 0x41.
        if (c2.unicode() == (c1.unicode() ^ 0x20))
            continue;
        // An ASCII letter can still equal a character outside ASCII, as "k" does the Kelvin sign,
        // so that case goes to the full comparison.
        return c2.unicode() > 127 && LocaleSameText(a, b);
    }
    return true;
}

bool SplitFirstPathPart(const QString &path, QString &rest, QString &first)
{
    rest = path;
    first.clear();
    const qsizetype at = path.indexOf(PathDelim);
    if (at < 0)
        return false;
    // The separator stays with the first part: "a/b/c" gives "a/" and "b/c", and "/a/b" gives "/"
    // and "a/b".
    first = Trim(path.left(at + 1));
    rest = Trim(path.mid(at + 1));
    return true;
}

int FindPathInListBySuffix(const QString &path, QStringList &list)
{
    QString remaining = Trim(path);
    for (;;) {
        // Split into separate variables so that remaining keeps its first part when the entries do
        // not all share it.
        QString rest, first;
        if (!SplitFirstPathPart(remaining, rest, first))
            break;
        bool shared = true;
        for (const QString &entry : std::as_const(list))
            if (!entry.startsWith(first)) {
                shared = false;
                break;
            }
        if (!shared)
            break;
        // Path and entries are shortened together. "p/b/c.txt" with "p/src/b/c.txt" and
        // "p/src/d.txt" becomes "b/c.txt" with "src/b/c.txt" and "src/d.txt"; the first entry then
        // ends with the path, so the result is 0.
        remaining = rest;
        for (QString &entry : list)
            entry = Trim(entry.mid(first.size()));
    }
    // Each search counts only when exactly one entry qualifies.
    auto unique = [&](auto qualifies) {
        int found = -1;
        for (int i = 0; i < list.size(); ++i)
            if (qualifies(list[i])) {
                if (found >= 0)
                    return -1;
                found = i;
            }
        return found;
    };
    const int endsWithPath = unique([&](const QString &entry) { return HasTextSuffix(entry, remaining); });
    const int pathEndsWith = unique([&](const QString &entry) { return HasTextSuffix(remaining, entry); });
    // An entry equal to the rest of the path is found by both searches, which is no conflict. Two
    // different indexes are, and give -1.
    if (endsWithPath >= 0 && pathEndsWith >= 0)
        return endsWithPath == pathEndsWith ? endsWithPath : -1;
    return endsWithPath >= 0 ? endsWithPath : pathEndsWith;
}

bool IsProgramTempFile(const QString &path)
{
    QString temp = ExcludeTrailingDelimiter(Trim(QDir::tempPath()));
    if (temp.isEmpty())
        return false;
    // The separator is put back so that "/tmpfiles/x" is not taken to lie below "/tmp". Both sides
    // are upper-cased, which makes the folder and prefix tests ignore ASCII case.
    temp = AsciiUpperCase(IncludeTrailingDelimiter(temp));
    const QString upper = AsciiUpperCase(Trim(path));
    if (!upper.startsWith(temp))
        return false;
    const QString name = upper.mid(upper.lastIndexOf(PathDelim) + 1);
    return name.startsWith(QLatin1String("TMP")) || name.startsWith(QLatin1String("TEMP"))
        || name.startsWith(QLatin1String("BCV"));
}

// ---------------------------------------------------------------------------------------------

void TNtfsFileID::Init(quint32 AVolumeSerialNumber, quint32 ALowIndex, quint32 AHighIndex)
{
    VolumeSerialNumber = AVolumeSerialNumber;
    LowIndex = ALowIndex;
    HighIndex = AHighIndex;
    // Cleared because AsGuid includes the filler; otherwise the same file could yield different
    // GUIDs.
    Filler = 0;
}

void TNtfsFileID::InitFromDeviceAndInode(quint64 device, quint64 inode)
{
    // Folds the device number by XOR of its halves: 0x0000000100000002 becomes 3, and a number
    // that fits in 32 bits stays as it is. The inode is split without loss.
    Init(static_cast<quint32>(device ^ (device >> 32)), static_cast<quint32>(inode), static_cast<quint32>(inode >> 32));
}

QUuid TNtfsFileID::AsGuid() const
{
    // The GUID layout: a 32-bit, two 16-bit and eight single bytes, the numbers little-endian in memory.
    const uchar b[8] = {uchar(HighIndex), uchar(HighIndex >> 8), uchar(HighIndex >> 16), uchar(HighIndex >> 24),
        uchar(Filler), uchar(Filler >> 8), uchar(Filler >> 16), uchar(Filler >> 24)};
    return QUuid(
        VolumeSerialNumber, ushort(LowIndex), ushort(LowIndex >> 16), b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}

QString TNtfsFileID::AsString() const
{
    // Volume 0x12345678, low 0xAABBCCDD and high 1 give "{12345678-CCDD-AABB-0100-000000000000}":
    // the low index appears with its halves swapped and the high index byte by byte from its
    // lowest.
    return AsGuid().toString(QUuid::WithBraces).toUpper();
}

bool TNtfsFileID::Equals(const TNtfsFileID &ANtfsFileID) const
{
    return VolumeSerialNumber == ANtfsFileID.VolumeSerialNumber && LowIndex == ANtfsFileID.LowIndex
        && HighIndex == ANtfsFileID.HighIndex;
}

void TNtfsFileID::SaveToStream(QIODevice &AStream) const
{
    // The order volume, low, high is the stored format and must match LoadFromStream.
    StreamWriteLE<quint32>(AStream, VolumeSerialNumber);
    StreamWriteLE<quint32>(AStream, LowIndex);
    StreamWriteLE<quint32>(AStream, HighIndex);
}

void TNtfsFileID::LoadFromStream(QIODevice &AStream)
{
    // Read all twelve bytes before changing anything, so a short stream leaves the id as it was.
    const quint32 volume = StreamReadLE<quint32>(AStream);
    const quint32 low = StreamReadLE<quint32>(AStream);
    const quint32 high = StreamReadLE<quint32>(AStream);
    VolumeSerialNumber = volume;
    LowIndex = low;
    HighIndex = high;
}

TNtfsFileID GetFileNtfsID(const QString &path)
{
    struct stat st {
    };
    // Follows links, so a link and its target have the same identity, as do hard links to one
    // file.
    if (::stat(Native(path).constData(), &st) != 0)
        RaiseLastOSError();
    TNtfsFileID id;
    id.InitFromDeviceAndInode(st.st_dev, st.st_ino);
    return id;
}

} // namespace bcv
