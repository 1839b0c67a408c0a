#include "documents/sync/DmsSyncPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace bcv {

namespace {

QString Quoted(const QString &APath)
{
    return QLatin1Char('"') + APath + QLatin1Char('"');
}

bool IsPlainName(QStringView AName)
{
    return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..")
        && !AName.contains(QLatin1Char('/')) && !AName.contains(QChar(0));
}

QString CanonicalRoot(const QString &ARootFolder)
{
    return QFileInfo(QDir::cleanPath(ARootFolder.trimmed())).canonicalFilePath();
}

bool IsSymLink(const QString &APath)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(APath).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whether the entry exists as it stands: a link counts as itself, also when it leads nowhere. An
// answer other than "no such entry" (no access, not a folder) is an error.
enum class TEntryState { Present, Missing, Error };

TEntryState EntryState(const QString &APath)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(APath).constData(), &st) == 0)
        return TEntryState::Present;
    return errno == ENOENT ? TEntryState::Missing : TEntryState::Error;
}

// The path with every link of its existing folders resolved; names below the deepest existing entry
// do not exist yet and so cannot be links. Existence is asked without following links, so a link that
// leads nowhere is resolved (and refused) rather than taken for a name still to be made.
QString ResolveFolder(const QString &AFolder)
{
    QString existing = QDir::cleanPath(AFolder);
    QStringList missing;
    for (;;) {
        const TEntryState state = EntryState(existing);
        if (state == TEntryState::Present)
            break;
        if (state == TEntryState::Error)
            return QString();
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QString();
        const QString name = existing.mid(slash + 1);
        if (!IsPlainName(name))
            return QString();
        missing.prepend(name);
        existing.truncate(slash);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    for (const QString &name : missing)
        resolved += QLatin1Char('/') + name;
    return resolved;
}

} // namespace

void DmsSyncCheckPath(const QString &ARelPath)
{
    if (!ARelPath.startsWith(QLatin1Char('\\')) || ARelPath.startsWith(QLatin1String("\\\\")))
        throw EDmsSyncPathError(QStringLiteral("Path is not relative to the sync root: ") + Quoted(ARelPath));
    QStringView rest = QStringView(ARelPath).mid(1);
    // A folder path ends with a backslash.
    if (rest.endsWith(QLatin1Char('\\')))
        rest.chop(1);
    if (rest.isEmpty())
        return;
    for (const QStringView name : rest.tokenize(QLatin1Char('\\')))
        if (!IsPlainName(name))
            throw EDmsSyncPathError(QStringLiteral("Path contains an invalid name: ") + Quoted(ARelPath));
}

QStringList DmsSyncPathNames(const QString &ARelPath)
{
    DmsSyncCheckPath(ARelPath);
    QStringList names = ARelPath.mid(1).split(QLatin1Char('\\'));
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    return names;
}

QString DmsSyncPathFromNames(const QStringList &ANames)
{
    return QLatin1Char('\\') + ANames.join(QLatin1Char('\\'));
}

QString DmsSyncAbsPath(const QString &ARootFolder, const QString &ARelPath)
{
    const QStringList names = DmsSyncPathNames(ARelPath);
    QString path = QDir::cleanPath(ARootFolder.trimmed());
    for (const QString &name : names)
        path += QLatin1Char('/') + name;
    if (!names.isEmpty())
        DmsSyncCheckTarget(ARootFolder, path, false);
    return path;
}

QString DmsSyncRelPathOf(const QString &ARootFolder, const QString &AAbsPath)
{
    const QString root = QDir::cleanPath(ARootFolder.trimmed());
    const QString path = QDir::cleanPath(AAbsPath);
    if (path == root)
        return QStringLiteral("\\");
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return QString();
    const QString rest = path.mid(prefix.size());
    if (rest.contains(QLatin1Char('\\')))
        return QString();
    return QLatin1Char('\\') + QString(rest).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool DmsSyncPathIsBelowRoot(const QString &ARootFolder, const QString &AAbsPath)
{
    const QString root = CanonicalRoot(ARootFolder);
    if (root.isEmpty() || AAbsPath.contains(QChar(0)))
        return false;
    // The system resolves ".." after the link before it, not by the text: such a path could lead
    // anywhere, so it is refused rather than folded.
    if (AAbsPath.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return false;
    const QString path = QDir::cleanPath(AAbsPath);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !IsPlainName(path.mid(slash + 1)))
        return false;
    const QString folder = ResolveFolder(slash == 0 ? QStringLiteral("/") : path.left(slash));
    if (folder.isEmpty())
        return false;
    return folder == root || folder.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

void DmsSyncCheckTarget(const QString &ARootFolder, const QString &AAbsPath, bool AWriteContents)
{
    if (!DmsSyncPathIsBelowRoot(ARootFolder, AAbsPath) || (AWriteContents && IsSymLink(QDir::cleanPath(AAbsPath))))
        throw EDmsSyncPathError(QStringLiteral("Refused to change a file outside the sync root: ") + Quoted(AAbsPath));
}

QString DmsSyncFolderPart(const QString &APath)
{
    const qsizetype pos = std::max(APath.lastIndexOf(QLatin1Char('\\')), APath.lastIndexOf(QLatin1Char('/')));
    return pos < 0 ? QString() : APath.left(pos);
}

QString DmsSyncNamePart(const QString &APath)
{
    const qsizetype pos = std::max(APath.lastIndexOf(QLatin1Char('\\')), APath.lastIndexOf(QLatin1Char('/')));
    return APath.mid(pos + 1);
}

} // namespace bcv

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bcv {

bool DmsSyncMoveFileNoReplace(const QString &AOldPath, const QString &ANewPath)
{
    const QByteArray oldPath = QFile::encodeName(AOldPath);
    const QByteArray newPath = QFile::encodeName(ANewPath);
    if (::renameat2(AT_FDCWD, oldPath.constData(), AT_FDCWD, newPath.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link cannot replace either.
    if (::link(oldPath.constData(), newPath.constData()) != 0)
        return false;
    ::unlink(oldPath.constData());
    return true;
}

} // namespace bcv
